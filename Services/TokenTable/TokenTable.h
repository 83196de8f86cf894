#pragma once
// CTokenTable: a read-only map between names and 32-bit ids, built once from a
// constant list. Names are matched ignoring ASCII case; the table keeps
// pointers to the list's texts, which must outlive it. A table is narrow
// (8-bit names) or wide (16-bit names) and is asked with names of its width.
//
// Two open-addressing slot arrays, each a power of two at least twice the
// entry count: one probed from a hash of the first m_hashLength characters
// (the shortest name's length), one from the id. Duplicates are kept; lookups
// find the first inserted.

#include "Core/Collections/Array.h"

#include <cstdint>

struct TokenTableEntry {
    const char* name;
    int32_t id;
};

struct TokenTableEntryW {
    const char16_t* name;
    int32_t id;
};

// An occupied id slot as CTokenTable::Next hands it out; its name has the
// table's width.
struct TokenTableIdSlot {
    const void* name;
    int32_t id;

    const char* Name() const { return static_cast<const char*>(name); }
    const char16_t* NameW() const { return static_cast<const char16_t*>(name); }
};

int MemCategoryGetArray();

class CTokenTable {
public:
    CTokenTable(unsigned count, const TokenTableEntry* entries, uint8_t memoryTag = 1);
    CTokenTable(unsigned count, const TokenTableEntryW* entries, uint8_t memoryTag = 1);
    CTokenTable(const CTokenTable&) = delete;
    CTokenTable& operator=(const CTokenTable&) = delete;

    bool IsWide() const { return m_wide; }

    // The id of the name (out -1 and false when absent).
    bool FindId(const char* name, int32_t* outId) const;
    bool FindId(const char16_t* name, int32_t* outId) const;
    // The first entry in probe order whose name begins the text at *cursor;
    // the cursor moves past that name.
    bool FindIdPrefix(const char16_t** cursor, int32_t* outId) const;
    bool FindIdPrefix(const char** cursor, int32_t* outId) const;
    // The name of the id (out null and false when absent).
    bool FindName(int32_t id, const char** outName) const;
    bool FindName(int32_t id, const char16_t** outName) const;
    // The next occupied id slot at or after *position, which moves past it;
    // null at the end.
    const TokenTableIdSlot* Next(unsigned* position) const;

    unsigned HashLength() const { return m_hashLength; }
    unsigned SlotCount() const { return m_slotMask + 1; }

private:
    struct NameSlot {
        const void* name;
        int32_t id;
        uint32_t hash;
        uint32_t length;
    };
    template <class T>
    using TSlotArray = TArray<T, TAllocatorArrayBasic<T, 0, MemCategoryGetArray>>;

    template <class E>
    void Build(unsigned count, const E* entries);
    template <class T>
    bool FindIdT(const T* name, int32_t* outId) const;
    template <class T>
    bool FindIdPrefixT(const T** cursor, int32_t* outId) const;
    const void* FindNameSlot(int32_t id) const;

    TSlotArray<NameSlot> m_nameSlots;
    unsigned m_hashLength = 0;
    unsigned m_slotMask = 0;
    TSlotArray<TokenTableIdSlot> m_idSlots;
    bool m_wide = false;
};
