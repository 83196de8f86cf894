#pragma once
// The objective messages of the game connection (module 36, server only,
// ids 828-879): each creates an objective of one kind, changes one, sets
// its hidden flag (861) or removes it (873). Every message names its
// objective by the unique id the server chose.
//
// What the server gets wrong is dropped with a data-check line and leaves
// the objectives as they were: a create for an id already listed (or id 0),
// an update for an id not listed, a message of another kind's objective, a
// create whose required record (a capture point's team, a WvW objective or
// upgrade line) the content lacks, a second finalize, and a repair gadget
// the objective does not list.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t OBJ_MSG_MODULE = 36;
constexpr uint16_t OBJ_MSG_FIRST = 828;
constexpr uint16_t OBJ_MSG_LAST = 879;
constexpr unsigned OBJ_MSG_COUNT = OBJ_MSG_LAST - OBJ_MSG_FIRST + 1;
// A message text holds at most 8 characters (the field counts the terminator).
constexpr unsigned OBJ_MSG_TEXT_CHARS = 9;
// The content types of the WvW kinds' records.
constexpr uint32_t OBJ_CONTENT_TYPE_WVW_OBJECTIVE = 65;
constexpr uint32_t OBJ_CONTENT_TYPE_UPGRADE_LINE = 67;

namespace ObjectiveClient {

// Where the WvW kinds find their records: by default the content's WvW
// objective (type 65) and upgrade line (type 67) records by data id. The
// WvW context may answer from its own tables instead.
class IObjectiveWvwRecords {
public:
    virtual const void* FindWvwObjectiveDef(uint32_t id) = 0;
    virtual const void* FindUpgradeLineDef(uint32_t id) = 0;

protected:
    ~IObjectiveWvwRecords() = default;
};
// Null restores the content lookups.
void ObjSetWvwRecords(IObjectiveWvwRecords* records);

}  // namespace ObjectiveClient

// Registers the module on the game channel; after the message service's
// start-up and before the game connection opens.
void ObjCliMsgStartup();
