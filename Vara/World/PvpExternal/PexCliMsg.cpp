// The competitive-play messages of the game connection and the local
// records of the PvP service's replies.

#include "Vara/World/PvpExternal/PexCliMsg.h"

#include "Vara/World/PvpExternal/PexContext.h"

namespace {

// These letters name how a field travels, and each table lists them in the order of its packed
// struct in PexCliMsg.h. A packed field takes fewer bytes on the wire but unpacks to a full 4.
constexpr MsgFieldDef B = MsgField(MP_BYTE);
constexpr MsgFieldDef P = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef Q = MsgField(MP_QWORD);
constexpr MsgFieldDef D = MsgField(MP_DWORD);  // floats and signed values as their bits
constexpr MsgFieldDef G = MsgField(MP_BYTE16);
constexpr MsgFieldDef S = MsgField(MP_DWORD2);  // the portal request's status

// The id takes 2 bytes and each Guid 16, so 246 is 2 + 16 + 16 = 34 bytes in memory, and 247 adds
// two 4-byte values to reach 42.
constinit MsgFieldDef s_cli246[] = {MsgId(246), G, G, MsgEnd()};
constinit MsgFieldDef s_cli247[] = {MsgId(247), G, G, P, P, MsgEnd()};
MsgFieldDef* const PEX_SENDS[] = {s_cli246, s_cli247};
constinit MsgFieldDef s_srv933[] = {MsgId(933), Q, MsgEnd()};

// ---- The service's local records ----

constinit MsgFieldDef s_guid[] = {G, MsgEnd()};
// A variable array unpacks to a count byte followed by a pointer, so an entry is 16 + 7 × 4 + 1 +
// 9 + 7 + 9 = 70 bytes with 8-byte pointers.
constinit MsgFieldDef s_queueEntry[] = {
    G, P, P, P, P, P, P, P, B, MsgField(MP_ARRAY_VAR_SMALL, PEX_QUEUE_MAPS_MAX, s_guid), B, B, B, B, B, B, B,
    MsgField(MP_ARRAY_VAR_SMALL, PEX_QUEUE_MAPS_MAX, s_guid), MsgEnd()};
constinit MsgFieldDef s_svc99[] = {MsgId(PEX_SVC_QUEUES), MsgField(MP_ARRAY_VAR_SMALL, PEX_QUEUE_ENTRIES_MAX, s_queueEntry),
                                   S, MsgEnd()};
constinit MsgFieldDef s_svc100[] = {MsgId(PEX_SVC_WAIT_TIMES), G, P, P, P, S, MsgEnd()};
constinit MsgFieldDef s_modeEntry[] = {P, B, MsgEnd()};
constinit MsgFieldDef s_svc101[] = {MsgId(PEX_SVC_MODES), MsgField(MP_ARRAY_VAR_SMALL, PEX_MODE_ENTRIES_MAX, s_modeEntry),
                                    S, MsgEnd()};
constinit MsgFieldDef s_svc103[] = {MsgId(PEX_SVC_MATCH_SERVER), G, G, S, MsgEnd()};
constinit MsgFieldDef s_svc104[] = {MsgId(PEX_SVC_MATCH_START), G, B, P, S, MsgEnd()};

// The statistics records' packed forms (Srv2PvpStat.h), field for field.
#define PEX_AGGREGATE P, P, P, P, P, Q
// The macro also heads the ladder, rating, profession and season tables, so a change to the
// aggregate's fields must be made in those records too.
constinit MsgFieldDef s_aggregate[] = {PEX_AGGREGATE, MsgEnd()};
constinit MsgFieldDef s_dishonor[] = {P, Q, Q, Q, MsgEnd()};
constinit MsgFieldDef s_penalty[] = {B, P, MsgEnd()};
constinit MsgFieldDef s_dishonorConfig[] = {B, P, P, D, P, MsgField(MP_ARRAY_VAR_SMALL, PEX_STATS_SMALL_LIST_MAX, s_penalty),
                                            MsgEnd()};
constinit MsgFieldDef s_history[] = {G, B, P, Q, Q, Q, MsgEnd()};
constinit MsgFieldDef s_historyList[] = {MsgField(MP_ARRAY_VAR_SMALL, PEX_STATS_LIST_MAX, s_history), MsgEnd()};
constinit MsgFieldDef s_points[] = {P, P, MsgEnd()};
constinit MsgFieldDef s_game[] = {G, Q, P, D, G, D, B, B, B, MsgField(MP_OPTIONAL, 0, s_points), G, B, MsgEnd()};
constinit MsgFieldDef s_gameList[] = {MsgField(MP_ARRAY_VAR_SMALL, PEX_STATS_LIST_MAX, s_game), MsgEnd()};
constinit MsgFieldDef s_ladder[] = {PEX_AGGREGATE, B, D, P, P, Q, P, P, MsgEnd()};
constinit MsgFieldDef s_rating[] = {PEX_AGGREGATE, P, B, P, D, MsgEnd()};
constinit MsgFieldDef s_ratingList[] = {MsgField(MP_ARRAY_VAR_SMALL, PEX_STATS_SMALL_LIST_MAX, s_rating), MsgEnd()};
// The rating list is a record of its own behind an optional pointer, so a missing list (null)
// differs from an empty one (count 0).
constinit MsgFieldDef s_profession[] = {PEX_AGGREGATE, B, MsgField(MP_OPTIONAL, 0, s_ratingList), MsgEnd()};
constinit MsgFieldDef s_professionList[] = {MsgField(MP_ARRAY_VAR_SMALL, PEX_STATS_SMALL_LIST_MAX, s_profession),
                                            MsgEnd()};
constinit MsgFieldDef s_season[] = {PEX_AGGREGATE, G, MsgField(MP_OPTIONAL, 0, s_ladder), MsgEnd()};
constinit MsgFieldDef s_seasonList[] = {MsgField(MP_ARRAY_VAR_SMALL, PEX_STATS_LIST_MAX, s_season), MsgEnd()};
#undef PEX_AGGREGATE
// An optional part that is absent arrives as a null pointer, which OnStats reads together with the
// mask. The parts are all pointers of one size, so two of them swapped here would still pass the
// size check at startup and be read as each other's type.
constinit MsgFieldDef s_svc106[] = {MsgId(PEX_SVC_STATS),
                                    P,
                                    G,
                                    P,
                                    MsgField(MP_OPTIONAL, 0, s_aggregate),
                                    MsgField(MP_OPTIONAL, 0, s_dishonor),
                                    MsgField(MP_OPTIONAL, 0, s_dishonorConfig),
                                    MsgField(MP_OPTIONAL, 0, s_historyList),
                                    MsgField(MP_OPTIONAL, 0, s_gameList),
                                    MsgField(MP_OPTIONAL, 0, s_ladder),
                                    MsgField(MP_OPTIONAL, 0, s_professionList),
                                    MsgField(MP_OPTIONAL, 0, s_ratingList),
                                    MsgField(MP_OPTIONAL, 0, s_seasonList),
                                    S,
                                    MsgEnd()};

// Without a context the notice is dropped. The cast relies on s_srv933 describing exactly the
// packed PexMsgSrv933.
void RecvServerNotice(const void* record) {
    const auto* msg = static_cast<const PexMsgSrv933*>(record);
    if (PvpExternalClient::CContext* context = PvpExternalClientContext())
        context->OnServerNotice(msg->value);
}

constexpr WldMsgEntry PEX_MESSAGES[] = {
    {933, s_srv933, sizeof(PexMsgSrv933), &RecvServerNotice},
};

}  // namespace

