// vl2-charplay's squad, vote and clock steps and their printers.

#include "tools/CharPlay/CharPlaySquadVote.h"

#include <cstdarg>

#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/World/Frame/WldCharWorld.h"
#include "Vara/World/Squad/SquadCli.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "Vara/World/TimeOfDay/TimeOfDayConst.h"
#include "Vara/World/Tournament/TournCliContext.h"
#include "Vara/World/Vote/VoteCli.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "tools/CharPlay/CharPlayPortal.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using VoteClient::CVote;

// The format attribute makes the compiler check each call's arguments against its format string,
// which is parameter 1, with the values from parameter 2 on. The four print helpers of this
// namespace differ only in the tag they hand to CharPlayVPrint, so a line's source can be told
// from its tag.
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

// One object listens at two levels: to the context, which announces new votes, and to each vote
// announced. It joins a vote in VoteStarted and leaves it in VoteDestroyed, so choices, removals
// and results are printed for votes whose start was reported here.
class CVotePrinter final : public VoteClient::IContextNotify, public VoteClient::IVoteNotify {
public:
    // Adding 999 before the integer division rounds up: 29001 ms becomes 30000 / 1000 = 30,
    // exactly 30000 ms stays 30, and 0 stays 0. Without it a vote of 30 seconds that has lost a
    // single millisecond would print 29 and the output would differ from run to run.
    void VoteStarted(CVote* vote) override {
        // Whole seconds left, rounded up: the clock may tick between the
        // start and this line.
        VotePrint("vote %u started: type %u, owner %u, %u voters, %u s left", vote->GetVoteId(), vote->GetVoteType(),
                  vote->GetOwnerPlayerId(), vote->GetVoterCount(), (vote->GetTimeRemainingMs() + 999) / 1000);
        // From here on the vote reports to this printer directly; the context registration alone
        // does not bring the selection and end events of IVoteNotify.
        vote->AddVoteNotify(this);
    }
    void VoterSelectionChanged(CVote* vote, uint32_t playerId, uint32_t selection) override {
        VotePrint("vote %u: player %u chose %u", vote->GetVoteId(), playerId, selection);
    }
    void VoteEnded(CVote* vote, uint32_t result) override { VotePrint("vote %u ended: %u", vote->GetVoteId(), result); }
    void VoterRemoved(CVote* vote, uint32_t playerId) override {
        VotePrint("vote %u: player %u left, %u voters", vote->GetVoteId(), playerId, vote->GetVoterCount());
    }
    // The vote must still be readable during this call, since its id is printed and the listener
    // removed through it. After that the printer keeps no link to the vote.
    void VoteDestroyed(CVote* vote) override {
        VotePrint("vote %u gone", vote->GetVoteId());
        vote->RemoveVoteNotify(this);
    }
    // True between vote-watch and CharPlaySquadVoteStop. It keeps a repeated vote-watch from
    // registering the same object twice, and tells the stop function whether there is a
    // registration to undo.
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
    // The fourth component is not a coordinate: w holds an unsigned section number, so it is
    // printed with %u while x, y and z are printed as floating point.
    void LocationMarkerChanged(uint32_t value, uint32_t slot, const SquadVec4& at) override {
        SquadPrint("location marker %u = (%g, %g, %g) section %u, value %u", slot, at.x, at.y, at.z, at.w, value);
    }
    void AgentMarkerChanged(uint32_t value, uint32_t slot, uint32_t agentId) override {
        SquadPrint("agent marker %u = agent %u, value %u", slot, agentId, value);
    }
    // Only the value is printed here, not the new marker state; the squad-markers step lists the
    // slots through PrintMarkers.
    void MarkersReplaced(uint32_t value, const SquadMarkerState&) override {
        SquadPrint("markers replaced, value %u", value);
    }
    // Guards the registration in squad-context. CharPlaySquadVoteStop also goes by it when it
    // decides whether to shut down the squad context and the character world.
    bool m_watching = false;
};

CSquadPrinter s_squad;

// A member's user id from a number: its first word.
Guid SquadMember(uint32_t n) {
    // The braces zero the remaining words, so the number 2 yields the same id that squad-channel
    // writes as 00000002-0000-0000-0000-000000000000. That match is what lets a step address a
    // member by a small number.
    Guid guid = {};
    guid.data1 = n;
    return guid;
}

