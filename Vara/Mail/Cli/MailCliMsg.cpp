// The mail messages: the server's, each checked and handed to the mailbox,
// and the client's requests.

#include "Vara/Mail/Cli/MailCliMsg.h"

#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace {

using MailClient::MailItem;

#pragma pack(push, 1)
// The records are packed so that each member follows the last without padding: this one takes 2 +
// 4 * 4 + 2 = 20 bytes, where natural alignment would make it 24 and move parcelId from offset 2
// to 4. After msgId, the members must stand in the same order and widths as the entries of
// s_def746; the same holds for each record below and its table.
struct MailMsgSrv746 {
    uint16_t msgId;
    uint32_t parcelId;
    uint32_t itemId;
    uint32_t contentId;
    uint32_t value;
    uint16_t count;
};
// The record holds a pointer to the text, not the characters, so its size does not depend on the
// text's length.
struct MailMsgSrv747 {
    uint16_t msgId;
    uint32_t parcelId;
    const char16_t* text;
};
struct MailMsgSrv748 {
    uint16_t msgId;
    uint32_t parcelId;
    uint32_t value;
    uint8_t storeId[MailClient::GUID_BYTES];
};
struct MailMsgSrv749 {
    uint16_t msgId;
    uint32_t parcelId;
    uint32_t coins;
    uint32_t flags;
    uint32_t value;
    const char16_t* sender;
    const char16_t* subject;
};
// Shared by 750 and 754, which carry nothing but the parcel.
struct MailMsgParcel {
    uint16_t msgId;
    uint32_t parcelId;
};
struct MailMsgSrv751 {
    uint16_t msgId;
    uint32_t parcelId;
    uint32_t templateId;
    uint32_t coins;
    uint32_t extra;
    uint32_t flags;
    uint32_t value;
};
// Shared by 752 and 753: value is an amount of coins in the first and an item id in the second.
struct MailMsgParcelValue {
    uint16_t msgId;
    uint32_t parcelId;
    uint32_t value;
};
struct MailMsgSrv755 {
    uint16_t msgId;
    uint32_t transactionId;
    uint8_t response;
    uint32_t value;
};
struct MailMsgSrv756 {
    uint16_t msgId;
    uint32_t parcelId;
    uint32_t itemId;
    uint16_t count;
};
// The layout of 746 without the parcel id, as the pickup box belongs to no parcel.
struct MailMsgSrv985 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t contentId;
    uint32_t value;
    uint16_t count;
};
struct MailMsgSrv986 {
    uint16_t msgId;
    uint32_t coins;
};
struct MailMsgSrv987 {
    uint16_t msgId;
    uint32_t itemId;
};
struct MailMsgSrv988 {
    uint16_t msgId;
    uint32_t itemId;
    uint16_t count;
};

struct MailMsgCliParcel {
    uint16_t msgId;
    uint32_t parcelId;
};
// Here the parcel id comes before the transaction id, while 267, 268 and 269 put the transaction
// id first. Both are uint32_t, so the compiler does not notice a swap.
struct MailMsgCliParcelRequest {
    uint16_t msgId;
    uint32_t parcelId;
    uint32_t transactionId;
};
struct MailMsgCli266 {
    uint16_t msgId;
    uint32_t parcelId;
    uint32_t itemId;
    uint32_t transactionId;
};
struct MailMsgCli267 {
    uint16_t msgId;
    uint32_t transactionId;
    uint32_t itemId;
    uint16_t count;
    uint32_t unitPrice;
};
// offerCount and offers together answer to the single array entry in s_req268: the count comes
// directly before the pointer. SELL_OFFERS_MAX, 255, is also the largest count this byte can hold.
struct MailMsgCli268 {
    uint16_t msgId;
    uint32_t transactionId;
    uint32_t itemId;
    uint8_t offerCount;
    const MailSendOffer* offers;
};
struct MailMsgCli269 {
    uint16_t msgId;
    uint32_t transactionId;
    uint8_t attachmentCount;
    const MailSendAttachment* attachments;
};
struct MailMsgCli270 {
    uint16_t msgId;
    const char16_t* text;
};
struct MailMsgCli271 {
    uint16_t msgId;
    const char16_t* recipient;
    const char16_t* subject;
    uint32_t coins;
    uint16_t option;
    uint32_t replyParcel;
    uint8_t flag;
};
struct MailMsgCli356 {
    uint16_t msgId;
};
#pragma pack(pop)

