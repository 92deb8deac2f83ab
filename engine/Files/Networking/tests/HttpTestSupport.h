// What the HTTP tests share: the sandbox, a loopback server of the test's own, the client
// held to loopback, the debug console captured, and the drain run until requests arrive.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/Files/Base/tests/SandboxFixture.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Networking/HttpClient.h"
#include "engine/Files/Networking/HttpRequests.h"
#include "engine/Files/Networking/tests/LoopbackHttpServer.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Option/Options.h"
#include "engine/Platform/Mutex.h"

class HttpTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        Http_SetLoopbackOnly(true);
        settings_ = g_EngineSettings;
        g_EngineSettings.httpTimeoutMs = 10000;
        s_console.clear();
        Console_SetStdoutSink([](const char* text, size_t length) { s_console.append(text, length); });
    }
    void TearDown() override {
        Http_FreeAll();
        Console_SetStdoutSink(nullptr);
        g_EngineSettings = settings_;
        SandboxTest::TearDown();
    }

    // Runs asynchronous phases until done() holds; a safety limit, not a timed check.
    template <typename Done>
    static void DrainUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            HandleAsync();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "requests still pending";
    }

    // The listed request with the id, or null.
    static HTTP_REQ_CONTEXT* FindRequest(int32_t id) {
        MutexGuard lock(Http_Mutex());
        for (HTTP_REQ_CONTEXT* request = Http_RequestHead(); request; request = request->next) {
            if (request->id == id) return request;
        }
        return nullptr;
    }

    CLoopbackHttpServer server;
    static inline std::string s_console;

private:
    EngineSettings settings_{};
};
