#pragma once
// The mail window (dialog 56): the inbox on the left and, on the right,
// either the page that writes a letter or the page that reads the letter
// selected in the inbox. The dialog manager opens it (slot 72: the
// quick-launch tray's mail button, the user menu's mail entry) with
// MailDialogProc; other panels start a letter with an item or to a
// recipient through MailDialogPageOp or the two openers below.
//
// The pages read the mailbox (MailClientContext) and send the mail requests
// through it; what the account knows of limited coins comes from the hooks
// the game installs. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace ItemClient {
class CItem;
}
namespace MailClient {
class CParcel;
}

namespace Ui {

constexpr uint32_t MAIL_DIALOG_ID = 56;
constexpr uint32_t MAIL_DIALOG_SLOT = 72;
constexpr uint32_t MAIL_DIALOG_LAYOUT_SLOT = 12;
constexpr float MAIL_DIALOG_WIDTH = 760, MAIL_DIALOG_HEIGHT = 600;

// The dialog page's children.
enum MailDialogChild : uint32_t {
    MAIL_CHILD_NEW = 0,
    MAIL_CHILD_COMPOSE = 1,
    MAIL_CHILD_BACKGROUND = 2,
    MAIL_CHILD_INBOX = 3,
    MAIL_CHILD_READ = 4,
};
enum MailPageState : uint32_t {
    MAIL_PAGE_READING = 0,
    MAIL_PAGE_COMPOSING = 1,
    MAIL_PAGE_NONE = 2,
    MAIL_PAGE_INITIAL = 3,
};
constexpr uint32_t MAIL_BACKGROUND_DIMMED = 0x4BFFFFFF, MAIL_BACKGROUND_PLAIN = 0xFFFFFFFF;

// The compose page's children.
enum MailComposeChild : uint32_t {
    CMP_CHILD_CLEAR = 0,
    CMP_CHILD_SEND = 1,
    CMP_CHILD_NOTICE = 2,
    CMP_CHILD_DIVIDER_TOP = 3,
    CMP_CHILD_DIVIDER_BOTTOM = 4,
    CMP_CHILD_BODY = 5,
    CMP_CHILD_COINS = 6,
    CMP_CHILD_RECIPIENT = 7,
    CMP_CHILD_SUBJECT = 8,
    CMP_CHILD_SLOT_FIRST = 9,  // 9 to 13
    CMP_CHILD_SLOT_LAST = 13,
    CMP_CHILD_RECIPIENT_LABEL = 17,
    CMP_CHILD_SUBJECT_LABEL = 18,
    CMP_CHILD_CARRIER = 19,
};
constexpr uint32_t CMP_SLOT_ITEM_RECEIVED = 3;  // a slot's notification: value = the item id
constexpr uint32_t CMP_COINS_DEFAULT_MAX = 2000000000;

// The inbox page's children, and those of its header and entries.
enum MailInboxChild : uint32_t {
    IN_CHILD_LIST = 0,
    IN_CHILD_COINS = 1,
    IN_CHILD_TITLE = 2,
    IN_CHILD_COUNT = 3,
};
enum MailInboxListChild : uint32_t { IN_LIST_CHILD_ENTRIES = 0 };
enum MailInboxEntryChild : uint32_t {
    IN_ENTRY_CHILD_HIGHLIGHT = 0,
    IN_ENTRY_CHILD_IMAGE = 1,
    IN_ENTRY_CHILD_SENDER = 2,
};
enum MailCountChild : uint32_t { IN_COUNT_CHILD_IMAGE = 0, IN_COUNT_CHILD_TEXT = 1 };
constexpr uint32_t MAIL_PLAYER_LETTERS_SHOWN_LIMIT = 10;
constexpr uint32_t MAIL_ENTRY_TEXT_UNREAD = 0xFFFFFFFF, MAIL_ENTRY_TEXT_READ = 0x4BFFFFFF;

// The read page's children.
enum MailReadChild : uint32_t {
    RD_CHILD_DELETE = 0,
    RD_CHILD_LINK = 1,
    RD_CHILD_CINEMATIC = 2,
    RD_CHILD_REPLY = 3,
    RD_CHILD_RETURN = 4,
    RD_CHILD_TAKE_ALL = 5,
    RD_CHILD_REPORT = 6,
    RD_CHILD_NOTICE = 7,
    RD_CHILD_DIVIDER_BOTTOM = 8,
    RD_CHILD_DIVIDER_SLOTS = 9,
    RD_CHILD_DIVIDER_HEADER = 10,
    RD_CHILD_HEADER_IMAGE = 11,
    RD_CHILD_SLOT_DIVIDER_FIRST = 12,  // 12 to 15
    RD_CHILD_SLOT_FIRST = 17,          // 17 to 21
    RD_CHILD_SLOT_LAST = 21,
    RD_CHILD_COINS = 24,
    RD_CHILD_SECOND_CURRENCY = 25,
    RD_CHILD_BODY = 26,
    RD_CHILD_SUBJECT = 27,
    RD_CHILD_SENDER = 28,
    RD_CHILD_TIME = 29,
    RD_CHILD_BANNER = 31,
};
constexpr float RD_MARK_READ_SECONDS = 1.5f;

// The texts of the mail pages.
enum MailText : uint32_t {
    MAIL_TEXT_NEW = 47763,
    MAIL_TEXT_TITLE = 48625,
    CMP_TEXT_CLEAR = 47825,
    CMP_TEXT_SEND = 46611,
    CMP_TEXT_SEND_DISABLED = 46229,
    CMP_TEXT_BODY_HINT = 49389,
    CMP_TEXT_RECIPIENT = 49222,
    CMP_TEXT_SUBJECT = 46443,
    CMP_TEXT_MORE_CARRIERS = 313694,
    CMP_TEXT_SENT = 47698,
    CMP_TEXT_UNKNOWN_ANSWER = 49787,
    CMP_TEXT_ANSWER_PAST_TABLE = 48110,
    IN_TEXT_TITLE = 48685,
    IN_TEXT_COUNT = 46678,
    RD_TEXT_NO_SUBJECT = 49789,
    RD_TEXT_TIME = 48660,
    RD_TEXT_DELETE = 48043,
    RD_TEXT_LINK = 708986,
    RD_TEXT_CINEMATIC = 94163,
    RD_TEXT_REPLY = 47442,
    RD_TEXT_RETURN = 49212,
    RD_TEXT_TAKE_ALL = 46368,
    RD_TEXT_REPORT = 348563,
    RD_TEXT_HEADER_IMAGE = 303042,
    RD_TEXT_BANNER = 313696,
    MAIL_TEXT_CAP_21 = 531212,
    MAIL_TEXT_CAP_22 = 529421,
};

// The start-up parameter flag that holds mail back (the send button stays
// off with its tooltip).
constexpr uint32_t MAIL_PARAM_FLAG_SEND_DISABLED = 10;
// The interface sounds: a letter shown, a letter sent, a refusal.
constexpr uint32_t MAIL_SOUND_SHOW = 47, MAIL_SOUND_SENT = 49, MAIL_SOUND_ERROR = 50;
// The hint events the pages report for the controlled character.
constexpr uint32_t MAIL_HINT_OPENED = 1, MAIL_HINT_TAKE_ALL = 9;

// What the account and the game tell the pages; unset ones answer: no cap
// on limited coins (0), limited coins may be taken, no hint, no send flag.
struct MailPanelHooks {
    uint32_t (*limitedCoinsCap)() = nullptr;
    bool (*canTakeLimitedCoins)(const MailClient::CParcel* parcel) = nullptr;
    void (*triggerHint)(uint32_t hint) = nullptr;
    bool (*sendDisabled)() = nullptr;
    // The phone verification the server asks for (answer 13).
    void (*openPhoneVerification)() = nullptr;
};
void MailPanelSetHooks(const MailPanelHooks& hooks);

void MailDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
// 1: AttachItem (a = the item), 2: ComposeTo (a = a plain name).
uint64_t MailDialogPageOp(uint32_t page, uint32_t op, uint64_t a, uint64_t b);
constexpr uint32_t MAIL_PAGE_OP_ATTACH_ITEM = 1, MAIL_PAGE_OP_COMPOSE_TO = 2;

// Opens the mail window (or takes the open one) and starts a letter to the
// name or with the item; false when it could not open.
bool MailDialogComposeTo(const char16_t* name);
bool MailDialogAttachItem(ItemClient::CItem* item);

// For the dumps and the tests: the page state of a mail dialog page
// (MAIL_PAGE_INITIAL for another frame).
uint32_t MailDialogGetPageState(uint32_t page);

// The read page's answer text for a transaction answer, and the compose
// page's for a send answer (0: none, with the cap as number for 21 and 22).
uint32_t MailReadAnswerText(uint32_t answer);
uint32_t MailComposeAnswerText(uint32_t answer);

}  // namespace Ui
