#pragma once
// The votes the game server runs among players: started, chosen, left and
// ended by its messages (VoteCliMsg.h), cast and cancelled by the local
// player. A vote lives from its start until the frame after its end (or a
// reset), so that between the end and the next frame its listeners can
// still read the result. One context per client context thread, in
// property slot 88 (VoteClientContext); nothing here takes locks.
//
// The vote dialogs, the dialog manager and the instance context listen:
// IContextNotify hears of each new vote, IVoteNotify of one vote's changes.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Vote/VoteConst.h"

namespace VoteClient {

class CVote;

class IVoteNotify {
public:
    virtual void VoterSelectionChanged(CVote* vote, uint32_t playerId, uint32_t selection) {
        (void)vote, (void)playerId, (void)selection;
    }
    virtual void VoteEnded(CVote* vote, uint32_t result) { (void)vote, (void)result; }
    virtual void VoterRemoved(CVote* vote, uint32_t playerId) { (void)vote, (void)playerId; }
    // The last thing a listener hears of the vote; it is freed afterwards.
    virtual void VoteDestroyed(CVote* vote) { (void)vote; }

protected:
    ~IVoteNotify() = default;
};

class IContextNotify {
public:
    virtual void VoteStarted(CVote* vote) = 0;

protected:
    ~IContextNotify() = default;
};

class CVote {
public:
    static constexpr uint32_t FLAG_CANCEL_SENT = 0x1;
    static constexpr uint32_t RESULT_NONE = 2;

    struct Voter {
        uint32_t playerId;
        uint32_t selection;
    };

    CVote(uint32_t voteId, uint32_t voteType, uint32_t ownerPlayerId, const uint32_t* voters, unsigned voterCount,
          uint32_t nowMs);
    CVote(const CVote&) = delete;
    CVote& operator=(const CVote&) = delete;

    // The local player's choice: a selection the type allows; sent when it
    // changes the stored one.
    void CastVote(uint32_t selection);
    // The owner's cancel, for types that allow it; sent once. The vote
    // stays until the server ends it.
    void CancelVote();
    uint32_t GetOwnerPlayerId() const { return m_ownerPlayerId; }
    uint32_t GetTimeRemainingMs() const;
    uint32_t GetVoteId() const { return m_voteId; }
    // The voter's selection; the owner's is 0 where the type says so, and
    // anyone else's who is no voter VOTE_SELECTION_NONE.
    uint32_t GetVoterSelection(uint32_t playerId) const;
    uint32_t GetVoterCount() const { return static_cast<uint32_t>(m_voters.size()); }
    uint32_t GetVoterPlayerId(uint32_t index) const;
    uint32_t GetVoteType() const { return m_voteType; }
    bool IsVoter(uint32_t playerId) const { return Find(playerId) != nullptr; }
    // RESULT_NONE while the vote runs.
    uint32_t GetResult() const { return m_result; }
    bool IsEnded() const { return m_ended; }
    void AddVoteNotify(IVoteNotify* notify);
    void RemoveVoteNotify(IVoteNotify* notify);

    // The server's side.
    // True when the selection changed; false for one already stored or a
    // player who is no voter.
    bool SetVoterSelection(uint32_t playerId, uint32_t selection);
    void End(uint32_t result);
    bool RemoveVoter(uint32_t playerId);
    void NotifyDestroyed() { m_notify.Notify(&IVoteNotify::VoteDestroyed, this); }

private:
    Voter* Find(uint32_t playerId);
    const Voter* Find(uint32_t playerId) const;

    uint32_t m_flags = 0;
    TWorldListeners<IVoteNotify> m_notify;
    uint32_t m_ownerPlayerId;
    std::vector<Voter> m_voters;
    uint32_t m_voteId;
    uint32_t m_voteType;
    uint32_t m_result = RESULT_NONE;
    uint32_t m_endMs;
    bool m_ended = false;
};

class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Once per frame: frees the votes that ended since the last one.
    void Advance();
    // The game state goes: every vote is destroyed.
    void Reset();
    CVote* FindVote(uint32_t voteId) const;
    CVote* GetVote(uint32_t voteId) const { return FindVote(voteId); }
    uint32_t GetVoteCount() const { return static_cast<uint32_t>(m_votes.size()); }
    // The running vote of the lowest id that the test accepts, or null;
    // votes that ended are passed over.
    template <class Accept>
    CVote* FindFirstRunningVote(Accept accept) const {
        CVote* first = nullptr;
        for (const auto& [voteId, vote] : m_votes)
            if (!vote->IsEnded() && (!first || voteId < first->GetVoteId()) && accept(*vote))
                first = vote;
        return first;
    }
    void AddContextNotify(IContextNotify* notify) { m_notify.Add(notify); }
    void RemoveContextNotify(IContextNotify* notify) { m_notify.Remove(notify); }

    // The server's messages; false for what they may not do (a type
    // without rules, a vote id already running, an unknown vote, a second
    // end, a player who is no voter), which changes nothing.
    bool OnVoteStarted(uint32_t voteId, uint32_t voteType, uint32_t ownerPlayerId, const uint32_t* voters,
                       unsigned voterCount);
    bool OnVoterSelection(uint32_t voteId, uint32_t playerId, uint32_t selection);
    bool OnVoteEnded(uint32_t voteId, uint32_t result);
    bool OnVoterLeft(uint32_t voteId, uint32_t playerId);

private:
    void Destroy(CVote* vote);

    std::unordered_map<uint32_t, CVote*> m_votes;
    TWorldListeners<IContextNotify> m_notify;
    std::vector<CVote*> m_queuedForDestroy;
};

}  // namespace VoteClient

constexpr unsigned PROP_SLOT_VOTE_CLIENT = 88;
using CVoteContextSlot = TWorldContextSlot<VoteClient::CContext, PROP_SLOT_VOTE_CLIENT>;

inline VoteClient::CContext* VoteClientContext() { return CVoteContextSlot::Get(); }
void VoteCliContextStartup();
