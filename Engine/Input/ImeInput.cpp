// The IME layer over SDL's text editing: the composition string of the
// system's input method becomes composition blocks; everything that needs
// the input method manager or the Text Services Framework is absent.

#include <SDL2/SDL.h>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Input/Ime.h"

namespace {

struct ImeComposition {
    uint32_t selStart = 0;
    uint32_t selEnd = 0;
    int32_t caret = 0;
    int32_t composing = 0;
    TArray<char16_t> text{256};  // always ends with a 0
    // Where the composition started in the text, and its length.
    uint32_t compStart = 0;
    uint32_t compLength = 0;
};

struct ImeState {
    ImeComposition* composition;
    uint32_t window;
    bool enabled;
    bool customUi;
};
constinit ImeState s_ime = {nullptr, 0, false, true};

constexpr uint8_t s_hotKeys[][3] = {
    {1, 0, 0x08}, {1, 0, '8'},  {1, 0, 'Y'},  {1, 0, 0x20}, {1, 0, 0x2E}, {0, 0, 0x5D}, {0, 0, 0x71},
    {0, 0, 0x72}, {0, 0, 0x73}, {0, 0, 0x74}, {0, 1, 0x75}, {1, 0, 0x76}, {0, 1, 0x76}, {0, 1, 0x77},
    {1, 0, 0x78}, {1, 0, 0x79}, {1, 1, 0x79}, {1, 0, 0x7A}, {1, 0, 0x7B},
};

ImeComposition& Composition() {
    if (!s_ime.composition) {
        s_ime.composition = MemNew<ImeComposition>(MemCategoryGetProgrammerData());
        s_ime.composition->text.Add(0);
    }
    return *s_ime.composition;
}

// Replaces the characters [start, end) of the text with count characters.
void Replace(ImeComposition& c, uint32_t start, uint32_t end, const char16_t* chars, uint32_t count) {
    const uint32_t length = c.text.Count() - 1;
    if (end > length)
        end = length;
    if (start > end)
        start = end;
    const uint32_t tail = length + 1 - end;  // the terminator moves too
    const uint32_t newCount = start + count + tail;
    if (newCount > c.text.Count()) {
        c.text.SetCount(newCount);
        c.text.Move(start + count, end, tail);
    } else {
        c.text.Move(start + count, end, tail);
        c.text.SetCount(newCount);
    }
    for (uint32_t i = 0; i < count; ++i)
        c.text[start + i] = chars[i];
}

void PostComposition(const ImeComposition& c) {
    const uint32_t textBytes = c.text.Count() * 2;
    const uint32_t bytes = sizeof(ImeCompositionBlock) + textBytes;
    auto* block = static_cast<ImeCompositionBlock*>(MEM_ALLOC_ZERO(bytes, MemCategoryGetProgrammerData()));
    block->selStart = c.selStart;
    block->selEnd = c.selEnd;
    block->caret = c.caret;
    block->composing = c.composing;
    block->korean = 0;
    block->clauseCount = 0;
    block->textBytes = textBytes;
    block->clauseBytes = 0;
    MemCopy(block + 1, c.text.Data(), textBytes);
    const InputMsg msg = {s_ime.window, INPUT_MSG_TSF_COMPOSITION, 0, 0, block};
    InputPostMessage(&msg);
}

}  // namespace

void ImeCreate() { Composition(); }

void ImeAttachWindow(uint32_t window) { s_ime.window = window; }

void ImeDestroy(uint32_t window) {
    if (window && window != s_ime.window)
        return;
    ImeDisable();
    if (s_ime.composition) {
        MemDelete(s_ime.composition);
        s_ime.composition = nullptr;
    }
    s_ime.window = 0;
}

void ImeEnable() {
    s_ime.enabled = true;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StartTextInput();
}

void ImeDisable() {
    s_ime.enabled = false;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StopTextInput();
}

