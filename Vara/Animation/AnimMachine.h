#pragma once
// Animation machines: the passive runtime view of one state machine of the
// animation pack. A machine finds a state by name (optionally one of its
// variants), a state answers its actions and its transitions to other states,
// and an action block lists the actions that the character's state machine
// executes. Every object points into the pack's chunk, which stays loaded
// while the machines live; lookups never allocate.
//
// Variant tokens: a Token64's bits split into three groups (bits 0-4, the
// first letter; 5-34, letters two to seven; 35-59, letters eight to twelve).
// A variant matches a requested value V when (token & mask) == (V & mask),
// where mask is the union of the groups in which the token has a bit set.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Animation/AnimPack.h"

constexpr uint64_t ANIM_VARIANT_GROUP_0 = 0x000000000000001Full;
constexpr uint64_t ANIM_VARIANT_GROUP_1 = 0x00000007FFFFFFE0ull;
constexpr uint64_t ANIM_VARIANT_GROUP_2 = 0x0FFFFFF800000000ull;

constexpr uint64_t AnimMachineVariantMask(uint64_t token) {
    uint64_t mask = 0;
    for (uint64_t group : {ANIM_VARIANT_GROUP_0, ANIM_VARIANT_GROUP_1, ANIM_VARIANT_GROUP_2})
        if (token & group)
            mask |= group;
    return mask;
}
constexpr bool AnimVariantMatches(uint64_t token, uint64_t mask, uint64_t value) {
    return (token & mask) == (value & mask);
}

// Names inside the pack may sit at any byte: they are hashed and compared
// unit by unit (PackTextUnit), letter case of ASCII letters ignored. A null
// and an empty name both hash to 0.
uint32_t AnimNameHash(const char16_t* name);
bool AnimNameEqual(const char16_t* a, const char16_t* b);
struct AnimNameKey {
    static uint32_t Hash(const char16_t* key) { return AnimNameHash(key) | 1; }
    static bool Equal(const char16_t* a, const char16_t* b) { return AnimNameEqual(a, b); }
};

class CAnimMachineAction {
public:
    explicit CAnimMachineAction(const PackAnimMachineActionV0* pack = nullptr) : m_pack(pack) {}

    AnimActionKind GetType() const { return static_cast<AnimActionKind>(m_pack->actionKind); }
    const CAnimMachineAction* AsPlayAnimation() const { return Is(ANIM_ACTION_PLAY_ANIMATION); }
    const CAnimMachineAction* AsSetAnimationOptions() const { return Is(ANIM_ACTION_SET_ANIMATION_OPTIONS); }
    const CAnimMachineAction* AsSetRotation() const { return Is(ANIM_ACTION_SET_ROTATION); }

    // Play animation.
    Token64 GetSequence() const { return Play()->sequence; }
    // Play animation and set animation options.
    float GetBlendInTime() const;
    float GetBlendOutTime() const;
    uint32_t GetFlags() const;
    // Set rotation: x, y, z, w.
    void GetRotation(float out[4]) const;

private:
    const CAnimMachineAction* Is(AnimActionKind kind) const { return GetType() == kind ? this : nullptr; }
    const PackAnimMachineActionPlayAnimationV0* Play() const {
        return static_cast<const PackAnimMachineActionPlayAnimationV0*>(m_pack->actionData);
    }
    const PackAnimMachineActionSetAnimationOptionsV0* Options() const {
        return static_cast<const PackAnimMachineActionSetAnimationOptionsV0*>(m_pack->actionData);
    }

    const PackAnimMachineActionV0* m_pack;
};

class CAnimMachineActionBlock {
public:
    // The pack's action count (0 for a block without pack data).
    unsigned GetActionCount() const { return m_pack ? m_pack->actionCount : 0; }
    // Null when index is not below the number of actions built.
    const CAnimMachineAction* GetAction(unsigned index) const {
        return index < m_actions.Count() ? &m_actions[index] : nullptr;
    }
    bool HasPackData() const { return m_pack != nullptr; }

    // False (with a log line) when an action has no data or an unknown kind.
    bool Build(const PackAnimMachineActionBlockV0* pack);

private:
    const PackAnimMachineActionBlockV0* m_pack = nullptr;
    TArray<CAnimMachineAction> m_actions;
};

// What FindTransition answers: a transition, or one of its variants.
class CAnimMachineTransitionView {
public:
    // Null when the pack struct has no action block.
    const CAnimMachineActionBlock* GetActions() const { return m_block.HasPackData() ? &m_block : nullptr; }

protected:
    CAnimMachineActionBlock m_block;
};

class CAnimMachineTransitionVariant : public CAnimMachineTransitionView {
public:
    bool Build(const PackAnimMachineTransitionVariantV0* pack);
    uint64_t Token() const { return m_pack->token.Bits(); }
    uint64_t Mask() const { return m_mask; }

private:
    const PackAnimMachineTransitionVariantV0* m_pack = nullptr;
    uint64_t m_mask = 0;
};

