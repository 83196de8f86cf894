// The client as a user runs it: Vl2 started as a child process without a
// display, with its own data home, its output and its files read back.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <memory>
#include <optional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Process.h"
#include "Services/Compress/CmpApi.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/FileArchive.h"
#include "Vara/Main/Launch/LaunchCookie.h"
#include "Vara/Main/Launch/LaunchCrcList.h"
#include "Vara/Main/MainProduct.h"
#include "Vara/Pref/PrChunks.h"
#include "tests/Services/File3/FileTestArchive.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Services/LaunchExe/TestSigning.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Main/MainTestPeers.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The product log's lines end in "\r\n".
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct RunResult {
    int code = -2;
    std::string out;
    std::string err;
};

class MainClientTest : public FileTestArchive {
protected:
    std::string ProductFolder() const { return m_root + "/Vorlane 2"; }
    std::string GamePath() const { return m_root + "/game/Vl2.dat"; }
    std::string ProductLog() const { return ReadFile(ProductFolder() + "/Vl2.log"); }

    // Runs Vl2 (or the program given) with the arguments, without a display,
    // in this test's data home. onDisplay: the display the test set up (Xvfb)
    // stays.
    RunResult Run(std::vector<std::string> args, bool onDisplay = false, const char* program = VL2_PROGRAM) {
        std::optional<CTestNoDisplay> noDisplay;
        if (!onDisplay)
            noDisplay.emplace();
        const std::string outPath = m_root + "/stdout", errPath = m_root + "/stderr";
        RunResult result;
        {
            const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            const CFd err(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            std::vector<const char*> argv = {program};
            for (const std::string& arg : args)
                argv.push_back(arg.c_str());
            argv.push_back(nullptr);
            const int stdio[3] = {-1, out.Get(), err.Get()};
            CProcess child;
            EXPECT_TRUE(ProcessSpawnStdio(program, argv.data(), stdio, &child));
            EXPECT_TRUE(child.Wait(120000, &result.code));
        }
        result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        EXPECT_FALSE(fs::exists(ProductFolder() + "/Tolmerin.log")) << ReadFile(ProductFolder() + "/Tolmerin.log");
        return result;
    }

    // The build the stored local preference pack names, 0 when there is none.
    uint32_t StoredPreferencesBuild() {
        m_path = Wide(ProductFolder() + "/Local.dat");
        Open();
        std::vector<uint8_t> bytes;
        uint32_t build = 0;
        if (Read(16, 0, &bytes)) {
            EXPECT_EQ(PackFileGetType(static_cast<uint32_t>(bytes.size()), bytes.data()), PackFourCC("locl"));
            IPackFile* pack = PackFileGetType(static_cast<uint32_t>(bytes.size()), bytes.data())
                                  ? PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data())
                                  : nullptr;
            EXPECT_NE(pack, nullptr);
            uint32_t size = 0;
            const void* core = pack ? pack->LockChunk(PREF_CHUNK_CORE, PREF_CORE_VERSION, &size) : nullptr;
            if (core && size >= 4)
                memcpy(&build, core, 4);
            if (core)
                pack->UnlockChunk(PREF_CHUNK_CORE);
            if (pack)
                pack->Release();
        }
        m_fs->Release();
        m_fs = nullptr;
        return build;
    }
};

TEST_F(MainClientTest, ExitWithLogWritesTheStartLinesAndEndsBeforeTheLaunch) {
    const RunResult run = Run({"-exit", "-log"});
    EXPECT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(ProductLog());
    ASSERT_EQ(lines.size(), 3u) << ProductLog();
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\d{8}: Perf: Build 62094"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("\\d{8}: Perf: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("\\d{8}: Perf: Platform 1"))) << lines[2];
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(ProductFolder() + "/Local.dat"));
}

TEST_F(MainClientTest, WithoutADisplayTheLaunchReachesReadyAndTheNextStartReadsThePreferences) {
    const RunResult first = Run({"-nopatchui", "-nopatch", "-log", "-dat", GamePath()});
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out,
              "Vl2: no content server is configured: every patch stage ends at once\n"
              "Vl2: checking the program\n"
              "Vl2: reading the content lists\n"
              "Vl2: preparing the game data\n"
              "Vl2: ready to play\n"
              "Vl2: no account is logged in: the client ends after the launch\n");
    EXPECT_NE(ProductLog().find("Perf: Launch: ready to play"), std::string::npos) << ProductLog();
    EXPECT_EQ(ProductLog().find("Preferences:"), std::string::npos);
    EXPECT_TRUE(fs::exists(GamePath()));
    EXPECT_EQ(StoredPreferencesBuild(), 62094u);

    // The password of the second start reaches no output and no log.
    const RunResult second = Run(
        {"-nopatchui", "-nopatch", "-log", "-dat", GamePath(), "-email", "me@example.com", "-password", "s3cret-pw"});
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_NE(ProductLog().find("Debug: Preferences: the local pack of build 62094 is applied"), std::string::npos)
        << ProductLog();
    for (const std::string& text : {second.out, second.err, ProductLog()})
        EXPECT_EQ(text.find("s3cret-pw"), std::string::npos) << text;
}

TEST_F(MainClientTest, AnArchiveThatCannotBeOpenedEndsTheLaunchWithItsError) {
    std::ofstream(m_root + "/file") << "a file where a folder should be";
    const RunResult run = Run({"-nopatchui", "-dat", m_root + "/file/game/Vl2.dat"});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.out.find("Vl2: patching failed with error 4\nVl2: done\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Unable To Open Archive File"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("ready to play"), std::string::npos);
}

TEST_F(MainClientTest, RoadsThatEndTheStartEarly) {
    const struct {
        std::vector<std::string> args;
        const char* out;
        const char* err;
        bool opensLocalArchive;
        int code;
    } cases[] = {
        // Without a display no launcher window can be made: the launch fails.
        {{}, "Vl2: no launcher page could be created; start with -nopatchui to launch without one\n", "", true, 1},
        {{"-uninstallSilent", "-nopatchui"}, "", "Vl2: no installation was found to uninstall\n", false, 0},
        {{"-nopatchui", "-image", "-dat", GamePath()},
         "Vl2: no content server is configured: every patch stage ends at once\n"
         "Vl2: checking the program\n"
         "Vl2: reading the content lists\n"
         "Vl2: preparing the game data\n"
         "Vl2: ready to play\n"
         "Vl2: done\n",
         "", true, 0},
    };
    // A display-less user often has no runtime folder either: nothing
    // complains about it.
    CTestEnvironment env;
    env.Unset("XDG_RUNTIME_DIR");
    for (const auto& c : cases) {
        fs::remove_all(ProductFolder());
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_EQ(run.err.find("XDG_RUNTIME_DIR"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(fs::exists(ProductFolder() + "/Local.dat"), c.opensLocalArchive) << run.out;
    }
}

// A client that content servers feed: the project's content server on
// loopback with a generated build.
class MainClientContentTest : public MainClientTest {
protected:
    static constexpr const char* kToken = MAIN_TEST_CONTENT_TOKEN;
    void SetUp() override {
        MainClientTest::SetUp();
        m_peer = MainTestStartContent(120, &m_set);
        ASSERT_TRUE(m_peer->Valid());
        // The launch's tour: Play on the character-select screen, as a
        // player's click.
        const std::string tour = m_root + "/tour.txt";
        MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\n");
        setenv("VL_RUN_TOUR", tour.c_str(), 1);
    }
    void TearDown() override {
        m_peer.reset();
        unsetenv("VL_RUN_TOUR");
        unsetenv("VL_CONTENT_ACCESS_TOKEN");
        MainClientTest::TearDown();
    }
    std::vector<std::string> Args(std::vector<std::string> extra) const {
        std::vector<std::string> args = {"-nopatchui", "-assetsrv", m_peer->HostPort(), "-dat", GamePath()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Starts Vl2 without a display and leaves it running, its output in
    // the file.
    bool Start(const std::vector<std::string>& args, const std::string& outPath, CProcess* client) const {
        std::vector<const char*> argv = {VL2_PROGRAM};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        CTestNoDisplay noDisplay;
        const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), -1};
        return ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, client);
    }
    unsigned FileRequests() const {
        unsigned count = 0;
        for (const std::string& head : m_peer->Heads())
            count += head.find("GET /program/") != std::string::npos;
        return count;
    }
    // Whether the file was asked for.
    bool Requested(uint32_t fileId) const {
        for (const std::string& head : m_peer->Heads()) {
            if (head.find("GET /program/") != std::string::npos &&
                (head.find("/" + std::to_string(fileId) + "/") != std::string::npos ||
                 head.find("/" + std::to_string(fileId) + " ") != std::string::npos))
                return true;
        }
        return false;
    }
    // The content files the client fetches. This edition's text language is
    // Chinese (its parameters set the "yotd" flag, and no other language is
    // usable before the text packs load): with a Chinese manifest, all but
    // English's; without one English stands in for it.
    size_t FetchedContent() const {
        return m_set.content.size() - (m_set.chinese.empty() ? 0 : m_set.english.size());
    }

    std::unique_ptr<CContentServerPeer> m_peer;
    ContentSet m_set;
};

TEST_F(MainClientContentTest, AnImageRunFillsAnEmptyArchiveAndARestartFetchesNothing) {
    const RunResult first = Run(Args({"-image"}));
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("Vl2: ready to play\nVl2: done\n"), std::string::npos) << first.out;
    EXPECT_EQ(m_peer->Refused(), 0u);
    // However short the run, its last progress and what it downloaded in
    // all come before the ready line.
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(first.out, summary,
                                  std::regex("Vl2: 0 files to go, (\\d+) bytes received\n"
                                             "Vl2: (\\d+) downloads, (\\d+) bytes received in \\d+ ms\n"
                                             "Vl2: ready to play\n")))
        << first.out;
    EXPECT_GE(std::stoull(summary[2]), FetchedContent());
    EXPECT_GE(std::stoull(summary[3]), std::stoull(summary[1]));
    // Every content file of the text language's manifests and every list was
    // fetched once, and only once.
    EXPECT_EQ(FileRequests(), FetchedContent() + m_set.lists.size() - 1);  // all but the checksum list
    const std::string archive = ReadFile(GamePath());
    EXPECT_GT(archive.size(), FetchedContent() * 200);
    const std::string& sample = m_set.content[7].bytes;
    EXPECT_NE(archive.find(sample.substr(0, 64)), std::string::npos);

    const unsigned before = FileRequests();
    const RunResult second = Run(Args({"-image"}));
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.out.find("Vl2: ready to play\n"), std::string::npos) << second.out;
    EXPECT_EQ(FileRequests(), before);
}

