/*
 * Bridges hiredis's event hooks to Asio waits on the same socket, and keeps the connection alive
 * across failures. hiredis says through the hooks when it wants to read or write, a wait is armed
 * for it, and its handler runs when the socket is ready. A loss ends in _lost, which schedules the
 * next _connect; the watch timer finds the silent losses and frees the context first. The
 * generation number separates waits of the current context from those of a freed one. A command's
 * callback lives on the heap from the send until its reply or the context's end.
 */
#include "relay/cluster/redis_link.h"

#include "engine/core/log.h"

#include <boost/asio/post.hpp>
#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <memory>

namespace kw::relay {

namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// A deep copy, nested arrays included, because hiredis frees its reply once the callback returns.
// Text is taken by length, so embedded zero bytes survive. Reply types not listed here become Nil.
RedisReply copy_reply(const redisReply& r) {
    RedisReply out;
    switch (r.type) {
    case REDIS_REPLY_INTEGER:
        out.kind = RedisReply::Kind::Integer;
        out.integer = r.integer;
        break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
        out.kind = r.type == REDIS_REPLY_STRING   ? RedisReply::Kind::String
                   : r.type == REDIS_REPLY_STATUS ? RedisReply::Kind::Status
                                                  : RedisReply::Kind::Error;
        out.text.assign(r.str, r.len);
        break;
    case REDIS_REPLY_ARRAY:
        out.kind = RedisReply::Kind::Array;
        out.elements.reserve(r.elements);
        for (size_t i = 0; i < r.elements; ++i)
            out.elements.push_back(copy_reply(*r.element[i]));
        break;
    default:
        out.kind = RedisReply::Kind::Nil;
        break;
    }
    return out;
}

// Null once _drop has detached the context, so late callbacks can tell that the link has moved on.
RedisLink* link_of(const redisAsyncContext* ac) {
    return ac ? static_cast<RedisLink*>(ac->data) : nullptr;
}

} // namespace

RedisLink::RedisLink(net::io_context& ioc, Options options)
    : _ioc(ioc), _options(std::move(options)), _socket(ioc), _retry_timer(ioc), _watch_timer(ioc) {}

RedisLink::~RedisLink() {
    stop();
}

void RedisLink::start() {
    if (!_stopped)
        return;
    // Must be cleared before _connect, which does nothing while the link is stopped.
    _stopped = false;
    _connect();
    _watch();
}

void RedisLink::stop() {
    if (_stopped)
        return;
    // Set before _drop, so that nothing run from there can schedule another retry.
    _stopped = true;
    _retry_timer.cancel();
    _watch_timer.cancel();
    _drop();
}

void RedisLink::command(const std::vector<std::string>& args, Done done) {
    auto holder = std::make_unique<Done>(std::move(done));
    if (_ac && _connected) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        argv.reserve(args.size());
        lengths.reserve(args.size());
        for (const std::string& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        if (redisAsyncCommandArgv(_ac, &RedisLink::_on_reply, holder.get(),
                                  static_cast<int>(args.size()), argv.data(),
                                  lengths.data()) == REDIS_OK) {
            // hiredis now carries the raw pointer, and _on_reply takes ownership back. Had the
            // send been refused, the holder would still own the callback for the post below.
            holder.release();
            _sent.push_back(Clock::now());
            return;
        }
    }
    // Posted rather than called, so a caller never sees its callback run inside command().
    net::post(_ioc, [d = std::shared_ptr<Done>(std::move(holder))] { (*d)(nullptr); });
}

void RedisLink::_connect() {
    if (_stopped || _ac)
        return;
    redisAsyncContext* ac = redisAsyncConnect(_options.host.c_str(), _options.port);
    // hiredis can return a context that already carries an error; it still has to be freed, after
    // its message is copied.
    if (!ac || ac->err) {
        const std::string why = ac ? ac->errstr : "out of memory";
        if (ac)
            redisAsyncFree(ac);
        return _lost(why);
    }
    _ac = ac;
    ++_generation;
    // The descriptor and the hooks have to be in place before the connect callback is set, because
    // setting it makes hiredis ask for a write wait at once.
    _socket.assign(ac->c.fd);
    ac->data = this;
    ac->ev.data = this;
    ac->ev.addRead = &RedisLink::_add_read;
    ac->ev.delRead = &RedisLink::_del_read;
    ac->ev.addWrite = &RedisLink::_add_write;
    ac->ev.delWrite = &RedisLink::_del_write;
    ac->ev.cleanup = &RedisLink::_cleanup;
    _connect_started = Clock::now();
    redisAsyncSetDisconnectCallback(ac, &RedisLink::_on_disconnect);
    // Waits for the socket to become writable: that is the connect's completion.
    redisAsyncSetConnectCallback(ac, &RedisLink::_on_connect);
}

void RedisLink::_on_connect(const redisAsyncContext* ac, int status) {
    RedisLink* self = link_of(ac);
    if (!self)
        return;
    if (status != REDIS_OK)
        return self->_lost(ac->errstr); // hiredis frees the context after this returns
    self->_connected = true;
    self->_up = true;
    // AUTH is queued before on_up runs, so on this connection it precedes every command that on_up
    // sends.
    if (!self->_options.password.empty()) {
        self->command({"AUTH", self->_options.password}, [self](const RedisReply* reply) {
            if (reply && reply->kind == RedisReply::Kind::Error) {
                log::error("[Relay] Redis refused the password: " + reply->text);
                // This runs inside a hiredis callback, so the actual free waits until the callback
                // returns. _drop has already reported the loss through on_down; _lost then only
                // logs and schedules the retry.
                self->_drop();
                self->_lost("authentication failed");
            }
        });
    }
    log::info("[Relay] Redis at " + self->_options.host + ":" +
              std::to_string(self->_options.port) +
              (self->_logged_down ? " is back" : " connected"));
    self->_logged_down = false;
    if (self->on_up)
        self->on_up();
}

