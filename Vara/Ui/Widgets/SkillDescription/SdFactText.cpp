// Skill facts as lines of coded text.

#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharSkillScript.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Widgets/SkillDescription/SdEval.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliCommon.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

// Turns a fact entry from a skill's content into coded text, ready to show in a description.
// SdFactRead copies the entry into an SdFactView, and SdFactResolveScriptParams may then replace
// cells that refer to script parameters, which must happen before the typed cell readers see them.
// SdFactGetText joins the results of SdFactGetLabel and SdFactGetValue, both of which pick the
// meaning of each cell by the fact's data type. Content slots pass through ContentArenaRange
// before their records are read. The source supplies level, attributes and buff modifiers, and a
// null source is accepted and gives baseline figures.
constexpr uint32_t SD_TEXT_LITERAL = 49787;
// The text that stands for "nothing here". SdFactGetText compares against it to decide whether a
// label or a value is left out of the line.
constexpr uint32_t SD_TEXT_EMPTY = 49789;
constexpr uint32_t SD_TEXT_NUMBER = 49780;
constexpr uint32_t SD_TEXT_NEGATIVE = 49784;
constexpr uint32_t SD_TEXT_LABEL_VALUE = 47494;
constexpr uint32_t SD_TEXT_NO_NAME = 49800;
constexpr uint32_t SD_TEXT_ACTIVATION = 242609;
constexpr uint32_t SD_TEXT_AREA_TYPE = 141456, SD_TEXT_INTERACT_TYPE = 141457, SD_TEXT_ABILITY_VALUE = 224044;
constexpr uint32_t SD_TEXT_PLAIN_NUMBER = 48645;

// The buff categories whose durations the source's attributes lengthen.
constexpr uint32_t SD_BUFF_CATEGORY_FIRST = 0, SD_BUFF_CATEGORY_SECOND = 2;

// Parameter slots shared by the text ids below: K1 and K2 carry nested coded text and N1 carries a
// number, so a label always goes in K1 and its value in K2.
constexpr uint32_t SD_K1 = TEXT_PARAM_CODED_FIRST, SD_K2 = TEXT_PARAM_CODED_FIRST + 1, SD_N1 = TEXT_PARAM_NUMBER_FIRST;

// Content numbers past what a line can show read as its limits (a NaN as 0).
double SdClamp(double v) {
    constexpr double LIMIT = 4294967295.0;
    // The NaN test has to come first: fmin and fmax ignore a NaN operand, so a NaN would otherwise
    // come out as the upper limit. The limit is the largest uint32_t, which lets callers cast a
    // clamped, non-negative result to the 32-bit number parameter.
    return std::isnan(v) ? 0.0 : std::fmax(-LIMIT, std::fmin(LIMIT, v));
}
// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. Clamping first keeps the cast to an
// integer in range.
int64_t SdRoundAway(double v) { return static_cast<int64_t>(std::round(SdClamp(v))); }

// A text id from content: 0 when it names no text the strings can hold.
uint32_t SdContentTextId(uint32_t id) { return id < TEXT_MAX_TEXT_STRS ? id : 0; }

// Carries raw characters inside coded text, for strings that have no text id: the quarter signs,
// the error messages and the empty value.
TextCoded SdLiteral(const char16_t* text) {
    return TextEncodeStrWithParams(SD_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))});
}

// A signed number through the plain and the minus text ids.
TextCoded SdSigned(uint32_t positive, uint32_t negative, int64_t v) {
    // The minus sign belongs to the negative text id, so only the magnitude is passed: -5 becomes
    // the number 5 under that id. Negating in 64 bits also works for the lowest int32_t. The
    // magnitude must fit 32 bits, which callers ensure by clamping or by passing an int32_t.
    return v < 0 ? TextEncodeStrWithParams(negative, {TextParam::Number(SD_N1, static_cast<uint32_t>(-v))})
                 : TextEncodeStrWithParams(positive, {TextParam::Number(SD_N1, static_cast<uint32_t>(v))});
}

// Compares the coded words themselves, so two separately encoded texts match when their codes are
// equal.
bool SdSameText(TextCoded a, uint32_t textId) {
    const TextCoded b = TextEncodeStr(textId);
    return std::u16string_view(a.words) == std::u16string_view(b.words);
}

TextCoded SdAttributeName(int32_t attribute) {
    // The range test also catches the -1 that SdCellAttribute gives for a cell of another type,
    // which then shows the missing-name text.
    return TextEncodeStr(attribute >= 0 && attribute <= 10 ? ConstCharAttributeText(static_cast<uint32_t>(attribute))
                                                           : SD_TEXT_NO_NAME);
}


