#pragma once
// The game functions a page of the game's own browser views may call: the
// account's stats, item records by id, the store's addresses, tooltips and
// the character preview through the view's owner, and portal requests on
// the player's session. One bindings object belongs to one browser view;
// its owner makes it right after the view, hands it a host that carries
// out what needs the owner's frames, calls Update from its own update and
// destroys it before the view.
//
// The stats object is divided into groups (one bit each): GetStats answers
// every group, and a change of the game's state sends the page event
// "stats" with only the groups that changed.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/WebBrowser/VaraWebUtil.h"

class IWebBrowser;
class IWebPromise;
class TwWebArray;
class TwWebObject;

namespace VaraWeb {

class CPortalMsg;
class CItemQuery;
class CBoundCall;

// Stats groups.
enum : uint32_t {
    STATS_GEMS = 0x1,
    STATS_COINS = 0x2,
    STATS_KARMA = 0x4,
    STATS_INVENTORY = 0x8,
    STATS_EQUIPMENT = 0x10,
    STATS_EARNED_LEVEL = 0x20,
    STATS_EFFECTIVE_LEVEL = 0x40,
    STATS_EXPERIENCE = 0x80,
    STATS_PROFESSION = 0x100,
    STATS_FEATURES = 0x400,
    STATS_SESSION_ID = 0x800,
    STATS_PICKUP_COINS = 0x1000,
    STATS_PICKUP_ITEMS = 0x2000,
    STATS_MARKET_FEE = 0x4000,
    STATS_UNLOCKS = 0x8000,
    STATS_LANGUAGE = 0x10000,
    STATS_VIP = 0x20000,
    STATS_ALL = 0x7fffffff,
};
constexpr uint32_t STATS_FEATURE_IDS = 55;
constexpr uint32_t STATS_EQUIPMENT_SLOTS = 60;
// The configuration entries of the currencies the stats show.
constexpr uint32_t STATS_CURRENCY_COINS = 101;
constexpr uint32_t STATS_CURRENCY_GEMS = 109;
constexpr uint32_t STATS_CURRENCY_KARMA = 113;
// A page asks for at most this many items at once.
constexpr unsigned ITEM_QUERY_MAX_ITEMS = 500;
// Offers of one sale at most count this many items each.
constexpr uint32_t SELL_OFFER_MAX_COUNT = 65535;
// ChatPost shows a page's plain text in the feedback channel as the
// literal of this line text.
constexpr uint32_t PAGE_CHAT_POST_TEXT = 49787;
// The account feature that opens the store's third tab and lets a page take
// everything waiting in the pickup box.
constexpr uint32_t PAGE_ACCOUNT_FEATURE_STORE_TAB = 13;

// What the owner of the browser view carries out. Every operation gets the
// view first.
class IBrowserHost {
public:
    virtual void ShowItemContextMenu(IWebBrowser*, int32_t itemId, float x, float y) = 0;
    virtual void HideItemContextMenu(IWebBrowser*) = 0;
    virtual void ShowItemTooltip(IWebBrowser*, int32_t itemId, const char16_t* a, const char16_t* b) = 0;
    virtual void HideItemTooltip(IWebBrowser*) = 0;
    virtual void ShowTextTooltip(IWebBrowser*, const char16_t* text) = 0;
    virtual void HideTextTooltip(IWebBrowser*) = 0;
    virtual void ShowNetErrorBasic(IWebBrowser*, uint16_t error, uint16_t product, uint16_t module, uint16_t line) = 0;
    virtual void HideCharacterPreview(IWebBrowser*) = 0;
    virtual void ShowCharacterPreview(IWebBrowser*, float left, float top, float right, float bottom) = 0;
    virtual void SetPreviewItem(IWebBrowser*, uint32_t itemId) = 0;
    virtual void ClearPreviewItems(IWebBrowser*) = 0;
    virtual void SetPreviewOutfit(IWebBrowser*, unsigned outfit) = 0;
    virtual void ClearPreviewOutfit(IWebBrowser*) = 0;
    virtual void ChangeTab(IWebBrowser*, unsigned tab) = 0;
    virtual void SetLoading(IWebBrowser*, bool loading) = 0;
    virtual void SetTextKey(IWebBrowser*, uint32_t textId, uint64_t key) = 0;

protected:
    ~IBrowserHost() = default;
};

// How the bindings reach the page and the game; the defaults are the
// view's binder and the game's own state, tests put their own.
struct BrowserBindingsSources {
    // The controlled player's wallet and the controlled character's
    // inventory (null: none).
    CharClient::CCurrencyMgr* (*currencyMgr)() = nullptr;
    CharClient::CInventory* (*inventory)() = nullptr;
    // Opens an address in the user's own browser.
    bool (*openUrl)(const char* url) = nullptr;
};

class CBrowserBindings final : public CharClient::ICurrencyMgrNotify,
                               public CharClient::IInventoryNotify,
                               public MailClient::IContextNotify,
                               public IWebSessionNotifyVara {
public:
    CBrowserBindings(IWebBrowser* browser, const BrowserBindingsSources& sources = {});
    ~CBrowserBindings();
    CBrowserBindings(const CBrowserBindings&) = delete;
    CBrowserBindings& operator=(const CBrowserBindings&) = delete;

    // Frees resolved item queries, settles complete portal requests, and
    // follows the controlled player and character (attached while they exist).
    void Update();
    void OnLanguageChanged() { SendStats(STATS_LANGUAGE); }
    void SetHost(IBrowserHost* host) { m_host = host; }
    void OnSessionId(const uint8_t* id);
    // What "HasBrowserCrashed" answers: the owner's view crashed and was
    // reloaded lately.
    void SetCrashed(bool crashed) { m_crashed = crashed; }
    // The view navigates to a new address.
    void OnPageRequest();

    void BuildStats(TwWebObject* out, uint32_t mask);
    void SendStats(uint32_t mask);
    // Raises "error" with the message.
    void ReportError(const char16_t* message);
    // The store's service addresses as the store pages want them.
    static void BillingUrl(unsigned which, TString<char>* out);
    bool IsAttached() const { return m_currencyMgr || m_inventory; }
    unsigned PendingPortalRequests() const { return m_portal.Count(); }
    unsigned PendingItemQueries() const { return m_queries.Count(); }
    unsigned PendingSales() const { return m_sales.Count(); }

    // MailClient::IContextNotify: a sale's answer settles its promise;
    // response 0 resolves {sequenceId, transactionId}, any other rejects
    // with the response's name. An answer without a pending sale is ignored.
    void OnMailResponse(uint32_t transactionId, uint32_t response, uint32_t sequenceId) override;
    void OnPickupChanged() override {
        SendStats(STATS_PICKUP_COINS);
        SendStats(STATS_PICKUP_ITEMS);
    }
    void OnMailReset() override;

    // IWebSessionNotifyVara
    void OnWebSessionId(const uint8_t* id) override { OnSessionId(id); }

private:
    // ICurrencyMgrNotify
    void OnCurrencyChanged(CharClient::CCurrencyMgr*, uint32_t currencyId, uint32_t previousAmount) override;
    void OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr*) override;
    // IInventoryNotify: the items of the bags change, or the equipment and bags do.
    void OnItemAdded(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t, uint32_t) override;
    void OnItemRemoved(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t) override;
    void OnItemsSwapped(CharClient::CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t) override;
    void OnItemStateChanged(CharClient::CCharacter*, uint32_t) override { SendStats(STATS_INVENTORY); }
    void OnItemDataChanged(CharClient::CCharacter*, uint32_t, uint32_t, uint32_t) override {
        SendStats(STATS_INVENTORY);
    }
    void OnItemEquipped(CharClient::CCharacter*, uint32_t) override { SendStats(STATS_EQUIPMENT); }
    void OnBagChanged(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t) override { SendStats(STATS_EQUIPMENT); }
    void OnBagSlotCountChanged(CharClient::CCharacter*, uint32_t, uint32_t) override { SendStats(STATS_EQUIPMENT); }
    // The inventory goes: it is forgotten (the page sees it empty).
    void OnInventoryDestroyed(CharClient::CCharacter*) override;
    void OnInventoryAcknowledged(CharClient::CCharacter*) override {
        SendStats(STATS_EQUIPMENT);
        SendStats(STATS_INVENTORY);
    }

