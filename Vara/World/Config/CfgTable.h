#pragma once
// Configuration values: the rules the designers tune without a new client
// build (costs, caps, timers, multipliers, the skills or currencies a rule
// names). Each has a fixed configuration id (0 to 652) that a table compiled
// into the client maps to the content type of its value, the Guid of its
// configuration record (content type 127) and a default value. A value the
// content does not hold, or holds with another type, is reported once per
// id as an error line and read as the compiled default.
//
// Asking for an id outside the table, or with another content type than the
// id's own, is the caller's mistake (an assertion).

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/Content/ContentValue.h"

constexpr unsigned CFG_CONFIGS = 653;

struct ConfigMapping {
    uint32_t config;       // the id, equal to the entry's index
    uint32_t contentType;  // 338 integer, 341 number, or a record type
    Guid guid;             // the configuration record's
    ContentValueCell defaultValue;
};

// The Guid under which content holds an id's record (a configuration record
// or a record of the id's type); all zero for id 0. Content tools write
// their records under it.
Guid CfgTableRowGuid(uint32_t config);
// The entry of an id (asserts the id is in the table).
const ConfigMapping& CfgTableGetMapping(uint32_t config);

// The value cell of the id's configuration record, or the entry's default
// cell (reported once). Never null; the cell stays valid until the calling
// thread's configuration context goes.
const ContentValueCell* CfgTableGetValue(uint32_t config, uint32_t contentType);
// The record found for the id, or null (reported once): a configuration
// record (isConfiguration true, its value then of the requested type) or a
// record of the requested type itself. A record of neither kind is reported
// and not returned.
const void* CfgTableGetDef(uint32_t config, uint32_t contentType, bool* isConfiguration);
// The record of the requested type the id stands for: the record itself, or
// the one its configuration record's value names; null as CfgTableGetDef.
const void* CfgTableGetRecord(uint32_t config, uint32_t contentType);
// Whether content holds a record for the id.
bool CfgTableHasValue(uint32_t config);
// Whether the table was built (CfgTableStartup ran): tools that leave it out
// keep their compiled rules.
bool CfgTableIsBuilt();

// Builds the table, installs it as the content rules' configuration table
// and registers the context's property slot.
void CfgTableStartup();