// The log of a check, UTF-16LE, as text (its characters are ASCII).
std::string VerifyLog(const std::string& path) {
    const std::string raw = ReadFile(path);
    std::string text;
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
        text += raw[i];
    return text;
}

// The run command makes its build anew at every start from vl2-mapgen's and
// vl2-cinegen's output, as its content server does. The generators write the
// same bytes each time, so a second start on the first one's archive finds
// every stored file whole: a file that came out different under the same id
// would be counted damaged and fetched again on every start.
TEST_F(MainClientContentTest, ASecondStartOnTheRegeneratedBuildFindsNoDamagedFileAndFetchesNothing) {
    const auto generate = [](std::vector<ContentSetFile>* extra) {
        CTestTempFolder folder;
        for (const char* tool : {VL_MAPGEN_TOOL, VL_CINEGEN_TOOL})
            ASSERT_EQ(TestCommandOutput(std::string(tool) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"), "0");
        ASSERT_TRUE(ContentSetPlayFiles(MainTestReadFile(folder.Path() + "/test.map"), extra));
        ASSERT_TRUE(ContentSetPlayFolderFiles(folder.Path(), extra));
    };
    const std::string logPath = ProductFolder() + "/VerifyResults.log";
    std::vector<ContentSetFile> first, second;
    ASSERT_NO_FATAL_FAILURE(generate(&first));
    m_peer = MainTestStartContent(120, &m_set, first);
    ASSERT_TRUE(m_peer->Valid());
    const RunResult fill = Run(Args({"-image", "-verify"}));
    EXPECT_EQ(fill.code, 0) << fill.err;
    EXPECT_NE(fill.out.find("Vl2: no damaged files\n"), std::string::npos) << fill.out;
    EXPECT_NE(fill.out.find("Vl2: ready to play\n"), std::string::npos) << fill.out;

    ASSERT_NO_FATAL_FAILURE(generate(&second));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].baseId, first[i].baseId);
        EXPECT_TRUE(second[i].bytes == first[i].bytes) << "file " << first[i].baseId << " came out different";
    }
    m_peer = MainTestStartContent(120, &m_set, second);
    ASSERT_TRUE(m_peer->Valid());
    const RunResult again = Run(Args({"-image", "-verify"}));
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("Vl2: no damaged files\n"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("Vl2: ready to play\n"), std::string::npos) << again.out;
    const std::string log = VerifyLog(logPath);
    EXPECT_EQ(log.find("Verify failed"), std::string::npos) << log;
    EXPECT_NE(log.find("Deleted 0 bad files.\r\n"), std::string::npos) << log;
    // Every content file and list was in the archive: the one request is the
    // checksum list, which each check fetches anew.
    EXPECT_EQ(FileRequests(), 1u) << again.out;
    EXPECT_TRUE(std::any_of(m_set.lists.begin(), m_set.lists.end(),
                            [&](const ContentSetFile& list) { return Requested(list.fileId); }));
}

// How often the client asked for the file.
unsigned CountRequests(const CContentServerPeer& peer, uint32_t fileId) {
    unsigned count = 0;
    const std::string id = "/" + std::to_string(fileId);
    for (const std::string& head : peer.Heads())
        count += head.find("GET /program/") != std::string::npos &&
                 (head.find(id + "/") != std::string::npos || head.find(id + " ") != std::string::npos);
    return count;
}

// One client run after another against builds of fewer and more files: the
// stored manifests keep their ids and change size each time, and each run
// replaces them, patches and ends.
TEST_F(MainClientContentTest, RunsAgainstSmallerAndLargerBuildsInTurnEachReachReady) {
    for (int round = 0; round < 3; ++round) {
        for (const uint32_t files : {120u, 30u}) {
            ASSERT_TRUE(ContentSetGenerate(BuildId(), files, &m_set));
            ContentSetPublish(m_set, m_peer.get());
            const RunResult run = Run(Args({"-image"}));
            ASSERT_EQ(run.code, 0) << "round " << round << ", " << files << " files\n" << run.out << run.err;
            EXPECT_NE(run.out.find("Vl2: ready to play\n"), std::string::npos) << run.out;
        }
    }
}

// A stored manifest that does not read as one (damaged, or left at the same
// size by another build) is fetched again: the content server's copy counts.
TEST_F(MainClientContentTest, AStoredManifestThatCannotBeReadIsFetchedAgain) {
    ASSERT_EQ(Run(Args({"-image"})).code, 0);
    const ContentSetFile& manifest = m_set.lists[0];
    ASSERT_EQ(CountRequests(*m_peer, manifest.fileId), 1u);
    m_path = Wide(ProductFolder() + "/Local.dat");
    Open();
    Write(manifest.fileId, 0, std::vector<uint8_t>(manifest.bytes.size(), 0x5a));
    m_fs->Flush();
    m_fs->Release();
    m_fs = nullptr;

    const RunResult run = Run(Args({"-image", "-log"}));
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Vl2: ready to play\n"), std::string::npos) << run.out;
    char line[96];
    snprintf(line, sizeof line, "The stored manifest 0x%08x cannot be read: it is fetched again.", manifest.fileId);
    EXPECT_NE(ProductLog().find(line), std::string::npos) << ProductLog();
    EXPECT_EQ(CountRequests(*m_peer, manifest.fileId), 2u);
}

// A manifest that the content server itself serves unreadable fails the
// patch: the client says so and ends with exit code 1.
TEST_F(MainClientContentTest, AManifestThatCannotBeReadFailsThePatchWithExitCode1) {
    ContentSetFile& manifest = m_set.lists[0];
    manifest.bytes.assign(manifest.bytes.size(), 'x');
    ContentSetPublish(m_set, m_peer.get());
    const RunResult run = Run(Args({"-image"}));
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Vl2: patching failed with error 3\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("ready to play"), std::string::npos) << run.out;
    EXPECT_EQ(CountRequests(*m_peer, manifest.fileId), 2u);
}

// The content of the text language's manifests is fetched, and no other
// language's.
TEST_F(MainClientContentTest, OnlyTheTextLanguagesManifestsAreFetched) {
    ASSERT_TRUE(ContentSetGenerate(BuildId(), 120, &m_set, true));
    ContentSetPublish(m_set, m_peer.get());
    ASSERT_FALSE(m_set.english.empty());
    ASSERT_FALSE(m_set.chinese.empty());
    const RunResult run = Run(Args({"-image"}));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Vl2: ready to play\n"), std::string::npos) << run.out;
    for (uint32_t id : m_set.chinese)
        EXPECT_TRUE(Requested(id)) << id;
    for (uint32_t id : m_set.english)
        EXPECT_FALSE(Requested(id)) << id;
    EXPECT_EQ(FileRequests(), FetchedContent() + m_set.lists.size() - 1);
}

