// The appearance-change and random-appearance dialogs.

#include "Vara/Ui/Widgets/ChangeAppearance/AppearanceDialogs.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/ChangeAppearance/CaPaperDoll.h"
#include "Vara/World/Item/ItCliItem.h"

namespace AppearanceDialogsFile {

// Runs two dialog pages that spend an inventory item on a new look for the controlled character:
// in one the player edits the look, in the other the server rolls it. A page op opens a page with
// an item and a kind. The shared base binds that item and listens to it, to the inventory and to
// the core stats, so a used, moved or newly arrived item changes what the buttons offer. The
// edited look lives in the paper doll, and the editor reaches it through the dialog as its owner.
// Requests go out through installed senders or, without them, through the core stats.
constexpr uint32_t BUTTON_STYLES = 0x10, BOX_STYLES = 0x8000, EDITOR_STYLES = 0x110;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr uint32_t NOTIFY_CLICKED = 3;
constexpr int32_t STATUS_FONT = 11;
constexpr float ICON_SIZE = 32, GAP = 8;
// Native sizes of the two pages. With 964 x 700 the change page leaves its doll 964 - 354 = 610 by
// 700 - 40 = 660.
constexpr Coord2f CHANGE_SIZE{964, 700}, RANDOM_SIZE{510, 670};
// Serves both as the editor's width and as the left edge of the doll and the toggle row, so
// changing it moves all three together.
constexpr float CHANGE_EDITOR_WIDTH = 54 + 300;
// The inventory locations the kit is looked for in (bags and shared slots).
constexpr uint32_t KIT_LOCATIONS = 0x408;

// Shared by all instances of both dialogs and read at the moment a request is sent, so a sender
// installed while a dialog is open still takes effect.
AppearanceDialogSenders s_appearanceSenders;
AppearanceDialogLookFn s_rolledLookListener = nullptr;

// An installed sender wins and gets the item's id; otherwise the request goes to the character's
// core stats with the item itself. With no sender and no character or core stats, nothing is sent
// and the caller is not told.
void UseAppearance(CharClient::CCharacter* character, ItemClient::CItem* item,
                   const uint8_t (&appearance)[CHAR_APPEARANCES]) {
    if (s_appearanceSenders.useAppearance)
        s_appearanceSenders.useAppearance(item->GetId(), appearance);
    else if (CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr)
        stats->RequestAppearanceChange(item, appearance);
}

// Chooses its route as UseAppearance does, but carries no look: the result comes back later
// through OnAppearanceChanged.
void UseRandom(CharClient::CCharacter* character, ItemClient::CItem* item) {
    if (s_appearanceSenders.useRandom)
        s_appearanceSenders.useRandom(item->GetId());
    else if (CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr)
        stats->UseRandomAppearanceItem(item);
}

uint32_t CreateButton(uint32_t parent, uint32_t code, uint32_t textId) {
    // The label is a named local because its characters are passed on by bare pointer and must
    // outlive the FrameCreate call; a temporary made on a line of its own would already be gone.
    const TArray<char16_t> label = UiText(textId);
    const uint32_t button =
        FrameCreate(parent, BUTTON_STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(label.Data()));
    if (button) {
        FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
        // The toggles lie within the doll's rectangle, so depths matter: the doll has 1, the
        // editor 3 and the buttons 4.
        FrameSetDepth(button, 4);
    }
    return button;
}

// The toggle starts without an icon; SetToggle supplies the art and the tip, and is called again
// at each change of state.
uint32_t CreateToggle(uint32_t parent, uint32_t code) {
    const uint32_t button = FrameCreate(parent, BUTTON_STYLES, code, CtlBtnIconProc, nullptr);
    if (button) {
        FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
        FrameSetDepth(button, 4);
    }
    return button;
}

// Takes the normal and hover art as a pair, so one table row describes one state of a toggle. A
// zero frame id, from a failed creation or a missing child, is ignored.
void SetToggle(uint32_t button, const uint32_t (&art)[2], uint32_t tipId) {
    if (!button)
        return;
    // Both names stay in locals because the icon set holds pointers into their character buffers.
    const CtlArtName normal = CtlArtFileName(art[0]), hover = CtlArtFileName(art[1]);
    CtlBtnIconSetIcons(button, CtlBtnIconSet{ICON_SIZE, ICON_SIZE, 0, 0, ICON_SIZE, ICON_SIZE, normal.chars, hover.chars, nullptr,
                                              nullptr});
    CtlBtnIconSetToolTipText(button, UiText(tipId).Data());
}

// The question of a Confirm: the text with the item's name as its parameter.
TArray<char16_t> Question(uint32_t textId, const ItemClient::CItem* item) {
    TArray<char16_t> coded;
    TextSetBufferStrWithParams(&coded, textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, item->GetName())});
    return coded;
}

