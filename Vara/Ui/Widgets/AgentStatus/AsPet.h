#pragma once
// The Ranger's profession display and its pet bar. The display hosts the
// pet bar (child 0), which shows the active pet's frame (its icon, health
// fill and number, a tooltip, and the pet menu on a right-button release)
// while the ranger's kennel has a pet out, and is 40 high then, 0 without;
// a slide spring follows whether a pet is out, for the pet commands that
// stand next to the bar. The whole display fades out while the controlled
// character is below the level at which pets come (restriction 25).
//
// The profession bar makes the display (AsProfession.h) with the agent id
// as create parameter. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    // in: const uint32_t* agent id of the ranger (0: none).
    AS_PET_MSG_SET_AGENT = 77,
};
constexpr uint32_t AS_PET_NOTIFY_FRAME = 4;
constexpr uint32_t AS_PET_RESTRICTION = 25;
constexpr float AS_PET_BAR_WIDTH = 160, AS_PET_BAR_HEIGHT = 40;
constexpr uint32_t AS_PET_ART_FRAME = 198127, AS_PET_ART_FILL = 198128;
constexpr uint32_t AS_PET_TEXT_TIP = 49804;
constexpr uint32_t AS_PET_CHILD_TEXT = 1, AS_PET_CHILD_MENU = 0, AS_PET_CHILD_TOOLTIP = 100;

void AsProfessionRangerProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsPetProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsPetPortraitProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsProfessionRanger final : public CtlInstanceBase, private CharClient::ICoreStatsNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionRangerProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr float SMOOTH_TIME = 0.2f;
    float GetSlide() const { return m_slide; }
    float GetSlideTarget() const { return m_slideTarget; }
    // Where the pet commands stand: from (-2, -20) without a pet to (-2, -3)
    // with one, reached at once past 0.8.
    static Coord2f CommandsAt(float slide);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnLevelChanged(CharClient::CCharacter*, uint32_t) override;
    void OnCoreStatsUnreport(CharClient::CCharacter*) override;
    void Step(float dt);

    uint32_t m_agent = 0;
    CharClient::CCoreStats* m_coreStats = nullptr;
    float m_slide = 0, m_slideTarget = 0, m_slideVelocity = 0;
    float m_opacity = 1, m_opacityTarget = 1, m_opacityVelocity = 0;
};

// Whether the controlled character is below the pet level.
bool AsPetLevelRestricted();

class CAsPet final : public CtlInstanceBase, private CharClient::IKennelNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsPetProc;
    CharClient::CCharacter* GetCharacter() const;
    float GetHeightFactor() const { return m_height; }
    uint32_t GetPetFrame() const { return FrameGetChild(m_frameId, 0); }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    void OnPetActivated(CharClient::CKennel*, uint32_t) override { Rebuild(); }
    void OnPetDeactivated(CharClient::CKennel*, uint32_t) override { Rebuild(); }
    void OnKennelDestroyed(CharClient::CKennel*) override;
    void SetAgent(uint32_t agentId);
    void Rebuild();

    uint32_t m_agent = 0;
    CharClient::CKennel* m_kennel = nullptr;
    float m_height = 0;
};

// The Ranger's gauge behind skill-bar slot 16: the fill of the Ranger's
// profession meter, drifting while it fills, its top lit once full. The HUD
// root makes it for a Ranger only (its child 13, HudPanels) and hands it the
// character; it shows only while slot 16 holds a skill.
void AsProfessionRangerGaugeProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsProfessionRangerGauge final : public CtlInstanceBase, private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsProfessionRangerGaugeProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr uint32_t SLOT = 16, CHILD_SLOT = 0;
    static constexpr float SMOOTH_TIME = 0.1f, EPSILON = 0.001f, SIZE = 128, GAP = 32, SLOT_SIZE = 30;
    static constexpr uint32_t ART_BASE = 637097, ART_FILL = 637098, ART_TOP = 637101, ART_TOP_FULL = 637102;
    // Unregisters from the old character and makes the slot frame again.
    void SetCharacter(CharClient::CCharacter* character);
    CharClient::CCharacter* GetCharacter() const { return m_character; }
    float GetValue() const { return m_value; }
    float GetScroll(unsigned i) const { return i < 2 ? m_scroll[i] : 0; }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    void Step(float dt);
    void Draw(const Rect2f& rect);

    CharClient::CCharacter* m_character = nullptr;
    float m_value = 0, m_velocity = 0;
    float m_scroll[2] = {};
};

class CAsPetPortrait final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsPetPortraitProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    CharClient::CCharacter* GetPet() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Step();
    void Draw(const Rect2f& rect);
    void SetNumber(float health);

    uint32_t m_pet = 0;
    float m_health = -1;
};

}  // namespace Ui::AgentStatus
