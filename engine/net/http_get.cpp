/*
 * Runs one web request at a time without blocking, by driving a curl multi handle from the
 * caller's poll(). start() builds an easy handle and attaches it; poll() moves the transfer on,
 * while on_body collects the answer, and emits `completed` once at the end. The easy pointer
 * doubles as the busy flag, so it is released on each path that ends a request. The multi handle
 * lives as long as the object and is reused for later requests.
 */
#include "engine/net/http_get.h"

#include <curl/curl.h>

#include <cmath>
#include <mutex>

namespace kw {

namespace {

// curl_global_init is not thread-safe; do it once, before the first handle.
void ensure_curl_global() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string curl_failure(CURLcode code) {
    return std::to_string(static_cast<int>(code)) + " (" + curl_easy_strerror(code) + ")";
}

} // namespace

struct HttpGet::Impl {
    Options options;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::string body;
    bool body_too_long = false;

    // curl may call this many times for one answer, with pieces of the body. The check comes
    // before the append, so with a limit of 1048576 bytes a body of exactly that size passes and
    // one byte more ends the transfer.
    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t n = size * count;
        if (self->body.size() + n > self->options.max_body_bytes) {
            self->body_too_long = true;
            return 0; // curl ends the transfer with CURLE_WRITE_ERROR
        }
        self->body.append(data, n);
        return n;
    }

    // Detaches before cleanup, the order curl requires, and clears the pointer so that busy()
    // turns false.
    void release_easy() {
        if (!easy)
            return;
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        easy = nullptr;
    }
};

HttpGet::HttpGet() : HttpGet(Options{}) {}

HttpGet::HttpGet(Options options) : _impl(std::make_unique<Impl>()) {
    ensure_curl_global();
    _impl->options = std::move(options);
    _impl->multi = curl_multi_init();
}

HttpGet::~HttpGet() {
    _impl->release_easy();
    if (_impl->multi)
        curl_multi_cleanup(_impl->multi);
}

bool HttpGet::start(std::string_view url, std::string* error) {
    Impl& d = *_impl;
    auto refuse = [&](std::string why) {
        if (error)
            *error = std::move(why);
        d.release_easy();
        return false;
    };
    // This case does not go through refuse(), which would release the handle of the running
    // request.
    if (d.easy) {
        if (error)
            *error = "a request is already under way";
        return false;
    }
    if (!d.multi)
        return refuse(curl_failure(CURLE_FAILED_INIT));
    d.easy = curl_easy_init();
    if (!d.easy)
        return refuse(curl_failure(CURLE_FAILED_INIT));
    d.body.clear();
    d.body_too_long = false;

    const std::string url_text(url);
    // curl reads a timeout of 0 as no limit, so the value is kept at 1 ms or more; 8.0 s becomes
    // 8000.
    const long timeout_ms = std::lround(std::max(0.001, d.options.timeout_s) * 1000.0);
    const CURLcode codes[] = {
        curl_easy_setopt(d.easy, CURLOPT_URL, url_text.c_str()),
        // Only web requests: a configured URL must not reach files or other protocols.
        curl_easy_setopt(d.easy, CURLOPT_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(d.easy, CURLOPT_HTTPGET, 1L),
        curl_easy_setopt(d.easy, CURLOPT_TIMEOUT_MS, timeout_ms),
        curl_easy_setopt(d.easy, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(d.easy, CURLOPT_SSL_VERIFYPEER, 1L),
        curl_easy_setopt(d.easy, CURLOPT_SSL_VERIFYHOST, 2L),
        curl_easy_setopt(d.easy, CURLOPT_WRITEFUNCTION, &Impl::on_body),
        curl_easy_setopt(d.easy, CURLOPT_WRITEDATA, &d),
        d.options.extra_ca_file.empty()
            ? CURLE_OK
            : curl_easy_setopt(d.easy, CURLOPT_CAINFO, d.options.extra_ca_file.c_str()),
    };
    for (CURLcode c : codes)
        if (c != CURLE_OK)
            return refuse(curl_failure(c));
    // Multi errors have their own code type and text function, and the handle was not attached, so
    // it is cleaned up directly.
    if (const CURLMcode m = curl_multi_add_handle(d.multi, d.easy); m != CURLM_OK) {
        curl_easy_cleanup(d.easy);
        d.easy = nullptr;
        if (error)
            *error = std::to_string(static_cast<int>(m)) + " (" + curl_multi_strerror(m) + ")";
        return false;
    }
    return true;
}

void HttpGet::poll() {
    Impl& d = *_impl;
    if (!d.easy)
        return;
    int running = 0;
    curl_multi_perform(d.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(d.multi, &left)) {
        if (msg->msg != CURLMSG_DONE || msg->easy_handle != d.easy)
            continue;
        HttpResponse response;
        response.result = static_cast<int>(msg->data.result);
        if (msg->data.result != CURLE_OK) {
            response.error = d.body_too_long ? "answer longer than the limit"
                                             : curl_easy_strerror(msg->data.result);
        } else {
            // An HTTP error status still counts as a finished transfer: a 404 arrives with result
            // 0 and status 404.
            curl_easy_getinfo(d.easy, CURLINFO_RESPONSE_CODE, &response.status);
            response.body = std::move(d.body);
        }
        // The message belongs to curl and does not outlive the handle's removal, so the response
        // is filled beforehand. Releasing before the emit lets a handler call start() at once.
        d.release_easy();
        d.body.clear();
        completed.emit(response);
        return; // a handler may have started the next request
    }
}

bool HttpGet::busy() const {
    return _impl->easy != nullptr;
}

} // namespace kw
