// Item tooltip bodies as coded text.

#include "Vara/Ui/Services/Item/IsTextEncodeTooltip.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Services/MaterialIndex/MaterialIndex.h"
#include "Vara/Ui/Services/SkinDefPool/SkinDefPool.h"
#include "Vara/World/Item/ItCliItem.h"

namespace Ui {

namespace {

// Turns an item definition and an IsTooltipInputs into one coded tooltip body.
// IsTextEncodeItemDescription fills in what the caller left blank from the item object, then
// IsTextEncodeItemDefDescription picks a body by item type. The bodies are put together from line
// builders that return an empty TextCoded when they have nothing to say, which the joining code
// tests before adding the line. Facts about the viewer come through IIsItemCharacter, and a null
// one drops the hand, skin and proficiency lines. The crafting lists stand apart and are appended
// by the caller.
constexpr uint32_t TIP_TEXT_LINE_BREAK = 49801;
constexpr uint32_t TIP_TEXT_SEPARATOR = 49779;
constexpr uint32_t TIP_TEXT_LITERAL = 49787;
constexpr uint32_t TIP_TEXT_DIM = 47297;
constexpr uint32_t TIP_TEXT_PLURAL = 49808;

constexpr char16_t TIP_GREEN[] = u"#00FF00";
constexpr char16_t TIP_RED[] = u"#FF0000";
constexpr char16_t TIP_GREY[] = u"#A9A9A9";
constexpr char16_t TIP_KNOWN[] = u"#FFFFFF";
constexpr char16_t TIP_UNKNOWN[] = u"#AAAAAA";
constexpr char16_t TIP_PINK[] = u"#FFA3B1";
constexpr char16_t TIP_OVER_LIMIT[] = u"#ff0000";

constexpr uint32_t TIP_ATTRIBUTE_NAMES[IS_ATTRIBUTES] = {46327,  46935,  46903,  47474,  48084, 300342,
                                                     49691,  49692,  559939, 560589, 216690};
constexpr uint32_t TIP_DISCIPLINE_NAMES[9] = {48982, 49024, 48283, 47101, 46223, 48798, 46846, 47862, 556699};
constexpr uint32_t TIP_RACE_NAMES[5] = {48155, 46614, 47238, 47538, 47812};
// The 0 marks a kind without a name; IsTextEncodeWeaponStrengthLine tests for it and leaves the
// name out.
constexpr uint32_t TIP_DAMAGE_KIND_NAMES[5] = {49271, 0, 49321, 48425, 47373};
// The names proficiency lines give weapon types; types past the table
// (the two newest kinds) have no proficiency line.
constexpr uint32_t TIP_PROFICIENCY_NAMES[24] = {46518, 47230, 46869, 48132, 47156, 47174, 47791, 46566,
                                            47828, 49274, 47169, 49168, 47445, 47158, 49138, 48075,
                                            48279, 48154, 46981, 48791, 49540, 47762, 46714, 46714};

constexpr uint32_t TIP_CONSUMABLE_BOOST = 1;
constexpr uint32_t TIP_CONSUMABLE_TRANSMUTE = 9;
constexpr uint32_t TIP_CONSUMABLE_UNLOCK = IS_CONSUMABLE_UNLOCK;
constexpr uint32_t TIP_UNLOCK_RECIPE = IS_UNLOCK_RECIPE;

// In these three helpers n counts from 1 within its own kind of parameter, so Lit(1) and Num(1)
// fill different slots and do not collide.
TextParam Lit(uint32_t n, const char16_t* text) {
    return TextParam::Literal(TEXT_PARAM_LITERAL_FIRST + n - 1, TextLiteral(text));
}
TextParam Coded(uint32_t n, TextCoded text) { return TextParam::Coded(TEXT_PARAM_CODED_FIRST + n - 1, text); }
TextParam Num(uint32_t n, uint32_t value) { return TextParam::Number(TEXT_PARAM_NUMBER_FIRST + n - 1, value); }

// A real text used as the base for appending. It differs from a default TextCoded(), which the
// builders return to say that there is no line at all.
TextCoded Empty() { return TextEncodeStr(IS_TEXT_EMPTY); }
TextCoded Break(TextCoded text) { return TextAppendStr(text, TIP_TEXT_LINE_BREAK); }
// The first break ends the current line and the second leaves an empty one.
TextCoded Blank(TextCoded text) { return Break(Break(text)); }
TextCoded Span(const char16_t* colour, TextCoded text) {
    return TextEncodeStrWithParams(IS_TEXT_COLOR_SPAN, {Lit(1, colour), Coded(2, text)});
}
TextCoded Literal(const char16_t* text) { return TextEncodeStrWithParams(TIP_TEXT_LITERAL, {Lit(1, text)}); }

// Lines joined by line breaks, skipping empty ones.
class CLines {
public:
    void Add(TextCoded line) {
        if (line.IsEmpty())
            return;
        // The break goes in front of each line after the first, so the text never ends in one. The
        // first line is appended to Empty() to start a fresh text.
        m_text = m_any ? TextAppendCoded(Break(m_text), line) : TextAppendCoded(Empty(), line);
        m_any = true;
    }
    bool Any() const { return m_any; }
    // With nothing added this is the empty TextCoded, so a block built with CLines can be passed
    // to another Add and is skipped there.
    TextCoded Get() const { return m_any ? m_text : TextCoded(); }

private:
    TextCoded m_text;
    bool m_any = false;
};

// The bound on type is tested first because shifting a 32-bit mask by 32 or more is undefined.
// Such types count as not allowed.
bool HasWeaponType(uint32_t mask, uint32_t type) { return type < 32 && (mask >> type & 1) != 0; }

// Formats in narrow characters and widens them one by one, which suits the plain ASCII formats
// used here. Output beyond 31 characters, or beyond chars - 1, is cut. The terminator is written
// in every case, so chars must be at least 1.
void Print(char16_t* out, unsigned chars, const char* format, uint32_t a, uint32_t b = 0) {
    char narrow[32];
    std::snprintf(narrow, sizeof narrow, format, a, b);
    unsigned i = 0;
    for (; i + 1 < chars && narrow[i]; ++i)
        out[i] = static_cast<char16_t>(narrow[i]);
    out[i] = 0;
}

TextCoded Description(const IsTooltipInputs& in) {
    return !in.descriptionOverride.IsEmpty() ? in.descriptionOverride : in.description;
}

TextCoded LevelLine(uint32_t required, const IIsItemCharacter* character) {
    if (!required)
        return TextCoded();
    // The red form needs a character below the level; one exactly at the required level gets the
    // plain line, and so does a missing character.
    if (character && character->GetLevel() < required)
        return TextEncodeStrWithParams(48292, {Lit(1, TIP_RED), Num(1, required)});
    return TextEncodeStrWithParams(48398, {Num(1, required)});
}

// Whether an upgrade carries attribute bonuses.
bool Carries(const ItemConstDef* upgrade) { return upgrade && upgrade->statDef; }

// Unknown types are said once each (those past 63 once together); the
// tooltip then shows the description.
void SayUnknownType(uint32_t itemType) {
    // One bit per item type, kept until the program ends. Types 0 to 62 have a bit each, and 63
    // and above share the last, which also keeps the shift below 64.
    static uint64_t said = 0;
    const uint64_t bit = uint64_t{1} << (itemType < 63 ? itemType : 63);
    if (said & bit)
        return;
    said |= bit;
    DataCheckFailed(__FILE__, __LINE__, "item tooltip: item type %u has no body", itemType);
}

}  // namespace

TextCoded IsTextEncodeWeaponUsability(const ItemConstDef& def, const IIsItemCharacter* character) {
    // Needs a weapon and a character to ask; otherwise there is no hand line.
    if (!ItemConstIsWeapon(def) || !character)
        return TextCoded();
    const bool first = HasWeaponType(character->GetWeaponMask(0), def.weaponType);
    const bool second = HasWeaponType(character->GetWeaponMask(1), def.weaponType);
    uint32_t text = 0;
    // A two-handed weapon is judged by the first hand's mask alone. A one-handed one picks its
    // text from both hands, the first hand only, or the second only. For example, a type whose bit
    // is set only in mask 1 gives 49052.
    if (ItemConstIsTwoHandedWeapon(def.weaponType))
        text = first ? 46302 : 0;
    else
        text = first && second ? 48264 : first ? 47793 : second ? 49052 : 0;
    if (!text)
        return TextCoded();
    // The result opens with its own line break, so the header can append it directly.
    return TextAppendStrWithParams(Break(Empty()), 47523, {Coded(1, TextEncodeStr(text))});
}

TextCoded IsTextEncodeItemHeader(const ItemConstDef& def, bool dim, const IIsItemCharacter* character) {
    CLines lines;
    // Rarity 1 and weight class 0 get no line; the type name is added in every case.
    if (def.rarity != 1)
        lines.Add(IsTextEncodeRarityName(def.rarity));
    if (def.itemType == ConstItem::ITEM_TYPE_ARMOR && def.weightClass != 0)
        lines.Add(IsTextEncodeArmorWeightName(def.weightClass));
    lines.Add(IsTextEncodeItemTypeName(def));
    TextCoded header = lines.Get();
    // Dimming wraps only the lines gathered so far. The hand line is appended afterwards and keeps
    // its own look.
    if (dim)
        header = TextEncodeStrWithParams(TIP_TEXT_DIM, {Coded(1, header)});
    const TextCoded usability = IsTextEncodeWeaponUsability(def, character);
    return usability.IsEmpty() ? header : TextAppendCoded(header, usability);
}

TextCoded IsTextEncodeSkinLine(const void* skinRecord, const ItemConstDef* skin, bool transmuted,
                               TextCoded plainName, TextCoded skinName, const IIsItemCharacter* character,
                               bool showNote) {
    if (!skinRecord || !skin || !character)
        return TextCoded();
    // Only skins with flag 0x01 and neither 0x04 nor 0x40 get a line. Flags 0x01 pass, while 0x05
    // is refused because of 0x04.
    if (!(skin->flags & 0x01) || (skin->flags & (0x04 | 0x40)))
        return TextCoded();
    const bool unlocked = character->HasSkin(skinRecord);
    TextCoded line;
    // A transmuted item names the plain item here, while any other names the skin and whether it
    // is unlocked. In both cases a missing name just leaves the first part.
    if (transmuted) {
        line = TextEncodeStr(48072);
        if (!plainName.IsEmpty())
            line = TextAppendCoded(Break(line), plainName);
    } else {
        line = TextEncodeStr(unlocked ? 300335 : 300337);
        if (!skinName.IsEmpty())
            line = TextAppendCoded(Break(line), skinName);
    }
    if (showNote)
        line = TextAppendStr(Blank(line), 302914);
    // The grey span is put on last so that it covers the name and the note as well.
    return unlocked ? line : Span(TIP_GREY, line);
}

// Colours the range by its average: green when this one is higher, red when lower, plain when
// equal. An own range of 900 to 1100 averages 1000 and is green against 950 to 1049, which
// averages 999. The halves are dropped, so 10 to 11 and 10 to 10 both average 10 and count as
// equal.
TextCoded IsTextEncodeRangeCompare(ItemConstRange own, ItemConstRange compare) {
    // The sum is formed in 64 bits so that two large ends cannot overflow.
    const int64_t ownAverage = (int64_t{own.min} + own.max) / 2;
    const int64_t otherAverage = (int64_t{compare.min} + compare.max) / 2;
    const uint32_t lo = static_cast<uint32_t>(own.min), hi = static_cast<uint32_t>(own.max);
    if (ownAverage == otherAverage)
        return TextEncodeStrWithParams(48694, {Num(1, lo), Num(2, hi)});
    return TextEncodeStrWithParams(47935, {Lit(1, otherAverage < ownAverage ? TIP_GREEN : TIP_RED), Num(1, lo), Num(2, hi)});
}

TextCoded IsTextEncodeWeaponStrengthLine(const ItemConstDef& def, uint32_t level, bool compare,
                                         ItemConstRange compareRange, uint32_t damageKind) {
    const ItemConstRange own = ItemConstGetDefWeaponStrength(def, level, false);
    // When no comparison is wanted the range is compared with itself, which makes the averages
    // equal and selects the uncoloured text.
    TextCoded line = IsTextEncodeRangeCompare(own, compare ? compareRange : own);
    if (damageKind < std::size(TIP_DAMAGE_KIND_NAMES) && TIP_DAMAGE_KIND_NAMES[damageKind]) {
        line = TextAppendStr(line, 49785);
        line = TextAppendStrWithParams(line, 46454, {Coded(1, TextEncodeStr(TIP_DAMAGE_KIND_NAMES[damageKind]))});
    }
    return line;
}

TextCoded IsTextEncodeWeaponStrength(const ItemConstDef& def, uint32_t level, const ItemConstDef* compareTo,
                                     uint32_t damageKind) {
    // If there is nothing to compare with, or it is not a weapon, the range stays 0 to 0.
    // Comparison remains on, so a weapon with a positive average then shows green.
    ItemConstRange compare = {0, 0};
    if (compareTo && ItemConstIsWeapon(*compareTo))
        compare = ItemConstGetDefWeaponStrength(*compareTo, level, false);
    return IsTextEncodeWeaponStrengthLine(def, level, true, compare, damageKind);
}

TextCoded IsTextEncodeWeaponStrengthList(const ItemConstDef& def, uint32_t level, const ItemConstDef* const* compareList,
                                         unsigned count, uint32_t damageKind) {
    ItemConstRange compare = {0, 0};
    bool any = false;
    // Merges the listed weapons into the span from the lowest minimum to the highest maximum.
    // Ranges of 100 to 200 and 150 to 260 become 100 to 260, and the weapon is judged against
    // their average of 180. Null entries and entries that are not weapons are skipped.
    for (unsigned i = 0; i < count && compareList; ++i) {
        if (!compareList[i] || !ItemConstIsWeapon(*compareList[i]))
            continue;
        const ItemConstRange range = ItemConstGetDefWeaponStrength(*compareList[i], level, false);
        // The first weapon replaces the initial zeros; taking the minimum with them would pin the
        // lower end at 0.
        compare.min = any ? std::min(compare.min, range.min) : range.min;
        compare.max = any ? std::max(compare.max, range.max) : range.max;
        any = true;
    }
    return IsTextEncodeWeaponStrengthLine(def, level, true, compare, damageKind);
}

TextCoded IsTextEncodeDefenseLine(const ItemConstDef& def, uint32_t level, bool compare,
                                  const ItemConstDef* compareTo) {
    const uint32_t value = ItemConstGetDefDefense(def, level);
    // An item without defence has no line, even when the piece it is compared with has some.
    if (!value)
        return TextCoded();
    // A missing piece counts as 0 defence, so with compare set any defence then shows green.
    const uint32_t other = compareTo ? ItemConstGetDefDefense(*compareTo, level) : 0;
    if (compare && other != value)
        return TextEncodeStrWithParams(46811, {Lit(1, other < value ? TIP_GREEN : TIP_RED), Num(1, value)});
    return TextEncodeStrWithParams(48539, {Num(1, value)});
}

TextCoded IsTextEncodeStatLine(uint32_t attribute, uint32_t value, bool performStatComparison,
                               uint32_t compareValue) {
    // A zero value is still worth a line when comparing, because it shows an attribute that would
    // be lost. If both are zero there is no line.
    if (!value && !(compareValue && performStatComparison))
        return TextCoded();
    char16_t number[32];
    Print(number, 32, "%u", value);
    const TextCoded name = attribute < IS_ATTRIBUTES ? TextEncodeStr(TIP_ATTRIBUTE_NAMES[attribute])
                                                     : TextEncodeStr(IS_TEXT_UNNAMED);
    if (!performStatComparison || value == compareValue)
        return TextEncodeStrWithParams(48137, {Lit(2, number), Coded(1, name)});
    // Gains are green and losses red: 40 against 25 is green, 25 against 40 is red. When one side
    // is zero the text is 47853 in place of 47205, for an attribute that appears or disappears
    // entirely. Equal values have already returned above.
    const char16_t* colour = !value ? TIP_RED : !compareValue ? TIP_GREEN : compareValue < value ? TIP_GREEN : TIP_RED;
    const uint32_t text = !value || !compareValue ? 47853 : 47205;
    return TextEncodeStrWithParams(text, {Lit(1, colour), Lit(3, number), Coded(2, name)});
}

TextCoded IsTextEncodePercentStat(uint32_t attribute, float fraction) {
    // Written as a negated comparison so that NaN is refused along with negative numbers.
    if (attribute != 85 || !(fraction >= 0))
        return TextCoded();
    char16_t number[32];
    // The value is printed as it stands, not multiplied by 100, and its fraction is cut: 12.9
    // gives 12%. Large values are capped before the cast, which would be undefined past the range
    // of uint32_t.
    Print(number, 32, "%u%%", fraction < 4e9f ? static_cast<uint32_t>(fraction) : 0xFFFFFFFFu);
    return TextEncodeStrWithParams(48137, {Lit(2, number), Coded(1, TextEncodeStr(233238))});
}

TextCoded IsTextEncodeUpgradeSetProgress(const IsItemSet& set) {
    char16_t count[32];
    Print(count, 32, "%u/%u", set.equipped, set.memberCount);
    // More equipped pieces than the set has members turns the count red, as in 7/6; 6/6 stays
    // plain.
    const TextCoded progress = set.equipped > set.memberCount ? Span(TIP_OVER_LIMIT, Literal(count)) : Literal(count);
    CLines lines;
    lines.Add(TextEncodeStrWithParams(49459, {Coded(1, set.name.IsEmpty() ? Empty() : set.name),
                                              Lit(2, ItemConstGetRarityTextByIndex(2, false)), Coded(3, progress)}));
    // Without member names only the heading line is produced. A null memberEquipped array counts
    // every member as not equipped.
    for (uint32_t i = 0; i < set.memberCount && set.memberNames; ++i) {
        const bool held = set.memberEquipped && set.memberEquipped[i];
        const TextCoded name = set.memberNames[i].IsEmpty() ? TextEncodeStr(IS_TEXT_UNNAMED) : set.memberNames[i];
        // Members are numbered from 1, and rarity colour 2 marks those held, colour 0 the rest.
        lines.Add(TextEncodeStrWithParams(
            49354, {Coded(1, name), Lit(2, ItemConstGetRarityTextByIndex(held ? 2 : 0, false)), Num(1, i + 1)}));
    }
    return lines.Get();
}

TextCoded IsTextEncodeItemStats(const ItemConstDef& def, uint32_t level, const IsTooltipInputs& in) {
    // Both arrays start at zero. With no piece to compare, other keeps its zeros and adds no lines
    // below.
    int32_t own[IS_ATTRIBUTES] = {};
    int32_t other[IS_ATTRIBUTES] = {};
    ItemConstGetItemAttributes(def, level, in.statRecord, in.upgrade1, in.upgrade2, in.infusions, in.infusionCount,
                               own, IS_ATTRIBUTES);
    if (in.compareTo)
        ItemConstGetItemAttributes(*in.compareTo, level, in.statRecord, in.upgrade1, in.upgrade2, nullptr, 0, other,
                                   IS_ATTRIBUTES);
    CLines lines;
    for (uint32_t a = 0; a < IS_ATTRIBUTES; ++a) {
        // Totals below zero are raised to 0 first, since the unsigned cast would turn -1 into a
        // huge number.
        const uint32_t value = static_cast<uint32_t>(std::max(own[a], 0));
        const uint32_t compared = static_cast<uint32_t>(std::max(other[a], 0));
        if (value || (compared && in.performStatComparison))
            lines.Add(IsTextEncodeStatLine(a, value, in.performStatComparison && in.compareTo, compared));
    }
    // The bonus text and the sets follow the attributes; Add skips the bonus when it is empty.
    lines.Add(in.bonusDescription);
    for (unsigned s = 0; s < in.setCount && in.sets; ++s)
        lines.Add(IsTextEncodeUpgradeSetProgress(in.sets[s]));
    return lines.Get();
}

TextCoded IsTextEncodeProfessionList(uint32_t restrictionMask, bool red) {
    TextCoded list;
    bool any = false;
    // Professions run from 1 to 9, the range IsTextEncodeProfessionFlag accepts; any other number
    // would be reported as bad data.
    for (uint32_t profession = 1; profession <= 9; ++profession) {
        if (!(restrictionMask & IsTextEncodeProfessionFlag(profession)))
            continue;
        const TextCoded name = TextEncodeStr(ConstCharProfessionTextId(profession));
        // The first name starts the list with one text, and each later name is appended with
        // another that continues it.
        list = TextAppendStrWithParams(any ? list : Empty(), any ? 85921 : 49478, {Coded(1, name)});
        any = true;
    }
    if (!any)
        return TextCoded();
    // The colour tags go around the finished list, so one pair covers all its names.
    if (red)
        list = TextAppendCoded(TextAppendCoded(Literal(u"<c=#FF0000>"), list), Literal(u"</c>"));
    return list;
}

TextCoded IsTextEncodeRaceList(uint32_t restrictionMask, bool red) {
    TextCoded list;
    unsigned count = 0;
    for (uint32_t race = 0; race < 5; ++race) {
        // Race 0 is bit 0x04 and race 4 is bit 0x40. A mask of 0x14 therefore lists races 0 and 2.
        if (!(restrictionMask & (0x04u << race)))
            continue;
        const TextCoded name = TextEncodeStr(TIP_RACE_NAMES[race]);
        list = count ? TextAppendStrWithParams(list, 85921, {Coded(1, name)})
                     : TextEncodeStrWithParams(46895, {Coded(1, name)});
        ++count;
    }
    if (!count)
        return TextCoded();
    // The plural wrapper needs the whole list, so it follows the loop. It comes before the colour
    // tags so that they stay outermost.
    if (count >= 2)
        list = TextEncodeStrWithParams(TIP_TEXT_PLURAL, {Coded(1, list)});
    if (red)
        list = TextAppendCoded(TextAppendCoded(Literal(u"<c=#FF0000>"), list), Literal(u"</c>"));
    return list;
}

TextCoded IsTextEncodeWeaponProficiency(const ItemConstDef& def, const IIsItemCharacter* character) {
    if (!ItemConstIsWeapon(def) || !character)
        return TextCoded();
    // A usable first hand means there is nothing to report. The second hand is consulted only for
    // one-handed weapons, as a two-handed one is held by the first.
    if (HasWeaponType(character->GetWeaponMask(0), def.weaponType))
        return TextCoded();
    if (!ItemConstIsTwoHandedWeapon(def.weaponType) && HasWeaponType(character->GetWeaponMask(1), def.weaponType))
        return TextCoded();
    // The proficiency names stop two kinds short of the weapon types.
    if (def.weaponType >= std::size(TIP_PROFICIENCY_NAMES))
        return TextCoded();
    TextCoded specialization;
    uint32_t value = 0;
    // The detailed line needs both a found unlock and a name for it; otherwise the general text
    // below is used.
    if (character->FindWeaponUnlock(def.weaponType, &specialization, &value) && !specialization.IsEmpty())
        return TextEncodeStrWithParams(46496, {Lit(3, TIP_RED), Coded(1, TextEncodeStr(TIP_PROFICIENCY_NAMES[def.weaponType])),
                                               Coded(2, specialization), Num(1, value)});
    return TextEncodeStr(46854);
}

TextCoded IsTextEncodeWeaponLevelRestriction(const ItemConstDef& def, const IIsItemCharacter* character) {
    // Concerns only weapons that the second hand may hold; for others an off-hand level would say
    // nothing useful.
    if (!ItemConstIsWeapon(def) || !character || !HasWeaponType(character->GetWeaponMask(1), def.weaponType))
        return TextCoded();
    const uint32_t level = character->GetOffHandLevelRestriction();
    if (!level)
        return TextCoded();
    return TextEncodeStrWithParams(291392, {Coded(1, TextEncodeStr(49052)), Lit(2, TIP_PINK), Num(1, level)});
}

TextCoded IsTextEncodeRequirements(const ItemConstDef& def, const ItemConstDef* skin, const IsTooltipInputs& in) {
    const IIsItemCharacter* character = in.character;
    const uint32_t use = character ? character->GetUsability(def, skin) : 0;
    CLines lines;
    if (def.requiredLevel) {
        // The level is not shown in red when the item is unusable anyway, as the closing line says
        // so. For a weapon it also needs a hand that may hold the type; otherwise the proficiency
        // line gives the reason.
        bool red = (use & IS_USE_LEVEL) && !(use & IS_USE_UNUSABLE);
        if (red && ItemConstIsWeapon(def) && character)
            red = HasWeaponType(character->GetWeaponMask(0), def.weaponType) ||
                  HasWeaponType(character->GetWeaponMask(1), def.weaponType);
        lines.Add(red ? TextEncodeStrWithParams(48292, {Lit(1, TIP_RED), Num(1, def.requiredLevel)})
                      : TextEncodeStrWithParams(48398, {Num(1, def.requiredLevel)}));
    }
    // Any value above 127 has a bit from 0x80 upwards, where the profession bits lie. Race bits
    // alone reach at most 0x7C and do not start this list.
    if (def.restrictionMask > 127)
        lines.Add(IsTextEncodeProfessionList(def.restrictionMask, (use & IS_USE_PROFESSION) != 0));
    // The same choice between definition and skin as in CIsItemCharacter::GetUsability. The two
    // must agree, or the red mark could refer to races other than those listed.
    const uint32_t races = (def.restrictionMask & 0x7C) ? def.restrictionMask : skin ? skin->restrictionMask : 0;
    lines.Add(IsTextEncodeRaceList(races & 0x7C, (use & IS_USE_RACE) != 0));
    lines.Add(IsTextEncodeWeaponProficiency(def, character));
    lines.Add(IsTextEncodeWeaponLevelRestriction(def, character));
    if (use & IS_USE_UNUSABLE)
        lines.Add(TextEncodeStr(46517));
    return lines.Get();
}

TextCoded IsTextEncodeMinipetEffect(uint32_t stacks, TextCoded name, uint32_t seconds, uint32_t value) {
    if (name.IsEmpty())
        return TextCoded();
    // Zero stacks also take the plural; only exactly 1 is singular. The minutes below follow the
    // same rule.
    if (stacks != 1)
        name = TextEncodeStrWithParams(TIP_TEXT_PLURAL, {Coded(1, name)});
    // Rounds up to whole minutes: 60 seconds give 1, 61 give 2, and 0 stays 0.
    const uint32_t minutes = seconds / 60 + (seconds % 60 != 0);
    TextCoded unit = TextEncodeStr(48963);
    if (minutes != 1)
        unit = TextEncodeStrWithParams(TIP_TEXT_PLURAL, {Coded(1, unit)});
    return TextEncodeStrWithParams(0, {Num(1, stacks), Coded(1, name), Num(2, minutes), Coded(2, unit), Num(3, value)});
}

namespace {

// One discipline's entry of a crafting list: its name, white when the
// character has the discipline and grey otherwise, joined to the rating
// (none for 0), red while the character's rating is below it; the
// separator follows unless it is the last entry.
TextCoded DisciplineEntry(uint32_t discipline, int32_t rating, bool last, const int32_t characterRatings[9]) {
    // A null characterRatings array means that no discipline is known.
    const bool known = characterRatings && characterRatings[discipline] != -1;
    TextCoded name = TextEncodeStr(TIP_DISCIPLINE_NAMES[discipline]);
    if (rating <= 0) {
        // The separator is added to the part that ends the entry, here the name and below the
        // rating, so that it takes that part's colour.
        if (!last)
            name = TextAppendStr(name, TIP_TEXT_SEPARATOR);
        return Span(known ? TIP_KNOWN : TIP_UNKNOWN, name);
    }
    TextCoded ratingText = TextEncodeStrWithParams(
        IS_TEXT_BRACKETS, {Coded(1, TextEncodeStrWithParams(49780, {Num(1, static_cast<uint32_t>(rating))}))});
    if (!last)
        ratingText = TextAppendStr(ratingText, TIP_TEXT_SEPARATOR);
    // A discipline the character lacks has -1, which lies below any rating that reaches this
    // point, so it shows red. A rating exactly equal to the requirement is green.
    const bool below = !characterRatings || characterRatings[discipline] < rating;
    return TextEncodeStrWithParams(IS_TEXT_JOIN, {Coded(1, Span(known ? TIP_KNOWN : TIP_UNKNOWN, name)),
                                                  Coded(2, Span(below ? TIP_RED : TIP_GREEN, ratingText))});
}

}  // namespace

TextCoded IsTextEncodeDisciplineList(const int32_t ratings[9], const int32_t characterRatings[9]) {
    // The last listed discipline is found first so that its entry can omit the separator. A rating
    // of -1 leaves a discipline out, while 0 lists it without a number.
    int last = -1;
    for (int d = 0; d < 9; ++d)
        if (ratings[d] != -1)
            last = d;
    if (last < 0)
        return TextCoded();
    TextCoded list = Empty();
    for (int d = 0; d <= last; ++d)
        if (ratings[d] != -1)
            list = TextAppendCoded(list, DisciplineEntry(d, ratings[d], d == last, characterRatings));
    return TextEncodeStrWithParams(272495, {Coded(1, TextEncodeStr(72086)), Coded(2, list)});
}

TextCoded IsTextEncodeUnlockDisciplines(const MaterialRecipe* const* recipes, unsigned count,
                                        const int32_t characterRatings[9]) {
    // One list of ratings per discipline, since several recipes may need the same discipline at
    // different ratings.
    std::vector<int32_t> ratings[9];
    for (unsigned r = 0; r < count && recipes; ++r) {
        if (!recipes[r])
            continue;
        // Bit d of the recipe's mask stands for discipline d, in the order of
        // TIP_DISCIPLINE_NAMES.
        for (uint32_t d = 0; d < 9; ++d)
            if (recipes[r]->disciplines >> d & 1)
                ratings[d].push_back(static_cast<int32_t>(std::min<uint32_t>(recipes[r]->requiredRating, INT32_MAX)));
    }
    // Each list is sorted so that unique, which drops only neighbouring repeats, removes all
    // duplicates: 400, 75, 400 becomes 75, 400. The total must be known before writing, because
    // the last entry takes no separator.
    unsigned total = 0;
    for (std::vector<int32_t>& list : ratings) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        total += static_cast<unsigned>(list.size());
    }
    if (!total)
        return TextCoded();
    TextCoded text = Empty();
    unsigned written = 0;
    // Goes by discipline, then by rising rating. The counter steps once per entry and reaches
    // total on the final one.
    for (uint32_t d = 0; d < 9; ++d)
        for (const int32_t rating : ratings[d])
            text = TextAppendCoded(text, DisciplineEntry(d, rating, ++written == total, characterRatings));
    return text;
}

