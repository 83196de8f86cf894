// Number and quote texts, and the legacy armour-dye runs.

#include "Vara/Services/VaraServices.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextApi.h"

namespace {

// Builds coded texts for numbers and quotes, and turns old dye indices into colour ids through a
// table of runs. A number is split into whole part and fraction, which become separate parameters
// of a signed text.
constexpr unsigned BUFFER_SIZE = 8;
constexpr uint32_t TEXT_NUMBER = 49780;
constexpr uint32_t TEXT_NEGATIVE = 641047;
constexpr uint32_t TEXT_POSITIVE = 641119;
constexpr uint32_t TEXT_QUOTE = 49787;

// The end is inclusive, so a run covers length + 1 indices: {0, 1, 93} holds 0 to 93.
struct ArmorColorRun {
    uint32_t start;
    uint32_t first;
    uint32_t length;
};
// An index i in start .. start + length maps to first + i - start.
constexpr ArmorColorRun ARMOR_COLOR_RUNS[] = {
    {0, 1, 93},     {94, 96, 52},    {147, 314, 1},   {149, 332, 53},  {203, 434, 51},  {255, 582, 133},
    {389, 1053, 1}, {391, 1149, 12}, {404, 1231, 23}, {428, 1265, 17}, {446, 1301, 5},
};

}  // namespace

TextCoded VaraServicesNumberText(unsigned precision, float value) {
    ASSERTMSG(precision < BUFFER_SIZE, "precision < BUFFER_SIZE");
    if (precision == 0) {
        ASSERT(value >= 0.0f);
        return TextEncodeStrWithParams(TEXT_NUMBER, {TextParam::Number(1, static_cast<uint32_t>(std::floor(value)))});
    }
    const double magnitude = std::fabs(static_cast<double>(value));
    const double whole = std::floor(magnitude);
    // Works on the magnitude, as the sign is carried by the choice of text: -3.0625 with precision
    // 2 gives whole 3 and digits 6.
    const uint32_t digits = static_cast<uint32_t>(std::floor((magnitude - whole) * std::pow(10.0, precision)));
    char16_t format[BUFFER_SIZE];
    // Makes a format such as %02u, whose zero padding keeps 6 as "06"; without it 3.06 would read
    // as 3.6.
    StrPrintf(format, BUFFER_SIZE, u"%%0%uu", precision);
    char16_t fraction[BUFFER_SIZE + 1];
    StrPrintf(fraction, BUFFER_SIZE + 1, format, digits);
    return TextEncodeStrWithParams(
        value < 0.0f ? TEXT_NEGATIVE : TEXT_POSITIVE,
        {TextParam::Coded(13, TextEncodeStrWithParams(TEXT_NUMBER, {TextParam::Number(1, static_cast<uint32_t>(whole))})),
         TextParam::Literal(8, TextLiteral(fraction))});
}

TextCoded VaraServicesQuoteText(const char16_t* text) {
    const unsigned length = StrLen(text);
    TArray<char16_t> quoted;
    // The tag's 8 fixed characters and the terminator leave 7 of the 16 for the length's digits.
    quoted.SetCount(length + 16);
    StrPrintf(quoted.Data(), quoted.Count(), u"<quote=%u>%s", length, text);
    return TextEncodeStrWithParams(TEXT_QUOTE, {TextParam::Literal(7, TextLiteral(quoted.Data()))});
}

uint32_t ArmorColorFromLegacyIndex(uint16_t index) {
    for (const ArmorColorRun& run : ARMOR_COLOR_RUNS) {
        // Index 100 falls in the run from 94 and gives 96 + 100 - 94 = 102.
        if (index >= run.start && index <= run.start + run.length)
            return run.first + index - run.start;
    }
    // The index comes from content: an unknown one shows no dye.
    DATA_CHECK(false, 0u, "armour dye index %u in no run", index);
}
