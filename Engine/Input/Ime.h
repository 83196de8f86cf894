#pragma once
// The IME layer. On this platform the system's input method reaches the
// program only through SDL's text-editing events: the composition string and
// its cursor. Candidate and reading lists, the input method manager's
// messages and the Text Services Framework do not exist here, so those paths
// take their "absent" branches: nothing is claimed and no such record is made.
//
// Compositions leave the layer as composition blocks (below) attached to the
// private message INPUT_MSG_TSF_COMPOSITION, which the translator turns into
// OS_MSG_IME_COMPOSITION; the receiver frees the block.

#include <cstdint>

#include "Engine/Input/Input.h"

enum ImeLang : uint32_t {
    IME_LANG_NONE = 0,
    IME_LANG_KOREAN = 1,
    IME_LANG_CHT = 2,
    IME_LANG_CHS = 3,
    IME_LANG_JAPANESE = 4,
};

constexpr unsigned IME_MAX_CLAUSES = 256;
constexpr unsigned IME_MAX_COMPOSITION_CHARS = 255;

// The header of a composition block; the text (UTF-16, with its 0) and the
// clauses {start, end, attribute} follow.
struct ImeCompositionBlock {
    uint32_t selStart;
    uint32_t selEnd;
    int32_t caret;
    int32_t composing;
    uint32_t korean;
    uint32_t clauseCount;
    uint32_t textBytes;
    uint32_t clauseBytes;
};
static_assert(sizeof(ImeCompositionBlock) == 32);

// The header of a candidate block (5152 bytes in all).
constexpr uint32_t IME_CANDIDATE_BLOCK_BYTES = 5152;
// The header of a reading block.
struct ImeReadingBlock {
    uint32_t horizontal;
    uint32_t count;
    int32_t errorIndex;
    uint32_t bytes;
};

// The layer's life with the window.
void ImeCreate();
void ImeAttachWindow(uint32_t window);
void ImeDestroy(uint32_t window);
// A text field gained or lost the keyboard focus.
void ImeEnable();
void ImeDisable();
bool ImeIsEnabled();
void ImeCancelComposition();
void ImeCompleteComposition();
void ImeCloseCandidates(uint32_t listIndex);
void ImeSelectCandidate(uint32_t listIndex, uint32_t candidate);
void ImeSetCandidatePage(uint32_t listIndex, uint32_t candidate);
void ImeSetCustomUi(bool on);
uint32_t ImeGetLanguageClass();

// The message filter of InputOnWindowMessage: true claims the message.
bool ImeFilterMessage(InputMsg* msg);
// The IME cases of the translator.
bool ImeTranslateMessage(const InputMsg* msg, OsMsg* osMsg);
// Focus hooks of the translator.
void ImeOnSetFocus();
void ImeOnKillFocus();

// The system's composition changed: text (UTF-8) is the whole composition,
// cursor its caret in characters. An empty text ends the composition.
void ImeOnTextEditing(uint32_t window, const char* text, int32_t cursor);

// The composition's text state (the focused text field's text and selection).
void ImeSetText(const char16_t* text, unsigned count);
void ImeSetSelection(int32_t caret, uint32_t start, uint32_t end);
void ImeSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The IME hot keys that are swallowed while an IME processes a key.
bool ImeIsHotKey(uint32_t virtualKey, bool ctrl, bool shift);

// The Text Services Framework: absent on this platform.
bool CtfInit();
