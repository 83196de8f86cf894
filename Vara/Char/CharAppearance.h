#pragma once
// A character's appearance bytes turned into the model appearance that the
// composite textures and the character model use, and checked against the
// character-creation configuration of the race and sex and against the
// composite data's race tables; dye sets, colour pickers, glow masks and
// the companions of the creation configuration.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Token/Token.h"
#include "Vara/Composite/Data/CpsColor.h"

struct CompositeAppearance;

constexpr uint32_t CHAR_APPEARANCE_BYTES = 45;
constexpr uint32_t CHAR_RACE_THORNEL = 4;

// A sorted list of the model appearance: 16-byte entries keyed by a pair of
// words, in order of (second word, first word).
struct CharAppearanceEntry {
    uint32_t key[2];
    float value;
    uint32_t spare;
};
static_assert(sizeof(CharAppearanceEntry) == 16);

class ConstCharAppearanceList {
public:
    // The entry of the key, or null; *index is where it is or would go.
    const CharAppearanceEntry* Find(uint32_t first, uint32_t second, unsigned* index) const;
    // Shifts the tail and writes the key at index (value 0).
    CharAppearanceEntry& Insert(unsigned index, uint32_t first, uint32_t second);
    // Stores the value under the token's words, inserting when new.
    void Set(Token64 key, float value);
    // The value under the token, or null.
    const float* Get(Token64 key) const;
    unsigned Count() const { return m_entries.Count(); }
    const CharAppearanceEntry& operator[](unsigned index) const { return m_entries[index]; }

private:
    TArray<CharAppearanceEntry> m_entries;
};

struct CharModelAppearance {
    uint32_t race = 0;
    uint32_t sex = 0;
    Token64 raceToken;
    uint16_t beardIndex = 0, beardNumber = 0;
    uint16_t earsIndex = 0, earsNumber = 0;
    uint16_t faceIndex = 0, faceNumber = 0;
    uint16_t hairIndex = 0, hairNumber = 0;
    uint16_t skinPatternIndex = 0;
    uint8_t bodySkinNumber = 0;
    CompositeColor eyeColor = {}, hairColor = {}, hairColor2 = {}, patternColor = {}, skinColor = {};
    uint32_t presetWord = 0;
    Token64 presetTexture;
    uint32_t presetNameHash = 0;
    float presetValues[2] = {};
    float scale = 1.0f;
    ConstCharAppearanceList morphWeights;
    ConstCharAppearanceList boneScales;
};

// The model token of a race and sex (races 0-4, sexes 0-1).
Token64 ConstCharModelToken(uint32_t race, uint32_t sex);
// The creation configuration (content type 115) of a race and sex, or null
// (logged) when the content has none.
const void* ConstCharCreateConfig(uint32_t race, uint32_t sex);

// Fills the model appearance from at least CHAR_APPEARANCE_BYTES bytes; false
// (the model left as it was filled so far) for a race or sex out of range.
bool ConstCharAppearanceToModel(const uint8_t* appearance, CharModelAppearance* model);
// The composite's appearance of a model appearance: race, head parts,
// body skin and colours.
void ConstCharModelToComposite(const CharModelAppearance& model, CompositeAppearance* out);
// Every slider of the option group and of its child groups, applied.
void ConstCharApplyOptionGroup(const void* optionGroup, const uint8_t* appearance, CharModelAppearance* model);
// The colour of a colour-picker index, as blue, green, red bytes.
void ConstCharColorPickerShift(uint8_t outBgr[3], uint32_t race, uint32_t sex, uint32_t index);
// The glow mask of the Thornel models: its path and slot token.
bool ConstCharHasGlowMask(Token64 model);
void ConstCharGlowMask(const char16_t** path, Token64* token, Token64 model);
// The dye set (content type 124) of a model, or null.
const void* ConstCharDyeSet(Token64 model);
// The colour shift (material 1) of a colour of the race's dye set, index
// modulo its count; false and zeros without the set.
bool ConstCharDyeSetColor(uint32_t race, uint32_t sex, uint32_t index, CompositeColor* out);
// The shown colour (red, green, blue) of a colour of the race's dye set,
// index modulo its count; false and zeros without the set or its colours.
bool ConstCharSkinColor(uint8_t rgb[3], uint32_t race, uint32_t sex, uint32_t index);
// Whether the slider option editing the byte has at least value steps.
bool ConstCharOptionSliderAllows(const void* config, uint32_t value, uint32_t position);
// The first appearance position that fails its check, or -1.
int32_t ConstCharCheckAppearance(const uint8_t* appearance, bool allowRestricted);
// Logs the first failing position; the answer is true either way.
bool ConstCharValidateAppearance(uint32_t profession, const uint8_t* appearance, bool allowRestricted);

