// The PvP service's requests, the conversion of their replies on the portal
// thread and their delivery on the client thread.

#include "Vara/World/PvpExternal/PexService.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Engine/Event/Evt.h"
#include "Protocols/Srv2Pvp/Srv2Pvp.h"
#include "Protocols/Srv2PvpQuery/Srv2PvpQuery.h"
#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"
#include "Services/Guild/GuildTeam.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/Msg/MsgPack.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/Pvp/PvpMatch.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/Pvp/PvpVara.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/World/PvpExternal/PexContext.h"

namespace {

// A service value that a record carries in one byte.
bool PexByte(int64_t value, uint8_t* out, const char* what) {
    // The value comes in as 64 bits so that negative and large numbers are seen before they are
    // narrowed: 255 passes, while 256 and -1 are reported and leave the output untouched.
    if (!DATA_CHECK_OK(value >= 0 && value <= 255, "pvp service: %s %lld does not fit in a byte", what,
                       static_cast<long long>(value)))
        return false;
    *out = static_cast<uint8_t>(value);
    return true;
}

// The service's numbers are signed but the records hold unsigned ones. A negative value becomes 0
// and not a number near four billion.
uint32_t PexNonNegative(int32_t value) { return value > 0 ? static_cast<uint32_t>(value) : 0; }

// Copies at most PEX_QUEUE_MAPS_MAX ids, and those past the limit are left out without a report.
// An empty list gives a count of 0 and a null pointer. The array belongs to the heap, so the
// record must be packed before the heap goes.
PexSvcGuid* PexGuids(const TArray<Guid>& ids, uint8_t* count, CTempHeap* heap) {
    const unsigned n = ids.Count() < PEX_QUEUE_MAPS_MAX ? ids.Count() : PEX_QUEUE_MAPS_MAX;
    *count = static_cast<uint8_t>(n);
    if (!n)
        return nullptr;
    auto* out = static_cast<PexSvcGuid*>(heap->AllocZero(n * sizeof(PexSvcGuid)));
    for (unsigned i = 0; i < n; ++i)
        out[i].id = ids[i];
    return out;
}

// One queue of the list; false drops it.
bool PexQueueEntry(const IXmlNode* node, PexSvcQueueEntry* entry, CTempHeap* heap) {
    Arena arena;
    if (!DATA_CHECK_OK(arena.Read(node), "pvp service: a queue of the list does not read"))
        return false;
    // The slot may hold the remains of a queue that was dropped halfway, because PexSvcConvert
    // offers the same slot again after a failure.
    std::memset(entry, 0, sizeof *entry);
    entry->id = arena.Id;
    const ArenaTimeouts& t = arena.Timeouts;
    // The order is part of the record's format: PexCliMatch::GetPendingRemainingMs reads the
    // pending timeout by its index, 2. Adding or moving an entry here changes what the readers
    // get.
    const uint32_t timeouts[6] = {t.disconnected, t.limbo, t.pending, t.ready, t.unconfirmed, t.voting};
    std::memcpy(entry->timeouts, timeouts, sizeof timeouts);
    entry->flags = arena.Flags;
    // The chain stops at the first value that does not fit, and the whole queue is dropped, not
    // sent with a wrong number in it. The map lists are copied only after all eight have passed.
    if (!PexByte(arena.LadderType, &entry->ladderType, "ladder type") ||
        !PexByte(arena.MaxGames, &entry->maxGames, "max games") ||
        !PexByte(arena.MaxRoster, &entry->maxRoster, "max roster") ||
        !PexByte(arena.MinPlayers, &entry->minPlayers, "min players") ||
        !PexByte(arena.MinRank, &entry->minRank, "min rank") ||
        !PexByte(arena.RatingType, &entry->ratingType, "rating type") ||
        !PexByte(arena.RotationType, &entry->rotationType, "rotation type") ||
        !PexByte(arena.TeamSize, &entry->teamSize, "team size"))
        return false;
    entry->maps = PexGuids(arena.MapIds, &entry->mapCount, heap);
    entry->uniqueMaps = PexGuids(arena.UniqueMapIds, &entry->uniqueMapCount, heap);
    return true;
}

// Shortens a list by lowering its count; the items themselves stay where they are in the heap. A
// list of 12 with a limit of 10 keeps items 0 to 9. A null list is accepted.
template <class M>
void PexCut(PvpStatListMsg<M>* list, unsigned limit, const char* what) {
    if (list && list->count > limit) {
        DataCheckFailed(__FILE__, __LINE__, "pvp service: %s list of %u cut to %u", what, unsigned{list->count}, limit);
        list->count = static_cast<uint8_t>(limit);
    }
}

// Gives zeroed memory without running a constructor, so T must be a plain message record for which
// all zeros is a valid empty state. The heap owns it and nobody frees it singly.
template <class T>
T* PexNew(CTempHeap* heap) {
    return static_cast<T*>(heap->AllocZero(sizeof(T)));
}

// The statistics parts of the mask that the body holds.
void PexStats(PexSvcMsg106* msg, const IXmlNode* body, CTempHeap* heap) {
    using namespace PvpExternalClient;
    // A part is filled only if the request asked for it, the body holds an element of that name
    // and it reads without error. In every other case its pointer stays null, and one unreadable
    // part does not stop the others.
    const uint32_t mask = msg->mask;
    // The null test on the body matters because a failed request gets here without one. The child
    // is only looked for; the readers below are given the body itself.
    const auto has = [&](uint32_t bit, const char* name) { return (mask & bit) && body && XmlChild(body, name); };
    if (has(STATS_AGGREGATE, "Aggregate")) {
        PvpStatAggregate record;
        if (DATA_CHECK_OK(record.Read(body), "pvp service: aggregate stats do not read"))
            record.ToMsg(msg->aggregate = PexNew<PvpStatAggregateMsg>(heap), heap);
    }
    if (has(STATS_DISHONOR, "Dishonor")) {
        PvpStatDishonor record;
        if (DATA_CHECK_OK(record.Read(body), "pvp service: dishonor stats do not read"))
            record.ToMsg(msg->dishonor = PexNew<PvpStatDishonorMsg>(heap), heap);
    }
    if (has(STATS_DISHONOR_CONFIG, "DishonorConfig")) {
        PvpStatDishonorConfig record;
        if (DATA_CHECK_OK(record.Read(body), "pvp service: the dishonor configuration does not read")) {
            // The record is allocated and stored in the message within the call's argument, then
            // filled. Whatever ToMsg needs for nested data comes from the same heap, so it all
            // lives until the message is packed.
            record.ToMsg(msg->dishonorConfig = PexNew<PvpStatDishonorConfigMsg>(heap), heap);
            // The cut works on the converted message and not on the list that was read, so it has
            // to follow ToMsg.
            PexCut(&msg->dishonorConfig->Penalties, PEX_STATS_SMALL_LIST_MAX, "penalty");
        }
    }
    if (has(STATS_HISTORY, "DishonorHistory")) {
        PvpStatDishonorHistoryList list;
        if (DATA_CHECK_OK(PvpStatDishonorHistoryReadList(&list, body), "pvp service: the dishonor history does not read")) {
            PvpStatDishonorHistoryToMsg(list, msg->history = PexNew<PvpStatListMsg<PvpStatDishonorHistoryMsg>>(heap),
                                        heap);
            PexCut(msg->history, PEX_STATS_LIST_MAX, "dishonor history");
        }
    }
    if (has(STATS_GAMES, "Vara")) {
        PvpStatVaraList list;
        if (DATA_CHECK_OK(PvpStatVaraReadList(&list, body), "pvp service: the games do not read")) {
            PvpStatVaraListToMsg(list, msg->games = PexNew<PvpStatListMsg<PvpStatVaraMsg>>(heap), heap);
            PexCut(msg->games, PEX_STATS_LIST_MAX, "game");
        }
    }
    if (has(STATS_LADDER, "Ladder")) {
        PvpStatLadder record;
        if (DATA_CHECK_OK(record.Read(body), "pvp service: ladder stats do not read"))
            record.ToMsg(msg->ladder = PexNew<PvpStatLadderMsg>(heap), heap);
    }
    if (has(STATS_PROFESSIONS, "Profession")) {
        PvpStatProfessionList list;
        if (DATA_CHECK_OK(PvpStatProfessionReadList(&list, body), "pvp service: profession stats do not read")) {
            PvpStatProfessionListToMsg(list, msg->professions = PexNew<PvpStatListMsg<PvpStatProfessionMsg>>(heap),
                                       heap);
            PexCut(msg->professions, PEX_STATS_SMALL_LIST_MAX, "profession");
            // Each profession carries a rating list of its own, with its own limit. The loop runs
            // after the outer cut, so it visits only the professions that are kept.
            for (unsigned i = 0; i < msg->professions->count; ++i)
                PexCut(msg->professions->items[i].Ratings, PEX_STATS_SMALL_LIST_MAX, "profession rating");
        }
    }
    if (has(STATS_RATINGS, "Rating")) {
        PvpStatRatingList list;
        if (DATA_CHECK_OK(PvpStatRatingReadList(&list, body), "pvp service: ratings do not read")) {
            PvpStatRatingListToMsg(list, msg->ratings = PexNew<PvpStatListMsg<PvpStatRatingMsg>>(heap), heap);
            PexCut(msg->ratings, PEX_STATS_SMALL_LIST_MAX, "rating");
        }
    }
    if (has(STATS_SEASON, "Season")) {
        PvpStatSeasons record;
        if (DATA_CHECK_OK(record.Read(body), "pvp service: season stats do not read")) {
            record.ToMsg(msg->seasons = PexNew<PvpStatListMsg<PvpStatSeasonMsg>>(heap), heap);
            PexCut(msg->seasons, PEX_STATS_LIST_MAX, "season");
        }
    }
}

// The values of a queue's reply: the body's own, or those of its record.
const IXmlNode* PexQueueRecord(const IXmlNode* body) { return body ? PvpRecordElement(body, "Arena") : nullptr; }

// Packs a record by the field definition that belongs to its code. The code passed in must be the
// record's own first field, since PexSvcDeliver reads it back from the first bytes to choose the
// definition for unpacking.
template <class R>
bool PexPack(uint16_t code, const R& record, TArray<uint8_t>* buffer, uint32_t* packedBytes) {
    static_assert(sizeof(R) > 2);
    // A null result means that packing failed. The false travels up through PexSvcConvert, and
    // Post then posts nothing.
    return MsgPackToBuffer(buffer, PexSvcMsgDef(code), sizeof record, &record, packedBytes) != nullptr;
}

// Receives the outcome of one service call. It keeps a copy of the request, because the replies
// are converted by the request's code and several records take their ids from it. An error and a
// reply both end in Post, so the client thread gets the same kind of record for either.
class CPexSvcResult final : public IPortalCliResultNotify {
public:
    explicit CPexSvcResult(const PexSvcRequest& request) : m_request(request) {}
    void AddRef() override { m_refs.AddRef(); }
    void Release() override {
        // The object deletes itself with its last reference, so it has to come from MemNew and
        // nothing may touch it after Release.
        if (m_refs.Release())
            MemDelete(this);
    }
    void OnResult(const StsError& error) override {
        StsErrorPacked status = {};
        // The error is narrowed field by field into the packed form that travels inside each
        // record, where handlers such as PexCliMatch::OnStartReply test status.code.
        status.code = static_cast<int16_t>(error.code);
        status.server = static_cast<uint16_t>(error.server);
        status.module = static_cast<uint16_t>(error.module);
        status.line = static_cast<int16_t>(error.line);
        // With no body the converter still builds a record around the status, which is how a
        // failure reaches the context.
        Post(nullptr, status);
    }
    void OnReply(CInetMsg*, const IXmlNode* body) override { Post(body, StsErrorPacked{}); }

private:
    // Converts and packs before posting, so what crosses to the client thread is a flat run of
    // bytes with no pointers into the XML body or the temporary heap.
    void Post(const IXmlNode* body, const StsErrorPacked& status) {
        TArray<uint8_t> buffer;
        uint32_t bytes = 0;
        if (PexSvcConvert(m_request, body, status, &buffer, &bytes))
            PlGluePost(NET_EVENT_PVP_SERVICE, buffer.Data(), bytes);
    }

