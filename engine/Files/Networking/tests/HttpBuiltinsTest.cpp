#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Files/Networking/HttpBuiltins.h"
#include "engine/Files/Networking/tests/HttpTestSupport.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/DataStructures/DsValue.h"

namespace {

std::map<int32_t, HttpEventCallback> g_completions;  // by request id
std::map<int32_t, std::string> g_maps;               // the event map each request delivered

// "key=value" in key order; the response-header map shows as "map" while it exists.
std::string MapText(int32_t index) {
    const CDS_Map* map = DsMap_Get(index);
    if (!map) return "none";
    std::map<std::string, std::string> entries;
    for (const CDS_MapEntry* e = map->FindFirst(); e; e = map->Next(e)) {
        const char* text = ScriptValue_GetText(&e->value);
        std::string value = text ? text : valuetest::ShowReal(e->value.real);
        if (!std::strcmp(ScriptValue_GetText(&e->key), "response_headers")) value = DsMap_Get(static_cast<int32_t>(e->value.real)) ? "map" : "none";
        entries[ScriptValue_GetText(&e->key)] = value;
    }
    std::string out;
    for (const auto& [key, value] : entries) out += (out.empty() ? "" : " ") + key + "=" + value;
    return out;
}

int32_t RecordMap(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad) {
    const int32_t number = g_completions.at(request->id)(request, userData, asyncLoad);
    g_maps[request->id] = std::to_string(number) + ": " + MapText(*asyncLoad);
    return number;
}

class HttpBuiltinsTest : public HttpTest {
protected:
    void SetUp() override {
        HttpTest::SetUp();
        Builtin_Shutdown();
        HttpBuiltins_Register();
        g_completions.clear();
        g_maps.clear();
    }
    void TearDown() override {
        HttpTest::TearDown();
        Buffer_DeleteAll();
        Builtin_Shutdown();
    }

