#pragma once
// Effect definitions as the effect layer reads them: the common fields of
// every effect record (its kind, flags, budget cost, alternate, scale
// limits, audio emitter key) and the kind's own data, which the kind's
// reader builds from the record (EfxKinds.h). Definitions are made once per
// record by the effect context's table and live until it goes; tests build
// them in code.

#include <cstdint>

namespace EffectClient {

// The kinds of effect records.
enum EffectDefType : uint32_t {
    EFFECT_DEF_TYPE_AUDIO = 0,
    EFFECT_DEF_TYPE_COMPOUND = 1,
    EFFECT_DEF_TYPE_DECAL = 2,
    EFFECT_DEF_TYPE_SPAWNER = 3,
    EFFECT_DEF_TYPE_FLUX = 4,
    EFFECT_DEF_TYPE_MATERIAL = 5,
    EFFECT_DEF_TYPE_MODEL = 6,
    EFFECT_DEF_TYPE_POST_PROC = 7,
    EFFECT_DEF_TYPE_SHAKE = 8,
    EFFECT_DEF_TYPE_SPRING = 9,
    EFFECT_DEF_TYPE_STREAK = 10,
    EFFECT_DEF_TYPE_COMPOUND_SELECT = 11,
    EFFECT_DEF_TYPES = 12,
};

// Definition flags.
enum : uint32_t {
    EFFECT_DEF_FLAG_HIDDEN_IN_UI_MODE = 1u << 0,   // not made while the interface hides effects
    EFFECT_DEF_FLAG_EXTRA_VALUE = 1u << 3,         // model effects take SetExtraValue
    EFFECT_DEF_FLAG_RENDER_TARGET = 1u << 4,       // model effects draw into the atlas
    EFFECT_DEF_FLAG_BUDGET = 1u << 5,              // model effects count against the budget
    EFFECT_DEF_FLAG_SOURCE_CHECK = 1u << 7,        // the source character must show effects
    EFFECT_DEF_FLAG_ALTERNATE_MODE = 1u << 8,      // alternate under the character mode
    EFFECT_DEF_FLAG_ALTERNATE_FRIENDLY = 1u << 9,  // alternate for friendly, indifferent, neutral
    EFFECT_DEF_FLAG_ALTERNATE_HOSTILE = 1u << 10,  // alternate for hostile
};

// Create flags (CContext::CreateEffect).
enum : uint32_t {
    EFFECT_CREATE_NO_DURATION = 1u << 0,  // the sender gave no duration
    EFFECT_CREATE_OWN = 1u << 1,          // the controlled character's effect
    EFFECT_CREATE_LOAD_FLAG = 1u << 2,    // model effects load with the streaming flag
};

struct EffectDef {
    uint32_t id = 0;  // the record's uid (0: built in code)
    const char16_t* name = u"";
    uint32_t type = EFFECT_DEF_TYPE_AUDIO;
    uint32_t flags = 0;
    int32_t cost = 0;          // budget cost of model effects
    uint32_t emitterKey = 0;   // keyed audio plays share one emitter per key
    float scaleMin = 0.0f;     // 0: 0.001
    float scaleMax = 0.0f;     // 0: 100
    const EffectDef* alternate = nullptr;
    // The kind's own data (the kind's struct, see its header); null when the
    // record has none.
    const void* typeData = nullptr;

    template <class T>
    const T* Data() const {
        return static_cast<const T*>(typeData);
    }
    float ScaleMin() const { return scaleMin > 0.0f ? scaleMin : 0.001f; }
    float ScaleMax() const { return scaleMax > 0.0f ? scaleMax : 100.0f; }
};

const char* EffectDefTypeName(uint32_t type);

}  // namespace EffectClient
