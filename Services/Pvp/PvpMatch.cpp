/*
 * Fills the two forms of a PvP match: PvpMatch::Read parses a whole XML record, while
 * PvpMatchChannelData follows app data entries one key at a time. Read takes the games, the ids,
 * the teams and then the plain fields, and gives up at the first bad GUID with a recorded error.
 * On the channel side OnSet and OnClear switch on the same key ids, and a bad GUID is logged
 * without stopping anything. Votes form a list with one entry per voter, who is named by the
 * sub-key of the app data entry.
 */
#include "Services/Pvp/PvpMatch.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Guild/GuildTeam.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"

#include <cstring>

// Not to be indexed by key id: the second entry is Type, whose id is 6. Each entry therefore
// carries its own id.
const RadKeyDef g_pvpMatchChannelKeys[PVP_MATCH_KEYS] = {
    {PVP_MATCH_KEY_ID, "Id"},         {PVP_MATCH_KEY_TYPE, "Type"},   {PVP_MATCH_KEY_OWNER, "Owner"},
    {PVP_MATCH_KEY_BUILD, "Build"},   {PVP_MATCH_KEY_STATE, "State"}, {PVP_MATCH_KEY_VOTE, "Vote"},
    {PVP_MATCH_KEY_MAP, "Map"},       {PVP_MATCH_KEY_SESSION, "Session"}};

namespace {

// The line argument is a fixed number that tells the failing check apart, not a source position.
bool MatchFail(uint32_t line, const char* message) { return PvpRecordFail(PVP_MODULE_RECORDS, line, message); }

bool MatchGuidIsZero(const Guid& guid) {
    static constexpr Guid zero{};
    return std::memcmp(&guid, &zero, sizeof zero) == 0;
}

// Only a bad map id rejects the game; the results of the other reads are stored unchecked.
bool MatchReadGame(PvpMatchVara* game, const IXmlNode* node) {
    const IXmlNode* vara = PvpRecordElement(node, "Vara");
    if (!XmlGetChildGuid(&game->MapId, vara, "MapId"))
        return MatchFail(30, "PvpMatch: invalid map id");
    game->Date = XmlGetChildTime(vara, "Date", STR_ALL, 0);
    game->ScoreBlue = XmlGetChildInt(vara, "ScoreBlue");
    game->ScoreRed = XmlGetChildInt(vara, "ScoreRed");
    game->State = PvpVaraStateFromStr(XmlGetChildText(vara, "State"), 0);
    game->TimeLeft = XmlGetChildDuration(vara, "TimeLeft", STR_ALL, 0);
    game->Winner = PvpTeamColorFromStr(XmlGetChildText(vara, "Winner"), 0);
    return true;
}

void MatchReadTeam(PvpMatchTeam* team, const IXmlNode* node) {
    const IXmlNode* element = PvpRecordElement(node, "Team");
    for (const IXmlNode* child = XmlChildIterFirst(element, "Player"); child;
         child = XmlChildIterNext(child, "Player")) {
        const IXmlNode* playerNode = PvpRecordElement(child, "Player");
        PvpMatchPlayer& player = team->Players.New();
        if (const char* name = XmlGetChildText(playerNode, "Name"))
            player.Name.Assign(name);
        player.Profession = PvpProfessionFromStr(XmlGetChildText(playerNode, "Profession"), 0);
    }
    team->TeamColor = PvpTeamColorFromStr(XmlGetChildText(element, "TeamColor"), 0);
}

// Parses the value as a GUID into the field; a bad text leaves zero and is logged.
void MatchSetGuid(Guid* field, const char* text, uint32_t line, const char* message) {
    if (!GuidFromStr(text, field))
        StsErrorLog(LOG_ERROR, StsError(4, PVP_MODULE_RECORDS, line, message), nullptr);
}

// A vote entry names its voter in the sub-key and carries the vote itself in the value, so setting
// and clearing find the voter in the same way.
Guid MatchVoter(const CRadEntry& entry) {
    Guid voter;
    GuidFromStr(entry.subKey.Str(), &voter);
    return voter;
}

}  // namespace