// A client that holds the previous version of a changed file fetches the
// difference only, unless -nodelta asks for whole files.
TEST_F(MainClientContentTest, AChangedFileComesAsADeltaUnlessNoDeltaIsGiven) {
    ASSERT_EQ(m_set.patches.size(), 1u);
    const ContentSetPatch& patch = m_set.patches[0];
    const ContentSetFile& file = m_set.content[0];
    ASSERT_EQ(patch.dstFileId, file.fileId);
    std::string previous = file.bytes;
    previous.replace(100, 40, "the previous build's bytes in this range.");
    const std::string delta = "/" + std::to_string(patch.srcFileId) + "/" + std::to_string(patch.dstFileId);
    for (const bool noDelta : {false, true}) {
        fs::remove_all(m_root + "/game");
        fs::create_directories(m_root + "/game");
        {
            unsigned error = 0;
            IFileSystem* archive = FileArchiveOpen(Wide(GamePath()).c_str(), ProgramId(),
                                                   FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr,
                                                   nullptr, 1);
            ASSERT_NE(archive, nullptr) << error;
            archive->Write(patch.srcFileId, 0, static_cast<uint32_t>(previous.size()), previous.data(), 0, nullptr,
                           nullptr);
            ASSERT_TRUE(archive->LinkFileId(file.baseId, patch.srcFileId));
            archive->Flush();
            archive->Release();
        }
        const size_t from = m_peer->Heads().size();
        std::vector<std::string> extra = {"-image"};
        if (noDelta)
            extra.push_back("-nodelta");
        const RunResult run = Run(Args(extra));
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find("Vl2: ready to play\n"), std::string::npos) << run.out;
        const std::vector<std::string> heads = m_peer->Heads();
        bool asked = false, whole = false;
        for (size_t i = from; i < heads.size(); ++i) {
            asked = asked || heads[i].find(delta + " ") != std::string::npos;
            whole = whole || heads[i].find("/0/" + std::to_string(file.fileId)) != std::string::npos;
        }
        EXPECT_EQ(asked, !noDelta) << (noDelta ? "-nodelta" : "with deltas");
        EXPECT_EQ(whole, noDelta) << (noDelta ? "-nodelta" : "with deltas");
        // Either way the archive ends with the new version.
        EXPECT_NE(ReadFile(GamePath()).find(file.bytes.substr(100, 40)), std::string::npos);
    }
}

// One client per user: a second start ends while the first runs (here held
// in the manifest stage by a server outage), and a start after the first
// was killed, never letting go of its mutex, runs.
TEST_F(MainClientContentTest, ASecondClientEndsWhileTheFirstRunsAndAStartAfterItsEndRuns) {
    m_peer->SetOutage(true);
    const std::string firstOut = m_root + "/first-stdout";
    CProcess first;
    ASSERT_TRUE(Start(Args({}), firstOut, &first));
    ASSERT_TRUE(TestWaitUntil(
        [&] { return ReadFile(firstOut).find("Vl2: checking the program\n") != std::string::npos; }, 30000))
        << ReadFile(firstOut);

    const RunResult second = Run(Args({}));
    EXPECT_EQ(second.code, 1) << second.err;
    EXPECT_EQ(second.out, "Vl2: another copy of the client is running: this one ends\n");
    // An uninstall asked for meanwhile is refused, and fails.
    const RunResult uninstall = Run(Args({"-uninstallSilent"}));
    EXPECT_EQ(uninstall.code, 1) << uninstall.out << uninstall.err;
    EXPECT_NE(ReadFile(firstOut).find("checking the program"), std::string::npos);

    first.Kill();
    m_peer->SetOutage(false);
    const RunResult third = Run(Args({}));
    EXPECT_EQ(third.code, 0) << third.err;
    EXPECT_NE(third.out.find("Vl2: ready to play\n"), std::string::npos) << third.out;
}

// What other processes of the user read of a running client: its secrets
// neither in its arguments, where each shows as one width of asterisks
// whatever its length, nor in its environment.
TEST_F(MainClientContentTest, ARunningClientShowsNoSecretInItsArgumentsOrEnvironment) {
    m_peer->SetOutage(true);
    const std::string out = m_root + "/running-stdout";
    const std::string longSecret(40, 'k');
    CProcess client;
    ASSERT_TRUE(Start(Args({"-email", "me@vorlane.test", "-password", "ab", "-tokenpassword=" + longSecret, "-nosound"}),
                      out, &client));
    ASSERT_TRUE(TestWaitUntil([&] { return ReadFile(out).find("checking the program") != std::string::npos; }))
        << ReadFile(out);
    const std::string proc = "/proc/" + std::to_string(client.GetId());
    const std::string shown = ReadFile(proc + "/cmdline");
    const std::string environment = ReadFile(proc + "/environ");
    client.Kill();

    const std::string mask = "********";
    EXPECT_NE(shown.find(std::string("-password") + '\0' + mask + '\0' + "-tokenpassword=" + mask + '\0' +
                         "-nosound"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find(longSecret), std::string::npos);
    EXPECT_EQ(shown.find("*********"), std::string::npos);
    EXPECT_NE(shown.find(std::string("-email") + '\0' + "me@vorlane.test"), std::string::npos);
    EXPECT_EQ(environment.find(kToken), std::string::npos);
}

// On a display the launcher window opens with the content stage, shows the
// progress and the finished download; the image mode then ends the launch.
TEST_F(MainClientContentTest, OnADisplayTheLauncherWindowShowsThePatchUntilReady) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    const RunResult run =
        Run({"-assetsrv", m_peer->HostPort(), "-dat", GamePath(), "-image", "-log"}, true);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Vl2: preparing the game data\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Vl2: ready to play\n"
                           "Vl2: the launcher window shows \"Ready to play: log in and press Play.\"\n"
                           "Vl2: done\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("no launcher page"), std::string::npos) << run.out;
    EXPECT_EQ(m_peer->Refused(), 0u);
    EXPECT_EQ(FileRequests(), FetchedContent() + m_set.lists.size() - 1);
    EXPECT_NE(ReadFile(GamePath()).find(m_set.content[7].bytes.substr(0, 64)), std::string::npos);
}

std::string Shell(const std::string& command) { return TestCommandOutput(command); }

// The player closes the launcher window with its Close button once it shows
// the wait line: the launch ends without entering the game. Runs Vl2 on the
// display and answers its output.
// boxOk: a message box comes first, which the player answers with its OK.
// exitCode: what the client ends with (1 after a failed patch).
// whenShown: called with the launcher window's id before it is closed.
std::string CloseLauncherWhenShown(const std::vector<std::string>& args, const std::string& outPath,
                                   const std::string& wait, bool boxOk = false, int exitCode = 0,
                                   const std::function<void(const std::string&)>& whenShown = nullptr) {
    std::vector<const char*> argv = {VL2_PROGRAM};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    CProcess child;
    {
        const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), -1};
        if (!ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, &child)) {
            ADD_FAILURE() << "Vl2 could not be started";
            return "";
        }
    }
    const char findWindow[] = "timeout 30 xdotool search --sync --name '^Vorlane 2$' 2>/dev/null";
    // A safety net only: the launch is ready well within a second. The box
    // may take a click before it draws its button: it is pressed again each
    // second until the launch goes on (its error line comes before any
    // launcher window).
    auto nextPress = std::chrono::steady_clock::now();
    const bool ready = TestWaitUntil(
        [&] {
            if (ReadFile(outPath).find(wait) != std::string::npos)
                return true;
            if (boxOk && std::chrono::steady_clock::now() >= nextPress) {
                nextPress = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                const std::string box = Shell(findWindow);
                if (!box.empty())
                    Shell("xdotool mousemove --window " + box + " 428 270 click 1");
            }
            return false;
        },
        120000);
    EXPECT_TRUE(ready) << ReadFile(outPath);
    EXPECT_FALSE(Shell(findWindow).empty());
    if (whenShown)
        whenShown(Shell("xdotool search --onlyvisible --name '^Vorlane 2$' 2>/dev/null | tail -n 1"));
    // Close is pressed again each second until the program ends: on a busy
    // machine the first click can come before the window draws its button.
    int code = -2;
    bool ended = false;
    for (int second = 0; second < 60 && !ended; ++second) {
        const std::string window = Shell("xdotool search --name '^Vorlane 2$' 2>/dev/null | tail -n 1");
        if (!window.empty())
            Shell("xdotool mousemove --window " + window + " 556 356 click 1");
        ended = child.Wait(1000, &code);
    }
    if (!ended) {
        child.Kill();
        child.Wait(10000, &code);
        ADD_FAILURE() << "the launcher stayed open";
    }
    EXPECT_EQ(code, exitCode);
    return ReadFile(outPath);
}

constexpr char kAccount[] = "player@vorlane.test";

// Without a display the command line's account options log in once the
// client is ready; the password comes from the private file only. A wrong
// password, or a file others may read, ends the run with exit code 1.
TEST_F(MainClientContentTest, WithoutADisplayTheAccountOptionsLogInUpToCharacterSelection) {
    CAccountService service(m_root, kAccount);
    struct Case {
        const char* name;
        std::string password;
        mode_t mode;
        int code;
        const char* line;
    } cases[] = {
        {"right password", service.Password(), 0600, 0, "Vl2: logged in as player@vorlane.test\n"
                                                         "Vl2: logged in: character selection begins\n"},
        {"wrong password", "not-" + service.Password(), 0600, 1,
         "Vl2: the login failed: wrong account name or password (error 11)\n"},
        {"file others may read", service.Password(), 0644, 1, "Vl2: the login failed"},
    };
    for (const Case& c : cases) {
        service.UsePassword(c.password);
        chmod((m_root + "/client-password").c_str(), c.mode);
        std::vector<std::string> args = Args({"-email", kAccount});
        for (const std::string& arg : service.Args())
            args.push_back(arg);
        const RunResult run = Run(args);
        EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_EQ(run.out.find("character selection") != std::string::npos, c.code == 0) << c.name << run.out;
        // A failed login is the last word: no view begins.
        EXPECT_EQ(run.out.find("Vl2: view char_select_load -> char_select\n") == std::string::npos, c.code != 0)
            << c.name << run.out;
        EXPECT_EQ(run.out.find("the client ends after the launch"), std::string::npos) << c.name << run.out;
        // The password is in no output and no log.
        EXPECT_EQ(run.out.find(service.Password()), std::string::npos) << c.name;
        EXPECT_EQ(run.err.find(service.Password()), std::string::npos) << c.name;
        EXPECT_EQ(ProductLog().find(service.Password()), std::string::npos) << c.name;
    }
}

