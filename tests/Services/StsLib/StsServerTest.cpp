#include "Services/StsLib/StsServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Services/Config/Config.h"
#include "Services/StsLib/StsMain.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestText.h"

namespace {

constexpr uint32_t SERVER_CONFIG_MODE = 6;

// A text that does not parse fails the test but still returns the address object, so the caller
// goes on.
NetAddress ServerAddress(const char* text) {
    NetAddress address;
    EXPECT_TRUE(AddressParseA(&address, text, 0)) << text;
    return address;
}

// This machine: 10.1.2.5 in datacenter East.
void ServerMachineAddresses(TArray<NetAddress>* addresses) { addresses->Add(ServerAddress("10.1.2.5")); }

constexpr char SERVER_TEST_NETWORK[] =
    "[Datacenters]\n"
    "center = East, 1\n"
    "center = West, 2\n"
    "[Addresses]\n"
    "Addr = East, lan, 10.1.2.*\n"
    "Addr = West, wan, 10.9.9.*\n";

constexpr char SERVER_TEST_SERVERS[] =
    "[Systems]\n"
    "Addr = 10.1.2.5, Game Auth, 1\n"
    "Addr = 10.1.2.6, Auth, 2\n"
    "Addr = 10.9.9.9, Auth Far, 1\n"
    "[Systems.Game]\n"
    "StsTest = 6112, 1, self\n"
    "[Systems.Auth]\n"
    "Auth = 7000 7001, 0, main\n"
    "[Systems.Far]\n"
    "Far = 7100, 0, far\n"
    "[Network.*]\n"
    "Timeout = 10\n"
    "Depth = 1\n"
    "[Network.East]\n"
    "Timeout = 20\n"
    "Timeout.StsTest = 30\n"
    "[Network.*.lan]\n"
    "Depth = 2\n";

class StsServerTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        // The substitute address makes the results independent of the host that runs the tests.
        StsAppSetAddressSource(&ServerMachineAddresses);
        StsAppConfigure(1, u"StsTest", 1, SERVER_CONFIG_MODE, 0, nullptr);
        StsAppSetProductName(u"StsTest");
    }
    // The address source is a process-wide hook, so it is cleared again here; otherwise later
    // tests would also appear to run on 10.1.2.5.
    void TearDown() override {
        for (Config* config : m_configs)
            ConfigDestroy(config);
        StsAppReset();
        StsAppSetAddressSource(nullptr);
    }

    // The fixture owns the Config and destroys it in TearDown, so the returned pointer stays
    // usable for the rest of the test.
    const Config* Load(const char16_t* name, const char* text) {
        Config* config = ConfigCreate(name, TestWide(text).c_str());
        m_configs.push_back(config);
        StsServerOnConfig(config);
        return config;
    }
    // A second call loads on top of the first without a reset, which the hash test uses to compare
    // two configurations. m_server then points to the newer one.
    void LoadBoth(const char* network = SERVER_TEST_NETWORK, const char* server = SERVER_TEST_SERVERS) {
        Load(u"Network.ini", network);
        m_server = Load(u"StServer.ini", server);
    }

    // Gives each server as "system.config@address:port" in the order the lookup returned it, so
    // expectations also fix the search order. A failed parse of the letters is reported, but the
    // query still runs.
    std::vector<std::string> Query(const char16_t* name, const char16_t* letters, const char16_t* context = nullptr) {
        uint32_t mask = 0;
        EXPECT_TRUE(StsVisibilityParse(&mask, letters, 0));
        TArray<StsServerInfo> infos;
        StsServerGetServerInfos(&infos, name, mask, context, 0, 0);
        std::vector<std::string> found;
        for (const StsServerInfo& info : infos) {
            char address[ADDRESS_TEXT_CHARS];
            AddressToStringA(info.address, sizeof address, address, ADDRESS_FORMAT_ADDRESS_PORT);
            found.push_back(std::string(info.systemName) + "." + info.configName + "@" + address);
        }
        return found;
    }

    std::vector<Config*> m_configs;
    const Config* m_server = nullptr;
};

using Strings = std::vector<std::string>;

// The text starts with "none " when the lookup fails. The rest is still printed, so a test also
// sees the Unknown names and id 0 that a failed lookup fills in.
std::string ServerDescribe(const NetAddress& address) {
    StsAddressInfo info;
    const bool found = StsServerGetAddressInfo(&info, address);
    return std::string(found ? "" : "none ") + info.datacenterName + "/" + info.networkName + "#" +
           std::to_string(info.datacenterId) + (info.own ? " own" : "");
}

}  // namespace

