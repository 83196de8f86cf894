/*
 * Gives a web page its game functions and pushes changes of the game state to it as "stats"
 * events. The constructor binds the functions, joins the session and the mail context and attaches
 * to the player's currency manager and inventory; their notifications then end in SendStats, which
 * sends just the values named by a mask. Calls answered later keep their promise in m_queries,
 * m_portal or m_sales. Update has to run regularly: it frees finished item queries, completes
 * portal requests and follows a change of player or mail context. The destructor cuts off page
 * calls first, then leaves the sources and drops what is pending.
 */
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/Url/Url.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"
#include "Vara/WebBrowser/VaraWebPortalMsg.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItemConst.h"

namespace VaraWeb {

// ---- Page functions ----

// A page function of the bindings. The browser's binder holds it and may
// outlive the bindings (a browser destroyed from inside the web update goes
// only after it): a call that comes once the bindings are gone reaches
// nothing.
class CBoundCall final : public IWebBinding {
public:
    // One of the two functions is null, and Invoke picks the kind of call by testing the promise
    // function.
    CBoundCall(TwWebBinder::PromiseFn promise, TwWebBinder::CallbackFn callback, void* user)
        : m_promise(promise), m_callback(callback), m_user(user) {}
    // A promise function settles the promise itself, now or later. A callback has no result, so
    // its promise is resolved with null as soon as it returns; parameter errors inside a callback
    // therefore reach the log but not the page. After Detach the promise is rejected, so the page
    // is not left waiting.
    void Invoke(TwWebArray* args, IWebPromise* promise) override {
        if (!m_user) {
            promise->RejectText(u"The view is closing");
        } else if (m_promise) {
            m_promise(m_user, args, promise);
        } else {
            m_callback(m_user, args);
            promise->Resolve(nullptr);
        }
    }
    // Clearing the user pointer is enough, because Invoke tests it before it calls either
    // function.
    void Detach() { m_user = nullptr; }

private:
    TwWebBinder::PromiseFn m_promise;
    TwWebBinder::CallbackFn m_callback;
    void* m_user;
};

namespace {

// Binds on the browser's binder and keeps each function to detach it later.
class CCallBinder {
public:
    CCallBinder(TwWebBinder* binder, TArray<CBoundCall*>* calls) : m_binder(binder), m_calls(calls) {}
    // The version is passed on to the binder unchanged. Functions bound without one get version 1.
    void BindPromise(const char16_t* name, TwWebBinder::PromiseFn function, void* user, int32_t version = 1) {
        Add(name, new CBoundCall(function, nullptr, user), version);
    }
    void BindCallback(const char16_t* name, TwWebBinder::CallbackFn function, void* user, int32_t version = 1) {
        Add(name, new CBoundCall(nullptr, function, user), version);
    }

private:
    void Add(const char16_t* name, CBoundCall* call, int32_t version) {
        // This reference belongs to the m_calls list and is released in the destructor of the
        // bindings. It keeps the call object valid for Detach even if the binder has let go of it
        // before.
        call->AddRef();
        m_binder->Bind(name, call, version);
        m_calls->Add(call);
    }
    TwWebBinder* m_binder;
    TArray<CBoundCall*>* m_calls;
};

}  // namespace

// ---- Item queries ----

constexpr unsigned ITEM_QUERY_STRINGS = 5;
// All bits set marks an entry whose texts were never asked for. It cannot be mistaken for a real
// mask, which uses only the lowest five bits, nor for 0, which means that all texts have arrived.
constexpr uint32_t ITEM_QUERY_RESOLVING_NOT_STARTED = UINT32_MAX;

// Collects the definitions and decoded texts of the items a page asked about and resolves one
// promise with all of them. Use is Add for each item, then Start once. The query never deletes
// itself: Update removes it after IsDone turns true, since the last text may arrive while Start is
// still walking the entries.
class CItemQuery {
public:
    struct Entry;
    // The parameter of one text request. OnText gets only a pointer, so this pairs the entry with
    // the number of the string. Its address also identifies the request when it is cancelled, so
    // it must stay in place until then.
    struct Text {
        Entry* entry;
        unsigned index;
    };
    struct Entry {
        uint32_t dataId = 0;
        const void* record = nullptr;
        ItemConstDef def;
        // One bit for each string still being decoded: bit i stands for strings[i].
        uint32_t resolving = ITEM_QUERY_RESOLVING_NOT_STARTED;
        TString<char16_t> strings[ITEM_QUERY_STRINGS];
        Text texts[ITEM_QUERY_STRINGS];
        CItemQuery* query = nullptr;
    };

    // The promise outlives the page call that brought it, so the query holds its own reference
    // until it is destroyed.
    explicit CItemQuery(IWebPromise* promise) : m_promise(promise) { m_promise->AddRef(); }
    ~CItemQuery() {
        // Texts still being decoded are withdrawn: no late callback reaches
        // a freed entry, and the promise of a pending query is never settled.
        for (Entry* entry : m_entries) {
            // The test for the not-started mark comes first because that value has every bit set:
            // without it, an entry that never started would cancel five requests nobody made.
            for (unsigned i = 0; i < ITEM_QUERY_STRINGS; ++i)
                if (entry->resolving != ITEM_QUERY_RESOLVING_NOT_STARTED && (entry->resolving & (1u << i)))
                    TextDecodeCancel(&CItemQuery::OnText, &entry->texts[i]);
            delete entry;
        }
        m_promise->Release();
    }

    // Must come before Start, which sets the masks and requests the texts of the entries present
    // at that time. The entry is allocated on its own so that pointers to it and its texts hold
    // when m_entries grows.
    void Add(uint32_t dataId, const void* record, const ItemConstDef& def) {
        auto* entry = new Entry;
        entry->dataId = dataId;
        entry->record = record;
        entry->def = def;
        entry->query = this;
        m_entries.Add(entry);
    }

    void Start() {
        // With no entry there is no text whose arrival could finish the query, so the empty answer
        // is given at once.
        if (!m_entries.Count()) {
            Resolve();
            return;
        }
        // Every bit is set before any text is asked for: a text at hand
        // comes back inside the request.
        for (Entry* entry : m_entries) {
            ASSERTMSG(entry->resolving == ITEM_QUERY_RESOLVING_NOT_STARTED, "m_resolving == MAX_UNSIGNED");
            // Bits 0 and 2 give the mask 5, for the name and the rarity word. When the name
            // arrives OnText leaves 4, and when the rarity word follows it leaves 0, which lets
            // the entry count as complete.
            entry->resolving = (1u << 0) | (1u << 2);
        }
        for (Entry* entry : m_entries) {
            // The slots are filled in before the requests below, because OnText may read them
            // before the request returns.
            for (unsigned i = 0; i < ITEM_QUERY_STRINGS; ++i)
                entry->texts[i] = Text{entry, i};
            // Coded texts live in scratch buffers: each is handed over at once.
            TextDecodeAsync(Ui::ItemIntDefName(entry->record, nullptr, 1, Ui::IS_NAME_PLAIN), &CItemQuery::OnText,
                            &entry->texts[0]);
            TextDecodeAsync(Ui::IsTextEncodeRarityName(entry->def.rarity), &CItemQuery::OnText, &entry->texts[2]);
        }
    }

    bool IsDone() const { return m_done; }

private:
    // Runs once for each requested text, possibly from inside Start. A null text is stored as an
    // empty string, so a text that could not be had still counts as answered and does not hold up
    // the query.
    static void OnText(void* param, const char16_t* text) {
        const Text* slot = static_cast<const Text*>(param);
        ASSERTMSG(slot->index < ITEM_QUERY_STRINGS, "type < arrsize(m_strings)");
        Entry* entry = slot->entry;
        entry->resolving &= ~(1u << slot->index);
        entry->strings[slot->index].Assign(text ? text : u"");
        if (!entry->resolving)
            entry->query->TryResolve();
    }

    // Called when one entry is complete, but the page gets a single answer for the whole list, so
    // one entry with a bit left postpones it. The entry that finishes last passes this loop.
    void TryResolve() {
        for (const Entry* entry : m_entries)
            if (entry->resolving)
                return;
        Resolve();
    }

