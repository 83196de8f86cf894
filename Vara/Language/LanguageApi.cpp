#include "Vara/Language/LanguageApi.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Language.h"

// No language is usable before the client's text and voice data are loaded;
// the fallback of both uses is English.
int LanguageGetDefault(unsigned use) {
    ASSERT(use == LANGUAGE_USE_TEXT || use == LANGUAGE_USE_VOICE);
    return LANGUAGE_ENGLISH;
}