// The buff of a buff fact's cell: only a skill with a buff block counts.
const void* SdBuffOf(const SdFactCell& cell) {
    const void* skill = SdCellSkill(cell);
    return skill && BytesLoadLe32(static_cast<const uint8_t*>(skill) + ContentSchema::SKILL_BUFF) ? skill : nullptr;
}

// The seconds of a duration: 49204 around the quarter number, wrapped in
// 49808 unless it is exactly one second.
TextCoded SdDurationValue(uint64_t ms) {
    // For example, 1500 ms is 1.5 seconds, which SdFormatQuarters writes as 1½ before the two
    // wrappings.
    const TextCoded seconds =
        TextEncodeStrWithParams(49204, {TextParam::Coded(SD_K1, SdFormatQuarters(static_cast<float>(ms) / 1000.0f))});
    return ms == 1000 ? seconds : TextEncodeStrWithParams(49808, {TextParam::Coded(SD_K1, seconds)});
}

// Damage: k × coefficient × (power / defence) × base, at least 1, times the hits.
TextCoded SdDamageValue(const SdFactView& fact, CSdSource* source) {
    const int32_t base = SdCellInt(fact.cells[0]);
    const float coefficient = SdCellNumber(fact.cells[1]);
    const int32_t hits = SdCellInt(fact.cells[2]);
    // Without a source the level is 1 and the power 0, so the product is 0 and the result falls to
    // the minimum of 1 per hit. Levels above 100 use the defence of level 100.
    const uint32_t level = source ? std::min(source->GetLevel(), 100u) : 1;
    const double power = source ? source->GetAttribute(1) : 0;
    const double defence = static_cast<double>(ConstGetMonsterDefense(level)) + ConstGetMonsterAttribute(level);
    // The test on defence keeps the division away from zero.
    double damage = defence > 0 ? SdClamp(coefficient * (power / defence) * base) : 0;
    if (!(damage >= 1))
        damage = 1;
    // Each hit is rounded before the hits are multiplied in. With coefficient 1, a power to
    // defence ratio of 0.5 and base 801, one hit is 400.5, rounds to 401, and two hits give 802
    // rather than 801. A hit count below 1 counts as one hit.
    const double total = SdClamp(std::round(damage) * std::max(hits, 1));
    return TextEncodeStrWithParams(47760, {TextParam::Number(SD_N1, static_cast<uint32_t>(total))});
}

// Names the buff by the fact's own label, then by the buff skill's name, then by the missing-name
// text, and adds the duration in one of three forms depending on its length.
TextCoded SdBuffLabel(const SdFactView& fact, const CSdSource* source) {
    TextCoded name;
    if (SdContentTextId(fact.labelText))
        name = TextEncodeStr(fact.labelText);
    else if (const void* buff = SdBuffOf(fact.cells[1]))
        name = SdSkillName(buff);
    else
        name = TextEncodeStr(SD_TEXT_NO_NAME);
    // This is the duration after the source's lengthening, so the form chosen below can differ
    // between sources for the same fact.
    const float d = SdFactGetBuffDuration(fact, source);
    if (d <= 0)
        return TextEncodeStrWithParams(49627, {TextParam::Coded(SD_K1, name)});
    if (d < 60)
        return TextEncodeStrWithParams(49626, {TextParam::Coded(SD_K1, name), TextParam::Coded(SD_K2, SdFormatQuarters(d))});
    // From a minute upwards the time is shown in whole seconds rounded up, so 60.5 seconds is
    // formatted as 61.
    const uint32_t whole = static_cast<uint32_t>(SdClamp(std::ceil(d)));
    return TextEncodeStrWithParams(
        111558, {TextParam::Coded(SD_K1, name), TextParam::Coded(SD_K2, ConstTimeFormatDuration(whole, -1, true))});
}

// A buff fact's value: in brief its buff's description text; else a line
// for each statistic the buff's modifiers change, worked out for the
// source with the fact's stacks and duration; the description text when
// the buff changes none; else none.
TextCoded SdBuffValue(const SdFactView& fact, bool brief, CSdSource* source) {
    const void* buff = SdBuffOf(fact.cells[1]);
    const uint32_t text = buff ? SdSkillDescriptionText(buff) : 0;
    if (brief && text)
        return TextEncodeStr(text);
    // A brief request also gets here when the buff has no description text, so it can still show
    // modifier lines.
    if (buff) {
        const int32_t stacks = SdCellInt(fact.cells[0]);
        // A negative stack count is passed as 0, because the parameter is unsigned.
        const TextCoded lines = SdBuffModifierLines(buff, source, stacks > 0 ? static_cast<uint32_t>(stacks) : 0,
                                                    SdFactGetBuffDuration(fact, source));
        if (!lines.IsEmpty())
            return lines;
    }
    return text ? TextEncodeStr(text) : TextEncodeStr(SD_TEXT_EMPTY);
}