    // Builds an object with one record for each item, keyed by the data id in decimal. The promise
    // is settled here and nowhere else in the class, and m_done keeps that to one time.
    void Resolve() {
        if (m_done)
            return;
        TRef<TwWebObject> answer = TwWebNewObject();
        for (const Entry* entry : m_entries) {
            TRef<TwWebObject> record = TwWebNewObject();
            const ItemConstDef& def = entry->def;
            record->SetDouble(TwWebKey(u"dataId"), entry->dataId);
            record->SetDouble(u"rarity", def.rarity);
            record->SetDouble(u"itemType", def.itemType);
            record->SetDouble(u"level", def.itemLevel);
            record->SetDouble(u"vendor", ItemConstGetVendorValue(def));
            static constexpr const char16_t* NAMES[ITEM_QUERY_STRINGS] = {
                u"name", u"description", u"rarityWord", u"upgradeString", u"upgradeSecondaryString"};
            for (unsigned i = 0; i < ITEM_QUERY_STRINGS; ++i)
                record->SetString(NAMES[i], entry->strings[i].Count() ? entry->strings[i].Str() : u"");
            // Keys that do not apply to the item type are left out rather than sent as 0. Armor
            // gets weightClass and defense, a weapon gets defense and attackPower, and other types
            // get none of the three.
            if (def.itemType == ConstItem::ITEM_TYPE_ARMOR)
                record->SetDouble(u"weightClass", def.weightClass);
            if (def.itemType == ConstItem::ITEM_TYPE_ARMOR || def.itemType == ConstItem::ITEM_TYPE_WEAPON)
                record->SetDouble(u"defense", ItemConstGetDefDefense(def, 1));
            if (def.itemType == ConstItem::ITEM_TYPE_WEAPON) {
                const ItemConstRange range = ItemConstGetDefWeaponStrength(def, 1, false);
                TRef<TwWebObject> power = TwWebNewObject();
                power->SetDouble(u"min", range.min);
                power->SetDouble(u"max", range.max);
                record->SetObject(u"attackPower", power.Get());
            }
            // The largest id, 4294967295, has ten digits, so sixteen characters leave room for the
            // terminator.
            char16_t key[16];
            StrPrintf(key, 16, u"%u", entry->dataId);
            // A later entry with the same id replaces the earlier one.
            answer->SetObject(key, record.Get());
        }
        // Set before the promise is settled, so that a call coming back in from there finds the
        // query finished and cannot resolve it twice.
        m_done = true;
        const TRef<TwWebValue> value = TwWebNewObjectValue(answer.Get());
        m_promise->Resolve(value.Get());
    }

    IWebPromise* m_promise;
    // Owned here: the entries are deleted in the destructor, after their open requests are
    // cancelled.
    TArray<Entry*> m_entries;
    bool m_done = false;
};

namespace {

// The order matches the names in DoGetBillingUrls: entry 0 is "codes", 1 is "gems" and 2 is
// "upgrade". Change both together.
constexpr const char* BILLING_PATHS[3] = {"v1/{language}/codeRedemption.html?", "v1/{language}/index.html?",
                                          "v3/{language}/?"};

// The user pointer was made from a CBrowserBindings pointer in Bind and must be cast back to that
// same type. A pointer to one of its notify bases could have another address and would break here.
CBrowserBindings* Self(void* user) { return static_cast<CBrowserBindings*>(user); }

// Looks the player up afresh at each call and gives null while there is no context or no
// controlled player, for instance before a character is in play. Update compares the result with
// the attached manager to notice a change.
CharClient::CCurrencyMgr* GameCurrencyMgr() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    return player ? &player->GetCurrencyMgr() : nullptr;
}

// Goes through the controlled character, not the player, so it can be null while GameCurrencyMgr
// already has an answer. Attach accepts either one alone.
CharClient::CInventory* GameInventory() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    return character ? character->GetInventory() : nullptr;
}

CharClient::CCharacter* GameCharacter() {
    CharClient::CContext* context = CharClientContext();
    return context ? context->GetControlledCharacter() : nullptr;
}

// Infinite and not-a-number values are refused too, since the callers turn these numbers into
// screen positions. On failure the output keeps its old value.
bool ReadNumber(TwWebArray* args, unsigned index, double* out) {
    const TRef<TwWebValue> value = args ? args->Get(index) : TRef<TwWebValue>();
    if (!value || !value->IsNumber() || !std::isfinite(value->GetDouble()))
        return false;
    *out = value->GetDouble();
    return true;
}

// Takes integers only and does not round: a number the value type does not count as an integer
// makes the call invalid. Missing arguments fail in the same way, which callers rely on instead of
// checking the argument list for null.
bool ReadInt(TwWebArray* args, unsigned index, int32_t* out) {
    const TRef<TwWebValue> value = args ? args->Get(index) : TRef<TwWebValue>();
    if (!value || !value->IsInt())
        return false;
    *out = value->GetInt();
    return true;
}

// False covers a missing list as well as a failed read, so a caller may use args directly after a
// true result.
bool ReadString(TwWebArray* args, unsigned index, TString<char16_t>* out) {
    return args && args->GetString(index, out);
}

void AddItemRecord(TwWebArray* out, const CharClient::CInvItem* item, uint32_t slot) {
    out->InsertObject(Ui::WebUiItemRecord(item, slot).Get(), TW_WEB_END);
}

}  // namespace

// ---- Set-up ----

CBrowserBindings::CBrowserBindings(IWebBrowser* browser, const BrowserBindingsSources& sources)
    : m_browser(browser), m_sources(sources) {
    ASSERTMSG(browser, "browser != NULL");
    // A source the caller left out falls back to the running game. This has to be done before
    // Attach below and before Update, which call the sources without testing them.
    if (!m_sources.currencyMgr)
        m_sources.currencyMgr = &GameCurrencyMgr;
    if (!m_sources.inventory)
        m_sources.inventory = &GameInventory;
    if (!m_sources.openUrl)
        m_sources.openUrl = &UrlOpenA;
    Bind();
    // The session follows the network's events: only on a thread that has
    // an event context.
    m_session = PropContextGet() && EvtContextGet() ? WebSessionCreate() : nullptr;
    if (m_session) {
        // The id is copied right after joining, so the first stats carry it and OnSessionId can
        // later tell a new id from the known one.
        m_session->AddNotify(this);
        std::memcpy(m_sessionId, m_session->GetId(), WEB_SESSION_ID_BYTES);
    }
    // Sale answers and pickup changes reach the bindings in every view.
    if (PropContextGet() && (m_mail = MailClientContext()))
        m_mail->AddNotify(this);
    // Attaching comes last because it may send the page a full set of stats, which reads the
    // session id and the mail context set up above.
    Attach(m_sources.currencyMgr(), m_sources.inventory());
}

CBrowserBindings::~CBrowserBindings() {
    // The page's later calls reach nothing.
    for (CBoundCall* call : m_calls) {
        // Detach has to come before Release, which may free the call object. If the binder still
        // holds it, later page calls are rejected by Invoke.
        call->Detach();
        call->Release();
    }
    m_calls.Clear();
    if (m_mail)
        m_mail->RemoveNotify(this);
    m_mail = nullptr;
    // Sales without an answer yet are neither resolved nor rejected here; only the reference taken
    // in Sell is given back.
    for (const Sale& sale : m_sales)
        sale.promise->Release();
    m_sales.Clear();
    // The sources are left directly instead of through Detach, because Attach would send a stats
    // event to the page in the middle of the destruction.
    if (m_currencyMgr)
        m_currencyMgr->UnregisterNotify(this);
    if (m_inventory)
        m_inventory->UnregisterNotify(this, u"VaraWeb");
    m_currencyMgr = nullptr;
    m_inventory = nullptr;
    if (m_session) {
        // The bindings created the session, so they also destroy it, after taking themselves off
        // its list of listeners.
        m_session->RemoveNotify(this);
        WebSessionDestroy(m_session);
    }
    // Pending portal requests are cancelled, never settled; their promises
    // are let go here, on the page's thread.
    for (CPortalMsg* msg : m_portal) {
        msg->Abandon();
        msg->Release();
    }
    // Update normally deletes queries once they are done. What is left here may still wait for
    // texts, and the query's destructor cancels those.
    for (CItemQuery* query : m_queries)
        delete query;
}

