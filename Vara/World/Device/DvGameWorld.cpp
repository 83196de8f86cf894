/*
 * Answers the device context's questions from the client contexts of the character, map, points of
 * interest and world-versus-world. Nothing is kept between calls: each answer looks its context up
 * again, because the character or a context may be gone by the next frame. Where one is missing,
 * the answer is a zero, a null or an empty text, which DvContext takes as nothing to show.
 * Completion counts and score tiers need more work and go through the helpers at the top.
 */
#include "Vara/World/Device/DvGameWorld.h"

#include <cmath>
#include <cstring>

#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Wvw/WvwCliContext.h"

namespace Device {

namespace {

// Null without a controlled character, so every caller has to test the result.
CharClient::CCoreStats* CoreStats() {
    CharClient::CCharacter* character = CharClientControlled();
    return character ? character->GetCoreStats() : nullptr;
}

// The point-of-interest types of value kinds 0, 3 and 4 (points of
// interest, vistas, waypoints).
constexpr uint32_t POI_TYPE_OF_VALUE[5] = {0, 0, 0, 3, 1};

const void* MapDefOfLayout(const void* layout) {
    namespace ML = CharMapLayoutSchema;
    return CharClient::ProgressContentSlot(layout, ML::MAP_DEF, ML::MAP_DEF_BYTES);
}

// Tasks (value kind 2) or skill challenges (1) of one layout map.
void CountOnLayout(CharClient::CPlayer* player, const void* layout, uint32_t value, uint32_t* done,
                   uint32_t* total) {
    // The managers write into locals whose counts are then added to the caller's, so that calls
    // for several layouts build up one sum.
    uint32_t d = 0, t = 0;
    if (value == 2)
        player->GetTaskMgr().CountTasks(layout, &d, &t);
    else
        player->GetSkillMgr().CountChallenges(layout, &d, &t);
    *done += d;
    *total += t;
}

// The bonus of a score tier: the first entry of its reward's bonus list,
// its value and its item's name. Another reward form, an empty list or an
// entry without an item leave no bonus.
void TierBonus(const void* tier, float* bonus, TextCoded* name) {
    namespace RS = CharClient::CharRewardSchema;
    // Follows tier, reward, bonus list, first entry and item. Each early return leaves the outputs
    // as they were, so the caller has to set them beforehand, as ScoreTier does.
    const void* reward = CharClient::ProgressContentSlot(tier, WvwSchema::TIER_REWARD, RS::REWARD_DEF_BYTES);
    if (!reward || CharClient::ProgressContentU32(reward, RS::REWARD_DEF_SUB_TYPE) != RS::REWARD_DEF_SUB_TYPE_BONUS_LIST)
        return;
    const void* list = CharClient::ProgressContentSlot(reward, RS::REWARD_DEF_SUB_OBJECT, RS::BONUS_LIST_BYTES);
    if (CharClient::ProgressContentCount(list, RS::BONUS_LIST_COUNT) == 0)
        return;
    const void* entry = CharClient::ProgressContentElement(list, RS::BONUS_LIST_ENTRIES, 0, RS::BONUS_ENTRY_BYTES);
    const void* item = CharClient::ProgressContentSlot(entry, RS::BONUS_ENTRY_RECORD, ContentSchema::ITEM_NAME_TEXT + 4);
    if (!item)
        return;
    // The field holds the bits of a float. Copying the bytes keeps them as they are, where a cast
    // would convert the number: 0x40200000 has to read as 2.5.
    const uint32_t bits = CharClient::ProgressContentU32(entry, RS::BONUS_ENTRY_VALUE);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // The line shows the value as an unsigned number.
    *bonus = std::isfinite(value) && value > 0.0f ? value : 0.0f;
    *name = ContentItemName(item, nullptr, nullptr, nullptr);
}

}  // namespace

TextCoded DvGameWorld::ProfessionName() {
    CharClient::CCoreStats* stats = CoreStats();
    if (!stats)
        return TextCoded();
    const uint32_t profession = stats->GetProfession();
    const uint32_t text = ConstCharProfessionText(profession, CharProfessionGetDef(profession));
    // An empty result makes QueueCharacterType fall back to the level alone.
    return text ? TextEncodeStr(text) : TextCoded();
}

TextCoded DvGameWorld::MapName() {
    const void* mapDef = MissionCliGetMapDef();
    MapLayoutClient::CContext* layout = MapLayoutClientContext();
    return mapDef && layout ? layout->GetMapName(mapDef) : TextCoded();
}

// Completion 0 counts the current map and 1 all maps. The outputs are zeroed first, so every early
// return reports 0 of 0.
void DvGameWorld::Completion(uint32_t completion, uint32_t value, uint32_t* done, uint32_t* total) {
    *done = *total = 0;
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = CharClientControlled();
    if (!character || value > 4 || completion > 1)
        return;
    const void* mapDef = completion == 0 ? MissionCliGetMapDef() : nullptr;
    // For CountRevealed a null map means all maps, so a missing current map has to stop here or
    // the world's counts would be given as the map's.
    if (completion == 0 && !mapDef)
        return;
    // These kinds come from the point-of-interest context: value 3 looks up type 3 and value 4
    // type 1. The table's entries 1 and 2 are never read, as those kinds are counted on the
    // layouts below.
    if (value == 0 || value == 3 || value == 4) {
        // Without a map the context counts every map's.
        if (PointOfInterestClient::CContext* pois = PoiClientContext())
            pois->CountRevealed(POI_TYPE_OF_VALUE[value], mapDef, done, total);
        return;
    }
    CharClient::CPlayer* player = character->GetPlayer();
    if (!player)
        return;
    const CharClient::CContentLookups& lookups = characters->GetLookups();
    // The cursor carries the walk from call to call until a null layout ends it. All layouts that
    // belong to the wanted map are added up, so a map may have more than one.
    unsigned cursor = 0;
    while (const void* layout = lookups.IterateLayoutMaps(&cursor))
        if (completion == 1 || MapDefOfLayout(layout) == mapDef)
            CountOnLayout(player, layout, value, done, total);
}

bool DvGameWorld::HasControlledCharacter() { return CharClientControlled() != nullptr; }

const char16_t* DvGameWorld::CharacterName() {
    CharClient::CCharacter* character = CharClientControlled();
    const char16_t* name = character ? character->GetName() : nullptr;
    return name ? name : u"";
}

uint32_t DvGameWorld::CharacterLevel() {
    CharClient::CCoreStats* stats = CoreStats();
    return stats ? stats->GetLevel() : 0;
}

uint32_t DvGameWorld::Attribute(unsigned index) {
    CharClient::CCoreStats* stats = CoreStats();
    // DvContext asks for indices 1 to 3; without a character each of them is 0.
    return stats ? stats->GetAttributeValue(index) : 0;
}

float DvGameWorld::Health() {
    CharClient::CCharacter* character = CharClientControlled();
    return character && character->GetHealth() ? character->GetHealth()->GetHealth() : 0.0f;
}

bool DvGameWorld::IsOnWvwMap() {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw && wvw->IsOnWvwMap();
}

uint32_t DvGameWorld::WvwCountdownMs() {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetCountdownB() : 0;
}

// The result serves as an identity: UpdateWvw compares it with the last one and never looks
// inside.
const void* DvGameWorld::LastCompletedTier() {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetLastCompletedTier() : nullptr;
}

// True means there is a tier, not that it has a bonus: a tier without one returns true with an
// empty name, and callers test the name separately. The outputs are reset first because TierBonus
// writes them only when it finds a bonus.
bool DvGameWorld::ScoreTier(uint32_t* start, uint32_t* end, float* bonus, TextCoded* name) {
    WvwClient::CContext* wvw = WvwClientContext();
    *bonus = 0.0f;
    *name = TextCoded();
    *start = *end = 0;
    const void* tier = wvw ? wvw->GetScoreTier(wvw->GetClientTeam(), start, end) : nullptr;
    if (!tier)
        return false;
    TierBonus(tier, bonus, name);
    return true;
}

uint32_t DvGameWorld::CharacterWvwTeam() {
    WvwClient::CContext* wvw = WvwClientContext();
    // 0 is not a team number, and GetOwnWvwTeam turns it into its value for no team.
    return wvw ? wvw->GetClientTeam() : 0;
}

uint32_t DvGameWorld::TeamScore(uint32_t team) {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetScore(team) : 0;
}

// A team whose world id is all zero bytes has no world, and UpdateWvw then makes no score text for
// it.
bool DvGameWorld::TeamHasWorld(uint32_t team) {
    WvwClient::CContext* wvw = WvwClientContext();
    if (!wvw)
        return false;
    const Guid world = wvw->GetTeamWorld(team);
    const Guid zero{};
    return std::memcmp(&world, &zero, sizeof world) != 0;
}

TextCoded DvGameWorld::TeamName(uint32_t team) {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetTeamName(team) : TextCoded();
}

}  // namespace Device
