// The kennel dialog and its pet portraits.

#include "Vara/Ui/Widgets/Kennel/KenDialog.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace KenDialogFile {

// Builds the kennel dialog page and its pet portraits, and works out which companions each equip
// slot may offer. The page creates the portraits once, hands them the character, and on kennel
// notifications pushes each slot's companion into them and recreates the details frame. A click on
// a portrait's choose button opens a list filled from the candidate function; the chosen companion
// waits for the next frame update before a request goes to the kennel. Page and portraits each
// register as listeners on the kennel and must unregister before dropping their pointer to it.
constexpr uint32_t CHOOSE_STYLES = 0x2030;
constexpr uint32_t PORTRAIT_LIST_STYLES = 0x15 | 0x100;
constexpr uint32_t CHOOSE_NORMAL = 0x30705, CHOOSE_HOVER = 0x30707, CHOOSE_DISABLED = 0x30706;
constexpr uint32_t CHOOSE_TOOLTIP = 102478;
constexpr uint32_t TITLE_TEXT = 47992;
constexpr int32_t TITLE_ICON = 54;
constexpr uint32_t BACKGROUND_BASE = 28, CORNER_ICON = 20;
constexpr Coord2f DIALOG_SIZE{410, 400};
constexpr float PORTRAIT_SCALE = 0.54f;
constexpr float CHOOSE_WIDTH = 55, CHOOSE_HEIGHT = 16;

// Flips the lowest bit, so 0 and 1 map to each other, as do 2 and 3; a slot below 4 stays below 4.
constexpr uint32_t Paired(uint32_t slot) { return slot ^ 1u; }

}  // namespace KenDialogFile
using namespace KenDialogFile;

void KenContentCompanions(TArray<CharClient::KennelRecord>* out) { CharClient::CharCliGetKennelContent().ListCompanions(out); }

void KenCompanionCandidates(const CharClient::CKennel& kennel, uint32_t equipSlot,
                            const TArray<CharClient::KennelRecord>& companions, TArray<KenCompanionEntry>* out) {
    // Cleared before the range check, so an invalid slot yields an empty list and not the caller's
    // old entries.
    out->Clear();
    if (equipSlot >= CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return;
    const CharClient::KennelRecord own = kennel.GetCompanionDef(equipSlot);
    const CharClient::KennelRecord paired = kennel.GetCompanionDef(Paired(equipSlot));
    const uint32_t takes = equipSlot < 2 ? CharClient::CHAR_KENNEL_SPECIES_LAND : CharClient::CHAR_KENNEL_SPECIES_WATER;
    for (const CharClient::KennelRecord& companion : companions) {
        const CharClient::KennelCompanionLook look = KenCompanionLook(companion);
        // One matching flag is enough: a species with both the land and the water flag is offered
        // in all four slots.
        if (!look.hasSpecies || !(look.speciesFlags & takes))
            continue;
        KenCompanionEntry entry;
        entry.companion = companion;
        // The record tests come before the id comparisons so that an empty slot never marks a
        // companion as in use.
        entry.inUse = (own && companion.id == own.id) || (paired && companion.id == paired.id);
        entry.locked = !kennel.IsCompanionUnlocked(companion);
        out->Add(entry);
    }
    // This entry is added even when the slot is empty, so a valid slot's list is never empty. Here
    // inUse means that the slot is the active one, unlike in the loop, where it means that the
    // slot or its pair holds the companion. The slot's companion can therefore appear twice, once
    // from the loop and once here.
    KenCompanionEntry last;
    last.companion = own;
    last.inUse = kennel.GetActiveEquipSlot() == equipSlot;
    last.selected = true;
    out->Add(last);
}

// ---- the dialog ----

void KenDialogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CKennelDialog>::Proc(hdr, in, out); }

void CKennelDialog::OnCreate(void*) {
    // The title, icon and margins belong to the surrounding dialog frame, so they are set only
    // when the parent really is one; the page also works under another parent.
    if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc)) {
        CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
        CtlDialogSetBackgroundMask(dialog, 0);
        CtlDialogSetBackgroundMask2(dialog, 0);
        CtlDialogSetCornerIcon(dialog, CORNER_ICON);
        CtlDialogSetTitle(dialog, TextEncodeStr(TITLE_TEXT), TITLE_ICON);
        CtlDialogSetContentMargins(dialog, Rect2f{15, 30, 15, 15});
    }
    // The portraits have to exist before Refresh and SetCharacter run, since both find them by
    // child code, first code plus slot.
    for (uint32_t slot = 0; slot < CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS; ++slot) {
        const uint32_t frame =
            FrameCreate(m_frameId, KEN_STYLE_CHILD, KEN_DIALOG_CHILD_PORTRAIT_FIRST + slot, KenPetPortraitButtonProc, nullptr);
        if (auto* portrait = static_cast<CPetPortraitButton*>(FrameGetInstance(frame)))
            portrait->SetEquipSlot(slot);
    }
    // No kennel is set yet, so this first pass shows four empty, inactive portraits and no
    // details.
    Refresh();
}

