#pragma once
// The self meters in the middle of the skill bar: the player's health orb
// and, curving over its top, the endurance arc, both drawn from layered
// materials of the interface's shaders (a fill between two fractions of an
// order texture: heights for the orb, angles for the arc). The orb pulses
// its empty part while health is low and names the health in a tooltip; the
// arc flashes when a segment of endurance fills and asks for a dodge when
// clicked.
//
// The HUD root makes the orb (AsSelfMetersHealthProc) as its child 12 and
// the arc (AsSelfMetersEnduranceProc) as its child 11, then hands both the
// shown character's agent with SetAgent (or HUD_PANEL_MSG_BIND). Health and
// endurance are the server's: numbers past any size are rounded without
// overflow, a character without a health record draws an empty orb.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"

namespace Ui::AgentStatus {

// Art (archive file ids) and the shaders of their materials.
enum : uint32_t {
    AS_ORB_BASE = 197809,
    AS_ORB_FILL = 197811,
    AS_ORB_TINT = 197812,
    AS_ORB_LEVEL = 197813,
    AS_ORB_MASK = 197814,
    AS_ORB_ORDER = 197815,
    AS_ARC_BACK = 198188,
    AS_ARC_FILL = 198189,
    AS_ARC_ORDER = 198263,
    AS_SHADER_PLAIN = 2,
    AS_SHADER_MASK_WIPE = 10,
    AS_SHADER_OVERLAY = 35,
};

// The children the gauges make: the orb's health and barrier numbers, its
// tooltip; the arc's tooltip.
enum : uint32_t {
    AS_ORB_CHILD_HEALTH = 0,
    AS_ORB_CHILD_BARRIER = 1,
    AS_ORB_CHILD_TOOLTIP = 2,
    AS_ARC_CHILD_TOOLTIP = 0,
};

constexpr float AS_ORB_SIZE = 102;
constexpr float AS_ARC_START = 0.0749296f, AS_ARC_SPAN = 0.35014087f;
constexpr float AS_ARC_BACK_FROM = 0.0649296f, AS_ARC_BACK_TO = 0.4350704f;
constexpr float AS_PULSE_START = 0.68f, AS_CRITICAL = 0.33f, AS_LOW_ENDURANCE = 0.5f, AS_FULL = 0.999f;

// What the gauges read of a character: the displayed (smoothed) health
// fraction, the exact one, the barrier fraction, health and its maximum,
// the smoothed endurance fraction and its segments.
struct AsSelfReadings {
    bool hasHealth = false;
    float health = 0, exact = 0, barrier = 0;
    float current = 0, maximum = 0, barrierAmount = 0;
    // Health reserved by the skill bar (positive) or about to be restored (negative).
    float reserved = 0;
    float endurance = 0;
    uint32_t segments = 0;
    float segmentFraction = 0;
    bool canDodge = false;  // the character's state bit 8
};
using AsSelfReader = bool (*)(uint32_t agentId, AsSelfReadings* out);
// Installs the reader (null: the game's, from the character context and
// the combat tracker).
void AsSelfMetersSetReader(AsSelfReader reader);
bool AsSelfMetersRead(uint32_t agentId, AsSelfReadings* out);
// The segment sound's player, handed the endurance (null: none).
void AsSelfMetersSetSegmentSound(void (*play)(float endurance));

// A health number rounded up (or to nearest) whatever its size: 0 below 0
// or for NaN, 0xFFFFFFFF past it.
uint32_t AsRoundUpWide(float value);
uint32_t AsRoundWide(float value);
// The low-health pulse's phase after dt seconds at displayed health h.
float AsPulseStep(float h, float phase, float dt);
// The colour of the orb's empty part at health h and pulse phase t.
uint32_t AsEmptyOrbColor(float h, float phase);
// One arc update's segment news: how many times the segment sound plays
// and whether the flash lights, endurance rising from last to now over
// `count` segments of `width` each.
struct AsSegmentNews {
    uint32_t sounds = 0;
    bool flash = false;
};
AsSegmentNews AsSegmentStep(float now, float last, uint32_t count, float width);
// The endurance arc's segments for a segment's share of the whole, as the
// server's endurance gives it: none for a share that is not positive, at
// most AS_MAX_SEGMENTS for a tiny one (each is a tick the arc draws and a
// boundary its frame checks).
constexpr uint32_t AS_MAX_SEGMENTS = 64;
uint32_t AsSegmentCount(float fraction);

void AsSelfMetersHealthProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsSelfMetersEnduranceProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsSelfMetersHealthTipProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsSelfMetersHealth final : public CtlInstanceBase, private ICombatTrackerNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsSelfMetersHealthProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    virtual void SetAgent(uint32_t agentId);
    uint32_t GetAgent() const { return m_agent; }
    float GetPulsePhase() const { return m_phase; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnWarningStateChanged(CAgent* agent, int state) override;
    void OnShutdown() override;
    void Draw(const Rect2f& rect);
    void Update(float dt);

    uint32_t m_agent = 0;
    bool m_trackerRegistered = false;
    float m_phase = 0;
};

class CAsSelfMetersEndurance final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsSelfMetersEnduranceProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    virtual void SetAgent(uint32_t agentId);
    uint32_t GetAgent() const { return m_agent; }
    float GetFlash() const { return m_flash; }
    uint32_t GetSegmentSounds() const { return m_sounds; }
    bool IsPressed() const { return m_pressed; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);
    void Update(float dt);
public:
    // Inside the arc's sector of a frame of that size.
    static bool Hits(Coord2f local, Coord2f size);

private:

    uint32_t m_agent = 0;
    float m_phase = 0, m_flash = 0, m_last = 1.0f;
    uint32_t m_sounds = 0;
    bool m_pressed = false;
};

// The orb tooltip's text: the health and its maximum, followed while it
// is open.
class CAsSelfMetersHealthTip final : public CtlInstanceBase, private CharClient::IHealthNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsSelfMetersHealthTipProc;

    virtual void SetAgent(uint32_t agentId);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;

private:
    void OnHealthChange(CharClient::CCharacter*, float, float, uint32_t, uint32_t, uint32_t, uint32_t) override {
        Fill();
    }
    void OnHealthChanged(CharClient::CCharacter*, float) override { Fill(); }
    void OnMaxHealthChanged(CharClient::CCharacter*, float) override { Fill(); }
    void OnHealthDestroyed(CharClient::CCharacter*) override;
    void Unregister();
    void Fill();

    CharClient::CHealth* m_health = nullptr;
    uint32_t m_agent = 0;
};

}  // namespace Ui::AgentStatus
