// The party and squad messages to the game server and its answer: records
// whose first word is the message id, packed by their definitions.
#include "Vara/Portal/PlSquadMsg.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/Cli/PlCli.h"

namespace {

// Turns each call on the sender object into a packed record, finds the field definition by the
// record's message id and hands both to the game connection. A send reports false when there is no
// connection or a field does not pack. The answer comes back through the handler registered at
// start-up, which passes it to the portal context of the current thread. The definitions, the id
// switch and the registration list describe the same messages and must change together.
constexpr uint32_t SQUAD_MSG_MODULE = 58;

#pragma pack(push, 1)
// The records are packed to one byte so that their size equals the one computed from the
// definition, which SquadSend asserts. With default alignment a record such as SquadMsgObject (2 +
// 4 + 4 + 1 = 11 bytes) would be padded and fail that check.
struct SquadMsgFlag {  // 306
    uint16_t msgId;
    uint8_t flag;
};
struct SquadMsgUser {  // 307
    uint16_t msgId;
    Guid userId;
};
struct SquadMsgObject {  // 308
    uint16_t msgId;
    uint32_t transactionId;
    uint32_t value;
    uint8_t flag;
};
// Holds only a pointer to the name, so the caller's text must stay valid until SquadSend returns.
struct SquadMsgNamedUser {  // 309, 310
    uint16_t msgId;
    uint32_t transactionId;
    Guid userId;
    const char16_t* userName;
};
struct SquadMsgValue {  // 311, 312
    uint16_t msgId;
    uint32_t transactionId;
    uint32_t value;
};
struct SquadMsgText {  // 313, 314
    uint16_t msgId;
    const char* text;
};
// Received only: it has no case in SquadDefOf and is never passed to SquadSend.
struct SquadMsgReply {  // 886
    uint16_t msgId;
    uint32_t transactionId;
    uint64_t result;
};
#pragma pack(pop)

// Each definition lists its fields in the order of the matching struct, starting with the id. A
// field added to one side only breaks the size assertion; two swapped fields of equal size would
// go unnoticed.
constinit MsgFieldDef s_squadDef306[] = {MsgId(306), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_squadDef307[] = {MsgId(307), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_squadDef308[] = {MsgId(308), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_BYTE), MsgEnd()};
// The name limit is enforced when the record is packed: a longer name makes the send return false,
// as names are not cut the way texts are.
constinit MsgFieldDef s_squadDef309[] = {MsgId(309), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16),
                                    MsgField(MP_STRING, PortalClient::USER_NAME_CHARS), MsgEnd()};
constinit MsgFieldDef s_squadDef310[] = {MsgId(310), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16),
                                    MsgField(MP_STRING, PortalClient::USER_NAME_CHARS), MsgEnd()};