// A percentage of a base value: the percentage alone when the base is 0.
TextCoded SdPercentValue(float x, uint32_t base) {
    if (!base)
        return TextEncodeStrWithParams(556370, {TextParam::Coded(SD_K1, SdFormatQuarters(x))});
    const uint32_t n = static_cast<uint32_t>(SdClamp(std::round(static_cast<double>(base) * x * 0.01)));
    return TextEncodeStrWithParams(506519, {TextParam::Coded(SD_K1, SdFormatQuarters(x)), TextParam::Number(SD_N1, n)});
}

}  // namespace

bool SdFactRead(const uint8_t* entry, SdFactView* out) {
    using namespace ContentSchema;
    // A null entry leaves the output untouched. Any other entry resets it first, so nothing from
    // an earlier read survives.
    if (!entry)
        return false;
    *out = SdFactView{};
    out->dataType = BytesLoadLe32(entry + FACT_DATA_TYPE);
    out->labelText = BytesLoadLe32(entry + FACT_LABEL_TEXT);
    out->sortKey = static_cast<int32_t>(BytesLoadLe32(entry + FACT_SORT_KEY));
    out->flags = BytesLoadLe32(entry + FACT_FLAGS);
    // Each cell holds a type word followed by the low and then the high word of its 64-bit value.
    for (uint32_t i = 0; i < FACT_CELL_COUNT; ++i) {
        const uint8_t* cell = entry + FACT_CELLS + i * FACT_CELL_BYTES;
        out->cells[i].type = BytesLoadLe32(cell);
        out->cells[i].bits = BytesLoadLe32(cell + 4) | static_cast<uint64_t>(BytesLoadLe32(cell + 8)) << 32;
    }
    // A slot that names no record of the size its reader takes names none.
    if (const uint32_t slot = BytesLoadLe32(entry + FACT_SPECIES))
        out->species = ContentArenaRange(slot, CharClient::CharKennelSchema::SPECIES_BYTES);
    // The range must reach through the 4-byte field at POWER_SCALE. A slot that fails leaves the
    // gadget null, the same as no gadget.
    if (const uint32_t slot = BytesLoadLe32(entry + FACT_GADGET))
        out->gadget = ContentArenaRange(slot, CSdGadget::POWER_SCALE + 4);
    out->icon = ItemConstRecordText(entry, FACT_ICON_FILE);
    out->kindIcon = ItemConstRecordText(entry, FACT_KIND_ICON_FILE);
    return true;
}

// Species, gadget and both icons are compared by address, not by content, so equal icon names
// stored in two places count as different facts.
bool SdFactSame(const SdFactView& a, const SdFactView& b) {
    if (a.dataType != b.dataType || a.labelText != b.labelText || a.sortKey != b.sortKey || a.flags != b.flags ||
        a.species != b.species || a.gadget != b.gadget || a.icon != b.icon || a.kindIcon != b.kindIcon)
        return false;
    for (uint32_t i = 0; i < std::size(a.cells); ++i)
        if (a.cells[i].type != b.cells[i].type || a.cells[i].bits != b.cells[i].bits)
            return false;
    return true;
}

namespace {

// A skill's icon; empty for no skill or a skill without one.
std::u16string SdSkillIcon(const void* skill) {
    const char16_t* name = skill ? ItemConstRecordText(skill, ContentSchema::SKILL_ICON_FILE) : nullptr;
    return name ? std::u16string(name) : std::u16string();
}

// An empty name is what SdSkillIcon gives for a missing skill as well as for a skill without an
// icon, so both end at the default icon.
std::u16string SdOrDefaultIcon(std::u16string icon) {
    return icon.empty() ? std::u16string(CtlArtFileName(SD_FACT_DEFAULT_ICON).chars) : icon;
}

}  // namespace

std::u16string SdFactGetIcon(const SdFactView& fact) {
    // An own icon must be non-null and non-empty to win, since an empty name would leave the line
    // without an icon.
    if (fact.icon && *fact.icon)
        return fact.icon;
    // The cell holding the icon's skill depends on the data type. For the four types listed here
    // the kind's icon is not consulted: when their skill has no icon, the default icon is used
    // directly.
    switch (fact.dataType) {
    case 2:
        return SdOrDefaultIcon(SdSkillIcon(SdCellSkill(fact.cells[1])));
    // Type 17 keeps its buff in cell 1, which SdFactGetSecondIcon uses, and the skill for its main
    // icon in cell 2.
    case 17:
        return SdOrDefaultIcon(SdSkillIcon(SdCellSkill(fact.cells[2])));
    case 3:
    case 18:
        return SdOrDefaultIcon(SdSkillIcon(SdCellSkill(fact.cells[0])));
    default:
        return SdOrDefaultIcon(fact.kindIcon ? std::u16string(fact.kindIcon) : std::u16string());
    }
}

