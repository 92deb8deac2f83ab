#include <cmath>
#include <string>
#include <vector>

#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/ArrayFunctions.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/GeometryFunctions.h"
#include "engine/Files/Function/tests/BuiltinTestSupport.h"

namespace {

using builtintest::Builtins;
using valuetest::At;
using valuetest::PutReal;
using valuetest::Show;
using valuetest::Val;
using valuetest::Var;

struct CallCase {
    const char* name;
    std::vector<std::string> args;
    std::string expect;
};

void RunTable(const std::vector<CallCase>& cases, std::string (*call)(const char*, const std::vector<std::string>&)) {
    for (const CallCase& c : cases) {
        std::string args;
        for (const std::string& a : c.args) args += " " + a;
        EXPECT_EQ(call(c.name, c.args), c.expect) << c.name << args;
    }
}

using MathBuiltins = Builtins;

// ---- Registration -------------------------------------------------------------------------------

TEST_F(MathBuiltins, RegistersEveryNameInItsOrderWithItsCount) {
    struct Entry {
        const char* name;
        int32_t count;
    };
    const Entry expected[] = {
        {"is_bool", 1}, {"is_real", 1}, {"is_string", 1}, {"is_array", 1}, {"is_undefined", 1}, {"is_int32", 1},
        {"is_int64", 1}, {"is_ptr", 1}, {"is_vec3", 1}, {"is_vec4", 1}, {"is_matrix", 1}, {"is_nan", 1},
        {"is_infinity", 1}, {"typeof", 1}, {"array_length_1d", 1}, {"array_length_2d", 2}, {"array_height_2d", 1},
        {"array_get", 2}, {"array_set", 3}, {"array_set_pre", 3}, {"array_set_post", 3}, {"array_get_2D", 2},
        {"array_set_2D", 3}, {"array_set_2D_pre", 3}, {"array_set_2D_post", 3}, {"array_equals", 2},
        {"array_create", -1}, {"array_copy", 5}, {"random", 1}, {"random_range", 2}, {"irandom", 1},
        {"irandom_range", 2}, {"random_use_old_version", 1}, {"random_set_seed", 1}, {"random_get_seed", 0},
        {"randomize", 0}, {"randomise", 0}, {"abs", 1}, {"round", 1}, {"floor", 1}, {"ceil", 1}, {"sign", 1},
        {"frac", 1}, {"sqrt", 1}, {"sqr", 1}, {"exp", 1}, {"ln", 1}, {"log2", 1}, {"log10", 1}, {"sin", 1},
        {"cos", 1}, {"tan", 1}, {"arcsin", 1}, {"arccos", 1}, {"arctan", 1}, {"arctan2", 2}, {"dsin", 1},
        {"dcos", 1}, {"dtan", 1}, {"darcsin", 1}, {"darccos", 1}, {"darctan", 1}, {"darctan2", 2},
        {"degtorad", 1}, {"radtodeg", 1}, {"power", 2}, {"logn", 2}, {"min", -1}, {"max", -1}, {"min3", 3},
        {"max3", 3}, {"mean", -1}, {"median", -1}, {"choose", -1}, {"clamp", 3}, {"lerp", 3}, {"real", 1},
        {"bool", 1}, {"string", 1}, {"int64", 1}, {"ptr", 1}, {"string_format", 3}, {"chr", 1}, {"ansi_char", 1},
        {"ord", 1}, {"string_length", 1}, {"string_pos", 2}, {"string_copy", 3}, {"string_char_at", 2},
        {"string_ord_at", 2}, {"string_byte_length", 1}, {"string_byte_at", 2}, {"string_set_byte_at", 3},
        {"string_delete", 3}, {"string_insert", 3}, {"string_lower", 1}, {"string_upper", 1},
        {"string_repeat", 2}, {"string_letters", 1}, {"string_digits", 1}, {"string_lettersdigits", 1},
        {"string_replace", 3}, {"string_replace_all", 3}, {"string_count", 2}, {"string_hash_to_newline", 1},
        {"point_distance", 4}, {"point_direction", 4}, {"lengthdir_x", 2}, {"lengthdir_y", 2},
        {"point_distance_3d", 6}, {"dot_product", 4}, {"dot_product_normalised", 4},
        {"dot_product_normalized", 4}, {"dot_product_3d", 6}, {"dot_product_3d_normalised", 6},
        {"dot_product_3d_normalized", 6}, {"math_set_epsilon", 1}, {"math_get_epsilon", 0},
        {"angle_difference", 1},
    };
    ASSERT_EQ(Builtin_Count(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        BuiltinFunctionEntry* entry = nullptr;
        Builtin_GetEntry(i, &entry, nullptr, nullptr);
        EXPECT_STREQ(entry->name, expected[i].name) << i;
        EXPECT_EQ(entry->argumentCount, expected[i].count) << expected[i].name;
    }
}

TEST_F(MathBuiltins, AliasesShareOneFunction) {
    const std::pair<const char*, const char*> pairs[] = {
        {"randomize", "randomise"},
        {"dot_product_normalised", "dot_product_normalized"},
        {"dot_product_3d_normalised", "dot_product_3d_normalized"},
        {"max", "max3"},
        {"min", "min3"},
    };
    for (const auto& [a, b] : pairs) {
        BuiltinFunction fa = nullptr, fb = nullptr;
        Builtin_GetEntry(Index(a), nullptr, &fa, nullptr);
        Builtin_GetEntry(Index(b), nullptr, &fb, nullptr);
        EXPECT_NE(Index(a), Index(b)) << a;
        EXPECT_EQ(fa, fb) << a << " / " << b;
    }
}

// ---- Results --------------------------------------------------------------------------------------

TEST_F(MathBuiltins, TypeTestsAndConversions) {
    RunTable(
        {
            {"is_real", {"n:1"}, "n:1"},          {"is_real", {"b:1"}, "n:0"},
            {"is_real", {"i:1"}, "n:0"},          {"is_string", {"s:x"}, "n:1"},
            {"is_array", {"a"}, "n:1"},           {"is_undefined", {"u"}, "n:1"},
            {"is_int32", {"i:1"}, "n:1"},         {"is_int64", {"l:1"}, "n:1"},
            {"is_bool", {"b:0"}, "n:1"},          {"is_ptr", {"p:10"}, "n:1"},
            {"is_vec3", {"v"}, "n:1"},            {"is_nan", {"n:nan"}, "n:1"},
            {"is_nan", {"n:1"}, "n:0"},           {"is_infinity", {"n:-inf"}, "n:1"},
            {"is_infinity", {"n:1e308"}, "n:0"},  {"typeof", {"b:1"}, "s:bool"},
            {"typeof", {"l:1"}, "s:int64"},       {"typeof", {"n:1"}, "s:number"},
            {"typeof", {"a"}, "s:array"},         {"typeof", {"u"}, "s:undefined"},
            {"typeof", {"z"}, "s:null"},          {"real", {"s:12.5"}, "n:12.5"},
            {"real", {"i:7"}, "n:7"},             {"bool", {"n:0.6"}, "b:1"},
            {"bool", {"s:FALSE"}, "b:0"},         {"int64", {"n:5.7"}, "l:5"},
            {"ptr", {"n:16"}, "p:10"},            {"string", {"n:3"}, "s:3"},
            {"string", {"n:0.5"}, "s:0.50"},      {"string", {"n:0.6666666666666666"}, "s:0.67"},
            {"string", {"u"}, "s:undefined"},     {"string", {"a"}, "s:{ { 5 },  }"},
        },
        Call);
}

TEST_F(MathBuiltins, TypeTestsCompareTheWholeKindWord) {
    Val tagged("n:1");
    tagged.v.kind |= 0x1000000;
    EXPECT_EQ(CallWith("is_real", {&tagged}), "n:0");
    EXPECT_EQ(CallWith("typeof", {&tagged}), "s:number");
}

TEST_F(MathBuiltins, RoundingAndArithmetic) {
    RunTable(
        {
            {"abs", {"n:-3.5"}, "n:3.5"},        {"round", {"n:2.5"}, "n:2"},
            {"round", {"n:3.5"}, "n:4"},         {"round", {"n:-2.5"}, "n:-2"},
            {"round", {"n:nan"}, "n:0"},         {"round", {"n:inf"}, "n:0"},
            {"round", {"n:1e300"}, "n:0"},       {"floor", {"n:-1.5"}, "n:-2"},
            {"ceil", {"n:-1.5"}, "n:-1"},        {"sign", {"n:nan"}, "n:-1"},
            {"sign", {"n:-4"}, "n:-1"},          {"sign", {"n:0"}, "n:0"},
            {"sign", {"n:0.1"}, "n:1"},          {"frac", {"n:-1.25"}, "n:-0.25"},
            {"sqrt", {"n:16"}, "n:4"},           {"sqrt", {"s:16"}, "n:4"},
            {"sqrt", {"s:0x10"}, "n:4"},         {"sqrt", {"i:9"}, "n:3"},
            {"sqr", {"n:-3"}, "n:9"},            {"exp", {"n:0"}, "n:1"},
            {"ln", {"n:1"}, "n:0"},              {"ln", {"n:0"}, "n:-inf"},
            {"ln", {"n:-1"}, "nan"},             {"log2", {"n:8"}, "n:3"},
            {"log10", {"n:1000"}, "n:3"},        {"power", {"n:2", "n:10"}, "n:1024"},
            {"logn", {"n:10", "n:100"}, "n:2"},  {"degtorad", {"n:180"}, "n:3.1415927410125732"},
            {"radtodeg", {"n:3.1415927410125732"}, "n:180"},
        },
        [](const char* name, const std::vector<std::string>& args) {
            const std::string shown = Builtins::Call(name, args);
            return shown == "n:nan" || shown == "n:-nan" ? std::string("nan") : shown;
        });
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(MathBuiltins, DomainErrorsReportAndGiveZero) {
    const CallCase cases[] = {
        {"sqrt", {"n:-1"}, "Cannot apply sqrt to negative number."},
        {"sqrt", {"n:nan"}, "Cannot apply sqrt to negative number."},
        {"arcsin", {"n:2"}, "Error in function arcsin()."},
        {"darcsin", {"n:-1.5"}, "Error in function arcsin()."},
        {"arccos", {"n:2"}, "Error in function arccos()."},
        {"darccos", {"n:2"}, "Error in function arccos()."},
    };
    for (const CallCase& c : cases) {
        EXPECT_EQ(Call(c.name, c.args), "n:0") << c.name;
        EXPECT_NE(TakeReport().find(c.expect), std::string::npos) << c.name;
    }
    EXPECT_EQ(TakeErrors(), "");  // none of them is fatal
    EXPECT_EQ(Call("arcsin", {"n:1"}), "n:1.5707963705062866");
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(MathBuiltins, TrigonometryWorksInSinglePrecisionAndSnapsNearZero) {
    RunTable(
        {
            {"sin", {"n:3.1415927410125732"}, "n:0"},
            {"cos", {"n:0"}, "n:1"},
            {"sin", {"n:1"}, "n:0.8414709568023682"},
            {"dcos", {"n:90"}, "n:0"},
            {"dsin", {"n:90"}, "n:1"},
            {"dtan", {"n:45"}, "n:1"},
            {"arctan2", {"n:1", "n:0"}, "n:1.5707963705062866"},
            {"arctan2", {"n:0", "n:1"}, "n:0"},
            {"darctan2", {"n:1", "n:1"}, "n:45"},
            {"darctan", {"n:1"}, "n:45"},
            {"darcsin", {"n:1"}, "n:90"},
            {"darccos", {"n:-1"}, "n:180"},
        },
        Call);
    // The direct cosine stays in double precision but snaps the same way.
    EXPECT_EQ(F_Cos_Direct(3.141592653589793 / 2), 0.0);
    EXPECT_EQ(F_Cos_Direct(1.0), std::cos(1.0));
}

TEST_F(MathBuiltins, Geometry) {
    RunTable(
        {
            {"point_direction", {"n:0", "n:0", "n:0", "n:5"}, "n:270"},
            {"point_direction", {"n:0", "n:0", "n:0", "n:-5"}, "n:90"},
            {"point_direction", {"n:0", "n:0", "n:0", "n:0"}, "n:0"},
            {"point_direction", {"n:0", "n:0", "n:-1", "n:0"}, "n:180"},
            {"point_direction", {"n:0", "n:0", "n:1", "n:-1"}, "n:45"},
            {"point_direction", {"n:0", "n:0", "n:1", "n:1"}, "n:315"},
            {"point_distance", {"n:1", "n:1", "n:4", "n:5"}, "n:5"},
            {"point_distance_3d", {"n:0", "n:0", "n:0", "n:2", "n:3", "n:6"}, "n:7"},
            {"lengthdir_y", {"n:10", "n:90"}, "n:-10"},
            {"lengthdir_x", {"n:10", "n:0"}, "n:10"},
            {"lengthdir_x", {"n:2.00005", "n:0"}, "n:2"},
            {"lengthdir_x", {"n:1.99995", "n:0"}, "n:1.9999500513076782"},
            {"dot_product", {"n:1", "n:2", "n:3", "n:4"}, "n:11"},
            {"dot_product_3d", {"n:1", "n:2", "n:3", "n:4", "n:5", "n:6"}, "n:32"},
            {"dot_product_normalised", {"n:2", "n:0", "n:3", "n:0"}, "n:1"},
            {"dot_product_normalized", {"n:1", "n:0", "n:0", "n:1"}, "n:0"},
            {"dot_product_3d_normalised", {"n:0", "n:0", "n:2", "n:0", "n:0", "n:-5"}, "n:-1"},
            {"angle_difference", {"n:350", "n:10"}, "n:-20"},
            {"angle_difference", {"n:10", "n:350"}, "n:20"},
            {"angle_difference", {"n:180", "n:0"}, "n:-180"},
            {"angle_difference", {"n:0", "n:180"}, "n:-180"},
            {"angle_difference", {"n:-720", "n:45"}, "n:-45"},
        },
        Call);
    EXPECT_EQ(Number("lengthdir_x", {"n:10", "n:90"}), 0.0);
    EXPECT_TRUE(std::isnan(Number("dot_product_normalised", {"n:0", "n:0", "n:1", "n:0"})));
    EXPECT_EQ(F_PointDirection_Direct(0, 0, 1, -1), 45.0f);
    EXPECT_EQ(F_LengthdirY_Direct(10, 90), -10.0f);
}

TEST_F(MathBuiltins, AggregatesKeepTheChosenArgumentsKind) {
    RunTable(
        {
            {"max", {"n:3", "s:7"}, "s:7"},
            {"max", {"i:2", "n:2"}, "i:2"},
            {"max", {}, "n:0"},
            {"max", {"s:4"}, "s:4"},
            {"min", {"n:3", "n:1", "n:2"}, "n:1"},
            {"min3", {"n:3", "n:1", "n:2"}, "n:1"},
            {"max3", {"n:3", "n:1", "n:9"}, "n:9"},
            {"mean", {}, "n:0"},
            {"mean", {"n:1", "n:2", "n:3", "n:4"}, "n:2.5"},
            {"median", {"n:1", "n:2", "n:3", "n:4"}, "n:3"},
            {"median", {"n:4", "n:1", "n:3"}, "n:3"},
            {"median", {}, "n:0"},
            {"clamp", {"n:5", "n:10", "n:0"}, "n:0"},
            {"clamp", {"n:-5", "n:0", "n:10"}, "n:0"},
            {"clamp", {"n:nan", "n:0", "n:1"}, "n:nan"},
            {"lerp", {"n:0", "n:10", "n:1.5"}, "n:15"},
        },
        Call);
    ScriptValue* none[] = {nullptr};
    Var result;
    F_Max_Direct(&result, 0, none);
    EXPECT_EQ(Show(&result.v), "n:0");
}

TEST_F(MathBuiltins, EpsilonAcceptsOnlyZeroToOne) {
    const double saved = g_CompareEpsilon;
    const struct {
        const char* set;
        std::string expect;
    } cases[] = {{"n:0", "n:1e-11"}, {"n:1", "n:1e-11"}, {"n:-0.1", "n:1e-11"}, {"n:0.5", "n:0.5"}, {"n:nan", "n:0.5"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Call("math_set_epsilon", {c.set}), "u") << c.set;
        EXPECT_EQ(Call("math_get_epsilon", {}), c.expect) << c.set;
    }
    g_CompareEpsilon = saved;
}

// ---- Errors of wrong argument kinds ----------------------------------------------------------------

TEST_F(MathBuiltins, WrongArgumentKindsEndTheGameWithTheReadersMessage) {
    const CallCase cases[] = {
        {"sqrt", {"a"}, "sqrt argument 1 incorrect type (array) expecting a Number (ZQGR)"},
        {"sqrt", {"s:-4"}, "sqrt argument 1 incorrect type (string) expecting a Number (ZQGR)"},
        {"sqrt", {"s: 4"}, "sqrt argument 1 incorrect type (string) expecting a Number (ZQGR)"},
        {"sqrt", {"u"}, "sqrt argument 1 incorrect type (undefined) expecting a Number (ZQGR)"},
        {"sin", {"a"}, "sin argument 1 incorrect type (array) expecting a Number (ZQGF)"},
        {"power", {"n:2", "a"}, "power argument 2 incorrect type (array) expecting a Number (ZQGR)"},
        {"max", {"n:1", "a"}, "max argument 2 incorrect type (array) expecting a Number (ZQGR)"},
        {"irandom", {"a"}, "irandom argument 1 incorrect type (array) expecting a Number"},
        {"random_set_seed", {"a"}, "random_set_seed argument 1 incorrect type (array) expecting a Number (ZQGU32)"},
        {"random_use_old_version", {"z"},
         "random_use_old_version argument 1 incorrect type (null) expecting a Number (ZQGI32)"},
        {"string_length", {"a"}, "string_length argument 1 incorrect type (array) expecting a String (ZQGS)"},
        {"string_copy", {"s:abc", "a", "n:1"},
         "string_copy argument 2 incorrect type (array) expecting a Number (ZQGI32)"},
        {"array_get", {"n:1", "n:0"}, "array_get :: argument 0 is not an array"},
        {"array_get", {"a", "n:0", "n:1"}, "array_get :: takes 2 arguments"},
        {"array_get", {"a", "n:5"}, "array_get :: Index [0,5] out of range [1,1]"},
        {"array_set", {"n:1", "n:0", "n:1"}, "array_set :: argument 0 is not an array"},
        {"array_set", {"a", "n:0"}, "array_set :: takes 3 arguments"},
        {"array_set", {"a", "n:-1", "n:1"}, "array_set :: variable Index [0,-1] out of range [1,1]"},
        {"array_set_pre", {"a", "n:-1", "n:1"}, "array_set_pre :: variable Index [0,-1] out of range [1,1]"},
        {"array_set_post", {"a", "n:3", "n:1"}, "array_set_post :: variable Index [0,3] out of range [1,1]"},
        {"array_set_post", {"n:1", "n:0", "n:1"}, "trying to index a variable which is not an array"},
        {"array_get_2D", {"a", "n:0"}, "array_get_2D :: takes 3 arguments"},
        {"array_get_2D", {"s:a", "n:0", "n:0"}, "array_get_2D :: argument 0 is not an array"},
        {"array_get_2D", {"a", "n:1", "n:0"}, "array_get_2d :: variable Index [1,0] out of range [1,-1]"},
        {"array_set_2D", {"a", "n:0", "n:0"}, "array_set_2d :: takes 4 arguments"},
        {"array_set_2D", {"u", "n:0", "n:0", "n:1"}, "array_set_2d :: argument 0 is not an array"},
        {"array_set_2D", {"a", "n:0", "n:-1", "n:1"}, "array_set_2d :: variable Index [0,-1] out of range [1,1]"},
        {"array_set_2D_pre", {"a", "n:-1", "n:0", "n:1"},
         "array_set_2d_pre :: variable Index [-1,0] out of range [1,-1]"},
        {"array_set_2D_post", {"a", "n:0", "n:4", "n:1"},
         "array_set_2d_post :: variable Index [0,4] out of range [1,1]"},
        {"array_equals", {"a"}, "array_equals :: takes 2 arguments"},
        {"array_equals", {"n:1", "a"}, "array_equals :: argument 0 is not an array"},
        {"array_equals", {"a", "n:1"}, "array_equals :: argument 1 is not an array"},
        {"array_copy", {"a", "n:0", "a", "n:0"}, "array_copy :: takes 5 arguments"},
        {"array_copy", {"n:1", "n:0", "a", "n:0", "n:1"}, "array_copy :: argument 0 is not an array"},
        {"array_copy", {"a", "n:0", "n:1", "n:0", "n:1"}, "array_copy :: argument 2 is not an array"},
    };
    for (const CallCase& c : cases) {
        Call(c.name, c.args);
        EXPECT_EQ(TakeErrors(), " !" + c.expect) << c.name;
    }
}

TEST_F(MathBuiltins, QuietTestsRaiseNothing) {
    EXPECT_EQ(Call("is_nan", {"a"}), "n:0");
    EXPECT_EQ(Call("is_infinity", {"s:-1"}), "n:0");
    EXPECT_EQ(TakeErrors(), "");
    EXPECT_FALSE(g_ErrorSuppress);
    EXPECT_FALSE(g_ErrorSuppressed);
}

TEST_F(MathBuiltins, MissingArgumentsReadAsUndefined) {
    EXPECT_EQ(Call("sqrt", {}), "n:0");
    EXPECT_EQ(TakeErrors(), " !sqrt argument 1 incorrect type (undefined) expecting a Number (ZQGR)");
    EXPECT_EQ(Call("angle_difference", {"n:10"}), "n:10");
    EXPECT_EQ(TakeErrors(), " !angle_difference argument 2 incorrect type (undefined) expecting a Number (ZQGF)");
}

// ---- Arrays ------------------------------------------------------------------------------------------

// An array variable holding the reals given, in row 0.
void Fill(Val& cell, const std::vector<double>& values) {
    for (size_t i = 0; i < values.size(); ++i) PutReal(&cell, At(0, static_cast<int32_t>(i)), values[i]);
}

std::string Row(ScriptValue* array, int32_t row = 0) {
    if (array->Kind() != VALUE_ARRAY || !array->arr) return "not an array";
    if (row >= array->arr->rowCount) return "";
    std::string text;
    const ArrayRow& r = array->arr->rows[row];
    for (int32_t i = 0; i < r.length; ++i) {
        if (i) text += ' ';
        text += Show(&r.values[i]);
    }
    return text;
}

TEST_F(MathBuiltins, ArrayCreateFillsEveryElement) {
    const struct {
        std::vector<std::string> args;
        std::string row;
    } cases[] = {
        {{"n:3"}, "n:0 n:0 n:0"},
        {{"n:0"}, ""},
        {{"n:-2"}, ""},
        {{"n:2", "s:a"}, "s:a s:a"},
    };
    for (const auto& c : cases) {
        std::deque<Val> cells;
        std::vector<ScriptValue*> args;
        for (const std::string& n : c.args) args.push_back(&cells.emplace_back(n));
        Var result;
        Builtin_CallByIndex(nullptr, nullptr, &result, static_cast<int32_t>(args.size()), Index("array_create"),
                            args.data());
        EXPECT_EQ(Row(&result.v), c.row) << c.args[0];
        EXPECT_EQ(result.v.arr->owner, &result.v);
    }
}

TEST_F(MathBuiltins, ArrayReadsAndWritesReachTheArgumentsArray) {
    Val list("n:0");
    Fill(list, {1, 2, 3});
    Val index("n:1"), far("n:5"), seven("n:7");
    EXPECT_EQ(CallWith("array_get", {&list, &index}), "n:2");
    EXPECT_EQ(CallWith("array_set", {&list, &far, &seven}), "u");  // a write beyond the end grows
    EXPECT_EQ(Row(&list), "n:1 n:2 n:3 n:0 n:0 n:7");
    Val eight("n:8");
    EXPECT_EQ(CallWith("array_set_pre", {&list, &index, &eight}), "n:8");
    Val nine("n:9");
    EXPECT_EQ(CallWith("array_set_post", {&list, &index, &nine}), "n:8");
    EXPECT_EQ(Row(&list), "n:1 n:9 n:3 n:0 n:0 n:7");
    EXPECT_EQ(TakeErrors(), "");
    EXPECT_EQ(list.v.arr->owner, &list.v);
}

TEST_F(MathBuiltins, TwoDimensionalAccessUsesRowsOfThePackedIndex) {
    Val grid("n:0");
    Val row("n:2"), column("n:1"), value("s:x");
    EXPECT_EQ(CallWith("array_set_2D", {&grid, &row, &column, &value}), "u");  // not an array yet
    EXPECT_EQ(TakeErrors(), " !array_set_2d :: argument 0 is not an array");
    Fill(grid, {1});
    EXPECT_EQ(CallWith("array_set_2D", {&grid, &row, &column, &value}), "u");
    EXPECT_EQ(Row(&grid, 2), "n:0 s:x");
    EXPECT_EQ(CallWith("array_get_2D", {&grid, &row, &column}), "s:x");
    EXPECT_EQ(CallWith("array_height_2d", {&grid}), "n:3");
    EXPECT_EQ(CallWith("array_height_2d", {&grid, &row}), "n:0");
    EXPECT_EQ(CallWith("array_length_2d", {&grid, &row}), "n:2");
    Val minusOne("n:-1");
    EXPECT_EQ(CallWith("array_length_2d", {&grid, &minusOne}), "n:0");
    EXPECT_EQ(CallWith("array_length_1d", {&grid}), "n:1");
    Val text("s:abc");
    EXPECT_EQ(CallWith("array_length_1d", {&text}), "n:0");
    Val packed("n:64001");  // row 2, column 1
    EXPECT_EQ(CallWith("array_get", {&grid, &packed}), "s:x");
    Val old("n:4");
    EXPECT_EQ(CallWith("array_set_2D_post", {&grid, &row, &column, &old}), "s:x");
    EXPECT_EQ(CallWith("array_set_2D_pre", {&grid, &row, &column, &value}), "s:x");
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(MathBuiltins, ArrayEqualsComparesShapeAndElementsWithTheEpsilon) {
    Val a("n:0"), b("n:0"), c("n:0"), d("n:0");
    Fill(a, {1, 2, 3});
    Fill(b, {1, 2.000001, 3});
    Fill(c, {1, 2.1, 3});
    Fill(d, {1, 2});
    EXPECT_EQ(CallWith("array_equals", {&a, &b}), "b:1");
    EXPECT_EQ(CallWith("array_equals", {&a, &c}), "b:0");
    EXPECT_EQ(CallWith("array_equals", {&a, &d}), "b:0");
    PutReal(&b, At(1, 0), 0);
    EXPECT_EQ(CallWith("array_equals", {&a, &b}), "b:0");
}

TEST_F(MathBuiltins, ArrayCopyCopiesWhatTheSourceHasFromTheEnd) {
    const struct {
        std::vector<double> destination;
        int32_t at, from, length;
        std::string row;
    } cases[] = {
        {{0, 0, 0, 0}, 1, 0, 2, "n:0 n:1 n:2 n:0"},
        {{9, 9, 9, 9, 9}, 0, 1, 10, "n:2 n:3 n:9 n:9 n:9"},  // only what exists is copied
        {{9}, 2, 0, 3, "n:9 n:0 n:1 n:2 n:3"},                // the destination grows
        {{9}, 0, 0, 0, "n:9"},
        {{9}, 0, 0, -3, "n:9"},
        {{9}, 0, 2000000000, 2000000000, "n:9"},              // far beyond the source: nothing
    };
    for (const auto& c : cases) {
        Val destination("n:0"), source("n:0");
        Fill(destination, c.destination);
        Fill(source, {1, 2, 3});
        Val at("n:" + std::to_string(c.at)), from("n:" + std::to_string(c.from));
        Val length("n:" + std::to_string(c.length));
        EXPECT_EQ(CallWith("array_copy", {&destination, &at, &source, &from, &length}), "u");
        EXPECT_EQ(Row(&destination), c.row) << c.at << " " << c.from << " " << c.length;
        EXPECT_EQ(Row(&source), "n:1 n:2 n:3");
    }
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(MathBuiltins, ArrayDirectEntries) {
    Val list("n:0");
    Fill(list, {4, 5});
    Var result;
    F_ArrayGet_Direct(&result, &list, 1);
    EXPECT_EQ(Show(&result.v), "n:5");
    Val number("n:3");
    F_ArrayGet_Direct(&result, &number, 0);
    EXPECT_EQ(Show(&result.v), "u");
    EXPECT_EQ(TakeErrors(), "");
    F_ArrayGet_Direct(&result, &list, 9);
    EXPECT_EQ(TakeErrors(), " !array_get :: Index [0,9] out of range [1,2]");
    Val six("n:6");
    F_ArraySet_Direct(&list, 2, &six);
    EXPECT_EQ(Row(&list), "n:4 n:5 n:6");
    F_ArraySet_Direct(&number, 0, &six);
    EXPECT_EQ(TakeErrors(), " !array_set :: argument 0 is not an array");
}

// A temporary array given to a built-in must not keep the call's copy as its owner.
TEST_F(MathBuiltins, ResultsCopiedFromArgumentsLeaveUnownedArraysUnowned) {
    Val list("n:0");
    Fill(list, {1});
    list.v.arr->owner = nullptr;
    Val other("n:0");
    Var result;
    ScriptValue* args[] = {&list, &other};
    Builtin_CallByIndex(nullptr, nullptr, &result, 2, Index("choose"), args);
    Builtin_CallByIndex(nullptr, nullptr, &result, 1, Index("array_length_1d"), args);
    Val zero("n:0");
    ScriptValue* get[] = {&list, &zero};
    Builtin_CallByIndex(nullptr, nullptr, &result, 2, Index("array_get"), get);
    EXPECT_EQ(list.v.arr->owner, nullptr);
}

}  // namespace

namespace {

TEST(BuiltinResults, OneRowArraysOfRealsAndItems) {
    valuetest::Var result;
    ScriptArray_FromReals(&result, 3, 1.5, -2.0, 0.0);
    ASSERT_EQ(result.v.Kind(), VALUE_ARRAY);
    EXPECT_EQ(result.v.arr->owner, &result.v);
    ASSERT_EQ(result.v.arr->rowCount, 1);
    ASSERT_EQ(result.v.arr->rows[0].length, 3);
    EXPECT_EQ(valuetest::Show(&result.v.arr->rows[0].values[1]), "n:-2");

    const ScriptArrayItem items[] = {{4, nullptr}, {0, "four"}};
    ScriptArray_FromItems(&result, 2, items);
    ASSERT_EQ(result.v.arr->rows[0].length, 2);
    EXPECT_EQ(valuetest::Show(&result.v.arr->rows[0].values[0]), "n:4");
    EXPECT_EQ(valuetest::Show(&result.v.arr->rows[0].values[1]), "s:four");

    ScriptArray_FromReals(&result, 0);
    EXPECT_EQ(result.v.arr->rowCount, 0);
}

}  // namespace
