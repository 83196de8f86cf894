// vl2-charplay's PvP game steps and their printer.

#include "tools/CharPlay/CharPlayPvp.h"

#include <cstdarg>
#include <cstdlib>
#include <filesystem>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using PvpVaraClient::CPlayer;
using PvpVaraClient::CTeam;

// Drives the client's PvP context from script steps and prints what it reports as "pvp:" lines.
// CharPlayPvpCall takes a step name with its numbers, checks both, and calls the context; changes
// come back through the notify interface to one shared printer. The step "pvp-content" writes a
// small archive into a temporary folder and loads it, so it has to run before steps that look up
// teams, stats or cameras. The printer leaves the context in CharPlayPvpStop, and the archive and
// its folder go later, in CharPlayPvpCloseContent.
constexpr uint32_t PVP_FILE_ID = 0x7F0E1;

// The format attribute lets the compiler check each call's arguments against its format string.
// CharPlayVPrint formats into 512 bytes, so text beyond 511 characters is cut.
__attribute__((format(printf, 1, 2))) void PvpPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("pvp", format, args);
    va_end(args);
}

// A null team gives 0, so "team 0" in the transcript means no team; the content made here numbers
// its teams from 11.
uint32_t TeamId(const CTeam* team) { return team ? team->GetTeamDef().teamId : 0; }

// Most callbacks say that something changed but not the new value, so the overrides read it back
// from the context or the player at the time of the call. The printer changes nothing in the
// model.
class CPvpPrinter final : public PvpVaraClient::IContextNotify {
public:
    void OnTeamValueChanged(const uint32_t& team, const uint32_t& key, const uint32_t& value) override {
        PvpPrint("team %u stat %u = %u", team, key, value);
    }
    void OnCountdownEnded(bool expired) override { PvpPrint("countdown %s", expired ? "expired" : "stopped"); }
    // The callback has no length argument; the printed time is what the context reports as
    // remaining at this moment.
    void OnCountdownStarted() override {
        PvpPrint("countdown of %u ms", PvpVaraClientContext()->GetCountdownRemaining());
    }
    // The state comes as the argument, while the time left and the build lock are read from the
    // context.
    void OnVaraStateChanged(uint32_t state) override {
        const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
        PvpPrint("state %u, %u ms left in it, builds %s", state, pvp->GetStateTimeRemaining(),
                 pvp->AreBuildsLocked() ? "locked" : "free");
    }
    void OnVictorSet(CTeam* team) override { PvpPrint("victor: team %u", TeamId(team)); }
    void OnStatAnnounced(uint8_t kind, uint16_t value, const void* statDef) override {
        PvpPrint("announced kind %u value %u stat %u", kind, value, PvpContentUid(statDef));
    }
    // The three values in brackets are the key that GetCustomValue takes, in the same order; Show
    // looks up (team 11, 1, 2) this way.
    void OnCustomValueStored(const void* teamDef, uint16_t a, uint16_t b, uint32_t value) override {
        PvpPrint("custom value (team %u, %u, %u) = %u", PvpContentUid(teamDef), a, b, value);
    }
    // The callback does not say which field changed, so the whole configuration is printed each
    // time. A context without a neutral team prints neutral team 0.
    void OnConfigChanged() override {
        const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
        const PvpVara& config = pvp->GetConfig();
        PvpPrint("configuration: flags 0x%x, team size %d, time limit %u ms, score limit %d, respawn %u ms type %u, "
                 "game type %u, word %u, neutral team %u",
                 config.Flags, config.TeamSize, config.TimeLimit, config.ScoreLimit, config.RespawnTime,
                 config.RespawnType, config.Type, pvp->GetConfigWord(), TeamId(pvp->GetNeutral()));
    }
    // The two suffixes are independent: a player that is both prints " (bot) (admin)".
    void OnPlayerAdded(CPlayer* p) override {
        PvpPrint("player %u joined%s%s", p->uniqueId, p->IsBot() ? " (bot)" : "", p->IsAdmin() ? " (admin)" : "");
    }
    // The string CharPlayNarrow returns is a temporary that lives until the end of the full call,
    // so its c_str() stays valid while PvpPrint formats it. A null name prints as "".
    void OnPlayerInfoChanged(CPlayer* p) override {
        PvpPrint("player %u is \"%s\" (flag %u), agent %u, player %u", p->uniqueId,
                 CharPlayNarrow(p->GetName()).c_str(), p->GetNameFlag(), p->GetAgentId(), p->GetPlayerId());
    }
    void OnPlayerValuesChanged(CPlayer* p) override {
        PvpPrint("player %u values %u %u %u %u", p->uniqueId, p->GetValueA(), p->GetValueB(), p->GetValueC(),
                 p->GetValueD());
    }
    // This callback and the next print the whole flags word in the same wording, so the transcript
    // line does not tell which of the two was called.
    void OnPlayerFlagBit2Changed(CPlayer* p) override { PvpPrint("player %u flags 0x%x", p->uniqueId, p->GetFlags()); }
    void OnPlayerFlagBit3Changed(CPlayer* p) override { PvpPrint("player %u flags 0x%x", p->uniqueId, p->GetFlags()); }
    void OnPlayerRemoved(CPlayer* p) override { PvpPrint("player %u left", p->uniqueId); }
    void OnRespawnCountdownEnded(CPlayer* p) override { PvpPrint("player %u respawned", p->uniqueId); }
    void OnRespawnCountdownStarted(CPlayer* p) override {
        PvpPrint("player %u respawns in %u ms", p->uniqueId, p->GetRespawnRemaining());
    }
    // The stat arrives as a content record: its uid is printed, and the same record is the key for
    // reading the player's value.
    void OnPlayerStatChanged(CPlayer* p, const void* stat) override {
        PvpPrint("player %u stat %u = %u", p->uniqueId, PvpContentUid(stat), p->GetStat(stat));
    }
    void OnPlayerTeamChanged(CPlayer* p, CTeam* team) override {
        PvpPrint("player %u on team %u", p->uniqueId, TeamId(team));
    }
    void OnDisplayValueChanged() override {
        const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
        PvpPrint("display kind %u value %u", pvp->GetDisplayKind(), pvp->GetDisplayValue());
    }
    void OnTeamInfoChanged(CTeam* const& team, const void* const& record) override {
        PvpPrint("team %u (number %u) value %u record %u", TeamId(team), team->GetTeamDef().number,
                 team->GetTeamInfoValue(), PvpContentUid(record));
    }
    // True between "pvp-watch" and CharPlayPvpStop, which uses it to remove the printer only if it
    // was added.
    bool m_watching = false;
};

