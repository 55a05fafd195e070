#include "relay/relay_server.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "relay/link_conditioner.h"
#include "relay/out_queue.h"
#include "relay/relay_hub.h"
#include "relay/thread_placement.h"
#include "relay/ws_frame.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace kw::relay {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr auto HANDSHAKE_TIMEOUT = 10s;
constexpr auto TEARDOWN_TIMEOUT = 5s; // a closing peer that does not drain is cut off
constexpr auto ACCEPT_RETRY = 50ms;
constexpr size_t HTTP_HEADER_LIMIT = 8 * 1024;

// What the server keeps of each connection to close it on stop.
class Closable {
  public:
    virtual ~Closable() = default;
    virtual void shut() = 0;
};

// A connection with output to write.
class Flushable {
  public:
    virtual ~Flushable() = default;
    virtual void flush() = 0;
};

// Each relay thread runs its own io_context and gathers the connections it queued output
// for; one handler posted behind the work at hand flushes them all, so that everything
// queued for a connection meanwhile leaves in one write.
struct ThreadFlush {
    net::io_context* ioc = nullptr;
    std::vector<std::shared_ptr<Flushable>> dirty, flushing;
    bool posted = false;
};

thread_local ThreadFlush t_flush;

void flush_dirty() {
    ThreadFlush& f = t_flush;
    f.posted = false;
    std::swap(f.dirty, f.flushing);
    for (auto& c : f.flushing)
        c->flush();
    f.flushing.clear();
}

// False when the calling thread is not a relay thread.
bool defer_flush(std::shared_ptr<Flushable> c) {
    ThreadFlush& f = t_flush;
    if (!f.ioc)
        return false;
    f.dirty.push_back(std::move(c));
    if (!f.posted) {
        f.posted = true;
        net::post(*f.ioc, flush_dirty);
    }
    return true;
}

// Each conditioned link draws its own faults: from the given seed, one apart per connection,
// or at random.
uint64_t next_fault_seed(const LinkFaults& faults) {
    static std::atomic<uint64_t> links{0};
    const uint64_t n = links.fetch_add(1);
    return faults.seed != 0 ? faults.seed + n : std::random_device{}();
}

void run_relay_thread(net::io_context& ioc) {
    t_flush.ioc = &ioc;
    ioc.run();
    t_flush.dirty.clear();
    t_flush.ioc = nullptr;
    t_flush.posted = false;
}

} // namespace

struct RelayServer::Impl {
    using WorkGuard = net::executor_work_guard<net::io_context::executor_type>;

    RelayConfig config;
    RelayHub hub;
    std::atomic<int64_t> accepted{0}; // connections from accept to close, for the 503 gate
    std::mutex conns_mutex;
    std::unordered_map<Closable*, std::weak_ptr<Closable>> conns;
    std::optional<ssl::context> tls;
    std::vector<std::unique_ptr<net::io_context>> iocs; // one per thread
    std::vector<WorkGuard> guards;
    ThreadPlacement placement;
    tcp::acceptor acceptor;
    net::steady_timer accept_pause;
    std::optional<net::signal_set> signals;
    std::vector<std::thread> threads;
    std::mutex stop_mutex;
    bool stopped = false;
    std::atomic<bool> shut_down{false};
    uint16_t port = 0;

    Impl(const RelayConfig& c, RoomDirectory* directory)
        : config(c), hub(config, SystemClock::instance(), directory),
          iocs(make_iocs(thread_count(c))), placement(iocs.size(), c.connections_per_thread),
          acceptor(*iocs[0]), accept_pause(*iocs[0]) {
        for (auto& ioc : iocs)
            guards.push_back(net::make_work_guard(*ioc));
    }

    static unsigned thread_count(const RelayConfig& c) {
        const unsigned wanted =
            c.threads > 0 ? static_cast<unsigned>(c.threads) : std::thread::hardware_concurrency();
        return std::clamp(wanted, 1u, static_cast<unsigned>(MAX_THREADS));
    }

    static std::vector<std::unique_ptr<net::io_context>> make_iocs(unsigned n) {
        std::vector<std::unique_ptr<net::io_context>> out;
        for (unsigned i = 0; i < n; ++i)
            out.push_back(std::make_unique<net::io_context>(1));
        return out;
    }

