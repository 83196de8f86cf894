#pragma once
// The configuration table of the world contexts as the content rules see
// it: a value cell per configuration entry number. Until the world contexts
// install their table, every entry is absent.

#include <cstdint>

#include "Vara/Content/ContentValue.h"

class IContentConfigTable {
public:
    // The entry's value, or null when the table has no such entry.
    virtual const ContentValueCell* GetValue(uint32_t entry) = 0;

protected:
    ~IContentConfigTable() = default;
};

void ContentConfigSetTable(IContentConfigTable* table);
// The entry's value, or null (no table, or no such entry).
const ContentValueCell* ContentConfigGetValue(uint32_t entry);
// The entry's integer, 0 when it is absent or not an integer.
int32_t ContentConfigGetInteger(uint32_t entry);
// The entry's number, 0 when it is absent or not a number.
float ContentConfigGetNumber(uint32_t entry);
