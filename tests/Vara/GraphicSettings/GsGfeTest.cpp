// The vendor's game-settings file: files the settings write and read back,
// files changed as the vendor's tool would, and damaged ones.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Core/Basics/ArgSecret.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Basics/Str.h"
#include "Vara/GraphicSettings/GsGfe.h"
#include "Vara/Param/Param.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/GraphicSettings/GsTestSupport.h"

using namespace GraphicSettings;

namespace {

// Gives each test a settings file of its own below the test's root folder. Export writes it from
// the context's options, EditFile alters it in place, and ImportGfe in the tests reads it back
// into the same context.
class GsGfeTest : public GsTest {
protected:
    void SetUp() override {
        GsTest::SetUp();
        m_path = m_root + "/GFXSettings.Vl2.xml";
        TString<char16_t> path;
        path.AssignUtf8(TStrView<char>(m_path.c_str()));
        m_context->GetGfe()->SetPath(path.Str());
        m_context->ResetDefaults();
        // Enabled last, once the path points into the test folder and the options hold their
        // defaults, so nothing can be read or written elsewhere before that.
        GsEnableGfe(true);
    }
    void TearDown() override {
        // The switch is not part of the context, so it is turned off again for the tests that
        // follow.
        GsEnableGfe(false);
        GsTest::TearDown();
    }

    // Binary mode returns the bytes as written, without newline translation. A file that cannot be
    // opened gives an empty string.
    std::string ReadFile() const {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }
    // The written file with one text replaced, as the vendor's tool changes it.
    void EditFile(const std::string& from, const std::string& to) const {
        std::string text = ReadFile();
        const size_t at = text.find(from);
        // An edit that finds nothing to replace would leave the file as exported and let a test
        // pass for the wrong reason, so it fails here. Just the first occurrence is replaced.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        WriteFile(text);
    }
    void Export() {
        m_context->OnPrefExportGfeOverride();
        // A completed export clears the dirty state; one still set would mean the file was not
        // written.
        ASSERT_FALSE(m_context->GetGfe()->IsDirty());
    }