// Without a display the character is played as a click on Play would play
// it (the launch's tour): the one "defaultcharname" names (either case) is
// the one the select screen shows first, else the first. The login server
// takes the selection and the view hears the character entered. A name the
// account lacks ends the client with exit code 1 and plays none.
TEST_F(MainClientContentTest, WithoutADisplayTheNamedCharacterOrTheFirstIsPlayedAndAnUnknownNameEndsTheClient) {
    CAccountService service(m_root, kAccount, {"Ayla", "Borin"});
    service.UsePassword(service.Password());
    struct Case {
        const char* wanted;
        const char* line;
        int code;
    } cases[] = {
        {"borin", "Vl2: character Borin played from the character-select screen (2 of 2)\nVl2: playing Borin\n", 0},
        {nullptr, "Vl2: character Ayla played from the character-select screen (1 of 2)\nVl2: playing Ayla\n", 0},
        {"Nobody", "Vl2: the account has no character named Nobody (-defaultcharname): the client ends\n", 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = Args({"-email", kAccount});
        for (const std::string& arg : service.Args())
            args.push_back(arg);
        if (c.wanted) {
            args.push_back("-defaultcharname");
            args.push_back(c.wanted);
        }
        const RunResult run = Run(args);
        EXPECT_EQ(run.code, c.code) << (c.wanted ? c.wanted : "none") << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("character selection has no screen"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Vl2: playing") == std::string::npos, c.code != 0) << run.out;
    }
}

// On a display the player logs in through the launcher window against the
// content server and the account service, presses Play, reads the user
// agreement and accepts it, which hands the launch on to the game's window.
// A picture of the agreement step is written as PNG (VL_LAUNCHER_SCREENSHOT
// names the file, else the test's folder).
TEST_F(MainClientContentTest, OnADisplayTheLauncherLogsInShowsTheAgreementOnPlayAndHandsOnOnAcceptance) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CAccountService service(m_root, kAccount);
    std::vector<std::string> args = {"-assetsrv", m_peer->HostPort(), "-dat", GamePath(), "-log"};
    for (const std::string& arg : service.Args())
        args.push_back(arg);
    std::vector<const char*> argv = {VL2_PROGRAM};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const std::string outPath = m_root + "/stdout";
    CProcess child;
    {
        const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), -1};
        ASSERT_TRUE(ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, &child));
    }
    // Safety nets only: each step takes well under a second.
    const auto waitFor = [&](const std::string& text, const std::function<void()>& each = {}) {
        auto nextEach = std::chrono::steady_clock::now();
        return TestWaitUntil(
            [&] {
                if (ReadFile(outPath).find(text) != std::string::npos)
                    return true;
                if (each && std::chrono::steady_clock::now() >= nextEach) {
                    nextEach = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                    each();
                }
                return false;
            },
            30000);
    };
    ASSERT_TRUE(waitFor("Vl2: the launcher window shows \"Ready to play")) << ReadFile(outPath);
    const std::string window = Shell("timeout 30 xdotool search --sync --name '^Vorlane 2$' 2>/dev/null");
    ASSERT_FALSE(window.empty());
    const auto click = [&](int x, int y) {
        Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
              " click 1");
    };
    // The player types the account and the password and presses Log in.
    click(60, 134);
    Shell("xdotool type --delay 5 --window " + window + " " + kAccount);
    click(60, 194);
    Shell("xdotool type --delay 5 --window " + window + " " + service.Password());
    click(100, 329);
    ASSERT_TRUE(waitFor("Vl2: logged in as player@vorlane.test\n")) << ReadFile(outPath);
    EXPECT_EQ(ReadFile(outPath).find("character selection"), std::string::npos);

    // Play shows the agreement first; its picture is taken once the window
    // no longer shows what it showed before Play.
    const auto capture = [&](const std::string& path) {
        Shell("xwd -silent -id " + window + " | xwdtopnm 2>/dev/null | pnmtopng > '" + path + "'");
        return ReadFile(path);
    };
    const std::string ready = capture(m_root + "/launcher-ready.png");
    click(420, 356);
    const char* named = std::getenv("VL_LAUNCHER_SCREENSHOT");
    const std::string png = named && *named ? named : m_root + "/launcher-agreement.png";
    EXPECT_TRUE(TestWaitUntil(
        [&] {
            const std::string shown = capture(png);
            return shown.size() > 1000 && shown != ready;
        },
        10000))
        << png;
    std::printf("launcher screenshot: %s\n", png.c_str());
    EXPECT_EQ(ReadFile(outPath).find("character selection"), std::string::npos);

    // Accepting hands the launch on to the game's window (the whole screen
    // on a first run), which shows the character-select screen; this
    // content names no map to play, so the client ends there.
    EXPECT_TRUE(waitFor("Vl2: logged in: character selection begins\n", [&] { click(480, 315); }))
        << ReadFile(outPath);
    EXPECT_TRUE(waitFor("Vl2: view char_select_load -> char_select\n")) << ReadFile(outPath);
    const size_t begins = ReadFile(outPath).find("Vl2: logged in: character selection begins\n");
    EXPECT_NE(ReadFile(outPath).find("Vl2: drawing on the gl graphics device (1024x768, full screen)\n", begins),
              std::string::npos)
        << ReadFile(outPath);
    int code = -2;
    if (!child.Wait(60000, &code)) {
        child.Kill();
        ADD_FAILURE() << "the client did not end";
    }
    EXPECT_EQ(code, 0) << ReadFile(outPath);
    EXPECT_EQ(ReadFile(outPath).find(service.Password()), std::string::npos);
    EXPECT_EQ(ProductLog().find(service.Password()), std::string::npos);
}

// -autologin: the launcher window logs in by itself with the account and
// password it remembers and presses Play once the files to play are here;
// the character -defaultcharname names is played. Without a remembered
// password it waits for the player, as without the option.
TEST_F(MainClientContentTest, AutologinLogsInWithTheRememberedAccountAndPlaysTheNamedCharacter) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CAccountService service(m_root, kAccount, {"Ayla", "Borin"});
    const std::string outPath = m_root + "/stdout";
    const auto start = [&](CProcess* child) {
        std::vector<std::string> args = {"-assetsrv", m_peer->HostPort(), "-dat",   GamePath(),
                                         "-autologin", "-defaultcharname", "borin"};
        for (const std::string& arg : service.Args())
            args.push_back(arg);
        std::vector<const char*> argv = {VL2_PROGRAM};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), -1};
        return ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, child);
    };
    const auto waitFor = [&](const std::string& text, const std::function<void()>& each = {}) {
        auto nextEach = std::chrono::steady_clock::now();
        return TestWaitUntil(
            [&] {
                if (ReadFile(outPath).find(text) != std::string::npos)
                    return true;
                if (each && std::chrono::steady_clock::now() >= nextEach) {
                    nextEach = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                    each();
                }
                return false;
            },
            30000);
    };
    const auto waitEnd = [&](CProcess* child) {
        int code = -2;
        if (!child->Wait(60000, &code)) {
            child->Kill();
            ADD_FAILURE() << "the client did not end\n" << ReadFile(outPath);
        }
        return code;
    };
    {
        // Nothing remembered yet: the window waits for the player, who ticks
        // both remember boxes, logs in, presses Play and accepts.
        CProcess child;
        ASSERT_TRUE(start(&child));
        ASSERT_TRUE(waitFor("Vl2: the launcher window shows \"Ready to play")) << ReadFile(outPath);
        EXPECT_EQ(ReadFile(outPath).find("Vl2: logging in"), std::string::npos) << ReadFile(outPath);
        const std::string window = Shell("timeout 30 xdotool search --sync --name '^Vorlane 2$' 2>/dev/null");
        ASSERT_FALSE(window.empty());
        const auto click = [&](int x, int y) {
            Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                  " click 1");
        };
        click(60, 232);
        click(60, 262);
        click(60, 134);
        Shell("xdotool type --delay 5 --window " + window + " " + kAccount);
        click(60, 194);
        Shell("xdotool type --delay 5 --window " + window + " " + service.Password());
        click(100, 329);
        ASSERT_TRUE(waitFor("Vl2: logged in as player@vorlane.test\n")) << ReadFile(outPath);
        click(420, 356);
        EXPECT_TRUE(waitFor("Vl2: playing Borin\n", [&] { click(480, 315); })) << ReadFile(outPath);
        EXPECT_EQ(waitEnd(&child), 0) << ReadFile(outPath);
    }
    // The next start logs in and presses Play without the player; the
    // user agreement, which each launch shows, still waits for a click.
    CProcess child;
    ASSERT_TRUE(start(&child));
    EXPECT_TRUE(waitFor("Vl2: logged in as player@vorlane.test\n")) << ReadFile(outPath);
    const std::string window = Shell("timeout 30 xdotool search --sync --name '^Vorlane 2$' 2>/dev/null");
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(waitFor("Vl2: character Borin played from the character-select screen (2 of 2)\nVl2: playing Borin\n",
                        [&] { Shell("xdotool mousemove --window " + window + " 480 315 click 1"); }))
        << ReadFile(outPath);
    EXPECT_EQ(waitEnd(&child), 0) << ReadFile(outPath);
    EXPECT_EQ(ReadFile(outPath).find(service.Password()), std::string::npos);
    EXPECT_EQ(ProductLog().find(service.Password()), std::string::npos);
}

