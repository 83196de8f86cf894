// Name validation: each character is classed by the mode's repertoire, then
// checked against the class of the one before it; the end checks cover the
// length limits, the last character and the native-script requirement.

#include "Services/VaraLib/GmName.h"

#include "Core/Basics/Assert.h"
#include "Services/VaraLib/Ideograph.h"

namespace {

// All eleven class bits, START included, so a set built from it also admits the first position
// unless START is taken out.
constexpr uint32_t ALL_CLASSES = 0x7FF;
constexpr uint32_t COMMON_CLASSES =
    NAME_CHAR_FLAG_SPACE | NAME_CHAR_FLAG_LOWER | NAME_CHAR_FLAG_UPPER | NAME_CHAR_FLAG_DIGIT | NAME_CHAR_FLAG_PUNCT;

// One constant row per mode, which lets GmNameValidateMode serve them all. A zero in nativeClasses
// switches the native-script check off, and a zero in wideClasses makes every character count
// once.
struct ModeRules {
    uint32_t mode;
    uint32_t force;          // rule bits the validator requires (any of them for Korean)
    bool forceAll;
    uint32_t nativeClasses;  // classes that satisfy the native requirement and may precede letters
    uint32_t wideClasses;    // classes that count twice toward the limits
    uint32_t acceptedClasses;
    uint32_t lastForbidden;  // classes the name may not end with, whatever the rules
    uint8_t ideographBit;    // the class-byte bit of an accepted ideograph; 0: none
};

constexpr ModeRules s_chs = {NAME_MODE_CHS, NAME_RULE_FLAGS_CHS_FORCE, true, NAME_CHAR_FLAG_IDEOGRAPH,
                             NAME_CHAR_FLAG_IDEOGRAPH, COMMON_CLASSES | NAME_CHAR_FLAG_IDEOGRAPH, 0,
                             IDEOGRAPH_CLASS_GB2312};
constexpr ModeRules s_cht = {NAME_MODE_CHT, NAME_RULE_FLAGS_CHT_FORCE, true, NAME_CHAR_FLAG_IDEOGRAPH,
                             NAME_CHAR_FLAG_IDEOGRAPH, COMMON_CLASSES | NAME_CHAR_FLAG_IDEOGRAPH, 0,
                             IDEOGRAPH_CLASS_BIG5};
constexpr ModeRules s_english = {NAME_MODE_ENGLISH, NAME_RULE_FLAGS_ENGLISH_FORCE, true, 0, 0, COMMON_CLASSES, 0, 0};
constexpr uint32_t JPN_KANA_CLASSES = NAME_CHAR_FLAG_KANA | NAME_CHAR_FLAG_KANA_DOT | NAME_CHAR_FLAG_KANA_LONG;
// The middle dot and the long mark are wide but not native: a small letter may not follow them,
// and they alone do not meet the native requirement.
constexpr ModeRules s_jpn = {NAME_MODE_JPN,
                             NAME_RULE_FLAGS_JPN_FORCE,
                             true,
                             NAME_CHAR_FLAG_IDEOGRAPH | NAME_CHAR_FLAG_KANA,
                             NAME_CHAR_FLAG_IDEOGRAPH | JPN_KANA_CLASSES,
                             COMMON_CLASSES | NAME_CHAR_FLAG_IDEOGRAPH | JPN_KANA_CLASSES,
                             NAME_CHAR_FLAG_SPACE | NAME_CHAR_FLAG_KANA_DOT,
                             IDEOGRAPH_CLASS_JIS1};
// forceAll is false, so one of the three bits of 0x013 is enough. Hangul is native but not wide: a
// syllable takes one place in the limits.
constexpr ModeRules s_kor = {NAME_MODE_KOR, 0x013, false, NAME_CHAR_FLAG_HANGUL, 0,
                             COMMON_CLASSES | NAME_CHAR_FLAG_HANGUL, 0, 0};

// The accented capitals and small letters of the English mode.
constexpr char16_t s_englishUpper[] = u"\u00C0\u00C1\u00C2\u00C4\u00C6\u00C7\u00C8\u00C9\u00CA\u00CB\u00CD"
                                      u"\u00CE\u00CF\u00D1\u00D3\u00D4\u00D6\u00D9\u00DA\u00DB\u00DC\u0152";
constexpr char16_t s_englishLower[] = u"\u00DF\u00E0\u00E1\u00E2\u00E4\u00E6\u00E7\u00E8\u00E9\u00EA\u00EB"
                                      u"\u00ED\u00EE\u00EF\u00F1\u00F3\u00F4\u00F6\u00F9\u00FA\u00FB\u00FC\u0153";
// 22 capitals and 23 small letters, each list with its terminating zero, on which InList stops.
// U+00DF is the small letter without a capital here.
static_assert(sizeof(s_englishUpper) / sizeof(char16_t) == 23 && sizeof(s_englishLower) / sizeof(char16_t) == 24);

bool InList(const char16_t* list, char16_t ch) {
    for (; *list; ++list) {
        if (*list == ch)
            return true;
    }
    return false;
}

bool IsAsciiPunct(char16_t ch) {
    return (ch >= 0x21 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x60) ||
           (ch >= 0x7B && ch <= 0x7E);
}

// The class of a character of the mode, or 0 when the mode has no place for it.
uint32_t GmNameClassOf(const ModeRules& mode, char16_t ch) {
    // Only whole syllables count as Hangul; a single jamo such as U+3131 falls through every test
    // and gets 0.
    if (mode.mode == NAME_MODE_KOR && ch >= 0xAC00 && ch <= 0xD7A3)
        return NAME_CHAR_FLAG_HANGUL;
    if (mode.ideographBit && ch >= IDEOGRAPH_FIRST && ch <= IDEOGRAPH_LAST)
        return (IdeographGetClass(ch) & mode.ideographBit) ? NAME_CHAR_FLAG_IDEOGRAPH : 0;
    if (mode.mode == NAME_MODE_JPN) {
        if ((ch >= 0x3041 && ch <= 0x3094) || (ch >= 0x30A1 && ch <= 0x30FA))
            return NAME_CHAR_FLAG_KANA;
        if (ch == 0x30FB)
            return NAME_CHAR_FLAG_KANA_DOT;
        if (ch == 0x30FC)
            return NAME_CHAR_FLAG_KANA_LONG;
    }
    if (ch >= u'A' && ch <= u'Z')
        return NAME_CHAR_FLAG_UPPER;
    if (ch >= u'a' && ch <= u'z')
        return NAME_CHAR_FLAG_LOWER;
    // Accented letters belong to the English mode alone: U+00C9 is a capital there and 0 in the
    // Korean mode.
    if (mode.mode == NAME_MODE_ENGLISH) {
        if (InList(s_englishUpper, ch))
            return NAME_CHAR_FLAG_UPPER;
        if (InList(s_englishLower, ch))
            return NAME_CHAR_FLAG_LOWER;
    }
    if (IsAsciiPunct(ch))
        return NAME_CHAR_FLAG_PUNCT;
    if (ch == 0x20 || (ch >= 0x09 && ch <= 0x0D))
        return NAME_CHAR_FLAG_SPACE;
    if (ch >= u'0' && ch <= u'9')
        return NAME_CHAR_FLAG_DIGIT;
    return 0;
}

// The classes a character of the class may follow.
uint32_t GmNameMayFollow(const ModeRules& mode, uint32_t cls, uint32_t rules) {
    // The set is tested against the class of the previous character. START in it means the
    // character may come first or directly after a rejected foreign one, since GmNameClassify
    // reports that one as START.
    const bool anyCase = (rules & NAME_RULE_FLAG_ANY_CASE) != 0;
    const bool strictStart = (rules & NAME_RULE_FLAG_STRICT_START) != 0;
    switch (cls) {
    case NAME_CHAR_FLAG_SPACE:
        return ALL_CLASSES & ~NAME_CHAR_FLAG_SPACE;
    case NAME_CHAR_FLAG_DIGIT:
        return strictStart ? ALL_CLASSES & ~NAME_CHAR_FLAG_START : ALL_CLASSES;
    case NAME_CHAR_FLAG_PUNCT:
        return ALL_CLASSES & ~(NAME_CHAR_FLAG_PUNCT | (strictStart ? NAME_CHAR_FLAG_START : 0));
    case NAME_CHAR_FLAG_UPPER:
        if (anyCase)
            return NAME_CHAR_FLAG_START | NAME_CHAR_FLAG_SPACE | NAME_CHAR_FLAG_LOWER | NAME_CHAR_FLAG_UPPER |
                   NAME_CHAR_FLAG_DIGIT | NAME_CHAR_FLAG_PUNCT | mode.nativeClasses;
        // Without ANY_CASE a capital may not follow a letter or a native character: in "McCoy" the
        // capital C fails.
        return NAME_CHAR_FLAG_START | NAME_CHAR_FLAG_SPACE | NAME_CHAR_FLAG_DIGIT | NAME_CHAR_FLAG_PUNCT;
    case NAME_CHAR_FLAG_LOWER: {
        // Without ANY_CASE neither START nor SPACE is in the set, so a word can't open with a
        // small letter: "Anna Bell" passes, "Anna bell" fails at the b.
        uint32_t set = NAME_CHAR_FLAG_LOWER | NAME_CHAR_FLAG_UPPER | NAME_CHAR_FLAG_DIGIT | NAME_CHAR_FLAG_PUNCT |
                       mode.nativeClasses;
        if (anyCase)
            set |= NAME_CHAR_FLAG_SPACE | (strictStart ? 0 : NAME_CHAR_FLAG_START);
        return set;
    }
    case NAME_CHAR_FLAG_KANA_DOT:
        // The dot joins two parts: it may not come first, nor follow a space, another dot or a
        // long mark.
        return NAME_CHAR_FLAG_LOWER | NAME_CHAR_FLAG_UPPER | NAME_CHAR_FLAG_DIGIT | NAME_CHAR_FLAG_PUNCT |
               NAME_CHAR_FLAG_HANGUL | NAME_CHAR_FLAG_IDEOGRAPH | NAME_CHAR_FLAG_KANA;
    case NAME_CHAR_FLAG_KANA_LONG:
        return NAME_CHAR_FLAG_IDEOGRAPH | NAME_CHAR_FLAG_KANA;
    default:  // Hangul, ideographs, kana
        return ALL_CLASSES;
    }
}

// Classes one character; true when it added no failure bit.
bool GmNameClassify(const ModeRules& mode, char16_t ch, uint32_t prevCharFlags, uint32_t* currCharFlags,
                    uint32_t rules, uint32_t* failedRuleFlags) {
    const uint32_t cls = GmNameClassOf(mode, ch);
    // A foreign character fails whatever the rules say and resets the sequence to START. In the
    // English mode without ANY_CASE "A€nna" becomes "A§§na": the first n now stands at a start,
    // the second follows a small letter.
    if (!cls) {
        *currCharFlags = NAME_CHAR_FLAG_START;
        *failedRuleFlags |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
        return false;
    }
    *currCharFlags = cls;
    // The class has been handed on even if the checks below fail, so the next character is judged
    // by what really precedes it.
    uint32_t failed = 0;
    if (cls == NAME_CHAR_FLAG_SPACE)
        failed |= rules & NAME_RULE_FLAG_NO_SPACES;
    else if (cls == NAME_CHAR_FLAG_DIGIT)
        failed |= rules & NAME_RULE_FLAG_NO_DIGITS;
    else if (cls == NAME_CHAR_FLAG_PUNCT)
        failed |= rules & NAME_RULE_FLAG_NO_PUNCTUATION;
    // A bad sequence shares the foreign-character bit, which is set here without looking at the
    // rules.
    if (!(GmNameMayFollow(mode, cls, rules) & prevCharFlags))
        failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
    *failedRuleFlags |= failed;
    return failed == 0;
}

// Copies and marks src in a single pass, then checks the name as a whole, but only if its
// terminator was found within cchMaxDst. The failure bits of both stages add up, so a caller can
// see several broken rules at once.
void GmNameValidateMode(const ModeRules& mode, char16_t* dst, const char16_t* src, unsigned cchMaxDst,
                        unsigned cchMin, unsigned cchMax, uint32_t rules, uint32_t* failedRuleFlags,
                        unsigned* vacantEnglishCount) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(failedRuleFlags);
    ASSERT(vacantEnglishCount);
    ASSERT(cchMaxDst > 1);
    ASSERT(cchMax > 1);
    // The length checks below are masked with the rules, so a missing forced bit could switch them
    // off unseen.
    ASSERT(mode.forceAll ? (rules & mode.force) == mode.force : (rules & mode.force) != 0);

