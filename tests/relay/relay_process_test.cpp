// The real kickwire-relay executable: flags, health, and wss with a throwaway certificate.

#include "tests/relay/ws_client_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// Runs the relay with `args`; reads its stderr until the "Listening on" line gives the port.
class RelayProcess {
  public:
    // Starts the relay as a child whose stderr is a pipe, then blocks in fgets() until the port is
    // known. If the relay exits before it listens, the pipe ends, the loop stops and port stays 0,
    // which is why the tests assert on the port first.
    explicit RelayProcess(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        _pid = fork();
        if (_pid == 0) {
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            std::vector<char*> argv{const_cast<char*>(KW_RELAY_BIN)};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(KW_RELAY_BIN, argv.data());
            // Reached only when execv() fails. _exit() ends the child without running the test
            // program's exit handlers or flushing its copied buffers.
            _exit(127);
        }
        // The parent must give up its own write end, or the pipe would stay open after the child
        // has died and fgets() would wait for ever.
        close(fds[1]);
        _err = fdopen(fds[0], "r");
        char line[512];
        while (_err && std::fgets(line, sizeof line, _err)) {
            _log += line;
            const std::string s = line;
            if (s.find("Listening on ") != std::string::npos) {
                port = static_cast<uint16_t>(std::stoi(s.substr(s.rfind(':') + 1)));
                break;
            }
        }
    }
    ~RelayProcess() {
        // stop() and wait_exit() set _pid to -1 once the child is reaped. Without this check
        // kill(-1) would signal all processes the user may signal.
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
        if (_err)
            std::fclose(_err);
    }
    // Stops with SIGTERM; the exit status, and the rest of the log in `log`.
    int stop(std::string& log) {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        char line[512];
        // The child has ended and closed its end of the pipe, so this reads what was left in it
        // and stops at end of file.
        while (std::fgets(line, sizeof line, _err))
            _log += line;
        log = _log;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The exit status once it has ended by itself within `seconds`; nothing while it runs.
    std::optional<int> wait_exit(double seconds) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            int status = 0;
            // With WNOHANG, waitpid() returns 0 at once while the child still runs, and its pid
            // only when it has ended. The loop asks every 20 ms, and at least once however short
            // the time given.
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                char line[512];
                while (std::fgets(line, sizeof line, _err))
                    _log += line;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }
    const std::string& log() const { return _log; }
    uint16_t port = 0;

  private:
    pid_t _pid = -1;
    FILE* _err = nullptr;
    std::string _log;
};

TEST(RelayProcessTest, ServesHealthAndWebSocketAndStopsOnSigterm) {
    RelayProcess relay({"--listen", "127.0.0.1:0", "--threads", "2"});
    ASSERT_NE(relay.port, 0);
    auto health = http_get(relay.port, "/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok");
    WsClient client;
    ASSERT_TRUE(client.connect(relay.port));
    EXPECT_FALSE(read_welcome(client).empty());
    std::string log;
    // Status 0 means that the relay caught SIGTERM and returned normally; being killed by the
    // signal would give -1.
    EXPECT_EQ(relay.stop(log), 0);
    EXPECT_NE(log.find("Stopped"), std::string::npos) << log;
}

TEST(RelayProcessTest, ExitsWhenIdleOnlyOnceTheLastConnectionHasGone) {
    RelayProcess relay({"--listen", "127.0.0.1:0", "--threads", "1", "--exit-when-idle", "1"});
    ASSERT_NE(relay.port, 0);
    {
        WsClient client;
        ASSERT_TRUE(client.connect(relay.port));
        EXPECT_FALSE(read_welcome(client).empty());
        // 1.8 s is well past the idle limit of 1 s, so a relay that ignored its open connection
        // would have exited by now. The client is destroyed at the end of this block, and only
        // then may the idle time run out.
        EXPECT_EQ(relay.wait_exit(1.8), std::nullopt) << "a connection keeps it running";
    }
    EXPECT_EQ(relay.wait_exit(10), 0);
    EXPECT_NE(relay.log().find("No connections for 1 s: stopping"), std::string::npos)
        << relay.log();
}

