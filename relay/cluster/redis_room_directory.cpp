/*
 * Keeps this node's rooms registered in a shared Redis, with the Redis work done on one background
 * thread. The public calls that act on rooms post onto that thread's io_context, where Impl sends
 * Lua scripts through the link and handles the replies. A claim that Redis grants enters the
 * ledger; a repeating tick renews what the ledger hands out as due, and a release takes the room
 * out again. The ledger and the pending claims belong to that thread alone and need no lock, while
 * atomics carry the status to the metrics and health texts.
 */
#include "relay/cluster/redis_room_directory.h"

#include "engine/core/log.h"
#include "relay/cluster/directory_ledger.h"
#include "relay/cluster/redis_link.h"
#include "relay/cluster/redis_scripts.h"
#include "relay/prometheus_text.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <charconv>
#include <map>
#include <optional>
#include <thread>

namespace kw::relay {

namespace net = boost::asio;

namespace {

int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RedisLink::Options link_options(const ClusterOptions& o) {
    RedisLink::Options l;
    l.host = o.redis_host;
    l.port = o.redis_port;
    l.password = o.redis_password;
    l.timeout = std::chrono::milliseconds(o.redis_timeout_ms);
    l.retry = std::chrono::milliseconds(o.retry_ms);
    return l;
}

// Accepts only text that is a number from end to end: "12" gives 12, while "12x", " 12", an empty
// string and a value beyond 64 bits give nothing.
std::optional<int64_t> to_int(const std::string& text) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A missing reply counts as an error, so after a false the pointer may be dereferenced.
bool is_error(const RedisReply* reply) {
    return !reply || reply->kind == RedisReply::Kind::Error;
}

} // namespace

struct RedisRoomDirectory::Impl {
    // Members are built in this order and destroyed in reverse: options must precede the link and
    // ledger that are set up from it, and ioc the guard, link and timers that run on it.
    ClusterOptions options;
    net::io_context ioc;
    // Keeps ioc.run() from returning while nothing is pending, until shutdown() resets it.
    net::executor_work_guard<net::io_context::executor_type> work;
    RedisLink link;
    net::steady_timer tick;
    net::steady_timer stop_guard;
    std::thread thread;

    // io thread only
    DirectoryLedger ledger;
    std::map<std::string, uint64_t> claiming; // claims sent and not yet answered
    // Numbers the claims, so that a late reply can be told from the reply to a newer claim for the
    // same room.
    uint64_t next_ticket = 0;
    bool shut = false;

    std::atomic<bool> up{false};
    // Stays -1 until Redis has given a first count.
    std::atomic<int64_t> cluster_rooms{-1};
    std::atomic<int64_t> registered{0};
    bool started = false;
    bool stopped = false;

    // The first initialiser moves from o, so the later ones read the member options instead.
    explicit Impl(ClusterOptions o)
        : options(std::move(o)), work(net::make_work_guard(ioc)), link(ioc, link_options(options)),
          tick(ioc), stop_guard(ioc), ledger(options.heartbeat_ms, options.count_flush_ms) {
        link.on_up = [this] { on_up(); };
        link.on_down = [this] { up = false; };
    }

    // Lays the words out as EVALSHA expects: digest, number of keys, keys, arguments. The number
    // tells Redis where KEYS ends and ARGV begins: a release, with three keys and one argument,
    // sends seven words with "3" as the third.
    void evalsha(const RedisScript& script, std::vector<std::string> keys,
                 std::vector<std::string> args, RedisLink::Done done) {
        std::vector<std::string> argv{"EVALSHA", script.sha1, std::to_string(keys.size())};
        argv.insert(argv.end(), std::make_move_iterator(keys.begin()),
                    std::make_move_iterator(keys.end()));
        argv.insert(argv.end(), std::make_move_iterator(args.begin()),
                    std::make_move_iterator(args.end()));
        link.command(argv, std::move(done));
    }

    // Serves claims and renewals alike: the script answers the integer 1 when this node now holds
    // the room, or the holder's URL as a string when another node does. Keys and arguments must
    // keep the order in which the script indexes them.
    void upsert(const std::string& name, const DirectoryLedger::Entry& e, RedisLink::Done done) {
        evalsha(upsert_script(),
                {name, room_index_name(e.room.project, e.room.instance), ALL_ROOMS_NAME},
                {options.public_url, e.room.key, e.metadata_text, std::to_string(e.peer_count),
                 std::to_string(options.room_ttl_ms)},
                std::move(done));
    }

    void on_up() {
        // Loaded on each connect because Redis keeps scripts in memory only: after a restart it
        // would answer EVALSHA with an error for an unknown digest.
        for (const RedisScript* s :
             {&upsert_script(), &release_script(), &list_script(), &count_script()})
            link.command({"SCRIPT", "LOAD", s->text}, [](const RedisReply* reply) {
                if (reply && reply->kind == RedisReply::Kind::Error)
                    log::error("[Relay] Redis refused a directory script: " + reply->text);
            });
        up = true;
        // Whatever this node hosts goes back into the directory at the next tick.
        ledger.renew_all_now();
    }