    void do_accept();
    void on_accept(size_t thread, beast::error_code ec, tcp::socket socket);
    void shutdown();
    bool start_threads(unsigned first);
    void add(Closable* key, std::weak_ptr<Closable> conn) {
        std::lock_guard lock(conns_mutex);
        conns.emplace(key, std::move(conn));
    }
    void remove(Closable* key) {
        std::lock_guard lock(conns_mutex);
        conns.erase(key);
    }
};

namespace {

int64_t now_ms() {
    return SystemClock::instance().monotonic_ms();
}

http::response<http::string_body> http_answer(const http::request<http::empty_body>& req,
                                              const RelayHub& hub) {
    http::response<http::string_body> res;
    res.version(req.version());
    res.keep_alive(false);
    res.set(http::field::server, "kickwire-relay");
    const beast::string_view target = req.target();
    const auto path = target.substr(0, target.find('?'));
    if (req.method() == http::verb::get && path == "/healthz") {
        res.result(http::status::ok);
        res.set(http::field::content_type, "text/plain");
        res.body() = hub.health_text();
    } else if (req.method() == http::verb::get && path == "/metrics") {
        res.result(http::status::ok);
        res.set(http::field::content_type, "text/plain; version=0.0.4");
        res.body() = hub.metrics_text();
    } else {
        res.result(http::status::not_found);
        res.set(http::field::content_type, "text/plain");
        res.body() = "not found";
    }
    res.prepare_payload();
    return res;
}

http::response<http::string_body> busy_answer(const http::request<http::empty_body>& req) {
    http::response<http::string_body> res{http::status::service_unavailable, req.version()};
    res.keep_alive(false);
    res.set(http::field::content_type, "text/plain");
    res.body() = "Server is full.";
    res.prepare_payload();
    return res;
}

// One client connection over `Stream` (plain TCP or TLS): the HTTP request, then either an
// HTTP answer or the WebSocket session. Beast parses the request and answers the upgrade;
// from then on the connection frames WebSocket itself (ws_frame.h), so that every frame
// queued while a write is in flight leaves in the next single write.
//
// Every handler runs on the connection's own thread (its io_context has one). send() and
// close() may come from any thread. Over plain TCP, output is written straight from the
// thread that queued it, once that thread is done with its current work; over TLS the
// connection's own thread writes, since a TLS session is not shared between threads.
template <class Stream>
class Connection final : public PeerSink,
                         public Closable,
                         public Flushable,
                         public std::enable_shared_from_this<Connection<Stream>> {
    static constexpr bool PLAIN = std::is_same_v<Stream, beast::tcp_stream>;

  public:
    template <class... Args>
    Connection(RelayServer::Impl& server, size_t thread, tcp::socket socket, Args&&... args)
        : _server(server), _thread(thread), _ioc(*server.iocs[thread]),
          _ws(std::move(socket), std::forward<Args>(args)...), _timer(_ioc), _hold_timer(_ioc),
          _fault_timer(_ioc), _reader(server.config.max_frame_bytes),
          _out(server.config.max_queued_bytes) {
        _server.accepted.fetch_add(1);
        const LinkFaults& faults = server.config.faults;
        if (faults.enabled())
            _conditioner = std::make_unique<LinkConditioner>(faults, SystemClock::instance(),
                                                             next_fault_seed(faults));
    }

    ~Connection() override {
        if (_peer)
            _server.hub.disconnect(*_peer);
        _server.remove(this);
        _server.accepted.fetch_sub(1);
        _server.placement.release(_thread);
    }

    void start() {
        _server.add(this, this->weak_from_this());
        beast::get_lowest_layer(_ws).expires_after(HANDSHAKE_TIMEOUT);
        if constexpr (PLAIN) {
            _read_request();
        } else {
            _ws.next_layer().async_handshake(
                ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                    if (!ec)
                        self->_read_request();
                });
        }
    }

    void send(MessagePieces pieces) override {
        if (_conditioner)
            return _hold_faulty(pieces);
        _queue(Opcode::Text, pieces);
    }
    void send_built(const BuiltFrame& frame) override {
        if (_conditioner) {
            const std::string_view message = frame.message();
            return _hold_faulty(MessagePieces(&message, 1));
        }
        _queue_with([&frame](OutQueue& out) { return out.push(frame); });
    }

