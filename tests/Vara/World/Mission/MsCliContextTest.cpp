// The mission client context fed by the session messages: client values
// and their notifications (also to the character context), the map the
// server puts the client on and the map-kind tests, and the values the
// context only keeps.

#include <gtest/gtest.h>

#include <bit>

#include "Core/Platform/Common/Time.h"
#include "tests/Support/FakeClock.h"
#include "Vara/Char/Cli/CharCliMission.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Item/ItemConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Mission/MsCliMsg.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using CMissionContext = MissionClient::CContext;

// Writes each notification down as one line of text, in order of arrival, so a test can compare a
// whole sequence at once and also notice a line too many. One object serves two listeners'
// interfaces, the mission client's and the character side's; the named-values line comes from the
// latter and appears only after a test has registered there as well.
class CMissionRecorder : public MissionClient::IMissionClientNotify,
                         public CharClient::IMissionClientNotify,
                         public CTestLines {
public:
    void OnClientValuesChanged() override { lines.push_back("values"); }
    void OnNamedValuesChanged() override { lines.push_back("named-values"); }
    void OnMessage799(bool on, uint32_t delay, uint32_t a, uint32_t b) override {
        lines.push_back("799 " + std::to_string(on) + " " + std::to_string(delay) + " " + std::to_string(a) + " " +
                        std::to_string(b));
    }
    void OnQueueEntryUpdated(uint32_t mapId, bool existed) override {
        lines.push_back("queue-updated " + std::to_string(mapId) + (existed ? " existed" : " added"));
    }
    void OnQueueEntryRemoved(uint32_t mapId) override { lines.push_back("queue-removed " + std::to_string(mapId)); }
    void OnQueueEntryActive(uint32_t mapId) override { lines.push_back("queue-active " + std::to_string(mapId)); }
    void OnQueueStatus(uint32_t mapId, uint32_t status) override {
        lines.push_back("queue-status " + std::to_string(mapId) + " " + std::to_string(status));
    }
    void OnQueuedMapSet() override { lines.push_back("queued-map"); }
    void OnMessage825(const uint16_t (&v)[4]) override {
        lines.push_back("825 " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) +
                        " " + std::to_string(v[3]));
    }
};

// Maps: id, map type, flags, PvP type.
struct MapRow {
    uint32_t id, type, flags, pvpType;
};
// Flags are written as shifts so that the bit number can be matched with the number in the tested
// function's name. Tests also enter map 99, which has no row here, to reach the answers given for
// a map without a definition, so that id has to stay unused.
constexpr MapRow MAPS[] = {
    {5, 0, 0, 14},            // an open world map without a PvP game type
    {6, 4, 1u << 24, 0},      // an instance that is an activity
    {7, 15, 0, 8},            // a WvW hub of PvP kind 8
    {8, 9, 0, 6},             // a WvW map of another mode
    {9, 7, (1u << 26) | (1u << 0) | (1u << 21), 14},              // type 7 with flag 26
    {10, 16, (1u << 10) | (1u << 11) | (1u << 23) | (1u << 25), 14},  // a placeholder of type 16
    {11, 0, 0, 14},           // an open world map in the special region
    {12, 5, 0, 14},           // a public map
};

// The special region's Guid (its four words) and the type of the record
// that carries it: its body after the common header is a layout region.
constexpr uint32_t SPECIAL_REGION_WORDS[4] = {0xfc0c11d4, 0x451b61a2, 0x717e79b0, 0x85560ad4};
constexpr uint32_t REGION_RECORD_TYPE = 229;

