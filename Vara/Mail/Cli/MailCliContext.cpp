// The mailbox: parcels built from the server's pieces, what is taken from
// them, the pickup box, and the player's requests.

#include "Vara/Mail/Cli/MailCliContext.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Mail/Cli/MailCliMsg.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItemConst.h"

namespace MailClient {

namespace {

// Keeps the client's mailbox in step with the server and sends the player's requests. A parcel's
// items, text and store info collect in one building slot, m_incoming; its header or template
// message completes it, and Append moves it into the list and the id map and tells the listeners.
// Item records sit in one table of the context, while parcels and the pickup box hold only their
// ids, so a record has one owner. A request with a transaction id gets its answer through
// Response. Coins and items leave a parcel when CoinsTaken or ItemTaken reports it, not when the
// request goes out.
constexpr const char* RESPONSE_NAMES[MAIL_RESPONSES] = {
    "success",           "processing_prev",   "inventory_full",       "bad_recipient",        "bad_coins",
    "bad_item",          "unavailable",       "timed_out",            "too_large",            "sender_is_blocked",
    "recipient_is_self", "too_many_listings", "invalid_offer",        "not_verified",         "coin_cap",
    "spamming",          nullptr,             nullptr,                "new_restricted_coins", "new_restricted_items",
    "wallet_full",       nullptr,             nullptr,                "attach_items_and_coins",
};

// Copies a server text that is valid literal text, else "...".
void CopyChecked(char16_t* dst, const char16_t* src, unsigned dstChars) {
    // Checking at this point lets the getters hand the stored sender, subject and text to Literal
    // without another test. A null text becomes "..." as well.
    StrCopy(dst, src && TextValidateLiteral(src) ? src : u"...", dstChars);
}

TextCoded Literal(uint32_t textId, const char16_t* text) {
    return TextEncodeStrWithParams(textId, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))});
}

// Without a template the word reads as 0, which the callers take as no flag or no text.
uint32_t TemplateWord(const void* templateDef, uint32_t offset) {
    return templateDef ? CharClient::CharCliContentWord(templateDef, offset) : 0;
}

// A template's text with the player's name (13) and their race's name (14);
// without a controlled player and character, the text alone.
TextCoded TemplateText(uint32_t textId) {
    if (!textId)
        return TextEncodeStr(TEXT_MAIL_NONE);
    CharClient::CContext* chars = CharClientContext();
    const CharClient::CPlayer* player = chars ? chars->GetControlledPlayer() : nullptr;
    const CharClient::CCharacter* character = chars ? chars->GetControlledCharacter() : nullptr;
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    // One missing value drops both parameters, so a text is never encoded with just one of them
    // filled. The name becomes a literal parameter and must pass the same validation as a server
    // text; the race is bounded before it is used to look up its name.
    if (!player || !stats || stats->GetRace() >= CHAR_RACES || !player->GetName() || !player->GetName()[0] ||
        !TextValidateLiteral(player->GetName()))
        return TextEncodeStr(textId);
    // The scratch results stay valid together until the frame ends.
    const TextCoded name = Literal(TEXT_MAIL_LITERAL, player->GetName());
    // The race's name comes as a text id rather than as characters, so it is encoded too, and both
    // values go in as coded parameters in neighbouring slots.
    const TextCoded race = TextEncodeStr(ConstCharNameOfRace(stats->GetRace()));
    return TextEncodeStrWithParams(textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name),
                                            TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, race)});
}

}  // namespace

// Numbers inside the table can also lack a name: 15 gives "spamming", but 16 and 17 are null
// entries and give "unknown", just like a number past the end.
const char* MailConstResponseName(uint32_t response) {
    return response < MAIL_RESPONSES && RESPONSE_NAMES[response] ? RESPONSE_NAMES[response] : "unknown";
}

// ---- CParcel ----

CParcel::CParcel(CContext* context, uint32_t parcelId) : m_context(context), m_id(parcelId) {}

// An empty sender is enough by itself, whatever the flags say. SetHeader keeps such a sender empty
// for this test, and SetTemplate stores none.
bool CParcel::IsFromVara() const {
    return !m_sender[0] ||
           (m_flags & (PARCEL_FLAG_FROM_GAME | PARCEL_FLAG_STORE | PARCEL_FLAG_NOTICE | PARCEL_FLAG_SENDER_SHOWN)) != 0;
}