    PexSvcRequest m_request;
    // Starts at 0, so whoever creates the object must take the first reference, as PexSend does.
    CRefCount m_refs{0};
};

bool PexSend(CInetMsgOut* msg, const PexSvcRequest& request) {
    const PvpExternalClient::PexHooks& hooks = PvpExternalClient::PexGetHooks();
    // The local reference keeps the object alive for the whole call, even if sendService takes and
    // drops its own before returning.
    const TRef<CPexSvcResult> result = MemNew<CPexSvcResult>(WldMemCategory(), request);
    hooks.sendService(msg, result.Get());
    // True says that the message was handed over, not that the service accepted it; the outcome
    // comes later through the result object.
    return true;
}

// The region the requests go to, or 0 when none may go.
uint32_t PexRegion() {
    const PvpExternalClient::PexHooks& hooks = PvpExternalClient::PexGetHooks();
    // The hook may be unset, which counts as having no region.
    const uint32_t region = hooks.region ? hooks.region() : 0;
    // A value outside the range of data centers also becomes 0, and the request methods then
    // return false without building a message.
    return region >= DATACENTER_FIRST && region <= DATACENTER_MAX ? region : 0;
}

void OnPexNetEvent(EvtArgs& args, const void* data) {
    EventNet net;
    // The size is tested before the header is copied, and it also keeps the subtraction below from
    // wrapping.
    if (args.bytes < sizeof net)
        return;
    // Copied out and not read in place, so the event data need not be aligned for EventNet.
    std::memcpy(&net, data, sizeof net);
    if (net.subType != NET_EVENT_PVP_SERVICE)
        return;
    // The length in the header must fit in what really arrived after it. If the header took 24
    // bytes, an event of 100 could announce at most 76. Empty replies are refused as well.
    if (!DATA_CHECK_OK(net.dataBytes && net.dataBytes <= args.bytes - sizeof net, "pvp service: a reply of %u bytes",
                       net.dataBytes))
        return;
    PexSvcDeliver(static_cast<const uint8_t*>(data) + sizeof net, net.dataBytes);
}

}  // namespace