TextCoded IsTextEncodeMaterialDisciplines(uint32_t itemId, const int32_t characterRatings[9]) {
    const CMaterialIndex* index = MaterialIndexGet();
    // An item that no recipe uses as a material gets no list at all. For the others the index
    // supplies one rating per discipline, and the list skips those at -1.
    if (!index->IsItemMaterial(itemId))
        return TextCoded();
    int32_t ratings[9];
    for (uint32_t d = 0; d < 9; ++d)
        ratings[d] = index->GetItemMaterialRating(itemId, d);
    return IsTextEncodeDisciplineList(ratings, characterRatings);
}

TextCoded IsTextEncodeUpgradeDisciplines(uint32_t upgradeId, const int32_t characterRatings[9]) {
    const CMaterialIndex* index = MaterialIndexGet();
    // Works like the item version, but with the upgrade queries of the index, which take an
    // upgrade id.
    if (!index->IsUpgradeMaterial(upgradeId))
        return TextCoded();
    int32_t ratings[9];
    for (uint32_t d = 0; d < 9; ++d)
        ratings[d] = index->GetUpgradeMaterialRating(upgradeId, d);
    return IsTextEncodeDisciplineList(ratings, characterRatings);
}

namespace {

// The body of armour, back items, trinkets and weapons.
TextCoded EquipmentBody(const ItemConstDef& def, const ItemConstDef* skin, const void* skinRecord,
                        const IsTooltipInputs& in) {
    const IIsItemCharacter* character = in.character;
    // Without a character the item counts as usable and the level as 1, so the numbers below are
    // those for level 1.
    const bool usable = !character || !(character->GetUsability(def, skin) & IS_USE_BLOCKING);
    const uint32_t level = character ? character->GetLevel() : 1;
    const bool armor = def.itemType == ConstItem::ITEM_TYPE_ARMOR;
    const bool weapon = ItemConstIsWeapon(def);
    const bool trinket = def.itemType == ConstItem::ITEM_TYPE_TRINKET;
    TextCoded body = Empty();
    // Trinkets have no skin line.
    if (!trinket) {
        const TextCoded skinLine =
            IsTextEncodeSkinLine(skinRecord, skin, in.transmuted, in.itemName, in.skinName, character, false);
        // The break is added only after a line that exists, so the header otherwise starts the
        // body.
        if (!skinLine.IsEmpty())
            body = Break(TextAppendCoded(body, skinLine));
    }
    body = TextAppendCoded(body, IsTextEncodeItemHeader(def, !usable, character));
    if (weapon)
        body = TextAppendCoded(Break(body), in.performStatComparison
                                                ? IsTextEncodeWeaponStrength(def, level, in.compareTo, in.damageKind)
                                                : IsTextEncodeWeaponStrengthLine(def, level, false, {}, in.damageKind));
    if (armor || weapon) {
        const TextCoded defense = IsTextEncodeDefenseLine(def, level, in.performStatComparison, in.compareTo);
        // Armour gets this break even without a defence value, whereas a weapon gets it only when
        // there is a value to put after it.
        if (armor || !defense.IsEmpty())
            body = Break(body);
        if (!defense.IsEmpty())
            body = TextAppendCoded(body, defense);
    }
    // Decides whether the attributes are worked out at all: some upgrade, stat record, set, bonus
    // text or infusion must supply them, or the compared piece must have default stats. Even then
    // the block may come back empty, so it is tested again before the break.
    bool bonuses = Carries(in.upgrade1) || Carries(in.upgrade2) || in.statRecord || in.setCount ||
                   !in.bonusDescription.IsEmpty() || (in.compareTo && in.compareTo->defaultStats);
    for (unsigned i = 0; i < in.infusionCount && in.infusions; ++i)
        bonuses = bonuses || Carries(in.infusions[i]);
    if (bonuses) {
        const TextCoded stats = IsTextEncodeItemStats(def, level, in);
        if (!stats.IsEmpty())
            body = TextAppendCoded(Break(body), stats);
    }
    // Requirements and description are gathered apart from the body, so that the blank line before
    // them is added once and only if either exists.
    bool tailAny = false;
    TextCoded tailText = Empty();
    if (def.requiredLevel || !usable) {
        const TextCoded requirements = IsTextEncodeRequirements(def, skin, in);
        if (!requirements.IsEmpty()) {
            tailText = TextAppendCoded(tailText, requirements);
            tailAny = true;
        }
    }
    const TextCoded description = Description(in);
    if (!description.IsEmpty()) {
        // Armour starts its description with a break even when no requirements precede it; other
        // equipment needs requirements first.
        if (tailAny || armor)
            tailText = Break(tailText);
        tailText = TextAppendCoded(tailText, description);
        tailAny = true;
    }
    return tailAny ? TextAppendCoded(Blank(body), tailText) : body;
}

TextCoded ConsumableBody(const ItemConstDef& def, const void* skinRecord, const IsTooltipInputs& in) {
    bool any = false;
    TextCoded body = Empty();
    const TextCoded description = Description(in);
    if (!description.IsEmpty()) {
        body = TextAppendCoded(body, description);
        any = true;
    }
    // Holds body and any by reference. The first block starts the body, and each later one is set
    // off by a blank line; empty blocks change nothing.
    auto addBlock = [&](TextCoded text) {
        if (text.IsEmpty())
            return;
        body = any ? TextAppendCoded(Blank(body), text) : TextAppendCoded(body, text);
        any = true;
    };
    switch (def.consumableType) {
        case TIP_CONSUMABLE_BOOST:
            addBlock(TextEncodeStr(191000));
            break;
        case TIP_CONSUMABLE_TRANSMUTE:
            // Both the viewer and the skin record are needed to say whether the skin is already
            // held.
            if (in.character && skinRecord)
                addBlock(in.character->HasSkin(skinRecord) ? TextEncodeStr(300335)
                                                           : Span(TIP_GREY, TextEncodeStr(300337)));
            break;
        case TIP_CONSUMABLE_UNLOCK:
            // A missing unlock record leaves its line out.
            if (!in.showUnlockState || !in.unlockPresent || !def.unlocked)
                break;
            // A recipe that is not yet known shows its two counts while they differ, for example 2
            // and 5, and a fixed text once they are equal. Other kinds of unlock only tell known
            // from unknown.
            if (def.unlockType == TIP_UNLOCK_RECIPE) {
                if (in.unlockKnown)
                    addBlock(TextEncodeStr(261702));
                else if (in.unlockCounts[0] != in.unlockCounts[1])
                    addBlock(TextEncodeStrWithParams(336109, {Num(1, in.unlockCounts[0]), Num(2, in.unlockCounts[1])}));
                else
                    addBlock(TextEncodeStr(337924));
            } else if (in.unlockKnown) {
                addBlock(TextEncodeStr(300328));
            } else {
                addBlock(Span(TIP_RED, TextEncodeStr(260330)));
            }
            break;
        default:
            break;
    }
    addBlock(IsTextEncodeItemTypeName(def));
    const TextCoded level = LevelLine(def.requiredLevel, in.character);
    // The level sits directly under the type name with a single break, not as a block of its own.
    if (!level.IsEmpty())
        body = TextAppendCoded(Break(body), level);
    return body;
}

// Description, then one more block after a blank line.
TextCoded DescriptionThen(const IsTooltipInputs& in, TextCoded block) {
    // Either part may be missing: without a description the block stands alone, and without a
    // block no blank line is left behind.
    const TextCoded description = Description(in);
    if (description.IsEmpty())
        return block.IsEmpty() ? Empty() : TextAppendCoded(Empty(), block);
    TextCoded body = TextAppendCoded(Empty(), description);
    return block.IsEmpty() ? body : TextAppendCoded(Blank(body), block);
}

}  // namespace

