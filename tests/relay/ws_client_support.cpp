/*
 * Drives a WebSocket connection over Beast with blocking calls, plain or over TLS, and adds a
 * one-shot HTTP GET. WsClient forwards to a Session, which owns its own io_context; that context
 * makes progress only while read() runs it. Sending and connecting use Beast's synchronous calls,
 * while reading starts an asynchronous operation so that it can stop at a deadline and be resumed
 * later. The end of the link is noticed by a read, which then records the close code that
 * wait_closed() looks for.
 */
#include "tests/relay/ws_client_support.h"

#include <algorithm>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace kw::test {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

// Hides the stream type, so WsClient can hold a plain or a TLS session through one pointer. A
// negative close_code means no read has seen the link end yet.
struct WsClient::Impl {
    virtual ~Impl() = default;
    virtual bool send(std::string_view data, bool text) = 0;
    virtual std::optional<std::string> read(std::chrono::milliseconds timeout) = 0;
    virtual void close() = 0;
    bool open = false;
    int close_code = -1; // set once the link ended
};

namespace {

// Stream is the layer below WebSocket: a bare tcp_stream, or an ssl_stream around one. Extra
// constructor arguments go to that layer after the io_context, which is how the TLS context gets
// in.
template <class Stream> class Session final : public WsClient::Impl {
  public:
    template <class... Args>
    explicit Session(Args&&... args) : _ws(_ioc, std::forward<Args>(args)...) {}

    bool connect(uint16_t port, const WsOptions& options, std::string* error) {
        beast::error_code ec;
        auto& socket = beast::get_lowest_layer(_ws).socket();
        // Opened by hand rather than by connect(), so that the receive buffer is set before the
        // TCP handshake, when the window scaling is agreed. Each later step runs only while ec is
        // clear, so the error reported is that of the first step that failed.
        socket.open(tcp::v4(), ec);
        if (!ec && options.receive_buffer > 0)
            socket.set_option(net::socket_base::receive_buffer_size(options.receive_buffer), ec);
        if (!ec)
            socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
        // Must be decided at compile time: a tcp_stream has no TLS handshake to call, so this
        // branch would not compile for it.
        if constexpr (!std::is_same_v<Stream, beast::tcp_stream>) {
            if (!ec)
                _ws.next_layer().handshake(ssl::stream_base::client, ec);
        }
        if (!ec)
            _ws.handshake("127.0.0.1:" + std::to_string(port), "/", ec);
        if (ec) {
            if (error)
                *error = ec.message();
            return false;
        }
        // Raises Beast's limit on an incoming message to 64 MiB (64 * 1048576 bytes); a larger one
        // fails the read.
        _ws.read_message_max(64 << 20);
        open = true;
        return true;
    }

    bool send(std::string_view data, bool text) override {
        if (!open)
            return false;
        beast::error_code ec;
        // The mode sticks to the stream, so it is set before each write: true sends a text
        // message, false a binary one.
        _ws.text(text);
        _ws.write(net::buffer(data.data(), data.size()), ec);
        return !ec;
    }

    // At most one async_read is outstanding. When the deadline passes first, _pending stays set
    // and the next call waits for that same operation instead of starting a second one, which
    // Beast does not allow. Text and binary messages are returned alike.
    std::optional<std::string> read(std::chrono::milliseconds timeout) override {
        if (!open && !_pending)
            return std::nullopt;
        if (!_pending) {
            _pending = true;
            _done = false;
            _ws.async_read(_buffer, [this](beast::error_code ec, size_t) {
                _done = true;
                _ec = ec;
            });
        }
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // With no time left the loop below would not run at all, so the handlers that are already
        // ready are run here once, without waiting.
        if (timeout.count() <= 0) {
            _ioc.restart();
            _ioc.poll();
        }
        while (!_done && std::chrono::steady_clock::now() < deadline) {
            // One message can take several handlers, so this repeats until the completion handler
            // sets _done. The restart is needed because a context that ran out of work stays
            // stopped and would return at once.
            _ioc.restart();
            _ioc.run_one_until(deadline);
        }
        if (!_done)
            return std::nullopt;
        _pending = false;
        if (_ec) {
            open = false;
            // A close frame from the peer gives its code; any other failure, such as a dropped
            // connection, gives 0. Both are non-negative, which is what ends the wait in
            // wait_closed().
            close_code = _ec == websocket::error::closed ? _ws.reason().code : 0;
            return std::nullopt;
        }
        std::string text = beast::buffers_to_string(_buffer.data());
        // async_read appends to the buffer, so without this the next message would come back with
        // this one in front of it.
        _buffer.consume(_buffer.size());
        return text;
    }

    // Ends the TCP connection without sending a WebSocket close frame, so the peer sees the
    // connection drop and gets no close code. Errors are ignored, as the link may already be gone.
    void close() override {
        if (!open)
            return;
        open = false;
        beast::error_code ec;
        beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(_ws).socket().close(ec);
    }

  private:
    // Declared before _ws, which is built on it and has to be destroyed first.
    net::io_context _ioc;
    websocket::stream<Stream> _ws;
    beast::flat_buffer _buffer;
    bool _pending = false;
    bool _done = false;
    beast::error_code _ec;
};

// One context shared by the TLS sessions, built on first use and kept until the program exits, so
// it outlives the streams that refer to it.
ssl::context& client_tls_context() {
    static ssl::context ctx = [] {
        ssl::context c(ssl::context::tls_client);
        c.set_verify_mode(ssl::verify_none); // throwaway test certificates
        return c;
    }();
    return ctx;
}

} // namespace