bool CParcel::IsPlain() const {
    return !m_template || (TemplateWord(m_template, MAIL_TEMPLATE_FLAGS) & TEMPLATE_FLAG_PLAIN) != 0;
}

// A missing id gives the item count, an index past the end, so callers compare the result with the
// count before they use it.
unsigned CParcel::IndexOfItem(uint32_t itemId) const {
    for (unsigned i = 0; i < m_itemIds.Count(); ++i)
        if (m_itemIds[i] == itemId)
            return i;
    return m_itemIds.Count();
}

const MailItem* CParcel::GetItem(unsigned index) const {
    return index < m_itemIds.Count() ? m_context->GetItem(m_itemIds[index]) : nullptr;
}

// The context's table also holds the items of other parcels and of the pickup box; the HoldsItem
// test keeps those from being reached through this parcel.
const MailItem* CParcel::GetItemById(uint32_t itemId) const {
    return HoldsItem(itemId) ? m_context->GetItem(itemId) : nullptr;
}

// The first match wins, so the order of the tests is the rule. A store parcel with
// PARCEL_FLAG_SENDER_SHOWN and a sender shows that name; without the flag the same parcel shows
// the store's text, although the name is still stored.
TextCoded CParcel::GetSenderText() const {
    if ((m_flags & PARCEL_FLAG_SENDER_SHOWN) && m_sender[0])
        return Literal(TEXT_MAIL_SENDER_SHOWN, m_sender);
    if (m_flags & PARCEL_FLAG_FROM_GAME)
        return TextEncodeStr(TEXT_MAIL_SENDER_GAME);
    if (m_flags & (PARCEL_FLAG_STORE | PARCEL_FLAG_NOTICE))
        return TextEncodeStr(TEXT_MAIL_SENDER_STORE);
    if (m_flags & (PARCEL_FLAG_FIXED_A | PARCEL_FLAG_FIXED_B))
        return TextEncodeStr(TEXT_MAIL_SENDER_FIXED);
    if (m_template) {
        const uint32_t text = TemplateWord(m_template, MAIL_TEMPLATE_SENDER_TEXT);
        return TextEncodeStr(text ? text : TEXT_MAIL_NONE);
    }
    return m_sender[0] ? Literal(TEXT_MAIL_LITERAL, m_sender) : TextEncodeStr(TEXT_MAIL_NONE);
}

// Follows the order of GetSenderText, except that PARCEL_FLAG_SENDER_SHOWN has no say: a store
// parcel with a shown sender keeps the store's subject. The subject the server sent is reached
// only without those flags and without a template.
TextCoded CParcel::GetSubjectText() const {
    if (m_flags & PARCEL_FLAG_FROM_GAME)
        return TextEncodeStr(TEXT_MAIL_SUBJECT_GAME);
    if (m_flags & (PARCEL_FLAG_STORE | PARCEL_FLAG_NOTICE))
        return TextEncodeStr(TEXT_MAIL_SUBJECT_STORE);
    if (m_flags & (PARCEL_FLAG_FIXED_A | PARCEL_FLAG_FIXED_B))
        return TextEncodeStr(TEXT_MAIL_SUBJECT_FIXED);
    if (m_template)
        return TemplateText(TemplateWord(m_template, MAIL_TEMPLATE_SUBJECT_TEXT));
    return m_subject[0] ? Literal(TEXT_MAIL_LITERAL, m_subject) : TextEncodeStr(TEXT_MAIL_SUBJECT_NONE);
}

