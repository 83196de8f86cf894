#pragma once
// The interface's constant tables: the fonts by index, the text styles, the
// combat-log types' default colours and the art files of start-up.

#include <cstdint>

struct UiColor;

constexpr unsigned UI_FONTS = 14;
constexpr unsigned UI_TEXT_STYLES = 26;
constexpr unsigned UI_CURSORS = 7;

struct UiTextStyle {
    uint32_t style;
    uint32_t font;
    uint32_t flags;
    uint8_t r, g, b;
};

// The font name of an index, or null.
const char* UiConstFontName(uint32_t font);
const UiTextStyle& UiConstTextStyle(unsigned index);
// The default colour of a combat-log type (0 to 13).
void UiConstCombatLogTypeColor(UiColor* out, unsigned type);

// Art files by their two 16-bit characters, the second in the high half.
constexpr uint32_t UI_ART_MESSAGE_BOX = 0x010302AA;
inline constexpr uint32_t UI_ART_CURSORS[UI_CURSORS] = {0x0103076F, 0x0103078A, 0x01030786, 0x0103078C,
                                                        0x0103078D, 0x0103078E, 0x0103078F};
