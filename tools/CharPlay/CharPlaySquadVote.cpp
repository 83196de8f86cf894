// vl2-charplay's squad, vote and clock steps and their printers.

#include "tools/CharPlay/CharPlaySquadVote.h"

#include <cstdarg>

#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "Vara/World/TimeOfDay/TimeOfDayConst.h"
#include "Vara/World/Vote/VoteCli.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using VoteClient::CVote;

__attribute__((format(printf, 1, 2))) void VotePrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("vote", format, args);
    va_end(args);
}

__attribute__((format(printf, 1, 2))) void ClockPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("clock", format, args);
    va_end(args);
}

class CVotePrinter final : public VoteClient::IContextNotify, public VoteClient::IVoteNotify {
public:
    void VoteStarted(CVote* vote) override {
        // Whole seconds left, rounded up: the clock may tick between the
        // start and this line.
        VotePrint("vote %u started: type %u, owner %u, %u voters, %u s left", vote->GetVoteId(), vote->GetVoteType(),
                  vote->GetOwnerPlayerId(), vote->GetVoterCount(), (vote->GetTimeRemainingMs() + 999) / 1000);
        vote->AddVoteNotify(this);
    }
    void VoterSelectionChanged(CVote* vote, uint32_t playerId, uint32_t selection) override {
        VotePrint("vote %u: player %u chose %u", vote->GetVoteId(), playerId, selection);
    }
    void VoteEnded(CVote* vote, uint32_t result) override { VotePrint("vote %u ended: %u", vote->GetVoteId(), result); }
    void VoterRemoved(CVote* vote, uint32_t playerId) override {
        VotePrint("vote %u: player %u left, %u voters", vote->GetVoteId(), playerId, vote->GetVoterCount());
    }
    void VoteDestroyed(CVote* vote) override {
        VotePrint("vote %u gone", vote->GetVoteId());
        vote->RemoveVoteNotify(this);
    }
    bool m_watching = false;
};

CVotePrinter s_votes;

void PrintClock() {
    const TimeOfDayClient::CContext* clock = TimeOfDayClientContext();
    const ContentTimeOfDay t = clock->GetTimeOfDay();
    ClockPrint("clock %u ms at rate %.2f%s: %02u:%02u:%02u, daylight %.4f, %s", clock->GetClock(), clock->GetRate(),
               clock->IsFrozen() ? ", stopped" : "", t.hour, t.minute, t.second, TimeOfDayGetDaylight(t),
               AgentView::AvIsDayTime(t) ? "day" : "night");
}

}  // namespace

void CharPlaySquadVoteStartup() { VoteCliContextStartup(); }

bool CharPlaySquadVoteCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    VoteClient::CContext* votes = VoteClientContext();
    if (name == "vote-watch" && n.empty()) {
        if (!s_votes.m_watching) {
            votes->AddContextNotify(&s_votes);
            s_votes.m_watching = true;
        }
    } else if (name == "vote-cast" && n.size() == 2) {
        CVote* vote = votes->FindVote(n[0]);
        *ok = vote && VoteConst::ConstVoteValidateSelection(vote->GetVoteType(), n[1]);
        if (*ok)
            vote->CastVote(n[1]);
        VotePrint("cast %u on vote %u: %s", n[1], n[0], *ok ? "done" : "no such choice");
    } else if (name == "vote-cancel" && n.size() == 1) {
        CVote* vote = votes->FindVote(n[0]);
        *ok = vote && (VoteConst::ConstVoteGetVoteOptionFlags(vote->GetVoteType()) &
                       VoteConst::VOTE_OPTION_FLAG_ALLOW_OWNER_CANCEL);
        if (*ok)
            vote->CancelVote();
        VotePrint("cancel vote %u: %s", n[0], *ok ? "done" : "not allowed");
    } else if (name == "vote-frame" && n.empty()) {
        votes->Advance();
    } else if (name == "vote-show" && n.size() == 1) {
        const CVote* vote = votes->FindVote(n[0]);
        if (!vote) {
            VotePrint("vote %u: none", n[0]);
        } else {
            for (uint32_t i = 0; i < vote->GetVoterCount(); ++i)
                VotePrint("vote %u: voter %u has %u", n[0], vote->GetVoterPlayerId(i),
                          vote->GetVoterSelection(vote->GetVoterPlayerId(i)));
        }
    } else if (name == "clock" && n.empty()) {
        PrintClock();
    } else if (name == "clock-advance" && n.size() == 1) {
        TimeOfDayClientContext()->Advance(n[0]);
        PrintClock();
    } else {
        return false;
    }
    return true;
}

void CharPlaySquadVoteStop() {
    if (!s_votes.m_watching)
        return;
    VoteClientContext()->Reset();
    VoteClientContext()->RemoveContextNotify(&s_votes);
    s_votes.m_watching = false;
}