// Store and notice parcels, and the two fixed kinds, share a sender and a subject but part ways
// here, so their flags are tested one by one.
TextCoded CParcel::GetText() const {
    if (m_flags & PARCEL_FLAG_FROM_GAME)
        return TextEncodeStr(TEXT_MAIL_TEXT_GAME);
    if (m_flags & PARCEL_FLAG_STORE) {
        // The delivery names its store record; without one (or when the
        // content lacks it) the letter has no text to show.
        Guid guid;
        // The id is kept as plain bytes; copying it into a Guid avoids reading the byte array
        // through a pointer of another type.
        std::memcpy(&guid, m_storeId, sizeof guid);
        static const uint8_t ZERO[GUID_BYTES] = {};
        const void* store = std::memcmp(m_storeId, ZERO, GUID_BYTES) ? ContentContext()->FindByGuid(guid) : nullptr;
        // The store record does not hold the text itself but refers to a name record, and the text
        // is found in that. If either step gives nothing, name stays null and the check below
        // falls back to TEXT_MAIL_NONE.
        const uint32_t nameRecord = store ? CharClient::CharCliContentWord(store, ContentSchema::RECORD_NAME) : 0;
        const char16_t* name =
            nameRecord ? ItemConstRecordText(ContentArenaRange(nameRecord, ContentSchema::NAME_RECORD_BYTES),
                                             ContentSchema::NAME_TEXT)
                       : nullptr;
        if (!DATA_CHECK_OK(name && name[0] && TextValidateLiteral(name),
                           "mail: parcel %u: could not find its store record", m_id))
            return TextEncodeStr(TEXT_MAIL_NONE);
        return Literal(TEXT_MAIL_LITERAL, name);
    }
    if (m_flags & PARCEL_FLAG_NOTICE) {
        // A notice shows the text it came with only when its sender is shown too; otherwise the
        // fixed notice text is used, even if m_text is filled.
        if (!(m_flags & PARCEL_FLAG_SENDER_SHOWN))
            return TextEncodeStr(TEXT_MAIL_TEXT_NOTICE);
        return m_text[0] ? Literal(TEXT_MAIL_LITERAL, m_text) : TextEncodeStr(TEXT_MAIL_TEXT_NOTICE_EMPTY);
    }
    if (m_flags & PARCEL_FLAG_FIXED_A)
        return TextEncodeStr(TEXT_MAIL_TEXT_FIXED_A);
    if (m_flags & PARCEL_FLAG_FIXED_B)
        return TextEncodeStr(TEXT_MAIL_TEXT_FIXED_B);
    if (m_template)
        return TemplateText(TemplateWord(m_template, MAIL_TEMPLATE_TEXT));
    return m_text[0] ? Literal(TEXT_MAIL_LITERAL, m_text) : TextEncodeStr(TEXT_MAIL_NONE);
}

// The message goes out on each call, also for a parcel already read. A repeated call just does not
// set the flag or tell the listeners again.
void CParcel::MarkRead() {
    MailSendParcel(261, m_id);
    if (m_flags & PARCEL_FLAG_READ)
        return;
    m_flags |= PARCEL_FLAG_READ;
    m_context->Notify(&IContextNotify::OnParcelRead, this);
}

// Only marks the parcel. It stays in the mailbox and its pointer stays good until ParcelRemoved or
// DropAll frees it, so listeners and lists must look at the flag if they want to hide it.
void CParcel::Delete() {
    MailSendParcel(259, m_id);
    m_flags |= PARCEL_FLAG_DELETED;
    m_context->Notify(&IContextNotify::OnParcelDeleted, this);
}

// Shared path of the numbered parcel requests. Without a connection TakeTransactionId gives the
// invalid id, nothing is sent, and the caller gets that id back as the sign of failure.
uint32_t CParcel::Request(uint16_t msgId) {
    const uint32_t transId = m_context->TakeTransactionId();
    if (transId)
        MailSendParcelRequest(msgId, m_id, transId);
    return transId;
}

uint32_t CParcel::RequestAction() { return Request(260); }
uint32_t CParcel::RequestAction263() { return Request(263); }
uint32_t CParcel::RequestAction264() { return Request(264); }
uint32_t CParcel::RequestAction265() { return Request(265); }

// Asks for the item without touching the list: the id stays in m_itemIds until ItemTaken reports
// it gone, so a refused request needs no undoing.
uint32_t CParcel::TakeItem(unsigned itemIndex) {
    if (itemIndex >= m_itemIds.Count())
        return MAIL_INVALID_TRANSACTION_ID;
    const uint32_t transId = m_context->TakeTransactionId();
    if (transId)
        MailSendTakeItem(m_id, m_itemIds[itemIndex], transId);
    return transId;
}

uint32_t CParcel::ReturnToSender() {
    // The flag arrives with the parcel's header or template message, or is set by the Take methods
    // once a parcel has been emptied.
    if (m_flags & PARCEL_FLAG_NO_RETURN)
        return MAIL_INVALID_TRANSACTION_ID;
    return Request(262);
}

void CParcel::SetText(const char16_t* text) { CopyChecked(m_text, text, PARCEL_TEXT_CHARS + 1); }