void RedisLink::_on_disconnect(const redisAsyncContext* ac, int) {
    if (RedisLink* self = link_of(ac))
        self->_lost(ac->errstr[0] ? ac->errstr : "connection closed");
}

void RedisLink::_on_reply(redisAsyncContext* ac, void* reply, void* privdata) {
    std::unique_ptr<Done> done(static_cast<Done*>(privdata));
    // Replies come in the order of sending, so the front time belongs to this command. After _drop
    // the link is null here and the queue is already empty.
    if (RedisLink* self = link_of(ac); self && !self->_sent.empty())
        self->_sent.pop_front();
    if (!reply)
        return (*done)(nullptr);
    const RedisReply copy = copy_reply(*static_cast<const redisReply*>(reply));
    (*done)(&copy);
}

// The event hooks hiredis calls: each sets what it wants and (re)arms one reactor wait.
void RedisLink::_add_read(void* self) {
    auto* link = static_cast<RedisLink*>(self);
    link->_want_read = true;
    link->_arm_read();
}

void RedisLink::_del_read(void* self) {
    // A wait already armed is left in place; when it fires, it sees the cleared flag and does
    // nothing.
    static_cast<RedisLink*>(self)->_want_read = false;
}

void RedisLink::_add_write(void* self) {
    auto* link = static_cast<RedisLink*>(self);
    link->_want_write = true;
    link->_arm_write();
}

void RedisLink::_del_write(void* self) {
    static_cast<RedisLink*>(self)->_want_write = false;
}

void RedisLink::_cleanup(void* self) {
    // The context is being freed: its socket is hiredis's to close, not ours.
    auto* link = static_cast<RedisLink*>(self);
    link->_ac = nullptr;
    // Waits still pending on this context now see another generation and return before touching
    // the armed flags. That is why the flags can be reset here for the next context.
    ++link->_generation;
    link->_want_read = link->_want_write = false;
    link->_read_armed = link->_write_armed = false;
    if (link->_socket.is_open())
        link->_socket.release();
}

void RedisLink::_arm_read() {
    _arm(net::posix::descriptor_base::wait_read, _read_armed, _want_read, &redisAsyncHandleRead);
}

void RedisLink::_arm_write() {
    _arm(net::posix::descriptor_base::wait_write, _write_armed, _want_write,
         &redisAsyncHandleWrite);
}

// One reactor wait for readiness `what`; when it comes, hiredis handles it, and the wait is
// armed again while hiredis still wants it. Waits of an earlier context see another
// generation and do nothing.
void RedisLink::_arm(net::posix::descriptor_base::wait_type what, bool& armed, const bool& wanted,
                     void (*handle)(redisAsyncContext*)) {
    if (armed || !_ac)
        return;
    armed = true;
    _socket.async_wait(what, [this, what, &armed, &wanted, handle,
                              generation = _generation](boost::system::error_code ec) {
        if (generation != _generation)
            return;
        // Cleared before the handler runs, so that a hook called from inside it can arm the next
        // wait.
        armed = false;
        if (ec || !_ac || !wanted)
            return;
        handle(_ac);
        // The handler may have freed the context, hence the second generation check. If a hook has
        // armed a wait meanwhile, _arm returns at once.
        if (generation == _generation && wanted)
            _arm(what, armed, wanted, handle);
    });
}

void RedisLink::_drop() {
    const bool was_up = _up;
    // Cleared before the free, which ends the pending commands with nullptr: a command sent from
    // one of those callbacks then takes the posted path instead of reaching the dying context.
    _connected = _up = false;
    _sent.clear();
    if (redisAsyncContext* ac = _ac) {
        ac->data = nullptr; // its callbacks no longer reach this link; its replies still end
        redisAsyncFree(ac);
    }
    if (was_up && on_down)
        on_down();
}

void RedisLink::_lost(const std::string& why) {
    // False when _drop ran just before, so on_down is called once per loss.
    const bool was_up = _up;
    _connected = _up = false;
    _sent.clear();
    // One warning per outage: failed retries stay quiet until a connect succeeds and resets the
    // flag.
    if (!_logged_down) {
        log::warning("[Relay] Redis at " + _options.host + ":" + std::to_string(_options.port) +
                     " is unreachable: " + why);
        _logged_down = true;
    }
    if (was_up && on_down)
        on_down();
    _schedule_retry();
}

void RedisLink::_schedule_retry() {
    if (_stopped)
        return;
    // Setting the expiry cancels a wait still pending, so two losses in a row lead to one
    // reconnect.
    _retry_timer.expires_after(_options.retry);
    _retry_timer.async_wait([this](boost::system::error_code ec) {
        if (!ec)
            _connect();
    });
}

// Every quarter of the timeout: a connect that takes too long, or a command left
// unanswered too long, counts as a lost link.
void RedisLink::_watch() {
    _watch_timer.expires_after(_options.timeout / 4);
    _watch_timer.async_wait([this](boost::system::error_code ec) {
        if (ec || _stopped)
            return;
        const auto now = Clock::now();
        const bool connect_late = _ac && !_connected && now - _connect_started > _options.timeout;
        // The front is the oldest unanswered command, so checking it covers the whole queue. With
        // a timeout of 1000 ms the check runs every 250 ms, so a silent Redis is noticed between
        // about 1000 and 1250 ms after the send.
        const bool answer_late =
            _connected && !_sent.empty() && now - _sent.front() > _options.timeout;
        if (connect_late || answer_late) {
            _drop();
            _lost(connect_late ? "connect timed out" : "no answer in time");
        }
        _watch();
    });
}

} // namespace kw::relay