    void close(uint16_t code, std::string_view reason) override {
        {
            std::lock_guard lock(_out_mutex);
            if (_closing)
                return;
            _closing = true;
            _out.clear();
        }
        std::string why(reason);
        _post([code, why](Connection& c) { c._begin_close(code, why); });
    }

    void shut() override {
        _post([](Connection& c) { c._close_socket(); });
    }

    void flush() override {
        std::unique_lock lock(_out_mutex);
        _flush_queued = false;
        if (_out.in_flight() || !_out.has_pending() || _socket_closed)
            return;
        if constexpr (PLAIN) {
            if (!_closing)
                return _send_directly(lock);
        }
        if (!_ioc.get_executor().running_in_this_thread()) {
            lock.unlock();
            _post([](Connection& c) { c.flush(); });
            return;
        }
        const std::string_view batch = _out.take_batch();
        lock.unlock();
        _write(batch);
    }

  private:
    RelayServer::Impl& _server;
    size_t _thread; // its index among the relay's threads
    net::io_context& _ioc;
    websocket::stream<Stream> _ws; // for the handshake; then only its next layer is used
    beast::flat_buffer _http_buffer;
    std::optional<http::request_parser<http::empty_body>> _parser;
    net::steady_timer _timer;       // pings and the idle deadline, then the teardown cut-off
    net::steady_timer _hold_timer;  // an answer the hub holds back
    net::steady_timer _fault_timer; // the next frame the network conditioner lets go
    FrameReader _reader;
    std::unique_ptr<Peer> _peer;
    int64_t _last_heard_ms = 0;
    int64_t _next_ping_ms = 0;
    bool _close_started = false; // our close frame is queued
    bool _got_close = false;     // the peer's close frame came

    std::mutex _out_mutex; // guards the fields below; never held across a socket call
    OutQueue _out;
    bool _flush_queued = false;
    bool _closing = false;      // no more messages are queued
    bool _close_queued = false; // our close frame is in _out
    bool _sending = false;      // some thread is in send() on the socket
    bool _close_after_send = false;
    bool _socket_closed = false;

    std::mutex _fault_mutex; // guards the conditioner; taken before _out_mutex, never inside it
    // Only when faults are on: its random engine alone is larger than an idle connection.
    std::unique_ptr<LinkConditioner> _conditioner;

    template <class F> void _post(F f) {
        net::post(_ioc, [self = this->shared_from_this(), f = std::move(f)]() { f(*self); });
    }

    decltype(auto) _transport() {
        if constexpr (PLAIN)
            return (beast::get_lowest_layer(_ws).socket());
        else
            return (_ws.next_layer());
    }

    tcp::socket& _socket() { return beast::get_lowest_layer(_ws).socket(); }