// Turns a reply, or a failure with a null body, into one packed record chosen by the request's
// code. What the reply does not give keeps its zero value, and the status is always included.
// False means an unknown code or a record that could not be packed.
bool PexSvcConvert(const PexSvcRequest& request, const IXmlNode* body, const StsErrorPacked& status,
                   TArray<uint8_t>* buffer, uint32_t* packedBytes) {
    *packedBytes = 0;
    // Holds the entries, lists and nested records until PexPack has written them out. It ends with
    // this method, so no pointer into it may be handed back.
    CTempHeap heap(CTempHeap::DEFAULT_BLOCK_SIZE);
    switch (request.code) {
    case PEX_SVC_QUEUES: {
        PexSvcMsg99 msg = {PEX_SVC_QUEUES, 0, nullptr, status};
        auto* entries = static_cast<PexSvcQueueEntry*>(heap.AllocZero(PEX_QUEUE_ENTRIES_MAX * sizeof(PexSvcQueueEntry)));
        unsigned count = 0;
        for (const IXmlNode* node : XmlChildRange(body, "Arena")) {
            // Tested before converting, so a list of exactly the maximum passes without a report
            // and only one more queue triggers it.
            if (count == PEX_QUEUE_ENTRIES_MAX) {
                DataCheckFailed(__FILE__, __LINE__, "pvp service: queues past %u dropped", PEX_QUEUE_ENTRIES_MAX);
                break;
            }
            // The count moves on only for a queue that was converted. After a dropped one the next
            // queue takes the same slot, and the list has no gaps.
            if (PexQueueEntry(node, &entries[count], &heap))
                ++count;
        }
        msg.count = static_cast<uint8_t>(count);
        msg.entries = count ? entries : nullptr;
        return PexPack(msg.code, msg, buffer, packedBytes);
    }
    case PEX_SVC_WAIT_TIMES: {
        const IXmlNode* record = PexQueueRecord(body);
        // The id comes from the request and not from the body, so the context can tell which queue
        // the times, or the failure, belong to.
        const PexSvcMsg100 msg = {PEX_SVC_WAIT_TIMES, request.id, PexNonNegative(XmlGetChildInt(record, "WaitAverage")),
                                  PexNonNegative(XmlGetChildInt(record, "WaitMin")),
                                  PexNonNegative(XmlGetChildInt(record, "WaitMax")), status};
        return PexPack(msg.code, msg, buffer, packedBytes);
    }
    case PEX_SVC_MODES: {
        PexSvcMsg101 msg = {PEX_SVC_MODES, 0, nullptr, status};
        auto* entries = static_cast<PexSvcModeEntry*>(heap.AllocZero(PEX_MODE_ENTRIES_MAX * sizeof(PexSvcModeEntry)));
        unsigned count = 0;
        for (const IXmlNode* node : XmlChildRange(body, "VaraMode")) {
            if (count == PEX_MODE_ENTRIES_MAX)
                break;
            PvpVaraMode mode;
            // Either failure skips just this mode. The slot is not counted and the next good mode
            // fills it.
            if (!DATA_CHECK_OK(mode.Read(node), "pvp service: a game mode does not read") ||
                !PexByte(mode.Mode, &entries[count].mode, "game mode"))
                continue;
            entries[count++].value = PexNonNegative(mode.MinRank);
        }
        msg.count = static_cast<uint8_t>(count);
        msg.entries = count ? entries : nullptr;
        return PexPack(msg.code, msg, buffer, packedBytes);
    }
    case PEX_SVC_MATCH_SERVER: {
        // The reply's content is not read: the request named both.
        const PexSvcMsg103 msg = {PEX_SVC_MATCH_SERVER, request.second, request.id, status};
        return PexPack(msg.code, msg, buffer, packedBytes);
    }
    case PEX_SVC_MATCH_START: {
        // State and duration start at 0 and stay so on a failure, which the status then tells
        // apart from a match that has just begun.
        PexSvcMsg104 msg = {PEX_SVC_MATCH_START, request.id, 0, 0, status};
        PvpMatch match;
        // The duration is taken only if the match reads and its state fits in a byte, so the two
        // values always come from the same good reply.
        if (body && DATA_CHECK_OK(match.Read(body), "pvp service: the match does not read") &&
            PexByte(match.State, &msg.state, "match state"))
            msg.durationMs = match.Duration;
        return PexPack(msg.code, msg, buffer, packedBytes);
    }
    case PEX_SVC_STATS: {
        PexSvcMsg106 msg = {};
        msg.code = PEX_SVC_STATS;
        // Mask, id and number are echoed from the request, so the receiver knows which parts were
        // asked for and for which team, even when every part is missing.
        msg.mask = request.mask;
        msg.key = request.id;
        msg.keyNumber = request.number;
        msg.status = status;
        PexStats(&msg, body, &heap);
        return PexPack(msg.code, msg, buffer, packedBytes);
    }
    default:
        return false;
    }
}

