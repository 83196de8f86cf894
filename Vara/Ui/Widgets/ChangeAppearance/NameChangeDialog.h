#pragma once
// The name-change dialog: dialog 4 of the appearance family, opened when a
// name-change item is used. The player types a new name into the name
// entry; half a second after the last keystroke the dialog asks the login
// server whether the name is free (the name-change transaction, answered as
// network event 35 sub-type 98), and Confirm is usable only while the
// entry's own rules pass and the server said the name is free. Confirm asks
// once more, then renames the character with the item (character request
// 103) and closes. The item's going closes the dialog. At most one exists.
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace ItemClient {
class CItem;
}

constexpr uint32_t NAME_CHANGE_DIALOG_ID = 4;
// Children of the page.
constexpr uint32_t NAME_CHANGE_CHILD_RULES = 0;
constexpr uint32_t NAME_CHANGE_CHILD_CAPTION = 1;
constexpr uint32_t NAME_CHANGE_CHILD_CURRENT = 2;
constexpr uint32_t NAME_CHANGE_CHILD_PROMPT = 3;
constexpr uint32_t NAME_CHANGE_CHILD_ENTRY = 4;
constexpr uint32_t NAME_CHANGE_CHILD_CONFIRM = 5;
constexpr uint32_t NAME_CHANGE_CHILD_CANCEL = 6;
constexpr uint32_t NAME_CHANGE_CHILD_BOX = 7;
constexpr uint32_t NAME_CHANGE_TEXT_TITLE = 267028, NAME_CHANGE_TEXT_CAPTION = 267029,
                   NAME_CHANGE_TEXT_PROMPT = 267030, NAME_CHANGE_TEXT_CONFIRM = 267031,
                   NAME_CHANGE_TEXT_QUESTION = 252285, NAME_CHANGE_TEXT_OK = 49922, NAME_CHANGE_TEXT_CANCEL = 49022;
// The quiet time after a keystroke before the name is checked.
constexpr float NAME_CHANGE_CHECK_DELAY = 0.5f;
// The name type of a character name in the check and its answer.
constexpr uint32_t NET_GAMENAME_TYPE_CHAR = 0;
// The longest name the check takes.
constexpr uint32_t NAME_CHANGE_NAME_CHARS = 20;

// Where the availability of a name stands.
enum ENameChangeState : uint32_t {
    NAME_CHANGE_UNAVAILABLE = 0,
    NAME_CHANGE_AVAILABLE = 1,
    NAME_CHANGE_TYPING = 2,
    NAME_CHANGE_CHECKING = 3,
};

// What the dialog sends: the availability check and the rename with the
// item (tests install their own; null fields go back to the login
// server's name check and character request 103).
struct NameChangeSenders {
    void (*checkName)(uint32_t nameType, const char16_t* name) = nullptr;
    bool (*renameWithItem)(uint32_t itemId, const char16_t* newName) = nullptr;
};
void NameChangeDialogSetSenders(const NameChangeSenders& senders);
// Who hears the server's answers the dialog takes for the name it asked
// about (the game's log; null: nobody).
using NameChangeAnswerFn = void (*)(const char16_t* name, bool available);
void NameChangeDialogSetAnswerListener(NameChangeAnswerFn listener);

void NameChangeDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
// The page operations the dialog manager calls: 1 opens with (item, kind).
uint64_t NameChangeDialogPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b);
// The open dialog's state (NAME_CHANGE_UNAVAILABLE when none is open).
uint32_t NameChangeDialogState();
// Network event 35 as the dialog's handler reads it: sub-type 98 is the
// answer of the availability check; true when the event was that answer.
bool NameChangeDialogOnNetEvent(uint32_t subType, const void* data, uint32_t bytes);
