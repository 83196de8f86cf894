// Checks a name as the name entry does and prints what the entry would show:
//   VlNameCheck --mode english --type 1 "Ab cd"
// Modes: chs, cht, english, jpn, kor. Types 0 to 6 (1 character names,
// 2 PvP server names, 3 guild and team names, 4 ranks, 5 tags).

#include "Services/VaraLib/GmName.h"

#include "Core/Basics/Str.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* s_modeNames[NAME_MODES] = {"chs", "cht", "english", "jpn", "kor"};

constexpr const char* s_ruleNames[] = {"too long", "too short", "no native script", nullptr,
                                       "character not allowed here", "digit", "space", "punctuation"};

int Usage() {
    std::fprintf(stderr, "usage: VlNameCheck [--mode chs|cht|english|jpn|kor] [--type 0-6] name\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t mode = NAME_MODE_ENGLISH;
    uint32_t type = 1;
    const char* name = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--mode") && i + 1 < argc) {
            const char* text = argv[++i];
            mode = NAME_MODES;
            for (uint32_t m = 0; m < NAME_MODES; ++m) {
                if (!StrCmpI(text, s_modeNames[m]))
                    mode = m;
            }
            if (mode == NAME_MODES)
                return Usage();
        } else if (!std::strcmp(argv[i], "--type") && i + 1 < argc) {
            char* end = nullptr;
            type = uint32_t(std::strtoul(argv[++i], &end, 10));
            if (*end || type >= NAME_CREATOR_TYPES)
                return Usage();
        } else if (!name) {
            name = argv[i];
        } else {
            return Usage();
        }
    }
    if (!name)
        return Usage();

    static char16_t src[1024];
    static char16_t dst[1024];
    StrConvertUtf8ToWide(src, name, 1024);
    unsigned cchMin;
    unsigned cchMax;
    GmNameGetLimits(type, mode, &cchMin, &cchMax);
    uint32_t failed = 0;
    unsigned vacant = 0;
    // The entry's room: the longest name and its terminator.
    GmNameValidate(type, dst, src, cchMax + 1, mode, &failed, &vacant);

    static char copy[4096];
    StrConvertWideToUtf8(copy, dst, sizeof(copy));
    std::printf("mode %s, type %u: %u to %u characters, rules 0x%03x\n", s_modeNames[mode], type, cchMin, cchMax,
                GmNameGetRuleFlags(type, mode));
    std::printf("failed 0x%03x", failed);
    for (unsigned bit = 0; bit < 8; ++bit) {
        if ((failed >> bit) & 1)
            std::printf(" [%s]", s_ruleNames[bit] ? s_ruleNames[bit] : "?");
    }
    std::printf("\ncopy   %s\nleft   %u\n", copy, vacant);
    return failed ? 1 : 0;
}
