// Shared by the data-structure built-in tests: the family registered, built-ins called by name
// through the registry with arguments in the value tests' notation, reports, raised errors and
// debug-console lines recorded, and a counting random draw.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/tests/BuiltinCalls.h"
#include "engine/Files/Support/DataStructures/DsBuiltins.h"
#include "engine/Files/Support/DataStructures/DsGrid.h"
#include "engine/Files/Support/tests/DsTestSupport.h"

namespace dstest {

// One call and the result it shows ("u": left undefined).
struct CallCase {
    const char* name;
    std::vector<std::string> args;
    const char* expect;
};

class DsBuiltinTest : public DsTest {
protected:
    static void SetUpTestSuite() {
        Builtin_Shutdown();
        InitDataStructureFunctions();
        InitReleaseModeFunctions();
    }
    static void TearDownTestSuite() { Builtin_Shutdown(); }

    void SetUp() override {
        DsTest::SetUp();
        draws = 0;
        DsBuiltins_SetHooks({CountingDraw, nullptr, nullptr, nullptr});
    }
    void TearDown() override {
        DsGrid_SelectAccessors(true);
        DsBuiltins_SetHooks({});
        DsTest::TearDown();
    }

    static std::string Call(const char* name, const std::vector<std::string>& notations) {
        return builtintest::CallBuiltin(name, notations);
    }

    // Runs the calls in order; each row's result must show as expected.
    static void Run(const std::vector<CallCase>& cases) {
        for (const CallCase& c : cases) {
            std::string args;
            for (const std::string& a : c.args) args += " " + a;
            EXPECT_EQ(Call(c.name, c.args), c.expect) << c.name << args;
        }
    }

    // Draws 0 and counts.
    static int32_t CountingDraw(int32_t) {
        ++draws;
        return 0;
    }
    static inline int32_t draws = 0;
};

}  // namespace dstest