// The page dresses the dialog that contains it, which is its parent frame. If the parent is
// missing or of another class, the page keeps working and the dialog settings are skipped.
void SetDialogFrame(uint32_t page, uint32_t base, uint32_t mask2, const Rect2f& margins) {
    const uint32_t dialog = FrameGetParent(page);
    if (!dialog || !FrameHasClass(dialog, CtlDialogProc))
        return;
    CtlDialogSetBackgroundBase(dialog, base);
    CtlDialogSetCornerIcon(dialog, 1);
    CtlDialogSetBackgroundWipe(dialog, 0);
    CtlDialogSetBackgroundMask(dialog, 3);
    CtlDialogSetBackgroundMask2(dialog, mask2);
    CtlDialogSetContentMargins(dialog, margins);
}

void SetDialogTitle(uint32_t page, TextCoded title) {
    const uint32_t dialog = FrameGetParent(page);
    if (dialog && FrameHasClass(dialog, CtlDialogProc))
        CtlDialogSetTitle(dialog, title);
}

// Null when there is no character context or no controlled character.
CharClient::CCharacter* ControlledCharacter() {
    CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledCharacter() : nullptr;
}

const CharClient::CInvItemDef* DefOf(const ItemClient::CItem* item) {
    // The qualified call names the inventory item's own GetDef, whatever the derived item class
    // declares under that name.
    return item ? item->CharClient::CInvItem::GetDef() : nullptr;
}

// What both dialogs share: the character, the bound item and its
// definition, and the item and inventory listeners.
class CAppearanceDialogBase : public CCtlController,
                              protected ItemClient::IItemNotify,
                              protected CharClient::IInventoryNotify,
                              protected CharClient::ICoreStatsNotify {
public:
    uint32_t Doll() const { return FrameGetChild(m_frameId, m_dollCode); }
    CaPaperDoll* DollInstance() const { return CaPaperDollGet(Doll()); }

protected:
    // Called once from OnCreate, and paired with Stop. The name is kept as a pointer and handed
    // back when unregistering, so it has to outlive the dialog; both dialogs pass string literals.
    void Start(const char16_t* listenerName) {
        m_listenerName = listenerName;
        m_character = ControlledCharacter();
        ASSERTMSG(m_character, "m_character");
        if (CharClient::CInventory* inventory = Inventory())
            inventory->RegisterNotify(static_cast<CharClient::IInventoryNotify*>(this), m_listenerName);
        // The core stats tell when the character goes (before its
        // inventory): the dialog lets go of both then.
        if ((m_stats = m_character ? m_character->GetCoreStats() : nullptr))
            m_stats->RegisterNotify(static_cast<CharClient::ICoreStatsNotify*>(this));
    }
    // Undoes Start and Bind. The order matters: Inventory() goes through m_character, so the
    // inventory listener must be removed before that pointer is cleared. A second call finds
    // everything null and does nothing, which happens when the core stats go first and OnDestroy
    // follows.
    void Stop() {
        Unbind();
        if (CharClient::CInventory* inventory = Inventory())
            inventory->UnregisterNotify(static_cast<CharClient::IInventoryNotify*>(this), m_listenerName);
        if (m_stats)
            m_stats->UnregisterNotify(static_cast<CharClient::ICoreStatsNotify*>(this));
        m_stats = nullptr;
        m_character = nullptr;
    }
    // The character's core stats go with the character (its pointer to them
    // is already cleared).
    void OnCoreStatsUnreport(CharClient::CCharacter* character) override {
        ASSERTMSG(character == m_character, "character == m_character");
        Stop();
    }
    CharClient::CInventory* Inventory() const { return m_character ? m_character->GetInventory() : nullptr; }
    // Drops the listener and the item but keeps m_def, so that a replacement of the same
    // definition can still be recognised afterwards.
    void Unbind() {
        if (m_item)
            m_item->UnregisterNotify(static_cast<ItemClient::IItemNotify*>(this));
        m_item = nullptr;
    }
    void Bind(ItemClient::CItem* item) {
        // Unbinding first keeps the item listener registered on one item at a time, also when the
        // same item is bound again. Binding null leaves the dialog without an item and m_def as it
        // was.
        Unbind();
        m_item = item;
        if (m_item) {
            m_item->RegisterNotify(static_cast<ItemClient::IItemNotify*>(this));
            m_def = DefOf(m_item);
        }
    }
    // Counts by definition, not just the bound item, so further items of the same definition are
    // included. It gives 0 while nothing is bound, even if m_def is still known.
    uint32_t CountOfKit() const {
        const CharClient::CInventory* inventory = Inventory();
        return m_item && m_def && inventory ? inventory->CountItemDef(m_def) : 0;
    }
    // The bound item was used up or moved: the next of its definition, if any.
    void ItemChanged(ItemClient::CItem* item) {
        ASSERTMSG(item == m_item, "item == m_item");
        if (item != m_item)
            return;
        // The old item is let go before the search, so Rebind starts from an unbound state and the
        // dialog holds no pointer to a destroyed item if no replacement turns up.
        Unbind();
        CharClient::CInventory* inventory = Inventory();
        CharClient::CInvItem* next = inventory && m_def ? inventory->FindItemByDef(KIT_LOCATIONS, m_def) : nullptr;
        // The inventory may still list the item that is just leaving, so finding that same item
        // again does not count as a replacement.
        if (next && next != item)
            Rebind(static_cast<ItemClient::CItem*>(next));
        // Runs with or without a replacement, since the buttons and the count depend on both
        // outcomes.
        Changed();
    }
    void OnItemDestroyed(ItemClient::CItem* item) override { ItemChanged(item); }
    void OnItemLocationChanged(ItemClient::CItem* item, CharClient::CInventory* oldOwner, uint32_t, uint32_t) override {
        // The middle test covers the case where both owner and inventory are null: they compare
        // equal, yet there is no inventory to ask. An item that left the inventory fails
        // ContainsItem and goes on to ItemChanged like a destroyed one.
        if (item == m_item && oldOwner == Inventory() && Inventory() && Inventory()->ContainsItem(item))
            return;  // moved within the bags: still ours
        ItemChanged(item);
    }
    // Takes over a replacement item in the derived dialog's own way; implementations must end up
    // in Bind, or the new item's changes go unnoticed. The callers refresh the buttons themselves
    // afterwards.
    virtual void Rebind(ItemClient::CItem* item) = 0;
    virtual void Changed() = 0;

    CharClient::CCharacter* m_character = nullptr;
    ItemClient::CItem* m_item = nullptr;
    // Outlives m_item on purpose: ItemChanged and OnItemAdded use it to recognise the next item
    // after the bound one is gone.
    const CharClient::CInvItemDef* m_def = nullptr;
    const char16_t* m_listenerName = u"";
    // Kept apart from the character because, by the time the core stats report their end, the
    // character can no longer supply them for unregistering.
    CharClient::CCoreStats* m_stats = nullptr;
    // The child code of the doll in the derived dialog; it must be set in OnCreate before Doll()
    // is used, as the two dialogs number their children separately.
    uint32_t m_dollCode = 0;
};

