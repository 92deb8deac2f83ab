// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the HTTP tests and benchmark:
// canned responses by path, a record of every request it was sent. A path without a response
// answers 404.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct LoopbackResponse {
    int status = 200;
    std::string body{};
    std::string headers{};  // extra "Name: value" CR LF lines
    int delayMs = 0;       // waits before answering (cut short when the server stops)
    bool hangUp = false;   // closes the connection without an answer
    bool noLength = false; // no Content-Length of its own: the body ends with the connection
    // Sends the headers and this many bytes of the body, then waits pauseMs (cut short when
    // the server stops) before the rest; -1 sends it all at once.
    int pauseAfter = -1;
    int pauseMs = 0;
};

struct LoopbackRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body{};
    // The first value of the header (names compared without case), or "" when absent.
    std::string Header(const std::string& name) const;
};

class CLoopbackHttpServer {
public:
    CLoopbackHttpServer();
    ~CLoopbackHttpServer();
    CLoopbackHttpServer(const CLoopbackHttpServer&) = delete;
    CLoopbackHttpServer& operator=(const CLoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& target) const;
    void Serve(const std::string& path, LoopbackResponse response);
    std::vector<LoopbackRequest> Requests() const;

    // A loopback port that nothing listens on.
    static int ClosedPort();

private:
    void AcceptLoop();
    void ServeConnection(int socket);
    bool Wait(int milliseconds);  // false when the server is stopping

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::map<std::string, LoopbackResponse> m_responses;
    std::vector<LoopbackRequest> m_requests;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