// False means the bytes were too short, had an unknown code or did not unpack. A missing context
// returns true: the reply was sound and there is simply nobody left to take it.
bool PexSvcDeliver(const void* packed, uint32_t bytes) {
    uint16_t code = 0;
    if (!DATA_CHECK_OK(packed && bytes >= sizeof code, "pvp service: a reply of %u bytes", bytes))
        return false;
    // Reads the code ahead of unpacking, because the field definition that drives the unpacking is
    // chosen by it.
    std::memcpy(&code, packed, sizeof code);
    MsgFieldDef* def = PexSvcMsgDef(code);
    if (!def)
        return false;
    TArray<uint8_t> buffer;
    // The record is unpacked into the local buffer, so it lasts only for this call. A handler must
    // copy whatever it wants to keep.
    const void* record = MsgUnpackFromBuffer(&buffer, def, bytes, packed);
    if (!DATA_CHECK_OK(record, "pvp service: reply %u does not unpack", unsigned{code}))
        return false;
    PvpExternalClient::CContext* context = PvpExternalClientContext();
    if (!context)
        return true;
    // Each cast must name the type that PexSvcConvert packed under the same code. The compiler
    // cannot check this, so a new code needs matching cases in both switches.
    switch (code) {
    case PEX_SVC_QUEUES: context->OnTolmList(*static_cast<const PexSvcMsg99*>(record)); break;
    case PEX_SVC_WAIT_TIMES: context->OnWaitTimes(*static_cast<const PexSvcMsg100*>(record)); break;
    case PEX_SVC_MODES: context->OnVaraModes(*static_cast<const PexSvcMsg101*>(record)); break;
    case PEX_SVC_MATCH_SERVER: context->OnMatchServer(*static_cast<const PexSvcMsg103*>(record)); break;
    case PEX_SVC_MATCH_START: context->OnMatchStart(*static_cast<const PexSvcMsg104*>(record)); break;
    case PEX_SVC_STATS: context->OnStats(*static_cast<const PexSvcMsg106*>(record)); break;
    default: break;
    }
    return true;
}