    std::string m_path;
};

TEST_F(GsGfeTest, TheWrittenFileNamesEveryOptionAndReadsBackUnchanged) {
    // Three values away from the defaults, so that the text checks and the round trip would notice
    // an export that writes defaults.
    m_context->EditOptions().shadows = 4;
    m_context->EditOptions().fullscreenSize = {1920, 1080};
    m_context->EditOptions().refresh = 144;
    Export();
    const std::string text = ReadFile();
    EXPECT_EQ(text.find("<?xml"), 0u);
    EXPECT_NE(text.find("<GSA_SDK Version=\"2.1.18431650.0\">"), std::string::npos);
    EXPECT_NE(text.find("<DISPLAYNAME Value=\"Vorlane 2\"/>"), std::string::npos);
    EXPECT_NE(text.find("<RESOLUTION Width=\"1920\" Height=\"1080\" RefreshRate=\"144\"/>"), std::string::npos);
    EXPECT_NE(text.find("<OPTION Name=\"shadows\" Registered=\"True\" Type=\"Enum\" Value=\"ultra\">"),
              std::string::npos);
    EXPECT_NE(text.find("<ENUM EnumValue=\"highest\"/>"), std::string::npos);
    EXPECT_NE(text.find("<OPTION Name=\"gamma\" Registered=\"True\" Type=\"Float\" Value=\"1\">"), std::string::npos);
    EXPECT_NE(text.find("<RANGE MinValue=\"0.5\" MaxValue=\"3.5\" NumSteps=\"0\"/>"), std::string::npos);
    EXPECT_NE(text.find("<OPTION Name=\"effectLod\" Registered=\"True\" Type=\"Bool\" Value=\"true\"/>"),
              std::string::npos);
    // Enum options come before the float and the bool options.
    EXPECT_LT(text.find("Name=\"screenMode\""), text.find("Name=\"gamma\""));
    EXPECT_LT(text.find("Name=\"gamma\""), text.find("Name=\"bestTextureFiltering\""));
    EXPECT_EQ(text.back(), '\n');
    const Options before = m_context->GetOptions();
    m_context->ImportGfe();
    EXPECT_TRUE(GsOptionsEqual(m_context->GetOptions(), before));
}

TEST_F(GsGfeTest, ValuesTheToolChangedAreTakenAndEndTheAutomaticState) {
    const struct {
        const char* name;
        // The text to replace has to match what an export of the defaults writes, such as "low"
        // for shadows at 1 or a refresh rate of 0.
        std::string from, to;
        // Whether the automatic flag survives the import. It does when an option is ignored, as
        // with the unknown name "Ultra" or no Type, and also when gamma moves by 0.005: that value
        // is taken but is too close to count as a change. A move of 0.02 ends it.
        bool automatic;
        void (*check)(const CContext&);
    } cases[] = {
        {"shadows ultra", "Name=\"shadows\" Registered=\"True\" Type=\"Enum\" Value=\"low\"",
         "Name=\"shadows\" Registered=\"True\" Type=\"Enum\" Value=\"ultra\"", false,
         [](const CContext& c) { EXPECT_EQ(c.GetShadows(), 4u); }},
        {"names are exact", "Name=\"shadows\" Registered=\"True\" Type=\"Enum\" Value=\"low\"",
         "Name=\"shadows\" Registered=\"True\" Type=\"Enum\" Value=\"Ultra\"", true,
         [](const CContext& c) { EXPECT_EQ(c.GetShadows(), 1u); }},
        {"gamma clamped", "Type=\"Float\" Value=\"1\"", "Type=\"Float\" Value=\"9\"", false,
         [](const CContext& c) { EXPECT_EQ(c.GetGamma(), 3.5f); }},
        {"gamma within 0.01", "Type=\"Float\" Value=\"1\"", "Type=\"Float\" Value=\"1.005\"", true,
         [](const CContext& c) { EXPECT_FLOAT_EQ(c.GetGamma(), 1.005f); }},
        {"gamma beyond 0.01", "Type=\"Float\" Value=\"1\"", "Type=\"Float\" Value=\"1.02\"", false,
         [](const CContext& c) { EXPECT_FLOAT_EQ(c.GetGamma(), 1.02f); }},
        {"bool", "Name=\"verticalSync\" Registered=\"True\" Type=\"Bool\" Value=\"false\"",
         "Name=\"verticalSync\" Registered=\"True\" Type=\"Bool\" Value=\"true\"", false,
         [](const CContext& c) { EXPECT_TRUE(c.GetFlag(FLAG_VSYNC)); }},
        {"resolution", "Width=\"1024\" Height=\"768\" RefreshRate=\"0\"",
         "Width=\"1280\" Height=\"720\" RefreshRate=\"60\"", false, [](const CContext& c) {
             Pair size = {};
             c.GetFullscreenSize(&size);
             EXPECT_EQ(size, (Pair{1280, 720}));
             EXPECT_EQ(c.GetRefreshRate(), 60u);
         }},
        {"no Type", "Name=\"shadows\" Registered=\"True\" Type=\"Enum\" Value=\"low\"",
         "Name=\"shadows\" Registered=\"True\" Value=\"ultra\"", true,
         [](const CContext& c) { EXPECT_EQ(c.GetShadows(), 1u); }},
    };
    for (const auto& c : cases) {
        m_context->ResetDefaults();
        Export();
        EditFile(c.from, c.to);
        // Set after the file has been written and directly in the options, so that the import is
        // the one step that can clear it.
        m_context->EditOptions().flags |= 1u << FLAG_AUTOMATIC;
        s_dirty = 0;
        m_context->ImportGfe();
        EXPECT_EQ(m_context->GetFlag(FLAG_AUTOMATIC), c.automatic) << c.name;
        // Values taken from the file do not mark the settings dirty, not even when they differ
        // from the stored ones.
        EXPECT_EQ(s_dirty, 0u) << c.name;
        c.check(*m_context);
    }
}

TEST_F(GsGfeTest, IntegerOptionsReadCNumbersWithinTheirRange) {
    CGfeSettings* gfe = m_context->GetGfe();
    gfe->RegisterInteger("detail", 0, 10, 5);
    const struct {
        const char* value;
        int32_t read;
    } cases[] = {{"0x2", 2}, {"010", 8}, {"7", 7}, {"99", 10}, {"-4", 0}, {"junk", 0}};
    for (const auto& c : cases) {
        // The second entry has the same name but an unknown type. It must be skipped with one log
        // line; were it read, the result would be 3, which no case expects.
        std::string text = std::string("<GSA_SDK><GAMESETTINGS><OPTION Name=\"detail\" Type=\"Integer\" Value=\"") +
                           c.value + "\"/><OPTION Name=\"detail\" Type=\"Number\" Value=\"3\"/></GAMESETTINGS></GSA_SDK>";
        CLogCapture log;
        ASSERT_TRUE(gfe->ReadText(text.data())) << c.value;
        int32_t value = -1;
        ASSERT_TRUE(gfe->GetInteger("detail", &value));
        EXPECT_EQ(value, c.read) << c.value;
        EXPECT_EQ(log.Take(), (std::vector<std::string>{"Debug:Invalid GFE option type: Number"})) << c.value;
    }
}

TEST_F(GsGfeTest, AMissingOrDamagedFileLeavesTheSettings) {
    const struct {
        const char* name;
        const char* text;  // null: no file
        const char* message;
    } cases[] = {
        {"missing", nullptr, "Error:Failed to open GFE XML: 2"},
        {"not XML", "<GSA_SDK><GAMESETTINGS>", "Error:Failed to parse GFE XML: "},
        {"no settings", "<GSA_SDK><APPLICATION/></GSA_SDK>", "Error:GFE XML missing GAMESETTINGS element."},
    };
    for (const auto& c : cases) {
        // Removes the file of the previous case, so the case without text really finds none.
        std::remove(m_path.c_str());
        if (c.text)
            WriteFile(c.text);
        // 3 is not the default, so a failed import that reset the options would be noticed as well
        // as one that changed them.
        m_context->EditOptions().shadows = 3;
        CLogCapture log;
        m_context->ImportGfe();
        EXPECT_EQ(m_context->GetShadows(), 3u) << c.name;
        const std::vector<std::string> lines = log.Take();
        ASSERT_FALSE(lines.empty()) << c.name;
        // Compares the beginning of the line alone, because the parser's message goes on with
        // details after the colon.
        EXPECT_EQ(lines.back().rfind(c.message, 0), 0u) << c.name << ": " << lines.back();
    }
}

TEST_F(GsGfeTest, AnInvalidShaderValueIsClampedForTheFileOnly) {
    // Written past the setter to get a value below the lowest valid one, 1. The file gets the name
    // for 1, while the option itself must still read 0 after the export.
    m_context->EditOptions().shaders = 0;
    CLogCapture log;
    Export();
    EXPECT_NE(ReadFile().find("<OPTION Name=\"shaders\" Registered=\"True\" Type=\"Enum\" Value=\"low\">"),
              std::string::npos);
    EXPECT_EQ(m_context->GetShaders(), 0u);
    const std::vector<std::string> lines = log.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Debug:CContext::OnPrefExportGfeOverride: Clamping invalid 'shader' value: 0"),
              lines.end());
}

