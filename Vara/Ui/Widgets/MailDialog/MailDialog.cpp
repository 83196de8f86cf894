// The mail window: the dialog page that holds the inbox, the compose page
// and the read page, and switches its right side between them.

#include "Vara/Ui/Widgets/MailDialog/MailDialog.h"

#include <cstring>
#include <utility>

#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/MailDialog/MailInt.h"

namespace Ui {

namespace {

// Runs the mail window's page: it creates the compose, inbox and read pages as child frames and
// gives each a pointer back to itself. What happens in those pages returns as ShowParcel, Reply or
// CloseParcel, and these end in SetPageState, which decides what the right side shows. Callers
// elsewhere come in through MailDialogPageOp or the two openers; the openers let the dialog
// manager open the window and then find the page through s_openPage, which OnCreate sets. The
// hooks kept here and the Mail helpers at the end serve the child pages too.
constinit MailPanelHooks s_mailHooks{};
// The open mail window's page (one at a time: dialog 56).
uint32_t s_openPage = 0;

constexpr uint32_t MAIL_CORNER_ICON = 14, MAIL_BACKGROUND_BASE = 23;
constexpr int32_t MAIL_TITLE_ICON = 56;
constexpr Rect2f MAIL_CONTENT_MARGINS = {15, 15, 15, 15};
constexpr float MAIL_INSET = 15, MAIL_INBOX_WIDTH = 300;
constexpr uint32_t MAIL_BACKGROUND_FILE = 0x3062B;
constexpr uint32_t MAIL_PAGE_STYLES = 0x110, MAIL_NEW_STYLES = 0x10;

// The pages are built again once the mailbox has been emptied for a new
// game: they leave the mailbox when it resets, and it takes no listener
// until its reset is over.
constexpr uint32_t MAIL_TIMER_REBUILD = 0;

// The interfaces are private bases, so only the class itself can turn `this` into one of them, as
// it does for the child pages and the mailbox.
class CMailDialog final : public CCtlController,
                          private IMailCompose,
                          private IMailInboxNotify,
                          private IMailReadNotify,
                          private MailClient::IContextNotify {
public:
    void OnCreate(void*) override {
        // The hold is paired with ReleaseDialog in OnDestroy; m_held makes sure that a release
        // follows only a hold that was taken.
        DialogManagerGet()->HoldDialog(MAIL_DIALOG_ID);
        m_held = true;
        // OpenMailDialog reads this id as soon as Open returns, so it has to be set during
        // creation.
        s_openPage = m_frameId;
        if (const uint32_t dialog = Dialog()) {
            CtlDialogSetCornerIcon(dialog, MAIL_CORNER_ICON);
            CtlDialogSetBackgroundBase(dialog, MAIL_BACKGROUND_BASE);
            CtlDialogSetBackgroundMask(dialog, 0);
            CtlDialogSetBackgroundMask2(dialog, 0);
            CtlDialogSetTitle(dialog, TextEncodeStr(MAIL_TEXT_TITLE), MAIL_TITLE_ICON);
            CtlDialogSetContentMargins(dialog, MAIL_CONTENT_MARGINS);
        }
        // The background must exist before CreatePages, whose SetPageState call gives it its first
        // colour; created later, it would go without one until the next change of page.
        if (SimpleImage* background =
                CtlInstanceCreateChild<SimpleImage>(m_frameId, 0, MAIL_CHILD_BACKGROUND, nullptr)) {
            const CtlArtName art = CtlArtFileName(MAIL_BACKGROUND_FILE);
            background->SetImage(art.chars, Coord2f{512, 512}, Rect2f{47, 0, 462, 512});
            FrameSetMouseInput(background->m_frameId, 0);
        }
        CreatePages();
        MailCreateButton(m_frameId, MAIL_NEW_STYLES, MAIL_CHILD_NEW, MAIL_TEXT_NEW);
        MailTriggerHint(MAIL_HINT_OPENED);
        if (const uint32_t dialog = Dialog())
            CtlDialogSetLayoutSlot(dialog, MAIL_DIALOG_LAYOUT_SLOT);
    }
    // Clearing m_mail through the exchange keeps this from unregistering twice when a mailbox
    // reset has already done it. s_openPage is cleared only while it still names this page, so a
    // page that has taken its place stays reachable.
    void OnDestroy() override {
        if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
            mail->RemoveNotify(this);
        FrameKillTimer(m_frameId, MAIL_TIMER_REBUILD);
        if (m_held)
            DialogManagerGet()->ReleaseDialog(MAIL_DIALOG_ID);
        m_held = false;
        if (s_openPage == m_frameId)
            s_openPage = 0;
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginRow(0x60);
        layout->BeginColumnSized(0xC4, Coord2f{MAIL_INBOX_WIDTH, 0});
        layout->BeginRow(0x14);
        layout->AddSpace(MAIL_INBOX_WIDTH, 4);
        layout->End();
        layout->AddFrame(MAIL_CHILD_NEW, 0x130);
        layout->AddFrame(MAIL_CHILD_INBOX, 0x160);
        layout->End();
        layout->AddSpace(MAIL_INSET, 4);
        // Compose and read stand side by side in the layout, but SetPageState shows at most one of
        // them at a time.
        layout->AddFrame(MAIL_CHILD_COMPOSE, 0x60);
        layout->AddFrame(MAIL_CHILD_READ, 0x60);
        layout->AddFrame(MAIL_CHILD_BACKGROUND, 2);
        layout->End();
    }
    // The margins given to the dialog in OnCreate are taken off the window's size here: 760 - 15 -
    // 15 = 730 wide and 600 - 15 - 15 = 570 high.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{MAIL_DIALOG_WIDTH - MAIL_CONTENT_MARGINS.x0 - MAIL_CONTENT_MARGINS.x1,
                                      MAIL_DIALOG_HEIGHT - MAIL_CONTENT_MARGINS.y0 - MAIL_CONTENT_MARGINS.y1};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f& c = record->content;
        // A second inset inside the dialog's margins: a content box from 0,0 to 730,570 gives the
        // children the area from 15,15 to 715,555.
        m_layout.Arrange(Rect2f{c.x0 + MAIL_INSET, c.y0 + MAIL_INSET, c.x1 - MAIL_INSET, c.y1 - MAIL_INSET});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            // What `in` points to depends on the message, so it is cast only after msgId has been
            // tested.
            const auto* timer = static_cast<const FrameTimerRecord*>(in);
            if (timer && timer->id == MAIL_TIMER_REBUILD)
                RebuildPages();
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode == MAIL_CHILD_NEW && record->notifyId == CTL_BTN_NOTIFY_CLICKED)
            SetPageState(MAIL_PAGE_COMPOSING);
    }

    // ---- the public operations ----
    void AttachItem(ItemClient::CItem* item) override {
        // The compose page is brought up first and then given the item; if it is already up,
        // SetPageState returns at once and the item still goes in.
        SetPageState(MAIL_PAGE_COMPOSING);
        if (IMailCompose* compose = Compose())
            compose->AttachItem(item);
    }
    void ReplyTo(MailClient::CParcel* parcel) override { Reply(parcel); }
    void SetRecipient(const char16_t* name) override {
        SetPageState(MAIL_PAGE_COMPOSING);
        if (IMailCompose* compose = Compose())
            compose->SetRecipient(name);
    }
    uint32_t State() const { return m_state; }