// Static, because the context is given its address and may call it until RemoveNotify.
CPvpPrinter s_printer;
CTestContentArchive s_archive;
// Empty while there is no content folder; CharPlayPvpCloseContent uses that to decide whether
// there is anything to close and delete.
std::string s_folder;

// Teams 11 and 12 (the fixed two, listed with stat tables), 13 (neutral),
// 14 (unlisted); stats 21 and 22 (counting progress 81 and 82), value
// record 31, camera 41, game 51; map 25, where stat 21 is worth 3 points and
// stat 22 5; the PvP definition, which lists stat 22.
bool WriteContent() {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/vl-charplay-pvp-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    // Remembered before the archive is opened, so the folder is still deleted at the end if
    // opening or writing fails.
    s_folder = folder;
    if (!s_archive.Open(s_folder + "/Pvp.dat"))
        return false;
    CContentPackBuilder pack(0);
    // Type information is set before the first record of a type is added. The progress, map and
    // PvP definition types follow the same order further down.
    for (uint32_t type : {PVP_CONTENT_TYPE_TEAM, PVP_CONTENT_TYPE_TEAM_LIST, PVP_CONTENT_TYPE_STAT,
                          PVP_CONTENT_TYPE_VALUE, PVP_CONTENT_TYPE_CAMERA, PVP_CONTENT_TYPE_GAME_DEF})
        pack.SetStandardTypeInfo(type);
    const uint32_t ns = pack.AddNamespace(u"Pvp", 0, CONTENT_NO_OFFSET);
    // Zeroed first, so the fourth team's guid has a value in data1 alone.
    Guid other = {};
    other.data1 = 0x3214;
    // The position in this array decides the uid, 11 + i: the neutral guid at index 2 becomes team
    // 13 and the last one team 14.
    const Guid guids[] = {PVP_GUID_TEAM_1, PVP_GUID_TEAM_2, PVP_GUID_TEAM_NEUTRAL, other};
    uint32_t teams[4];
    for (uint32_t i = 0; i < 4; ++i)
        teams[i] = pack.AddStandardRecord(PVP_CONTENT_TYPE_TEAM, ns, &guids[i], 11 + i, 0, nullptr, nullptr);
    // PVP_TEAM_LIST_COUNT is an offset into the record. Asking for that many bytes plus four
    // leaves room for the 32-bit count written there below.
    const uint32_t list =
        pack.AddStandardRecord(PVP_CONTENT_TYPE_TEAM_LIST, ns, nullptr, 0, 0, nullptr, nullptr, PVP_TEAM_LIST_COUNT + 4);
    // Room for two entries. The loop links teams[0] and teams[1], which are 11 and 12; 13 and 14
    // exist as records but are not in the list.
    const uint32_t entries = pack.AddBytes(2 * PVP_TEAM_ENTRY_BYTES);
    for (uint32_t i = 0; i < 2; ++i) {
        // A field's place is the array's start plus i whole entries plus the field's offset within
        // an entry. The slot points at the team's record, so RecordOffset turns the record's index
        // into an offset first.
        pack.SetLocalSlot(entries + i * PVP_TEAM_ENTRY_BYTES + PVP_TEAM_ENTRY_TEAM, pack.RecordOffset(teams[i]));
        pack.SetU32(entries + i * PVP_TEAM_ENTRY_BYTES + PVP_TEAM_ENTRY_STATS, 4);
    }
    pack.SetLocalSlot(pack.RecordOffset(list) + PVP_TEAM_LIST_ENTRIES, entries);
    // Has to equal the number of entries laid out above; a larger count would send a reader past
    // the end of the array.
    pack.SetU32(pack.RecordOffset(list) + PVP_TEAM_LIST_COUNT, 2);
    for (uint32_t type : {PVP_CONTENT_TYPE_PROGRESS, Content::CONTENT_TYPE_MAP, PVP_CONTENT_TYPE_DEF})
        pack.SetStandardTypeInfo(type);
    uint32_t stats[2];
    // Each stat gets a progress record of its own: i = 0 pairs progress 81 with stat 21, i = 1
    // pairs 82 with 22. The progress comes first because the stat's slot needs its offset. Its
    // number is given as a data id, while the stat's is given as a uid, and "pvp-enter-map" reads
    // them back accordingly.
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t progress = pack.RecordOffset(
            pack.AddStandardRecord(PVP_CONTENT_TYPE_PROGRESS, ns, nullptr, 0, 81 + i, nullptr, nullptr));
        stats[i] = pack.RecordOffset(pack.AddStandardRecord(PVP_CONTENT_TYPE_STAT, ns, nullptr, 21 + i, 0, nullptr, nullptr));
        pack.SetLocalSlot(stats[i] + ContentSchema::PVP_STAT_PROGRESS, progress);
    }
    const uint32_t mapStats = pack.AddBytes(2 * PvpMapSchema::STAT_BYTES);
    for (uint32_t i = 0; i < 2; ++i) {
        pack.SetLocalSlot(mapStats + i * PvpMapSchema::STAT_BYTES + PvpMapSchema::STAT_DEF, stats[i]);
        // 3 + 2 * i gives 3 for stat 21 and 5 for stat 22.
        pack.SetU32(mapStats + i * PvpMapSchema::STAT_BYTES + PvpMapSchema::STAT_VALUE, 3 + 2 * i);
    }
    Guid mapGuid = {};
    mapGuid.data1 = 25;
    const uint32_t map = pack.RecordOffset(
        pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, ns, &mapGuid, 0, 25, u"Maps.Arena", nullptr));
    pack.SetLocalSlot(map + PvpMapSchema::MAP_STATS, mapStats);
    pack.SetU32(map + PvpMapSchema::MAP_STAT_COUNT, 2);
    const uint32_t pvpDef = pack.RecordOffset(
        pack.AddStandardRecord(PVP_CONTENT_TYPE_DEF, ns, nullptr, 0, 0, nullptr, nullptr, PVP_DEF_BYTES));
    // One slot, pointing at stats[1], which is stat 22; stat 21 is left out of this list.
    const uint32_t listed = pack.AddBytes(4);
    pack.SetLocalSlot(listed, stats[1]);
    pack.SetLocalSlot(pvpDef + PVP_DEF_STAT_LISTS, listed);
    // The count sits four bytes after the start of the list slot and matches the single slot in
    // it.
    pack.SetU32(pvpDef + PVP_DEF_STAT_LISTS + 4, 1);
    // These three records carry a uid and no further data, which is enough for steps that find
    // them by type and uid.
    pack.AddStandardRecord(PVP_CONTENT_TYPE_VALUE, ns, nullptr, 31, 0, nullptr, nullptr);
    pack.AddStandardRecord(PVP_CONTENT_TYPE_CAMERA, ns, nullptr, 41, 0, nullptr, nullptr);
    pack.AddStandardRecord(PVP_CONTENT_TYPE_GAME_DEF, ns, nullptr, 51, 0, nullptr, nullptr);
    // The && keeps a failed write from being followed by a load; either failure makes the
    // "pvp-content" step fail.
    return s_archive.Write(PVP_FILE_ID, pack) && s_archive.Load(PVP_FILE_ID);
}

