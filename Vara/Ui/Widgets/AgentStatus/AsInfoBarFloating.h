#pragma once
// The floating info bar of one agent: its health bar, its name plate, the
// level plate on default maps and its selection status, stacked over the
// agent's head. Two springs fade the health part and the name part in and
// out by the rules of what the player should see: targeted and hovered
// agents, wounded enemies nearby, named agents within reach, the dead.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelectionStatus.h"
#include "Vara/Chat/Cli/CtCliContext.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    INFO_BAR_MSG_GET_AGENT = FRAME_MSG_EX,  // out: uint32_t agent id
    INFO_BAR_MSG_SHOULD_SHOW,               // out: uint32_t flag
    INFO_BAR_MSG_SET_AGENT,                 // in: the agent id
};

enum : uint32_t {
    INFO_BAR_CHILD_BUBBLE = 0,
    INFO_BAR_CHILD_HEALTH = 2,
    INFO_BAR_CHILD_VIP = 3,
    INFO_BAR_CHILD_NAME = 4,
    INFO_BAR_CHILD_LEVEL = 5,
    INFO_BAR_CHILD_SELECTION = 7,
    INFO_BAR_CHILD_TEAM_MARKER = 8,
};

// The team marker's art: a player's (16 x 16), anything else's (8 x 8).
constexpr uint32_t AS_TEAM_MARKER_ART_LARGE = 17696124, AS_TEAM_MARKER_ART = 17696125;

// The UI flags the bars read.
enum : uint32_t {
    AS_UI_FLAG_SELF_NAME = 18,
    AS_UI_FLAG_PLAYER_NAMES = 19,
    AS_UI_FLAG_ENEMY_NAMES = 20,
    AS_UI_FLAG_ALLY_NAMES = 21,
};

// What a user says on Local shows over its character this long.
constexpr float AS_CHAT_BUBBLE_SECONDS = 7.0f;
// The bubble's style for chat lines.
constexpr uint32_t AS_CHAT_BUBBLE_STYLE = 512;
// The bubble frame's own styles besides the record's.
constexpr uint32_t AS_BUBBLE_FRAME_STYLE = 0x130;
// A chat line in a bubble: the line as the text's parameter.
constexpr uint32_t AS_TEXT_CHAT_BUBBLE = 49804;

// The distance fade: (d - a) / (b - a) clamped to 0..1 (for a = b: 1 from
// b on, else 0).
float AsDistanceFade(float d, float a, float b);

// What the spring targets are worked out from, besides the agent.
struct AsInfoBarInputs {
    uint32_t controlledAgent = 0;
    bool haveDistance = false;
    float distance = 0;
    bool targeted = false;   // the current target or the hovered agent
    bool designated = false;
    bool wvw = false;
    bool playerModeNotified = false;
    bool dims = false;        // the controller's GetFloaterDimsAgent
    bool specialMap = false;  // the controller's GetFloaterIsSpecialMap
    bool selfName = false, playerNames = false, enemyNames = false, allyNames = false;
};
// The two springs' targets and smoothing times of a character's, an
// item's or a gadget's bar; false leaves them as they are (an agent kind
// without rules).
bool AsInfoBarTargets(const AsAgentFacts& facts, const AsInfoBarInputs& in, SpringTween* health, SpringTween* name);

void AsInfoBarFloatingProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsTeamMarkerProc(const FrameMsgHeader* hdr, void* in, void* out);

// The team-coloured mark under an agent's name on maps that show the
// teams: larger for a player's character, which is redrawn every frame.
class CAsTeamMarker final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsTeamMarkerProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void SetAgent(uint32_t agentId);
    uint32_t GetAgent() const { return m_agent; }
    bool IsLarge() const { return m_large; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_agent = 0;
    bool m_large = false;
};

class CAsInfoBarFloating final : public CtlInstanceBase,
                                 private IAsControllerNotify,
                                 private ChatClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsInfoBarFloatingProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void SetAgent(uint32_t agentId);
    uint32_t GetAgent() const { return m_agent; }
    const SpringTween& GetHealthSpring() const { return m_springA; }
    const SpringTween& GetNameSpring() const { return m_springB; }
    bool ShouldShow();
    // Shows the line over the agent in a new bubble (child 0), ending any
    // bubble shown before.
    void ShowBubble(const AsBubbleRecord& record, uint32_t style);
    // The bubble shown now, or null.
    CAsSpeechBubble* GetBubble() const;
    // A user spoke on Local: a bubble over this bar's character when it is
    // the user's and the chat shows bubbles.
    void OnUserSpoke(const Guid& user, const char16_t* name, TextCoded text) override;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnAsSettingsChanged() override { RebuildTargets(); }
    void OnAsScaleChanged() override { FrameInvalidateMeasure(m_frameId); }
    void OnAsBarModeChanged() override;
    void OnAsTeamIconOptionChanged() override;
    void RebuildTargets();
    void PushOpacities(bool health, bool name);
    // The team marker (child 8) made, handed the agent or ended by what the
    // controller says of the agent's team icon.
    void RefreshTeamMarker();
    void Update(float seconds);

    ChatClient::CContext* m_chat = nullptr;
    uint32_t m_agent = 0;
    SpringTween m_springA{0.05f}, m_springB{0.025f};
    bool m_pushOpacities = true;
};

}  // namespace Ui::AgentStatus
