/*
 * Creates throw-away certificates with the openssl command, then runs a TestServer whose thread
 * accepts one connection at a time and serves it to its end before taking the next. Tests steer
 * that thread from outside: atomic flags and counters carry simple signals, while a mutex guards
 * the response, the outgoing queue and the received texts. The server's waits are short so that it
 * soon notices such requests and the stop flag. poll_until lets a test drive its own client while
 * the server answers.
 */
#pragma once

// Small loopback servers for the network client tests, on a thread of their own:
// - Http: answers every GET with a set status and body, counting requests;
// - Silent: accepts connections and never answers (time-outs);
// - WebSocket: completes the opening handshake, sends queued text frames and records the
//   text frames it receives; a ping is answered with a pong, a close frame with a close
//   frame. It can freeze: the connection stays up but nothing is read or written.
// Each can run over TLS with a certificate issued at test time by a throw-away CA.
// Header-only because two test folders use it.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kw::test {

// A CA and a server certificate for 127.0.0.1 and localhost, made once per test binary;
// plus a second CA that signed nothing the servers present.
struct TestCertificates {
    std::string dir;
    std::string ca_file;
    std::string other_ca_file;
    std::string cert_file;
    std::string key_file;

    static const TestCertificates& get() {
        // Made on first use and shared from then on. If make() throws, the static stays
        // uninitialised and the next call tries again.
        static const TestCertificates certs = make();
        // Removes the files when the test process ends.
        static const struct Cleanup {
            // A copy of its own, so the cleanup does not depend on when certs is destroyed.
            std::string dir;
            ~Cleanup() { std::filesystem::remove_all(dir); }
        } cleanup{certs.dir};
        return certs;
    }

  private:
    static void run(const std::string& command) {
        // The command's output is discarded, so the exception text, which holds the whole command,
        // is what shows a failure.
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
            throw std::runtime_error("certificate command failed: " + command);
    }

    static TestCertificates make() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/kw-test-certs-XXXXXX";
        if (!mkdtemp(tmpl))
            throw std::runtime_error("mkdtemp failed");
        TestCertificates c;
        c.dir = tmpl;
        c.ca_file = c.dir + "/ca.pem";
        c.other_ca_file = c.dir + "/other-ca.pem";
        c.cert_file = c.dir + "/server.pem";
        c.key_file = c.dir + "/server.key";
        const std::string d = c.dir;
        // Begins with a space because it is joined straight onto a command. -nodes leaves the keys
        // unencrypted, so openssl asks for no passphrase.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        run("openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + c.ca_file +
            " -days 2 -subj /CN=kw-test-ca");
        run("openssl req -x509" + ec + " -keyout " + d + "/other-ca.key -out " + c.other_ca_file +
            " -days 2 -subj /CN=kw-other-ca");
        // Only a signing request; the certificate itself is issued below, once the CA files and
        // the extension file exist.
        run("openssl req" + ec + " -keyout " + c.key_file + " -out " + d +
            "/server.csr -subj /CN=localhost");
        std::ofstream(d + "/ext.cnf") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
        run("openssl x509 -req -in " + d + "/server.csr -CA " + c.ca_file + " -CAkey " + d +
            "/ca.key -CAcreateserial -out " + c.cert_file + " -days 2 -extfile " + d + "/ext.cnf");
        return c;
    }
};

class TestServer {
  public:
    enum class Mode { Http, Silent, WebSocket };