// storeId must point to GUID_BYTES readable bytes; they are copied, and GetText looks the store
// record up by them later.
void CParcel::SetStoreInfo(uint32_t value, const uint8_t* storeId) {
    m_storeValue = value;
    std::memcpy(m_storeId, storeId, GUID_BYTES);
}

void CParcel::SetHeader(uint32_t coins, uint32_t flags, uint32_t value, const char16_t* sender,
                        const char16_t* subject) {
    // An empty sender stays empty: it marks a letter from the game itself.
    if (sender && sender[0])
        CopyChecked(m_sender, sender, PARCEL_SENDER_CHARS + 1);
    else
        m_sender[0] = 0;
    // A null subject is turned into empty text first, because CopyChecked would make "..." of a
    // null pointer.
    CopyChecked(m_subject, subject ? subject : u"", PARCEL_SUBJECT_CHARS + 1);
    m_coins = coins;
    m_flags = flags;
    m_value = value;
}

// Keeps the pointer, not a copy, so the content record must outlive the parcel. Sender, subject
// and text are left alone, since the getters read the template's text ids instead.
void CParcel::SetTemplate(const void* templateDef, uint32_t coins, uint32_t extra, uint32_t flags, uint32_t value) {
    m_template = templateDef;
    m_coins = coins;
    m_extra = extra;
    m_flags = flags;
    m_value = value;
}

bool CParcel::TakeCoins(uint32_t coins) {
    // Refusing more than the parcel holds also keeps the unsigned subtraction from wrapping. From
    // 50 coins, taking 30 leaves 20 and the flags as they are; taking those 20 from a parcel
    // without items then sets PARCEL_FLAG_NO_RETURN.
    if (coins > m_coins)
        return false;
    m_coins -= coins;
    if (!m_coins && !m_itemIds.Count())
        m_flags |= PARCEL_FLAG_NO_RETURN;
    return true;
}

bool CParcel::TakeItemById(uint32_t itemId) {
    const unsigned index = IndexOfItem(itemId);
    if (index >= m_itemIds.Count())
        return false;
    // The id leaves the list before the context is told to forget the item, so the parcel never
    // lists an item already forgotten.
    m_itemIds.RemoveAt(index);
    m_context->ForgetItem(itemId);
    if (!m_itemIds.Count() && !m_coins)
        m_flags |= PARCEL_FLAG_NO_RETURN;
    return true;
}

void CParcel::TakeExtra() {
    m_extra = 0;
    // The coins do not keep a parcel returnable here.
    if (!m_itemIds.Count())
        m_flags |= PARCEL_FLAG_NO_RETURN;
}

// ---- CContext ----

CContext::~CContext() { DropAll(); }

// Being mailable is not enough: the item must also lie in the controlled character's inventory.
// Without such a character the answer is false.
bool CContext::CanMailItem(const ItemClient::CItem* item) const {
    if (!item)
        return false;
    CharClient::CContext* chars = CharClientContext();
    CharClient::CCharacter* character = chars ? chars->GetControlledCharacter() : nullptr;
    CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
    return inventory && inventory->ContainsItem(item) && item->IsItemMailable(0);
}

// Searches the list because ParcelRemoved needs the position, which the id map does not hold. Id 0
// can be refused at once, as BeginParcel builds no parcel under it.
int CContext::FindParcelIndex(uint32_t parcelId) const {
    if (!parcelId)
        return -1;
    for (unsigned i = 0; i < m_parcels.Count(); ++i)
        if (m_parcels[i]->GetId() == parcelId)
            return static_cast<int>(i);
    return -1;
}

// Finds finished parcels only. The one being built is not in the map yet, and the Incoming methods
// rely on this to tell a new parcel from one already in the mailbox.
CParcel* CContext::FindParcel(uint32_t parcelId) const {
    CParcel* const* parcel = parcelId ? m_parcelsById.Get(parcelId) : nullptr;
    return parcel ? *parcel : nullptr;
}

// Parcels made from a template do not count towards the limit, so the list may be longer than
// MAILBOX_FULL_PARCELS without the mailbox being full.
bool CContext::IsMailboxFull() const {
    unsigned plain = 0;
    for (const CParcel* parcel : m_parcels)
        plain += parcel->GetTemplate() ? 0 : 1;
    return plain >= MAILBOX_FULL_PARCELS;
}

