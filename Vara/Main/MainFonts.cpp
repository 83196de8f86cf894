/*
 * Handles two steps of the view's life for the interface fonts: the start loads the definition
 * file, sets the text language and reports the outcome, and the stop shuts the font context down.
 * Other steps, such as leaving the game, keep the fonts.
 */
#include "Vara/Main/MainFonts.h"

#include "Core/Platform/Common/Console.h"
#include "Engine/Font/FontContext.h"
#include "Services/File3/FileId.h"
#include "Vara/Language/LanguageApi.h"

void MainFontsLife(void*, View::ViewLifecycle op) {
    FontContext* fonts = FontContextGet();
    if (op == View::LIFE_STOP) {
        fonts->Shutdown();
        return;
    }
    if (op != View::LIFE_START)
        return;
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAIN_FONT_DEFINITION_FILE_ID, 0, path);
    const bool loaded = fonts->Load(path);
    // The languages started before the fonts (the view's start order).
    const int language = LanguageGet(LANGUAGE_USE_TEXT);
    // Set whether or not the load succeeded; the load's result only chooses the line written
    // below.
    fonts->SetLanguage(language);
    const TArray<FontData>* defined = fonts->GetFontData(language, 0);
    const unsigned count = defined ? defined->Count() : 0u;
    if (loaded)
        ConsoleLine(CONSOLE_OUT, "Vl2: the interface fonts come from file %u (%u font%s in the language of the texts)",
                    MAIN_FONT_DEFINITION_FILE_ID, count, count == 1 ? "" : "s");
    else
        ConsoleLine(CONSOLE_OUT, "Vl2: no font definition file %u: the interface draws in the built-in font",
                    MAIN_FONT_DEFINITION_FILE_ID);
}
