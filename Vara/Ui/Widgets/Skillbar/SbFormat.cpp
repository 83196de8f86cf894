// The skill bar's seconds text.

#include "Vara/Ui/Widgets/Skillbar/SbFormat.h"

#include <cmath>
#include <cstdio>

#include "Engine/Text/TextApi.h"

namespace Ui {

namespace {

// Turns seconds into coded text: below 5 it prints the tenths itself and wraps them as a literal,
// from 5 on it hands the floored whole number to a number text.
constexpr uint32_t SB_FORMAT_TEXT_NUMBER = 49780;
constexpr uint32_t SB_FORMAT_TEXT_LITERAL = 49787;

}  // namespace

TextCoded SbFormatSeconds(float seconds) {
    // NaN fails every comparison and would otherwise reach the integer cast below, which is
    // undefined for it.
    if (std::isnan(seconds))
        seconds = 0;
    if (seconds < 5) {
        // Tenths, cut toward zero: 4.99 reads 4.9.
        const float magnitude = std::fabs(seconds);
        const auto tenths = static_cast<uint32_t>(std::floor(magnitude * 10 + 1e-4f));
        char narrow[24];
        // -0.04 gives 0 tenths and so reads 0.0 without a minus sign.
        std::snprintf(narrow, sizeof narrow, "%s%u.%u", seconds < 0 && tenths ? "-" : "", tenths / 10, tenths % 10);
        static char16_t wide[24];
        uint32_t i = 0;
        for (; narrow[i] && i + 1 < sizeof wide / sizeof wide[0]; ++i)
            wide[i] = static_cast<char16_t>(narrow[i]);
        wide[i] = 0;
        return TextEncodeStrWithParams(SB_FORMAT_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral{wide})});
    }
    const float whole = std::floor(seconds);
    // Saturates, since casting a float beyond the uint32_t range is undefined.
    const uint32_t value = whole >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(whole);
    return TextEncodeStrWithParams(SB_FORMAT_TEXT_NUMBER, {TextParam::Number(1, value)});
}

}  // namespace Ui