bool PvpMatch::Read(const IXmlNode* node) {
    const IXmlNode* match = PvpRecordElement(node, "Match");
    for (const IXmlNode* child = XmlChildIterFirst(match, "Vara"); child; child = XmlChildIterNext(child, "Vara")) {
        // The game is appended before it is parsed, so after a failure the list still ends with
        // the half-read one. A match whose Read returned false is incomplete.
        if (!MatchReadGame(&Games.New(), child))
            return false;
    }
    // Id also has to be non-zero, while for OwnerId only the result of the read is tested, so a
    // zero owner does not fail by itself.
    if (!XmlGetChildGuid(&Id, match, "Id") || MatchGuidIsZero(Id))
        return MatchFail(31, "PvpMatch: missing or invalid id");
    if (!XmlGetChildGuid(&OwnerId, match, "OwnerId"))
        return MatchFail(32, "PvpMatch: invalid owner id");
    for (const IXmlNode* child = XmlChildIterFirst(match, "Team"); child; child = XmlChildIterNext(child, "Team"))
        MatchReadTeam(&Teams.New(), child);
    Duration = XmlGetChildDuration(match, "Duration", STR_ALL, 0);
    RatingType = PvpRatingTypeFromStr(XmlGetChildText(match, "RatingType"), 0);
    State = PvpMatchStateFromStr(XmlGetChildText(match, "State"), 0);
    Type = PvpMatchTypeFromStr(XmlGetChildText(match, "Type"), 0);
    return true;
}

PvpMatchChannelData::PvpMatchChannelData() : Id{}, Type(0), Owner{}, Build(0), State(0), Map{}, Session{} {}

PvpMatchChannelData::~PvpMatchChannelData() = default;

void PvpMatchChannelData::OnSet(const CRadEntry& entry) {
    const char* value = entry.value.Str();
    switch (entry.keyId) {
    case PVP_MATCH_KEY_ID:
        MatchSetGuid(&Id, value, 40, "PvpMatch: invalid id");
        break;
    case PVP_MATCH_KEY_MAP:
        MatchSetGuid(&Map, value, 41, "PvpMatch: invalid map id");
        break;
    case PVP_MATCH_KEY_SESSION:
        MatchSetGuid(&Session, value, 42, "PvpMatch: invalid session id");
        break;
    case PVP_MATCH_KEY_OWNER:
        MatchSetGuid(&Owner, value, 43, "PvpMatch: invalid owner id");
        break;
    case PVP_MATCH_KEY_BUILD:
        Build = StrToUnsigned(value, nullptr, 0);
        break;
    case PVP_MATCH_KEY_STATE:
        // An unknown token gives 0, the same value that OnClear restores, so State does not tell
        // the two cases apart.
        State = uint32_t(TokenFindIdOr(value, PvpMatchStateTokens(), 0));
        break;
    case PVP_MATCH_KEY_VOTE:
        SetVote(MatchVoter(entry), StrToUnsigned(value, nullptr, 0));
        break;
    case PVP_MATCH_KEY_TYPE:
        Type = uint32_t(TokenFindIdOr(value, PvpMatchTypeTokens(), 0));
        break;
    default:
        ASSERT_NO_VALID_CASE(entry.keyId);
    }
}

// Puts the key's field back to its constructed value; a vote key removes just that voter's entry
// and keeps the others.
void PvpMatchChannelData::OnClear(const CRadEntry& entry) {
    switch (entry.keyId) {
    case PVP_MATCH_KEY_ID:
        Id = {};
        break;
    case PVP_MATCH_KEY_MAP:
        Map = {};
        break;
    case PVP_MATCH_KEY_SESSION:
        Session = {};
        break;
    case PVP_MATCH_KEY_OWNER:
        Owner = {};
        break;
    case PVP_MATCH_KEY_BUILD:
        Build = 0;
        break;
    case PVP_MATCH_KEY_STATE:
        State = 0;
        break;
    case PVP_MATCH_KEY_VOTE:
        RemoveVote(MatchVoter(entry));
        break;
    case PVP_MATCH_KEY_TYPE:
        Type = 0;
        break;
    default:
        ASSERT_NO_VALID_CASE(entry.keyId);
    }
}

// Overwrites an earlier vote of the same voter, which keeps voters unique in the list. RemoveVote
// relies on this when it stops at its first match.
void PvpMatchChannelData::SetVote(const Guid& voter, uint32_t value) {
    for (PvpMatchVote& vote : Votes) {
        if (!std::memcmp(&vote.voter, &voter, sizeof voter)) {
            vote.value = value;
            return;
        }
    }
    Votes.Add({voter, value});
}

void PvpMatchChannelData::RemoveVote(const Guid& voter) {
    for (unsigned i = 0; i < Votes.Count(); ++i) {
        if (!std::memcmp(&Votes[i].voter, &voter, sizeof voter)) {
            // Fills the gap with the last vote, so the order is not kept: removing index 1 of four
            // votes moves index 3 there and leaves three. If the last vote is the one removed, it
            // is copied onto itself and then dropped.
            Votes[i] = Votes[Votes.Count() - 1];
            Votes.SetCount(Votes.Count() - 1);
            return;
        }
    }
}
