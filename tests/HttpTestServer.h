// Test support: a small HTTP/1.1 server and a forwarding proxy on 127.0.0.1.
//
// The server listens on a port of its own choosing, reads each request (the
// head, then as many body bytes as Content-Length says), records every byte
// it read and lets a responder answer on the connection, which is closed
// afterwards. Connections are served one after another on one thread.
//
//   HttpTestServer server(Reply(Response("200 OK", "answer")));
//   ... post to server.Url("/path?q") ...
//   EXPECT_EQ(server.Requests()[0].RequestLine(), "POST /path?q HTTP/1.1");
//
// A connection whose first byte cannot start an HTTP request (a TLS
// handshake, say) is recorded and answered with 400 at once, as a plain
// HTTP server answers. Responders that stall wait on the connection's
// WaitForStop, which returns when the server is being destroyed.
//
// ForwardingProxy takes absolute-form requests ("POST http://name:port/path
// HTTP/1.1"), sends them on in origin form to 127.0.0.1 at the URL's port,
// whatever the name (its name table maps every name onto this machine), and
// relays the answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httptest {

// One request as the server read it.
struct ReceivedRequest {
    std::string raw;  // every byte read from the connection

    std::string_view Head() const {
        const std::size_t end = raw.find("\r\n\r\n");
        return std::string_view(raw).substr(0, end == std::string::npos ? raw.size() : end + 4);
    }
    std::string_view Body() const { return std::string_view(raw).substr(Head().size()); }
    std::string RequestLine() const { return std::string(raw.substr(0, raw.find("\r\n"))); }
    // The value of the first header line named `name` (any letter case),
    // without surrounding blanks; `missing` when there is none.
    std::string Header(std::string_view name, std::string missing = "<none>") const {
        std::string_view head = Head();
        for (std::size_t start = head.find("\r\n"); start != std::string_view::npos;) {
            start += 2;
            const std::size_t end = head.find("\r\n", start);
            if (end == std::string_view::npos)
                break;
            const std::string_view line = head.substr(start, end - start);
            const std::size_t colon = line.find(':');
            if (colon == name.size() && EqualNoCase(line.substr(0, colon), name)) {
                std::string_view value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ')
                    value.remove_prefix(1);
                return std::string(value);
            }
            start = end;
        }
        return missing;
    }
    std::size_t ContentLength() const {
        return std::strtoull(Header("Content-Length", "0").c_str(), nullptr, 10);
    }

    static bool EqualNoCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    }
};

