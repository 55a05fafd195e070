/*
 * Builds random ids by turning secure random bytes into digits and lowercase letters, drawing more
 * bytes until the id is long enough.
 */
#include "relay/peer_id.h"

#include "engine/core/log.h"

#include <openssl/rand.h>

#include <cstdlib>

namespace kw::relay {

namespace {

constexpr char ALPHABET[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr unsigned ALPHABET_SIZE = 36;
// 252 = 7 * 36: bytes at or above it are rejected so every character is equally likely.
constexpr unsigned REJECT_FROM = 256 - 256 % ALPHABET_SIZE;

void random_bytes(unsigned char* out, int n) {
    if (RAND_bytes(out, n) != 1) {
        kw::log::error("[Relay] The secure random source failed");
        std::abort();
    }
}

} // namespace

std::string make_peer_id() {
    std::string id;
    id.reserve(PEER_ID_LENGTH);
    unsigned char buf[32];
    while (id.size() < PEER_ID_LENGTH) {
        random_bytes(buf, sizeof buf);
        for (unsigned char b : buf) {
            if (b >= REJECT_FROM)
                continue;
            // Byte 251 gives 251 % 36 = 35, a 'z'; 252 would give '0' an eighth chance and was
            // skipped above.
            id.push_back(ALPHABET[b % ALPHABET_SIZE]);
            if (id.size() == PEER_ID_LENGTH)
                break;
        }
    }
    return id;
}

} // namespace kw::relay
