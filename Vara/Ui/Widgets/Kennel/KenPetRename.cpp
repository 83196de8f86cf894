// The pet rename dialog (dialog 64).

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"

namespace Ui {

namespace KenRenameFile {

// Asks for a new name for the pet in one equip slot and sends it to the controlled character's
// kennel. OnCreate takes the slot, builds the confirm button and the name entry, and fills in the
// current name. TextChanged then enables or disables the button by the entry's own verdict. A
// click on the button runs Submit, which checks again, sends the request and closes the dialog.
// m_equipSlot must be below CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS for a name to be read or sent.
constexpr uint32_t CONFIRM_STYLES = 0x430;
constexpr uint32_t CONFIRM_TEXT = 46659;
constexpr Coord2f RENAME_SIZE{275, 300};

}  // namespace KenRenameFile
using namespace KenRenameFile;

void KenPetRenameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CPetRenameDialog>::Proc(hdr, in, out);
}

void CPetRenameDialog::OnCreate(void* createParam) {
    ASSERTMSG(createParam, "msg.createParam");
    // A missing parameter becomes the slot count, one past the last valid slot. The assertion
    // reports it, and Submit later refuses to send.
    const uint32_t slot = createParam ? *static_cast<const uint32_t*>(createParam) : CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS;
    ASSERTMSG(slot < CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS, "m_equipSlot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS");
    m_equipSlot = slot;
    // The frame may have a parent that is no dialog, so the class is tested before the dialog
    // calls.
    if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc)) {
        CtlDialogSetBackgroundBase(dialog, 3);
        CtlDialogSetBackgroundWipe(dialog, 0);
        CtlDialogSetBackgroundMask(dialog, 2);
        CtlDialogSetBackgroundMask2(dialog, 1);
    }
    TArray<char16_t> label;
    TextSetBufferStr(&label, CONFIRM_TEXT);
    const uint32_t confirm = FrameCreate(m_frameId, CONFIRM_STYLES, KEN_RENAME_CHILD_CONFIRM, CtlBtnNormalProc, label.Data());
    FrameSetMouseInput(confirm, 0x11F);
    // The host is cast before it turns into a void pointer, since the receiver has to read back
    // exactly that interface. The button is made first, so a text change reported while the name
    // is filled in finds it.
    FrameCreate(m_frameId, 0x30, KEN_RENAME_CHILD_NAME, NameCreatorProc, static_cast<INameCreatorHost*>(this));
    CharClient::CKennel* kennel = KenControlledKennel();
    ASSERTMSG(kennel, "kennel");
    if (CNameCreatorEntry* entry = Entry()) {
        const char16_t* name = kennel && m_equipSlot < CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS
                                   ? kennel->GetPetName(m_equipSlot)
                                   : nullptr;
        if (name && name[0])
            entry->SetText(name);
        entry->Focus();
    }
    // Sets the button's first state without relying on a text change having been reported.
    FrameEnable(confirm, NameValid());
    // The dialog's own activation may take the focus as it comes up: the
    // entry takes it again on the first frame the dialog shows.
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

CNameCreatorEntry* CPetRenameDialog::Entry() const {
    const auto* creator = static_cast<CNameCreator*>(FrameGetInstance(FrameGetChild(m_frameId, KEN_RENAME_CHILD_NAME)));
    return creator ? creator->GetEntry() : nullptr;
}

bool CPetRenameDialog::NameValid() const {
    const CNameCreatorEntry* entry = Entry();
    return entry && entry->IsValid();
}

void CPetRenameDialog::TextChanged() { FrameEnable(FrameGetChild(m_frameId, KEN_RENAME_CHILD_CONFIRM), NameValid()); }

// The whole name the kennel takes is read: a valid name longer than the
// old 20-character buffer is sent as typed, never cut.
void CPetRenameDialog::ReadName(char16_t (&name)[CharClient::CHAR_KENNEL_PET_NAME_CHARS]) const {
    // Without an entry the caller gets an empty string and not an unset buffer.
    name[0] = 0;
    if (const CNameCreatorEntry* entry = Entry()) {
        TArray<char16_t> text;
        entry->GetText(&text);
        // An empty array may have no data to point at, so an empty literal takes its place. The
        // copy is bounded by the size of name.
        StrCopy(name, text.Count() ? text.Data() : u"", CharClient::CHAR_KENNEL_PET_NAME_CHARS);
    }
}

// Returns false and leaves the dialog open when nothing could be sent. The request's own result is
// dropped, and the dialog closes as soon as the request is made.
bool CPetRenameDialog::Submit() {
    if (!NameValid() || m_equipSlot >= CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return false;
    char16_t name[CharClient::CHAR_KENNEL_PET_NAME_CHARS];
    ReadName(name);
    CharClient::CKennel* kennel = KenControlledKennel();
    ASSERTMSG(kennel, "kennel");
    if (!kennel)
        return false;
    (void)kennel->RequestRenamePet(m_equipSlot, name);
    FrameClose(m_frameId);
    return true;
}

void CPetRenameDialog::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = RENAME_SIZE; }

void CPetRenameDialog::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    const uint32_t name = FrameGetChild(m_frameId, KEN_RENAME_CHILD_NAME);
    const uint32_t confirm = FrameGetChild(m_frameId, KEN_RENAME_CHILD_CONFIRM);
    // The button is measured first and takes the lower right corner. The entry is offered the
    // height left above it, so a button 30 high in content of 300 leaves 270.
    const Coord2f button = FrameMeasureOrZero(confirm, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
    FrameSetPosSize(confirm, Coord2f{r.x1 - button.x, r.y0}, button);
    const Coord2f entry = FrameMeasureOrZero(name, Coord2f{r.x1 - r.x0, r.y1 - r.y0 - button.y});
    FrameSetPosSize(name, Coord2f{r.x0, r.y1 - entry.y}, Coord2f{r.x1 - r.x0, entry.y});
}

void CPetRenameDialog::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE) {
        if (!FrameIsShown(m_frameId))
            return;
        // Unsubscribing on the first shown frame makes this happen once, so the entry does not
        // keep pulling the focus back.
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        if (CNameCreatorEntry* entry = Entry())
            entry->Focus();
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    if (record->childCode == KEN_RENAME_CHILD_CONFIRM && record->notifyId == CTL_BTN_NOTIFY_CLICKED)
        (void)Submit();
}

}  // namespace Ui