    // Calls the built-in with arguments in value notation (ValueTestSupport.h); the result shown
    // the same way.
    static std::string Call(const char* name, const std::vector<std::string>& args) {
        int32_t id = -1;
        EXPECT_TRUE(Code_FindFunction(name, &id)) << name;
        std::vector<ScriptValue> values(args.size());
        std::vector<ScriptValue*> pointers;
        for (size_t i = 0; i < args.size(); ++i) {
            valuetest::Make(&values[i], args[i]);
            pointers.push_back(&values[i]);
        }
        valuetest::Var result;
        Builtin_CallByIndex(nullptr, nullptr, &result.v, static_cast<int32_t>(args.size()), id, pointers.data());
        for (ScriptValue& v : values) ScriptValue_Free(&v);
        const std::string shown = valuetest::Show(&result.v);
        if (shown.rfind("n:", 0) == 0 && shown != "n:-1") Watch(static_cast<int32_t>(result.v.real));
        return shown;
    }
    // Records the map the request's completion makes, as the event will see it.
    static void Watch(int32_t id) {
        HTTP_REQ_CONTEXT* request = FindRequest(id);
        ASSERT_NE(request, nullptr);
        g_completions[id] = request->eventCallback;
        request->eventCallback = RecordMap;
    }
    static void DrainAll(size_t count) {
        DrainUntil([count] { return g_maps.size() >= count; });
    }
    std::string Url(const char* path) { return "s:" + server.Url(path); }
    static std::string Number(int32_t n) { return "n:" + std::to_string(n); }
};

TEST_F(HttpBuiltinsTest, OnlyHttpAddressesStartARequest) {
    const int32_t next = Http_NextRequestId();
    for (const char* url : {"s:ftp://127.0.0.1/", "s:HTTP://127.0.0.1/", "s:httpx://a", "s:", "s0"}) {
        EXPECT_EQ(Call("http_get", {url}), "n:-1") << url;
        EXPECT_EQ(Call("http_post_string", {url, "s:x"}), "n:-1") << url;
        EXPECT_EQ(Call("http_request", {url, "s:GET", "n:-1", "s:"}), "n:-1") << url;
        EXPECT_EQ(Call("http_get_file", {url, "s:f.txt"}), "n:-1") << url;
    }
    EXPECT_EQ(Http_NextRequestId(), next);
    EXPECT_EQ(Http_RequestHead(), nullptr);
    EXPECT_EQ(Call("http_get_request_crossorigin", {}), "s:");
    EXPECT_EQ(Call("http_set_request_crossorigin", {"s:use-credentials"}), "u");
}

TEST_F(HttpBuiltinsTest, TextRequestsGiveTheirIdsAndMaps) {
    server.Serve("/page", {.body = "page text"});
    server.Serve("/gone", {.status = 404, .body = "not here"});
    const int32_t first = Http_NextRequestId();
    EXPECT_EQ(Call("http_get", {Url("/page")}), Number(first));
    EXPECT_EQ(Call("http_get", {Url("/gone")}), Number(first + 1));
    EXPECT_EQ(Call("http_post_string", {Url("/page"), "s:k=v"}), Number(first + 2));
    EXPECT_EQ(Call("http_get", {"s:http://127.0.0.1:" + std::to_string(CLoopbackHttpServer::ClosedPort()) + "/"}),
              Number(first + 3));
    DrainAll(4);
    const std::string url = server.Url("");
    EXPECT_EQ(g_maps[first], "62: http_status=200 id=" + std::to_string(first) +
                                 " response_headers=map result=page text status=0 url=" + url + "/page");
    EXPECT_EQ(g_maps[first + 1], "62: http_status=404 id=" + std::to_string(first + 1) +
                                     " response_headers=map result=not here status=0 url=" + url + "/gone");
    EXPECT_NE(g_maps[first + 2].find("result=page text status=0"), std::string::npos);
    EXPECT_NE(g_maps[first + 3].find("http_status=200 id=" + std::to_string(first + 3) + " response_headers=map result= status=-1"),
              std::string::npos)
        << g_maps[first + 3];
    EXPECT_NE(s_console.find("HttpError:HttpSendRequest: "), std::string::npos);
    for (const LoopbackRequest& r : server.Requests()) EXPECT_EQ(r.body, r.method == "POST" ? "k=v" : "") << r.method;
}

TEST_F(HttpBuiltinsTest, RequestBodiesAndHeaderMaps) {
    server.Serve("/in", {.body = "ok"});
    const int32_t headers = DsMap_CreateWithPairs(0, nullptr);
    {
        DsMutexGuard lock;
        DsMap_AddReal(headers, "Content-Length", 4);
        DsMap_AddString(headers, "X-Name", "value");
    }
    const int32_t buffer = Buffer_Create(16, BUFFER_GROW, 1);
    Buffer_WriteBlock(buffer, "0123456789", 10);
    const int32_t id = Http_NextRequestId();
    Call("http_request", {Url("/in"), "s:PUT", Number(headers), Number(buffer)});
    Call("http_request", {Url("/in"), "s:PATCH", Number(headers), "s:hello"});
    Call("http_request", {Url("/in"), "s:POST", "n:-1", "s:whole text"});
    DrainAll(3);
    const std::vector<LoopbackRequest> sent = server.Requests();
    ASSERT_EQ(sent.size(), 3u);
    std::map<std::string, LoopbackRequest> byMethod;
    for (const LoopbackRequest& r : sent) byMethod[r.method] = r;
    // The header never announces more than is sent, whatever the map says.
    EXPECT_EQ(byMethod["PUT"].body, "0123");
    EXPECT_EQ(byMethod["PUT"].Header("Content-Length"), "4");
    EXPECT_EQ(byMethod["PUT"].Header("X-Name"), "value");
    EXPECT_EQ(byMethod["PATCH"].body, "hell");
    EXPECT_EQ(byMethod["POST"].body, "whole text");
    EXPECT_NE(g_maps[id].find("result=ok status=0"), std::string::npos) << g_maps[id];
}

TEST_F(HttpBuiltinsTest, AnEmptyBufferReceivesTheResponse) {
    server.Serve("/bytes", {.body = std::string("ab\0cd", 5)});
    const int32_t buffer = Buffer_Create(2, BUFFER_GROW, 1);
    Buffer_Get(buffer)->position = 1;
    const int32_t id = Http_NextRequestId();
    Call("http_request", {Url("/bytes"), "s:GET", "n:-1", Number(buffer)});
    EXPECT_EQ(Buffer_Get(buffer)->inUseCount, 1);  // buffer_delete refuses meanwhile
    DrainAll(1);
    EXPECT_EQ(g_maps[id], "62: contentLength=5 http_status=200 id=" + std::to_string(id) +
                              " response_headers=map result=6 sizeDownloaded=5 status=0 url=" + server.Url("/bytes"));
    IBuffer* received = Buffer_Get(buffer);
    EXPECT_EQ(received->inUseCount, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(received->data) + 1, 5), std::string("ab\0cd", 5));
}

