#pragma once
// A trait presented as a buff skill: a skill record built from a trait
// record, so that the widgets that draw and describe skills (icon, name,
// description, facts, the buff border) show a trait without code of their
// own. The skill record keeps the content's skill layout (SKILL_*) with the
// values a trait adds after it; its buff slot names the wrapper's buff
// record (the combat buff block's layout, then a content type, its
// parameter block, a count and its effect record).
//
// Content readers reach records by their arena offsets, so the records live
// in a block of the content arena that the wrapper holds while it lives
// (blocks are reused, never freed: the arena only grows); without an arena
// they live in the wrapper and only its own accessors read them.
//
// An ordinary value that a widget embeds and refills whenever it shows
// another trait. Client context thread only.

#include <cstdint>

#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Combat/CmbtSchema.h"

namespace Ui {

namespace TraitWrapperLayout {
// The skill record: the content's fields, then the trait's.
constexpr uint32_t SKILL_CONTENT_TYPE = 47;
constexpr uint32_t SKILL_KIND_1 = ContentSchema::SKILL_RECORD_BYTES;  // u32
constexpr uint32_t SKILL_KIND_2 = SKILL_KIND_1 + 4;                  // u32
constexpr uint32_t SKILL_EXTRA = SKILL_KIND_2 + 4;                   // u32
constexpr uint32_t SKILL_FIXED_1 = SKILL_EXTRA + 4;                  // u32, 1
constexpr uint32_t SKILL_FIXED_2 = SKILL_FIXED_1 + 4;                // u32, 25
constexpr uint32_t SKILL_BYTES = SKILL_FIXED_2 + 4;
constexpr uint32_t KIND_1_DEFAULT = 10, KIND_2_DEFAULT = 7, FIXED_1 = 1, FIXED_2 = 25;
// The buff record: the whole combat buff block (its leading flag and
// status words, category, stacking kind, modifier list, related skills),
// then a content type, the parameter block (six words: the buff's first
// modifier), a count and the effect record.
constexpr uint32_t BUFF_LEAD_1 = CombatSchema::BUFF_FLAGS;                // u32
constexpr uint32_t BUFF_LEAD_2 = CombatSchema::BUFF_STATUS_KEY;           // u32
constexpr uint32_t BUFF_CATEGORY = CombatSchema::BUFF_CATEGORY;           // u32, 2
constexpr uint32_t BUFF_STACKING = CombatSchema::BUFF_STACKING;           // u32, 11
constexpr uint32_t BUFF_MODIFIERS = CombatSchema::BUFF_MODIFIERS;         // slot, the buff skill's
constexpr uint32_t BUFF_MODIFIER_COUNT = CombatSchema::BUFF_MODIFIER_COUNT;
constexpr uint32_t BUFF_CONTENT_TYPE = CombatSchema::BUFF_BYTES;          // u32, 59
constexpr uint32_t BUFF_PARAMETERS = BUFF_CONTENT_TYPE + 4;              // slot: the parameter block
constexpr uint32_t BUFF_COUNT = BUFF_PARAMETERS + 4;                     // u32, 1
constexpr uint32_t BUFF_EFFECT = BUFF_COUNT + 4;                         // slot: the effect record
constexpr uint32_t BUFF_BYTES = BUFF_EFFECT + 4;
constexpr uint32_t BUFF_CATEGORY_DEFAULT = 2, BUFF_CONTENT_TYPE_DEFAULT = 59, BUFF_STACKING_DEFAULT = 11;
constexpr uint32_t PARAMETER_WORDS = 6;
constexpr uint32_t PARAMETER_BYTES = PARAMETER_WORDS * 4;
// The effect record: the first effect entry of the buff skill (record id,
// target, placement and the attach point's pair of words) and a text.
constexpr uint32_t EFFECT_DEF = 0;        // u32
constexpr uint32_t EFFECT_TARGET = 4;     // u32
constexpr uint32_t EFFECT_PLACEMENT = 8;  // u32
constexpr uint32_t EFFECT_POINT = 12;     // two u32, low first
constexpr uint32_t EFFECT_TEXT = 20;      // u32 text id, 0 none
constexpr uint32_t EFFECT_BYTES = 24;
// One block holds the four, in this order.
constexpr uint32_t BLOCK_BUFF = SKILL_BYTES;
constexpr uint32_t BLOCK_PARAMETERS = BLOCK_BUFF + BUFF_BYTES;
constexpr uint32_t BLOCK_EFFECT = BLOCK_PARAMETERS + PARAMETER_BYTES;
constexpr uint32_t BLOCK_BYTES = BLOCK_EFFECT + EFFECT_BYTES;
}  // namespace TraitWrapperLayout

class TraitWrapper {
public:
    TraitWrapper();
    ~TraitWrapper();
    TraitWrapper(const TraitWrapper&) = delete;
    TraitWrapper& operator=(const TraitWrapper&) = delete;
    // Refills the records from the trait (null: the construction values).
    void SetTrait(const void* traitDef);

    const void* GetTrait() const { return m_trait; }
    // The skill record the skill widgets read.
    const void* GetSkillDef() const { return m_block; }
    const uint8_t* GetBuff() const { return m_block + TraitWrapperLayout::BLOCK_BUFF; }
    const uint8_t* GetParameters() const { return m_block + TraitWrapperLayout::BLOCK_PARAMETERS; }
    const uint8_t* GetEffect() const { return m_block + TraitWrapperLayout::BLOCK_EFFECT; }
    // Whether the records are in the content arena (their slots link them).
    bool InArena() const { return m_offset != 0; }

private:
    void Reset();

    const void* m_trait = nullptr;
    uint32_t m_offset = 0;  // the arena block, 0 none
    uint32_t m_generation = 0;  // the arena's when the block was taken
    uint8_t* m_block = nullptr;
    alignas(8) uint8_t m_local[TraitWrapperLayout::BLOCK_BYTES];
};

// The trait's first fact entry, or null (no trait, no facts).
const uint8_t* TraitFirstFact(const void* traitDef);

}  // namespace Ui