// Writes all of `bytes`; false when the peer is gone.
inline bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A connection to 127.0.0.1:`port`, or -1.
inline int ConnectLoopback(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends `request` to 127.0.0.1:`port` and reads the answer until the server
// closes the connection.
inline std::string RawExchange(std::uint16_t port, std::string_view request) {
    const int fd = ConnectLoopback(port);
    if (fd < 0)
        return {};
    std::string answer;
    if (SendAll(fd, request)) {
        char buffer[65536];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return answer;
}

// A complete response that ends the connection: status ("200 OK"), the
// extra header lines (each ending in CRLF), a Content-Length and the body.
inline std::string Response(std::string_view status, std::string_view body,
                            std::string_view headers = "") {
    return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headers) +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           std::string(body);
}

class Connection {
public:
    Connection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
    ~Connection() {
        if (fd_ >= 0)
            close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Fd() const { return fd_; }
    bool Send(std::string_view bytes) const { return SendAll(fd_, bytes); }
    // Waits up to `timeout`; true when the server is being destroyed.
    bool WaitForStop(std::chrono::milliseconds timeout) const {
        pollfd stop{stopFd_, POLLIN, 0};
        return poll(&stop, 1, static_cast<int>(timeout.count())) > 0;
    }
    // Drops the connection with a reset instead of an orderly close.
    void Reset() {
        const linger hard{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        close(fd_);
        fd_ = -1;
    }

    // Reads once into `into`; false at the end of the stream, on an error
    // or when the server is being destroyed.
    bool ReadSome(std::string& into) const {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
            return false;
        char buffer[65536];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

private:
    int fd_;
    int stopFd_;
};

using Responder = std::function<void(Connection&, const ReceivedRequest&)>;

// Answers every request with the same bytes.
inline Responder Reply(std::string bytes) {
    return [bytes = std::move(bytes)](Connection& connection, const ReceivedRequest&) {
        connection.Send(bytes);
    };
}

class HttpTestServer {
public:
    explicit HttpTestServer(Responder responder) : responder_(std::move(responder)) {
        if (pipe(stop_) != 0)
            std::abort();
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listen_, 64) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpTestServer() {
        const char byte = 0;
        if (write(stop_[1], &byte, 1) != 1)
            std::abort();
        thread_.join();
        close(listen_);
        close(stop_[0]);
        close(stop_[1]);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t Port() const { return port_; }
    std::string Url(std::string_view pathAndQuery = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
    }
    std::vector<ReceivedRequest> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::size_t RequestCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_.size();
    }

private:
    void Serve() {
        for (;;) {
            pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
                return;
            const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            Connection connection(fd, stop_[0]);
            Handle(connection);
        }
    }

    void Handle(Connection& connection) {
        ReceivedRequest request;
        bool complete = false;
        while (connection.ReadSome(request.raw)) {
            if (!std::isupper(static_cast<unsigned char>(request.raw[0]))) {
                Record(request);
                connection.Send(Response("400 Bad Request", ""));
                return;
            }
            const std::size_t head = request.raw.find("\r\n\r\n");
            if (head != std::string::npos &&
                request.raw.size() >= head + 4 + request.ContentLength()) {
                complete = true;
                break;
            }
        }
        Record(request);
        if (complete)
            responder_(connection, request);
    }

    void Record(const ReceivedRequest& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }

    Responder responder_;
    int stop_[2] = {-1, -1};
    int listen_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::thread thread_;
};

class ForwardingProxy {
public:
    ForwardingProxy()
        : server_([](Connection& connection, const ReceivedRequest& request) {
              Forward(connection, request);
          }) {}

    std::uint16_t Port() const { return server_.Port(); }
    // What the proxy received from its clients.
    std::vector<ReceivedRequest> Requests() const { return server_.Requests(); }
    std::size_t RequestCount() const { return server_.RequestCount(); }

private:
    static void Forward(Connection& connection, const ReceivedRequest& request) {
        // "METHOD http://authority/path HTTP/1.1"
        const std::string line = request.RequestLine();
        const std::size_t targetStart = line.find(' ') + 1;
        const std::size_t targetEnd = line.rfind(' ');
        const std::string_view target =
            std::string_view(line).substr(targetStart, targetEnd - targetStart);
        constexpr std::string_view kScheme = "http://";
        if (!target.starts_with(kScheme)) {
            connection.Send(Response("400 Bad Request", "not a proxy request"));
            return;
        }
        const std::string_view rest = target.substr(kScheme.size());
        const std::size_t pathStart = std::min(rest.find('/'), rest.size());
        const std::string_view authority = rest.substr(0, pathStart);
        const std::string_view path = pathStart < rest.size() ? rest.substr(pathStart) : "/";
        const std::size_t colon = authority.rfind(':');
        const auto port = static_cast<std::uint16_t>(
            colon == std::string_view::npos
                ? 80
                : std::strtoul(std::string(authority.substr(colon + 1)).c_str(), nullptr, 10));

        std::string forwarded =
            line.substr(0, targetStart) + std::string(path) + line.substr(targetEnd) + "\r\n";
        const std::string_view head = request.Head();
        for (std::size_t start = head.find("\r\n") + 2; start < head.size();) {
            const std::size_t end = head.find("\r\n", start);
            const std::string_view headerLine = head.substr(start, end - start);
            if (!headerLine.empty() &&
                !ReceivedRequest::EqualNoCase(headerLine.substr(0, headerLine.find(':')),
                                              "Proxy-Connection"))
                forwarded.append(headerLine).append("\r\n");
            start = end + 2;
        }
        forwarded.append("\r\n").append(request.Body());
        const std::string answer = RawExchange(port, forwarded);
        if (answer.empty())
            connection.Send(Response("502 Bad Gateway", "no answer from upstream"));
        else
            connection.Send(answer);
    }

    HttpTestServer server_;
};

}  // namespace httptest
