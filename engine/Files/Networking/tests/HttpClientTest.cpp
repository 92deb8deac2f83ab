#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Networking/HttpClient.h"
#include "engine/Files/Networking/tests/HttpTestSupport.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/DataStructures/DsValue.h"

namespace {

// What the caller's event callback saw of a finished request.
struct Delivery {
    int32_t id;
    int32_t httpStatus;
    std::string body;
    std::map<std::string, std::string> headers;
};
std::vector<Delivery> g_deliveries;

int32_t Record(HTTP_REQ_CONTEXT* request, void*, int32_t*) {
    Delivery delivery{request->id, request->httpStatus,
                      std::string(reinterpret_cast<const char*>(request->data), request->data ? request->bytesReceived : 0), {}};
    if (const CDS_Map* map = DsMap_Get(request->headerMap)) {
        for (const CDS_MapEntry* e = map->FindFirst(); e; e = map->Next(e)) {
            delivery.headers[ScriptValue_GetText(&e->key)] = ScriptValue_GetText(&e->value);
        }
    }
    g_deliveries.push_back(std::move(delivery));
    return 0;  // no event: nothing else to run
}

class HttpClientTest : public HttpTest {
protected:
    void SetUp() override {
        HttpTest::SetUp();
        g_deliveries.clear();
        Http_SetUsed();
    }
    static void DrainAll(size_t count) {
        DrainUntil([count] { return g_deliveries.size() >= count; });
    }
};

TEST_F(HttpClientTest, AnswersReachTheCallerWithStatusHeadersAndBody) {
    struct Case {
        const char* path;
        LoopbackResponse response;
        int32_t httpStatus;
        const char* body;
        const char* tag;  // the X-Tag response header
    };
    const Case cases[] = {
        {"/hello", {.body = "hello world", .headers = "X-Tag: a\r\n"}, 200, "hello world", "a"},
        {"/missing", {.status = 404, .body = "no such page", .headers = "X-Tag: b\r\n"}, 404, "no such page", "b"},
        {"/empty", {.status = 204}, 204, "", ""},
        {"/to-close", {.body = "until the end", .noLength = true}, 200, "until the end", ""},
    };
    for (const Case& c : cases) {
        server.Serve(c.path, c.response);
        g_deliveries.clear();
        const int32_t id = Http_NextRequestId();
        EXPECT_TRUE(Http_Get(server.Url(c.path).c_str(), Record, nullptr, nullptr));
        DrainAll(1);
        ASSERT_EQ(g_deliveries.size(), 1u) << c.path;
        EXPECT_EQ(g_deliveries[0].id, id) << c.path;
        EXPECT_EQ(g_deliveries[0].httpStatus, c.httpStatus) << c.path;
        EXPECT_EQ(g_deliveries[0].body, c.body) << c.path;
        EXPECT_EQ(g_deliveries[0].headers["X-Tag"], c.tag) << c.path;
    }
    const LoopbackRequest first = server.Requests().at(0);
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.target, "/hello");
    EXPECT_EQ(first.Header("User-Agent"), "Tessary HTTP");
    EXPECT_EQ(s_console, "");
}

TEST_F(HttpClientTest, TheFirstOfTwoHeadersOfOneNameIsKept) {
    server.Serve("/twice", {.body = "x", .headers = "X-Twice: first\r\nX-Twice: second\r\n"});
    Http_Get(server.Url("/twice").c_str(), Record, nullptr, nullptr);
    DrainAll(1);
    EXPECT_EQ(g_deliveries.at(0).headers["X-Twice"], "first");
}

