/*
 * Builds requests by filling a plain struct: the factories set what differs from a default GET,
 * and the `with_` methods return the same object so that calls can be chained.
 */
#include "platform/net/HttpRequest.h"

#include "platform/net/WebForm.h"

namespace gr {

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

HttpRequest HttpRequest::put(std::string url, std::string body) {
  HttpRequest request;
  request.method = "PUT";
  request.url = std::move(url);
  request.body = std::move(body);
  return request;
}

HttpRequest HttpRequest::post(std::string url, const WebForm& form) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  // Encoded once for both parts, because a multipart content type has to name the boundary used in
  // that very body.
  WebForm::Encoded encoded = form.encode();
  request.body = std::move(encoded.body);
  request.headers.emplace_back("Content-Type", std::move(encoded.content_type));
  return request;
}

HttpRequest& HttpRequest::with_header(std::string name, std::string value) {
  // Appends without looking for the name, so one given twice stays twice.
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::with_max_reply_bytes(std::size_t bytes) {
  max_reply_bytes = bytes;
  return *this;
}

}  // namespace gr
