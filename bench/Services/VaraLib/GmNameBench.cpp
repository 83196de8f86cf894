// Name validation of typed names (English and simplified Chinese character
// names): the program's validator against the same rules built on ICU's
// character properties and a set of the GB 2312 repertoire taken from ICU's
// converter. Each Vl/Peer pair gets its ratio printed after the run.

#include "Services/VaraLib/GmName.h"

#include <benchmark/benchmark.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ucnv.h>
#include <unicode/uset.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::u16string>& Names() {
    // Filled on the first call and shared by both validators. 64 is 5 * 12 + 4, so the first four
    // samples appear six times and the rest five.
    static std::vector<std::u16string> names;
    if (names.empty()) {
        const char16_t* samples[] = {u"Ab Cd",          u"Elena Brightwater", u"abc",         u"ABCD",
                                     u"Tyr\u00E9al",    u"Xo Xo Xo Xo",       u"Noname1",     u"Ab  Cd",
                                     u"\u4E2D\u6587",   u"\u738B\u5C0F\u660E", u"\u4E2D\u4E02", u"Ab\u4E2D"};
        for (int i = 0; i < 64; ++i)
            names.push_back(samples[i % 12]);
    }
    return names;
}

// Only the first character decides: "Ab" followed by an ideograph is checked as English, where the
// ideograph then fails.
uint32_t ModeOf(const std::u16string& name) { return name[0] >= 0x4E00 ? NAME_MODE_CHS : NAME_MODE_ENGLISH; }

void ValidateOwn(benchmark::State& state) {
    const auto& names = Names();
    char16_t dst[32];
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const auto& name : names) {
            uint32_t failed;
            unsigned vacant;
            GmNameValidate(1, dst, name.c_str(), 20, ModeOf(name), &failed, &vacant);
            // Adding both outputs into the sum that DoNotOptimize receives keeps the results in
            // use.
            sum += failed + vacant;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Counts names, not passes: 64 items for each iteration.
    state.SetItemsProcessed(int64_t(names.size()) * state.iterations());
}

// ---- The same rules over ICU ----

struct IcuRules {
    USet* gb2312 = nullptr;
    USet* latin = nullptr;
    IcuRules() {
        UErrorCode status = U_ZERO_ERROR;
        // The converter is needed only to fill the set, which stays usable after the close.
        UConverter* converter = ucnv_open("GB2312", &status);
        gb2312 = uset_openEmpty();
        ucnv_getUnicodeSet(converter, gb2312, UCNV_ROUNDTRIP_SET, &status);
        ucnv_close(converter);
        // Accented letters are listed one by one: U+00E9 is in, while U+00C3 and U+00C5 are not.
        // The -1 says the pattern ends at its null.
        latin = uset_openPattern(u"[A-Za-z\u00C0-\u00C2\u00C4\u00C6-\u00CB\u00CD-\u00CF\u00D1\u00D3\u00D4\u00D6"
                                 u"\u00D9-\u00DC\u0152\u00DF-\u00E2\u00E4\u00E6-\u00EB\u00ED-\u00EF\u00F1\u00F3"
                                 u"\u00F4\u00F6\u00F9-\u00FC\u0153]",
                                 -1, &status);
    }
};

// One bit per class, so that a mask can name several classes allowed before a character.
constexpr uint32_t C_START = 1, C_SPACE = 2, C_LOWER = 4, C_UPPER = 8, C_DIGIT = 16, C_PUNCT = 32, C_HAN = 128;

