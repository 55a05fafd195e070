// The CPU cost of one arena frame in a real window: a hosted match of bots on the large
// field, the arena's view (camera, drawing, 3D ball) on an SDL renderer named on the command
// line. Prints the median and 95th percentile of each phase's CPU time:
//
//   update   the bots, the host's match step and the view's update (camera, 3D ball)
//   draw     building the frame: the arena's canvas calls, tessellation, SDL's command queue
//   present  SDL running its queue and showing the frame (the renderer's own work)
//   frame    all three
//
// Update and draw are the game's own work and count the main thread only (a rasteriser's
// threads may still be busy with the frame before); present and frame count every thread of
// the process, so a multi-threaded rasteriser counts in full.
//
// Frames run back to back, without vsync, so the wall time per frame is what the machine
// could sustain.

#include "engine/core/log.h"
#include "engine/platform/renderer_choice.h"
#include "engine/render/renderer_info.h"
#include "engine/render/sdl_canvas.h"
#include "game/arena/bot/bot_ai.h"
#include "game/arena/match/match.h"
#include "game/arena/net/render_queries.h"
#include "game/arena/net/snapshot_buffer.h"
#include "game/arena/view/arena_view.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string renderer = "software";
    int frames = 600;
    int width = 1280;
    int height = 720;
    int players = 12;
    double zoom = 1.5; // the base zoom preference
    bool antialiasing = true;
    bool markdown = false; // one table row instead of the readable report
    std::string root = ".";
};

double cpu_ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
double process_cpu_ms() {
    return cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
}
double thread_cpu_ms() {
    return cpu_ms(CLOCK_THREAD_CPUTIME_ID);
}

struct Samples {
    std::vector<double> ms;
    double percentile(double p) const {
        if (ms.empty())
            return 0.0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        const size_t i = std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5));
        return s[i];
    }
};

// The host of a match whose every player, its own included, is steered by the bot rule.
class BotMatch {
  public:
    explicit BotMatch(int players, const std::string& root)
        : _match(kw::LocalIdentity{"p0", true, "Host", "1"}) {
        static const char* const names[] = {"Ada", "Bruno", "Chen", "Dara", "Emre", "Femi",
                                            "Gio", "Hana",  "Ivo",  "Juno", "Kai",  "Lea"};
        _match.load_teams_data(root + "/data/teams.json");
        _match.settings.field_mode = "large";
        _match.setup_field();
        for (int i = 0; i < players; ++i) {
            const std::string id = "p" + std::to_string(i);
            _match.add_player(id);
            _match.host_apply_team_assign(id, i % 2 ? kw::AWAY_TEAM_ID : kw::HOME_TEAM_ID);
            kw::PlayerRecord* p = _match.players.find(id);
            p->name = names[i % 12];
            p->label = std::to_string(i + 1);
        }
        _kick_seq.assign(size_t(players), 0);
        _kick_held.assign(size_t(players), false);
        _match.reset_ball_and_realign();
        _match.start_match();
    }

    void step(double dt) {
        kw::LocalInput own;
        size_t i = 0;
        for (auto& [id, record] : _match.players) {
            const kw::BotDecision d = kw::decide_bot_move(_match, id);
            // A wanted kick is pulsed, so every other frame is a new press.
            const bool press = d.kick && !_kick_held[i];
            if (press)
                _kick_seq[i] = (_kick_seq[i] + 1) % 256;
            _kick_held[i] = press;
            if (id == _match.identity.my_id) {
                own = {d.direction, press, _kick_seq[i]};
            } else {
                _match.apply_player_input(id, d.direction);
                _match.host_update_kick_state(record, press, _kick_seq[i]);
            }
            ++i;
        }
        _match.update(dt, own);
        _own_input = own.direction;
    }

    const kw::Match& match() const { return _match; }
    kw::Vec2 own_input() const { return _own_input; }

  private:
    kw::Match _match;
    std::vector<int> _kick_seq;
    std::vector<bool> _kick_held;
    kw::Vec2 _own_input;
};

std::string fixed(double v, int decimals = 2) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

