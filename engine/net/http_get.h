#pragma once

// HttpGet: one HTTP(S) GET at a time on libcurl's multi interface, advanced only by poll().
//
// start() hands the request to curl and returns at once; each poll() lets curl do what it
// can without blocking, and the poll that sees the transfer end gives `completed`. HTTPS
// verifies the peer and the host name against the system CA store (plus an optional extra
// CA file).

#include "engine/core/signal.h"

#include <memory>
#include <string>
#include <string_view>

namespace kw {

struct HttpResponse {
    int result = 0;    // curl's result code: 0 when the transfer worked
    std::string error; // curl's text for a failed transfer
    long status = 0;   // HTTP status, 0 when no answer arrived
    std::string body;
};

class HttpGet {
  public:
    struct Options {
        double timeout_s = 8.0;          // whole request, connect included
        std::string extra_ca_file;       // PEM file trusted besides the system store
        size_t max_body_bytes = 1 << 20; // a longer answer fails the request
    };

    HttpGet();
    explicit HttpGet(Options options);
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // Starts a GET of `url`. False when a request is already under way or curl refuses the
    // request; `error` then holds curl's code and text.
    bool start(std::string_view url, std::string* error = nullptr);
    // Lets the transfer advance; gives `completed` when it ends.
    void poll();
    bool busy() const;

    Signal<const HttpResponse&> completed;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace kw