// Names and versions are what the page's scripts see, so changing one breaks the pages that use
// it. BindPromise is for functions that answer; BindCallback is for those whose promise is
// resolved with null on return. A browser without a binder leaves the page with no functions at
// all.
void CBrowserBindings::Bind() {
    TwWebBinder* webBinder = m_browser->GetBinder();
    if (!webBinder)
        return;
    // This helper lives only for the length of Bind. The call objects outlast it through the
    // binder and m_calls.
    CCallBinder calls(webBinder, &m_calls);
    CCallBinder* binder = &calls;
    binder->BindPromise(u"GetBillingUrls", DoGetBillingUrls, this);
    binder->BindPromise(u"GetBuildInfo", DoGetBuildInfo, this);
    binder->BindPromise(u"QueryItemInfo", DoQueryItemInfo, this, 2);
    binder->BindPromise(u"SellItem", DoSellItem, this, 2);
    binder->BindPromise(u"GetTimeFromRequest", DoGetTimeFromRequest, this);
    binder->BindPromise(u"HasBrowserCrashed", DoHasBrowserCrashed, this);
    binder->BindPromise(u"IsRudiruvUzezActive", DoIsRudiruvUzezActive, this);
    binder->BindPromise(u"AccountGetContacts", DoAccountGetContacts, this);
    binder->BindPromise(u"AccountGetGuilds", DoAccountGetGuilds, this);
    binder->BindPromise(u"CharacterGetParty", DoCharacterGetParty, this);
    binder->BindPromise(u"GetStats", DoGetStats, this);
    binder->BindCallback(u"BuyFeature", DoBuyFeature, this);
    binder->BindCallback(u"ShowItemContextMenu", DoShowItemContextMenu, this);
    binder->BindCallback(u"HideItemContextMenu", DoHideItemContextMenu, this);
    binder->BindCallback(u"ShowItemTooltip", DoShowItemTooltip, this);
    binder->BindCallback(u"HideItemTooltip", DoHideItemTooltip, this);
    binder->BindCallback(u"ShowTextTooltip", DoShowTextTooltip, this);
    binder->BindCallback(u"HideTextTooltip", DoHideTextTooltip, this);
    binder->BindCallback(u"ShowInDefaultBrowser", DoShowInDefaultBrowser, this);
    binder->BindCallback(u"ShowNetErrorBasic", DoShowNetErrorBasic, this);
    binder->BindCallback(u"CharacterShow", DoCharacterShow, this);
    binder->BindCallback(u"CharacterHide", DoCharacterHide, this);
    binder->BindCallback(u"CharacterSetPreviewItem", DoCharacterSetPreviewItem, this);
    binder->BindCallback(u"CharacterClearPreviewItems", DoCharacterClearPreviewItems, this);
    binder->BindCallback(u"CharacterSetPreviewOutfit", DoCharacterSetPreviewOutfit, this);
    binder->BindCallback(u"CharacterClearPreviewOutfit", DoCharacterClearPreviewOutfit, this);
    binder->BindCallback(u"ChangeTab", DoChangeTab, this);
    binder->BindCallback(u"SetLoading", DoSetLoading, this);
    binder->BindCallback(u"SetTextEncryptionKey", DoSetTextEncryptionKey, this);
    binder->BindCallback(u"PickupAllItems", DoPickupAllItems, this);
    binder->BindCallback(u"ChatPost", DoChatPost, this);
    binder->BindCallback(u"ChatSend", DoChatSend, this);
    binder->BindCallback(u"ChatItemSend", DoChatItemSend, this);
    binder->BindCallback(u"ChatItemInsert", DoChatItemInsert, this);
    binder->BindPromise(u"StsRequest", DoStsRequest, this, 2);
    binder->BindPromise(u"SellItemWithOffers", DoSellItemWithOffers, this);
}

// Moves the notifications from the old pair of sources to the new one; either may be null. Update
// calls this each time, so the early return for an unchanged pair is what keeps a full stats event
// from going out on every update.
void CBrowserBindings::Attach(CharClient::CCurrencyMgr* currency, CharClient::CInventory* inventory) {
    if (currency == m_currencyMgr && inventory == m_inventory)
        return;
    // Both old sources are left before either pointer changes, even if only one differs. The
    // unchanged one is simply joined again below, so no source ends up with two registrations.
    if (m_currencyMgr)
        m_currencyMgr->UnregisterNotify(this);
    if (m_inventory)
        m_inventory->UnregisterNotify(this, u"VaraWeb");
    m_currencyMgr = currency;
    m_inventory = inventory;
    if (m_currencyMgr)
        m_currencyMgr->RegisterNotify(this);
    if (m_inventory)
        m_inventory->RegisterNotify(this, u"VaraWeb");
    // The page sees the new (or emptied) values.
    SendStats(STATS_ALL);
}

// The page then sees zero amounts and empty lists. This holds only until the next Update, which
// attaches again to whatever the sources return.
void CBrowserBindings::Detach() { Attach(nullptr, nullptr); }

// The regular upkeep, in which finished work is removed from the lists. Deleting a query here, and
// not where it finishes, means that no function of the query is still running at that moment.
void CBrowserBindings::Update() {
    for (unsigned i = 0; i < m_queries.Count();) {
        if (m_queries[i]->IsDone()) {
            delete m_queries[i];
            // The index stays where it is after a removal, because another element now sits at
            // this position. With three queries and the first one done, index 0 is looked at again
            // and the remaining two are both checked.
            m_queries.RemoveAt(i);
        } else {
            ++i;
        }
    }
    for (unsigned i = 0; i < m_portal.Count();) {
        CPortalMsg* msg = m_portal[i];
        if (msg->IsComplete()) {
            // Taken off the list before Complete runs, so that whatever the completion sets off no
            // longer finds this request there. The list's reference is released only afterwards,
            // which keeps the message valid during the call.
            m_portal.RemoveAt(i);
            msg->Complete();
            msg->Release();
        } else {
            ++i;
        }
    }
    // Compares the current player with the attached one, so a change of character is noticed here
    // without any event for it.
    Attach(m_sources.currencyMgr(), m_sources.inventory());
    // After a reset the bindings join the mail context again.
    if (!m_mail && PropContextGet() && (m_mail = MailClientContext()))
        m_mail->AddNotify(this);
}

// A missing id or the one already known changes nothing. Only a real change is stored and sent, so
// repeated notices do not reach the page.
void CBrowserBindings::OnSessionId(const uint8_t* id) {
    if (!id || std::memcmp(id, m_sessionId, WEB_SESSION_ID_BYTES) == 0)
        return;
    std::memcpy(m_sessionId, id, WEB_SESSION_ID_BYTES);
    SendStats(STATS_SESSION_ID);
}

// Starts the clock that DoGetTimeFromRequest reads. A new page also must not inherit the character
// preview or the item menu the previous page had opened, so both are hidden.
void CBrowserBindings::OnPageRequest() {
    m_requestMs = TimeGetMs();
    if (m_host) {
        m_host->HideCharacterPreview(m_browser);
        m_host->HideItemContextMenu(m_browser);
    }
}

// Builds the service address first and then appends the path. An index past the table falls back
// to entry 0 instead of reading beyond it.
void CBrowserBindings::BillingUrl(unsigned which, TString<char>* out) {
    WebUtilBuildServiceUrl(out, WEB_DOMAIN_DODORERO);
    WebUtilAppendPath(out, BILLING_PATHS[which < 3 ? which : 0]);
}

// ---- Stats ----

void CBrowserBindings::BuildFeatures(TwWebObject* out) {
    TRef<TwWebObject> features = TwWebNewObject();
    // Ids start at 1 and index m_features directly, so the array needs STATS_FEATURE_IDS + 1
    // elements.
    for (uint32_t id = 1; id <= STATS_FEATURE_IDS; ++id) {
        TRef<TwWebObject> feature = TwWebNewObject();
        feature->SetDouble(TwWebKey(u"current"), m_features[id]);
        feature->SetDouble(TwWebKey(u"maximum"), 0);
        // The id in decimal.
        char16_t key[8];
        // The digits are counted first and then written from the right. For id 12 digits becomes 2
        // and key[2] ends the text; then 12 % 10 puts '2' at key[1] and 1 % 10 puts '1' at key[0].
        // An id of 0 would give an empty key, but the loop begins at 1.
        unsigned digits = 0;
        for (uint32_t v = id; v; v /= 10)
            ++digits;
        key[digits] = 0;
        for (uint32_t v = id, at = digits; at-- > 0; v /= 10)
            key[at] = static_cast<char16_t>(u'0' + v % 10);
        features->SetObject(key, feature.Get());
    }
    out->SetObject(u"features", features.Get());
}