// Table entries for the plain integer members: MP for uint32_t, MW for uint16_t and MB for
// uint8_t.
constexpr MsgFieldDef MP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef MW = MsgField(MP_WORD);
constexpr MsgFieldDef MB = MsgField(MP_BYTE);

// The tables are constinit, so they are filled in before any code runs, but not const, because
// MAIL_REQUESTS holds them through non-const pointers.
constinit MsgFieldDef s_def746[] = {MsgId(746), MP, MP, MP, MP, MW, MsgEnd()};
// The string limits count the terminator: 576 characters give 577 here, the size of the parcel's
// own m_text.
constinit MsgFieldDef s_def747[] = {MsgId(747), MP, MsgField(MP_STRING, MailClient::PARCEL_TEXT_CHARS + 1), MsgEnd()};
constinit MsgFieldDef s_def748[] = {MsgId(748), MP, MP, MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_def749[] = {MsgId(749),
                                    MP,
                                    MP,
                                    MP,
                                    MP,
                                    MsgField(MP_STRING, MailClient::PARCEL_SENDER_CHARS + 1),
                                    MsgField(MP_STRING, MailClient::PARCEL_SUBJECT_CHARS + 1),
                                    MsgEnd()};
constinit MsgFieldDef s_def750[] = {MsgId(750), MP, MsgEnd()};
constinit MsgFieldDef s_def751[] = {MsgId(751), MP, MP, MP, MP, MP, MP, MsgEnd()};
constinit MsgFieldDef s_def752[] = {MsgId(752), MP, MP, MsgEnd()};
constinit MsgFieldDef s_def753[] = {MsgId(753), MP, MP, MsgEnd()};
constinit MsgFieldDef s_def754[] = {MsgId(754), MP, MsgEnd()};
constinit MsgFieldDef s_def755[] = {MsgId(755), MP, MB, MP, MsgEnd()};
constinit MsgFieldDef s_def756[] = {MsgId(756), MP, MP, MW, MsgEnd()};
constinit MsgFieldDef s_def985[] = {MsgId(985), MP, MP, MP, MW, MsgEnd()};
constinit MsgFieldDef s_def986[] = {MsgId(986), MP, MsgEnd()};
constinit MsgFieldDef s_def987[] = {MsgId(987), MP, MsgEnd()};
constinit MsgFieldDef s_def988[] = {MsgId(988), MP, MW, MsgEnd()};

constinit MsgFieldDef s_req259[] = {MsgId(259), MP, MsgEnd()};
constinit MsgFieldDef s_req260[] = {MsgId(260), MP, MP, MsgEnd()};
constinit MsgFieldDef s_req261[] = {MsgId(261), MP, MsgEnd()};
constinit MsgFieldDef s_req262[] = {MsgId(262), MP, MP, MsgEnd()};
constinit MsgFieldDef s_req263[] = {MsgId(263), MP, MP, MsgEnd()};
constinit MsgFieldDef s_req264[] = {MsgId(264), MP, MP, MsgEnd()};
constinit MsgFieldDef s_req265[] = {MsgId(265), MP, MP, MsgEnd()};
constinit MsgFieldDef s_req266[] = {MsgId(266), MP, MP, MP, MsgEnd()};
constinit MsgFieldDef s_req267[] = {MsgId(267), MP, MP, MW, MP, MsgEnd()};
// The layout of one array element, without a message id: a word and a dword for each
// MailSendOffer, in that struct's member order.
constinit MsgFieldDef s_req268_offer[] = {MW, MP, MsgEnd()};
constinit MsgFieldDef s_req268[] = {MsgId(268), MP, MP,
                                    MsgField(MP_ARRAY_VAR_SMALL, MailClient::SELL_OFFERS_MAX, s_req268_offer),
                                    MsgEnd()};
constinit MsgFieldDef s_req269_item[] = {MP, MB, MsgEnd()};
constinit MsgFieldDef s_req269[] = {MsgId(269), MP,
                                    MsgField(MP_ARRAY_VAR_SMALL, MailClient::MAIL_ITEM_SLOTS, s_req269_item),
                                    MsgEnd()};
constinit MsgFieldDef s_req270[] = {MsgId(270), MsgField(MP_STRING, MailClient::COMPOSE_TEXT_CHARS + 1), MsgEnd()};
// A written subject may have 32 characters, half of the 64 a received one may carry, so the two
// limits are not interchangeable.
constinit MsgFieldDef s_req271[] = {MsgId(271),
                                    MsgField(MP_STRING, MailClient::COMPOSE_RECIPIENT_CHARS + 1),
                                    MsgField(MP_STRING, MailClient::COMPOSE_SUBJECT_CHARS + 1),
                                    MP,
                                    MW,
                                    MP,
                                    MB,
                                    MsgEnd()};
constinit MsgFieldDef s_req356[] = {MsgId(356), MsgEnd()};
// A new request's table has to be added here to be registered. The element tables s_req268_offer
// and s_req269_item stay out, since they are reached through the array entries of their requests.
MsgFieldDef* const MAIL_REQUESTS[] = {s_req259, s_req260, s_req261, s_req262, s_req263, s_req264, s_req265,
                                      s_req266, s_req267, s_req268, s_req269, s_req270, s_req271, s_req356};

// Looked up at every call instead of being kept in a static, because each client context thread
// has its own mailbox.
MailClient::CContext* Mail() { return MailClientContext(); }

// The mailbox is changed by the call inside the check's argument, so the check must evaluate that
// argument exactly once; this goes for the other handlers with a check too. The quoted condition
// is only text and has to be kept in step with the context by hand.
void Recv746(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv746*>(record);
    MailItem item;
    item.itemId = msg->itemId;
    item.contentId = msg->contentId;
    item.count = msg->count;
    item.value = msg->value;
    WLD_MSG_CHECK(Mail()->IncomingItem(msg->parcelId, item), msg->msgId,
                  "parcel being built && !m_items.Contains(itemId)");
}

// Pieces of two parcels may not be mixed: a text for parcel 6 while parcel 5 is still being built
// is answered false and changes nothing.
void Recv747(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv747*>(record);
    WLD_MSG_CHECK(Mail()->IncomingText(msg->parcelId, msg->text), msg->msgId,
                  "m_incomingParcel->GetParcelId() == parcelId");
}

// storeId is passed as a pointer to the 16 bytes inside the record, which the parcel has its own
// m_storeId array for.
void Recv748(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv748*>(record);
    WLD_MSG_CHECK(Mail()->IncomingStoreInfo(msg->parcelId, msg->value, msg->storeId), msg->msgId,
                  "m_incomingParcel->GetParcelId() == parcelId");
}

// This completes the parcel, so its items, text and store delivery have to arrive before it.
void Recv749(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv749*>(record);
    WLD_MSG_CHECK(Mail()->IncomingParcelHeader(msg->parcelId, msg->coins, msg->flags, msg->value, msg->sender,
                                               msg->subject),
                  msg->msgId, "m_incomingParcel->GetParcelId() == parcelId");
}

// There is no check because an id the mailbox does not hold is allowed here and simply does
// nothing.
void Recv750(const void* record) { Mail()->ParcelRemoved(static_cast<const MailMsgParcel*>(record)->parcelId); }

// The check also passes when the content lacks the template, so a good result does not prove that
// a parcel was added. The extra value comes only this way; 749 has no member for it.
void Recv751(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv751*>(record);
    WLD_MSG_CHECK(Mail()->IncomingTemplateParcel(msg->parcelId, msg->templateId, msg->coins, msg->extra, msg->flags,
                                                 msg->value),
                  msg->msgId, "m_incomingParcel->GetParcelId() == parcelId");
}

// The value is what was taken, not what is left. For a parcel with 100 coins, a message for 150 is
// answered false and the 100 stay, which keeps the unsigned amount from wrapping below zero.
void Recv752(const void* record) {
    const auto* msg = static_cast<const MailMsgParcelValue*>(record);
    WLD_MSG_CHECK(Mail()->CoinsTaken(msg->parcelId, msg->value), msg->msgId, "parcel && m_coins >= coins");
}

// The value is the item's id and not its place in the parcel; idx in the quoted condition is the
// place found for that id.
void Recv753(const void* record) {
    const auto* msg = static_cast<const MailMsgParcelValue*>(record);
    WLD_MSG_CHECK(Mail()->ItemTaken(msg->parcelId, msg->value), msg->msgId, "parcel && idx < m_itemIds.Count()");
}

void Recv754(const void* record) {
    const auto* msg = static_cast<const MailMsgParcel*>(record);
    WLD_MSG_CHECK(Mail()->ExtraTaken(msg->parcelId), msg->msgId, "parcel");
}

// An answer for transaction id 0 is refused, since 0 is what a request gives when nothing was
// sent.
void Recv755(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv755*>(record);
    WLD_MSG_CHECK(Mail()->Response(msg->transactionId, msg->response, msg->value), msg->msgId,
                  "message.transactionId != MAIL_INVALID_TRANSACTION_ID");
}

void Recv756(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv756*>(record);
    WLD_MSG_CHECK(Mail()->ItemCount(msg->parcelId, msg->itemId, msg->count), msg->msgId, "parcel && mailItem");
}

// Attached items and pickup items share one dictionary, m_items, so an item id that a parcel still
// holds is refused here as well.
void Recv985(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv985*>(record);
    MailItem item;
    item.itemId = msg->itemId;
    item.contentId = msg->contentId;
    item.count = msg->count;
    item.value = msg->value;
    WLD_MSG_CHECK(Mail()->PickupItemAdded(item), msg->msgId, "!m_items.Contains(itemId)");
}

// PickupCoins reports no failure, so there is nothing to check.
void Recv986(const void* record) { Mail()->PickupCoins(static_cast<const MailMsgSrv986*>(record)->coins); }

void Recv987(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv987*>(record);
    WLD_MSG_CHECK(Mail()->PickupItemRemoved(msg->itemId), msg->msgId, "m_items.Contains(itemId)");
}

void Recv988(const void* record) {
    const auto* msg = static_cast<const MailMsgSrv988*>(record);
    WLD_MSG_CHECK(Mail()->PickupItemCount(msg->itemId, msg->count), msg->msgId, "m_items.Contains(itemId)");
}

// Each row's id, table, record size and handler must belong together. The handlers take a const
// void* and cast it to their own record, so the compiler does not catch a row that pairs a handler
// with another message's size.
constexpr WldMsgEntry MAIL_MESSAGES[] = {
    {746, s_def746, sizeof(MailMsgSrv746), &Recv746},      {747, s_def747, sizeof(MailMsgSrv747), &Recv747},
    {748, s_def748, sizeof(MailMsgSrv748), &Recv748},      {749, s_def749, sizeof(MailMsgSrv749), &Recv749},
    {750, s_def750, sizeof(MailMsgParcel), &Recv750},      {751, s_def751, sizeof(MailMsgSrv751), &Recv751},
    {752, s_def752, sizeof(MailMsgParcelValue), &Recv752}, {753, s_def753, sizeof(MailMsgParcelValue), &Recv753},
    {754, s_def754, sizeof(MailMsgParcel), &Recv754},      {755, s_def755, sizeof(MailMsgSrv755), &Recv755},
    {756, s_def756, sizeof(MailMsgSrv756), &Recv756},      {985, s_def985, sizeof(MailMsgSrv985), &Recv985},
    {986, s_def986, sizeof(MailMsgSrv986), &Recv986},      {987, s_def987, sizeof(MailMsgSrv987), &Recv987},
    {988, s_def988, sizeof(MailMsgSrv988), &Recv988},
};

}  // namespace

