/*
 * Writes unmasked server frames and turns the bytes a client sends back into messages. Writing
 * holds no state: a header sized from the pieces, then the pieces. Reading works on one buffer:
 * the caller fills the span from prepare(), passes the byte count to commit(), then calls next()
 * until it returns false. Fragments gather in _message across calls, and a breach sets _failed,
 * which ends reading.
 */
#include "relay/ws_frame.h"

#include <algorithm>
#include <cstring>

namespace kw::relay {

namespace {

constexpr size_t MAX_CONTROL_PAYLOAD = 125;
constexpr size_t IDLE_READ_BUFFER = 2048;  // kept when nothing is buffered
constexpr size_t SHRINK_ABOVE = 16 * 1024; // larger buffers are given back when idle

void append_header(std::string& out, Opcode opcode, size_t size) {
    char header[10];
    size_t n = 0;
    header[n++] = static_cast<char>(0x80 | static_cast<uint8_t>(opcode));
    // The shortest length form that fits, big-endian: 125 is one byte, 300 becomes 126, 0x01,
    // 0x2C, and 70000 becomes 127 and eight bytes.
    if (size < 126) {
        header[n++] = static_cast<char>(size);
    } else if (size <= 0xFFFF) {
        header[n++] = 126;
        header[n++] = static_cast<char>(size >> 8);
        header[n++] = static_cast<char>(size);
    } else {
        header[n++] = 127;
        for (int shift = 56; shift >= 0; shift -= 8)
            header[n++] = static_cast<char>(static_cast<uint64_t>(size) >> shift);
    }
    out.append(header, n);
}

bool is_control(uint8_t opcode) {
    return opcode >= 0x8;
}

} // namespace

size_t pieces_size(MessagePieces pieces) {
    size_t size = 0;
    for (std::string_view piece : pieces)
        size += piece.size();
    return size;
}

void append_frame(std::string& out, Opcode opcode, MessagePieces pieces) {
    append_header(out, opcode, pieces_size(pieces));
    for (std::string_view piece : pieces)
        out.append(piece);
}

void append_frame(std::string& out, Opcode opcode, std::string_view payload) {
    append_frame(out, opcode, MessagePieces(&payload, 1));
}

void BuiltFrame::build(MessagePieces pieces) {
    _bytes.clear();
    append_frame(_bytes, Opcode::Text, pieces);
    // The header is 2, 4 or 10 bytes long, so its size is found by subtraction; message() skips
    // that many.
    _header = _bytes.size() - pieces_size(pieces);
}

void append_close_frame(std::string& out, uint16_t code, std::string_view reason) {
    const char code_bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
    const std::string_view pieces[2] = {std::string_view(code_bytes, 2),
                                        reason.substr(0, MAX_CONTROL_PAYLOAD - 2)};
    append_frame(out, Opcode::Close, pieces);
}

std::span<char> FrameReader::prepare(size_t at_least) {
    // An empty buffer rewinds for free; otherwise unread bytes move to the front only when the
    // tail is too short, and the buffer grows only if that was not enough. Moving or growing
    // invalidates views handed out by next().
    if (_begin == _end)
        _begin = _end = 0;
    if (_buffer.size() - _end < at_least && _begin > 0) {
        std::memmove(_buffer.data(), _buffer.data() + _begin, _end - _begin);
        _end -= _begin;
        _begin = 0;
    }
    if (_buffer.size() - _end < at_least)
        _buffer.resize(std::max({_end + at_least, _buffer.size() * 2, IDLE_READ_BUFFER}));
    return {_buffer.data() + _end, _buffer.size() - _end};
}

void FrameReader::shrink_when_idle() {
    if (_begin != _end || _buffer.size() <= SHRINK_ABOVE)
        return;
    // Swapping with an empty string frees the memory, which clear() need not do. Use the last
    // event's data before this, as it may point into either string; _message stays while fragments
    // are pending.
    _begin = _end = 0;
    std::string().swap(_buffer);
    if (!_in_message)
        std::string().swap(_message);
}

bool FrameReader::_fail(Event& event, uint16_t code) {
    // Returns true so that next() can hand the Failed event out; the call after that sees _failed
    // and returns false.
    _failed = true;
    event = Event{Event::Kind::Failed, {}, code};
    return true;
}

bool FrameReader::next(Event& event) {
    for (;;) {
        if (_failed)
            return false;
        const size_t available = _end - _begin;
        if (available < 2)
            return false;
        auto* bytes = reinterpret_cast<unsigned char*>(_buffer.data() + _begin);
        const bool fin = bytes[0] & 0x80;
        const uint8_t opcode = bytes[0] & 0x0F;
        if (bytes[0] & 0x70)
            return _fail(event, CLOSE_PROTOCOL); // no extension was negotiated
        if (!(bytes[1] & 0x80))
            return _fail(event, CLOSE_PROTOCOL); // clients must mask
        size_t header = 2;
        uint64_t length = bytes[1] & 0x7F;
        if (length == 126) {
            if (available < 4)
                return false;
            length = (uint64_t{bytes[2]} << 8) | bytes[3];
            header = 4;
        } else if (length == 127) {
            if (available < 10)
                return false;
            length = 0;
            for (int i = 2; i < 10; ++i)
                length = (length << 8) | bytes[i];
            header = 10;
        }
        // These checks need the header alone, so an oversized frame is refused before its payload
        // is buffered. With a limit of 100 and 60 bytes gathered, a 40-byte continuation passes
        // and 41 fails. _message counts only inside a message, because it keeps the previous one's
        // bytes afterwards.
        if (is_control(opcode)) {
            if (!fin || length > MAX_CONTROL_PAYLOAD || opcode > 0xA)
                return _fail(event, CLOSE_PROTOCOL);
        } else if (opcode > 0x2) {
            return _fail(event, CLOSE_PROTOCOL);
        } else if ((opcode == 0) != _in_message) {
            return _fail(event, CLOSE_PROTOCOL); // continuation without a start, or vice versa
        } else if (length > _max_message - (_in_message ? _message.size() : 0)) {
            return _fail(event, CLOSE_TOO_BIG);
        }
        const size_t total = header + 4 + static_cast<size_t>(length);
        if (available < total) {
            // prepare() may move the bytes and leave `bytes` dangling, so return at once; the next
            // call parses the header again.
            if (_buffer.size() - _begin < total)
                prepare(total - available); // the rest of this frame fits once it comes
            return false;
        }
        const unsigned char* mask = bytes + header;
        char* payload = _buffer.data() + _begin + header + 4;
        for (size_t i = 0; i < length; ++i)
            payload[i] = static_cast<char>(payload[i] ^ mask[i & 3]);
        const std::string_view data(payload, static_cast<size_t>(length));
        // The payload was unmasked in place, so the frame must be consumed exactly once. Advancing
        // _begin leaves the bytes where they are, and `data` stays readable.
        _begin += total;

        using Kind = Event::Kind;
        switch (static_cast<Opcode>(opcode)) {
        case Opcode::Ping:
            event = Event{Kind::Ping, data, 0};
            return true;
        case Opcode::Pong:
            event = Event{Kind::Pong, data, 0};
            return true;
        case Opcode::Close: {
            if (data.size() == 1)
                return _fail(event, CLOSE_PROTOCOL);
            // Big-endian: 0x03 0xE8 gives 1000. An empty payload is legal and gives 0.
            const uint16_t code =
                data.size() >= 2
                    ? static_cast<uint16_t>((static_cast<unsigned char>(data[0]) << 8) |
                                            static_cast<unsigned char>(data[1]))
                    : 0;
            event = Event{Kind::Close, data.size() >= 2 ? data.substr(2) : data, code};
            return true;
        }
        default:
            break;
        }
        if (!_in_message && fin) {
            event = Event{opcode == 0x1 ? Kind::Text : Kind::Binary, data, 0};
            return true;
        }
        if (!_in_message) {
            _in_message = true;
            _message_opcode = static_cast<Opcode>(opcode);
            // Copied, because later reads may overwrite or move the buffer before the last
            // fragment comes.
            _message.assign(data);
            continue;
        }
        _message.append(data);
        if (!fin)
            continue;
        // _message is not cleared, since the event points into it; the next first fragment
        // overwrites it.
        _in_message = false;
        event = Event{_message_opcode == Opcode::Text ? Kind::Text : Kind::Binary, _message, 0};
        return true;
    }
}

} // namespace kw::relay
