#pragma once
// The appearance-change and random-appearance dialogs: dialog 4 of the
// appearance family, opened when an appearance kit or a random-appearance
// item is used. The change dialog hosts the appearance editor beside the
// paper doll; Confirm (usable once the look differs from the character's)
// asks once more, then uses the kit with the new look (character request
// 44) and closes. The random dialog shows the doll only: each Confirm uses
// one item (request 45), the server rolls the look, the doll shows it, and
// the dialog stays while items remain. Without an item Confirm stays off
// and Store offers the commerce dialog. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"

constexpr uint32_t APPEARANCE_DIALOG_ID = 4;
// Children of the change dialog.
constexpr uint32_t CHANGE_APPEARANCE_CHILD_EDITOR = 1, CHANGE_APPEARANCE_CHILD_DOLL = 2,
                   CHANGE_APPEARANCE_CHILD_EQUIPMENT = 4, CHANGE_APPEARANCE_CHILD_LIGHTING = 5,
                   CHANGE_APPEARANCE_CHILD_CLOSE_UP = 6, CHANGE_APPEARANCE_CHILD_CANCEL = 7,
                   CHANGE_APPEARANCE_CHILD_CONFIRM = 8, CHANGE_APPEARANCE_CHILD_STORE = 9,
                   CHANGE_APPEARANCE_CHILD_BOX = 10;
// Children of the random dialog.
constexpr uint32_t RANDOM_APPEARANCE_CHILD_DOLL = 1, RANDOM_APPEARANCE_CHILD_STATUS = 2,
                   RANDOM_APPEARANCE_CHILD_CONFIRM = 3, RANDOM_APPEARANCE_CHILD_STORE = 4,
                   RANDOM_APPEARANCE_CHILD_BOX = 5;
constexpr uint32_t APPEARANCE_TEXT_CANCEL = 49022, APPEARANCE_TEXT_OK = 49922, APPEARANCE_TEXT_CONFIRM_TIP = 49987,
                   APPEARANCE_TEXT_STORE = 710310, APPEARANCE_TEXT_TITLE_FULL = 49919,
                   APPEARANCE_TEXT_TITLE_LIMITED = 49921, APPEARANCE_TEXT_QUESTION = 49920,
                   APPEARANCE_TEXT_QUESTION_UNLIMITED = 230313, RANDOM_TEXT_TITLE = 49923, RANDOM_TEXT_CONFIRM = 49924,
                   RANDOM_TEXT_TITLE_2 = 49925, RANDOM_TEXT_CONFIRM_2 = 49933, RANDOM_TEXT_STATUS = 49926,
                   RANDOM_TEXT_QUESTION = 49927, RANDOM_TEXT_STORE = 49929;
constexpr uint32_t APPEARANCE_TEXT_EQUIPMENT_ON = 48352, APPEARANCE_TEXT_EQUIPMENT_OFF = 49457,
                   APPEARANCE_TEXT_CLOSE_UP_ON = 179609, APPEARANCE_TEXT_CLOSE_UP_OFF = 179558;
// The kinds an appearance-change record names.
constexpr uint32_t APPEARANCE_KIND_FULL = 0, APPEARANCE_KIND_LIMITED = 1, APPEARANCE_KIND_RANDOM = 2,
                   APPEARANCE_KIND_RANDOM_2 = 3;

// What the dialogs send (tests install their own; null fields go through
// the character's core stats: requests 44 and 45).
struct AppearanceDialogSenders {
    void (*useAppearance)(uint32_t itemId, const uint8_t appearance[CHAR_APPEARANCES]) = nullptr;
    void (*useRandom)(uint32_t itemId) = nullptr;
};
void AppearanceDialogSetSenders(const AppearanceDialogSenders& senders);
// Who hears the look the random-appearance dialog's doll takes from the
// server's roll (the game's log; null: nobody).
using AppearanceDialogLookFn = void (*)(const uint8_t appearance[CHAR_APPEARANCES]);
void AppearanceDialogSetRolledLookListener(AppearanceDialogLookFn listener);

void ChangeAppearanceDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
void RandomAppearanceDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
// The page operations the dialog manager calls: 1 opens with (item, kind).
uint64_t ChangeAppearanceDialogPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b);
uint64_t RandomAppearanceDialogPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b);