// A new code needs a case here and in PexSvcMsgSize, with the same record behind both. A code
// without a record, such as 102, gives null here and 0 there.
MsgFieldDef* PexSvcMsgDef(uint32_t code) {
    switch (code) {
    case PEX_SVC_QUEUES: return s_svc99;
    case PEX_SVC_WAIT_TIMES: return s_svc100;
    case PEX_SVC_MODES: return s_svc101;
    case PEX_SVC_MATCH_SERVER: return s_svc103;
    case PEX_SVC_MATCH_START: return s_svc104;
    case PEX_SVC_STATS: return s_svc106;
    default: return nullptr;
    }
}

uint32_t PexSvcMsgSize(uint32_t code) {
    switch (code) {
    case PEX_SVC_QUEUES: return sizeof(PexSvcMsg99);
    case PEX_SVC_WAIT_TIMES: return sizeof(PexSvcMsg100);
    case PEX_SVC_MODES: return sizeof(PexSvcMsg101);
    case PEX_SVC_MATCH_SERVER: return sizeof(PexSvcMsg103);
    case PEX_SVC_MATCH_START: return sizeof(PexSvcMsg104);
    case PEX_SVC_STATS: return sizeof(PexSvcMsg106);
    default: return 0;
    }
}

// False when there is no context, in which case nothing is sent. The record goes out in its
// unpacked form, 34 bytes, and must match s_cli246.
bool PexSendEnterVara(const Guid& map, const Guid& session) {
    const PvpExternalClient::CContext* context = PvpExternalClientContext();
    const PexMsgCli246 msg{246, map, session};
    return context && context->SendGame(sizeof msg, &msg);
}

// As PexSendEnterVara, with the 42-byte record of s_cli247. The queue bits are sent as given, so
// the caller must already have removed the modes that are held back.
bool PexSendJoinQueue(const Guid& game, const Guid& join, uint32_t queueBits, uint32_t joinValue) {
    const PvpExternalClient::CContext* context = PvpExternalClientContext();
    const PexMsgCli247 msg{247, game, join, queueBits, joinValue};
    return context && context->SendGame(sizeof msg, &msg);
}

void PexCliMsgStartup() {
    // The sizes assume 8-byte pointers: the statistics record is 2 + 4 + 16 + 4 + 72 + 8 = 106
    // bytes. The comparisons below tie each service table to its struct, so a field added to only
    // one of them is caught at startup.
    static_assert(sizeof(PexSvcQueueEntry) == 70 && sizeof(PexSvcMsg106) == 2 + 4 + 16 + 4 + 9 * sizeof(void*) + 8);
    ASSERT(MsgDefGetSize(s_svc99) == sizeof(PexSvcMsg99) && MsgDefGetSize(s_svc101) == sizeof(PexSvcMsg101));
    ASSERT(MsgDefGetSize(s_svc103) == sizeof(PexSvcMsg103) && MsgDefGetSize(s_svc106) == sizeof(PexSvcMsg106));
    ASSERT(MsgDefGetSize(s_svc100) == sizeof(PexSvcMsg100) && MsgDefGetSize(s_svc104) == sizeof(PexSvcMsg104));
    // The framework is given the tables themselves, so they have static storage and outlive this
    // call.
    WldMsgRegister(PVP_EXTERNAL_MSG_MODULE, PEX_MESSAGES, sizeof PEX_MESSAGES / sizeof *PEX_MESSAGES, PEX_SENDS,
                   sizeof PEX_SENDS / sizeof *PEX_SENDS);
}