private:
    uint32_t Dialog() const {
        // Gives 0 when the parent is not a dialog frame; OnCreate then leaves out the title,
        // margins and other dialog settings, and the page works without them.
        const uint32_t parent = FrameGetParent(m_frameId);
        return parent && FrameHasClass(parent, CtlDialogProc) ? parent : 0;
    }
    // Looked up by child code on every call, because RebuildPages destroys the compose page and a
    // kept pointer would then dangle.
    IMailCompose* Compose() const { return CmpPageGet(FrameGetChild(m_frameId, MAIL_CHILD_COMPOSE)); }

    // The three pages over the mailbox, the inbox's newest letter shown.
    void CreatePages() {
        // Runs from OnCreate and again from RebuildPages. OnMailReset has unregistered by the
        // second time, so the page is never listed twice.
        if ((m_mail = MailClientContext()))
            m_mail->AddNotify(this);
        // The child stores this pointer untyped and casts it back, so the cast must name the very
        // interface the child expects; with several bases, each interface can sit at a different
        // address in the object.
        CtlCreateParam compose{static_cast<IMailCompose*>(this), 0};
        FrameCreate(m_frameId, MAIL_PAGE_STYLES | FRAME_STYLE_INSTANCE_PRESET, MAIL_CHILD_COMPOSE, CmpPageProc, &compose);
        CtlCreateParam inbox{static_cast<IMailInboxNotify*>(this), 0};
        FrameCreate(m_frameId, MAIL_PAGE_STYLES | FRAME_STYLE_INSTANCE_PRESET, MAIL_CHILD_INBOX, InPageProc, &inbox);
        CtlCreateParam read{static_cast<IMailReadNotify*>(this), 0};
        FrameCreate(m_frameId, MAIL_PAGE_STYLES | FRAME_STYLE_INSTANCE_PRESET, MAIL_CHILD_READ, RdPageProc, &read);
        // Going back to the initial state forces the next call through: after a rebuild m_state
        // could already be MAIL_PAGE_NONE, and SetPageState would return early without hiding the
        // new pages.
        m_state = MAIL_PAGE_INITIAL;
        SetPageState(MAIL_PAGE_NONE);
        // Comes last because the selection calls ShowParcel, which needs the read page. With
        // letters the state runs 3, 2, 0; with an empty inbox it stays at 2.
        if (IMailInbox* page = InPageGet(FrameGetChild(m_frameId, MAIL_CHILD_INBOX)))
            page->SelectFirst();
    }
    void RebuildPages() {
        // Only these three are replaced, and they must be gone before CreatePages uses their child
        // codes again. The background and the new-letter button stay.
        for (const uint32_t code : {MAIL_CHILD_COMPOSE, MAIL_CHILD_INBOX, MAIL_CHILD_READ})
            FrameDestroyIfValid(FrameGetChild(m_frameId, code));
        CreatePages();
        FrameInvalidateArrange(m_frameId);
    }
    // The pages let go of the old letters themselves.
    void OnMailReset() override {
        if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
            mail->RemoveNotify(this);
        FrameKillTimer(m_frameId, MAIL_TIMER_REBUILD);
        // The rebuild happens when the timer message reaches OnFrameMsg, not inside this call.
        FrameSetTimer(m_frameId, MAIL_TIMER_REBUILD, 0);
    }

    void ShowParcel(MailClient::CParcel* parcel) override {
        // When another letter is picked while one is being read, the state does not change, but
        // the read page still gets the new parcel.
        SetPageState(MAIL_PAGE_READING);
        if (IMailRead* read = RdPageGet(FrameGetChild(m_frameId, MAIL_CHILD_READ)))
            read->ShowParcel(parcel);
    }
    // The inbox keeps its selection, so a click on the same entry runs SelectEntry again and
    // brings the letter back.
    void CloseParcel() override { SetPageState(MAIL_PAGE_NONE); }
    void Reply(MailClient::CParcel* parcel) override {
        SetPageState(MAIL_PAGE_COMPOSING);
        if (IMailCompose* compose = Compose())
            compose->ReplyTo(parcel);
    }

    // The one place where m_state, the two pages' visibility and the background colour change
    // together; setting m_state elsewhere would let them drift apart. MAIL_PAGE_NONE hides both
    // pages and uses the plain colour, the other states the dimmed one.
    void SetPageState(uint32_t state) {
        if (state == m_state)
            return;
        m_state = state;
        FrameShow(FrameGetChild(m_frameId, MAIL_CHILD_COMPOSE), state == MAIL_PAGE_COMPOSING);
        FrameShow(FrameGetChild(m_frameId, MAIL_CHILD_READ), state == MAIL_PAGE_READING);
        if (SimpleImage* background = SimpleImageGet(FrameGetChild(m_frameId, MAIL_CHILD_BACKGROUND)))
            background->SetColor(state == MAIL_PAGE_NONE ? MAIL_BACKGROUND_PLAIN : MAIL_BACKGROUND_DIMMED);
        FrameInvalidateArrange(m_frameId);
    }

    uint32_t m_state = MAIL_PAGE_INITIAL;
    bool m_held = false;
    // Not null exactly while this page is registered with the mailbox.
    MailClient::CContext* m_mail = nullptr;
};

