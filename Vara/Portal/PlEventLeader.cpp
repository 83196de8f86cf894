// Packing of leader events: the leader (69), its boards with their windows
// (68) and the end of the leader (70).
#include "Vara/Portal/PlEventInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhLadder.h"
#include "Services/RapidXml/XParser.h"

namespace {

using namespace PlPack;

// Turns the XML of one leader into a run of records for the sink: the leader itself, one record
// for each board with a usable id, then an end record. The records point at window, reward and
// rating arrays on the caller's temp heap, so that heap has to stay alive until Deliver has packed
// them. List lengths travel in single bytes, which is why lists stop at 255.
constexpr unsigned LEADER_MAX_BYTE = 255;

// A missing attribute gives the zero id, so callers need no null check.
Guid AttributeGuid(const IXmlNode* element, const char* name) {
    Guid id = {};
    const char* text = element->AttributeValue(name);
    if (text)
        GuidFromStr(text, &id);
    return id;
}

// The board id: the text after the first ':' of the "id" attribute; none
// for the bare game scope or a zero id.
bool BoardId(const IXmlNode* board, Guid* out) {
    const char* text = board->AttributeValue("id");
    // The limit of 8 reaches past the terminator of "vl2cn", so only the bare scope matches;
    // "vl2cn:<id>" differs at the sixth character and goes on.
    if (!text || StrCmp(text, "vl2cn", 8) == 0)
        return false;
    const char* colon = StrChr(text, ':');
    Guid id = {};
    if (!colon || !GuidFromStr(colon + 1, &id) || GuidIsZero(id))
        return false;
    *out = id;
    return true;
}

void ReadWindow(CTempHeap* heap, const IXmlNode* window, PlLeaderWindow* out) {
    out->windowId = AttributeGuid(window, "id");
    const char* session = window->AttributeValue("sessionId");
    out->session = session ? StrToUnsigned(session, nullptr, 10) : 0;
    out->rank = XmlChildUnsigned(window, "Rank", 0);
    // A percentile shares the field with the rank and replaces it: Rank 7 with Percentile 12 gives
    // 12.
    if (XmlChild(window, "Percentile"))
        out->rank = XmlChildUnsigned(window, "Percentile", 0);
    // Counted first because the array is allocated once: 300 rewards are cut to 255, and the
    // second loop stops there.
    unsigned rewards = 0;
    for (const IXmlNode* reward : XmlChildRange(window, "Reward")) {
        (void)reward;
        ++rewards;
    }
    if (!DATA_CHECK_OK(rewards <= LEADER_MAX_BYTE, "portal leader window: %u rewards, first 255 kept", rewards))
        rewards = LEADER_MAX_BYTE;
    // Without rewards one zeroed element is still allocated, so the pointer is not null while the
    // count is 0.
    auto* tiers = NewZeroed<Guid>(heap, rewards);
    unsigned count = 0;
    for (const IXmlNode* reward : XmlChildRange(window, "Reward")) {
        if (count == rewards)
            break;
        tiers[count++] = AttributeGuid(reward, "tierId");
    }
    out->rewardCount = static_cast<uint8_t>(count);
    out->rewards = tiers;
    // The window is packed: its fields are assigned, never written through a pointer.
    unsigned ratings = 0;
    out->ratings = ReadRatings(heap, window, &ratings);
    // ReadRatings keeps at most 255, so the cast loses nothing.
    out->ratingCount = static_cast<uint8_t>(ratings);
}

}  // namespace

void PlEventPackLeader(const IXmlNode* body, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap, uint32_t callerValue,
                       PlEventSink sink, void* user) {
    ASSERTMSG(body, "xbody");
    ASSERTMSG(sink, "callback");
    uint32_t kind = 0;
    Guid leaderId = {};
    // Without a usable leader key nothing is delivered, not even the end record.
    if (!PhLadderParseLeaderKey(body, "LeaderId", &kind, &leaderId))
        return;
    PlEvLeader leader = {};
    leader.name = u"";
    leader.leaderId = leaderId;
    leader.leaderType = static_cast<uint8_t>(kind);
    Deliver(PL_EVENT_LEADER, &leader, sizeof leader, msgBuffer, sink, user, &callerValue, sizeof callerValue);
    for (const IXmlNode* board : XmlChildRange(XmlChild(body, "Boards"), "Board")) {
        PlEvLeaderBoard record = {};
        Guid boardId = {};
        // A board without a usable id is left out; the boards after it are still packed.
        if (!BoardId(board, &boardId))
            continue;
        record.leaderId = leaderId;
        record.boardId = boardId;
        auto* windows = NewZeroed<PlLeaderWindow>(tempHeap, LEADER_MAX_BYTE);
        unsigned count = 0;
        for (const IXmlNode* window : XmlChildRange(board, "Window")) {
            if (count == LEADER_MAX_BYTE)
                break;  // the record holds 255 windows
            ReadWindow(tempHeap, window, &windows[count++]);
        }
        record.windowCount = static_cast<uint8_t>(count);
        record.windows = windows;
        Deliver(PL_EVENT_LEADER_BOARD, &record, sizeof record, msgBuffer, sink, user, &callerValue,
                sizeof callerValue);
    }
    PlEvLeaderEnd end = {};
    end.leaderId = leaderId;
    // Sent even when there were no boards or one did not pack, since the results of Deliver are
    // not looked at.
    Deliver(PL_EVENT_LEADER_END, &end, sizeof end, msgBuffer, sink, user, &callerValue, sizeof callerValue);
}
