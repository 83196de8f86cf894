// The account's options outlive the client: a zoom distance the player sets
// in one run of Vl2 is uploaded to the login server as the account's
// configuration and comes back with the account in the next run, on
// another machine's files (a data folder of its own), against the same
// account service or a later one that keeps them in the same file; the
// login peer keeps only whole account packs; a key bound on the controls
// page runs its action in the next run. (And the controlled character
// finds the level-up skill it preloads in the play's content.)

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/Pref.h"
#include "tests/Peers/VaraAccountConfig.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Main/MainTestPeers.h"

namespace {

constexpr char kOptionsAccount[] = "player@vorlane.test";

struct OptionsRun {
    int code = -2;
    std::string out;
    std::string log;  // the client's log file (-log)
};

// Vl2 to its end with the tour, its files in the folder's own data folder.
OptionsRun RunClient(const CAccountService& service, const std::string& content, const std::string& folder,
                     const std::string& tourText, const char* exportMs = nullptr) {
    OptionsRun result;
    const std::string data = folder + "/data";
    std::vector<std::string> args = {"-nopatchui", "-gfx", "null", "-assetsrv", content,
                                     "-dat", folder + "/game/Vl2.dat", "-email", kOptionsAccount, "-log"};
    for (const std::string& arg : service.Args())
        args.push_back(arg);
    std::vector<const char*> argv = {VL2_PROGRAM};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const std::string tour = folder + "/tour.txt", outPath = folder + "/stdout";
    MainTestWriteFile(tour, tourText);
    CTestEnvironment env;
    env.Set("VL_RUN_TOUR", tour.c_str());
    env.Set("XDG_DATA_HOME", data.c_str());
    if (exportMs)
        env.Set("VL_PREF_EXPORT_MS", exportMs);
    CTestNoDisplay noDisplay;
    CProcess child;
    {
        const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), -1};
        EXPECT_TRUE(ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, &child));
    }
    // A safety limit only: the play takes a few seconds.
    if (!child.Wait(120000, &result.code)) {
        child.Kill();
        result.code = -2;
    }
    result.out = MainTestReadFile(outPath);
    result.log = MainTestReadFile(data + "/Vorlane 2/Vl2.log");
    return result;
}

// The distance from the eye to the look-at point of the run's last camera
// pose line, or -1 without one.
float LastZoomDistance(const std::string& out) {
    const size_t at = out.rfind("Vl2: camera at (");
    float eye[3], look[3], fov;
    if (at == std::string::npos ||
        std::sscanf(out.c_str() + at, "Vl2: camera at (%f, %f, %f) looking at (%f, %f, %f), fov %f", &eye[0], &eye[1],
                    &eye[2], &look[0], &look[1], &look[2], &fov) != 7)
        return -1;
    return std::sqrt((eye[0] - look[0]) * (eye[0] - look[0]) + (eye[1] - look[1]) * (eye[1] - look[1]) +
                     (eye[2] - look[2]) * (eye[2] - look[2]));
}

// An account pack as the client writes it: the build's 'core' chunk and
// one record of bytes.
std::string AccountPack() {
    IPackFile* pack = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    const PackPrefCore core = {62094};
    pack->WriteChunk(PREF_CHUNK_CORE, PREF_CORE_VERSION, PACK_PREF_CORE_V0, &core);
    TArray<uint8_t> bytes;
    EXPECT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
    pack->Release();
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

}  // namespace

// The login peer keeps an upload only when it can hand it back whole as the
// account's options: a damaged or oversized one is refused with its reason
// and the error reply, and the account keeps what it had.
TEST(MainAccountOptionsTest, TheLoginPeerKeepsOnlyWholeAccountPacks) {
    const std::string good = AccountPack();
    ASSERT_GE(good.size(), 12u + 16u);
    std::string wrongType = good, longChunk = good, shortHeader = good, descriptorOut = good;
    wrongType[8] = 'l';
    longChunk[12 + 4] = char(0x7F);
    shortHeader[12 + 10] = 4, shortHeader[12 + 11] = 0;
    descriptorOut[12 + 12] = char(0xF0), descriptorOut[12 + 13] = char(0xFF);
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {good, nullptr},
        {"", "it is not a pack file"},
        {"config bytes", "it is not a pack file"},
        {wrongType, "it is not a pack of the account's options"},
        {good + std::string(7, 'x'), "bytes follow its last chunk"},
        {longChunk, "a chunk reaches past its end"},
        {shortHeader, "a chunk's header does not fit the chunk"},
        {descriptorOut, "a chunk's pointer list lies outside the chunk"},
        {good + std::string(LOGIN_PEER_CONFIG_MAX_BYTES, '\0'), "it is larger than 4096 bytes"},
    };
    CLoginPeer peer;
    peer.StoreConfig(1, good);
    for (const auto& c : cases) {
        const char* refused = "unset";
        const std::string reply = peer.StoreConfig(7, c.bytes, &refused);
        EXPECT_STREQ(refused, c.reason);
        EXPECT_EQ(reply, LoginPeerReply(7, c.reason ? LOGIN_PEER_ERROR_BAD_CONFIG : 0)) << c.reason;
        EXPECT_EQ(peer.AccountNow().config, good) << c.reason;
    }
}

