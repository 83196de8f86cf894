// The panels' shared helpers that read content and the controlled
// character's progress: dye colours, map completion, the texts of area
// types, territories and worlds, and records named by configuration.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Poi/PoiCliContext.h"

namespace Ui {

namespace {

// The interface's base colour: the base red, green and blue of this dye
// colour record.
constexpr char COMMON_BASE_COLOR_GUID[] = "DC5AE3F8-0D44-4202-9751-2C55D97F9FEF";
// Byte offset inside the record where three consecutive colour bytes start.
constexpr uint32_t COMMON_BASE_COLOR_RGB = ContentSchema::DYE_BASE_RGB;

// World records are found by the world id; the name's text id follows the
// header.
constexpr uint32_t COMMON_CONTENT_TYPE_WORLD = 294;
constexpr uint32_t COMMON_WORLD_NAME_TEXT = ContentSchema::RECORD_HEADER_BYTES;
// Text for a world without a usable name; it takes the world id as its number.
constexpr uint32_t COMMON_WORLD_NUMBER_TEXT = 49780;
constexpr uint32_t COMMON_CONFIG_RECORD_TYPE = 22;

// The language files' names of the area types and territories.
constexpr uint32_t AREA_TYPE_TEXTS[UI_COMMON_AREA_TYPES] = {73000, 73001, 73002, 73003, 73004,
                                                            73005, 73006, 73007, 73008, 73009};
// Indexed by territory minus UI_COMMON_TERRITORY_FIRST. Raising the upper bound without adding a
// text here still compiles and leaves a zero text id at the end.
constexpr uint32_t TERRITORY_TEXTS[UI_COMMON_TERRITORIES - UI_COMMON_TERRITORY_FIRST] = {
    73010, 73011, 73012, 73013, 73014, 73015, 73016, 73017};
constexpr uint32_t TERRITORY_FALLBACK_TEXT = 73018;

// Turns the record pointer back into an arena offset, so that the field's four bytes are
// range-checked by the arena. Zero stands for a field outside it, so callers can't tell that from
// a stored zero.
uint32_t CommonRecordWord(const void* record, uint32_t offset) {
    const uint8_t* bytes = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    uint32_t value = 0;
    // Copied rather than read through a cast pointer, as nothing here guarantees that the field is
    // aligned.
    if (bytes)
        std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The layout map whose map definition is mapDef; null for none.
const void* CommonLayoutMapOf(CharClient::CContext* chars, const void* mapDef) {
    namespace ML = CharMapLayoutSchema;
    // A null definition has to stop here: in the loop it would equal any layout slot that resolves
    // to null and return an unrelated layout.
    if (!mapDef)
        return nullptr;
    const CharClient::CContentLookups& lookups = chars->GetLookups();
    unsigned cursor = 0;
    // The lookup advances the cursor itself. The walk is linear on each call, and the first layout
    // that matches wins.
    while (const void* layout = lookups.IterateLayoutMaps(&cursor))
        if (CharClient::ProgressContentSlot(layout, ML::MAP_DEF, ML::MAP_DEF_BYTES) == mapDef)
            return layout;
    return nullptr;
}

}  // namespace

// Shifts the common base colour by the dye's values for this material and packs the result as
// opaque 0xAARRGGBB. Shifted bytes blue 0x10, green 0x20, red 0x30 give 0xFF302010.
void UiCommonColorFromColorDef(uint32_t* out, const void* colorDef, uint32_t materialId, float scale) {
    ASSERTMSG(out, "out");
    ASSERTMSG(colorDef, "colorDef");
    if (!out)
        return;
    // Black remains the base when the content, the record or its colour bytes can't be had; the
    // shift is still applied to it.
    uint8_t base[3] = {0, 0, 0};
    Guid guid;
    const Content::CContext* content = ContentContext();
    if (content && GuidFromStr(COMMON_BASE_COLOR_GUID, &guid))
        if (const void* record = content->FindByGuid(guid))
            if (const uint8_t* rgb = ContentArenaRange(ContentArenaOffsetOf(record) + COMMON_BASE_COLOR_RGB, 3))
                std::memcpy(base, rgb, sizeof base);
    const CharColorShift s = DyeColorGetMaterialShift(colorDef, materialId);
    // The scale acts on saturation alone; the other four values pass through unchanged.
    const CompositeColor shift{s.brightness, s.contrast, s.hue, s.saturation * scale, s.lightness};
    uint8_t bgr[3];
    DyeColorApplyShift(bgr, base, shift);
    *out = 0xFF000000u | uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0];
}

// Clears the result first, so every early return or skipped count leaves zeros, then adds up the
// groups that could be counted.
void UiCommonGetMapCompletion(UiMapCompletion* completion, uint32_t mapId) {
    ASSERTMSG(completion, "completion");
    if (!completion)
        return;
    *completion = UiMapCompletion{};
    CharClient::CContext* chars = CharClientContext();
    CharClient::CCharacter* character = chars ? chars->GetControlledCharacter() : nullptr;
    // A character implies a context, so chars needs no further null check below.
    if (!character)
        return;
    const Content::CContext* content = ContentContext();
    const void* mapDef = content ? content->GetMapDef(mapId) : nullptr;
    // Without a map definition this is null too, which skips both the tasks and the challenges.
    const void* layout = CommonLayoutMapOf(chars, mapDef);
    CharClient::CPlayer* player = character->GetPlayer();
    UiMapCompletion& c = *completion;
    // Tasks and challenges are counted per layout map and need the player; the points of interest
    // below go by map definition and don't.
    if (player && layout)
        player->GetTaskMgr().CountTasks(layout, &c.tasksDone, &c.tasksTotal);
    // Without a map definition the counts would take in every map.
    if (PointOfInterestClient::CContext* pois = mapDef ? PoiClientContext() : nullptr) {
        pois->CountRevealed(0, mapDef, &c.poi0Done, &c.poi0Total);
        pois->CountRevealed(3, mapDef, &c.poi3Done, &c.poi3Total);
        pois->CountRevealed(1, mapDef, &c.poi1Done, &c.poi1Total);
    }
    if (player && layout)
        player->GetSkillMgr().CountChallenges(layout, &c.challengesDone, &c.challengesTotal);
    // Groups that were skipped add zero. With 2 of 5 in poi0, 3 of 4 tasks and nothing else, the
    // sums are 5 of 9.
    c.done = c.poi0Done + c.challengesDone + c.tasksDone + c.poi1Done + c.poi3Done;
    c.total = c.poi0Total + c.challengesTotal + c.tasksTotal + c.poi1Total + c.poi3Total;
}

TextCoded UiCommonAreaTypeText(uint32_t areaType) {
    // An unknown area type yields an empty text, whereas an unknown territory below gets a
    // fallback text.
    if (!DATA_CHECK_OK(areaType < UI_COMMON_AREA_TYPES, "area type %u has no name", areaType))
        return TextCoded{};
    return TextEncodeStr(AREA_TYPE_TEXTS[areaType]);
}

TextCoded UiCommonTerritoryText(uint32_t territory) {
    // The lower bound matters as much as the upper: below it the unsigned subtraction would wrap
    // and index far outside the table.
    if (!DATA_CHECK_OK(territory >= UI_COMMON_TERRITORY_FIRST && territory < UI_COMMON_TERRITORIES,
                       "Unsupported territory type. (%u)", territory))
        return TextEncodeStr(TERRITORY_FALLBACK_TEXT);
    return TextEncodeStr(TERRITORY_TEXTS[territory - UI_COMMON_TERRITORY_FIRST]);
}

TextCoded UiCommonWorldName(uint32_t worldId) {
    const Content::CContext* content = ContentContext();
    // World id 0 is never looked up and goes straight to the numbered text.
    const void* world = content && worldId ? content->FindByDataId(COMMON_CONTENT_TYPE_WORLD, worldId) : nullptr;
    // A missing record, an unreadable field and a stored text id of 0 all end in the numbered
    // text.
    if (const uint32_t name = world ? CommonRecordWord(world, COMMON_WORLD_NAME_TEXT) : 0)
        return TextEncodeStr(name);
    return TextEncodeStrWithParams(COMMON_WORLD_NUMBER_TEXT, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, worldId)});
}

const void* UiCommonResolveConfigRecord(uint32_t config) {
    bool isConfiguration = false;
    // The table returns either the wanted record itself or a configuration, and the flag tells
    // which. Only a configuration needs the second step, which takes the record out of its value.
    const void* record = CfgTableGetDef(config, COMMON_CONFIG_RECORD_TYPE, &isConfiguration);
    if (record && isConfiguration)
        record = ContentValueGetRecord(*CfgTableGetValue(config, COMMON_CONFIG_RECORD_TYPE), COMMON_CONFIG_RECORD_TYPE);
    return record;
}

}  // namespace Ui
