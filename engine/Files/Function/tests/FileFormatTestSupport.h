// Shared by the INI, JSON, CSV and zip tests: the built-ins registered beside the data
// structures' (called by name as their tests call them), a save area and a bundle in fresh
// folders, and nested data structures shown as one text.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Function/FileFormatBuiltins.h"
#include "engine/Files/Support/DataStructures/DsBuiltins.h"
#include "engine/Files/Support/DebugOutput.h"
#include "engine/Files/Support/tests/DsBuiltinsTestSupport.h"

namespace fileformattest {

using dstest::Show;
using dstest::Val;

using dstest::CallCase;

class FileFormatTest : public dstest::DsBuiltinTest {
protected:
    static void SetUpTestSuite() {
        DsBuiltinTest::SetUpTestSuite();
        IniBuiltins_Register();
        FileFormatBuiltins_Register();
    }

    void SetUp() override {
        DsBuiltinTest::SetUp();
        char pattern[] = "/tmp/fileformat_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root() = pattern;
        std::filesystem::create_directories(root() + "/save");
        std::filesystem::create_directories(root() + "/bundle");
        static const LoadSaveAreas kAreas = {[] { return Bundle().c_str(); }, [] { return Save().c_str(); }};
        LoadSave_SetAreas(&kAreas);
        Logs().clear();
        previousSink_ = Platform_SetDebugOutputSink([](const char* text) { Logs() += text; });
        previousStdout_ = Console_SetStdoutSink([](const char*, size_t) {});
    }
    void TearDown() override {
        Console_SetStdoutSink(previousStdout_);
        Platform_SetDebugOutputSink(previousSink_);
        LoadSave_SetAreas(nullptr);
        std::filesystem::remove_all(root());
        DsBuiltinTest::TearDown();
    }

    static std::string& root() {
        static std::string r;
        return r;
    }
    static const std::string& Save() {
        static std::string s;
        s = root() + "/save/";
        return s;
    }
    static const std::string& Bundle() {
        static std::string b;
        b = root() + "/bundle/";
        return b;
    }
    static std::string& Logs() {
        static std::string logs;
        return logs;
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "(missing)";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The number a call shows ("n:3" gives 3); -2 for anything else.
    static int32_t Number(const std::string& shown) {
        return shown.rfind("n:", 0) == 0 ? std::atoi(shown.c_str() + 2) : -2;
    }

    // A value with what marked values name spelt out: {key:value ...} for maps in iteration
    // order, [value ...] for lists, "map?" / "list?" for a mark naming nothing.
    static std::string Tree(const ScriptValue* v) {
        if (!(v->kind & (DS_MARK_MAP | DS_MARK_LIST))) return Show(v);
        const int32_t index = static_cast<int32_t>(v->real);
        if (v->kind & DS_MARK_MAP) {
            const CDS_Map* map = DsMap_Get(index);
            return map ? Tree(*map) : "map?";
        }
        if (v->kind & DS_MARK_LIST) {
            const CDS_List* list = DsList_Get(index);
            if (!list) return "list?";
            std::string text = "[";
            for (int32_t i = 0; i < list->Size(); ++i) text += (i ? " " : "") + Tree(list->GetItem(i));
            return text + "]";
        }
        return Show(v);
    }
    // Pairs sorted by key, so the text does not depend on the map's bucket order.
    static std::string Tree(const CDS_Map& map) {
        std::vector<std::string> pairs;
        for (const CDS_MapEntry* e = map.FindFirst(); e; e = map.Next(e)) pairs.push_back(Show(&e->key) + "=" + Tree(&e->value));
        std::sort(pairs.begin(), pairs.end());
        std::string text = "{";
        for (const std::string& p : pairs) text += (text.size() > 1 ? " " : "") + p;
        return text + "}";
    }
    static std::string MapTree(int32_t index) {
        const CDS_Map* map = DsMap_Get(index);
        return map ? Tree(*map) : "(no map)";
    }

private:
    DebugOutputSink previousSink_ = nullptr;
    ConsoleStdoutSink previousStdout_ = nullptr;
};

}  // namespace fileformattest