// Loads a pack that holds the maps above and one region whose list contains map 11 alone, then
// keeps the recorder registered with the mission context for the length of each test.
class MsCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        uint32_t specialMap = 0;
        for (const MapRow& map : MAPS) {
            const Guid guid = MakeGuid(3000 + map.id);
            const uint32_t entry = pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, global, &guid, 0, map.id,
                                                          u"Maps.Map", nullptr, ContentSchema::MAP_RECORD_BYTES);
            const uint32_t offset = pack.RecordOffset(entry);
            pack.SetU32(offset + MissionMap::MAP_DEF_TYPE, map.type);
            pack.SetU32(offset + MissionMap::MAP_DEF_FLAGS, map.flags);
            pack.SetU32(offset + MissionMap::MAP_DEF_PVP_TYPE, map.pvpType);
            pack.SetTextSlot(offset + ContentSchema::MAP_NAMESPACE_NAME, u"Zone");
            // The region built below has to point at this very record, so its offset is kept.
            if (map.id == 11)
                specialMap = offset;
        }
        pack.SetStandardTypeInfo(REGION_RECORD_TYPE);
        Guid regionGuid = {};
        std::memcpy(&regionGuid, SPECIAL_REGION_WORDS, sizeof regionGuid);
        // The record is allotted header plus region body, and the header's size is then added to
        // the offset, because the region's field offsets count from the start of the body.
        const uint32_t region = pack.RecordOffset(pack.AddStandardRecord(
                                    REGION_RECORD_TYPE, global, &regionGuid, 0, 1, nullptr, nullptr,
                                    ContentSchema::RECORD_HEADER_BYTES + MapLayoutSchema::REGION_BYTES)) +
                                ContentSchema::RECORD_HEADER_BYTES;
        // The region reaches its map in three steps: its list holds one slot, the slot points at a
        // layout map, and the layout map points at the map record. The count of 1 must match the
        // slots allotted.
        const uint32_t layoutMap = pack.AddBytes(MapLayoutSchema::LAYOUT_MAP_BYTES);
        pack.SetLocalSlot(layoutMap + MapLayoutSchema::MAP_DEF, specialMap);
        const uint32_t slots = pack.AddBytes(4);
        pack.SetLocalSlot(slots, layoutMap);
        pack.SetLocalSlot(region + MapLayoutSchema::REGION_MAPS, slots);
        pack.SetU32(region + MapLayoutSchema::REGION_MAP_COUNT, 1);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        Context()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so the context must drop its pointer before the
        // fixture is destroyed.
        Context()->RemoveNotify(&m_recorder);
        WorldContextTest::TearDown();
    }
    static CMissionContext* Context() { return MissionClientContext(); }
    // The key is sent as its characters ended by a zero byte, which has to be added by hand
    // because Raw writes just the bytes of the string it is given.
    static std::string IntValue(const std::string& key, uint32_t value) {
        return MsgPeerWriter(792).Raw(key + '\0').Packed(value);
    }
    // Puts the client on a map as player 77 on shard 2004, instance 3. The map word may carry
    // flags in its top two bits. With the closing bytes 1 and 0 the tests expect PLAYER_FLAG_5 set
    // and PLAYER_FLAG_4 clear.
    static std::string Enter(uint32_t mapWord) {
        return MsgPeerWriter(810).Packed(77).Packed(mapWord).Packed(2004).Packed(3).Byte(1).Byte(0);
    }
    CMissionRecorder m_recorder;
};

TEST_F(MsCliContextTest, ClientValuesKeepOneValuePerKeyAndBatchesNotifyOnceAtTheirEnd) {
    ASSERT_TRUE(Feed(IntValue("AgentAbsorbClampMs", 5) + IntValue("AgentAbsorbClampMs", 9)));
    // The 9 replaces the 5; 1000000 is the caller's default and would come back if the key were
    // unset. Outside a batch each message notifies by itself, hence two lines for one key.
    EXPECT_EQ(Context()->GetClientValue("AgentAbsorbClampMs", 1000000), 9u);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"values", "values"}));
    // A batch says nothing until 794 closes it.
    MsgPeerWriter batch(789);
    // The leading byte counts the entries, here 2, and each float follows its key as a bit
    // pattern, so it arrives without rounding.
    batch.Byte(2).Raw(std::string("Speed") + '\0').Dword(std::bit_cast<uint32_t>(1.5f));
    batch.Raw(std::string("Range") + '\0').Dword(std::bit_cast<uint32_t>(-2.0f));
    MsgPeerWriter strings(791);
    strings.Byte(1).Raw(std::string("Motd") + '\0').Raw(std::string("Hello") + '\0');
    ASSERT_TRUE(Feed(batch.Bytes() + strings.Bytes()));
    EXPECT_TRUE(m_recorder.Take().empty());
    ASSERT_TRUE(Feed(MsgPeerWriter(794)));
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"values"});
    EXPECT_FLOAT_EQ(Context()->GetFloatValue("Speed", 0.0f), 1.5f);
    EXPECT_FLOAT_EQ(Context()->GetFloatValue("Range", 0.0f), -2.0f);
    EXPECT_STREQ(Context()->GetStringValue("Motd"), "Hello");
    // 787 forgets every value.
    ASSERT_TRUE(Feed(MsgPeerWriter(787)));
    // Getting the callers' own defaults back shows that the keys are gone and not merely set to
    // zero. The string reader takes no default and answers null instead.
    EXPECT_EQ(Context()->GetClientValue("AgentAbsorbClampMs", 1000000), 1000000u);
    EXPECT_FLOAT_EQ(Context()->GetFloatValue("Speed", 4.0f), 4.0f);
    EXPECT_EQ(Context()->GetStringValue("Motd"), nullptr);
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"values"});
}