// Prints the context's present state on request, independent of the printer, so it works without
// "pvp-watch". The caller has checked that the context exists.
void Show() {
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    PvpPrint("game: state %u, time %u ms, %u players, %u teams, victor %s", pvp->GetVaraState(), pvp->GetVaraTime(),
             pvp->GetPlayerCount(), pvp->GetTeamCount(), pvp->HasVictor() ? "named" : "none");
    for (unsigned i = 0; i < pvp->GetTeamCount(); ++i) {
        const CTeam* team = pvp->GetTeam(i);
        PvpPrint("team %u: number %u, %u players, stat 21 = %u", TeamId(team), team->GetTeamDef().number,
                 team->GetPlayerCount(), team->GetValue(21));
    }
    // The value comes as a pointer so that a stored zero differs from no value: the line ends "set
    // 0" in the first case and "none 0" in the second.
    const uint32_t* custom = pvp->GetCustomValue(PvpContentRecord(PVP_CONTENT_TYPE_TEAM, 11), 1, 2);
    PvpPrint("custom value (team 11, 1, 2): %s %u", custom ? "set" : "none", custom ? *custom : 0u);
}

// Reports the outcome without failing the step, so a script can show that a request was held back.
void Sent(const char* what, bool sent) { PvpPrint("%s: %s", what, sent ? "sent" : "nothing sent"); }

}  // namespace

