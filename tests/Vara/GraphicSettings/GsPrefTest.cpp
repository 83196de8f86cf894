// The settings in the local preferences: the 'grfx' record's encodings,
// damaged records, chunks of older versions upgraded by the preference
// layer, the Alt+Ctrl+Shift reset and old builds.

#include <gtest/gtest.h>

#include <cstring>

#include "Vara/Pref/PrGraphics.h"
#include "Vara/Pref/PrInt.h"
#include "tests/Support/TestPacked.h"
#include "tests/Vara/GraphicSettings/GsTestSupport.h"

using namespace GraphicSettings;

namespace {

// Checks how graphics options travel between the settings context and the packed 'grfx' record.
// The plain tests call GsPackGraphics and GsUnpackGraphics directly on options taken from a
// freshly reset context, while the fixture tests go through OnPrefExport, OnPrefImport and
// OnPrefImportDone with real pack files. Older chunk versions are written with their own schema,
// read back and passed through the registered filter before the context sees them. The context is
// global, so it is reset before use, and the hooks have to be set before ResetDefaults runs on it.
Options Defaults() {
    TestPlatformStartup();
    GsReset();
    GraphicSettings::Hooks hooks = {};
    hooks.setPrefsDirty = [] {};
    GsSetHooks(hooks);
    GsContextGet()->ResetDefaults();
    return GsContextGet()->GetOptions();
}

// Each case edits one option, checks the stored form and then the value read back. Gamma fits a
// byte in steps of 3/256 above 0.5: 1.0 lies 42.67 steps up, is stored as 43 and returns as 0.5 +
// 43 * 3/256 = 1.00390625. At 3.5 the step would be 256, so 255 is stored and 3.48828125 returns.
// Texture detail is stored as 3 minus the option, and cinema is stored inverted.
TEST(GsPackGraphics, ValuesAreStoredInTheirPackedForms) {
    const Options defaults = Defaults();
    const struct {
        const char* name;
        void (*edit)(Options*);
        void (*check)(const PrefPackGraphics&);
        void (*checkBack)(const Options&);
    } cases[] = {
        {"gamma 1.0", [](Options* o) { o->gamma = 1.0f; },
         [](const PrefPackGraphics& r) { EXPECT_EQ(TestValue(r.gamma), 43); },
         [](const Options& o) { EXPECT_EQ(o.gamma, 1.00390625f); }},
        {"gamma 3.5", [](Options* o) { o->gamma = 3.5f; },
         [](const PrefPackGraphics& r) { EXPECT_EQ(TestValue(r.gamma), 255); },
         [](const Options& o) { EXPECT_EQ(o.gamma, 3.48828125f); }},
        {"gamma 0.5", [](Options* o) { o->gamma = 0.5f; },
         [](const PrefPackGraphics& r) { EXPECT_EQ(TestValue(r.gamma), 0); },
         [](const Options& o) { EXPECT_EQ(o.gamma, 0.5f); }},
        {"texture high", [](Options* o) { o->textureDetail = 0; },
         [](const PrefPackGraphics& r) { EXPECT_EQ(TestValue(r.terrain), 3); },
         [](const Options& o) { EXPECT_EQ(o.textureDetail, 0u); }},
        {"texture low", [](Options* o) { o->textureDetail = 2; },
         [](const PrefPackGraphics& r) { EXPECT_EQ(TestValue(r.terrain), 1); },
         [](const Options& o) { EXPECT_EQ(o.textureDetail, 2u); }},
        {"cinema on", [](Options* o) { o->cinema = 1; },
         [](const PrefPackGraphics& r) { EXPECT_EQ(TestValue(r.cinema), 0); },
         [](const Options& o) { EXPECT_EQ(o.cinema, 1u); }},
        {"window position", [](Options* o) { o->windowPos = {-20, 5}; },
         [](const PrefPackGraphics& r) {
             // Positions are kept as 16-bit two's complement: -20 is 65536 - 20 = 0xFFEC, and
             // unpacking has to extend the sign to get -20 back.
             EXPECT_EQ(TestValue(r.windowPos.x), 0xFFEC);
             EXPECT_EQ(TestValue(r.windowPos.y), 0x0005);
         },
         [](const Options& o) { EXPECT_EQ(o.windowPos, (Pair{-20, 5})); }},
        {"flags", [](Options* o) { o->flags = 1u << FLAG_EFFECT_LOD | 1u << FLAG_HIGH_RES_CHARACTER | 1u << FLAG_VSYNC; },
         [](const PrefPackGraphics& r) { EXPECT_EQ(TestValue(r.flags), 0x100u | 0x1u | 0x2u); },
         [](const Options& o) {
             // The packed bits have their own numbering, so the round trip must translate them
             // both ways rather than copy the word.
             EXPECT_EQ(o.flags, 1u << FLAG_EFFECT_LOD | 1u << FLAG_HIGH_RES_CHARACTER | 1u << FLAG_VSYNC);
         }},
        // The byte cannot hold it: the device's default rate is stored.
        {"refresh 300", [](Options* o) { o->refresh = 300; },
         [](const PrefPackGraphics& r) { EXPECT_EQ(TestValue(r.refresh), 0); },
         [](const Options& o) { EXPECT_EQ(o.refresh, 0u); }},
        {"refresh 144", [](Options* o) { o->refresh = 144; },
         [](const PrefPackGraphics& r) { EXPECT_EQ(TestValue(r.refresh), 144); },
         [](const Options& o) { EXPECT_EQ(o.refresh, 144u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that one case's edit cannot leak into the next.
        Options o = defaults;
        c.edit(&o);
        PrefPackGraphics record;
        GsPackGraphics(o, &record);
        // Mode and preset are written as 0 in all these cases, whichever option was edited.
        EXPECT_EQ(TestValue(record.mode), 0);
        EXPECT_EQ(TestValue(record.preset), 0);
        c.check(record);
        // Starts zeroed, so a nonzero value checked below can have come from the record alone.
        Options back = {};
        GsUnpackGraphics(record, &back);
        c.checkBack(back);
    }
}

TEST(GsPackGraphics, DamagedBytesTakeEachFieldsFallBack) {
    PrefPackGraphics record;
    // Puts 255 in each byte-sized choice, beyond what the options accept, so unpacking has to pick
    // the field's own fall-back instead of passing the number on.
    std::memset(&record, 0xFF, sizeof record);
    // Zero sizes are a separate kind of damage: all-ones bytes would not exercise the replacement
    // by 1024 x 768 that is expected below.
    record.windowSize = {0, 0};
    record.fullscreenSize = {0, 0};
    record.terrain = 0;
    Options o = {};
    GsUnpackGraphics(record, &o);
    // The fall-backs differ by field and are not simply 0 or the nearest valid value, so a new
    // field needs its own expectation here.
    EXPECT_EQ(o.animation, 1u);
    EXPECT_EQ(o.antiAliasing, 0u);
    EXPECT_EQ(o.cinema, 0u);
    EXPECT_EQ(o.environment, 1u);
    EXPECT_EQ(o.frameLimit, 0u);
    EXPECT_EQ(o.lodDistance, 1u);
    EXPECT_EQ(o.postProc, 1u);
    EXPECT_EQ(o.reflections, 1u);
    EXPECT_EQ(o.sampling, 1u);
    EXPECT_EQ(o.screenMode, 1u);
    EXPECT_EQ(o.shaders, 2u);
    EXPECT_EQ(o.shadows, 2u);
    EXPECT_EQ(o.textureDetail, 0u);  // a stored 0 is high
    EXPECT_EQ(o.charModelLimit, 2u);
    EXPECT_EQ(o.charModelQuality, 2u);
    EXPECT_EQ(o.windowSize, (Pair{1024, 768}));
    EXPECT_EQ(o.fullscreenSize, (Pair{1024, 768}));
    EXPECT_EQ(o.flags, 0xFFFu);  // only mapped bits arrive
}

// Runs the context against the preference layer. The base SetUp must come first because it creates
// m_context and installs the hooks that count in s_dirty; the base TearDown comes last, after the
// preference registry has been reset.
class GsPrefTest : public GsTest {
protected:
    void SetUp() override {
        GsTest::SetUp();
        PrefReset();
        m_context->ResetDefaults();
        // Cleared after ResetDefaults, so that a dirty mark made by the reset is not counted in a
        // test.
        s_dirty = 0;
    }
    void TearDown() override {
        PrefResetRegistry();
        GsTest::TearDown();
    }

    // Finds the graphics chunk's registration among those of the local location, or null when
    // there is none. StoredPack depends on a hit, since it hands the result to the filter as an
    // array of one.
    static const PrefRegistration* Graphics() {
        unsigned count = 0;
        const PrefRegistration* registrations = PrefGetRegistrations(PREF_LOCATION_LOCAL, &count);
        for (unsigned i = 0; i < count; ++i) {
            if (registrations[i].code == PREF_CHUNK_GRAPHICS)
                return &registrations[i];
        }
        return nullptr;
    }

    // A stored local pack holding the chunk at a version, read back and
    // upgraded by the preference layer as an import does.
    static IPackFile* StoredPack(unsigned version, const PackFieldDef* schema, const void* record) {
        // The pack is written out and created again from its bytes, so the filter works on a chunk
        // that was really read at the given version. The caller owns the returned pack and must
        // release it.
        IPackFile* pack = PackFileCreateEmpty(PackFourCC("locl"));
        pack->WriteChunk(PREF_CHUNK_GRAPHICS, version, schema, record);
        TArray<uint8_t> bytes;
        EXPECT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
        pack->Release();
        pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        EXPECT_TRUE(pack->CanFilter(1, Graphics()));
        pack->Filter(1, Graphics(), nullptr);
        return pack;
    }
};

TEST_F(GsPrefTest, TheExportedChunkImportsToTheSameOptions) {
    Options& o = m_context->EditOptions();
    o.gamma = 1.0f;
    o.shadows = 4;
    o.textureDetail = 0;
    o.windowPos = {-20, 5};
    o.fullscreenSize = {2560, 1440};
    o.flags = 0x0F0;
    o.charModelQuality = 4;
    // A copy, not a reference: the context is reset below, and the comparison needs the values as
    // they were exported.
    const Options exported = m_context->GetOptions();
    IPackFile* writer = PackFileCreateEmpty(PackFourCC("locl"));
    m_context->OnPrefExport(PREF_LOCATION_LOCAL, writer, nullptr);
    EXPECT_EQ(writer->GetChunkVersion(PREF_CHUNK_GRAPHICS), 4);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
    writer->Release();
    // Without this reset the import could do nothing and the comparison would still pass.
    m_context->ResetDefaults();
    IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
    ASSERT_NE(pack, nullptr);
    s_dirty = 0;
    m_context->OnPrefImport(PREF_LOCATION_LOCAL, pack);
    pack->Release();
    Options expected = exported;
    // Of the values set above, gamma alone loses precision in its byte, so the expected options
    // take the rounded value.
    expected.gamma = 1.00390625f;
    EXPECT_TRUE(GsOptionsEqual(m_context->GetOptions(), expected));
    // The import marks the preferences dirty exactly once.
    EXPECT_EQ(s_dirty, 1u);
    // Nothing reaches the engine until the options are applied.
    EXPECT_TRUE(Applied().empty());
}

// Fields that a version lacks must arrive with fixed values: character limit 1 and quality 2 for
// versions 0 and 1, and for version 0 also frame limit 0 and detail distance 1. Values that a
// version does store are kept, even zeros, as version 3's detail distance of 0 shows. The effect
// detail flag is switched on for all four versions.
TEST_F(GsPrefTest, OlderChunksGainEffectLevelOfDetailAndTheNewFields) {
    PrefPackGraphicsV0 v0 = {};
    v0.shader = 3;
    // A real size is needed in each record, because a zero size would be replaced by 1024 x 768.
    v0.windowSize = {1280, 720};
    PrefPackGraphicsV2 v2 = {};
    v2.shader = 1;
    v2.windowSize = {1280, 720};
    v2.charLimit = 4;
    v2.charQuality = 0;
    v2.frameLimit = 2;
    v2.lodDistance = 3;
    PrefPackGraphicsV1 v1 = {};
    v1.windowSize = {1280, 720};
    v1.frameLimit = 1;
    v1.lodDistance = 2;
    PrefPackGraphicsV3 v3 = {};
    v3.windowSize = {1280, 720};
    v3.flags = 0x10;  // packed bit 4: the display option
    v3.charLimit = 3;
    v3.charQuality = 4;
    const struct {
        unsigned version;
        const PackFieldDef* schema;
        const void* record;
        uint32_t flags;
        uint32_t frameLimit, lodDistance, charLimit, charQuality;
    } cases[] = {
        {0, PREF_PACK_GRAPHICS_V0, &v0,
         1u << FLAG_EFFECT_LOD | 1u << FLAG_HIGH_RES_CHARACTER | 1u << FLAG_STEREO | 1u << FLAG_VSYNC, 0, 1, 1, 2},
        {1, PREF_PACK_GRAPHICS_V1, &v1, 1u << FLAG_EFFECT_LOD, 1, 2, 1, 2},
        {2, PREF_PACK_GRAPHICS_V2, &v2, 1u << FLAG_EFFECT_LOD, 2, 3, 4, 0},
        {3, PREF_PACK_GRAPHICS_V3, &v3, 1u << FLAG_EFFECT_LOD | 1u << FLAG_DISPLAY_OPTION, 0, 0, 3, 4},
    };
    for (const auto& c : cases) {
        IPackFile* pack = StoredPack(c.version, c.schema, c.record);
        // The same context takes all four imports without a reset between them, so values must be
        // overwritten by each chunk.
        m_context->OnPrefImport(PREF_LOCATION_LOCAL, pack);
        pack->Release();
        const Options& o = m_context->GetOptions();
        EXPECT_EQ(o.flags, c.flags) << c.version;
        EXPECT_EQ(o.frameLimit, c.frameLimit) << c.version;
        EXPECT_EQ(o.lodDistance, c.lodDistance) << c.version;
        EXPECT_EQ(o.charModelLimit, c.charLimit) << c.version;
        EXPECT_EQ(o.charModelQuality, c.charQuality) << c.version;
        EXPECT_EQ(o.windowSize, (Pair{1280, 720})) << c.version;
    }
}

// Shadows tell the sources apart: 4 is stored, 1 is the default and 3 is what the context held
// before the import.
TEST_F(GsPrefTest, TheStoredChunkIsSetAsideForDefaultsWhenAskedOrTooOld) {
    PrefPackGraphics stored = {};
    stored.shadow = 4;
    stored.windowSize = {800, 600};
    const Options defaults = m_context->GetOptions();
    const struct {
        const char* name;
        bool chord;
        bool hasPack;
        uint32_t build;
        bool defaults;
    } cases[] = {
        {"stored", false, true, 62094, false},
        {"Alt+Ctrl+Shift held", true, true, 62094, true},
        {"no pack", false, false, 0, true},
        {"build before 15223", false, true, 15222, true},
    };
    for (const auto& c : cases) {
        m_context->EditOptions().shadows = 3;
        s_chord = c.chord;
        IPackFile* pack = c.hasPack ? StoredPack(PREF_GRAPHICS_VERSION, PREF_PACK_GRAPHICS_V4, &stored) : nullptr;
        m_context->OnPrefImport(PREF_LOCATION_LOCAL, pack);
        // The build number arrives only here, after the chunk was imported, so an import from
        // build 15222 has to be undone at this step. The last refused number is tested, one below
        // 15223.
        m_context->OnPrefImportDone(PREF_LOCATION_LOCAL, c.build);
        if (pack)
            pack->Release();
        EXPECT_EQ(GsOptionsEqual(m_context->GetOptions(), defaults), c.defaults) << c.name;
        EXPECT_EQ(m_context->GetShadows(), c.defaults ? 1u : 4u) << c.name;
    }
    // Other locations are not the settings'.
    m_context->EditOptions().shadows = 3;
    // A null pack and build 0 would bring back the defaults for the local location; here the
    // edited 3 must survive both calls.
    m_context->OnPrefImport(PREF_LOCATION_ACCOUNT, nullptr);
    m_context->OnPrefImportDone(PREF_LOCATION_ACCOUNT, 0);
    EXPECT_EQ(m_context->GetShadows(), 3u);
}

}  // namespace
