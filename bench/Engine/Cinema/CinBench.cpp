// Subtitle wrapping: a 600-character speaker's line split into lines of a
// 320-pixel width with the built-in font, against ICU's line
// BreakIterator with greedy fitting by the same font's measure.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "Engine/Cinema/CinTextWrap.h"
#include "Engine/Gr/GrFont.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Both benchmarks wrap to this same width, so their loops face the same fitting limit.
constexpr float WIDTH = 320.0f;

// Whole sentences are appended until the length reaches 600, so the text runs past it: 9
// characters of name plus 7 sentences of 94 give 667.
std::u16string SpeakerLine() {
    std::u16string text = u"Captain: ";
    while (text.size() < 600)
        text += u"We hold the bridge until the caravan (and its guards) is across, then fall back to the ridge. ";
    return text;
}

struct BenchFont {
    BenchFont() {
        // The platform must be started before the default font is created.
        BenchPlatformStartup();
        font = GrFontCreateDefault();
        height = static_cast<float>(GrFontGetMetrics(font).lineHeight);
    }
    CGrFont* font;
    float height;
};

// Built on first use and then shared, so both benchmarks measure with one font and its setup stays
// outside the timed loops.
BenchFont& Font() {
    static BenchFont font;
    return font;
}

void WrapOwn(benchmark::State& state) {
    const std::u16string text = SpeakerLine();
    BenchFont& font = Font();
    TArray<char16_t*> lines;
    for (auto _ : state) {
        CinTextWrap(text.c_str(), font.font, WIDTH, font.height, &lines);
        benchmark::DoNotOptimize(lines.Count());
        // Freeing is timed on purpose: the ICU loop also builds and destroys its lines in every
        // round.
        CinTextWrapFree(&lines);
    }
}

float Measure(BenchFont& font, const char16_t* text, uint32_t count) {
    float width = 0;
    GrFontMeasureText(font.font, text, count, 1e9f, font.height, 0, nullptr, &width);
    return width;
}

void WrapIcu(benchmark::State& state) {
    const std::u16string text = SpeakerLine();
    BenchFont& font = Font();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createLineInstance(icu::Locale::getUS(), status));
    const icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()));
    for (auto _ : state) {
        std::vector<std::u16string> lines;
        // Setting the text again puts the iterator back at the start; the last round left it at
        // DONE.
        breaks->setText(unicode);
        int32_t start = 0, last = 0;
        for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) {
            // The candidate line runs from start to at, and last is the previous break. With
            // breaks at 9, 12 and 17, if 0 to 17 is too wide, 0 to 12 is stored and the next line
            // starts at 12. Requiring last > start prevents empty lines, so a single piece wider
            // than WIDTH stays whole.
            if (Measure(font, text.data() + start, static_cast<uint32_t>(at - start)) > WIDTH && last > start) {
                lines.emplace_back(text.data() + start, last - start);
                start = last;
            }
            last = at;
        }
        // The loop stores a line only when a later piece overflows it, so the final line is still
        // pending here.
        lines.emplace_back(text.data() + start, text.size() - start);
        benchmark::DoNotOptimize(lines.size());
    }
}

}  // namespace

BENCHMARK(WrapOwn)->Name("Cinema/WrapSubtitle600/Vl");
BENCHMARK(WrapIcu)->Name("Cinema/WrapSubtitle600/Peer");
