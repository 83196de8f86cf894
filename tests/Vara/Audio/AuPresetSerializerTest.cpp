// The DSP presets file: whole files load, a bad preset leaves none, a file
// that is missing or no JSON object leaves the presets as they were, and
// what is saved reads back to the same presets.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/Dsp/AuDspPresetManager.h"
#include "Vara/Audio/AuPresetSerializer.h"
#include "Vara/Audio/AuVaraContext.h"
#include "tests/Vara/Audio/AuVaraFixture.h"

namespace {

// The presets are reached through free functions and are shared by the whole program, so each test
// has to leave them empty for the next one.
class AuPresetSerializerTest : public AuVaraTest::EngineFixture {
protected:
    void TearDown() override {
        // The presets go first, while the engine that the base fixture takes down is still up.
        AuDspPresetRemoveAll();
        AuVaraTest::EngineFixture::TearDown();
    }
    // Loads from memory with an explicit length, so the text needs no terminator and may be empty.
    // The message is handed over whatever the result is, which lets a case check that a good load
    // leaves it empty.
    static AuPresetLoadResult Load(const std::string& text, std::u16string* message = nullptr) {
        TString<char16_t> out;
        const AuPresetLoadResult result =
            AuPresetSerializerLoadText(text.data(), static_cast<uint32_t>(text.size()), &out);
        if (message)
            *message = out.Str();
        return result;
    }
    // Returns -1 for an unknown preset or an index past its parameters. The values expected in
    // these tests are 0 or more, so a missing parameter cannot pass for a real one.
    static float Param(const char* preset, unsigned index) {
        AuDspPresetInfo info;
        // The order matters: info.params is read only after AuDspPresetGet has succeeded and
        // filled info.
        if (!AuDspPresetGet(Token64(preset), &info) || index >= info.params->Count())
            return -1.0f;
        return (*info.params)[index].value;
    }
};

// Gives one member of the root object without the outer braces, so that several can be joined with
// commas. The body is pasted in as it is, which lets a case leave out "params" or give it the
// wrong kind of value.
std::string Echo(const std::string& name, const std::string& body) {
    return "\"" + name + "\": {\"type\": \"echo\", \"buss\": \"world\", " + body + "}";
}

TEST_F(AuPresetSerializerTest, AFileIsTakenWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::string text;
        AuPresetLoadResult result;
        unsigned presets;  // after the load; "old" was there before
        // Null means the message is not compared, while an empty string demands that there be
        // none.
        const char16_t* message;
    };
    // The three results differ in what becomes of "old". A loaded file replaces the whole set, so
    // "{}" leaves 0 presets. A rejected file also leaves 0, even when only its third preset is
    // bad. Text that yields no root object never touches the set, so 1 remains.
    const Case cases[] = {
        {"empty root", "{}", AU_PRESET_LOADED, 0, u""},
        {"lower-case type, range ends", "{" + Echo("cave", "\"params\": {\"Delay\": 10, \"DecayRatio\": 1}") + "}",
         AU_PRESET_LOADED, 1, u""},
        {"empty params", "{" + Echo("cave", "\"params\": {}") + "}", AU_PRESET_LOADED, 1, u""},
        {"0.1 over max", "{" + Echo("cave", "\"params\": {\"Delay\": 5000.1}") + "}", AU_PRESET_REJECTED, 0,
         u"Preset param 'Delay' has value (5000.10) outside of range [min: 10.00, max: 5000.00]."},
        {"under min", "{" + Echo("cave", "\"params\": {\"Delay\": 9.99}") + "}", AU_PRESET_REJECTED, 0,
         u"Preset param 'Delay' has value (9.99) outside of range [min: 10.00, max: 5000.00]."},
        {"no params", "{" + Echo("cave", "\"x\": 1") + "}", AU_PRESET_REJECTED, 0,
         u"'params' missing in dsp preset file."},
        {"params no object", "{" + Echo("cave", "\"params\": []") + "}", AU_PRESET_REJECTED, 0,
         u"Failed to parse 'params' in the dsp preset file."},
        {"param no number", "{" + Echo("cave", "\"params\": {\"Delay\": \"far\"}") + "}", AU_PRESET_REJECTED, 0,
         u"Failed to parse param name 'Delay'."},
        {"param the type lacks", "{" + Echo("cave", "\"params\": {\"Pitch\": 1}") + "}", AU_PRESET_REJECTED, 0,
         u"Preset param 'Pitch' is no parameter of 'echo'."},
        {"preset no object", "{\"cave\": 3}", AU_PRESET_REJECTED, 0,
         u"Failed to parse preset 'cave' in DSP preset file."},
        {"no type", "{\"cave\": {\"buss\": \"world\", \"params\": {}}}", AU_PRESET_REJECTED, 0,
         u"'type' missing in DSP preset file."},
        {"type no string", "{\"cave\": {\"type\": 5, \"buss\": \"world\", \"params\": {}}}", AU_PRESET_REJECTED, 0,
         u"Failed to parse 'type' in DSP preset file."},
        {"unknown type", "{\"cave\": {\"type\": \"wobble\", \"buss\": \"world\", \"params\": {}}}", AU_PRESET_REJECTED,
         0, u"'wobble' is an invalid DSP type."},
        {"no buss", "{\"cave\": {\"type\": \"echo\", \"params\": {}}}", AU_PRESET_REJECTED, 0,
         u"'buss' missing in DSP preset file."},
        {"unknown buss", "{\"cave\": {\"type\": \"echo\", \"buss\": \"nowhere\", \"params\": {}}}", AU_PRESET_REJECTED,
         0, u"Buss 'nowhere' is an invalid buss.."},
        {"one bad of three: the good ones go too",
         "{" + Echo("one", "\"params\": {}") + ", " + Echo("two", "\"params\": {}") + ", " +
             Echo("three", "\"params\": {\"Delay\": 1}") + "}",
         AU_PRESET_REJECTED, 0, nullptr},
        {"no JSON", "{\"cave\": ", AU_PRESET_UNCHANGED, 1, nullptr},
        {"nothing at all", "", AU_PRESET_UNCHANGED, 1, nullptr},
        {"root no object", "[1, 2]", AU_PRESET_UNCHANGED, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts with exactly one preset, so the count afterwards does not depend on the
        // case before it.
        AuDspPresetRemoveAll();
        AuDspPresetCreate(Token64("old"), u"FLANGE", Token64("music"));
        std::u16string message;
        EXPECT_EQ(Load(c.text, &message), c.result) << c.what;
        EXPECT_EQ(AuDspPresetCount(), c.presets) << c.what;
        if (c.message) {
            EXPECT_EQ(message, c.message) << c.what;
        }
        if (c.result == AU_PRESET_UNCHANGED)
            EXPECT_TRUE(AuDspPresetExists(Token64("old"))) << c.what;
        else
            EXPECT_FALSE(AuDspPresetExists(Token64("old"))) << c.what;
    }
}

TEST_F(AuPresetSerializerTest, ALoadedPresetHasTheFilesTypeBussAndValuesAndDefaultsElsewhere) {
    // 5000 is the maximum of Delay itself, and a value equal to the limit is accepted; the table
    // above covers 10, the lower end. MaxChannels is not named in the text, so index 2 shows the
    // default.
    ASSERT_EQ(Load("{" + Echo("cave", "\"params\": {\"Delay\": 5000, \"DecayRatio\": 0}") + "}"), AU_PRESET_LOADED);
    AuDspPresetInfo info;
    ASSERT_TRUE(AuDspPresetGet(Token64("cave"), &info));
    EXPECT_EQ(info.type, AU_DSP_ECHO);
    EXPECT_EQ(info.buss, Token64("world"));
    EXPECT_EQ(Param("cave", 0), 5000.0f);
    EXPECT_EQ(Param("cave", 1), 0.0f);
    EXPECT_EQ(Param("cave", 2), 0.0f);  // MaxChannels: the type's default
}

TEST_F(AuPresetSerializerTest, WhatIsSavedReadsBackTheSameThroughTheDataFiles) {
    AuDspPresetCreate(Token64("cave"), u"Echo", Token64("world"));
    // This value has no short decimal form. If the writer printed two decimals, as the range
    // messages do, it would read back as 0.12; the exact comparison below needs enough digits to
    // give the same float again.
    AuDspPresetSetParam(Token64("cave"), u"DecayRatio", 0.123456789f, 0.0f);
    AuDspPresetSetParam(Token64("cave"), u"Delay", 4999.99f, 0.0f);
    AuDspPresetCreate(Token64("hall02"), u"flange", Token64("music"));
    // The values are taken from the manager after they are set, so the comparison is with what it
    // really held and not with the literals above.
    const float cave[] = {Param("cave", 0), Param("cave", 1), Param("cave", 2)};
    ASSERT_TRUE(AuPresetSerializerSave());
    ASSERT_NE(m_assets->Get(AU_PRESET_FILE_NAME), nullptr);
    // Without this the presets just created would still be there, and the checks below could pass
    // even if the load did nothing.
    AuDspPresetRemoveAll();
    EXPECT_EQ(AuPresetSerializerLoad(), AU_PRESET_LOADED);
    EXPECT_EQ(AuDspPresetCount(), 2u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(Param("cave", i), cave[i]) << i;  // bit for bit
    AuDspPresetInfo hall;
    ASSERT_TRUE(AuDspPresetGet(Token64("hall02"), &hall));
    EXPECT_EQ(hall.type, AU_DSP_FLANGE);
    EXPECT_EQ(hall.buss, Token64("music"));
}

TEST_F(AuPresetSerializerTest, TheSoundsStartLoadsTheDatasFile) {
    PrefStartup();
    const std::string text = "{" + Echo("cave", "\"params\": {\"Delay\": 300}") + "}";
    // The file has to be in place before Initialize, because that call is what loads the presets
    // here; the test never calls the loader itself.
    m_assets->Put(AU_PRESET_FILE_NAME, std::vector<uint8_t>(text.begin(), text.end()));
    Au::CVaraContext context;
    context.Initialize();
    EXPECT_EQ(Param("cave", 0), 300.0f);
    context.Shutdown();
    // Checked before TearDown removes the presets, so the 0 is the work of Shutdown.
    EXPECT_EQ(AuDspPresetCount(), 0u);
}

TEST_F(AuPresetSerializerTest, AMissingOrEmptyFileLeavesThePresets) {
    AuDspPresetCreate(Token64("old"), u"echo", Token64("world"));
    // No file has been stored yet, so this is the missing file; the next load finds one of zero
    // bytes. "old" is not created again in between, so the last check covers both loads.
    EXPECT_EQ(AuPresetSerializerLoad(), AU_PRESET_UNCHANGED);
    m_assets->Put(AU_PRESET_FILE_NAME, {});
    EXPECT_EQ(AuPresetSerializerLoad(), AU_PRESET_UNCHANGED);
    EXPECT_TRUE(AuDspPresetExists(Token64("old")));
}

}  // namespace
