#pragma once
// The peers of a test of the client program: the project's content server
// with a generated build, and the run command's account service.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "Vara/Main/Launch/LaunchCookie.h"
#include "Vara/Main/MainProduct.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatform.h"
#include "tools/MapGen/MapGenUiArt.h"
#include "tests/Support/TestTempFolder.h"
#include "tools/ContentServer/ContentSet.h"

inline std::string MainTestReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void MainTestWriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Where each of the lines is found in the text, in order: the end of the
// last, or npos with the first that is missing (or out of order) in
// *missing.
inline size_t MainTestMissingFrom(const std::string& text, const std::vector<std::string>& lines,
                                  std::string* missing) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos) {
            *missing = line;
            return found;
        }
        at = found + line.size();
    }
    return at;
}

// In the tour's dump that holds the first line with the text after *from,
// the subtree of that line's ancestor `up` levels above it (at most the
// scene's child), with frame ids and draw orders (which count what the run
// made before) left out; "" when no dump holds it. *from: where the line is.
inline std::string MainTestDumpSubtree(const std::string& out, size_t* from, const std::string& text, unsigned up) {
    const size_t hit = out.find(text, *from);
    const size_t dump = hit == std::string::npos ? hit : out.rfind("Vl2: the tour's dump of the current scene:\n", hit);
    const size_t end = dump == std::string::npos ? dump : out.find("\ndraw list: ", dump);
    if (end == std::string::npos || hit > end)
        return "";
    *from = hit;
    std::vector<std::string> lines;
    std::istringstream in(out.substr(dump, end - dump));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const auto indent = [](const std::string& line) { return line.find_first_not_of(' '); };
    size_t at = 0;
    while (at < lines.size() && lines[at].find(text) == std::string::npos)
        ++at;
    for (unsigned level = 0; level < up && at > 0 && indent(lines[at]) > 2; ++level) {
        const size_t own = indent(lines[at]);
        do
            --at;
        while (at > 0 && indent(lines[at]) >= own);
    }
    const size_t root = indent(lines[at]);
    std::string tree;
    for (size_t i = at; i < lines.size() && (i == at || indent(lines[i]) > root); ++i) {
        std::string line = lines[i];
        const size_t first = indent(line);
        const size_t space = line.find(' ', first);
        line = std::string(first - root, ' ') + (space == std::string::npos ? "" : line.substr(space + 1));
        if (const size_t order = line.find(" order="); order != std::string::npos)
            line.erase(order, line.find_first_not_of("0123456789", order + 7) - order);
        tree += line + "\n";
    }
    return tree;
}

// The transcript against the golden file of that name under the tests'
// goldens (VL_UPDATE_GOLDENS=1 writes it anew first).
inline void MainTestExpectGolden(const std::string& name, const std::string& transcript, const std::string& context) {
    const std::string path = std::string(VL_MAIN_GOLDENS) + "/" + name;
    if (const char* update = std::getenv("VL_UPDATE_GOLDENS"); update && *update == '1')
        std::ofstream(path, std::ios::binary) << transcript;
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(transcript, golden.str()) << context;
}