// ---- the change dialog ----

class CChangeAppearanceDialog final : public CAppearanceDialogBase, private ICharAppearanceOwner {
public:
    void OnCreate(void*) override {
        // Builds the children without an item; Open follows and supplies the item, the mode and
        // the editor.
        m_dollCode = CHANGE_APPEARANCE_CHILD_DOLL;
        Start(u"ChangeAppearance");
        const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
        ASSERTMSG(stats, "coreStats");
        // Takes the baseline that UpdateConfirm compares against. Without core stats it stays all
        // zero.
        if (stats)
            std::memcpy(m_start, stats->GetAppearanceData(), CHAR_APPEARANCES);
        SetDialogFrame(m_frameId, 10, 4, Rect2f{10, 25, 20, 15});
        if (const uint32_t doll = FrameCreate(m_frameId, 0, CHANGE_APPEARANCE_CHILD_DOLL, CaPaperDollProc, nullptr))
            FrameSetDepth(doll, 1);
        CreateToggle(m_frameId, CHANGE_APPEARANCE_CHILD_EQUIPMENT);
        // The lighting toggle gets its bright art at once, matching the initial m_bright; the
        // other two toggles get theirs when Open calls Refresh.
        SetToggle(CreateToggle(m_frameId, CHANGE_APPEARANCE_CHILD_LIGHTING), CHAR_APPEARANCE_LIGHTING_ART[1], CHAR_APPEARANCE_LIGHTING_TIP);
        CreateToggle(m_frameId, CHANGE_APPEARANCE_CHILD_CLOSE_UP);
        CreateButton(m_frameId, CHANGE_APPEARANCE_CHILD_CANCEL, APPEARANCE_TEXT_CANCEL);
        if (const uint32_t confirm = CreateButton(m_frameId, CHANGE_APPEARANCE_CHILD_CONFIRM, APPEARANCE_TEXT_OK)) {
            FrameEnable(confirm, false);
            CtlBtnNormalSetToolTipText(confirm, UiText(APPEARANCE_TEXT_CONFIRM_TIP).Data());
        }
        if (const uint32_t store = CreateButton(m_frameId, CHANGE_APPEARANCE_CHILD_STORE, APPEARANCE_TEXT_STORE))
            FrameShow(store, false);
    }
    void OnDestroy() override { Stop(); }

