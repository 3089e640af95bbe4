#include "platform/net/CurlLibrary.h"

#include <curl/curl.h>

#include <cstdarg>
#include <mutex>

namespace gr::curl {

SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_CURL, "web requests");
  return library;
}

Result<void> load() {
  if (auto loaded = library().load(); !loaded) return loaded;
  static std::once_flag once;
  static CURLcode set_up = CURLE_OK;
  std::call_once(once, [] { set_up = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (set_up != CURLE_OK)
    return Result<void>::failure(std::string("libcurl could not be initialised (curl_global_init: ") +
                                 curl_easy_strerror(set_up) + ")");
  return Result<void>::success();
}

}  // namespace gr::curl

// Every curl function the web classes call.
GR_LAZY_FUNCTION(gr::curl::library(), void, curl_easy_cleanup, (CURL *curl), (curl))
GR_LAZY_FUNCTION(gr::curl::library(), CURL*, curl_easy_init, (void), ())
GR_LAZY_FUNCTION(gr::curl::library(), const char*, curl_easy_strerror, (CURLcode code), (code))
GR_LAZY_FUNCTION(gr::curl::library(), void, curl_free, (void *p), (p))
GR_LAZY_FUNCTION(gr::curl::library(), CURLcode, curl_global_init, (long flags), (flags))
GR_LAZY_FUNCTION(gr::curl::library(), CURLMcode, curl_multi_add_handle, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle))
GR_LAZY_FUNCTION(gr::curl::library(), CURLMcode, curl_multi_cleanup, (CURLM *multi_handle), (multi_handle))
GR_LAZY_FUNCTION(gr::curl::library(), CURLMsg*, curl_multi_info_read, (CURLM *multi_handle, int *msgs_in_queue), (multi_handle, msgs_in_queue))
GR_LAZY_FUNCTION(gr::curl::library(), CURLM*, curl_multi_init, (void), ())
GR_LAZY_FUNCTION(gr::curl::library(), CURLMcode, curl_multi_perform, (CURLM *multi_handle, int *running_handles), (multi_handle, running_handles))
GR_LAZY_FUNCTION(gr::curl::library(), CURLMcode, curl_multi_poll, (CURLM *multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int *ret), (multi_handle, extra_fds, extra_nfds, timeout_ms, ret))
GR_LAZY_FUNCTION(gr::curl::library(), const char*, curl_multi_strerror, (CURLMcode code), (code))
GR_LAZY_FUNCTION(gr::curl::library(), CURLMcode, curl_multi_remove_handle, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle))
GR_LAZY_FUNCTION(gr::curl::library(), CURLMcode, curl_multi_wakeup, (CURLM *multi_handle), (multi_handle))
GR_LAZY_FUNCTION(gr::curl::library(), struct curl_slist*, curl_slist_append, (struct curl_slist *list, const char *data), (list, data))
GR_LAZY_FUNCTION(gr::curl::library(), void, curl_slist_free_all, (struct curl_slist *list), (list))
GR_LAZY_FUNCTION(gr::curl::library(), CURLU*, curl_url, (void), ())
GR_LAZY_FUNCTION(gr::curl::library(), void, curl_url_cleanup, (CURLU *handle), (handle))
GR_LAZY_FUNCTION(gr::curl::library(), CURLUcode, curl_url_get, (CURLU *handle, CURLUPart what, char **part, unsigned int flags), (handle, what, part, flags))
GR_LAZY_FUNCTION(gr::curl::library(), CURLUcode, curl_url_set, (CURLU *handle, CURLUPart what, const char *part, unsigned int flags), (handle, what, part, flags))

// The two variadic ones take exactly one argument after the option, whose type the option's
// number tells (curl.h: CURLOPTTYPE_* ranges of options, CURLINFO_* type bits of infos); it is read
// as that type and handed on.
asm(".hidden curl_easy_setopt");
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  static const auto real = reinterpret_cast<decltype(&curl_easy_setopt)>(gr::curl::library().symbol("curl_easy_setopt"));
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = real(curl, option, va_arg(arguments, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT)
    result = real(curl, option, va_arg(arguments, void*));
  else if (option < CURLOPTTYPE_OFF_T)
    result = real(curl, option, va_arg(arguments, void (*)()));
  else if (option < CURLOPTTYPE_BLOB)
    result = real(curl, option, va_arg(arguments, curl_off_t));
  else
    result = real(curl, option, va_arg(arguments, curl_blob*));
  va_end(arguments);
  return result;
}

asm(".hidden curl_easy_getinfo");
extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  static const auto real = reinterpret_cast<decltype(&curl_easy_getinfo)>(gr::curl::library().symbol("curl_easy_getinfo"));
  va_list arguments;
  va_start(arguments, info);
  CURLcode result;
  switch (info & CURLINFO_TYPEMASK) {
    case CURLINFO_STRING: result = real(curl, info, va_arg(arguments, char**)); break;
    case CURLINFO_LONG: result = real(curl, info, va_arg(arguments, long*)); break;
    case CURLINFO_DOUBLE: result = real(curl, info, va_arg(arguments, double*)); break;
    case CURLINFO_SLIST: result = real(curl, info, va_arg(arguments, curl_slist**)); break;
    case CURLINFO_SOCKET: result = real(curl, info, va_arg(arguments, curl_socket_t*)); break;
    case CURLINFO_OFF_T: result = real(curl, info, va_arg(arguments, curl_off_t*)); break;
    default: result = real(curl, info, va_arg(arguments, void*)); break;
  }
  va_end(arguments);
  return result;
}