    const bool wideCountsTwice = !(rules & NAME_RULE_FLAG_WIDE_AS_ONE);
    *vacantEnglishCount = cchMax;
    *failedRuleFlags = 0;
    uint32_t prev = NAME_CHAR_FLAG_START;
    uint32_t seen = 0;
    unsigned wideCount = 0;
    unsigned running = 0;            // characters so far, wide ones twice unless they count once
    unsigned firstOver = cchMaxDst;  // the first position whose running count exceeds cchMax
    unsigned n = 0;
    for (; n < cchMaxDst; ++n) {
        dst[n] = src[n];
        if (!src[n])
            break;
        uint32_t cls;
        if (!GmNameClassify(mode, src[n], prev, &cls, rules, failedRuleFlags))
            dst[n] = NAME_REJECTED_CHAR;
        // Stops at 0, as an unsigned count would wrap on a name over the limit.
        if (*vacantEnglishCount)
            --*vacantEnglishCount;
        running += 1;
        if (cls & mode.wideClasses) {
            ++wideCount;
            if (*vacantEnglishCount)
                --*vacantEnglishCount;
            running += wideCountsTwice ? 1 : 0;
        }
        // Only the first crossing is kept. With cchMax 18 and ideographs counting twice, nine
        // reach 18 and the tenth makes 20, so firstOver is 9.
        if (running > cchMax && firstOver == cchMaxDst)
            firstOver = n;
        // Classes of characters that broke a rule are gathered too; a foreign one adds only START.
        seen |= cls;
        prev = cls;
    }

