#pragma once
// The configuration table's rows as compiled data, and what the table
// builds from them.

#include <cstdint>

#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Config/CfgTable.h"

// The content type of a row this build does not know: any type is accepted.
constexpr uint32_t CFG_TYPE_UNFILLED = 0;

enum CfgDefaultKind : uint32_t {
    CFG_DEFAULT_NONE = 0,     // a cell of the row's type with no value (no record)
    CFG_DEFAULT_INTEGER = 1,  // bits: the integer
    CFG_DEFAULT_NUMBER = 2,   // bits: the float's bits
};

struct CfgRow {
    uint32_t config;
    uint32_t contentType;
    uint32_t defaultKind;
    uint32_t defaultBits;
};

extern const CfgRow g_cfgRows[];
extern const unsigned g_cfgRowCount;