TEST_F(MsCliContextTest, TheCharacterContextReadsNamedValuesThroughTheInstalledMissionClient) {
    CharClient::IMissionClient* client = CharClient::CharCliGetMissionClient();
    ASSERT_NE(client, nullptr);
    // The recorder is now registered twice, with the mission context by the fixture and with the
    // character side here. One message therefore yields both lines, the mission context's first.
    client->AddNotify(&m_recorder);
    uint32_t value = 123;
    EXPECT_FALSE(client->GetNamedValue("SpendFromStorageEnabled", &value));
    EXPECT_EQ(value, 123u);  // untouched when the server set none
    ASSERT_TRUE(Feed(IntValue("SpendFromStorageEnabled", 0)));
    EXPECT_TRUE(client->GetNamedValue("SpendFromStorageEnabled", &value));
    EXPECT_EQ(value, 0u);  // a value of 0 is a value
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"values", "named-values"}));
    // The fixture takes back only its own registration, so this one has to be undone here while
    // the recorder still exists.
    client->RemoveNotify(&m_recorder);
}

TEST_F(MsCliContextTest, TheLastPublicMapIsKeptThroughInstancesAndLeftGames) {
    EXPECT_EQ(MissionCliGetLastPublicMapId(), 0u) << "before any map";
    ASSERT_TRUE(Feed(Enter(5)));
    EXPECT_EQ(MissionCliGetLastPublicMapId(), 0u) << "an open world map of type 0 is not public";
    // 0x8000000C is bit 31 on top of id 12, whose type 5 makes it public.
    ASSERT_TRUE(Feed(Enter(0x80000000 | 12)));
    EXPECT_EQ(MissionCliGetLastPublicMapId(), 12u) << "the map word's flag bits are not part of the id";
    // An instance, a placeholder of a public type and an unknown map leave it.
    for (uint32_t mapWord : {6u, 10u, 99u}) {
        ASSERT_TRUE(Feed(Enter(mapWord)));
        EXPECT_EQ(MissionCliGetLastPublicMapId(), 12u) << mapWord;
    }
    Context()->Reset();
    EXPECT_EQ(MissionCliGetLastPublicMapId(), 12u) << "the next game starts from where this one left";
}

