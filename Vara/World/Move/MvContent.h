#pragma once
// The movement proxy's content: movement settings (type 247) and movement
// modifiers (type 246) of the calling thread's content context, found by
// data id. Each record is read once into the form the proxy keeps pointers
// to, and stays until the reader goes: the proxy's records hold on to it.
// Lists that do not lie whole in the content are read as empty.
//
// Client context thread only; no locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Move/MvProxy.h"

namespace Movement {

class CMovementContentRecords final : public IMovementContent {
public:
    CMovementContentRecords() = default;
    ~CMovementContentRecords();
    CMovementContentRecords(const CMovementContentRecords&) = delete;
    CMovementContentRecords& operator=(const CMovementContentRecords&) = delete;

    const MovementSettingsDef* FindMovementSettings(uint32_t id) override;
    const MovementModifierDef* FindMovementModifier(uint32_t id) override;

private:
    struct SModifier {
        MovementModifierDef def;
        TArray<ModifierCurveDef> blend;
        TArray<ModifierCurveDef> multiply;
        TArray<ModifierConstantDef> constants;
    };
    TArray<MovementSettingsDef*> m_settings;
    TArray<SModifier*> m_modifiers;
};

}  // namespace Movement