// The class test comes before the cast, so a zero id or a frame of another kind gives null instead
// of a wrongly typed object.
CMailDialog* MailDialogOf(uint32_t page) {
    return page && FrameHasClass(page, MailDialogProc) ? static_cast<CMailDialog*>(FrameGetInstance(page)) : nullptr;
}

// The open mail window's page, opened first when it is not.
CMailDialog* OpenMailDialog() {
    CDialogManager* dialogs = DialogManagerGet();
    if (!dialogs || !dialogs->Open(MAIL_DIALOG_SLOT))
        return nullptr;
    // If no page has registered itself, s_openPage is 0 and the result is null, which the openers
    // report as false.
    return MailDialogOf(s_openPage);
}

}  // namespace

// Replaces the whole set: a hook left unset in the new one is cleared even if it was set before.
void MailPanelSetHooks(const MailPanelHooks& hooks) { s_mailHooks = hooks; }

void MailDialogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CMailDialog>::Proc(hdr, in, out); }

// `a` carries an address as an integer. The result is 0 in every case, so a caller cannot tell
// from it whether the operation ran.
uint64_t MailDialogPageOp(uint32_t page, uint32_t op, uint64_t a, uint64_t) {
    CMailDialog* dialog = MailDialogOf(page);
    if (!dialog || !a)
        return 0;
    if (op == MAIL_PAGE_OP_ATTACH_ITEM)
        dialog->AttachItem(reinterpret_cast<ItemClient::CItem*>(static_cast<uintptr_t>(a)));
    else if (op == MAIL_PAGE_OP_COMPOSE_TO)
        dialog->SetRecipient(reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(a)));
    return 0;
}

