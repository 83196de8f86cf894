// Appearance bytes to the model appearance, the appearance check, dye sets,
// colour pickers and creation companions.

#include "Vara/Char/CharAppearance.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"

namespace {

using namespace ContentSchema;

// Indexed by race, then sex, with 0 for male and 1 for female. The male entry has the higher
// number (41 before 40 for race 0), so sorting the pairs would swap the sexes.
constexpr uint32_t APPEARANCE_CONFIG_ENTRIES[CHAR_RACES][2] = {{41, 40}, {43, 42}, {45, 44}, {47, 46}, {49, 48}};
// In the same race and sex order as the table above. ConstCharModelToken turns these names into
// the tokens by which the composite race data is looked up, so a changed spelling loses palettes,
// counts and components alike.
constexpr const char* APPEARANCE_MODEL_NAMES[CHAR_RACES][2] = {
    {"pellikm", "pellikf"}, {"grovakm", "grovakf"}, {"marrenm", "marrenf"},
    {"vesskm", "vesskf"},   {"thornelm", "thornelf"}};
constexpr const char* APPEARANCE_RACE_NAMES[CHAR_RACES] = {"Pellik", "Grovak", "Marren", "Vessk", "Thornel"};
constexpr const char16_t* DYE_SET_STARTER = u"Vl2.Common.Color.Dye Set Starter";
constexpr const char16_t* DYE_SET_THORNEL = u"Vl2.Common.Color.Dye Set Thornel HairMask2";
constexpr const char16_t* GLOW_MASK_PATHS[2] = {u"Vl2.Character.Thornel.Male.GlowMask",
                                                u"Vl2.Character.Thornel.Female.GlowMask"};
// For races without a picker of their own, ConstCharColorPickerShift takes the base colour from
// the first of these two records and the shift from the second.
constexpr uint32_t PICKER_COLOR_RECORD[4] = {0x869B313A, 0x4C4094DB, 0xDFA285AA, 0x19F6DA05};
constexpr uint32_t PICKER_DYE_COLOR[4] = {0xD07E23E0, 0x48C0E3F1, 0x9826B486, 0xD56AC216};
// Must stay the position that APPEARANCE_KINDS marks KIND_PICKER; the check and the colour lookup
// both find the picker option by this byte.
constexpr uint32_t PICKER_POSITION = 37;
// The one byte whose slider may set the model's scale; a scalar slider on another byte is logged
// and ignored. The same byte is also read as the body skin number.
constexpr uint32_t SCALE_POSITION = 28;
constexpr uint32_t SHIFT_MATERIAL = 1;
// Keeps the product of count and element size in AppearanceList within 32 bits: below 65536
// elements of less than 65536 bytes each cannot wrap round to a small range that would pass the
// arena check.
constexpr uint32_t MAX_APPEARANCE_LIST = 0x10000;
// Depths 0 to 15 are walked. The limit ends the recursion when damaged content makes a group its
// own descendant.
constexpr unsigned MAX_GROUP_DEPTH = 16;
constexpr unsigned PALETTE_CHARS = 256;

// Check kinds of the appearance positions.
enum EAppearanceKind : uint8_t {
    KIND_BEARD_COUNT = 0,
    KIND_BEARD = 1,
    KIND_PRESET = 2,
    KIND_EARS_COUNT = 3,
    KIND_EARS = 4,
    KIND_FACE = 5,
    KIND_HAIR = 9,
    KIND_RACE = 10,
    KIND_BODY_SKIN = 11,
    KIND_SEX = 12,
    KIND_PATTERN = 14,
    KIND_PICKER = 16,
    KIND_DYE = 20,
    KIND_MODEL_DYE = 21,
    // Bytes 13 and 17 pass by themselves because they are judged with their partners: 13 is the
    // number of the face in byte 12, 17 that of the hair in byte 16.
    KIND_NONE = 22,
    // Also the fallback: PositionPasses turns the beard count of Thornel and the picker of the
    // other races into this kind.
    KIND_SLIDER = 23,
};
// Seven positions to a row, so the last entry of the fourth row is byte 27, the race, and the
// second of the fifth is byte 29, the sex. The order must agree with the bytes
// ConstCharAppearanceToModel reads.
constexpr uint8_t APPEARANCE_KINDS[CHAR_APPEARANCE_BYTES] = {
    KIND_BEARD_COUNT, KIND_BEARD,  KIND_PRESET, KIND_SLIDER,    KIND_EARS_COUNT, KIND_EARS,   KIND_SLIDER,
    KIND_SLIDER,      KIND_SLIDER, KIND_SLIDER, KIND_SLIDER,    KIND_SLIDER,     KIND_FACE,   KIND_NONE,
    KIND_DYE,         KIND_MODEL_DYE, KIND_HAIR, KIND_NONE,     KIND_SLIDER,     KIND_SLIDER, KIND_SLIDER,
    KIND_SLIDER,      KIND_SLIDER, KIND_SLIDER, KIND_SLIDER,    KIND_SLIDER,     KIND_SLIDER, KIND_RACE,
    KIND_BODY_SKIN,   KIND_SEX,    KIND_DYE,    KIND_PATTERN,   KIND_DYE,        KIND_SLIDER, KIND_SLIDER,
    KIND_SLIDER,      KIND_SLIDER, KIND_PICKER, KIND_SLIDER,    KIND_SLIDER,     KIND_SLIDER, KIND_SLIDER,
    KIND_SLIDER,      KIND_SLIDER, KIND_DYE};

// Null and fields past the arena read as 0. Callers lean on this: a missing configuration yields
// list counts of 0, so whole lookups can be chained without a null test at each step.
uint32_t AppearanceWord(const void* at, uint32_t offset) {
    const uint8_t* field = at ? ContentArenaRange(ContentArenaOffsetOf(at) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}
float AppearanceFloat(const void* at, uint32_t offset) {
    const uint32_t bits = AppearanceWord(at, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
// The token's low word is stored first and its high word four bytes later.
Token64 AppearanceToken(const void* at, uint32_t offset) {
    return Token64(uint64_t{AppearanceWord(at, offset + 4)} << 32 | AppearanceWord(at, offset));
}

// A counted list of a record or block: its elements, or null (count 0).
const uint8_t* AppearanceList(const void* at, uint32_t slot, uint32_t countAt, uint32_t bytes, uint32_t* count) {
    *count = AppearanceWord(at, countAt);
    // An empty list is ordinary content, so it returns before the check below and isn't logged.
    if (!*count)
        return nullptr;
    // The bound is tested before the multiplication, and the range covers the whole list, so
    // callers may read each element directly without asking the arena again.
    const uint8_t* elements =
        *count < MAX_APPEARANCE_LIST ? ContentArenaRange(AppearanceWord(at, slot), *count * bytes) : nullptr;
    // Clearing the count lets callers loop or test on the count alone; a count above 0 means the
    // pointer is usable.
    if (!DATA_CHECK_OK(elements, "creation content: list of %u elements unusable", *count))
        *count = 0;
    return elements;
}

// An empty name counts as no name, so a race whose palette text is blank has no dye set and ends
// up with the neutral colour.
const void* RecordByName(uint32_t type, const char16_t* name) {
    const Content::CContext* content = ContentContext();
    return content && name && *name ? content->FindByNameAndType(type, ContentName(name)) : nullptr;
}

// A dye set's colour entries (null, 0 without the set).
const uint8_t* DyeSetColors(const void* dyeSet, uint32_t* count) {
    return AppearanceList(dyeSet, DYE_SET_COLORS, DYE_SET_COLOR_COUNT, COLOR_ENTRY_BYTES, count);
}
// The shift's five parts are passed by position, so their order here must follow the fields of
// CompositeColor.
CompositeColor ShiftOf(const void* dyeColor) {
    const CharColorShift shift = DyeColorGetMaterialShift(dyeColor, SHIFT_MATERIAL);
    return CompositeColor{shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
}
// The entry holds the dye's arena offset. The range spans a full dye record, and a dye that
// doesn't fit gives null, which callers that read its base colour must test for.
const void* EntryDye(const uint8_t* entry) {
    return ContentArenaRange(BytesLoadLe32(entry + COLOR_ENTRY_DYE), DYE_RECORD_BYTES);
}
// The colour of a dye set at index modulo its count; the neutral colour
// (no change) without colours, as a dye without an entry gives.
CompositeColor DyeSetColorAt(const void* dyeSet, uint32_t index) {
    uint32_t count;
    const uint8_t* colors = DyeSetColors(dyeSet, &count);
    // An index past the end wraps round: index 7 in a set of 5 colours gives entry 2. The
    // remainder is taken before the multiplication by the entry size.
    return count ? ShiftOf(EntryDye(colors + index % count * COLOR_ENTRY_BYTES)) : COMPOSITE_COLOR_NEUTRAL;
}
// Whether index names a colour of the list that may be offered.
bool ColorAllowed(const uint8_t* colors, uint32_t count, uint32_t index, bool allowRestricted) {
    // Here an index past the end is refused, not wrapped as DyeSetColorAt does, so index 7 of 5
    // colours fails. The bound is tested first because an empty list has a null pointer.
    return index < count &&
           (allowRestricted || BytesLoadLe32(colors + index * COLOR_ENTRY_BYTES + COLOR_ENTRY_RESTRICTION) == 0);
}

// The race's palette of a dye position, as a dye set record.
const void* PaletteDyeSet(Token64 raceToken, uint32_t position) {
    const PackCompositeRaceDataV18* race = CompositeFindRaceData(raceToken);
    if (!race)
        return nullptr;
    // Positions other than 32 and 44 fall through to the hair palette, so callers must pass only a
    // byte that takes its colour from one of the three palettes.
    const char16_t* stored = position == 32   ? race->eyeColorPalette
                             : position == 44 ? race->skinPatternPalette
                                              : race->hairColorPalette;  // 14, 30
    char16_t name[PALETTE_CHARS];
    CompositeCopyText(stored, name, PALETTE_CHARS);
    return RecordByName(Content::CONTENT_TYPE_DYE_SET, name);
}

// Calls visit(option) for every option of the groups, children included.
template <class Visit>
void ForEachOption(const uint8_t* groups, uint32_t count, unsigned depth, const Visit& visit) {
    // Checked before the groups are read, so a nest that is too deep loses its lower levels and
    // the rest is still visited.
    if (!DATA_CHECK_OK(depth < MAX_GROUP_DEPTH, "creation content: option groups nested past %u", depth))
        return;
    for (uint32_t g = 0; g < count; ++g) {
        const uint8_t* group = groups + g * GROUP_BYTES;
        uint32_t optionCount, childCount;
        const uint8_t* options = AppearanceList(group, GROUP_OPTIONS, GROUP_OPTION_COUNT, OPTION_BYTES, &optionCount);
        // A group's own options come before those of its children, and groups follow content
        // order. Searches that keep the first match, such as the one for the colour picker, depend
        // on this order.
        for (uint32_t o = 0; o < optionCount; ++o)
            visit(options + o * OPTION_BYTES);
        const uint8_t* children = AppearanceList(group, GROUP_CHILDREN, GROUP_CHILD_COUNT, GROUP_BYTES, &childCount);
        ForEachOption(children, childCount, depth + 1, visit);
    }
}
template <class Visit>
void ForEachConfigOption(const void* config, const Visit& visit) {
    // A null configuration gives a count of 0, so visit is simply not called.
    uint32_t count;
    const uint8_t* groups = AppearanceList(config, CREATE_GROUPS, CREATE_GROUP_COUNT, GROUP_BYTES, &count);
    ForEachOption(groups, count, 0, visit);
}
// The byte an option edits, or CHAR_APPEARANCE_BYTES for an unknown adjustment.
uint32_t OptionPosition(const uint8_t* option) {
    // The value for an unknown type lies one past the last byte, so it matches no position a
    // caller compares it with, but it must be tested before it is used as an index.
    const uint32_t type = BytesLoadLe32(option + OPTION_ADJUSTMENT);
    return DATA_CHECK_OK(type < CHAR_ADJUSTMENT_TYPES, "creation content: adjustment type %u", type)
               ? ConstCharAdjustmentPosition(type)
               : CHAR_APPEARANCE_BYTES;
}
// The caller must have settled the option's control type first, because that decides which size,
// and which field offsets, apply to the block.
const void* OptionControl(const uint8_t* option, uint32_t bytes) {
    return ContentArenaRange(BytesLoadLe32(option + OPTION_CONTROL), bytes);
}

// Turns the appearance bytes into morph weights, bone scales and the model's scale. Only slider
// options count here; colours and component numbers are read straight from their bytes in
// ConstCharAppearanceToModel.
void ApplyGroup(const uint8_t* group, const uint8_t* appearance, CharModelAppearance* model, unsigned depth) {
    ASSERTMSG(group, "optionGroup");
    if (!DATA_CHECK_OK(depth < MAX_GROUP_DEPTH, "creation content: option groups nested past %u", depth))
        return;
    uint32_t optionCount, childCount;
    const uint8_t* options = AppearanceList(group, GROUP_OPTIONS, GROUP_OPTION_COUNT, OPTION_BYTES, &optionCount);
    for (uint32_t o = 0; o < optionCount; ++o) {
        const uint8_t* option = options + o * OPTION_BYTES;
        if (BytesLoadLe32(option + OPTION_CONTROL_TYPE) != Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER)
            continue;
        const void* slider = OptionControl(option, SLIDER_BYTES);
        const uint32_t position = OptionPosition(option);
        // Both tests guard what follows: the slider's fields would all read 0, and the position is
        // used as an index into the appearance.
        if (!DATA_CHECK_OK(slider, "creation content: slider option without its slider") ||
            position >= CHAR_APPEARANCE_BYTES)
            continue;
        const uint32_t steps = AppearanceWord(slider, SLIDER_STEPS);
        // The steps are the divisor below, so a slider without any is skipped.
        if (!DATA_CHECK_OK(steps, "creation content: slider of 0 steps"))
            continue;
        const float min = AppearanceFloat(slider, SLIDER_MIN), max = AppearanceFloat(slider, SLIDER_MAX);
        // With min 0.8, max 1.2 and 20 steps, byte 5 gives 0.8 + 0.4 * 5 / 20 = 0.9 and byte 20
        // gives the maximum. Nothing is clamped: byte 25 would give 1.3. ConstCharCheckAppearance
        // is what refuses bytes above the steps.
        const float value = min + (max - min) * appearance[position] / static_cast<float>(steps);
        switch (AppearanceWord(slider, SLIDER_TARGET)) {
            case Content::CHAR_CREATE_SLIDER_TARGET_MORPH:
                model->morphWeights.Set(AppearanceToken(slider, SLIDER_MORPH), value);
                break;
            // The sign picks the bone when both tokens are set: a value of -0.3 is stored as 0.3
            // under the negative token. The entry of the opposite token isn't touched.
            case Content::CHAR_CREATE_SLIDER_TARGET_BONE: {
                const Token64 negative = AppearanceToken(slider, SLIDER_BONE_NEGATIVE);
                const Token64 positive = AppearanceToken(slider, SLIDER_BONE_POSITIVE);
                // A slider with only a negative token scales that bone by the value itself; with both
                // a value of 0 stays on the positive side, the negative side only takes values below 0.
                if (!positive.IsValid() && negative.IsValid())
                    model->boneScales.Set(negative, value);
                else if (value >= 0.0f || !negative.IsValid())
                    model->boneScales.Set(positive, value);
                else
                    model->boneScales.Set(negative, -value);
                break;
            }
            case Content::CHAR_CREATE_SLIDER_TARGET_SCALAR:
                if (DATA_CHECK_OK(position == SCALE_POSITION, "creation content: scalar slider at byte %u", position))
                    model->scale = value;
                break;
            default:
                // An unknown target is logged and costs just this one slider; the loop goes on
                // with the next option.
                DATA_CHECK_OK(false, "creation content: slider target %u", AppearanceWord(slider, SLIDER_TARGET));
                break;
        }
    }
    // Children are applied after the group's own options. Where two sliders write the same token,
    // the later value replaces the earlier, so the child's stands.
    const uint8_t* children = AppearanceList(group, GROUP_CHILDREN, GROUP_CHILD_COUNT, GROUP_BYTES, &childCount);
    for (uint32_t c = 0; c < childCount; ++c)
        ApplyGroup(children + c * GROUP_BYTES, appearance, model, depth + 1);
}

// Whether the token, its number set, names one of the configuration's entries.
bool ConfigHasToken(const void* config, uint32_t slot, uint32_t countAt, Token64 token) {
    uint32_t count;
    const uint8_t* entries = AppearanceList(config, slot, countAt, TOKEN_ENTRY_BYTES, &count);
    for (uint32_t i = 0; i < count; ++i) {
        if (AppearanceToken(entries + i * TOKEN_ENTRY_BYTES, TOKEN_ENTRY_TOKEN) == token)
            return true;
    }
    return false;
}

// An invalid token is turned down before the composite data is searched.
bool ComponentExists(Token64 race, Token64 component) {
    return component.IsValid() && CompositeFindComponent(false, race, component) != nullptr;
}

// The check of one position with byte value v (not 0).
bool PositionPasses(const uint8_t* appearance, uint32_t position, uint32_t v, bool allowRestricted) {
    // Each position is judged by the race and sex in bytes 27 and 29. If either is out of range,
    // the first non-zero byte fails, so the reported position may not be the one at fault: race 9
    // with byte 3 set is reported as 3. The test also keeps the asserts of ConstCharCreateConfig
    // and ConstCharModelToken from firing on bad input.
    const uint32_t race = appearance[27], sex = appearance[29];
    if (race >= CHAR_RACES || sex >= CHAR_SEX_NONE)
        return false;
    const void* config = ConstCharCreateConfig(race, sex);
    const Token64 raceToken = ConstCharModelToken(race, sex);
    const PackCompositeRaceDataV18* raceData = CompositeFindRaceData(raceToken);
    const bool thornel = race == CHAR_RACE_THORNEL;
    uint8_t kind = position < CHAR_APPEARANCE_BYTES ? APPEARANCE_KINDS[position] : uint8_t{KIND_SLIDER};
    // Thornel have no beards and a colour picker of their own.
    if ((thornel && kind == KIND_BEARD_COUNT) || (!thornel && kind == KIND_PICKER))
        kind = KIND_SLIDER;
    switch (kind) {
        case KIND_NONE: return true;
        // Without a configuration no slider value can be confirmed, so a non-zero byte fails.
        case KIND_SLIDER: return config && ConstCharOptionSliderAllows(config, v, position);
        case KIND_PRESET: return v < AppearanceWord(config, CREATE_PRESET_COUNT);
        case KIND_RACE: return v < CHAR_RACES;
        case KIND_BODY_SKIN: return v < 16;
        case KIND_SEX: return v <= 1;
        case KIND_BEARD_COUNT: return raceData && v < raceData->beardCount;
        case KIND_EARS_COUNT: return raceData && v < raceData->earsCount;
        case KIND_PATTERN: return raceData && v < raceData->skinPatternCount;
        case KIND_BEARD:
            return raceData && raceData->beardCount &&
                   ComponentExists(raceToken, CompositeGetBeard(v, raceToken).WithNumber(appearance[1]));
        case KIND_EARS:
            return raceData && raceData->earsCount &&
                   ComponentExists(raceToken, CompositeGetEars(v, raceToken).WithNumber(appearance[5]));
        // The index in this byte picks the face and byte 13 supplies its number; the two together
        // must be a face the configuration lists. Hair works the same way with bytes 16 and 17.
        case KIND_FACE:
            return raceData && raceData->faceCount &&
                   ConfigHasToken(config, CREATE_FACES, CREATE_FACE_COUNT,
                                  CompositeGetFace(v, raceToken).WithNumber(appearance[13]));
        case KIND_HAIR:
            return raceData && raceData->hairCount &&
                   ConfigHasToken(config, CREATE_HAIR, CREATE_HAIR_COUNT,
                                  CompositeGetHair(v, raceToken).WithNumber(appearance[17]));
        case KIND_DYE:
        case KIND_MODEL_DYE: {
            // Byte 15, the skin colour, uses the model's own dye set; bytes 14, 30, 32 and 44 use
            // the palettes named in the race data.
            const void* dyeSet = kind == KIND_DYE ? PaletteDyeSet(raceToken, position) : ConstCharDyeSet(raceToken);
            uint32_t count;
            const uint8_t* colors = DyeSetColors(dyeSet, &count);
            return ColorAllowed(colors, count, v, allowRestricted);
        }
        case KIND_PICKER: {
            // Starts out true for an existing configuration, and each picker option on byte 37 may
            // turn it false, so the colour must be allowed by all of them. Only Thornel get here,
            // since other races were switched to the slider check.
            bool passes = config != nullptr;
            ForEachConfigOption(config, [&](const uint8_t* option) {
                if (BytesLoadLe32(option + OPTION_CONTROL_TYPE) != Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER ||
                    OptionPosition(option) != PICKER_POSITION)
                    return;
                uint32_t count;
                const uint8_t* colors = AppearanceList(OptionControl(option, PICKER_BYTES), PICKER_COLORS,
                                                       PICKER_COLOR_COUNT, COLOR_ENTRY_BYTES, &count);
                passes = passes && ColorAllowed(colors, count, v, allowRestricted);
            });
            return passes;
        }
        default: return false;
    }
}

}  // namespace

// Binary search over entries sorted by key[1], then key[0], which is the numeric order of the
// 64-bit token. Without a match, index receives the place where the key belongs: among {5, 1} and
// {2, 2}, the key {9, 1} gives 1. The returned pointer holds only until the next insert shifts the
// entries.
const CharAppearanceEntry* ConstCharAppearanceList::Find(uint32_t first, uint32_t second, unsigned* index) const {
    unsigned low = 0, high = m_entries.Count();
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        const CharAppearanceEntry& e = m_entries[mid];
        if (e.key[1] < second || (e.key[1] == second && e.key[0] < first))
            low = mid + 1;
        else
            high = mid;
    }
    *index = low;
    // The search can end one past the last entry, so the bound is tested before the keys are
    // compared.
    const bool found = low < m_entries.Count() && m_entries[low].key[0] == first && m_entries[low].key[1] == second;
    return found ? &m_entries[low] : nullptr;
}

// The index must be the one Find gave for the same key; any other place breaks the sorted order
// that Find relies on. Use the returned reference before inserting again.
CharAppearanceEntry& ConstCharAppearanceList::Insert(unsigned index, uint32_t first, uint32_t second) {
    ASSERT(index <= m_entries.Count());
    CharAppearanceEntry& entry = m_entries.InsertAt(index);
    entry = CharAppearanceEntry{{first, second}, 0.0f, 0};
    return entry;
}

// Keeps one entry per key: setting a key again overwrites its value in place.
void ConstCharAppearanceList::Set(Token64 key, float value) {
    unsigned index;
    if (Find(key.Low(), key.High(), &index)) {
        m_entries[index].value = value;
        return;
    }
    Insert(index, key.Low(), key.High()).value = value;
}

// Null means the key was not set, which differs from an entry whose value is 0.
const float* ConstCharAppearanceList::Get(Token64 key) const {
    unsigned index;
    const CharAppearanceEntry* found = Find(key.Low(), key.High(), &index);
    return found ? &found->value : nullptr;
}

// Range errors are asserted here, not reported, so callers holding unchecked bytes must test race
// and sex first.
Token64 ConstCharModelToken(uint32_t race, uint32_t sex) {
    ASSERTMSG(race < CHAR_RACES, "race < CHAR_RACES");
    ASSERTMSG(sex < CHAR_SEX_NONE, "sex < CHAR_SEX_NONE");
    return Token64(APPEARANCE_MODEL_NAMES[race][sex]);
}

const void* ConstCharCreateConfig(uint32_t race, uint32_t sex) {
    ASSERTMSG(race < CHAR_RACES, "race < CHAR_RACES");
    ASSERTMSG(sex < CHAR_SEXES, "sex < CHAR_SEXES");
    ASSERTMSG(sex != CHAR_SEX_NONE, "sex != CHAR_SEX_NONE");
    const ContentValueCell* cell = ContentConfigGetValue(APPEARANCE_CONFIG_ENTRIES[race][sex]);
    const void* record = cell ? ContentValueGetRecord(*cell, Content::CONTENT_TYPE_CHAR_CREATE_CONFIG) : nullptr;
    // Asks for the record again at its full size. Afterwards its fixed fields are known to lie
    // inside the arena, and a record cut short counts as missing.
    record = record ? ContentArenaRange(ContentArenaOffsetOf(record), CREATE_RECORD_BYTES) : nullptr;
    DATA_CHECK(record, nullptr, "no creation configuration for race %u sex %u", race, sex);
    return record;
}

// The given group is depth 0, so it may hold MAX_GROUP_DEPTH levels counting itself. Values are
// added to what the model already contains.
void ConstCharApplyOptionGroup(const void* optionGroup, const uint8_t* appearance, CharModelAppearance* model) {
    ApplyGroup(static_cast<const uint8_t*>(optionGroup), appearance, model, 0);
}

// Copies just what the composite needs to pick and colour its parts. Morph weights, bone scales,
// the scale and the preset stay behind in the model, so a caller must apply those separately.
void ConstCharModelToComposite(const CharModelAppearance& model, CompositeAppearance* out) {
    out->race = model.raceToken;
    out->beardIndex = model.beardIndex;
    out->beardNumber = model.beardNumber;
    out->earsIndex = model.earsIndex;
    out->earsNumber = model.earsNumber;
    out->faceIndex = model.faceIndex;
    out->faceNumber = model.faceNumber;
    out->hairIndex = model.hairIndex;
    out->hairNumber = model.hairNumber;
    out->skinPatternIndex = model.skinPatternIndex;
    out->bodySkinNumber = model.bodySkinNumber;
    out->eyeColor = model.eyeColor;
    out->hairColor1 = model.hairColor;
    out->hairColor2 = model.hairColor2;
    out->patternColor = model.patternColor;
    out->skinColor = model.skinColor;
}

// Fails only for a race or sex out of range. Missing content doesn't fail it: colours become
// neutral and sliders are skipped. The model isn't cleared first, so weights and scales from an
// earlier use remain unless a slider sets the same token.
bool ConstCharAppearanceToModel(const uint8_t* appearance, CharModelAppearance* model) {
    ASSERT(appearance && model);
    const uint32_t race = appearance[27], sex = appearance[29];
    DATA_CHECK(race < CHAR_RACES && sex < CHAR_SEX_NONE, false, "appearance: race %u sex %u", race, sex);
    model->race = race;
    model->sex = sex;
    model->raceToken = ConstCharModelToken(race, sex);
    const bool thornel = race == CHAR_RACE_THORNEL;
    model->hairColor2 = DyeSetColorAt(PaletteDyeSet(model->raceToken, 30), appearance[30]);
    model->eyeColor = DyeSetColorAt(PaletteDyeSet(model->raceToken, 32), appearance[32]);
    model->patternColor = DyeSetColorAt(PaletteDyeSet(model->raceToken, 44), appearance[44]);
    // Thornel take both hair colours from byte 30 and ignore byte 14, so hairColor2 has to be
    // worked out before this line.
    model->hairColor = thornel ? model->hairColor2 : DyeSetColorAt(PaletteDyeSet(model->raceToken, 14), appearance[14]);
    model->skinColor = DyeSetColorAt(ConstCharDyeSet(model->raceToken), appearance[15]);
    // The pairs aren't stored alike: beard and ears have the number first and then the index (0
    // and 1, 4 and 5), while face and hair have the index first (12 and 13, 16 and 17).
    model->beardNumber = appearance[0];
    model->beardIndex = appearance[1];
    model->earsNumber = appearance[4];
    model->earsIndex = appearance[5];
    model->faceIndex = appearance[12];
    model->faceNumber = appearance[13];
    model->hairIndex = appearance[16];
    model->hairNumber = appearance[17];
    model->bodySkinNumber = appearance[28];
    model->skinPatternIndex = appearance[31];
    const void* config = ConstCharCreateConfig(race, sex);
    uint32_t presetCount;
    const uint8_t* presets = AppearanceList(config, CREATE_PRESETS, CREATE_PRESET_COUNT, PRESET_BYTES, &presetCount);
    // A preset number past the list leaves the preset fields as the caller passed them. An
    // unusable list has count 0 and so ends the same way, as does a missing configuration.
    if (appearance[2] < presetCount) {
        const uint8_t* preset = presets + appearance[2] * PRESET_BYTES;
        model->presetWord = BytesLoadLe32(preset + PRESET_WORD);
        model->presetTexture = AppearanceToken(preset, PRESET_TEXTURE);
        const char16_t* name = ContentArenaText(BytesLoadLe32(preset + PRESET_NAME));
        // A preset whose name lies outside the arena gets hash 0.
        model->presetNameHash = name ? StrHash(name) : 0;
        model->presetValues[0] = AppearanceFloat(preset, PRESET_VALUE_0);
        model->presetValues[1] = AppearanceFloat(preset, PRESET_VALUE_1);
    }
    uint32_t groupCount;
    const uint8_t* groups = AppearanceList(config, CREATE_GROUPS, CREATE_GROUP_COUNT, GROUP_BYTES, &groupCount);
    for (uint32_t g = 0; g < groupCount; ++g)
        ApplyGroup(groups + g * GROUP_BYTES, appearance, model, 0);
    return true;
}

void ConstCharColorPickerShift(uint8_t outBgr[3], uint32_t race, uint32_t sex, uint32_t index) {
    ASSERTMSG(race <= CHAR_RACES, "race <= CHAR_RACES");
    ASSERTMSG(sex <= CHAR_SEXES, "sex <= CHAR_SEXES");
    // Set to black first, so each early return below leaves a defined colour.
    outBgr[0] = outBgr[1] = outBgr[2] = 0;
    const void* dyeColor = nullptr;
    const void* baseColor = nullptr;
    // A race or sex equal to its upper bound is allowed by the asserts and takes the other branch,
    // with the two fixed records. So do all races but Thornel.
    if (race == CHAR_RACE_THORNEL && sex < CHAR_SEX_NONE) {
        const void* config = ConstCharCreateConfig(race, sex);
        const uint8_t* picker = nullptr;
        ForEachConfigOption(config, [&](const uint8_t* option) {
            // Keeps the first option on the byte whatever its control type; the type is tested
            // afterwards, so a later, proper picker doesn't stand in for a mistyped first one.
            if (!picker && OptionPosition(option) == PICKER_POSITION)
                picker = option;
        });
        // The content decides: a missing or mistyped option is logged and gives black.
        DATA_CHECK_VOID(picker, "creation content: no colour picker for byte %u", PICKER_POSITION);
        DATA_CHECK_VOID(BytesLoadLe32(picker + OPTION_CONTROL_TYPE) ==
                            Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER,
                        "creation content: the option of byte %u is no colour picker", PICKER_POSITION);
        uint32_t count;
        const uint8_t* colors =
            AppearanceList(OptionControl(picker, PICKER_BYTES), PICKER_COLORS, PICKER_COLOR_COUNT, COLOR_ENTRY_BYTES, &count);
        if (!count)
            return;
        // The entry's dye provides both the base colour and the shift. The index wraps, so 7 of 5
        // colours uses entry 2.
        dyeColor = baseColor = EntryDye(colors + index % count * COLOR_ENTRY_BYTES);
    } else {
        Guid guid;
        const Content::CContext* content = ContentContext();
        std::memcpy(&guid, PICKER_COLOR_RECORD, sizeof guid);
        baseColor = content ? content->FindByGuid(guid) : nullptr;
        std::memcpy(&guid, PICKER_DYE_COLOR, sizeof guid);
        dyeColor = content ? content->FindByGuid(guid) : nullptr;
    }
    const uint8_t* base = baseColor ? ContentArenaRange(ContentArenaOffsetOf(baseColor) + DYE_BASE_RGB, 3) : nullptr;
    if (!base)
        return;
    DyeColorApplyShift(outBgr, base, ShiftOf(dyeColor));
}

bool ConstCharHasGlowMask(Token64 model) {
    return model == ConstCharModelToken(CHAR_RACE_THORNEL, 0) || model == ConstCharModelToken(CHAR_RACE_THORNEL, 1);
}

void ConstCharGlowMask(const char16_t** path, Token64* token, Token64 model) {
    ASSERTMSG(token, "token");
    ASSERTMSG(path, "path");
    *path = nullptr;
    *token = Token64();
    // The outputs were cleared above, so a model without a mask leaves a null path and a default
    // token.
    if (!ConstCharHasGlowMask(model))
        return;
    *path = GLOW_MASK_PATHS[model == ConstCharModelToken(CHAR_RACE_THORNEL, 1) ? 1 : 0];
    *token = Token64("glowMask");
}

const void* ConstCharDyeSet(Token64 model) {
    // Playable models are recognised by comparing tokens, and their dye set has a fixed name: one
    // for both Thornel models and one shared by all the others.
    for (uint32_t race = 0; race < CHAR_RACES; ++race) {
        for (uint32_t sex = 0; sex < CHAR_SEX_NONE; ++sex) {
            if (model == ConstCharModelToken(race, sex))
                return RecordByName(Content::CONTENT_TYPE_DYE_SET,
                                    race == CHAR_RACE_THORNEL ? DYE_SET_THORNEL : DYE_SET_STARTER);
        }
    }
    // A token that matched no playable model belongs to the composite data's other races, whose
    // skin palette names the dye set instead.
    const PackCompositeRaceDataV18* race = CompositeFindRaceData(model);
    if (!race)
        return nullptr;
    char16_t name[PALETTE_CHARS];
    CompositeCopyText(race->skinColorPalette, name, PALETTE_CHARS);
    return RecordByName(Content::CONTENT_TYPE_DYE_SET, name);
}

bool ConstCharSkinColor(uint8_t rgb[3], uint32_t race, uint32_t sex, uint32_t index) {
    // Black is stored before the checks, so rgb is defined even when the answer is false.
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (race >= CHAR_RACES || sex >= CHAR_SEX_NONE)
        return false;
    uint32_t count;
    const uint8_t* colors = DyeSetColors(ConstCharDyeSet(ConstCharModelToken(race, sex)), &count);
    // Gives the dye's base colour as stored, without the material shift that ConstCharDyeSetColor
    // returns. An index past the end wraps round.
    const void* dye = count ? EntryDye(colors + index % count * COLOR_ENTRY_BYTES) : nullptr;
    const uint8_t* base = dye ? ContentArenaRange(ContentArenaOffsetOf(dye) + DYE_BASE_RGB, 3) : nullptr;
    if (!base)
        return false;
    std::memcpy(rgb, base, 3);
    return true;
}

bool ConstCharDyeSetColor(uint32_t race, uint32_t sex, uint32_t index, CompositeColor* out) {
    ASSERT(out);
    *out = CompositeColor{};
    // Race 5 or sex 3 stand for a model of the composite data's own.
    const void* dyeSet = race < CHAR_RACES && sex < CHAR_SEX_NONE ? ConstCharDyeSet(ConstCharModelToken(race, sex))
                                                               : nullptr;
    uint32_t count;
    const uint8_t* colors = DyeSetColors(dyeSet, &count);
    // Unlike DyeSetColorAt, which hides an empty set behind the neutral colour, this tells the
    // caller that there was no colour to give. A null dye set ends here too, with a count of 0.
    if (!count)
        return false;
    *out = ShiftOf(EntryDye(colors + index % count * COLOR_ENTRY_BYTES));
    return true;
}

bool ConstCharOptionSliderAllows(const void* config, uint32_t value, uint32_t position) {
    bool allows = false;
    ForEachConfigOption(config, [&](const uint8_t* option) {
        // The walk can't be stopped from inside the visitor, so once a slider has allowed the
        // value the remaining options are passed over.
        if (allows || BytesLoadLe32(option + OPTION_CONTROL_TYPE) != Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER ||
            OptionPosition(option) != position)
            return;
        const void* slider = OptionControl(option, SLIDER_BYTES);
        // The comparison includes the steps themselves, because a byte equal to them is the
        // slider's maximum: 20 steps allow the values 0 to 20. One matching slider is enough.
        allows = slider && AppearanceWord(slider, SLIDER_STEPS) >= value;
    });
    return allows;
}

// Returns the lowest failing position, or -1 when all pass. Position 0 is a real failure, so
// callers must compare with 0 by sign and not test for non-zero.
int32_t ConstCharCheckAppearance(const uint8_t* appearance, bool allowRestricted) {
    ASSERT(appearance);
    for (uint32_t position = 0; position < CHAR_APPEARANCE_BYTES; ++position) {
        const uint32_t v = appearance[position];
        // A zero byte is accepted without a look at the content, even where a list is empty, so an
        // appearance of zeros passes with no configuration loaded.
        if (v && !PositionPasses(appearance, position, v, allowRestricted))
            return static_cast<int32_t>(position);
    }
    return -1;
}

bool ConstCharValidateAppearance(uint32_t profession, const uint8_t* appearance, bool allowRestricted) {
    const int32_t failed = ConstCharCheckAppearance(appearance, allowRestricted);
    // A failure is logged and nothing more: the answer stays true and the bytes are left as they
    // are. Call ConstCharCheckAppearance for the verdict itself.
    if (failed >= 0) {
        const char* professionName = ConstCharProfessionName(profession);
        // The race may be the very byte that failed, so it is tested against the table's size
        // before its name is looked up.
        const uint32_t race = appearance[27];
        LogPrintfA(LOG_ERROR, "Bad character appearance data in %s / %s / %s (byte %d)",
                   professionName ? professionName : "(null)",
                   race < CHAR_RACES ? APPEARANCE_RACE_NAMES[race] : "(null)", appearance[29] ? "Female" : "Male",
                   failed);
    }
    return true;
}

void ConstCharCompanionGuid(uint32_t type, uint32_t choice, uint32_t words[4]) {
    // The type fills bits 4 to 11 and the choice bit 0: type 3 with choice 1 gives 0x3B5C0031.
    words[0] = 0x3B5C0000u | (type & 0xFF) << 4 | (choice & 1);
    words[1] = 0x4A7C1EF0;
    words[2] = 0x0D19E1AF;
    words[3] = 0xA43A5B1B;
}

const void* ConstCharCompanionRecord(uint32_t race, uint32_t type, uint32_t sex, uint32_t index, uint32_t flags) {
    ASSERTMSG(type >= 1 && type <= 9, "type >= 1 && type <= 9");
    const Content::CContext* content = ContentContext();
    // Index 0 goes to the configuration's list even when a fixed flag is set. For any other index
    // the flags lead to one record per type and choice, and the index value itself no longer
    // matters.
    if ((flags & (CHAR_COMPANION_FIXED_A | CHAR_COMPANION_FIXED_B)) && index) {
        uint32_t words[4];
        ConstCharCompanionGuid(type, (flags & CHAR_COMPANION_SECOND) ? 1 : 0, words);
        Guid guid;
        std::memcpy(&guid, words, sizeof guid);
        const void* record = content ? content->FindByGuid(guid) : nullptr;
        // The Guid alone doesn't prove the kind of record, so its type is compared before it is
        // handed out. There is no fallback to the list from here.
        return record && AppearanceWord(record, RECORD_TYPE) == Content::CONTENT_TYPE_COMPANION ? record : nullptr;
    }
    uint32_t count;
    const uint8_t* companions = AppearanceList(ConstCharCreateConfig(race, sex), CREATE_COMPANIONS,
                                               CREATE_COMPANION_COUNT, COMPANION_BYTES, &count);
    // Companions are numbered from 1 in the content, so index 0 looks for number 1. A missing
    // number falls back to the next lower one: index 2 tries 3, then 2, then 1.
    for (uint32_t number = index + 1; number >= 1; --number) {
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* entry = companions + i * COMPANION_BYTES;
            if (BytesLoadLe32(entry + COMPANION_TYPE) == type && BytesLoadLe32(entry + COMPANION_NUMBER) == number) {
                // An entry whose record lies outside the arena is passed over, and the search goes
                // on with later entries and lower numbers.
                if (const void* record = ContentArenaRange(BytesLoadLe32(entry + COMPANION_RECORD), RECORD_HEADER_BYTES))
                    return record;
            }
        }
    }
    return nullptr;
}

// ---- the decoded creation configuration ----

namespace {

// Owns everything its def points to. The def and its groups hold raw pointers into the containers
// below, so those must live as long as the def is in use and are dropped together with it.
struct DecodedConfig {
    // The arena record this was decoded from; ConstCharCreateConfigDef compares it to decide
    // whether the decoded form still applies.
    const void* record = nullptr;
    Content::CharCreateConfigDef def{};
    // Deques, because adding at the end doesn't move the elements already there. The address of
    // back() is stored in options and pickers while decoding continues, and a growing vector would
    // leave it dangling.
    std::deque<Content::CharCreateConfigSlider> sliders;
    std::deque<Content::CharCreateConfigColorPicker> pickers;
    std::deque<Content::CharCreateConfigPalette> palettes;
    std::deque<Content::CharCreateConfigDollButton> dolls;
    std::deque<Content::CharCreateConfigSubgroups> subgroups;
    // Vectors will do here: growing one moves the owning pointers, while the arrays they own keep
    // their addresses.
    std::vector<std::unique_ptr<Content::CharCreateConfigGroup[]>> groups;
    std::vector<std::unique_ptr<Content::CharCreateConfigOption[]>> options;
    std::vector<std::unique_ptr<Content::CharCreateConfigColor[]>> colors;
    std::vector<std::unique_ptr<Content::CharCreateConfigToken[]>> tokens;
};
// One slot for each race and sex, filled on first use. There is no lock, so calls must not overlap
// between threads.
DecodedConfig s_decoded[CHAR_RACES][2];

// The result's real type follows from controlType, so the reader of an option must look at its
// type before casting the data. Null stands for an unknown control or one outside the arena.
const void* DecodeOptionData(DecodedConfig* out, const uint8_t* option, uint32_t controlType) {
    switch (controlType) {
        case Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER: {
            const void* slider = OptionControl(option, SLIDER_BYTES);
            if (!slider)
                return nullptr;
            out->sliders.push_back({AppearanceWord(slider, SLIDER_STEPS), AppearanceWord(slider, SLIDER_LEFT_LABEL),
                                    AppearanceWord(slider, SLIDER_RIGHT_LABEL), AppearanceFloat(slider, SLIDER_MIN),
                                    AppearanceFloat(slider, SLIDER_MAX)});
            return &out->sliders.back();
        }
        case Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER: {
            const void* picker = OptionControl(option, PICKER_BYTES);
            if (!picker)
                return nullptr;
            uint32_t count;
            const uint8_t* entries = AppearanceList(picker, PICKER_COLORS, PICKER_COLOR_COUNT, COLOR_ENTRY_BYTES, &count);
            // At least one element is allocated, so an empty palette still has a non-null colour
            // pointer beside its count of 0.
            auto colors = std::make_unique<Content::CharCreateConfigColor[]>(count ? count : 1);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* entry = entries + i * COLOR_ENTRY_BYTES;
                const void* dye = EntryDye(entry);
                Content::CharCreateConfigColor& color = colors[i];
                // A colour whose dye is missing keeps its place in the list with a null dye,
                // offset 0 and black, so the positions still match the indexes stored in an
                // appearance.
                color = {dye, dye ? ContentArenaOffsetOf(dye) : 0, {0, 0, 0}, BytesLoadLe32(entry + COLOR_ENTRY_RESTRICTION)};
                if (const uint8_t* rgb = dye ? ContentArenaRange(ContentArenaOffsetOf(dye) + DYE_BASE_RGB, 3) : nullptr)
                    std::memcpy(color.rgb, rgb, 3);
            }
            // The raw pointer is taken before the array's ownership moves on the next line; the
            // local is empty after that. The palette must also be in its deque before the picker
            // can point to it.
            out->palettes.push_back({{0, 0, 0}, colors.get(), count});
            out->colors.push_back(std::move(colors));
            out->pickers.push_back({&out->palettes.back(), AppearanceWord(picker, PICKER_COLUMNS),
                                    AppearanceWord(picker, PICKER_ROWS)});
            return &out->pickers.back();
        }
        case Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON: {
            const void* doll = OptionControl(option, DOLL_BYTES);
            if (!doll)
                return nullptr;
            out->dolls.push_back({AppearanceWord(doll, DOLL_COLUMNS), AppearanceWord(doll, DOLL_ROWS)});
            return &out->dolls.back();
        }
        default: return nullptr;
    }
}

const Content::CharCreateConfigGroup* DecodeGroups(DecodedConfig* out, const uint8_t* groups, uint32_t count,
                                                   unsigned depth) {
    // An empty list and one nested too deeply both give null, which callers read as having no
    // groups. Only the second is logged.
    if (!count || !DATA_CHECK_OK(depth < MAX_GROUP_DEPTH, "creation content: option groups nested past %u", depth))
        return nullptr;
    auto decoded = std::make_unique<Content::CharCreateConfigGroup[]>(count);
    for (uint32_t g = 0; g < count; ++g) {
        const uint8_t* group = groups + g * GROUP_BYTES;
        Content::CharCreateConfigGroup& into = decoded[g];
        // Options and subgroups start out empty and are filled in below only if the lists can be
        // read.
        into = {BytesLoadLe16(group + GROUP_ICON), nullptr, 0, nullptr, BytesLoadLe32(group + GROUP_TITLE),
                BytesLoadLe32(group + GROUP_TOOLTIP), group[GROUP_FLAGS]};
        uint32_t optionCount, childCount;
        const uint8_t* options = AppearanceList(group, GROUP_OPTIONS, GROUP_OPTION_COUNT, OPTION_BYTES, &optionCount);
        if (optionCount) {
            auto list = std::make_unique<Content::CharCreateConfigOption[]>(optionCount);
            for (uint32_t o = 0; o < optionCount; ++o) {
                const uint8_t* option = options + o * OPTION_BYTES;
                const uint32_t type = BytesLoadLe32(option + OPTION_CONTROL_TYPE);
                list[o] = {BytesLoadLe32(option + OPTION_ADJUSTMENT), BytesLoadLe32(option + OPTION_CAPTION), type,
                           DecodeOptionData(out, option, type)};
            }
            into.options = list.get();
            into.optionCount = optionCount;
            out->options.push_back(std::move(list));
        }
        const uint8_t* children = AppearanceList(group, GROUP_CHILDREN, GROUP_CHILD_COUNT, GROUP_BYTES, &childCount);
        // A null result leaves the group without subgroups, so childCount is stored only beside a
        // list that was really decoded.
        if (const Content::CharCreateConfigGroup* list = DecodeGroups(out, children, childCount, depth + 1)) {
            out->subgroups.push_back({group[GROUP_CHILD_FLAGS], list, childCount});
            into.subgroups = &out->subgroups.back();
        }
    }
    // Added only after the loop, because the recursive calls add their own arrays. At this point
    // back() is the array of this level.
    out->groups.push_back(std::move(decoded));
    return out->groups.back().get();
}

void DecodeTokens(DecodedConfig* out, const void* record, uint32_t slot, uint32_t countAt, uint32_t list) {
    uint32_t count;
    const uint8_t* entries = AppearanceList(record, slot, countAt, TOKEN_ENTRY_BYTES, &count);
    // Returning early leaves the list's pointer null and its count 0, as the fresh def has them.
    if (!count)
        return;
    auto tokens = std::make_unique<Content::CharCreateConfigToken[]>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries + i * TOKEN_ENTRY_BYTES;
        tokens[i] = {BytesLoadLe32(entry + TOKEN_ENTRY_SORT), BytesLoadLe32(entry + TOKEN_ENTRY_SORT_ALT),
                     AppearanceToken(entry, TOKEN_ENTRY_TOKEN).Bits(), entry[TOKEN_ENTRY_VALUE],
                     BytesLoadLe32(entry + TOKEN_ENTRY_FLAGS)};
    }
    out->def.tokens[list] = tokens.get();
    out->def.tokenCounts[list] = count;
    out->tokens.push_back(std::move(tokens));
}

}  // namespace

