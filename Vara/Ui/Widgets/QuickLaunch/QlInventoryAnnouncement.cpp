// The pick-up notices of the gameplay HUD.

#include "Vara/Ui/Widgets/QuickLaunch/QlInventoryAnnouncement.h"

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {

namespace {

// Goes with both RegisterNotify and UnregisterNotify of the inventory, so a registration and its
// removal carry the same tag. The wallet's calls take no tag.
constexpr const char16_t* ANNOUNCE_MODULE = u"Vara/Ui/Widgets/QuickLaunch/QlInventoryAnnouncement";
constexpr uint32_t ANNOUNCE_DIALOG_INVENTORY = 42;
constexpr Coord2f ANNOUNCE_BACKDROP_DIMS{32, 32}, ANNOUNCE_ICON_DIMS{64, 64};
// The coin space equals the entry's icon square, so a coin amount ends right where its icon
// begins; the currency space is 4 wider and leaves a gap. In a row ending at x = 200 the icon
// starts at 152, a coin amount ends at 152 and a currency text at 148.
constexpr float ANNOUNCE_TEXT_GAP = 4, ANNOUNCE_COIN_SPACE = 48, ANNOUNCE_CURRENCY_SPACE = 52;

// These three hooks are shared by all announcements and entries. They are null until set, so each
// use tests its pointer first.
bool (*s_currencyLook)(uint32_t, QlCurrencyLook*) = nullptr;
bool (*s_questItem)(CharClient::CCharacter*, uint32_t) = nullptr;
void (*s_open)(bool) = nullptr;

// What the queue hands a new entry.
struct AnnounceEntryParam {
    // Null for currency entries, and for an inventory item that is not an ItemClient::CItem.
    const void* itemDef;
    // An item entry carries currencyId 0 and a currency entry itemDefId 0; count is the amount
    // gained, not the new total.
    uint32_t itemDefId, currencyId, count;
};

// A set hook replaces the dialog altogether. Without a hook and without a dialog manager the click
// does nothing. The dialog gets 1 in its first argument for the wallet and 0 for the inventory.
void AnnounceOpenInventory(bool wallet) {
    if (s_open) {
        s_open(wallet);
        return;
    }
    if (CDialogManager* dialogs = DialogManagerGet())
        dialogs->Open(ANNOUNCE_DIALOG_INVENTORY, ScnDialogArgs{.a = wallet ? 1u : 0u});
}

// A count as a literal line, for a currency without a look.
TArray<char16_t> AnnounceCountLiteral(uint32_t count) {
    // Enough for the largest count, 4294967295, which takes ten digits and a terminator.
    char16_t digits[16];
    StrPrintf(digits, 16, u"%u", count);
    TArray<char16_t> coded;
    TextSetBufferStrWithParams(&coded, UI_TEXT_LITERAL_LINE,
                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{digits})});
    return coded;
}

void AnnounceDrawBackdrop(uint32_t frameId, const Rect2f& rect) {
    AgentStatus::AsDrawArtWhole(frameId, 0, rect, 0xFFFFFFFF, QL_ANNOUNCE_BACKDROP_ART, ANNOUNCE_BACKDROP_DIMS);
}

// The entries share what they show; each kind fills its part.
class CQlAnnounceEntry : public CtlInstanceBase {
public:
    // Kept in the common base so that QlAnnounceEntryRead can read it through one cast, whichever
    // of the three kinds the entry is.
    QlAnnounceEntryFacts m_facts;

    // No kind of entry overrides this, so it runs for all of them and matches the
    // CtlArtBeginContent calls their content handlers make with the same frame id.
    void OnDestroy() override { CtlArtForget(m_frameId); }
};

