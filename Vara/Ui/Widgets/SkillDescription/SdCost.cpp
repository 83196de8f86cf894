// The cost bar of a skill description.

#include "Vara/Ui/Widgets/SkillDescription/SdCost.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/SkillDescription/SdEval.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSkillTiming.h"

namespace Ui {

namespace {

// Shows what a skill costs as a row of entries, each an icon with a number or a time. The bar
// creates all entries once, hidden, with the entry code as child id. Set then reads the skill
// definition and the source, works out each amount, writes it into its entry and shows only the
// entries that apply. Measuring and arranging walk the same codes in ascending order and skip
// hidden entries, so showing or hiding one asks for a new layout. The recharge also depends on
// buff modifiers, which SdGetRechargeFactor combines into one multiplier.
constexpr uint32_t SD_COST_TEXT_NUMBER = 49780, SD_COST_TEXT_NEGATIVE = 49784;
constexpr int32_t SD_COST_FONT = 22;
constexpr uint32_t SD_COST_EVAL_RECHARGE = 90, SD_COST_EVAL_PROFESSION_RECHARGE = 88;
// The order kind a description's cast time is worked out for.
constexpr uint32_t SD_COST_CAST_ORDER_KIND = 19;
constexpr uint32_t SD_COST_SKILL_FLAG_NO_CAST = 0x80000, SD_COST_SKILL_FLAG_NO_PALETTE_MARK = 0x10000000;
constexpr uint32_t SD_COST_DESCRIPTION_FLAG_NO_RECHARGE = 0x8;
constexpr uint32_t SD_COST_PROFESSION_5 = 5, SD_COST_PROFESSION_9 = 9, SD_COST_PROFESSION_11 = 11;

// Icons given at creation (0: chosen with the value).
constexpr uint32_t SD_COST_ICONS[SD_COST_ENTRIES] = {0x30549, 0x30535, 0x30536, 0x8FFBD, 0, 0, 0x30538};
// The order the entries are made in.
constexpr uint32_t SD_COST_CREATE_ORDER[SD_COST_ENTRIES] = {2, 4, 5, 3, 6, 0, 1};

uint32_t SdCostRoundUp(double v) {
    constexpr double LIMIT = 4294967295.0;
    // NaN and anything not above 0 give 0, which the recharge entry takes as "hide". The upper
    // limit is applied before the cast, because converting a double beyond the 32-bit range is
    // undefined. For example, 12.1 gives 13.
    return std::isnan(v) || v <= 0 ? 0 : static_cast<uint32_t>(std::min(LIMIT, std::ceil(v)));
}

uint32_t SdCostEndurancePool(const CSdSource* source) {
    CharClient::CCharacter* character = source ? source->GetCharacter() : nullptr;
    const CharClient::CEndurance* endurance = character ? character->GetEndurance() : nullptr;
    // A missing source, character or endurance counts as an empty pool, and Set then hides the
    // endurance entry.
    return endurance ? endurance->GetMaximum() : 0;
}

bool SdCostHasMarkedPalette(const void* skill) {
    const void* palette = CharClient::SkillGetPalette(skill);
    if (!palette)
        return false;
    // The type is read from the raw palette record as a little-endian 32-bit number at the
    // schema's offset.
    const uint32_t type = BytesLoadLe32(static_cast<const uint8_t*>(palette) + ContentSchema::PALETTE_TYPE);
    for (uint32_t marked : {uint32_t(SKILL_PALETTE_UTILITY), uint32_t(SKILL_PALETTE_ELITE),
                            uint32_t(SKILL_PALETTE_HEAL)})
        if (type == marked)
            return true;
    return false;
}

}  // namespace

float SdGetRechargeFactor(uint32_t skillbarSlot, const void* skill, const CSdSource* source) {
    uint32_t count = 0;
    const float sum = SdSumBuffModifiers(SD_COST_EVAL_RECHARGE, skill, source, &count);
    // Each modifier is a percentage in which 100 means no change, and their differences from 100
    // add up instead of multiplying. With 80 and 90 the sum is 170 and the count 2: 2 * (170 / 200
    // - 1) + 1 = 0.7, a cut of 20 plus 10 percent. A count of 0 gives 1 and avoids the division by
    // zero.
    float factor = count ? count * (sum / (count * 100.0f) - 1.0f) + 1.0f : 1.0f;
    // Written as a negated test so that NaN becomes 0 along with negative results.
    if (!(factor > 0))
        factor = 0;
    // For slots 12 to 16 a second sum acts as a speed, so it divides: a sum of 25 gives factor /
    // 1.25, which turns 1 into 0.8.
    if (skillbarSlot >= 12 && skillbarSlot <= 16) {
        const float profession = SdSumBuffModifiers(SD_COST_EVAL_PROFESSION_RECHARGE, nullptr, source, nullptr);
        // Buffs can bring the sum to -100 or below, where no quotient is
        // defined: the skill then shows no recharge.
        factor = profession > -100 ? factor / (profession / 100.0f + 1.0f) : 0.0f;
    }
    return factor;
}

// ---- an entry ----

void SdCostEntry::OnCreate(void* createParam) {
    (void)createParam;
    // Mouse input is off for the entry, its icon and its text, and SdCost::OnCreate does the same
    // for the bar, so the whole row is display only.
    FrameSetMouseInput(m_frameId, 0);
    if (CtlInstanceCreateChild<SimpleImage>(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                            SD_COST_ENTRY_CHILD_ICON, nullptr))
        FrameSetMouseInput(FrameGetChild(m_frameId, SD_COST_ENTRY_CHILD_ICON), 0);
    const uint32_t text = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                      SD_COST_ENTRY_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetFont(text, SD_COST_FONT);
    FrameSetMouseInput(text, 0);
}

void SdCostEntry::SetIcon(uint32_t fileId) {
    const uint32_t frame = FrameGetChild(m_frameId, SD_COST_ENTRY_CHILD_ICON);
    if (auto* icon = frame ? static_cast<SimpleImage*>(FrameGetInstance(frame)) : nullptr) {
        const CtlArtName art = CtlArtFileName(fileId);
        // File id 0 clears the image by passing null; the size stays the same either way.
        icon->SetImageWhole(fileId ? art.chars : nullptr, Coord2f{SD_COST_ICON_SIZE, SD_COST_ICON_SIZE});
    }
}

void SdCostEntry::SetIconRotation(float radians) {
    const uint32_t frame = FrameGetChild(m_frameId, SD_COST_ENTRY_CHILD_ICON);
    if (auto* icon = frame ? static_cast<SimpleImage*>(FrameGetInstance(frame)) : nullptr)
        icon->SetRotation(radians);
}

void SdCostEntry::SetNumber(uint32_t n) {
    CtlTextSetCodedText(FrameGetChild(m_frameId, SD_COST_ENTRY_CHILD_TEXT),
                        TextEncodeStrWithParams(SD_COST_TEXT_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, n)}).words);
    // The number of digits changes the width, so the entry has to be measured again.
    FrameInvalidateMeasure(m_frameId);
}