const Content::CharCreateConfigToken* ConstCharCreateTokenList(const Content::CharCreateConfigDef* def, uint32_t byte,
                                                               uint32_t* count) {
    *count = 0;
    // A null def skips the loop and gives null with count 0. The list number and the byte it edits
    // are tied together by CHAR_CREATE_TOKEN_LIST_BYTES, so callers needn't know the numbering.
    for (uint32_t list = 0; def && list < Content::CHAR_CREATE_TOKEN_LISTS; ++list) {
        if (Content::CHAR_CREATE_TOKEN_LIST_BYTES[list] == byte) {
            *count = def->tokenCounts[list];
            return def->tokens[list];
        }
    }
    return nullptr;
}

// Decodes on first use and then returns the same def while the content keeps the same record. The
// pointer belongs to the cache: it goes stale when a later call for that race and sex finds
// another record or none.
const Content::CharCreateConfigDef* ConstCharCreateConfigDef(uint32_t race, uint32_t sex) {
    if (race >= CHAR_RACES || sex >= CHAR_SEX_NONE)
        return nullptr;
    const void* record = ConstCharCreateConfig(race, sex);
    DecodedConfig& decoded = s_decoded[race][sex];
    if (!record) {
        // With the record gone, the decoded form is dropped too, as its dye pointers refer to the
        // arena.
        decoded = DecodedConfig{};
        return nullptr;
    }
    if (decoded.record == record)
        return &decoded.def;
    // Emptied before decoding, because the decoders only append; otherwise the earlier
    // configuration's data would pile up in the containers.
    decoded = DecodedConfig{};
    decoded.record = record;
    uint32_t count;
    const uint8_t* groups = AppearanceList(record, CREATE_GROUPS, CREATE_GROUP_COUNT, GROUP_BYTES, &count);
    decoded.def.groups = DecodeGroups(&decoded, groups, count, 0);
    // The groups can come back null although the record counts some, so the count is tied to the
    // pointer.
    decoded.def.groupCount = decoded.def.groups ? count : 0;
    // Only lists 2 (faces) and 3 (hair) are filled; the others stay empty, and
    // ConstCharCreateTokenList answers null for them.
    DecodeTokens(&decoded, record, CREATE_FACES, CREATE_FACE_COUNT, 2);
    DecodeTokens(&decoded, record, CREATE_HAIR, CREATE_HAIR_COUNT, 3);
    return &decoded.def;
}

// Values 0 to 15 spread evenly from 0.9 to 1.1: 0 gives 0.9, 6 gives 0.9 + 0.2 * 6 / 15 = 0.98,
// and 15 gives 1.1. Anything larger is outside the scale and gives the plain 1.0, not the maximum.
float CharConstGetHeightScale(uint32_t value) { return value > 15 ? 1.0f : 0.9f + 0.2f * static_cast<float>(value) / 15.0f; }
