#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/Networking/HttpRequests.h"
#include "engine/Files/Object/AsyncEvents.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/State/ScriptCallQueue.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Platform/MemoryManager.h"

namespace {

using worldtest::OBJ_ENEMY;
using worldtest::OBJ_ROCK;
using worldtest::OBJ_SLIME;

// What each handler saw: "<self id>:<number>", and the map async_load named then.
std::vector<std::string> g_fired;
std::vector<int32_t> g_maps;
std::vector<std::string> g_log;  // callbacks, in order
int32_t g_watchedBuffer = -1;    // whether it still exists is logged by every event

// The map's entries in its iteration order (buckets of the keys' hashes, not insertion).
std::string MapText(int32_t index) {
    const CDS_Map* map = DsMap_Get(index);
    if (!map) return "none";
    std::string text;
    for (const CDS_MapEntry* e = map->FindFirst(); e; e = map->Next(e)) {
        const char* value = ScriptValue_GetText(&e->value);
        text += std::string(text.empty() ? "" : " ") + ScriptValue_GetText(&e->key) + "=" +
                (value ? value : std::to_string(static_cast<int64_t>(e->value.real)));
    }
    return text;
}

}  // namespace

namespace tsl::game {

// One body for every asynchronous event: it records the event and its map.
TSL_EVENT(objRock, Other, 62) {
    g_fired.push_back(std::to_string(self.Instance()->id) + ":" + std::to_string(g_EventContext.eventSubtype));
    g_maps.push_back(g_AsyncLoadMap);
    g_log.push_back("event " + MapText(g_AsyncLoadMap));
    if (g_watchedBuffer >= 0) g_log.push_back(Buffer_Get(g_watchedBuffer) ? "buffer alive" : "buffer gone");
}

}  // namespace tsl::game

namespace {

// A request that records its callbacks; the result callback makes a map and returns `number`.
struct TestRequest : HTTP_REQ_CONTEXT {
    using HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT;
    int32_t number = EVENT_OTHER_ASYNC_HTTP;
    ~TestRequest() override { g_log.push_back("deleted " + std::to_string(id)); }
};

void OnStep(HTTP_REQ_CONTEXT* r) { g_log.push_back("step " + std::to_string(r->id)); }
int32_t OnResult(HTTP_REQ_CONTEXT* r, void* data, int32_t* asyncLoad) {
    const DsMapPair pairs[] = {{"id", static_cast<double>(r->id), nullptr}, {"result", 0, static_cast<const char*>(data)}};
    *asyncLoad = DsMap_CreateWithPairs(2, pairs);
    g_log.push_back("result " + std::to_string(r->id));
    return static_cast<TestRequest*>(r)->number;
}
void OnCleanup(HTTP_REQ_CONTEXT* r) { g_log.push_back("cleanup " + std::to_string(r->id)); }

// What the gamepad layer posts when a pad comes or goes.
void PostPadEvent(const char* type, int32_t pad) {
    const DsMapPair pairs[] = {{"event_type", 0.0, type}, {"pad_index", static_cast<double>(pad), nullptr}};
    Async_PostEvent(DsMap_CreateWithPairs(2, pairs), kSystemEvent);
}

// objEnemy handles the HTTP event (objSlime inherits it); objRock handles none.
class AsyncEvents : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        ASSERT_TRUE(codetest::LinkCode());
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        g_AsyncLoadMap = -1;
        g_watchedBuffer = -1;
        g_fired.clear();
        g_maps.clear();
        g_log.clear();
    }
    void TearDown() override {
        Http_FreeAll();
        ScriptCallQueue_Clear();
        DS_DestroyAll();
        g_AsyncLoadMap = -1;
        Object_FreeEventLists();
        World::TearDown();
        g_GameLink = nullptr;
    }
    static void Handle(int32_t object, int32_t number) {
        codetest::AttachAt("tsl_Object_objRock_Other_62", object, EVENT_OTHER, number);
    }
    static void BuildLists() {
        Object_LinkAndWiden();
        Object_BuildEventLists();
    }
    // Appended, so the list reads in the order the test made them.
    static TestRequest* Request(int32_t status, bool active = true, const char* url = nullptr) {
        auto* request = new TestRequest(url, 0, OnResult, OnCleanup, const_cast<char*>("body"), true);
        request->status = status;
        request->active = active;
        request->pollCallback = OnStep;
        return request;
    }
    static int32_t Listed() {
        int32_t n = 0;
        for (HTTP_REQ_CONTEXT* r = Http_RequestHead(); r; r = r->next) ++n;
        return n;
    }
};

TEST_F(AsyncEvents, FireAcceptsOnlyTheAsynchronousNumbers) {
    for (int32_t number = 58; number <= 77; ++number) Handle(OBJ_ROCK, number);
    BuildLists();
    Spawn(OBJ_ROCK, 100001);
    std::vector<std::string> expected;
    for (int32_t number = 58; number <= 77; ++number) {
        FireAsyncEvent(number);
        const bool accepted = (number >= 60 && number <= 64) || number == 66 || number == 67 || (number >= 69 && number <= 75);
        if (accepted) expected.push_back("100001:" + std::to_string(number));
    }
    EXPECT_EQ(g_fired, expected);
}

