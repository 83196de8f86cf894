/*
 * Writes leaderboard queries and leader watches into an outgoing message, and builds and parses
 * the "<kind>:<id>" keys that name a leader. A CLadderRequest only gathers values until Build,
 * which picks the command, sets the target and then writes the body in a fixed sequence: windows,
 * parts, includes, filters, chunk. Lists without an Add method are filled directly through the
 * public fields. SetFocus and PhLadderBuildSetWatch share PhLadderMakeLeaderKey, so both name a
 * leader in the form that PhLadderParseLeaderKey takes apart.
 */
#include "Services/PortalHelpers/PhLadder.h"

#include "Core/Basics/Assert.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalHelpers/PhTables.h"
#include "Services/RapidAppData/RapidAppData.h"
#include "Services/RapidXml/XParser.h"

#include <cstring>

namespace {

constexpr char PH_LADDER_PROTOCOL[] = "Ladder";

constexpr PhFlagName s_watchParts[] = {
    {PH_LADDER_WATCH_DEFINITION, "Definition"},       {PH_LADDER_WATCH_RANK, "Rank"},
    {PH_LADDER_WATCH_RATINGS, "Ratings"},             {PH_LADDER_WATCH_LEADER_APP_DATA, "LeaderAppData"},
    {PH_LADDER_WATCH_ENTRY_APP_DATA, "EntryAppData"}, {PH_LADDER_WATCH_BOARDS, "Boards"},
    {PH_LADDER_WATCH_DATACENTER, "Datacenter"},       {PH_LADDER_WATCH_NAME, "Name"}};

void PhLadderTyped(CInetMsgOut* msg, const char* element, const char* type, const char* text) {
    msg->BeginElement(element);
    msg->Attribute("type", type);
    msg->Text(text);
    msg->EndElement();
}

// The id goes out with a leading '$', which channel names do not get. The text needs 1 + 36
// characters and a terminator, so 40 bytes are enough; the size passed on is one less because the
// first byte is taken.
void PhLadderTypedGuid(CInetMsgOut* msg, const char* element, const char* type, const Guid& id) {
    char text[40];
    text[0] = '$';
    PhCommonGuidText(id, text + 1, sizeof text - 1);
    PhLadderTyped(msg, element, type, text);
}

}  // namespace

// Keeps the message pointer without owning it, so the message has to outlive the call to Build.
CLadderRequest::CLadderRequest(CInetMsgOut* msg, int32_t boardNumber, const Guid& boardId, const Guid& secondId)
    : m_msg(msg), m_boardNumber(boardNumber), m_boardId(boardId), m_secondId(secondId) {}

void CLadderRequest::AddPart(uint32_t part) { m_parts.Add(part); }
void CLadderRequest::AddGroupInclude(const Guid& id) { m_groupIncludes.Add(id); }
void CLadderRequest::AddFriendInclude(const Guid& id) { m_friendIncludes.Add(id); }

// Both setters assert that no chunk was chosen before, since Build tests page and focus separately
// and would write two "Chunk" elements. An offset and a limit that are both 0 count as no page.
void CLadderRequest::SetPage(uint32_t offset, uint32_t limit) {
    ASSERTMSG(m_pageChunkLimit == 0 && m_pageChunkOffset == 0, "m_pageChunkLimit == 0 && m_pageChunkOffset == 0");
    ASSERTMSG(m_focusChunkLeader.Length() == 0, "m_focusChunkLeader.IsNullOrEmpty()");
    m_pageChunkOffset = offset;
    m_pageChunkLimit = limit;
}

void CLadderRequest::SetFocus(const Guid& leader, uint32_t subId, uint32_t kind, uint32_t includeTop,
                              uint32_t includeBefore, uint32_t includeAfter) {
    ASSERTMSG(m_pageChunkLimit == 0 && m_pageChunkOffset == 0, "m_pageChunkLimit == 0 && m_pageChunkOffset == 0");
    ASSERTMSG(m_focusChunkLeader.Length() == 0, "m_focusChunkLeader.IsNullOrEmpty()");
    // The key contains at least the colon, so its length alone tells Build that a focus was set,
    // even when the other values are 0.
    PhLadderMakeLeaderKey(leader, kind, &m_focusChunkLeader);
    m_focusSubId = subId;
    m_includeTop = includeTop;
    m_includeBefore = includeBefore;
    m_includeAfter = includeAfter;
}