    // A tick already due when shutdown() cancels the timer still comes with success: it must
    // not schedule the next one, or the io_context never runs out of work and stop() hangs.
    void schedule_tick() {
        // Due renewals are looked for only at this interval, so it must not exceed the heartbeat;
        // main() caps it.
        tick.expires_after(std::chrono::milliseconds(options.count_flush_ms));
        tick.async_wait([this](boost::system::error_code ec) {
            if (!ec && !shut)
                on_tick();
        });
    }

    void on_tick() {
        if (link.is_up()) {
            const int64_t now = steady_ms();
            // The handler takes its own copy of name, because the reply arrives after the loop and
            // its entries are gone.
            for (const auto& [name, entry] : ledger.take_due(now))
                upsert(name, entry,
                       [this, name = name](const RedisReply* reply) { on_renewed(name, reply); });
            if (ledger.renewed_at(now))
                evalsha(count_script(), {ALL_ROOMS_NAME}, {}, [this](const RedisReply* reply) {
                    if (reply && reply->kind == RedisReply::Kind::Integer)
                        cluster_rooms = reply->integer;
                });
        }
        registered = static_cast<int64_t>(ledger.size());
        schedule_tick();
    }

    void on_renewed(const std::string& name, const RedisReply* reply) {
        // An integer means the renewal held. After an error or no reply the room stays in the
        // ledger for a later renewal, and a room released while the renewal was under way needs
        // nothing more.
        if (!reply || reply->kind != RedisReply::Kind::String || !ledger.contains(name))
            return;
        // The key expired here (Redis was away longer than the expiry) and another node
        // claimed it meanwhile: the room carries on here but is no longer listed.
        log::warning("[Relay] Room " + name + " is now held by " + reply->text +
                     "; it stays on this node, unlisted");
        ledger.remove(name);
    }

    void claim(RoomAddress room, std::string metadata, int64_t peers, ClaimDone done) {
        if (!link.is_up())
            return done(ClaimAnswer{ClaimAnswer::Outcome::Unavailable, {}});
        const std::string name = room_hash_name(room);
        const uint64_t ticket = ++next_ticket;
        // Replaces the ticket of an earlier unanswered claim. If claim 5 is released and the room
        // claimed again as 6, the reply to 5 finds 6 here, leaves it in place and does not touch
        // the ledger; the reply to 6 then decides.
        claiming[name] = ticket;
        DirectoryLedger::Entry entry{std::move(room), std::move(metadata), peers};
        upsert(name, entry,
               [this, name, ticket, entry, done = std::move(done)](const RedisReply* reply) {
                   // Without a reply, or with an error, the outcome stays at ClaimAnswer's
                   // default.
                   ClaimAnswer answer;
                   if (reply && reply->kind == RedisReply::Kind::Integer) {
                       answer.outcome = ClaimAnswer::Outcome::Claimed;
                   } else if (reply && reply->kind == RedisReply::Kind::String) {
                       answer.outcome = ClaimAnswer::Outcome::Elsewhere;
                       answer.url = reply->text;
                   } else if (reply) {
                       log::error("[Relay] Redis refused a room claim: " + reply->text);
                   }
                   auto it = claiming.find(name);
                   if (it != claiming.end() && it->second == ticket) {
                       claiming.erase(it);
                       if (answer.outcome == ClaimAnswer::Outcome::Claimed)
                           ledger.add(name, entry);
                   }
                   done(std::move(answer));
               });
    }

    void release(const RoomAddress& room) {
        const std::string name = room_hash_name(room);
        // Forgetting the pending claim keeps its late reply from putting the room into the ledger.
        // Both removals happen even while Redis is away, or the next connect would register the
        // room again.
        claiming.erase(name);
        ledger.remove(name);
        send_release(name, room);
    }

    // While Redis is away there is nothing to send: the entry expires by itself.
    void send_release(const std::string& name, const RoomAddress& room) {
        // The script deletes the room only if it still carries this node's URL, so a late release
        // cannot remove another node's claim.
        if (link.is_up())
            evalsha(release_script(),
                    {name, room_index_name(room.project, room.instance), ALL_ROOMS_NAME},
                    {options.public_url}, [](const RedisReply*) {});
    }

    void list(const std::string& project, const std::string& instance, size_t limit,
              ListDone done) {
        evalsha(list_script(), {room_index_name(project, instance)}, {std::to_string(limit)},
                [done = std::move(done)](const RedisReply* reply) {
                    // A failed query answers nothing, which the caller can tell from an empty list
                    // of rooms.
                    if (is_error(reply) || reply->kind != RedisReply::Kind::Array)
                        return done(std::nullopt);
                    std::vector<ListedRoom> rooms;
                    const auto& e = reply->elements;
                    // The reply is flat, three elements a room: key, peers, metadata. Six elements
                    // give rooms at 0 and 3; a seventh would be ignored, since 6 + 2 is past the
                    // end. A peer count that is not a number skips that room only.
                    for (size_t i = 0; i + 2 < e.size(); i += 3) {
                        const auto peers = to_int(e[i + 1].text);
                        if (!peers)
                            continue;
                        rooms.push_back(ListedRoom{e[i].text, *peers, e[i + 2].text});
                    }
                    done(std::move(rooms));
                });
    }

