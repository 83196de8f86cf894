// A trait's records as a buff skill's.

#include "Vara/Ui/Services/Trait/TraitWrapper.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Combat/CmbtSchema.h"

namespace Ui {

namespace TraitWrapperFile {

using namespace TraitWrapperLayout;
namespace CS = ContentSchema;

constexpr uint32_t MAX_FACTS = 0x10000;

// A word of a content record; 0 outside the content.
uint32_t Word(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

void Put(uint8_t* record, uint32_t offset, uint32_t value) { BytesStoreLe32(record + offset, value); }

// The first non-zero of the trait's own value and its first fact's.
uint32_t Override(const void* trait, uint32_t traitOffset, const uint8_t* fact, uint32_t factOffset) {
    const uint32_t own = Word(trait, traitOffset);
    return own ? own : Word(fact, factOffset);
}

// The arena blocks of wrappers that went, for the next ones, while the
// arena keeps them (an emptied arena hands its offsets out anew).
constexpr uint32_t POOL_BLOCKS = 64;
constinit uint32_t s_pool[POOL_BLOCKS] = {};
constinit uint32_t s_poolCount = 0;
constinit uint32_t s_poolGeneration = 0;

uint32_t TakeBlock() {
    if (s_poolGeneration != ContentArenaGeneration()) {
        s_poolGeneration = ContentArenaGeneration();
        s_poolCount = 0;
    }
    return s_poolCount ? s_pool[--s_poolCount] : ContentArenaAlloc(BLOCK_BYTES);
}

// A block beyond the pool stays unused in the arena.
void GiveBlock(uint32_t offset) {
    if (offset && s_poolGeneration == ContentArenaGeneration() && s_poolCount < POOL_BLOCKS)
        s_pool[s_poolCount++] = offset;
}

}  // namespace TraitWrapperFile
using namespace TraitWrapperFile;

const uint8_t* TraitFirstFact(const void* traitDef) {
    const uint32_t count = Word(traitDef, CS::TRAIT_FACT_COUNT);
    if (!count || count > MAX_FACTS)
        return nullptr;
    return ContentArenaRange(Word(traitDef, CS::TRAIT_FACTS), CS::TRAIT_FACT_BYTES);
}

TraitWrapper::TraitWrapper() {
    m_generation = ContentArenaGeneration();
    m_offset = TakeBlock();
    uint8_t* block = m_offset ? ContentArenaRange(m_offset, BLOCK_BYTES) : nullptr;
    if (!block)
        m_offset = 0;
    m_block = block ? block : m_local;
    Reset();
}

TraitWrapper::~TraitWrapper() {
    if (m_generation == ContentArenaGeneration())
        GiveBlock(m_offset);
}

void TraitWrapper::Reset() {
    // The arena was emptied under the wrapper: its block may hold other
    // records now, so the wrapper keeps to its own memory.
    if (m_offset && m_generation != ContentArenaGeneration()) {
        m_offset = 0;
        m_block = m_local;
    }
    std::memset(m_block, 0, BLOCK_BYTES);
    uint8_t* skill = m_block;
    uint8_t* buff = m_block + BLOCK_BUFF;
    Put(skill, CS::RECORD_TYPE, SKILL_CONTENT_TYPE);
    Put(skill, SKILL_KIND_1, KIND_1_DEFAULT);
    Put(skill, SKILL_KIND_2, KIND_2_DEFAULT);
    Put(skill, SKILL_FIXED_1, FIXED_1);
    Put(skill, SKILL_FIXED_2, FIXED_2);
    Put(buff, BUFF_CATEGORY, BUFF_CATEGORY_DEFAULT);
    Put(buff, BUFF_CONTENT_TYPE, BUFF_CONTENT_TYPE_DEFAULT);
    Put(buff, BUFF_STACKING, BUFF_STACKING_DEFAULT);
    Put(buff, BUFF_COUNT, 1);
    // The links, which only arena offsets can make.
    if (m_offset) {
        Put(skill, CS::SKILL_BUFF, m_offset + BLOCK_BUFF);
        Put(buff, BUFF_PARAMETERS, m_offset + BLOCK_PARAMETERS);
        Put(buff, BUFF_EFFECT, m_offset + BLOCK_EFFECT);
    }
}

void TraitWrapper::SetTrait(const void* traitDef) {
    Reset();
    m_trait = traitDef;
    if (!traitDef)
        return;
    uint8_t* record = m_block;
    uint8_t* buffRecord = m_block + BLOCK_BUFF;
    uint8_t* parameters = m_block + BLOCK_PARAMETERS;
    uint8_t* effect = m_block + BLOCK_EFFECT;
    const uint8_t* fact = TraitFirstFact(traitDef);
    // The skill record.
    if (fact) {
        Put(record, SKILL_KIND_1, Word(fact, CS::TRAIT_FACT_VALUE_1));
        Put(record, SKILL_KIND_2, Word(fact, CS::TRAIT_FACT_VALUE_2));
        Put(record, SKILL_EXTRA, Word(fact, CS::TRAIT_FACT_EXTRA));
    }
    Put(record, CS::SKILL_ICON_FILE, Override(traitDef, CS::TRAIT_ICON_FILE, fact, CS::TRAIT_FACT_ICON_FILE));
    Put(record, CS::SKILL_DESCRIPTION, Override(traitDef, CS::TRAIT_DESCRIPTION, fact, CS::TRAIT_FACT_DESCRIPTION));
    // The buff record, from the buff block of the skill a fact of kind 1
    // names; a skill without one counts as a fact of another kind.
    const uint8_t* skill = fact && Word(fact, CS::TRAIT_FACT_KIND) == CS::TRAIT_FACT_KIND_BUFF
                               ? ContentArenaRange(Word(fact, CS::TRAIT_FACT_SKILL), CS::SKILL_RECORD_BYTES)
                               : nullptr;
    const uint8_t* buff = ContentArenaRange(Word(skill, CombatSchema::SKILL_BUFF), CombatSchema::BUFF_BYTES);
    if (buff) {
        Put(buffRecord, BUFF_LEAD_1, Word(buff, CombatSchema::BUFF_FLAGS));
        Put(buffRecord, BUFF_LEAD_2, Word(buff, CombatSchema::BUFF_STATUS_KEY));
        Put(buffRecord, BUFF_CATEGORY, Word(buff, CombatSchema::BUFF_CATEGORY));
        Put(buffRecord, BUFF_STACKING, Word(buff, CombatSchema::BUFF_STACKING));
        Put(buffRecord, BUFF_CONTENT_TYPE, Word(skill, CS::RECORD_TYPE));
        // The buff skill's related skills: the trait's tooltip pages through
        // them as the skill's own does.
        Put(buffRecord, CombatSchema::BUFF_RELATED_SKILLS, Word(buff, CombatSchema::BUFF_RELATED_SKILLS));
        const uint32_t modifiers = Word(buff, CombatSchema::BUFF_MODIFIER_COUNT);
        const uint32_t modifierSlot = Word(buff, CombatSchema::BUFF_MODIFIERS);
        if (const uint8_t* first = modifiers && modifiers <= MAX_FACTS
                                       ? ContentArenaRange(modifierSlot, modifiers * CombatSchema::MODIFIER_BYTES)
                                       : nullptr) {
            Put(buffRecord, BUFF_MODIFIERS, modifierSlot);
            Put(buffRecord, BUFF_MODIFIER_COUNT, modifiers);
            std::memcpy(parameters, first, PARAMETER_BYTES);
        }
        // The effect record, from the buff skill's first effect entry.
        const uint32_t effects = Word(skill, CS::SKILL_EFFECT_COUNT);
        if (const uint8_t* entry = effects && effects <= MAX_FACTS
                                       ? ContentArenaRange(Word(skill, CS::SKILL_EFFECTS), CS::SKILL_EFFECT_BYTES)
                                       : nullptr) {
            Put(effect, EFFECT_DEF, BytesLoadLe32(entry + CS::SKILL_EFFECT_DEF));
            Put(effect, EFFECT_TARGET, BytesLoadLe32(entry + CS::SKILL_EFFECT_TARGET));
            Put(effect, EFFECT_PLACEMENT, BytesLoadLe32(entry + CS::SKILL_EFFECT_PLACEMENT));
            Put(effect, EFFECT_POINT, BytesLoadLe32(entry + CS::SKILL_EFFECT_POINT));
            Put(effect, EFFECT_POINT + 4, BytesLoadLe32(entry + CS::SKILL_EFFECT_POINT + 4));
        }
    }
    Put(effect, EFFECT_TEXT, Word(traitDef, CS::TRAIT_NAME_TEXT));
}

}  // namespace Ui
