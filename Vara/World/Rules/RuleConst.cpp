// The shared game rules over the content, the current map and the account.

#include "Vara/World/Rules/RuleConst.h"

#include <cstddef>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Mission/MsCliMap.h"

// Answers rule questions from the content, the current map and the account. The magic-find lookup
// runs in two steps: RuleGetAccountMagicFindTier finds and checks the threshold table, then
// RuleMagicFindTierOf searches it, and a table that fails a check goes on as an empty one. The one
// thing kept between calls is the installed instance-scale query.
const Guid RULE_MAGIC_FIND_TABLE_GUID = {0x6A3F1C52, 0x9B2E, 0x4D71, {0x8C, 0x05, 0x3E, 0x6B, 0xD4, 0x17, 0xA2, 0x90}};

namespace {

constexpr uint32_t MODE_LEVEL = 80;
constexpr uint32_t MODE_ITEM_VALUE = 5;
constexpr uint32_t DEFAULT_ITEM_VALUE = 8;
constexpr uint32_t ACCOUNT_FLAG_TRAITS_LOCKED = 47;
constexpr uint32_t MAP_FLAG_EVENT_THIRDS = 1u << 11;
constexpr uint32_t EVENT_SCALE_MAX = 6;

RuleInstanceScaleQuery s_instanceScale = nullptr;

// Lets callers pass null for outputs they do not want, and hands the value back so it can be
// returned in the same step.
uint32_t Store(uint32_t* out, uint32_t value) {
    if (out)
        *out = value;
    return value;
}

}  // namespace

uint32_t RuleMagicFindTierOf(const uint32_t* thresholds, uint32_t count, uint32_t points, uint32_t* tier,
                             uint32_t* progress, uint32_t* span) {
    if (!DATA_CHECK_OK(count && thresholds, "maxTier")) {
        Store(tier, 0);
        Store(progress, 0);
        return Store(span, 0);
    }
    // The smallest t with points < thresholds[t] (count when none) lies in
    // [lo, hi] throughout.
    uint32_t lo = 0;
    // With thresholds 10, 20, 30 and 25 points, mid is 1 and lo becomes 2, which ends the loop. As
    // 25 is below 30 the tier is 2, the progress 5 and the span 10. With 30 points the tier is 3,
    // and progress and span are 0.
    uint32_t hi = count;
    while (hi - lo >= 2) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (points < thresholds[mid])
            hi = mid;
        else
            lo = mid + 1;
    }
    // The loop can end with lo equal to count, so lo is checked before it is used as an index.
    const uint32_t t = lo < count && points < thresholds[lo] ? lo : hi;
    const uint32_t previous = t ? thresholds[t - 1] : 0;
    Store(tier, t);
    Store(progress, points - previous);
    return Store(span, t == count ? 0 : thresholds[t] - previous);
}

uint32_t RuleGetAccountMagicFindTier(uint32_t points, uint32_t* tier, uint32_t* progress, uint32_t* span) {
    const Content::CContext* content = ContentContext();
    const void* tableDef = content ? content->FindByGuid(RULE_MAGIC_FIND_TABLE_GUID) : nullptr;
    const uint8_t* cell =
        tableDef ? ContentArenaRange(ContentArenaOffsetOf(tableDef) + ContentSchema::CONFIG_RECORD_VALUE,
                                     ContentSchema::VALUE_CELL_BYTES)
                 : nullptr;
    const uint32_t* thresholds = nullptr;
    uint32_t count = 0;
    // The order matters: the kind is read from the cell once the cell is known to exist.
    if (DATA_CHECK_OK(cell, "tableDef") &&
        DATA_CHECK_OK(BytesLoadLe32(cell) == RULE_MAGIC_FIND_TABLE_KIND, "accountMagicFindTable")) {
        const uint8_t* payload = cell + offsetof(ContentValueCell, payload);
        count = BytesLoadLe32(payload + RULE_MAGIC_FIND_TABLE_COUNT);
        // The limit also keeps count * 4 within 32 bits: at most 0x40000 bytes.
        if (DATA_CHECK_OK(count <= RULE_MAGIC_FIND_TIERS_MAX, "maxTier: %u", count)) {
            const uint8_t* words = ContentArenaRange(BytesLoadLe32(payload + RULE_MAGIC_FIND_TABLE_SLOT), count * 4);
            thresholds = reinterpret_cast<const uint32_t*>(words);
        }
    }
    return RuleMagicFindTierOf(thresholds, thresholds ? count : 0, points, tier, progress, span);
}

uint32_t RuleGetModeLevel() { return MissionIsCurrentMapNonDefaultMode() ? MODE_LEVEL : 0; }

uint32_t RuleGetModeItemValue() { return MissionIsCurrentMapNonDefaultMode() ? MODE_ITEM_VALUE : DEFAULT_ITEM_VALUE; }

bool RuleIsTraitAvailable(const TBitArray& unlocked, const void* traitDef) {
    ASSERTMSG(traitDef, "traitDef");
    if (!traitDef)
        return false;
    // An unlocked trait is available in every mode, whatever the account flag says.
    if (unlocked.Test(CharClient::ProgressContentU32(traitDef, ContentSchema::RECORD_DATA_ID)))
        return true;
    return MissionIsCurrentMapNonDefaultMode() && !CharWorld().AccountConfigFlag(ACCOUNT_FLAG_TRAITS_LOCKED);
}

void RuleSetInstanceScaleQuery(RuleInstanceScaleQuery query) { s_instanceScale = query; }

uint32_t RuleGetInstanceScale() { return s_instanceScale ? s_instanceScale() : 0; }

uint32_t RuleGetEventScale(uint32_t count, uint32_t mode) {
    if (mode != 0 && mode != 2)
        return 1;
    const void* mapDef = MissionCliGetMapDef();
    if (!DATA_CHECK_OK(mapDef, "mapDef"))
        return 1;
    // Both divisions round down. Seven participants give 7 / 2 + 1 = 4, or with the map flag 7 / 3
    // = 2 and so 2. The cap of 6 is reached at 10 participants, or at 30 with the flag.
    const uint32_t n = (MissionMapDefGetFlags(mapDef) & MAP_FLAG_EVENT_THIRDS) ? count / 3 : count;
    const uint32_t scale = n / 2 + 1;
    return scale < EVENT_SCALE_MAX ? scale : EVENT_SCALE_MAX;
}
