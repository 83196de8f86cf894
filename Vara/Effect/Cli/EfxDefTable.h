#pragma once
// The effect definitions of the content records (type 150, found by uid),
// each read once: the common fields below, the kind's own data by the
// kind's reader (EfxKinds.h). Definitions and their data live until the
// table goes.
//
// The record (after the common header of every record; its data id holds
// EFFECT_RECORD_VERSION, and a record without it is a bare header that
// makes no effect):
//   EFFECT_RECORD_TYPE        u32 EffectDefType
//   EFFECT_RECORD_FLAGS       u32 definition flags
//   EFFECT_RECORD_COST        u32 budget cost
//   EFFECT_RECORD_EMITTER     u32 audio emitter key
//   EFFECT_RECORD_SCALE_MIN   f32 (0: 0.001)
//   EFFECT_RECORD_SCALE_MAX   f32 (0: 100)
//   EFFECT_RECORD_ALTERNATE   slot: the alternate effect record
//   EFFECT_RECORD_TYPE_DATA   slot: the kind's data (its layout is the kind's)

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Effect/Cli/EfxDef.h"

namespace EffectClient {

constexpr uint32_t EFFECT_RECORD_TYPE = 36;
constexpr uint32_t EFFECT_RECORD_FLAGS = 40;
constexpr uint32_t EFFECT_RECORD_COST = 44;
constexpr uint32_t EFFECT_RECORD_EMITTER = 48;
constexpr uint32_t EFFECT_RECORD_SCALE_MIN = 52;
constexpr uint32_t EFFECT_RECORD_SCALE_MAX = 56;
constexpr uint32_t EFFECT_RECORD_ALTERNATE = 60;
constexpr uint32_t EFFECT_RECORD_TYPE_DATA = 64;
constexpr uint32_t EFFECT_RECORD_BYTES = 68;
constexpr uint32_t EFFECT_RECORD_VERSION = 1;

// Readers of record bytes for the kinds' readers: words, floats and the
// targets of slots (null for an empty slot or one outside the arena).
uint32_t EffectRecordU32(const void* bytes, uint32_t offset);
float EffectRecordFloat(const void* bytes, uint32_t offset);
// A millisecond duration as content stores durations (signed), kept in its
// 32 bits as the kinds keep their times.
uint32_t EffectRecordDurationMs(const void* bytes, uint32_t offset);
// A Token64 stored low word first.
uint64_t EffectRecordToken(const void* bytes, uint32_t offset);
const char16_t* EffectRecordText(const void* bytes, uint32_t offset);
const void* EffectRecordSlot(const void* bytes, uint32_t offset, uint32_t size);

class CEffectDefTable {
public:
    CEffectDefTable() = default;
    ~CEffectDefTable();
    CEffectDefTable(const CEffectDefTable&) = delete;
    CEffectDefTable& operator=(const CEffectDefTable&) = delete;

    // The definition of the content record with the uid; null when none.
    const EffectDef* FindById(uint32_t id);
    // The definition of a content record (null: none).
    const EffectDef* FindByRecord(const void* record);
    // A definition built in code, kept by the table.
    EffectDef* Add(const EffectDef& def);
    // Makes an object of a kind's data (memory category "Effects") that the
    // table keeps until it goes.
    template <class T>
    T* Make() {
        T* object = MemNew<T>(MemCategoryGetEffects());
        m_kept.Add({object, [](void* p) { MemDelete(static_cast<T*>(p)); }});
        return object;
    }
    // The definition an effect record reference (a uid) of a kind's data names.
    const EffectDef* FindChild(uint32_t id) { return FindById(id); }
    void Clear();

private:
    struct Kept {
        void* object;
        void (*destroy)(void*);
    };
    TDictionary<const void*, EffectDef*> m_byRecord;
    TArray<EffectDef*> m_defs;
    TArray<Kept> m_kept;
    unsigned m_depth = 0;
};

}  // namespace EffectClient
