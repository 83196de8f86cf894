#pragma once
// A row of skill bar slots at the bottom of the game screen, in groups with
// gaps and a coloured plate under each group. The HUD makes two: the
// weapon half (style SKILLBAR_ROOT_STYLE_WEAPONS: the five weapon slots,
// regrouped when the weapons change between one- and two-handed, and the
// special slot that pops up above the fifth) and the other half (style
// SKILLBAR_ROOT_STYLE_UTILITIES: heal, utilities, elite). Neither style, or
// both, holds every position.
//
// Made with FrameCreate(SkillbarRootProc); the creator hands the character
// with SKILLBAR_ROOT_MSG_SET_CHARACTER. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"

namespace Ui {

enum : uint32_t {
    SKILLBAR_ROOT_STYLE_WEAPONS = 0x200,
    SKILLBAR_ROOT_STYLE_UTILITIES = 0x400,
    SKILLBAR_ROOT_MSG_SET_CHARACTER = 77,  // in: CharClient::CCharacter* or null
    SKILLBAR_ROOT_CHILD_SMITE = 0,
    SKILLBAR_ROOT_CHILD_SPECIAL = 1,
    SKILLBAR_ROOT_FIRST_SLOT_CHILD = 2,  // + bar position
    SKILLBAR_ROOT_POSITIONS = 11,
};

namespace SbRootMetrics {
constexpr float SLOT_WIDTH = 52;
constexpr float GROUP_GAP = 11;
constexpr float HEIGHT = 74;
constexpr float PLATE_BOTTOM = 22;
constexpr float SPECIAL_RISE = 143;
constexpr float SPECIAL_REST_SCALE = 0.875f;
}  // namespace SbRootMetrics

// A group of bar positions [first, end) with its plate colour.
struct SbGroup {
    uint32_t first, end;
    uint32_t color;
};
// The group position p belongs to (positions 0 to 9), or null.
const SbGroup* SbRootGroup(uint32_t position, bool twoHanded);
// The row's width over [first, end): 52 a position and a gap before each
// group but the first.
float SbRootWidth(uint32_t first, uint32_t end, bool twoHanded);
// The plate of a group size (1, 2, 3 or 5): texture, art size and the inner
// rectangle laid over the group's slots; false for another size.
struct SbPlate {
    uint32_t fileId;
    Coord2f artSize;
    Rect2f inner;
};
bool SbRootPlate(uint32_t size, SbPlate* out);

void SkillbarRootProc(const FrameMsgHeader* hdr, void* in, void* out);

class CSkillbarRoot final : public CtlInstanceBase,
                            private CharClient::IInventoryNotify,
                            private CharClient::ISkillbarNotify {
public:
    static constexpr FrameProc FRAME_PROC = SkillbarRootProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetFirst() const { return m_first; }
    uint32_t GetEnd() const { return m_end; }
    CharClient::CCharacter* GetCharacter() const { return m_character; }
    bool IsTwoHanded() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void SetCharacter(CharClient::CCharacter* character);
    void Unregister();
    void Regroup();
    float LeftShift() const;
    void Draw();
    void ShowSpecial(bool show);

    void OnItemEquipped(CharClient::CCharacter*, uint32_t) override { Regroup(); }
    void OnItemUnequipped(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t) override { Regroup(); }
    void OnActiveWeaponSetChanged(CharClient::CCharacter*, uint32_t, uint32_t) override { Regroup(); }
    void OnSelectedWeaponSetChanged(CharClient::CCharacter*, uint32_t, uint32_t) override { Regroup(); }
    void OnInventoryDestroyed(CharClient::CCharacter*) override;
    void OnSlot18SkillSet(CharClient::CCharacter* character, const void* skill) override;
    void OnSlot18SkillCleared(CharClient::CCharacter* character, const void* oldSkill) override;
    void OnSkillbarDestroyed(CharClient::CCharacter*) override;

    uint32_t m_first = 0, m_end = 10;
    CharClient::CCharacter* m_character = nullptr;
    bool m_inventoryRegd = false, m_skillbarRegd = false;
    float m_specialScale = SbRootMetrics::SPECIAL_REST_SCALE;
    bool m_settled = true;
};

inline CSkillbarRoot* SkillbarRootGet(uint32_t frameId) {
    return frameId ? static_cast<CSkillbarRoot*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