    void Open(ItemClient::CItem* item, uint32_t kind) {
        // Comes first because it sets m_mode, which decides how the doll is loaded and how the
        // editor is initialised.
        BindKit(item, kind);
        // The doll is loaded before the editor is created, because until it has a character
        // GetAppearanceData answers with the starting look instead of the doll's.
        if (CaPaperDoll* doll = DollInstance(); doll && m_character)
            doll->SetCharacter(m_character, m_equipment, m_mode != CHAR_APPEARANCE_MODE_CHANGE_LIMITED);
        // A page can be opened again while it exists, so the old editor goes first and frees its
        // child code for the new one.
        FrameDestroyIfValid(FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_EDITOR));
        if (CCharAppearance* editor = CtlInstanceCreateChild<CCharAppearance>(
                m_frameId, EDITOR_STYLES, CHANGE_APPEARANCE_CHILD_EDITOR, static_cast<ICharAppearanceOwner*>(this))) {
            FrameSetDepth(editor->m_frameId, 3);
            editor->Init(m_mode);
        }
        // Pushes the kept equipment and lighting choices to the doll and the icons; close-up is
        // taken from the new editor, which holds that state.
        Refresh();
        UpdateConfirm();
    }
    uint32_t Mode() const { return m_mode; }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = CHANGE_SIZE; }
    // The editor at the left, the doll filling the rest; the toggles in a
    // row over the doll's top left; the buttons at the bottom right.
    void OnArrange(FrameArrangeRecord* record) override {
        // Coordinates grow upwards from the bottom left: buttons stand at y 0 and the toggles at h
        // - 32. The doll begins at y 40, leaving the bottom strip to the buttons.
        const float w = record->width, h = record->height;
        FrameSetPosSize(FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_EDITOR), Coord2f{0, 0},
                        Coord2f{CHANGE_EDITOR_WIDTH, h});
        FrameSetPosSize(Doll(), Coord2f{CHANGE_EDITOR_WIDTH, 40}, Coord2f{w - CHANGE_EDITOR_WIDTH, h - 40});
        // The toggles step by 32 + 8 from the editor's edge, so they stand at x 362, 402 and 442.
        float x = CHANGE_EDITOR_WIDTH + GAP;
        for (uint32_t code :
             {CHANGE_APPEARANCE_CHILD_EQUIPMENT, CHANGE_APPEARANCE_CHILD_LIGHTING, CHANGE_APPEARANCE_CHILD_CLOSE_UP}) {
            FrameSetPosSize(FrameGetChild(m_frameId, code), Coord2f{x, h - ICON_SIZE}, Coord2f{ICON_SIZE, ICON_SIZE});
            x += ICON_SIZE + GAP;
        }
        // Places the buttons from the right edge leftwards, with x as the right edge of the next
        // one.
        x = w;
        for (uint32_t code : {CHANGE_APPEARANCE_CHILD_CANCEL, CHANGE_APPEARANCE_CHILD_CONFIRM,
                              CHANGE_APPEARANCE_CHILD_STORE}) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            const Coord2f size = FrameGetNativeSizeOrZero(child);
            // Adding Store's own width and the gap before subtracting the width again gives Store
            // the left edge of Confirm, whatever their widths. With w 964, Cancel 100 wide stands
            // at 864 and Confirm 120 wide at 736, leaving x at 728; a Store of 90 gives 728 + 90 +
            // 8 - 90 = 736. UpdateConfirm shows just one of the two.
            if (code == CHANGE_APPEARANCE_CHILD_STORE)
                x += size.x + GAP;  // Store stands where Confirm does
            x -= size.x;
            FrameSetPosSize(child, Coord2f{x, 0}, size);
            x -= GAP;
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // The answer of the question box has its own notification id, so it is handled before the
        // filter that lets through clicks alone.
        if (record->childCode == CHANGE_APPEARANCE_CHILD_BOX && record->notifyId == CTL_MESSAGE_BOX_NOTIFY_OK) {
            record->handled = 1;
            Send();
            return;
        }
        if (record->notifyId != NOTIFY_CLICKED)
            return;
        // Marked as handled in advance; the default case takes it back for children that are not
        // ours.
        record->handled = 1;
        switch (record->childCode) {
        case CHANGE_APPEARANCE_CHILD_EQUIPMENT: SetDyePreview(!m_equipment); break;
        case CHANGE_APPEARANCE_CHILD_LIGHTING: ResetPreviewOption(m_bright ? 0 : 1); break;
        // The state is asked of the editor, as the dialog keeps no copy. Without an editor it
        // reads as off, so the click turns close-up on.
        case CHANGE_APPEARANCE_CHILD_CLOSE_UP: SetCloseUp(!(Editor() && Editor()->IsCloseUp())); break;
        case CHANGE_APPEARANCE_CHILD_CANCEL: FrameClose(m_frameId); break;
        case CHANGE_APPEARANCE_CHILD_CONFIRM: AskConfirm(); break;
        case CHANGE_APPEARANCE_CHILD_STORE:
            if (Ui::CDialogManager* dialogs = Ui::DialogManagerGet())
                (void)dialogs->QueueRequest(Ui::DIALOG_REQUEST_COMMERCE, false);
            break;
        default: record->handled = 0; break;
        }
    }

