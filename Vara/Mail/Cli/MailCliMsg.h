#pragma once
// The mail messages of the game connection (module 28). The server's:
//   746 an item of a parcel being built, 747 its text, 748 its store
//   delivery, 749 its header (the parcel is complete), 750 a parcel gone,
//   751 a template letter, 752 coins taken, 753 an item taken, 754 the extra
//   attachment taken, 755 a request answered, 756 an item's new count;
//   985 an item in the pickup box, 986 the box's coins, 987 an item gone
//   from the box, 988 its new count.
// The client's: 259 delete, 260 and 263-265 parcel actions, 261 read, 262
// return, 266 take an item, 267 and 268 trading-post listings, 269-271 a
// letter (attachments, text, header), 356 pick up everything.
// A message that breaks the server's order (a piece for another parcel
// than the one being built, an item id already held, an id the mailbox
// does not hold, transaction id 0) is dropped with a data-check line and
// the mailbox as it was.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t MAIL_MSG_MODULE = 28;

// Whether requests can leave: the game connection is up.
bool MailCliConnected();

// The requests; false when there is no game connection.
bool MailSendParcel(uint16_t msgId, uint32_t parcelId);                           // 259, 261
bool MailSendParcelRequest(uint16_t msgId, uint32_t parcelId, uint32_t transId);  // 260, 262-265
bool MailSendTakeItem(uint32_t parcelId, uint32_t itemId, uint32_t transId);      // 266
bool MailSendSellItem(uint32_t transId, uint32_t itemId, uint16_t count, uint32_t unitPrice);  // 267

struct MailSendOffer {
    uint16_t count;
    uint32_t unitPrice;
} __attribute__((packed));
bool MailSendSellOffers(uint32_t transId, uint32_t itemId, const MailSendOffer* offers, uint8_t count);  // 268

struct MailSendAttachment {
    uint32_t itemId;
    uint8_t count;
} __attribute__((packed));
// 269, 270 and 271 in this order.
bool MailSendLetter(uint32_t transId, const MailSendAttachment* attachments, uint8_t attachmentCount,
                    const char16_t* text, const char16_t* recipient, const char16_t* subject, uint32_t coins,
                    uint16_t option, uint32_t replyParcel, uint8_t flag);
bool MailSendPickupAll();  // 356

void MailCliMsgStartup();
