#pragma once

// What replication needs from the arena around it. The arena implements one object for both
// this and MatchEvents (the match's news), and hands it to the Match and to the replication
// classes. Every method is a no-op by default, so a component that is missing from the scene
// (chat window, sounds) simply stays silent.

#include "engine/core/color.h"
#include "engine/core/json_read.h"
#include "game/arena/match/match_events.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// A player's chat line as the chat window shows it.
struct ChatLine {
    std::string name;
    std::string text;
    Color nick_color = Color::white();
    std::optional<Color> text_color; // none: the window's default
};

// A chat line that reached the host, checked and ready for routing.
struct HostChatLine {
    std::string sender; // peer id of the author
    std::string name;   // the author's record name
    std::string text;   // trimmed, 1..MAX_CHAT_CHARS code points
    bool team_only = false;
    std::optional<Color> text_color;
};

class ReplicationHooks : public MatchEvents {
  public:
    // The room's host peer id as the app state knows it; "" while unknown.
    virtual std::string host_id() const { return {}; }
    // One peer message to one peer (AppState::send_to in production).
    virtual void send_to(const std::string& /*peer_id*/, const Json& /*payload*/) {}
    // Whether the relay delivers one message to several peers, as its "welcome" said.
    virtual bool relay_fans_out() const { return false; }
    // One peer message to several peers in one relay message; only while relay_fans_out().
    virtual void send_to_many(const std::vector<std::string>& /*peer_ids*/,
                              const Json& /*payload*/) {}

    // Host: a player this program steers itself (a host's bot), which nothing is sent to.
    virtual bool is_local_player(const std::string& /*peer_id*/) const { return false; }

    // The same peer message to each of `peer_ids` but the local players: one relay message
    // for them all when the relay fans out and they are several, else one each, in order.
    void send_to_each(const std::vector<std::string>& peer_ids, const Json& payload) {
        const auto is_remote = [this](const std::string& id) { return !is_local_player(id); };
        const auto remote = std::count_if(peer_ids.begin(), peer_ids.end(), is_remote);
        if (remote > 1 && relay_fans_out()) {
            if (static_cast<size_t>(remote) == peer_ids.size())
                return send_to_many(peer_ids, payload);
            std::vector<std::string> ids;
            std::copy_if(peer_ids.begin(), peer_ids.end(), std::back_inserter(ids), is_remote);
            return send_to_many(ids, payload);
        }
        for (const std::string& id : peer_ids)
            if (is_remote(id))
                send_to(id, payload);
    }

    // Chat window lines: a player's line, and a join or leave notice.
    virtual void chat_line(const ChatLine& /*line*/) {}
    virtual void log_line(std::string_view /*event*/, std::string_view /*name*/) {}
    // The single entry point of chat on the host; relays and shows the line.
    virtual void route_host_chat(const HostChatLine& /*line*/) {}

    // Host: whether someone (a replay recording) listens to the spectator stream, every
    // message a spectator would receive. While it does, snapshots and full states are built
    // even with no one else in the room.
    virtual bool spectator_stream_wanted() const { return false; }
    // Host: one message of that stream, once per broadcast: snapshots, full states, sound
    // cues, join and leave notices and chat lines for everyone.
    virtual void spectator_message(const Json& /*payload*/) {}
};

} // namespace kw