bool MailDialogComposeTo(const char16_t* name) {
    CMailDialog* dialog = OpenMailDialog();
    if (!dialog)
        return false;
    // With a null or empty name the window still opens and the call succeeds; the page it shows is
    // left as it was.
    if (name && name[0])
        dialog->SetRecipient(name);
    return true;
}

bool MailDialogAttachItem(ItemClient::CItem* item) {
    CMailDialog* dialog = OpenMailDialog();
    if (!dialog)
        return false;
    if (item)
        dialog->AttachItem(item);
    return true;
}

uint32_t MailDialogGetPageState(uint32_t page) {
    const CMailDialog* dialog = MailDialogOf(page);
    return dialog ? dialog->State() : MAIL_PAGE_INITIAL;
}

// ---- shared helpers ----

const MailPanelHooks& MailHooks() { return s_mailHooks; }

uint32_t MailLimitedCoinsCap() { return s_mailHooks.limitedCoinsCap ? s_mailHooks.limitedCoinsCap() : 0; }

void MailTriggerHint(uint32_t hint) {
    if (s_mailHooks.triggerHint)
        s_mailHooks.triggerHint(hint);
}

void MailPlayErrorSound() { CtlUiPlaySound(MAIL_SOUND_ERROR); }

TArray<char16_t> MailAnswerLine(uint32_t textId, uint32_t answer) {
    TArray<char16_t> coded;
    // Only these two answers get the cap as their first number, for example 500 when the hook
    // returns 500, or 0 when no hook is set.
    if (answer == 21 || answer == 22)
        TextSetBufferStrWithParams(&coded, textId, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, MailLimitedCoinsCap())});
    else
        TextSetBufferStr(&coded, textId);
    return coded;
}

uint32_t MailCreateText(uint32_t parent, uint32_t style, uint32_t code, const char16_t* coded) {
    const uint32_t text = FrameCreate(parent, style, code, CtlTextProc, nullptr);
    if (!text)
        return 0;
    // Takes the label out of mouse handling. A null text is allowed for labels filled later, as
    // the inbox header does with its count.
    FrameSetMouseInput(text, 0);
    if (coded)
        CtlTextSetCodedText(text, coded);
    return text;
}

uint32_t MailCreateButton(uint32_t parent, uint32_t style, uint32_t code, uint32_t textId) {
    // The label is freed when this function returns, so the pointer passed on is valid only during
    // FrameCreate.
    const TArray<char16_t> label = UiText(textId);
    return FrameCreate(parent, style, code, CtlBtnNormalProc, const_cast<char16_t*>(label.Data()));
}

uint32_t MailCreateImage(uint32_t parent, uint32_t style, uint32_t code, uint32_t artFile, float width, float height) {
    SimpleImage* image = CtlInstanceCreateChild<SimpleImage>(parent, style, code, nullptr);
    if (!image)
        return 0;
    // Without an art file the image becomes a translucent fill of the same size, so the caller's
    // layout does not change.
    if (artFile) {
        const CtlArtName art = CtlArtFileName(artFile);
        image->SetImageWhole(art.chars, Coord2f{width, height});
    } else {
        image->SetFill();
        image->SetArtworkDims(Coord2f{width, height});
        image->SetColor(0x60FFFFFF);
    }
    FrameSetMouseInput(image->m_frameId, 0);
    return image->m_frameId;
}

uint32_t MailTemplateFlags(const MailClient::CParcel* parcel) {
    const auto* def = parcel ? static_cast<const uint8_t*>(parcel->GetTemplate()) : nullptr;
    if (!def)
        return 0;
    uint32_t flags;
    // The flags are copied from a byte offset inside the template, which avoids any demand on
    // alignment. A parcel without a template reports 0, the same as one with no flags set.
    std::memcpy(&flags, def + MailClient::MAIL_TEMPLATE_FLAGS, sizeof flags);
    return flags;
}

void MailSetText(uint32_t frame, const char16_t* coded) {
    if (!frame)
        return;
    // Callers may pass either kind of text frame, and the class decides which setter fits. Null
    // clears the text.
    if (FrameHasClass(frame, CtlTextDataLinkProc))
        CtlTextDataLinkSetText(frame, coded ? coded : u"");
    else
        CtlTextSetCodedText(frame, coded ? coded : u"");
}

void MailPlace(uint32_t frame, float x, float y, float width, float height) {
    if (!frame)
        return;
    // Sizes that come out negative become 0: an inbox entry only 30 wide leaves 30 - 10 - 32 - 5 =
    // -17 for its text, which is placed with width 0.
    FrameSetPosSize(frame, Coord2f{x, y},
                    Coord2f{width > 0 ? width : 0, height > 0 ? height : 0});
}

uint32_t MailNowSeconds() { return TimeGetSecondsSince2001Utc(); }

}  // namespace Ui
