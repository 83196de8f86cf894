#pragma once
// Requests of the portal's ladder protocol (leaderboards): a board query
// with windows, parts, includes, filters and a page or focus chunk, a watch
// on a leader's entries, and the leader keys ("<kind>:<id>").

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Services/PortalHelpers/PhCommon.h"

enum PhLadderCommand : uint32_t {
    PH_LADDER_POST_RATINGS = 1,
    PH_LADDER_GET_BOARD_INFO = 2,
    PH_LADDER_GET_VIRTUAL_BOARD_INFO = 3,
    PH_LADDER_SET_WATCH = 4,
    PH_LADDER_CLEAR_BOARD = 5,
};
enum PhLadderBoardPart : uint32_t {
    PH_BOARD_PART_DEFINITION = 0,
    PH_BOARD_PART_ENTRY_APP_DATA = 1,
    PH_BOARD_PART_LEADER_APP_DATA = 2,
    PH_BOARD_PART_NAME = 3,
    PH_BOARD_PART_RANK = 4,
    PH_BOARD_PART_RANK_GLOBAL = 5,
    PH_BOARD_PART_RATINGS = 6,
};
enum PhLeaderKind : uint32_t { PH_LEADER_USER = 0, PH_LEADER_GROUP = 1, PH_LEADER_UNKNOWN = 2 };
// Watch part bits (inside "Parts" of SetWatch).
constexpr uint32_t PH_LADDER_WATCH_DEFINITION = 1;
constexpr uint32_t PH_LADDER_WATCH_RANK = 2;
constexpr uint32_t PH_LADDER_WATCH_RATINGS = 4;
constexpr uint32_t PH_LADDER_WATCH_LEADER_APP_DATA = 8;
constexpr uint32_t PH_LADDER_WATCH_ENTRY_APP_DATA = 16;
constexpr uint32_t PH_LADDER_WATCH_BOARDS = 32;
constexpr uint32_t PH_LADDER_WATCH_DATACENTER = 64;
constexpr uint32_t PH_LADDER_WATCH_NAME = 128;

// A board query: filled by the caller, then written into its message.
class CLadderRequest {
public:
    // secondId (when not zero) adds ":<id>" to the board target.
    CLadderRequest(CInetMsgOut* msg, int32_t boardNumber, const Guid& boardId, const Guid& secondId = Guid{});
    void AddPart(uint32_t part);
    void AddGroupInclude(const Guid& id);
    void AddFriendInclude(const Guid& id);
    // At most one chunk: a page or a focus.
    void SetPage(uint32_t offset, uint32_t limit);
    void SetFocus(const Guid& leader, uint32_t subId, uint32_t kind, uint32_t includeTop, uint32_t includeBefore,
                  uint32_t includeAfter);
    void Build();

    TArray<Guid> m_windows{16};
    TArray<uint32_t> m_parts{64};
    TArray<Guid> m_groupIncludes{16};
    TArray<TString<char>> m_channelIncludes{16};
    TArray<Guid> m_friendIncludes{16};
    TArray<Guid> m_groupFilters{16};
    TArray<TString<char>> m_channelFilters{16};
    TArray<Guid> m_friendFilters{16};
    uint32_t m_rankFilter = 0;
    uint32_t m_pageChunkOffset = 0;
    uint32_t m_pageChunkLimit = 0;
    TString<char> m_focusChunkLeader;
    uint32_t m_focusSubId = 0;
    uint32_t m_includeTop = 0;
    uint32_t m_includeBefore = 0;
    uint32_t m_includeAfter = 0;

private:
    void WriteTarget();
    void WriteFilters();
    CInetMsgOut* m_msg;
    int32_t m_boardNumber;
    Guid m_boardId;
    Guid m_secondId;
};

void PhLadderBuildSetWatch(CInetMsgOut* msg, const Guid& id, uint32_t kind, uint32_t parts);
void PhLadderMakeLeaderKey(const Guid& id, uint32_t kind, TString<char>* out);
// False (kind PH_LEADER_UNKNOWN for an unknown kind name) when the child's
// text is no "<kind>:<id>" of a known kind.
bool PhLadderParseLeaderKey(const IXmlNode* element, const char* child, uint32_t* kind, Guid* id);
