#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Services/LaunchExe/LaunchExe.h"

namespace {

// Switches whose value is a secret.
constexpr const char16_t* SECRET_SWITCHES[] = {u"-password"};

bool IsSecretSwitch(const char16_t* word) {
    for (const char16_t* name : SECRET_SWITCHES) {
        if (!StrCmpI(word, name))
            return true;
    }
    return false;
}

// Appends a word, quoted when it holds a blank, with a separating blank.
void AppendWord(const char16_t* word, unsigned chars, char16_t* buffer) {
    if (*buffer)
        StrCat(buffer, u" ", chars);
    const bool quote = StrChr(word, u' ') || StrChr(word, u'\t') || !*word;
    if (quote)
        StrCat(buffer, u"\"", chars);
    StrCat(buffer, word, chars);
    if (quote)
        StrCat(buffer, u"\"", chars);
}

// Copies the words of arguments, replacing (mask) or dropping (!mask) the
// value after each secret switch and the switch itself when dropping.
void Filter(const char16_t* arguments, bool mask, unsigned chars, char16_t* buffer) {
    ASSERT(chars);
    buffer[0] = 0;
    if (!arguments)
        return;
    // A word can be as long as the whole text: none is cut.
    const unsigned wordChars = StrLen(arguments) + 1;
    TArray<char16_t> word;
    word.SetCount(wordChars);
    bool hideNext = false;
    const char16_t* cursor = arguments;
    while (StrTokenize(&cursor, word.Data(), wordChars, u" \t\"")) {
        if (hideNext) {
            hideNext = false;
            if (mask)
                AppendWord(u"****", chars, buffer);
            continue;
        }
        if (IsSecretSwitch(word.Data())) {
            hideNext = true;
            if (!mask)
                continue;
        }
        AppendWord(word.Data(), chars, buffer);
    }
}

}  // namespace

void LaunchMaskSecrets(const char16_t* arguments, unsigned chars, char16_t* buffer) {
    Filter(arguments, true, chars, buffer);
}

namespace LaunchDetail {

void DropSecrets(const char16_t* arguments, unsigned chars, char16_t* buffer) {
    Filter(arguments, false, chars, buffer);
}

}  // namespace LaunchDetail
