#pragma once

// A ReplicationHooks double that records what replication asked of the arena and every match
// event, and wires the match's ball reset to a snapshot buffer the way the arena does.

#include "game/arena/match/match_state.h"
#include "game/arena/net/replication_hooks.h"
#include "game/arena/net/snapshot_buffer.h"
#include "tests/game/arena/match/recording_events.h"

#include <string>
#include <utility>
#include <vector>

namespace kw::test {

struct Sent {
    std::string peer; // "" for a message to several
    Json payload;
    std::vector<std::string> peers; // the receivers of a message to several
    std::string kind() const { return payload.value("kind", ""); }
};

class RecordingHooks : public EventLog<ReplicationHooks> {
  public:
    std::string host;
    bool fans_out = false; // the relay delivers one message to several peers
    SnapshotBuffer* buffer = nullptr;
    const MatchState* match = nullptr; // the line-up the buffer shows after a reset

    std::vector<Sent> sent;
    std::vector<std::pair<std::string, std::string>> logs; // event, name
    std::vector<ChatLine> chats;
    std::vector<HostChatLine> routed;

    std::string host_id() const override { return host; }
    void send_to(const std::string& peer, const Json& payload) override {
        sent.push_back({peer, payload, {}});
    }
    bool relay_fans_out() const override { return fans_out; }
    void send_to_many(const std::vector<std::string>& peers, const Json& payload) override {
        sent.push_back({"", payload, peers});
    }
    void chat_line(const ChatLine& line) override { chats.push_back(line); }
    void log_line(std::string_view event, std::string_view name) override {
        logs.emplace_back(event, name);
    }
    void route_host_chat(const HostChatLine& line) override { routed.push_back(line); }
    void ball_reset(Vec2 ball_pos) override {
        EventLog::ball_reset(ball_pos);
        if (buffer && match)
            buffer->reset_to_line_up(*match);
    }

    std::vector<Sent> sent_of(std::string_view kind) const {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (s.kind() == kind)
                out.push_back(s);
        }
        return out;
    }
    void clear() {
        EventLog::clear();
        sent.clear();
        logs.clear();
        chats.clear();
        routed.clear();
    }
};

} // namespace kw::test
