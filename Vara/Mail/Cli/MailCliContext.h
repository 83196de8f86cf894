#pragma once
// The mailbox: the player's parcels as the game server describes them, the
// items attached to them and the trading-post pickup box. The server builds
// a parcel with a few pieces (items 746, text 747, store delivery 748) and
// completes it with its header (749) or as a template letter (751); later
// messages report what was taken, remove parcels and answer the client's
// requests by transaction id (MailCliMsg.h).
//
// The mail panels, the inventory's tooltips and the trading-post pages read
// the context and listen to it:
//
//   MailClient::CContext* mail = MailClientContext();
//   for (unsigned i = 0; i < mail->GetParcelCount(); ++i)
//       if (!mail->GetParcel(i)->IsRead())
//           mail->GetParcel(i)->MarkRead();
//
// Every request takes its transaction id from one counter that never gives
// 0; a request made without a game connection sends nothing and answers 0
// (no answer will ever come for it).
//
// One context per client context thread, in property slot 47; nothing here
// takes locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContext.h"

namespace ItemClient {
class CItem;
}

namespace MailClient {

constexpr uint32_t MAIL_INVALID_TRANSACTION_ID = 0;
constexpr uint32_t MAIL_ITEM_SLOTS = 5;
// Parcels without a template from which the mailbox counts as full.
constexpr uint32_t MAILBOX_FULL_PARCELS = 10;

// What the server's pieces may carry (characters, without the terminator).
constexpr uint32_t PARCEL_SENDER_CHARS = 72;
constexpr uint32_t PARCEL_SUBJECT_CHARS = 64;
constexpr uint32_t PARCEL_TEXT_CHARS = 576;
// What a letter the player writes may carry.
constexpr uint32_t COMPOSE_RECIPIENT_CHARS = 72;
constexpr uint32_t COMPOSE_SUBJECT_CHARS = 32;
constexpr uint32_t COMPOSE_TEXT_CHARS = 512;
constexpr uint32_t SELL_OFFERS_MAX = 255;

constexpr uint32_t GUID_BYTES = 16;

// Parcel flags. The server sets all but READ, NO_RETURN and DELETED, which
// the client also sets itself.
constexpr uint32_t PARCEL_FLAG_FROM_GAME = 0x2;
constexpr uint32_t PARCEL_FLAG_STORE = 0x4;      // a store delivery: its text is the store record's name
constexpr uint32_t PARCEL_FLAG_NOTICE = 0x8;     // a notice; its sender shows literally with SENDER_SHOWN
constexpr uint32_t PARCEL_FLAG_READ = 0x10;
constexpr uint32_t PARCEL_FLAG_NO_RETURN = 0x40;  // the attachments are gone: it can no longer be returned
constexpr uint32_t PARCEL_FLAG_PARCEL = 0x80;     // a parcel the player opens
constexpr uint32_t PARCEL_FLAG_DELETED = 0x100;
constexpr uint32_t PARCEL_FLAG_FIXED_A = 0x200;   // two letter kinds with fixed texts
constexpr uint32_t PARCEL_FLAG_FIXED_B = 0x400;
constexpr uint32_t PARCEL_FLAG_SENDER_SHOWN = 0x1000;
constexpr uint32_t PARCEL_FLAG_2000 = 0x2000;
constexpr uint32_t PARCEL_FLAG_4000 = 0x4000;

// The mail template record (content type 28): its flags (TEMPLATE_FLAG_PLAIN:
// the letter counts as a plain one), then the text ids of its sender, its
// subject and its body; the subject and the body take the player's name
// (coded parameter 13) and their race's name (14).
constexpr uint32_t CONTENT_TYPE_MAIL_TEMPLATE = 28;
constexpr uint32_t MAIL_TEMPLATE_FLAGS = ContentSchema::RECORD_HEADER_BYTES;
constexpr uint32_t MAIL_TEMPLATE_SENDER_TEXT = ContentSchema::RECORD_HEADER_BYTES + 4;
constexpr uint32_t MAIL_TEMPLATE_SUBJECT_TEXT = ContentSchema::RECORD_HEADER_BYTES + 8;
constexpr uint32_t MAIL_TEMPLATE_TEXT = ContentSchema::RECORD_HEADER_BYTES + 12;
constexpr uint32_t MAIL_TEMPLATE_BYTES = ContentSchema::RECORD_HEADER_BYTES + 16;
constexpr uint32_t TEMPLATE_FLAG_PLAIN = 0x8;

// The mail notice the game server raises (the character context's letter
// notification) is the mail template record under this fixed Guid: the
// notice shows its body text.
constexpr uint32_t MAIL_NOTICE_GUID_WORDS[4] = {0x6d1a2c40, 0x4e0b93f7, 0xa25c1e88, 0x3bd70f16};

// The texts of the mailbox.
constexpr uint32_t TEXT_MAIL_LITERAL = 49804;         // parameter 1: a literal
constexpr uint32_t TEXT_MAIL_NONE = 49800;
constexpr uint32_t TEXT_MAIL_SENDER_SHOWN = 248504;    // parameter 1: the sender
constexpr uint32_t TEXT_MAIL_SENDER_GAME = 46602;
constexpr uint32_t TEXT_MAIL_SENDER_STORE = 46260;
constexpr uint32_t TEXT_MAIL_SENDER_FIXED = 171916;
constexpr uint32_t TEXT_MAIL_SUBJECT_GAME = 47897;
constexpr uint32_t TEXT_MAIL_SUBJECT_STORE = 48530;
constexpr uint32_t TEXT_MAIL_SUBJECT_FIXED = 171915;
constexpr uint32_t TEXT_MAIL_SUBJECT_NONE = 263761;
constexpr uint32_t TEXT_MAIL_TEXT_GAME = 46670;
constexpr uint32_t TEXT_MAIL_TEXT_NOTICE = 46963;
constexpr uint32_t TEXT_MAIL_TEXT_NOTICE_EMPTY = 248502;
constexpr uint32_t TEXT_MAIL_TEXT_FIXED_A = 171882;
constexpr uint32_t TEXT_MAIL_TEXT_FIXED_B = 171914;

// The answers of the game server to the mail requests.
constexpr uint32_t MAIL_RESPONSES = 24;
// The response's name; "unknown" for a value without one.
const char* MailConstResponseName(uint32_t response);

// An item attached to a parcel or waiting in the pickup box.
struct MailItem {
    uint32_t itemId = 0;
    uint32_t contentId = 0;
    uint32_t count = 0;
    uint32_t value = 0;  // handed on from the server
};

class CParcel;

// Notifications, in this order.
class IContextNotify {
public:
    // Every listener leaves during this call.
    virtual void OnMailReset() {}
    virtual void OnParcelAdded(CParcel* parcel) { (void)parcel; }
    // The parcel is destroyed right after the call.
    virtual void OnParcelRemoved(CParcel* parcel, unsigned index) { (void)parcel, (void)index; }
    virtual void OnParcelCoinsTaken(CParcel* parcel, uint32_t coins) { (void)parcel, (void)coins; }
    virtual void OnParcelExtraTaken(CParcel* parcel) { (void)parcel; }
    virtual void OnParcelItemTaken(CParcel* parcel, uint32_t itemId) { (void)parcel, (void)itemId; }
    virtual void OnParcelItemCount(CParcel* parcel, uint32_t itemId, uint32_t count) {
        (void)parcel, (void)itemId, (void)count;
    }
    virtual void OnParcelRead(CParcel* parcel) { (void)parcel; }
    virtual void OnParcelDeleted(CParcel* parcel) { (void)parcel; }
    virtual void OnMailResponse(uint32_t transactionId, uint32_t response, uint32_t value) {
        (void)transactionId, (void)response, (void)value;
    }
    virtual void OnPickupChanged() {}

protected:
    ~IContextNotify() = default;
};

class CContext;

// One letter of the mailbox. The context builds it from the server's
// pieces and owns it; the panels read it and ask for actions on it.
class CParcel {
public:
    CParcel(CContext* context, uint32_t parcelId);
    CParcel(const CParcel&) = delete;
    CParcel& operator=(const CParcel&) = delete;