bool ImeIsEnabled() { return s_ime.enabled; }

void ImeCancelComposition() {
    ImeComposition& c = Composition();
    if (!c.composing)
        return;
    Replace(c, c.compStart, c.compStart + c.compLength, nullptr, 0);
    c.selStart = c.selEnd = c.compStart;
    c.caret = static_cast<int32_t>(c.compStart);
    c.composing = 0;
    c.compLength = 0;
    PostComposition(c);
}

// The system commits the composition itself and sends its text as typed
// characters; the program only forgets it.
void ImeCompleteComposition() {
    ImeComposition& c = Composition();
    c.composing = 0;
    c.compLength = 0;
}

void ImeCloseCandidates(uint32_t) {}
void ImeSelectCandidate(uint32_t, uint32_t) {}
void ImeSetCandidatePage(uint32_t, uint32_t) {}
void ImeSetCustomUi(bool on) { s_ime.customUi = on; }
uint32_t ImeGetLanguageClass() { return IME_LANG_NONE; }

bool ImeFilterMessage(InputMsg*) { return false; }

bool ImeTranslateMessage(const InputMsg* msg, OsMsg* osMsg) {
    if (msg->message == INPUT_MSG_IME_READING && msg->block) {
        osMsg->kind = OS_MSG_IME_READING;
        osMsg->block = msg->block;
        return true;
    }
    return false;
}

void ImeOnSetFocus() {}
void ImeOnKillFocus() {}

void ImeOnTextEditing(uint32_t window, const char* text, int32_t cursor) {
    s_ime.window = window;
    ImeComposition& c = Composition();
    char16_t wide[IME_MAX_COMPOSITION_CHARS + 1];
    const unsigned count = text ? StrConvertUtf8ToWide(wide, text, IME_MAX_COMPOSITION_CHARS + 1) : 0;
    if (!count && !c.composing)
        return;
    if (!c.composing) {
        c.compStart = c.selStart;
        Replace(c, c.selStart, c.selEnd, nullptr, 0);
        c.compLength = 0;
    }
    Replace(c, c.compStart, c.compStart + c.compLength, wide, count);
    c.compLength = count;
    if (count) {
        c.selStart = c.compStart;
        c.selEnd = c.compStart + count;
        const int32_t at = cursor < 0 ? 0 : (cursor > static_cast<int32_t>(count) ? static_cast<int32_t>(count) : cursor);
        c.caret = static_cast<int32_t>(c.compStart) + at;
        c.composing = 1;
    } else {
        c.selStart = c.selEnd = c.compStart;
        c.caret = static_cast<int32_t>(c.compStart);
        c.composing = 0;
    }
    PostComposition(c);
}

void ImeSetText(const char16_t* text, unsigned count) {
    ImeComposition& c = Composition();
    c.text.SetCount(0);
    for (unsigned i = 0; text && i < count; ++i)
        c.text.Add(text[i]);
    c.text.Add(0);
    const uint32_t length = c.text.Count() - 1;
    if (c.selStart > length)
        c.selStart = length;
    if (c.selEnd > length)
        c.selEnd = length;
}

void ImeSetSelection(int32_t caret, uint32_t start, uint32_t end) {
    ImeComposition& c = Composition();
    const uint32_t length = c.text.Count() - 1;
    c.caret = caret;
    c.selStart = start > length ? length : start;
    c.selEnd = end > length ? length : end;
}

void ImeSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // The system's input method places its own windows beside this rectangle.
    SDL_Rect rect = {left, top, right - left, bottom - top};
    SDL_SetTextInputRect(&rect);
}

bool ImeIsHotKey(uint32_t virtualKey, bool ctrl, bool shift) {
    for (const auto& row : s_hotKeys) {
        if (row[2] == virtualKey && (row[0] != 0) == ctrl && (row[1] != 0) == shift)
            return true;
    }
    return false;
}

bool CtfInit() { return false; }
