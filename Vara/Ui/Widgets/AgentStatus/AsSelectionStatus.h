#pragma once
// The selection status over an agent: while the agent is the target (or
// the player's designated agent) an icon that says what it is to the
// player, and while it is hovered a second icon that marks it as hovered,
// targeted or locked. The floating info bar of every agent places one.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_SELECTION_MSG_SET_AGENT = FRAME_MSG_EX,  // in: the agent id
    AS_SELECTION_MSG_SET_WORLD_MODE,            // in: 0 or 1
};

// The icons (art 128 x 128, content (44, 48, 84, 87)).
constexpr uint32_t AS_ICON_DESIGNATED = 196362, AS_ICON_GADGET = 197859, AS_ICON_TEAM = 908407;
constexpr uint32_t AS_ICON_HOSTILE_NEAR = 197857, AS_ICON_HOSTILE_FAR = 197858, AS_ICON_PARTY = 456228;
constexpr uint32_t AS_ICON_SQUAD = 197860, AS_ICON_FRIEND = 197856, AS_ICON_VIP = 456229;
constexpr uint32_t AS_MARK_TARGET_LOCKED = 197862, AS_MARK_TARGET = 197861, AS_MARK_HOVER_LOCKED = 197855,
                   AS_MARK_HOVER = 197854;

// What the icons read of the selection.
struct AsSelectionState {
    uint32_t target = 0, secondary = 0, hover = 0, locked = 0, designated = 0;
    uint32_t controlledAgent = 0;
    float skillRange = 0;
    Coord3f controlledPosition{0, 0, 0};
    bool keepsAttitude = true;
    bool showsTeamColor = false;
};
// The first icon's file (0: none) and the second's (0: none).
uint32_t AsSelectionIcon(const AsAgentFacts* facts, const AsSelectionState& state);
uint32_t AsSelectionMarker(const AsAgentFacts* facts, const AsSelectionState& state);

void AsSelectionStatusProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsSelectionStatus final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsSelectionStatusProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetAgent() const { return m_agent; }
    // The icons of the last draw.
    uint32_t GetDrawnIcon() const { return m_icon; }
    uint32_t GetDrawnMarker() const { return m_marker; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);

    uint32_t m_agent = 0;
    bool m_worldMode = false;
    uint32_t m_icon = 0, m_marker = 0;
};

// ---- the speech bubble ----

// A line shown over a speaker.
struct AsBubbleRecord {
    uint32_t speaker = 0;
    // 4: the speaker's head.
    uint32_t attachment = 4;
    // When set, the agent followed in place of the speaker.
    uint32_t secondAgent = 0;
    TextCoded text{};
    // 1: the light bubble with white text; any other kind the dark text.
    uint32_t kind = 4;
    float seconds = 0;
};

// The bubble's art: its body (kind 1, the others), the edge strips and
// the ground.
constexpr uint32_t AS_BUBBLE_BODY_LIGHT = 197484, AS_BUBBLE_BODY = 197483;
constexpr uint32_t AS_BUBBLE_TOP = 197486, AS_BUBBLE_SIDE = 197485, AS_BUBBLE_GROUND = 197255;
constexpr Coord2f AS_BUBBLE_BODY_DIMS{256, 256};
// Wiping in and out take this long each.
constexpr float AS_BUBBLE_WIPE_SECONDS = 0.25f;
// The text's widest line, and the body's margins about it.
constexpr float AS_BUBBLE_TEXT_WIDTH = 200.0f;
constexpr float AS_BUBBLE_MARGIN_LEFT = 30, AS_BUBBLE_MARGIN_RIGHT = 10, AS_BUBBLE_MARGIN_TOP = 10,
                AS_BUBBLE_MARGIN_BOTTOM = 40;
constexpr int32_t AS_BUBBLE_FONT = 4;
// The bubble's child: the line, its links live.
constexpr uint32_t AS_BUBBLE_CHILD_TEXT = 0;

uint32_t AsBubbleTextColor(uint32_t kind);

void AsSpeechBubbleProc(const FrameMsgHeader* hdr, void* in, void* out);

// A line of speech over its speaker for the record's time: wiped in over
// a quarter second, shown, wiped out over a quarter second, then the
// bubble ends its own frame. The floating info bar of the speaker makes it.
class CAsSpeechBubble final : public CtlInstanceBase, private IWipeTransitionNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsSpeechBubbleProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void Show(const AsBubbleRecord& record);
    uint32_t GetWipeState() const { return m_wipe.GetWipeState(); }
    float GetDisplaySeconds() const { return m_displaySeconds; }
    uint32_t GetSpeaker() const { return m_speaker; }
    uint32_t GetKind() const { return m_kind; }
    // The agent the bubble follows: the second agent when set.
    uint32_t Followed() const { return m_secondAgent ? m_secondAgent : m_speaker; }
    // The opacity the text has now.
    float TextOpacity() const;
    // The text control inside the line's link control (0: none).
    uint32_t TextFrame() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnWipeStateChanged(uint32_t prevState) override;
    void OnWipeTweensChanged(float prevInTween, float prevOutTween) override;
    void Update(float seconds);
    void Draw(const Rect2f& rect);

    CWipeTransition m_wipe;
    float m_displaySeconds = 0;
    uint32_t m_speaker = 0;
    uint32_t m_attachment = 4;
    uint32_t m_secondAgent = 0;
    uint32_t m_kind = 4;
};

}  // namespace Ui::AgentStatus
