#pragma once
// The effect kinds: how each definition type is read from its record and
// made into an effect. Every kind registers its maker (and, when its record
// carries data of its own, the reader of that data) in EffectKindsRegister
// (EfxKindList.cpp); the context makes effects through the table only.

#include <cstdint>

#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

class CEffectDefTable;

// Makes the effect (memory category "Effects"); null when it cannot.
using EffectKindMake = CEffect* (*)(const EffectCreate& create);
// Reads the kind's own data from the record's type data (the bytes the
// record's type-data slot names; null when it has none) into an object the
// table keeps (CEffectDefTable::Make). Null: the record has no data.
using EffectKindRead = const void* (*)(CEffectDefTable& table, const void* typeData);
// The definitions a definition makes in turn (a compound's children, a
// spawner's child), appended to out; used to preload and walk records.
using EffectKindChildren = void (*)(const EffectDef& def, TArray<const EffectDef*>* out);

struct EffectKind {
    const char* name = nullptr;
    EffectKindMake make = nullptr;
    EffectKindRead read = nullptr;
    EffectKindChildren children = nullptr;
    // The bytes of the type data the reader reads (checked inside the content).
    uint32_t dataBytes = 0;
    // The model file the definition shows (null: none); the context loads
    // it once per file name for all live definitions.
    const char16_t* (*modelFile)(const EffectDef& def) = nullptr;
};

// During start-up; a type registered twice keeps the last.
void EffectKindSet(uint32_t type, const EffectKind& kind);
// The type's kind (a kind without make when none is registered).
const EffectKind& EffectKindGet(uint32_t type);
// Registers every kind this program has (idempotent).
void EffectKindsRegister();

}  // namespace EffectClient
