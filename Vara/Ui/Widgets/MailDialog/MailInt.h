#pragma once
// What the mail window's pages tell each other, and the helpers they share.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Ui/Widgets/MailDialog/MailDialog.h"

namespace Ui {

// The compose page's operations (the dialog's public ones end here).
class IMailCompose {
public:
    virtual void AttachItem(ItemClient::CItem* item) = 0;
    virtual void ReplyTo(MailClient::CParcel* parcel) = 0;
    virtual void SetRecipient(const char16_t* name) = 0;

protected:
    ~IMailCompose() = default;
};
// The dialog's side of the inbox: a letter was selected.
class IMailInboxNotify {
public:
    virtual void ShowParcel(MailClient::CParcel* parcel) = 0;

protected:
    ~IMailInboxNotify() = default;
};
// The dialog's side of the read page.
class IMailReadNotify {
public:
    virtual void CloseParcel() = 0;
    virtual void Reply(MailClient::CParcel* parcel) = 0;

protected:
    ~IMailReadNotify() = default;
};
class IMailInbox {
public:
    virtual void SelectFirst() = 0;

protected:
    ~IMailInbox() = default;
};
class IMailRead {
public:
    virtual void ShowParcel(MailClient::CParcel* parcel) = 0;

protected:
    ~IMailRead() = default;
};

void CmpPageProc(const FrameMsgHeader* hdr, void* in, void* out);
void CmpItemSlotProc(const FrameMsgHeader* hdr, void* in, void* out);
void InPageProc(const FrameMsgHeader* hdr, void* in, void* out);
void RdPageProc(const FrameMsgHeader* hdr, void* in, void* out);

IMailCompose* CmpPageGet(uint32_t frame);
IMailInbox* InPageGet(uint32_t frame);
IMailRead* RdPageGet(uint32_t frame);

// ---- shared helpers ----
const MailPanelHooks& MailHooks();
uint32_t MailLimitedCoinsCap();
void MailTriggerHint(uint32_t hint);
void MailPlayErrorSound();
// A coded text of the id, with the cap as number 1 for the cap answers.
TArray<char16_t> MailAnswerLine(uint32_t textId, uint32_t answer);
uint32_t MailCreateText(uint32_t parent, uint32_t style, uint32_t code, const char16_t* coded);
uint32_t MailCreateButton(uint32_t parent, uint32_t style, uint32_t code, uint32_t textId);
// A SimpleImage child showing the art file (0: a plain divider quad).
uint32_t MailCreateImage(uint32_t parent, uint32_t style, uint32_t code, uint32_t artFile, float width, float height);
// The parcel's template flags (0 without one).
uint32_t MailTemplateFlags(const MailClient::CParcel* parcel);
// Sets the coded text of a plain text or of a chat-link text.
void MailSetText(uint32_t frame, const char16_t* coded);
// Places a child (none: nothing) at the position and size, neither below 0.
void MailPlace(uint32_t frame, float x, float y, float width, float height);
// The seconds since 2001-01-01 UTC now.
uint32_t MailNowSeconds();

}  // namespace Ui
