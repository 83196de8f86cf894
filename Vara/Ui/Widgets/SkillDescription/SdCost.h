#pragma once
// The cost bar of a skill description: a row of small entries, each an
// icon and a number for one cost or timing of the skill (its endurance
// cost, its profession resource, whether it is an elite, heal or utility
// skill, and its recharge as the user's buffs change it). An entry the
// skill does not have is hidden; a skill without costs leaves the bar 0
// wide. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/SkillDescription/SdSource.h"

namespace Ui {

void SdCostProc(const FrameMsgHeader* hdr, void* in, void* out);
void SdCostEntryProc(const FrameMsgHeader* hdr, void* in, void* out);

// Entry codes (child codes of the bar, placed left to right).
enum : uint32_t {
    SD_COST_PALETTE = 0,    // icon only: an elite, heal or utility skill
    SD_COST_CAST = 1,       // cast time in seconds
    SD_COST_ENDURANCE = 2,  // endurance taken
    SD_COST_VALUE = 3,      // profession cost
    SD_COST_RESOURCE = 4,   // profession resource taken
    SD_COST_SIGNED = 5,     // a signed profession value
    SD_COST_RECHARGE = 6,   // recharge in seconds
    SD_COST_ENTRIES = 7,
};
constexpr uint32_t SD_COST_ENTRY_CHILD_ICON = 0, SD_COST_ENTRY_CHILD_TEXT = 1;
constexpr float SD_COST_GAP = 8, SD_COST_ICON_SIZE = 16, SD_COST_ENTRY_GAP = 2;

// The factor the user's buffs give the skill's recharge: 1 plus, over the
// recharge modifiers (statistic 90) limited to the skill, the sum of each
// value / 100 - 1, at least 0. In slots 12 to 16 it is then divided by
// 1 + the profession recharge sum (statistic 88) / 100; a sum of -100 or
// less, which has no such quotient, gives 0.
float SdGetRechargeFactor(uint32_t skillbarSlot, const void* skill, const CSdSource* source);

class SdCostEntry final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SdCostEntryProc;

    void SetIcon(uint32_t fileId);
    void SetIconRotation(float radians);
    void SetNumber(uint32_t n);
    void SetSignedNumber(int32_t n);
    void SetSeconds(float seconds);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

class SdCost final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SdCostProc;

    // Shows the skill's costs for the source (not null). The same skill for
    // the same source changes nothing, in any slot.
    void Set(const void* skillDef, CSdSource* source, uint32_t skillbarSlot);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    // Shows or hides an entry; a change of its shown state lays the bar out anew.
    void ShowEntry(uint32_t code, bool shown);
    SdCostEntry* Entry(uint32_t code) const;

    CSdSourceRef m_source;
    const void* m_skillDef = nullptr;
};

inline SdCost* SdCostGet(uint32_t frameId) {
    return frameId ? static_cast<SdCost*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