TEST_F(MsCliContextTest, TheMapWordCarriesTwoFlagsAndTheMapKindTestsReadItsDefinition) {
    // Before a map every null-safe test answers false.
    EXPECT_EQ(MissionCliGetMapDef(), nullptr);
    for (bool answer : {MissionIsCurrentMapActivity(), MissionIsCurrentMapNonDefaultMode(),
                        MissionIsCurrentMapNonActivityMode(), MissionIsCurrentMapPvp(), MissionIsCurrentMapOtherMode(),
                        MissionIsCurrentMapWvw(), MissionIsCurrentMapWvwHub(), MissionIsCurrentMapFlag24()})
        EXPECT_FALSE(answer);
    // 0xC0000005 is id 5 with bits 31 and 30 both set: the id comes back without them, and each of
    // the two turns into a context flag of its own.
    ASSERT_TRUE(Feed(Enter(0xC0000005)));
    EXPECT_EQ(Context()->GetMapId(), 5u);
    EXPECT_EQ(Context()->GetContextFlags() & (CMissionContext::FLAG_MAP_BIT31 | CMissionContext::FLAG_MAP_BIT30),
              CMissionContext::FLAG_MAP_BIT31 | CMissionContext::FLAG_MAP_BIT30);
    EXPECT_EQ(Context()->GetPlayerId(), 77u);
    EXPECT_EQ(Context()->GetShardId(), 2004u);
    EXPECT_EQ(Context()->GetMapInstance(), 3u);
    EXPECT_TRUE(Context()->GetPlayerFlags() & CMissionContext::PLAYER_FLAG_5);
    EXPECT_FALSE(Context()->GetPlayerFlags() & CMissionContext::PLAYER_FLAG_4);
    // One row per map, with the eight expected answers. Map 6 has type 4 and flag 24, so it is an
    // activity and a non-default mode, but not a non-activity one. Map 7, with PvP type 8, counts
    // as PvP, WvW and hub at once, while map 8, with PvP type 6, is WvW and other mode but neither
    // PvP nor hub. Map 5 is the plain case, false throughout.
    const struct {
        uint32_t mapWord;
        bool activity, nonDefault, nonActivity, pvp, other, wvw, hub, flag24;
    } cases[] = {
        {5, false, false, false, false, false, false, false, false},
        {6, true, true, false, false, false, false, false, true},
        {7, false, true, true, true, false, true, true, false},
        {8, false, true, true, false, true, true, false, false},
        {99, false, false, false, false, false, false, false, false},  // no definition
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Feed(Enter(c.mapWord)));
        // The rows hold bare ids, so the first pass also shows that entering a map clears the bit
        // left over from 0xC0000005 instead of adding to it.
        EXPECT_EQ(Context()->GetContextFlags() & CMissionContext::FLAG_MAP_BIT31, 0u);
        EXPECT_EQ(MissionIsCurrentMapActivity(), c.activity) << c.mapWord;
        EXPECT_EQ(MissionIsCurrentMapNonDefaultMode(), c.nonDefault) << c.mapWord;
        EXPECT_EQ(MissionIsCurrentMapNonActivityMode(), c.nonActivity) << c.mapWord;
        EXPECT_EQ(MissionIsCurrentMapPvp(), c.pvp) << c.mapWord;
        EXPECT_EQ(MissionIsCurrentMapOtherMode(), c.other) << c.mapWord;
        EXPECT_EQ(MissionIsCurrentMapWvw(), c.wvw) << c.mapWord;
        EXPECT_EQ(MissionIsCurrentMapWvwHub(), c.hub) << c.mapWord;
        EXPECT_EQ(MissionIsCurrentMapFlag24(), c.flag24) << c.mapWord;
    }
    // Map types to game types; 6, 13 and types past the table have none.
    const uint32_t gameTypes[] = {4, 1, 11, 6, 4, 3, 21, 9, 5, 7, 14, 13, 12, 21, 16, 17, 18, 19, 20, 21};
    for (uint32_t type = 0; type < 20; ++type)
        EXPECT_EQ(MissionMapTypeToVaraType(type), gameTypes[type]) << type;
}

TEST_F(MsCliContextTest, ItemsAreUsableByTheirFlagsAndTheKindOfTheCurrentMap) {
    // The counter may already stand above zero, so failures are compared with its value at the
    // start. Asking for the region before any map answers false and also reports exactly one
    // failure.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FALSE(MissionIsCurrentMapInSpecialRegion());
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    // Which flag matters depends on both the map and the item type. Flag 8 opens map 5 to an item
    // of type 3 but does nothing for it on map 6, which wants flag 2. Flag 0x20 lets type 3 onto
    // map 7, yet bars type 15 from the same map, because for armour and the like a flag forbids
    // instead of allowing. On map 10 flag 4 is enough for type 4, while type 3 needs 0x40 as well,
    // as in 0x44.
    const struct {
        uint32_t mapWord, itemType, flags;
        bool usable;
    } cases[] = {
        // In the special region only the region's own flag counts.
        {11, 3, 0x200000, true}, {11, 0, 0, false}, {11, 3, 8, false},
        // Armour, back items, trinkets and weapons everywhere but where they are barred.
        {5, 0, 0, true}, {5, 18, 0x10, false}, {7, 15, 0x20, false},
        // Ordinary maps want flag 8; maps of the five kinds their own flag.
        {5, 3, 8, true}, {5, 3, 0, false}, {6, 3, 2, true}, {6, 3, 8, false},
        {6, 3, 0x800000 | 2, true},  // flag 24 bars it only behind the account feature
        {7, 3, 0x20, true}, {7, 3, 0x80, true}, {7, 3, 8, false}, {8, 3, 0x10, true}, {9, 3, 4, true},
        // Flag-25 maps take containers and items with flag 0x40 only.
        {10, 3, 4, false}, {10, 4, 4, true}, {10, 3, 0x44, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Feed(Enter(c.mapWord)));
        // Checked on each row, since map 11 is the one map that the region record links to; the
        // others must answer false even with a region loaded.
        EXPECT_EQ(MissionIsCurrentMapInSpecialRegion(), c.mapWord == 11) << c.mapWord;
        ItemConstDef item;
        item.itemType = c.itemType;
        item.flags = c.flags;
        EXPECT_EQ(MissionIsItemUsableOnCurrentMap(&item), c.usable)
            << "map " << c.mapWord << " type " << c.itemType << " flags " << c.flags;
    }
}

