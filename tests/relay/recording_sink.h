#pragma once

// A PeerSink that keeps every message it is sent, for driving a RelayHub without sockets.

#include "relay/relay_hub.h"

#include <string>
#include <vector>

namespace kw::relay {

struct RecordingSink final : PeerSink {
    std::vector<std::string> frames;
    int close_code = 0;
    void send(MessagePieces pieces) override {
        std::string& text = frames.emplace_back();
        for (std::string_view piece : pieces)
            text.append(piece);
    }
    void close(uint16_t code, std::string_view) override { close_code = code; }
};

} // namespace kw::relay