// Walks every marker slot, used or not, so the output has a fixed number of lines. A slot's agent
// id is printed in both cases, as a slot can hold an agent without a location; the coordinates
// appear only when IsEmptyLocation says they mean something.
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
    // The time of day is taken once and then used for the printed time, the daylight and the day
    // test, so these three always describe the same moment.
    const ContentTimeOfDay t = clock->GetTimeOfDay();
    ClockPrint("clock %u ms at rate %.2f%s: %02u:%02u:%02u, daylight %.4f, %s", clock->GetClock(), clock->GetRate(),
               clock->IsFrozen() ? ", stopped" : "", t.hour, t.minute, t.second, TimeOfDayGetDaylight(t),
               AgentView::AvIsDayTime(t) ? "day" : "night");
}

__attribute__((format(printf, 1, 2))) void TournPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("tourn", format, args);
    va_end(args);
}

// Turns each 16-bit unit into one char, which keeps ASCII names as they are: u"Arena" becomes the
// five bytes of "Arena". The result is a temporary, so callers use its c_str() within the same
// print statement.
std::string TournName(const std::u16string& text) { return std::string(text.begin(), text.end()); }

using TournamentClient::CServer;

// Prints what the tournament context reports. Servers, guilds and players are shown by the first
// word of their id only, which is the part TournGuid fills in, so a printed number can be given
// back to a step. The eight list callbacks share List and differ only in the two words they pass.
class CTournPrinter final : public TournamentClient::ITournamentContextNotify {
public:
    void CatalogSearchBegan() override { TournPrint("search began"); }
    // A transaction of 0 is printed as the catalog having been cleared; another value is the
    // ordinary end of a search.
    void CatalogSearchEnded(uint32_t transaction) override {
        TournPrint("search ended%s", transaction ? "" : " (catalog cleared)");
    }
    void CatalogEntryAdded(const TournamentClient::CCatalogEntry& e) override {
        TournPrint("catalog: server %u \"%s\", %u players on map %u, flags 0x%x", e.serverId.data1,
                   TournName(e.name).c_str(), e.currentPlayers, e.currentMapId, e.flags);
    }
    void AdminAdded(const CServer& s, const Guid& id) override { List("administrator", "added", s, id); }
    void AdminRemoved(const CServer& s, const Guid& id) override { List("administrator", "removed", s, id); }
    void BannedAdded(const CServer& s, const Guid& id) override { List("banned", "added", s, id); }
    void BannedRemoved(const CServer& s, const Guid& id) override { List("banned", "removed", s, id); }
    void GuildAdded(const CServer& s, const Guid& id) override { List("guild", "added", s, id); }
    void GuildRemoved(const CServer& s, const Guid& id) override { List("guild", "removed", s, id); }
    void MemberAdded(const CServer& s, const Guid& id) override { List("member", "added", s, id); }
    void MemberRemoved(const CServer& s, const Guid& id) override { List("member", "removed", s, id); }
    // The braces turn the byte into an unsigned int, the type %u expects; passed as it is, a
    // uint8_t would be promoted to a signed int.
    void ServerCode976(uint8_t code) override { TournPrint("976 code %u", unsigned{code}); }
    void ServerCode982(uint8_t code) override { TournPrint("982 code %u", unsigned{code}); }
    void ServerRented(const CServer& s) override {
        TournPrint("rented server %u \"%s\"", s.serverId.data1, TournName(s.name).c_str());
    }
    void ServerChanged(const CServer& s) override {
        // The minutes are cast to unsigned long long so that they match %llu whatever integer type
        // the field has on the platform.
        TournPrint("server %u \"%s\": state %u, %llu minutes left, team size %u, flags 0x%x, %zu maps", s.serverId.data1,
                   TournName(s.name).c_str(), s.state, static_cast<unsigned long long>(s.chargeTimeRemaining),
                   s.numbers.teamSize, s.flags, s.maps.size());
    }
    void ChargeExtended(const CServer& s) override {
        TournPrint("server %u charged: %llu minutes left", s.serverId.data1,
                   static_cast<unsigned long long>(s.chargeTimeRemaining));
    }
    void SettingsState(uint32_t state) override { TournPrint("settings state %u", state); }
    void SettingsResult(uint8_t result) override { TournPrint("settings result %u", unsigned{result}); }
    void ServerValue967(uint32_t low, uint32_t high, uint32_t value) override {
        TournPrint("967 value %u %u %u", low, high, value);
    }
    bool m_watching = false;

private:
    // The words are printed in another order than they are passed: List("member", "added", s, id)
    // for server 5 and id 42 gives "server 5: member 42 added".
    static void List(const char* list, const char* change, const CServer& s, const Guid& id) {
        TournPrint("server %u: %s %u %s", s.serverId.data1, list, id.data1, change);
    }
};

