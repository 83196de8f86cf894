#pragma once
// The interface's constant tables: the fonts by index, the combat-log types'
// default colours and the art files of start-up. The text styles are the
// game's constant table (ConstMisc.h).

#include <cstdint>

#include "Engine/Text/TextFormat.h"

struct UiColor;

constexpr unsigned UI_FONTS = 14;
constexpr unsigned UI_CURSORS = 7;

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