// Can be called repeatedly: without a kennel it does nothing. It leaves m_character alone, so
// callers set or clear that themselves.
void CKennelDialog::Detach() {
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_kennel = nullptr;
}

void CKennelDialog::OnDestroy() { Detach(); }

void CKennelDialog::SetCharacter(CharClient::CCharacter* character) {
    if (character == m_character)
        return;
    // Must run while m_kennel still points to the old kennel; otherwise that kennel would keep
    // this page as a listener.
    Detach();
    m_character = character;
    if (character) {
        m_kennel = character->GetKennel();
        ASSERTMSG(m_kennel, "kennel");
        if (m_kennel)
            m_kennel->RegisterNotify(this);
    }
    // Each portrait registers with the kennel on its own account; the companions themselves arrive
    // through the Refresh below.
    for (uint32_t slot = 0; slot < CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS; ++slot)
        if (auto* portrait = static_cast<CPetPortraitButton*>(
                FrameGetInstance(FrameGetChild(m_frameId, KEN_DIALOG_CHILD_PORTRAIT_FIRST + slot))))
            portrait->SetCharacter(character);
    Refresh();
}

uint32_t CKennelDialog::GetDetails() const { return FrameGetChild(m_frameId, KEN_DIALOG_CHILD_DETAILS); }

CharClient::CCharacter* CKennelDialog::GetDetailsPet() const {
    const auto* details = static_cast<const CPetDetails*>(FrameGetInstance(GetDetails()));
    return details ? details->GetPet() : nullptr;
}

// The details are made anew for every change of the active pet: the
// server may swap pets while the dialog is open, and the details always
// show the pet that is out now.
void CKennelDialog::Refresh() {
    // Without a kennel each slot gets an empty record and is inactive, which resets the portraits
    // to their empty look.
    CharClient::CKennel* kennel = m_kennel;
    for (uint32_t slot = 0; slot < CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS; ++slot) {
        const uint32_t frame = FrameGetChild(m_frameId, KEN_DIALOG_CHILD_PORTRAIT_FIRST + slot);
        if (auto* portrait = static_cast<CPetPortraitButton*>(FrameGetInstance(frame)))
            portrait->SetCompanion(kennel ? kennel->GetCompanionDef(slot) : CharClient::KennelRecord{},
                                   kennel && kennel->GetActiveEquipSlot() == slot);
        FrameInvalidateMeasure(frame);
    }
    // The old details go first because the new frame takes the same child code. With no pet out,
    // none is created.
    if (const uint32_t details = GetDetails())
        FrameDestroy(details);
    if (CharClient::CCharacter* pet = kennel ? kennel->GetActiveRangerPetCharacter() : nullptr)
        FrameCreate(m_frameId, KEN_STYLE_CHILD, KEN_DIALOG_CHILD_DETAILS, KenPetDetailsProc, pet);
    FrameInvalidateArrange(m_frameId);
}

void CKennelDialog::OnKennelDestroyed(CharClient::CKennel* kennel) {
    if (kennel != m_kennel)
        return;
    // Both pointers are cleared before the frames are destroyed, so the Detach in OnDestroy finds
    // no kennel left to unregister from.
    Detach();
    m_character = nullptr;
    if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc))
        FrameDestroy(dialog);
    else
        FrameDestroy(m_frameId);
}

void CKennelDialog::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = DIALOG_SIZE; }