    uint32_t GetId() const { return m_id; }
    uint32_t GetCoins() const { return m_coins; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetExtra() const { return m_extra; }
    uint32_t GetValue() const { return m_value; }
    uint32_t GetStoreValue() const { return m_storeValue; }
    const uint8_t* GetStoreId() const { return m_storeId; }
    const void* GetTemplate() const { return m_template; }
    const char16_t* GetSenderRaw() const { return m_sender; }
    const char16_t* GetSubjectRaw() const { return m_subject; }
    const char16_t* GetTextRaw() const { return m_text; }

    bool IsRead() const { return (m_flags & PARCEL_FLAG_READ) != 0; }
    bool IsDeleted() const { return (m_flags & PARCEL_FLAG_DELETED) != 0; }
    bool CanReturn() const { return (m_flags & PARCEL_FLAG_NO_RETURN) == 0; }
    // From the game itself: no sender, or a letter of one of the game's kinds.
    bool IsFromVara() const;
    bool HasFlags2600() const { return (m_flags & (PARCEL_FLAG_FIXED_A | PARCEL_FLAG_FIXED_B | PARCEL_FLAG_2000)) != 0; }
    bool HasFlag4000() const { return (m_flags & PARCEL_FLAG_4000) != 0; }
    bool HasFlag1000() const { return (m_flags & PARCEL_FLAG_SENDER_SHOWN) != 0; }
    bool IsKindMail() const {
        return (m_flags & (PARCEL_FLAG_FROM_GAME | PARCEL_FLAG_STORE | PARCEL_FLAG_NOTICE)) != 0;
    }
    // No template, or one whose flags say it counts as plain.
    bool IsPlain() const;

    unsigned GetItemCount() const { return m_itemIds.Count(); }
    // 0 past the items.
    uint32_t GetItemId(unsigned index) const { return index < m_itemIds.Count() ? m_itemIds[index] : 0; }
    bool HoldsItem(uint32_t itemId) const { return IndexOfItem(itemId) < m_itemIds.Count(); }
    // Null past the items, for an item the parcel does not hold, or one
    // without a record.
    const MailItem* GetItem(unsigned index) const;
    const MailItem* GetItemById(uint32_t itemId) const;

    // The texts as the panels show them (scratch results of the text
    // engine, valid until the frame ends).
    TextCoded GetSenderText() const;
    TextCoded GetSubjectText() const;
    TextCoded GetText() const;

    // ---- The panels' requests ----
    // 261; the parcel turns read (and the listeners hear it) the first time.
    void MarkRead();
    // 259; the parcel is flagged deleted.
    void Delete();
    // 260, 263, 264, 265: the parcel's actions, answered by 750, 752-755.
    uint32_t RequestAction();
    uint32_t RequestAction263();
    uint32_t RequestAction264();
    uint32_t RequestAction265();
    // 266: takes the item at the index; 0 (nothing sent) past the items.
    uint32_t TakeItem(unsigned itemIndex);
    // 262; 0 (nothing sent) for a parcel that can no longer be returned.
    uint32_t ReturnToSender();

    // ---- What the server's messages set (the context's) ----
    void SetText(const char16_t* text);
    void SetStoreInfo(uint32_t value, const uint8_t* storeId);
    void SetHeader(uint32_t coins, uint32_t flags, uint32_t value, const char16_t* sender, const char16_t* subject);
    void SetTemplate(const void* templateDef, uint32_t coins, uint32_t extra, uint32_t flags, uint32_t value);
    void AddItemId(uint32_t itemId) { m_itemIds.Add(itemId); }
    // False (nothing changed) for more coins than the parcel holds.
    bool TakeCoins(uint32_t coins);
    // False (nothing changed) for an item the parcel does not hold.
    bool TakeItemById(uint32_t itemId);
    void TakeExtra();

private:
    unsigned IndexOfItem(uint32_t itemId) const;
    uint32_t Request(uint16_t msgId);

    CContext* m_context;
    uint32_t m_id;
    char16_t m_sender[PARCEL_SENDER_CHARS + 1] = {};
    char16_t m_subject[PARCEL_SUBJECT_CHARS + 1] = {};
    char16_t m_text[PARCEL_TEXT_CHARS + 1] = {};
    TArray<uint32_t> m_itemIds{64};
    uint32_t m_coins = 0;
    uint32_t m_extra = 0;
    uint32_t m_flags = 0;
    uint32_t m_value = 0;
    uint32_t m_storeValue = 0;
    uint8_t m_storeId[GUID_BYTES] = {};
    const void* m_template = nullptr;
};

// A letter the player writes: the composer fills it.
struct ComposeRecord {
    const char16_t* recipient = nullptr;  // cut to COMPOSE_RECIPIENT_CHARS
    const char16_t* subject = nullptr;    // cut to COMPOSE_SUBJECT_CHARS
    const char16_t* text = nullptr;       // cut to COMPOSE_TEXT_CHARS
    uint32_t option = 0;                  // the composer's drop-list choice, sent as 16 bits
    uint32_t coins = 0;
    bool flag = false;
    ItemClient::CItem* items[MAIL_ITEM_SLOTS] = {};
    uint32_t replyParcel = 0;  // the parcel answered when the recipient is its sender, else 0
};

// One price offer of a trading-post listing.
struct SellOffer {
    uint32_t count = 0;      // 1 to 65535
    uint32_t unitPrice = 0;  // above 0
};

class CContext {
public:
    CContext() = default;
    // Drops everything as Reset does, without telling the listeners.
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The controlled character carries the item and it may be mailed.
    bool CanMailItem(const ItemClient::CItem* item) const;
    // Null past the parcels.
    CParcel* GetParcel(unsigned index) const { return index < m_parcels.Count() ? m_parcels[index] : nullptr; }
    // -1 for an id not held (and for 0).
    int FindParcelIndex(uint32_t parcelId) const;
    CParcel* FindParcel(uint32_t parcelId) const;
    unsigned GetParcelCount() const { return m_parcels.Count(); }
    bool IsMailboxFull() const;
    // A parcel with the parcel flag the player has not opened yet.
    bool HasUnopenedParcel() const;

