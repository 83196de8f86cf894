// Fonts: measuring with mnemonics and missing glyphs, range files loaded on
// first use, refused when missing or damaged (logged once), purged when idle
// and loaded again; the thresholds taken from the glyphs' coverage.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Engine/Gr/Fnt/FntBand.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontInt.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tools/FontGen/FontGenRaster.h"

namespace {

// Checks text measurement, range loading, thresholds and rasterised bands on fonts that each test
// builds for itself. SetUp starts the platform, the file layer and, if no job threads run yet, the
// job manager; then it sets the frame time and drains the log. Tests write range files to a
// temporary folder, measure text to make the ranges load, and read the outcome from the range
// states and the error lines. TearDown releases the kept fonts before it stops the job manager.
class GrFontTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        FileStartup();
        // The job manager may already be running in this process, so the flag records whether this
        // fixture started it. TearDown stops only what SetUp started.
        if (!JmGetThreadCount()) {
            JmSetupData setup;
            JmGetDefaultSetup(&setup);
            setup.jobThreads = 2;
            JmStartup(&setup);
            m_startedJobs = true;
        }
        // Idle times are counted from this frame time: the purge test relies on its first use of a
        // range falling at 1000.
        GrFontSetFrameTime(1000);
        CLogCapture::Take();
    }
    void TearDown() override {
        for (CGrFont* font : m_fonts)
            GrFontRelease(font);
        // Later tests of the process start the job manager their own way.
        if (m_startedJobs)
            JmShutdown();
    }

    // The fixture takes over the release, so a test must not release a kept font itself. A failed
    // ASSERT that leaves the test early still gets its fonts released.
    CGrFont* Keep(CGrFont* font) {
        m_fonts.push_back(font);
        return font;
    }

    // A range file of [first, termChar) at 16 pixels.
    std::u16string WriteRange(uint32_t first, uint32_t termChar, std::vector<uint8_t>* data = nullptr) {
        CFontGen gen;
        EXPECT_TRUE(gen.Open("DejaVu Sans", 16));
        std::vector<uint8_t> bytes;
        gen.WriteRange(first, termChar, &bytes);
        if (data)
            *data = bytes;
        return WriteFile(FontGenRangeName(first, termChar), bytes);
    }
    std::u16string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the caller gets a path to open.
        std::ofstream(m_folder.Path() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return m_folder.Wide(name);
    }

    static float Measure(CGrFont* font, const char16_t* text, uint32_t flags = 0, uint32_t* chars = nullptr) {
        float width = 0;
        uint32_t count = 0;
        // Measuring at the font's own line height keeps the scale at 1, and the huge width limit
        // cuts nothing off, so widths from separate calls can be compared.
        const float height = static_cast<float>(GrFontGetMetrics(font).lineHeight);
        GrFontMeasureText(font, text, 0xFFFFFFFF, 1e9f, height, flags, &count, &width);
        if (chars)
            *chars = count;
        return width;
    }

    CLogCapture m_log;
    CTestTempFolder m_folder;
    std::vector<CGrFont*> m_fonts;
    bool m_startedJobs = false;
};

// Taking the log empties it, so each call sees only the errors logged since the previous one. The
// loop over damaged ranges counts on this to find exactly one per case.
std::vector<std::string> ErrorLines() {
    std::vector<std::string> errors;
    for (const std::string& line : CLogCapture::Take())
        if (line.rfind("Error:", 0) == 0)
            errors.push_back(line);
    return errors;
}

}  // namespace

TEST_F(GrFontTest, MnemonicMarkersAndSpacesMeasure) {
    CGrFont* font = Keep(GrFontCreateDefault());
    // A quarter of the line height, rounded up: a 19-row line gives (19 + 3) / 4 = 5.
    const uint32_t missing = (GrFontGetMetrics(font).lineHeight + 3) / 4;
    uint32_t chars = 0;
    const float ab = Measure(font, u"AB", 0, &chars);
    EXPECT_EQ(chars, 2u);
    EXPECT_GT(ab, 0.0f);
    EXPECT_EQ(Measure(font, u"A_B", GR_FONT_MNEMONIC, &chars), ab) << "the marker adds no width";
    // The count covers the characters consumed, marker included, although only two of the three
    // add width.
    EXPECT_EQ(chars, 3u);
    EXPECT_GT(Measure(font, u"A_B", 0), ab) << "without the flag '_' is a glyph";
    EXPECT_GT(Measure(font, u"A__B", GR_FONT_MNEMONIC, &chars), ab) << "a second '_' is drawn";
    EXPECT_EQ(chars, 4u);
    EXPECT_EQ(Measure(font, u"   "), 4.0f * missing) << "one missing width per space and one more";

    // Half the height, half the width; a limit stops before the character
    // that would pass it.
    float half = 0;
    GrFontMeasureText(font, u"AB", 2, 1e9f, GrFontGetMetrics(font).lineHeight / 2.0f, 0, nullptr, &half);
    EXPECT_FLOAT_EQ(half, ab / 2);
    const float a = Measure(font, u"A");
    const float height = static_cast<float>(GrFontGetMetrics(font).lineHeight);
    // The limit is just above two single widths, so a third A must not fit. One or two are
    // accepted.
    GrFontMeasureText(font, u"AAAA", 4, 2 * a + 0.4f, height, 0, &chars, nullptr);
    EXPECT_LE(chars, 2u);
    EXPECT_GE(chars, 1u);
}