TEST_F(GsGfeTest, TheCommandLineIsWrittenWithoutItsSecrets) {
    // The switches have to be registered before the export, which needs to know them to tell which
    // ones to leave out.
    ParamRegisterSwitches();
    const std::u16string saved = EnvGetCommandLine(true);
    // Covers both ways of giving a value: as the next word and after an equals sign. In both the
    // value must disappear, while the plain switches before and after stay.
    EnvSetCommandLine(u"/opt/vl2/Vl2 -windowed -password hunter2 -token=abc123 -nosound");
    Export();
    // Restored right after the export and ahead of the assertions, so that a failing check cannot
    // leave the made-up command line in place.
    EnvSetCommandLine(saved.c_str());
    const std::string text = ReadFile();
    const size_t at = text.find("<EXECCMD Value=\"");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the one line with the command, so that the checks below cannot match text from the
    // rest of the file.
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find("-windowed"), std::string::npos) << line;
    EXPECT_NE(line.find("-nosound"), std::string::npos) << line;
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    EXPECT_EQ(line.find("abc123"), std::string::npos) << line;
    EXPECT_EQ(line.find("password"), std::string::npos) << line;
}

TEST_F(GsGfeTest, TheFileStaysOffUnlessTheSettingEnablesIt) {
    GsEnableGfe(false);
    m_context->OnPrefExportGfeOverride();
    // With the setting off, the export must not even create the file.
    EXPECT_FALSE(std::ifstream(m_path).good());
    WriteFile("<GSA_SDK><GAMESETTINGS><OPTION Name=\"shadows\" Type=\"Enum\" Value=\"ultra\"/></GAMESETTINGS></GSA_SDK>");
    m_context->ImportGfe();
    // The file now holds "ultra", but the import ignores it and shadows stay at the default 1. The
    // same file gives 4 once the setting is on, which shows that the file itself was good.
    EXPECT_EQ(m_context->GetShadows(), 1u);
    GsEnableGfe(true);
    m_context->ImportGfe();
    EXPECT_EQ(m_context->GetShadows(), 4u);
}

}  // namespace

namespace {

TEST(GsGfePath, TheFileIsNamedAfterTheProgramInTheFolder) {
    const struct {
        const char16_t* folder;
        const char16_t* path;
    } cases[] = {
        {u"/home/a/.local/share/Vorlane 2", u"/home/a/.local/share/Vorlane 2/GFXSettings.Vl2.xml"},
        {u"/home/a/.local/share/Vorlane 2/", u"/home/a/.local/share/Vorlane 2/GFXSettings.Vl2.xml"},
    };
    for (const auto& c : cases) {
        TString<char16_t> path;
        GfeMakePath(c.folder, u"Vl2", &path);
        EXPECT_TRUE(path == c.path);
    }
}

// Without a path of its own, the settings' file is the program's in the
// user's data folder.
TEST_F(GsGfeTest, TheDefaultFileLiesInTheUsersDataFolder) {
    EnvInitFolders();  // the data folder of this test's data home
    // Starts again without the path that SetUp assigned. The context fetched below has to work out
    // its own, from the folders initialised just before.
    GsReset();
    GsSetHooks(RecordingHooks());
    m_context = GsContextGet();
    GsEnableGfe(true);
    m_context->ResetDefaults();
    m_context->OnPrefExportGfeOverride();
    char16_t folder[1024] = {};
    EnvGetUserDataFolder(1024, folder);
    char16_t program[1024] = {};
    EnvGetModuleFileName(1024, program);
    TString<char16_t> expected;
    // The expected path is built from the user's data folder and the part of the program's path
    // after its last slash, so the test does not depend on the name of the test program.
    GfeMakePath(folder, StrRChr(program, u'/') + 1, &expected);
    EXPECT_TRUE(TString<char16_t>(m_context->GetGfe()->GetPath()) == expected);
    EXPECT_TRUE(FileExists(expected.Str()));
}

}  // namespace
