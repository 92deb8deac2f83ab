// Shared by the data-structure tests: values in the value tests' notation, and a fixture that
// records reports, raised errors and debug-console lines and destroys every structure after
// each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/ErrorDialog.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Platform/MemoryManager.h"

namespace dstest {

using valuetest::Show;
using valuetest::Val;

// Debug-console lines, kept.
class ConsoleRecorder : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    __attribute__((format(printf, 2, 3))) void Output(const char* format, ...) override {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lines.push_back(text);
    }
    std::vector<std::string> lines;
};

class DsTest : public valuetest::ErrorRecorder {
protected:
    void SetUp() override {
        ErrorRecorder::SetUp();
        Reports().clear();
        previousDialog_ = ErrorDialog_SetHandler(Dialog);
        previousConsole_ = g_DebugConsole;
        g_DebugConsole = &console;
    }
    void TearDown() override {
        DS_DestroyAll();
        DS_SetPrecision(1e-8);
        g_DebugConsole = previousConsole_;
        ErrorDialog_SetHandler(previousDialog_);
        ErrorRecorder::TearDown();
    }

    // The non-fatal reports shown so far, each message once; then cleared.
    static std::vector<std::string>& Reports() {
        static std::vector<std::string> reports;
        return reports;
    }
    static int Dialog(const ErrorDialogRequest* request) {
        Reports().push_back(request->text);
        return 0;  // Ignore
    }
    static bool Reported(const char* message) {
        bool found = false;
        for (const std::string& r : Reports()) found = found || r.find(message) != std::string::npos;
        Reports().clear();
        return found;
    }

    ConsoleRecorder console;

private:
    ErrorDialogHandler previousDialog_ = nullptr;
    tagIConsole* previousConsole_ = nullptr;
};

// A list's elements, a map's pairs in iteration order: "n:1 s:a", "s:k=n:1 s:j=n:2".
inline std::string Contents(const CDS_List& list) {
    std::string text;
    for (int32_t i = 0; i < list.Size(); ++i) text += (i ? " " : "") + Show(list.GetItem(i));
    return text;
}

inline std::string Pairs(const CDS_Map& map) {
    std::string text;
    for (const CDS_MapEntry* e = map.FindFirst(); e; e = map.Next(e))
        text += (text.empty() ? "" : " ") + Show(&e->key) + "=" + Show(&e->value);
    return text;
}

// A text from the memory manager as a std::string (null: "(null)"), freed.
inline std::string Take(char* text) {
    std::string s = text ? text : "(null)";
    MemoryManager_Free(text);
    return s;
}

}  // namespace dstest