    const MailItem* GetPickupItem(unsigned index) const;
    uint32_t GetPickupCoins() const { return m_pickupCoins; }
    unsigned GetPickupItemCount() const { return m_pickupItemIds.Count(); }
    const MailItem* GetItem(uint32_t itemId) const { return m_items.Get(itemId); }
    unsigned GetItemRecordCount() const { return m_items.Count(); }

    // Tells the listeners (each leaves), then drops every parcel and item.
    void Reset();

    // ---- The requests; each answers its transaction id, 0 when nothing
    // was sent ----
    // 260 for the parcel; 0 for an id not held.
    uint32_t ParcelAction(uint32_t parcelId);
    // 269, 270 and 271; 0 when an attached item may not be mailed.
    uint32_t SendMail(const ComposeRecord& compose);
    // 268; false (out id 0) for an item the player may not mail, an offer
    // without count or price, or none at all.
    bool SellItemOffers(const ItemClient::CItem* item, const SellOffer* offers, unsigned offerCount,
                        uint32_t* transactionId);
    // 267, likewise.
    bool SellItem(const ItemClient::CItem* item, uint32_t count, uint32_t unitPrice, uint32_t* transactionId);
    // 356: everything in the pickup box.
    bool PickupAll();

    void AddNotify(IContextNotify* notify) {
        if (notify && !m_notify.IsRegistered(notify))
            m_notify.Add(notify);
    }
    void RemoveNotify(IContextNotify* notify) {
        if (notify && m_notify.IsRegistered(notify))
            m_notify.Remove(notify);
    }
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_notify.Notify(method, args...);
    }