// The image child (code 0) fills the square and the name (code 1) is placed outside it. Clicks
// come back from the image through IItemDefImageNotify, not as a mouse message to this frame as in
// the amount entries.
class CQlAnnounceItemEntry final : public CQlAnnounceEntry, private IItemDefImageNotify {
public:
    // Both children are made before the parameter is tested, so an entry created without one still
    // has the frames OnArrange looks for. The values are copied out of the parameter because it is
    // a local variable of the announcing method.
    void OnCreate(void* createParam) override {
        const auto* param = static_cast<const AnnounceEntryParam*>(createParam);
        m_facts.kind = QlAnnounceItemEntryProc;
        const uint32_t text = FrameCreate(m_frameId, 16, 1, CtlTextProc, nullptr);
        CtlTextSetFont(text, 6);
        CtlTextSetDrawFlags(text, 16);
        // The cast picks the notify base of this object, whose address can differ from that of the
        // entry itself. The base is private, so the conversion works only inside the class.
        ItemDefImage* image =
            CtlInstanceCreateChild<ItemDefImage>(m_frameId, 264, 0, static_cast<IItemDefImageNotify*>(this));
        if (!param)
            return;
        m_facts.itemDefId = param->itemDefId;
        m_facts.count = param->count;
        // Without a definition record there is no name to build and the text stays unset, while
        // the facts above still hold the id and count.
        if (param->itemDef)
            CtlTextSetCodedText(text, ItemIntDefName(param->itemDef, nullptr, param->count, 0).words);
        // The image gets the record even when it is null; only the name above is skipped.
        if (image) {
            image->SetDef(param->itemDef, nullptr);
            image->SetCount(param->count);
        }
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{QL_ANNOUNCE_ENTRY_SIZE, QL_ANNOUNCE_ENTRY_SIZE};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f& r = record->content;
        if (const uint32_t image = FrameGetChild(m_frameId, 0))
            FrameSetPosSize(image, Coord2f{r.x0, r.y0}, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
        // The name stands outside the entry, at its left.
        if (const uint32_t text = FrameGetChild(m_frameId, 1)) {
            // Offers 1024 in width instead of the entry's own 48, because the name is not confined
            // to the square.
            const Coord2f size = FrameMeasureOrZero(text, Coord2f{1024, r.y1 - r.y0});
            // The name ends 4 before the square and is centred in its height. With a square from 0
            // to 48 and a name of 100 by 16, it goes to x = 0 - 100 - 4 = -104 and y = (48 - 16) /
            // 2 = 16.
            FrameSetPosSize(text, Coord2f{r.x0 - size.x - ANNOUNCE_TEXT_GAP, r.y0 + (r.y1 - r.y0 - size.y) / 2}, size);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // Draws the backdrop alone; the item's picture comes from the image child.
        if (msgId == FRAME_MSG_CONTENT) {
            CtlArtBeginContent(m_frameId);
            AnnounceDrawBackdrop(m_frameId, static_cast<const FrameContentRecord*>(in)->rect);
        }
    }

private:
    void OnItemDefImageClicked(uint32_t) override { AnnounceOpenInventory(false); }
};

// The coin and currency entries: a row with the amount at the right
// before the icon's square.
class CQlAnnounceAmountEntry : public CQlAnnounceEntry {
public:
    // Handles drawing and clicks for both amount kinds. Each derived OnCreate turns on mouse input
    // for its frame, and a press anywhere the frame receives it opens the wallet, not just one on
    // the icon.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_CONTENT) {
            const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
            CtlArtBeginContent(m_frameId);
            AnnounceDrawBackdrop(m_frameId, r);
            // Zero stands for no icon, as for a currency without a look or an entry created
            // without a parameter. The space at the right is kept all the same, since Row and
            // PlaceRow do not look at the icon.
            if (m_facts.icon)
                AgentStatus::AsDrawArtWhole(m_frameId, 2, Rect2f{r.x1 - QL_ANNOUNCE_ENTRY_SIZE, r.y0, r.x1, r.y1},
                                            0xFFFFFFFF, m_facts.icon, ANNOUNCE_ICON_DIMS);
        } else if (msgId == FRAME_MSG_MOUSE_DOWN) {
            AnnounceOpenInventory(true);
        }
    }

protected:
    // The amount's child (code 0) right-aligned before the space.
    void Row(FrameMeasureRecord* record, float space) const {
        // The extra 8 becomes the free strip at the left. A coin amount 30 wide gives 30 + 48 + 8
        // = 86, and PlaceRow then puts it at 86 - 48 - 30 = 8.
        const Coord2f child = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{record->maxWidth, QL_ANNOUNCE_ENTRY_SIZE});
        *record->nativeSize = Coord2f{child.x + space + 8, QL_ANNOUNCE_ENTRY_SIZE};
    }
    // Must be given the same space as Row, or the amount would run into the icon or off the left
    // edge of the measured width.
    void PlaceRow(const Rect2f& r, float space) const {
        if (const uint32_t child = FrameGetChild(m_frameId, 0)) {
            const Coord2f size = FrameMeasureOrZero(child, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
            FrameSetPosSize(child, Coord2f{r.x1 - space - size.x, r.y0 + (r.y1 - r.y0 - size.y) / 2}, size);
        }
    }
};

