#pragma once

// ReservedPort: a loopback port that stays bound, and not listening, for the object's
// lifetime. Nothing listens there, so connections to it are refused; and while it is held no
// other test's bind to port 0 or outgoing connection can take it, as they could a port that
// was read and closed again. A server that sets SO_REUSEADDR (redis-server does) may still
// listen on it, stop and listen on it again. Header-only because several test folders use it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace kw::test {

class ReservedPort {
  public:
    ReservedPort() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            if (_fd >= 0)
                ::close(_fd);
            throw std::runtime_error("cannot reserve a loopback port");
        }
        _port = ntohs(addr.sin_port);
    }
    ~ReservedPort() { ::close(_fd); }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    uint16_t port() const { return _port; }

  private:
    int _fd = -1;
    uint16_t _port = 0;
};

} // namespace kw::test