TEST_F(HttpBuiltinsTest, DownloadsGoToTheSaveAreaOnly) {
    server.Serve("/file", {.body = "file body"});
    const int32_t id = Http_NextRequestId();
    EXPECT_EQ(Call("http_get_file", {Url("/file"), "s:downloads/new/page.txt"}), Number(id));
    struct stat info{};
    EXPECT_EQ(stat((s_save + "downloads/new").c_str(), &info), 0);  // made before the transfer
    DrainAll(1);
    EXPECT_EQ(Get(s_save + "downloads/new/page.txt"), "file body");
    EXPECT_NE(g_maps[id].find("result=" + s_save + "downloads/new/page.txt status=0"), std::string::npos) << g_maps[id];

    for (const char* name : {"s:../outside.txt", "s:/tmp/outside.txt"}) {
        EXPECT_EQ(Call("http_get_file", {Url("/file"), name}), "n:-1") << name;
    }
    EXPECT_EQ(Http_RequestHead(), nullptr);
}

TEST_F(HttpBuiltinsTest, HeaderTextHasALinePerEntry) {
    struct Case {
        double mapLength;   // the map's Content-Length entry
        int64_t sending;    // the body's size, -1 when none is sent
        const char* text;
        int64_t sent;
    };
    const Case cases[] = {
        {4, 10, "Content-Length: 4\r\n", 4},
        {40, 10, "Content-Length: 10\r\n", 10},
        {-5, 10, "Content-Length: 0\r\n", 0},
        {4, -1, "Content-Length: 4\r\n", -1},
    };
    for (const Case& c : cases) {
        const int32_t map = DsMap_CreateWithPairs(0, nullptr);
        {
            DsMutexGuard lock;
            DsMap_AddReal(map, "Content-Length", c.mapLength);
        }
        int64_t length = c.sending;
        EXPECT_EQ(DsMap_ToHeaderText(map, &length), c.text) << c.mapLength;
        EXPECT_EQ(length, c.sent) << c.mapLength;
        DsTable_Destroy(DS_KIND_MAP, map);
    }
    const DsMapPair pairs[] = {{"Accept", 0, "text/plain"}, {"X-Count", 3, nullptr}};
    const int32_t map = DsMap_CreateWithPairs(2, pairs);
    const std::string text = DsMap_ToHeaderText(map, nullptr);
    EXPECT_EQ(text.size(), std::string("Accept: text/plain\r\nX-Count: 3\r\n").size());
    EXPECT_NE(text.find("Accept: text/plain\r\n"), std::string::npos);
    EXPECT_NE(text.find("X-Count: 3\r\n"), std::string::npos);
    DsTable_Destroy(DS_KIND_MAP, map);
    EXPECT_EQ(DsMap_ToHeaderText(12345, nullptr), "");
}

}  // namespace