bool CContext::HasUnopenedParcel() const {
    // Masking both bits and comparing with one tests two things at once: PARCEL_FLAG_PARCEL must
    // be set and PARCEL_FLAG_READ clear.
    for (const CParcel* parcel : m_parcels)
        if ((parcel->GetFlags() & (PARCEL_FLAG_PARCEL | PARCEL_FLAG_READ)) == PARCEL_FLAG_PARCEL)
            return true;
    return false;
}

const MailItem* CContext::GetPickupItem(unsigned index) const {
    return index < m_pickupItemIds.Count() ? m_items.Get(m_pickupItemIds[index]) : nullptr;
}

// Frees the half-built parcel separately, because it is not in m_parcels before Append. No
// listener is told here; Reset does that before it calls this.
void CContext::DropAll() {
    MemDelete(m_incoming);
    m_incoming = nullptr;
    for (CParcel* parcel : m_parcels)
        MemDelete(parcel);
    m_parcels.Clear();
    m_parcelsById.Clear();
    m_items.Clear();
    m_pickupItemIds.Clear();
    m_pickupCoins = 0;
}

void CContext::Reset() {
    // Listeners are told while the parcels still exist, so that they can let go of their pointers.
    // By the end of the reset they must all have unregistered, which the assertion below checks.
    m_notify.Notify(&IContextNotify::OnMailReset);
    DropAll();
    ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()");
}

uint32_t CContext::NextTransactionId() {
    const uint32_t id = m_nextTransactionId;
    // After 4294967295 comes 1, not 0: callers test the id for zero to see whether a request may
    // be sent.
    m_nextTransactionId = m_nextTransactionId == UINT32_MAX ? 1 : m_nextTransactionId + 1;
    return id;
}

// No number is used up while there is no connection.
uint32_t CContext::TakeTransactionId() { return MailCliConnected() ? NextTransactionId() : MAIL_INVALID_TRANSACTION_ID; }

uint32_t CContext::ParcelAction(uint32_t parcelId) {
    CParcel* parcel = FindParcel(parcelId);
    return parcel ? parcel->RequestAction() : MAIL_INVALID_TRANSACTION_ID;
}

// The checks all come before the transaction id is taken, so one item that may not be mailed
// refuses the whole letter without sending anything or using up a number.
uint32_t CContext::SendMail(const ComposeRecord& compose) {
    CharClient::CContext* chars = CharClientContext();
    CharClient::CCharacter* character = chars ? chars->GetControlledCharacter() : nullptr;
    CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
    if (!inventory)
        return MAIL_INVALID_TRANSACTION_ID;
    MailSendAttachment attachments[MAIL_ITEM_SLOTS] = {};
    uint8_t attachmentCount = 0;
    // Empty slots are skipped and the rest packed together, so a gap between two items in the
    // compose record does not show in the message.
    for (ItemClient::CItem* item : compose.items) {
        if (!item)
            continue;
        // Only what the character carries in its bags, account storage,
        // overflow or shared slots goes out, and only whole stacks that
        // fit the letter's count.
        uint32_t slot = 0;
        const uint32_t location = item->GetLocationType();
        const bool carried = location == CharClient::ConstItem::LOCATION_INVENTORY ||
                             location == CharClient::ConstItem::LOCATION_INVENTORY_ACCOUNT ||
                             location == CharClient::ConstItem::LOCATION_INVENTORY_OVERFLOW ||
                             location == CharClient::ConstItem::LOCATION_INVENTORY_SHARED;
        const uint32_t count = item->GetStackQuantity();
        // The location type does not say whose bags are meant, hence the comparison with this
        // character's inventory. The count travels as one byte, where a stack of 256 would turn
        // into 0.
        if (!DATA_CHECK_OK(item->IsItemMailable(0) && carried && item->GetLocationInventory(&slot) == inventory &&
                               count <= 0xFF,
                           "mail: item %u may not be mailed", item->GetId()))
            return MAIL_INVALID_TRANSACTION_ID;
        attachments[attachmentCount++] = {item->GetId(), static_cast<uint8_t>(count)};
    }
    const uint32_t transId = TakeTransactionId();
    if (!transId)
        return MAIL_INVALID_TRANSACTION_ID;
    char16_t recipient[COMPOSE_RECIPIENT_CHARS + 1], subject[COMPOSE_SUBJECT_CHARS + 1], text[COMPOSE_TEXT_CHARS + 1];
    // The message is built from local copies bounded by the letter's limits, and a null field goes
    // out as empty text.
    StrCopy(recipient, compose.recipient ? compose.recipient : u"", COMPOSE_RECIPIENT_CHARS + 1);
    StrCopy(subject, compose.subject ? compose.subject : u"", COMPOSE_SUBJECT_CHARS + 1);
    StrCopy(text, compose.text ? compose.text : u"", COMPOSE_TEXT_CHARS + 1);
    MailSendLetter(transId, attachments, attachmentCount, text, recipient, subject, compose.coins,
                   static_cast<uint16_t>(compose.option), compose.replyParcel, compose.flag ? 1 : 0);
    return transId;
}