private:
    CCharAppearance* Editor() const {
        const uint32_t editor = FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_EDITOR);
        return editor ? CharAppearanceGet(editor) : nullptr;
    }
    // Binds an item and derives mode and title from the kind. Kinds other than the limited one get
    // the full mode. The title is the item's own name, or a fixed text for the kind when there is
    // no item.
    void BindKit(ItemClient::CItem* item, uint32_t kind) {
        Bind(item);
        m_mode = kind == APPEARANCE_KIND_LIMITED ? CHAR_APPEARANCE_MODE_CHANGE_LIMITED : CHAR_APPEARANCE_MODE_CHANGE;
        const uint32_t title =
            kind == APPEARANCE_KIND_LIMITED ? APPEARANCE_TEXT_TITLE_LIMITED : APPEARANCE_TEXT_TITLE_FULL;
        SetDialogTitle(m_frameId, m_item ? m_item->GetName() : TextEncodeStr(title));
    }
    void Rebind(ItemClient::CItem* item) override {
        // Translates the mode back into a kind so that a replacement item keeps the dialog in the
        // mode it was opened in.
        BindKit(item, m_mode == CHAR_APPEARANCE_MODE_CHANGE_LIMITED ? APPEARANCE_KIND_LIMITED : APPEARANCE_KIND_FULL);
    }
    void Changed() override { UpdateConfirm(); }
    void OnItemAdded(CharClient::CCharacter* character, CharClient::CInvItem* item, uint32_t, uint32_t,
                     uint32_t) override {
        ASSERTMSG(character == m_character, "character == m_character");
        // An item already bound stays bound; new arrivals matter only while the dialog has none.
        if (character != m_character || m_item)
            return;
        auto* added = static_cast<ItemClient::CItem*>(item);
        if (m_def && DefOf(added) != m_def)
            return;
        Rebind(added);
        UpdateConfirm();
    }

    // Sets the buttons from two facts, the bound item and whether the look differs from the
    // baseline. No item: Store instead of Confirm. Item but same look: Confirm shown, disabled.
    // Item and different look: enabled. Changing a value from 3 to 5 enables it, and going back to
    // 3 disables it again. Call it after each change of item or look.
    void UpdateConfirm() {
        uint8_t now[CHAR_APPEARANCES];
        GetAppearanceData(now);
        const bool changed = std::memcmp(now, m_start, CHAR_APPEARANCES) != 0;
        const uint32_t confirm = FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_CONFIRM);
        FrameEnable(confirm, m_item && changed);
        FrameShow(confirm, m_item != nullptr);
        FrameShow(FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_STORE), m_item == nullptr);
    }
    void AskConfirm() {
        if (!m_item) {
            FrameEnable(FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_CONFIRM), false);
            return;
        }
        // The box's child code doubles as the sign that a question is already open, so repeated
        // clicks do not stack boxes.
        if (FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_BOX))
            return;
        // The question is held in a local through the call; the two button texts are temporaries
        // that live until the end of the full call expression.
        const TArray<char16_t> question = Question(APPEARANCE_TEXT_QUESTION, m_item);
        CtlMessageBoxCreate3(m_frameId, BOX_STYLES, CHANGE_APPEARANCE_CHILD_BOX, question.Data(),
                             UiText(APPEARANCE_TEXT_OK).Data(), UiText(APPEARANCE_TEXT_CANCEL).Data());
    }
    void Send() {
        // The item can be used up or moved while the question is open, so it is tested again here;
        // without it the dialog closes and sends nothing.
        if (m_item) {
            uint8_t look[CHAR_APPEARANCES];
            // Reads the look at the moment of the answer, not when the question was asked.
            GetAppearanceData(look);
            UseAppearance(m_character, m_item, look);
        }
        FrameEnable(FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_CONFIRM), false);
        FrameClose(m_frameId);
    }

    // ICharAppearanceOwner: the doll holds the look being edited.
    uint32_t GetRace() override {
        const CaPaperDoll* doll = DollInstance();
        return doll ? doll->GetAppearanceValue(CHAR_APPEARANCE_INDEX_RACE) : m_start[CHAR_APPEARANCE_INDEX_RACE];
    }
    uint32_t GetSex() override {
        const CaPaperDoll* doll = DollInstance();
        return doll ? doll->GetAppearanceValue(CHAR_APPEARANCE_INDEX_SEX) : m_start[CHAR_APPEARANCE_INDEX_SEX];
    }
    void GetAppearanceData(uint8_t out[CHAR_APPEARANCES]) override {
        // A doll without a character has no look to give, so the starting look stands in.
        // UpdateConfirm then sees no change and keeps Confirm disabled.
        if (const CaPaperDoll* doll = DollInstance(); doll && doll->Character())
            doll->GetAppearanceData(out);
        else
            std::memcpy(out, m_start, CHAR_APPEARANCES);
    }
    void GetAppearanceDataForSex(uint8_t out[CHAR_APPEARANCES], uint32_t sex) override {
        // With no character on the doll, GetAppearanceData takes its own fallback too, so the
        // result is the starting look whatever sex was asked for.
        if (const CaPaperDoll* doll = DollInstance(); doll && doll->Character())
            doll->GetAppearanceDataForSex(out, sex);
        else
            GetAppearanceData(out);
    }
    // The change dialog has no dye mode.
    void GetDyeTargets(TArray<uint64_t>*) override { ASSERTMSG(false, "no dye targets while changing appearance"); }
    uint32_t GetDyeColor(uint32_t, uint32_t) override {
        ASSERTMSG(false, "no dye colours while changing appearance");
        return 0;
    }
    void SetDyeColor(uint32_t, uint32_t, uint32_t) override {
        ASSERTMSG(false, "no dye colours while changing appearance");
    }
    // One entry for click and Refresh: the member, the icon with its tip and the doll change
    // together, so they cannot drift apart.
    void SetDyePreview(bool on) override {
        m_equipment = on;
        SetToggle(FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_EQUIPMENT), CHAR_APPEARANCE_OUTFIT_ART[on ? 1 : 0],
                  on ? APPEARANCE_TEXT_EQUIPMENT_ON : APPEARANCE_TEXT_EQUIPMENT_OFF);
        if (CaPaperDoll* doll = DollInstance())
            doll->SetEquipmentShown(on, m_mode != CHAR_APPEARANCE_MODE_CHANGE_LIMITED);
    }
    void EnableDyePreviewToggle(bool on) override {
        FrameEnable(FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_EQUIPMENT), on);
    }
    void ResetPreviewOption(uint32_t value) override {
        // A nonzero value means bright, while the doll takes the opposite sense. A click while
        // bright passes 0: m_bright becomes false, the icon takes art row 0 and the doll is
        // dimmed.
        m_bright = value != 0;
        SetToggle(FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_LIGHTING), CHAR_APPEARANCE_LIGHTING_ART[m_bright ? 1 : 0],
                  CHAR_APPEARANCE_LIGHTING_TIP);
        if (CaPaperDoll* doll = DollInstance())
            doll->SetDimLighting(!m_bright);
    }
    void SetDyeMode(bool) override {}
    void SetAppearanceValue(uint32_t index, uint8_t value) override {
        ASSERTMSG(index < CHAR_APPEARANCES, "index < CHAR_APPEARANCES");
        CaPaperDoll* doll = DollInstance();
        if (index >= CHAR_APPEARANCES || !doll)
            return;
        // The old sex is read before the write; afterwards the comparison would find no
        // difference.
        const uint32_t sex = doll->GetAppearanceValue(CHAR_APPEARANCE_INDEX_SEX);
        doll->SetAppearanceValue(index, value);
        // The editor is rebuilt only when the sex really changes: going from 0 to 1 rebuilds,
        // setting 1 again does not. It happens after the doll has the new value, since GetSex
        // answers the editor from the doll.
        if (index == CHAR_APPEARANCE_INDEX_SEX && sex != value)
            if (CCharAppearance* editor = Editor())
                editor->Rebuild();
        UpdateConfirm();
    }
    void SetCloseUp(bool on) override {
        // The editor holds the close-up state that the click handler and Refresh read back; the
        // doll and the icon follow it.
        if (CCharAppearance* editor = Editor())
            editor->SetCloseUp(on);
        if (CaPaperDoll* doll = DollInstance())
            doll->SetCloseUp(on);
        SetToggle(FrameGetChild(m_frameId, CHANGE_APPEARANCE_CHILD_CLOSE_UP), CHAR_APPEARANCE_CLOSE_UP_ART[on ? 1 : 0],
                  on ? APPEARANCE_TEXT_CLOSE_UP_ON : APPEARANCE_TEXT_CLOSE_UP_OFF);
    }
    void Refresh() override {
        SetDyePreview(m_equipment);
        SetCloseUp(Editor() && Editor()->IsCloseUp());
        ResetPreviewOption(m_bright ? 1 : 0);
    }

    // The look when the dialog was created. It is both the baseline for Confirm and the answer to
    // the editor while the doll cannot give one.
    uint8_t m_start[CHAR_APPEARANCES] = {};
    uint32_t m_mode = CHAR_APPEARANCE_MODE_CHANGE;
    bool m_equipment = true, m_bright = true;
};

