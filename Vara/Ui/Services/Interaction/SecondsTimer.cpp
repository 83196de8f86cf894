// The seconds countdown and its text.

#include "Vara/Ui/Services/Interaction/SecondsTimer.h"

#include <cmath>
#include <cstdlib>

#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"

namespace Ui {
namespace {

// Keeps a running time as a float and shows it as floored whole seconds. Advance reports when that
// whole value moves, so a caller needs to rebuild the text from GetText only then.
constexpr uint32_t TEXT_MINUTES_SECONDS = 49119;
constexpr int64_t MINUTES_MAX = 99999;

}  // namespace

bool SecondsTimer::Advance(float dt) {
    const int32_t before = GetSeconds();
    m_time += dt;
    return GetSeconds() != before;
}

int32_t SecondsTimer::GetSeconds() const {
    // Floor rounds downwards, so -0.5 reads as -1. The limits are tested before the cast because
    // converting an out-of-range double to int32_t is undefined.
    const double whole = std::floor(static_cast<double>(m_time));
    if (whole >= 2147483647.0)
        return INT32_MAX;
    if (whole <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(whole);
}

const char16_t* SecondsTimer::GetText(TArray<char16_t>* buffer) const {
    // Widened to 64 bits first, since INT32_MIN has no positive int32_t counterpart. A time of -75
    // gives total 75 and the parts 01 and 15.
    const int64_t total = std::llabs(static_cast<int64_t>(GetSeconds()));
    const int64_t minutes = total / 60 < MINUTES_MAX ? total / 60 : MINUTES_MAX;
    char16_t minuteText[8], secondText[4];
    StrPrintf(minuteText, 8, u"%02i", static_cast<int>(minutes));
    StrPrintf(secondText, 4, u"%02i", static_cast<int>(total % 60));
    return TextSetBufferStrWithParams(buffer, TEXT_MINUTES_SECONDS,
                                      {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{minuteText}),
                                       TextParam::Literal(TEXT_PARAM_LITERAL_FIRST + 1, TextLiteral{secondText})})
        .words;
}

}  // namespace Ui