// The first run arrives at the account's default distance (600), zooms in
// two notches (about 433) and quits at once: the quit uploads the changed
// options. The second run, with nothing of the first on its disk, arrives
// at 433.
TEST(MainAccountOptionsTest, TheZoomDistanceSetInOneRunIsThereInTheNext) {
    CTestTempFolder root;
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CAccountService service(root.Path(), kOptionsAccount);
    service.UsePassword(service.Password());
    const std::string arrive =
        "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 2500\n";
    CTestTempFolder first, second;
    const OptionsRun one = RunClient(service, content->HostPort(), first.Path(), arrive + "wheel 2\nwait ms 1500\nquit\n");
    ASSERT_EQ(one.code, 0) << one.out;
    EXPECT_NEAR(LastZoomDistance(one.out), 433.3f, 3.0f) << one.out;
    EXPECT_NE(service.Log().find("vl2-login-server: the account's configuration ("), std::string::npos)
        << service.Log();

    // The camera eases in to the restored distance from where the arrival
    // put it.
    const OptionsRun two = RunClient(service, content->HostPort(), second.Path(), arrive + "wait ms 2500\nquit\n");
    ASSERT_EQ(two.code, 0) << two.out;
    EXPECT_NEAR(LastZoomDistance(two.out), 433.3f, 3.0f) << two.out;
}