    // When the constructor returns, the socket is listening and the port is known, so a client may
    // connect at once; the kernel queues it until the thread accepts.
    TestServer(Mode mode, bool tls) : _mode(mode) {
        if (tls) {
            const auto& certs = TestCertificates::get();
            _ctx = SSL_CTX_new(TLS_server_method());
            if (SSL_CTX_use_certificate_chain_file(_ctx, certs.cert_file.c_str()) != 1 ||
                SSL_CTX_use_PrivateKey_file(_ctx, certs.key_file.c_str(), SSL_FILETYPE_PEM) != 1)
                throw std::runtime_error("cannot load the test certificate");
        }
        _listen_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(_listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The port is left at 0, so the kernel picks a free one, which getsockname() reads back
        // below.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(_listen_fd, 16) != 0)
            throw std::runtime_error("cannot listen");
        socklen_t len = sizeof addr;
        getsockname(_listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        // Started last, since serve() uses the socket and the TLS context. In the constructor
        // body, even the members declared after _thread are already initialised.
        _thread = std::thread([this] { serve(); });
    }

    ~TestServer() {
        // The thread must be joined before the socket and the context are released, because it
        // uses both until it ends. Its loops look at this flag between waits.
        _stop = true;
        _thread.join();
        ::close(_listen_fd);
        if (_ctx)
            SSL_CTX_free(_ctx);
    }

    uint16_t port() const { return _port; }
    std::string url(const std::string& scheme, const std::string& path = "/") const {
        return scheme + "://127.0.0.1:" + std::to_string(_port) + path;
    }

    // Http mode.
    void set_response(int status, std::string body) {
        // The server thread copies both values under the same lock, so it cannot pair a new status
        // with an old body.
        std::lock_guard lock(_mutex);
        _status = status;
        _body = std::move(body);
    }
    // Counts complete request heads, not connections.
    int requests() const { return _requests; }

    // WebSocket mode.
    void send_text(std::string text) {
        // Texts queued while no client is connected stay in the queue and go to the next WebSocket
        // connection.
        std::lock_guard lock(_mutex);
        _to_send.push_back(std::move(text));
    }
    std::vector<std::string> received() const {
        std::lock_guard lock(_mutex);
        return _received;
    }
    // Counts every accepted TCP connection in any mode, even one whose TLS or WebSocket handshake
    // then fails.
    int connections() const { return _connections; }
    // Drops the current WebSocket connection without a close frame.
    void drop_connection() { _drop = true; }
    // Starts the closing handshake from the server's side (code 1000).
    void close_connection() { _close = true; }
    // From now on the connection is kept open but neither read nor written.
    void freeze() { _frozen = true; }
    int pings() const { return _pings; }

  private:
    // State of one accepted connection. It has no destructor: serve() frees ssl and closes fd.
    struct Conn {
        int fd = -1;
        // Null on a plain connection, which makes the read and write methods use the socket
        // directly.
        SSL* ssl = nullptr;
        std::string pending; // bytes read but not yet used

        // Reads what is available within ~50 ms; false when the peer is gone.
        bool read_some() {
            // OpenSSL may already hold decrypted bytes that poll() on the socket cannot see;
            // waiting then would delay data that is ready.
            if (!ssl || SSL_pending(ssl) == 0) {
                pollfd p{fd, POLLIN, 0};
                const int r = ::poll(&p, 1, 50);
                // A quiet peer is not an error. True may thus mean that nothing was added, and
                // callers have to look at pending again.
                if (r == 0)
                    return true;
                if (r < 0)
                    return false;
            }
            char buf[4096];
            const int n = ssl ? SSL_read(ssl, buf, sizeof buf)
                              : static_cast<int>(::recv(fd, buf, sizeof buf, 0));
            // Zero means that the peer closed. Errors are treated alike, including a read that
            // runs into the receive timeout set in serve().
            if (n <= 0)
                return false;
            pending.append(buf, static_cast<size_t>(n));
            return true;
        }
        bool write_all(const std::string& data) {
            size_t done = 0;
            // One call may take only part of the data, so it goes on from the first unsent byte.
            // On the plain path MSG_NOSIGNAL turns a write to a closed peer into an error instead
            // of a signal that would end the process.
            while (done < data.size()) {
                const int n =
                    ssl ? SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done))
                        : static_cast<int>(
                              ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL));
                if (n <= 0)
                    return false;
                done += static_cast<size_t>(n);
            }
            return true;
        }
    };

    void serve() {
        while (!_stop) {
            pollfd p{_listen_fd, POLLIN, 0};
            // Waits only 20 ms, so the loop sees _stop soon even when nobody connects.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept(_listen_fd, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++_connections;
            // A client that stalls mid-handshake must not hang the server thread for good.
            timeval limit{2, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            Conn conn;
            conn.fd = fd;
            if (_mode == Mode::Silent) {
                // No TLS handshake happens here even with TLS on: the client's opening bytes are
                // read as plain data and get no reply, so an https client hangs while connecting.
                while (!_stop && conn.read_some()) {
                }
            } else if (!_ctx || handshake(conn)) {
                if (_mode == Mode::Http)
                    serve_http(conn);
                else
                    serve_web_socket(conn);
            }
            // handshake() sets ssl even when it fails, so both outcomes are cleaned up here,
            // before the socket below it is closed.
            if (conn.ssl) {
                SSL_shutdown(conn.ssl);
                SSL_free(conn.ssl);
            }
            ::close(fd);
        }
    }

    bool handshake(Conn& conn) {
        conn.ssl = SSL_new(_ctx);
        SSL_set_fd(conn.ssl, conn.fd);
        return SSL_accept(conn.ssl) == 1; // blocking; the clients under test are prompt
    }

    bool read_request_head(Conn& conn) {
        // Bytes may arrive in any split, so the search runs over everything read so far. Whatever
        // follows the blank line stays in pending too.
        while (!_stop && conn.pending.find("\r\n\r\n") == std::string::npos)
            if (!conn.read_some())
                return false;
        return !_stop;
    }

    void serve_http(Conn& conn) {
        if (!read_request_head(conn))
            return;
        // Counted before the answer is written, so a test that already has the response also sees
        // the count.
        ++_requests;
        int status;
        std::string body;
        {
            // Copied under the lock, then sent without it, so a slow client cannot block
            // set_response().
            std::lock_guard lock(_mutex);
            status = _status;
            body = _body;
        }
        // The request's path and method are not looked at. Each connection serves one request,
        // which the close header announces to the client.
        conn.write_all("HTTP/1.1 " + std::to_string(status) +
                       " Test\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }

    // Answers the client's key as RFC 6455 demands: the key with a fixed GUID appended, hashed
    // with SHA-1 and encoded in base64. The client checks this value.
    static std::string accept_key(const std::string& head) {
        const std::string name = "sec-websocket-key:";
        // Header names ignore case, so the search uses a lowered copy. It has the same length, so
        // offsets found in it fit head, from which the key is taken unchanged because base64 is
        // case-sensitive.
        std::string lower = head;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const auto at = lower.find(name);
        if (at == std::string::npos)
            return {};
        auto start = at + name.size();
        while (head[start] == ' ')
            ++start;
        const std::string key = head.substr(start, head.find("\r\n", start) - start) +
                                "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
        // The 20 byte digest encodes to 28 characters plus a terminating NUL.
        unsigned char out[64];
        const int n = EVP_EncodeBlock(out, digest, SHA_DIGEST_LENGTH);
        return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    }

    // Builds one complete frame, with the final bit set and no mask, as a server must send it.
    static std::string frame(uint8_t opcode, const std::string& payload) {
        std::string f;
        f.push_back(static_cast<char>(0x80 | opcode));
        // Length takes the shortest form: 5 bytes are written as 5, and 300 bytes as 126, then
        // 0x01 and 0x2C. From 65536 on, 127 precedes eight bytes, highest first.
        if (payload.size() < 126) {
            f.push_back(static_cast<char>(payload.size()));
        } else if (payload.size() < 65536) {
            f.push_back(126);
            f.push_back(static_cast<char>(payload.size() >> 8));
            f.push_back(static_cast<char>(payload.size() & 0xff));
        } else {
            f.push_back(127);
            for (int i = 7; i >= 0; --i)
                f.push_back(static_cast<char>((uint64_t(payload.size()) >> (8 * i)) & 0xff));
        }
        return f + payload;
    }

    // One complete client frame from conn.pending, unmasked; false while incomplete.
    static bool take_frame(Conn& conn, uint8_t& opcode, std::string& payload) {
        const std::string& b = conn.pending;
        if (b.size() < 2)
            return false;
        opcode = static_cast<uint8_t>(b[0]) & 0x0f;
        // The top bit of this byte is the mask flag, not part of the length.
        uint64_t len = static_cast<uint8_t>(b[1]) & 0x7f;
        size_t pos = 2;
        if (len == 126) {
            if (b.size() < 4)
                return false;
            len = (uint64_t(uint8_t(b[2])) << 8) | uint8_t(b[3]);
            pos = 4;
        } else if (len == 127) {
            if (b.size() < 10)
                return false;
            len = 0;
            for (int i = 0; i < 8; ++i)
                len = (len << 8) | uint8_t(b[2 + i]);
            pos = 10;
        }
        // The 4 mask bytes and the whole payload must be present. Nothing has been removed from
        // pending so far, so a later call parses the same frame again from its start.
        if (b.size() < pos + 4 + len)
            return false;
        const std::string mask = b.substr(pos, 4);
        payload = b.substr(pos + 4, len);
        // XOR with the repeating 4 byte mask undoes the client's masking.
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] ^= mask[i % 4];
        // Drops just this frame; the next may already follow, which is why the caller loops.
        conn.pending.erase(0, pos + 4 + len);
        return true;
    }

    void serve_web_socket(Conn& conn) {
        if (!read_request_head(conn))
            return;
        const auto head_end = conn.pending.find("\r\n\r\n") + 4;
        const std::string head = conn.pending.substr(0, head_end);
        // Bytes after the head are the client's first frames and must stay in pending.
        conn.pending.erase(0, head_end);
        if (!conn.write_all("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                            "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                            accept_key(head) + "\r\n\r\n"))
            return;
        // Each connection starts afresh: drop, close and freeze requests made before this point do
        // not carry over to it.
        _drop = false;
        _close = false;
        _frozen = false;
        bool close_sent = false;
        while (!_stop && !_drop) {
            // While frozen the thread makes no socket calls, yet _stop and _drop still end the
            // loop.
            if (_frozen) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (_close && !close_sent) {
                // The payload is code 1000 as two bytes, 0x03E8 highest first. The loop then goes
                // on, so the client's own close frame can be read and end the connection.
                if (!conn.write_all(frame(0x8, std::string("\x03\xe8", 2))))
                    return;
                close_sent = true;
            }
            std::deque<std::string> out;
            {
                // Takes the whole queue at once, so the lock is not held while sending.
                std::lock_guard lock(_mutex);
                out.swap(_to_send);
            }
            for (const auto& text : out)
                if (!conn.write_all(frame(0x1, text)))
                    return;
            // Also paces the loop: with a quiet client it waits up to 50 ms, which is about how
            // long a newly queued text may take to go out.
            if (!conn.read_some())
                return;
            uint8_t opcode = 0;
            std::string payload;
            while (take_frame(conn, opcode, payload)) {
                if (opcode == 0x8) {
                    // If the server began the closing, this frame is the client's reply and needs
                    // no answer. Otherwise just the two byte code is echoed, or an empty payload
                    // if there was none.
                    if (!close_sent)
                        conn.write_all(frame(0x8, payload.substr(0, 2)));
                    return;
                }
                if (opcode == 0x9) {
                    ++_pings;
                    // A pong has to carry the ping's payload back unchanged.
                    if (!conn.write_all(frame(0xA, payload)))
                        return;
                }
                if (opcode == 0x1) {
                    std::lock_guard lock(_mutex);
                    _received.push_back(payload);
                }
            }
        }
    }

    Mode _mode;
    SSL_CTX* _ctx = nullptr;
    int _listen_fd = -1;
    uint16_t _port = 0;
    std::thread _thread;
    // This flag and the atomics below cross between the test's thread and the server thread
    // without the mutex.
    std::atomic<bool> _stop{false};
    std::atomic<bool> _drop{false};
    std::atomic<bool> _close{false};
    std::atomic<bool> _frozen{false};
    std::atomic<int> _pings{0};
    std::atomic<int> _requests{0};
    std::atomic<int> _connections{0};
    // Guards the four members below it; mutable so that the const received() can lock it.
    mutable std::mutex _mutex;
    int _status = 200;
    std::string _body;
    std::deque<std::string> _to_send;
    std::vector<std::string> _received;
};

// Calls `step` until `done` holds or `seconds` pass; true when it held.
template <class Step, class Done> bool poll_until(Step&& step, Done&& done, double seconds = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    // The condition is tested before the deadline, so one that already holds succeeds without a
    // step, and one met during the last step still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
        // Gives the server thread time to run between steps instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace kw::test