std::u16string SdFactGetSecondIcon(const SdFactView& fact) {
    // Cell 1 holds the buff for type 17 and the second skill for type 18, so one read serves both.
    if (fact.dataType == 17 || fact.dataType == 18)
        return SdOrDefaultIcon(SdSkillIcon(SdCellSkill(fact.cells[1])));
    return {};
}

uint32_t SdFactGetStackCount(const SdFactView& fact) {
    if (fact.dataType != 2 && fact.dataType != 17)
        return 0;
    // A missing, zero or negative stack cell counts as 1, which leaves 0 free to mean that the
    // fact is not a buff fact.
    return static_cast<uint32_t>(std::max(SdCellInt(fact.cells[0]), 1));
}

// Changes the view in place. Run it after SdFactRead and before the cell readers, because they go
// by the cell's type and a reference that is still unresolved reads as no value.
void SdFactResolveScriptParams(SdFactView* fact, const void* skillDef) {
    for (SdFactCell& cell : fact->cells) {
        if (cell.type != CONTENT_VALUE_SCRIPT_PARAM)
            continue;
        ContentValueCell reference = ContentValueInit(cell.type);
        BytesStoreLe32(reference.payload, static_cast<uint32_t>(cell.bits));
        BytesStoreLe32(reference.payload + 4, static_cast<uint32_t>(cell.bits >> 32));
        // Getting back the address of the local reference means that nothing answered it, so the
        // cell keeps its old type and bits.
        const ContentValueCell* value = SkillResolveScriptParam(&reference, skillDef);
        if (value == &reference)
            continue;
        // The type is replaced along with the bits, so the readers treat the cell as though the
        // content had stored the parameter's value there directly.
        cell.type = value->type;
        cell.bits = BytesLoadLe32(value->payload) | static_cast<uint64_t>(BytesLoadLe32(value->payload + 4)) << 32;
    }
}

int32_t SdCellInt(const SdFactCell& cell) {
    if (cell.type == SD_CELL_INTEGER)
        return static_cast<int32_t>(static_cast<uint32_t>(cell.bits));
    // The second integer of a pair is the high word: bits 0x0000000500000002 read as 5.
    if (cell.type == SD_CELL_INTEGER_PAIR)
        return static_cast<int32_t>(static_cast<uint32_t>(cell.bits >> 32));
    return 0;
}

float SdCellNumber(const SdFactCell& cell) {
    if (cell.type != SD_CELL_NUMBER)
        return 0;
    // The number is a float stored in the low 32 bits, copied bytewise to keep its bit pattern.
    // Infinities and NaNs read as 0, so the value formulas start from finite inputs.
    const uint32_t bits = static_cast<uint32_t>(cell.bits);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return std::isfinite(v) ? v : 0.0f;
}

uint64_t SdCellMs(const SdFactCell& cell) { return cell.type == SD_CELL_DURATION ? cell.bits : 0; }

int32_t SdCellAttribute(const SdFactCell& cell) {
    // The fallback is -1 because 0 is itself a valid index in SdAttributeName.
    return cell.type == SD_CELL_ATTRIBUTE ? static_cast<int32_t>(static_cast<uint32_t>(cell.bits)) : -1;
}

const void* SdCellSkill(const SdFactCell& cell) {
    if (cell.type != SD_CELL_SKILL || !cell.bits)
        return nullptr;
    // Asking for the whole record means that the field reads made later through this pointer stay
    // inside the content.
    return ContentArenaRange(static_cast<uint32_t>(cell.bits), ContentSchema::SKILL_RECORD_BYTES);
}

const uint8_t* SdSkillDescription(const void* skill) {
    if (!skill)
        return nullptr;
    const uint32_t slot = BytesLoadLe32(static_cast<const uint8_t*>(skill) + ContentSchema::SKILL_DESCRIPTION);
    return slot ? ContentArenaRange(slot, ContentSchema::DESCRIPTION_BYTES) : nullptr;
}

uint32_t SdSkillAreaType(const void* skill) {
    const uint32_t stored = skill ? BytesLoadLe32(static_cast<const uint8_t*>(skill) + ContentSchema::SKILL_AREA_TYPE) : 0;
    // The record stores the type plus one so that 0 can mean none: a stored 1 is type 0 and a
    // stored 3 is type 2.
    return stored ? stored - 1 : SD_NO_AREA_TYPE;
}