TEST_F(StsServerTest, NetworkLinesMakeRangesAndRefuseWhatIsInvalid) {
    CLogCapture log;
    LoadBoth(
        "[Datacenters]\n"
        "center = East, 1\n"
        "center = Dup, 63\n"
        "center = TooLongForADatacenterName, 3\n"
        "center = Zero, 0\n"
        "center = east, 4\n"
        "[Addresses]\n"
        "Addr = East, a, 10.1.2.*\n"
        "Addr = East, b, 10.1.3.5-9, 20 - 29\n"
        "Addr = East, c, 10.1.4.0\n"
        "Addr = East, d, 127.0.0.*\n"
        "Addr = East, e, 10.1.2.7\n"
        "Addr = East, f, 10.1.5.300\n"
        "Addr = Nowhere, g, 10.1.6.*\n"
        "Addr = East, h, [fe80::1]\n"
        "Addr = East, i, 10.1.7.9-3\n",
        "");
    EXPECT_EQ(log.Take(),
              (Strings{"Error:StsServer: duplicate datacenter id, line {3}",
                       "Error:StsServer: invalid datacenter name, line {4}",
                       "Error:StsServer: invalid datacenter id, line {5}",
                       "Error:StsServer: duplicate datacenter name, line {6}",
                       "Error:StServer:: invalid address (loopback), line 11",
                       "Error:StsServer: address range on line {12} overlaps range on line {8}",
                       "Error:StsServer: invalid range '300', line 13",
                       "Error:StsServer: invalid center on line 14",
                       "Error:StsServer: invalid range '9-3', line 16"}));
    const struct {
        const char* address;
        const char* described;
    } cases[] = {
        {"10.1.2.0", "East/a#1"},      {"10.1.2.255", "East/a#1"}, {"10.1.3.4", "none Unknown/Unknown#0"},
        {"10.1.3.9", "East/b#1"},      {"10.1.3.20", "East/b#1"},  {"10.1.3.30", "none Unknown/Unknown#0"},
        {"10.1.4.0", "none Unknown/Unknown#0"},
        {"10.1.2.5", "East/a#1"},  // no "Systems" line names this machine: nothing is its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerDescribe(ServerAddress(c.address)), c.described) << c.address;
}

TEST_F(StsServerTest, ServerLinesGiveEntriesWithPortsOrAreLoggedAndDropped) {
    CLogCapture log;
    LoadBoth(SERVER_TEST_NETWORK,
             "[Systems]\n"
             "Addr = 10.1.2.5, Auth, 1\n"
             "Addr = bogus, Auth, 1\n"
             "Addr = 10.1.2.8, , 1\n"
             "Addr = 10.1.2.8, Auth, 100000\n"
             "Addr = 10.1.2.8, Auth, 1, Nearby\n"
             "Addr = 10.1.2.8, Missing, 1\n"
             "Host = , Auth\n"
             "[Systems.Auth]\n"
             "Auth = 6112 6113, 0, main\n"
             "Auth = 70000, 0, big\n"
             "Auth = , 0, none\n"
             "Auth = 6114, 0, main\n"
             "Auth = 6115, 0, ThisConfigurationNameIsFarTooLongToBeStoredInTheSixtyFourCharacterRecord\n");
    EXPECT_EQ(log.Take(),
              (Strings{"Error:StsServer: invalid port number on line 11",
                       "Error:StsServer: missing port number on line 12",
                       "Error:StsServer: config name on line 14 was more than 63 characters",
                       "Error:StsServer: missing or invalid address on line {3}",
                       "Error:StsServer: missing system type on line {4}",
                       "Error:StsServer: invalid stackIndex (must be < 100000) on line 5",
                       "Error:StsServer: invalid visibility 'Nearby' on line {6}",
                       "Error:StsServer: no servers defined for system type, Missing",
                       "Error:StsServer: missing or invalid hostname on line {8}",
                       "Error:StsServer: duplicate entry for Auth0@10.1.2.5-1, line 13"}));
    // One entry survives, and it is given with the first of its two ports.
    EXPECT_EQ(Query(u"Auth", u"a"), Strings{"Auth.main@10.1.2.5:6112"});
}

TEST_F(StsServerTest, QueriesSearchOutwardsFromTheStackAndSayWhenTheyFallBack) {
    LoadBoth();
    const struct {
        const char16_t* name;
        const char16_t* letters;
        Strings found;
    } cases[] = {
        {u"Auth", u"S", {"Auth.main@10.1.2.5:7000"}},
        {u"Auth", u"SD", {"Auth.main@10.1.2.5:7000"}},
        {u"Auth", u"sD", {"Auth.main@10.1.2.5:7000", "Auth.main@10.1.2.6:7000"}},
        {u"Auth", u"a", {"Auth.main@10.1.2.5:7000", "Auth.main@10.1.2.6:7000", "Auth.main@10.9.9.9:7000"}},
        {u"Auth", u"ax", {"Auth.main@10.1.2.5:7000", "Auth.main@10.1.2.6:7000", "Auth.main@10.9.9.9:7000"}},
        {u"Auth.main", u"d", {"Auth.main@10.1.2.5:7000", "Auth.main@10.1.2.6:7000"}},
        {u"Auth.other", u"a", {}},
        {u"StsTest", u"p", {"StsTest.self@10.1.2.5:6112"}},
        {u"StsTest", u"px", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Query(c.name, c.letters), c.found) << TestNarrow(c.name) << " " << TestNarrow(c.letters);

    // The capture starts after the table, so it holds messages from the next two queries alone.
    CLogCapture log;
    EXPECT_EQ(Query(u"Far", u"SD", u"Ctx"), Strings{"Far.far@10.9.9.9:7100"});
    EXPECT_EQ(Query(u"Nothing", u"SD", u"Ctx"), Strings{});
    EXPECT_EQ(log.Take(), (Strings{"Error:{Ctx}: no local servers found in config file; using remote servers (Far)",
                                   "Error:{Ctx}: no servers found in config file (Nothing)"}));
}

TEST_F(StsServerTest, SettingsTakeTheMostSpecificKeyAndSection) {
    LoadBoth();
    // For a machine in East/lan, "Timeout.StsTest" gives 30, ahead of the 20 in the same section
    // and the 10 in "Network.*".
    EXPECT_EQ(StsSettingGetNumber(m_server, u"StsTest", u"Timeout", 0, 0), 30u);
    EXPECT_EQ(StsSettingGetNumber(m_server, u"Other", u"Timeout", 0, 0), 20u);
    // The "lan" section gives 2 and wins over the 1 in "Network.*"; "Network.East" has no Depth at
    // all.
    EXPECT_EQ(StsSettingGetNumber(m_server, u"Other", u"Depth", 0, 0), 2u);
    EXPECT_EQ(StsSettingGetNumber(m_server, u"Other", u"Missing", 0, 5), 5u);
    EXPECT_EQ(TestNarrow(StsSettingGetString(m_server, u"Other", u"Missing", 0, u"dflt")), "dflt");
    // The lookup reads the Config it is given, so an empty one yields the default 7 even though a
    // full configuration is loaded.
    Config* empty = ConfigCreate(u"StServer.ini", u"");
    EXPECT_EQ(StsSettingGetNumber(empty, u"StsTest", u"Timeout", 0, 7), 7u);
    ConfigDestroy(empty);
}

TEST_F(StsServerTest, NodesAreFilteredByTheirRangeAndTheHashFollowsTheServers) {
    LoadBoth();
    TArray<StsNode> nodes;
    // The neighbour comes before the own address here, so the expectations below show that
    // filtering keeps the order of the list.
    for (const char* text : {"10.9.9.1", "10.1.2.6", "10.1.2.5", "8.8.8.8"})
        StsNodeFromAddress(&nodes.New(), ServerAddress(text));
    TArray<StsNode> near = nodes;
    StsServerFilterNodes(&near, STS_VISIBILITY_DATACENTER);
    ASSERT_EQ(near.Count(), 2u);
    EXPECT_EQ(AddressCompare(near[0].address, ServerAddress("10.1.2.6")), 0);
    EXPECT_EQ(AddressCompare(near[1].address, ServerAddress("10.1.2.5")), 0);
    TArray<StsNode> widened = nodes;
    StsServerFilterNodes(&widened, STS_VISIBILITY_STACK | STS_VISIBILITY_WIDEN_STACK);
    ASSERT_EQ(widened.Count(), 1u);

    const uint32_t hash = StsServerGetHash();
    // The same text is parsed into new Config objects, so an equal hash means that it follows the
    // content and not the objects.
    LoadBoth();
    EXPECT_EQ(StsServerGetHash(), hash);
    std::string changed = SERVER_TEST_SERVERS;
    // The 12 characters replaced are exactly "7000 7001, 0". The ports stay the same, and the one
    // changed digit must be enough to alter the hash.
    changed.replace(changed.find("7000 7001, 0"), 12, "7000 7001, 3");
    LoadBoth(SERVER_TEST_NETWORK, changed.c_str());
    EXPECT_NE(StsServerGetHash(), hash);
}

TEST_F(StsServerTest, WithoutConfigurationEveryQueryFindsNothing) {
    LoadBoth("", "");
    EXPECT_EQ(Query(u"Auth", u"a"), Strings{});
    EXPECT_EQ(ServerDescribe(ServerAddress("10.1.2.5")), "none Unknown/Unknown#0");
    NetAddress local;
    EXPECT_FALSE(StsServerChooseLocalAddress(&local, ServerAddress("8.8.8.8")));
}

TEST(StsVisibilityTest, LettersParseAndFormatBack) {
    // Each narrower scope drops one hex digit, from "a" with 0x11111 down to "p" with 0x1.
    // Capitals set bits at the top instead: S is 0x10000000 and D is 0x40000000, so "SD" is
    // 0x50000000. "c" and "s" share the mask 0x11, and the formatter writes "s" for it.
    const struct {
        const char16_t* letters;
        uint32_t mask;
        const char* formatted;
    } cases[] = {
        {u"a", 0x11111, "a"},         {u"d", 0x1111, "d"},          {u"m", 0x111, "m"},
        {u"c", 0x11, "s"},            {u"p", 0x1, "p"},             {u"SD", 0x50000000, "SD"},
        {u"dxM", 0xA0001111, "dxM"},  {u"sD", 0x40000011, "sD"},
    };
    for (const auto& c : cases) {
        uint32_t mask = 0;
        EXPECT_TRUE(StsVisibilityParse(&mask, c.letters, 0)) << c.formatted;
        EXPECT_EQ(mask, c.mask) << c.formatted;
        char16_t text[STS_VISIBILITY_TEXT_CHARS];
        StsVisibilityFormat(text, STS_VISIBILITY_TEXT_CHARS, mask);
        EXPECT_EQ(TestNarrow(text), c.formatted);
    }
    uint32_t mask = 0;
    // The unknown letter q fails the whole text. The mask then receives the fallback 0x11, not the
    // part already read from "a".
    EXPECT_FALSE(StsVisibilityParse(&mask, u"aq", 0x11));
    EXPECT_EQ(mask, 0x11u);
}

TEST(StsProgramTest, TheFolderBelowTheMakersFolderNamesTheProgram) {
    // The maker's folder is matched without regard to case. Below it a lone leading number serves
    // as id and name, as in "1234.5", while "Game.12.3" gives name Game and id 12. A last part of
    // 0, four numbers, no number, or one beyond 32 bits all yield the default id and an empty
    // name.
    const struct {
        const char16_t* path;
        uint32_t id;
        const char* name;
    } cases[] = {
        {u"/opt/Tolmerin/1234.5/bin/Vl2", 1234, "1234"},
        {u"C:\\Games\\tolmerin\\Vorlane.77\\Vl2.exe", 77, "Vorlane"},
        {u"/opt/Tolmerin/Game.12.3/Vl2", 12, "Game"},
        {u"/opt/Tolmerin/Game.12.0/Vl2", STS_PROGRAM_ID_DEFAULT, ""},
        {u"/opt/Tolmerin/555/Vl2", 555, "555"},
        {u"/opt/Tolmerin/abc/Vl2", STS_PROGRAM_ID_DEFAULT, ""},
        {u"/opt/Tolmerin/1.2.3.4/Vl2", STS_PROGRAM_ID_DEFAULT, ""},
        {u"/opt/Tolmerin/99999999999/Vl2", STS_PROGRAM_ID_DEFAULT, ""},
        {u"/opt/Other/1234.5/Vl2", STS_PROGRAM_ID_DEFAULT, ""},
    };
    for (const auto& c : cases) {
        uint32_t id = 0;
        // Left uninitialised on purpose of the check: the comparison with "" holds because a
        // refused path still writes a terminated string.
        char name[STS_PROGRAM_NAME_BYTES];
        StsProgramFromDirectory(c.path, &id, name, sizeof name);
        EXPECT_EQ(id, c.id) << TestNarrow(c.path);
        EXPECT_STREQ(name, c.name) << TestNarrow(c.path);
    }
}
