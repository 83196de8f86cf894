// The profession icon of a target.

#include "Vara/Ui/Widgets/AgentStatus/AsProfessionIcon.h"

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"

namespace Ui::AgentStatus {

namespace {

// Shows one icon for a bound agent. A bind message checks the agent and requests a redraw, and the
// content message then runs the draw, which asks the environment for the agent's facts afresh,
// picks the icon file and chooses the tint. Frames with the depth-tested style also redraw on each
// update while an agent is bound; the others drop the update message at creation. An agent that is
// missing or not a character draws nothing.
constexpr uint32_t PROFESSION_ICONS[] = {0, 130098, 130106, 130096, 130102, 130104, 130094, 130100, 197935, 587605};
constexpr uint32_t AS_PROFESSION_ICON_DEPTH_TESTED = 0x200;
// The content rectangle is 24 wide inside the 32 wide art (4 to 28), which matches the 24 unit
// native size.
constexpr Rect2f AS_PROFESSION_ICON_CONTENT{4, 4, 28, 28};
constexpr Coord2f AS_PROFESSION_ICON_DIMS{32, 32};

}  // namespace

// Index 0 of the table holds 0, so no profession and a number past the end both give "no icon": 9
// reads the last entry, 10 returns 0.
uint32_t AsProfessionIconFile(uint32_t profession) {
    return profession < sizeof PROFESSION_ICONS / sizeof PROFESSION_ICONS[0] ? PROFESSION_ICONS[profession] : 0;
}

uint32_t AsProfessionIconFor(uint32_t profession, uint32_t eliteIcon, bool mapNonDefaultMode) {
    if (eliteIcon && !mapNonDefaultMode)
        return eliteIcon;
    return AsProfessionIconFile(profession);
}

void CAsProfessionIcon::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    // Only a depth-tested icon follows its agent every frame.
    if (!FrameTestStyles(m_frameId, AS_PROFESSION_ICON_DEPTH_TESTED))
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

void CAsProfessionIcon::OnDestroy() {
    m_agent = 0;
    CtlArtForget(m_frameId);
}

void CAsProfessionIcon::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AS_PROFESSION_ICON_SIZE, AS_PROFESSION_ICON_SIZE};
}

void CAsProfessionIcon::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    // Cleared before the early returns, so a draw that shows nothing also reports no icon.
    m_drawnIcon = 0;
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!m_agent || !env.Facts(m_agent, &facts) || facts.type != AS_AGENT_CHAR)
        return;
    // Only a player's elite icon is passed on; for other characters a 0 makes the choice fall
    // through to the profession's icon.
    const uint32_t icon = AsProfessionIconFor(facts.profession, facts.isPlayer ? facts.eliteIcon : 0,
                                              env.MapNonDefaultMode());
    if (!icon)
        return;
    uint32_t color = 0xFFFFFFFF;
    uint32_t team = 0;
    // The colour stays opaque white, which leaves the art untinted, when the mode is off or no
    // team colour is found.
    if (AsControllerGet()->GetPlayerModeActive() && AsGetTeamColor(m_agent, &team))
        color = team;
    Rect2f texture;
    const Rect2f model = AsArtModelRect(rect, AS_PROFESSION_ICON_CONTENT, AS_PROFESSION_ICON_DIMS, &texture);
    AsDrawArt(m_frameId, 0, model, texture, color, icon, AS_PROFESSION_ICON_DIMS);
    m_drawnIcon = icon;
}

void CAsProfessionIcon::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    if (hdr->msgId != AS_PROFESSION_ICON_MSG_SET_AGENT) {
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
        return;
    }
    const auto agent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
    if (agent == m_agent)
        return;
    AsAgentFacts facts;
    // An agent that is not a character is stored as 0, so updates then request no redraw.
    m_agent = agent && AsEnv().Facts(agent, &facts) && facts.type == AS_AGENT_CHAR ? agent : 0;
    FrameInvalidate(m_frameId);
}

void CAsProfessionIcon::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE:
        if (m_agent)
            FrameInvalidate(m_frameId);
        break;
    default: break;
    }
}

void AsProfessionIconProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionIcon>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
