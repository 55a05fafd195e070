/*
 * Derives a 32-byte key from a password and a 16-byte salt, and checks a later password by
 * deriving again with the stored salt and comparing the keys. of() draws a new salt each time, so
 * rooms with the same password do not share a key.
 */
#include "relay/password_hash.h"

#include "engine/core/log.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>

namespace kw::relay {

PasswordHash PasswordHash::of(std::string_view password) {
    PasswordHash hash;
    if (RAND_bytes(hash._salt.data(), static_cast<int>(hash._salt.size())) != 1) {
        kw::log::error("[Relay] The secure random source failed");
        std::abort();
    }
    hash._key = _derive(password, hash._salt);
    return hash;
}

bool PasswordHash::matches(std::string_view password) const {
    const auto key = _derive(password, _salt);
    return CRYPTO_memcmp(key.data(), _key.data(), key.size()) == 0;
}

std::array<uint8_t, 32> PasswordHash::_derive(std::string_view password,
                                              const std::array<uint8_t, 16>& salt) {
    std::array<uint8_t, 32> key{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), ITERATIONS, EVP_sha256(),
                          static_cast<int>(key.size()), key.data()) != 1) {
        // Going on is no option: key may not hold a derived key, and it would be stored or
        // compared as one.
        kw::log::error("[Relay] Password hashing failed");
        std::abort();
    }
    return key;
}

} // namespace kw::relay
