#pragma once

// WebSocket framing once a connection is upgraded: server frames are written into an output
// buffer (unmasked, never fragmented), client frames are read out of an input buffer
// (masked, maybe fragmented, maybe split across reads). Plain byte handling, no sockets.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kw::relay {

// One outgoing message as the pieces it is made of, sent back to back as one frame.
using MessagePieces = std::span<const std::string_view>;

enum class Opcode : uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes the relay uses.
inline constexpr uint16_t CLOSE_NORMAL = 1000;
inline constexpr uint16_t CLOSE_PROTOCOL = 1002; // broken framing
inline constexpr uint16_t CLOSE_BAD_DATA = 1007; // text that is not UTF-8
inline constexpr uint16_t CLOSE_POLICY = 1008;   // rate limit, slow consumer
inline constexpr uint16_t CLOSE_TOO_BIG = 1009;  // message over the size limit

// Total bytes of `pieces`.
size_t pieces_size(MessagePieces pieces);

// Appends one complete server frame carrying `pieces` to `out`.
void append_frame(std::string& out, Opcode opcode, MessagePieces pieces);
void append_frame(std::string& out, Opcode opcode, std::string_view payload);
// A close frame with `code` and `reason` (cut to what a control frame holds).
void append_close_frame(std::string& out, uint16_t code, std::string_view reason);

// One server text frame built once for several receivers: each takes the same bytes.
class BuiltFrame {
  public:
    void build(MessagePieces pieces);
    // The whole frame, header included.
    std::string_view bytes() const { return _bytes; }
    // The message it carries.
    std::string_view message() const { return std::string_view(_bytes).substr(_header); }

  private:
    std::string _bytes;
    size_t _header = 0;
};

// Reads client frames out of the bytes a connection receives. Complete messages come out
// whole (fragments joined); control frames come out as they arrive, also between the
// fragments of a message. A protocol breach ends reading with a close code.
class FrameReader {
  public:
    struct Event {
        enum class Kind { Text, Binary, Ping, Pong, Close, Failed } kind = Kind::Failed;
        std::string_view data; // message or control payload; valid until next() or prepare()
        uint16_t code = 0;     // Close: the peer's code (0 when none); Failed: ours to send
    };

    explicit FrameReader(size_t max_message_bytes) : _max_message(max_message_bytes) {}

    // Room for the next socket read, at least `at_least` bytes.
    std::span<char> prepare(size_t at_least = 2048);
    // `n` bytes were read into the span prepare() gave.
    void commit(size_t n) { _end += n; }
    // The next event from the bytes buffered so far; false when more bytes are needed.
    // After a Failed event it returns false for good.
    bool next(Event& event);
    // Buffered bytes not yet taken as events.
    size_t buffered() const { return _end - _begin; }
    // Gives back memory beyond a small reserve once nothing is buffered.
    void shrink_when_idle();
    // After a protocol breach: no more events, and bytes that come are thrown away.
    bool failed() const { return _failed; }
    void discard() { _begin = _end = 0; }

  private:
    size_t _max_message;
    std::string _buffer; // [_begin, _end) are unread bytes
    size_t _begin = 0, _end = 0;
    std::string _message; // fragments of a message still coming
    bool _in_message = false;
    Opcode _message_opcode = Opcode::Text;
    bool _failed = false;

    bool _fail(Event& event, uint16_t code);
};

} // namespace kw::relay
