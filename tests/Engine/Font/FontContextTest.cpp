/*
 * Exercises FontContext from empty to loaded: definitions are packed into a font file in a
 * temporary folder, loaded, then looked up by name to compare height, flags and font.
 * WriteFontFile turns a list of Def rows into such a file, the fixture owns the folder and the
 * context, and Get wraps a lookup together with its release. Language and scale are state of the
 * context, so a lookup answers for whatever was set last. The context accepts one successful load,
 * after which further files are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Font/FontContext.h"
#include "Engine/Font/FontFile.h"
#include "Engine/Gr/GrFont.h"
#include "Services/File3/File.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

constexpr uint64_t NAME_A = 0x41;  // written first: id 0
constexpr uint64_t NAME_B = 0x42;
constexpr uint64_t NAME_C = 0x43;  // never defined

// One row of a definition file. The tests fill it by position, so the field order matters: {0, 0,
// NAME_A, 2, 22, true} is language 0, scale 0, flags 2, height 22 and no glyph file.
struct Def {
    uint8_t language, scale;
    uint64_t name;
    uint32_t flags;
    uint8_t height;
    bool noFiles = false;
};

// Writes a font definition file of the given type with the project's own
// pack writer and returns its path.
std::u16string WriteFontFile(const std::string& folder, const std::vector<Def>& defs,
                             uint32_t type = FONT_FILE_TYPE) {
    static const char16_t* const ascii = u"Fonts/Ascii.fnt";
    std::vector<FontFileEntry> entries;
    for (const Def& def : defs) {
        FontFileEntry entry{};
        entry.language = def.language;
        entry.scale = def.scale;
        entry.name = def.name;
        entry.flags = def.flags;
        entry.extentX = 8;
        entry.extentY = def.height;
        // A noFiles row leaves the names as the initialiser set them, which is how a definition
        // without glyph files is written.
        if (!def.noFiles)
            entry.filenames[0].name = ascii;
        entries.push_back(entry);
    }
    // Borrows the vector's array, so it is built after the last push_back, which could still have
    // moved the entries.
    FontFileData data{static_cast<uint32_t>(entries.size()), entries.data()};
    IPackFile* pack = PackFileCreateEmpty(type);
    // The chunk keeps FONT_FILE_TYPE whatever type the file is created with, so a file of another
    // type differs in that one respect.
    pack->WriteChunk(FONT_FILE_TYPE, 0, FONT_FILE_DATA_V0, &data);
    TArray<uint8_t> bytes;
    EXPECT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
    pack->Release();
    const std::string path = folder + "/fonts" + std::to_string(std::rand()) + ".pf";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // caller loads the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    return std::u16string(path.begin(), path.end());
}

class FontContextTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        FileStartup();
        // The process id keeps test processes that run side by side out of each other's folder,
        // which TearDown deletes whole.
        m_folder = std::filesystem::temp_directory_path() / ("vl-fonts-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        // The context goes first, while its files and the platform under it still exist.
        m_context.Shutdown();
        std::filesystem::remove_all(m_folder);
        TestPlatformFixture::TearDown();
    }

    struct Answer {
        float height;
        uint32_t flags;
        CGrFont* font;
    };
    // Gives back the reference from GetFont before returning, so the font in the answer may be
    // compared or used only while the context itself still holds it.
    Answer Get(uint64_t name) {
        Answer answer{};
        m_context.GetFont(name, &answer.font, &answer.height, &answer.flags);
        GrFontRelease(answer.font);
        return answer;
    }

    std::string m_folder;
    FontContext m_context;
};

// Level 1 is 1.5 times level 0 for both names (16 to 24, 20 to 30), and language 2 defines NAME_A
// alone at 18, hence the factors 24 / 16 = 1.5 and 18 / 16 = 1.125 expected below.
const std::vector<Def> kFonts = {
    {0, 0, NAME_A, 1, 16}, {0, 0, NAME_B, 3, 20}, {0, 1, NAME_A, 1, 24},
    {0, 1, NAME_B, 3, 30}, {2, 0, NAME_A, 5, 18},
};

TEST_F(FontContextTest, BeforeLoadingEveryNameIsTheDefaultFontAt14) {
    EXPECT_EQ(Get(NAME_A).height, 14.0f);
    // The height scale multiplies the default height, 14 * 0.5 = 7, and leaves the factor from
    // GetScale at 1.
    m_context.SetHeightScale(0.5f);
    const Answer b = Get(NAME_B);
    EXPECT_EQ(b.height, 7.0f);
    EXPECT_EQ(b.flags, 0u);
    EXPECT_NE(b.font, nullptr);
    EXPECT_EQ(m_context.GetScale(), 1.0f);
}

TEST_F(FontContextTest, NamesResolveByLanguageAndScaleWithFallbacks) {
    ASSERT_TRUE(m_context.Load(WriteFontFile(m_folder, kFonts).c_str()));
    EXPECT_EQ(Get(NAME_A).height, 16.0f);
    EXPECT_EQ(Get(NAME_B).height, 20.0f);
    EXPECT_EQ(Get(NAME_B).flags, 3u);
    // Never defined: the nearest lower-numbered name's font, with flags 0.
    const Answer c = Get(NAME_C);
    EXPECT_EQ(c.height, 20.0f);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.font, Get(NAME_B).font);

    struct Case {
        int language, scale;
        float heightA, scaleFactor;
    } const cases[] = {
        {0, 0, 16, 1.0f},   // the base set
        {0, 1, 24, 1.5f},   // a larger level: its height over the base's
        {0, 7, 24, 1.5f},   // above the highest level: the highest
        {0, -1, 16, 0.9f},  // below level 0: level 0's fonts, a smaller factor
        {2, 0, 18, 1.125f}, // a language of its own
        {9, 0, 16, 1.0f},   // a language without definitions: language 0
    };
    for (const Case& k : cases) {
        m_context.SetLanguage(k.language);
        m_context.SetScale(k.scale);
        EXPECT_EQ(Get(NAME_A).height, k.heightA) << k.language << "/" << k.scale;
        EXPECT_FLOAT_EQ(m_context.GetScale(), k.scaleFactor) << k.language << "/" << k.scale;
        // The index comes back as it was set, unclamped: 7 and -1 are reported although the fonts
        // come from levels 1 and 0.
        EXPECT_EQ(m_context.GetScaleIndex(), k.scale);
    }
}

TEST_F(FontContextTest, ADefinitionWithoutGlyphFilesIsTheBuiltInFontAtItsHeight) {
    ASSERT_TRUE(m_context.Load(WriteFontFile(m_folder, {{0, 0, NAME_A, 2, 22, true}}).c_str()));
    const Answer a = Get(NAME_A);
    EXPECT_EQ(a.height, 22.0f);
    EXPECT_EQ(a.flags, 2u);
    CGrFont* builtin = GrFontCreateDefault();
    float widths[2] = {};
    uint32_t chars = 0;
    GrFontMeasureText(a.font, u"Hi", 2, 1e9f, 22, 0, &chars, &widths[0]);
    GrFontMeasureText(builtin, u"Hi", 2, 1e9f, 22, 0, &chars, &widths[1]);
    GrFontRelease(builtin);
    // Two fonts without glyphs would also measure equal, both at 0, so the comparison below needs
    // a positive width.
    EXPECT_GT(widths[0], 0.0f) << "glyphs to draw with";
    EXPECT_EQ(widths[0], widths[1]);
}

TEST_F(FontContextTest, FontsHeldByCallersOutliveACacheFlush) {
    ASSERT_TRUE(m_context.Load(WriteFontFile(m_folder, kFonts).c_str()));
    CGrFont* held = nullptr;
    m_context.GetFont(NAME_A, &held, nullptr, nullptr);
    // Changing the scale makes the context drop its fonts. The reference in held keeps the old one
    // alive, so its address cannot be reused and comparing the pointers is meaningful.
    m_context.SetScale(1);
    CGrFont* rebuilt = nullptr;
    m_context.GetFont(NAME_A, &rebuilt, nullptr, nullptr);
    EXPECT_NE(rebuilt, held);
    // Still usable after the context let it go.
    EXPECT_EQ(GrFontGetMetrics(held).lineHeight, 16u);
    GrFontRelease(held);
    GrFontRelease(rebuilt);
}

TEST_F(FontContextTest, LoadRefusesASecondLoadAMissingFileAndAnotherType) {
    EXPECT_FALSE(m_context.Load(u"/nonexistent/fonts.pf"));
    EXPECT_FALSE(m_context.Load(WriteFontFile(m_folder, kFonts, PackFourCC("XFNT")).c_str()));
    // The two refusals above leave the context empty and able to load. Once this load succeeds,
    // even a valid file is refused and NAME_A stays at 16, not 40.
    ASSERT_TRUE(m_context.Load(WriteFontFile(m_folder, kFonts).c_str()));
    EXPECT_FALSE(m_context.Load(WriteFontFile(m_folder, {{0, 0, NAME_A, 0, 40}}).c_str()));
    EXPECT_EQ(Get(NAME_A).height, 16.0f);
}

TEST_F(FontContextTest, DamagedDefinitionsAreSkippedAndTheDefaultFontStandsIn) {
    CLogCapture log;
    // A: zero height (so no id 0 at all); B: defined twice.
    ASSERT_TRUE(m_context.Load(
        WriteFontFile(m_folder, {{0, 0, NAME_A, 1, 0}, {0, 0, NAME_B, 2, 12}, {0, 0, NAME_B, 9, 40}}).c_str()));
    const Answer b = Get(NAME_B);
    // The first of the two definitions counts: 12 and 2, not 40 and 9.
    EXPECT_EQ(b.height, 12.0f);
    EXPECT_EQ(b.flags, 2u);
    const Answer a = Get(NAME_A);
    // A was skipped and has no lower-numbered name to fall back on, so it gets the default height.
    EXPECT_EQ(a.height, 14.0f);
    EXPECT_NE(a.font, nullptr);
    const std::vector<std::string> lines = CLogCapture::Take();
    auto logged = [&lines](const char* text) {
        return std::any_of(lines.begin(), lines.end(),
                           [text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("has no height"));
    EXPECT_TRUE(logged("is defined twice"));
    EXPECT_TRUE(logged("the default font stands in"));
}

}  // namespace