TextCoded IsTextEncodeItemDefDescription(const ItemConstDef& def, const ItemConstDef* skin, const void* skinRecord,
                                         const IsTooltipInputs& in) {
    switch (def.itemType) {
        case ConstItem::ITEM_TYPE_ARMOR:
        case ConstItem::ITEM_TYPE_BACK:
        case ConstItem::ITEM_TYPE_TRINKET:
        case ConstItem::ITEM_TYPE_WEAPON:
            return EquipmentBody(def, skin, skinRecord, in);
        case ConstItem::ITEM_TYPE_CONSUMABLE:
            return ConsumableBody(def, skinRecord, in);
        case ConstItem::ITEM_TYPE_CONTAINER:
        case ConstItem::ITEM_TYPE_TOOL:
        case ConstItem::ITEM_TYPE_TROPHY:
            return DescriptionThen(in, IsTextEncodeItemTypeName(def));
        case ConstItem::ITEM_TYPE_GATHERING:
        case ConstItem::ITEM_TYPE_GIZMO: {
            // The requirements are built when there is a level to show or something blocks the
            // viewer. Otherwise only the description remains.
            const bool usable = !in.character || !(in.character->GetUsability(def, skin) & IS_USE_BLOCKING);
            return DescriptionThen(in, def.requiredLevel || !usable ? IsTextEncodeRequirements(def, skin, in)
                                                                    : TextCoded());
        }
        case ConstItem::ITEM_TYPE_MINI_PET: {
            TextCoded block;
            // Whether the pet is owned is stated only when there is a viewer; the type name then
            // follows after a blank line.
            if (in.character)
                block = in.miniPetOwned ? TextEncodeStr(302915) : Span(TIP_GREY, TextEncodeStr(310988));
            const TextCoded type = IsTextEncodeItemTypeName(def);
            block = block.IsEmpty() ? type : TextAppendCoded(Blank(block), type);
            return DescriptionThen(in, block);
        }
        case ConstItem::ITEM_TYPE_UPGRADE_COMPONENT: {
            TextCoded body = DescriptionThen(in, TextCoded());
            // The level line follows with one break, and the extra text for kindSubType 3 comes
            // after a blank line.
            const TextCoded level = LevelLine(def.requiredLevel, in.character);
            if (!level.IsEmpty())
                body = TextAppendCoded(Break(body), level);
            if (def.kindSubType == 3)
                body = TextAppendStr(Blank(body), 300362);
            return body;
        }
        case ConstItem::ITEM_TYPE_TRAIT_GUIDE: {
            TextCoded body = Description(in);
            // The built-in wording stands in only when there is no description. It ends in a
            // newline of its own, as the state text below is appended without a break.
            if (body.IsEmpty())
                body = TextAppendCoded(
                    TextEncodeStrWithParams(300447, {Coded(1, in.traitText.IsEmpty() ? Empty() : in.traitText)}),
                    Literal(u"\n"));
            // The red text needs both the refusal and a trait that is already known; either alone
            // gives the normal one.
            const TextCoded state = in.traitRelearnRefused && in.traitKnown ? Span(TIP_RED, TextEncodeStr(300450))
                                                                             : TextEncodeStr(300433);
            return TextAppendCoded(TextAppendCoded(Empty(), body), state);
        }
        default: {
            // Bags have no special body by design of this switch, so only other types are
            // reported. All of them still show their description.
            if (def.itemType != ConstItem::ITEM_TYPE_BAG)
                SayUnknownType(def.itemType);
            const TextCoded description = Description(in);
            return description.IsEmpty() ? Empty() : description;
        }
    }
}