class CQlAnnounceCoinEntry final : public CQlAnnounceAmountEntry {
public:
    void OnCreate(void* createParam) override {
        const auto* param = static_cast<const AnnounceEntryParam*>(createParam);
        m_facts.kind = QlAnnounceCoinEntryProc;
        FrameSetMouseInput(m_frameId, 0x101);
        const uint32_t meter = FrameCreate(m_frameId, 560, 0, MoneyMeterProc, nullptr);
        if (!param)
            return;
        m_facts.currencyId = param->currencyId;
        m_facts.count = param->count;
        // Chosen by the amount gained, not by what the wallet holds now.
        m_facts.icon = QlAnnounceCoinArt(param->count);
        // The amount itself travels in the pointer argument, widened through uintptr_t. It is not
        // an address, so the receiver must not dereference it.
        FrameSendMsg(meter, MONEY_METER_MSG_SET_AMOUNT, reinterpret_cast<void*>(static_cast<uintptr_t>(param->count)),
                     nullptr);
    }
    void OnMeasure(FrameMeasureRecord* record) override { Row(record, ANNOUNCE_COIN_SPACE); }
    void OnArrange(FrameArrangeRecord* record) override { PlaceRow(record->content, ANNOUNCE_COIN_SPACE); }
};

class CQlAnnounceCurrencyEntry final : public CQlAnnounceAmountEntry {
public:
    void OnCreate(void* createParam) override {
        const auto* param = static_cast<const AnnounceEntryParam*>(createParam);
        m_facts.kind = QlAnnounceCurrencyEntryProc;
        FrameSetMouseInput(m_frameId, 1);
        const uint32_t text = FrameCreate(m_frameId, 16, 0, CtlTextProc, nullptr);
        CtlTextSetFont(text, 6);
        CtlTextSetDrawFlags(text, 16);
        if (!param)
            return;
        m_facts.currencyId = param->currencyId;
        m_facts.count = param->count;
        // Starts with the defaults of the struct, so with no hook set the count is drawn in
        // 0xFFFFFFFF.
        QlCurrencyLook look;
        // A look counts as known only if the hook is set, reports success and gives a name. If any
        // of these fails, the entry has no icon and shows its count as a literal.
        const bool known = s_currencyLook && s_currencyLook(param->currencyId, &look) && look.name;
        m_facts.icon = known ? look.icon : 0;
        CtlTextSetColor(text, look.color);
        // One of it: its name; more: the count before the name.
        if (known && param->count == 1)
            CtlTextSetCodedText(text, look.name);
        else if (known)
            CtlTextSetCodedText(text, TextEncodeStrWithParams(QL_ANNOUNCE_TEXT_CURRENCY_COUNT,
                                                              {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, param->count),
                                                               TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{look.name})})
                                          .words);
        else
            CtlTextSetCodedText(text, AnnounceCountLiteral(param->count).Data());
    }
    void OnMeasure(FrameMeasureRecord* record) override { Row(record, ANNOUNCE_CURRENCY_SPACE); }
    void OnArrange(FrameArrangeRecord* record) override { PlaceRow(record->content, ANNOUNCE_CURRENCY_SPACE); }
};

}  // namespace