// Writes only the keys whose bit is set in the mask, so one changed value can be sent alone. A key
// asked for is written even without a source behind it, as 0 or an empty list, so that the page
// replaces an old value instead of keeping it.
void CBrowserBindings::BuildStats(TwWebObject* out, uint32_t mask) {
    if (mask & STATS_LANGUAGE) {
        TString<char16_t> language;
        language.AssignAscii(WebUtilLanguageString(static_cast<unsigned>(LanguageGet(LANGUAGE_USE_TEXT))));
        out->SetString(u"language", language.Count() ? language.Str() : u"");
    }
    const CharClient::CCurrencyMgr* currency = m_currencyMgr;
    if (mask & STATS_COINS)
        out->SetDouble(u"coins", currency ? currency->GetConfiguredCurrencyAmount(STATS_CURRENCY_COINS) : 0);
    if (mask & STATS_KARMA)
        out->SetDouble(u"karma", currency ? currency->GetConfiguredCurrencyAmount(STATS_CURRENCY_KARMA) : 0);
    if (mask & STATS_GEMS)
        out->SetDouble(u"gems", currency ? currency->GetConfiguredCurrencyAmount(STATS_CURRENCY_GEMS) : 0);
    if (mask & STATS_INVENTORY) {
        TRef<TwWebArray> items = TwWebNewArray();
        if (m_inventory) {
            const uint32_t slots = m_inventory->GetInventorySlotArrayCount();
            items->Reserve(slots);  // at most one record a slot: one block
            // Empty slots are skipped, so positions in the list differ from slot numbers. With
            // items in slots 0 and 3 the list has two records, which is why the slot is handed to
            // each record.
            for (uint32_t slot = 0; slot < slots; ++slot)
                if (const CharClient::CInvItem* item = m_inventory->GetInventorySlotItem(slot))
                    AddItemRecord(items.Get(), item, slot);
        }
        out->SetArray(u"inventory", items.Get());
    }
    if (mask & STATS_EQUIPMENT) {
        TRef<TwWebArray> equipment = TwWebNewArray();
        TRef<TwWebArray> bags = TwWebNewArray();
        if (m_inventory) {
            for (uint32_t slot = 0; slot < STATS_EQUIPMENT_SLOTS; ++slot)
                if (const CharClient::CInvItem* item = m_inventory->GetEquippedItem(slot))
                    AddItemRecord(equipment.Get(), item, slot);
            for (uint32_t bag = 0; bag < m_inventory->GetBagSlotCount(); ++bag) {
                TRef<TwWebObject> record = TwWebNewObject();
                // An empty bag slot still adds a record, only without size and dataId. Bags carry
                // no slot number, so the position in the list is the slot and skipping one would
                // shift those after it.
                if (const CharClient::CInvItem* item = m_inventory->GetBag(bag)) {
                    record->SetDouble(TwWebKey(u"size"), m_inventory->GetBagSize(bag));
                    record->SetDouble(TwWebKey(u"dataId"), item->GetDef() ? item->GetDef()->id : 0);
                }
                bags->InsertObject(record.Get(), TW_WEB_END);
            }
        }
        out->SetArray(u"equipment", equipment.Get());
        out->SetArray(u"bags", bags.Get());
    }
    // The levels, experience and profession come from the controlled character, but only while an
    // inventory is attached. After Detach they therefore drop to 0 together with the rest, even if
    // the character still exists.
    const CharClient::CCharacter* character = m_inventory ? GameCharacter() : nullptr;
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    if (mask & STATS_EARNED_LEVEL)
        out->SetDouble(u"earnedLevel", stats ? stats->GetLevel(true) : 0);
    if (mask & STATS_EFFECTIVE_LEVEL)
        out->SetDouble(u"effectiveLevel", stats ? stats->GetLevel(false) : 0);
    if (mask & STATS_EXPERIENCE)
        out->SetDouble(u"experience", stats ? stats->GetExperience() : 0);
    if (mask & STATS_PROFESSION)
        out->SetDouble(u"profession", stats ? stats->GetProfession() : 0);
    if (mask & STATS_FEATURES)
        BuildFeatures(out);
    if (mask & STATS_SESSION_ID) {
        Guid id;
        // Copies the raw bytes, so the session id must be at least as long as a Guid.
        std::memcpy(&id, m_sessionId, sizeof id);
        // A GUID takes 36 characters, or 38 with braces, so 40 is enough with the terminator.
        char16_t text[40];
        GuidToStr(id, text, 40);
        out->SetString(u"sessionId", text);
    }
    if (mask & STATS_PICKUP_COINS)
        out->SetDouble(u"pickupCoins", m_mail ? m_mail->GetPickupCoins() : 0);
    if (mask & STATS_PICKUP_ITEMS) {
        TRef<TwWebArray> pickup = TwWebNewArray();
        // The mail context is tested in the loop condition, so without one the list is sent empty.
        for (unsigned i = 0; m_mail && i < m_mail->GetPickupItemCount(); ++i) {
            const MailClient::MailItem* item = m_mail->GetPickupItem(i);
            if (!item)
                continue;
            TRef<TwWebObject> record = TwWebNewObject();
            record->SetDouble(TwWebKey(u"itemId"), item->itemId);
            record->SetDouble(u"upgradeId", 0);
            record->SetDouble(TwWebKey(u"count"), item->count);
            pickup->InsertObject(record.Get(), TW_WEB_END);
        }
        out->SetArray(u"pickupItems", pickup.Get());
    }
    if (mask & STATS_MARKET_FEE)
        out->SetDouble(u"marketFee", 0);
    if (mask & STATS_VIP) {
        TRef<TwWebObject> vip = TwWebNewObject();
        out->SetObject(u"vip", vip.Get());
    }
    if (mask & STATS_UNLOCKS) {
        TRef<TwWebObject> unlocks = TwWebNewObject();
        out->SetObject(u"unlocks", unlocks.Get());
    }
}

// The event has one argument, an object holding the keys the mask selects. Nothing is queued:
// without a binder the event is dropped, and the page can still ask for everything through
// GetStats.
void CBrowserBindings::SendStats(uint32_t mask) {
    TwWebBinder* binder = m_browser->GetBinder();
    if (!binder)
        return;
    TRef<TwWebObject> stats = TwWebNewObject();
    BuildStats(stats.Get(), mask);
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertObject(stats.Get(), TW_WEB_END);
    binder->TriggerEvent(u"stats", args.Get());
}

// Tells the page through its "error" event, apart from any promise. A null message is sent as
// empty text.
void CBrowserBindings::ReportError(const char16_t* message) {
    TwWebBinder* binder = m_browser->GetBinder();
    if (!binder)
        return;
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertString(message ? message : u"", TW_WEB_END);
    binder->TriggerEvent(u"error", args.Get());
}

// The id given here is the game's currency id, which is matched against the three configured
// currencies the page shows. Other currencies cause no event.
void CBrowserBindings::OnCurrencyChanged(CharClient::CCurrencyMgr*, uint32_t currencyId, uint32_t) {
    using CharClient::CCurrencyMgr;
    if (CCurrencyMgr::IsConfiguredCurrency(STATS_CURRENCY_COINS, currencyId))
        SendStats(STATS_COINS);
    else if (CCurrencyMgr::IsConfiguredCurrency(STATS_CURRENCY_KARMA, currencyId))
        SendStats(STATS_KARMA);
    else if (CCurrencyMgr::IsConfiguredCurrency(STATS_CURRENCY_GEMS, currencyId))
        SendStats(STATS_GEMS);
}

// The pointer has to go now: the next Attach would otherwise unregister from an object that no
// longer exists.
void CBrowserBindings::OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr* currencyMgr) {
    ASSERTMSG(m_currencyMgr == currencyMgr, "m_currencyMgr == currencyMgr");
    if (m_currencyMgr == currencyMgr) {
        m_currencyMgr->UnregisterNotify(this);
        m_currencyMgr = nullptr;
    }
}

void CBrowserBindings::OnInventoryDestroyed(CharClient::CCharacter*) {
    if (!m_inventory)
        return;
    m_inventory->UnregisterNotify(this, u"VaraWeb");
    // Cleared before the stats go out, so BuildStats writes empty lists instead of reading an
    // inventory that is being destroyed.
    m_inventory = nullptr;
    SendStats(STATS_INVENTORY | STATS_EQUIPMENT);
}

