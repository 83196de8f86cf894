#pragma once
// The column of pick-up notices of the gameplay HUD: every item that lands
// in the controlled character's bags and every currency gain of the
// controlled player (coins or another currency) becomes an entry that
// stays five seconds and fades; at most ten at once, an eleventh pushing
// out the oldest. An item of the active quest's list is not announced; a
// loss or an unchanged amount never is. A click on a coin or currency entry
// opens the wallet, on an item entry the inventory.
//
// The gameplay scene makes it as its child 2. It follows the controlled
// character and player as they change.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Ui/Widgets/Common/FrameQueue/FrameQueue.h"

namespace Ui {

enum : uint32_t {
    QL_ANNOUNCE_CHILD_QUEUE = 0,
    QL_ANNOUNCE_MAX_ITEMS = 10,
    QL_ANNOUNCE_BACKDROP_ART = 16974609,
    QL_ANNOUNCE_COIN_ART_SMALL = 16976421,
    QL_ANNOUNCE_COIN_ART_MEDIUM = 16976423,
    QL_ANNOUNCE_COIN_ART_LARGE = 16976422,
    QL_ANNOUNCE_TEXT_CURRENCY_COUNT = 278897,
    QL_ANNOUNCE_COIN_CONFIG = 101,
    QL_ANNOUNCE_MODE_CURRENCY_CONFIG = 110,
};
constexpr float QL_ANNOUNCE_DISPLAY_SECONDS = 5.0f, QL_ANNOUNCE_MOVE_SECONDS = 0.25f, QL_ANNOUNCE_FADE_SECONDS = 0.25f;
constexpr float QL_ANNOUNCE_ENTRY_SIZE = 48;

// The coin icon of a gained amount.
uint32_t QlAnnounceCoinArt(uint32_t amount);

// What the announcement shows of a currency other than coins (null or
// false: its count alone, white, without icon).
struct QlCurrencyLook {
    const char16_t* name = nullptr;  // coded text
    uint32_t color = 0xFFFFFFFF;
    uint32_t icon = 0;  // art file id, 0 for none
};
void QlInventoryAnnouncementSetCurrencyLook(bool (*look)(uint32_t currencyId, QlCurrencyLook* out));
// Whether the active quest of the player lists the item definition (null:
// no quest lists any).
void QlInventoryAnnouncementSetQuestItemTest(bool (*listed)(CharClient::CCharacter* character, uint32_t itemDefId));
// Where the entries' clicks go (null: the dialog manager's inventory
// window; wallet: opened on its wallet page).
void QlInventoryAnnouncementSetOpen(void (*open)(bool wallet));

void QlInventoryAnnouncementProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlAnnounceItemEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlAnnounceCoinEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlAnnounceCurrencyEntryProc(const FrameMsgHeader* hdr, void* in, void* out);

// What an entry shows, for tools and tests.
struct QlAnnounceEntryFacts {
    FrameProc kind = nullptr;  // one of the three entry procs
    uint32_t itemDefId = 0, currencyId = 0, count = 0;
    uint32_t icon = 0;  // the coin or currency icon
};
bool QlAnnounceEntryRead(uint32_t entryFrame, QlAnnounceEntryFacts* out);

class CQlInventoryAnnouncement final : public CtlInstanceBase,
                                       private CharClient::IInventoryNotify,
                                       private CharClient::ICurrencyMgrNotify,
                                       private CharClient::IContextNotify,
                                       private IFrameQueueNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlInventoryAnnouncementProc;

    CQlInventoryAnnouncement();
    ~CQlInventoryAnnouncement() override;

    FrameQueue* Queue() const;
    uint32_t GetNextCode() const { return m_next; }
    CharClient::CInventory* GetInventory() const { return m_inventory; }
    CharClient::CCurrencyMgr* GetCurrencyMgr() const { return m_currencyMgr; }
    // Announces an item of the character with its count (the quest filter
    // applies) and a currency's change from its previous amount.
    void AnnounceItem(CharClient::CCharacter* character, CharClient::CInvItem* item, uint32_t count);
    void AnnounceCurrency(CharClient::CCurrencyMgr* manager, uint32_t currencyId, uint32_t previous);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    // IInventoryNotify
    void OnItemAdded(CharClient::CCharacter* character, CharClient::CInvItem* item, uint32_t locationType,
                     uint32_t slot, uint32_t quiet) override;
    void OnItemReceived(CharClient::CCharacter* character, CharClient::CInvItem* item, uint32_t count) override;
    void OnInventoryDestroyed(CharClient::CCharacter* character) override;
    // ICurrencyMgrNotify
    void OnCurrencyChanged(CharClient::CCurrencyMgr* manager, uint32_t currencyId, uint32_t previous) override;
    void OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr* manager) override;
    // IContextNotify
    void OnControlledCharacterChanged(CharClient::CCharacter*) override { Follow(); }
    void OnControlledPlayerChanged(CharClient::CPlayer*) override { Follow(); }

    // Listens to the controlled character's inventory and the controlled
    // player's wallet.
    void Follow();
    void Release();
    uint32_t Add(FrameProc proc);

    CharClient::CInventory* m_inventory = nullptr;
    CharClient::CCurrencyMgr* m_currencyMgr = nullptr;
    uint32_t m_next = 0;
    bool m_contextRegistered = false;
};

}  // namespace Ui