class CAnimMachineTransition : public CAnimMachineTransitionView {
public:
    bool Build(const PackAnimMachineTransitionV0* pack);
    const PackAnimMachineTransitionV0* Pack() const { return m_pack; }
    // This transition, or its first variant (pack order) that matches a non-zero value.
    const CAnimMachineTransitionView* Select(uint64_t variant) const;

private:
    const PackAnimMachineTransitionV0* m_pack = nullptr;
    TArray<CAnimMachineTransitionVariant> m_variants;
};

class CAnimMachineActionVariant {
public:
    bool Build(const PackAnimMachineActionVariantV0* pack);
    const CAnimMachineActionBlock* GetActions() const { return m_block.HasPackData() ? &m_block : nullptr; }
    uint64_t Token() const { return m_pack->token.Bits(); }
    uint64_t Mask() const { return m_mask; }

private:
    const PackAnimMachineActionVariantV0* m_pack = nullptr;
    CAnimMachineActionBlock m_block;
    uint64_t m_mask = 0;
};

// The key of a transition: its target state and its name (null or empty for
// the unnamed transition).
struct AnimTransitionKey {
    const char16_t* target;
    const char16_t* name;
};
struct AnimTransitionKeyTraits {
    static uint32_t Hash(const AnimTransitionKey& key) {
        return (AnimNameHash(key.target) ^ AnimNameHash(key.name)) | 1;
    }
    static bool Equal(const AnimTransitionKey& a, const AnimTransitionKey& b) {
        return AnimNameEqual(a.target, b.target) && AnimNameEqual(a.name, b.name);
    }
};

class CAnimMachineState;

// What FindState answers: a state, or one of its variants. A variant keeps
// its own actions, action variants and transitions.
class CAnimMachineStateView {
public:
    CAnimMachineStateView() = default;
    CAnimMachineStateView(const CAnimMachineStateView&) = delete;
    CAnimMachineStateView& operator=(const CAnimMachineStateView&) = delete;
    CAnimMachineStateView(CAnimMachineStateView&&) = default;
    ~CAnimMachineStateView();

    // The state's name (a variant answers its state's).
    const char16_t* GetName() const { return m_name; }
    // The first action variant that matches a non-zero value, else the view's own block.
    const CAnimMachineActionBlock* GetActions(uint64_t variant) const;
    const CAnimMachineTransitionView* FindTransition(const char16_t* target, const char16_t* name,
                                                     uint64_t variant) const;

protected:
    bool BuildParts(const char16_t* name, const PackAnimMachineActionBlockV0* block,
                    const PackAnimMachineActionVariantBlockV0* variants, uint32_t transitionCount,
                    const PackAnimMachineTransitionV0* transitions);

    const char16_t* m_name = nullptr;
    CAnimMachineActionBlock m_block;
    TArray<CAnimMachineActionVariant> m_actionVariants;
    TArray<CAnimMachineTransition*> m_transitionStore;
    TDictionary<AnimTransitionKey, CAnimMachineTransition*, AnimTransitionKeyTraits> m_transitions{8};
};

class CAnimMachineStateVariant : public CAnimMachineStateView {
public:
    bool Build(const CAnimMachineState* owner, const PackAnimMachineStateVariantV0* pack);
    const CAnimMachineState* Owner() const { return m_owner; }
    uint64_t Token() const { return m_pack->token.Bits(); }
    uint64_t Mask() const { return m_mask; }

private:
    const CAnimMachineState* m_owner = nullptr;
    const PackAnimMachineStateVariantV0* m_pack = nullptr;
    uint64_t m_mask = 0;
};

class CAnimMachineState : public CAnimMachineStateView {
public:
    bool Build(const PackAnimMachineStateV0* pack);
    const PackAnimMachineStateV0* Pack() const { return m_pack; }
    // This state, or its first variant (pack order) that matches a non-zero value.
    const CAnimMachineStateView* Select(uint64_t variant) const;

private:
    const PackAnimMachineStateV0* m_pack = nullptr;
    TArray<CAnimMachineStateVariant> m_variants;
};

class CAnimMachine {
public:
    CAnimMachine() = default;
    CAnimMachine(const CAnimMachine&) = delete;
    CAnimMachine& operator=(const CAnimMachine&) = delete;
    ~CAnimMachine();

    // False (logged) when a state holds an action without data or of an
    // unknown kind: the whole machine is then refused.
    bool Build(const PackAnimMachineV0* pack);

    // A state, or its matching variant for a non-zero variant value; null
    // when the machine has no state of that name.
    const CAnimMachineStateView* FindState(const char16_t* name, uint64_t variant) const;
    const CAnimMachineStateView* FindState(const char16_t* name, uint32_t variantLow, uint32_t variantHigh) const {
        return FindState(name, uint64_t{variantHigh} << 32 | variantLow);
    }
    unsigned StateCount() const { return m_states.Count(); }

private:
    const PackAnimMachineV0* m_pack = nullptr;
    TArray<CAnimMachineState*> m_stateStore;
    TDictionary<const char16_t*, CAnimMachineState*, AnimNameKey> m_states{16};
};