// The invalid id is written first, so *transactionId is defined on each failing path. A true
// result means the request was handed on, not that anything was sold.
bool CContext::SellItemOffers(const ItemClient::CItem* item, const SellOffer* offers, unsigned offerCount,
                              uint32_t* transactionId) {
    *transactionId = MAIL_INVALID_TRANSACTION_ID;
    if (!CanMailItem(item) || !offers || !offerCount || offerCount > SELL_OFFERS_MAX)
        return false;
    TArray<MailSendOffer> wire(42);
    for (unsigned i = 0; i < offerCount; ++i) {
        // The count is sent in 16 bits: 65535 passes, while 65536 would be cut to 0. One bad offer
        // refuses them all, and no transaction id has been taken yet.
        if (!offers[i].count || offers[i].count > 0xFFFF || !offers[i].unitPrice)
            return false;
        wire.Add(MailSendOffer{static_cast<uint16_t>(offers[i].count), offers[i].unitPrice});
    }
    const uint32_t transId = TakeTransactionId();
    if (!transId)
        return false;
    *transactionId = transId;
    MailSendSellOffers(transId, item->GetId(), wire.Data(), static_cast<uint8_t>(offerCount));
    return true;
}

// One count at one price, with the limits and the result rules of SellItemOffers.
bool CContext::SellItem(const ItemClient::CItem* item, uint32_t count, uint32_t unitPrice, uint32_t* transactionId) {
    *transactionId = MAIL_INVALID_TRANSACTION_ID;
    if (!CanMailItem(item) || !count || count > 0xFFFF || !unitPrice)
        return false;
    const uint32_t transId = TakeTransactionId();
    if (!transId)
        return false;
    *transactionId = transId;
    MailSendSellItem(transId, item->GetId(), static_cast<uint16_t>(count), unitPrice);
    return true;
}

// Takes no transaction id, so the only result is what the send function returns; changes to the
// box arrive through the Pickup methods below.
bool CContext::PickupAll() { return MailSendPickupAll(); }

// Opens the building slot or continues with the parcel in it. While parcel 7 is being built, a
// piece for 7 gets it and a piece for 8 gets null, until 7 is appended or discarded.
CParcel* CContext::BeginParcel(uint32_t parcelId) {
    if (!parcelId)
        return nullptr;
    if (!m_incoming)
        m_incoming = MemNew<CParcel>(WldMemCategory(), this, parcelId);
    return m_incoming->GetId() == parcelId ? m_incoming : nullptr;
}

// Needs a parcel in the building slot whose id is not in the map, which the callers check first.
// The slot is emptied before the listeners are told, so they see a finished mailbox and the next
// parcel can begin.
void CContext::Append() {
    CParcel* parcel = m_incoming;
    m_incoming = nullptr;
    m_parcels.Add(parcel);
    m_parcelsById.Add(parcel->GetId(), parcel);
    m_notify.Notify(&IContextNotify::OnParcelAdded, parcel);
}

bool CContext::IncomingItem(uint32_t parcelId, const MailItem& item) {
    // A parcel id already in the mailbox, or an item id already held (by a
    // parcel or the pickup box), would make two owners of one record.
    if (FindParcel(parcelId) || !item.itemId || m_items.Get(item.itemId))
        return false;
    CParcel* parcel = BeginParcel(parcelId);
    if (!parcel)
        return false;
    // The record is added only once the building slot is won, so a refused piece leaves no record
    // behind without an owner.
    m_items.Add(item.itemId, item);
    parcel->AddItemId(item.itemId);
    return true;
}

bool CContext::IncomingText(uint32_t parcelId, const char16_t* text) {
    // A known id must not reach BeginParcel, which would open a second parcel under it.
    CParcel* parcel = FindParcel(parcelId) ? nullptr : BeginParcel(parcelId);
    if (!parcel)
        return false;
    parcel->SetText(text);
    return true;
}

