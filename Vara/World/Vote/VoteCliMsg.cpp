// The vote messages: each hands its fields to the calling thread's context,
// which drops what no running vote can take.

#include "Vara/World/Vote/VoteCliMsg.h"

#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Vote/VoteCli.h"

namespace {

// Translates between the vote messages of the connection and calls on the vote context. The field
// tables describe the layout of each message, and VoteCliMsgStartup registers them together with
// the receivers. A receiver fetches the context, tests the values with WLD_MSG_CHECK and passes
// them on to CContext, which changes the vote and tells the listeners. The other way, CVote calls
// the two send functions, which fill a packed request and return what MissionCliSend answers.
constexpr MsgFieldDef VOTE_PACKED = MsgField(MP_DWORD_PACKED);

// The fields stand in the order of the members of VoteMsgCli363; a change to one needs the same
// change in the other.
constinit MsgFieldDef s_req363[] = {MsgId(363), VOTE_PACKED, VOTE_PACKED, MsgEnd()};
constinit MsgFieldDef s_req364[] = {MsgId(364), VOTE_PACKED, MsgEnd()};
MsgFieldDef* const VOTE_REQUESTS[] = {s_req363, s_req364};

// Describes one array element of message 1002 and must match VoteMsgSrv1002_voter.
constinit MsgFieldDef s_defSrv1002_voter[] = {VOTE_PACKED, MsgEnd()};
constinit MsgFieldDef s_defSrv1002[] = {MsgId(1002), VOTE_PACKED, VOTE_PACKED, VOTE_PACKED,
                                        MsgField(MP_ARRAY_VAR_SMALL, VOTE_VOTERS_MAX, s_defSrv1002_voter), MsgEnd()};
constinit MsgFieldDef s_defSrv1003[] = {MsgId(1003), VOTE_PACKED, VOTE_PACKED, VOTE_PACKED, MsgEnd()};
constinit MsgFieldDef s_defSrv1004[] = {MsgId(1004), VOTE_PACKED, VOTE_PACKED, MsgEnd()};
constinit MsgFieldDef s_defSrv1005[] = {MsgId(1005), VOTE_PACKED, VOTE_PACKED, MsgEnd()};

void VoteRecvStart(const void* record) {
    const auto* msg = static_cast<const VoteMsgSrv1002*>(record);
    VoteClient::CContext* context = VoteClientContext();
    const unsigned count = msg->votersCount;
    // An empty voter list may come with a null pointer; a null pointer with a count above 0 is
    // refused before the loop reads it.
    if (!WLD_MSG_CHECK(context, msg->msgId, "context") ||
        !WLD_MSG_CHECK(msg->voters || !count, msg->msgId, "message.voters"))
        return;
    static_assert(sizeof(VoteMsgSrv1002_voter) == sizeof(uint32_t));
    // The count is a uint8_t, at most 255, so it cannot exceed this array.
    uint32_t voters[VOTE_VOTERS_MAX];
    for (unsigned i = 0; i < count; ++i)
        voters[i] = msg->voters[i].playerId;
    const uint32_t voteId = msg->voteId, voteType = msg->voteType, owner = msg->ownerPlayerId;
    // The chain stops at the first failed test. OnVoteStarted refuses the same two cases by
    // itself; testing them here gives each its own check text.
    WLD_MSG_CHECK(VoteConst::ConstVoteIsValidType(voteType), msg->msgId, "voteType") &&
        WLD_MSG_CHECK(!context->FindVote(voteId), msg->msgId, "vote already running") &&
        context->OnVoteStarted(voteId, voteType, owner, voters, count);
}

void VoteRecvSelection(const void* record) {
    const auto* msg = static_cast<const VoteMsgSrv1003*>(record);
    VoteClient::CContext* context = VoteClientContext();
    // The context is tested first, so FindVote is not called on a null one.
    if (!WLD_MSG_CHECK(context && context->FindVote(msg->voteId), msg->msgId, "vote"))
        return;
    const VoteClient::CVote* vote = context->FindVote(msg->voteId);
    const uint32_t playerId = msg->playerId, selection = msg->selection;
    // "No choice" needs its own test because ConstVoteValidateSelection accepts 0 and 1 at most.
    // For type 2 (mask 0x1), 0 and 2 pass and 1 is refused.
    if (!WLD_MSG_CHECK(selection == VoteConst::VOTE_SELECTION_NONE ||
                           VoteConst::ConstVoteValidateSelection(vote->GetVoteType(), selection),
                       msg->msgId, "voteSelection") ||
        !WLD_MSG_CHECK(vote->IsVoter(playerId), msg->msgId, "Unable to find voter"))
        return;
    // The result is ignored: the voter is known to exist, so false just means the selection was
    // already stored, as after the local player's own CastVote.
    context->OnVoterSelection(msg->voteId, playerId, selection);
}

void VoteRecvEnd(const void* record) {
    const auto* msg = static_cast<const VoteMsgSrv1004*>(record);
    VoteClient::CContext* context = VoteClientContext();
    if (!WLD_MSG_CHECK(context && context->FindVote(msg->voteId), msg->msgId, "vote"))
        return;
    // The vote was found above, so false means it has already ended. Once Advance has removed it,
    // a repeated end fails the "vote" check instead.
    WLD_MSG_CHECK(context->OnVoteEnded(msg->voteId, msg->result), msg->msgId, "vote ended twice");
}

void VoteRecvVoterLeft(const void* record) {
    const auto* msg = static_cast<const VoteMsgSrv1005*>(record);
    VoteClient::CContext* context = VoteClientContext();
    if (!WLD_MSG_CHECK(context && context->FindVote(msg->voteId), msg->msgId, "vote"))
        return;
    WLD_MSG_CHECK(context->OnVoterLeft(msg->voteId, msg->playerId), msg->msgId, "Unable to find voter.");
}

// Each row ties a message id to its field table, record size and receiver; the receiver casts the
// record to the struct whose size is given, so the four must agree.
constexpr WldMsgEntry VOTE_MESSAGES[] = {
    {1002, s_defSrv1002, sizeof(VoteMsgSrv1002), &VoteRecvStart},
    {1003, s_defSrv1003, sizeof(VoteMsgSrv1003), &VoteRecvSelection},
    {1004, s_defSrv1004, sizeof(VoteMsgSrv1004), &VoteRecvEnd},
    {1005, s_defSrv1005, sizeof(VoteMsgSrv1005), &VoteRecvVoterLeft},
};

}  // namespace

bool VoteSendSelection(uint32_t voteId, uint32_t selection) {
    return MissionCliSend(VoteMsgCli363{363, voteId, selection});
}

bool VoteSendCancel(uint32_t voteId) { return MissionCliSend(VoteMsgCli364{364, voteId}); }

void VoteCliMsgStartup() {
    // The counts are taken from the arrays, so an added row is registered without another change.
    WldMsgRegister(VOTE_MSG_MODULE, VOTE_MESSAGES, sizeof VOTE_MESSAGES / sizeof *VOTE_MESSAGES, VOTE_REQUESTS,
                   sizeof VOTE_REQUESTS / sizeof *VOTE_REQUESTS);
}