uint32_t SdSkillInteractType(const void* skill) {
    const uint32_t stored =
        skill ? BytesLoadLe32(static_cast<const uint8_t*>(skill) + ContentSchema::SKILL_INTERACT_TYPE) : 0;
    // Stored plus one, like the area type. The value for none, 7, is one past the last entry of
    // the table in SdInteractTypeName.
    return stored ? stored - 1 : SD_NO_INTERACT_TYPE;
}

float SdSkillAbilityLineValue(const void* skill) {
    const uint32_t slot = skill ? BytesLoadLe32(static_cast<const uint8_t*>(skill) + ContentSchema::SKILL_ABILITY) : 0;
    const uint8_t* ability = slot ? ContentArenaRange(slot, ContentSchema::ABILITY_BYTES) : nullptr;
    if (!ability)
        return 0;
    const float value = std::bit_cast<float>(BytesLoadLe32(ability + ContentSchema::ABILITY_LINE_VALUE));
    // Only a NaN is replaced here. An infinity passes through and is limited later by the clamp in
    // SdAbilityValueLineText.
    return std::isnan(value) ? 0 : value;
}

const uint8_t* SdSkillRelatedSkills(const void* skill) {
    if (!skill)
        return nullptr;
    const uint8_t* record = static_cast<const uint8_t*>(skill);
    uint32_t listSlot = 0;
    // A skill with a buff slot is treated as a buff only. If its block lies outside the content
    // the result is null, with no fallback to the ability's list.
    if (const uint32_t buff = BytesLoadLe32(record + ContentSchema::SKILL_BUFF)) {
        const uint8_t* block = ContentArenaRange(buff, CombatSchema::BUFF_BYTES);
        listSlot = block ? BytesLoadLe32(block + CombatSchema::BUFF_RELATED_SKILLS) : 0;
    } else if (const uint32_t slot = BytesLoadLe32(record + ContentSchema::SKILL_ABILITY)) {
        const uint8_t* ability = ContentArenaRange(slot, ContentSchema::ABILITY_BYTES);
        listSlot = ability ? BytesLoadLe32(ability + ContentSchema::ABILITY_RELATED_SKILLS) : 0;
    }
    return listSlot ? ContentArenaRange(listSlot, ContentSchema::RELATED_BYTES) : nullptr;
}

uint32_t SdRelatedSkillCount(const uint8_t* list) {
    if (!list)
        return 0;
    const uint32_t count = BytesLoadLe32(list + ContentSchema::RELATED_SKILL_COUNT);
    const uint32_t slot = BytesLoadLe32(list + ContentSchema::RELATED_SKILLS);
    // A count whose slots do not all lie in the content names nothing.
    constexpr uint32_t COUNT_MAX = 0x10000;
    // The cap is tested before the multiplication, which could otherwise wrap in 32 bits: a count
    // of 0x40000001 times 4 is 4, and such a small range could pass the check. A rejected list
    // counts as empty, not as an error.
    return count && count <= COUNT_MAX && slot && ContentArenaRange(slot, count * 4) ? count : 0;
}

const void* SdRelatedSkill(const uint8_t* list, uint32_t index) {
    // The count is 0 for a null list, so this test also covers null. It bounds the index below the
    // count cap too, which keeps the byte sizes below from wrapping.
    if (index >= SdRelatedSkillCount(list))
        return nullptr;
    const uint8_t* slots = ContentArenaRange(BytesLoadLe32(list + ContentSchema::RELATED_SKILLS), (index + 1) * 4);
    const uint32_t skill = slots ? BytesLoadLe32(slots + index * 4) : 0;
    // A zero slot inside a valid list gives null, so a caller looping up to the count still has to
    // test each skill.
    return skill ? ContentArenaRange(skill, ContentSchema::SKILL_RECORD_BYTES) : nullptr;
}

TextCoded SdSkillName(const void* skill) {
    const uint8_t* description = SdSkillDescription(skill);
    const uint32_t text =
        description ? SdContentTextId(BytesLoadLe32(description + ContentSchema::DESCRIPTION_NAME_TEXT)) : 0;
    // A null skill, a missing description block and a name id out of range all show the
    // missing-name text, so callers can pass the result of SdCellSkill without testing it.
    return TextEncodeStr(text ? text : SD_TEXT_NO_NAME);
}

uint32_t SdSkillDescriptionText(const void* skill) {
    const uint8_t* description = SdSkillDescription(skill);
    return description ? SdContentTextId(BytesLoadLe32(description + ContentSchema::DESCRIPTION_TEXT)) : 0;
}

