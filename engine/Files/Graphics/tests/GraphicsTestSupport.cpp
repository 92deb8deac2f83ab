#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/ErrorDialog.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Support/Support.h"

std::vector<std::string> GraphicsTest::s_reports;
std::vector<std::string> GraphicsTest::s_boxes;

namespace {

std::string g_console;

// Headless runs log runtime errors instead of showing them.
void Sink(const char* text, size_t length) {
    const std::string chunk(text, length);
    if (chunk.rfind("ERROR!!! :: ", 0) == 0) {
        GraphicsTest::s_reports.push_back(chunk.substr(12));
        return;
    }
    g_console += chunk;
}

int Dialog(const ErrorDialogRequest* request) {
    GraphicsTest::s_reports.emplace_back(request->text);
    return 0;
}

int Box(const char*, const char* text) {
    GraphicsTest::s_boxes.emplace_back(text);
    return 0;
}

}  // namespace

void GraphicsTest::SetUp() {
    g_Headless = true;
    s_reports.clear();
    s_boxes.clear();
    g_console.clear();
    Console_SetStdoutSink(Sink);
    ErrorDialog_SetHandler(Dialog);
    Platform_SetMessageHandler(Box);
}

void GraphicsTest::StartDisplay(IGPUDevice* device, int width, int height) {
    g_GPU = device;
    ASSERT_TRUE(GR_D3D_Init(width, height, 0));
    TakeConsole();
}

void GraphicsTest::TearDown() {
    GR_Shutdown();
    Console_SetStdoutSink(nullptr);
    ErrorDialog_SetHandler(nullptr);
    Platform_SetMessageHandler(nullptr);
    g_ExitCode = 0;
}

RecordingDevice* GraphicsTest::Rec() { return dynamic_cast<RecordingDevice*>(g_GPU); }

std::string GraphicsTest::TakeConsole() {
    std::string text;
    text.swap(g_console);
    return text;
}

void QuadVerts(void* out, float x0, float y0, float x1, float y1, uint32_t colour) {
    VertexTextured* v = static_cast<VertexTextured*>(out);
    const float xs[6] = {x0, x1, x0, x1, x1, x0}, ys[6] = {y0, y0, y1, y0, y1, y1};
    const float us[6] = {0, 1, 0, 1, 1, 0}, vs[6] = {0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i) v[i] = VertexTextured{us[i], vs[i], colour, xs[i], ys[i], 0};
}