// The whole inventory list is sent again, not the one change, so the page needs no merging.
// Adding, removing and swapping work alike.
void CBrowserBindings::OnItemAdded(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t, uint32_t) {
    SendStats(STATS_INVENTORY);
}
void CBrowserBindings::OnItemRemoved(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t) {
    SendStats(STATS_INVENTORY);
}
void CBrowserBindings::OnItemsSwapped(CharClient::CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t) {
    SendStats(STATS_INVENTORY);
}

// ---- Page calls ----

void CBrowserBindings::InvalidParameters(const char* function) {
    LogPrintfA(LOG_ERROR, "Invalid parameters for VaraWeb::CBrowserBindings::Bind%s", function);
}

// Needs no bindings object, since the addresses depend on nothing in it. The answer has one key
// for each entry of the path table.
void CBrowserBindings::DoGetBillingUrls(void*, TwWebArray*, IWebPromise* promise) {
    static constexpr const char16_t* NAMES[3] = {u"codes", u"gems", u"upgrade"};
    TRef<TwWebObject> urls = TwWebNewObject();
    for (unsigned i = 0; i < 3; ++i) {
        TString<char> url;
        BillingUrl(i, &url);
        TString<char16_t> wide;
        wide.AssignUtf8(url.Count() ? url.Str() : "");
        urls->SetString(NAMES[i], wide.Count() ? wide.Str() : u"");
    }
    const TRef<TwWebValue> value = TwWebNewObjectValue(urls.Get());
    promise->Resolve(value.Get());
}

void CBrowserBindings::DoGetBuildInfo(void*, TwWebArray*, IWebPromise* promise) {
    TRef<TwWebObject> info = TwWebNewObject();
    info->SetDouble(u"id", CrashGetBuildId());
    info->SetString(u"varaCode", u"vl2cn");
    char16_t text[40];
    GuidToStr(Guid{}, text, 40);
    info->SetString(u"computerId", text);
    const TRef<TwWebValue> value = TwWebNewObjectValue(info.Get());
    promise->Resolve(value.Get());
}

// Answers later through a CItemQuery, which holds the promise until the texts are there. Ids that
// are invalid or have no item record are left out of the answer without an error, so the page must
// expect fewer entries than it asked for.
void CBrowserBindings::DoQueryItemInfo(void* user, TwWebArray* args, IWebPromise* promise) {
    TRef<TwWebObject> request;
    TRef<TwWebArray> items;
    if (!args || !args->GetObject(0, &request) || !request->GetArray(u"items", &items)) {
        promise->RejectText(u"Invalid parameter, QueryItemInfo expects object with \"items\" property of type array.");
        return;
    }
    auto* query = new CItemQuery(promise);
    const Content::CContext* content = ContentContext();
    // A page asks for a few items: a list past the limit is cut, and what
    // is not an item id is skipped.
    const unsigned count = items->Count() < ITEM_QUERY_MAX_ITEMS ? items->Count() : ITEM_QUERY_MAX_ITEMS;
    for (unsigned i = 0; i < count; ++i) {
        int32_t id = 0;
        // For the list [12, -3, "x"] only 12 gets past this line: -3 is no valid id and "x" is not
        // an integer.
        if (!items->GetInt(i, &id) || id <= 0)
            continue;
        const void* record =
            content ? content->FindByDataId(Content::CONTENT_TYPE_ITEM, static_cast<uint32_t>(id)) : nullptr;
        ItemConstDef def;
        if (record && ItemConstReadDef(record, &def))
            query->Add(static_cast<uint32_t>(id), record, def);
    }
    // The query is put on the list before it starts, so that it has an owner even if all its texts
    // are at hand and it resolves inside Start. Update deletes it afterwards.
    Self(user)->m_queries.Add(query);
    query->Start();
}

// Measured from the last OnPageRequest, in milliseconds.
void CBrowserBindings::DoGetTimeFromRequest(void* user, TwWebArray*, IWebPromise* promise) {
    const TRef<TwWebValue> value = TwWebNewNumber(TimeGetMs() - Self(user)->m_requestMs);
    promise->Resolve(value.Get());
}

void CBrowserBindings::DoHasBrowserCrashed(void* user, TwWebArray*, IWebPromise* promise) {
    const TRef<TwWebValue> value = TwWebNewBool(Self(user)->m_crashed);
    promise->Resolve(value.Get());
}

// The same object the "stats" event carries, but complete and on demand, for a page that loaded
// after the events went out.
void CBrowserBindings::DoGetStats(void* user, TwWebArray*, IWebPromise* promise) {
    TRef<TwWebObject> stats = TwWebNewObject();
    Self(user)->BuildStats(stats.Get(), STATS_ALL);
    const TRef<TwWebValue> value = TwWebNewObjectValue(stats.Get());
    promise->Resolve(value.Get());
}

void CBrowserBindings::DoStsRequest(void* user, TwWebArray* args, IWebPromise* promise) {
    CBrowserBindings* self = Self(user);
    // The request goes out on the player's own session: only the store's
    // own pages may send one.
    if (!WebUtilIsStoreAddress(self->m_browser->GetUrl())) {
        LogPrintfA(LOG_ERROR, "VaraWeb: StsRequest refused for a page outside the store");
        promise->RejectText(u"StsRequest not allowed for this page");
        return;
    }
    TRef<TwWebObject> request;
    if (!args || !args->GetObject(0, &request)) {
        promise->RejectText(u"StsRequest without command");
        return;
    }
    CInetMsgOut msg;
    uint32_t flags = STS_REQUEST_FLAGS_PASS_FAIL;
    const char* error = nullptr;
    if (!StsRequestBuild(request.Get(), &msg, &flags, &error)) {
        LogPrintfA(LOG_ERROR, "VaraWeb: %s", error);
        TString<char16_t> text;
        text.AssignAscii(error);
        promise->RejectText(text.Str());
        return;
    }
    auto* portal = new CPortalMsg(promise, flags);
    // The list takes over the reference made at creation; Update releases it after completion, or
    // the destructor after Abandon. Adding comes before Send, so the request has an owner whatever
    // Send does.
    self->m_portal.Add(portal);
    portal->Send(&msg);
}

namespace {

// Rejects with an object instead of plain text, so a failure found here has the same "response"
// key as a refusal that comes back through OnMailResponse.
void RejectResponse(IWebPromise* promise, const char16_t* response) {
    TRef<TwWebObject> answer = TwWebNewObject();
    answer->SetString(u"response", response);
    const TRef<TwWebValue> value = TwWebNewObjectValue(answer.Get());
    promise->Reject(value.Get());
}

}  // namespace

// Sends the sale and keeps the promise under its transaction id until OnMailResponse or
// OnMailReset settles it. The item must be known to the item context. Offers may be null for an
// empty list, which then counts as a sale that was not sent.
void CBrowserBindings::Sell(int32_t itemId, const MailClient::SellOffer* offers, unsigned count, bool single,
                            IWebPromise* promise) {
    ItemClient::CContext* items = ItemClient::ItemClientContext();
    const ItemClient::CItem* item =
        items && itemId > 0 ? items->GetItem(static_cast<uint32_t>(itemId)) : nullptr;
    uint32_t transactionId = 0;
    bool sent = false;
    if (item && m_mail && offers)
        sent = single ? m_mail->SellItem(item, offers[0].count, offers[0].unitPrice, &transactionId)
                      : m_mail->SellItemOffers(item, offers, count, &transactionId);
    // A transaction id of 0 counts as failure too, because no later answer could be matched to it.
    // The page hears of the failure twice, through the "error" event and through the rejected
    // promise.
    if (!sent || !transactionId) {
        TString<char16_t> message(u"Failed to sell item: ");
        TString<char16_t> name;
        name.AssignAscii(MailClient::MailConstResponseName(5));
        message.Append(name.Count() ? name.Str() : u"");
        ReportError(message.Str());
        RejectResponse(promise, u"unable.to.sell");
        return;
    }
    // Ids in m_sales stay unique, as OnMailResponse stops at the first match. If an id comes round
    // again, the older entry is dropped and its promise released without an answer.
    for (unsigned i = 0; i < m_sales.Count(); ++i) {
        if (m_sales[i].transactionId == transactionId) {
            m_sales[i].promise->Release();
            m_sales.RemoveAt(i);
            break;
        }
    }
    // The reference for m_sales, given back when the sale is answered, replaced, reset or
    // destroyed with the bindings.
    promise->AddRef();
    m_sales.Add(Sale{transactionId, promise});
}