// vl2-mapgen's map and the files of its folder's content (the world's
// art and sound content, and vl2-cinegen's cinema files of the screens
// before play beside them, by file id, as run.sh's build holds them), made
// once a process.
struct MainTestGenerated {
    std::string map;
    std::vector<ContentSetFile> content;
};
inline const MainTestGenerated& MainTestGeneratedBuild() {
    static const MainTestGenerated made = [] {
        CTestTempFolder folder;
        EXPECT_EQ(TestCommandOutput(std::string(VL_MAPGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"),
                  "0");
        EXPECT_EQ(TestCommandOutput(std::string(VL_CINEGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"),
                  "0");
        MainTestGenerated generated;
        generated.map = MainTestReadFile(folder.Path() + "/test.map");
        EXPECT_TRUE(ContentSetPlayFolderFiles(folder.Path(), &generated.content));
        return generated;
    }();
    return made;
}
inline const std::string& MainTestGeneratedMap() { return MainTestGeneratedBuild().map; }
// What a build serves beside the map for the world to draw and sound.
inline const std::vector<ContentSetFile>& MainTestGeneratedMapFiles() { return MainTestGeneratedBuild().content; }

// vl2-mapgen's interface art as content files by their ids, made once a
// process (what the game's build serves for the interface).
inline const std::vector<ContentSetFile>& MainTestUiArtFiles() {
    static const std::vector<ContentSetFile> files = [] {
        std::vector<ContentSetFile> made;
        for (const MapGenUiPiece& piece : MapGenUiPieces()) {
            const std::vector<uint8_t> bytes = MapGenUiTexture(piece, MAPGEN_UI_SEED + piece.fileId);
            made.push_back({piece.fileId, 0, std::string(bytes.begin(), bytes.end())});
        }
        return made;
    }();
    return files;
}

// Tour steps that wait out a round of the skill bar's light-up rings: the
// empty slots that new skills could fill (the utility bar's first, fourth
// and fifth) light up every five seconds of the bar's frames, a ring that
// shrinks and fades over a second or two. A picture of the HUD taken in the
// frame after a round has gone has the next round seconds away however slow
// the frames.
#define MAIN_TEST_SLOT_RINGS_GONE                                                               \
    "wait frame 23/17/7/6\nwait frame 23/17/7/6 closed\nwait frame 23/17/10/6 closed\n"          \
    "wait frame 23/17/11/6 closed\n"

// The content servers' access token of the tests.
constexpr char MAIN_TEST_CONTENT_TOKEN[] = "0123456789abcdef0123456789abcdef";

// The project's content server on loopback serving a generated build of the
// given number of files, with the access token set for the client the test
// starts (the owner unsets VL_CONTENT_ACCESS_TOKEN when done).
inline std::unique_ptr<CContentServerPeer> MainTestStartContent(uint32_t files, ContentSet* set,
                                                                const std::vector<ContentSetFile>& extra = {}) {
    const char* token = MAIN_TEST_CONTENT_TOKEN;
    // Reading the setting takes it out of the environment; the client
    // started later inherits it again.
    setenv("VL_CONTENT_ACCESS_TOKEN", token, 1);
    MainProductReadSettings();
    setenv("VL_CONTENT_ACCESS_TOKEN", token, 1);
    char cookie[256];
    AssetCookieBuild(ProgramId(), sizeof cookie, cookie);
    auto peer = std::make_unique<CContentServerPeer>(ProgramId(), cookie);
    EXPECT_TRUE(ContentSetGenerate(BuildId(), files, set, false, extra));
    if (peer->Valid())
        ContentSetPublish(*set, peer.get());
    return peer;
}

// The run command as a test runs it: the programs of this tree, a data
// folder of the run's own, no display (while this object lives).
class CRunScriptEnvironment {
public:
    CRunScriptEnvironment() {
        std::string programs = VL2_PROGRAM;
        programs.resize(programs.rfind('/'));
        m_env.Set("VL_RUN_PROGRAMS", programs.c_str());
        m_env.Unset("VL_RUN_DATA");
        // The run's own road, whatever the caller's environment asks.
        m_env.Unset("VL_RUN_TOUR");
        m_env.Unset("VL_RUN_CINEMATIC");
    }
    void Set(const char* name, const char* value) { m_env.Set(name, value); }

private:
    CTestEnvironment m_env;
    CTestNoDisplay m_noDisplay;
};

// The run command's account service (vl2-login-server) for one account
// with a fresh random password in a private file, and the settings the
// client needs to reach it (set while this object lives).
class CAccountService {
public:
    // characters: the account's characters (vl2-login-server's own without);
    // options: more of vl2-login-server's options.
    CAccountService(const std::string& root, const std::string& account,
                    const std::vector<std::string>& characters = {}, const std::vector<std::string>& options = {})
        : m_root(root) {
        m_password = "pw-" + std::to_string(std::random_device{}()) + std::to_string(std::random_device{}());
        const std::string passwordPath = root + "/account-password";
        {
            const CFd fd(open(passwordPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            EXPECT_EQ(write(fd.Get(), m_password.data(), m_password.size()), ssize_t(m_password.size()));
        }
        const std::string trust = root + "/portal-authority.pem", linesPath = root + "/account-service";
        std::vector<const char*> argv = {VL2_LOGIN_SERVER, "--account", account.c_str(), "--trust", trust.c_str(),
                                         "--seconds", "240"};
        for (const std::string& name : characters) {
            argv.push_back("--character");
            argv.push_back(name.c_str());
        }
        for (const std::string& option : options)
            argv.push_back(option.c_str());
        argv.push_back(nullptr);
        const CFd out(open(linesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const CFd err(open((root + "/account-service-log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), err.Get()};
        m_env.Set("VL_ACCOUNT_PASSWORD_FILE", passwordPath.c_str());
        EXPECT_TRUE(ProcessSpawnStdio(VL2_LOGIN_SERVER, argv.data(), stdio, &m_server));
        std::map<std::string, std::string> values;
        TestWaitUntil(
            [&] {
                values.clear();
                std::istringstream in(MainTestReadFile(linesPath));
                for (std::string line; std::getline(in, line);)
                    if (line.find(' ') != std::string::npos)
                        values[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
                return values.size() >= 6;
            },
            30000);
        // portal, login, game, keys, portal-name and upload.
        EXPECT_EQ(values.size(), 6u) << MainTestReadFile(linesPath);
        m_portal = values["portal"];
        m_login = values["login"];
        m_game = values["game"];
        m_env.Set("VL_NET_KEY_PARAMS", values["keys"].c_str());
        m_env.Set("VL_PORTAL_NAME", values["portal-name"].c_str());
        m_env.Set("VL_PORTAL_TRUST_FILE", trust.c_str());
    }
    std::vector<std::string> Args() const {
        return {"-portal", m_portal, "-authsrv", m_login, "-clientPort", m_game.substr(m_game.find(':') + 1)};
    }
    const std::string& Password() const { return m_password; }
    // What the service said on its error stream so far.
    std::string Log() const { return MainTestReadFile(m_root + "/account-service-log"); }
    // The password file the client reads (another one for a wrong password).
    void UsePassword(const std::string& password) {
        const std::string path = m_root + "/client-password";
        unlink(path.c_str());
        const CFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        EXPECT_EQ(write(fd.Get(), password.data(), password.size()), ssize_t(password.size()));
        m_env.Set("VL_ACCOUNT_PASSWORD_FILE", path.c_str());
    }

private:
    std::string m_root;
    std::string m_password, m_portal, m_login, m_game;
    CTestEnvironment m_env;
    CProcess m_server;
};

