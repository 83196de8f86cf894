/*
 * Lets a test drive the instance context from both ends and read back what it did as lines of
 * text. A test sets the public fields of the fake world, enters a generated map, feeds server
 * messages made by the fixture's static builders, then compares the lines it takes with the ones
 * it expects. The fake world and the recorder keep separate line lists, so the order between a
 * call to the world and a call to a listener is not visible. Taking lines empties the list, which
 * lets a test check one step at a time.
 */
#pragma once
// The instance context under test: map definitions of every kind the
// context tells apart (a plain instance, a guild hall, the infinite
// dungeon and its hub, a Tumblewick instance, an open map and an activity
// map), a fake world that answers for the character, the party, the
// guilds, the votes, the dialogs and the guild hall's content, and a
// recorder of the context's three listener lists.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsCliMsg.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace InsTest {

using InstanceClient::CContext;
using InstanceClient::DecorationCategory;
using InstanceClient::DecorationDef;
using InstanceClient::GuildHallRecord;
using InstanceClient::ICustomInstanceManager;
using InstanceClient::IInfiniteDungeonNotify;
using InstanceClient::IInstanceWorld;
using InstanceClient::InsPosition;
using InstanceClient::InstanceBreakdown;
using InstanceClient::InstanceEventScore;
using InstanceClient::InstanceJoinable;
using InstanceClient::ITumblewickNotify;
using InstanceClient::MapLocation;
using InstanceClient::OwnerRecord;
using InstanceClient::PartyInstance;
using IInstanceNotify = InstanceClient::IContextNotify;

// The ids SetUp gives the generated maps. MAP_DUNGEON_HUB is also the fake world's answer for the
// hub, so the two must stay the same id.
enum : uint32_t {
    MAP_INSTANCE = 20,
    MAP_GUILD_HALL = 21,
    MAP_DUNGEON = 22,
    MAP_TUMBLEWICK = 23,
    MAP_OPEN = 24,
    MAP_ACTIVITY = 25,
    MAP_DUNGEON_HUB = 26,
};

