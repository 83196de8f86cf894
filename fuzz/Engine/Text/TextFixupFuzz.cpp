// Arbitrary 16-bit units as decoded text in a literal run: the fix-up scan
// and its actions in every language end with terminated text.

#include "Engine/Text/Text.h"
#include "Engine/Text/TextFixup.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Runs the input through the fix-up as one literal run, once for each language and each value of
// the female flag. The seeds hold bracketed marks of several languages, along with escapes and a
// backslash at the very end.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TextStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzWide(u"1[sep]234[sep]567[plur] [an] apple[s]"));
        seeds.Add(FuzzWide(u"[le] [m]arbre, [un] 2[plur] [f]tables, [der] [p]Leute [einen] [proper][m]Hans"));
        seeds.Add(FuzzWide(u"\ucc45[\uc774\uac00] 3[\uc73c\ub85c\ub85c] [un] 3[plur] [f]mesas[es]"));
        seeds.Add(FuzzWide(u"[f]3[plur] ox[pf:\"oxen\"] [n]Kind[n:\"Kindchen\"] \\[x] <b>[the]</b> end\\"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The units 3 and 1 open and close the literal run; a zero or a 1 within the input can end it
    // sooner.
    std::u16string words(1, u'\3');
    for (size_t i = 0; i + 1 < size; i += 2)
        words += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    words += u'\1';
    TextWordArray text;
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
        for (const bool female : {false, true}) {
            // Emptied before each pass, or a terminator left by the last one could satisfy the
            // check below.
            text.SetCount(0);
            TextFixupApply(&text, words.c_str(), language, female);
            if (!text.Count() || text.Top() != 0)
                __builtin_trap();
        }
    }
    return 0;
}
