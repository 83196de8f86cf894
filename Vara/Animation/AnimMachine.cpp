/*
 * Builds a searchable tree over packed animation machine data: a machine holds states, a state
 * holds action blocks and transitions, and states, transitions and action blocks can have
 * variants. The objects keep pointers into the pack instead of copying it, so the pack must stay
 * loaded and unmoved as long as they live. Build runs from the top down and stops at the first bad
 * record, after which the tree is incomplete and only fit to be destroyed. Lookups first find an
 * object by name and then select the variant, falling back to the base object when none matches.
 */
#include "Vara/Animation/AnimMachine.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// Lower-case ASCII letters to upper case, without a branch.
char16_t FoldUnit(char16_t unit) {
    // For 'a' the difference is 0 and 32 is taken off, giving 'A'. For 'A' the difference is
    // negative and wraps to a huge unsigned value, so the unit stays as it is. Letters outside
    // ASCII are not folded.
    return static_cast<char16_t>(unit - (static_cast<unsigned>(unit - u'a') < 26u ? 32u : 0u));
}

}  // namespace

// Folds case just as AnimNameEqual does; the two must agree, or equal names would get different
// hashes. Null and the empty string both give 0, matching their equality there.
uint32_t AnimNameHash(const char16_t* name) {
    if (!name)
        return 0;
    uint32_t hash = 0;
    for (size_t i = 0;; ++i) {
        const char16_t unit = PackTextUnit(name, i);
        if (!unit)
            break;
        hash = (hash ^ FoldUnit(unit)) * 16777619u;
    }
    return hash;
}

bool AnimNameEqual(const char16_t* a, const char16_t* b) {
    // With a null on either side the names are equal only if the other is null or empty.
    if (!a || !b)
        return (a ? PackTextUnit(a, 0) : 0) == (b ? PackTextUnit(b, 0) : 0);
    for (size_t i = 0;; ++i) {
        const char16_t ua = PackTextUnit(a, i);
        const char16_t ub = PackTextUnit(b, i);
        // The plain comparison comes first, so folding is done only for units that differ.
        if (ua != ub && FoldUnit(ua) != FoldUnit(ub))
            return false;
        // No other unit folds to zero, so when ua is the terminator here ub is too, and neither
        // string is read past its end.
        if (!ua)
            return true;
    }
}

// ---- Actions ---------------------------------------------------------------------------

float CAnimMachineAction::GetBlendInTime() const {
    // Play-animation actions have a record layout of their own; every other kind is read through
    // Options(). The kind must therefore be tested before the data is touched, here and in the two
    // getters below.
    return GetType() == ANIM_ACTION_PLAY_ANIMATION ? Play()->blendInTime : Options()->blendInTime;
}
float CAnimMachineAction::GetBlendOutTime() const {
    return GetType() == ANIM_ACTION_PLAY_ANIMATION ? Play()->blendOutTime : Options()->blendOutTime;
}
uint32_t CAnimMachineAction::GetFlags() const {
    return GetType() == ANIM_ACTION_PLAY_ANIMATION ? Play()->flags : Options()->flags;
}
// The data is read as a rotation record without a look at the kind, so the caller must already
// know that this is such an action.
void CAnimMachineAction::GetRotation(float out[4]) const {
    std::memcpy(out, static_cast<const PackAnimMachineActionSetRotationV0*>(m_pack->actionData)->rotation,
                4 * sizeof(float));
}

// A null pack is valid and gives an empty block. The old actions are cleared first, so none
// survive from an earlier build.
bool CAnimMachineActionBlock::Build(const PackAnimMachineActionBlockV0* pack) {
    m_pack = pack;
    m_actions.Clear();
    if (!pack)
        return true;
    m_actions.SetCount(pack->actionCount);
    for (unsigned i = 0; i < pack->actionCount; ++i) {
        const PackAnimMachineActionV0& action = pack->actions[i];
        // The getters read the action data without a null test and choose its layout by kind, so
        // both are checked here, once, before the action is stored.
        DATA_CHECK(action.actionData, false, "animation pack: action %u has no data", i);
        DATA_CHECK(action.actionKind < ANIM_ACTION_KINDS, false, "animation pack: action %u of unknown kind %u", i,
                   action.actionKind);
        m_actions[i] = CAnimMachineAction(&action);
    }
    return true;
}

// ---- Transitions and variants ----------------------------------------------------------

bool CAnimMachineTransitionVariant::Build(const PackAnimMachineTransitionVariantV0* pack) {
    m_pack = pack;
    // The mask depends only on the token, so it is worked out once here and not on every Select.
    m_mask = AnimMachineVariantMask(pack->token.Bits());
    return m_block.Build(pack->actionBlock);
}

bool CAnimMachineTransition::Build(const PackAnimMachineTransitionV0* pack) {
    m_pack = pack;
    if (!m_block.Build(pack->actionBlock))
        return false;
    // The array gets its full size before the variants are built in place, so they do not move
    // while it is being filled.
    m_variants.SetCount(pack->variantCount);
    for (unsigned i = 0; i < pack->variantCount; ++i)
        if (!m_variants[i].Build(&pack->variants[i]))
            return false;
    return true;
}

// Variant 0 asks for the base transition. Otherwise the first match in pack order wins, so the
// order in the pack matters when several match. The result is never null.
const CAnimMachineTransitionView* CAnimMachineTransition::Select(uint64_t variant) const {
    if (variant)
        for (const CAnimMachineTransitionVariant& v : m_variants)
            if (AnimVariantMatches(v.Token(), v.Mask(), variant))
                return &v;
    return this;
}

