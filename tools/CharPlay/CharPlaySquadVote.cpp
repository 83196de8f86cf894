// vl2-charplay's squad, vote and clock steps and their printers.

#include "tools/CharPlay/CharPlaySquadVote.h"

#include <cstdarg>

#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/World/Frame/WldCharWorld.h"
#include "Vara/World/Squad/SquadCli.h"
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

__attribute__((format(printf, 1, 2))) void SquadPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("squad", format, args);
    va_end(args);
}

class CSquadPrinter final : public SquadClient::ISquadBroadcastNotify {
public:
    void LocationMarkerChanged(uint32_t value, uint32_t slot, const SquadVec4& at) override {
        SquadPrint("location marker %u = (%g, %g, %g) section %u, value %u", slot, at.x, at.y, at.z, at.w, value);
    }
    void AgentMarkerChanged(uint32_t value, uint32_t slot, uint32_t agentId) override {
        SquadPrint("agent marker %u = agent %u, value %u", slot, agentId, value);
    }
    void MarkersReplaced(uint32_t value, const SquadMarkerState&) override {
        SquadPrint("markers replaced, value %u", value);
    }
    bool m_watching = false;
};

CSquadPrinter s_squad;

// A member's user id from a number: its first word.
Guid SquadMember(uint32_t n) {
    Guid guid = {};
    guid.data1 = n;
    return guid;
}

void PrintMarkers() {
    const SquadMarkerState& markers = SquadClientContext()->GetMarkers();
    for (uint32_t slot = 0; slot < SquadCommon::MARKER_COUNT; ++slot) {
        const SquadVec4& at = markers.locations[slot];
        if (SquadMarkerState::IsEmptyLocation(at))
            SquadPrint("slot %u: agent %u, no location", slot, markers.agentIds[slot]);
        else
            SquadPrint("slot %u: agent %u, location (%g, %g, %g) section %u", slot, markers.agentIds[slot], at.x, at.y,
                       at.z, at.w);
    }
}

void PrintClock() {
    const TimeOfDayClient::CContext* clock = TimeOfDayClientContext();
    const ContentTimeOfDay t = clock->GetTimeOfDay();
    ClockPrint("clock %u ms at rate %.2f%s: %02u:%02u:%02u, daylight %.4f, %s", clock->GetClock(), clock->GetRate(),
               clock->IsFrozen() ? ", stopped" : "", t.hour, t.minute, t.second, TimeOfDayGetDaylight(t),
               AgentView::AvIsDayTime(t) ? "day" : "night");
}

}  // namespace

void CharPlaySquadVoteStartup() {
    VoteCliContextStartup();
    SquadCliContextStartup();
}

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
    } else if (name == "squad-context" && n.empty()) {
        // The account's flags as the world answers them, and the squad
        // listening to the portal.
        WldCharWorldStartup();
        SquadClientContext()->StartUp();
        if (!s_squad.m_watching) {
            SquadClientContext()->AddBroadcastNotify(&s_squad);
            s_squad.m_watching = true;
        }
    } else if (name == "squad-markers" && n.empty()) {
        PrintMarkers();
    } else if (name == "squad-ready" && n.empty()) {
        SquadClientContext()->ToggleReady();
    } else if (name == "squad-lock" && n.size() == 2) {
        SquadClientContext()->SetSubgroupLocked(n[0], n[1] != 0);
    } else if (name == "squad-leech" && n.size() == 2) {
        SquadClientContext()->SetMemberLeech(SquadMember(n[0]), n[1] != 0);
    } else if (name == "squad-move" && n.size() == 2) {
        *ok = SquadClientContext()->MoveMemberToSubgroup(SquadMember(n[0]), static_cast<int32_t>(n[1]));
        SquadPrint("move member %u to %d: %s", n[0], static_cast<int32_t>(n[1]), *ok ? "sent" : "not sent");
    } else if (name == "squad-move-free" && n.size() == 1) {
        *ok = SquadClientContext()->MoveMemberToSubgroup(SquadMember(n[0]), SquadCommon::SUBGROUP_NONE);
        SquadPrint("move member %u to a free subgroup: %s", n[0], *ok ? "sent" : "not sent");
    } else if (name == "squad-clear-marks" && n.size() == 1) {
        *ok = SquadSendId(n[0]);
    } else if (name == "squad-mark-position" && n.size() == 5) {
        *ok = SquadSendPositionMark({static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]), n[3]},
                                    n[4]);
    } else if (name == "squad-mark-agent" && n.size() == 2) {
        *ok = SquadSendAgentMark(n[0], n[1]);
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
    if (s_squad.m_watching) {
        SquadClientContext()->RemoveBroadcastNotify(&s_squad);
        SquadClientContext()->ShutDown();
        WldCharWorldShutdown();
        s_squad.m_watching = false;
    }
    if (!s_votes.m_watching)
        return;
    VoteClientContext()->Reset();
    VoteClientContext()->RemoveContextNotify(&s_votes);
    s_votes.m_watching = false;
}