void CLadderRequest::WriteTarget() {
    // "<number>$<game code>:<board>[:<second>]", put together piece by piece.
    char target[24 + sizeof RAD_GAME_CODE + 2 * 40];
    // A board number of 0 is left out, so the target then begins with '$'.
    unsigned at = m_boardNumber ? StrFromInt(static_cast<long long>(m_boardNumber), target, 24) : 0;
    target[at++] = '$';
    memcpy(target + at, RAD_GAME_CODE, sizeof RAD_GAME_CODE - 1);
    at += sizeof RAD_GAME_CODE - 1;
    target[at++] = ':';
    // The id's terminator lands just past its 36 characters and is overwritten by the next ':' or
    // the final 0. With number 7 and no second id the text is "7$", the game code, ':' and 36
    // characters.
    PhCommonGuidText(m_boardId, target + at, 40);
    at += 36;
    if (!GuidIsZero(m_secondId)) {
        target[at++] = ':';
        PhCommonGuidText(m_secondId, target + at, 40);
        at += 36;
    }
    target[at] = 0;
    PhCommonWriteTarget(m_msg, target);
}

void CLadderRequest::WriteFilters() {
    // Group, channel and friend filters are alternatives under one "Or", while the rank must hold
    // as well. The outer "And" appears only if both sides exist: two groups and rank 5 give
    // And(Or(Group, Group), Rank), rank 5 alone gives just the Rank filter. Rank 0 means no rank
    // filter.
    const bool anyOr = m_groupFilters.Count() || m_channelFilters.Count() || m_friendFilters.Count();
    const bool both = anyOr && m_rankFilter;
    if (both) {
        m_msg->BeginElement("Filter");
        m_msg->Attribute("type", "And");
    }
    if (anyOr) {
        m_msg->BeginElement("Filter");
        m_msg->Attribute("type", "Or");
        for (const Guid& id : m_groupFilters)
            PhLadderTypedGuid(m_msg, "Filter", "Group", id);
        for (const TString<char>& channel : m_channelFilters)
            PhLadderTyped(m_msg, "Filter", "Channel", channel.Str());
        for (const Guid& id : m_friendFilters)
            PhLadderTypedGuid(m_msg, "Filter", "Friends", id);
        m_msg->EndElement();
    }
    if (m_rankFilter) {
        char rank[24];
        StrFromInt(static_cast<long long>(m_rankFilter), rank, sizeof rank);
        m_msg->BeginElement("Filter");
        m_msg->Attribute("type", "Rank");
        // The attribute is spelled so by the ladder service.
        m_msg->Attribute("opereator", "Equals");
        m_msg->Text(rank);
        m_msg->EndElement();
    }
    if (both)
        m_msg->EndElement();
}

