#include "Vara/Param/Param.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"

namespace {

constinit uint32_t s_flags[PARAM_FLAG_TERM - PARAM_FLAG_FIRST] = {};
constinit char16_t s_strings[PARAM_STRING_TERM - PARAM_STRING_FIRST][PARAM_STRING_CHARS] = {};
constinit uint32_t s_values[PARAM_VALUE_TERM - PARAM_VALUE_FIRST] = {};
constexpr int LANGUAGE_UNREAD = 6;
constinit int s_language = LANGUAGE_UNREAD;

constexpr struct {
    const char16_t* name;
    int language;
} s_languageNames[] = {
    {u"german", LANGUAGE_GERMAN},   {u"french", LANGUAGE_FRENCH},   {u"korean", LANGUAGE_KOREAN},
    {u"spanish", LANGUAGE_SPANISH}, {u"chinesesimplified", LANGUAGE_CHINESE_SIMPLIFIED},
    {u"english", LANGUAGE_ENGLISH},
};

bool InRange(uint32_t id, uint32_t first, uint32_t term) {
    ASSERTFMT(id >= first && id < term, "MathInRangeFirstTerm(%u, %u, %u)", id, first, term);
    return id >= first && id < term;
}

}  // namespace

uint32_t ParamGetFlag(uint32_t paramFlag) {
    return InRange(paramFlag, PARAM_FLAG_FIRST, PARAM_FLAG_TERM) ? s_flags[paramFlag - PARAM_FLAG_FIRST] : 0;
}

void ParamSetFlag(uint32_t paramFlag, uint32_t value) {
    if (InRange(paramFlag, PARAM_FLAG_FIRST, PARAM_FLAG_TERM))
        s_flags[paramFlag - PARAM_FLAG_FIRST] = value ? 1 : 0;
}

char16_t* ParamGetString(uint32_t paramString) {
    static char16_t s_empty[1];
    if (!InRange(paramString, PARAM_STRING_FIRST, PARAM_STRING_TERM))
        return s_empty;
    return s_strings[paramString - PARAM_STRING_FIRST];
}

bool ParamIsStringEmpty(uint32_t paramString) { return !ParamGetString(paramString)[0]; }

void ParamSetString(uint32_t paramString, const char16_t* text) {
    if (InRange(paramString, PARAM_STRING_FIRST, PARAM_STRING_TERM))
        StrCopy(s_strings[paramString - PARAM_STRING_FIRST], text ? text : u"", PARAM_STRING_CHARS);
}

uint32_t ParamGetValue(uint32_t paramValue) {
    return InRange(paramValue, PARAM_VALUE_FIRST, PARAM_VALUE_TERM) ? s_values[paramValue - PARAM_VALUE_FIRST] : 0;
}

void ParamSetValue(uint32_t paramValue, uint32_t value) {
    if (InRange(paramValue, PARAM_VALUE_FIRST, PARAM_VALUE_TERM))
        s_values[paramValue - PARAM_VALUE_FIRST] = value;
}

int ParamGetLanguage() {
    if (s_language != LANGUAGE_UNREAD)
        return s_language;
    const char16_t* lang = ParamGetString(PARAM_STRING_LANG);
    s_language = -1;
    for (const auto& entry : s_languageNames) {
        if (!StrCmpI(lang, entry.name)) {
            s_language = entry.language;
            break;
        }
    }
    return s_language;
}
