#pragma once
// The name tables of the portal protocols (commands, types, roles,
// statuses, parts), built by PhCommonStartup. Names are matched ignoring
// case.

#include <cstdint>

class CTokenTable;

enum PhTableId : uint32_t {
    PH_TABLE_GROUP_COMMANDS,
    PH_TABLE_GROUP_TYPES,
    PH_TABLE_AUTH2F_COMMANDS,
    PH_TABLE_AUTH_TYPES,
    PH_TABLE_CONTACT_TYPES,
    PH_TABLE_CHANNEL_COMMANDS,
    PH_TABLE_CHANNEL_TYPES,
    PH_TABLE_CHANNEL_ROLES,
    PH_TABLE_PRESENCE_COMMANDS,
    PH_TABLE_PRESENCE_STATUSES,
    PH_TABLE_LADDER_COMMANDS,
    PH_TABLE_LADDER_BOARD_PARTS,
    PH_TABLE_LADDER_KINDS,
    PH_TABLE_ITEM_SEARCH_COMMANDS,
    PH_TABLE_DODORERO_COMMANDS,
    PH_TABLE_WALLET_COMMANDS,
    PH_TABLE_INDEX_COMMANDS,
    PH_TABLE_MAIL_COMMANDS,
    PH_TABLES,
};

void PhTablesStartup();
const CTokenTable& PhTable(PhTableId id);
// The id of the name, or unknown for a null or absent name.
uint32_t PhTableFindId(PhTableId table, const char* name, uint32_t unknown);
// The name of the id, or unknown (which may be null).
const char* PhTableFindName(PhTableId table, uint32_t id, const char* unknown);
