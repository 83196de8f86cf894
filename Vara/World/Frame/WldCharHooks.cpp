// The world contexts' answers to the character's quests, the markers and
// the floor changers.

#include "Vara/World/Frame/WldCharHooks.h"

#include <bit>
#include <cmath>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Floor/FloorChanger.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "Vara/World/Quest/QstCliContext.h"

namespace {

namespace MD = MarkerDefSchema;
using CharClient::ProgressContentSlot;
using CharClient::ProgressContentU32;

// ---- The quests ----

bool InstanceGoal(CharClient::QuestGoalPair* out) {
    // Without a quest context or a current quest, out is left as it came.
    const QuestClient::CContext* quests = QuestClientContext();
    if (!quests || !quests->GetCurrent().quest)
        return false;
    *out = CharClient::QuestGoalPair{quests->GetCurrent().quest, quests->GetCurrent().step};
    return true;
}

const void* ConfiguredStoryline() {
    const QuestClient::CContext* quests = QuestClientContext();
    return quests ? quests->GetDefaultStoryline() : nullptr;
}

void SetCurrentQuest(uint32_t questId, uint8_t step) {
    // Without a quest context the request is dropped.
    if (QuestClient::CContext* quests = QuestClientContext())
        quests->SetCurrent(questId, step);
}

// ---- The marker definitions ----

struct KnownDef {
    // The record's address is the key, so one record gives the same definition however it was
    // found.
    const void* record;
    MarkerClient::MarkerDef* def;
};
// Owns the definitions. Pointers to them are handed out, so entries are not removed before the
// shutdown.
TArray<KnownDef> s_defs{16};

const char16_t* TextOf(const void* record, uint32_t offset) {
    // Offsets of MarkerDefSchema count from the end of the common header, hence the sum; a slot of
    // 0 means no text.
    const uint32_t slot = ProgressContentU32(record, ContentSchema::RECORD_HEADER_BYTES + offset);
    return slot ? ContentArenaText(slot) : nullptr;
}

// A null record gives null, so callers can pass on a failed lookup unchecked. A record seen before
// is answered from s_defs; a new one is read in full and then added.
const MarkerClient::MarkerDef* DefOfRecord(const void* record) {
    if (!record)
        return nullptr;
    for (const KnownDef& known : s_defs)
        if (known.record == record)
            return known.def;
    auto* def = MemNew<MarkerClient::MarkerDef>(WldMemCategory());
    // The id lies in the common header itself, so no header size is added here.
    def->id = ProgressContentU32(record, ContentSchema::RECORD_UID);
    def->effectDef = ProgressContentSlot(record, ContentSchema::RECORD_HEADER_BYTES + MD::EFFECT,
                                         ContentSchema::RECORD_HEADER_BYTES);
    def->fileBang = TextOf(record, MD::BANG);
    def->iconFile = TextOf(record, MD::ICON);
    def->flags = ProgressContentU32(record, ContentSchema::RECORD_HEADER_BYTES + MD::FLAGS);
    if (const void* filter = ProgressContentSlot(record, ContentSchema::RECORD_HEADER_BYTES + MD::FILTER)) {
        // Tells a filter whose word is 0 from no filter at all.
        def->hasFilterWord = true;
        def->filterWord = ProgressContentU32(filter, 0);
    }
    def->nameTextId = ProgressContentU32(record, ContentSchema::RECORD_HEADER_BYTES + MD::NAME_TEXT);
    def->notify = ProgressContentU32(record, ContentSchema::RECORD_HEADER_BYTES + MD::NOTIFY) != 0;
    const auto u32 = [record](uint32_t offset) {
        return ProgressContentU32(record, ContentSchema::RECORD_HEADER_BYTES + offset);
    };
    // Reads a float kept as its bits in a 32-bit word: 0x42000000 gives 32.0. Zero, negative,
    // non-finite values and those from a million up yield the fallback instead, so an icon without
    // a usable size is drawn from 32 by 32.
    const auto f32 = [&u32](uint32_t offset, float otherwise) {
        const float value = std::bit_cast<float>(u32(offset));
        return std::isfinite(value) && value > 0.0f && value < 1e6f ? value : otherwise;
    };
    def->iconFileId = u32(MD::ICON_FILE_ID);
    def->altIconFileId = u32(MD::ALT_ICON_FILE_ID);
    def->iconWidth = f32(MD::ICON_WIDTH, 32.0f);
    def->iconHeight = f32(MD::ICON_HEIGHT, 32.0f);
    def->minLevel = u32(MD::MIN_LEVEL);
    def->filterType = u32(MD::FILTER_TYPE);
    // Here the fallback is 0, so a missing radius and an unusable one read the same.
    def->radius = f32(MD::RADIUS, 0.0f);
    s_defs.Add(KnownDef{record, def});
    return def;
}

}  // namespace

// Id 0 counts as no definition and is not looked up.
const MarkerClient::MarkerDef* WldMarkerDefOfContent(uint32_t defId) {
    const Content::CContext* content = ContentContext();
    return content && defId ? DefOfRecord(content->GetMarkerDef(defId)) : nullptr;
}

const MarkerClient::MarkerDef* WldMarkerDefOfConfig(uint32_t configId) {
    if (!ContentContext() || !CfgTableHasValue(configId))
        return nullptr;
    bool isConfiguration = false;
    // The id may lead to a configuration record rather than to a marker definition. The two must
    // not be confused, since DefOfRecord reads fixed marker offsets; the configuration is
    // therefore exchanged for the definition it stands for. Ids that lead to the same record share
    // one definition.
    const void* record = CfgTableGetDef(configId, Content::CONTENT_TYPE_MARKER, &isConfiguration);
    if (record && isConfiguration)
        record = ContentValueGetRecord(*CfgTableGetValue(configId, Content::CONTENT_TYPE_MARKER),
                                       Content::CONTENT_TYPE_MARKER);
    return DefOfRecord(record);
}

// Has to run before a map's floor changers are loaded, because their markers ask for definitions
// only while they are being placed.
void WldCharHooksStartup() {
    CharClient::CharCliSetQuestInstanceGoal(&InstanceGoal);
    CharClient::CharCliSetQuestConfiguredStoryline(&ConfiguredStoryline);
    CharClient::CharCliSetQuestContextOperation(&SetCurrentQuest);
    MkrCliSetDefFinder(&WldMarkerDefOfContent);
    FloorChanger::SetDefFinder(&WldMarkerDefOfConfig);
}

// The hooks are taken back first, so no lookup through them can reach a definition being deleted.
// Markers keep plain pointers to the definitions and must not use them after this.
void WldCharHooksShutdown() {
    CharClient::CharCliSetQuestInstanceGoal(nullptr);
    CharClient::CharCliSetQuestConfiguredStoryline(nullptr);
    CharClient::CharCliSetQuestContextOperation(nullptr);
    MkrCliSetDefFinder(nullptr);
    FloorChanger::SetDefFinder(nullptr);
    for (const KnownDef& known : s_defs)
        MemDelete(known.def);
    // Emptied so that a later lookup reads the record anew instead of finding a deleted
    // definition.
    s_defs.Free();
}
