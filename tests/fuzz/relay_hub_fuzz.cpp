// libFuzzer target for the relay's message handling: a few peers connect, send text and
// binary frames, leave and come back, while time moves. Every frame the hub sends must be
// a JSON object with a "type", and no room metadata it sends may carry a "password".

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "relay/relay_hub.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace kw::relay;

bool leaks_password(const kw::Json& metadata) {
    return metadata.is_object() && metadata.contains("password");
}

struct CheckingSink final : PeerSink {
    void send(MessagePieces pieces) override {
        std::string frame;
        for (std::string_view piece : pieces)
            frame.append(piece);
        auto message = kw::parse_json_object(frame, 512);
        if (!message || !message->contains("type"))
            std::abort();
        if (leaks_password(kw::read_object(*message, "metadata")))
            std::abort();
        for (const auto& room : kw::read_array(*message, "rooms"))
            if (leaks_password(kw::read_object(room, "metadata")))
                std::abort();
    }
    void close(uint16_t, std::string_view) override { closed = true; }
    bool closed = false;
};

// Peer ids are random, so "@0".."@3" in a frame stand for the ids of the four peers; this
// lets the fuzzer reach forwarding between real members.
std::string with_ids(std::string_view frame, const std::array<std::string, 4>& ids) {
    std::string out;
    out.reserve(frame.size());
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == '@' && i + 1 < frame.size() && frame[i + 1] >= '0' && frame[i + 1] <= '3') {
            out += ids[frame[i + 1] - '0'];
            ++i;
        } else {
            out += frame[i];
        }
    }
    return out;
}

struct Slot {
    std::shared_ptr<CheckingSink> sink;
    std::unique_ptr<Peer> peer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        kw::log::set_level(kw::log::Level::Silent);
        return true;
    }();
    (void)quiet;
    RelayConfig config;
    config.max_members = 3;
    config.max_rooms = 4;
    config.rate_burst = 64;
    config.rate_per_second = 100;
    config.max_frame_bytes = 4096;
    kw::ManualClock clock;
    RelayHub hub(config, clock);
    std::array<Slot, 4> slots;
    std::array<std::string, 4> ids;

    // Records: [op][peer][len-lo][len-hi][len bytes of frame].
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t op = data[at] % 6;
        Slot& slot = slots[data[at + 1] % slots.size()];
        at += 2;
        size_t len = 0;
        if (at + 2 <= size) {
            len = data[at] | (data[at + 1] << 8);
            at += 2;
        }
        len = std::min(len, size - at);
        const std::string_view frame(reinterpret_cast<const char*>(data + at), len);
        at += len;
        if (!slot.peer || slot.sink->closed) {
            if (slot.peer)
                hub.disconnect(*slot.peer);
            slot.sink = std::make_shared<CheckingSink>();
            slot.peer = hub.connect(slot.sink);
            ids[&slot - slots.data()] = slot.peer->id;
        }
        switch (op) {
        case 0:
        case 1:
        case 2:
            hub.receive_text(*slot.peer, with_ids(frame, ids));
            break;
        case 3:
            hub.receive_binary(*slot.peer, frame.size());
            break;
        case 4:
            hub.disconnect(*slot.peer);
            slot.peer.reset();
            break;
        case 5:
            clock.advance_ms(static_cast<int64_t>(len) * 10);
            break;
        }
    }
    for (Slot& slot : slots)
        if (slot.peer)
            hub.disconnect(*slot.peer);
    if (hub.connection_count() != 0)
        std::abort();
    return 0;
}