void SdCostEntry::SetSignedNumber(int32_t n) {
    // The subtraction is done in unsigned arithmetic because negating the lowest int32_t would
    // overflow; here it gives 2147483648. The sign is carried by the choice of text, so -5 is
    // passed as 5.
    const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    CtlTextSetCodedText(FrameGetChild(m_frameId, SD_COST_ENTRY_CHILD_TEXT),
                        TextEncodeStrWithParams(n < 0 ? SD_COST_TEXT_NEGATIVE : SD_COST_TEXT_NUMBER,
                                                {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, magnitude)})
                            .words);
    FrameInvalidateMeasure(m_frameId);
}

void SdCostEntry::SetSeconds(float seconds) {
    CtlTextSetCodedText(FrameGetChild(m_frameId, SD_COST_ENTRY_CHILD_TEXT),
                        SdFormatQuarters(std::fabs(seconds)).words);
    FrameInvalidateMeasure(m_frameId);
}

void SdCostEntry::OnMeasure(FrameMeasureRecord* record) {
    const float icon = SD_COST_ICON_SIZE;
    // The icon and gap are taken off the width first, and the result is kept at 0 or above for
    // narrow parents. The height is bounded by a fixed 1000 and not by the record's limit.
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, SD_COST_ENTRY_CHILD_TEXT),
                                            Coord2f{std::max(0.0f, record->maxWidth - icon - SD_COST_ENTRY_GAP), 1000});
    *record->nativeSize = Coord2f{icon + SD_COST_ENTRY_GAP + text.x, std::max(icon, text.y)};
}

