/*
 * Looks up embedded texts in a table with one row per text and one column per language.
 * ConstTxtEmbColumn picks the column from a language and a code-page class, and TextOf reads it
 * with English as the fallback. ConstTxtEmbGet takes both inputs from the system, while
 * ConstTxtEmbGetWide derives the class from the requested language and converts the UTF-8 result.
 */
#include "Vara/Const/ConstTxtEmb.h"

#include "Core/Basics/Assert.h"
#include "Vara/Const/ConstTxtEmbInt.h"

namespace {

// The code-page classes of the columns' code pages.
constexpr int CODE_PAGE_CLASS_1252 = 1;
constexpr int CODE_PAGE_CLASS_949 = 2;
constexpr int CODE_PAGE_CLASS_936 = 4;

int CodePageClassOfLanguage(int language) {
    if (language == LANGUAGE_KOREAN)
        return CODE_PAGE_CLASS_949;
    if (language == LANGUAGE_CHINESE_SIMPLIFIED)
        return CODE_PAGE_CLASS_936;
    return CODE_PAGE_CLASS_1252;
}

// The column's text, or the English one when the column has none.
const char* TextOf(unsigned textEmb, unsigned column) {
    ASSERTMSG(textEmb < TEXTEMBS, "textEmb < TEXTEMBS");
    if (textEmb >= TEXTEMBS)
        return "";
    const TextEmbEntry& entry = TEXT_EMB_TABLE[textEmb];
    // A null cell means the text has no version in that column; if English is null too, the result
    // is "" and never null.
    if (const char* text = entry.text[column])
        return text;
    return entry.text[LANGUAGE_ENGLISH] ? entry.text[LANGUAGE_ENGLISH] : "";
}

}  // namespace

// A language gets its own column only together with its matching code page: Korean with class 949
// gives 1, Korean with class 1252 gives 0.
unsigned ConstTxtEmbColumn(int languageClass, int codePageClass) {
    switch (codePageClass) {
    case CODE_PAGE_CLASS_949:
        return languageClass == LANGUAGE_KOREAN ? 1u : 0u;
    case CODE_PAGE_CLASS_1252:
        return languageClass == LANGUAGE_FRENCH || languageClass == LANGUAGE_GERMAN ||
                       languageClass == LANGUAGE_SPANISH
                   ? static_cast<unsigned>(languageClass)
                   : 0u;
    case CODE_PAGE_CLASS_936:
        return languageClass == LANGUAGE_CHINESE_SIMPLIFIED ? 5u : 0u;
    default:
        return LANGUAGE_ENGLISH;
    }
}

const char* ConstTxtEmbGet(unsigned textEmb) {
    return TextOf(textEmb, ConstTxtEmbColumn(LanguageSystemDefault(), CodePageClassSystem()));
}

void ConstTxtEmbGetWide(unsigned textEmb, int language, TString<char16_t>* text) {
    ASSERT(text);
    const bool known = language >= LANGUAGE_FIRST && language < LANGUAGES;
    // A language outside the range is replaced by English before the class is derived from it.
    const int languageClass = known ? language : LANGUAGE_ENGLISH;
    text->AssignUtf8(TextOf(textEmb, ConstTxtEmbColumn(languageClass, CodePageClassOfLanguage(languageClass))));
}

const char* ConstTxtEmbGetName(unsigned textEmb) {
    ASSERTMSG(textEmb < TEXTEMBS, "textEmb < TEXTEMBS");
    return textEmb < TEXTEMBS ? TEXT_EMB_TABLE[textEmb].name : nullptr;
}
