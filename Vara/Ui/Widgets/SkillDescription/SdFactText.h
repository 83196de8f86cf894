#pragma once
// One skill fact as one line of coded text, worked out for a source: its
// label, its value and the whole line. A fact is read from its entry in a
// skill's description block (ContentSchema FACT_*); its cells are typed
// and a cell of another type reads as 0 (an attribute cell as -1). Content
// errors never stop a description: a missing label, an unknown data type
// or a missing skill show the literal error texts in the line. Pure
// functions of the fact, the skill and the source.

#include <cstdint>
#include <string>

#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Widgets/SkillDescription/SdSource.h"

namespace Ui {

// The content types of a fact's cells.
enum SdCellType : uint32_t {
    SD_CELL_SKILL = 47,
    SD_CELL_ATTRIBUTE = 336,
    SD_CELL_INTEGER = 338,
    SD_CELL_INTEGER_PAIR = 339,
    SD_CELL_NUMBER = 341,
    SD_CELL_DURATION = 348,
};

struct SdFactCell {
    uint32_t type = 0;
    uint64_t bits = 0;  // the value's 8 bytes, little-endian
};

struct SdFactView {
    uint32_t dataType = 0;
    uint32_t labelText = 0;
    int32_t sortKey = 0;
    uint32_t flags = 0;
    SdFactCell cells[6];
    // The creature's species or the gadget the fact describes (null: the
    // skill's user).
    const void* species = nullptr;
    const void* gadget = nullptr;
    // The fact's own icon and its kind's (file names; null: none).
    const char16_t* icon = nullptr;
    const char16_t* kindIcon = nullptr;
};

// Whether two views show the same fact.
bool SdFactSame(const SdFactView& a, const SdFactView& b);

constexpr uint32_t SD_FACT_FLAG_HIDE_NEXT = 0x1;
// The last data type the facts know.
constexpr uint32_t SD_FACT_DATA_TYPE_LAST = 18;

// Reads the entry (FACT_BYTES at entry); false for a null entry.
bool SdFactRead(const uint8_t* entry, SdFactView* out);
// Cells that name a parameter of the skill's script take that parameter's
// value; a reference nothing answers stays as it is (and reads as none).
void SdFactResolveScriptParams(SdFactView* fact, const void* skillDef);

// Cell readers: the value when the cell has that type, else 0 (-1 for an
// attribute; an integer pair answers its second integer).
int32_t SdCellInt(const SdFactCell& cell);
float SdCellNumber(const SdFactCell& cell);
uint64_t SdCellMs(const SdFactCell& cell);
int32_t SdCellAttribute(const SdFactCell& cell);
const void* SdCellSkill(const SdFactCell& cell);

// A skill's description block, name text and description text (0 none).
const uint8_t* SdSkillDescription(const void* skill);
TextCoded SdSkillName(const void* skill);
uint32_t SdSkillDescriptionText(const void* skill);
// A skill's area type and interact type (SD_NO_AREA_TYPE and
// SD_NO_INTERACT_TYPE when it has none), and its ability's line value (0
// for a skill without an ability or a NaN).
constexpr uint32_t SD_NO_AREA_TYPE = 10, SD_NO_INTERACT_TYPE = 7;
uint32_t SdSkillAreaType(const void* skill);
uint32_t SdSkillInteractType(const void* skill);
float SdSkillAbilityLineValue(const void* skill);
// The skills related to a skill that its tooltip previews: a buff's list,
// else an ability's (null for none); a list's count (0 when it lies outside
// the content) and its skill index (null past the count or for a skill
// record outside the content).
const uint8_t* SdSkillRelatedSkills(const void* skill);
uint32_t SdRelatedSkillCount(const uint8_t* list);
const void* SdRelatedSkill(const uint8_t* list, uint32_t index);

// v in quarters: the whole part, then the quarter, half or three quarters.
TextCoded SdFormatQuarters(float value);

TextCoded SdFactGetLabel(const SdFactView& fact, const void* skillDef, CSdSource* source);
TextCoded SdFactGetValue(const SdFactView& fact, bool brief, const void* skillDef, CSdSource* source);
TextCoded SdFactGetText(const SdFactView& fact, bool brief, const void* skillDef, CSdSource* source);
// The icon a fact's line shows (never empty): its own; else for a buff
// fact (types 2, 3) the buff's, for type 17 its icon skill's, for type 18
// its first skill's; else its kind's; the default icon when that is none.
std::u16string SdFactGetIcon(const SdFactView& fact);
// The second icon: the buff's for type 17, the second skill's for type 18
// (the default icon when that skill has none); empty for other types.
std::u16string SdFactGetSecondIcon(const SdFactView& fact);
// The icon of lines that name none of their own.
constexpr uint32_t SD_FACT_DEFAULT_ICON = 0x30543;
// The count over a buff fact's icon: its stacks, at least 1; 0 for other
// facts.
uint32_t SdFactGetStackCount(const SdFactView& fact);

// A buff fact's duration in seconds (types 2 and 17), as the source's
// duration attributes and buffs lengthen it.
float SdFactGetBuffDuration(const SdFactView& fact, const CSdSource* source);
// The line of a skill's activation time: "Activation: " and the seconds, as
// a duration fact shows them.
TextCoded SdActivationLineText(uint32_t ms);
// An interact type's name (the missing-name text past the known ones).
TextCoded SdInteractTypeName(uint32_t interactType);
// The lines of a skill's area type, its interact type and its ability's
// line value (rounded to the nearest whole number): a label and the value.
TextCoded SdAreaTypeLineText(uint32_t areaType);
TextCoded SdInteractTypeLineText(uint32_t interactType);
TextCoded SdAbilityValueLineText(float value);

}  // namespace Ui
