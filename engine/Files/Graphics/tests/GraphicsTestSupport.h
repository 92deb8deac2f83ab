// A display on the recording device (or, for pixel tests, on OpenGL) with every message
// channel captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Host/GPU/Recording/RecordingDevice.h"

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the display on device (null: the recording device) at width x height.
    void StartDisplay(IGPUDevice* device, int width, int height);
    RecordingDevice* Rec();
    // Console text since the last call.
    std::string TakeConsole();
public:
    // Runtime-error reports and message boxes since the set-up.
    static std::vector<std::string> s_reports;
    static std::vector<std::string> s_boxes;
};

// Writes n vertices of the 24-byte layout for an axis-aligned quad as two triangles.
void QuadVerts(void* out, float x0, float y0, float x1, float y1, uint32_t colour);
