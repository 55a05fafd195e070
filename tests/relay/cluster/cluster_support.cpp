#include "tests/relay/cluster/cluster_support.h"

#include <hiredis/hiredis.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace kw::test {

namespace {

bool answers_ping(uint16_t port) {
    timeval limit{0, 200 * 1000};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port, limit);
    if (!c)
        return false;
    bool ok = false;
    if (!c->err) {
        if (auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"))) {
            ok = reply->type == REDIS_REPLY_STATUS && std::string(reply->str) == "PONG";
            freeReplyObject(reply);
        }
    }
    redisFree(c);
    return ok;
}

} // namespace

std::string RedisServer::binary() {
    for (const char* path : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (::access(path, X_OK) == 0)
            return path;
    return {};
}

RedisServer::RedisServer() : _dir("kw-redis") {}

RedisServer::~RedisServer() {
    stop();
}

bool RedisServer::start() {
    stop();
    const std::string dir = _dir.path().string();
    _process = std::make_unique<ChildProcess>(
        binary(),
        std::vector<std::string>{"--port", std::to_string(port()), "--bind", "127.0.0.1", "--save",
                                 "", "--appendonly", "no", "--dir", dir},
        std::map<std::string, std::string>{}, _dir.path() / ("redis-" + std::to_string(++_runs)),
        _dir.path());
    return _process->started() && wait_until(deadline_in(10), [&] { return answers_ping(port()); });
}

void RedisServer::stop() {
    if (!_process)
        return;
    _process->kill_now(SIGKILL);
    _process->wait_exit(deadline_in(5));
    _process.reset();
}

RelayNode::RelayNode(const TempDir& dir, const std::string& name, const std::string& redis_url) {
    _process = std::make_unique<ChildProcess>(
        KW_RELAY_BIN,
        std::vector<std::string>{"--listen", "127.0.0.1:0", "--threads", "2", "--cluster-redis",
                                 redis_url, "--cluster-ttl-ms", TTL_MS, "--cluster-heartbeat-ms",
                                 HEARTBEAT_MS},
        std::map<std::string, std::string>{}, dir.path() / name, dir.path());
    const std::string listening = "Listening on ws://127.0.0.1:";
    wait_until(deadline_in(10), [&] {
        const std::string err = _process->err();
        const auto at = err.find(listening);
        if (at == std::string::npos || err.find(" connected", at) == std::string::npos)
            return false;
        port = static_cast<uint16_t>(std::stoi(err.substr(at + listening.size())));
        return true;
    });
}

void RelayNode::kill() {
    _process->kill_now(SIGKILL);
    _process->wait_exit(deadline_in(5));
}

} // namespace kw::test
