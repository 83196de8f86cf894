// The shared helpers that read content and the controlled character's
// progress: a map's completion counted on the map the id names, a dye
// colour over the interface's base colour, and world names.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace Ui {
namespace {

namespace ML = CharMapLayoutSchema;

// Fixture that writes a small content pack by hand and loads it once before each test body.
// Records are addressed by the offsets the pack builder returns, and records refer to each other
// through slots holding such offsets.
class UiCommonContent : public CharCliContentTest {
protected:
    static constexpr uint32_t WORLD = 7, WORLD_NAME = 12345;
    // Listed in the order the test unpacks a colour: bits 16 to 23, then 8 to 15, then 0 to 7.
    static constexpr uint8_t BASE[3] = {200, 100, 50};

    void SetUp() override {
        CharCliContentTest::SetUp();
        for (uint32_t type : {Content::CONTENT_TYPE_MAP, CharTaskSchema::CONTENT_TYPE_SUB_REGION,
                              ML::CONTENT_TYPE_CONTINENT, Content::CONTENT_TYPE_DYE_COLOR, 294u})
            pack().SetStandardTypeInfo(type);
        BuildMaps();
        Guid base;
        ASSERT_TRUE(GuidFromStr("DC5AE3F8-0D44-4202-9751-2C55D97F9FEF", &base));
        // The dye's shift below differs from this one only in its fourth byte, 64 against 128, so
        // any colour change the test sees comes from that byte.
        const uint8_t neutral[5] = {128, 128, 0, 128, 128};
        pack().AddDyeColor(0, &base, nullptr, BASE, neutral, 1);
        // Material 1 at half saturation; other materials have no shift.
        const uint8_t grey[3] = {0, 0, 0}, half[5] = {128, 128, 0, 64, 128};
        m_dyeEntry = pack().AddDyeColor(0, nullptr, nullptr, grey, half, 1, 40);
        // The record is its header plus four bytes, and those four hold the text id of the world's
        // name.
        const uint32_t world = m_content.Record(294, WORLD, ContentSchema::RECORD_HEADER_BYTES + 4);
        pack().SetU32(world + ContentSchema::RECORD_HEADER_BYTES, WORLD_NAME);
        // Loading comes last because the tests look records up in the loaded content, so
        // everything they need has to be in the pack by now.
        ASSERT_TRUE(LoadContent());
    }
    CContentPackBuilder& pack() { return m_content.pack; }
    // Writes one four-byte slot per target and returns the offset of the first. The four extra
    // bytes keep the block from being empty when there are no targets; three targets take 16
    // bytes.
    uint32_t List(const std::vector<uint32_t>& targets) {
        const uint32_t slots = pack().AddBytes(static_cast<uint32_t>(targets.size()) * 4 + 4);
        for (uint32_t i = 0; i < targets.size(); ++i)
            pack().SetLocalSlot(slots + 4 * i, targets[i]);
        return slots;
    }
    // A list in a record is two fields, a slot leading to the targets and their number; setting
    // both here keeps them in agreement.
    void SetList(uint32_t record, uint32_t slot, uint32_t count, const std::vector<uint32_t>& targets) {
        pack().SetLocalSlot(record + slot, List(targets));
        pack().SetU32(record + count, static_cast<uint32_t>(targets.size()));
    }
    // Makes the map's definition and a separate layout entry that points to it, and returns the
    // layout entry, which is what a region lists.
    uint32_t LayoutMap(uint32_t mapId, const std::vector<uint32_t>& tasks) {
        const uint32_t def = m_content.Record(Content::CONTENT_TYPE_MAP, mapId, ML::MAP_DEF_BYTES);
        pack().SetU32(def + ML::MAP_FLAGS, ML::MAP_FLAG_COUNTS_PROGRESS);
        const uint32_t map = pack().AddBytes(ML::LAYOUT_MAP_BYTES);
        pack().SetLocalSlot(map + ML::MAP_DEF, def);
        SetList(map, ML::MAP_TASKS, ML::MAP_TASK_COUNT, tasks);
        return map;
    }
    // Maps 501 (tasks 70, 71) and 502 (tasks 71, 72, 73) are laid out on
    // one continent; map 503 has a definition but no layout.
    void BuildMaps() {
        // Built from the leaves up, since a list can only be written once the offsets of its
        // targets are known: tasks, maps, region, floor, continent.
        uint32_t tasks[4];
        for (uint32_t i = 0; i < 4; ++i)
            tasks[i] = m_content.SubRegion(70 + i, 0);
        const uint32_t a = LayoutMap(501, {tasks[0], tasks[1]});
        const uint32_t b = LayoutMap(502, {tasks[1], tasks[2], tasks[3]});
        m_content.Record(Content::CONTENT_TYPE_MAP, 503, ML::MAP_DEF_BYTES);
        const uint32_t region = pack().AddBytes(ML::REGION_BYTES);
        SetList(region, ML::REGION_MAPS, ML::REGION_MAP_COUNT, {a, b});
        const uint32_t floor = pack().AddBytes(ML::FLOOR_BYTES);
        SetList(floor, ML::FLOOR_REGIONS, ML::FLOOR_REGION_COUNT, {region});
        const uint32_t continent = m_content.Record(ML::CONTENT_TYPE_CONTINENT, 1, ML::CONTINENT_BYTES);
        SetList(continent, ML::FLOORS, ML::FLOOR_COUNT, {floor});
    }
    // The result is filled with 0xCD first, so a field the helper leaves unwritten reads as a
    // large number and fails the checks for zero.
    static UiMapCompletion Completion(uint32_t mapId) {
        UiMapCompletion c;
        std::memset(&c, 0xCD, sizeof c);
        UiCommonGetMapCompletion(&c, mapId);
        return c;
    }
    // Null words become an empty string, because a std::u16string must not be built from a null
    // pointer.
    static std::u16string Words(TextCoded coded) { return coded.words ? coded.words : u""; }
    uint32_t m_dyeEntry = 0;
};

TEST_F(UiCommonContent, MapCompletionCountsTheNamedMapsTasksIntoTheirPairAndTheSums) {
    // Has to run before the player joins, as it checks the answer for a map with tasks but no
    // character.
    const UiMapCompletion none = Completion(501);
    EXPECT_EQ(none.total, 0u) << "no controlled character";
    EXPECT_EQ(none.tasksTotal, 0u);

    JoinLocalPlayer(1, 40);
    CharClient::CPlayer* player = Context()->GetControlledPlayer();
    ASSERT_NE(player, nullptr);
    // One bit per task id, 32 to a word: ids 64 to 95 sit in word 2, so 70 and 72 are bits 6 and
    // 8, giving 0x140.
    const uint32_t done[3] = {0, 0, (1u << (70 - 64)) | (1u << (72 - 64))};  // tasks 70 and 72
    player->GetTaskMgr().SetTaskState(0, 2, done, 3);

    // Map 501 has 70 done and 71 open; map 502 has only 72 done of its three. Map 999 has no
    // record at all and must answer zeros like 503.
    struct Case {
        uint32_t mapId, tasksDone, tasksTotal;
    } cases[] = {{501, 1, 2}, {502, 1, 3}, {503, 0, 0}, {999, 0, 0}};
    for (const Case& c : cases) {
        const UiMapCompletion got = Completion(c.mapId);
        EXPECT_EQ(got.tasksDone, c.tasksDone) << c.mapId;
        EXPECT_EQ(got.tasksTotal, c.tasksTotal) << c.mapId;
        EXPECT_EQ(got.challengesDone + got.challengesTotal, 0u) << c.mapId << ": no challenges laid out";
        EXPECT_EQ(got.poi0Total + got.poi1Total + got.poi3Total, 0u) << c.mapId << ": no points of interest";
        // With the other pairs at zero, the sums must equal the task pair.
        EXPECT_EQ(got.done, c.tasksDone) << c.mapId;
        EXPECT_EQ(got.total, c.tasksTotal) << c.mapId;
    }
}

TEST_F(UiCommonContent, ADyeColourShiftsTheBaseColourForItsMaterialByTheScale) {
    const void* dye = ContentContext()->FindByDataId(Content::CONTENT_TYPE_DYE_COLOR, 40);
    ASSERT_NE(dye, nullptr);
    // Splits the packed colour into three channels and checks on every call that the top byte is
    // fully opaque.
    auto channels = [&](uint32_t material, float scale) {
        uint32_t color = 0;
        UiCommonColorFromColorDef(&color, dye, material, scale);
        EXPECT_EQ(color >> 24, 255u) << "opaque";
        return std::array<int, 3>{int(color >> 16 & 0xFF), int(color >> 8 & 0xFF), int(color & 0xFF)};
    };
    // Allows a difference of one per channel for rounding.
    auto near = [](std::array<int, 3> got, std::array<int, 3> want, const char* what) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1) << what << ", channel " << i;
    };
    const std::array<int, 3> base{BASE[0], BASE[1], BASE[2]};
    near(channels(2, 1.0f), base, "a material without a shift keeps the base");
    near(channels(1, 2.0f), base, "half saturation scaled by two is the full colour");
    const std::array<int, 3> grey = channels(1, 0.0f);
    // Compared with its own first channel, so the test demands equal channels without fixing how
    // bright the grey is.
    near(grey, {grey[0], grey[0], grey[0]}, "no saturation is grey");
    const std::array<int, 3> half = channels(1, 1.0f);
    // Half saturation pulls the channels towards each other: the highest, 200, must fall by more
    // than 10 and the lowest, 50, must rise by more than 10.
    EXPECT_LT(half[0], base[0] - 10);
    EXPECT_GT(half[2], base[2] + 10);
    uint32_t viaDefault = 0, viaMaterial = 0;
    // The short form must match material 1 at scale 1, which does shift this dye; material 2 would
    // give the plain base colour.
    UiCommonColorFromColorDefDefault(&viaDefault, dye);
    UiCommonColorFromColorDef(&viaMaterial, dye, 1, 1.0f);
    EXPECT_EQ(viaDefault, viaMaterial);
}

TEST_F(UiCommonContent, AWorldIsNamedByItsRecordElseByItsNumber) {
    EXPECT_EQ(Words(UiCommonWorldName(WORLD)), Words(TextEncodeStr(WORLD_NAME)));
    // No record has id 8, so the name falls back to a general text that carries the id as its
    // number parameter.
    EXPECT_EQ(Words(UiCommonWorldName(8)),
              Words(TextEncodeStrWithParams(49780, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, 8)})));
    // Zero takes the same fallback and is not treated as a missing name.
    EXPECT_EQ(Words(UiCommonWorldName(0)),
              Words(TextEncodeStrWithParams(49780, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, 0)})));
}

}  // namespace
}  // namespace Ui
