// The running votes and their life: started, chosen, ended, freed a frame
// later.

#include "Vara/World/Vote/VoteCli.h"

#include <algorithm>

#include "Core/Platform/Common/Time.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Vote/VoteCliMsg.h"

namespace VoteClient {

using namespace VoteConst;

// ---- One vote ----

CVote::CVote(uint32_t voteId, uint32_t voteType, uint32_t ownerPlayerId, const uint32_t* voters,
             unsigned voterCount, uint32_t nowMs)
    : m_ownerPlayerId(ownerPlayerId),
      m_voteId(voteId),
      m_voteType(voteType),
      m_endMs(nowMs + ConstVoteGetDurationMs(voteType)) {
    // Voters are stored in the order the server lists them, and that order is what
    // GetVoterPlayerId counts by until somebody leaves.
    m_voters.reserve(voterCount);
    for (unsigned i = 0; i < voterCount; ++i)
        m_voters.push_back({voters[i], VOTE_SELECTION_NONE});
}

// The pointer goes into m_voters, whose entries RemoveVoter moves and drops, so use it at once and
// do not keep it.
CVote::Voter* CVote::Find(uint32_t playerId) {
    auto it = std::find_if(m_voters.begin(), m_voters.end(), [&](const Voter& v) { return v.playerId == playerId; });
    return it == m_voters.end() ? nullptr : &*it;
}

const CVote::Voter* CVote::Find(uint32_t playerId) const { return const_cast<CVote*>(this)->Find(playerId); }

void CVote::CastVote(uint32_t selection) {
    ASSERTMSG(ConstVoteValidateSelection(m_voteType, selection), "ConstVoteValidateSelection(m_voteType, vote)");
    if (!ConstVoteValidateSelection(m_voteType, selection))
        return;
    // The choice is stored and the listeners are told before anything is sent. A repeated choice,
    // or a local player who is not among the voters, gives false here and sends nothing.
    if (SetVoterSelection(MissionCliGetPlayerId(), selection))
        VoteSendSelection(m_voteId, selection);
}

void CVote::CancelVote() {
    ASSERTMSG(m_ownerPlayerId == MissionCliGetPlayerId(), "m_ownerPlayerId == MissionCliGetPlayerId()");
    // With the present rules types 0, 3 and 5 pass: their flags 7, 7 and 5 contain 0x1.
    ASSERTMSG(ConstVoteGetVoteOptionFlags(m_voteType) & VOTE_OPTION_FLAG_ALLOW_OWNER_CANCEL,
              "ConstVoteGetVoteOptionFlags(m_voteType) & VOTE_OPTION_FLAG_ALLOW_OWNER_CANCEL");
    if (m_flags & FLAG_CANCEL_SENT)
        return;
    m_flags |= FLAG_CANCEL_SENT;
    VoteSendCancel(m_voteId);
}

uint32_t CVote::GetTimeRemainingMs() const {
    // The signed difference survives a wrap of the millisecond clock: an end of 0x10 read at
    // 0xFFFFFFF0 leaves 0x20, 32 ms. A type with duration 0 ends at its start time and so shows 0.
    // Reaching 0 does not end the vote; End does.
    const auto remaining = static_cast<int32_t>(m_endMs - TimeGetMs());
    return remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
}

uint32_t CVote::GetVoterSelection(uint32_t playerId) const {
    // Tested before the voter list, so it also holds for an owner who is not in the list, and it
    // hides any stored selection. Types 0 and 3 (flags 7) contain 0x2, type 5 (flags 5) does not.
    if (playerId == m_ownerPlayerId && (ConstVoteGetVoteOptionFlags(m_voteType) & VOTE_OPTION_FLAG_OWNER_SELECTS_FIRST))
        return 0;
    const Voter* voter = Find(playerId);
    return voter ? voter->selection : VOTE_SELECTION_NONE;
}

uint32_t CVote::GetVoterPlayerId(uint32_t index) const {
    ASSERTMSG(index < m_voters.size(), "index < m_count");
    return index < m_voters.size() ? m_voters[index].playerId : 0;
}

void CVote::AddVoteNotify(IVoteNotify* notify) {
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CVote::RemoveVoteNotify(IVoteNotify* notify) { m_notify.Remove(notify); }

bool CVote::SetVoterSelection(uint32_t playerId, uint32_t selection) {
    Voter* voter = Find(playerId);
    if (!voter || voter->selection == selection)
        return false;
    // Stored before the notification, so that a listener asking for the selection reads the new
    // one.
    voter->selection = selection;
    m_notify.Notify(&IVoteNotify::VoterSelectionChanged, this, playerId, selection);
    return true;
}

void CVote::End(uint32_t result) {
    // Both fields are set first, so listeners of VoteEnded already see IsEnded and the result.
    m_ended = true;
    m_result = result;
    m_notify.Notify(&IVoteNotify::VoteEnded, this, result);
}

bool CVote::RemoveVoter(uint32_t playerId) {
    Voter* voter = Find(playerId);
    if (!voter)
        return false;
    // The last voter takes the leaver's place.
    *voter = m_voters.back();
    // Indexes change here: of voters 7, 8, 9, when 7 leaves, 9, 8 remain. A loop by index must not
    // remove voters as it goes.
    m_voters.pop_back();
    m_notify.Notify(&IVoteNotify::VoterRemoved, this, playerId);
    return true;
}

// ---- The context ----

CContext::~CContext() { Reset(); }

// Ended votes are still found until Advance takes them out.
CVote* CContext::FindVote(uint32_t voteId) const {
    auto it = m_votes.find(voteId);
    return it == m_votes.end() ? nullptr : it->second;
}

void CContext::Destroy(CVote* vote) {
    // Both callers take the vote out of m_votes before this, so a listener can still read it but
    // no longer finds it by id.
    vote->NotifyDestroyed();
    MemDelete(vote);
}

void CContext::Advance() {
    // A listener told of the destruction may end or start others: take the
    // queue first.
    std::vector<CVote*> queued;
    // A vote that ends during the loop lands in the emptied member queue and waits for the next
    // Advance.
    queued.swap(m_queuedForDestroy);
    for (CVote* vote : queued) {
        auto it = m_votes.find(vote->GetVoteId());
        ASSERTMSG(it != m_votes.end() && it->second == vote, "m_table[index].hash != 0");
        if (it != m_votes.end() && it->second == vote)
            m_votes.erase(it);
        Destroy(vote);
    }
}

void CContext::Reset() {
    std::unordered_map<uint32_t, CVote*> votes;
    votes.swap(m_votes);
    // The queue holds no votes of its own, just pointers to ones that are also in the map. It is
    // cleared without freeing, or Advance would later reach destroyed votes.
    m_queuedForDestroy.clear();
    for (auto& [id, vote] : votes)
        Destroy(vote);
}

bool CContext::OnVoteStarted(uint32_t voteId, uint32_t voteType, uint32_t ownerPlayerId, const uint32_t* voters,
                             unsigned voterCount) {
    // An ended vote keeps its id taken until the next Advance.
    if (!ConstVoteIsValidType(voteType) || FindVote(voteId))
        return false;
    CVote* vote = MemNew<CVote>(WldMemCategory(), voteId, voteType, ownerPlayerId, voters, voterCount, TimeGetMs());
    m_votes.emplace(voteId, vote);
    m_notify.Notify(&IContextNotify::VoteStarted, vote);
    return true;
}

bool CContext::OnVoterSelection(uint32_t voteId, uint32_t playerId, uint32_t selection) {
    CVote* vote = FindVote(voteId);
    return vote && vote->SetVoterSelection(playerId, selection);
}

bool CContext::OnVoteEnded(uint32_t voteId, uint32_t result) {
    CVote* vote = FindVote(voteId);
    // A second end would queue the same pointer twice, and Advance would use it after freeing it.
    if (!vote || vote->IsEnded())
        return false;
    vote->End(result);
    m_queuedForDestroy.push_back(vote);
    return true;
}

bool CContext::OnVoterLeft(uint32_t voteId, uint32_t playerId) {
    CVote* vote = FindVote(voteId);
    return vote && vote->RemoveVoter(playerId);
}

}  // namespace VoteClient

void VoteCliContextStartup() { CVoteContextSlot::Register(); }