// The compass's settings go with the account ('umap'): the first run
// zooms the compass a level down and two up (1 to 0 to 2) with the buttons
// that show under the pointer and quits, which uploads them; the second, on other files,
// opens its compass at level 2.
TEST(MainAccountOptionsTest, TheCompassZoomSetInOneRunIsThereInTheNext) {
    CTestTempFolder root;
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CAccountService service(root.Path(), kOptionsAccount);
    service.UsePassword(service.Password());
    const std::string arrive =
        "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 2500\n";
    CTestTempFolder first, second;
    const OptionsRun one =
        RunClient(service, content->HostPort(), first.Path(),
                  arrive + "move -100 -120\nwait ms 900\nclick frame 11/84017679/0\nwait ms 300\n"
                           "click frame 11/84017679/12\nwait ms 300\nclick frame 11/84017679/12\nwait ms 1500\nquit\n");
    ASSERT_EQ(one.code, 0) << one.out;
    // Clicked where a player clicks them, on the screen, the buttons go a
    // level down and two up (the map info anchor's image, which straddles
    // the compass's top edge, once lay over the level-down button).
    size_t at = one.out.find("Vl2: the compass opens at zoom level 1, north up");
    EXPECT_NE(at, std::string::npos) << one.out;
    for (const char* line : {"Vl2: the compass zooms to level 0", "Vl2: the compass zooms to level 1",
                             "Vl2: the compass zooms to level 2"}) {
        at = one.out.find(line, at == std::string::npos ? 0 : at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << one.out;
    }
    const OptionsRun two = RunClient(service, content->HostPort(), second.Path(), arrive + "quit\n");
    ASSERT_EQ(two.code, 0) << two.out;
    EXPECT_NE(two.out.find("Vl2: the compass opens at zoom level 2, north up"), std::string::npos) << two.out;
}

// Options the login server does not take stay the client's to send: the
// service refuses the first two uploads (the zoom's timed save 3 s after
// the wheel, and the next), the client says so once in its log and sends
// them again with its next save, and the next run arrives at the zoomed
// distance (before, both were lost and it arrived at 600).
TEST(MainAccountOptionsTest, OptionsTheServerRefusedAreSentAgain) {
    CTestTempFolder root;
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CAccountService service(root.Path(), kOptionsAccount, {}, {"--refuse-uploads", "2"});
    service.UsePassword(service.Password());
    const std::string arrive =
        "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 2500\n";
    CTestTempFolder first, second;
    const OptionsRun one =
        RunClient(service, content->HostPort(), first.Path(), arrive + "wheel 2\nwait ms 8000\nquit\n", "3000");
    ASSERT_EQ(one.code, 0) << one.out;
    const std::string said =
        "Preferences: the account's options were not saved (the login server refused them: error 3)";
    const size_t at = one.log.find(said);
    EXPECT_NE(at, std::string::npos) << one.log;
    EXPECT_EQ(one.log.find(said, at + 1), std::string::npos) << one.log;
    EXPECT_NE(one.log.find("Preferences: the account's options are saved"), std::string::npos) << one.log;

    const OptionsRun two = RunClient(service, content->HostPort(), second.Path(), arrive + "wait ms 2500\nquit\n");
    ASSERT_EQ(two.code, 0) << two.out;
    EXPECT_NEAR(LastZoomDistance(two.out), 433.3f, 3.0f) << two.out;
    const std::string log = service.Log();
    const size_t refused = log.rfind("refused: the service refuses this upload");
    ASSERT_NE(refused, std::string::npos) << log;
    EXPECT_NE(log.find("vl2-login-server: the account's configuration (", refused), std::string::npos) << log;
}

// The account service keeps the options in its file as well: a later
// service with the same file (run.sh's next run with the same data folder)
// hands them to the client. A file that holds no account pack is refused
// as the service starts, and the account starts without options.
TEST(MainAccountOptionsTest, ALaterServiceWithTheSameFileGoesOnFromIt) {
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CTestTempFolder files, first, second;
    const std::string options = files.Path() + "/account-options";
    MainTestWriteFile(options, "not the account's options");
    const std::string arrive =
        "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 2500\n";
    {
        CTestTempFolder root;
        CAccountService service(root.Path(), kOptionsAccount, {}, {"--config-file", options});
        service.UsePassword(service.Password());
        EXPECT_NE(service.Log().find("vl2-login-server: the account's configuration in " + options +
                                     " is refused: it is not a pack file; the account starts without one\n"),
                  std::string::npos)
            << service.Log();
        const OptionsRun one =
            RunClient(service, content->HostPort(), first.Path(), arrive + "wheel 2\nwait ms 1500\nquit\n");
        ASSERT_EQ(one.code, 0) << one.out;
        EXPECT_NEAR(LastZoomDistance(one.out), 433.3f, 3.0f) << one.out;
    }
    EXPECT_EQ(LoginPeerAccountConfigError(MainTestReadFile(options)), nullptr);
    CTestTempFolder root;
    CAccountService service(root.Path(), kOptionsAccount, {}, {"--config-file", options});
    service.UsePassword(service.Password());
    const OptionsRun two = RunClient(service, content->HostPort(), second.Path(), arrive + "wait ms 2500\nquit\n");
    ASSERT_EQ(two.code, 0) << two.out;
    EXPECT_NEAR(LastZoomDistance(two.out), 433.3f, 3.0f) << two.out;
}

// A key bound on the options' controls page goes with the account ('inpt'):
// the first run captures J for MoveLeft's second key, accepts it and quits,
// which uploads the binds; the second, on other files, holds J and the hero
// strafes left (J is bound to nothing by default).
TEST(MainAccountOptionsTest, AKeyBoundInOneRunRunsItsActionInTheNext) {
    CTestTempFolder root;
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CAccountService service(root.Path(), kOptionsAccount);
    service.UsePassword(service.Password());
    const std::string arrive =
        "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 2500\n";
    CTestTempFolder first, second;
    const OptionsRun one = RunClient(
        service, content->HostPort(), first.Path(),
        arrive + "move 50% 50%\nkey Escape until dialog menu\nclick frame 300050/1/2\nwait dialog 62\nwait ms 300\n"
                 "click frame /4/2/3\nclick frame /4/1/0/0/0/2005\nwait frames 3\nkey J\nwait frames 3\n"
                 "click frame /4/1/0/0/0/13\nwait frames 3\nkey F11\nwait dialog 62 closed\nquit\n");
    ASSERT_EQ(one.code, 0) << one.out;
    ASSERT_NE(one.out.find("Vl2: options: controls: MoveLeft slot 1 bound to J\n"), std::string::npos) << one.out;
    const std::string moves = "vl2-login-server: the hero's movement input is ";
    const size_t before = service.Log().size();

    const OptionsRun two =
        RunClient(service, content->HostPort(), second.Path(), arrive + "hold J 600\nwait ms 500\nquit\n");
    ASSERT_EQ(two.code, 0) << two.out;
    const std::string log = service.Log();
    const size_t move = log.find(moves, before);
    ASSERT_NE(move, std::string::npos) << log.substr(before);
    EXPECT_EQ(log.substr(move + moves.size(), 8), "8 (107)\n") << log.substr(move, 200);
}

// The controlled character preloads the level-up skill that configuration
// entry 408 names: the play's content holds it, so the client's log has no
// data check about it (it had one each time a character became controlled).
TEST(MainAccountOptionsTest, TheControlledCharacterFindsItsLevelUpSkill) {
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CTestTempFolder root, folder;
    CAccountService service(root.Path(), kOptionsAccount);
    service.UsePassword(service.Password());
    const OptionsRun run = RunClient(service, content->HostPort(), folder.Path(),
                                     "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\n"
                                     "wait ms 1000\nquit\n");
    ASSERT_EQ(run.code, 0) << run.out;
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.find("level-up skill"), std::string::npos) << run.log;
    // Nor a configuration report of the entry's record (its Guid).
    EXPECT_EQ(run.log.find("43464756-0198-"), std::string::npos) << run.log;
}