    // No terminator within cchMaxDst: the end of the name is unknown, so the checks of minimum
    // length, last character and script are skipped and the maximum bit is set whatever the rules.
    if (n == cchMaxDst) {
        *failedRuleFlags |= NAME_RULE_FLAG_MAXIMUM_CHARS;
    } else {
        // Four ideographs and two letters give n 6 and wideCount 4, so 10, or 6 when wide
        // characters count once.
        const unsigned counted = n + (wideCountsTwice ? wideCount : 0);
        // This mode needs cchMin real characters as well: one ideograph counts 2 and would meet a
        // minimum of 2, but n is 1.
        if (mode.mode == NAME_MODE_CHS && n < cchMin)
            *failedRuleFlags |= NAME_RULE_FLAG_MINIMUM_CHARS;
        // An empty name is too short even with cchMin 0.
        if (counted < cchMin || counted == 0)
            *failedRuleFlags |= rules & NAME_RULE_FLAG_MINIMUM_CHARS;
        else if (counted > cchMax)
            *failedRuleFlags |= rules & NAME_RULE_FLAG_MAXIMUM_CHARS;
        uint32_t lastForbidden = mode.lastForbidden;
        // Where spaces are allowed the name may still not end in one; with NO_SPACES each space
        // has failed already. The Japanese mode keeps its own set.
        if (mode.mode != NAME_MODE_JPN && !(rules & NAME_RULE_FLAG_NO_SPACES))
            lastForbidden = NAME_CHAR_FLAG_SPACE;
        if (n > 0 && (prev & lastForbidden)) {
            *failedRuleFlags |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
            dst[n - 1] = NAME_REJECTED_CHAR;
        }
        if (mode.nativeClasses && !(seen & mode.nativeClasses))
            *failedRuleFlags |= rules & NAME_RULE_FLAG_NATIVE_REQUIRED;
        if (!*failedRuleFlags) {
            ASSERT(seen);
            ASSERT(!(seen & ~mode.acceptedClasses));
            return;
        }
    }