TextCoded IsTextEncodeItemDescription(const ItemClient::CItem* item, const IsTooltipInputs& in) {
    ASSERTMSG(item, "item != NULL");
    if (!item)
        return Empty();
    // The skin the item wears (its own or a transmuted one) is a skin
    // record, read as the wardrobe reads it.
    SkinPoolSkin skin;
    const bool hasSkin = SkinPoolReadSkin(item->GetSkinDef(), &skin);
    // Works on a copy so that the caller's inputs stay untouched. Values the caller did set win
    // over those read from the item in the steps below.
    IsTooltipInputs inputs = in;
    if (inputs.itemName.IsEmpty())
        inputs.itemName = item->GetName();
    if (inputs.skinName.IsEmpty() && hasSkin)
        inputs.skinName = SkinPoolSkinName(skin.record);
    inputs.transmuted = inputs.transmuted || item->GetTransmutedSkinDef() != nullptr;
    // The stat record is taken from the first source that has one: the caller, the item's upgrade
    // data, then the definition's default.
    if (!inputs.statRecord)
        if (const ItemClient::CUpgradeable* upgrades = item->GetUpgradeable())
            inputs.statRecord = upgrades->GetStats();
    if (!inputs.statRecord)
        inputs.statRecord = item->GetDef().defaultStats;
    // Must follow the choice of the stat record, from which the bonus text is looked up. A result
    // of 0 leaves the bonus line out.
    if (inputs.bonusDescription.IsEmpty())
        if (const uint32_t bonus = ItemConstGetStatBonusText(inputs.statRecord))
            inputs.bonusDescription = TextEncodeStr(bonus);
    // The skin definition is passed as a pointer to the local above, so it is valid only during
    // this call; the returned text must not depend on it.
    return IsTextEncodeItemDefDescription(item->GetDef(), hasSkin ? &skin.def : nullptr,
                                          hasSkin ? skin.record : nullptr, inputs);
}

}  // namespace Ui