// Needs only the code in its request, since the reply describes every queue by itself. Returns
// false when there is no valid region.
bool PexSvcRequestTolms() {
    const uint32_t region = PexRegion();
    if (!region)
        return false;
    CInetMsgOut msg;
    Srv2PvpQueryRequestListArenas(&msg, region);
    PexSvcRequest request;
    request.code = PEX_SVC_QUEUES;
    return PexSend(&msg, request);
}

bool PexSvcRequestWaitTimes(const Guid& tolm) {
    const uint32_t region = PexRegion();
    if (!region)
        return false;
    CInetMsgOut msg;
    Srv2PvpRequestArenaQuery(&msg, tolm, region);
    PexSvcRequest request;
    request.code = PEX_SVC_WAIT_TIMES;
    // Kept for the reply's record, which takes the queue's id from here. PexCliRoster asks again
    // each time its arena value is set.
    request.id = tolm;
    return PexSend(&msg, request);
}

// Asks for the queues first and gives up if that cannot be sent, so one call starts two requests
// with two separate replies. The order in which they are answered is not fixed here.
bool PexSvcRequestVaraModes() {
    if (!PexSvcRequestTolms())
        return false;
    CInetMsgOut msg;
    Srv2PvpQueryRequestListVaraModes(&msg, PexRegion());
    PexSvcRequest request;
    request.code = PEX_SVC_MODES;
    return PexSend(&msg, request);
}