TextCoded SdFormatQuarters(float value) {
    // The sign is dropped, so -1.5 reads as 1.5. A NaN fails both comparisons and becomes 0.
    if (!(value > 0))
        value = std::fabs(value) > 0 ? std::fabs(value) : 0.0f;
    // Counts quarters, rounded to the nearest: 2.6 is 10.4 quarters, so 10, which is shown as 2½.
    uint32_t q = static_cast<uint32_t>(std::lround(std::min(value, 1.0e9f) * 4.0));
    // A value too small to round to a quarter still shows ¼ and not nothing: 0.1 is 0.4 quarters
    // and would otherwise round to 0.
    if (value > 0 && q == 0)
        q = 1;
    // A zero whole part is not written, so 0.5 shows just ½. Zero itself gives the empty text, and
    // SdFactGetText then leaves the value out of the line.
    TextCoded text = q / 4 ? TextEncodeStrWithParams(SD_TEXT_NUMBER, {TextParam::Number(SD_N1, q / 4)}) : TextEncodeStr(SD_TEXT_EMPTY);
    static const char16_t* const QUARTERS[4] = {nullptr, u"\u00BC", u"\u00BD", u"\u00BE"};
    // The null at index 0 of the table is never reached, because whole numbers skip this step.
    if (q % 4)
        text = TextAppendCoded(text, SdLiteral(QUARTERS[q % 4]));
    return text;
}

float SdFactGetBuffDuration(const SdFactView& fact, const CSdSource* source) {
    // Type 17 has its icon skill in cell 2, which moves its duration to cell 3.
    const uint64_t ms = SdCellMs(fact.cells[fact.dataType == 17 ? 3 : 2]);
    // The source's attributes and buffs lengthen the buffs of the two
    // categories that have a duration attribute: 8 and its buffs' type 23
    // for category 0, 9 and type 24 for category 2.
    float factor = 1.0f;
    const void* buff = SdBuffOf(fact.cells[1]);
    CombatClient::BuffRecord record;
    // The duration stays as stored without a source, without a buff record or for any other
    // category. The order of the tests matters: the record is filled by the call before its
    // category is read.
    if (buff && source && CombatClient::CmbtSkillGetBuff(buff, &record) &&
        (record.category == SD_BUFF_CATEGORY_FIRST || record.category == SD_BUFF_CATEGORY_SECOND)) {
        const bool first = record.category == SD_BUFF_CATEGORY_FIRST;
        const uint32_t points = source->GetAttribute(first ? 8 : 9);
        const float percent = first ? CombatPointsToPercent62(points, source->GetLevel())
                                    : CombatPointsToPercent63(points, source->GetLevel());
        // Shortening past nothing leaves no time, never a negative one.
        factor = std::max(0.0f, 1.0f + percent * 0.01f +
                                    SdSumBuffModifiers(first ? 23 : 24, buff, source, nullptr) / 100.0f);
    }
    // The attribute's percentage and the buffs' sum are added to each other, not compounded: 20
    // and 10 give a factor of 1.3, so 10000 ms becomes 13 seconds.
    return static_cast<float>(ms) * factor / 1000.0f;
}

TextCoded SdFactGetLabel(const SdFactView& fact, const void* skillDef, CSdSource* source) {
    (void)skillDef;
    (void)source;
    // Prefers the fact's own label when its id is valid, then the type's fallback id. A fallback
    // of 0 means the type has none, and the error text is shown instead.
    const auto own = [&](uint32_t fallback) {
        const uint32_t text = SdContentTextId(fact.labelText) ? fact.labelText : fallback;
        return text ? TextEncodeStr(text) : SdLiteral(u"((ERROR: NO TEXT FOR THIS FACT!))");
    };
    switch (fact.dataType) {
    case 1:
        return TextEncodeStrWithParams(49625, {TextParam::Coded(SD_K1, SdAttributeName(SdCellAttribute(fact.cells[1])))});
    case 2:
    case 17:
        return SdBuffLabel(fact, source);
    case 3: {
        const void* buff = SdCellSkill(fact.cells[0]);
        // Here the label is a pattern that takes the skill's name, so without a label there is
        // nothing to put the name in and the label is empty rather than the error text.
        if (!SdContentTextId(fact.labelText))
            return TextEncodeStr(SD_TEXT_EMPTY);
        return TextEncodeStrWithParams(fact.labelText, {TextParam::Coded(SD_K1, SdSkillName(buff))});
    }
    case 11: {
        const TextCoded label = own(48366);
        const int32_t hits = SdCellInt(fact.cells[2]);
        // The hit count is added only when there is more than one. SdDamageValue reads the same
        // cell, so the count shown matches the total beside it.
        if (hits > 1)
            return TextEncodeStrWithParams(129853,
                                           {TextParam::Coded(SD_K1, label), TextParam::Number(SD_N1, static_cast<uint32_t>(hits))});
        return label;
    }
    case 15:
        return TextEncodeStrWithParams(570666, {TextParam::Coded(SD_K1, SdAttributeName(SdCellAttribute(fact.cells[0]))),
                                                TextParam::Coded(SD_K2, SdAttributeName(SdCellAttribute(fact.cells[1])))});
    case 18: {
        const void* first = SdCellSkill(fact.cells[0]);
        // The missing skill is tested before the missing label, so this error shows even when the
        // fact has no label text.
        if (!first)
            return SdLiteral(u"((ERROR: NO FIRST SKILL SPECIFIED FOR THIS FACT!))");
        if (!SdContentTextId(fact.labelText))
            return TextEncodeStr(SD_TEXT_EMPTY);
        return TextEncodeStrWithParams(fact.labelText, {TextParam::Coded(SD_K1, SdSkillName(first))});
    }
    default:
        return own(0);
    }
}

