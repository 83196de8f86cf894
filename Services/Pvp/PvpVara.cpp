/*
 * Fills the PvP game and arena records from XML nodes. Each reader first finds its own element by
 * the record convention, then reads its fields through the typed helpers of PvpUtil. Ids and the
 * game mode can reject a record, while other fields fall back to defaults. A rejection goes
 * through VaraFail, which sets the thread's last error, and outer readers pass the false on
 * without replacing that error. Fields read before a failure stay changed.
 */
#include "Services/Pvp/PvpVara.h"

#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XParser.h"

#include <cstring>

namespace {

bool VaraGuidIsZero(const Guid& guid) {
    static constexpr Guid zero{};
    return std::memcmp(&guid, &zero, sizeof zero) == 0;
}

// The line argument is a fixed number naming the check, not a source line, so each check needs its
// own.
bool VaraFail(uint32_t line, const char* message) { return PvpRecordFail(PVP_MODULE_RECORDS, line, message); }

// The "MapId" or "UniqueMapId" children: each must hold a GUID.
bool ArenaReadMapIds(TArray<Guid>* ids, const IXmlNode* arena, const char* name) {
    // Makes a repeated read replace the list rather than extend it.
    ids->Clear();
    for (const IXmlNode* child = XmlChildIterFirst(arena, name); child; child = XmlChildIterNext(child, name)) {
        if (!child->ValueLength())
            return VaraFail(20, "Arena: missing map id");
        // The slot is added before the text is parsed, so a failed read leaves it in the list.
        if (!GuidFromStr(child->Value(), &ids->New()))
            return VaraFail(21, "Arena: invalid map id");
    }
    return true;
}

}  // namespace

bool PvpVaraPlayer::Read(const IXmlNode* node) {
    const IXmlNode* player = PvpRecordElement(node, "Player");
    // An absent id passes here as the zero GUID; PvpVara::Read turns it down afterwards with check
    // 3.
    if (!XmlGetChildGuid(&PortalId, player, "PortalId"))
        return VaraFail(1, "PvpVara: invalid portal id");
    // The result is not examined, so an unreadable roster id does not reject the player.
    XmlGetChildGuid(&RosterId, player, "RosterId");
    GuildTeamIdFromStr(&GuildTeam, XmlGetChildText(player, "GuildTeam"));
    Ladder = XmlGetChildInt(player, "Ladder");
    PartySize = XmlGetChildInt(player, "PartySize");
    Rank = XmlGetChildInt(player, "Rank");
    TeamColor = PvpTeamColorFromStr(XmlGetChildText(player, "TeamColor"), 0);
    return true;
}

void PvpVara::Clear() {
    Players.Free();
    *this = PvpVara();
}

// Players are appended to those already held, so an object that is reused needs Clear first. At
// least one player is required, and each must have a nonzero portal id. The map, match and season
// ids may be absent but not malformed.
bool PvpVara::Read(const IXmlNode* node) {
    const IXmlNode* vara = PvpRecordElement(node, "Vara");
    for (const IXmlNode* child = XmlChildIterFirst(vara, "Player"); child; child = XmlChildIterNext(child, "Player")) {
        // The player's reader has already recorded the error, so nothing is reported again here.
        if (!Players.New().Read(child))
            return false;
    }
    if (!Players.Count())
        return VaraFail(2, "PvpVara: missing players");
    for (const PvpVaraPlayer& player : Players) {
        if (VaraGuidIsZero(player.PortalId))
            return VaraFail(3, "PvpVara: missing portal id");
    }
    // The flag elements are direct children of the game element here, whereas an arena keeps them
    // under a "Flags" child.
    Flags = PvpVaraFlagsRead(vara);
    if (!XmlGetChildGuid(&MapId, vara, "MapId"))
        return VaraFail(4, "PvpVara: invalid map id");
    if (!XmlGetChildGuid(&MatchId, vara, "MatchId"))
        return VaraFail(5, "PvpVara: invalid match id");
    if (!XmlGetChildGuid(&SeasonId, vara, "SeasonId"))
        return VaraFail(6, "PvpVara: invalid season id");
    MinPlayers = XmlGetChildInt(vara, "MinPlayers");
    Prediction = XmlGetChildDouble(vara, "Prediction", STR_ALL, 0);
    RatingType = PvpRatingTypeFromStr(XmlGetChildText(vara, "RatingType"), 0);
    RespawnTime = XmlGetChildDuration(vara, "RespawnTime", STR_ALL, 0);
    RespawnType = PvpRespawnTypeFromStr(XmlGetChildText(vara, "RespawnType"), 0);
    ScoreLimit = XmlGetChildInt(vara, "ScoreLimit");
    StartTime = XmlGetChildDuration(vara, "StartTime", STR_ALL, 0);
    TeamSize = XmlGetChildInt(vara, "TeamSize");
    TimeLimit = XmlGetChildDuration(vara, "TimeLimit", STR_ALL, 0);
    Type = PvpMatchTypeFromStr(XmlGetChildText(vara, "Type"), 0);
    return true;
}