TEST_F(MsCliContextTest, TheFlagTestsOfTheCurrentMapNeedAMapAndPlaceholdersHaveNoneOrBit10) {
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FALSE(MissionIsCurrentMapType7());
    for (bool answer : {MissionCurrentMapTypeIs5Or16(), MissionCurrentMapFlag0(), MissionCurrentMapFlag11(),
                        MissionCurrentMapFlag21(), MissionCurrentMapFlag23(), MissionCurrentMapFlag25()})
        EXPECT_FALSE(answer);
    // Seven questions were asked without a map but six failures are expected, so one of them
    // answers false silently.
    EXPECT_EQ(DataCheckGetFailures(), failures + 6);
    // Map 9 has type 7 with flags 0, 21 and 26; map 10 has type 16 with flags 10, 11, 23 and 25.
    // Flag 10 has no column here and shows in the placeholder checks further down. Map 5 has no
    // flags, which rules out a test that answers true for any loaded map.
    const struct {
        uint32_t mapWord;
        bool type7, type7Flag26, type5Or16, flag0, flag11, flag21, flag23, flag25;
    } cases[] = {
        {5, false, false, false, false, false, false, false, false},
        {9, true, true, false, true, false, true, false, false},
        {10, false, false, true, false, true, false, true, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Feed(Enter(c.mapWord)));
        EXPECT_EQ(MissionIsCurrentMapType7(), c.type7) << c.mapWord;
        EXPECT_EQ(MissionIsCurrentMapType7WithFlag26(), c.type7Flag26) << c.mapWord;
        EXPECT_EQ(MissionCurrentMapTypeIs5Or16(), c.type5Or16) << c.mapWord;
        EXPECT_EQ(MissionCurrentMapFlag0(), c.flag0) << c.mapWord;
        EXPECT_EQ(MissionCurrentMapFlag11(), c.flag11) << c.mapWord;
        EXPECT_EQ(MissionCurrentMapFlag21(), c.flag21) << c.mapWord;
        EXPECT_EQ(MissionCurrentMapFlag23(), c.flag23) << c.mapWord;
        EXPECT_EQ(MissionCurrentMapFlag25(), c.flag25) << c.mapWord;
    }
    for (uint32_t mapId : {5u, 6u, 9u})
        EXPECT_FALSE(MapIdIsPlaceholder(mapId)) << mapId;
    // Two different reasons lead to the same answer: map 10 has a definition that carries flag 10,
    // and 99 has no definition at all.
    EXPECT_TRUE(MapIdIsPlaceholder(10));
    EXPECT_TRUE(MapIdIsPlaceholder(99));
    // Flag 24 alone does not open the feature.
    EXPECT_TRUE(MapDefHasFlag24(ContentContext()->GetMapDef(6)));
    EXPECT_FALSE(MapDefIsFlag24Feature(ContentContext()->GetMapDef(6)));
}