    // Takes this node's rooms out of the directory, then ends the thread's work once Redis
    // has answered (or after the timeout).
    void finish() {
        for (const auto& [name, entry] : ledger.all())
            send_release(name, entry.room);
        // Emptied at once, so a tick that fires before shutdown() has nothing left to renew and
        // cannot list the rooms again.
        ledger.clear();
        // Redis answers the commands of a connection in order, so the answer to this PING means
        // the releases before it have been carried out.
        link.command({"PING"}, [this](const RedisReply*) { shutdown(); });
        stop_guard.expires_after(std::chrono::milliseconds(options.redis_timeout_ms));
        stop_guard.async_wait([this](boost::system::error_code ec) {
            if (!ec)
                shutdown();
        });
    }

    void shutdown() {
        // Both the PING's answer and the timer can lead here; only the first acts. The flag is set
        // before the link stops, so a handler run during that stop would return at once.
        if (shut)
            return;
        shut = true;
        link.stop();
        tick.cancel();
        stop_guard.cancel();
        // With the guard gone, run() returns once the last handlers have finished, and stop() can
        // join the thread.
        work.reset();
        up = false;
    }
};

RedisRoomDirectory::RedisRoomDirectory(ClusterOptions options)
    : _impl(std::make_unique<Impl>(std::move(options))) {}

RedisRoomDirectory::~RedisRoomDirectory() {
    // Posted handlers hold a bare pointer to Impl, so the thread must have ended before _impl is
    // destroyed.
    stop();
}

void RedisRoomDirectory::start(const std::string& public_url) {
    Impl& s = *_impl;
    if (s.started)
        return;
    s.started = true;
    // Written before the thread exists and not changed afterwards, so both sides read it without a
    // lock.
    if (!public_url.empty())
        s.options.public_url = public_url;
    log::info("[Relay] Cluster node " + s.options.public_url + ", room directory at redis://" +
              s.options.redis_host + ":" + std::to_string(s.options.redis_port));
    net::post(s.ioc, [impl = _impl.get()] {
        impl->link.start();
        impl->schedule_tick();
    });
    s.thread = std::thread([impl = _impl.get()] { impl->ioc.run(); });
}

void RedisRoomDirectory::stop() {
    Impl& s = *_impl;
    // Nothing to join if the thread never ran or has already been joined. Must not be called from
    // a handler on the directory's own thread, which would then wait for itself.
    if (!s.started || s.stopped)
        return;
    s.stopped = true;
    net::post(s.ioc, [impl = _impl.get()] { impl->finish(); });
    s.thread.join();
}

const std::string& RedisRoomDirectory::public_url() const {
    return _impl->options.public_url;
}

bool RedisRoomDirectory::reachable() const {
    return _impl->up.load();
}

void RedisRoomDirectory::claim(const RoomAddress& room, std::string metadata_text,
                               int64_t peer_count, ClaimDone done) {
    // done runs later on the directory's thread, not the caller's, and the arguments are copied or
    // moved because the call returns before they are used.
    net::post(_impl->ioc, [impl = _impl.get(), room, metadata = std::move(metadata_text),
                           peer_count, done = std::move(done)]() mutable {
        impl->claim(std::move(room), std::move(metadata), peer_count, std::move(done));
    });
}

void RedisRoomDirectory::set_peer_count(const RoomAddress& room, int64_t peer_count) {
    // Changes the ledger only; the new count reaches Redis with a later tick.
    net::post(_impl->ioc, [impl = _impl.get(), name = room_hash_name(room), peer_count] {
        impl->ledger.set_peer_count(name, peer_count);
    });
}

void RedisRoomDirectory::release(const RoomAddress& room) {
    net::post(_impl->ioc, [impl = _impl.get(), room] { impl->release(room); });
}

void RedisRoomDirectory::list(const std::string& project, const std::string& instance, size_t limit,
                              ListDone done) {
    net::post(_impl->ioc,
              [impl = _impl.get(), project, instance, limit, done = std::move(done)]() mutable {
                  impl->list(project, instance, limit, std::move(done));
              });
}

std::string RedisRoomDirectory::metrics_text() const {
    std::string out;
    append_metric(out, "kickwire_relay_cluster_redis_up", "gauge",
                  "1 while the room directory (Redis) answers, else 0.", _impl->up.load());
    append_metric(out, "kickwire_relay_cluster_registered_rooms", "gauge",
                  "Rooms of this node registered in the directory.", _impl->registered.load());
    // Zero is a real count and is reported; the metric is left out only before the first answer.
    if (const int64_t rooms = _impl->cluster_rooms.load(); rooms >= 0)
        append_metric(out, "kickwire_relay_cluster_rooms", "gauge",
                      "Rooms in the directory across every node, as of the last heartbeat.", rooms);
    return out;
}

std::string RedisRoomDirectory::health_text() const {
    return reachable() ? "redis: up\n" : "redis: down\n";
}

} // namespace kw::relay
