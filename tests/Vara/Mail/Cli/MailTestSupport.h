/*
 * Supplies the mail tests with input and with a way to read the outcome. Add fills a content pack
 * with the records that messages refer to by id or Guid, and the small writers return the bytes of
 * one server message each, ready to be fed to the client. CMailRecorder, once registered with the
 * mail context, turns its callbacks into text lines in the order they come, which a test compares
 * with the expected list.
 */
#pragma once
// The mail tests' content and messages: a mail template (content type 28)
// of the plain kind and one that is not, a store record to deliver, and
// writers of the mail server messages.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/StrGuid.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Support/TestLines.h"

namespace MailTest {

constexpr uint32_t TEMPLATE = 5;        // not plain: subject text 700, body 701, sender 702
constexpr uint32_t PLAIN_TEMPLATE = 6;  // counts as plain
constexpr uint32_t NOTICE_TEMPLATE = 7;  // the mail notice's record
constexpr uint32_t STORE_TYPE = 12;
// The record in Add and a StoreInfo message must carry the same Guid for one to lead to the other,
// so both can take it from here.
inline Guid StoreGuid() { return Guid{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}}; }

inline void Add(CContentPackBuilder& pack, uint32_t ns) {
    using namespace MailClient;
    // Both types are described to the pack before a record of either is added.
    pack.SetStandardTypeInfo(CONTENT_TYPE_MAIL_TEMPLATE);
    pack.SetStandardTypeInfo(STORE_TYPE);
    const auto mailTemplate = [&](uint32_t id, uint32_t flags) {
        // The new record is turned into its byte offset in the pack, and each field is then
        // written at that offset plus the field's own.
        const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_MAIL_TEMPLATE, ns, nullptr, 0, id,
                                                                     u"Mail.Template", nullptr, MAIL_TEMPLATE_BYTES));
        pack.SetU32(at + MAIL_TEMPLATE_FLAGS, flags);
        pack.SetU32(at + MAIL_TEMPLATE_SUBJECT_TEXT, 700);
        pack.SetU32(at + MAIL_TEMPLATE_TEXT, 701);
        pack.SetU32(at + MAIL_TEMPLATE_SENDER_TEXT, 702);
    };
    mailTemplate(TEMPLATE, 0);
    mailTemplate(PLAIN_TEMPLATE, TEMPLATE_FLAG_PLAIN);
    // The mail notice: a template under the notice's Guid, body text 703.
    Guid notice{};
    // Copies the words as they lie in memory, so the array must hold at least the size of a Guid.
    std::memcpy(&notice, MAIL_NOTICE_GUID_WORDS, sizeof notice);
    const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_MAIL_TEMPLATE, ns, &notice, 0, NOTICE_TEMPLATE,
                                                                 u"Mail.Notice", nullptr, MAIL_TEMPLATE_BYTES));
    // Only the flags and the body text are written here; unlike the other templates, the notice
    // gets no subject or sender text.
    pack.SetU32(at + MAIL_TEMPLATE_FLAGS, TEMPLATE_FLAG_PLAIN);
    pack.SetU32(at + MAIL_TEMPLATE_TEXT, 703);
    const Guid store = StoreGuid();
    (void)pack.AddStandardRecord(STORE_TYPE, ns, &store, 0, 90, u"Gem Upgrade", nullptr);
}

