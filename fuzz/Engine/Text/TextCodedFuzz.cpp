// Arbitrary 16-bit units as a coded string from outside: the quiet
// validator judges it, and one it accepts decodes over records in memory;
// as notation text, what the reader takes is validated and written back.

#include "Engine/Text/Text.h"
#include "Engine/Text/TextNotation.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextSource.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads the input twice, first as coded words and then as notation text. Words the validator
// accepts are decoded over a few records built once in memory, and a counting callback proves that
// the decode finished. Notation that parses is formatted back and validated, with the results
// unused, since only a crash matters there. TextStartup has to come before either half.
constexpr uint32_t RECORD_IDS = 8;

// The table points into the byte vectors, which therefore must stay unchanged, and the object must
// live as long as the source is in use.
struct Records {
    Records() {
        const std::u16string texts[RECORD_IDS] = {
            u"zero",          u"%num1% item[s]", u"[an] %str1%",  u"(%str1%|%str2%)",
            u"\ucc45[\uc774\uac00]", u"[le] [f]table",  u"%num2%%%x%", u"tab\there",
        };
        for (uint32_t id = 0; id < RECORD_IDS; ++id) {
            TArray<uint8_t> record;
            // Record 5 alone is written under a nonzero key, 77.
            TextWriteRecord(texts[id].data(), static_cast<unsigned>(texts[id].size()), id == 5 ? 77 : 0, &record);
            bytes[id].assign(record.begin(), record.end());
            table[id] = bytes[id].data();
        }
        for (unsigned language = 0; language < TEXT_LANGUAGES; ++language)
            source.SetLanguage(language, RECORD_IDS, table);
    }
    std::vector<uint8_t> bytes[RECORD_IDS];
    const uint8_t* table[RECORD_IDS] = {};
    CTextMemorySource source;
};

// Takes the caller's unsigned counter as its user pointer and adds one for each answer.
void Ignore(void* called, const char16_t* text) {
    if (!text)
        __builtin_trap();
    ++*static_cast<unsigned*>(called);
}

// Drops the final terminator word, because the run adds its own. The notation must be valid, as
// the parse result is not checked.
FuzzBytes Notation(const char16_t* notation) {
    TArray<char16_t> words;
    TextNotationParse(notation, &words, nullptr, 0);
    return FuzzWide(std::u16string(words.Data(), words.Count() - 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TextStartup();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Notation(u"{1 n1=3}"));
        seeds.Add(Notation(u"{3 s1=\"a\" c2=({2 s1=\"pear\"}\" \"{1 n1=1})}{0}\"lit\"{6 n2=1234567}"));
        seeds.Add(Notation(u"{5#81985529216486895}{4}{7}"));
        // Plain bytes rather than coded words: this seed is for the notation half.
        seeds.Add(FuzzText("{3 c1=({1 n1=2}) s2=\"x\"}"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Records records;
    // One unit more than the input fills, for the terminator. An odd last byte is dropped: 5 bytes
    // give two units and the zero.
    std::u16string units(size / 2 + 1, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2)
        units[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    units.back() = 0;
    const char16_t* words = units.c_str();

    if (TextValidateCoded(words)) {
        TextSetSource(&records.source);
        unsigned called = 0;
        // The input's length picks the language, so the same input repeats the same decode.
        TextSetLanguage(size % TEXT_LANGUAGES);
        TextDecodeAsync(TextCoded(words), &Ignore, &called);
        // The callback writes to a local counter, so the decode must have answered exactly once,
        // with none still active, by now.
        if (called != 1 || TextDecodeGetActiveCount())
            __builtin_trap();
    }

    // The same bytes as notation text.
    std::u16string notation(data, data + size);
    TArray<char16_t> parsed;
    if (TextNotationParse(notation.c_str(), &parsed, nullptr, 0)) {
        TArray<char16_t> written;
        TextNotationFormat(parsed.Data(), parsed.Count(), &written);
        (void)TextValidateCoded(parsed.Data());
    }
    TextFrameEnd();
    return 0;
}
