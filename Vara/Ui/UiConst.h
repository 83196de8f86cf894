#pragma once
// The interface's constant tables: the fonts by index, the combat-log types'
// default colours and the art files of start-up. The text styles are the
// game's constant table (ConstMisc.h).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"

struct UiColor;

constexpr unsigned UI_FONTS = 14;
constexpr unsigned UI_CURSORS = 7;
constexpr unsigned UI_TEAMS = 4;
// The text that shows one literal parameter as it stands, and the literal's kind.
constexpr uint32_t UI_TEXT_LITERAL_LINE = 49787;
constexpr uint32_t UI_TEXT_PARAM_LITERAL = 7;
// A words-as-they-stand line coded into out (a null text is an empty line).
void UiLiteral(TArray<char16_t>* out, const char16_t* text);
TArray<char16_t> UiLiteral(const char16_t* text);
// A text control shows the words as they stand (nothing for frame 0).
void UiSetLiteralText(uint32_t textFrame, const char16_t* text);
// The coded text of a text id.
TArray<char16_t> UiText(uint32_t textId);
// The name of the key bound to an input action as a literal the texts take:
// empty when the action is unbound or its name is not a valid literal.
void UiActionKeyName(uint32_t action, char16_t* out, unsigned chars);

// The font name of an index, or null.
const char* UiConstFontName(uint32_t font);
// The name of a combat-log type as coded text (in the calling thread's
// scratch buffer); types 5, 6, 12 and 13 have none.
TextCoded UiConstCombatLogTypeName(unsigned type);
// The default colour of a combat-log type (0 to 13).
void UiConstCombatLogTypeColor(UiColor* out, unsigned type);

// Art files by their two 16-bit characters, the second in the high half.
constexpr uint32_t UI_ART_MESSAGE_BOX = 0x010302AA;
inline constexpr uint32_t UI_ART_CURSORS[UI_CURSORS] = {0x0103076F, 0x0103078A, 0x01030786, 0x0103078C,
                                                        0x0103078D, 0x0103078E, 0x0103078F};

// Teams 0 to 2 name their colour records (content type 320) by these Guids,
// as four 32-bit words; team 3 takes the PvP game's default colour record,
// which the content tools write under the fourth Guid.
inline constexpr uint32_t UI_TEAM_COLOR_GUID_WORDS[UI_TEAMS][4] = {
    {0x3B51225D, 0x48EB9894, 0xEC944E94, 0x57D68D7A},
    {0x257C6FCF, 0x4C18CB4F, 0x3847CEBC, 0x8883DDEA},
    {0xEFEA8ABC, 0x438CDC73, 0xDFCE41B0, 0x20504DEA},
    {0x56CD2A10, 0x4F0B7E31, 0x9A6E52C4, 0x1D0F7B83},
};
// A team's colour record, or null when the content has none of type 320
// (a team past 3 is an assertion).
const void* UiConstTeamColorGet(uint32_t team);
// The PvP game's default colour record, or null.
const void* UiConstPvpDefaultTeamColor();
// The first team (0 to 3) whose colour record this is; 4 when none.
uint32_t UiConstTeamFromColor(const void* record);
