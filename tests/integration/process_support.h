#pragma once

// Real child processes for the integration tests: started with arguments, extra environment
// and a working directory, their standard output and error captured in files, stopped by
// signal, and always killed when the handle goes.

#include "engine/core/json_read.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kw::test {

using Deadline = std::chrono::steady_clock::time_point;
Deadline deadline_in(double seconds);

// Polls `done` every 20 ms until it holds (true) or the deadline passes (false).
bool wait_until(Deadline deadline, const std::function<bool()>& done);

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return _path; }

  private:
    std::filesystem::path _path;
};

class ChildProcess {
  public:
    // Output goes to `<output_stem>.out` and `<output_stem>.err`.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& extra_env,
                 const std::filesystem::path& output_stem,
                 const std::filesystem::path& working_dir);
    ~ChildProcess(); // SIGKILL and reap when still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }
    void kill_now(int signal_number);
    // The exit status once it has ended: the code, or 128 + the signal.
    std::optional<int> poll_exit();
    std::optional<int> wait_exit(Deadline deadline);

    std::string out() const;
    std::string err() const;

  private:
    pid_t _pid = -1;
    std::optional<int> _status;
    std::filesystem::path _out_path;
    std::filesystem::path _err_path;
};

// The ws:// URL a relay started with "--listen 127.0.0.1:0" logged once it listens; "" while
// it has not.
std::string listening_relay_url(const ChildProcess& relay);

// A relay on a free loopback port with one thread (and `extra_args`), its output under
// `output_stem`; `url` is set once it listens, within 10 s, and stays "" otherwise.
std::unique_ptr<ChildProcess> start_loopback_relay(const std::string& relay_bin,
                                                   const std::filesystem::path& output_stem,
                                                   const std::vector<std::string>& extra_args,
                                                   std::string& url);

std::string read_text_file(const std::filesystem::path& path);
// The JSON object in `path`; nothing while it is absent or not (yet) an object.
std::optional<Json> read_json_file(const std::filesystem::path& path);

} // namespace kw::test
