// The custom-server messages: each server message hands its fields to the
// calling thread's context, which drops what names no known server.

#include "Vara/World/Tournament/TournCliMsg.h"

#include <string>

#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Tournament/TournCliContext.h"

namespace {

// Ties each custom-server message id to a packed record and a field table, for both directions. A
// server message arrives as an unpacked record, and its entry in TOURN_MESSAGES picks the receiver
// that casts the record and passes its fields to the context. A request goes the other way: a
// TournSend function fills a record on its stack and gives it to MissionCliSend. Struct and table
// must list the same fields in the same order, as nothing here compares the two.
// TournCliMsgStartup registers both sets under one module.
constexpr MsgFieldDef TOURN_PACKED = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef TOURN_ID = MsgField(MP_BYTE16);
constexpr MsgFieldDef TOURN_BYTE = MsgField(MP_BYTE);

#pragma pack(push, 1)
// Packing to one byte puts server directly behind the two-byte id, at offset 2, with no padding
// between them. The layout fits the requests whose table holds two ids, 329 to 336.
struct TournPair {
    uint16_t msgId;
    Guid server;
    Guid id;
};
struct TournPassword {
    uint16_t msgId;
    Guid server;
    // The record carries a pointer, not the characters, so the text must outlive the send.
    const char16_t* password;
};
struct TournEmpty {
    uint16_t msgId;
};
struct TournText341 {
    uint16_t msgId;
    const char16_t* text;
};
struct TournValue342 {
    uint16_t msgId;
    uint32_t value;
    Guid server;
};
// An array element rather than a message, so it has no msgId, just as s_tournmapDef has no MsgId
// entry.
struct TournMapId {
    uint32_t mapId;
};
// The members follow s_tournReq344 field by field. The array entry there covers two members,
// mapCount and maps, so the count has to stay right before the pointer.
struct TournSettings344 {
    uint16_t msgId;
    Guid server;
    uint32_t flags;
    uint8_t mapCount;
    const TournMapId* maps;
    const char16_t* description;
    const char16_t* name;
    const char16_t* password;
    uint8_t minPlayers;
    uint8_t reservedSlots;
    uint8_t respawnTime;
    uint8_t respawnType;
    uint16_t scoreLimit;
    uint8_t teamSize;
    uint8_t timeLimit;
};
struct TournSrv967 {
    uint16_t msgId;
    uint64_t value;
    uint32_t word;
};
// Shared by 968, 976, 982 and 983; msgId is what lets TournRecvByte tell them apart.
struct TournSrvByte {
    uint16_t msgId;
    uint8_t value;
};
// Shared by the eight list messages, 969 to 972 and 978 to 981. The id is an account or a guild,
// depending on msgId.
struct TournSrvPair {
    uint16_t msgId;
    Guid server;
    Guid id;
};
struct TournSrv977 {
    uint16_t msgId;
    Guid server;
    const char16_t* name;
};
// Here the number comes before the server, in the order of s_tournDef984.
struct TournSrv984 {
    uint16_t msgId;
    uint32_t days;
    Guid server;
};
#pragma pack(pop)

// The requests 329 to 336 have the same shape, but each needs its own table because the message id
// is part of the table.
constinit MsgFieldDef s_tournReq329[] = {MsgId(329), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournReq330[] = {MsgId(330), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournReq331[] = {MsgId(331), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournReq332[] = {MsgId(332), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournReq333[] = {MsgId(333), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournReq334[] = {MsgId(334), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournReq335[] = {MsgId(335), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournReq336[] = {MsgId(336), TOURN_ID, TOURN_ID, MsgEnd()};
// The extra character leaves room for the terminating zero after a password of full length.
constinit MsgFieldDef s_tournReq338[] = {MsgId(338), TOURN_ID, MsgField(MP_STRING, TOURN_PASSWORD_CHARS + 1), MsgEnd()};
constinit MsgFieldDef s_tournReq339[] = {MsgId(339), MsgEnd()};
constinit MsgFieldDef s_tournReq340[] = {MsgId(340), TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournReq341[] = {MsgId(341), MsgField(MP_STRING, TOURN_TEXT_CHARS + 1), MsgEnd()};
constinit MsgFieldDef s_tournReq342[] = {MsgId(342), TOURN_PACKED, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournReq343[] = {MsgId(343), TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournmapDef[] = {TOURN_PACKED, MsgEnd()};
// Description comes before name, and the word for the score limit sits between four bytes and two.
// Swapping two fields of equal type here or in TournSettings344 would still compile and would send
// them under each other's meaning.
constinit MsgFieldDef s_tournReq344[] = {MsgId(344),
                                    TOURN_ID,
                                    TOURN_PACKED,
                                    MsgField(MP_ARRAY_VAR_SMALL, TOURN_SETTINGS_MAPS_MAX, s_tournmapDef),
                                    MsgField(MP_STRING, TOURN_TEXT_CHARS + 1),
                                    MsgField(MP_STRING, TOURN_TEXT_CHARS + 1),
                                    MsgField(MP_STRING, TOURN_PASSWORD_CHARS + 1),
                                    TOURN_BYTE,
                                    TOURN_BYTE,
                                    TOURN_BYTE,
                                    TOURN_BYTE,
                                    MsgField(MP_WORD),
                                    TOURN_BYTE,
                                    TOURN_BYTE,
                                    MsgEnd()};
constinit MsgFieldDef s_tournReq345[] = {MsgId(345), TOURN_ID, MsgEnd()};
// A request has to be listed here to be registered, since TournCliMsgStartup passes on this array
// and not the single tables.
MsgFieldDef* const TOURN_REQUESTS[] = {s_tournReq329, s_tournReq330, s_tournReq331, s_tournReq332, s_tournReq333, s_tournReq334,
                                       s_tournReq335, s_tournReq336, s_tournReq338, s_tournReq339, s_tournReq340, s_tournReq341,
                                       s_tournReq342, s_tournReq343, s_tournReq344, s_tournReq345};

constinit MsgFieldDef s_tournDef967[] = {MsgId(967), MsgField(MP_QWORD), TOURN_PACKED, MsgEnd()};
constinit MsgFieldDef s_tournDef968[] = {MsgId(968), TOURN_BYTE, MsgEnd()};
constinit MsgFieldDef s_tournDef969[] = {MsgId(969), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournDef970[] = {MsgId(970), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournDef971[] = {MsgId(971), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournDef972[] = {MsgId(972), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournDef976[] = {MsgId(976), TOURN_BYTE, MsgEnd()};
constinit MsgFieldDef s_tournDef977[] = {MsgId(977), TOURN_ID, MsgField(MP_STRING, TOURN_TEXT_CHARS + 1), MsgEnd()};
constinit MsgFieldDef s_tournDef978[] = {MsgId(978), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournDef979[] = {MsgId(979), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournDef980[] = {MsgId(980), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournDef981[] = {MsgId(981), TOURN_ID, TOURN_ID, MsgEnd()};
constinit MsgFieldDef s_tournDef982[] = {MsgId(982), TOURN_BYTE, MsgEnd()};
constinit MsgFieldDef s_tournDef983[] = {MsgId(983), TOURN_BYTE, MsgEnd()};
constinit MsgFieldDef s_tournDef984[] = {MsgId(984), TOURN_PACKED, TOURN_ID, MsgEnd()};

// Gives null when the calling thread has no context, after the check has named the message.
// Receivers test the result and drop the message in that case.
TournamentClient::CContext* TournContext(uint16_t msgId) {
    TournamentClient::CContext* context = TournamentClientContext();
    WLD_MSG_CHECK(context, msgId, "context");
    return context;
}

// The cast is valid because TOURN_MESSAGES pairs this receiver with the table and size of
// TournSrv967; the other receivers rely on the same pairing.
void TournRecv967(const void* record) {
    const auto* msg = static_cast<const TournSrv967*>(record);
    if (TournamentClient::CContext* context = TournContext(msg->msgId))
        context->OnValue967(msg->value, msg->word);
}

void TournRecvByte(const void* record) {
    const auto* msg = static_cast<const TournSrvByte*>(record);
    TournamentClient::CContext* context = TournContext(msg->msgId);
    if (!context)
        return;
    switch (msg->msgId) {
        case 968: context->OnStatus(msg->value); break;
        case 976: context->OnCode976(msg->value); break;
        case 982: context->OnCode982(msg->value); break;
        // Only 983 gets here, as the other three ids registered for this receiver have their own
        // case. The check's text gives the condition for a false result: no settings update is
        // pending.
        default:
            WLD_MSG_CHECK(context->OnSettingsResult(msg->value), msg->msgId, "!m_pendingServerUpdate.id.IsZero()");
            break;
    }
}

// The list and whether the message adds, by id.
void TournRecvList(const void* record) {
    const auto* msg = static_cast<const TournSrvPair*>(record);
    TournamentClient::CContext* context = TournContext(msg->msgId);
    if (!context)
        return;
    // TOURN_LISTS is one past the last list; each branch below replaces it, the default included.
    uint32_t list = TOURN_LISTS;
    bool add = false;
    switch (msg->msgId) {
        case 969: list = TOURN_LIST_ADMINS, add = true; break;
        case 970: list = TOURN_LIST_ADMINS; break;
        case 971: list = TOURN_LIST_BANNED, add = true; break;
        case 972: list = TOURN_LIST_BANNED; break;
        case 978: list = TOURN_LIST_GUILDS, add = true; break;
        case 979: list = TOURN_LIST_MEMBERS, add = true; break;
        case 980: list = TOURN_LIST_GUILDS; break;
        // The one registered id left is 981, a member removed. So 978 ends in OnListAdded for the
        // guilds, and 981 in OnListRemoved for the members.
        default: list = TOURN_LIST_MEMBERS; break;
    }
    // The ids are copied to aligned locals, since in the packed record they begin at offset 2 and
    // may not be bound to a reference as they are.
    const Guid server = msg->server, id = msg->id;
    WLD_MSG_CHECK(add ? context->OnListAdded(list, server, id) : context->OnListRemoved(list, server, id), msg->msgId,
                  "server");
}

void TournRecv977(const void* record) {
    const auto* msg = static_cast<const TournSrv977*>(record);
    TournamentClient::CContext* context = TournContext(msg->msgId);
    if (!context)
        return;
    const Guid server = msg->server;
    // A null name becomes an empty one, so the context gets a terminated string in either case.
    const std::u16string name = msg->name ? msg->name : u"";
    // The context returns false for a server it already lists as rented, as the check's text says,
    // and the check reports that under the message id.
    WLD_MSG_CHECK(context->OnServerRented(server, name.c_str()), msg->msgId, "!m_rentedServers.Contains(serverId)");
}

void TournRecv984(const void* record) {
    const auto* msg = static_cast<const TournSrv984*>(record);
    TournamentClient::CContext* context = TournContext(msg->msgId);
    if (!context)
        return;
    const Guid server = msg->server;
    // A false result is reported as an unknown server.
    WLD_MSG_CHECK(context->OnChargeExtended(msg->days, server), msg->msgId, "server");
}

// Each row holds the id, the field table, the record's size and the receiver. The size must be
// that of the struct the receiver casts to, or it would read fields at the wrong offsets.
constexpr WldMsgEntry TOURN_MESSAGES[] = {
    {967, s_tournDef967, sizeof(TournSrv967), &TournRecv967},      {968, s_tournDef968, sizeof(TournSrvByte), &TournRecvByte},
    {969, s_tournDef969, sizeof(TournSrvPair), &TournRecvList},    {970, s_tournDef970, sizeof(TournSrvPair), &TournRecvList},
    {971, s_tournDef971, sizeof(TournSrvPair), &TournRecvList},    {972, s_tournDef972, sizeof(TournSrvPair), &TournRecvList},
    {976, s_tournDef976, sizeof(TournSrvByte), &TournRecvByte},    {977, s_tournDef977, sizeof(TournSrv977), &TournRecv977},
    {978, s_tournDef978, sizeof(TournSrvPair), &TournRecvList},    {979, s_tournDef979, sizeof(TournSrvPair), &TournRecvList},
    {980, s_tournDef980, sizeof(TournSrvPair), &TournRecvList},    {981, s_tournDef981, sizeof(TournSrvPair), &TournRecvList},
    {982, s_tournDef982, sizeof(TournSrvByte), &TournRecvByte},    {983, s_tournDef983, sizeof(TournSrvByte), &TournRecvByte},
    {984, s_tournDef984, sizeof(TournSrv984), &TournRecv984},
};

}  // namespace

// The caller picks the id, and it must be one whose table holds two ids; the record is built the
// same way whatever number is passed.
bool TournSendPair(uint16_t msgId, const Guid& server, const Guid& id) {
    return MissionCliSend(TournPair{msgId, server, id});
}

bool TournSendPassword(const Guid& server, const char16_t* password) {
    // Cut to the field; the text goes nowhere but the request.
    std::u16string text = password ? password : u"";
    // The limit leaves out the terminator, which the table's extra character covers.
    if (text.size() > TOURN_PASSWORD_CHARS)
        text.resize(TOURN_PASSWORD_CHARS);
    // The pointer is good only until this function returns, when text is destroyed.
    return MissionCliSend(TournPassword{338, server, text.c_str()});
}

// Fits only a request whose table has nothing behind the id, which is 339.
bool TournSendEmpty(uint16_t msgId) { return MissionCliSend(TournEmpty{msgId}); }

bool TournSendText341(const char16_t* text) {
    std::u16string value = text ? text : u"";
    // A null text is sent as an empty one, and a longer text is cut to the size that s_tournReq341
    // allows.
    if (value.size() > TOURN_TEXT_CHARS)
        value.resize(TOURN_TEXT_CHARS);
    return MissionCliSend(TournText341{341, value.c_str()});
}

bool TournSendValue342(uint32_t value, const Guid& server) { return MissionCliSend(TournValue342{342, value, server}); }

// Strings are not cut here and numbers are narrowed by plain casts, so the caller has to bound
// them first: 300 minimum players would go out as 44.
bool TournSendSettings(const TournamentClient::Settings& s) {
    TournMapId maps[TOURN_SETTINGS_MAPS_MAX];
    // With 40 maps the first 32 are sent, with 5 all five. The bound keeps the loop inside the
    // stack array and the count inside its byte.
    const unsigned count = s.maps.size() < TOURN_SETTINGS_MAPS_MAX ? static_cast<unsigned>(s.maps.size())
                                                                   : TOURN_SETTINGS_MAPS_MAX;
    for (unsigned i = 0; i < count; ++i)
        maps[i].mapId = s.maps[i];
    const TournamentClient::Numbers& n = s.numbers;
    // The initializers are positional and must keep the order of TournSettings344. With no maps
    // the pointer is null instead of pointing at the unfilled array. The texts still belong to the
    // settings, which must stay unchanged during the send.
    const TournSettings344 record = {344,
                                s.serverId,
                                s.flags,
                                static_cast<uint8_t>(count),
                                count ? maps : nullptr,
                                s.description.c_str(),
                                s.name.c_str(),
                                s.password.c_str(),
                                static_cast<uint8_t>(n.minPlayers),
                                static_cast<uint8_t>(n.reservedSlots),
                                static_cast<uint8_t>(n.respawnTime),
                                static_cast<uint8_t>(n.respawnType),
                                static_cast<uint16_t>(n.scoreLimit),
                                static_cast<uint8_t>(n.teamSize),
                                static_cast<uint8_t>(n.timeLimit)};
    return MissionCliSend(record);
}

void TournCliMsgStartup() {
    WldMsgRegister(TOURN_MSG_MODULE, TOURN_MESSAGES, sizeof TOURN_MESSAGES / sizeof *TOURN_MESSAGES, TOURN_REQUESTS,
                   sizeof TOURN_REQUESTS / sizeof *TOURN_REQUESTS);
}
