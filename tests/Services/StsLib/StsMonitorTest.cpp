/*
 * Tests the watching of configuration files: a notify is added for a file name, gets the current
 * document at once, and hears again when a poll finds the file changed or a repeat is asked for. A
 * recorder turns deliveries into short strings, so tests compare whole histories. The fixture
 * gives each test a fresh current directory and a mode that reads server configuration, and undoes
 * both afterwards. Reading whole files, text encodings, the choice of the program id and the mode
 * that leaves files unread are covered as well.
 */
#include "Services/StsLib/StsMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/Env.h"
#include "Services/Config/Config.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsServer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

using namespace std::string_literals;

namespace {

// The mode the fixture uses to have files read from disk; the console tests further down use
// APPMODE_CONSOLE_APPLICATION, where they are not.
constexpr uint32_t MONITOR_CONFIG_MODE = 6;

// Records every delivery: the document's first "[S] k" value, or the XML
// root's name, with the configuration object itself.
class CMonitorRecorder final : public IStsMonitorNotify {
public:
    // A document that could not be parsed arrives as a null root and is kept as "xml:null", so a
    // test can tell it from no delivery.
    void OnXml(const IXmlNode* root) override { Note(root ? std::string("xml:") + root->Name() : "xml:null", nullptr); }
    void OnConfig(const Config* config) override {
        // A missing section or key falls back to the empty string, so an empty document is
        // recorded as "k=".
        Note("k=" + TestNarrow(ConfigVarGetString(ConfigGetVar(config, u"S", u"k", nullptr), 0, u"")), config);
    }
    void OnWatchClosed() override { Note("closed", nullptr); }

    // Returns a copy taken under the lock, because deliveries may come from another thread while
    // the test is comparing.
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }
    size_t Count() { return Seen().size(); }
    // The tests use this pointer to see whether two watchers were given the same object.
    const Config* LastConfig() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_last;
    }

private:
    void Note(const std::string& what, const Config* config) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.push_back(what);
        // XML and close notes pass null and leave the last configuration in place.
        if (config)
            m_last = config;
    }
    std::mutex m_lock;
    std::vector<std::string> m_seen;
    const Config* m_last = nullptr;
};

using Strings = std::vector<std::string>;

// The library in a mode with server configuration, its current directory a
// fresh folder with a Config folder inside.
class StsMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        std::filesystem::create_directories(m_folder.Path() + "/Config");
        // The old directory is kept so that TearDown can go back to it. That happens before
        // m_folder is destroyed, so the folder is no longer the current directory when it goes.
        char16_t previous[ENV_MAX_PATH];
        EnvGetCurrentDirectory(ENV_MAX_PATH, previous);
        m_previous = previous;
        ASSERT_TRUE(EnvSetCurrentDirectory(TestWide(m_folder.Path()).c_str()));
        StsAppConfigure(1, u"StsTest", 1, MONITOR_CONFIG_MODE, 0, nullptr);
        StsAppSetProductName(u"StsTest");
        StsTimerInitialize();
    }
    void TearDown() override {
        // Watches are closed while the timers and the application state they were opened under
        // still exist; the reset comes after both.
        StsMonitorCloseAll();
        StsTimerShutdown();
        StsAppReset();
        EnvSetCurrentDirectory(m_previous.c_str());
    }

    std::string ConfigFile(const std::string& name) const { return m_folder.Path() + "/Config/" + name; }

    // Writes the file with a last-write time one second past its previous one.
    void Write(const std::string& name, const std::string& text) {
        const std::string path = ConfigFile(name);
        const bool existed = std::filesystem::exists(path);
        // Read before the write. Two writes in quick succession could otherwise carry the same
        // time, and the change would go unnoticed.
        const auto before = existed ? std::filesystem::last_write_time(path) : std::filesystem::file_time_type();
        // The temporary stream is closed at the end of this statement, so the time set below is
        // not overwritten by a late flush.
        std::ofstream(path, std::ios::binary) << text;
        if (existed)
            std::filesystem::last_write_time(path, before + std::chrono::seconds(1));
    }

    CTestTempFolder m_folder;
    std::u16string m_previous;
};

}  // namespace

