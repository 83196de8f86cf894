/*
 * Keeps the installer's texts in a table indexed by key. Filling it copies the embedded texts of
 * one language to memory of its own and points two keys at constants; freeing gives back the
 * copies and empties the table. Fill before reading, and free before filling again, since a key
 * that still holds a copied text is refused.
 */
#include "Vara/Main/MainInst.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Param/Param.h"

namespace {

// Holds two kinds of pointer: allocated copies, and the two constants that must never reach
// MemFree.
constinit const char16_t* s_installStrings[MAIN_INST_STRINGS] = {};

constexpr char16_t SETUP_NAME[] = u"Vl2Setup";
constexpr char16_t LANGUAGE_FILE[] = u"language_%d.ini";

// Pairs a table key with an embedded text's id; the ids do not run in step with the keys, as key
// 14 takes text 44 but key 15 takes 54.
struct InstallText {
    unsigned key;
    unsigned textEmb;
};

// Keys 21 and 22 are constants.
constexpr InstallText s_texts[] = {
    {0, 30},  {1, 31},  {2, 32},  {3, 33},  {4, 34},  {5, 35},  {6, 36},  {7, 37},  {8, 38},  {9, 39},
    {10, 40}, {11, 41}, {12, 42}, {13, 43}, {14, 44}, {15, 54}, {16, 55}, {17, 45}, {18, 46}, {19, 47},
    {20, 48}, {23, 28}, {24, 50}, {25, 51}, {26, 12}, {27, 52}, {28, 53}, {29, 56}, {30, 57},
};

bool IsConstantKey(unsigned key) { return key == MAIN_INST_KEY_SETUP_NAME || key == MAIN_INST_KEY_LANGUAGE_FILE; }

}  // namespace

// A negative language parameter means none was chosen.
void MainInstInitStrings() {
    int language = ParamGetLanguage();
    if (language < 0)
        language = LanguageGetDefault(LANGUAGE_USE_TEXT);
    for (const InstallText& text : s_texts)
        MainInstSetString(text.key, text.textEmb, language);
    // Stored directly, without a copy, which is why freeing has to skip these two keys.
    s_installStrings[MAIN_INST_KEY_SETUP_NAME] = SETUP_NAME;
    s_installStrings[MAIN_INST_KEY_LANGUAGE_FILE] = LANGUAGE_FILE;
}

void MainInstSetString(unsigned key, unsigned textId, int language) {
    // An assertion returns under a debugger: the key is checked before it indexes.
    ASSERT(key < MAIN_INST_STRINGS);
    if (key >= MAIN_INST_STRINGS)
        return;
    ASSERT(!s_installStrings[key]);
    // The earlier text stays: overwriting the pointer would leak its copy.
    if (s_installStrings[key])
        return;
    TString<char16_t> text;
    ConstTxtEmbGetWide(textId, language, &text);
    // One more for the terminator: a text of 5 units needs room for 6.
    const unsigned chars = text.Length() + 1;
    auto* copy = static_cast<char16_t*>(
        MemAlloc(1, chars * sizeof(char16_t), 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized()));
    StrCopy(copy, text.Str(), chars);
    s_installStrings[key] = copy;
}

// Pointers handed out by MainInstGetString for copied texts are dead after this.
void MainInstFreeStrings() {
    for (unsigned key = 0; key < MAIN_INST_STRINGS; ++key) {
        if (s_installStrings[key] && !IsConstantKey(key))
            MemFree(const_cast<char16_t*>(s_installStrings[key]), __FILE__, __LINE__);
        s_installStrings[key] = nullptr;
    }
}

const char16_t* MainInstGetString(unsigned key) {
    ASSERT(key < MAIN_INST_STRINGS);
    return key < MAIN_INST_STRINGS ? s_installStrings[key] : nullptr;
}