// The data type decides which cells are read and how. The brief flag matters only for the buff
// facts, types 2 and 17.
TextCoded SdFactGetValue(const SdFactView& fact, bool brief, const void* skillDef, CSdSource* source) {
    (void)skillDef;
    const SdFactCell* c = fact.cells;
    switch (fact.dataType) {
    case 0: {
        const int32_t attribute = SdCellAttribute(c[1]);
        // Attribute 0 is skipped along with the -1 of a mistyped cell, so both contribute nothing.
        const double value = source && attribute > 0 ? source->GetAttribute(static_cast<uint32_t>(attribute)) : 0;
        const double level = source ? source->GetLevel() : 1;
        // The attribute and level parts are rounded separately, then the flat amount is added and
        // the sum multiplied. Attribute 1000 times 0.5 is 500, level 80 to the power 1 times 2 is
        // 160, and with a flat 40 and a multiplier of 3 the value is 2100. A multiplier cell of
        // another type reads as 0 and makes the whole value 0.
        const double v = SdClamp((static_cast<double>(SdRoundAway(value * SdCellNumber(c[2]))) +
                                static_cast<double>(SdRoundAway(std::pow(level, SdCellNumber(c[3])) * SdCellNumber(c[4]))) +
                                SdCellInt(c[0])) *
                               SdCellInt(c[5]));
        return SdSigned(23938, 23937, static_cast<int64_t>(v));
    }
    case 1:
        return SdSigned(49628, 49624, SdCellInt(c[0]));
    case 2:
    case 17:
        return SdBuffValue(fact, brief, source);
    case 3:
        return SdLiteral(u"");
    case 4:
        // Fractions round up and negative numbers show as 0, so 2.1 gives 3.
        return TextEncodeStrWithParams(
            48645, {TextParam::Number(SD_N1, static_cast<uint32_t>(SdClamp(std::ceil(std::max(SdCellNumber(c[0]), 0.0f)))))});
    case 5: {
        const int32_t attribute = SdCellAttribute(c[1]);
        const double value = source && attribute > 0 ? source->GetAttribute(static_cast<uint32_t>(attribute)) : 0;
        // Unlike type 0, the attribute part is rounded down and the level has no share. Attribute
        // 1005 times 0.5 is 502.5, so 502; with a flat 10 and a multiplier of 2 the value is 1024.
        const double v = SdClamp((SdClamp(std::floor(value * SdCellNumber(c[2]))) + SdCellInt(c[0])) * SdCellInt(c[3]));
        return SdSigned(49415, 47840, static_cast<int64_t>(v));
    }
    case 6:
        return SdFormatQuarters(std::fabs(SdCellNumber(c[0])));
    case 7:
        return TextEncodeStrWithParams(556370, {TextParam::Coded(SD_K1, SdFormatQuarters(SdCellNumber(c[0])))});
    case 8:
    case 9:
    case 10:
        // The base values (level base, health, profession pool) are not
        // known to a plain or character source yet: the percentage alone.
        return SdPercentValue(SdCellNumber(c[0]), 0);
    case 11:
        return SdDamageValue(fact, source);
    case 12:
        return SdDurationValue(SdCellMs(c[0]));
    case 13: {
        // An area type without a name shows none.
        const TextCoded area = UiCommonAreaTypeText(static_cast<uint32_t>(c[0].bits));
        return area.words ? area : SdLiteral(u"");
    }
    case 14:
        // The type is used as stored, without the offset of one that the skill record's field has.
        // Values past the table show the missing-name text.
        return SdInteractTypeName(static_cast<uint32_t>(c[1].bits & 0xFFFFFFFF));
    case 15:
        return TextEncodeStrWithParams(48610, {TextParam::Number(SD_N1, static_cast<uint32_t>(SdRoundAway(SdCellNumber(c[2])) & 0xFFFFFFFF))});
    case 18: {
        const void* second = SdCellSkill(c[1]);
        return second ? SdSkillName(second) : TextEncodeStr(SD_TEXT_NO_NAME);
    }
    default:
        // 16 (label only) and unknown kinds: content never stops a
        // description.
        return SdLiteral(u"");
    }
}