TEST_F(MsCliContextTest, TheSessionReadersFollowTheContextAndTheServerDecidesFlagsOnceConnected) {
    // Before any map the travel map is the connection's target.
    Context()->Join().connect.mapId = 7;
    // Only the connection's data has been filled in and no map message fed, so the travel map and
    // the address can come from nowhere else.
    Context()->Join().connect.address.port = 4321;
    EXPECT_EQ(MissionCliGetTravelMapDef(), ContentContext()->GetMapDef(7));
    EXPECT_EQ(MissionCliGetServerAddress().port, 4321);
    // An entered map takes precedence: the answer is now 6, although the connection was aimed at
    // 7. The word has bit 31 set and bit 30 clear, as checked below.
    ASSERT_TRUE(Feed(Enter(0x80000006)));
    EXPECT_EQ(MissionCliGetTravelMapDef(), ContentContext()->GetMapDef(6));
    EXPECT_EQ(MissionCliGetPlayerId(), 77u);
    EXPECT_EQ(MissionCliGetShardId(), 2004u);
    EXPECT_EQ(MissionCliGetMapInstance(), 3u);
    EXPECT_TRUE(MissionCliMapIdBit31());
    EXPECT_FALSE(MissionCliMapIdBit30());
    // Master and flag 2: the account's user type (none here) until the
    // player is connected, then only the server's flags.
    const uint32_t flags = Context()->GetPlayerFlags();
    Context()->SetPlayerFlags(flags | CMissionContext::PLAYER_FLAG_GAME_MASTER);
    EXPECT_FALSE(MissionCliIsVaraMaster());
    EXPECT_FALSE(MissionCliHasPlayerFlags());
    // The flags differ from those of the previous call by PLAYER_FLAG_CONNECTED alone, so that
    // flag is what turns both answers to true.
    Context()->SetPlayerFlags(flags | CMissionContext::PLAYER_FLAG_GAME_MASTER |
                              CMissionContext::PLAYER_FLAG_CONNECTED);
    EXPECT_TRUE(MissionCliIsVaraMaster());
    EXPECT_FALSE(MissionCliPlayerFlag2());
    EXPECT_TRUE(MissionCliHasPlayerFlags());
    EXPECT_FALSE(MissionCliIsJoinPending());
    Context()->AddContextFlags(MS_FLAG_CONNECTING);
    EXPECT_TRUE(MissionCliIsJoinPending());
    // Taken back so that the rest of the test does not run with a join pending.
    Context()->ClearContextFlags(MS_FLAG_CONNECTING);
    // The dialogs' texts keep 64 and 16 characters.
    const std::u16string longText(80, u'x');
    MissionCliSetText64(longText.c_str());
    MissionCliSetText16(longText.c_str());
    // 80 characters go in, and the readers return the first 64 and the first 16 of them; the
    // excess is cut without an error. Null, below, empties the text.
    EXPECT_EQ(std::u16string(MissionCliGetText64()), longText.substr(0, 64));
    EXPECT_EQ(std::u16string(MissionCliGetText16()), longText.substr(0, 16));
    MissionCliSetText16(nullptr);
    EXPECT_EQ(std::u16string(MissionCliGetText16()), u"");
    EXPECT_EQ(MissionCliGetClientValue("Missing", 12), 12u);
    EXPECT_FALSE(MissionCliAddNotify(&m_recorder));  // added by the fixture

    // The queue through its readers.
    Context()->QueueUpdate(21, 0);
    Context()->QueueUpdate(22, 0x08);
    // 0x0C is bits 2 and 3, the two that the active entry's flag readers answer for. The 5000
    // milliseconds come back as the duration and start the countdown.
    Context()->QueueActivate(22, 5000, 0x0C);
    // The value 2 has bit 1 set and bit 0 clear. Map 23 never gets an entry, so the walk below
    // finds 21 and 22 while the queued map stays 23.
    Context()->SetQueuedMap(23, 2);
    std::vector<uint32_t> maps;
    // The walk starts at 0, each call moves the iterator on, and null marks the end.
    unsigned iterator = 0;
    while (const CMissionContext::QueueEntry* entry = MissionCliQueueNext(&iterator))
        maps.push_back(entry->mapId);
    EXPECT_EQ(maps, (std::vector<uint32_t>{21, 22}));
    EXPECT_EQ(MissionCliQueueGetActiveMapId(), 22u);
    EXPECT_TRUE(MissionCliQueueActiveFlag2());
    EXPECT_TRUE(MissionCliQueueActiveFlag3());
    EXPECT_EQ(MissionCliQueueGetDuration(), 5000u);
    // The clock is not faked in this test, so some of the 5000 may have run off; all that can be
    // expected is that time is left.
    EXPECT_GT(MissionCliQueueGetCountdown(), 0u);
    // An activated entry has status 0, which must stay distinct from the answer for a map that is
    // not in the queue.
    EXPECT_EQ(MissionCliQueueGetStatus(22), 0u);
    EXPECT_EQ(MissionCliQueueGetStatus(99), CMissionContext::QUEUE_STATUS_UNKNOWN);
    EXPECT_EQ(MissionCliQueuedMapId(), 23u);
    EXPECT_FALSE(MissionCliQueuedMapBit0());
    EXPECT_TRUE(MissionCliQueuedMapBit1());
    // Map 22 was the active entry; with it gone the flag readers have nothing to look at and must
    // answer false.
    Context()->QueueRemove(22);
    EXPECT_FALSE(MissionCliQueueActiveFlag2());
    Context()->QueueRemove(21);
}

