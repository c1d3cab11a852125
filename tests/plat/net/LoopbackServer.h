#pragma once
// Servers on 127.0.0.1 for the URL tests, each on an ephemeral port.
// LoopbackServer: plain HTTP on a thread that takes one connection at a time, reads one request (head
// and a Content-Length body), records it and writes what the responder gives, then closes; an empty
// answer keeps the connection open and silent until the server stops.
// TlsServer: `openssl s_server` with a fresh self-signed certificate naming 127.0.0.1 (so only its signer
// is wrong), for one connection.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../utils/TempDir.h"

extern char** environ;

namespace plat::testing_ {

struct HttpRequestSeen {
    std::string line;  // "GET /p?a=1 HTTP/1.1"
    std::string head;  // the header lines, each ending in "\r\n"
    std::string body;
};

// A whole answer with Content-Length and "Connection: close".
inline std::string httpAnswer(int status, const std::string& body, const std::string& extraHeaders = "") {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// A TCP socket on 127.0.0.1 with an ephemeral port; listening or not.
inline int loopbackSocket(int& port, bool listening) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (listening) listen(fd, 16);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    return fd;
}

class LoopbackServer {
public:
    using Responder = std::function<std::string(const HttpRequestSeen&)>;

    explicit LoopbackServer(Responder respond) : respond_(std::move(respond)) {
        listen_ = loopbackSocket(port, true);
        if (pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        if (write(stop_[1], "x", 1) < 0) {}
        thread_.join();
        close(listen_);
        close(stop_[0]);
        close(stop_[1]);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    std::vector<HttpRequestSeen> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

    int port = 0;

private:
    // Waits for fd to be readable; false once the server is stopping.
    bool wait(int fd) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        while (poll(p, 2, -1) < 0) {}
        return !(p[1].revents & POLLIN);
    }
    void serve() {
        while (wait(listen_)) {
            int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            handle(c);
            close(c);
        }
    }
    void handle(int c) {
        std::string data;
        char buf[4096];
        size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            if (!wait(c)) return;
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) return;
            data.append(buf, static_cast<size_t>(n));
        }
        HttpRequestSeen r;
        size_t lineEnd = data.find("\r\n");
        r.line = data.substr(0, lineEnd);
        r.head = data.substr(lineEnd + 2, end + 2 - (lineEnd + 2));
        std::string lower = r.head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        size_t length = 0, at = lower.find("content-length: ");
        if (at != std::string::npos) length = std::stoul(lower.substr(at + 16));
        r.body = data.substr(end + 4);
        while (r.body.size() < length) {
            if (!wait(c)) return;
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) return;
            r.body.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(r);
        }
        std::string answer = respond_(r);
        if (answer.empty()) {
            wait(stop_[0]);  // silent until the server stops
            return;
        }
        for (size_t sent = 0; sent < answer.size();) {
            ssize_t n = send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    Responder respond_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::vector<HttpRequestSeen> seen_;
    std::thread thread_;
};

class TlsServer {
public:
    TlsServer() {
        std::string cert = (dir_.path / "cert.pem").string(), key = (dir_.path / "key.pem").string();
        std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                           "-subj /CN=localhost -addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<std::string> args = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert,
                                         "-key", key, "-naccept", "1", "-www"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // It names its port on a line "ACCEPT 127.0.0.1:<port>".
        FILE* f = fdopen(out[0], "r");
        char line[256];
        while (pid_ > 0 && std::fgets(line, sizeof line, f)) {
            std::string s(line);
            if (s.rfind("ACCEPT ", 0) == 0) {
                port = std::stoi(s.substr(s.rfind(':') + 1));
                break;
            }
        }
        reader_ = f;
    }
    ~TlsServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_) std::fclose(reader_);
    }
    int port = 0;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    FILE* reader_ = nullptr;
};

}  // namespace plat::testing_