// Prints data1 alone, which is the only field G fills: G(8) reads "8". Guids that differ only in
// their other fields print alike.
inline std::string GuidText(const Guid& guid) { return std::to_string(guid.data1); }
inline Guid G(uint32_t n) {
    Guid guid = {};
    guid.data1 = n;
    return guid;
}
// The 16 bytes as they lie in memory, for messages that carry a guid unpacked.
inline std::string GuidBytes(const Guid& guid) { return std::string(reinterpret_cast<const char*>(&guid), 16); }
// The float's bit pattern, for messages that carry coordinates as dwords: 1.0f gives 0x3F800000. A
// cast to uint32_t would give 1 instead.
inline uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Questions are answered from the public fields, which a test may change between steps, or from
// fixed values. Calls that tell the world something only add a line and change no field, so a
// later answer does not follow from them.
class CFakeInstanceWorld final : public IInstanceWorld {
public:
    bool HasControlledCharacter() override { return character; }
    bool IsCharacterReady() override { return ready; }
    bool AnyCharacterFailsPlayerTest() override { return failsPlayer; }
    // Succeeds even when character is false; a test that needs the absence of a character must
    // rely on HasControlledCharacter.
    bool GetCharacterPosition(InsPosition* out) override {
        *out = characterAt;
        return true;
    }
    uint32_t GetCharacterLevel() override { return level; }
    bool IsMapGuildOwned() override { return guildOwned; }
    bool HasWorldView() override { return view; }
    // Both positions are filled in even when hasCamera is false, and the result does not depend on
    // view.
    bool GetCamera(InsPosition* position, InsPosition* target) override {
        *position = camera;
        *target = cameraTarget;
        return hasCamera;
    }
    uint32_t GetPartyGroupKind() override { return groupKind; }
    unsigned GetPartyInstanceCount() override { return static_cast<unsigned>(party.size()); }
    // An index past the count throws from at() instead of reading beyond the list.
    PartyInstance GetPartyInstance(unsigned index) override { return party.at(index); }
    // The same pair, 77 and 5, for every guid.
    bool GetInstanceRecord(const Guid& instance, uint16_t* a, uint8_t* b) override {
        (void)instance;
        *a = 77;
        *b = 5;
        return true;
    }
    unsigned GetPlayerGuildCount() override { return static_cast<unsigned>(playerGuilds.size()); }
    Guid GetPlayerGuild(unsigned index) override { return playerGuilds.at(index); }
    bool IsPortalGuild(const Guid& guid) override { return Known(portalGuilds, guid); }
    // The request is recorded but the guild does not become known: IsPortalGuild keeps answering
    // no until the test adds the guid to portalGuilds.
    uint32_t RequestPortalGuild(const Guid& guid) override {
        lines.push_back("request guild " + GuidText(guid));
        return 9;
    }
    bool HasGuild(const Guid& guid) override { return Known(guilds, guid); }
    void TrackGuild(const Guid& guid) override { lines.push_back("track " + GuidText(guid)); }
    void UntrackGuild(const Guid& guid) override { lines.push_back("untrack " + GuidText(guid)); }
    void OnGuildDecorationChanged(const Guid& guild, uint32_t key) override {
        lines.push_back("decoration " + GuidText(guild) + " " + std::to_string(key));
    }
    // Votes 0 to 99 exist: 99 is known, 100 is not.
    bool HasVote(uint32_t voteId) override { return voteId < 100; }
    // Only key 4 has a definition. The address of entryDef serves as an opaque handle, and
    // GetInstanceEntryValue gives 444 for that address alone.
    const void* FindInstanceEntryDef(uint32_t key) override { return key == 4 ? &entryDef : nullptr; }
    uint32_t GetInstanceEntryValue(const void* def) override { return def == &entryDef ? 444 : 0; }
    uint32_t GetInfiniteDungeonHubMap() override { return MAP_DUNGEON_HUB; }
    uint32_t GetInfiniteDungeonReference(bool* marked) override {
        *marked = false;
        return reference;
    }
    void OnDialog73(uint32_t value) override { lines.push_back("dialog 73 " + std::to_string(value)); }
    void OnDialog74() override { lines.push_back("dialog 74"); }
    void OnDialog49() override { lines.push_back("dialog 49"); }
    void OnDialogGuildHall(const GuildHallRecord* record) override {
        lines.push_back("dialog hall " + (record ? std::to_string(record->key) : std::string("none")));
    }
    unsigned GetDecorationCategoryCount() override { return static_cast<unsigned>(categories.size()); }
    const DecorationCategory* GetDecorationCategory(unsigned index) override { return &categories.at(index); }
    // An unknown tag gets an empty list from operator[] and so adds nothing. The pointers handed
    // out point into the vector held in tagged, so a test must not grow that vector while they are
    // in use.
    void GetTaggedLocations(uint32_t tag, TArray<const MapLocation*>* out) override {
        for (const MapLocation& location : tagged[tag])
            out->Add(&location);
    }
    const DecorationDef* FindDecoration(uint32_t key) override {
        auto it = decorations.find(key);
        return it == decorations.end() ? nullptr : &it->second;
    }
    const GuildHallRecord* FindGuildHallRecord(uint32_t key) override { return key == 3 ? &hallRecord : nullptr; }
    // Position and radius are ignored: every listed id counts as near, and GetPropsInRadius does
    // the same.
    void GetGadgetsInRadius(const InsPosition&, float, TArray<uint32_t>* out) override {
        for (uint32_t id : gadgetsNear)
            out->Add(id);
    }
    void GetPropsInRadius(const InsPosition&, float, TArray<uint32_t>* out) override {
        for (uint32_t id : propsNear)
            out->Add(id);
    }
    bool IsAccountFeature56() override { return feature56; }
    void SetWorldMapMarker(uint32_t markerId, bool on) override {
        lines.push_back("map marker " + std::to_string(markerId) + (on ? " on" : " off"));
    }

    // Hands over the lines and leaves the list empty, so the next call returns only what came
    // after this one.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    bool character = true, ready = true, failsPlayer = false, guildOwned = false;
    bool view = false, hasCamera = true;
    InsPosition characterAt, camera, cameraTarget{0, 1, 0, 0};
    uint32_t level = 80;
    uint32_t groupKind = 0;
    std::vector<PartyInstance> party;
    std::vector<Guid> playerGuilds, portalGuilds, guilds;
    uint32_t reference = 0;
    int entryDef = 0;
    GuildHallRecord hallRecord{3};
    std::vector<DecorationCategory> categories;
    std::map<uint32_t, std::vector<MapLocation>> tagged;
    std::map<uint32_t, DecorationDef> decorations;
    std::vector<uint32_t> gadgetsNear, propsNear;
    bool feature56 = false;
    std::vector<std::string> lines;

private:
    // Compares the whole guid, unlike GuidText, so two guids that print alike can still be told
    // apart here.
    static bool Known(const std::vector<Guid>& list, const Guid& guid) {
        for (const Guid& held : list)
            if (std::memcmp(&held, &guid, sizeof guid) == 0)
                return true;
        return false;
    }
};