TEST_F(MainClientContentTest, ClosingTheReadyLauncherWindowEndsTheLaunch) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    const std::string out = CloseLauncherWhenShown({"-assetsrv", m_peer->HostPort(), "-dat", GamePath()},
                                                   m_root + "/stdout", "Vl2: the launcher window shows");
    EXPECT_NE(out.find("Vl2: ready to play\n"), std::string::npos) << out;
    EXPECT_NE(out.rfind("Vl2: done\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("the client ends after the launch"), std::string::npos) << out;
}

// An error before the content stage still opens the window: the player sees
// it and closes it, which ends the launch.
TEST_F(MainClientContentTest, AnEarlyErrorOpensTheLauncherWindowUntilThePlayerClosesIt) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    std::ofstream(m_root + "/file") << "a file where a folder should be";
    const std::string out =
        CloseLauncherWhenShown({"-assetsrv", m_peer->HostPort(), "-dat", m_root + "/file/game/Vl2.dat"},
                               m_root + "/stdout", "Vl2: patching failed with error 4\n", true, 1);
    EXPECT_NE(out.find("Vl2: patching failed with error 4\n"
                       "Vl2: the launcher window was closed: the client ends\n"
                       "Vl2: done\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("ready to play"), std::string::npos) << out;
}

// The check of -verify says on the terminal how many files it found damaged
// and repairs them: the same run fetches them again, unless the player
// asked for the check alone. Dumps of damaged blocks do not pile up.
TEST_F(MainClientContentTest, VerifyReportsDamagedFilesOnTheTerminalAndTheSameRunFetchesThemAgain) {
    ASSERT_EQ(Run(Args({"-image"})).code, 0);
    const ContentSetFile& victim = m_set.content[12];
    std::string archive = ReadFile(GamePath());
    const size_t at = archive.find(victim.bytes.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    archive[at + 10] = static_cast<char>(archive[at + 10] ^ 0x5a);
    std::ofstream(GamePath(), std::ios::binary | std::ios::trunc) << archive;
    char failed[64];
    snprintf(failed, sizeof failed, "Verify failed: [0x%08x:0x%08x]", victim.baseId, victim.fileId);
    const std::string logPath = ProductFolder() + "/VerifyResults.log";
    auto fetches = [&] {
        unsigned count = 0;
        for (const std::string& head : m_peer->Heads())
            count += head.find("/" + std::to_string(victim.fileId) + "/") != std::string::npos ||
                     head.find("/" + std::to_string(victim.fileId) + " ") != std::string::npos;
        return count;
    };
    // Twelve dumps of earlier runs, an hour apart.
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 12; ++i) {
        char name[32];
        snprintf(name, sizeof name, "/Corrupt-%08x.dat", 0x100 + i);
        std::ofstream(ProductFolder() + name) << "an old dump";
        fs::last_write_time(ProductFolder() + name, now - std::chrono::hours(24 - i));
    }
    auto dumps = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(ProductFolder()))
            if (entry.path().filename().string().rfind("Corrupt-", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    };

    {
        CTestEnvironment env;
        env.Set("VL_VERIFY_ONLY", "1");
        const RunResult check = Run(Args({"-image", "-verify", "-log"}));
        EXPECT_EQ(check.code, 0) << check.err;
        EXPECT_NE(check.out.find("Vl2: checking the game data\n"), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("Vl2: 1 damaged file: kept as it is (not repaired)\n"), std::string::npos)
            << check.out;
        // The check is no download.
        const std::string checking = check.out.substr(check.out.find("checking the game data"));
        EXPECT_EQ(checking.substr(0, checking.find("damaged file")).find("bytes received"), std::string::npos)
            << check.out;
    }
    EXPECT_TRUE(std::regex_search(ProductLog(), std::regex("Archive check: [01] load failures, [01] checksum failures")))
        << ProductLog();
    char named[96];
    snprintf(named, sizeof named, "Archive check: file 0x%08x (base 0x%08x) is damaged (", victim.fileId,
             victim.baseId);
    EXPECT_NE(ProductLog().find(named), std::string::npos) << ProductLog();
    std::string log = VerifyLog(logPath);
    EXPECT_NE(log.find(failed), std::string::npos) << log;
    EXPECT_NE(log.find("Found 1 bad files.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Examined " + std::to_string(FetchedContent())), std::string::npos) << log;
    EXPECT_EQ(fetches(), 1u);
    // The run dumped the damaged block: the oldest dumps made room for it.
    std::vector<std::string> kept = dumps();
    EXPECT_EQ(kept.size(), size_t{FILE_CORRUPT_DUMPS_KEPT});
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "Corrupt-00000100.dat"), 0);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "Corrupt-0000010b.dat"), 1);

    // On a desktop the launcher window says it as well, under the patch's
    // lines (read back from the X server).
    {
        CTestXvfb display;
        ASSERT_TRUE(display.Ok());
        TestImage seen;
        const auto damagedLines = [&](const std::string& window) {
            TestImage shot;
            return TestCaptureWindow(window, &shot) ? shot.Crop(372, 166, 228, 34) : TestImage();
        };
        const std::string golden = VL_LAUNCHER_GOLDENS "/vl2-verify-damaged.png";
        const std::string out = CloseLauncherWhenShown(
            {"-assetsrv", m_peer->HostPort(), "-dat", GamePath(), "-verify"}, m_root + "/stdout",
            "Vl2: the launcher window shows", false, 0, [&](const std::string& window) {
                TestImage expected;
                TestReadPng(golden, &expected);
                // The window draws its panel once it is up: it may take a frame.
                TestWaitUntil([&] { return TestImageDifference(seen = damagedLines(window), expected, 24) <= 0.01; },
                              5000);
            });
        EXPECT_TRUE(TestMatchesGolden(seen, golden, 24, 0.01, m_root + "/vl2-verify-damaged.png"));
        EXPECT_NE(out.find("Vl2: 1 damaged file: it is fetched again\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Vl2: ready to play\n"), std::string::npos) << out;
    }
    log = VerifyLog(logPath);
    EXPECT_NE(log.find(failed), std::string::npos) << log;
    EXPECT_NE(log.find("Deleted 1 bad files.\r\n"), std::string::npos) << log;
    EXPECT_EQ(fetches(), 2u);

    // -repair finds nothing left.
    const RunResult repair = Run(Args({"-image", "-repair"}));
    EXPECT_EQ(repair.code, 0) << repair.err;
    EXPECT_NE(repair.out.find("Vl2: no damaged files\n"), std::string::npos) << repair.out;
    log = VerifyLog(logPath);
    EXPECT_EQ(log.find("Verify failed"), std::string::npos) << log;
    EXPECT_NE(log.find("Deleted 0 bad files.\r\n"), std::string::npos) << log;
    EXPECT_EQ(fetches(), 2u);
}

// A checksum list that is a pack file of another type fails the check with
// the bad-data result and a line in the log; nothing asserts.
TEST_F(MainClientContentTest, AChecksumListOfAnotherTypeFailsTheVerifyWithResultThree) {
    ASSERT_EQ(Run(Args({"-image"})).code, 0);
    ContentSetFile* listFile = nullptr;
    for (ContentSetFile& file : m_set.lists) {
        LaunchCrcList list;
        if (LaunchCrcListOpen(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()), &list) ==
            LAUNCH_CRC_LIST_OK) {
            listFile = &file;
            LaunchCrcListClose(&list);
        }
    }
    ASSERT_NE(listFile, nullptr);
    std::string list(listFile->bytes.begin(), listFile->bytes.end());
    // The pack header's type word.
    list.replace(8, 4, "CRCX");
    ASSERT_EQ(PackFileGetType(static_cast<uint32_t>(list.size()), list.data()), PackFourCC("CRCX"));
    m_peer->SetFile(listFile->fileId, list, list);

    const RunResult verify = Run(Args({"-image", "-verify", "-log"}));
    EXPECT_NE(ProductLog().find("CRC manifest is invalid."), std::string::npos) << ProductLog();
    EXPECT_NE(verify.out.find("Vl2: patching failed with error 3\n"), std::string::npos) << verify.out;
}

