// json_encode and json_decode: JSON text to maps and lists and back, the wrapping of texts that
// are no object, failures that leave nothing behind, and the converters the secure map files use.
#include <json-c/json.h>

#include "engine/Files/Function/Json.h"
#include "engine/Files/Function/tests/FileFormatTestSupport.h"

namespace fileformattest {
namespace {

class Json : public FileFormatTest {
protected:
    // json_decode of the text; the map shown, or the result when it is no map.
    static std::string Decode(const std::string& text) {
        const std::string shown = Call("json_decode", {"s:" + text});
        const int32_t map = Number(shown);
        return map >= 0 ? MapTree(map) : shown;
    }
    static void Add(int32_t map, const std::string& key, const std::string& value) {
        Val k(key), v(value);
        DsMap_Get(map)->Add(&k.v, &v.v);
    }
    static void AddMarked(int32_t map, const std::string& key, int32_t index, uint32_t mark) {
        Val k(key);
        ScriptValue v{};
        ScriptValue_SetReal(&v, index);
        v.kind |= mark;
        DsMap_Get(map)->Add(&k.v, &v);
    }
    static std::string Encode(int32_t map) { return Call("json_encode", {"n:" + std::to_string(map)}); }
};

TEST_F(Json, DecodeGivesMapsAndListsMarkedAsNested) {
    struct Case {
        const char* text;
        const char* tree;
    };
    const Case cases[] = {
        {R"({"a":1,"b":[1,2,{"c":null}]})", "{s:a=n:1 s:b=[n:1 n:2 {s:c=u}]}"},
        {"[1,2]", "{s:default=[n:1 n:2]}"},
        {"  [ ]  ", "{s:default=[]}"},
        {"hello", "{s:default=s:hello}"},
        {"", "{s:default=s:}"},
        {"\xEF\xBB\xBF{\"a\":\"b\"}", "{s:a=s:b}"},
        {" \t{\"t\":true,\"f\":false}\r\n", "{s:f=n:0 s:t=n:1}"},
        {R"({"s":"caf\u00e9 \ud83d\ude00 \"q\" \\ \/"})", "{s:s=s:caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\" \\ /}"},
        // Integers keep their value past 32 bits; large reals stay reals.
        {R"({"big":12345678901234,"neg":-5000000000,"e":1e300,"f":-0.25})",
         "{s:big=n:12345678901234 s:e=n:1e+300 s:f=n:-0.25 s:neg=n:-5e+09}"},
        {R"({"deep":[[1,[2]],{"x":{"y":[]}}]})", "{s:deep=[[n:1 [n:2]] {s:x={s:y=[]}}]}"},
        // Quotes in a text that is no object break its wrapping as a string.
        {"{\"a\":1", "n:-1"},
        {"say \"hi\"", "n:-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.tree) << c.text;
}

TEST_F(Json, NestedStructuresTakeTheirIndexesBeforeTheirHolder) {
    EXPECT_EQ(Call("json_decode", {"s:{\"a\":{}}"}), "n:1");
    EXPECT_EQ(MapTree(1), "{s:a={}}");
    EXPECT_EQ(Call("json_decode", {"s:{\"l\":[{},[]]}"}), "n:3");
    EXPECT_EQ(MapTree(3), "{s:l=[{} []]}");
}

TEST_F(Json, ANumberIsTheTextOfKeyDefault) {
    EXPECT_EQ(MapTree(Number(Call("json_decode", {"n:3"}))), "{s:default=s:3.00}");
    EXPECT_EQ(MapTree(Number(Call("json_decode", {"i:-7"}))), "{s:default=s:-7.00}");
    const std::string big = MapTree(Number(Call("json_decode", {"n:1e300"})));
    EXPECT_EQ(big.substr(0, 16) + big.substr(big.size() - 4), "{s:default=s:100.00}");
}

TEST_F(Json, TextThatCannotBeReadGivesMinusOneAndLeavesNoStructure) {
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "{\"a\":[";
    for (int i = 0; i < 40; ++i) deep += "]}";
    for (const std::string& text : {std::string(R"({"a":})"), std::string(R"({"a" 1})"), std::string(R"({"a":[1,{"b":}]})"),
                                    std::string("[1,2,]]"), deep}) {
        EXPECT_EQ(Call("json_decode", {"s:" + text}), "n:-1") << text;
    }
    EXPECT_EQ(DsTable_LiveCount(DS_KIND_MAP), 0);
    EXPECT_EQ(DsTable_LiveCount(DS_KIND_LIST), 0);
}

TEST_F(Json, EncodeWritesEveryKind) {
    const int32_t map = DsMap_Create();
    Add(map, "s:r", "n:1.5");
    Add(map, "s:s", "s:a \"b\" \xC3\xA9");
    Add(map, "s:i", "i:-3");
    Add(map, "s:l", "l:9007199254740993");
    Add(map, "s:b", "b:1");
    Add(map, "s:u", "u");
    Add(map, "n:4", "n:0");
    Add(map, "n:2.5", "n:0");
    Val array("u");
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t column = 0; column < 2; ++column) {
            Val n("n:" + std::to_string(row * 2 + column));
            ScriptValue_SetIndexed(&array.v, &n.v, row * ARRAY_ROW_STRIDE + column);
        }
    }
    Val key("s:grid");
    DsMap_Get(map)->Add(&key.v, &array.v);
    const std::string shown = Encode(map);
    ASSERT_EQ(shown.rfind("s:", 0), 0u) << shown;
    json_object* object = json_tokener_parse(shown.c_str() + 2);
    ASSERT_NE(object, nullptr) << shown;
    auto member = [&](const char* name) {
        json_object* m = nullptr;
        return json_object_object_get_ex(object, name, &m) ? std::string(json_object_to_json_string(m)) : "(none)";
    };
    EXPECT_EQ(member("r"), "1.5");
    EXPECT_EQ(member("s"), "\"a \\\"b\\\" \xC3\xA9\"");
    EXPECT_EQ(member("i"), "-3");
    EXPECT_EQ(member("l"), "9007199254740993");
    EXPECT_EQ(member("b"), "true");
    EXPECT_EQ(member("u"), "null");
    EXPECT_EQ(member("4"), "0.0");
    EXPECT_EQ(member("2.50"), "0.0");
    EXPECT_EQ(member("grid"), "[ 0.0, 1.0, 2.0, 3.0 ]");
    json_object_put(object);
}

TEST_F(Json, EncodeFollowsMarksAndStopsAtCycles) {
    const int32_t outer = DsMap_Create();
    const int32_t inner = DsMap_Create();
    const int32_t list = DsList_Create();
    Add(inner, "s:x", "n:1");
    AddMarked(outer, "s:m", inner, DS_MARK_MAP);
    AddMarked(outer, "s:l", list, DS_MARK_LIST);
    AddMarked(outer, "s:gone", 99, DS_MARK_MAP);
    // The list holds itself and the outer map: both print null where they recur.
    ScriptValue self{};
    ScriptValue_SetReal(&self, list);
    self.kind |= DS_MARK_LIST;
    DsList_Get(list)->Add(&self);
    ScriptValue back{};
    ScriptValue_SetReal(&back, outer);
    back.kind |= DS_MARK_MAP;
    DsList_Get(list)->Add(&back);
    const std::string text = Encode(outer).substr(2);
    json_object* object = json_tokener_parse(text.c_str());
    ASSERT_NE(object, nullptr) << text;
    json_object *m = nullptr, *l = nullptr, *gone = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(object, "m", &m));
    ASSERT_TRUE(json_object_object_get_ex(object, "l", &l));
    ASSERT_TRUE(json_object_object_get_ex(object, "gone", &gone));
    EXPECT_STREQ(json_object_to_json_string(m), "{ \"x\": 1.0 }");
    EXPECT_STREQ(json_object_to_json_string(l), "[ null, null ]");
    EXPECT_EQ(gone, nullptr);
    json_object_put(object);
    // The recurring list was marked only inside itself; leave its slot to the teardown.
    DsList_Get(list)->GetItem(0)->kind &= VALUE_KIND_MASK;
    DsList_Get(list)->GetItem(1)->kind &= VALUE_KIND_MASK;
}

