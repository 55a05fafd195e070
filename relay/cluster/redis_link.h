#pragma once

// RedisLink: one connection to Redis through hiredis's asynchronous API, driven by an Asio
// io_context (the socket's readiness comes from the reactor; hiredis does the protocol).
// It reconnects after a loss, and treats a Redis that stops answering as lost, so no
// caller waits longer than the timeout. Commands pipeline; answers come in order.
//
// Threading: every call, and every callback, on the io_context's one thread.

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct redisAsyncContext;

namespace kw::relay {

// An owned copy of one Redis answer.
struct RedisReply {
    enum class Kind { Nil, Integer, String, Status, Error, Array };
    Kind kind = Kind::Nil;
    int64_t integer = 0;
    std::string text; // String, Status, Error
    std::vector<RedisReply> elements;
};

class RedisLink {
  public:
    struct Options {
        std::string host;
        uint16_t port = 6379;
        std::string password; // empty: no AUTH
        std::chrono::milliseconds timeout{1000};
        std::chrono::milliseconds retry{500};
    };
    // Gets the answer, or nullptr when the link failed before it came.
    using Done = std::function<void(const RedisReply*)>;

    RedisLink(boost::asio::io_context& ioc, Options options);
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Connects, and reconnects after every loss until stop().
    void start();
    // Drops the connection for good; unanswered commands get nullptr.
    void stop();
    bool is_up() const { return _up; }

    // Sends one command; while the link is down `done` gets nullptr (later, never inside).
    void command(const std::vector<std::string>& args, Done done);

    // Given after each connect, before any command sent from it; and after each loss.
    std::function<void()> on_up;
    std::function<void()> on_down;

  private:
    static void _on_connect(const redisAsyncContext* ac, int status);
    static void _on_disconnect(const redisAsyncContext* ac, int status);
    static void _on_reply(redisAsyncContext* ac, void* reply, void* privdata);
    static void _add_read(void* self);
    static void _del_read(void* self);
    static void _add_write(void* self);
    static void _del_write(void* self);
    static void _cleanup(void* self);

    void _connect();
    void _lost(const std::string& why);
    void _drop();
    void _arm_read();
    void _arm_write();
    void _arm(boost::asio::posix::descriptor_base::wait_type what, bool& armed, const bool& wanted,
              void (*handle)(redisAsyncContext*));
    void _schedule_retry();
    void _watch();

    boost::asio::io_context& _ioc;
    const Options _options;
    boost::asio::posix::stream_descriptor _socket;
    boost::asio::steady_timer _retry_timer;
    boost::asio::steady_timer _watch_timer;
    redisAsyncContext* _ac = nullptr;
    uint64_t _generation = 0; // of the context; stale socket waits see another
    bool _want_read = false, _want_write = false;
    bool _read_armed = false, _write_armed = false;
    bool _connected = false; // TCP up (before AUTH's answer)
    bool _up = false;
    bool _stopped = true;
    bool _logged_down = false;
    std::chrono::steady_clock::time_point _connect_started;
    std::deque<std::chrono::steady_clock::time_point> _sent; // unanswered commands, oldest first
};

} // namespace kw::relay
