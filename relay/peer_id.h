#pragma once

#include <string>

namespace kw::relay {

inline constexpr int PEER_ID_LENGTH = 12;

// A fresh peer id: PEER_ID_LENGTH characters of [0-9a-z] from OpenSSL's CSPRNG, every
// character equally likely. Aborts the process if the CSPRNG fails: a guessable id would let
// one peer be mistaken for another.
std::string make_peer_id();

} // namespace kw::relay