int run(const Options& o) {
    const char* video = SDL_GetCurrentVideoDriver();
    const bool has_display =
        video && std::strcmp(video, "offscreen") != 0 && std::strcmp(video, "dummy") != 0;
    SDL_Window* window = SDL_CreateWindow("frame cost", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, o.width, o.height, 0);
    if (!window) {
        std::cerr << "no window: " << SDL_GetError() << "\n";
        return 1;
    }
    const std::string driver = o.renderer == "auto" ? "" : o.renderer;
    SDL_Renderer* renderer = kw::create_window_renderer(window, {driver, false, has_display});
    if (!renderer) {
        SDL_DestroyWindow(window);
        return 1;
    }
    std::string renderer_name = kw::driver_name_of(renderer);
    if (const std::string gl = kw::gl_renderer_of(renderer); !gl.empty())
        renderer_name += " (" + gl.substr(0, gl.find(' ')) + ")";
    if (driver.empty())
        renderer_name += ", chosen by the game";

    int exit_code = 0;
    {
        kw::SdlCanvas canvas(renderer);
        canvas.set_multisample(o.antialiasing);
        kw::ArenaView view(kw::ArenaAssets::load(canvas, o.root), [] { return 0.5; });
        kw::ArenaPreferences prefs;
        prefs.enable_antialiasing = o.antialiasing;
        prefs.camera_base_zoom = o.zoom;
        view.apply_preferences(prefs);

        BotMatch bots(o.players, o.root);
        const kw::SnapshotBuffer no_snapshots;
        const kw::ReplicatedRenderPositions positions(bots.match(), no_snapshots);
        const kw::Vec2 viewport{double(o.width), double(o.height)};
        const double dt = 1.0 / 60.0;

        Samples update, build, present, total;
        const auto frame = [&](bool draw, bool measured) {
            const double p0 = process_cpu_ms(), t0 = thread_cpu_ms();
            bots.step(dt);
            view.refresh_ball_viewport_visibility(bots.match());
            view.update(dt, bots.match(), positions, viewport);
            const double t1 = thread_cpu_ms();
            if (!draw)
                return;
            canvas.begin_frame(kw::Color::black());
            view.draw(canvas, bots.match(), positions, bots.own_input(), &canvas);
            canvas.end_frame();
            const double t2 = thread_cpu_ms(), p2 = process_cpu_ms();
            SDL_RenderPresent(renderer);
            const double p3 = process_cpu_ms();
            if (measured) {
                update.ms.push_back(t1 - t0);
                build.ms.push_back(t2 - t1);
                present.ms.push_back(p3 - p2);
                total.ms.push_back(p3 - p0);
            }
        };

        // Past the kickoff countdown (not drawn), then a second of drawn frames to fill the
        // caches, then the measured frames.
        while (bots.match().flow.countdown_active)
            frame(false, false);
        for (int i = 0; i < 60; ++i)
            frame(true, false);

        const double cpu_start = process_cpu_ms();
        const auto wall_start = std::chrono::steady_clock::now();
        for (int i = 0; i < o.frames; ++i)
            frame(true, true);
        const double wall_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start)
                .count();
        const double run_cpu_ms = process_cpu_ms() - cpu_start;

        const double frames = std::max(1, o.frames);
        const double wall_per_frame = wall_ms / frames;
        const double cores = wall_ms > 0 ? run_cpu_ms / wall_ms : 0.0;
        const std::string video_name = video ? video : "?";
        if (o.markdown) {
            const auto cell = [](const Samples& s) {
                return fixed(s.percentile(0.5)) + " / " + fixed(s.percentile(0.95));
            };
            std::cout << "| " << renderer_name << " | " << video_name << " | "
                      << (o.antialiasing ? "on" : "off") << " | " << fixed(o.zoom, 1) << " | "
                      << cell(update) << " | " << cell(build) << " | " << cell(present) << " | "
                      << cell(total) << " | " << fixed(1000.0 / wall_per_frame, 0) << " | "
                      << fixed(cores) << " |\n";
        } else {
            std::cout << "renderer " << renderer_name << " (video " << video_name << "), "
                      << o.width << "x" << o.height << ", " << o.players
                      << " players, antialiasing " << (o.antialiasing ? "on" : "off")
                      << ", base zoom " << fixed(o.zoom, 1) << ", " << o.frames << " frames\n"
                      << "CPU ms per frame     median   p95\n";
            const auto row = [](const char* name, const Samples& s) {
                std::cout << "  " << std::left << std::setw(18) << name << std::right
                          << std::setw(7) << fixed(s.percentile(0.5)) << std::setw(7)
                          << fixed(s.percentile(0.95)) << "\n";
            };
            row("update", update);
            row("draw", build);
            row("present", present);
            row("frame", total);
            std::cout << "wall " << fixed(wall_per_frame) << " ms per frame ("
                      << fixed(1000.0 / wall_per_frame, 0) << " fps back to back), " << fixed(cores)
                      << " cores busy\n";
        }
        if (o.frames > 0 && total.ms.empty())
            exit_code = 1;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return exit_code;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"The CPU cost of an arena frame with a match of bots"};
    app.add_option("--renderer", o.renderer,
                   "SDL render driver (software, opengl, opengles2) or auto");
    app.add_option("--frames", o.frames, "Measured frames")->check(CLI::NonNegativeNumber);
    app.add_option("--width", o.width, "Window width")->check(CLI::PositiveNumber);
    app.add_option("--height", o.height, "Window height")->check(CLI::PositiveNumber);
    app.add_option("--players", o.players, "Players on the field")->check(CLI::Range(1, 32));
    app.add_option("--antialiasing", o.antialiasing, "Antialiasing preference (true/false)");
    app.add_option("--zoom", o.zoom, "Base zoom preference (1.0 to 2.0)")
        ->check(CLI::Range(0.5, 2.0));
    app.add_flag("--markdown", o.markdown, "Print one Markdown table row");
    app.add_option("--root", o.root, "Folder holding assets/ and data/");
    CLI11_PARSE(app, argc, argv);

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "SDL_Init: " << SDL_GetError() << "\n";
        return 1;
    }
    const int code = run(o);
    SDL_Quit();
    return code;
}
