#pragma once
// Counted lists of content records, as the world contexts walk them: a
// count that is past the list limit is a content fault (a data-check line,
// and the list read as empty), and an element whose slot names nothing
// whole in the content reads as null.

#include <cstdint>

#include "Engine/Text/TextFormat.h"

namespace WldContent {
// Lists longer than this are content faults.
constexpr uint32_t LIST_MAX = 0x10000;
}  // namespace WldContent

// The count at countOffset of the record (0 for none, or past the limit).
unsigned WldContentListCount(const void* record, uint32_t countOffset);
// Element index of the array of slots named at slotOffset: the record of
// recordBytes it names, or null.
const void* WldContentListRecord(const void* record, uint32_t slotOffset, uint32_t index, uint32_t recordBytes);
// Element index of the array of entries of entryBytes each (kept in the
// array itself) named at slotOffset, or null.
const void* WldContentListEntry(const void* record, uint32_t slotOffset, uint32_t index, uint32_t entryBytes);
// Calls f with every whole entry of such an array, in order.
template <class F>
void WldContentForEachEntry(const void* record, uint32_t slotOffset, uint32_t countOffset, uint32_t entryBytes, F f) {
    const unsigned entries = WldContentListCount(record, countOffset);
    for (unsigned e = 0; e < entries; ++e)
        if (const uint8_t* entry =
                static_cast<const uint8_t*>(WldContentListEntry(record, slotOffset, e, entryBytes)))
            f(entry);
}

// A content name text, with the coded name of the WvW objective there (when
// not empty) as its first coded parameter: how sectors and points of
// interest on WvW maps are named.
TextCoded WldContentNameWithObjective(uint32_t textId, TextCoded objective);
