#include <gtest/gtest.h>

#include <cstring>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/ExtensionsWriter.h"
#include "tools/datafile/LanguageWriter.h"
#include "tools/datafile/ScriptsWriter.h"
#include "tools/datafile/ShadersWriter.h"
#include "tools/datafile/SoundsWriter.h"
#include "tools/datafile/tests/ChunkBytes.h"

using datafile::DataFileWriter;
using datafile_test::PayloadOf;
using datafile_test::TextAt;
using datafile_test::WordAt;

namespace {
float FloatAt(const std::vector<uint8_t>& file, size_t at) {
    uint32_t bits = WordAt(file, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
}  // namespace

TEST(ScriptsWriter, AbsentSlotsKeepTheirIndexAsOffsetZero) {
    DataFileWriter w;
    std::vector<datafile::ScriptDef> scripts(3);
    scripts[0] = {false, "scrFirst", 12};
    scripts[1].absent = true;
    scripts[2] = {false, "scrThird", 40};
    datafile::WriteScripts(w, scripts);
    std::vector<uint8_t> file = w.Finish();
    const size_t p = PayloadOf(file, "SCPT");
    ASSERT_EQ(WordAt(file, p), 3u);
    EXPECT_EQ(WordAt(file, p + 8), 0u);
    const size_t third = WordAt(file, p + 12);
    EXPECT_EQ(TextAt(file, WordAt(file, third)), "scrThird");
    EXPECT_EQ(WordAt(file, third + 4), 40u);
    EXPECT_EQ(WordAt(file, WordAt(file, p + 4) + 4), 12u);
}

TEST(SoundsWriter, SoundEntriesGroupsAndEmbeddedAudio) {
    DataFileWriter w;
    datafile::SoundDef s;
    s.name = "sndHit";
    s.kind = datafile::kSoundCompressed;
    s.extension = ".ogg";
    s.file = "hit.ogg";
    s.gain = 0.5f;
    s.audioGroup = 1;
    s.audioIndex = 1;
    datafile::SoundDef none;
    none.absent = true;
    datafile::WriteSounds(w, {none, s});
    datafile::WriteAudioGroups(w, {"audiogroup_default", "music"});
    const std::vector<uint8_t> clip = {'R', 'I', 'F', 'F', 1, 2, 3};
    datafile::AudioFileDef gap;
    gap.absent = true;
    datafile::WriteAudio(w, {gap, {false, clip}});
    std::vector<uint8_t> file = w.Finish();

    const size_t sond = PayloadOf(file, "SOND");
    EXPECT_EQ(WordAt(file, sond + 4), 0u);
    const size_t e = WordAt(file, sond + 8);
    EXPECT_EQ(TextAt(file, WordAt(file, e)), "sndHit");
    EXPECT_EQ(WordAt(file, e + 4), 102u);
    EXPECT_EQ(TextAt(file, WordAt(file, e + 8)), ".ogg");
    EXPECT_EQ(TextAt(file, WordAt(file, e + 12)), "hit.ogg");
    EXPECT_EQ(FloatAt(file, e + 20), 0.5f);
    EXPECT_EQ(WordAt(file, e + 28), 1u);
    EXPECT_EQ(WordAt(file, e + 32), 1u);
    EXPECT_EQ(WordAt(file, sond - 4), 12u + 36u);  // one 36-byte entry

    const size_t agrp = PayloadOf(file, "AGRP");
    ASSERT_EQ(WordAt(file, agrp), 2u);
    EXPECT_EQ(TextAt(file, WordAt(file, WordAt(file, agrp + 8))), "music");

    const size_t audo = PayloadOf(file, "AUDO");
    EXPECT_EQ(WordAt(file, audo + 4), 0u);
    const size_t entry = WordAt(file, audo + 8);
    ASSERT_EQ(WordAt(file, entry), clip.size());
    EXPECT_TRUE(std::equal(clip.begin(), clip.end(), file.begin() + entry + 4));
}

TEST(ExtensionsWriter, PackagesFilesAndFunctionsNest) {
    datafile::ExtensionFunctionDef fn;
    fn.name = "ext_add";
    fn.id = 3;
    fn.callingKind = 12;
    fn.resultType = 2;
    fn.externalName = "ext_add_impl";
    fn.argumentTypes = {2, 1};
    datafile::ExtensionFunctionDef missing;
    missing.absent = true;
    datafile::ExtensionFileDef file;
    file.fileName = "libext.so";
    file.initFunction = "ext_init";
    file.kind = 1;
    file.functions = {missing, fn};
    datafile::ExtensionPackageDef pkg;
    pkg.name = "Ext";
    pkg.files = {file};
    datafile::ExtensionPackageDef gap;
    gap.absent = true;
    DataFileWriter w;
    datafile::WriteExtensions(w, {gap, pkg});
    std::vector<uint8_t> out = w.Finish();

    const size_t p = PayloadOf(out, "EXTN");
    ASSERT_EQ(WordAt(out, p), 2u);
    EXPECT_EQ(WordAt(out, p + 4), 0u);
    const size_t package = WordAt(out, p + 8);
    EXPECT_EQ(TextAt(out, WordAt(out, package)), "Ext");
    EXPECT_EQ(WordAt(out, package + 4), 0u);  // empty texts are "none"
    ASSERT_EQ(WordAt(out, package + 12), 1u);
    const size_t f = WordAt(out, package + 16);
    EXPECT_EQ(TextAt(out, WordAt(out, f)), "libext.so");
    EXPECT_EQ(WordAt(out, f + 4), 0u);  // no finalization function
    EXPECT_EQ(TextAt(out, WordAt(out, f + 8)), "ext_init");
    ASSERT_EQ(WordAt(out, f + 16), 2u);
    EXPECT_EQ(WordAt(out, f + 20), 0u);
    const size_t func = WordAt(out, f + 24);
    EXPECT_EQ(TextAt(out, WordAt(out, func)), "ext_add");
    EXPECT_EQ(WordAt(out, func + 4), 3u);
    EXPECT_EQ(WordAt(out, func + 8), 12u);
    EXPECT_EQ(TextAt(out, WordAt(out, func + 16)), "ext_add_impl");
    EXPECT_EQ(WordAt(out, func + 20), 2u);
    EXPECT_EQ(WordAt(out, func + 24), 2u);
    EXPECT_EQ(WordAt(out, func + 28), 1u);
}

TEST(ShadersWriter, GlslSourcesSitInWordsTwoAndThree) {
    datafile::ShaderDef plain;
    plain.name = "shPlain";
    plain.vertexSource = "#version 330 core\nvoid main(){}\n";
    plain.fragmentSource = "#version 330 core\nout vec4 c;\nvoid main(){c=vec4(1);}\n";
    plain.attributes = {"in_Position", "in_Colour"};
    datafile::ShaderDef gap;
    gap.absent = true;
    datafile::ShaderDef extended = plain;
    extended.name = "shExt";
    extended.attributes = {};
    extended.extensionVersion = 2;
    DataFileWriter w;
    datafile::WriteShaders(w, {plain, gap, extended});
    std::vector<uint8_t> file = w.Finish();

    const size_t p = PayloadOf(file, "SHDR");
    ASSERT_EQ(WordAt(file, p), 3u);
    EXPECT_EQ(WordAt(file, p + 8), 0u);
    const size_t r = WordAt(file, p + 4);
    EXPECT_EQ(TextAt(file, WordAt(file, r)), "shPlain");
    EXPECT_EQ(WordAt(file, r + 4), 1u);
    EXPECT_EQ(TextAt(file, WordAt(file, r + 8)), plain.vertexSource);
    EXPECT_EQ(TextAt(file, WordAt(file, r + 12)), plain.fragmentSource);
    for (size_t word = 4; word <= 9; ++word) EXPECT_EQ(WordAt(file, r + 4 * word), 0u);
    ASSERT_EQ(WordAt(file, r + 40), 2u);
    EXPECT_EQ(TextAt(file, WordAt(file, r + 48)), "in_Colour");

    const size_t x = WordAt(file, p + 12);
    EXPECT_EQ(WordAt(file, x + 4), 0x80000001u);
    EXPECT_EQ(WordAt(file, x + 40), 0u);
    EXPECT_EQ(WordAt(file, x + 44), 2u);  // extension block version
    // The record ends after the version-2 words, where the string chunk begins.
    EXPECT_EQ(x + 48 + 12 * 4, PayloadOf(file, "STRG") - 8);
}

TEST(LanguageWriter, KeysThenEachLanguageWithItsTexts) {
    datafile::LanguagesDef def;
    def.keys = {"hello", "bye"};
    def.languages = {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "", {"Hallo", "Tschuess"}}};
    DataFileWriter w;
    datafile::WriteLanguages(w, def);
    std::vector<uint8_t> file = w.Finish();
    const size_t p = PayloadOf(file, "LANG");
    EXPECT_EQ(WordAt(file, p - 4), 12u + 8u + 2u * 16u);
    EXPECT_EQ(WordAt(file, p + 4), 2u);
    EXPECT_EQ(WordAt(file, p + 8), 2u);
    EXPECT_EQ(TextAt(file, WordAt(file, p + 16)), "bye");
    EXPECT_EQ(TextAt(file, WordAt(file, p + 20)), "English");
    EXPECT_EQ(TextAt(file, WordAt(file, p + 32)), "Bye");
    EXPECT_EQ(TextAt(file, WordAt(file, p + 36)), "Deutsch");
    EXPECT_EQ(WordAt(file, p + 40), 0u);  // no region
    EXPECT_EQ(TextAt(file, WordAt(file, p + 48)), "Tschuess");

    def.languages[1].texts.pop_back();
    DataFileWriter bad;
    EXPECT_THROW(datafile::WriteLanguages(bad, def), std::invalid_argument);
}