TEST_F(HttpClientTest, PostsAndRequestsSendTheirMethodHeadersAndBody) {
    server.Serve("/in", {.status = 201, .body = "taken"});
    Http_Post(server.Url("/in").c_str(), "a=1&b=2", Record, nullptr, nullptr);
    const char bytes[] = {'x', '\0', 'y', 'z'};
    Http_Request(server.Url("/in?q=1").c_str(), "PUT", "X-One: 1\r\nX-Two: 2\r\n", bytes, Record, nullptr, nullptr, 3);
    Http_Request(server.Url("/in").c_str(), "DELETE", "", nullptr, Record, nullptr, nullptr, -1);
    DrainAll(3);
    for (const Delivery& d : g_deliveries) EXPECT_EQ(d.httpStatus, 201);

    std::map<std::string, LoopbackRequest> byMethod;
    for (const LoopbackRequest& r : server.Requests()) byMethod[r.method] = r;
    ASSERT_EQ(byMethod.size(), 3u);
    EXPECT_EQ(byMethod["POST"].body, "a=1&b=2");
    EXPECT_EQ(byMethod["POST"].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(byMethod["PUT"].target, "/in?q=1");
    EXPECT_EQ(byMethod["PUT"].body, std::string("x\0y", 3));
    EXPECT_EQ(byMethod["PUT"].Header("X-One"), "1");
    EXPECT_EQ(byMethod["PUT"].Header("X-Two"), "2");
    EXPECT_EQ(byMethod["DELETE"].body, "");
}

TEST_F(HttpClientTest, FailuresAreDeliveredWithTheirErrorLogged) {
    struct Case {
        const char* name;
        std::string url;
        int32_t httpStatus;
        const char* logged;
    };
    g_EngineSettings.httpTimeoutMs = 300;
    g_EngineSettings.httpMaxBodyBytes = 1000;
    server.Serve("/slow", {.body = "late", .delayMs = 5000});
    server.Serve("/hang-up", {.hangUp = true});
    server.Serve("/large", {.body = std::string(5000, 'b')});
    server.Serve("/large-unannounced", {.body = std::string(5000, 'b'), .noLength = true});
    // Above 2 GiB: read in 64 bits and refused before anything is kept.
    server.Serve("/huge", {.body = "abc", .headers = "Content-Length: 3221225472\r\n", .noLength = true});
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(CLoopbackHttpServer::ClosedPort()) + "/", 200,
         "HttpError:HttpSendRequest: "},
        {"timeout", server.Url("/slow"), 200, "HttpError:HttpSendRequest: no data for 300 ms"},
        {"hang up", server.Url("/hang-up"), 200, "HttpError:HttpSendRequest: "},
        {"large", server.Url("/large"), 200, "announces 5000 bytes, more than the limit of 1000"},
        {"large unannounced", server.Url("/large-unannounced"), 200,
         "HttpError:InternetReadFile: the response body is larger than the limit of 1000 bytes"},
        {"huge", server.Url("/huge"), 200, "announces 3221225472 bytes"},
        {"not loopback", "http://192.0.2.1/", 200, "HttpError:InternetConnect: only loopback hosts may be reached"},
        {"not loopback by name", "http://example.invalid/", 200, "only loopback hosts"},
        {"not an address", "http://[::1/", 200, "HttpError:InternetCrackUrl: "},
    };
    for (const Case& c : cases) {
        g_deliveries.clear();
        s_console.clear();
        Http_Get(c.url.c_str(), Record, nullptr, nullptr);
        DrainAll(1);
        ASSERT_EQ(g_deliveries.size(), 1u) << c.name;
        EXPECT_EQ(g_deliveries[0].httpStatus, c.httpStatus) << c.name;
        EXPECT_EQ(g_deliveries[0].body, "") << c.name;
        EXPECT_NE(s_console.find(c.logged), std::string::npos) << c.name << ": " << s_console;
    }
}

TEST_F(HttpClientTest, ANinthRequestWaitsForAWorker) {
    server.Serve("/wait", {.body = "done", .delayMs = 300});
    std::vector<int32_t> ids;
    for (int i = 0; i < 9; ++i) {
        ids.push_back(Http_NextRequestId());
        EXPECT_EQ(Http_Get(server.Url("/wait").c_str(), Record, nullptr, nullptr), i < kHttpMaxWorkers) << i;
    }
    EXPECT_EQ(Http_WorkerCount(), kHttpMaxWorkers);
    ASSERT_NE(FindRequest(ids[8]), nullptr);
    EXPECT_EQ(FindRequest(ids[8])->status, HTTP_REQUEST_WAIT_GET);
    DrainAll(9);
    std::vector<int32_t> delivered;
    for (const Delivery& d : g_deliveries) {
        delivered.push_back(d.id);
        EXPECT_EQ(d.body, "done");
    }
    std::sort(delivered.begin(), delivered.end());
    EXPECT_EQ(delivered, ids);
    EXPECT_EQ(g_deliveries.back().id, ids[8]);
}

TEST_F(HttpClientTest, ARequestShowsItsProgressWhileTheBodyArrives) {
    server.Serve("/halves", {.body = "0123456789", .pauseAfter = 4, .pauseMs = 60000});
    const int32_t id = Http_NextRequestId();
    Http_Get(server.Url("/halves").c_str(), Record, nullptr, nullptr);
    HTTP_REQ_CONTEXT* request = FindRequest(id);
    ASSERT_NE(request, nullptr);
    DrainUntil([request] { return request->bytesReceived == 4; });
    EXPECT_EQ(request->status, HTTP_REQUEST_IN_PROGRESS);
    EXPECT_EQ(request->contentLength, 10);
    EXPECT_TRUE(g_deliveries.empty());
}

// The drain runs script handlers holding "HttpMutex" and "DsMutex": a worker must finish
// without either, headers and all.
TEST_F(HttpClientTest, WorkersNeedNoLockThatHandlersHold) {
    server.Serve("/headers", {.body = "x", .headers = "X-One: 1\r\n"});
    MutexGuard httpLock(Http_Mutex());
    DsMutexGuard dsLock;
    Http_Get(server.Url("/headers").c_str(), Record, nullptr, nullptr);
    DrainAll(1);
    EXPECT_EQ(g_deliveries.at(0).headers["X-One"], "1");
}

TEST_F(HttpClientTest, StoppingFreesRequestsWhoseWorkersStillRun) {
    server.Serve("/slow", {.body = "late", .delayMs = 5000});
    Http_Get(server.Url("/slow").c_str(), Record, nullptr, nullptr);
    Http_FreeAll();
    EXPECT_EQ(Http_WorkerCount(), 0);
    EXPECT_EQ(Http_RequestHead(), nullptr);
    EXPECT_TRUE(g_deliveries.empty());
}

}  // namespace
