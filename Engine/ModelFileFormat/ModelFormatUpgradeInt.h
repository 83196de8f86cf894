#pragma once
// What the upgrade files share: the filter context, heap arrays, and the
// old layouts that the model data steps write into other chunks.

#include <cstdint>
#include <cstring>

#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"

// The filter context: the pack file being read, and whether it was opened
// to follow a skeleton reference (which is never followed further).
struct ModelUpgradeContext {
    IPackFile* pack;
    bool referenced;
};

inline unsigned ModelUpgradePointerSize(void* context) {
    return static_cast<ModelUpgradeContext*>(context)->pack->Is64Bit() ? 8 : 4;
}

// Zeroed, and aligned for the element type: arrays of words are written
// through typed pointers.
template <class T>
T* ModelUpgradeHeapArray(CTempHeap* heap, uint32_t count) {
    if (!count)
        return nullptr;
    void* block = heap->AllocAligned(sizeof(T) * count, alignof(T));
    std::memset(block, 0, sizeof(T) * count);
    return static_cast<T*>(block);
}

// The collision chunk of versions 0 to 2: the model data of versions 0 to 7
// holds it.
extern const PackFieldDef MODEL_FILE_COLLISION_V0[];
// The model data chunk's version table.
struct ModelModlVersionTable {
    PackVersion entries[MODEL_VERSION_MODL + 1];
};
extern const ModelModlVersionTable MODEL_MODL_TABLE;

// The stored-file chunk's steps.
void ModelGr2sUpgradeV2(void* context, const void* oldData, void* newData, CTempHeap* heap);
void ModelGr2sUpgradeV3(void* context, const void* oldData, void* newData, CTempHeap* heap);
void ModelGr2sUpgradeV4(void* context, const void* oldData, void* newData, CTempHeap* heap);