// Compares the GUIDs bytewise and returns the first match. The pointer leads into Players and is
// good only until that array changes.
const PvpVaraPlayer* PvpVara::FindPlayer(const Guid& portalId) const {
    for (const PvpVaraPlayer& player : Players) {
        if (!std::memcmp(&player.PortalId, &portalId, sizeof portalId))
            return &player;
    }
    return nullptr;
}

bool PvpVaraMode::Read(const IXmlNode* node) {
    const IXmlNode* mode = PvpRecordElement(node, "VaraMode");
    Mode = PvpVaraModeFromStr(mode ? mode->AttributeValue("mode") : nullptr, 0);
    // No mode has the id 0, so 0 means an unknown token. Returning here also precedes the uses of
    // mode below, which have no null test of their own.
    if (!Mode)
        return VaraFail(10, "PvpVara: invalid game mode");
    const IXmlNode* rank = mode->FindChild("Rank");
    // A missing Rank element and a missing min attribute both mean no minimum.
    MinRank = rank ? rank->AttributeInt("min", 0) : 0;
    return true;
}

bool ArenaTimeouts::Read(const IXmlNode* node) {
    const IXmlNode* timeout = PvpRecordElement(node, "Timeout");
    // A fresh object supplies the defaults, because this one may still hold values from an earlier
    // read.
    const ArenaTimeouts defaults;
    disconnected = XmlGetAttrDuration(timeout, "disconnected", STR_ALL, defaults.disconnected);
    limbo = XmlGetAttrDuration(timeout, "limbo", STR_ALL, defaults.limbo);
    pending = XmlGetAttrDuration(timeout, "pending", STR_ALL, defaults.pending);
    ready = XmlGetAttrDuration(timeout, "ready", STR_ALL, defaults.ready);
    unconfirmed = XmlGetAttrDuration(timeout, "unconfirmed", STR_ALL, defaults.unconfirmed);
    voting = XmlGetAttrDuration(timeout, "voting", STR_ALL, defaults.voting);
    return true;
}

bool Arena::Read(const IXmlNode* node) {
    const IXmlNode* arena = PvpRecordElement(node, "Arena");
    // An absent attribute reads as the zero GUID with a true result, so the zero test is what
    // catches a missing id.
    if (!XmlGetAttrGuid(&Id, arena, "id") || VaraGuidIsZero(Id))
        return VaraFail(11, "Arena: missing or invalid id");
    if (!ArenaReadMapIds(&MapIds, arena, "MapId") || !ArenaReadMapIds(&UniqueMapIds, arena, "UniqueMapId"))
        return false;
    Flags = PvpVaraFlagsRead(arena ? arena->FindChild("Flags") : nullptr);
    // Receives the arena, not its child: the reader looks for "Timeout" itself, and without one
    // takes the attributes from the arena element. It returns true in every case, so the result is
    // not tested.
    Timeouts.Read(arena);
    LadderType = PvpLadderTypeFromStr(XmlGetChildText(arena, "LadderType"), 0);
    MaxGames = XmlGetChildInt(arena, "MaxGames");
    MaxRoster = XmlGetChildInt(arena, "MaxRoster");
    MinPlayers = XmlGetChildInt(arena, "MinPlayers");
    MinRank = XmlGetChildInt(arena, "MinRank");
    MinRoster = XmlGetChildInt(arena, "MinRoster");
    RatingType = PvpRatingTypeFromStr(XmlGetChildText(arena, "RatingType"), 0);
    RotationType = PvpRotationTypeFromStr(XmlGetChildText(arena, "RotationType"), 0);
    TeamSize = XmlGetChildInt(arena, "TeamSize");
    return true;
}
