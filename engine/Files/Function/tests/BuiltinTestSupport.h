// Calling registered built-ins by name in tests: arguments and results in the value notation
// of the value tests ("n:1.5", "s:text", "a", ...), fatal errors recorded instead of ending
// the process, and the last non-fatal report readable.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/tests/BuiltinCalls.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Files/Function/MathFunctions.h"
#include "engine/Files/Run/State/RunState.h"

namespace builtintest {

using valuetest::Show;
using valuetest::Val;
using valuetest::Var;

class Builtins : public valuetest::ErrorRecorder {
protected:
    static void SetUpTestSuite() {
        Builtin_Shutdown();
        InitMathFunctions();
    }
    static void TearDownTestSuite() { Builtin_Shutdown(); }

    void SetUp() override {
        ErrorRecorder::SetUp();
        g_Headless = true;  // non-fatal reports show no dialog
        previousSink_ = Console_SetStdoutSink([](const char*, size_t) {});
        ClearReport();
    }
    void TearDown() override {
        ClearReport();
        g_ExitCode = 0;
        Console_SetStdoutSink(previousSink_);
        ErrorRecorder::TearDown();
    }

    static int32_t Index(const char* name) { return BuiltinIndex(name); }
    static std::string Call(const char* name, const std::vector<std::string>& notations) {
        return CallBuiltin(name, notations);
    }
    static std::string CallWith(const char* name, std::vector<ScriptValue*> args) {
        return CallBuiltinWith(name, std::move(args));
    }

    // The number a call gives (NaN when the result is no number).
    static double Number(const char* name, const std::vector<std::string>& notations) {
        const std::string shown = Call(name, notations);
        if (shown.rfind("n:", 0) != 0) return std::nan("");
        return std::strtod(shown.c_str() + 2, nullptr);
    }

    // The text of the last non-fatal report, then forgotten; empty when there was none.
    static std::string TakeReport() {
        std::string text = g_ErrorLastText && g_ErrorLastText->text ? g_ErrorLastText->text : "";
        ClearReport();
        return text;
    }

    static void ClearReport() {
        if (g_ErrorLastText) ScriptString_Release(g_ErrorLastText);
        g_ErrorLastText = nullptr;
        g_ErrorOccurred = false;
    }

private:
    ConsoleStdoutSink previousSink_ = nullptr;
};

}  // namespace builtintest