// Sends the vote for a server. The reply's record is built from the two ids stored here, so both
// must be kept in the request.
bool PexSvcRequestMatchServer(const Guid& match, const Guid& server) {
    const uint32_t region = PexRegion();
    if (!region)
        return false;
    CInetMsgOut msg;
    Srv2PvpRequestMatchVote(&msg, match, server, region);
    PexSvcRequest request;
    request.code = PEX_SVC_MATCH_SERVER;
    request.id = match;
    request.second = server;
    return PexSend(&msg, request);
}

// Asks for the match's state and running time. PexCliMatch calls it when the match id is set, and
// the answer moves its start time.
bool PexSvcRequestMatchStart(const Guid& match) {
    const uint32_t region = PexRegion();
    if (!region)
        return false;
    CInetMsgOut msg;
    Srv2PvpRequestMatchQuery(&msg, match, region);
    PexSvcRequest request;
    request.code = PEX_SVC_MATCH_START;
    request.id = match;
    return PexSend(&msg, request);
}

// Asks for the parts of the statistics named by the mask. The same mask goes to the service and
// into the request, where PexStats uses it to decide which parts to read.
bool PexSvcRequestStats(uint32_t mask, const PvpExternalClient::StatsKey* key) {
    const uint32_t region = PexRegion();
    if (!region)
        return false;
    CInetMsgOut msg;
    PexSvcRequest request;
    request.code = PEX_SVC_STATS;
    request.mask = mask;
    // Only a guild team's key changes the query. A null key or one of another kind sends the
    // general query and leaves the request's id and number at their defaults, so the reply carries
    // no team.
    if (key && key->IsGuildTeam()) {
        GuildTeamId team{};
        team.guild = key->id;
        team.teamNumber = key->number;
        Srv2PvpStatRequestTeamQuery(&msg, team, mask, region);
        request.id = key->id;
        request.number = key->number;
    } else {
        Srv2PvpStatRequestQuery(&msg, mask, region);
    }
    return PexSend(&msg, request);
}

// Until this has run, posted replies do not reach PexSvcDeliver. Unregistering must name the same
// event and function as registering.
void PexSvcRegisterHandler() { EvtRegisterHandler(EVENT_NET, &OnPexNetEvent, 0); }
void PexSvcUnregisterHandler() { EvtUnregisterHandler(EVENT_NET, &OnPexNetEvent); }