// The limits belong to the larger art: 99 is small, 100 and 9999 are medium, 10000 is large.
uint32_t QlAnnounceCoinArt(uint32_t amount) {
    if (amount < 100)
        return QL_ANNOUNCE_COIN_ART_SMALL;
    return amount < 10000 ? QL_ANNOUNCE_COIN_ART_MEDIUM : QL_ANNOUNCE_COIN_ART_LARGE;
}

// The look is asked for once, when a currency entry is created, so a new hook does not change
// entries already on screen.
void QlInventoryAnnouncementSetCurrencyLook(bool (*look)(uint32_t, QlCurrencyLook*)) { s_currencyLook = look; }
// Asked for each item at the moment it would be announced.
void QlInventoryAnnouncementSetQuestItemTest(bool (*listed)(CharClient::CCharacter*, uint32_t)) { s_questItem = listed; }
// Read at the time of the click, so a change also applies to entries already shown.
void QlInventoryAnnouncementSetOpen(void (*open)(bool)) { s_open = open; }

bool QlAnnounceEntryRead(uint32_t entryFrame, QlAnnounceEntryFacts* out) {
    // The class test must come before the cast below, which is unchecked: an instance of another
    // frame class would be read as an entry. On every false return *out is left as it was.
    if (!entryFrame || !(FrameHasClass(entryFrame, QlAnnounceItemEntryProc) ||
                         FrameHasClass(entryFrame, QlAnnounceCoinEntryProc) ||
                         FrameHasClass(entryFrame, QlAnnounceCurrencyEntryProc)))
        return false;
    const auto* entry = static_cast<const CQlAnnounceEntry*>(FrameGetInstance(entryFrame));
    if (!entry)
        return false;
    *out = entry->m_facts;
    return true;
}

// ---- the announcement ----

CQlInventoryAnnouncement::CQlInventoryAnnouncement() {
    // Listening starts here, before OnCreate makes the queue. The announce methods therefore test
    // Queue() for null and drop a notice that has nowhere to go.
    if (CharClient::CContext* context = CharClientContext()) {
        context->AddNotify(this);
        // Records that this object really registered, so that OnDestroy does not remove a notify
        // that was never added.
        m_contextRegistered = true;
    }
    // Picks up the character and player already under control; the change notices only tell of
    // later ones.
    Follow();
}

// Safe to run after an earlier OnDestroy: the pointers are null and the flag is cleared by then,
// so the second pass does nothing.
CQlInventoryAnnouncement::~CQlInventoryAnnouncement() { OnDestroy(); }

// The context is fetched anew because it may be gone by now, in which case there is nothing to
// remove from.
void CQlInventoryAnnouncement::OnDestroy() {
    Release();
    if (m_contextRegistered)
        if (CharClient::CContext* context = CharClientContext())
            context->RemoveNotify(this);
    m_contextRegistered = false;
}

void CQlInventoryAnnouncement::Release() {
    if (m_inventory)
        m_inventory->UnregisterNotify(this, ANNOUNCE_MODULE);
    if (m_currencyMgr)
        m_currencyMgr->UnregisterNotify(this);
    // Clearing both pointers keeps a repeated Release from unregistering twice, and lets a later
    // Follow register again.
    m_inventory = nullptr;
    m_currencyMgr = nullptr;
}