// ---- the random dialog ----

class CRandomAppearanceDialog final : public CAppearanceDialogBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void*) override {
        m_dollCode = RANDOM_APPEARANCE_CHILD_DOLL;
        Start(u"RandomAppearance");
        SetDialogFrame(m_frameId, 18, 1, Rect2f{10, 25, 10, 15});
        if (const uint32_t doll = FrameCreate(m_frameId, 0, RANDOM_APPEARANCE_CHILD_DOLL, CaPaperDollProc, nullptr))
            FrameSetDepth(doll, 1);
        if (const uint32_t status = FrameCreate(m_frameId, 0x10, RANDOM_APPEARANCE_CHILD_STATUS, CtlTextProc, nullptr)) {
            FrameSetMouseInput(status, 0);
            CtlTextSetFont(status, STATUS_FONT);
        }
        CreateButton(m_frameId, RANDOM_APPEARANCE_CHILD_CONFIRM, RANDOM_TEXT_CONFIRM);
        CreateButton(m_frameId, RANDOM_APPEARANCE_CHILD_STORE, RANDOM_TEXT_STORE);
    }
    void OnDestroy() override { Stop(); }

    void Open(ItemClient::CItem* item, uint32_t kind) {
        Bind(item);
        m_kind = kind;
        SetDialogTitle(m_frameId, TextEncodeStr(kind == APPEARANCE_KIND_RANDOM_2 ? RANDOM_TEXT_TITLE_2 : RANDOM_TEXT_TITLE));
        if (const uint32_t confirm = FrameGetChild(m_frameId, RANDOM_APPEARANCE_CHILD_CONFIRM))
            CtlBtnSetText(confirm, TextEncodeStr(kind == APPEARANCE_KIND_RANDOM_2 ? RANDOM_TEXT_CONFIRM_2 : RANDOM_TEXT_CONFIRM));
        if (CaPaperDoll* doll = DollInstance(); doll && m_character)
            doll->SetCharacter(m_character, true, false);
        // Comes last, because the count depends on the item bound above and also decides which
        // buttons are usable.
        Update();
    }
    uint32_t Count() const { return CountOfKit(); }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = RANDOM_SIZE; }
    // The doll over the whole page but a bottom row: the status, then
    // Confirm and Store at the right.
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width, h = record->height;
        const uint32_t status = FrameGetChild(m_frameId, RANDOM_APPEARANCE_CHILD_STATUS);
        // The status is measured within the page's full size, so its row takes the height its
        // current text needs.
        const Coord2f s = FrameMeasureOrZero(status, Coord2f{w, h});
        float x = w, row = 0;
        for (uint32_t code : {RANDOM_APPEARANCE_CHILD_STORE, RANDOM_APPEARANCE_CHILD_CONFIRM}) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            const Coord2f size = FrameGetNativeSizeOrZero(child);
            x -= size.x;
            FrameSetPosSize(child, Coord2f{x, 0}, size);
            x -= GAP;
            // The button row is as tall as the taller of the two. With buttons 30 high and a
            // status 20 high, the status stands at y 38 and the doll starts at 30 + 8 + 20 + 8 =
            // 66.
            row = size.y > row ? size.y : row;
        }
        FrameSetPosSize(status, Coord2f{0, row + GAP}, s);
        const float top = row + GAP + s.y + GAP;
        FrameSetPosSize(Doll(), Coord2f{0, top}, Coord2f{w, h - top});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE) {
            // Several rolls reported between two updates lead to one refresh, which reads the
            // latest look from the core stats.
            if (m_changed && m_character) {
                if (CaPaperDoll* doll = DollInstance())
                    if (const CharClient::CCoreStats* stats = m_character->GetCoreStats()) {
                        doll->SetAppearanceData(stats->GetAppearanceData());
                        if (s_rolledLookListener) {
                            uint8_t shown[CHAR_APPEARANCES];
                            // The listener gets the look as the doll reports it after taking the
                            // new data, not the bytes of the core stats.
                            doll->GetAppearanceData(shown);
                            s_rolledLookListener(shown);
                        }
                    }
                Update();
                // Cleared even when the doll or the core stats were missing, so the refresh is not
                // tried again until the next report.
                m_changed = false;
            }
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->childCode == RANDOM_APPEARANCE_CHILD_BOX && record->notifyId == CTL_MESSAGE_BOX_NOTIFY_OK) {
            record->handled = 1;
            // Item and character are tested again, as either can go while the question is open.
            // Unlike the change dialog, this one stays open after sending, so that the doll can
            // show the roll.
            if (m_item && m_character)
                UseRandom(m_character, m_item);
            Update();
            return;
        }
        if (record->notifyId != NOTIFY_CLICKED)
            return;
        if (record->childCode == RANDOM_APPEARANCE_CHILD_CONFIRM) {
            record->handled = 1;
            if (!m_item) {
                FrameEnable(FrameGetChild(m_frameId, RANDOM_APPEARANCE_CHILD_CONFIRM), false);
            } else if (!FrameGetChild(m_frameId, RANDOM_APPEARANCE_CHILD_BOX)) {
                const TArray<char16_t> question = Question(RANDOM_TEXT_QUESTION, m_item);
                CtlMessageBoxCreate3(m_frameId, BOX_STYLES, RANDOM_APPEARANCE_CHILD_BOX, question.Data(),
                                     UiText(APPEARANCE_TEXT_OK).Data(), UiText(APPEARANCE_TEXT_CANCEL).Data());
            }
        } else if (record->childCode == RANDOM_APPEARANCE_CHILD_STORE) {
            record->handled = 1;
            if (Ui::CDialogManager* dialogs = Ui::DialogManagerGet())
                (void)dialogs->QueueRequest(Ui::DIALOG_REQUEST_COMMERCE, false);
        }
    }

