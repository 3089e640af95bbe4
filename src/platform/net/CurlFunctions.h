#pragma once
// Every libcurl function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_CURL_FUNCTIONS(F, CUSTOM) \
  F(curl_easy_cleanup, void, (CURL *curl), (curl)) \
  F(curl_easy_init, CURL*, (void), ()) \
  F(curl_easy_strerror, const char*, (CURLcode code), (code)) \
  F(curl_free, void, (void *p), (p)) \
  F(curl_global_init, CURLcode, (long flags), (flags)) \
  F(curl_multi_add_handle, CURLMcode, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle)) \
  F(curl_multi_cleanup, CURLMcode, (CURLM *multi_handle), (multi_handle)) \
  F(curl_multi_info_read, CURLMsg*, (CURLM *multi_handle, int *msgs_in_queue), (multi_handle, msgs_in_queue)) \
  F(curl_multi_init, CURLM*, (void), ()) \
  F(curl_multi_perform, CURLMcode, (CURLM *multi_handle, int *running_handles), (multi_handle, running_handles)) \
  F(curl_multi_poll, CURLMcode, (CURLM *multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int *ret), (multi_handle, extra_fds, extra_nfds, timeout_ms, ret)) \
  F(curl_multi_strerror, const char*, (CURLMcode code), (code)) \
  F(curl_multi_remove_handle, CURLMcode, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle)) \
  F(curl_multi_wakeup, CURLMcode, (CURLM *multi_handle), (multi_handle)) \
  F(curl_slist_append, struct curl_slist*, (struct curl_slist *list, const char *data), (list, data)) \
  F(curl_slist_free_all, void, (struct curl_slist *list), (list)) \
  F(curl_url, CURLU*, (void), ()) \
  F(curl_url_cleanup, void, (CURLU *handle), (handle)) \
  F(curl_url_get, CURLUcode, (CURLU *handle, CURLUPart what, char **part, unsigned int flags), (handle, what, part, flags)) \
  F(curl_url_set, CURLUcode, (CURLU *handle, CURLUPart what, const char *part, unsigned int flags), (handle, what, part, flags)) \
  CUSTOM(curl_easy_setopt) \
  CUSTOM(curl_easy_getinfo)