// Compares what should be followed with what is followed and moves a registration only where they
// differ. Calling it again without a change does nothing, so no source is registered twice. With
// no context both sources become null and the object lets go of them.
void CQlInventoryAnnouncement::Follow() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
    CharClient::CCurrencyMgr* wallet = player ? &player->GetCurrencyMgr() : nullptr;
    // Inventory and wallet are compared separately: a new character under the same player moves
    // the inventory registration and leaves the wallet's alone.
    if (inventory != m_inventory) {
        if (m_inventory)
            m_inventory->UnregisterNotify(this, ANNOUNCE_MODULE);
        // Stores the new source even when it is null, and registers only when it is not.
        if ((m_inventory = inventory))
            m_inventory->RegisterNotify(this, ANNOUNCE_MODULE);
    }
    if (wallet != m_currencyMgr) {
        if (m_currencyMgr)
            m_currencyMgr->UnregisterNotify(this);
        if ((m_currencyMgr = wallet))
            m_currencyMgr->RegisterNotify(this);
    }
}

void CQlInventoryAnnouncement::OnCreate(void*) {
    FrameQueue* queue =
        CtlInstanceCreateChild<FrameQueue>(m_frameId, 0x30, QL_ANNOUNCE_CHILD_QUEUE, static_cast<IFrameQueueNotify*>(this));
    ASSERTMSG(queue, "ptr");
    // Stands on its own beside the assert, so a failed creation leaves the HUD without notices
    // instead of using a null queue.
    if (!queue)
        return;
    queue->SetLifetime(QL_ANNOUNCE_DISPLAY_SECONDS);
    queue->SetSmoothTime(QL_ANNOUNCE_MOVE_SECONDS);
    queue->SetFadeTime(QL_ANNOUNCE_FADE_SECONDS);
    queue->SetMaxCount(QL_ANNOUNCE_MAX_ITEMS);
    queue->SetVisibleCount(QL_ANNOUNCE_MAX_ITEMS);
}

// Looks the queue up by child code on each call and keeps no pointer, so the result is null before
// OnCreate and whenever the child is missing.
FrameQueue* CQlInventoryAnnouncement::Queue() const {
    const uint32_t queue = FrameGetChild(m_frameId, QL_ANNOUNCE_CHILD_QUEUE);
    return queue ? static_cast<FrameQueue*>(FrameGetInstance(queue)) : nullptr;
}

void CQlInventoryAnnouncement::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, QL_ANNOUNCE_CHILD_QUEUE),
                                             Coord2f{record->maxWidth, record->maxHeight});
}

void CQlInventoryAnnouncement::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t queue = FrameGetChild(m_frameId, QL_ANNOUNCE_CHILD_QUEUE)) {
        // A copy, because FrameSetMargins takes a pointer and the record's own rectangle should
        // not be changed through it.
        Rect2f all = record->content;
        FrameMarginsParams params{0, 0, 0};
        FrameSetMargins(queue, 0x60, &all, &params);
    }
}

// Drops a null item, one without a definition, a zero count and items the quest hook claims, in
// that order. The hook may be called with a null character, which the assert allows.
void CQlInventoryAnnouncement::AnnounceItem(CharClient::CCharacter* character, CharClient::CInvItem* item,
                                            uint32_t count) {
    if (!item || !item->GetDef() || !count)
        return;
    ASSERTMSG(!character || character->IsPlayer(), "character->IsPlayer()");
    // An item the active quest asks for has its own notice.
    if (s_questItem && s_questItem(character, item->GetDef()->id))
        return;
    // Only ItemClient::CItem offers a definition record. Any other kind of item is still
    // announced, with its id and count but no name.
    const auto* world = dynamic_cast<ItemClient::CItem*>(item);
    AnnounceEntryParam param{world ? world->GetDefRecord() : nullptr, item->GetDef()->id, 0, count};
    // Both announce methods draw codes from m_next, so entries in the one queue get different
    // codes until the 32-bit counter wraps. A code is used up only when a queue exists.
    if (FrameQueue* queue = Queue())
        queue->AddFrame(m_next++, QlAnnounceItemEntryProc, &param);
}