TEST_F(MsCliContextTest, TheValuesTheClientOnlyKeepsAreStoredAsTheServerSendsThem) {
    const FileTime before = TimeGetRealFileTimeUtc();
    // Ten seconds ahead of the local time read just before the feed; the message carries it as two
    // dwords, the low half first.
    const uint64_t server = before + 10 * TIME_TICKS_PER_SECOND;
    // All of these go in one feed, so each message has to be consumed to its exact last byte or
    // the one after it would be misread.
    ASSERT_TRUE(Feed(MsgPeerWriter(785).Byte(1).Byte(2).Byte(3).Byte(4).Bytes() +
                     MsgPeerWriter(811).Packed(7).Packed(3).Bytes() + MsgPeerWriter(805).Word(0xBEEF).Bytes() +
                     MsgPeerWriter(806).Byte(9).Bytes() +
                     MsgPeerWriter(815).Dword(static_cast<uint32_t>(server)).Dword(static_cast<uint32_t>(server >> 32)).Bytes() +
                     MsgPeerWriter(814).String(u"Part one, ").Bytes() + MsgPeerWriter(814).String(u"part two").Bytes() +
                     MsgPeerWriter(786).String(u"Hero").Bytes() + MsgPeerWriter(816).Dword(std::bit_cast<uint32_t>(0.5f)).Bytes() +
                     MsgPeerWriter(799).Byte(1).Packed(30).Packed(4).Packed(5).Bytes() +
                     MsgPeerWriter(825).Packed(1).Packed(0x10002).Packed(3).Packed(4).Bytes()));
    // The bytes arrive as 1, 2, 3, 4 and are kept as 3, 4, 1, 2: the two pairs change places.
    EXPECT_EQ(Context()->GetValues785()[0], 3u);
    EXPECT_EQ(Context()->GetValues785()[1], 4u);
    EXPECT_EQ(Context()->GetValues785()[2], 1u);
    EXPECT_EQ(Context()->GetValues785()[3], 2u);
    // 7 and 3 are kept as 3 and 3, because the second value is an upper bound for the first. The
    // pair 2 and 3 fed next is within the bound and stays as sent.
    EXPECT_EQ(Context()->GetValues811()[0], 3u);
    EXPECT_EQ(Context()->GetValues811()[1], 3u);
    ASSERT_TRUE(Feed(MsgPeerWriter(811).Packed(2).Packed(3)));
    EXPECT_EQ(Context()->GetValues811()[0], 2u);
    EXPECT_EQ(Context()->GetValues811()[1], 3u);
    EXPECT_EQ(Context()->GetValue805(), 0xBEEF);
    // The offset is the server's time less the local time when the message is handled. That moment
    // comes no earlier than the reading in before, so the result is at most ten seconds, and the
    // lower bound leaves a slow run one second.
    const int64_t offset = Context()->GetServerTimeOffset();
    EXPECT_LE(offset, static_cast<int64_t>(10 * TIME_TICKS_PER_SECOND));
    EXPECT_GT(offset, static_cast<int64_t>(9 * TIME_TICKS_PER_SECOND));
    EXPECT_EQ(std::u16string(Context()->GetText814()), u"Part one, part two");
    EXPECT_EQ(std::u16string(Context()->GetCharacterName()), u"Hero");
    EXPECT_FLOAT_EQ(Context()->GetScale(), 0.5f);
    // The delay of 30 seconds counts from the moment of the feed, and the clock is read again
    // here, so one second is allowed for it having moved on.
    EXPECT_GE(Context()->GetDeadline799(), TimeGetSecondsSince2001Utc() + 29);
    // 0x10002 comes out as 2, since these values are narrowed to 16 bits. The other messages of
    // the feed leave no line, so storing them notifies nobody.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"799 1 30 4 5", "825 1 2 3 4"}));
    // A reset keeps what outlives a session and forgets the rest.
    Context()->Reset();
    EXPECT_EQ(Context()->GetValue805(), 0xBEEF);
    EXPECT_EQ(std::u16string(Context()->GetText814()), u"");
    EXPECT_EQ(std::u16string(Context()->GetCharacterName()), u"");
    // The text builds up to its bound within a session, and no further.
    const std::u16string piece(100, u'w');
    // Offers roughly twice what the buffer holds, 100 characters at a time; the feed must keep
    // succeeding after the text is full.
    for (unsigned i = 0; i < 2 * MissionClient::CContext::TEXT_814_BUFFER_MAX / 100; ++i)
        ASSERT_TRUE(Feed(MsgPeerWriter(814).String(piece).Bytes()));
    // The two limits hold whether the piece that no longer fits is cut or left out: the text may
    // not pass the bound, but must come within TEXT_814_CHARS_MAX of it.
    const size_t held = std::u16string(Context()->GetText814()).size();
    EXPECT_LE(held, size_t{MissionClient::CContext::TEXT_814_BUFFER_MAX});
    EXPECT_GT(held, size_t{MissionClient::CContext::TEXT_814_BUFFER_MAX - MissionClient::CContext::TEXT_814_CHARS_MAX});
    Context()->Reset();
    // The scale falls back to 1, whereas the server time offset outlives the reset, as value 805
    // did above.
    EXPECT_EQ(Context()->GetScale(), 1.0f);
    EXPECT_EQ(Context()->GetServerTimeOffset(), offset);
}