void SdCostEntry::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const float midY = (R.y0 + R.y1) / 2;
    FrameSetPosSize(FrameGetChild(m_frameId, SD_COST_ENTRY_CHILD_ICON),
                    Coord2f{R.x0, midY - SD_COST_ICON_SIZE / 2}, Coord2f{SD_COST_ICON_SIZE, SD_COST_ICON_SIZE});
    const uint32_t text = FrameGetChild(m_frameId, SD_COST_ENTRY_CHILD_TEXT);
    const float left = R.x0 + SD_COST_ICON_SIZE + SD_COST_ENTRY_GAP;
    const Coord2f n = FrameMeasureOrZero(text, Coord2f{std::max(0.0f, R.x1 - left), 1000});
    // The text frame takes all the width left, not just its measured width; only its height comes
    // from the measurement, so that it can be centred on the icon's middle line.
    FrameSetPosSize(text, Coord2f{left, midY - n.y / 2}, Coord2f{std::max(0.0f, R.x1 - left), n.y});
}

// ---- the bar ----

void SdCost::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    // The order of creation does not decide the position on screen, since the layout methods go by
    // code.
    for (uint32_t code : SD_COST_CREATE_ORDER) {
        SdCostEntry* entry = CtlInstanceCreateChild<SdCostEntry>(
            m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES, code, nullptr);
        if (!entry)
            continue;
        // Entries with icon 0 get theirs later; Set does this for the resource entry, whose icon
        // depends on the profession.
        if (SD_COST_ICONS[code])
            entry->SetIcon(SD_COST_ICONS[code]);
        FrameShow(FrameGetChild(m_frameId, code), false);
    }
}

SdCostEntry* SdCost::Entry(uint32_t code) const {
    const uint32_t frame = FrameGetChild(m_frameId, code);
    // The cast relies on OnCreate having made an SdCostEntry under each code. The result is null
    // when that creation failed, so callers test it.
    return frame ? static_cast<SdCostEntry*>(FrameGetInstance(frame)) : nullptr;
}

