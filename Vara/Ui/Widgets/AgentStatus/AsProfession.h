#pragma once
// The profession bar above the skill bar: a host frame that picks the
// display of the controlled character's profession, makes it its only child
// (code 0) and hands it the character. It fades the display with a 0.2 s
// spring while the character's profession slots (12 to 16) are all empty
// (the Ranger, Thief and Reckoner keep theirs shown), and makes the display
// again when the profession changes or a transformation that hides the bar
// begins or ends. Always 256 x 64.
//
// The HUD root makes it as its child 5 (HudPanels: HUD_PANEL_MSG_BIND with
// the agent id); other owners send AS_PROFESSION_MSG_SET_AGENT with the
// agent. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliTransform.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    // in: const CAgent* (null: none).
    AS_PROFESSION_MSG_SET_AGENT = 77,
};
constexpr float AS_PROFESSION_WIDTH = 256, AS_PROFESSION_HEIGHT = 64;
constexpr float AS_PROFESSION_SMOOTH_TIME = 0.2f;
// One step of a profession frame's fade over the smoothing time: false when
// it rested at its target; else true with the opacity to apply (the value
// before the step, or the target once within 0.01 of it).
bool AsProfessionFadeStep(float dt, float target, float* opacity, float* velocity, float* applied);
constexpr uint32_t AS_PROFESSION_DISPLAY_STYLE = 0x30;
// The style bit of the hero panel's bar: its slot frames show no key labels.
constexpr uint32_t AS_PROFESSION_STYLE_PANEL = 0x200;
// The transformation flag that hides the profession bar.
constexpr uint32_t AS_PROFESSION_TRANSFORMATION_HIDES = 0x10;

enum AsProfessionId : uint32_t {
    AS_PROFESSION_NONE = 0,
    AS_PROFESSION_GUARDIAN = 1,
    AS_PROFESSION_WARRIOR = 2,
    AS_PROFESSION_ENGINEER = 3,
    AS_PROFESSION_RANGER = 4,
    AS_PROFESSION_THIEF = 5,
    AS_PROFESSION_STORMCALLER = 6,
    AS_PROFESSION_ILLUSIONIST = 7,
    AS_PROFESSION_NECROMANCER = 8,
    AS_PROFESSION_RECKONER = 9,
    AS_PROFESSION_NO_DISPLAY = 10,
    AS_PROFESSIONS = 11,
};

// Slots 12 to 16.
inline bool AsProfessionIsProfessionSlot(uint32_t slot) { return slot >= 12 && slot <= 16; }
// The Ranger, the Thief and the Reckoner: their display never fades.
bool AsProfessionIsAlwaysShown(uint32_t profession);
// The display of a profession (null for 10 and for the ones not allowed).
FrameProc AsProfessionDisplayProcOf(uint32_t profession);
// The display for a player character: null while a transformation that
// hides the bar is in force, or for a character that is not a player.
FrameProc AsProfessionGetDisplayProc(const CharClient::CCharacter* character);
// Whether the player's transformation in force hides the bar.
bool AsProfessionTransformationHides(const CharClient::CCharacter* character);

void AsProfessionProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsProfession final : public CtlInstanceBase,
                            private CharClient::ITransformationSlotsNotify,
                            private CharClient::ICoreStatsNotify,
                            private CharClient::ISkillbarNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // The agent's character (0 or a non-character agent: none).
    void SetAgent(uint32_t agentId);
    uint32_t GetAgent() const { return m_agent; }
    CharClient::CCharacter* GetCharacter() const { return m_character; }
    uint32_t GetDisplay() const { return FrameGetChild(m_frameId, 0); }
    // The procedure the display was made with (null: none).
    FrameProc GetDisplayProc() const { return GetDisplay() ? m_displayProc : nullptr; }
    float GetOpacity() const { return m_opacity; }
    float GetTargetOpacity() const { return m_target; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    // ITransformationSlotsNotify
    void OnTransformationChanged(CharClient::CTransformationMgr*, uint32_t now, uint32_t before) override;
    void OnTransformationMgrDestroyed(CharClient::CTransformationMgr*) override { Detach(); }
    // ICoreStatsNotify
    void OnProfessionChanged(CharClient::CCharacter*, uint32_t previous) override;
    void OnCoreStatsUnreport(CharClient::CCharacter*) override { Detach(); }
    // ISkillbarNotify
    void OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void* oldSkill) override;
    void OnSkillbarDestroyed(CharClient::CCharacter*) override { Detach(); }

    void Register();
    void Unregister();
    void Detach();
    void RecreateDisplay(bool animate);
    void UpdateVisibility(bool animate);
    void Step(float dt);

    uint32_t m_agent = 0;
    CharClient::CCharacter* m_character = nullptr;
    // What the listeners are registered with (each may come after the
    // character: the server sends the core stats and the skill bar later).
    CharClient::CTransformationMgr* m_transformations = nullptr;
    CharClient::CCoreStats* m_coreStats = nullptr;
    CharClient::CSkillbar* m_skillbar = nullptr;
    FrameProc m_displayProc = nullptr;
    bool m_hidden = false;
    float m_opacity = 0, m_target = 0, m_velocity = 0;
};

}  // namespace Ui::AgentStatus
