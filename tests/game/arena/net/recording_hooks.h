#pragma once

// A ReplicationHooks double that records what replication asked of the arena, and wires the
// match's interpolation reset to a snapshot buffer the way the arena does.

#include "game/arena/match/match_state.h"
#include "game/arena/net/replication_hooks.h"
#include "game/arena/net/snapshot_buffer.h"

#include <string>
#include <utility>
#include <vector>

namespace kw::test {

struct Sent {
    std::string peer;
    Json payload;
    std::string kind() const { return payload.value("kind", ""); }
};

struct HudMessage {
    std::string text; // "" for hidden
    Color color;
    bool visible = false;
};

class RecordingHooks : public ReplicationHooks {
  public:
    std::string host;
    SnapshotBuffer* buffer = nullptr;
    const MatchState* match = nullptr; // the line-up the buffer shows after a reset

    std::vector<Sent> sent;
    std::vector<std::pair<std::string, std::string>> logs; // event, name
    std::vector<ChatLine> chats;
    std::vector<HostChatLine> routed;
    std::vector<std::string> sounds;
    std::vector<HudMessage> hud;
    std::vector<std::string> calls; // window, HUD and camera glue, in order
    std::vector<bool> self_assign;

    std::string host_id() const override { return host; }
    void send_to(const std::string& peer, const Json& payload) override {
        sent.push_back({peer, payload});
    }
    void chat_line(const ChatLine& line) override { chats.push_back(line); }
    void log_line(std::string_view event, std::string_view name) override {
        logs.emplace_back(event, name);
    }
    void route_host_chat(const HostChatLine& line) override { routed.push_back(line); }
    void set_self_assign(bool on) override { self_assign.push_back(on); }

    void play_sfx(std::string_view name) override { sounds.emplace_back(name); }
    void show_hud_message(std::string_view text, Color color) override {
        hud.push_back({std::string(text), color, true});
    }
    void hide_hud_message() override { hud.push_back({"", Color::white(), false}); }
    void shake_camera() override { calls.push_back("shake"); }
    void sync_windows() override { calls.push_back("sync_windows"); }
    void refresh_hud() override { calls.push_back("refresh_hud"); }
    void hide_all_windows() override { calls.push_back("hide_all_windows"); }
    void close_windows_and_reopen_team() override { calls.push_back("reopen_team"); }
    void refresh_ball_3d_visibility() override { calls.push_back("ball_3d"); }
    void reset_interpolation(Vec2 ball_pos) override {
        calls.push_back("reset_interpolation");
        if (buffer)
            buffer->reset(ball_pos);
        if (buffer && match)
            buffer->show_line_up(*match);
    }

    std::vector<Sent> sent_of(std::string_view kind) const {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (s.kind() == kind)
                out.push_back(s);
        }
        return out;
    }
    size_t count_calls(std::string_view name) const {
        size_t n = 0;
        for (const auto& c : calls)
            n += c == name;
        return n;
    }
    void clear() {
        sent.clear();
        logs.clear();
        chats.clear();
        routed.clear();
        sounds.clear();
        hud.clear();
        calls.clear();
        self_assign.clear();
    }
};

} // namespace kw::test
