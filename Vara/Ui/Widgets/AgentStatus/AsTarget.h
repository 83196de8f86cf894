#pragma once
// The target frames: near the top of the screen the player's current target
// with its portrait in a rank ring, health, break bar, buffs, name, level,
// title or species and profession icon for a character; a small plate with
// health, name, buffs and break bar for a gadget; a wide plate with
// portrait, health, name, level, buffs and break bar for a boss gadget or
// its attack target. The host follows the agent selection and, whenever the
// target changes, makes the frame of the right kind as its child 0. The
// gameplay scene hosts it as its child 43. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/World/AgentSelection/AsContext.h"

namespace Ui::AgentStatus {

// The anchor point the host keeps at its frame while it shows a target.
constexpr uint32_t AS_TARGET_ANCHOR = 78;
constexpr uint32_t AS_GADGET_KIND_PROP_BOSS = 12;

// The target frames' ring art by the character's rank flags.
uint32_t AsTargetRingArt(uint32_t rankFlags);

// Which frame an agent gets.
enum class AsTargetKind : uint8_t { NONE, CHARACTER, GADGET, BOSS };
struct AsAgentFacts;
// The agent the host shows for a target (an attack target stands for its
// gadget: 0 without one) and the kind of its frame.
AsTargetKind AsTargetKindOf(const AsAgentFacts& facts);

void AsTargetHostProc(const FrameMsgHeader* hdr, void* in, void* out);
// Told of every frame the host opens (the agent it shows and the frame's
// kind); null tells no one.
void AsTargetHostSetOpenedHook(void (*opened)(uint32_t agentId, AsTargetKind kind));
void AsTargetCharacterProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsTargetGadgetProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsTargetPropBossProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsTargetHost final : public CtlInstanceBase, private AgentSelection::IAgentSelectionNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsTargetHostProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // Reads the selection again: the target, else the locked selection.
    void Refresh();
    // Shows the agent (0: nothing).
    void ShowAgent(uint32_t agentId);
    uint32_t GetAgent() const { return m_agent; }
    // The target frame (0: none).
    uint32_t GetFrame() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnTargetChanged(uint32_t) override { Refresh(); }
    void OnLockedSelectionChanged(uint32_t) override { Refresh(); }

    uint32_t m_agent = 0;
    bool m_registered = false;
};

// The three frames share their building: the agent of the create param.
class CAsTargetFrame : public CtlInstanceBase {
public:
    uint32_t GetAgent() const { return m_agent; }
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    virtual void Build() = 0;
    virtual void DrawArt(const Rect2f& rect) = 0;
    uint32_t Child(uint32_t code) const;
    // Makes a child widget bound to the agent.
    uint32_t MakeHealth(uint32_t code, uint32_t style, int depth);
    uint32_t MakeName(uint32_t code, uint32_t style, int depth);
    uint32_t MakeBuffs(uint32_t code, int depth);
    uint32_t MakeBreakBar(uint32_t code, uint32_t style, int depth);
    uint32_t MakePortrait(uint32_t code, uint32_t style, int depth);

    uint32_t m_agent = 0;
};

class CAsTargetCharacter final : public CAsTargetFrame {
public:
    static constexpr FrameProc FRAME_PROC = AsTargetCharacterProc;
    enum : uint32_t { PORTRAIT = 1, BREAK_BAR = 2, BUFFS = 3, HEALTH = 4, VIP = 5, NAME = 6, TEXT = 7, PROFESSION = 8 };
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Build() override;
    void DrawArt(const Rect2f& rect) override;
};

class CAsTargetGadget final : public CAsTargetFrame {
public:
    static constexpr FrameProc FRAME_PROC = AsTargetGadgetProc;
    enum : uint32_t { BUFFS = 0, HEALTH = 1, NAME = 2, BREAK_BAR = 3 };
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Build() override;
    void DrawArt(const Rect2f& rect) override;
};

class CAsTargetPropBoss final : public CAsTargetFrame {
public:
    static constexpr FrameProc FRAME_PROC = AsTargetPropBossProc;
    enum : uint32_t { BUFFS = 0, PORTRAIT = 1, HEALTH = 2, NAME = 3, LEVEL = 4, BREAK_BAR = 5 };
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void Build() override;
    void DrawArt(const Rect2f& rect) override;
};

}  // namespace Ui::AgentStatus
