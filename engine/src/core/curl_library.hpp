#pragma once
// libcurl's entry points, resolved by the HTTP worker on its first transfer: linked with the program, libcurl and
// its TLS, Kerberos and LDAP libraries would load before the first frame of a game that may never go online.

#include <engine/http.hpp>

#include <curl/curl.h>

#include <memory>
#include <string>

namespace engine::http {

struct Curl {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// libcurl's soname, as the runtime package installs it.
inline constexpr const char* kCurlLibrary = "libcurl.so.4";

// libcurl from `file`, loaded and set up on the first call for it and kept; null, with `error` saying why, when
// the library is missing or lacks an entry point. Safe to call from any thread.
const Curl* loadCurl(const std::string& file, std::string& error);

// A libcurl transport that loads its library from `file` on its first transfer; curlTransport() is the one for
// kCurlLibrary. Without the library every transfer fails as never sent, and one console line says why.
std::shared_ptr<Transport> curlTransportFrom(std::string file);

} // namespace engine::http