    // The next transaction id: never 0, after the largest value 1 again.
    uint32_t NextTransactionId();
    // A transaction id when the game connection is up, else 0 (none taken).
    uint32_t TakeTransactionId();
    // For tests: the id the counter gives next (0 stands for 1).
    void SetNextTransactionIdForTest(uint32_t id) { m_nextTransactionId = id ? id : 1; }

    // ---- What the server's messages do; false when the message breaks the
    // server's order (nothing changed) ----
    bool IncomingItem(uint32_t parcelId, const MailItem& item);
    bool IncomingText(uint32_t parcelId, const char16_t* text);
    bool IncomingStoreInfo(uint32_t parcelId, uint32_t value, const uint8_t* storeId);
    bool IncomingParcelHeader(uint32_t parcelId, uint32_t coins, uint32_t flags, uint32_t value,
                              const char16_t* sender, const char16_t* subject);
    // A template that the content lacks is ignored (true, nothing built).
    bool IncomingTemplateParcel(uint32_t parcelId, uint32_t templateId, uint32_t coins, uint32_t extra,
                                uint32_t flags, uint32_t value);
    // An id not held is ignored.
    void ParcelRemoved(uint32_t parcelId);
    bool CoinsTaken(uint32_t parcelId, uint32_t coins);
    bool ItemTaken(uint32_t parcelId, uint32_t itemId);
    bool ExtraTaken(uint32_t parcelId);
    bool Response(uint32_t transactionId, uint32_t response, uint32_t value);
    bool ItemCount(uint32_t parcelId, uint32_t itemId, uint32_t count);
    bool PickupItemAdded(const MailItem& item);
    void PickupCoins(uint32_t coins);
    bool PickupItemRemoved(uint32_t itemId);
    bool PickupItemCount(uint32_t itemId, uint32_t count);