WsClient::WsClient() = default;
WsClient::~WsClient() {
    close();
}

bool WsClient::connect(uint16_t port, WsOptions options, std::string* error) {
    if (options.tls) {
        // The new session replaces _impl only once it is connected; after a failed attempt the
        // client keeps whatever it held before.
        auto s =
            std::make_unique<Session<beast::ssl_stream<beast::tcp_stream>>>(client_tls_context());
        if (!s->connect(port, options, error))
            return false;
        _impl = std::move(s);
    } else {
        auto s = std::make_unique<Session<beast::tcp_stream>>();
        if (!s->connect(port, options, error))
            return false;
        _impl = std::move(s);
    }
    return true;
}

bool WsClient::send_text(std::string_view text) {
    return _impl && _impl->send(text, true);
}
bool WsClient::send_binary(std::string_view data) {
    return _impl && _impl->send(data, false);
}

std::optional<std::string> WsClient::read(std::chrono::milliseconds timeout) {
    if (!_impl)
        return std::nullopt;
    return _impl->read(timeout);
}

std::optional<Json> WsClient::read_json(std::chrono::milliseconds timeout) {
    auto text = read(timeout);
    if (!text)
        return std::nullopt;
    return parse_json_object(*text);
}

// The timeout covers the whole search, not each frame: the deadline is fixed once and every read
// gets only what is left of it.
std::optional<Json> WsClient::read_type(std::string_view type, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Clamped at zero, so that frames which have already arrived are still looked through
        // after the deadline.
        const auto left = std::max(std::chrono::milliseconds(0),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now()));
        auto message = read_json(left);
        if (!message) {
            // An empty result can also be a frame that parse_json_object() did not accept. That
            // one is skipped while the link is open and time remains.
            if (!is_open() || left.count() == 0)
                return std::nullopt;
            continue;
        }
        if (read_string(*message, "type", "") == type)
            return message;
    }
}

std::optional<int> WsClient::wait_closed(std::chrono::milliseconds timeout) {
    if (!_impl)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (_impl->close_code < 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        // The result is dropped: the read is made only for its side effect of setting close_code
        // when the link ends.
        _impl->read(left);
    }
    return _impl->close_code;
}

bool WsClient::is_open() const {
    return _impl && _impl->open;
}

void WsClient::close() {
    if (_impl)
        _impl->close();
}

HttpResult http_get(uint16_t port, std::string_view target) {
    HttpResult result;
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(5));
    stream.socket().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec)
        return result;
    http::request<http::empty_body> req{http::verb::get, std::string(target), 11};
    req.set(http::field::host, "127.0.0.1");
    http::write(stream, req, ec);
    if (ec)
        return result;
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res, ec);
    if (ec && ec != http::error::end_of_stream)
        return result;
    result.status = static_cast<int>(res.result_int());
    result.body = res.body();
    return result;
}

// Takes exactly one message, so "welcome" has to be the first; anything else in its place is
// consumed and gives "".
std::string read_welcome(WsClient& client) {
    auto welcome = client.read_json();
    if (!welcome || read_string(*welcome, "type", "") != "welcome")
        return "";
    return read_string(*welcome, "id", "");
}

} // namespace kw::test