void SdCost::ShowEntry(uint32_t code, bool shown) {
    const uint32_t frame = FrameGetChild(m_frameId, code);
    // Leaving early when the visibility already matches spares the bar a new layout; Set calls
    // this for nearly every entry on each update.
    if (!frame || FrameIsShown(frame) == shown)
        return;
    FrameShow(frame, shown);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

void SdCost::Set(const void* skillDef, CSdSource* source, uint32_t skillbarSlot) {
    ASSERTMSG(source, "data");
    if (skillDef == m_skillDef && source == m_source.Get())
        return;
    m_skillDef = skillDef;
    m_source = CSdSourceRef(source);
    using namespace CharClient;
    // Without an ability, which includes a null skill, the cast time, endurance, resource, palette
    // and recharge inputs below all come out as 0 or false, so their entries are hidden.
    const bool ability = skillDef && SkillHasAbility(skillDef);
    const uint32_t skillFlags = SkillGetFlags(skillDef);
    const uint32_t profession = source ? source->GetProfession() : 0;

    // The cast time its sequence gives (as the description reads it).
    float cast = 0;
    if (ability && !(skillFlags & SD_COST_SKILL_FLAG_NO_CAST) && source) {
        SkpSkillTiming timing;
        // Fills the timing from the source and the skill, so it must run before SkpGetCastTime
        // reads it.
        SdSetSkillTiming(source, &timing, skillDef);
        cast = SkpGetCastTime(SD_COST_CAST_ORDER_KIND, timing);
    }
    ShowEntry(SD_COST_CAST, cast > 0);
    if (cast > 0)
        if (SdCostEntry* entry = Entry(SD_COST_CAST))
            entry->SetSeconds(cast);

    // The profession costs have no fields in the content yet: those entries
    // stay hidden.

    const uint32_t percent = ability ? SkillGetEnduranceCost(skillDef) : 0;
    const uint32_t pool = SdCostEndurancePool(source);
    ShowEntry(SD_COST_ENDURANCE, percent > 0 && pool != 0);
    if (percent > 0 && pool != 0)
        if (SdCostEntry* entry = Entry(SD_COST_ENDURANCE))
            entry->SetNumber(SdCostRoundUp(static_cast<double>(pool) * percent / 100.0));

    ShowEntry(SD_COST_VALUE, false);

    const uint32_t resource = ability ? SkillGetResourceCost(skillDef) : 0;
    // Only professions 5 and 9 have an icon for this entry. The 0 given for the others also keeps
    // the entry hidden.
    const uint32_t resourceIcon = profession == SD_COST_PROFESSION_5   ? 0x30537
                                  : profession == SD_COST_PROFESSION_9 ? 0x30536
                                                                       : 0;
    const bool showResource = resource != 0 && profession != SD_COST_PROFESSION_11 && resourceIcon;
    if (showResource)
        if (SdCostEntry* entry = Entry(SD_COST_RESOURCE)) {
            // Set again on each update because a new source can bring another profession while the
            // entry itself stays the same.
            entry->SetIcon(resourceIcon);
            entry->SetNumber(resource);
        }
    ShowEntry(SD_COST_RESOURCE, showResource);

    ShowEntry(SD_COST_SIGNED, false);

    ShowEntry(SD_COST_PALETTE, ability && !(skillFlags & SD_COST_SKILL_FLAG_NO_PALETTE_MARK) &&
                                   SdCostHasMarkedPalette(skillDef));

    const uint8_t* description = skillDef ? SdSkillDescription(skillDef) : nullptr;
    // A skill without a description counts as having the flag clear, so its recharge is still
    // shown.
    const bool noRecharge = description && (BytesLoadLe32(description + ContentSchema::DESCRIPTION_FLAGS) &
                                            SD_COST_DESCRIPTION_FLAG_NO_RECHARGE);
    // The recharge is read as 32-bit milliseconds.
    const uint32_t ms = ability ? static_cast<uint32_t>(SkillGetRechargeMs(skillDef)) : 0;
    uint32_t value = 0;
    if (ms && !noRecharge)
        value = SdCostRoundUp(ms * static_cast<double>(SdGetRechargeFactor(skillbarSlot, skillDef, source)));
    if (value)
        if (SdCostEntry* entry = Entry(SD_COST_RECHARGE))
            entry->SetSeconds(value / 1000.0f);
    ShowEntry(SD_COST_RECHARGE, value != 0);
}

void SdCost::OnMeasure(FrameMeasureRecord* record) {
    Coord2f size{0, 0};
    uint32_t shown = 0;
    for (uint32_t code = 0; code < SD_COST_ENTRIES; ++code) {
        const uint32_t frame = FrameGetChild(m_frameId, code);
        if (!frame || !FrameIsShown(frame))
            continue;
        const Coord2f n = FrameMeasureOrZero(frame, Coord2f{record->maxWidth, record->maxHeight});
        // The gap is added before each shown entry but the first, so three shown entries have two
        // gaps.
        size.x += n.x + (shown++ ? SD_COST_GAP : 0);
        size.y = std::max(size.y, n.y);
    }
    *record->nativeSize = size;
}

void SdCost::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    float left = R.x0;
    for (uint32_t code = 0; code < SD_COST_ENTRIES; ++code) {
        const uint32_t frame = FrameGetChild(m_frameId, code);
        if (!frame || !FrameIsShown(frame))
            continue;
        // Each entry is offered only the width still free, never below 0, whereas OnMeasure offers
        // each one the full width.
        const Coord2f n = FrameMeasureOrZero(frame, Coord2f{std::max(0.0f, R.x1 - left), R.y1 - R.y0});
        // Centres the entry vertically: in a row from 0 to 30, an entry 20 high starts at (0 + 30
        // - 20) / 2 = 5.
        FrameSetPosSize(frame, Coord2f{left, (R.y0 + R.y1 - n.y) / 2}, n);
        left += n.x + SD_COST_GAP;
    }
}

void SdCostProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<SdCost>::Proc(hdr, in, out); }
void SdCostEntryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<SdCostEntry>::Proc(hdr, in, out); }

}  // namespace Ui