void CLadderRequest::Build() {
    // A single include of any sort turns the query into one for a virtual board; filters do not
    // affect the command.
    const bool virtualBoard = m_groupIncludes.Count() || m_channelIncludes.Count() || m_friendIncludes.Count();
    PhCommonSetRequestPathNamed(m_msg, PH_LADDER_PROTOCOL, PhTable(PH_TABLE_LADDER_COMMANDS),
                                virtualBoard ? PH_LADDER_GET_VIRTUAL_BOARD_INFO : PH_LADDER_GET_BOARD_INFO);
    WriteTarget();
    PhCommonBeginRequest(m_msg);
    if (m_windows.Count()) {
        m_msg->BeginElement("Windows");
        for (const Guid& window : m_windows)
            PhWriteGuid(m_msg, "Window", window);
        m_msg->EndElement();
    }
    if (m_parts.Count()) {
        m_msg->BeginElement("Parts");
        // A part number without a name in the table is skipped, so "Parts" may end up empty.
        for (uint32_t part : m_parts)
            if (const char* name = PhTableFindName(PH_TABLE_LADDER_BOARD_PARTS, part, nullptr))
                m_msg->EmptyElement(name);
        m_msg->EndElement();
    }
    for (const Guid& id : m_groupIncludes)
        PhLadderTypedGuid(m_msg, "Include", "Group", id);
    for (const TString<char>& channel : m_channelIncludes)
        PhLadderTyped(m_msg, "Include", "Channel", channel.Str());
    for (const Guid& id : m_friendIncludes)
        PhLadderTypedGuid(m_msg, "Include", "Friends", id);
    WriteFilters();
    // Either value is enough: offset 0 with limit 50 still writes a page.
    if (m_pageChunkOffset || m_pageChunkLimit) {
        m_msg->BeginElement("Chunk");
        m_msg->Attribute("type", "Page");
        PhWriteUIntAlways(m_msg, "Offset", m_pageChunkOffset);
        PhWriteUIntAlways(m_msg, "Limit", m_pageChunkLimit);
        m_msg->EndElement();
    }
    if (m_focusChunkLeader.Length()) {
        m_msg->BeginElement("Chunk");
        m_msg->Attribute("type", "Focus");
        m_msg->BeginElement("Leader");
        PhWriteText(m_msg, "Key", m_focusChunkLeader.Str());
        PhWriteUIntOpt(m_msg, "SubId", m_focusSubId);
        m_msg->EndElement();
        PhWriteUIntAlways(m_msg, "IncludeTop", m_includeTop);
        PhWriteUIntAlways(m_msg, "IncludeBefore", m_includeBefore);
        PhWriteUIntAlways(m_msg, "IncludeAfter", m_includeAfter);
        m_msg->EndElement();
    }
    PhCommonEndRequest(m_msg);
}

// The target is the leader key behind a '$', with no board number. "Parts" is opened even when no
// bit is set.
void PhLadderBuildSetWatch(CInetMsgOut* msg, const Guid& id, uint32_t kind, uint32_t parts) {
    PhCommonSetRequestPathNamed(msg, PH_LADDER_PROTOCOL, PhTable(PH_TABLE_LADDER_COMMANDS), PH_LADDER_SET_WATCH);
    TString<char> key, target;
    PhLadderMakeLeaderKey(id, kind, &key);
    target.Printf("$%s", key.Str());
    PhCommonWriteTarget(msg, target.Str());
    PhCommonBeginRequest(msg);
    msg->BeginElement("Parts");
    PhWriteFlags(msg, parts, s_watchParts, sizeof s_watchParts / sizeof s_watchParts[0]);
    msg->EndElement();
    PhCommonEndRequest(msg);
}

// A kind without a name in the table gives "Invalid:<id>" instead of failing, so callers must pass
// a known kind.
void PhLadderMakeLeaderKey(const Guid& id, uint32_t kind, TString<char>* out) {
    char text[40];
    PhCommonGuidText(id, text, sizeof text);
    out->Printf("%s:%s", PhTableFindName(PH_TABLE_LADDER_KINDS, kind, "Invalid"), text);
}

bool PhLadderParseLeaderKey(const IXmlNode* element, const char* child, uint32_t* kind, Guid* id) {
    *kind = PH_LEADER_UNKNOWN;
    *id = Guid{};
    const char* text = XmlChildText(element, child, nullptr);
    const char* colon = text ? StrChr(text, ':') : nullptr;
    if (!colon)
        return false;
    TString<char> name;
    // Copies what stands before the first colon: with the colon at index 5, the characters 0 to 4.
    name.Assign(text, 0, unsigned(colon - text));
    *kind = PhTableFindId(PH_TABLE_LADDER_KINDS, name.Str(), PH_LEADER_UNKNOWN);
    // Relies on PH_LEADER_GROUP being the highest known kind; a new kind needs this bound moved.
    if (*kind > PH_LEADER_GROUP)
        return false;
    // The kind is already stored here, so a bad id returns false with a valid kind. Callers must
    // test the result, not the kind.
    return GuidFromStr(colon + 1, id);
}
