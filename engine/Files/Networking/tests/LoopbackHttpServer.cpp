#include "engine/Files/Networking/tests/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

int ListenOnLoopback(int* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("loopback server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("loopback server: cannot listen");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

bool SendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads until the buffer holds at least `size` bytes; false when the peer went away.
bool ReadUntil(int fd, std::string& buffer, size_t size) {
    char chunk[16384];
    while (buffer.size() < size) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

std::string LoopbackRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return "";
}

CLoopbackHttpServer::CLoopbackHttpServer() {
    m_listener = ListenOnLoopback(&m_port);
    m_acceptor = std::thread(&CLoopbackHttpServer::AcceptLoop, this);
}

CLoopbackHttpServer::~CLoopbackHttpServer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (int fd : m_connections) shutdown(fd, SHUT_RDWR);
    }
    m_stopped.notify_all();
    shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    for (std::thread& thread : m_threads) thread.join();
    for (int fd : m_connections) close(fd);
    close(m_listener);
}

std::string CLoopbackHttpServer::Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + target;
}

void CLoopbackHttpServer::Serve(const std::string& path, LoopbackResponse response) {
    std::lock_guard lock(m_mutex);
    m_responses[path] = std::move(response);
}

std::vector<LoopbackRequest> CLoopbackHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int CLoopbackHttpServer::ClosedPort() {
    int port = 0;
    close(ListenOnLoopback(&port));
    return port;
}

void CLoopbackHttpServer::AcceptLoop() {
    for (;;) {
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;  // shut down
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            close(fd);
            return;
        }
        m_connections.push_back(fd);
        m_threads.emplace_back(&CLoopbackHttpServer::ServeConnection, this, fd);
    }
}

bool CLoopbackHttpServer::Wait(int milliseconds) {
    std::unique_lock lock(m_mutex);
    return !m_stopped.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stopping.load(); });
}

void CLoopbackHttpServer::ServeConnection(int fd) {
    std::string buffer;
    for (;;) {
        size_t headerEnd;
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadUntil(fd, buffer, buffer.size() + 1)) return;  // the socket stays listed and closes at the end
        }
        LoopbackRequest request;
        const std::string head = buffer.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space = requestLine.find(' ');
        request.method = requestLine.substr(0, space);
        request.target = requestLine.substr(space + 1, requestLine.rfind(' ') - space - 1);
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
            request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
        const size_t length = static_cast<size_t>(std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10));
        if (!ReadUntil(fd, buffer, headerEnd + 4 + length)) return;
        request.body = buffer.substr(headerEnd + 4, length);
        buffer.erase(0, headerEnd + 4 + length);

        LoopbackResponse response{.status = 404, .body = "not found"};
        {
            std::lock_guard lock(m_mutex);
            const std::string path = request.target.substr(0, request.target.find('?'));
            if (auto found = m_responses.find(path); found != m_responses.end()) response = found->second;
            m_requests.push_back(std::move(request));
        }
        if (response.delayMs > 0 && !Wait(response.delayMs)) return;
        if (response.hangUp) break;
        std::string reply = "HTTP/1.1 " + std::to_string(response.status) + (response.status == 200 ? " OK" : " Status") + "\r\n";
        if (!response.noLength) reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        if (response.noLength) reply += "Connection: close\r\n";
        reply += response.headers + "\r\n" + response.body;
        const size_t split = response.pauseAfter < 0 ? reply.size() : reply.size() - response.body.size() + response.pauseAfter;
        if (!SendAll(fd, reply.substr(0, split))) break;
        if (split < reply.size() && (!Wait(response.pauseMs) || !SendAll(fd, reply.substr(split)))) break;
        if (response.noLength) break;
    }
    shutdown(fd, SHUT_RDWR);
}
