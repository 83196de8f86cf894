/*
 * Turns content records into effect definitions, each built on first request and then found again
 * by the record's address. FindById gets the record from the content context and hands it to
 * FindByRecord, which reads the common fields, follows the alternate and lets the kind's reader
 * build its own data. Readers can come back into the table for further definitions, so the map
 * entry and the shared depth count must be in place before they run. The table owns the
 * definitions and the data made for them until Clear.
 */
#include "Vara/Effect/Cli/EfxDefTable.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

uint32_t EffectRecordU32(const void* bytes, uint32_t offset) {
    uint32_t value;
    // Copying the bytes avoids any alignment demand on the record's address.
    std::memcpy(&value, static_cast<const uint8_t*>(bytes) + offset, 4);
    return value;
}

float EffectRecordFloat(const void* bytes, uint32_t offset) {
    float value;
    std::memcpy(&value, static_cast<const uint8_t*>(bytes) + offset, 4);
    return value;
}

uint32_t EffectRecordDurationMs(const void* bytes, uint32_t offset) {
    return static_cast<uint32_t>(ContentDurationGetMs(static_cast<int32_t>(EffectRecordU32(bytes, offset))));
}

uint64_t EffectRecordToken(const void* bytes, uint32_t offset) {
    // The high word is widened before the shift, since shifting 32 bits by 32 is undefined; words
    // 2 and 1 give 0x100000002.
    return EffectRecordU32(bytes, offset) | static_cast<uint64_t>(EffectRecordU32(bytes, offset + 4)) << 32;
}

const char16_t* EffectRecordText(const void* bytes, uint32_t offset) {
    const uint32_t slot = EffectRecordU32(bytes, offset);
    return slot ? ContentArenaText(slot) : nullptr;
}

const void* EffectRecordSlot(const void* bytes, uint32_t offset, uint32_t size) {
    const uint32_t slot = EffectRecordU32(bytes, offset);
    return slot ? ContentArenaRange(slot, size) : nullptr;
}

CEffectDefTable::~CEffectDefTable() { Clear(); }

// Pointers handed out earlier are dead after this. The record map is emptied too, so a later
// lookup builds a new definition instead of returning a freed one.
void CEffectDefTable::Clear() {
    for (EffectDef* def : m_defs)
        MemDelete(def);
    m_defs.Clear();
    m_byRecord.Clear();
    for (const Kept& kept : m_kept)
        kept.destroy(kept.object);
    m_kept.Clear();
}

EffectDef* CEffectDefTable::Add(const EffectDef& def) {
    // Each definition has its own allocation, so its address holds while m_defs grows.
    EffectDef* made = MemNew<EffectDef>(MemCategoryGetEffects(), def);
    m_defs.Add(made);
    return made;
}

const EffectDef* CEffectDefTable::FindById(uint32_t id) {
    if (!id)
        return nullptr;
    Content::CContext* content = ContentContext();
    return content ? FindByRecord(content->GetEffectDef(id)) : nullptr;
}

const EffectDef* CEffectDefTable::FindByRecord(const void* record) {
    if (!record)
        return nullptr;
    if (EffectDef* const* found = m_byRecord.Get(record))
        return *found;
    EffectDef* def = Add(EffectDef{});
    // Entered before its data is read: records that name each other find it.
    m_byRecord.Add(record, def);
    def->id = EffectRecordU32(record, ContentSchema::RECORD_UID);
    // The name takes two steps: the record's slot leads to four bytes, and those hold the slot of
    // the text itself.
    if (const uint8_t* name = ContentArenaRange(EffectRecordU32(record, ContentSchema::RECORD_NAME), 4))
        if (const char16_t* text = ContentArenaText(BytesLoadLe32(name)))
            def->name = text;
    if (EffectRecordU32(record, ContentSchema::RECORD_DATA_ID) != EFFECT_RECORD_VERSION) {
        // A bare header: nothing past it is the record's.
        def->type = EFFECT_DEF_TYPES;
        return def;
    }
    def->type = EffectRecordU32(record, EFFECT_RECORD_TYPE);
    def->flags = EffectRecordU32(record, EFFECT_RECORD_FLAGS);
    def->cost = static_cast<int32_t>(EffectRecordU32(record, EFFECT_RECORD_COST));
    def->emitterKey = EffectRecordU32(record, EFFECT_RECORD_EMITTER);
    def->scaleMin = EffectRecordFloat(record, EFFECT_RECORD_SCALE_MIN);
    def->scaleMax = EffectRecordFloat(record, EFFECT_RECORD_SCALE_MAX);
    if (const void* alternate = EffectRecordSlot(record, EFFECT_RECORD_ALTERNATE, EFFECT_RECORD_BYTES))
        if (alternate != record && m_depth < 8) {
            ++m_depth;
            def->alternate = FindByRecord(alternate);
            --m_depth;
        }
    // The range check comes first because the type is a raw record value. The reader may be handed
    // null for an empty data slot, as DecalRead allows for.
    if (def->type < EFFECT_DEF_TYPES)
        if (const EffectKind& kind = EffectKindGet(def->type); kind.read)
            if (m_depth < 8) {
                ++m_depth;
                def->typeData =
                    kind.read(*this, EffectRecordSlot(record, EFFECT_RECORD_TYPE_DATA, kind.dataBytes ? kind.dataBytes : 4));
                --m_depth;
            }
    return def;
}

}  // namespace EffectClient