TEST_F(GrFontTest, FileRangesLoadOnFirstUseAndAfterAPurge) {
    CGrFont* font = Keep(GrFontCreate(false, {16, 19}));
    GrFontAddRange(font, 0x20, 0x80, WriteRange(0x20, 0x80).c_str());
    // Adding a file range only registers it; the first measurement that needs one of its
    // characters reads the file.
    EXPECT_EQ(font->m_ranges[0].state, GR_FONT_RANGE_NOT_LOADED);
    const float width = Measure(font, u"Hello");
    EXPECT_GT(width, 5.0f * 4);
    EXPECT_EQ(font->m_ranges[0].state, GR_FONT_RANGE_LOADED);

    // The range was last used at 1000, so it has now been idle for exactly the limit, which is not
    // yet enough. One millisecond more, below, purges it.
    GrFontSetFrameTime(1000 + GR_FONT_RANGE_IDLE_MS);
    GrFontPurgeRanges();
    EXPECT_EQ(font->m_ranges[0].state, GR_FONT_RANGE_LOADED) << "idle for exactly five minutes";
    GrFontSetFrameTime(1001 + GR_FONT_RANGE_IDLE_MS);
    GrFontPurgeRanges();
    EXPECT_EQ(font->m_ranges[0].state, GR_FONT_RANGE_PURGED);
    EXPECT_EQ(font->m_ranges[0].data.Count(), 0u);
    // The purged range kept its place and its path, so measuring again reloads the file and must
    // give the same width.
    EXPECT_EQ(Measure(font, u"Hello"), width);
    EXPECT_EQ(font->m_ranges[0].state, GR_FONT_RANGE_LOADED);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(GrFontTest, MissingOrDamagedRangesAreLoggedOnceAndDrawNothing) {
    std::vector<uint8_t> good;
    WriteRange(0x41, 0x44, &good);
    // Dropping the last three bytes leaves the data ending inside the records of the final glyph.
    std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() - 3);
    struct Case {
        const char* what;
        std::u16string path;
        uint32_t termChar;
        const char* message;
    };
    // The file holds the three glyphs 0x41 to 0x43, for which 0x44 is the right exclusive end. An
    // end of 0x43 leaves one record too many, and 0x40 lies below the first character.
    const Case cases[] = {
        {"missing", m_folder.Wide("none.fnr"), 0x44, "Failed to load font range 0x41 - 0x44"},
        {"cut short", WriteFile("cut.fnr", cut), 0x44, "damaged glyph records"},
        {"records past termChar", WriteFile("long.fnr", good), 0x43, "damaged glyph records"},
        {"termChar below first", WriteFile("low.fnr", good), 0x40, "termChar not above the first character"},
    };
    for (const Case& c : cases) {
        CGrFont* font = Keep(GrFontCreate(false, {16, 19}));
        GrFontAddRange(font, 0x41, c.termChar, c.path.c_str());
        const uint32_t missing = (19 + 3) / 4;
        // Missing glyphs measure like spaces, one missing width each and one more: 4 * 5 = 20 for
        // three characters, 15 for two.
        EXPECT_EQ(Measure(font, u"ABC"), 4.0f * missing) << c.what;
        // A second measurement of the failed range must not log again, so the errors are counted
        // only after both.
        EXPECT_EQ(Measure(font, u"BA"), 3.0f * missing) << c.what;
        const std::vector<std::string> errors = ErrorLines();
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        EXPECT_EQ(font->m_ranges[0].state, GR_FONT_RANGE_FAILED) << c.what;
    }
    CGrFont* font = Keep(GrFontCreate(false, {16, 19}));
    // Data given directly is checked at once: the call fails, logs one error and leaves no range
    // behind in the font.
    EXPECT_FALSE(GrFontAddRangeFromData(font, 0x41, cut.data(), static_cast<uint32_t>(cut.size())));
    EXPECT_EQ(font->m_ranges.Count(), 0u);
    EXPECT_EQ(ErrorLines().size(), 1u);
}