// Classifies each character, checks it against the class before it, and returns the failures as
// bits: 1 too long, 2 too short, 0x10 a bad character or order, 0x20 a digit, 0x40 a space, 0x80
// punctuation. dst needs room for the name and its null.
uint32_t IcuFailures(const IcuRules& rules, const std::u16string& name, uint32_t mode, char16_t* dst) {
    const bool chs = mode == NAME_MODE_CHS;
    // The masks differ in 0x40 alone: any space fails a Chinese name, while an English name may
    // have single ones inside.
    const uint32_t ruleFlags = chs ? 0x0F3 : 0x0B3;
    const unsigned cchMin = chs ? 2 : 3;
    const unsigned cchMax = chs ? 18 : 19;
    uint32_t failed = 0;
    uint32_t prev = C_START;
    unsigned counted = 0;
    unsigned n = 0;
    for (; n < name.size(); ++n) {
        // Works on single UTF-16 units, so the halves of a surrogate pair are judged apart and
        // both fail.
        const UChar32 ch = name[n];
        uint32_t cls = 0;
        // An ideograph must also be in the GB 2312 set: U+4E2D becomes C_HAN, but U+4E02 gets no
        // class and fails with 0x10.
        if (chs && [&] { UErrorCode e = U_ZERO_ERROR; return uscript_getScript(ch, &e) == USCRIPT_HAN; }() && u_hasBinaryProperty(ch, UCHAR_UNIFIED_IDEOGRAPH))
            cls = uset_contains(rules.gb2312, ch) ? C_HAN : 0;
        else if (ch < 0x80 ? u_isalpha(ch) : (!chs && uset_contains(rules.latin, ch)))
            cls = u_isUUppercase(ch) ? C_UPPER : C_LOWER;
        else if (ch < 0x80 && u_ispunct(ch))
            cls = C_PUNCT;
        else if (ch < 0x80 && u_isspace(ch))
            cls = C_SPACE;
        else if (ch < 0x80 && u_isdigit(ch))
            cls = C_DIGIT;
        uint32_t bad = 0;
        if (!cls) {
            // The next character is then judged as if it began the name, so a capital may follow.
            cls = C_START;
            bad = 0x10;
        } else {
            // Starts with every class allowed before this one; the branches narrow it. Capitals
            // may not follow letters and lower case may not follow the start or a space, so "ABCD"
            // fails from B on and "abc" at its a.
            uint32_t follow = 0x7FF;
            if (cls == C_SPACE)
                follow &= ~C_SPACE, bad |= ruleFlags & 0x40;
            else if (cls == C_PUNCT)
                follow &= ~C_PUNCT, bad |= ruleFlags & 0x80;
            else if (cls == C_DIGIT)
                bad |= ruleFlags & 0x20;
            else if (cls == C_UPPER)
                follow = C_START | C_SPACE | C_DIGIT | C_PUNCT;
            else if (cls == C_LOWER)
                follow = C_LOWER | C_UPPER | C_DIGIT | C_PUNCT | (chs ? C_HAN : 0);
            if (!(follow & prev))
                bad |= 0x10;
        }
        // Each failing character is replaced by a section sign: "ABCD" leaves A and three signs.
        dst[n] = bad ? u'\u00A7' : name[n];
        failed |= bad;
        // An ideograph counts as two, so 18 allows nine of them.
        counted += cls == C_HAN ? 2 : 1;
        prev = cls;
    }
    dst[n] = 0;
    // A single ideograph already counts two, so Chinese names need the separate test on n to
    // demand two characters.
    if ((chs && n < cchMin) || counted < cchMin || !counted)
        failed |= 2;
    else if (counted > cchMax)
        failed |= 1;
    // The loop looks only backwards and cannot see that a space is the last character. In Chinese
    // mode the space has already failed with 0x40.
    if (!(ruleFlags & 0x40) && prev == C_SPACE)
        failed |= 0x10;
    return failed;
}

void ValidateIcu(benchmark::State& state) {
    // Built on the first run, outside the timed loop, and reused by later runs.
    static IcuRules rules;
    const auto& names = Names();
    char16_t dst[32];
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const auto& name : names)
            sum += IcuFailures(rules, name, ModeOf(name), dst);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(names.size()) * state.iterations());
}

}  // namespace

BENCHMARK(ValidateOwn)->Name("GmName/Validate/Vl");
BENCHMARK(ValidateIcu)->Name("GmName/Validate/Peer");
