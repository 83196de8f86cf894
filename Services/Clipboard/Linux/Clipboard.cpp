// The clipboard over SDL2, which the windows layer initialises with the
// display; without a real display the text stays inside the process.
//
// SDL is not linked: its entries are looked up in the SDL the process already
// has (the windows layer's), so a program without windows never maps SDL.

#include "Services/Clipboard/Clipboard.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <utility>

#include "Core/Basics/String.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"

namespace {

constexpr char CLIPBOARD_SDL_LIBRARY[] = "libSDL2-2.0.so.0";

struct ClipboardSdl {
    decltype(&SDL_WasInit) WasInit;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&SDL_HasClipboardText) HasClipboardText;
    decltype(&SDL_GetClipboardText) GetClipboardText;
    decltype(&SDL_SetClipboardText) SetClipboardText;
    decltype(&SDL_free) Free;
};

constinit CCriticalSection s_lock;
constinit TString<char16_t>* s_text = nullptr;
constinit ClipboardSdl s_sdl = {};
std::atomic<bool> s_sdlFound{false};

template <class F>
bool Resolve(void* library, const char* name, F* entry) {
    *entry = reinterpret_cast<F>(dlsym(library, name));
    return *entry != nullptr;
}

// SDL's entries once the process has SDL; null before (and without) it.
const ClipboardSdl* Sdl() {
    if (s_sdlFound.load(std::memory_order_acquire))
        return &s_sdl;
    CCriticalSectionScope scope(s_lock);
    if (s_sdlFound.load(std::memory_order_relaxed))
        return &s_sdl;
    // RTLD_NOLOAD: only an SDL that is already mapped; the reference it adds
    // is kept for the life of the process.
    void* library = dlopen(CLIPBOARD_SDL_LIBRARY, RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    if (!Resolve(library, "SDL_WasInit", &s_sdl.WasInit) ||
        !Resolve(library, "SDL_GetCurrentVideoDriver", &s_sdl.GetCurrentVideoDriver) ||
        !Resolve(library, "SDL_HasClipboardText", &s_sdl.HasClipboardText) ||
        !Resolve(library, "SDL_GetClipboardText", &s_sdl.GetClipboardText) ||
        !Resolve(library, "SDL_SetClipboardText", &s_sdl.SetClipboardText) ||
        !Resolve(library, "SDL_free", &s_sdl.Free))
        return nullptr;
    s_sdlFound.store(true, std::memory_order_release);
    return &s_sdl;
}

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
    const ClipboardSdl* sdl = Sdl();
    if (!sdl || !sdl->WasInit(SDL_INIT_VIDEO))
        return false;
    // The drivers that draw nowhere have no clipboard either.
    const char* driver = sdl->GetCurrentVideoDriver();
    return driver && StrCmp(driver, "offscreen") != 0 && StrCmp(driver, "dummy") != 0;
}

void ClipboardGetText(unsigned maxChars, TArray<char16_t>* text) {
    ASSERT(maxChars);
    ASSERT(text);
    ASSERT(!text->Count());
    if (ClipboardUsesDisplay()) {
        const ClipboardSdl* sdl = Sdl();
        if (sdl->HasClipboardText()) {
            char* utf8 = sdl->GetClipboardText();
            if (utf8) {
                TArray<char16_t> wide;
                const unsigned bytes = StrLen(utf8);
                wide.SetCount(bytes + 1);
                const unsigned chars = StrConvertUtf8ToWide(wide.Data(), utf8, bytes + 1, bytes);
                text->Assign(wide.Data(), chars < maxChars - 1 ? chars : maxChars - 1);
                sdl->Free(utf8);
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
        return Sdl()->SetClipboardText(utf8.Str()) == 0;
    }
    CCriticalSectionScope scope(s_lock);
    InProcessText()->Assign(text);
    return true;
}

void ClipboardStartup() { StartupRegisterExit(ClipboardShutdown); }
