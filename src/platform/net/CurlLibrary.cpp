/*
 * Gives the program its own definitions of the curl functions, each passing its call to the real
 * one in a libcurl opened at run time. The macro below writes the plain stubs from the list, and
 * the two variadic ones follow by hand at the end. All of them share the one SharedLibrary object
 * that library() holds. load() opens it and then sets libcurl up; WebClient's loop calls it before
 * making its multi handle.
 */
#include "platform/net/CurlLibrary.h"

#include <curl/curl.h>

#include <cstdarg>
#include <mutex>

#include "platform/net/CurlFunctions.h"
#include "CurlFunctions.versions.h"

GR_LIBRARY_FUNCTIONS(GR_CURL_FUNCTIONS, gr::curl::library())

namespace gr::curl {

SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_CURL, GR_PACKAGE_CURL, "web requests", GR_LIBRARY_TABLE(GR_CURL_FUNCTIONS));
  return library;
}

Result<void> load() {
  // This comes before the set-up because curl_global_init is itself reached through the library; a
  // failure here leaves the once flag unused for a later call.
  if (auto loaded = library().load(); !loaded) return loaded;
  static std::once_flag once;
  static CURLcode set_up = CURLE_OK;
  // The code is kept in a static, so a failed set-up is reported again by later calls, not
  // retried.
  std::call_once(once, [] { set_up = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (set_up != CURLE_OK)
    return Result<void>::failure(std::string("libcurl could not be initialised (curl_global_init: ") +
                                 curl_easy_strerror(set_up) + ")");
  return Result<void>::success();
}

}  // namespace gr::curl


// The two variadic ones take exactly one argument after the option, whose type the option's
// number tells (curl.h: CURLOPTTYPE_* ranges of options, CURLINFO_* type bits of infos); it is read
// as that type and handed on.
asm(".hidden curl_easy_setopt");
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  const auto real = GR_LIBRARY_ADDRESS(curl_easy_setopt);
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  // The ranges rise in steps of 10000: CURLOPT_URL is 10002, so it fails this test, passes the
  // next and is read as a pointer. Callers must pass the exact type, such as 1L for a long.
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
  const auto real = GR_LIBRARY_ADDRESS(curl_easy_getinfo);
  va_list arguments;
  va_start(arguments, info);
  CURLcode result;
  // The mask keeps the type bits: CURLINFO_RESPONSE_CODE, 0x200002, gives 0x200000, which is
  // CURLINFO_LONG.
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