void CBrowserBindings::DoSellItem(void* user, TwWebArray* args, IWebPromise* promise) {
    TRef<TwWebObject> request;
    int32_t id = 0, price = 0, count = 0;
    if (!args || !args->GetObject(0, &request) || !request->GetInt(u"id", &id) || !request->GetInt(u"price", &price) ||
        !request->GetInt(u"count", &count)) {
        RejectResponse(promise, u"invalid.request");
        return;
    }
    // One offer: the mail context's own checks of count and price apply.
    MailClient::SellOffer offer;
    // Negative values become 0 before the cast. Cast directly, -1 would turn into 4294967295 and
    // look like a huge count.
    offer.count = count > 0 ? static_cast<uint32_t>(count) : 0;
    offer.unitPrice = price > 0 ? static_cast<uint32_t>(price) : 0;
    Self(user)->Sell(id, &offer, 1, true, promise);
}

// Checks everything before it sends anything: one bad offer rejects the whole sale, and the
// earlier offers of the list are not sold. Unlike DoSellItem, it names the wrong argument in a
// text.
void CBrowserBindings::DoSellItemWithOffers(void* user, TwWebArray* args, IWebPromise* promise) {
    const unsigned given = args ? args->Count() : 0;
    if (given != 2) {
        char16_t text[64];
        StrPrintf(text, 64, u"Invalid parameter count. Expected %u, got %u.", 2u, given);
        promise->RejectText(text);
        return;
    }
    int32_t id = 0;
    if (!args->GetInt(0, &id)) {
        promise->RejectText(u"Invalid parameter at index #0: Invalid type; expected integer");
        return;
    }
    TRef<TwWebArray> list;
    if (!args->GetArray(1, &list)) {
        promise->RejectText(u"Invalid parameter at index #1: Invalid type; expected an array");
        return;
    }
    // The mail context sends no more offers than this: a longer list is
    // refused before it is read.
    if (list->Count() > MailClient::SELL_OFFERS_MAX) {
        char16_t text[96];
        StrPrintf(text, 96, u"Invalid parameter at index #1: Too many offers; expected at most %u",
                  MailClient::SELL_OFFERS_MAX);
        promise->RejectText(text);
        return;
    }
    TArray<MailClient::SellOffer> offers;
    for (unsigned i = 0; i < list->Count(); ++i) {
        TRef<TwWebObject> entry;
        int32_t price = 0, count = 0;
        if (!list->GetObject(i, &entry)) {
            promise->RejectText(u"Invalid parameter at index #1: Invalid type; expected object");
            return;
        }
        // Zero and negative numbers are refused here, which also makes the casts to unsigned below
        // exact.
        if (!entry->GetInt(u"price", &price) || !entry->GetInt(u"count", &count) || price <= 0 || count <= 0) {
            promise->RejectText(u"Invalid parameter at index #1: Invalid properties; expected [word count, int price]");
            return;
        }
        if (static_cast<uint32_t>(count) > SELL_OFFER_MAX_COUNT) {
            char16_t text[96];
            StrPrintf(text, 96, u"Invalid parameter at index #1: Invalid count; count cannot be > %d",
                      static_cast<int>(SELL_OFFER_MAX_COUNT));
            promise->RejectText(text);
            return;
        }
        MailClient::SellOffer offer;
        offer.count = static_cast<uint32_t>(count);
        offer.unitPrice = static_cast<uint32_t>(price);
        offers.Add(offer);
    }
    // An empty list arrives as null and is rejected by Sell as a sale that could not be made.
    Self(user)->Sell(id, offers.Count() ? offers.Data() : nullptr, offers.Count(), false, promise);
}

// The mail context reports answers by transaction id, and each of several bindings may hear them,
// so an id not in m_sales is simply ignored. A response of 0 means success and resolves the
// promise; any other value rejects it with the response's name.
void CBrowserBindings::OnMailResponse(uint32_t transactionId, uint32_t response, uint32_t sequenceId) {
    for (unsigned i = 0; i < m_sales.Count(); ++i) {
        if (m_sales[i].transactionId != transactionId)
            continue;
        IWebPromise* promise = m_sales[i].promise;
        // The entry leaves the list before the promise is settled, so a new sale started from
        // there meets a consistent list. The pointer was copied out first and its reference is
        // released at the end.
        m_sales.RemoveAt(i);
        TRef<TwWebObject> answer = TwWebNewObject();
        if (response) {
            TString<char16_t> name;
            name.AssignAscii(MailClient::MailConstResponseName(response));
            answer->SetString(u"response", name.Count() ? name.Str() : u"");
        }
        // Both ids are in the answer on success and on failure, so the page can match it to its
        // own request.
        answer->SetDouble(u"sequenceId", sequenceId);
        answer->SetDouble(u"transactionId", transactionId);
        const TRef<TwWebValue> value = TwWebNewObjectValue(answer.Get());
        if (response)
            promise->Reject(value.Get());
        else
            promise->Resolve(value.Get());
        promise->Release();
        return;
    }
}

void CBrowserBindings::OnMailReset() {
    // Every listener leaves a reset mail context; Update joins the next one.
    if (m_mail)
        m_mail->RemoveNotify(this);
    m_mail = nullptr;
    // The reset context answers none of the sales it had.
    const TArray<Sale> sales = m_sales;
    // The list is emptied before the first rejection and the loop runs over a copy. Otherwise a
    // sale begun in reaction to a rejection would change the list during the loop or be wiped with
    // the old ones.
    m_sales.Clear();
    for (const Sale& sale : sales) {
        RejectResponse(sale.promise, u"unable.to.sell");
        sale.promise->Release();
    }
}

// Raises the count of a feature that already stands above 0; an id out of range or a feature at 0
// is ignored without a log entry. With a count of 2 the page gets a stats event showing 3.
void CBrowserBindings::DoBuyFeature(void* user, TwWebArray* args) {
    int32_t id = 0;
    if (!ReadInt(args, 0, &id))
        return Self(user)->InvalidParameters("BuyFeature");
    // The range is tested before m_features is indexed, since the id comes straight from the page.
    if (id < 1 || id > static_cast<int32_t>(STATS_FEATURE_IDS) || !Self(user)->m_features[id])
        return;
    ++Self(user)->m_features[id];
    Self(user)->SendStats(STATS_FEATURES);
}

// The position has to be given as two finite numbers; the id is handed on unchecked. Like the
// other display functions here, it does nothing when no host is set.
void CBrowserBindings::DoShowItemContextMenu(void* user, TwWebArray* args) {
    int32_t id = 0;
    double x = 0, y = 0;
    if (!ReadInt(args, 0, &id) || !ReadNumber(args, 1, &x) || !ReadNumber(args, 2, &y))
        return Self(user)->InvalidParameters("ShowItemContextMenu");
    if (IBrowserHost* host = Self(user)->m_host)
        host->ShowItemContextMenu(Self(user)->m_browser, id, static_cast<float>(x), static_cast<float>(y));
}

void CBrowserBindings::DoHideItemContextMenu(void* user, TwWebArray*) {
    if (IBrowserHost* host = Self(user)->m_host)
        host->HideItemContextMenu(Self(user)->m_browser);
}

void CBrowserBindings::DoShowItemTooltip(void* user, TwWebArray* args) {
    int32_t id = 0;
    if (!ReadInt(args, 0, &id))
        return Self(user)->InvalidParameters("ShowItemTooltip");
    TString<char16_t> a, b;
    // Both texts are optional: a failed read is ignored and the text goes on as an empty string.
    ReadString(args, 1, &a);
    ReadString(args, 2, &b);
    if (IBrowserHost* host = Self(user)->m_host)
        host->ShowItemTooltip(Self(user)->m_browser, id, a.Count() ? a.Str() : u"", b.Count() ? b.Str() : u"");
}

void CBrowserBindings::DoHideItemTooltip(void* user, TwWebArray*) {
    if (IBrowserHost* host = Self(user)->m_host)
        host->HideItemTooltip(Self(user)->m_browser);
}

void CBrowserBindings::DoShowTextTooltip(void* user, TwWebArray* args) {
    TString<char16_t> text;
    if (!ReadString(args, 0, &text))
        return Self(user)->InvalidParameters("ShowTextTooltip");
    if (IBrowserHost* host = Self(user)->m_host)
        host->ShowTextTooltip(Self(user)->m_browser, text.Count() ? text.Str() : u"");
}

