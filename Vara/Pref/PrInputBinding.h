#pragma once
// Version 0 of the key-binding chunk ('inpt', current version in
// PrChunks.h) and its upgrade: the same actions, written before the record
// knew which actions its writer had (lastAction 77, the first stored id
// introduced after it).

#include <cstdint>

#include "Vara/Pref/PrChunks.h"

#pragma pack(push, 1)
struct PrefPackInputBindingV0 {
    uint32_t actionCount;
    PrefPackInputBindingAction* actions;
};
#pragma pack(pop)

extern const PackFieldDef PREF_PACK_INPUT_BINDING_V0[];

// The stored id every version-0 writer knew up to.
constexpr uint8_t PREF_INPUT_BINDING_V0_LAST_ACTION = 77;

// The registry's upgrade step from version 0 to 1.
void PrefInputBindingUpgrade1(void* context, const void* oldData, void* newData, CTempHeap* heap);