void CKennelDialog::OnArrange(FrameArrangeRecord* record) {
    // y grows upward: the portraits go down the left edge from the top.
    const Rect2f r = record->content;
    // Positions are lower left corners, so each portrait sits at top minus its height. At the
    // natural height of 80.8, the tops lie 0, 86.8, 195.6 and 282.4 below the content's top: 6
    // between portraits, and 22 more between the land and water pairs.
    float top = r.y1;
    const float left = r.x0 + 15;
    for (uint32_t slot = 0; slot < CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS; ++slot) {
        const uint32_t frame = FrameGetChild(m_frameId, KEN_DIALOG_CHILD_PORTRAIT_FIRST + slot);
        const Coord2f size = FrameMeasureOrZero(frame, Coord2f{r.x1 - left, top - r.y0});
        FrameSetPosSize(frame, Coord2f{left, top - size.y}, size);
        top -= size.y + 6;
        if (slot == 1 || slot == 3)
            top -= 22;
    }
    if (const uint32_t details = GetDetails()) {
        // Portraits start at 15 and are 63.72 wide at natural size, so they end at 78.72 and leave
        // about 26 free before the details at 105.
        const Coord2f size = FrameMeasureOrZero(details, Coord2f{r.x1 - r.x0 - 105, r.y1 - r.y0 - 15});
        FrameSetPosSize(details, Coord2f{r.x0 + 105, r.y1 - 15 - size.y}, size);
    }
}

void CKennelDialog::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    // The message's pointer is the character itself; null detaches the page and empties the
    // portraits.
    if (hdr->msgId == KEN_MSG_SET_CHARACTER)
        SetCharacter(static_cast<CharClient::CCharacter*>(in));
}

// ---- a portrait ----

void KenPetPortraitButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CPetPortraitButton>::Proc(hdr, in, out);
}

void CPetPortraitButton::OnCreate(void*) {
    if (auto* image = CtlInstanceCreateChild<SimpleImage>(m_frameId, KEN_STYLE_CHILD, KEN_PORTRAIT_CHILD_IMAGE, nullptr))
        image->SetImage(CtlArtFileName(KEN_PORTRAIT_EMPTY).chars, KEN_PORTRAIT_ART, KEN_PORTRAIT_RECT);
    // Kept as named locals because the icon set holds raw pointers into them, which must stay
    // valid until the button has been created.
    const CtlArtName normal = CtlArtFileName(CHOOSE_NORMAL), hover = CtlArtFileName(CHOOSE_HOVER),
                     disabled = CtlArtFileName(CHOOSE_DISABLED);
    CtlBtnIconSet icons{CHOOSE_WIDTH, CHOOSE_HEIGHT, 0, 0, CHOOSE_WIDTH, CHOOSE_HEIGHT,
                        normal.chars, hover.chars, hover.chars, disabled.chars};
    const uint32_t choose = FrameCreate(m_frameId, CHOOSE_STYLES, KEN_PORTRAIT_CHILD_CHOOSE, CtlBtnIconProc, &icons);
    CtlBtnIconSetToolTipText(choose, TextEncodeStr(CHOOSE_TOOLTIP).words);
    // Hidden until SetCharacter finds a kennel to choose companions for.
    FrameShow(choose, false);
}

void CPetPortraitButton::OnDestroy() {
    // Matches the subscription made in Chosen, which exists only while a choice is pending.
    if (m_choicePending)
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_kennel = nullptr;
}

void CPetPortraitButton::SetCharacter(CharClient::CCharacter* character) {
    // There is no check for an unchanged character: unregistering first means that a repeated call
    // still leaves one registration.
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_kennel = character ? character->GetKennel() : nullptr;
    // The companion of a slot can be changed while the kennel is the
    // player's own (the landed kennel has no further condition).
    FrameShow(FrameGetChild(m_frameId, KEN_PORTRAIT_CHILD_CHOOSE), m_kennel != nullptr);
    if (m_kennel)
        m_kennel->RegisterNotify(this);
}

void CPetPortraitButton::SetCompanion(const CharClient::KennelRecord& companion, bool active) {
    m_companion = companion;
    m_active = active;
    // The pet that is out shows the companion's second portrait; a
    // companion without art shows the empty portrait, the active one at
    // full colour.
    if (auto* image = static_cast<SimpleImage*>(FrameGetInstance(FrameGetChild(m_frameId, KEN_PORTRAIT_CHILD_IMAGE)))) {
        const uint32_t file = KenPortraitFile(companion, active);
        image->SetTexture(CtlArtFileName(file).chars);
        // The first matching case wins: art is drawn untinted, an empty slot dark grey (0x46), and
        // a companion without art at full colour when active or light grey (0xA0) when not.
        image->SetColor(file != KEN_PORTRAIT_EMPTY ? 0xFFFFFFFFu
                        : !companion              ? 0xFF464646u
                        : active                  ? 0xFFFFFFFFu
                                                  : 0xFFA0A0A0u);
    }
}

// The portrait itself stays. With the kennel pointer null, OpenList opens nothing and a pending
// choice is dropped without a request.
void CPetPortraitButton::OnKennelDestroyed(CharClient::CKennel* kennel) {
    ASSERTMSG(kennel == m_kennel, "kennel == m_kennel");
    if (kennel != m_kennel)
        return;
    m_kennel->UnregisterNotify(this);
    m_kennel = nullptr;
}