TEST_F(AsyncEvents, FireSkipsDestroyedAndNewerInstancesAndIgnoresARoomChange) {
    Handle(OBJ_ROCK, 70);
    BuildLists();
    Spawn(OBJ_ROCK, 100001);
    Spawn(OBJ_ROCK, 100002, 0, INSTANCE_FLAG_DESTROYED);
    Spawn(OBJ_ROCK, 100003)->creationSerial = g_CreationSerial + 1;
    g_NewRoomRequest = 2;  // asynchronous events are performed directly
    FireAsyncEvent(70);
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    EXPECT_EQ(g_fired, std::vector<std::string>{"100001:70"});
}

TEST_F(AsyncEvents, FinishedRequestRaisesHttpEventsThenItsMapGoes) {
    Handle(OBJ_ENEMY, EVENT_OTHER_ASYNC_HTTP);
    BuildLists();
    Spawn(OBJ_ENEMY, 100001);
    Spawn(OBJ_SLIME, 100002);
    Spawn(OBJ_ROCK, 100003);
    TestRequest* request = Request(HTTP_REQUEST_COMPLETE);
    const std::string id = std::to_string(request->id);

    HandleAsync();
    EXPECT_EQ(g_fired, (std::vector<std::string>{"100001:62", "100002:62"}));
    ASSERT_EQ(g_maps.size(), 2u);
    EXPECT_GE(g_maps[0], 0);
    EXPECT_EQ(g_maps[1], g_maps[0]);
    EXPECT_EQ(g_log, (std::vector<std::string>{"step " + id, "result " + id, "event id=" + id + " result=body",
                                               "event id=" + id + " result=body", "cleanup " + id, "deleted " + id}));
    EXPECT_EQ(g_AsyncLoadMap, -1);
    EXPECT_FALSE(DsMap_Exists(g_maps[0]));
    EXPECT_EQ(Listed(), 0);
}

// Posted maps (a pad coming and going) reach the system event in posting order, then go.
TEST_F(AsyncEvents, PostedMapsBecomeTheirEventsAtTheNextPhase) {
    Handle(OBJ_ROCK, kSystemEvent);
    BuildLists();
    Spawn(OBJ_ROCK, 100001);
    PostPadEvent("gamepad discovered", 2);
    PostPadEvent("gamepad lost", 2);
    const DsMapPair unused[] = {{"k", 1.0, nullptr}};
    Async_PostEvent(DsMap_CreateWithPairs(1, unused), 65);  // not an event: its map goes too
    EXPECT_TRUE(g_fired.empty());
    HandleAsync();
    EXPECT_EQ(g_fired, (std::vector<std::string>{"100001:75", "100001:75"}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"event pad_index=2 event_type=gamepad discovered",
                                               "event pad_index=2 event_type=gamepad lost"}));
    for (int32_t map : g_maps) EXPECT_FALSE(DsMap_Exists(map));
    EXPECT_FALSE(DsMap_Exists(2));
    EXPECT_EQ(g_AsyncLoadMap, -1);
}

TEST_F(AsyncEvents, MapsGoEvenWhenNothingHandlesTheEvent) {
    BuildLists();
    Spawn(OBJ_ROCK, 100001);
    // 59 is below the asynchronous events, 65 is not one FireAsyncEvent accepts.
    for (int32_t number : {62, 59, 65}) {
        Request(HTTP_REQUEST_COMPLETE)->number = number;
        HandleAsync();
        EXPECT_FALSE(DsMap_Exists(0)) << number;  // the header map and the event map both go
        EXPECT_FALSE(DsMap_Exists(1)) << number;
        EXPECT_EQ(g_AsyncLoadMap, -1);
    }
    EXPECT_TRUE(g_fired.empty());
    EXPECT_EQ(Listed(), 0);
}

TEST_F(AsyncEvents, DownloadInProgressGetsAProgressMapEveryStep) {
    Handle(OBJ_ROCK, EVENT_OTHER_ASYNC_HTTP);
    BuildLists();
    Spawn(OBJ_ROCK, 100001);
    TestRequest* running = Request(HTTP_REQUEST_IN_PROGRESS, true, "http://example.invalid/a");
    running->contentLength = 1000;
    running->bytesReceived = 250;
    Request(HTTP_REQUEST_IN_PROGRESS, false);  // not active: left alone
    TestRequest* silent = Request(HTTP_REQUEST_IN_PROGRESS);
    silent->eventCallback = nullptr;  // no event callback: no event
    const std::string id = std::to_string(running->id);
    const std::string progress =
        "event contentLength=1000 url=http://example.invalid/a id=" + id + " status=1 sizeDownloaded=250";

    for (int step = 0; step < 2; ++step) {
        g_log.clear();
        HandleAsync();
        EXPECT_EQ(g_log, (std::vector<std::string>{"step " + id, progress, "step " + std::to_string(silent->id)}));
        EXPECT_EQ(g_AsyncLoadMap, -1);
    }
    EXPECT_EQ(g_fired.size(), 2u);
    EXPECT_FALSE(DsMap_Exists(g_maps[0]));
    EXPECT_EQ(Listed(), 3);
}