CTournPrinter s_tourn;

Guid TournGuid(uint32_t n) {
    Guid id = {};
    id.data1 = n;
    return id;
}

// Prints one line for each of the server's lists, empty ones included. An unknown server gives a
// single line and is not an error for the step, since nothing is returned.
void TournPrintServer(uint32_t n) {
    const CServer* s = TournamentClientContext()->FindServer(TournGuid(n));
    if (!s) {
        TournPrint("server %u: unknown", n);
        return;
    }
    // The order must follow the list indices of CServer::lists, because the same index picks the
    // title and the entries. It is also the order of the kinds that tourn-list takes, 0 for
    // administrators up to 3 for members.
    static const char* const LISTS[TOURN_LISTS] = {"administrators", "banned", "guilds", "members"};
    for (uint32_t list = 0; list < TOURN_LISTS; ++list) {
        // Each id brings its own leading space, and so does " none", which is why the format has
        // no space after the colon. A guild list that holds only id 70 prints as "server 5 guilds:
        // 70".
        std::string ids;
        for (const TournamentClient::ListEntry& e : s->lists[list])
            ids += " " + std::to_string(e.id.data1);
        TournPrint("server %u %s:%s", n, LISTS[list], ids.empty() ? " none" : ids.c_str());
    }
}

// The platform's answer to the player's server request: server 5 with its
// lists and server 6, inactive, as the portal glue would post them.
void TournAnswerMyServers() {
    TournamentClient::CContext* context = TournamentClientContext();
    // Read before the reply is packed, because the reply must carry the number of the request it
    // answers. With no request outstanding the number is 0; the line says "none" and the reply is
    // still delivered.
    const uint32_t info = context->GetInfoRequest();
    TournPrint("answer to the info request: %s", info ? "outstanding" : "none");
    // Ids in the XML are hexadecimal while the printers show decimal: player 0000002A is member 42
    // and guild 00000046 is 70. Both servers name the player as their owner.
    std::string xml = std::string("<Reply><Tournaments><Tournament Id='00000005-0000-0000-0000-000000000000' "
                                  "Name='Arena' State='Active'><Config OwnerId='") +
                      CHARPLAY_PLAYER_ID +
                      "' ChargeTimeRemaining='600' TeamSize='5' Password='1'><Maps><Map>3</Map></Maps></Config>"
                      "<Members><Player Id='0000002A-0000-0000-0000-000000000000' Time='5'/></Members>"
                      "<Guilds><Guild Id='00000046-0000-0000-0000-000000000000'/></Guilds></Tournament>"
                      "<Tournament Id='00000006-0000-0000-0000-000000000000' Name='Old' State='Inactive'>"
                      "<Config OwnerId='" +
                      CHARPLAY_PLAYER_ID + "'/></Tournament></Tournaments></Reply>";
    // Parse gets the string's writable buffer, so xml is a non-const local. The string and the
    // parser both have to outlive TournSearchPack, which still reads the parsed nodes.
    XParser parser;
    const IXmlNode* body = parser.Parse(xml.data());
    // Each event the pack produces is joined with its extra bytes into one payload and handed
    // straight to the context, so the listeners run before this call returns. The lambda captures
    // nothing and fetches the context itself, hence the null user pointer.
    TournSearchPack(
        body, info,
        [](void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
            TArray<uint8_t> payload;
            PlEventMakePayload(arg, argBytes, bytes, count, &payload);
            TournamentClientContext()->OnSearchEvent(kind, payload.Data(), payload.Count());
        },
        nullptr);
}

