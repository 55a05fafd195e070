#include "game/global/local_relay_process.h"

#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw {

namespace {

constexpr std::string_view RELAY_PROGRAM = "kickwire-relay";
constexpr auto READY_POLL = std::chrono::milliseconds(20);

bool is_program(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

// In the child of a fork, where only async-signal-safe calls may run: a new session, the
// standard streams away from the game's, then a second fork so that the relay is nobody's
// child (no zombie left behind while the game runs) and the exec.
[[noreturn]] void become_relay(const char* program, char* const argv[], const char* log_path) {
    if (setsid() < 0)
        _exit(126);
    const int null_fd = open("/dev/null", O_RDWR);
    int log_fd = open(log_path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log_fd < 0)
        log_fd = null_fd;
    dup2(null_fd, STDIN_FILENO);
    dup2(log_fd, STDOUT_FILENO);
    dup2(log_fd, STDERR_FILENO);
    // Nothing of the game's stays open in the relay: a socket it held would outlive the game.
    if (close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 4096; ++fd)
            close(fd);
    if (fork() != 0)
        _exit(0);
    execv(program, argv);
    _exit(127);
}

// "60", "1.5": the shortest form that reads back the same.
std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

} // namespace

std::string find_local_relay_program(const std::filesystem::path& game_dir) {
    if (game_dir.empty())
        return {};
    // "/usr/bin/" and "/usr/bin" alike.
    const std::filesystem::path dir = game_dir.has_filename() ? game_dir : game_dir.parent_path();
    for (const std::filesystem::path& candidate :
         {dir / RELAY_PROGRAM, dir.parent_path() / "relay" / RELAY_PROGRAM}) {
        if (is_program(candidate))
            return candidate.string();
    }
    return {};
}

bool loopback_port_accepts(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return accepted;
}

bool start_detached_relay(const LocalRelaySetup& setup, uint16_t port, std::string* error) {
    const std::string& program = setup.program;
    std::vector<std::string> args{
        program, "--listen",         "127.0.0.1:" + std::to_string(port), "--threads",
        "1",     "--exit-when-idle", seconds_text(setup.idle_exit_s)};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::error_code ec;
    std::filesystem::create_directories(setup.log.parent_path(), ec);
    const std::string log = setup.log.empty() ? "/dev/null" : setup.log.string();

    const pid_t child = fork();
    if (child < 0) {
        if (error)
            *error = "cannot start a process";
        return false;
    }
    if (child == 0)
        become_relay(program.c_str(), argv.data(), log.c_str());
    int status = 0;
    waitpid(child, &status, 0);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(LOCAL_RELAY_START_WAIT_S);
    while (std::chrono::steady_clock::now() < deadline) {
        if (loopback_port_accepts(port))
            return true;
        std::this_thread::sleep_for(READY_POLL);
    }
    if (error)
        *error = program + " did not listen on port " + std::to_string(port);
    return false;
}

} // namespace kw
