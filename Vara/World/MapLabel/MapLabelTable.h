#pragma once
// The map's named points as the game server sends them: an id, a name, a
// 2D position and two short lists of ids each. The world map places its
// labels by a marker's name and position; the compass reads the two lists.
// One table per client context thread, in property slot 41.
//
//   const char16_t* name = MapLabelTableGet()->GetName(id);   // null: not sent
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Frame/WldMsg.h"

// Names of at most 256 characters: ten entries with longer names and full
// lists would pass the channel's 8192-byte bound of a message's largest form.
constexpr unsigned MAP_LABEL_NAME_CHARS = 256;
constexpr unsigned MAP_LABEL_LIST_A_MAX = 50;
constexpr unsigned MAP_LABEL_LIST_B_MAX = 5;
// The table keeps at most this many ids: a new id past it is refused (the
// server's ids of one map are far fewer; replacing an id always works).
constexpr unsigned MAP_LABEL_ENTRIES_MAX = 4096;

class CMapLabelTable {
public:
    CMapLabelTable() : m_entries(8) {}

    // Stores the entry, or replaces the one of the id (name, position and
    // both lists); false when the id is new and the table is full.
    bool Set(uint32_t id, const char16_t* name, const float position[2], unsigned countA, const uint32_t* listA,
             unsigned countB, const uint32_t* listB);
    // The entry's list copied into out; empty for an absent id.
    void GetListB(TArray<uint32_t>* out, uint32_t id) const;
    void GetListA(TArray<uint32_t>* out, uint32_t id) const;
    // Null when the id is absent.
    const char16_t* GetName(uint32_t id) const;
    const float* GetPosition(uint32_t id) const;
    unsigned Count() const { return m_entries.Count(); }

private:
    struct Entry {
        uint32_t id = 0;
        TString<char16_t> name;
        float position[2] = {};
        TArray<uint32_t> listA{64};
        TArray<uint32_t> listB{64};
    };
    TDictionary<uint32_t, Entry> m_entries;
};

constexpr unsigned PROP_SLOT_MAP_LABELS = 41;
using CMapLabelSlot = TWorldContextSlot<CMapLabelTable, PROP_SLOT_MAP_LABELS>;
inline CMapLabelTable* MapLabelTableGet() { return CMapLabelSlot::Get(); }

// Module 22 on the game channel: 199 from the server, at most 10 entries of
// {id varint, name (at most 256 characters), position (two floats), list A
// (u8 count, at most 50 varints), list B (u8 count, at most 5 varints)},
// stored in order.
constexpr uint32_t MAP_LABEL_MSG_MODULE = 22;
constexpr uint16_t MAP_LABEL_MSG_ID = 199;
constexpr unsigned MAP_LABEL_MSG_ENTRIES_MAX = 10;

#pragma pack(push, 1)
struct MapLabelMsgId {
    uint32_t id;
};
struct MapLabelMsgEntry {
    uint32_t id;
    const char16_t* name;
    uint32_t position[2];
    uint8_t countA;
    const MapLabelMsgId* listA;
    uint8_t countB;
    const MapLabelMsgId* listB;
};
struct MapLabelMsg199 {
    uint16_t msgId;
    uint8_t count;
    const MapLabelMsgEntry* entries;
};
#pragma pack(pop)
static_assert(sizeof(MapLabelMsgEntry) == 38 && sizeof(MapLabelMsg199) == 11);

// Each message as it is received, as a line; null stops it.
using MapLabelReceivedSink = void (*)(const char* line);
void MapLabelSetReceivedSink(MapLabelReceivedSink sink);

void MapLabelCliContextStartup();
void MapLabelCliMsgStartup();