bool CContext::IncomingStoreInfo(uint32_t parcelId, uint32_t value, const uint8_t* storeId) {
    CParcel* parcel = FindParcel(parcelId) ? nullptr : BeginParcel(parcelId);
    if (!parcel)
        return false;
    parcel->SetStoreInfo(value, storeId);
    return true;
}

bool CContext::IncomingParcelHeader(uint32_t parcelId, uint32_t coins, uint32_t flags, uint32_t value,
                                    const char16_t* sender, const char16_t* subject) {
    CParcel* parcel = FindParcel(parcelId) ? nullptr : BeginParcel(parcelId);
    if (!parcel)
        return false;
    parcel->SetHeader(coins, flags, value, sender, subject);
    // This completes the parcel, so its items, text and store info must have come before: from now
    // on the id is known and further pieces for it are refused.
    Append();
    return true;
}

bool CContext::IncomingTemplateParcel(uint32_t parcelId, uint32_t templateId, uint32_t coins, uint32_t extra,
                                      uint32_t flags, uint32_t value) {
    const void* templateDef = templateId ? ContentContext()->GetDef28(templateId) : nullptr;
    if (!templateDef) {
        // The letter is not built; pieces of it that came first would hold
        // the building slot for good and refuse every later letter.
        DiscardIncoming(parcelId);
        // The message counts as handled although no letter was added.
        return true;
    }
    CParcel* parcel = FindParcel(parcelId) ? nullptr : BeginParcel(parcelId);
    if (!parcel)
        return false;
    parcel->SetTemplate(templateDef, coins, extra, flags, value);
    Append();
    return true;
}

// Leaves the slot alone when it holds another parcel. The item records go first, because their ids
// are read from the parcel that is then freed.
void CContext::DiscardIncoming(uint32_t parcelId) {
    if (!m_incoming || m_incoming->GetId() != parcelId)
        return;
    for (unsigned i = 0; i < m_incoming->GetItemCount(); ++i)
        m_items.Remove(m_incoming->GetItemId(i));
    MemDelete(m_incoming);
    m_incoming = nullptr;
}

void CContext::ParcelRemoved(uint32_t parcelId) {
    const int found = FindParcelIndex(parcelId);
    if (found < 0)
        return;
    const unsigned index = static_cast<unsigned>(found);
    CParcel* parcel = m_parcels[index];
    m_parcels.RemoveAt(index);
    m_parcelsById.Remove(parcelId);
    // The parcel is already out of the list and the map, so listeners cannot look it up again, but
    // the object and its item records still live during this call. The index is the place it had
    // before; the pointer must not be kept, as the parcel is freed below.
    m_notify.Notify(&IContextNotify::OnParcelRemoved, parcel, index);
    // Its items' records go with it: nothing else can reach them.
    for (unsigned i = 0; i < parcel->GetItemCount(); ++i)
        m_items.Remove(parcel->GetItemId(i));
    MemDelete(parcel);
}

// An unknown parcel, or more coins than it holds, changes nothing and tells no one.
bool CContext::CoinsTaken(uint32_t parcelId, uint32_t coins) {
    CParcel* parcel = FindParcel(parcelId);
    if (!parcel || !parcel->TakeCoins(coins))
        return false;
    m_notify.Notify(&IContextNotify::OnParcelCoinsTaken, parcel, coins);
    return true;
}

bool CContext::ItemTaken(uint32_t parcelId, uint32_t itemId) {
    CParcel* parcel = FindParcel(parcelId);
    if (!parcel || !parcel->TakeItemById(itemId))
        return false;
    // Listeners get the id alone, since the parcel no longer lists the item and the context has
    // been told to forget it.
    m_notify.Notify(&IContextNotify::OnParcelItemTaken, parcel, itemId);
    return true;
}

bool CContext::ExtraTaken(uint32_t parcelId) {
    CParcel* parcel = FindParcel(parcelId);
    if (!parcel)
        return false;
    parcel->TakeExtra();
    m_notify.Notify(&IContextNotify::OnParcelExtraTaken, parcel);
    return true;
}

// The id is not compared with open requests here; whoever sent one recognises the answer by the id
// it was given.
bool CContext::Response(uint32_t transactionId, uint32_t response, uint32_t value) {
    if (transactionId == MAIL_INVALID_TRANSACTION_ID)
        return false;
    m_notify.Notify(&IContextNotify::OnMailResponse, transactionId, response, value);
    return true;
}

