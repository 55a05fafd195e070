#include "tests/integration/process_support.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kw::test {

namespace fs = std::filesystem;

Deadline deadline_in(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0));
}

bool wait_until(Deadline deadline, const std::function<bool()>& done) {
    while (true) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()))
        _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!_path.empty())
        fs::remove_all(_path, ignored);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& extra_env,
                           const fs::path& output_stem, const fs::path& working_dir)
    : _out_path(output_stem.string() + ".out"), _err_path(output_stem.string() + ".err") {
    std::vector<std::string> env_storage;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!extra_env.count(name))
            env_storage.push_back(entry);
    }
    for (const auto& [name, value] : extra_env)
        env_storage.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env_storage)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> arg_storage{program};
    arg_storage.insert(arg_storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : arg_storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, _out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, _err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (_pid > 0 && !_status) {
        ::kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
}

void ChildProcess::kill_now(int signal_number) {
    if (_pid > 0 && !_status)
        ::kill(_pid, signal_number);
}

std::optional<int> ChildProcess::poll_exit() {
    if (_pid <= 0 || _status)
        return _status;
    int status = 0;
    if (waitpid(_pid, &status, WNOHANG) == _pid)
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return _status;
}

std::optional<int> ChildProcess::wait_exit(Deadline deadline) {
    wait_until(deadline, [&] { return poll_exit().has_value(); });
    return _status;
}

std::string ChildProcess::out() const {
    return read_text_file(_out_path);
}

std::string ChildProcess::err() const {
    return read_text_file(_err_path);
}

std::string listening_relay_url(const ChildProcess& relay) {
    static constexpr std::string_view MARK = "Listening on ";
    const std::string err = relay.err();
    const size_t at = err.find(std::string(MARK) + "ws://");
    const size_t end = at == std::string::npos ? at : err.find('\n', at);
    if (end == std::string::npos)
        return "";
    return err.substr(at + MARK.size(), end - at - MARK.size());
}

std::unique_ptr<ChildProcess> start_loopback_relay(const std::string& relay_bin,
                                                   const std::filesystem::path& output_stem,
                                                   const std::vector<std::string>& extra_args,
                                                   std::string& url) {
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--threads", "1"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    auto relay =
        std::make_unique<ChildProcess>(relay_bin, args, std::map<std::string, std::string>{},
                                       output_stem, output_stem.parent_path());
    url.clear();
    if (relay->started())
        wait_until(deadline_in(10), [&] { return !(url = listening_relay_url(*relay)).empty(); });
    return relay;
}

std::string read_text_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<Json> read_json_file(const fs::path& path) {
    return parse_json_object(read_text_file(path));
}

} // namespace kw::test
