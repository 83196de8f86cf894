#pragma once
// Small character constants used by single callers: biography choice bits,
// direction vectors, slot-kind texts, rank checks, the interaction distance
// and the experience that content yields.

#include <cstdint>

#include "Engine/Text/TextFormat.h"

// Whether a biography choice word allows the race (0-4) and profession (1-9).
bool ConstCharMadLibBit(uint32_t choiceBits, uint32_t race, uint32_t profession);

struct CharDirection {
    float x;
    float y;
};
// The unit vector of a direction 0-7.
CharDirection ConstCharDirectionVector(uint32_t direction);
// Text ids of the slot kinds 0-9; 49789 for any other.
uint32_t ConstCharSlotKindText(uint32_t kind);
// Rank 0 needs type 4, ranks 1-3 type 9, rank 4 type 1, others type 12.
bool ConstCharCheckRank(uint32_t type, uint32_t rank);
// 6000 in a non-default game mode, else 5000.
uint32_t ConstCharDistanceLimit();
// The experience of content at a level for a character who earned earnedLevel (at most 80).
float ConstCharContentExperience(uint32_t earnedLevel, uint32_t level, float factor);
uint32_t ConstCharContentExperienceRounded(uint32_t earnedLevel, uint32_t level, float factor);
// A monster's name wrapped by the first of its species flags that has a
// wrapper (0x800, 2, 0x20, 0x20000000); flag 0x80000 keeps the name.
TextCoded ConstCharDecorateName(TextCoded undecoratedCodedName, uint32_t speciesFlags);

// The sum of the ability's level costs from fromLevel up to, not including, toLevel.
uint32_t ConstCharAbilityCost(const void* ability, uint32_t fromLevel, uint32_t toLevel);
// The record of content type 274 whose value is the given one, or null.
const void* ConstCharFindType274ByValue(uint32_t value);
// The index of the 36-byte entry whose second word is the value, or -1.
int32_t ConstCharListIndexOf(const void* entries, uint32_t count, uint32_t value);
// Bit n (0-2) of the storyline's flag word, and whether any of the three is set.
bool ConstCharStorylineFlag(const void* storylineDef, uint32_t bit);
bool ConstCharStorylineAnyFlag(const void* storylineDef);

// The entry of a profession's two-level line list at (*line, *entry), moving
// both past it; empty lines are skipped. Null at the end. Start at (0, 0).
const void* ConstCharProfessionLineNext(const void* professionDef, uint32_t* line, uint32_t* entry);
// The next trait the profession's trait lines offer from (*line, *entry),
// both moved past it, and that trait line (the line record, out; may be
// null); entries without a trait are skipped. Null at the end.
const void* CharProfessionNextTrait(const void* professionDef, uint32_t* line, uint32_t* entry,
                                    const void** traitLine);
// The type of a trait line record (PROFESSION_LINE_TYPE); 0 for null.
uint32_t CharProfessionLineType(const void* traitLine);
// The health a percent skill fact gives the profession at the level; 0 for a
// fact marked fixed.
int32_t ConstCharHealthPercentValue(uint32_t profession, uint32_t level, const void* skillFact);
// The first entry of a flagged record list whose flags have bit 2, or null.
const void* ConstCharFirstFlaggedEntry(const void* listRecord);
// 0, then 4, then 15 on every later call with the same cursor (start it at 0).
uint32_t ConstCharCursorNext(uint32_t* cursor);
// The 48-byte entry whose file reference names the archive file, or null.
const void* ConstCharEntryForFile(const void* entries, uint32_t count, uint32_t fileId);

// Value sets of single callers.
bool ConstCharIsItemParameterKind(uint32_t kind);  // 11, 25, 33, 49
bool ConstCharIsNotKind3_4_11_17(uint32_t kind);
bool ConstCharTypeIsNot3Or6(uint32_t type);
bool ConstCharValueBelow5(uint32_t value);
bool ConstCharValueAtMost9(uint32_t value);