    if (*failedRuleFlags & NAME_RULE_FLAG_MAXIMUM_CHARS) {
        const unsigned length = n < cchMaxDst - 1 ? n : cchMaxDst - 1;
        dst[length] = 0;
        // Marks the part past the limit: 21 letters with cchMax 19 and ample room are marked at
        // positions 19 and 20. If no position went over, firstOver is cchMaxDst and nothing is
        // marked.
        for (unsigned i = firstOver; i < length; ++i)
            dst[i] = NAME_REJECTED_CHAR;
    }
}

}  // namespace

void GmNameValidateChs(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                       uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount) {
    GmNameValidateMode(s_chs, dst, src, cchMaxDst, cchMin, cchMax, nameRuleFlags, failedRuleFlags, vacantEnglishCount);
}

void GmNameValidateCht(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                       uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount) {
    GmNameValidateMode(s_cht, dst, src, cchMaxDst, cchMin, cchMax, nameRuleFlags, failedRuleFlags, vacantEnglishCount);
}

void GmNameValidateEnglish(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                           uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount) {
    GmNameValidateMode(s_english, dst, src, cchMaxDst, cchMin, cchMax, nameRuleFlags, failedRuleFlags,
                       vacantEnglishCount);
}

void GmNameValidateJpn(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                       uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount) {
    GmNameValidateMode(s_jpn, dst, src, cchMaxDst, cchMin, cchMax, nameRuleFlags, failedRuleFlags, vacantEnglishCount);
}