private:
    // Brings status, Store and Confirm in line with the number of items left. A count of 3 gives
    // the status the literal "task", hides Store and enables Confirm; a count of 0 gives
    // "warning", shows Store and disables Confirm.
    void Update() {
        const uint32_t count = CountOfKit();
        TArray<char16_t> status;
        TextSetBufferStrWithParams(
            &status, RANDOM_TEXT_STATUS,
            {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{count ? u"task" : u"warning"}),
             TextParam::Number(1, count)});
        CtlTextSetCodedText(FrameGetChild(m_frameId, RANDOM_APPEARANCE_CHILD_STATUS), status.Data());
        FrameShow(FrameGetChild(m_frameId, RANDOM_APPEARANCE_CHILD_STORE), count == 0);
        FrameEnable(FrameGetChild(m_frameId, RANDOM_APPEARANCE_CHILD_CONFIRM), count != 0);
        // A new status text can have another size, and the doll's position depends on it, so the
        // page must be arranged again.
        FrameInvalidateArrange(m_frameId);
    }
    void Rebind(ItemClient::CItem* item) override { Bind(item); }
    void Changed() override { Update(); }
    void OnItemAdded(CharClient::CCharacter* character, CharClient::CInvItem* item, uint32_t, uint32_t,
                     uint32_t) override {
        ASSERTMSG(character == m_character, "character == m_character");
        if (character != m_character)
            return;
        auto* added = static_cast<ItemClient::CItem*>(item);
        // A matching item is bound only when none is. The update below runs in either case,
        // because an arrival can raise the count while the bound item stays the same.
        if (!m_item && m_def && DefOf(added) == m_def)
            Bind(added);
        Update();
    }
    // CharClient::ICoreStatsNotify: the server's roll arrived.
    void OnAppearanceChanged(CharClient::CCharacter* character, const uint8_t*) override {
        ASSERTMSG(character == m_character, "character == m_character");
        // Only notes the change; the next update message moves the look to the doll and recounts
        // the items.
        m_changed = true;
    }

    uint32_t m_kind = APPEARANCE_KIND_RANDOM;
    bool m_changed = false;
};