// Connected means that the net client has a connection object to give; the object's own state is
// not looked at.
bool MailCliConnected() { return NetVaraClientGetVaraConn() != nullptr; }

// Only 259 and 261 have this layout; another id would send a record that does not fit its table.
// Neither carries a transaction id, so no 755 can refer to them.
bool MailSendParcel(uint16_t msgId, uint32_t parcelId) { return MissionCliSend(MailMsgCliParcel{msgId, parcelId}); }
// For 260 and 262 to 265, which share this layout.
bool MailSendParcelRequest(uint16_t msgId, uint32_t parcelId, uint32_t transId) {
    return MissionCliSend(MailMsgCliParcelRequest{msgId, parcelId, transId});
}
// Takes the item's id, so a caller that works with an index has to turn it into the id first.
bool MailSendTakeItem(uint32_t parcelId, uint32_t itemId, uint32_t transId) {
    return MissionCliSend(MailMsgCli266{266, parcelId, itemId, transId});
}
// The count is 16 bits wide, so a caller with a wider one must check it before the call: 65537
// would arrive here as 1.
bool MailSendSellItem(uint32_t transId, uint32_t itemId, uint16_t count, uint32_t unitPrice) {
    return MissionCliSend(MailMsgCli267{267, transId, itemId, count, unitPrice});
}
// The record carries only the pointer, so offers must hold count entries and stay valid during the
// call. A count of 256 would already have been narrowed to 0.
bool MailSendSellOffers(uint32_t transId, uint32_t itemId, const MailSendOffer* offers, uint8_t count) {
    return MissionCliSend(MailMsgCli268{268, transId, itemId, count, offers});
}
// A letter goes out as three messages: the attachments, the text, then the address with the coins.
// Only 269 carries the transaction id, so nothing but their order ties 270 and 271 to it; keep the
// order and send nothing in between.
bool MailSendLetter(uint32_t transId, const MailSendAttachment* attachments, uint8_t attachmentCount,
                    const char16_t* text, const char16_t* recipient, const char16_t* subject, uint32_t coins,
                    uint16_t option, uint32_t replyParcel, uint8_t flag) {
    // Asked once before the first message, so that without a connection none of the three is sent.
    if (!MailCliConnected())
        return false;
    MissionCliSend(MailMsgCli269{269, transId, attachmentCount, attachments});
    MissionCliSend(MailMsgCli270{270, text});
    // The result is that of this last message alone.
    return MissionCliSend(MailMsgCli271{271, recipient, subject, coins, option, replyParcel, flag});
}
bool MailSendPickupAll() { return MissionCliSend(MailMsgCli356{356}); }

// Registers the 15 server messages with their handlers and the 14 requests, which need only their
// tables. The counts come from the arrays, so a new row needs no change here.
void MailCliMsgStartup() {
    WldMsgRegister(MAIL_MSG_MODULE, MAIL_MESSAGES, sizeof MAIL_MESSAGES / sizeof *MAIL_MESSAGES, MAIL_REQUESTS,
                   sizeof MAIL_REQUESTS / sizeof *MAIL_REQUESTS);
}