// Handles the names that start with "tourn-". It relies on the caller having set *ok to true and
// changes it only in the steps that can fail. A known name with the wrong number of arguments
// falls through to the last branch and counts as an unknown step.
bool TournCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    TournamentClient::CContext* tourn = TournamentClientContext();
    if (name == "tourn-watch" && n.empty()) {
        if (!s_tourn.m_watching) {
            tourn->AddListener(&s_tourn);
            s_tourn.m_watching = true;
        }
    } else if (name == "tourn-answer-mine" && n.empty()) {
        TournAnswerMyServers();
    } else if (name == "tourn-show" && n.size() == 1) {
        TournPrintServer(n[0]);
    } else if (name == "tourn-list" && n.size() == 4) {
        // list kind (0-3), add (1) or remove (0), server, id
        const Guid server = TournGuid(n[2]), id = TournGuid(n[3]);
        *ok = n[0] < TOURN_LISTS;
        // Stays false when the kind is out of range, so the line below still prints "not sent".
        // Whether the request went out is only printed; *ok says no more than that the kind
        // exists.
        bool sent = false;
        if (*ok) {
            const bool add = n[1] != 0;
            // The kind has been checked against TOURN_LISTS, so the default case stands for the
            // last one, members.
            switch (n[0]) {
                case 0: sent = add ? tourn->AddAdmin(server, id) : tourn->RemoveAdmin(server, id); break;
                case 1: sent = add ? tourn->AddBanned(server, id) : tourn->RemoveBanned(server, id); break;
                case 2: sent = add ? tourn->AddGuild(server, id) : tourn->RemoveGuild(server, id); break;
                default: sent = add ? tourn->AddMember(server, id) : tourn->RemoveMember(server, id); break;
            }
        }
        // The id comes before the server in the text, the reverse of the argument order: arguments
        // 1, 1, 5, 42 print "list 1 add 42 on server 5: sent".
        TournPrint("list %u %s %u on server %u: %s", n[0], n[1] ? "add" : "remove", n[3], n[2],
                   sent ? "sent" : "not sent");
    } else if (name == "tourn-password" && n.size() == 1) {
        *ok = tourn->SetPassword(TournGuid(n[0]), u"0123456789abcdefXYZ");
    } else if (name == "tourn-339" && n.empty()) {
        *ok = tourn->Request339();
    } else if (name == "tourn-341" && n.empty()) {
        *ok = tourn->Request341(u"Finals");
    } else if (name == "tourn-342" && n.size() == 2) {
        *ok = tourn->Request342(n[0], TournGuid(n[1]));
    } else if (name == "tourn-settings" && n.size() == 2) {
        // server, team size
        TournamentClient::Settings settings;
        settings.serverId = TournGuid(n[0]);
        settings.flags = TOURN_MATCH_SPECTATORS | TOURN_MATCH_PASSWORD;
        settings.maps = {3, 4};
        settings.description = u"Weekly";
        settings.name = u"Arena2";
        settings.password = u"pw";
        // Filled by position. The step's second number is the sixth value, the team size, so a
        // change in the order of the members would silently move it to another setting.
        settings.numbers = {2, 1, 20, 1, 500, n[1], 15};
        TournPrint("settings for server %u with team size %u: %s", n[0], n[1],
                   tourn->ApplySettings(settings) ? "sent" : "not sent");
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Has to run before the first step, since the steps fetch these three contexts through their
// accessors and use them without a null test.
void CharPlaySquadVoteStartup() {
    VoteCliContextStartup();
    SquadCliContextStartup();
    TournCliContextStartup();
}

// The return value tells whether the step is known, and *ok whether it held. *ok is also true when
// the name is unknown, so a caller has to look at the return value first. Each branch tests the
// argument count with the name, so branches may index n without further checks.
bool CharPlaySquadVoteCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: "tourn-show" gives 0, while "squad-lock" gives npos.
    if (name.rfind("tourn-", 0) == 0)
        return TournCall(name, n, ok);
    VoteClient::CContext* votes = VoteClientContext();
    if (name == "vote-watch" && n.empty()) {
        if (!s_votes.m_watching) {
            votes->AddContextNotify(&s_votes);
            s_votes.m_watching = true;
        }
    } else if (name == "vote-cast" && n.size() == 2) {
        // FindVote gives null for an unknown id; the && below then skips the selection test, and
        // *ok ends false. CastVote is reached only with a choice that is valid for this vote's
        // type.
        CVote* vote = votes->FindVote(n[0]);
        *ok = vote && VoteConst::ConstVoteValidateSelection(vote->GetVoteType(), n[1]);
        if (*ok)
            vote->CastVote(n[1]);
        VotePrint("cast %u on vote %u: %s", n[1], n[0], *ok ? "done" : "no such choice");
    } else if (name == "vote-cancel" && n.size() == 1) {
        // Cancelling depends on the option flags of the vote's type. If the vote is unknown or its
        // type lacks the owner-cancel flag, CancelVote is not called and the step fails.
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
        // An unknown vote is a printed result, not a failure, so a script can use this step to
        // show that an ended vote has gone.
        if (!vote) {
            VotePrint("vote %u: none", n[0]);
        } else {
            // Voters are listed by index, but a selection is looked up by player id, so the index
            // is first turned into an id.
            for (uint32_t i = 0; i < vote->GetVoterCount(); ++i)
                VotePrint("vote %u: voter %u has %u", n[0], vote->GetVoterPlayerId(i),
                          vote->GetVoterSelection(vote->GetVoterPlayerId(i)));
        }
    } else if (name == "squad-context" && n.empty()) {
        // The account's flags as the world answers them, and the squad
        // listening to the portal.
        WldCharWorldStartup();
        // Started after the character world, which supplies the account's flags;
        // CharPlaySquadVoteStop takes the two down in the reverse order.
        SquadClientContext()->StartUp();
        if (!s_squad.m_watching) {
            SquadClientContext()->AddBroadcastNotify(&s_squad);
            s_squad.m_watching = true;
        }
    } else if (name == "squad-channel" && n.empty()) {
        // The portal's squad channel: the player leads it, members 2 and 3.
        std::string xml = std::string("<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type>"
                                      "<NewBeginning/><Members><User><UserId>") +
                          CHARPLAY_PLAYER_ID + "</UserId><Role>admin</Role></User>";
        // These ids equal SquadMember(2) and SquadMember(3), so squad-move, squad-leech and the
        // like can name the two members as 2 and 3.
        for (const char* mate : {"00000002", "00000003"})
            xml += std::string("<User><UserId>") + mate + "-0000-0000-0000-000000000000</UserId><Role>member</Role></User>";
        xml += "</Members></Event>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        // Turns the parsed channel into portal events and passes each one to the portal client at
        // once. The squad context hears them through the portal, so squad-context has to come
        // first. The parser, buffer and heap are locals that stay alive until the call is done.
        PlEventPackChannel(
            parser.Parse(xml.data()), &buffer, &heap, 0,
            [](void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
                TArray<uint8_t> payload;
                PlEventMakePayload(arg, argBytes, bytes, count, &payload);
                PortalClientContextGet()->OnPortalNetEvent(kind, payload.Data(), payload.Count());
            },
            nullptr);
        // The events above were handled synchronously, so the squad context can be asked right
        // away whether it took the channel up.
        SquadPrint("squad channel: %s, %u subgroups", SquadClientContext()->GetSquadChannel() ? "taken up" : "none",
                   SquadClientContext()->GetSubgroupCount());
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
        // Arguments arrive unsigned, so a negative subgroup is given by its 32-bit pattern:
        // 4294967295 is passed on and printed as -1.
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
        // Moves the clock first and prints afterwards, so the line shows the time after the step.
        TimeOfDayClientContext()->Advance(n[0]);
        PrintClock();
    } else {
        return false;
    }
    return true;
}

// Undoes only what the watching steps set up, and clears each flag, so a second call does nothing
// and a later watch step can register again.
void CharPlaySquadVoteStop() {
    if (s_tourn.m_watching) {
        // The printer is still registered during the shutdown, so whatever the context reports
        // while closing is printed; it is removed afterwards.
        TournamentClientContext()->Shutdown();
        TournamentClientContext()->RemoveListener(&s_tourn);
        s_tourn.m_watching = false;
    }
    if (s_squad.m_watching) {
        // Here the listener goes first, so the squad's own shutdown adds no lines. The character
        // world is closed last because the squad was started on top of it.
        SquadClientContext()->RemoveBroadcastNotify(&s_squad);
        SquadClientContext()->ShutDown();
        WldCharWorldShutdown();
        s_squad.m_watching = false;
    }
    if (!s_votes.m_watching)
        return;
    // Reset comes before the removal so that votes destroyed by it can still reach VoteDestroyed,
    // where the printer prints them and leaves each vote.
    VoteClientContext()->Reset();
    VoteClientContext()->RemoveContextNotify(&s_votes);
    s_votes.m_watching = false;
}