    // The parcel's item records go with the item.
    void ForgetItem(uint32_t itemId) { m_items.Remove(itemId); }
    // The parcel under construction, or null.
    const CParcel* GetIncomingParcel() const { return m_incoming; }

private:
    // The parcel under construction for the id: a new one when none is; null
    // when another parcel is being built or the id is 0.
    CParcel* BeginParcel(uint32_t parcelId);
    void Append();
    void DiscardIncoming(uint32_t parcelId);
    void DropAll();

    TArray<CParcel*> m_parcels{64};
    // The same parcels by id, for the lookups of every message and panel.
    TDictionary<uint32_t, CParcel*> m_parcelsById{64};
    TDictionary<uint32_t, MailItem> m_items{8};
    CParcel* m_incoming = nullptr;
    TWorldListeners<IContextNotify> m_notify;
    uint32_t m_pickupCoins = 0;
    uint32_t m_nextTransactionId = 1;
    TArray<uint32_t> m_pickupItemIds{64};
};

}  // namespace MailClient

constexpr unsigned PROP_SLOT_MAIL_CLIENT = 47;
using CMailContextSlot = TWorldContextSlot<MailClient::CContext, PROP_SLOT_MAIL_CLIENT>;

inline MailClient::CContext* MailClientContext() { return CMailContextSlot::Get(); }
// The mail notice's record in the loaded content: null when the content has
// none under the notice's Guid, or a record of another type there.
const void* MailCliNoticeRecord();
// The coded body text of that record (the player's and race's names filled
// in as in a template letter); false without the record or without a text.
bool MailCliNoticeText(TArray<char16_t>* coded);
// The context's slot and the module's messages (MailCliMsg.h).
void MailCliStartup();