// Each stored file is judged by the list's record for it: a checksum of
// either kind passes, a record of another version of the same file skips it,
// and a record that names another base or none at all fails it. A file the
// archive keeps compressed is read whole though its stored bytes are fewer
// than the list's size; a size past the file's is refused before it sizes a
// buffer.
TEST_F(MainClientContentTest, VerifyJudgesEachFileByTheChecksumListsRecord) {
    // Served compressed, so stored compressed.
    ContentSetFile& packed = m_set.content[8];
    for (size_t i = 0; i < packed.bytes.size(); ++i)
        packed.bytes[i] = static_cast<char>('a' + i / 64 % 4);
    std::string compressed(packed.bytes.size(), '\0');
    uint32_t compressedBytes = 0;
    CmpCompress(compressed.data(), &compressedBytes, packed.bytes.data(), static_cast<uint32_t>(packed.bytes.size()),
                nullptr, 0, 0);
    ASSERT_LT(compressedBytes, packed.bytes.size() / 2);
    compressed.resize(compressedBytes);
    m_peer->SetFile(packed.fileId, packed.bytes, compressed);
    ASSERT_EQ(Run(Args({"-image"})).code, 0);
    ContentSetFile* listFile = nullptr;
    std::vector<LaunchCrcRecord> records;
    for (ContentSetFile& file : m_set.lists) {
        LaunchCrcList list;
        if (LaunchCrcListOpen(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()), &list) ==
            LAUNCH_CRC_LIST_OK) {
            listFile = &file;
            records.assign(list.records, list.records + list.count);
            LaunchCrcListClose(&list);
        }
    }
    ASSERT_NE(listFile, nullptr);
    ASSERT_EQ(records.size(), m_set.content.size());
    auto recordOf = [&](const ContentSetFile& file) -> LaunchCrcRecord& {
        for (LaunchCrcRecord& record : records) {
            if (record.fileId == file.fileId)
                return record;
        }
        ADD_FAILURE() << "no record for " << file.fileId;
        return records[0];
    };
    // Files of manifests other than English's, which this client fetches.
    const ContentSetFile &ieee = m_set.content[0], &older = m_set.content[2], &moved = m_set.content[3],
                         &unknown = m_set.content[5];
    recordOf(ieee).crc = CrcCompute(0, ieee.bytes.data(), ieee.bytes.size());
    recordOf(packed).crc = CrcComputeC(0, packed.bytes.data(), packed.bytes.size());
    recordOf(older).fileId += 0x100000;
    recordOf(moved).baseId = 0x7fff0001;
    LaunchCrcRecord& gone = recordOf(unknown);
    gone.baseId = gone.fileId = 0x7fff0002;
    const ContentSetFile& oversized = m_set.content[12];
    recordOf(oversized).size = 0xfffffff0u;
    TArray<uint8_t> bytes;
    ASSERT_TRUE(LaunchCrcListWrite(records.data(), static_cast<uint32_t>(records.size()), &bytes));
    // The root manifest names the list's size: the records keep their count.
    ASSERT_EQ(bytes.Count(), listFile->bytes.size());
    const std::string list(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    m_peer->SetFile(listFile->fileId, list, list);

    CTestEnvironment env;
    env.Set("VL_VERIFY_ONLY", "1");
    const RunResult verify = Run(Args({"-image", "-verify"}));
    EXPECT_EQ(verify.code, 0) << verify.err;
    const std::string log = VerifyLog(ProductFolder() + "/VerifyResults.log");
    auto failed = [](const ContentSetFile& file) {
        char text[64];
        snprintf(text, sizeof text, "Verify failed: [0x%08x:0x%08x]", file.baseId, file.fileId);
        return std::string(text);
    };
    char expected[128];
    if (moved.baseId == moved.fileId)
        snprintf(expected, sizeof expected, "%s File 0x%08x was not linked to its base 0x7fff0001.\r\n",
                 failed(moved).c_str(), moved.fileId);
    else
        snprintf(expected, sizeof expected, "%s Found file 0x%08x with base 0x%08x (expected 0x7fff0001)\r\n",
                 failed(moved).c_str(), moved.fileId, moved.baseId);
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_NE(log.find(failed(unknown) + " Unknown file\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(failed(oversized) + " Listed size 4294967280 is larger than the file ("), std::string::npos)
        << log;
    EXPECT_EQ(log.find(failed(packed)), std::string::npos) << log;
    EXPECT_EQ(log.find(failed(ieee)), std::string::npos) << log;
    EXPECT_EQ(log.find(failed(older)), std::string::npos) << log;
    EXPECT_NE(log.find("Found 3 bad files.\r\n"), std::string::npos) << log;
    std::smatch examined;
    ASSERT_TRUE(std::regex_search(log, examined, std::regex("Examined (\\d+) of (\\d+) files\\.")));
    EXPECT_EQ(examined[1], examined[2]);
    EXPECT_GE(std::stoul(examined[1]), FetchedContent());
    EXPECT_TRUE(std::regex_search(log, std::regex("Skipped [1-9]\\d* files")));
}

// The analyser reads the log as the archive layer writes it, names each file
// by the base its manifest gives, decodes the server's compressed copy and
// compares the logged block with the dump; records it cannot place are
// skipped with a line.
TEST_F(MainClientContentTest, TheAnalyserComparesLoggedBlocksWithTheServersCopyAndSkipsBadRecords) {
    ASSERT_EQ(Run(Args({"-image"})).code, 0);
    const ContentSetFile& file = m_set.content[3];
    // The server's copy is served compressed: a file that packs well.
    std::string plain(file.bytes.size(), '\0');
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>("corruption analysis "[i % 20] + (i / 160));
    std::string packed(plain.size(), '\0');
    uint32_t packedBytes = 0;
    CmpCompress(packed.data(), &packedBytes, plain.data(), static_cast<uint32_t>(plain.size()), nullptr, 0, 0);
    ASSERT_LT(packedBytes, plain.size());
    packed.resize(packedBytes);
    m_peer->SetFile(file.fileId, plain, packed);
    // A block of 20 bytes ending at offset 84, dumped with two bits flipped
    // in its second row.
    std::string dump = plain.substr(64, 20);
    dump[17] = static_cast<char>(dump[17] ^ 0x81);
    std::ofstream(ProductFolder() + "/Corrupt-0000abcd.dat", std::ios::binary) << dump;
    std::ofstream(ProductFolder() + "/Corrupt-0000beef.dat", std::ios::binary) << dump;
    FileCorruptReport written = {3, file.fileId, 0, packedBytes, 84, 20, 0, 0, 0, static_cast<uint32_t>(plain.size()), 0xabcd};
    char text[256];
    const int length = FileFormatCorruptReport(written, text, sizeof text);
    char id[16];
    snprintf(id, sizeof id, "%x", file.fileId);
    auto record = [&](const std::string& fileId, const std::string& blockOffset, const std::string& xid) {
        return "Reason: 3\nFileId: " + fileId + "\nTotalBytes: 999\nBlockOffset: " + blockOffset +
               "\nBlockBytes: 20\nDecodeOffset: 0\nDecodeBytes: 0\nXid: 2-0x" + xid + "\n";
    };
    std::ofstream(ProductFolder() + "/CorruptArchive.log", std::ios::binary)
        << std::string(text, static_cast<size_t>(length))  // as the archive layer writes it
        << "Reason: 3\nFileId: zz\n"                        // a damaged record
        << record(id, "10", "0000beef")                     // the block would start before the file
        << record(id, "4000000000", "0000beef")             // past the end of the file
        << record("7fff0003", "84", "0000beef")             // no manifest lists the file
        << record(id, "84", "00000bad");                    // no dump
    const RunResult run = Run(Args({"-image", "-analyze"}));
    EXPECT_EQ(run.code, 0) << run.err;
    const std::string report = ReadFile(ProductFolder() + "/CorruptAnalysis.txt");
    EXPECT_EQ(report.rfind("[spoiler]\r\nOnly showing a maximum of 16 results for each of a maximum of 16 files "
                           "(out of 4 total)\r\n", 0), 0u) << report;
    char header[160];
    snprintf(header, sizeof header,
             "Analyzing corruption of 0x%08x:0x%08x... (Corrupt-0000abcd.dat)\r\n"
             "Uncompressed length is %zu bytes (%u compressed)\r\n",
             file.fileId, file.baseId, plain.size(), packedBytes);
    EXPECT_NE(report.find(header), std::string::npos) << report;
    EXPECT_NE(report.find("Found corruption [0x00000010]\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Difference:   00008100 \r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Found 2 flipped bits across 1 corrupted byte (out of 20 bytes)"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Skipping"), std::string::npos) << report;
    EXPECT_EQ(report.find("... (Corrupt-0000beef.dat)"), std::string::npos) << report;
    EXPECT_EQ(report.find("7fff0003"), std::string::npos) << report;
    EXPECT_NE(report.find("Couldn't find 'Corrupt-00000bad.dat' -- skipping it"), std::string::npos) << report;
    EXPECT_NE(report.find("[/spoiler]\r\n"), std::string::npos) << report;
}

// A manifest that lists a file at 2 GiB or more asks for a copy no block of
// memory can hold: the analyser skips that file with a line and goes on.
TEST_F(MainClientContentTest, TheAnalyserSkipsAFileListedLargerThanOneBlockCanHold) {
    ASSERT_EQ(Run(Args({"-image"})).code, 0);
    const ContentSetFile& file = m_set.content[3];
    constexpr uint32_t kListed = 0x80000000u;
    // Only the server's copy of the manifest changes; the stored one keeps
    // its id and length, so the patch before the analysis leaves it.
    ASSERT_TRUE(ContentSetListSize(&m_set, file.fileId, kListed));
    ContentSetPublish(m_set, m_peer.get());
    const FileCorruptReport written = {3, file.fileId, 0, 900, 84, 20, 0, 0, 0, 900, 0xabcd};
    char text[256];
    const int length = FileFormatCorruptReport(written, text, sizeof text);
    std::ofstream(ProductFolder() + "/CorruptArchive.log", std::ios::binary)
        << std::string(text, static_cast<size_t>(length));
    const RunResult run = Run(Args({"-image", "-analyze"}));
    EXPECT_EQ(run.code, 0) << run.err;
    const std::string report = ReadFile(ProductFolder() + "/CorruptAnalysis.txt");
    char skipped[160];
    snprintf(skipped, sizeof skipped,
             "0x%08x is listed with 2147483648 bytes, more than one copy can hold -- skipping it", file.fileId);
    EXPECT_NE(report.find(skipped), std::string::npos) << report;
    EXPECT_NE(report.find("[/spoiler]\r\n"), std::string::npos) << report;
    EXPECT_EQ(CountRequests(*m_peer, file.fileId), 1u);  // the first run's, none for the copy
}

// A newer build is published: the program file is fetched and handed to the
// self-update, which refuses bytes without a valid signature; this program
// goes on with the manifest of its own build.
TEST_F(MainClientContentTest, ANewerUnsignedProgramIsFetchedButNeverRun) {
    const ContentSetFile& root = m_set.lists.back();
    std::string raw;
    auto put = [&raw](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            raw += static_cast<char>(value >> (8 * i));
    };
    constexpr uint32_t kRecords = 100001;  // a real build lists more than 100000 files
    put(kRecords);
    put(root.baseId);
    put(root.fileId);
    put(static_cast<uint32_t>(root.bytes.size()));
    for (uint32_t i = 1; i < kRecords; ++i) {
        put(900000 + i);
        put(900000 + i);
        put(100);
    }
    m_peer->SetManifest(BuildId(), raw);
    const std::string program(5000, 'P');
    constexpr uint32_t kProgramFileId = 0x7000123;
    m_peer->SetFile(kProgramFileId, program, program);
    m_peer->SetLatest(std::to_string(BuildId() + 1) + " " + std::to_string(kProgramFileId) + " 5000 1 1");
    setenv("VL_PROGRAM_FILE_ID", "0x1008", 1);
    const RunResult run = Run(Args({"-image"}));
    unsetenv("VL_PROGRAM_FILE_ID");
    EXPECT_EQ(run.code, 0) << run.err;
    unsigned fetched = 0;
    for (const std::string& head : m_peer->Heads())
        fetched += head.find("/" + std::to_string(kProgramFileId) + "/") != std::string::npos;
    EXPECT_EQ(fetched, 1u);
    EXPECT_NE(run.out.find("Vl2: ready to play\nVl2: done\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("Unable to verify"), std::string::npos) << run.err;
}

// A newer signed build: this program writes it over itself, starts it and
// ends, and the terminal says why (it said "done" mid-patch, status 0).
TEST_F(MainClientContentTest, ANewerSignedProgramTakesThisOnesPlaceAndTheTerminalSaysSo) {
    const std::string program = m_root + "/program/Vl2";
    fs::create_directories(m_root + "/program");
    fs::copy_file(VL2_PROGRAM, program);
    const std::string successorOut = m_root + "/successor";
    const std::string script = "#!/bin/sh\necho \"$@\" > '" + successorOut + "'\n";
    const std::vector<uint8_t> signedScript = TestSign(std::vector<uint8_t>(script.begin(), script.end()));
    const std::string bytes(signedScript.begin(), signedScript.end());
    constexpr uint32_t kProgramFileId = 0x7000123;
    m_peer->SetFile(kProgramFileId, bytes, bytes);
    m_peer->SetLatest(std::to_string(BuildId() + 1) + " " + std::to_string(kProgramFileId) + " " +
                      std::to_string(bytes.size()) + " 1 1");
    setenv("VL_PROGRAM_FILE_ID", "0x1008", 1);
    const RunResult run = Run(Args({"-image"}), false, program.c_str());
    unsetenv("VL_PROGRAM_FILE_ID");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Vl2: the newer program was started in this one's place: the client ends\n"),
              std::string::npos)
        << run.out << run.err;
    EXPECT_TRUE(run.out.ends_with("Vl2: done\n")) << run.out;
    EXPECT_EQ(run.out.find("ready to play"), std::string::npos) << run.out;
    // The newer program runs with this one's arguments.
    EXPECT_TRUE(TestWaitUntil([&] { return fs::exists(successorOut); }, 10000));
    EXPECT_NE(ReadFile(successorOut).find("-image"), std::string::npos) << ReadFile(successorOut);
}

TEST_F(MainClientContentTest, WithoutPatchingAClientThatLacksFilesEnds) {
    const RunResult run = Run(Args({"-nopatch"}));
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.err.find("Client needs to be patched before using shareArchive or noPatch."), std::string::npos)
        << run.err;
}

// ---- Exits, signals and servers that are not there ----

// A client started in the background with its output in files of the
// test's folder; the test waits on what it prints.
class CClientChild {
public:
    CClientChild(const std::string& folder, const std::vector<std::string>& args,
                 const std::string& program = VL2_PROGRAM)
        : m_out(folder + "/child-stdout"), m_err(folder + "/child-stderr") {
        std::vector<const char*> argv = {program.c_str()};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        const CFd out(open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const CFd err(open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), err.Get()};
        EXPECT_TRUE(ProcessSpawnStdio(program.c_str(), argv.data(), stdio, &m_process));
    }
    // Waits (a safety limit only) until the output holds the text.
    bool WaitFor(const std::string& text) {
        return TestWaitUntil([&] { return Out().find(text) != std::string::npos; }, 60000);
    }
    // The exit code, -1 after a signal, -2 when it did not end in time.
    int End(uint32_t limitMs = 60000) {
        int code = -2;
        if (!m_process.Wait(limitMs, &code)) {
            m_process.Kill();
            return -2;
        }
        return code;
    }
    int Id() const { return m_process.GetId(); }
    std::string Out() const { return ReadFile(m_out); }
    std::string Err() const { return ReadFile(m_err); }

private:
    std::string m_out, m_err;
    CProcess m_process;
};

// A port on 127.0.0.1 where nothing listens: connections are refused.
std::string RefusedAddress() {
    const CFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

TEST_F(MainClientTest, HelpPrintsTheOptionsAndAnUnknownOptionPrintsTheUsageAndEndsWithTwo) {
    for (const char* help : {"--help", "-h"}) {
        const RunResult run = Run({help});
        EXPECT_EQ(run.code, 0) << help;
        EXPECT_EQ(run.out.rfind("Usage: Vl2 [options]\n", 0), 0u) << run.out;
        for (const char* line : {"\n  -assetsrv <text>\n", "\n  -verify\n", "\n  -fps <number>\n",
                                 "\n  -nopatchui\n", "\n  -gfx <gl|null>\n", "\n  -h, --help\n"})
            EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
        // One line for each named option of the table, one each for -gfx and help.
        std::istringstream lines(run.out);
        unsigned options = 0;
        for (std::string line; std::getline(lines, line);)
            options += line.rfind("  -", 0) == 0;
        EXPECT_EQ(options, 61u + 2u + 2u) << run.out;
        EXPECT_EQ(run.err, "") << help;
    }
    const struct {
        std::vector<std::string> args;
        const char* named;
    } unknown[] = {
        {{"-nosuchoption"}, "-nosuchoption"},
        {{"-nopatchui", "stray"}, "stray"},
        {{"-fps", "fast"}, "-fps fast"},
    };
    for (const auto& c : unknown) {
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.code, 2) << c.named << run.err;
        EXPECT_EQ(run.err.rfind(std::string("Vl2: unknown option: ") + c.named + "\nUsage: Vl2 [options]\n", 0),
                  0u)
            << run.err;
        EXPECT_FALSE(fs::exists(ProductFolder() + "/Local.dat")) << c.named;
    }
    // The graphics option with its back end is an option like the others.
    EXPECT_EQ(Run({"-gfx", "null", "-exit"}).code, 0);
}

// SIGINT and SIGTERM end the client through its shutdown, with 128 and the
// signal's number; a second signal at once (the terminal's and a wrapper's
// copy of one Ctrl-C) is the same request.
TEST_F(MainClientContentTest, AStopSignalEndsTheClientCleanlyWithItsStatus) {
    m_peer->SetOutage(true);
    CTestNoDisplay noDisplay;
    const struct {
        int signal;
        unsigned copies;
        int code;
        const char* line;
    } cases[] = {
        {SIGINT, 1, 130, "Vl2: stopped by SIGINT: the client ends\n"},
        {SIGTERM, 1, 143, "Vl2: stopped by SIGTERM: the client ends\n"},
        {SIGINT, 2, 130, "Vl2: stopped by SIGINT: the client ends\n"},
    };
    for (const auto& c : cases) {
        CClientChild client(m_root, Args({"-log"}));
        // Held in the manifest stage by the outage.
        ASSERT_TRUE(client.WaitFor("Vl2: checking the program\n")) << client.Out();
        for (unsigned i = 0; i < c.copies; ++i)
            kill(client.Id(), c.signal);
        EXPECT_EQ(client.End(), c.code) << client.Out() << client.Err();
        EXPECT_NE(client.Out().find(c.line), std::string::npos) << client.Out();
        // The shutdown ran: the log was closed with the stop in it.
        EXPECT_NE(ProductLog().find("Stopped by signal"), std::string::npos) << ProductLog();
    }
}

TEST_F(MainClientContentTest, SigintEndsTheClientWhileItsLauncherWindowIsUp) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CClientChild client(m_root, {"-assetsrv", m_peer->HostPort(), "-dat", GamePath()});
    ASSERT_TRUE(client.WaitFor("Vl2: the launcher window shows \"Ready to play")) << client.Out();
    kill(client.Id(), SIGINT);
    EXPECT_EQ(client.End(), 130) << client.Out() << client.Err();
    EXPECT_NE(client.Out().find("Vl2: stopped by SIGINT"), std::string::npos) << client.Out();
}

// Starts that cannot do what was asked end with a status that says so.
TEST_F(MainClientContentTest, AStartThatCannotGoOnEndsNonZero) {
    // A display name with no server behind it.
    unsigned number = 90;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        ++number;
    const std::string name = ":" + std::to_string(number);
    CTestEnvironment env;
    env.Set("DISPLAY", name.c_str());
    env.Unset("WAYLAND_DISPLAY");
    env.Unset("SDL_VIDEODRIVER");
    const RunResult run = Run({"-assetsrv", m_peer->HostPort(), "-dat", GamePath()}, true);
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Vl2: the display " + name + " cannot be opened"), std::string::npos) << run.out;
}

// Runs Vl2 where the folders are mounted read-only (in a mount namespace of
// the test's own), as a program under /usr or a read-only medium has them.
RunResult RunWithReadOnly(const std::string& root, const std::vector<std::string>& folders,
                          const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"unshare", "--map-root-user", "--mount", "sh", "-c",
                                     "while [ \"$1\" != -- ]; do mount --bind \"$1\" \"$1\" && "
                                     "mount -o remount,bind,ro \"$1\" || exit 97; shift; done; shift; exec \"$@\"",
                                     "sh"};
    argv.insert(argv.end(), folders.begin(), folders.end());
    argv.push_back("--");
    argv.push_back(VL2_PROGRAM);
    argv.insert(argv.end(), args.begin(), args.end());
    CTestNoDisplay noDisplay;
    CClientChild child(root, std::vector<std::string>(argv.begin() + 1, argv.end()), "/usr/bin/unshare");
    RunResult result;
    result.code = child.End(120000);
    result.out = child.Out();
    result.err = child.Err();
    return result;
}

TEST_F(MainClientContentTest, AReadOnlyProgramFolderKeepsTheArchiveInTheDataFolderAndAReadOnlyDataFolderFails) {
    const std::string programFolder = fs::path(VL2_PROGRAM).parent_path().string();
    // Other runs of the build tree's client may have left an archive there.
    const std::string programArchive = programFolder + "/Vl2.dat";
    const bool existed = fs::exists(programArchive);
    const auto written = existed ? fs::last_write_time(programArchive) : fs::file_time_type{};
    const RunResult program = RunWithReadOnly(m_root, {programFolder},
                                              {"-nopatchui", "-assetsrv", m_peer->HostPort(), "-image", "-log"});
    ASSERT_NE(program.code, 97) << "no read-only mount could be made: " << program.err;
    EXPECT_EQ(program.code, 0) << program.out << program.err;
    EXPECT_NE(program.out.find("Vl2: ready to play\n"), std::string::npos) << program.out;
    EXPECT_NE(ReadFile(ProductFolder() + "/Vl2.dat").find(m_set.content[7].bytes.substr(0, 64)), std::string::npos);
    EXPECT_NE(ProductLog().find("The program's folder " + programFolder), std::string::npos) << ProductLog();
    EXPECT_NE(ProductLog().find(" is not writable: the archive is kept in " + ProductFolder()), std::string::npos)
        << ProductLog();
    EXPECT_EQ(fs::exists(programArchive), existed);
    if (existed) {
        EXPECT_EQ(fs::last_write_time(programArchive), written);
    }

    fs::remove_all(ProductFolder());
    const RunResult data = RunWithReadOnly(m_root, {m_root}, Args({"-image"}));
    EXPECT_EQ(data.code, 1) << data.out << data.err;
    EXPECT_EQ(data.out.find("ready to play"), std::string::npos) << data.out;
}

// A content server that refuses: each retry says so with the address and
// the wait, and after the time the setting allows the patch gives up.
TEST_F(MainClientContentTest, AContentServerThatRefusesIsReportedAndGivenUpAfterTheSetTime) {
    const std::string address = RefusedAddress();
    CTestEnvironment env;
    env.Set("VL_CONTENT_RETRY_SECONDS", "4");
    const RunResult run = Run({"-nopatchui", "-assetsrv", address, "-dat", GamePath()});
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Vl2: cannot reach the content server at " + address + ", retrying in 1 s\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Vl2: cannot reach the content server at " + address + ", retrying in 2 s\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("Vl2: cannot reach the content server at " + address +
                                                      ": giving up after [4-9] s\n")))
        << run.out;
    EXPECT_EQ(run.out.find("ready to play"), std::string::npos) << run.out;
}

// A content server that stops mid-patch: the run gives up with the same
// words, and the next run, against the server back, fetches only the rest.
TEST_F(MainClientContentTest, AContentServerThatStopsMidPatchIsGivenUpAndTheNextRunResumes) {
    CTestEnvironment env;
    env.Set("VL_CONTENT_RETRY_SECONDS", "3");
    const std::string address = m_peer->HostPort();
    CClientChild client(m_root, Args({"-image"}));
    ASSERT_TRUE(TestWaitUntil([&] { return FileRequests() >= 20; }, 60000));
    const unsigned before = FileRequests();
    m_peer.reset();
    EXPECT_EQ(client.End(), 1) << client.Out();
    EXPECT_NE(client.Out().find("Vl2: cannot reach the content server at " + address), std::string::npos)
        << client.Out();
    EXPECT_EQ(client.Out().find("ready to play"), std::string::npos) << client.Out();

    char cookie[256];
    AssetCookieBuild(ProgramId(), sizeof cookie, cookie);
    m_peer = std::make_unique<CContentServerPeer>(ProgramId(), cookie);
    ContentSetPublish(m_set, m_peer.get());
    const RunResult next = Run(Args({"-image"}));
    EXPECT_EQ(next.code, 0) << next.out;
    EXPECT_NE(next.out.find("Vl2: ready to play\n"), std::string::npos) << next.out;
    EXPECT_LE(FileRequests() + before, FetchedContent() + 2 * (m_set.lists.size() - 1) + 8) << before;
    EXPECT_NE(ReadFile(GamePath()).find(m_set.content[7].bytes.substr(0, 64)), std::string::npos);
}

// A login service that is not running, the portal or the login server
// behind it, fails the login at once, in words.
TEST_F(MainClientContentTest, ALoginServiceThatIsNotRunningFailsTheLoginAtOnce) {
    CAccountService service(m_root, kAccount);
    service.UsePassword(service.Password());
    const std::string refused = RefusedAddress();
    const std::vector<std::string> running = service.Args();
    // The client tries the refused link once more before it fails the
    // login, as the loopback peers' tests do, a tenth of a second later.
    CTestEnvironment env;
    env.Set("VL_STS_RETRY_MS", std::to_string(PORTAL_PEER_RETRY_SPACING_MS).c_str());
    const struct {
        const char* name;
        std::string portal, login;
        std::string line;
    } cases[] = {
        {"portal", refused, running[3], "cannot reach the login service at " + refused + " (error 7)"},
        {"login server", running[1], refused, "cannot reach the login service at " + refused + " (error 58)"},
    };
    for (const auto& c : cases) {
        CClientChild client(m_root, Args({"-email", kAccount, "-portal", c.portal, "-authsrv", c.login}));
        // Well within the login's 30 s time-out.
        EXPECT_EQ(client.End(20000), 1) << c.name << client.Out();
        EXPECT_NE(client.Out().find("Vl2: the login failed: " + c.line + "\n"), std::string::npos)
            << c.name << client.Out();
        EXPECT_EQ(client.Out().find("the client ends after the launch"), std::string::npos) << c.name << client.Out();
    }
}

// Ctrl-C on the run command (a real SIGINT to its process group) ends the
// client and both servers at once, with the client's status.
TEST(RunScript, CtrlCEndsTheWholeRunAtOnceWithNothingLeft) {
    CTestTempFolder folder;
    CRunScriptEnvironment env;
    env.Set("VL_RUN_FILES", "2000");
    // setsid: the run's own process group, as a terminal gives a command.
    CClientChild run(folder.Path(), {VL_RUN_SCRIPT}, "/usr/bin/setsid");
    ASSERT_TRUE(run.WaitFor("Vl2: checking the program\n")) << run.Out() << run.Err();
    const pid_t group = run.Id();
    ASSERT_EQ(getpgid(group), group);
    ASSERT_EQ(kill(-group, SIGINT), 0);
    EXPECT_EQ(run.End(2000), 130) << run.Out() << run.Err();
    // Nothing of the group is left (the servers included).
    EXPECT_TRUE(TestWaitUntil([&] { return kill(-group, 0) != 0 && errno == ESRCH; }, 1000));
    kill(-group, SIGKILL);  // whatever a failure above left behind
}

}  // namespace