    void _read_request() {
        _parser.emplace();
        _parser->header_limit(HTTP_HEADER_LIMIT);
        _parser->body_limit(1024);
        http::async_read(_ws.next_layer(), _http_buffer, *_parser,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
                             if (!ec)
                                 self->_on_request();
                         });
    }

    void _on_request() {
        auto req = _parser->release();
        _parser.reset();
        if (!websocket::is_upgrade(req))
            return _answer_http(http_answer(req, _server.hub));
        if (_server.accepted.load() > _server.config.max_connections) {
            kw::log::warning("[Relay] Refusing a connection: connection limit reached");
            return _answer_http(busy_answer(req));
        }
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = HANDSHAKE_TIMEOUT;
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false;
        _ws.set_option(timeout);
        _ws.async_accept(req, [self = this->shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->_on_open();
        });
    }

    void _answer_http(http::response<http::string_body> res) {
        auto owned = std::make_shared<http::response<http::string_body>>(std::move(res));
        http::async_write(_ws.next_layer(), *owned,
                          [self = this->shared_from_this(), owned](beast::error_code, size_t) {
                              beast::error_code ec;
                              self->_socket().shutdown(tcp::socket::shutdown_send, ec);
                          });
    }

    void _on_open() {
        beast::get_lowest_layer(_ws).expires_never();
        // Bytes the client sent right behind its request are its first frames.
        const size_t early = _http_buffer.size();
        if (early > 0) {
            auto room = _reader.prepare(early);
            net::buffer_copy(net::buffer(room.data(), early), _http_buffer.data());
            _reader.commit(early);
        }
        _http_buffer = beast::flat_buffer();
        _last_heard_ms = now_ms();
        _next_ping_ms = _last_heard_ms + _server.config.ping_interval_ms;
        _peer = _server.hub.connect(this->shared_from_this());
        _schedule_ping();
        _process();
    }

    void _read() {
        const auto room = _reader.prepare();
        _transport().async_read_some(
            net::buffer(room.data(), room.size()),
            [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                if (ec)
                    return self->_close_socket();
                self->_reader.commit(n);
                self->_on_read();
            });
    }

    void _on_read() {
        _last_heard_ms = now_ms();
        _process();
    }

    // Handles every complete frame buffered, then reads on; while the hub holds an answer
    // back, reading waits for it.
    void _process() {
        using Kind = FrameReader::Event::Kind;
        FrameReader::Event event;
        while (!_server.hub.holding(*_peer) && _reader.next(event)) {
            switch (event.kind) {
            case Kind::Text:
                if (_close_started)
                    break;
                if (!simdjson::validate_utf8(event.data.data(), event.data.size())) {
                    kw::log::warning("[Relay] Closing " + _peer->id + ": text is not UTF-8");
                    _begin_close(CLOSE_BAD_DATA, "text is not UTF-8");
                    break;
                }
                _server.hub.receive_text(*_peer, event.data);
                break;
            case Kind::Binary:
                if (!_close_started)
                    _server.hub.receive_binary(*_peer, event.data.size());
                break;
            case Kind::Ping:
                _queue(Opcode::Pong, event.data);
                break;
            case Kind::Pong:
                break;
            case Kind::Close:
                _got_close = true;
                if (!_close_started) {
                    _begin_close(event.code == 0 ? CLOSE_NORMAL : event.code, "");
                } else if (_close_written()) {
                    return _close_socket();
                }
                break; // the socket closes once our close frame is out
            case Kind::Failed:
                if (event.code == CLOSE_TOO_BIG)
                    kw::log::warning("[Relay] Closing " + _peer->id + ": frame too big");
                _begin_close(event.code,
                             event.code == CLOSE_TOO_BIG ? "frame too big" : "protocol error");
                break;
            }
        }
        if (_server.hub.holding(*_peer)) {
            const int64_t wait = _peer->held_until_ms - now_ms();
            _hold_timer.expires_after(std::chrono::milliseconds(std::max<int64_t>(0, wait)));
            _hold_timer.async_wait([self = this->shared_from_this()](beast::error_code ec) {
                if (ec)
                    return;
                self->_server.hub.release_held(*self->_peer);
                self->_process();
            });
            return;
        }
        if (_reader.failed())
            _reader.discard(); // drained until the peer closes or the cut-off
        _reader.shrink_when_idle();
        _read();
    }

    // Queues a frame from any thread and makes sure a flush follows.
    void _queue(Opcode opcode, MessagePieces pieces) {
        _queue_with([opcode, pieces](OutQueue& out) { return out.push(opcode, pieces); });
    }

    // `push` puts one frame into the queue, false when it is over the limit.
    template <class Push> void _queue_with(Push push) {
        bool overflow = false, schedule = false;
        {
            std::lock_guard lock(_out_mutex);
            if (_closing)
                return;
            if (!push(_out)) {
                _closing = true;
                _out.clear();
                overflow = true;
            } else if (!_out.in_flight() && !_flush_queued) {
                _flush_queued = schedule = true;
            }
        }
        if (schedule && !defer_flush(this->shared_from_this()))
            _post([](Connection& c) { c.flush(); });
        if (overflow) {
            // This receiver is too slow: it is closed, and nobody waits for it.
            _post([](Connection& c) {
                kw::log::warning("[Relay] Closing " + c._peer->id + ": slow consumer");
                c._begin_close(CLOSE_POLICY, "slow consumer");
            });
        }
    }

    void _queue(Opcode opcode, std::string_view payload) {
        _queue(opcode, MessagePieces(&payload, 1));
    }

    // The network conditioner's stage, in front of the output queue: a frame waits there
    // until its link lets it go. From any thread.
    void _hold_faulty(MessagePieces pieces) {
        std::string frame;
        frame.reserve(pieces_size(pieces));
        for (std::string_view piece : pieces)
            frame += piece;
        bool first = false, overflow = false;
        {
            std::lock_guard lock(_fault_mutex);
            first = _conditioner->held_frames() == 0;
            _conditioner->hold(std::move(frame));
            overflow = _conditioner->held_bytes() > _server.config.max_queued_bytes;
            if (overflow)
                _conditioner->clear();
        }
        if (overflow)
            return close(CLOSE_POLICY, "slow consumer");
        if (first)
            _post([](Connection& c) { c._arm_fault_timer(); });
    }

    // On the connection's thread, whenever frames are held: wakes when the oldest is due.
    void _arm_fault_timer() {
        std::optional<int64_t> due;
        {
            std::lock_guard lock(_fault_mutex);
            due = _conditioner->next_due_ms();
        }
        if (!due)
            return;
        _fault_timer.expires_after(
            std::chrono::milliseconds(std::max<int64_t>(0, *due - now_ms())));
        _fault_timer.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->_release_faulty();
        });
    }

    void _release_faulty() {
        std::vector<std::string> due;
        {
            std::lock_guard lock(_fault_mutex);
            due = _conditioner->take_due();
        }
        for (const std::string& frame : due)
            _queue(Opcode::Text, std::string_view(frame));
        _arm_fault_timer();
    }

    void _drop_held() {
        if (!_conditioner)
            return;
        _fault_timer.cancel();
        std::lock_guard lock(_fault_mutex);
        _conditioner->clear();
    }

    bool _close_written() {
        std::lock_guard lock(_out_mutex);
        return _close_queued && !_out.in_flight() && !_out.has_pending();
    }

    // Plain TCP: writes the pending bytes with non-blocking sends from the calling thread
    // for as long as the socket takes them whole; the rest goes to the connection's thread.
    void _send_directly(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            const std::string_view batch = _out.take_batch();
            const int fd = _socket().native_handle();
            _sending = true;
            lock.unlock();
            const ssize_t n = ::send(fd, batch.data(), batch.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            const int error = errno;
            lock.lock();
            _sending = false;
            if (_close_after_send) {
                _out.batch_written();
                lock.unlock();
                return _post([](Connection& c) { c._close_socket(); });
            }
            if (n == static_cast<ssize_t>(batch.size())) {
                _out.batch_written();
                if (!_out.has_pending())
                    return;
                if (_closing) {
                    lock.unlock();
                    return _post([](Connection& c) { c.flush(); });
                }
                continue;
            }
            if (n < 0 && error != EAGAIN && error != EWOULDBLOCK && error != EINTR) {
                // The link is broken; reading finds out too and ends the connection.
                _out.batch_written();
                _closing = true;
                _out.clear();
                return;
            }
            const size_t sent = n > 0 ? static_cast<size_t>(n) : 0;
            lock.unlock();
            return _post([batch, sent](Connection& c) { c._write(batch.substr(sent)); });
        }
    }

    // On the connection's thread: writes the rest of the batch in flight.
    void _write(std::string_view rest) {
        {
            std::lock_guard lock(_out_mutex);
            if (_socket_closed) {
                _out.batch_written();
                return;
            }
        }
        net::async_write(_transport(), net::buffer(rest.data(), rest.size()),
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
                             self->_on_written(ec);
                         });
    }

    void _on_written(beast::error_code ec) {
        std::unique_lock lock(_out_mutex);
        _out.batch_written();
        if (ec) {
            _closing = true;
            _out.clear();
            return;
        }
        if (_out.has_pending() && !_socket_closed) {
            lock.unlock();
            return flush();
        }
        const bool close_written = _close_queued;
        lock.unlock();
        if (close_written)
            _on_close_written();
    }

    // Our close frame is out. After the peer's close the socket closes; before it, nothing
    // more goes out and reading waits for the peer's answer (or the teardown cut-off).
    void _on_close_written() {
        if (_got_close)
            return _close_socket();
        beast::error_code ec;
        _socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    void _begin_close(uint16_t code, const std::string& reason) {
        if (_close_started)
            return;
        _close_started = true;
        _timer.cancel();
        _hold_timer.cancel();
        _drop_held();
        if (_peer)
            _server.hub.disconnect(*_peer);
        {
            std::lock_guard lock(_out_mutex);
            _closing = true;
            _out.clear();
            _out.push_close(code, reason);
            _close_queued = true;
        }
        // A peer that stopped reading may never take the close frame: cut it off after a while.
        _timer.expires_after(TEARDOWN_TIMEOUT);
        _timer.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->_close_socket();
        });
        flush();
    }

    // On the connection's thread. A send in progress on another thread is waited for: it
    // calls again when done.
    void _close_socket() {
        {
            std::lock_guard lock(_out_mutex);
            if (_socket_closed)
                return;
            _closing = true;
            _out.clear();
            if (_sending) {
                _close_after_send = true;
                return;
            }
            _socket_closed = true;
        }
        _timer.cancel();
        _hold_timer.cancel();
        _drop_held();
        if (_peer)
            _server.hub.disconnect(*_peer);
        beast::error_code ec;
        _socket().shutdown(tcp::socket::shutdown_both, ec);
        _socket().close(ec);
    }

    // Wakes for the next ping or for the idle deadline, whichever comes first, so a silent
    // peer is cut when its time is up rather than at a later ping.
    void _schedule_ping() {
        const int64_t idle_at = _last_heard_ms + _server.config.idle_timeout_ms;
        const int64_t wait = std::min(_next_ping_ms, idle_at) - now_ms();
        _timer.expires_after(std::chrono::milliseconds(std::max<int64_t>(0, wait)));
        _timer.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->_on_ping_timer();
        });
    }

    void _on_ping_timer() {
        if (_close_started)
            return;
        const int64_t now = now_ms();
        if (now - _last_heard_ms >= _server.config.idle_timeout_ms) {
            kw::log::info("[Relay] Closing " + _peer->id + ": silent too long");
            return _close_socket();
        }
        if (now >= _next_ping_ms) {
            _next_ping_ms = now + _server.config.ping_interval_ms;
            _queue(Opcode::Ping, std::string_view());
        }
        _schedule_ping();
    }
};