void CharPlayPvpStartup() { PvpCliContextStartup(); }

// A step matches when its name, its count of numbers and the context it needs all fit. Anything
// else returns false, so a known name with the wrong count is treated like an unknown one. Only
// "pvp-content" can set *ok to false; refused requests are printed and the step still holds.
bool CharPlayPvpCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    CharClient::CContext* characters = CharClientContext();
    if (name == "pvp-content" && n.empty()) {
        *ok = WriteContent();
    } else if (name == "pvp-watch" && n.empty() && pvp) {
        pvp->AddNotify(&s_printer);
        s_printer.m_watching = true;
    } else if (name == "pvp-show" && n.empty() && pvp) {
        Show();
    } else if (name == "pvp-enter-map" && n.empty() && pvp) {
        // The map's stat tables: each stat's points, the stat its progress
        // counts, and player 1's score.
        pvp->EnterMap();
        // Goes from the stat's uid to its record, from there through the slot to its progress, and
        // back to a stat with GetProgressStat. For the content made here the round trip should end
        // at the stat it began with, such as 21, 81, 21.
        for (uint32_t stat : {21u, 22u}) {
            const void* statDef = PvpContentRecord(PVP_CONTENT_TYPE_STAT, stat);
            const void* progress = CharClient::ProgressContentSlot(statDef, ContentSchema::PVP_STAT_PROGRESS,
                                                                   ContentSchema::RECORD_HEADER_BYTES);
            PvpPrint("stat %u: %u points, progress %u counts stat %u", stat, pvp->GetStatValue(statDef),
                     CharClient::ProgressContentU32(progress, ContentSchema::RECORD_DATA_ID),
                     PvpContentUid(pvp->GetProgressStat(progress)));
        }
        if (const auto* player = pvp->FindPlayer(1u))
            PvpPrint("player 1 scores %u", player->GetStatScore());
    } else if (name == "pvp-advance" && n.size() == 1 && pvp) {
        // Moves the context on by n[0] ms in one call, so a script can pass a long countdown
        // without real waiting.
        pvp->Advance(n[0]);
        PvpPrint("%u ms on: game time %u ms", n[0], pvp->GetVaraTime());
    } else if (name == "pvp-char-player" && n.size() == 3 && characters) {
        // The character model's player n0 with the identity whose first word is n1; n2: the local one.
        Guid identity = {};
        identity.data1 = n[1];
        CharClient::CPlayer* player = characters->PlayerCreate(n[0], u"Watcher", identity, 0);
        if (n[2])
            characters->SetControlledPlayer(player);
    } else if (name == "pvp-join" && n.size() == 1 && pvp) {
        // A number without a team gives null, which prints "nothing sent" instead of reaching
        // RequestJoinTeam.
        const CTeam* team = pvp->GetTeamByDef(PvpContentRecord(PVP_CONTENT_TYPE_TEAM, n[0]));
        Sent(("join team " + std::to_string(n[0])).c_str(), team && pvp->RequestJoinTeam(team));
    } else if (name == "pvp-switch" && n.empty() && pvp) {
        Sent("switch team", pvp->RequestSwitchTeam());
    } else if (name == "pvp-respawn" && n.empty() && pvp) {
        Sent("respawn", pvp->SendRequest254());
    } else if (name == "pvp-camera" && n.size() == 1 && pvp) {
        const void* camera = PvpContentRecord(PVP_CONTENT_TYPE_CAMERA, n[0]);
        Sent("camera", camera && pvp->SelectCamera(camera));
    } else if (name == "pvp-player-request" && n.size() == 2 && pvp && characters) {
        // Request n0 (248, 249, 250 or 258) about the character model's player n1.
        const CharClient::CPlayer* player = characters->PlayerFind(n[1]);
        // Stays false for a player the character model does not know and for a request number not
        // listed below; both print "nothing sent".
        bool sent = false;
        if (player && n[0] == 248)
            sent = pvp->SendPlayerRequest248(player);
        else if (player && n[0] == 249)
            sent = pvp->SendPlayerRequest249(player);
        else if (player && n[0] == 250)
            sent = pvp->SendPlayerRequest250(player);
        else if (player && n[0] == 258)
            sent = pvp->SpectatePlayer(player);
        Sent(("request " + std::to_string(n[0])).c_str(), sent);
    } else if (name == "pvp-request" && !n.empty() && pvp) {
        // 251 alone, 252 and 253 with their byte.
        const bool sent = n[0] == 251                   ? pvp->SendRequest251()
                          : n[0] == 252 && n.size() == 2 ? pvp->SendByte252(static_cast<uint8_t>(n[1]))
                          : n[0] == 253 && n.size() == 2 ? pvp->SendByte253(static_cast<uint8_t>(n[1]))
                                                         : false;
        Sent(("request " + std::to_string(n[0])).c_str(), sent);
    } else if (name == "pvp-action" && n.size() == 1 && pvp) {
        // Prints no line of its own; what the action causes shows up through the printer.
        pvp->OnActionActivate(n[0]);
    } else if (name == "pvp-spectate-random" && n.empty() && pvp) {
        Sent("spectate someone", pvp->SpectateRandomPlayer());
    } else {
        // Tells the caller to try other handlers. The true already stored in *ok is not read in
        // that case.
        return false;
    }
    return true;
}

void CharPlayPvpStop() {
    // The flag guards against removing a printer that was not added, and clearing it makes a
    // second call do nothing.
    if (PvpVaraClient::CContext* pvp = PvpVaraClientContext(); pvp && s_printer.m_watching) {
        pvp->RemoveNotify(&s_printer);
        s_printer.m_watching = false;
    }
}

void CharPlayPvpCloseContent() {
    // The archive is closed before its folder is deleted because its file lies inside. Clearing
    // the name makes a second call do nothing.
    if (!s_folder.empty()) {
        s_archive.Close();
        std::filesystem::remove_all(s_folder);
        s_folder.clear();
    }
}
