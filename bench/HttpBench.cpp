// The HTTP client against a loopback server: 100 GET requests per iteration, started all at
// once (eight workers, the rest waiting) or one after another, in requests per second.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "engine/Files/Networking/HttpClient.h"
#include "engine/Files/Networking/HttpRequests.h"
#include "engine/Files/Networking/tests/LoopbackHttpServer.h"
#include "engine/Files/Object/EventDispatch.h"

namespace {

constexpr int kRequests = 100;
int g_done = 0;

int32_t CountDone(HTTP_REQ_CONTEXT*, void*, int32_t*) {
    ++g_done;
    return 0;
}

void DrainUntil(int done) {
    while (g_done < done) {
        HandleAsync();
        std::this_thread::yield();
    }
}

void BM_HttpLoopbackRequests(benchmark::State& state) {
    const bool together = state.range(0) != 0;
    Http_SetLoopbackOnly(true);
    CLoopbackHttpServer server;
    server.Serve("/page", {.body = std::string(1024, 'p')});
    const std::string url = server.Url("/page");
    for (auto _ : state) {
        g_done = 0;
        for (int i = 0; i < kRequests; ++i) {
            Http_Get(url.c_str(), CountDone, nullptr, nullptr);
            if (!together) DrainUntil(i + 1);
        }
        DrainUntil(kRequests);
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    Http_FreeAll();
}
BENCHMARK(BM_HttpLoopbackRequests)->ArgName("together")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
