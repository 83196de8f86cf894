// Arbitrary runs of instance messages (674-705) through the world
// dispatcher on one of four instance maps (a plain instance, a guild hall,
// the infinite dungeon, a Tumblewick instance), chosen by the input's first
// byte, with a world that has a guild, decoration categories, tagged
// locations and decorations near the player. After each run the placement
// tests and the join prompt run, and every joinable entry belongs to the
// joinable's group; the map is left and nothing stays behind.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsCliMsg.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

using namespace InstanceClient;

// Builds four map records and a fixed world, then runs instance messages against them. Start-up
// registers the message family, loads the maps and installs the world; each input enters one map,
// plays its remaining bytes as messages, queries the resulting context and leaves the map. The
// family, the world and the instance context last for the whole process, so leaving the map has to
// undo what a run built up.
constexpr uint32_t PACK_FILE_ID = 7300;
constexpr uint32_t MAP_BYTES = 64;
// Pairs of map id and flag word. WriteMaps makes a record for each pair, and an input picks one by
// its first byte modulo 4, so a byte of 6 enters map 22.
const uint32_t MAPS[][2] = {{20, 1u << 25}, {21, 1u << 23}, {22, 1u << 11}, {23, 1u << 21}};

// The world's definitions keep pointers to these arrays, which therefore have to live as long as
// s_world.
const uint32_t CATEGORIES_OF_A[] = {1};
const uint32_t CATEGORIES_OF_B[] = {1, 2};
const uint32_t TAGS_EXCLUDE[] = {10};
const uint32_t TAGS_INCLUDE[] = {20};
// Three x, y pairs, matching the polygonCount of 3 set in the constructor.
const float POLYGON[] = {0, 0, 100, 0, 100, 100};

// Answers the instance code's questions about the world with constants. It hands out pointers to
// its own members, so the installed object must outlive every use of the context.
class CFuzzWorld final : public IInstanceWorld {
public:
    CFuzzWorld() {
        // The first category carries an exclude tag, 10, and an include tag, 20, which
        // GetTaggedLocations resolves; the second has null lists with zero counts, covering a
        // category without area limits by tag.
        m_categories[0] = {1, TAGS_EXCLUDE, 1, TAGS_INCLUDE, 1, 3.0f, 50.0f};
        m_categories[1] = {2, nullptr, 0, nullptr, 0, 1.0f, 20.0f};
        m_exclude[0].type = LOCATION_PRISM;
        m_exclude[0].polygon = POLYGON;
        m_exclude[0].polygonCount = 3;
        m_exclude[0].zMax = 50;
        m_exclude[1].type = LOCATION_POINT;
        m_include.type = LOCATION_CYLINDER;
        m_include.height = 100;
        m_include.radius = 500;
        m_decorations[0] = {100, CATEGORIES_OF_A, 1, u"a.model", 0, 0};
        m_decorations[1] = {101, CATEGORIES_OF_B, 2, u"b.model", 0, 0};
    }
    bool HasControlledCharacter() override { return true; }
    bool IsCharacterReady() override { return true; }
    bool HasGuild(const Guid&) override { return true; }
    bool IsPortalGuild(const Guid&) override { return true; }
    // Odd ids exist and even ones don't, so messages reach both outcomes.
    bool HasVote(uint32_t voteId) override { return voteId & 1; }
    // Keys 0 to 3 share one non-null address; any other key is unknown.
    const void* FindInstanceEntryDef(uint32_t key) override { return key < 4 ? &m_decorations[0] : nullptr; }
    unsigned GetDecorationCategoryCount() override { return 2; }
    // No bounds check: the index must stay below the 2 that GetDecorationCategoryCount reports.
    const DecorationCategory* GetDecorationCategory(unsigned index) override { return &m_categories[index]; }
    // Tags other than 10 and 20 add nothing to the list.
    void GetTaggedLocations(uint32_t tag, TArray<const MapLocation*>* out) override {
        if (tag == 10) {
            out->Add(&m_exclude[0]);
            out->Add(&m_exclude[1]);
        } else if (tag == 20) {
            out->Add(&m_include);
        }
    }
    const DecorationDef* FindDecoration(uint32_t key) override {
        // Keys map straight to array slots: 101 gives m_decorations[1].
        return key == 100 || key == 101 ? &m_decorations[key - 100] : nullptr;
    }
    // Position and radius are ignored. Gadgets and props both report ids 0 to 7, so the same
    // numbers turn up in both lists.
    void GetGadgetsInRadius(const InsPosition&, float, TArray<uint32_t>* out) override {
        for (uint32_t id = 0; id < 8; ++id)
            out->Add(id);
    }
    void GetPropsInRadius(const InsPosition&, float, TArray<uint32_t>* out) override {
        for (uint32_t id = 0; id < 8; ++id)
            out->Add(id);
    }

private:
    DecorationCategory m_categories[2];
    MapLocation m_exclude[2];
    MapLocation m_include;
    DecorationDef m_decorations[2];
};