TextCoded SdFactGetText(const SdFactView& fact, bool brief, const void* skillDef, CSdSource* source) {
    // Tested before the label is built, so an unknown type shows this message alone and not the
    // label error as well.
    if (fact.dataType > SD_FACT_DATA_TYPE_LAST)
        return SdLiteral(u"ERROR: NO FACT DEF FOR THIS SKILL FACT");
    const TextCoded label = SdFactGetLabel(fact, skillDef, source);
    // These types have no value part, so their label is the whole line even when it is empty.
    if (fact.dataType == 3 || fact.dataType == 16)
        return label;
    const TextCoded value = SdFactGetValue(fact, brief, skillDef, source);
    // This lets a type 18 fact without a label show the second skill's name alone, with no
    // separator in front of it.
    if (SdSameText(label, SD_TEXT_EMPTY))
        return value;
    // An empty value comes in two codings, the empty text id and an empty literal, and they have
    // different words, so both must be tested.
    if (SdSameText(value, SD_TEXT_EMPTY) || std::u16string_view(value.words) == std::u16string_view(SdLiteral(u"").words))
        return label;
    return TextEncodeStrWithParams(SD_TEXT_LABEL_VALUE, {TextParam::Coded(SD_K1, label), TextParam::Coded(SD_K2, value)});
}

TextCoded SdInteractTypeName(uint32_t interactType) {
    // One past the table (content from a newer build) shows the
    // missing-name text.
    static constexpr uint32_t INTERACT_NAMES[] = {186796, 187502, 187503, 190473, 191115, 191177, 191247};
    return TextEncodeStr(interactType < std::size(INTERACT_NAMES) ? INTERACT_NAMES[interactType] : SD_TEXT_NO_NAME);
}

TextCoded SdAreaTypeLineText(uint32_t areaType) {
    const TextCoded area = UiCommonAreaTypeText(areaType);
    // An area type without a name shows the missing-name text here, whereas a type 13 fact shows
    // its label alone.
    return TextEncodeStrWithParams(SD_TEXT_LABEL_VALUE,
                                   {TextParam::Coded(SD_K1, TextEncodeStr(SD_TEXT_AREA_TYPE)),
                                    TextParam::Coded(SD_K2, area.words ? area : TextEncodeStr(SD_TEXT_NO_NAME))});
}

// Adds the line for any number passed in, including SD_NO_INTERACT_TYPE, which shows the
// missing-name text. A caller that wants no line for such a skill has to test for it first.
TextCoded SdInteractTypeLineText(uint32_t interactType) {
    return TextEncodeStrWithParams(SD_TEXT_LABEL_VALUE, {TextParam::Coded(SD_K1, TextEncodeStr(SD_TEXT_INTERACT_TYPE)),
                                                         TextParam::Coded(SD_K2, SdInteractTypeName(interactType))});
}

TextCoded SdAbilityValueLineText(float value) {
    // Rounds halves away from zero, so 2.5 shows as 3, and an infinite value is held at the
    // clamp's limit.
    const uint32_t rounded = static_cast<uint32_t>(SdRoundAway(value) & 0xFFFFFFFF);
    return TextEncodeStrWithParams(
        SD_TEXT_LABEL_VALUE,
        {TextParam::Coded(SD_K1, TextEncodeStr(SD_TEXT_ABILITY_VALUE)),
         TextParam::Coded(SD_K2, TextEncodeStrWithParams(SD_TEXT_PLAIN_NUMBER, {TextParam::Number(SD_N1, rounded)}))});
}

// For example, 750 ms shows ¾ as its number of seconds. The line is built for 0 ms as well, with
// an empty number.
TextCoded SdActivationLineText(uint32_t ms) {
    return TextEncodeStrWithParams(SD_TEXT_LABEL_VALUE, {TextParam::Coded(SD_K1, TextEncodeStr(SD_TEXT_ACTIVATION)),
                                                         TextParam::Coded(SD_K2, SdDurationValue(ms))});
}

}  // namespace Ui
