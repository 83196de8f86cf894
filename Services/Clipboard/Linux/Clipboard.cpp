// The clipboard over SDL2, which the windows layer initialises with the
// display; without a real display the text stays inside the process.

#include "Services/Clipboard/Clipboard.h"

#include "Core/Basics/String.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"

#include <SDL.h>

#include <utility>

namespace {

constinit CCriticalSection s_lock;
constinit TString<char16_t>* s_text = nullptr;

void ClipboardShutdown() {
    CCriticalSectionScope scope(s_lock);
    MemDelete(std::exchange(s_text, nullptr));
}

TString<char16_t>* InProcessText() {
    if (!s_text)
        s_text = MemNew<TString<char16_t>>(MemCategoryGetString());
    return s_text;
}

}  // namespace

bool ClipboardUsesDisplay() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    // The drivers that draw nowhere have no clipboard either.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && StrCmp(driver, "offscreen") != 0 && StrCmp(driver, "dummy") != 0;
}

void ClipboardGetText(unsigned maxChars, TArray<char16_t>* text) {
    ASSERT(maxChars);
    ASSERT(text);
    ASSERT(!text->Count());
    if (ClipboardUsesDisplay()) {
        if (SDL_HasClipboardText()) {
            char* utf8 = SDL_GetClipboardText();
            if (utf8) {
                TArray<char16_t> wide;
                const unsigned bytes = StrLen(utf8);
                wide.SetCount(bytes + 1);
                const unsigned chars = StrConvertUtf8ToWide(wide.Data(), utf8, bytes + 1, bytes);
                text->Assign(wide.Data(), chars < maxChars - 1 ? chars : maxChars - 1);
                SDL_free(utf8);
            }
        }
    } else {
        CCriticalSectionScope scope(s_lock);
        if (s_text) {
            const unsigned length = s_text->Length();
            text->Assign(s_text->Str(), length < maxChars - 1 ? length : maxChars - 1);
        }
    }
    text->Add(0);
}

bool ClipboardSetText(const char16_t* text) {
    ASSERT(text);
    if (ClipboardUsesDisplay()) {
        TString<char> utf8;
        utf8.AssignToUtf8(TStrView<char16_t>(text));
        return SDL_SetClipboardText(utf8.Str()) == 0;
    }
    CCriticalSectionScope scope(s_lock);
    InProcessText()->Assign(text);
    return true;
}

void ClipboardStartup() { StartupRegisterExit(ClipboardShutdown); }