TEST_F(GrFontTest, ThresholdsComeFromTheGlyphs) {
    CGrFont* plain = Keep(GrFontCreateDefault());
    uint8_t t[4];
    GrFontGetThresholds(plain, t);
    EXPECT_EQ(std::vector<int>(t, t + 4), (std::vector<int>{0, 255, 255, 255}));

    std::vector<uint8_t> data;
    WriteRange(0x20, 0x80, &data);
    // Unlike the default font, this one is created with true and takes its thresholds from the
    // coverage of the glyphs added below, so the range must go in before they are read.
    CGrFont* measured = Keep(GrFontCreate(true, {16, 19}));
    ASSERT_TRUE(GrFontAddRangeFromData(measured, 0x20, data.data(), static_cast<uint32_t>(data.size())));
    GrFontGetThresholds(measured, t);
    EXPECT_EQ(t[0], 0);
    EXPECT_GT(t[1], 0) << "the edges' 90th percentile";
    EXPECT_LE(t[2], 254) << "the most common solid grey";
    EXPECT_GE(t[3], t[2]);
    EXPECT_GE(t[1], t[0]);
}

TEST_F(GrFontTest, BandsHoldTheGlyphsAndLines) {
    CGrFont* font = Keep(GrFontCreateDefault());
    const uint32_t lineHeight = GrFontGetMetrics(font).lineHeight;
    GrFontLayout layout;
    GrFontMeasureUnits(font, u"_Hi", 3, 0xFFFFFFFF, GR_FONT_MNEMONIC, &layout);
    FntBand band;
    const FntRectF open{-1e6f, -1e6f, 1e6f, 1e6f};
    FntBandInit(&band, static_cast<float>(lineHeight), 0, 0, open, layout.width, lineHeight);
    // The smallest top and the largest row count are gathered here, so they start at values that
    // the rows of any glyph replace.
    uint32_t minTop = UINT32_MAX;
    uint32_t maxRows = 0;
    GrFontRasteriseBand(font, &band, 0, u"_Hi", 3, GR_FONT_MNEMONIC, &minTop, &maxRows);
    const uint32_t pitch = band.m_bandDims[0];
    // Column 0 of the band is bitmap column -1.
    auto at = [&](uint32_t x, uint32_t y) { return band.levels[0][y * pitch + x + 1]; };
    uint32_t ink = 0;
    // The last row is left out, so that the underline does not count as glyph ink.
    for (uint32_t y = 0; y + 1 < lineHeight; ++y)
        for (uint32_t x = 0; x < layout.width; ++x)
            ink += at(x, y) > 128;
    EXPECT_GT(ink, 20u);
    uint32_t underline = 0;
    // Only the left half of the text is counted, where the H stands, and only fully covered
    // pixels.
    for (uint32_t x = 0; x < layout.width / 2; ++x)
        underline += at(x, lineHeight - 1) == 255;
    EXPECT_GT(underline, 4u) << "the marked H is underlined";
    EXPECT_EQ(at(layout.width - 1, lineHeight - 1), 0) << "the i is not";
    EXPECT_LT(minTop, lineHeight / 2);
    // The underline lies in the last row of the line, so the inked rows reach the full line
    // height.
    EXPECT_EQ(maxRows, lineHeight);
}

TEST_F(GrFontTest, RangesLoadFromTheArchiveEntriesTheGeneratorWrites) {
    const std::string path = m_folder.Path() + "/Fonts.dat";
    // The command line takes inclusive ends and the listing prints exclusive ones, so 20-7F
    // appears as 0020 0080. Ids count up from 700 in the order of the ranges.
    const std::string list = TestCommandOutput(std::string(VL_FONTGEN) + " --height 16 --archive " + path +
                                               " --first-id 700 20-7F 2000-206F");
    EXPECT_NE(list.find("0020 0080 id 700 name"), std::string::npos) << list;
    EXPECT_NE(list.find("2000 2070 id 701 name"), std::string::npos) << list;
    unsigned error = 0;
    IFileSystem* archive = FileArchiveOpen(m_folder.Wide("Fonts.dat").c_str(), 111, FILE_OPEN_FLAG_READ, 0, 0, &error,
                                           nullptr, nullptr, 1);
    ASSERT_NE(archive, nullptr) << error;
    FileSetDefaultArchive(archive);
    char16_t latin[FILE_ID_PATH_CHARS + 1] = {};
    char16_t punctuation[FILE_ID_PATH_CHARS + 1] = {};
    FileConvertIdToPath(700, 0, latin);
    FileConvertIdToPath(701, 0, punctuation);
    CGrFont* font = Keep(GrFontCreate(false, {16, 19}));
    GrFontAddRange(font, 0x20, 0x80, latin);
    GrFontAddRange(font, 0x2000, 0x2070, punctuation);
    // The letters come from the first range and U+2014 from the second, so this one measurement
    // must load both.
    const float dash = Measure(font, u"a\u2014b");
    EXPECT_EQ(font->m_ranges[0].state, GR_FONT_RANGE_LOADED);
    EXPECT_EQ(font->m_ranges[1].state, GR_FONT_RANGE_LOADED);
    // A missing glyph takes the same width as a space, so only a dash that was really loaded can
    // make the text wider.
    EXPECT_GT(dash, Measure(font, u"a b")) << "the dash has a glyph wider than a space";
    EXPECT_TRUE(ErrorLines().empty());
    // The default archive is cleared before the release, so the file layer is not left pointing at
    // a released archive.
    FileSetDefaultArchive(nullptr);
    archive->Release();
}