bool CAnimMachineActionVariant::Build(const PackAnimMachineActionVariantV0* pack) {
    m_pack = pack;
    m_mask = AnimMachineVariantMask(pack->token.Bits());
    return m_block.Build(pack->actionBlock);
}

// ---- States ----------------------------------------------------------------------------

CAnimMachineStateView::~CAnimMachineStateView() {
    for (CAnimMachineTransition* transition : m_transitionStore)
        MemDelete(transition);
}

// Shared by states and their variants. The name is passed in because a variant uses that of its
// owner. A null variants block just means there are no action variants.
bool CAnimMachineStateView::BuildParts(const char16_t* name, const PackAnimMachineActionBlockV0* block,
                                       const PackAnimMachineActionVariantBlockV0* variants,
                                       uint32_t transitionCount, const PackAnimMachineTransitionV0* transitions) {
    m_name = name;
    if (!m_block.Build(block))
        return false;
    if (variants) {
        m_actionVariants.SetCount(variants->actionVariantCount);
        for (unsigned i = 0; i < variants->actionVariantCount; ++i)
            if (!m_actionVariants[i].Build(&variants->actionVariants[i]))
                return false;
    }
    m_transitionStore.SetAlloc(transitionCount);
    for (unsigned i = 0; i < transitionCount; ++i) {
        auto* transition = MemNew<CAnimMachineTransition>(MemCategoryGetVaraAnimation());
        // Stored before it is built, so that the destructor also frees a transition whose Build
        // fails.
        m_transitionStore.Add(transition);
        if (!transition->Build(&transitions[i]))
            return false;
        // A later transition with the same target and name replaces the earlier.
        m_transitions.Add(AnimTransitionKey{transitions[i].targetStateName, transitions[i].name}, transition);
    }
    return true;
}

// A matching variant replaces the base block as a whole; the actions of the two are not merged.
const CAnimMachineActionBlock* CAnimMachineStateView::GetActions(uint64_t variant) const {
    if (variant)
        for (const CAnimMachineActionVariant& v : m_actionVariants)
            if (AnimVariantMatches(v.Token(), v.Mask(), variant))
                return v.GetActions();
    return &m_block;
}

// Target and name must both match, and null means there is no such transition. The variant only
// chooses among the forms of the one found, so it does not turn a hit into null.
const CAnimMachineTransitionView* CAnimMachineStateView::FindTransition(const char16_t* target, const char16_t* name,
                                                                        uint64_t variant) const {
    CAnimMachineTransition* const* found = m_transitions.Get(AnimTransitionKey{target, name});
    return found ? (*found)->Select(variant) : nullptr;
}

// The owner must have its name before this runs, since the name is taken from it. The owner
// pointer is kept, so the state has to stay at its address.
bool CAnimMachineStateVariant::Build(const CAnimMachineState* owner, const PackAnimMachineStateVariantV0* pack) {
    m_owner = owner;
    m_pack = pack;
    m_mask = AnimMachineVariantMask(pack->token.Bits());
    return BuildParts(owner->GetName(), pack->actionBlock, pack->actionVariantBlock, pack->transitionCount,
                      pack->transitions);
}

bool CAnimMachineState::Build(const PackAnimMachineStateV0* pack) {
    m_pack = pack;
    if (!BuildParts(pack->name, pack->actionBlock, pack->actionVariantBlock, pack->transitionCount, pack->transitions))
        return false;
    // The variants come after BuildParts, which sets the name they take over from this state.
    m_variants.SetCount(pack->variantCount);
    for (unsigned i = 0; i < pack->variantCount; ++i)
        if (!m_variants[i].Build(this, &pack->variants[i]))
            return false;
    return true;
}

// A matching variant stands in for the whole state with its own actions and transitions. A
// transition found only in the base state is then not found through the variant.
const CAnimMachineStateView* CAnimMachineState::Select(uint64_t variant) const {
    if (variant)
        for (const CAnimMachineStateVariant& v : m_variants)
            if (AnimVariantMatches(v.Token(), v.Mask(), variant))
                return &v;
    return this;
}

// ---- Machines --------------------------------------------------------------------------

CAnimMachine::~CAnimMachine() {
    for (CAnimMachineState* state : m_stateStore)
        MemDelete(state);
}

// Meant to run once per machine, because states are added to the store without emptying it first.
bool CAnimMachine::Build(const PackAnimMachineV0* pack) {
    m_pack = pack;
    m_stateStore.SetAlloc(pack->stateCount);
    for (unsigned i = 0; i < pack->stateCount; ++i) {
        auto* state = MemNew<CAnimMachineState>(MemCategoryGetVaraAnimation());
        m_stateStore.Add(state);
        if (!state->Build(&pack->states[i]))
            return false;
        // The first state of a name is the one found.
        bool existed = false;
        // A later state of the same name is still built and checked, but cannot be found by name.
        // This is the reverse of transitions, where the later one wins.
        const unsigned slot = m_states.FindOrAdd(pack->states[i].name, &existed);
        if (!existed)
            m_states.At(slot).value = state;
    }
    return true;
}

// Null means the name is unknown. A known name with an unmatched variant gives the base state.
const CAnimMachineStateView* CAnimMachine::FindState(const char16_t* name, uint64_t variant) const {
    CAnimMachineState* const* found = m_states.Get(name);
    return found ? (*found)->Select(variant) : nullptr;
}
