#include <string>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/VertexFormat.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"

namespace {

class VertexFormatTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        StartDisplay(nullptr, 16, 16);
        if (!Code_FindFunction("vertex_format_begin", &first)) {
            InitVertexFormatFunctions();
            ASSERT_TRUE(Code_FindFunction("vertex_format_begin", &first));
        }
    }
public:
    double Call(const char* name, double a = 0, double b = 0, int32_t argc = -1) {
        int32_t id = -1;
        EXPECT_TRUE(Code_FindFunction(name, &id)) << name;
        BuiltinFunction f = nullptr;
        int32_t count = 0;
        Builtin_GetEntry(id, nullptr, &f, &count);
        ScriptValue args[2];
        ScriptValue_SetReal(&args[0], a);
        ScriptValue_SetReal(&args[1], b);
        ScriptValue result;
        ScriptValue_SetReal(&result, -12345);
        f(&result, nullptr, nullptr, argc >= 0 ? argc : count, args);
        return result.real;
    }
    int32_t first = -1;
};

TEST_F(VertexFormatTest, FormatsGetHandlesFromTheirEnd) {
    EXPECT_EQ(Call("vertex_format_begin"), -1);
    Call("vertex_format_add_position");
    Call("vertex_format_add_colour");
    Call("vertex_format_add_texcoord");
    const int32_t handle = static_cast<int32_t>(Call("vertex_format_end"));
    EXPECT_EQ(handle & 0xFF000000, 0x1000000);
    VertexFormat* f = VertexFormat_Find(handle);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->stride, 20);
    EXPECT_EQ(f->elements[1].offset, 8);
    EXPECT_EQ(f->elements[2].offset, 12);
    EXPECT_EQ(f->elementMask, 7u);
    EXPECT_EQ(f->usageMask, 0x16u);
    Call("vertex_format_begin");
    Call("vertex_format_add_position_3d");
    Call("vertex_format_add_normal");
    const int32_t second = static_cast<int32_t>(Call("vertex_format_end"));
    EXPECT_EQ(second, handle + 1);
    EXPECT_EQ(VertexFormat_Find(second)->stride, 24);
    EXPECT_EQ(VertexFormat_Find(second)->elements[1].offset, 12);
    Call("vertex_format_delete", second);
    EXPECT_EQ(VertexFormat_Find(second), nullptr);
    Call("vertex_format_delete", 5);  // names nothing: silent
    EXPECT_TRUE(s_reports.empty());
}

TEST_F(VertexFormatTest, RefusedCallsReportAndChangeNothing) {
    struct Case {
        const char* name;
        void (*steps)(VertexFormatTest*);
        const char* message;
    };
    const Case cases[] = {
        {"begin twice",
         [](VertexFormatTest* t) {
             t->Call("vertex_format_begin");
             t->Call("vertex_format_begin");
         },
         "vertex_format_begin(): Can't start a new format, still creating another one."},
        {"begin with arguments", [](VertexFormatTest* t) { t->Call("vertex_format_begin", 0, 0, 1); },
         "vertex_format_begin(): Illegal argument count"},
        {"end without begin", [](VertexFormatTest* t) { t->Call("vertex_format_end"); },
         "vertex_format_end(): Can't end format, you haven't started one yet."},
        {"adder without begin", [](VertexFormatTest* t) { t->Call("vertex_format_add_normal"); },
         "vertex_format_add_normal(): haven't started a new format."},
        {"thirty-third element",
         [](VertexFormatTest* t) {
             t->Call("vertex_format_begin");
             for (int i = 0; i < 33; ++i) t->Call("vertex_format_add_color");
         },
         "vertex_format_add_colour(): Too many elements"},
        {"custom type", [](VertexFormatTest* t) { t->Call("vertex_format_add_custom", 7, 1); },
         "vertex_format_add_custom(): illegal types"},
        {"custom usage", [](VertexFormatTest* t) { t->Call("vertex_format_add_custom", 1, 15); },
         "vertex_format_add_custom(): illegal usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_reports.clear();
        c.steps(this);
        ASSERT_EQ(s_reports.size(), 1u);
        EXPECT_NE(s_reports[0].find(c.message), std::string::npos);
        VertexFormat_FreeAll();
    }
}

TEST_F(VertexFormatTest, CustomBlendUsagesAreStoredAsTextureCoordinates) {
    Call("vertex_format_begin");
    Call("vertex_format_add_custom", 1, 5);
    Call("vertex_format_add_custom", 6, 4);
    VertexFormat* f = VertexFormat_Find(static_cast<int32_t>(Call("vertex_format_end")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->elements[0].usage, 4);
    EXPECT_EQ(f->stride, 8);
    // Two texture coordinates: the second is semantic index 1.
    EXPECT_EQ(f->inputDescription[1].semanticIndex, 1);
}

TEST_F(VertexFormatTest, FormatsDrawWithTheProgramTheirUsagesAskFor) {
    struct Case {
        const char* name;
        const char* adders[3];
        GPUBuiltinProgram program;
        int32_t stride;
    };
    const Case cases[] = {
        {"position and colour", {"vertex_format_add_position", "vertex_format_add_colour", nullptr},
         GPU_PROGRAM_COLOUR, 12},
        {"with texture coordinates",
         {"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"},
         GPU_PROGRAM_TEXTURED, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call("vertex_format_begin");
        for (const char* adder : c.adders) {
            if (adder) Call(adder);
        }
        const int32_t handle = static_cast<int32_t>(Call("vertex_format_end"));
        Rec()->ClearRecords();
        uint8_t* v = static_cast<uint8_t*>(GR_Batch_AllocVerts(4, nullptr, handle, 3));
        for (int32_t i = 0; i < 3 * c.stride; ++i) v[i] = static_cast<uint8_t>(i);
        GR_Batch_Flush();
        ASSERT_EQ(Rec()->Draws().size(), 1u);
        const RecordedDraw& d = Rec()->Draws()[0];
        EXPECT_EQ(d.program, g_GPU->BuiltinProgram(c.program));
        EXPECT_EQ(d.stride, c.stride);
        ASSERT_EQ(d.vertices.size(), static_cast<size_t>(3 * c.stride));
        EXPECT_EQ(d.vertices.back(), static_cast<uint8_t>(3 * c.stride - 1));
    }
}

}  // namespace
