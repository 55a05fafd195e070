/*
 * Supplies what the AppState tests need to run without a real game: a private settings path, a
 * config for a chosen server, a Peer that keeps signals and messages in arrival order, and a log
 * recorder. A Peer moves on only when its update() is called, which run_frames does for the peers
 * it is given until a condition holds.
 */
#include "tests/game/global/app_state_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace kw::test {

namespace {

// One directory per test process, removed when it ends.
struct TempDir {
    TempDir() {
        char tmpl[] = "/tmp/kw-appstate-XXXXXX";
        // mkdtemp replaces the X characters in place, so the template has to be a writable array.
        // On failure path stays empty, and the destructor then removes nothing.
        if (mkdtemp(tmpl))
            path = tmpl;
    }
    ~TempDir() {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string path;
};

} // namespace

std::string temp_settings_path() {
    static TempDir dir;
    static int counter = 0;
    return (dir.path.empty() ? "/tmp" : dir.path) + "/kw-settings-" + std::to_string(++counter) +
           ".cfg";
}

AppStateConfig test_config(std::string server_url) {
    AppStateConfig c;
    c.server_url = std::move(server_url);
    c.settings_path = temp_settings_path();
    c.extra_ca_file = TestCertificates::get().ca_file;
    return c;
}

Peer::Peer(AppStateConfig config) : app(std::move(config)) {
    _bag += app.connected.connect([this] { events.push_back("connected"); });
    _bag += app.disconnected.connect([this] { events.push_back("disconnected"); });
    _bag += app.host_disconnected.connect([this] { events.push_back("host_disconnected"); });
    _bag += app.location_updated.connect([this] { events.push_back("location_updated"); });
    _bag += app.connect_failed.connect(
        [this](const std::string& why) { events.push_back("connect_failed:" + why); });
    _bag += app.message_received.connect([this](const Json& m) {
        events.push_back("message:" + read_string(m, "type", ""));
        messages.push_back(m);
    });
}

const Json* Peer::last(std::string_view type) const {
    // Walks from the newest message back. The pointer refers into messages, so a frame that
    // records another message can invalidate it.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (read_string(*it, "type", "") == type)
            return &*it;
    return nullptr;
}

int Peer::count(std::string_view type) const {
    int n = 0;
    for (const Json& m : messages)
        n += read_string(m, "type", "") == type;
    return n;
}

LogCapture::LogCapture(log::Level l) : level(l) {
    log::set_sink(
        [](log::Level at, std::string_view m, void* user) {
            auto* self = static_cast<LogCapture*>(user);
            if (at == self->level)
                self->lines.emplace_back(m);
        },
        this);
}

LogCapture::~LogCapture() {
    log::set_sink(nullptr, nullptr);
}

bool run_frames(std::initializer_list<Peer*> peers, const std::function<bool()>& done,
                double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    // The condition is tested before the clock, so one that already holds returns true without
    // running a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        for (Peer* p : peers)
            p->app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace kw::test