// Flags of ConstCharCompanionRecord: either of the first two picks a fixed
// companion record of the type, the third the second of its two records.
constexpr uint32_t CHAR_COMPANION_FIXED_A = 1;
constexpr uint32_t CHAR_COMPANION_FIXED_B = 2;
constexpr uint32_t CHAR_COMPANION_SECOND = 4;
const void* ConstCharCompanionRecord(uint32_t race, uint32_t type, uint32_t sex, uint32_t index, uint32_t flags);
// The fixed companion record Guid words of a type (1-9) and choice (0-1).
void ConstCharCompanionGuid(uint32_t type, uint32_t choice, uint32_t words[4]);

// ---- the creation configuration as the appearance editor reads it ----
//
// The content's option groups, options and control data of a race and sex,
// decoded once into records that stay valid until the content changes (a
// later lookup of the same race and sex hands back the same records while
// the content record is the same).
namespace Content {

constexpr uint32_t CHAR_CREATE_GROUP_FLAG_NOT_IN_CREATION = 1;
constexpr uint32_t CHAR_CREATE_GROUP_FLAG_LIMITED_CHANGE = 2;
constexpr uint32_t CHAR_CREATE_SUBGROUPS_FLAG_FRAMED = 1;
constexpr uint32_t CHAR_CREATE_SUBGROUPS_FLAG_CLOSE_UP = 2;
constexpr uint32_t CHAR_CREATE_ENTRY_OFFERED = 1;
constexpr uint32_t CHAR_CREATE_ENTRY_OFFERED_YOTD = 2;
constexpr uint32_t CHAR_CREATE_ENTRY_CHANGE_ONLY = 4;

struct CharCreateConfigSlider {
    uint32_t steps;
    uint32_t leftLabel, rightLabel;  // text ids, 0 none
    float min, max;
};
// A palette entry: the colour record (its id is what a dye channel stores),
// the colour it shows (red, green, blue) and its flag (non-zero: offered
// only when changing appearance).
struct CharCreateConfigColor {
    const void* colorRecord;
    uint32_t colorId;
    uint8_t rgb[3];
    uint32_t flag;
};
struct CharCreateConfigPalette {
    uint8_t bytes[3];
    const CharCreateConfigColor* entries;
    uint32_t count;
};
struct CharCreateConfigColorPicker {
    const CharCreateConfigPalette* palette;
    uint32_t columns, rows;
};
struct CharCreateConfigDollButton {
    uint32_t columns, rows;  // the most
};
struct CharCreateConfigOption {
    uint32_t adjustmentType;
    uint32_t caption;      // text id
    uint32_t controlType;  // CHAR_CREATE_CONFIG_CONTROL_TYPE_*
    const void* data;      // the slider, colour picker or doll-button record
    uint32_t GetType() const { return controlType; }
};
struct CharCreateConfigSubgroups;
struct CharCreateConfigGroup {
    uint32_t icon;
    const CharCreateConfigOption* options;
    uint32_t optionCount;
    const CharCreateConfigSubgroups* subgroups;  // null for none
    uint32_t title, tooltip;                     // text ids
    uint8_t flags;
};
struct CharCreateConfigSubgroups {
    uint32_t flags;
    const CharCreateConfigGroup* groups;
    uint32_t count;
};
struct CharCreateConfigToken {
    uint32_t sortKey, altSortKey;
    uint64_t token;
    uint8_t value;
    uint32_t flags;
};
// The token lists by the appearance byte they set: 0, 4, 12, 16, 31.
constexpr uint32_t CHAR_CREATE_TOKEN_LISTS = 5;
constexpr uint32_t CHAR_CREATE_TOKEN_LIST_BYTES[CHAR_CREATE_TOKEN_LISTS] = {0, 4, 12, 16, 31};
struct CharCreateConfigBody {
    uint32_t value, altValue, flags;
};
struct CharCreateConfigDef {
    const CharCreateConfigGroup* groups;
    uint32_t groupCount;
    const CharCreateConfigToken* tokens[CHAR_CREATE_TOKEN_LISTS];
    uint32_t tokenCounts[CHAR_CREATE_TOKEN_LISTS];
    const CharCreateConfigBody* bodies;
    uint32_t bodyCount;
};

}  // namespace Content

// The token list of an appearance byte (null, 0 when the configuration has
// none for it).
const Content::CharCreateConfigToken* ConstCharCreateTokenList(const Content::CharCreateConfigDef* def,
                                                               uint32_t byte, uint32_t* count);
// The decoded configuration of a race and sex (race below CHAR_RACES, sex
// below CHAR_SEX_NONE), or null when the content has none.
const Content::CharCreateConfigDef* ConstCharCreateConfigDef(uint32_t race, uint32_t sex);
// The model's description record and its fill from the appearance bytes.
using CharModelDesc = CharModelAppearance;
inline bool CharConstBuildModelDesc(const uint8_t* appearance, CharModelDesc* desc) {
    return ConstCharAppearanceToModel(appearance, desc);
}
// The height scale of byte 28: 0.9 + 0.2 * value / 15 for 0..15, 1.0 above.
float CharConstGetHeightScale(uint32_t value);