// Follows one file through first read, change, repeat, removal and close, with two watchers who
// must hear the same thing each time.
TEST_F(StsMonitorTest, WatchersShareEachReadAndHearEveryChangeOnce) {
    Write("StServer.ini", "[S]\nk = one\n");
    CMonitorRecorder first, second;
    CStsWatch* a = StsMonitorAdd(u"StServer.ini", &first);
    // The name differs only in case, so it joins the existing monitor: the count stays 1 and both
    // recorders hold the same Config object.
    CStsWatch* b = StsMonitorAdd(u"stserver.INI", &second);
    EXPECT_EQ(StsMonitorGetCount(), 1u);
    EXPECT_EQ(first.Seen(), Strings{"k=one"});
    EXPECT_EQ(second.Seen(), Strings{"k=one"});
    EXPECT_EQ(first.LastConfig(), second.LastConfig());

    Write("StServer.ini", "[S]\nk = two\n");
    StsMonitorPollAll();
    ASSERT_TRUE(TestWaitUntil([&] { return first.Count() == 2 && second.Count() == 2; }));
    EXPECT_EQ(first.Seen()[1], "k=two");
    EXPECT_EQ(first.LastConfig(), second.LastConfig());

    // Nothing new on disk: nothing is delivered; asked for, it comes again.
    StsMonitorPollAll();
    // Brings the third delivery without a change on disk. The poll before it must add nothing, or
    // the later check for a count of 3 would fail.
    StsMonitorNotifyAgain(u"StServer.ini");
    ASSERT_TRUE(TestWaitUntil([&] { return first.Count() == 3 && second.Count() == 3; }));
    EXPECT_EQ(first.Seen()[2], "k=two");

    // A file that can no longer be read keeps its document.
    std::filesystem::remove(ConfigFile("StServer.ini"));
    StsMonitorPollAll();
    // Gives an unwanted delivery time to arrive; checking the count straight after the poll could
    // miss it.
    StsTestSettle();
    EXPECT_EQ(first.Count(), 3u);

    // Ends the first watch alone; the second is told of its end by StsMonitorCloseAll.
    StsWatchClose(a);
    EXPECT_EQ(first.Seen().back(), "closed");
    StsMonitorCloseAll();
    EXPECT_EQ(second.Seen().back(), "closed");
    EXPECT_EQ(StsMonitorGetCount(), 0u);
    (void)b;
}

// The kind of document follows from the file name. Bad.xml closes a while b is still open, so it
// yields a null root and an error line. Restart.deploy does not exist beforehand: it is created
// and delivered as an empty configuration.
TEST_F(StsMonitorTest, XmlAndTriggerFilesHaveTheirOwnDocuments) {
    CLogCapture log;
    Write("Good.xml", "<Program Id=\"5\"/>");
    Write("Bad.xml", "<a>\n<b></a>");
    CMonitorRecorder good, bad, trigger;
    StsMonitorAdd(u"Good.xml", &good);
    StsMonitorAdd(u"Bad.xml", &bad);
    StsMonitorAdd(u"Restart.deploy", &trigger);
    EXPECT_EQ(good.Seen(), Strings{"xml:Program"});
    EXPECT_EQ(bad.Seen(), Strings{"xml:null"});
    EXPECT_EQ(trigger.Seen(), Strings{"k="});
    EXPECT_TRUE(std::filesystem::exists(ConfigFile("Restart.deploy")));
    bool reported = false;
    // The path before the name and the position after it are left out of the comparison, so only
    // the fixed parts of the line are matched.
    for (const std::string& line : log.Take())
        reported = reported || (line.find("Error:StsFileReadXml: ") == 0 && line.find(" at Bad.xml(char ") != std::string::npos);
    EXPECT_TRUE(reported);
    // The recorders are locals of this test, so the watches must end here; TearDown would come
    // after the recorders are gone.
    StsMonitorCloseAll();
}

// A file of exactly the limit is read in full and one byte more is refused.
TEST_F(StsMonitorTest, FilesAreReadWholeUpToTheirLimit) {
    CLogCapture log;
    Write("Exact.bin", std::string(STS_MONITOR_MAX_BYTES, 'x'));
    Write("Over.bin", std::string(STS_MONITOR_MAX_BYTES + 1, 'x'));
    TArray<uint8_t> bytes;
    EXPECT_TRUE(StsFileRead(TestWide(ConfigFile("Exact.bin")).c_str(), &bytes, STS_MONITOR_MAX_BYTES, u"Test"));
    EXPECT_EQ(bytes.Count(), STS_MONITOR_MAX_BYTES);
    EXPECT_FALSE(StsFileRead(TestWide(ConfigFile("Over.bin")).c_str(), &bytes, STS_MONITOR_MAX_BYTES, u"Test"));
    EXPECT_FALSE(StsFileRead(TestWide(ConfigFile("Missing.bin")).c_str(), &bytes, STS_MONITOR_MAX_BYTES, u"Test"));
    const Strings lines = log.Take();
    // Two lines for three reads: the file at the limit logs nothing. The 2 in the second line is
    // the system's error number for a missing file.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Error:Test: file too large, {" + ConfigFile("Over.bin") + "}");
    EXPECT_EQ(lines[1], "Error:Test: read error, 2, {" + ConfigFile("Missing.bin") + "}");

    // Text in either UTF-16 order or UTF-8 reads as the same configuration.
    const std::string utf16le = "\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0"s;
    const std::string utf16be = "\xFE\xFF\0[\0S\0]\0\n\0k\0=\0v"s;
    for (const std::string& text : {utf16le, utf16be, std::string("\xEF\xBB\xBF[S]\nk=v")}) {
        Write("Text.ini", text);
        Config* config = StsFileReadConfig(TestWide(ConfigFile("Text.ini")).c_str(), u"Text.ini", false, 1000);
        EXPECT_EQ(TestNarrow(ConfigVarGetString(ConfigGetVar(config, u"S", u"k", nullptr), 0, u"")), "v");
        // The configuration returned by the read belongs to the caller.
        ConfigDestroy(config);
    }
}