// The arguments are not in message order: value comes last here so that it can have a default, but
// it is written before count, which goes as a fixed word and not packed.
inline std::string Item(uint32_t parcel, uint32_t item, uint32_t content, uint16_t count, uint32_t value = 3) {
    return MsgPeerWriter(746).Packed(parcel).Packed(item).Packed(content).Packed(value).Word(count).Bytes();
}
inline std::string Body(uint32_t parcel, const std::u16string& text) {
    return MsgPeerWriter(747).Packed(parcel).String(text).Bytes();
}
// The Guid goes as its 16 bytes in memory order, with no packing or length.
inline std::string StoreInfo(uint32_t parcel, uint32_t value, const Guid& store) {
    std::string id(16, '\0');
    std::memcpy(id.data(), &store, 16);
    return MsgPeerWriter(748).Packed(parcel).Packed(value).Raw(id).Bytes();
}
// As in Item, value is the last argument but is written ahead of the two strings.
inline std::string Header(uint32_t parcel, uint32_t coins, uint32_t flags, const std::u16string& sender,
                          const std::u16string& subject, uint32_t value = 4) {
    return MsgPeerWriter(749).Packed(parcel).Packed(coins).Packed(flags).Packed(value).String(sender).String(subject)
        .Bytes();
}
// The closing 8 is the same for every parcel, so a test cannot vary it through this writer.
inline std::string TemplateParcel(uint32_t parcel, uint32_t templateId, uint32_t coins = 0, uint32_t extra = 0,
                                  uint32_t flags = 0) {
    return MsgPeerWriter(751).Packed(parcel).Packed(templateId).Packed(coins).Packed(extra).Packed(flags).Packed(8)
        .Bytes();
}
inline std::string One(uint16_t id, uint32_t a) { return MsgPeerWriter(id).Packed(a).Bytes(); }
inline std::string Two(uint16_t id, uint32_t a, uint32_t b) { return MsgPeerWriter(id).Packed(a).Packed(b).Bytes(); }
// The response is a single byte between two packed numbers, and the recorder prints it by name.
inline std::string Response(uint32_t trans, uint8_t response, uint32_t value) {
    return MsgPeerWriter(755).Packed(trans).Byte(response).Packed(value).Bytes();
}
inline std::string ItemCount(uint32_t parcel, uint32_t item, uint16_t count) {
    return MsgPeerWriter(756).Packed(parcel).Packed(item).Word(count).Bytes();
}
// The packed 1 between content and count is fixed.
inline std::string PickupItem(uint32_t item, uint32_t content, uint16_t count) {
    return MsgPeerWriter(985).Packed(item).Packed(content).Packed(1).Word(count).Bytes();
}
inline std::string PickupCount(uint32_t item, uint16_t count) {
    return MsgPeerWriter(988).Packed(item).Word(count).Bytes();
}

// Every notification as a line.
class CMailRecorder : public MailClient::IContextNotify, public CTestLines {
public:
    void OnMailReset() override {
        lines.push_back("reset");
        // The recorder leaves from inside the context's own callback, so the context has to allow
        // a removal while it is notifying.
        if (leaveOnReset)
            MailClientContext()->RemoveNotify(this);
    }
    void OnParcelAdded(MailClient::CParcel* p) override { Line("added", p); }
    // Gives the index as well as the id, for example "removed 4 at 0", so a test can check the
    // position too.
    void OnParcelRemoved(MailClient::CParcel* p, unsigned index) override {
        Line("removed", p, " at " + std::to_string(index));
    }
    void OnParcelCoinsTaken(MailClient::CParcel* p, uint32_t coins) override {
        Line("coins", p, " " + std::to_string(coins));
    }
    void OnParcelExtraTaken(MailClient::CParcel* p) override { Line("extra", p); }
    void OnParcelItemTaken(MailClient::CParcel* p, uint32_t item) override {
        Line("item taken", p, " " + std::to_string(item));
    }
    // Reads as "item count 4 70=2" for two left of item 70 in parcel 4.
    void OnParcelItemCount(MailClient::CParcel* p, uint32_t item, uint32_t count) override {
        Line("item count", p, " " + std::to_string(item) + "=" + std::to_string(count));
    }
    void OnParcelRead(MailClient::CParcel* p) override { Line("read", p); }
    void OnParcelDeleted(MailClient::CParcel* p) override { Line("deleted", p); }
    void OnMailResponse(uint32_t trans, uint32_t response, uint32_t value) override {
        lines.push_back("response " + std::to_string(trans) + " " + MailClient::MailConstResponseName(response) + " " +
                        std::to_string(value));
    }
    void OnPickupChanged() override { lines.push_back("pickup"); }

    // When a test sets this to false, the recorder stays registered across a reset and must be
    // removed before it is destroyed.
    bool leaveOnReset = true;

private:
    // Reads the id from the parcel during the callback, so the parcel must still be alive then,
    // even when it is being removed. Coins of 25 from parcel 4 give "coins 4 25".
    void Line(const char* what, MailClient::CParcel* p, const std::string& more = "") {
        lines.push_back(std::string(what) + " " + std::to_string(p->GetId()) + more);
    }
};

}  // namespace MailTest
