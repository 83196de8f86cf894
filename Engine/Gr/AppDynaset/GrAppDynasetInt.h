#pragma once
// The data record behind an app dynaset and its platform allocation.

#include <cstdint>

constexpr uint8_t APP_DYNASET_FLAG_INDICES_LOCKED = 1;
constexpr uint8_t APP_DYNASET_FLAG_VERTICES_LOCKED = 2;

struct GrAppDynasetData {
    uint16_t* indices;    // null until a lock with a count other than 0
    void* vertices;       // aligned to 1 << alignShift
    void* verticesBlock;  // the heap block behind vertices
    uint32_t fvf;
    uint32_t indexCount;
    uint32_t vertexCount;
    uint32_t id;
    uint8_t alignShift;
    uint8_t flags;
};

// Null arrays, zero counts, no flags and a fresh id.
GrAppDynasetData* GrAppDynasetDataCreate(uint32_t fvf, uint32_t alignment);
// Asserts both arrays are freed; releases the id.
void GrAppDynasetDataDestroy(GrAppDynasetData* data);
