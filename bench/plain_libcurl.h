#pragma once

// The fair peer of the HTTP benchmarks: one easy handle for every request
// (so one kept-alive connection where the server allows it), and each body
// written into a buffer new for every response, as the client's body stream
// is: a peer that reused one buffer would skip the page faults of fresh
// memory that any client handing out its bodies pays.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

namespace bench {

class PlainLibcurl {
 public:
  // reserve: the length each body's buffer is reserved for before the GET.
  PlainLibcurl(std::string url, std::size_t reserve) : url_(std::move(url)), reserve_(reserve), curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
      static_cast<std::string*>(user)->append(data, size * count);
      return size * count;
    });
  }
  ~PlainLibcurl() { curl_easy_cleanup(curl_); }
  PlainLibcurl(const PlainLibcurl&) = delete;
  PlainLibcurl& operator=(const PlainLibcurl&) = delete;

  // The body's size, 0 on failure.
  std::size_t Get() {
    std::string body;
    return Get(body);
  }
  // The same, keeping the body in `body` (emptied first).
  std::size_t Get(std::string& body) {
    body.clear();
    body.reserve(reserve_);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl_);
    benchmark::DoNotOptimize(body.data());
    return result == CURLE_OK ? body.size() : 0;
  }

 private:
  std::string url_;
  std::size_t reserve_;
  CURL* curl_;
};

}  // namespace bench