// One object serves all three listener interfaces and writes to one list, so the order of calls
// across the three is kept.
class CInstanceRecorder final : public IInstanceNotify, public IInfiniteDungeonNotify, public ITumblewickNotify {
public:
    void OnBoundaryCleared() override { Line("flag7 off"); }
    void OnBoundaryReached() override { Line("flag7 on"); }
    // The lines name the flag, not the method: this one reads "flag4 on" and OnRemovalUpdate reads
    // "flag4 off".
    void OnRemovalNotice() override { Line("flag4 on"); }
    void OnRemovalState(bool canLeave) override { Line(std::string("can-leave ") + (canLeave ? "yes" : "no")); }
    void OnRemovalUpdate() override { Line("flag4 off"); }
    void OnInstanceInfo() override { Line("info"); }
    // A group with index 7 and two entries reads "joinable 7 entries 2".
    void OnJoinableReady(const InstanceJoinable& joinable) override {
        Line("joinable " + std::to_string(joinable.instanceEntryGroupIndex) + " entries " +
             std::to_string(joinable.entries.Count()));
    }
    void OnJoinableEnded(int groupIndex) override { Line("ended " + std::to_string(groupIndex)); }
    void OnInstanceClosing() override { Line("682"); }
    void OnEntryVoteStarted(uint32_t voteId, const void*) override { Line("vote " + std::to_string(voteId)); }
    void OnFlag3Set() override { Line("flag3 on"); }
    void OnMessage684(uint8_t value) override { Line("684 " + std::to_string(value)); }
    void OnValueB(uint32_t value) override { Line("B " + std::to_string(value)); }
    void OnValueC(uint32_t value) override { Line("C " + std::to_string(value)); }
    void OnValueD(uint8_t value) override { Line("D " + std::to_string(value)); }
    // The line holds the record handed in as the previous one; the new record does not appear in
    // it.
    void OnOwnerRecordChanged(const OwnerRecord& previous) override {
        Line("owner was " + GuidText(previous.guid) + "/" + std::to_string(previous.value));
    }
    void OnValueE(uint32_t value) override { Line("E " + std::to_string(value)); }
    // Each score becomes one bracket of first, second and then its values, so first 7 and second 2
    // begin "[7,2". The totals follow the brackets, separated by spaces.
    void OnBreakdown(const InstanceBreakdown& breakdown) override {
        std::string text = "breakdown";
        for (const InstanceEventScore& score : breakdown.eventScores) {
            text += " [" + std::to_string(score.first) + "," + std::to_string(score.second);
            for (uint32_t value : score.values)
                text += "," + std::to_string(value);
            text += "]";
        }
        for (uint32_t total : breakdown.totals)
            text += " " + std::to_string(total);
        Line(text);
    }
    // The parameters come in the order a, c, b and the line keeps that order: a call with 1, 2, 3
    // reads "699 1 2 3".
    void OnMessage699(uint8_t a, uint32_t c, uint32_t b) override {
        Line("699 " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(b));
    }
    void OnValueA(uint8_t value) override { Line("A " + std::to_string(value)); }
    void OnMessage704() override { Line("704"); }
    void OnMessage702() override { Line("702"); }

    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;

private:
    void Line(const std::string& text) { lines.push_back(text); }
};

