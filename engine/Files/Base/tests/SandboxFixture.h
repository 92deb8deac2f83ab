// A bundle folder and a save folder of a test's own, installed as the file sandbox's areas,
// with the debug output captured. Shared by the tests of everything that reads or writes files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Support/DebugOutput.h"
#include "engine/Host/System/HostFile.h"
#include "engine/Host/System/tests/TempFolder.h"

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.path().empty());
        s_bundle = tmp / "bundle/";
        s_save = tmp / "save/";
        ASSERT_EQ(mkdir(s_bundle.c_str(), 0777), 0);
        ASSERT_EQ(mkdir(s_save.c_str(), 0777), 0);
        static const LoadSaveAreas kAreas = {[] { return s_bundle.c_str(); }, [] { return s_save.c_str(); }};
        LoadSave_SetAreas(&kAreas);
        HostFile_SetGameFolder(s_bundle.c_str());
        s_log.clear();
        previousSink_ = Platform_SetDebugOutputSink([](const char* text) { s_log += text; });
    }
    void TearDown() override {
        Platform_SetDebugOutputSink(previousSink_);
        LoadSave_SetAreas(nullptr);
        HostFile_SetGameFolder(nullptr);
        LoadSave_PermitClear(&g_LoadSaveReadPermits);
        LoadSave_PermitClear(&g_LoadSaveWritePermits);
    }

    static void Put(const std::string& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // The file's bytes, or "(missing)".
    static std::string Get(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return "(missing)";
        std::string text;
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
        std::fclose(f);
        return text;
    }

    TempFolder tmp;
    static inline std::string s_bundle, s_save, s_log;

private:
    DebugOutputSink previousSink_ = nullptr;
};
