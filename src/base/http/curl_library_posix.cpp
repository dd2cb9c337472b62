/*
 * Opens libcurl at run time and fills a table of function pointers, so that the program needs no
 * link to it. LoadCurl does this once per process: it opens the library, resolves the symbols,
 * runs the global initialisation and keeps the outcome, success or failure. Handles and header
 * lists then call libcurl through that table, which must stay loaded as long as they live.
 */
#include "base/http/curl_library.h"

#include <dlfcn.h>

#include <cstring>

namespace base::http {
namespace {

constexpr const char kLibcurl[] = "libcurl.so.4";

// Copies a dlsym result into a function pointer without a cast between object
// and function pointers.
template <class F>
bool Resolve(void* lib, const char* name, F& out, std::string& error) {
  // Clears an older error, so that the dlerror below speaks of this lookup.
  dlerror();
  void* sym = dlsym(lib, name);
  if (sym == nullptr) {
    const char* why = dlerror();
    error = why ? why : std::string(name) + ": symbol not found";
    return false;
  }
  static_assert(sizeof(F) == sizeof(void*));
  std::memcpy(&out, &sym, sizeof out);
  return true;
}

ErrorPtr LoadError(const std::string& why) { return MakeError("libcurl could not be loaded: " + why); }

}  // namespace

LibraryHandle& LibraryHandle::operator=(LibraryHandle&& other) noexcept {
  if (this != &other) {
    if (handle_) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

LibraryHandle::~LibraryHandle() {
  if (handle_) dlclose(handle_);
}

Result<CurlLibrary> CurlLibrary::Open(const std::string& file) {
  CurlLibrary lib;
  // RTLD_LOCAL keeps libcurl's symbols from resolving references in libraries loaded later.
  lib.handle_ = LibraryHandle(dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL));
  if (!lib.handle_.get()) {
    const char* why = dlerror();
    return LoadError(why ? why : file + ": cannot be opened");
  }
  void* h = lib.handle_.get();
  CurlApi& a = lib.api_;
  std::string error;
  // Stops at the first missing symbol, whose message is then in error. On that path lib goes out
  // of scope and closes the library, so no partly filled table gets out.
  const bool ok = Resolve(h, "curl_global_init", a.global_init, error) &&
                  Resolve(h, "curl_easy_init", a.easy_init, error) &&
                  Resolve(h, "curl_easy_cleanup", a.easy_cleanup, error) &&
                  Resolve(h, "curl_easy_reset", a.easy_reset, error) &&
                  Resolve(h, "curl_easy_setopt", a.easy_setopt, error) &&
                  Resolve(h, "curl_easy_getinfo", a.easy_getinfo, error) &&
                  Resolve(h, "curl_easy_strerror", a.easy_strerror, error) &&
                  Resolve(h, "curl_slist_append", a.slist_append, error) &&
                  Resolve(h, "curl_slist_free_all", a.slist_free_all, error) &&
                  Resolve(h, "curl_multi_init", a.multi_init, error) &&
                  Resolve(h, "curl_multi_cleanup", a.multi_cleanup, error) &&
                  Resolve(h, "curl_multi_add_handle", a.multi_add_handle, error) &&
                  Resolve(h, "curl_multi_remove_handle", a.multi_remove_handle, error) &&
                  Resolve(h, "curl_multi_perform", a.multi_perform, error) &&
                  Resolve(h, "curl_multi_poll", a.multi_poll, error) &&
                  Resolve(h, "curl_multi_info_read", a.multi_info_read, error) &&
                  Resolve(h, "curl_multi_strerror", a.multi_strerror, error);
  if (!ok) return LoadError(error);
  return lib;
}

Result<const CurlApi*> LoadCurl() {
  // Deliberately never destroyed: see the header.
  static const Result<CurlLibrary>* const loaded = [] {
    // The static's initialiser runs once even when threads race; the others wait for it. A failure
    // is kept too, so later calls do not try again.
    auto* lib = new Result<CurlLibrary>(CurlLibrary::Open(kLibcurl));
    if (lib->ok()) {
      const CURLcode rc = (*lib)->api().global_init(CURL_GLOBAL_DEFAULT);
      if (rc != CURLE_OK) {
        // Copied into a string before the delete, because the text lies inside the library that
        // the delete unloads.
        const std::string why = (*lib)->api().easy_strerror(rc);
        delete lib;
        lib = new Result<CurlLibrary>(MakeError("libcurl could not be initialised: " + why));
      }
    }
    return lib;
  }();
  if (!loaded->ok()) return loaded->error();
  // The pointer stays valid until the process ends, since a successful result is never deleted.
  return &loaded->value().api();
}

bool HeaderList::Append(const std::string& line) {
  curl_slist* head = api_->slist_append(list_.get(), line.c_str());
  // A failed append leaves the existing list unchanged and still owned by list_.
  if (head == nullptr) return false;
  // libcurl returns the head of the list, which changes only on the first append.
  if (list_.get() == nullptr) list_ = CurlHandle<curl_slist, &CurlApi::slist_free_all>(api_, head);
  return true;
}

}  // namespace base::http