using PlainConnection = Connection<beast::tcp_stream>;
using TlsConnection = Connection<beast::ssl_stream<beast::tcp_stream>>;

} // namespace

void RelayServer::Impl::do_accept() {
    const size_t thread = placement.place();
    acceptor.async_accept(*iocs[thread], [this, thread](beast::error_code ec, tcp::socket socket) {
        on_accept(thread, ec, std::move(socket));
    });
}

void RelayServer::Impl::on_accept(size_t thread, beast::error_code ec, tcp::socket socket) {
    if (ec)
        placement.release(thread); // no connection came of it
    if (ec == net::error::operation_aborted || !acceptor.is_open())
        return;
    net::io_context& ioc = *iocs[thread];
    if (ec) {
        // Out of descriptors, typically: retrying at once would spin, so pause a little.
        kw::log::warning("[Relay] Accept failed: " + ec.message());
        accept_pause.expires_after(ACCEPT_RETRY);
        accept_pause.async_wait([this](beast::error_code wait_ec) {
            if (!wait_ec && acceptor.is_open())
                do_accept();
        });
        return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    if (tls) {
        auto c = std::make_shared<TlsConnection>(*this, thread, std::move(socket), *tls);
        net::post(ioc, [c] { c->start(); });
    } else {
        auto c = std::make_shared<PlainConnection>(*this, thread, std::move(socket));
        net::post(ioc, [c] { c->start(); });
    }
    do_accept();
}

void RelayServer::Impl::shutdown() {
    beast::error_code ec;
    acceptor.close(ec);
    accept_pause.cancel();
    if (signals)
        signals->cancel(ec);
    std::vector<std::shared_ptr<Closable>> live;
    {
        std::lock_guard lock(conns_mutex);
        for (auto& [key, weak] : conns)
            if (auto c = weak.lock())
                live.push_back(std::move(c));
    }
    for (auto& c : live)
        c->shut();
    // Each thread returns once its connections are gone.
    for (auto& guard : guards)
        guard.reset();
    shut_down = true;
}

bool RelayServer::Impl::start_threads(unsigned first) {
    try {
        for (unsigned i = first; i < iocs.size(); ++i)
            threads.emplace_back([ioc = iocs[i].get()] { run_relay_thread(*ioc); });
    } catch (const std::system_error& e) {
        kw::log::error("[Relay] Cannot start " + std::to_string(iocs.size()) +
                       " threads: " + e.what());
        for (auto& ioc : iocs)
            ioc->stop();
        for (auto& t : threads)
            t.join();
        threads.clear();
        return false;
    }
    return true;
}

RelayServer::RelayServer(const RelayConfig& config, RoomDirectory* directory)
    : _impl(std::make_unique<Impl>(config, directory)) {}

RelayServer::~RelayServer() {
    stop();
}

namespace {

// An address as given, or else the host name's first IPv4 address (IPv6 when it has none).
std::optional<net::ip::address> listen_address(net::io_context& ioc, const std::string& host) {
    beast::error_code ec;
    const auto address = net::ip::make_address(host, ec);
    if (!ec)
        return address;
    tcp::resolver resolver(ioc);
    const auto results = resolver.resolve(host, "", tcp::resolver::passive, ec);
    if (ec || results.empty())
        return std::nullopt;
    for (const auto& entry : results)
        if (entry.endpoint().address().is_v4())
            return entry.endpoint().address();
    return results.begin()->endpoint().address();
}

} // namespace

bool RelayServer::listen(std::string* error) {
    auto fail = [error](const std::string& what) {
        kw::log::error("[Relay] " + what);
        if (error)
            *error = what;
        return false;
    };
    Impl& s = *_impl;
    if (s.config.tls()) {
        if (s.config.tls_cert.empty() || s.config.tls_key.empty())
            return fail("TLS needs both a certificate and a key");
        s.tls.emplace(ssl::context::tls_server);
        s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                           ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                           ssl::context::no_tlsv1_1);
        beast::error_code ec;
        s.tls->use_certificate_chain_file(s.config.tls_cert, ec);
        if (ec)
            return fail("Cannot load the TLS certificate " + s.config.tls_cert);
        s.tls->use_private_key_file(s.config.tls_key, ssl::context::pem, ec);
        if (ec)
            return fail("Cannot load the TLS key " + s.config.tls_key);
    }
    const auto address = listen_address(*s.iocs[0], s.config.host);
    if (!address)
        return fail("Bad listen address " + s.config.host);
    beast::error_code ec;
    const tcp::endpoint endpoint(*address, s.config.port);
    s.acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        s.acceptor.bind(endpoint, ec);
    if (!ec)
        s.acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        beast::error_code ignored;
        s.acceptor.close(ignored);
        return fail("Cannot listen on " + s.config.host + ":" + std::to_string(s.config.port) +
                    ": " + ec.message());
    }
    s.port = s.acceptor.local_endpoint().port();
    kw::log::info("[Relay] Listening on " + std::string(s.config.tls() ? "wss" : "ws") + "://" +
                  s.config.host + ":" + std::to_string(s.port));
    s.do_accept();
    return true;
}