// Shows a line in the player's own feedback channel. The optional second argument says that the
// text is already a coded string; without it the text is wrapped as a literal.
void CBrowserBindings::DoChatPost(void* user, TwWebArray* args) {
    TString<char16_t> text;
    if (!ReadString(args, 0, &text))
        return Self(user)->InvalidParameters("ChatPost");
    bool coded = false;
    // The list is known to exist here because the text was read from it. The flag may be missing,
    // but if given it must be a boolean.
    if (args->Count() > 1 && !args->GetBool(1, &coded))
        return Self(user)->InvalidParameters("ChatPost");
    ChatClient::CContext* chat = ChatClientContext();
    if (!chat)
        return;
    const char16_t* chars = text.Count() ? text.Str() : u"";
    // A plain text goes in as a literal, never read as a coded string.
    chat->AddText(CHAT_CHANNEL_FEEDBACK,
                  coded ? TextCoded(chars)
                        : TextEncodeStrWithParams(PAGE_CHAT_POST_TEXT,
                                                  {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(chars))}));
}

void CBrowserBindings::DoChatSend(void* user, TwWebArray* args) {
    TString<char16_t> text;
    if (!ReadString(args, 0, &text))
        return Self(user)->InvalidParameters("ChatSend");
    // Goes out on the local channel as the player's own message, and the page cannot choose
    // another channel. Without a chat context the text is dropped.
    if (ChatClient::CContext* chat = ChatClientContext())
        chat->Send(CHAT_CHANNEL_LOCAL, text.Count() ? text.Str() : u"");
}

void CBrowserBindings::DoHideTextTooltip(void* user, TwWebArray*) {
    if (IBrowserHost* host = Self(user)->m_host)
        host->HideTextTooltip(Self(user)->m_browser);
}

void CBrowserBindings::DoShowInDefaultBrowser(void* user, TwWebArray* args) {
    TString<char16_t> address;
    if (!ReadString(args, 0, &address))
        return Self(user)->InvalidParameters("ShowInDefaultBrowser");
    TString<char> utf8;
    WebUtilStrToUtf8(address.Count() ? address.Str() : u"", &utf8);
    // Only web addresses leave the game: never a file or a program.
    if (!utf8.Length() || !UrlIsWebAddress(utf8.Str()))
        return;
    // Opened through the source given at construction, with UrlOpenA as the default, so an owner
    // can direct addresses elsewhere.
    Self(user)->m_sources.openUrl(utf8.Str());
}

void CBrowserBindings::DoShowNetErrorBasic(void* user, TwWebArray* args) {
    int32_t v[4] = {};
    // All four numbers are required. The host is called only after the last one was read, so it
    // never gets a partly filled set.
    for (unsigned i = 0; i < 4; ++i)
        if (!ReadInt(args, i, &v[i]))
            return Self(user)->InvalidParameters("ShowNetErrorBasic");
    if (IBrowserHost* host = Self(user)->m_host)
        host->ShowNetErrorBasic(Self(user)->m_browser, static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]),
                                static_cast<uint16_t>(v[2]), static_cast<uint16_t>(v[3]));
}

void CBrowserBindings::DoCharacterShow(void* user, TwWebArray* args) {
    double r[4] = {};
    for (unsigned i = 0; i < 4; ++i)
        if (!ReadNumber(args, i, &r[i]))
            return Self(user)->InvalidParameters("CharacterShow");
    // The page gives position and size, the host takes two corners. For 10, 20, 300, 400 it gets
    // 10, 20, 310, 420.
    if (IBrowserHost* host = Self(user)->m_host)
        host->ShowCharacterPreview(Self(user)->m_browser, static_cast<float>(r[0]), static_cast<float>(r[1]),
                                   static_cast<float>(r[0] + r[2]), static_cast<float>(r[1] + r[3]));
}

void CBrowserBindings::DoCharacterHide(void* user, TwWebArray*) {
    if (IBrowserHost* host = Self(user)->m_host)
        host->HideCharacterPreview(Self(user)->m_browser);
}

void CBrowserBindings::DoCharacterSetPreviewItem(void* user, TwWebArray* args) {
    int32_t id = 0;
    if (!ReadInt(args, 0, &id))
        return Self(user)->InvalidParameters("CharacterSetPreviewItem");
    IBrowserHost* host = Self(user)->m_host;
    if (!host)
        return;
    // Id 0 is the page's way to take the previewed items off again and does the same as
    // CharacterClearPreviewItems.
    if (id)
        host->SetPreviewItem(Self(user)->m_browser, static_cast<uint32_t>(id));
    else
        host->ClearPreviewItems(Self(user)->m_browser);
}

void CBrowserBindings::DoCharacterClearPreviewItems(void* user, TwWebArray*) {
    if (IBrowserHost* host = Self(user)->m_host)
        host->ClearPreviewItems(Self(user)->m_browser);
}

void CBrowserBindings::DoCharacterSetPreviewOutfit(void* user, TwWebArray* args) {
    TString<char16_t> name;
    // A missing argument is given the value one past the last outfit, so the range test below
    // refuses it together with a name that gives no valid outfit.
    const unsigned outfit = ReadString(args, 0, &name) ? WebUtilOutfitFromName(name.Str()) : CHAR_OUTFITS;
    if (outfit >= CHAR_OUTFITS)
        return Self(user)->InvalidParameters("CharacterSetPreviewOutfit");
    if (IBrowserHost* host = Self(user)->m_host)
        host->SetPreviewOutfit(Self(user)->m_browser, outfit);
}

void CBrowserBindings::DoCharacterClearPreviewOutfit(void* user, TwWebArray*) {
    if (IBrowserHost* host = Self(user)->m_host)
        host->ClearPreviewOutfit(Self(user)->m_browser);
}

void CBrowserBindings::DoChangeTab(void* user, TwWebArray* args) {
    TString<char16_t> name;
    // Works as for the outfits: WEBPAGE_TABS stands for no tab, and one range test covers both a
    // missing and an unusable name.
    const unsigned tab = ReadString(args, 0, &name) ? WebUtilTabFromName(name.Str()) : WEBPAGE_TABS;
    if (tab >= WEBPAGE_TABS)
        return Self(user)->InvalidParameters("ChangeTab");
    if (IBrowserHost* host = Self(user)->m_host)
        host->ChangeTab(Self(user)->m_browser, tab);
}

void CBrowserBindings::DoSetLoading(void* user, TwWebArray* args) {
    bool flag = false;
    if (!args || !args->GetBool(0, &flag))
        return Self(user)->InvalidParameters("SetLoading");
    if (IBrowserHost* host = Self(user)->m_host)
        host->SetLoading(Self(user)->m_browser, flag);
}

// The key comes as text because a script number cannot hold all 64-bit values exactly; above 2 to
// the power of 53 digits would be lost.
void CBrowserBindings::DoSetTextEncryptionKey(void* user, TwWebArray* args) {
    int32_t id = 0;
    TString<char16_t> keyText;
    if (!ReadInt(args, 0, &id) || !ReadString(args, 1, &keyText))
        return Self(user)->InvalidParameters("SetTextEncryptionKey");
    TString<char> ascii;
    ascii.AssignToAscii(keyText.Count() ? keyText.Str() : u"");
    // The base follows the prefix (0x, 0 or none). The key itself is never
    // written to the log.
    char* end = nullptr;
    // Base 0 lets the prefix decide: "0x10" gives 16, "010" gives 8 and "10" gives 10.
    const uint64_t key = std::strtoull(ascii.Count() ? ascii.Str() : "", &end, 0);
    // The whole text has to be a number: for "12z" end stops at the 'z' and the call is refused.
    // Empty text needs the length test, since end then points at the terminator and looks like a
    // complete read.
    if (!end || *end || !ascii.Length())
        return Self(user)->InvalidParameters("SetTextEncryptionKey");
    if (IBrowserHost* host = Self(user)->m_host)
        host->SetTextKey(Self(user)->m_browser, static_cast<uint32_t>(id), key);
}

// Decides both what the page is told and whether DoPickupAllItems may run. It is true only if the
// account has the store tab feature as well.
bool CBrowserBindings::IsStoreTabActive() const {
    // Only while a player is attached: its wallet is the attached player's.
    if (!m_currencyMgr)
        return false;
    const AccountClient::CContext* account = AccountClientContext();
    return account && account->FindFeature(PAGE_ACCOUNT_FEATURE_STORE_TAB) != nullptr;
}