void CPetPortraitButton::OpenList() {
    // An open list is closed even if a later check returns early, so a second click rebuilds the
    // list with current data.
    if (const uint32_t open = FrameGetChild(m_frameId, KEN_PORTRAIT_CHILD_LIST))
        FrameClose(open);
    if (m_equipSlot >= CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return;
    // The kennel this portrait shows, not whichever the controlled
    // character holds now.
    CharClient::CKennel* kennel = m_kennel;
    if (!kennel)
        return;
    auto* list = CtlInstanceCreateChild<CCompanionList>(m_frameId, PORTRAIT_LIST_STYLES, KEN_PORTRAIT_CHILD_LIST, this);
    if (!list)
        return;
    TArray<CharClient::KennelRecord> companions;
    KenContentCompanions(&companions);
    TArray<KenCompanionEntry> entries;
    // The entries are worked out once, on opening. Tile codes follow their order, so the slot's
    // own companion gets the last tile.
    KenCompanionCandidates(*kennel, m_equipSlot, companions, &entries);
    for (const KenCompanionEntry& entry : entries)
        list->AddCompanion(entry);
    FrameInvalidateArrange(m_frameId);
}

// Choosing the companion the slot already holds still asks the server.
// The choice comes from a tile's own click: the list (and the tile) goes
// on the next frame, once the click is over, and the request with it.
void CPetPortraitButton::Chosen(const CharClient::KennelRecord& companion) {
    const uint32_t list = FrameGetChild(m_frameId, KEN_PORTRAIT_CHILD_LIST);
    // A second choice before the update is ignored, which keeps the first one and subscribes only
    // once.
    if (!list || m_choicePending)
        return;
    FrameShow(list, false);
    m_choice = companion;
    m_choicePending = true;
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

void CPetPortraitButton::TakeChoice() {
    // Unsubscribing first makes this run once per choice.
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    m_choicePending = false;
    if (const uint32_t open = FrameGetChild(m_frameId, KEN_PORTRAIT_CHILD_LIST))
        FrameClose(open);
    // An empty choice, such as the last tile of an empty slot, just closes the list.
    if (!m_choice)
        return;
    // The kennel may have gone since the click. The portrait is not changed here; it follows when
    // a kennel notification makes the page refresh.
    if (m_kennel)
        (void)m_kennel->RequestSetCompanion(m_equipSlot, m_choice);
}

void CPetPortraitButton::OnMeasure(FrameMeasureRecord* record) {
    // The shown part of the art is 118 x 120, so the portrait measures 0.54 * 118 = 63.72 wide and
    // 16 + 0.54 * 120 = 80.8 high, the 16 being the button's row.
    const Coord2f art{KEN_PORTRAIT_RECT.x1 - KEN_PORTRAIT_RECT.x0, KEN_PORTRAIT_RECT.y1 - KEN_PORTRAIT_RECT.y0};
    *record->nativeSize = Coord2f{PORTRAIT_SCALE * art.x, CHOOSE_HEIGHT + PORTRAIT_SCALE * art.y};
}

void CPetPortraitButton::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width;
    // The image is a square of the full width against the top edge. At natural size it starts at
    // 80.8 - 63.72 = 17.08, just clear of the 16 high button at the bottom.
    FrameSetPosSize(FrameGetChild(m_frameId, KEN_PORTRAIT_CHILD_IMAGE), Coord2f{0, record->height - w}, Coord2f{w, w});
    if (const uint32_t list = FrameGetChild(m_frameId, KEN_PORTRAIT_CHILD_LIST)) {
        const Coord2f size = FrameMeasureOrZero(list, Coord2f{1000, 1000});
        // The list opens to the right with its top level with the portrait's, and may reach below
        // it: a list 200 high beside a portrait 80.8 high gets y = -119.2.
        FrameSetPosSize(list, Coord2f{w, record->height - size.y}, size);
    }
    FrameSetPosSize(FrameGetChild(m_frameId, KEN_PORTRAIT_CHILD_CHOOSE), Coord2f{2, 0},
                    Coord2f{CHOOSE_WIDTH, CHOOSE_HEIGHT});
}

void CPetPortraitButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && m_choicePending)
        return TakeChoice();
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // Notifications from other children, or with another id, are ignored.
    if (record->childCode == KEN_PORTRAIT_CHILD_CHOOSE && record->notifyId == 3)
        OpenList();
}

}  // namespace Ui