// The manager must already hold the new amount when this is called, because the gain is the
// difference between it and previous. Going from 150 to 400 announces 250.
void CQlInventoryAnnouncement::AnnounceCurrency(CharClient::CCurrencyMgr* manager, uint32_t currencyId,
                                                uint32_t previous) {
    if (!manager)
        return;
    // This configured currency is skipped while the current map is in the other mode; elsewhere it
    // is announced like the rest.
    if (CharClient::CCurrencyMgr::IsConfiguredCurrency(QL_ANNOUNCE_MODE_CURRENCY_CONFIG, currencyId) &&
        MissionIsCurrentMapOtherMode())
        return;
    const uint32_t current = manager->GetCurrencyAmount(currencyId);
    // Besides silencing losses, this keeps the unsigned subtraction below from wrapping to a huge
    // gain.
    if (previous >= current)
        return;
    AnnounceEntryParam param{nullptr, 0, currencyId, current - previous};
    const bool coins = CharClient::CCurrencyMgr::IsConfiguredCurrency(QL_ANNOUNCE_COIN_CONFIG, currencyId);
    if (FrameQueue* queue = Queue())
        queue->AddFrame(m_next++, coins ? QlAnnounceCoinEntryProc : QlAnnounceCurrencyEntryProc, &param);
}

void CQlInventoryAnnouncement::OnItemAdded(CharClient::CCharacter* character, CharClient::CInvItem* item,
                                           uint32_t locationType, uint32_t, uint32_t quiet) {
    // A notice is expected only from the inventory that Follow registered with.
    ASSERTMSG(m_inventory && character == m_inventory->GetOwnerCharacter(), "character == m_invReg->GetOwnerCharacter()");
    // A single item placed in the bags by the server's own doing; stacks
    // are told with their count.
    if (quiet || !item || item->GetStackable())
        return;
    // An item that lands in any other kind of location gives no notice.
    if (locationType != CharClient::ConstItem::LOCATION_INVENTORY && locationType != CharClient::ConstItem::LOCATION_INVENTORY_OVERFLOW)
        return;
    AnnounceItem(character, item, 1);
}

// Takes neither a location nor a quiet flag, so the checks of OnItemAdded do not apply here; a
// zero count is dropped in AnnounceItem.
void CQlInventoryAnnouncement::OnItemReceived(CharClient::CCharacter* character, CharClient::CInvItem* item,
                                              uint32_t count) {
    ASSERTMSG(m_inventory && character == m_inventory->GetOwnerCharacter(), "character == m_invReg->GetOwnerCharacter()");
    AnnounceItem(character, item, count);
}

void CQlInventoryAnnouncement::OnInventoryDestroyed(CharClient::CCharacter*) {
    if (m_inventory)
        m_inventory->UnregisterNotify(this, ANNOUNCE_MODULE);
    // Without this, the next Follow or Release would call UnregisterNotify on an inventory that no
    // longer exists.
    m_inventory = nullptr;
}

void CQlInventoryAnnouncement::OnCurrencyChanged(CharClient::CCurrencyMgr* manager, uint32_t currencyId,
                                                 uint32_t previous) {
    ASSERTMSG(m_currencyMgr == manager, "m_currencyMgrReg == currencyMgr");
    AnnounceCurrency(manager, currencyId, previous);
}

void CQlInventoryAnnouncement::OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr* manager) {
    ASSERTMSG(m_currencyMgr == manager, "m_currencyMgrReg == currencyMgr");
    if (m_currencyMgr)
        m_currencyMgr->UnregisterNotify(this);
    // Forgotten for the same reason as the inventory: Follow compares against this pointer and
    // would otherwise unregister from a destroyed manager.
    m_currencyMgr = nullptr;
}

void QlInventoryAnnouncementProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlInventoryAnnouncement>::Proc(hdr, in, out);
}
// The addresses of the three entry procs also serve as the identity of each kind: AddFrame creates
// by them, m_facts.kind stores them and QlAnnounceEntryRead tests for them.
void QlAnnounceItemEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlAnnounceItemEntry>::Proc(hdr, in, out);
}
void QlAnnounceCoinEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlAnnounceCoinEntry>::Proc(hdr, in, out);
}
void QlAnnounceCurrencyEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlAnnounceCurrencyEntry>::Proc(hdr, in, out);
}

}  // namespace Ui