TEST_F(StsMonitorTest, TheProgramIdComesFromItsConfiguredSource) {
    Write("Meta.xml", "<Program Id=\"31337\"/>");
    Write("NoId.xml", "<Program/>");
    // Hash ids run from 1000000 to 9999999; Hash100 ids also have seven digits but end in 11. A
    // hash of 123456789 would give 6456789 + 1000000 = 7456789 for the first, and 66789 * 100 + 11
    // + 1000000 = 7678911 for the second. An unknown word keeps the default id but reports the
    // directory source, unlike an incomplete Override or Metadata, which reports none.
    const struct {
        const char* source;
        uint32_t id;
        uint32_t kind;
        const char* logged;  // the start of the Error line, or ""
    } cases[] = {
        {"Override, 4242", 4242, STS_PROGRAM_SOURCE_OVERRIDE, ""},
        {"Override", STS_PROGRAM_ID_DEFAULT, STS_PROGRAM_SOURCE_NONE,
         "Error:StsProgram: program source missing override value"},
        {"Metadata, Meta.xml", 31337, STS_PROGRAM_SOURCE_METADATA, ""},
        {"Metadata, NoId.xml", STS_PROGRAM_ID_DEFAULT, STS_PROGRAM_SOURCE_NONE,
         "Error:StsProgram: metadata program source missing "},
        {"Sideways", STS_PROGRAM_ID_DEFAULT, STS_PROGRAM_SOURCE_DIRECTORY,
         "Error:StsProgram: invalid program source, Sideways"},
        {"Hash", StsServerGetHash() % 9000000 + 1000000, STS_PROGRAM_SOURCE_HASH, ""},
        {"Hash100", StsServerGetHash() % 90000 * 100 + 11 + 1000000, STS_PROGRAM_SOURCE_HASH100, ""},
        {"Baked", STS_PROGRAM_ID_DEFAULT, STS_PROGRAM_SOURCE_BAKED, ""},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so an error line counts against the source that caused it.
        CLogCapture log;
        Config* config =
            ConfigCreate(u"StServer.ini", TestWide(std::string("[Network.*]\nProgramSource = ") + c.source).c_str());
        StsProgramInitialize(config);
        // Destroyed before the results are read, so the id and source must not depend on the
        // configuration object any more.
        ConfigDestroy(config);
        EXPECT_EQ(StsProgramGetId(), c.id) << c.source;
        EXPECT_EQ(StsProgramGetSource(), c.kind) << c.source;
        const Strings lines = log.Take();
        if (c.logged[0]) {
            ASSERT_EQ(lines.size(), 1u) << c.source;
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(lines[0].rfind(c.logged, 0), 0u) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << c.source;
        }
    }
}

// The file on disk has a value for k, so the recorded "k=" proves it was not opened: the watcher
// gets an empty configuration that still carries the file's name, and an XML watcher gets a null
// root. A poll then delivers nothing further.
TEST(StsMonitorConsoleTest, WithoutServerConfigurationFilesAreNeverRead) {
    TestPlatformStartup();
    CTestTempFolder folder;
    std::filesystem::create_directories(folder.Path() + "/Config");
    std::ofstream(folder.Path() + "/Config/StServer.ini") << "[S]\nk = on disk\n";
    char16_t previous[ENV_MAX_PATH];
    EnvGetCurrentDirectory(ENV_MAX_PATH, previous);
    EnvSetCurrentDirectory(TestWide(folder.Path()).c_str());
    StsAppConfigure(1, u"Vl", 1, APPMODE_CONSOLE_APPLICATION, 0, nullptr);
    CMonitorRecorder recorder, xml;
    StsMonitorAdd(u"StServer.ini", &recorder);
    StsMonitorAdd(u"Meta.xml", &xml);
    EXPECT_EQ(recorder.Seen(), Strings{"k="});
    EXPECT_EQ(TestNarrow(ConfigGetFileName(recorder.LastConfig())), "StServer.ini");
    EXPECT_EQ(xml.Seen(), Strings{"xml:null"});
    StsMonitorPollAll();
    EXPECT_EQ(recorder.Count(), 1u);
    // Closed while both recorders are still in scope, since closing a watch calls its notify.
    StsMonitorCloseAll();
    StsAppReset();
    // The temporary folder is removed when it leaves scope, so it must not be the current
    // directory by then.
    EnvSetCurrentDirectory(previous);
}

class StsMonitorDeathTest : public TestDataHome {};

// Two different notifies may share a file, as the first monitor test shows; the same one added
// twice for one name stops on the assertion at the second call.
TEST_F(StsMonitorDeathTest, OneNotifyWatchesAFileOnce) {
    EXPECT_ASSERTION(
        {
            TestPlatformStartup();
            StsAppConfigure(1, u"Vl", 1, APPMODE_CONSOLE_APPLICATION, 0, nullptr);
            CMonitorRecorder recorder;
            StsMonitorAdd(u"StServer.ini", &recorder);
            StsMonitorAdd(u"StServer.ini", &recorder);
        },
        "monitor->m_notify != notify");
}
