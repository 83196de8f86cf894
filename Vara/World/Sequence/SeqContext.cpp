// Sequence players and the context that runs them.

#include "Vara/World/Sequence/SeqContext.h"

#include <utility>

#include "Core/Basics/Assert.h"

namespace Sequence {

// Plays key tracks on per-player clocks and tells listeners about them. CContext::Advance walks
// the running players; each moves its time, reports its keys and blends, and calls Stop on its
// owner once its sequences are done. The context keeps running players in the first m_active
// places of m_players and idle ones behind them. Play and Stop move a player across that border by
// swapping, so an index may change with either call.
CPlayer::CPlayer(CContext* owner) : m_owner(owner) { ASSERTMSG(owner, "owner"); }

void CPlayer::AddSequence(const SequenceDef* sequence) {
    ASSERTMSG(sequence, "sequence");
    if (sequence)
        m_sequences.Add(sequence);
}

// Takes out the first match only: a sequence added twice is still played once afterwards.
void CPlayer::RemoveSequence(const SequenceDef* sequence) {
    ASSERTMSG(sequence, "sequence");
    for (unsigned i = 0; i < m_sequences.Count(); ++i) {
        if (m_sequences[i] == sequence) {
            m_sequences.RemoveAt(i);
            return;
        }
    }
}

// A jump by itself reports no keys, since the next Advance starts from the new time: SetTime(5)
// and then 100 ms covers 5.0 to 5.1 seconds.
void CPlayer::SetTime(float seconds) {
    m_previous = m_time;
    m_time = seconds;
}

void CPlayer::AddListener(IPlayerNotify* notify) {
    if (notify && !m_listeners.IsRegistered(notify))
        m_listeners.Add(notify);
}

void CPlayer::RemoveListener(IPlayerNotify* notify) {
    if (notify && m_listeners.IsRegistered(notify))
        m_listeners.Remove(notify);
}

void CPlayer::Advance(uint32_t elapsedMs) {
    SetTime(m_time + static_cast<float>(elapsedMs) / 1000.0f);
    // Local copies keep the window fixed for this pass, even if a listener calls SetTime.
    const float previous = m_previous, now = m_time;
    // Stays true for a player without sequences, which therefore stops on its first pass.
    bool finished = true;
    for (const SequenceDef* sequence : m_sequences) {
        for (uint32_t t = 0; t < sequence->trackCount; ++t) {
            const SequenceTrack& track = sequence->tracks[t];
            if (!track.target)
                continue;
            for (uint32_t k = 0; k < track.keyCount; ++k) {
                const SequenceKey& key = track.keys[k];
                if (previous <= key.time && key.time <= now)
                    m_listeners.Notify(&IPlayerNotify::OnKey, track.target, key.payload, key.value, key.value56,
                                       key.value60);
            }
            // Written as k + 1 so that a track with no keys does not wrap below zero. A single key
            // forms no pair and gives no blend.
            for (uint32_t k = 0; k + 1 < track.keyCount; ++k) {
                const SequenceKey& a = track.keys[k];
                const SequenceKey& b = track.keys[k + 1];
                if (a.time <= now && now <= b.time) {
                    // Two keys at the same time have nothing between them:
                    // the later one holds.
                    const float span = b.time - a.time;
                    // With keys at 1 and 3 seconds and the clock at 1.5, the factor is 0.5 / 2 =
                    // 0.25. The test also avoids a division by zero.
                    const float factor = span > 0 ? (now - a.time) / span : 1.0f;
                    m_listeners.Notify(&IPlayerNotify::OnBlend, track.target, a.payload, b.payload, factor);
                    break;
                }
            }
        }
        if (sequence->duration > now)
            finished = false;
    }
    // Stopping comes after the reports, so the keys of the last pass still go out. The clock is
    // not rewound: a later Play goes on from this time.
    if (finished)
        m_owner->Stop(this);
    m_previous = m_time;
}

CContext::~CContext() {
    for (CPlayer* player : m_players)
        MemDelete(player);
    m_players.Clear();
}

// An unknown or null player gives the count, which is never below m_active, so IsRunning answers
// false for it.
unsigned CContext::IndexOf(const CPlayer* player) const {
    for (unsigned i = 0; i < m_players.Count(); ++i)
        if (m_players[i] == player)
            return i;
    return m_players.Count();
}

void CContext::Advance(uint32_t elapsedMs) {
    // A player that finishes swaps with the last running one: that one has
    // not run yet this pass and takes the same index; the finished one is
    // past the running ones and does not run again.
    for (unsigned i = 0; i < m_active;) {
        CPlayer* player = m_players[i];
        player->Advance(elapsedMs);
        // With A, B, C running and A finishing, the order becomes C, B, A with two active; index 0
        // is kept and C runs next.
        if (i < m_active && m_players[i] == player)
            ++i;
    }
}

CPlayer* CContext::CreatePlayer() {
    CPlayer* player = MemNew<CPlayer>(WldMemCategory(), this);
    // Appended behind the running players, so it stays idle until Play.
    m_players.Add(player);
    return player;
}

void CContext::DestroyPlayer(CPlayer* player) {
    ASSERTMSG(player, "player");
    const unsigned index = IndexOf(player);
    if (!player || index == m_players.Count())
        return;
    m_players.RemoveAt(index);
    if (index < m_active)
        --m_active;
    MemDelete(player);
}

void CContext::Play(CPlayer* player) {
    ASSERTMSG(player, "player");
    const unsigned index = IndexOf(player);
    if (!player || index == m_players.Count() || index < m_active)
        return;
    // The first idle player trades places with this one, then the border moves past it: with A
    // running and B, C idle, Play(C) gives A, C, B.
    std::swap(m_players[index], m_players[m_active]);
    ++m_active;
}

void CContext::Stop(CPlayer* player) {
    ASSERTMSG(player, "player");
    const unsigned index = IndexOf(player);
    if (!player || index >= m_active)
        return;
    // Lowered first, so that m_active is the index of the last running player for the swap.
    --m_active;
    std::swap(m_players[index], m_players[m_active]);
}

bool CContext::IsRunning(const CPlayer* player) const { return IndexOf(player) < m_active; }

CContext* SequenceContextGet() {
    static CContext context;
    return &context;
}

}  // namespace Sequence