// The walk starts over after a finished request; requests already handled this step are not
// handled twice.
TEST_F(AsyncEvents, EachRequestIsHandledOnceAStep) {
    BuildLists();
    TestRequest* running = Request(HTTP_REQUEST_IN_PROGRESS);
    TestRequest* done = Request(HTTP_REQUEST_COMPLETE);
    TestRequest* later = Request(HTTP_REQUEST_IN_PROGRESS);
    const std::string a = std::to_string(running->id), b = std::to_string(done->id), c = std::to_string(later->id);
    HandleAsync();
    EXPECT_EQ(g_log, (std::vector<std::string>{"step " + a, "step " + b, "result " + b, "cleanup " + b, "deleted " + b,
                                               "step " + c}));
    EXPECT_EQ(Listed(), 2);
}

TEST_F(AsyncEvents, FinishedWorkersAreCollectedIntoCompleteRequests) {
    BuildLists();
    TestRequest* request = Request(HTTP_REQUEST_IN_PROGRESS);
    request->eventCallback = nullptr;
    const std::string id = std::to_string(request->id);
    std::thread worker([request] { request->workerFinished = true; });
    worker.join();
    HandleAsync();
    EXPECT_EQ(Listed(), 0);
    EXPECT_EQ(g_log.back(), "deleted " + id);
}

TEST_F(AsyncEvents, QueuedCallsRunFirst) {
    Handle(OBJ_ROCK, EVENT_OTHER_ASYNC_HTTP);
    BuildLists();
    Spawn(OBJ_ROCK, 100001);
    Request(HTTP_REQUEST_COMPLETE);
    static const auto call = [](void* data) { g_log.push_back(static_cast<const char*>(data)); };
    std::thread poster([] { ScriptCallQueue_Post(call, const_cast<char*>("queued")); });
    poster.join();
    HandleAsync();
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "queued");
    g_log.clear();
    HandleAsync();  // each call runs once
    EXPECT_TRUE(g_log.empty());
}

// Requests made at the head come newest first, posted events after them in posting order;
// ids come from one counter for every kind; a posted buffer outlives its event's handlers.
TEST_F(AsyncEvents, DeliveryOrderIdsAndPostedBuffers) {
    Handle(OBJ_ROCK, EVENT_OTHER_ASYNC_HTTP);
    Handle(OBJ_ROCK, kSystemEvent);
    BuildLists();
    Spawn(OBJ_ROCK, 100001);
    const DsMapPair first[] = {{"n", 1.0, nullptr}};
    const int32_t firstId = Async_PostEvent(DsMap_CreateWithPairs(1, first), kSystemEvent)->id;
    auto* older = new TestRequest(nullptr, 0, OnResult, OnCleanup, const_cast<char*>("older"), false);
    auto* newer = new TestRequest(nullptr, 0, OnResult, OnCleanup, const_cast<char*>("newer"), false);
    older->status = newer->status = HTTP_REQUEST_COMPLETE;
    g_watchedBuffer = Buffer_Create(4, BUFFER_FIXED, 1);
    const DsMapPair second[] = {{"n", 2.0, nullptr}};
    Async_PostEventWithBuffer(DsMap_CreateWithPairs(1, second), g_watchedBuffer, kSystemEvent);
    EXPECT_EQ(older->id, firstId + 1);
    EXPECT_EQ(newer->id, firstId + 2);
    EXPECT_EQ(Http_NextRequestId(), firstId + 4);
    auto* removed = new TestRequest(nullptr, 8, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(removed->dataCapacity, 8);
    EXPECT_EQ(removed->data[7], 0xFF);
    Async_RemoveRequest(removed);  // never delivered
    EXPECT_EQ(g_log, std::vector<std::string>{"deleted " + std::to_string(firstId + 4)});
    g_log.clear();

    HandleAsync();
    const std::string a = std::to_string(firstId + 1), b = std::to_string(firstId + 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"result " + b, "event id=" + b + " result=newer", "buffer alive",
                                               "cleanup " + b, "deleted " + b, "result " + a,
                                               "event id=" + a + " result=older", "buffer alive", "cleanup " + a,
                                               "deleted " + a, "event n=1", "buffer alive", "event n=2",
                                               "buffer alive"}));
    EXPECT_EQ(Buffer_Get(g_watchedBuffer), nullptr);
    EXPECT_EQ(Listed(), 0);
}

}  // namespace