constinit MsgFieldDef s_squadDef311[] = {MsgId(311), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_squadDef312[] = {MsgId(312), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_squadDef313[] = {MsgId(313), MsgField(MP_CSTRING, PortalClient::PL_SQUAD_TEXT_BYTES), MsgEnd()};
constinit MsgFieldDef s_squadDef314[] = {MsgId(314), MsgField(MP_CSTRING, PortalClient::PL_SQUAD_TEXT_BYTES), MsgEnd()};
constinit MsgFieldDef s_squadDef886[] = {MsgId(886), MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};

// Null for an id that is not sent, which SquadSend asserts against. A new message needs a case
// here as well as its definition.
MsgFieldDef* SquadDefOf(uint16_t id) {
    switch (id) {
        case 306: return s_squadDef306;
        case 307: return s_squadDef307;
        case 308: return s_squadDef308;
        case 309: return s_squadDef309;
        case 310: return s_squadDef310;
        case 311: return s_squadDef311;
        case 312: return s_squadDef312;
        case 313: return s_squadDef313;
        case 314: return s_squadDef314;
        default: return nullptr;
    }
}

template <class R>
bool SquadSend(const R& record) {
    MsgFieldDef* def = SquadDefOf(record.msgId);
    ASSERT(def && MsgDefGetSize(def) == sizeof record);
    // Looked up anew for each message, so no connection pointer is kept between sends.
    MsgConn* conn = NetVaraClientGetVaraConn();
    if (!conn)
        return false;
    // A field over its limit would not pack: it stays here.
    TArray<uint8_t> scratch;
    uint32_t packed = 0;
    // A trial run: the packed bytes are dropped, and the connection below gets the unpacked
    // record. Its purpose is to refuse a bad field before anything reaches the connection.
    DATA_CHECK(MsgPackToBuffer(&scratch, def, sizeof record, &record, &packed), false,
               "squad message %u does not pack", unsigned{record.msgId});
    MsgConnSend(conn, sizeof record, &record);
    return true;
}

// The game server's answer to a squad message goes to this thread's portal
// context.
bool SquadRecvReply(void*, const void* record) {
    SquadMsgReply reply;
    // Copied out first, so the handler does not depend on the alignment of the received bytes.
    std::memcpy(&reply, record, sizeof reply);
    // The 64-bit result is split into its low and then its high half: 0x0000000500000002 arrives
    // as 2 and 5. Without a context on this thread the reply is dropped, yet still counts as
    // handled.
    if (PortalClient::CContext* context = PortalClientContextGet())
        context->OnGameReply(reply.transactionId, static_cast<uint32_t>(reply.result),
                             static_cast<uint32_t>(reply.result >> 32));
    return true;
}

bool SquadSendText(uint16_t id, const char* text) {
    // A longer text is cut at a whole character.
    char cut[PortalClient::PL_SQUAD_TEXT_BYTES];
    // The buffer has the same limit as the text field of messages 313 and 314, so an overlong text
    // is shortened here instead of failing the trial pack. Null is sent as an empty text.
    StrCopyUtf8(cut, text ? text : "", PortalClient::PL_SQUAD_TEXT_BYTES, PortalClient::PL_SQUAD_TEXT_BYTES);
    return SquadSend(SquadMsgText{id, cut});
}

// Holds no state, so one static object serves all callers. The braces fill the records by position
// and must follow the field order of the structs.
class CSquadSender final : public PortalClient::IPlSquadMessages {
public:
    bool SendStatusLfg(bool lfg) override { return SquadSend(SquadMsgFlag{306, uint8_t(lfg ? 1 : 0)}); }
    bool SendSquadUser(const Guid& userId) override { return SquadSend(SquadMsgUser{307, userId}); }
    bool SendSquadObject(uint32_t transactionId, uint32_t objectValue, bool flag) override {
        return SquadSend(SquadMsgObject{308, transactionId, objectValue, uint8_t(flag ? 1 : 0)});
    }
    bool SendSquadInvite(uint32_t transactionId, const Guid& userId, const char16_t* name) override {
        return SquadSend(SquadMsgNamedUser{309, transactionId, userId, name ? name : u""});
    }
    bool SendSquadJoin(uint32_t transactionId, const Guid& userId, const char16_t* name) override {
        return SquadSend(SquadMsgNamedUser{310, transactionId, userId, name ? name : u""});
    }
    bool SendSquadLead(uint32_t transactionId, uint32_t objectValue) override {
        return SquadSend(SquadMsgValue{311, transactionId, objectValue});
    }
    bool SendSquadValue(uint32_t transactionId, uint32_t value) override {
        return SquadSend(SquadMsgValue{312, transactionId, value});
    }
    bool SendPartyText(const char* text) override { return SquadSendText(313, text); }
    bool SendSquadText(const char* text) override { return SquadSendText(314, text); }
};
CSquadSender s_squadSender;

}  // namespace

void PlSquadMsgStartup() {
    // The counts 9 and 1 in the call below are written by hand and must match these two arrays.
    MsgFieldDef* const sends[] = {s_squadDef306, s_squadDef307, s_squadDef308, s_squadDef309, s_squadDef310,
                                  s_squadDef311, s_squadDef312, s_squadDef313, s_squadDef314};
    const MsgRecvDef recvs[] = {{s_squadDef886, &SquadRecvReply}};
    MsgChannelRegister(MSG_PROTOCOL_GAME, 0, 9, sends, 1, recvs, SQUAD_MSG_MODULE);
    // SquadRecvReply copies sizeof(SquadMsgReply) bytes without checking a length, so the
    // definition must describe exactly that many.
    ASSERT(MsgDefGetSize(s_squadDef886) == sizeof(SquadMsgReply));
}

PortalClient::IPlSquadMessages* PlSquadMsgSender() { return &s_squadSender; }