void GmNameValidateKor(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                       uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount) {
    GmNameValidateMode(s_kor, dst, src, cchMaxDst, cchMin, cchMax, nameRuleFlags, failedRuleFlags, vacantEnglishCount);
}

void GmNameValidate(uint32_t creatorType, char16_t* dst, const char16_t* src, unsigned cchMaxDst, uint32_t nameMode,
                    uint32_t* failedRuleFlags, unsigned* vacantEnglishCount) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(cchMaxDst);
    ASSERT(failedRuleFlags);
    ASSERT(vacantEnglishCount);
    ASSERT(creatorType < NAME_CREATOR_TYPES);
    // If ErrorAssertFailed returns, dst and both results stay unwritten for a bad mode.
    if (nameMode >= NAME_MODES) {
        ErrorAssertFailed("(unsigned)nameMode < NAME_MODES", __FILE__, __LINE__);
        return;
    }
    unsigned cchMin;
    unsigned cchMax;
    GmNameGetLimits(creatorType, nameMode, &cchMin, &cchMax);
    const uint32_t rules = GmNameGetRuleFlags(creatorType, nameMode);
    using Validator = void (*)(char16_t*, const char16_t*, unsigned, unsigned, unsigned, uint32_t, uint32_t*,
                               unsigned*);
    // Indexed by name mode, so the order must follow the NAME_MODE values.
    static constexpr Validator s_validators[NAME_MODES] = {GmNameValidateChs, GmNameValidateCht, GmNameValidateEnglish,
                                                           GmNameValidateJpn, GmNameValidateKor};
    s_validators[nameMode](dst, src, cchMaxDst, cchMin, cchMax, rules, failedRuleFlags, vacantEnglishCount);
}