bool CContext::ItemCount(uint32_t parcelId, uint32_t itemId, uint32_t count) {
    CParcel* parcel = FindParcel(parcelId);
    // Parcels and the pickup box share one item table, so the parcel must hold the id before its
    // record is changed. A count of 0 is stored like any other and does not remove the item.
    MailItem* item = parcel && parcel->HoldsItem(itemId) ? m_items.Get(itemId) : nullptr;
    if (!item)
        return false;
    item->count = count;
    m_notify.Notify(&IContextNotify::OnParcelItemCount, parcel, itemId, count);
    return true;
}

bool CContext::PickupItemAdded(const MailItem& item) {
    // The table is shared with the parcels, so an id that one of them holds is refused here too.
    if (!item.itemId || m_items.Get(item.itemId))
        return false;
    m_items.Add(item.itemId, item);
    m_pickupItemIds.Add(item.itemId);
    m_notify.Notify(&IContextNotify::OnPickupChanged);
    return true;
}

void CContext::PickupCoins(uint32_t coins) {
    // The value is the new total, not an addition: 30 followed by 50 leaves 50.
    m_pickupCoins = coins;
    m_notify.Notify(&IContextNotify::OnPickupChanged);
}

bool CContext::PickupItemRemoved(uint32_t itemId) {
    // Only an item of the pickup box: a parcel's item goes with 753.
    unsigned index = 0;
    while (index < m_pickupItemIds.Count() && m_pickupItemIds[index] != itemId)
        ++index;
    if (index >= m_pickupItemIds.Count())
        return false;
    m_items.Remove(itemId);
    // The last id fills the gap, so the order is not kept: removing 4 from 4, 7, 9 leaves 9, 7. An
    // index used with GetPickupItem before may name another item afterwards.
    m_pickupItemIds[index] = m_pickupItemIds.Top();
    m_pickupItemIds.Pop();
    m_notify.Notify(&IContextNotify::OnPickupChanged);
    return true;
}

bool CContext::PickupItemCount(uint32_t itemId, uint32_t count) {
    bool inBox = false;
    // The search goes through the box's own ids because a hit in m_items alone could be a parcel's
    // item.
    for (const uint32_t id : m_pickupItemIds)
        inBox = inBox || id == itemId;
    MailItem* item = inBox ? m_items.Get(itemId) : nullptr;
    if (!item)
        return false;
    item->count = count;
    m_notify.Notify(&IContextNotify::OnPickupChanged);
    return true;
}

}  // namespace MailClient

void MailCliStartup() {
    CMailContextSlot::Register();
    MailCliMsgStartup();
}

// Looks the record up afresh on each call and returns null without content. The type is checked
// because callers read the record at mail template offsets, which would hold other data in a
// record of another type.
const void* MailCliNoticeRecord() {
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    Guid guid = {};
    static_assert(sizeof guid == sizeof MailClient::MAIL_NOTICE_GUID_WORDS);
    std::memcpy(&guid, MailClient::MAIL_NOTICE_GUID_WORDS, sizeof guid);
    const void* record = content->FindByGuid(guid);
    if (!record)
        return nullptr;
    const uint32_t type = CharClient::CharCliContentWord(record, ContentSchema::RECORD_TYPE);
    return DATA_CHECK_OK(type == MailClient::CONTENT_TYPE_MAIL_TEMPLATE, "mail: the notice record has type %u", type)
               ? record
               : nullptr;
}

// The encoded words are scratch text, so they are copied into the caller's array and closed with
// TERM_FINAL: 3 words give 4 entries. Without a record or a text id the array is left untouched;
// if encoding gives no words, it holds just the terminator and the result is false.
bool MailCliNoticeText(TArray<char16_t>* coded) {
    const void* record = MailCliNoticeRecord();
    const uint32_t textId = record ? MailClient::TemplateWord(record, MailClient::MAIL_TEMPLATE_TEXT) : 0;
    if (!textId)
        return false;
    const TextCoded text = MailClient::TemplateText(textId);
    unsigned words = 0;
    while (text.words && text.words[words])
        ++words;
    coded->Assign(text.words, words);
    const char16_t end = TERM_FINAL;
    coded->Append(&end, 1);
    return words != 0;
}
