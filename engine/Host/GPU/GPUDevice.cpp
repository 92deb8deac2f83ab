#include "engine/Host/GPU/GPUDevice.h"

#include <cstdlib>
#include <cstring>

#include "engine/Host/GPU/Recording/RecordingDevice.h"

GPUDeviceKind GPUDevice_Choose(bool headless, bool haveWindow) {
    const char* wanted = std::getenv("WENDLARK_GPU");
    if (headless || !haveWindow || (wanted && std::strcmp(wanted, "recording") == 0)) return GPUDeviceKind::Recording;
    return GPUDeviceKind::OpenGL;
}

IGPUDevice* GPUDevice_CreateRecording() { return new RecordingDevice(); }

void GPUDevice_Destroy(IGPUDevice* device) { delete device; }
