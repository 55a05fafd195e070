#pragma once

// A room password as the relay keeps it: a random salt and PBKDF2-HMAC-SHA256 of the
// password. The password itself is never stored.

#include <array>
#include <cstdint>
#include <string_view>

namespace kw::relay {

class PasswordHash {
  public:
    static PasswordHash of(std::string_view password);

    // Constant-time comparison of the derived keys.
    bool matches(std::string_view password) const;

  private:
    static constexpr int ITERATIONS =
        1000; // joins are cheap to send: keep a wrong guess cheap to check
    std::array<uint8_t, 16> _salt{};
    std::array<uint8_t, 32> _key{};

    static std::array<uint8_t, 32> _derive(std::string_view password,
                                           const std::array<uint8_t, 16>& salt);
};

} // namespace kw::relay