void CBrowserBindings::DoIsRudiruvUzezActive(void* user, TwWebArray*, IWebPromise* promise) {
    const TRef<TwWebValue> value = TwWebNewBool(Self(user)->IsStoreTabActive());
    promise->Resolve(value.Get());
}

namespace {

// The buffer of 40 characters holds a GUID with braces and its terminator.
void SetGuid(TwWebObject* out, const char16_t* key, const Guid& id) {
    char16_t text[40];
    GuidToStr(id, text, 40);
    out->SetString(key, text);
}

// Names from the portal may be null; the page then gets an empty string, so the key is there in
// either case.
void SetText(TwWebObject* out, const char16_t* key, const char16_t* text) { out->SetString(key, text ? text : u""); }

// A person of a page's list: {id, name} and one number of theirs.
void AddPerson(TwWebArray* list, const PortalClient::CUser* user, const char16_t* key, double value) {
    TRef<TwWebObject> entry = TwWebNewObject();
    SetGuid(entry.Get(), u"id", user->GetUserId());
    SetText(entry.Get(), u"name", user->GetName());
    entry->SetDouble(key, value);
    list->InsertObject(entry.Get(), TW_WEB_END);
}

void ResolveArray(IWebPromise* promise, TwWebArray* array) {
    const TRef<TwWebValue> value = TwWebNewArrayValue(array);
    promise->Resolve(value.Get());
}

}  // namespace

// Without a portal context the promise is still resolved, with an empty list, so the page does not
// have to handle an error.
void CBrowserBindings::DoAccountGetContacts(void*, TwWebArray*, IWebPromise* promise) {
    TRef<TwWebArray> list = TwWebNewArray();
    if (const PortalClient::CContext* portal = PortalClientContextGet()) {
        TArray<PortalClient::CContact*> contacts;
        portal->GetContacts(&contacts);
        for (const PortalClient::CContact* contact : contacts) {
            const PortalClient::CUser* target = contact->GetTarget();
            // A contact without a user behind it has no id or name to show and is left out.
            if (!target)
                continue;
            AddPerson(list.Get(), target, u"relation", contact->GetState());
        }
    }
    ResolveArray(promise, list.Get());
}

void CBrowserBindings::DoAccountGetGuilds(void*, TwWebArray*, IWebPromise* promise) {
    TRef<TwWebArray> list = TwWebNewArray();
    if (const PortalClient::CContext* portal = PortalClientContextGet()) {
        TArray<PortalClient::CGroup*> groups;
        portal->GetGroups(&groups);
        // The model also keeps guilds the player only saw (a leaderboard's
        // ranked guilds, as empty groups): the page gets the account's own.
        const PortalClient::CUser* self = portal->GetClientUser();
        for (const PortalClient::CGroup* group : groups) {
            // FindMember gives a negative index for someone who is not a member. If the client's
            // own user is not known, membership cannot be tested and no guild is listed.
            if (group->GetType() != PORTAL_GROUP_TYPE_GUILD || !self || group->FindMember(self) < 0)
                continue;
            TRef<TwWebArray> members = TwWebNewArray();
            for (unsigned i = 0; i < group->MemberCount(); ++i) {
                const PortalClient::CUser* member = group->MemberAt(i).user;
                if (!member)
                    continue;
                // The rank of the member's role in this guild; 0 without one.
                const char16_t* roleName = member->GetGroupRole(group);
                // The member carries only the name of the role, so the rank is looked up among the
                // roles of this group. A missing name and one the group does not know both end as
                // 0.
                const CPlRole* role = roleName && *roleName ? group->FindRole(roleName) : nullptr;
                AddPerson(members.Get(), member, u"rank", role ? role->GetRank() : 0);
            }
            TRef<TwWebObject> guild = TwWebNewObject();
            SetText(guild.Get(), u"name", group->GetName());
            guild->SetArray(u"members", members.Get());
            list->InsertObject(guild.Get(), TW_WEB_END);
        }
    }
    ResolveArray(promise, list.Get());
}

void CBrowserBindings::DoCharacterGetParty(void*, TwWebArray*, IWebPromise* promise) {
    TRef<TwWebObject> party = TwWebNewObject();
    TRef<TwWebArray> members = TwWebNewArray();
    // The client's own party channel: an invitation to another party's
    // channel is no party of the player's.
    const PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CChannel* channel = portal ? portal->GetClientParty() : nullptr;
    // A channel of another type is treated as no party: the page gets an empty name and an empty
    // member list, not a rejection.
    if (channel && channel->GetType() != PORTAL_CHANNEL_TYPE_PARTY)
        channel = nullptr;
    SetText(party.Get(), u"name", channel ? channel->GetName() : u"");
    for (unsigned i = 0; channel && i < channel->MemberCount(); ++i) {
        const PortalClient::CUser* member = channel->MemberAt(i).user;
        if (!member)
            continue;
        AddPerson(members.Get(), member, u"role", member->GetChannelRole(channel));
    }
    party->SetArray(u"members", members.Get());
    const TRef<TwWebValue> value = TwWebNewObjectValue(party.Get());
    promise->Resolve(value.Get());
}

// Has the same condition as the store tab, so a page cannot collect items while the tab is
// reported as inactive. The new pickup values do not come from here but from the mail
// notifications.
void CBrowserBindings::DoPickupAllItems(void* user, TwWebArray*) {
    CBrowserBindings* self = Self(user);
    if (!self->IsStoreTabActive() || !self->m_mail)
        return;
    if (!self->m_mail->PickupAll())
        LogPrintfA(LOG_ERROR, "VaraWeb: the pickup request did not go out");
}

namespace {

// Count, item id and the optional skin and upgrade ids of a page's item
// link; each id is looked up as its content record (unknown: none).
struct PageItemLink {
    // Only the count is a plain number; the other three are content records, with null for none.
    uint32_t count = 0;
    const void* item = nullptr;
    const void* skin = nullptr;
    const void* upgrade = nullptr;
};

// False means that an argument has the wrong type, not that an id is unknown. An id without a
// record leaves its pointer null and the call still succeeds.
bool ReadItemLink(TwWebArray* args, PageItemLink* out) {
    int32_t values[4] = {};
    if (!ReadInt(args, 0, &values[0]) || !ReadInt(args, 1, &values[1]))
        return false;
    // Skin and upgrade may be left out, but one that is given must be an integer. The argument
    // list exists at this point, since the two reads above succeeded.
    for (unsigned i = 2; i < 4; ++i)
        if (args->Count() > i && !ReadInt(args, i, &values[i]))
            return false;
    // The item context's own lookups; without content there is nothing to link.
    const bool content = ContentContext() != nullptr;
    // Maps negative numbers to 0, which the lookups below take as "none". Thus -5 becomes 0 and is
    // never cast to a large unsigned id.
    const auto id = [](int32_t value) { return value > 0 ? static_cast<uint32_t>(value) : 0u; };
    out->count = id(values[0]);
    out->item = content && id(values[1]) ? ItemClient::ItemCliFindItemDef(id(values[1])) : nullptr;
    out->skin = content && id(values[2]) ? ItemClient::ItemCliFindSkin(id(values[2])) : nullptr;
    out->upgrade = content && id(values[3]) ? ItemClient::ItemCliFindItemDef(id(values[3])) : nullptr;
    return true;
}

}  // namespace

// Differs from DoChatItemInsert only in where the link ends up; both read their arguments through
// ReadItemLink.
void CBrowserBindings::DoChatItemSend(void* user, TwWebArray* args) {
    PageItemLink link;
    if (!ReadItemLink(args, &link))
        return Self(user)->InvalidParameters("ChatItemSend");
    // The link goes into the chat input line, for the player to send.
    Ui::UiChatLinkInsertItem(link.count, link.item, link.skin, link.upgrade, nullptr);
}

void CBrowserBindings::DoChatItemInsert(void* user, TwWebArray* args) {
    PageItemLink link;
    if (!ReadItemLink(args, &link))
        return Self(user)->InvalidParameters("ChatItemInsert");
    // The link goes to the chat's active send target.
    Ui::UiChatLinkSendItem(link.count, link.item, link.skin, link.upgrade, nullptr);
}

}  // namespace VaraWeb
