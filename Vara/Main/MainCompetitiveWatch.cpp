// The play's lines of objectives and the WvW match.

#include "Vara/Main/MainCompetitiveWatch.h"

#include <vector>

#include "Core/Basics/Str.h"
#include "Vara/World/Objective/ObjCliContext.h"
#include "Vara/World/Objective/ObjCliKinds.h"
#include "Vara/World/Wvw/WvwCliContext.h"

namespace {

using ObjectiveClient::CObjective;
using ObjectiveClient::EObjectiveKind;

// The enum value indexes the table directly, so the names must stay in the order of
// EObjectiveKind. A name too many fails to compile, but one too few leaves a null entry that would
// go to the "%s" in SayObjective.
const char* CompetitiveKindName(EObjectiveKind kind) {
    static constexpr const char* NAMES[ObjectiveClient::OBJECTIVE_KINDS] = {
        "break morale", "capture location", "collect items", "counter",     "kill count",    "cull",
        "defend gadget", "escort",          "event status",  "upgrade",     "interact",      "intimidate",
        "intimidate scaled", "link",        "repair gadgets", "timer",      "time rotation", "tripwire",
        "WvW hold",     "WvW orb reset",    "WvW upgrade"};
    // As an unsigned number a negative kind would become a very large one, so the single upper
    // bound covers both ends and an unknown kind prints "?".
    const unsigned at = static_cast<unsigned>(kind);
    return at < ObjectiveClient::OBJECTIVE_KINDS ? NAMES[at] : "?";
}

// Indexed by the same team numbers the match is asked with: team 2 is "blue" here and its score is
// GetScore(2) in OnScoresChanged.
const char* CompetitiveTeamName(uint32_t team) {
    static constexpr const char* NAMES[WVW_TEAM_IDS] = {"none", "red", "blue", "green", "neutral"};
    return team < WVW_TEAM_IDS ? NAMES[team] : "?";
}

// One object listens at three levels: to the objective context, to each objective it is told of,
// and to the WvW context. Every callback builds its line in a stack buffer, reading current values
// back from the objective or from m_wvw, and hands it to Say.
class CCompetitiveWatch final : public ObjectiveClient::IObjectiveContextNotify,
                                public ObjectiveClient::IObjectiveNotify,
                                public WvwClient::IWvwContextNotify {
public:
    // The sink is stored before either registration, so a callback has somewhere to print from the
    // first moment. Either context may be null: that half then stays silent and the other still
    // works.
    void Start(MainCompetitiveWatchSink sink) {
        m_sink = sink;
        m_objectives = ObjectiveClientContext();
        if (m_objectives)
            m_objectives->RegisterNotify(this);
        m_wvw = WvwClientContext();
        if (m_wvw)
            m_wvw->RegisterNotify(this);
    }
    // Undoes Start. The objectives are let go first, since m_followed is the only record of where
    // the watch registered itself. A second call finds an empty list and null pointers and does
    // nothing.
    void Stop() {
        for (CObjective* objective : m_followed)
            objective->UnregisterNotify(this);
        m_followed.clear();
        if (m_objectives)
            m_objectives->UnregisterNotify(this);
        m_objectives = nullptr;
        if (m_wvw)
            m_wvw->UnregisterNotify(this);
        m_wvw = nullptr;
        m_sink = nullptr;
    }

    // ---- Objectives ----
    void OnObjectiveAdded(CObjective* objective) override {
        // The watch registers with the objective itself as well as with its context, and the list
        // entry below records that so Stop can undo it.
        objective->RegisterNotify(this);
        m_followed.push_back(objective);
        SayObjective(objective, "is listed");
    }
    void ObjectiveUpdate(CObjective* objective) override {
        char what[48];
        // A counter tells its progress with two decimals, so 0.5 prints "is at 0.50"; an objective
        // without a counter has no figure to show.
        if (const ObjectiveClient::CObjectiveCounter* counter = objective->GetCounter())
            StrPrintf(what, sizeof what, "is at %.2f", static_cast<double>(counter->GetPercent()));
        else
            StrPrintf(what, sizeof what, "is updated");
        SayObjective(objective, what);
    }
    void OnObjectiveHiddenChanged(CObjective* objective, uint32_t hidden) override {
        SayObjective(objective, hidden ? "is hidden" : "is shown");
    }
    void OnObjectiveDestroyed(CObjective* objective) override {
        // Said first, because the line reads the id and the kind from the objective.
        SayObjective(objective, "is gone");
        objective->UnregisterNotify(this);
        // The pointer must leave the list here, or Stop would later call UnregisterNotify on an
        // objective that is gone.
        std::erase(m_followed, objective);
    }

    // ---- The WvW match ----
    void OnTwoValuesChanged(uint32_t oldOutsideHub, uint32_t oldOnHub) override {
        char line[128];
        // The callback brings only the old values; the new ones are read from the match, with
        // false for outside the hub and true for on it.
        StrPrintf(line, sizeof line, "Vl2: WvW values %u outside the hub and %u on it (were %u and %u)",
                  m_wvw->GetTwoValue(false), m_wvw->GetTwoValue(true), oldOutsideHub, oldOnHub);
        Say(line);
    }
    void OnScoresChanged() override {
        char line[128];
        // Teams 1 to 3 are the ones with a colour and a score line; 0 is "none" and 4 is
        // "neutral".
        StrPrintf(line, sizeof line, "Vl2: WvW scores red %u, blue %u, green %u", m_wvw->GetScore(1),
                  m_wvw->GetScore(2), m_wvw->GetScore(3));
        Say(line);
    }
    // The standings follow the scores at the next frame's advance; rank 0
    // is always team 0.
    void OnStandingsChanged() override {
        char line[96];
        // Rank 1 is the leader, as rank 0 is taken by team 0. If rank 1 holds team 3, the line
        // ends "green leads".
        StrPrintf(line, sizeof line, "Vl2: WvW standings: %s leads",
                  CompetitiveTeamName(m_wvw->GetTeamByScoreRank(1)));
        Say(line);
    }
    void OnMapValuesChanged() override {
        char line[128];
        // Seven values of up to ten digits, six spaces and the 20 characters of lead text come to
        // 96, which fits the buffer.
        StrPrintf(line, sizeof line, "Vl2: WvW map values %u %u %u %u %u %u %u", m_wvw->GetMapValue(0),
                  m_wvw->GetMapValue(1), m_wvw->GetMapValue(2), m_wvw->GetMapValue(3), m_wvw->GetMapValue(4),
                  m_wvw->GetMapValue(5), m_wvw->GetMapValue(6));
        Say(line);
    }
    void OnTeamValuesChanged() override {
        char line[96];
        StrPrintf(line, sizeof line, "Vl2: WvW team values %u %u %u", m_wvw->GetTeamValue(1), m_wvw->GetTeamValue(2),
                  m_wvw->GetTeamValue(3));
        Say(line);
    }
    void OnTeamsAssigned() override {
        char line[96];
        // A client team of 0 prints as "none".
        StrPrintf(line, sizeof line, "Vl2: WvW teams assigned: the player fights for %s",
                  CompetitiveTeamName(m_wvw->GetClientTeam()));
        Say(line);
    }
    void OnOwnershipChanged() override { Say("Vl2: WvW an objective changed hands"); }
    void OnChoiceOffered() override { Say("Vl2: WvW a choice is offered"); }
    void OnChoiceWithdrawn() override { Say("Vl2: WvW the choice is withdrawn"); }

private:
    // Without a sink the line is dropped, so callers need no check of their own.
    void Say(const char* line) const {
        if (m_sink)
            m_sink(line);
    }
    void SayObjective(const CObjective* objective, const char* what) const {
        // The longest line fits: 15 characters of lead text, ten digits of id, the 17 of
        // "intimidate scaled", four of brackets and spaces, and at most 47 from the buffer in
        // ObjectiveUpdate make 93.
        char line[128];
        StrPrintf(line, sizeof line, "Vl2: objective %u (%s) %s", objective->GetUniqueId(),
                  CompetitiveKindName(objective->GetKind()), what);
        Say(line);
    }

    MainCompetitiveWatchSink m_sink = nullptr;
    ObjectiveClient::CContext* m_objectives = nullptr;
    WvwClient::CContext* m_wvw = nullptr;
    // Objectives the watch is registered with now. The pointers are borrowed: the watch
    // unregisters from them but never deletes them.
    std::vector<CObjective*> m_followed;
};
CCompetitiveWatch s_competitiveWatch;

}  // namespace

void MainCompetitiveWatchStart(MainCompetitiveWatchSink sink) { s_competitiveWatch.Start(sink); }
void MainCompetitiveWatchStop() { s_competitiveWatch.Stop(); }
