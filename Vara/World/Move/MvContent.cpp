// The movement proxy's content records.

#include "Vara/World/Move/MvContent.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContext.h"

namespace Movement {

namespace {

// Reads content records by data id and keeps a private copy of each for as long as the reader
// lives. A find first scans the records already copied, then asks the thread's content context and
// adds a new copy, so repeated calls return the same pointer. Record and list addresses pass
// through ContentArenaRange with a byte count, and a null from it makes a record missing and a
// list empty. A modifier's lists are copied into arrays that sit beside the definition pointing at
// them.
const uint8_t* RecordBytes(uint32_t type, uint32_t id, uint32_t bytes) {
    const Content::CContext* content = ContentContext();
    const void* record = content && id ? content->FindByDataId(type, id) : nullptr;
    return record ? ContentArenaRange(ContentArenaOffsetOf(record), bytes) : nullptr;
}

// A list of the record (slot, count) of entries of the given size; empty
// when it does not lie whole in the content.
template <class T>
void ReadList(const uint8_t* record, uint32_t at, uint32_t entryBytes, TArray<T>* out) {
    static_assert(sizeof(T) <= 40);
    const uint32_t slot = BytesLoadLe32(record + at), count = BytesLoadLe32(record + at + 4);
    // Dividing first keeps count * entryBytes within 32 bits. With 40-byte entries 107374182 is
    // the largest count let through; one more would wrap to a product of 24 and could pass the
    // range test.
    if (!slot || !count || count > 0xFFFFFFFFu / entryBytes)
        return;
    const uint8_t* entries = ContentArenaRange(slot, count * entryBytes);
    if (!entries)
        return;
    out->SetCount(count);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(&(*out)[i], entries + i * entryBytes, sizeof(T));
}

}  // namespace

CMovementContentRecords::~CMovementContentRecords() {
    for (MovementSettingsDef* settings : m_settings)
        MemDelete(settings);
    for (SModifier* modifier : m_modifiers)
        MemDelete(modifier);
}

const MovementSettingsDef* CMovementContentRecords::FindMovementSettings(uint32_t id) {
    for (const MovementSettingsDef* settings : m_settings) {
        if (settings->id == id)
            return settings;
    }
    const uint8_t* record =
        RecordBytes(Content::CONTENT_TYPE_MOVEMENT_SETTINGS, id, ContentSchema::MOVE_SETTINGS_RECORD_BYTES);
    if (!record)
        return nullptr;
    static_assert(MovementSettingsDef::BYTES == ContentSchema::MOVE_SETTINGS_RECORD_BYTES);
    // Each copy is its own allocation, so growing m_settings moves the pointers and not the
    // definitions callers hold.
    MovementSettingsDef* settings = MemNew<MovementSettingsDef>(WldMemCategory());
    settings->id = id;
    std::memcpy(settings->record, record, MovementSettingsDef::BYTES);
    m_settings.Add(settings);
    return settings;
}

const MovementModifierDef* CMovementContentRecords::FindMovementModifier(uint32_t id) {
    for (const SModifier* modifier : m_modifiers) {
        if (modifier->def.id == id)
            return &modifier->def;
    }
    using namespace ContentSchema;
    const uint8_t* record = RecordBytes(Content::CONTENT_TYPE_MOVEMENT_MODIFIER, id, MOVE_MODIFIER_RECORD_BYTES);
    if (!record)
        return nullptr;
    static_assert(sizeof(ModifierCurveDef) == MOVE_CURVE_BYTES && sizeof(ModifierConstantDef) == MOVE_CONSTANT_BYTES);
    SModifier* modifier = MemNew<SModifier>(WldMemCategory());
    ReadList(record, MOVE_MODIFIER_BLEND, MOVE_CURVE_BYTES, &modifier->blend);
    ReadList(record, MOVE_MODIFIER_MULTIPLY, MOVE_CURVE_BYTES, &modifier->multiply);
    ReadList(record, MOVE_MODIFIER_CONSTANTS, MOVE_CONSTANT_BYTES, &modifier->constants);
    MovementModifierDef& def = modifier->def;
    def.id = id;
    def.key = BytesLoadLe32(record + MOVE_MODIFIER_KEY);
    // Data() is taken after ReadList has filled the arrays, since growing one later could leave
    // the definition pointing at old storage. An empty list is marked by its zero count.
    def.blend = modifier->blend.Data();
    def.blendCount = modifier->blend.Count();
    def.multiply = modifier->multiply.Data();
    def.multiplyCount = modifier->multiply.Count();
    def.constants = modifier->constants.Data();
    def.constantCount = modifier->constants.Count();
    m_modifiers.Add(modifier);
    return &def;
}

}  // namespace Movement