uint16_t RelayServer::port() const {
    return _impl->port;
}

bool RelayServer::run_until_signal() {
    Impl& s = *_impl;
    s.signals.emplace(*s.iocs[0], SIGINT, SIGTERM);
    s.signals->async_wait([impl = _impl.get()](beast::error_code ec, int) {
        if (ec)
            return;
        kw::log::info("[Relay] Stopping");
        impl->shutdown();
    });
    if (!s.start_threads(1))
        return false;
    run_relay_thread(*s.iocs[0]);
    for (auto& t : s.threads)
        t.join();
    s.threads.clear();
    return true;
}

size_t RelayServer::connection_count() const {
    std::lock_guard lock(_impl->conns_mutex);
    return _impl->conns.size();
}

bool RelayServer::start() {
    return _impl->start_threads(0);
}

void RelayServer::stop() {
    Impl& s = *_impl;
    std::lock_guard lock(s.stop_mutex);
    if (s.stopped)
        return;
    s.stopped = true;
    if (s.threads.empty()) {
        // Not running (never started, or run_until_signal returned): nothing else touches it.
        s.shutdown();
        return;
    }
    net::post(*s.iocs[0], [impl = _impl.get()] { impl->shutdown(); });
    // Closed sockets drain in a few milliseconds; whatever lingers is cut off.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard conns_lock(s.conns_mutex);
            if (s.conns.empty() && s.shut_down)
                break;
        }
        std::this_thread::sleep_for(1ms);
    }
    for (auto& ioc : s.iocs)
        ioc->stop();
    for (auto& t : s.threads)
        t.join();
    s.threads.clear();
}

} // namespace kw::relay
