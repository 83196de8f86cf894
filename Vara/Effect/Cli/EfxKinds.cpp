/*
 * Keeps a fixed table of kinds indexed by definition type, filled by registration and read back by
 * type; an out-of-range type is ignored on writing and gives an empty kind on reading.
 */
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

EffectKind s_kinds[EFFECT_DEF_TYPES];
const EffectKind s_none;

// The order must follow the type numbers, since the type is the index.
constexpr const char* TYPE_NAMES[EFFECT_DEF_TYPES] = {"audio",  "compound",  "decal",  "spawner",
                                                      "flux",   "material",  "model",  "post-process",
                                                      "shake",  "spring",    "streak", "compound-select"};

}  // namespace

const char* EffectDefTypeName(uint32_t type) { return type < EFFECT_DEF_TYPES ? TYPE_NAMES[type] : "unknown"; }

void EffectKindSet(uint32_t type, const EffectKind& kind) {
    if (type < EFFECT_DEF_TYPES)
        s_kinds[type] = kind;
}

const EffectKind& EffectKindGet(uint32_t type) { return type < EFFECT_DEF_TYPES ? s_kinds[type] : s_none; }

}  // namespace EffectClient