TEST_F(MsCliContextTest, TheMapQueueAddsActivatesCountsDownAndRemovesEntries) {
    // With the clock standing still unless the test moves it, the countdowns below can be compared
    // exactly.
    CFakeClock clock(1000);
    const auto update = [](uint16_t map, uint8_t value) { return std::string(MsgPeerWriter(821).Word(map).Byte(value)); };
    const auto remove = [](uint16_t map) { return std::string(MsgPeerWriter(822).Word(map)); };
    const auto activate = [](uint16_t map, uint32_t ms, uint8_t value) {
        return std::string(MsgPeerWriter(823).Word(map).Packed(ms).Byte(value));
    };
    // Message 820 comes first and names 12 while the queue is still empty; the later update for 12
    // gives that map its entry and thereby sets the queued id back to 0. The entries now stand in
    // the order 11, 12, 13.
    ASSERT_TRUE(Feed(MsgPeerWriter(820).Word(12).Byte(3).Bytes() + update(11, 0) + update(12, 1) + update(13, 0)));
    EXPECT_EQ(Context()->GetQueuedMapId(), 0u);  // the queued map got its entry
    EXPECT_EQ(Context()->QueueGetCount(), 3u);
    EXPECT_EQ(Context()->QueueGetStatus(12), CMissionContext::QUEUE_STATUS_UNKNOWN);
    // A new entry has an unknown status until something sets it: activating 13 makes its status 0,
    // and message 824 gives 12 the 7.
    ASSERT_TRUE(Feed(activate(13, 30000, 4) + MsgPeerWriter(824).Word(12).Packed(7).Bytes()));
    EXPECT_EQ(Context()->QueueGetActiveMapId(), 13u);
    EXPECT_EQ(Context()->QueueGetStatus(13), 0u);
    EXPECT_EQ(Context()->QueueGetStatus(12), 7u);
    CFakeClock::AdvanceMs(10000);
    EXPECT_EQ(Context()->QueueGetCountdown(), 20000u);
    // Removing another entry moves the last (the active one) into its place.
    ASSERT_TRUE(Feed(remove(11) + remove(99) + activate(98, 5, 4)));  // unknown maps change nothing
    EXPECT_EQ(Context()->QueueGetActiveMapId(), 13u);
    EXPECT_EQ(Context()->QueueGetCount(), 2u);
    CFakeClock::AdvanceMs(20000);
    EXPECT_EQ(Context()->QueueGetCountdown(), 0u);  // over: the countdown bit goes
    // Entry 0 is map 13, moved there when 11 was removed, so this looks at the active entry.
    EXPECT_EQ(Context()->QueueGetEntry(0)->value & CMissionContext::QUEUE_VALUE_COUNTDOWN, 0u);
    // Re-adding the active map makes no entry active.
    ASSERT_TRUE(Feed(update(13, 8)));
    EXPECT_EQ(Context()->QueueGetActiveMapId(), 0u);
    // Removing 99 and activating 98 left no line, and neither did the countdown running out. The
    // last line says existed because 13 was still in the queue when it was added again.
    EXPECT_EQ(m_recorder.Take(),
              (std::vector<std::string>{"queued-map", "queue-updated 11 added", "queue-updated 12 added",
                                        "queue-updated 13 added", "queue-active 13", "queue-status 12 7",
                                        "queue-removed 11", "queue-updated 13 existed"}));
}

TEST_F(MsCliContextTest, MessagesOfTheJoinFlowAreDroppedWithALineUntilItLands) {
    // Feed still returns true: a dropped message is counted but does not end the session's stream.
    // Message 806 at the end is the counterpart, handled without a drop.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(809).Bytes())); }), 1u);
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(IntValue("", 1))); }), 1u);  // an empty key names nothing
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(806).Byte(1))); }), 0u);
}

}  // namespace