TEST(RelayProcessTest, WssWithACertificateKeepsPasswordsOutOfTheLog) {
    // The process id in the name keeps test programs running at the same time from writing over
    // each other's certificate.
    const fs::path dir = fs::temp_directory_path() / ("kw-relay-tls-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                            "-nodes -days 1 -subj /CN=localhost -keyout " +
                            key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    RelayProcess relay({"--listen", "127.0.0.1:0", "--tls-cert", cert, "--tls-key", key});
    ASSERT_NE(relay.port, 0);

    const std::string secret = "hunter2-secret";
    WsClient host, guest;
    ASSERT_TRUE(host.connect(relay.port, {.tls = true}));
    ASSERT_TRUE(guest.connect(relay.port, {.tls = true}));
    EXPECT_FALSE(read_welcome(host).empty());
    EXPECT_FALSE(read_welcome(guest).empty());
    host.send_json(
        {{"type", "join-room"},
         {"payload", {{"project", "p"}, {"key", "k"}, {"metadata", {{"password", secret}}}}}});
    EXPECT_TRUE(host.read_type("room-created"));
    // The guest's wrong password takes the relay through the refusal as well as the room's
    // creation, so the log searched below covers both.
    guest.send_json(
        {{"type", "join-room"},
         {"payload", {{"project", "p"}, {"key", "k"}, {"metadata", {{"password", "x"}}}}}});
    EXPECT_TRUE(guest.read_type("error"));
    std::string log;
    relay.stop(log);
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
    fs::remove_all(dir);
}

// Runs the relay to its exit; the exit status, with its output in `output`.
int run_relay(const std::vector<std::string>& args, std::string& output) {
    // The arguments are joined with spaces and go through a shell without quoting, so they must
    // not contain spaces or characters the shell treats specially. The call returns only when the
    // relay has exited.
    std::string cmd = std::string(KW_RELAY_BIN);
    for (auto& a : args)
        cmd += " " + a;
    cmd += " 2>&1";
    FILE* out = popen(cmd.c_str(), "r");
    if (!out)
        return -1;
    char buffer[512];
    output.clear();
    while (std::fgets(buffer, sizeof buffer, out))
        output += buffer;
    const int status = pclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RelayProcessTest, RefusesUnusableSettingsNamingTheFlag) {
    // Each row needs at least two arguments, since the failure message prints the first two. A
    // setting that was accepted by mistake would leave the relay running, and the test would hang
    // in run_relay() instead of failing.
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--listen", "nonsense"}, "--listen"},
        {{"--listen", "no-such-host.invalid:47863"}, "listen address"},
        {{"--tls-cert", "/nonexistent.pem"}, "--tls-cert"},
        {{"--threads", "0"}, "--threads"},
        {{"--threads", "257"}, "--threads"},
        {{"--threads", "100000"}, "--threads"},
        {{"--max-metadata-bytes", "1"}, "--max-metadata-bytes"},
        {{"--max-listed-rooms", "0"}, "--max-listed-rooms"},
        {{"--public-url", "ws://node-a:1"}, "--public-url"}, // only with --cluster-redis
        {{"--cluster-redis", "localhost:6379"}, "--cluster-redis"},
        {{"--cluster-redis", "redis://127.0.0.1:6379", "--public-url", "http://node-a/"},
         "--public-url"},
        {{"--cluster-redis", "redis://127.0.0.1:6379", "--listen", "0.0.0.0:0"}, "--public-url"},
        {{"--cluster-redis", "redis://127.0.0.1:6379", "--cluster-ttl-ms", "1000",
          "--cluster-heartbeat-ms", "600"},
         "--cluster-heartbeat-ms"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_NE(run_relay(c.args, output), 0) << c.args[0] << " " << c.args[1];
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
}

TEST(RelayProcessTest, VersionAndHelpTellWhatItIsAndTakes) {
    std::string output;
    EXPECT_EQ(run_relay({"--version"}, output), 0);
    // Standard error is merged into the output, so this exact match also shows that the relay
    // printed nothing besides its version line.
    EXPECT_EQ(output, std::string("kickwire-relay ") + KW_VERSION + "\n");
    EXPECT_EQ(run_relay({"--help"}, output), 0);
    for (const char* flag : {"--listen", "host name", "--threads", "--max-metadata-bytes",
                             "--max-listed-rooms", "--max-list-bytes", "--version"})
        EXPECT_NE(output.find(flag), std::string::npos) << flag;
}

TEST(RelayProcessTest, ListensOnAHostName) {
    RelayProcess relay({"--listen", "localhost:0", "--threads", "2"});
    ASSERT_NE(relay.port, 0);
    WsClient client;
    ASSERT_TRUE(client.connect(relay.port));
    EXPECT_FALSE(read_welcome(client).empty());
}

} // namespace
} // namespace kw::test
