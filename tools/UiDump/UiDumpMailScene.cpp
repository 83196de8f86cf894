// The mail window's scene for the dump and the GL goldens.

#include "tools/UiDump/UiDumpMailScene.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Widgets/MailDialog/MailDialog.h"

namespace {

// Holds what a mail window needs to be shown without a game behind it: the strings, three letters
// and the dialog itself. The string table goes out as a pointer and a count, the letters go into
// the client's mail context, and the dialog is made under the root frame. The page id returned by
// the opening call is what the reply call takes, so the window has to be opened before the reply
// is pressed.
constexpr UiMailText MAIL_TEXTS[] = {
    {Ui::MAIL_TEXT_TITLE, u"Mail"},
    {Ui::MAIL_TEXT_NEW, u"New mail"},
    {Ui::IN_TEXT_TITLE, u"Inbox"},
    {Ui::IN_TEXT_COUNT, u"%num1% / %num2%"},
    {Ui::RD_TEXT_TIME, u"%str1% ago"},
    {Ui::RD_TEXT_DELETE, u"Delete"},
    {Ui::RD_TEXT_REPLY, u"Reply"},
    {Ui::RD_TEXT_RETURN, u"Return"},
    {Ui::RD_TEXT_TAKE_ALL, u"Take all"},
    {Ui::RD_TEXT_REPORT, u"Report"},
    {Ui::CMP_TEXT_CLEAR, u"Clear"},
    {Ui::CMP_TEXT_SEND, u"Send"},
    {Ui::CMP_TEXT_BODY_HINT, u"Write your letter here"},
    {Ui::CMP_TEXT_RECIPIENT, u"To:"},
    {Ui::CMP_TEXT_SUBJECT, u"Subject:"},
    {Ui::CMP_TEXT_MORE_CARRIERS, u"More carriers..."},
    {313688, u"Raven"},
    {MailClient::TEXT_MAIL_LITERAL, u"%str1%"},
    {MailClient::TEXT_MAIL_SENDER_GAME, u"Vorlane"},
    {MailClient::TEXT_MAIL_SUBJECT_GAME, u"A notice"},
    {MailClient::TEXT_MAIL_TEXT_GAME, u"The mill road is open again."},
    {CTL_TEXT_LITERAL, u"%str1%"},
    {CTL_TEXT_EMPTY, u""},
};

}  // namespace

// The count comes from the array's own size, so a new row needs no other edit. The table has
// static storage, and the pointer stays good after the call. The count must not be null.
const UiMailText* UiMailSceneTexts(unsigned* count) {
    *count = sizeof MAIL_TEXTS / sizeof MAIL_TEXTS[0];
    return MAIL_TEXTS;
}

void UiMailSceneLetters() {
    MailClient::CContext* mail = MailClientContext();
    if (!mail)
        return;
    // Letters from an earlier fill would otherwise stand beside these three.
    mail->Reset();
    // The game's notice, then Brannoc's letter, read, then Ilsa's.
    mail->IncomingText(3, u"");
    // Each letter's text, and its item if it has one, is handed in before the header of the same
    // id.
    mail->IncomingParcelHeader(3, 0, MailClient::PARCEL_FLAG_FROM_GAME, 100, u"", u"");
    mail->IncomingText(2, u"The caravan leaves at dusk; meet me by the gate.");
    mail->IncomingParcelHeader(2, 0, MailClient::PARCEL_FLAG_READ, 200, u"Brannoc", u"Caravan");
    MailClient::MailItem pelts;
    pelts.itemId = 5060;
    pelts.contentId = 900;
    pelts.count = 2;
    mail->IncomingItem(1, pelts);
    mail->IncomingText(1, u"Two pelts from the wolf by the mill, and coin for the road.");
    mail->IncomingParcelHeader(1, 50, 0, 300, u"Ilsa", u"Wolf pelts");
}

uint32_t UiMailSceneOpen(Coord2f pos, Coord2f size, uint32_t* dialog) {
    *dialog = CtlDialogCreate(FrameGetRootId(), CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 40, 0,
                              Ui::MailDialogProc, nullptr);
    // The dialog's id is already stored for the caller here, and the page returned below is the
    // frame inside it.
    FrameSetPosSize(*dialog, pos, size);
    return CtlDialogGetPageFrame(*dialog);
}

void UiMailSceneReply(uint32_t page) {
    // The button sits two levels down, below the read page; without it the call does nothing.
    const uint32_t reply = FrameGetChild(FrameGetChild(page, Ui::MAIL_CHILD_READ), Ui::RD_CHILD_REPLY);
    if (reply)
        FrameSendMsg(reply, CTL_BTN_MSG_CLICK, nullptr, nullptr);
}