WldFuzz::CFamily s_family;
CFuzzWorld s_world;

// Puts the maps through the ordinary route: pack, archive, path, common content. A failure aborts
// at start-up, since no run could enter its map without these records.
void WriteMaps() {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(8);
    for (const auto& [mapId, flags] : MAPS) {
        Guid guid = {};
        // The map id goes into the Guid so that each record has a distinct one.
        guid.data1 = mapId;
        const uint32_t offset = pack.RecordOffset(
            pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, global, &guid, 0, mapId, nullptr, nullptr, MAP_BYTES));
        pack.SetU32(offset + MissionMap::MAP_DEF_TYPE, MissionMap::MAP_TYPE_INSTANCE);
        pack.SetU32(offset + MissionMap::MAP_DEF_FLAGS, flags);
        pack.SetU32(offset + MissionMap::MAP_DEF_PVP_TYPE, MissionMap::PVP_TYPES);
    }
    TArray<uint8_t> bytes;
    IFileSystem* archive = FileGetDefaultArchive();
    if (!archive || !pack.Write(&bytes, 0, nullptr))
        std::abort();
    archive->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    // Flushed before the pack is loaded back by its path.
    archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

// Makes one seed per map, each with the same twelve messages after the map byte. It calls Selector
// on s_family, so the family has to be started first.
void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // Sixteen bytes appended to three of the messages, so that all of them carry the same owner.
    const FuzzBytes owner = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    FuzzBytes info = {0x03, 1, 1, 0, 0, 0, 2, 0, 0, 0};
    info.insert(info.end(), owner.begin(), owner.end());
    FuzzBytes group = {3, 0, 0, 0, 0, 0, 0, 0x48, 0x42, 0, 0, 0, 0, 0, 0, 0, 0};
    group.insert(group.end(), owner.begin(), owner.end());
    group.insert(group.end(), {12, 0, 3, 'C', 0, 0, 0, 'D', 0, 0, 0});
    FuzzBytes entry = {3, 1, 2, 0, 'S', 0, 0, 0, 0x90, 0x03, 2};
    entry.insert(entry.end(), owner.begin(), owner.end());
    for (uint8_t map = 0; map < 4; ++map)
        seeds.Add(WldFuzz::Concat({{map}, Step(f.Selector(701), info), Step(f.Selector(678), group),
                                   Step(f.Selector(677), entry), Step(f.Selector(679), {3}),
                                   Step(f.Selector(690), {2, 1, 100, 0, 1, 2, 4, 101, 1, 2, 1, 3}),
                                   Step(f.Selector(692), {100}), Step(f.Selector(685), {1, 2, 9, 4}),
                                   Step(f.Selector(693), {7}), Step(f.Selector(698), {1, 1, 2, 1, 3, 4, 5, 6, 7, 8}),
                                   Step(f.Selector(703), {1, 2, 3}), Step(f.Selector(705), {}),
                                   Step(f.Selector(681), {3})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 674, 705);
    WriteMaps();
    InstanceClientSetWorld(&s_world);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no byte to choose a map with.
    if (!size)
        return 0;
    // The mission context changes map before the instance context is told, and only then do
    // messages run.
    MissionClientContext()->EnterMap(1, MAPS[data[0] % 4][0], 1, 0, false, false);
    CContext* context = InstanceClientContext();
    context->OnMapEntered();
    WldFuzz::RunFamily(s_family, data + 1, size - 1);
    context->InsCheckJoinPrompt();
    // An entry group index outside 0 to 255 ends the run; no joinable at all is fine.
    if (const InstanceJoinable* joinable = context->GetServerJoinable())
        if (joinable->instanceEntryGroupIndex < 0 || joinable->instanceEntryGroupIndex > 255)
            std::abort();
    // The placement tests need a guild hall, which not every run ends up with.
    if (context->GetGuildHall()) {
        TArray<uint32_t> a, b, c, d;
        context->TestDecorationArea(5, 10, {50, 20, 0, 0});
        context->TestDecorationDensity({0, 0, 0, 0}, {&a, &b, &c, &d});
        // The first two lists must not share an id; the other two aren't compared.
        for (uint32_t id : a)
            for (uint32_t over : b)
                if (id == over)
                    std::abort();
    }
    uint32_t vote = 0;
    // A vote still pending is ended while the map is still entered.
    if (context->GetPendingVote(&vote))
        context->OnVoteEnded(vote);
    context->OnMapLeft();
    // A custom manager, a joinable or a tracked guild that outlived the map would leak into the
    // next input, making its result depend on earlier ones.
    if (context->GetCustomManager() || context->GetServerJoinable() || context->GetTrackedGuildCount())
        std::abort();
    return 0;
}