class InstanceTest : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        CMlPackWriter writer;
        CContentPackBuilder& pack = writer.Pack();
        // The type 4 maps are told apart by their flag bit, and the two type 5 maps, which have no
        // flags, by pvpType 14 or 0. The dungeon and its hub have identical rows; only the id,
        // matched against the world's hub answer, separates them.
        const struct {
            uint32_t id, type, flags, pvpType;
        } maps[] = {
            {MAP_INSTANCE, 4, 1u << 25, 14},    {MAP_GUILD_HALL, 4, 1u << 23, 14}, {MAP_DUNGEON, 4, 1u << 11, 14},
            {MAP_TUMBLEWICK, 4, 1u << 21, 14},  {MAP_OPEN, 5, 0, 14},              {MAP_ACTIVITY, 5, 0, 0},
            {MAP_DUNGEON_HUB, 4, 1u << 11, 14},
        };
        for (const auto& map : maps) {
            // AddMap returns where the definition lies in the pack, and the flags and pvp type are
            // written over it there. This has to happen before Load takes the writer.
            const uint32_t offset = writer.AddMap(map.id, 1, map.type);
            pack.SetU32(offset + MissionMap::MAP_DEF_FLAGS, map.flags);
            pack.SetU32(offset + MissionMap::MAP_DEF_PVP_TYPE, map.pvpType);
        }
        Load(writer);
        InstanceClient::InstanceClientSetWorld(&m_world);
        // The recorder converts to all three interfaces, so the cast picks the one to register;
        // TearDown repeats the same casts to remove the same pointers.
        Context()->AddListener(static_cast<IInstanceNotify*>(&m_recorder));
        Context()->AddListener(static_cast<IInfiniteDungeonNotify*>(&m_recorder));
        Context()->AddListener(static_cast<ITumblewickNotify*>(&m_recorder));
    }
    void TearDown() override {
        // The map is left while the world and the recorder are still attached, so calls made on
        // the way out find them alive. Both are members of the fixture and die with it, so the
        // context must let go of their addresses before TearDown ends.
        Context()->OnMapLeft();
        Context()->RemoveListener(static_cast<IInstanceNotify*>(&m_recorder));
        Context()->RemoveListener(static_cast<IInfiniteDungeonNotify*>(&m_recorder));
        Context()->RemoveListener(static_cast<ITumblewickNotify*>(&m_recorder));
        InstanceClient::InstanceClientSetWorld(nullptr);
        MapLayoutTest::TearDown();
    }
    static CContext* Context() { return InstanceClientContext(); }

    // Enters the map and has the server describe the instance.
    void EnterInstance(uint32_t mapId, const Guid& owner, uint8_t flags = 0) {
        // ASSERT_TRUE needs a void function and, on failure, returns only from this helper; the
        // calling test carries on with the failure recorded.
        EnterMap(mapId);
        ASSERT_TRUE(Feed(Info(flags, {}, owner)));
    }
    // Message 701: the flags, a count byte, two dwords per point, then the owner's 16 bytes. The
    // count is cut to a byte, so more than 255 points would no longer match it.
    static std::string Info(uint8_t flags, const std::vector<std::pair<uint32_t, uint32_t>>& points, const Guid& owner) {
        MsgPeerWriter writer(701);
        writer.Byte(flags).Byte(static_cast<uint8_t>(points.size()));
        for (const auto& [a, b] : points)
            writer.Dword(a).Dword(b);
        return writer.Raw(GuidBytes(owner));
    }
    // Message 678, where only the index, x, y, owner and name vary. The third coordinate is 0 and
    // the remaining values are constants a test can expect.
    static std::string Group(uint8_t index, float x, float y, const Guid& owner, const std::u16string& name) {
        return MsgPeerWriter(678)
            .Byte(index)
            .Dword(Bits(x))
            .Dword(Bits(y))
            .Dword(Bits(0))
            .Dword(0)
            .Raw(GuidBytes(owner))
            .Word(12)
            .Byte(3)
            .String(name)
            .String(u"the description");
    }
    // Message 677 for a single group index; the values after the name are the same in each
    // message, with G(8) as its guid.
    static std::string Entry(uint8_t index, uint16_t entry, const std::u16string& name) {
        return MsgPeerWriter(677).Byte(index).Byte(1).Word(entry).String(name).Packed(500).Byte(2).Raw(GuidBytes(G(8)));
    }
    static std::string Byte(uint16_t id, uint8_t value) { return MsgPeerWriter(id).Byte(value); }
    static std::string Packed(uint16_t id, uint32_t value) { return MsgPeerWriter(id).Packed(value); }
    // The fake world knows the vote for ids below 100 and a definition for entry 4 only, so
    // Vote(7, 4) names two things it can answer for.
    static std::string Vote(uint32_t id, uint32_t entry) { return MsgPeerWriter(703).Packed(id).Packed(entry).Packed(1); }
    static std::string Empty(uint16_t id) { return MsgPeerWriter(id); }
    // Takes the whole log, found or not: a second call sees only lines written since, so two texts
    // from the same step cannot be checked by two calls.
    bool Logged(const std::string& text) {
        bool found = false;
        for (const std::string& line : m_log.Take())
            found |= line.find(text) != std::string::npos;
        return found;
    }

    CFakeInstanceWorld m_world;
    CInstanceRecorder m_recorder;
};

}  // namespace InsTest