// Handles the open operation, op 1, for both pages: a carries the item pointer as a 64-bit value
// and b the kind. It returns 1 when the page was opened and 0 for other operations or frames. T
// must be the class that proc runs, since the instance is cast on the strength of that proc alone.
template <class T>
uint64_t PageOpen(uint32_t pageFrame, FrameProc proc, uint32_t op, uint64_t a, uint64_t b) {
    if (op != 1 || !pageFrame || !FrameHasClass(pageFrame, proc))
        return 0;
    static_cast<T*>(FrameGetInstance(pageFrame))
        ->Open(reinterpret_cast<ItemClient::CItem*>(static_cast<uintptr_t>(a)), static_cast<uint32_t>(b));
    return 1;
}

}  // namespace AppearanceDialogsFile

using namespace AppearanceDialogsFile;

// Replaces both senders at once by copying the struct; a null member sends that kind of request
// through the core stats.
void AppearanceDialogSetSenders(const AppearanceDialogSenders& senders) { s_appearanceSenders = senders; }
// Holds a single listener: a new one replaces the last, and null turns the report off.
void AppearanceDialogSetRolledLookListener(AppearanceDialogLookFn listener) { s_rolledLookListener = listener; }

void ChangeAppearanceDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CChangeAppearanceDialog>::Proc(hdr, in, out);
}
void RandomAppearanceDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CRandomAppearanceDialog>::Proc(hdr, in, out);
}
// Pairs the dialog class with its own proc, which PageOpen relies on for its cast.
uint64_t ChangeAppearanceDialogPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b) {
    return PageOpen<CChangeAppearanceDialog>(pageFrame, ChangeAppearanceDialogProc, op, a, b);
}
uint64_t RandomAppearanceDialogPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b) {
    return PageOpen<CRandomAppearanceDialog>(pageFrame, RandomAppearanceDialogProc, op, a, b);
}
