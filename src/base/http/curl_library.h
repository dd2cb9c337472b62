// libcurl, loaded on demand. ox-cli does not link libcurl: loading it and the
// thirty-odd libraries it pulls in costs about 10 ms, which paths that never
// touch the network must not pay. The first request opens the system's
// libcurl with dlopen, resolves the few functions the transport uses and runs
// curl_global_init once. Only the transport includes this header; nothing
// else in the program sees a curl type.
//
// The types and constants come from <curl/curl.h>; the functions are called
// only through CurlApi.
#pragma once

#include <curl/curl.h>

#include <string>
#include <utility>

#include "base/error.h"

namespace base::http {

// The libcurl functions the transport uses.
struct CurlApi {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_reset) easy_reset = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_strerror) multi_strerror = nullptr;
};

// Owns a dlopen handle. Move-only.
class LibraryHandle {
 public:
  LibraryHandle() = default;
  explicit LibraryHandle(void* handle) : handle_(handle) {}
  LibraryHandle(LibraryHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  LibraryHandle& operator=(LibraryHandle&& other) noexcept;
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;
  ~LibraryHandle();

  void* get() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

// An opened libcurl with its function table. Move-only.
class CurlLibrary {
 public:
  // Opens `file` (for example "libcurl.so.4") and resolves every function of
  // CurlApi. Does not call curl_global_init. Fails with
  // "libcurl could not be loaded: " and the loader's reason.
  static Result<CurlLibrary> Open(const std::string& file);

  const CurlApi& api() const { return api_; }

 private:
  LibraryHandle handle_;
  CurlApi api_;
};

// The process-wide libcurl: the first call opens "libcurl.so.4" and
// initialises it; later calls return the same table or the same error. Safe
// to call from several threads. The library stays loaded until the process
// ends (unloading it under live handles or at exit would only add hazards).
Result<const CurlApi*> LoadCurl();

// Owns one libcurl object and frees it through the function table. Move-only.
template <class T, auto Free>
class CurlHandle {
 public:
  CurlHandle() = default;
  CurlHandle(const CurlApi* api, T* p) : api_(api), p_(p) {}
  CurlHandle(CurlHandle&& other) noexcept : api_(other.api_), p_(std::exchange(other.p_, nullptr)) {}
  CurlHandle& operator=(CurlHandle&& other) noexcept {
    if (this != &other) {
      reset();
      api_ = other.api_;
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;
  ~CurlHandle() { reset(); }

  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() {
    if (p_) (void)(api_->*Free)(p_);
    p_ = nullptr;
  }

 private:
  const CurlApi* api_ = nullptr;
  T* p_ = nullptr;
};

using EasyHandle = CurlHandle<CURL, &CurlApi::easy_cleanup>;
using MultiHandle = CurlHandle<CURLM, &CurlApi::multi_cleanup>;

// A curl_slist under construction. Move-only.
class HeaderList {
 public:
  explicit HeaderList(const CurlApi* api) : list_(api, nullptr), api_(api) {}
  // Appends one line; false when libcurl could not allocate it.
  bool Append(const std::string& line);
  curl_slist* get() const { return list_.get(); }

 private:
  CurlHandle<curl_slist, &CurlApi::slist_free_all> list_;
  const CurlApi* api_;
};

}  // namespace base::http