    void Attach(CharClient::CCurrencyMgr* currency, CharClient::CInventory* inventory);
    void Detach();
    void Bind();
    void BuildFeatures(TwWebObject* out);

    // Page functions.
    static void DoGetBillingUrls(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoGetBuildInfo(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoQueryItemInfo(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoGetTimeFromRequest(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoHasBrowserCrashed(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoIsRudiruvUzezActive(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoAccountGetContacts(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoAccountGetGuilds(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoCharacterGetParty(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoGetStats(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoStsRequest(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoSellItem(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoSellItemWithOffers(void* user, TwWebArray* args, IWebPromise* promise);
    // Keeps the promise under the sale's transaction, or reports the failure.
    void Sell(int32_t itemId, const MailClient::SellOffer* offers, unsigned count, bool single, IWebPromise* promise);
    static void DoBuyFeature(void* user, TwWebArray* args);
    static void DoShowItemContextMenu(void* user, TwWebArray* args);
    static void DoHideItemContextMenu(void* user, TwWebArray* args);
    static void DoShowItemTooltip(void* user, TwWebArray* args);
    static void DoHideItemTooltip(void* user, TwWebArray* args);
    static void DoShowTextTooltip(void* user, TwWebArray* args);
    static void DoHideTextTooltip(void* user, TwWebArray* args);
    static void DoShowInDefaultBrowser(void* user, TwWebArray* args);
    static void DoShowNetErrorBasic(void* user, TwWebArray* args);
    static void DoCharacterShow(void* user, TwWebArray* args);
    static void DoCharacterHide(void* user, TwWebArray* args);
    static void DoCharacterSetPreviewItem(void* user, TwWebArray* args);
    static void DoCharacterClearPreviewItems(void* user, TwWebArray* args);
    static void DoCharacterSetPreviewOutfit(void* user, TwWebArray* args);
    static void DoCharacterClearPreviewOutfit(void* user, TwWebArray* args);
    static void DoChangeTab(void* user, TwWebArray* args);
    static void DoSetLoading(void* user, TwWebArray* args);
    static void DoChatPost(void* user, TwWebArray* args);
    static void DoChatSend(void* user, TwWebArray* args);
    static void DoSetTextEncryptionKey(void* user, TwWebArray* args);
    static void DoPickupAllItems(void* user, TwWebArray* args);
    static void DoChatItemSend(void* user, TwWebArray* args);
    static void DoChatItemInsert(void* user, TwWebArray* args);
    // The attached player's account has the store's third tab.
    bool IsStoreTabActive() const;
    void InvalidParameters(const char* function);

    IWebBrowser* m_browser;
    IBrowserHost* m_host = nullptr;
    BrowserBindingsSources m_sources;
    CharClient::CCurrencyMgr* m_currencyMgr = nullptr;
    CharClient::CInventory* m_inventory = nullptr;
    CWebSession* m_session = nullptr;
    TArray<CPortalMsg*> m_portal;
    TArray<CItemQuery*> m_queries;
    // The page functions on the browser's binder, which may outlive the
    // bindings (one reference each).
    TArray<CBoundCall*> m_calls;
    struct Sale {
        uint32_t transactionId;
        IWebPromise* promise;
    };
    TArray<Sale> m_sales;
    MailClient::CContext* m_mail = nullptr;
    // The highest count of each feature seen (index: feature id).
    uint32_t m_features[STATS_FEATURE_IDS + 1] = {};
    uint32_t m_requestMs = 0;
    bool m_crashed = false;
    uint8_t m_sessionId[WEB_SESSION_ID_BYTES] = {};
};

}  // namespace VaraWeb
