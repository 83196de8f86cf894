// The client as a user runs it: Vl2 started as a child process without a
// display, with its own data home, its output and its files read back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Platform/Common/Process.h"
#include "Vara/Pref/PrChunks.h"
#include "tests/Services/File3/FileTestArchive.h"
#include "tests/Support/TestDisplay.h"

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

    // Runs Vl2 with the arguments, without a display, in this test's data home.
    RunResult Run(std::vector<std::string> args) {
        CTestNoDisplay noDisplay;
        const std::string outPath = m_root + "/stdout", errPath = m_root + "/stderr";
        RunResult result;
        {
            const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            const CFd err(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            std::vector<const char*> argv = {VL2_PROGRAM};
            for (const std::string& arg : args)
                argv.push_back(arg.c_str());
            argv.push_back(nullptr);
            const int stdio[3] = {-1, out.Get(), err.Get()};
            CProcess child;
            EXPECT_TRUE(ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, &child));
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
              "Vl2: the game view is not part of this build: the client ends after the launch\n");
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
    EXPECT_EQ(run.code, 0) << run.err;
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
    } cases[] = {
        {{}, "Vl2: no launcher page could be created; start with -nopatchui to launch without one\n", "", true},
        {{"-uninstallSilent", "-nopatchui"}, "", "Vl2: no installation was found to uninstall\n", false},
        {{"-nopatchui", "-image", "-dat", GamePath()},
         "Vl2: no content server is configured: every patch stage ends at once\n"
         "Vl2: checking the program\n"
         "Vl2: reading the content lists\n"
         "Vl2: preparing the game data\n"
         "Vl2: ready to play\n"
         "Vl2: done\n",
         "", true},
    };
    for (const auto& c : cases) {
        fs::remove_all(ProductFolder());
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(fs::exists(ProductFolder() + "/Local.dat"), c.opensLocalArchive) << run.out;
    }
}

}  // namespace