TEST_F(Json, EncodeStopsAtATheDepthLimit) {
    const int32_t map = DsMap_Create();
    int32_t list = DsList_Create();
    AddMarked(map, "s:k", list, DS_MARK_LIST);
    for (int i = 0; i < 1500; ++i) {
        const int32_t inner = DsList_Create();
        ScriptValue v{};
        ScriptValue_SetReal(&v, inner);
        v.kind |= DS_MARK_LIST;
        DsList_Get(list)->Add(&v);
        list = inner;
    }
    const std::string text = Encode(map);
    EXPECT_EQ(std::count(text.begin(), text.end(), '['), 999);
    EXPECT_NE(text.find("[ null ]"), std::string::npos);
}

TEST_F(Json, EncodeOfAMissingMapIsEmpty) {
    EXPECT_EQ(Call("json_encode", {"n:0"}), "s:");
    EXPECT_EQ(Call("json_encode", {"n:-1"}), "s:");
    EXPECT_EQ(Json_EncodeMap(5), nullptr);
}

TEST_F(Json, RoundTripsKeepNestedMapsAndLists) {
    const char* texts[] = {
        R"({"a":1,"b":[1,2,{"c":"d","e":[[],{}]}],"f":{"g":{"h":"\u00fc"}}})",
        R"({"list":[true,false,null,-1.5,"x"]})",
    };
    for (const char* text : texts) {
        const int32_t first = Number(Call("json_decode", {std::string("s:") + text}));
        const std::string encoded = Encode(first);
        const int32_t second = Number(Call("json_decode", {encoded}));
        ASSERT_GE(second, 0) << encoded;
        EXPECT_EQ(MapTree(second), MapTree(first)) << encoded;
    }
}

TEST_F(Json, DecodeIntoAnExistingMapKeepsItsPresentKeys) {
    const int32_t map = DsMap_Create();
    Add(map, "s:a", "s:kept");
    json_object* object = json_tokener_parse(R"({"a":{"lost":1},"b":[2]})");
    EXPECT_EQ(Json_DecodeToMap(object, map), -1);
    json_object_put(object);
    EXPECT_EQ(MapTree(map), "{s:a=s:kept s:b=[n:2]}");
    // The refused pair's nested map went with it.
    EXPECT_EQ(DsTable_LiveCount(DS_KIND_MAP), 1);
    EXPECT_EQ(Json_DecodeText("[1]"), -1);
    EXPECT_EQ(Json_DecodeText("nope"), -1);
}

TEST_F(Json, SecureMapFilesCarryTheJsonText) {
    DsBuiltins_SetHooks({nullptr, Json_EncodeMap, Json_DecodeText, nullptr});
    const int32_t map = Number(Call("json_decode", {R"(s:{"hp":3,"bag":["sword",{"gold":12}]})"}));
    Call("ds_map_secure_save", {"n:" + std::to_string(map), "s:slot.dat"});
    const int32_t loaded = Number(Call("ds_map_secure_load", {"s:slot.dat"}));
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(MapTree(loaded), "{s:bag=[s:sword {s:gold=n:12}] s:hp=n:3}");
    DsBuiltins_SetHooks({});
}

}  // namespace
}  // namespace fileformattest
