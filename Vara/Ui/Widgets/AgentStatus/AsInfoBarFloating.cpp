// The floating info bar of one agent.

#include "Vara/Ui/Widgets/AgentStatus/AsInfoBarFloating.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsHealth.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelectionStatus.h"

namespace Ui::AgentStatus {

namespace {

// The range within which a wounded enemy or a defeated character may get a health bar;
// AsInfoBarTargets counts an unknown distance as out of range.
constexpr float AS_NEAR = 1800.0f;
constexpr uint32_t AS_HEALTH_STYLE = 0x8030;
constexpr uint32_t AS_NAME_STYLE = 0x8330;
constexpr uint32_t AS_LEVEL_STYLE = 0x1230;
constexpr uint32_t AS_VIP_STYLE = 0x4230;
constexpr uint32_t AS_SELECTION_STYLE = 48;
// ShouldShow takes a spring value below this, about 0.0039, as invisible.
constexpr float AS_VISIBLE_MIN = 1.0f / 255;
// 0x230 contains the 0x200 bit of AS_TEAM_MARKER_STYLE_STILL, so a marker created with this style
// is not redrawn on every update.
constexpr uint32_t AS_TEAM_MARKER_STYLE = 0x230 | FRAME_STYLE_INSTANCE_PRESET;
// The team marker's style that leaves a player's marker drawn only on change.
constexpr uint32_t AS_TEAM_MARKER_STYLE_STILL = 0x200;

// The cast is unchecked, so the code must belong to a child created with AsNameProc: name, level
// or VIP. The result is null when that child does not exist, which callers have to test because
// the level plate is optional.
CAsName* NamePlate(uint32_t frameId, uint32_t code) {
    const uint32_t child = FrameGetChild(frameId, code);
    return child ? static_cast<CAsName*>(FrameGetInstance(child)) : nullptr;
}

}  // namespace

// Rises linearly from 0 at a to 1 at b. Passing a greater than b turns it into a fade-out with
// distance: with a = 3500 and b = 3200, a distance of 3350 gives -150 / -300 = 0.5.
float AsDistanceFade(float d, float a, float b) {
    // Equal ends would divide by zero, so the fade becomes a step at b.
    if (a == b)
        return d >= b ? 1.0f : 0.0f;
    return std::clamp((d - a) / (b - a), 0.0f, 1.0f);
}

// Sets where the two opacity springs should head and, in some branches, how quickly; apart from
// the player's own health bar, the current values are left for Update to advance. False means that
// no rule applied and both springs were left untouched.
bool AsInfoBarTargets(const AsAgentFacts& facts, const AsInfoBarInputs& in, SpringTween* health, SpringTween* name) {
    const float d = in.distance;
    switch (facts.type) {
    case AS_AGENT_ITEM:
        // An untargeted item is at most 0.7 opaque, up to a distance of 500, and gone at 575: at
        // 530 it gets 0.7 * 45 / 75 = 0.42. An unknown distance counts as 0 and so gives the full
        // 0.7. The health spring is not touched for items.
        name->target = in.targeted ? 1.0f : 0.7f * std::clamp((575.0f - (in.haveDistance ? d : 0.0f)) / 75.0f, 0.0f, 1.0f);
        return true;
    case AS_AGENT_GADGET:
    case AS_AGENT_ATTACK_TARGET:
        // A gadget's bar shows while it is targeted and reports health.
        name->smoothTime = 0.025f;
        name->target = in.targeted ? 1.0f : 0.0f;
        // A targeted gadget without reported health matches neither branch, so its health spring
        // keeps the target it had.
        if (in.targeted && facts.gadgetHealth) {
            health->smoothTime = 0.05f;
            health->target = 1;
        } else if (!in.targeted) {
            health->smoothTime = 1.0f;
            health->target = 0;
        }
        return true;
    case AS_AGENT_CHAR: break;
    default: return false;
    }
    // The rules below compare against the controlled agent and read character facts, so without
    // either the springs stay as they are.
    if (!in.controlledAgent || !facts.hasCharacter)
        return false;
    const bool self = facts.id == in.controlledAgent;
    // Indifferent characters follow the same rules as hostile ones here, including the enemy names
    // option.
    const bool hostile = facts.attitude == AS_ATTITUDE_HOSTILE || facts.attitude == AS_ATTITUDE_INDIFFERENT;
    const bool defeated = !facts.alive;
    const bool near = in.haveDistance && d <= AS_NEAR;
    const bool nameBase = self || facts.isPlayer;
    // Players qualify whatever their health says; others need health above zero, so a defeated
    // non-player at zero health fades out unless it is targeted, and then only its name stays.
    const bool healthCandidate = facts.isPlayer || (facts.hasHealth && facts.health > 0);
    const bool wounded = hostile && facts.hasHealth && facts.health < 1.0f && near;
    if (in.designated || self) {
        name->target = in.designated || (in.selfName && !hostile) ? 1.0f : 0.0f;
        if (self) {
            // Value and velocity are cleared along with the target, so the player's own floating
            // health bar disappears at once instead of fading. The early return keeps the health
            // rules below from setting a new target.
            health->value = health->target = health->velocity = 0;
            return true;
        }
    } else if (defeated) {
        name->smoothTime = 1.0f;
        name->target = (healthCandidate && near) || in.targeted ? 0.85f : 0.0f;
    } else {
        float target = in.targeted ? 1.0f : 0.0f;
        if (in.haveDistance) {
            const bool wanted = (hostile && in.enemyNames) || (nameBase && in.playerNames) ||
                                (!nameBase && !hostile && in.allyNames);
            // On a WvW map the name options are ignored and names reach further, fading between
            // 4700 and 5000. Taking the maximum keeps a targeted agent at 1 however far away it
            // is.
            if (wanted || in.wvw)
                target = std::max(target, in.wvw ? AsDistanceFade(d, 5000, 4700) : AsDistanceFade(d, 3500, 3200));
        }
        // Dimming is applied after the distance fade and spares the targeted agent: an untargeted
        // name at 3350 with its option on goes from 0.5 to 0.35.
        if (!in.targeted && in.dims)
            target *= 0.7f;
        name->target = target;
        name->smoothTime = 0.025f;
    }
    // In this mode the health bar copies the name's target and timing, so this test has to come
    // after the name rules and before the other health rules.
    if (in.playerModeNotified) {
        health->target = name->target;
        health->smoothTime = name->smoothTime;
    } else if (in.designated) {
        health->target = 1;
    } else if (defeated) {
        health->smoothTime = 1.0f;
        // Being targeted does not matter here: a defeated agent's health bar depends only on range
        // and on healthCandidate.
        health->target = healthCandidate && near ? 0.75f : 0.0f;
    } else {
        health->smoothTime = 0.05f;
        // Untargeted, only a wounded enemy nearby shows a bar, at 0.9, or at 1 * 0.7 * 0.9 = 0.63
        // when dimmed.
        float target = in.targeted || wounded ? 1.0f : 0.0f;
        if (!in.targeted) {
            if (in.dims)
                target *= 0.7f;
            if (wounded)
                target *= 0.9f;
        }
        health->target = target;
    }
    return true;
}

// Builds the child frames with no agent set; SetAgent later hands the id to each of them. The
// notify and chat registrations made here are undone in OnDestroy.
void CAsInfoBarFloating::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    CAsController* controller = AsControllerGet();
    controller->AddNotify(this);
    const uint32_t health = FrameCreate(m_frameId, AS_HEALTH_STYLE, INFO_BAR_CHILD_HEALTH, AsHealthProc, nullptr);
    FrameSetDepth(health, 0);
    // The level plate exists only if the map qualifies at creation, which is why the other methods
    // look it up and test for zero before using it.
    if (controller->GetFloaterIsDefaultPveMap()) {
        const uint32_t level = FrameCreate(m_frameId, AS_LEVEL_STYLE, INFO_BAR_CHILD_LEVEL, AsNameProc, nullptr);
        FrameSetDepth(level, 1);
    }
    const uint32_t vip = FrameCreate(m_frameId, AS_VIP_STYLE, INFO_BAR_CHILD_VIP, AsNameProc, nullptr);
    FrameSetDepth(vip, 1);
    CtlCreateParam param{this, 0};
    const uint32_t name = FrameCreate(m_frameId, AS_NAME_STYLE, INFO_BAR_CHILD_NAME, AsNameProc, &param);
    FrameSetDepth(name, 4);
    const uint32_t selection =
        FrameCreate(m_frameId, AS_SELECTION_STYLE, INFO_BAR_CHILD_SELECTION, AsSelectionStatusProc, nullptr);
    FrameSetDepth(selection, 3);
    if (CAsName* plate = NamePlate(m_frameId, INFO_BAR_CHILD_NAME))
        plate->SetNameFont(controller->GetFloaterBarMode());
    // Update pushes opacities only when a spring moves or a push is pending, so the new children
    // need the starting values now.
    PushOpacities(true, true);
    if ((m_chat = ::ChatClientContext()) != nullptr)
        m_chat->AddListener(this);
}

void CAsInfoBarFloating::OnDestroy() {
    AsControllerGet()->RemoveNotify(this);
    // The listener is removed only if the stored context is still the current one. After a change
    // of context the old pointer is merely dropped, never dereferenced.
    if (m_chat && m_chat == ::ChatClientContext())
        m_chat->RemoveListener(this);
    m_chat = nullptr;
}

CAsSpeechBubble* CAsInfoBarFloating::GetBubble() const {
    const uint32_t bubble = FrameGetChild(m_frameId, INFO_BAR_CHILD_BUBBLE);
    return bubble ? static_cast<CAsSpeechBubble*>(FrameGetInstance(bubble)) : nullptr;
}

// Shows one bubble at a time: the old one is destroyed first because the new frame takes the same
// child code.
void CAsInfoBarFloating::ShowBubble(const AsBubbleRecord& record, uint32_t style) {
    if (const uint32_t old = FrameGetChild(m_frameId, INFO_BAR_CHILD_BUBBLE))
        FrameDestroy(old);
    // The bar is the bubble's notify target.
    CtlCreateParam param{this, 0};
    const uint32_t bubble =
        FrameCreate(m_frameId, style | AS_BUBBLE_FRAME_STYLE, INFO_BAR_CHILD_BUBBLE, AsSpeechBubbleProc, &param);
    // The highest depth among the bar's children; the name and team marker use 4, the selection 3.
    FrameSetDepth(bubble, 7);
    if (CAsSpeechBubble* shown = GetBubble())
        shown->Show(record);
    // OnArrange is what gives the bubble its position and size, so a new one needs another layout
    // pass.
    FrameInvalidateArrange(m_frameId);
}

// Turns a chat line into a bubble if the bar's agent is a character and belongs to the user who
// spoke. The tests run in order: facts.type is read only once Facts has succeeded.
void CAsInfoBarFloating::OnUserSpoke(const Guid& user, const char16_t* name, TextCoded text) {
    (void)name;
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!m_agent || text.IsEmpty() || !env.Facts(m_agent, &facts) || facts.type != AS_AGENT_CHAR)
        return;
    if (!env.ChatBubbles() || !AsControllerGet()->GetPlayerModeInactive() || env.AgentOfUser(user) != m_agent)
        return;
    AsBubbleRecord record;
    record.speaker = 0;
    record.kind = 4;
    record.seconds = AS_CHAT_BUBBLE_SECONDS;
    record.text = TextEncodeStrWithParams(AS_TEXT_CHAT_BUBBLE, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, text)});
    // Leaving before ShowBubble means that a text which fails to encode does not remove the bubble
    // already on display.
    if (record.text.IsEmpty())
        return;
    ShowBubble(record, AS_CHAT_BUBBLE_STYLE);
}

// Passes the new agent to every child that needs it, then refreshes targets and layout. Id 0
// clears the bar, and repeating the current id does nothing.
void CAsInfoBarFloating::SetAgent(uint32_t agentId) {
    if (agentId == m_agent)
        return;
    m_agent = agentId;
    CAsController* controller = AsControllerGet();
    if (CAsName* plate = NamePlate(m_frameId, INFO_BAR_CHILD_NAME)) {
        plate->SetAgent(agentId);
        plate->ShowName(controller->GetFloaterShowsNoTeamIcon(agentId));
    }
    for (uint32_t code : {INFO_BAR_CHILD_LEVEL, INFO_BAR_CHILD_VIP})
        if (CAsName* plate = NamePlate(m_frameId, code))
            plate->SetAgent(agentId);
    // The id travels as the pointer value itself and not as an address; OnMsgEx unpacks
    // INFO_BAR_MSG_SET_AGENT the same way.
    const auto in = reinterpret_cast<void*>(uintptr_t{agentId});
    if (const uint32_t health = FrameGetChild(m_frameId, INFO_BAR_CHILD_HEALTH))
        FrameSendMsg(health, AS_HEALTH_MSG_SET_AGENT, in, nullptr);
    if (const uint32_t selection = FrameGetChild(m_frameId, INFO_BAR_CHILD_SELECTION))
        FrameSendMsg(selection, AS_SELECTION_MSG_SET_AGENT, in, nullptr);
    RefreshTeamMarker();
    // World mode is 1 for any agent except the controlled one, and 0 when the bar is cleared.
    const auto world = reinterpret_cast<void*>(uintptr_t{agentId && agentId != AsEnv().ControlledAgent()});
    if (const uint32_t health = FrameGetChild(m_frameId, INFO_BAR_CHILD_HEALTH))
        FrameSendMsg(health, AS_HEALTH_MSG_SET_WORLD_MODE, world, nullptr);
    if (const uint32_t selection = FrameGetChild(m_frameId, INFO_BAR_CHILD_SELECTION))
        FrameSendMsg(selection, AS_SELECTION_MSG_SET_WORLD_MODE, world, nullptr);
    // This only sets targets; the opacities move with the following updates. For agent 0 it
    // returns early and the old targets remain.
    RebuildTargets();
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void CAsInfoBarFloating::OnAsBarModeChanged() {
    if (CAsName* plate = NamePlate(m_frameId, INFO_BAR_CHILD_NAME))
        plate->SetNameFont(AsControllerGet()->GetFloaterBarMode());
}

// The name plate and the marker both depend on this option, so they are switched together, and the
// bar is measured again.
void CAsInfoBarFloating::OnAsTeamIconOptionChanged() {
    if (CAsName* plate = NamePlate(m_frameId, INFO_BAR_CHILD_NAME))
        plate->ShowName(AsControllerGet()->GetFloaterShowsNoTeamIcon(m_agent));
    RefreshTeamMarker();
    FrameInvalidateMeasure(m_frameId);
}

// Creates, reuses or destroys the marker so that one exists exactly when the bar has an agent
// whose team icon is to be shown.
void CAsInfoBarFloating::RefreshTeamMarker() {
    const uint32_t marker = FrameGetChild(m_frameId, INFO_BAR_CHILD_TEAM_MARKER);
    if (!m_agent || !AsControllerGet()->GetFloaterShowsTeamIcon(m_agent)) {
        if (marker)
            FrameDestroy(marker);
        return;
    }
    uint32_t frame = marker;
    if (!frame) {
        CtlCreateParam param{this, 0};
        frame = FrameCreate(m_frameId, AS_TEAM_MARKER_STYLE, INFO_BAR_CHILD_TEAM_MARKER, AsTeamMarkerProc, &param);
        FrameSetDepth(frame, 4);
        // The marker may appear while the name spring is at rest, when Update pushes nothing, so
        // it takes the name's current opacity here.
        FrameSetOpacity(frame, m_springB.value);
    }
    if (auto* mark = static_cast<CAsTeamMarker*>(FrameGetInstance(frame)))
        mark->SetAgent(m_agent);
}

// Collects the agent's facts, its distance to the controlled agent and the display options, and
// lets AsInfoBarTargets set the springs. If the agent has no facts, the springs keep heading for
// their last targets.
void CAsInfoBarFloating::RebuildTargets() {
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!m_agent || !env.Facts(m_agent, &facts))
        return;
    CAsController* controller = AsControllerGet();
    AsInfoBarInputs in;
    in.controlledAgent = env.ControlledAgent();
    AsAgentFacts controlled;
    if (AsControlledFacts(&controlled)) {
        const Coord3f a = facts.position, b = controlled.position;
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        in.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A position that is not finite would spoil the comparisons and fades, so such a distance
        // is treated as unknown.
        in.haveDistance = std::isfinite(in.distance);
    }
    // Hovering counts as targeting in all the opacity rules.
    in.targeted = m_agent == env.Target() || m_agent == env.Hover();
    in.wvw = env.MapWvw();
    in.playerModeNotified = controller->GetPlayerModeNotified();
    in.dims = controller->GetFloaterDimsAgent(m_agent);
    in.specialMap = controller->GetFloaterIsSpecialMap();
    in.selfName = env.UiFlag(AS_UI_FLAG_SELF_NAME);
    in.playerNames = env.UiFlag(AS_UI_FLAG_PLAYER_NAMES);
    in.enemyNames = env.UiFlag(AS_UI_FLAG_ENEMY_NAMES);
    in.allyNames = env.UiFlag(AS_UI_FLAG_ALLY_NAMES);
    AsInfoBarTargets(facts, in, &m_springA, &m_springB);
}

// The first spring drives the health bar and level plate, the second the name and team marker.
// Children that do not exist are skipped.
void CAsInfoBarFloating::PushOpacities(bool health, bool name) {
    if (health) {
        for (uint32_t code : {INFO_BAR_CHILD_HEALTH, INFO_BAR_CHILD_LEVEL})
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                FrameSetOpacity(child, m_springA.value);
        if (const uint32_t vip = FrameGetChild(m_frameId, INFO_BAR_CHILD_VIP))
            FrameSetOpacity(vip, m_springB.value);
    }
    if (name) {
        for (uint32_t code : {INFO_BAR_CHILD_NAME, INFO_BAR_CHILD_TEAM_MARKER})
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                FrameSetOpacity(child, m_springB.value);
    }
}

bool CAsInfoBarFloating::ShouldShow() {
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!m_agent || !env.Facts(m_agent, &facts))
        return false;
    // The target, the hovered agent and a bar with a bubble count even at zero opacity, so a bar
    // can be shown before its fade-in has begun.
    const bool relevant = m_springA.value >= AS_VISIBLE_MIN || m_springB.value >= AS_VISIBLE_MIN ||
                          m_agent == env.Target() || m_agent == env.Hover() ||
                          FrameGetChild(m_frameId, INFO_BAR_CHILD_BUBBLE);
    if (!relevant)
        return false;
    Coord2f screen;
    float depth = 0;
    const Coord3f head = AsHeadPosition(facts);
    // The head must project in front of the camera and within -1 to 1 on both axes; screen and
    // depth are read only after Project succeeds.
    return env.Project(head, &screen, &depth) && depth > 0 && std::fabs(screen.x) <= 1 && std::fabs(screen.y) <= 1;
}

// Runs once per update message. Targets are rebuilt before the springs advance, so a change of
// target or distance takes effect in the same step.
void CAsInfoBarFloating::Update(float seconds) {
    RebuildTargets();
    const float beforeA = m_springA.value, beforeB = m_springB.value;
    m_springA.Advance(seconds);
    m_springB.Advance(seconds);
    // The exact comparison is deliberate in effect: a spring at rest returns the same value and
    // causes no opacity calls.
    const bool a = m_springA.value != beforeA, b = m_springB.value != beforeB;
    if (a || b || m_pushOpacities) {
        PushOpacities(a || m_pushOpacities, b || m_pushOpacities);
        m_pushOpacities = false;
    }
    // The name plate's size follows its texts as they decode: laid out
    // again each frame the bar shows.
    if (FrameIsShown(m_frameId) || std::fabs(m_springB.value - m_springB.target) > 0.06f)
        FrameInvalidateArrange(m_frameId);
}

// The width is the health bar's plus the level plate's less 4, so 216 and a plate of 24 give 236.
// The floater scale changes only the height.
void CAsInfoBarFloating::OnMeasure(FrameMeasureRecord* record) {
    (void)record;
    const uint32_t health = FrameGetChild(m_frameId, INFO_BAR_CHILD_HEALTH);
    Coord2f size = health ? FrameMeasure(health, Coord2f{0, 0}) : Coord2f{216, 14};
    if (const uint32_t level = FrameGetChild(m_frameId, INFO_BAR_CHILD_LEVEL))
        if (FrameIsShown(level))
            size.x += std::max(FrameMeasure(level, Coord2f{0, 0}).x - 4, 0.0f);
    *record->nativeSize = Coord2f{size.x, AsControllerGet()->GetFloaterScale() * size.y};
}

// Places the children around the bar, with y growing upwards: the health bar fills 0 to h, and the
// name, marker, bubble and selection go above it.
void CAsInfoBarFloating::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    const Coord2f native = FrameGetNativeSizeOrZero(m_frameId);
    float s = native.x > 0 ? w / native.x : 1;
    // Only half of any shrinking reaches the selection: a bar at half its native width gives 0.75.
    // Enlargement is passed on in full.
    if (s < 1)
        s = (s - 1) * 0.5f + 1;
    float right = w;
    if (const uint32_t level = FrameGetChild(m_frameId, INFO_BAR_CHILD_LEVEL)) {
        const Coord2f size = FrameMeasure(level, Coord2f{0, 0});
        FrameSetPosSize(level, Coord2f{w - size.x - 4, (h - size.y) / 2 - 4}, size);
        // The health bar ends 8 units inside the level plate: with w = 240 and a plate of 24, the
        // plate starts at 212 and the bar ends at 220.
        right -= std::max(size.x - 4, 0.0f);
    }
    if (const uint32_t health = FrameGetChild(m_frameId, INFO_BAR_CHILD_HEALTH))
        FrameSetRect(health, Rect2f{0, 0, std::max(right, 1.0f), h});
    float offset = 0, nameHeight = 0;
    if (const uint32_t name = FrameGetChild(m_frameId, INFO_BAR_CHILD_NAME)) {
        const float maxWidth = AsControllerGet()->GetFloaterNameMaxWidth();
        // A maximum of zero or less is passed as 0, the value the other children are measured
        // with.
        const Coord2f size = FrameMeasure(name, Coord2f{maxWidth > 0 ? maxWidth : 0.0f, 0.0f});
        // A name wider than the bar gets a negative x and overhangs equally on both sides.
        FrameSetPosSize(name, Coord2f{(w - size.x) / 2, h}, size);
        nameHeight = size.y;
        // The lift for the bubble and selection follows the name's opacity, so they sink as it
        // fades: a height of 20 at half opacity gives 12.5.
        offset = (size.y + 5) * m_springB.value;
        // The small VIP badge 32 units left of the name, 3.5 lower.
        if (const uint32_t vip = FrameGetChild(m_frameId, INFO_BAR_CHILD_VIP)) {
            const Coord2f badge = FrameMeasure(vip, Coord2f{0, 0});
            FrameSetPosSize(vip, Coord2f{(w - size.x) / 2 - 32, h - 3.5f}, badge);
        }
    }
    // The team marker centred over the name.
    if (const uint32_t marker = FrameGetChild(m_frameId, INFO_BAR_CHILD_TEAM_MARKER)) {
        const Coord2f size = FrameMeasure(marker, Coord2f{0, 0});
        // Uses the full name height instead of the faded offset, so the marker stays in place
        // while its opacity changes.
        FrameSetPosSize(marker, Coord2f{(w - size.x) / 2, h + nameHeight + 1}, size);
    }
    if (const uint32_t bubble = FrameGetChild(m_frameId, INFO_BAR_CHILD_BUBBLE)) {
        // Over the name, a little to the right; higher over an agent that
        // carries a marker.
        float raise = offset;
        // The 26 is a minimum and is not added: an offset of 12.5 becomes 26, while 30 stays 30.
        if (AsAgentHasMarker(m_agent))
            raise = std::max(raise, 26.0f);
        const Coord2f size = FrameMeasure(bubble, Coord2f{0, 0});
        FrameSetPosSize(bubble, Coord2f{(w - size.x) / 2 + 30, 0.7f * h + 7 + raise}, size);
    }
    if (const uint32_t selection = FrameGetChild(m_frameId, INFO_BAR_CHILD_SELECTION)) {
        // This native is the selection's own size and hides the bar's native size declared above.
        const Coord2f native = FrameMeasure(selection, Coord2f{0, 0});
        const Coord2f size{native.x * s, native.y * s};
        FrameSetPosSize(selection, Coord2f{(w - size.x) / 2, 0.7f * h + 7 + offset}, size);
    }
}

void CAsInfoBarFloating::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case INFO_BAR_MSG_GET_AGENT:
        ASSERTMSG(out, "agent");
        if (out)
            *static_cast<uint32_t*>(out) = m_agent;
        break;
    case INFO_BAR_MSG_SHOULD_SHOW:
        ASSERTMSG(out, "shouldBeShown");
        if (out)
            *static_cast<uint32_t*>(out) = ShouldShow() ? 1 : 0;
        break;
    case INFO_BAR_MSG_SET_AGENT: SetAgent(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in))); break;
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

// The update message carries the elapsed seconds as a float; without one the springs advance by
// zero. Becoming visible only sets a flag, and the next Update then pushes both opacities.
void CAsInfoBarFloating::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_UPDATE: Update(in ? *static_cast<const float*>(in) : 0.0f); break;
    case FRAME_MSG_VISIBLE: m_pushOpacities = true; break;
    default: break;
    }
}

// ---- the team marker ----

void CAsTeamMarker::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void CAsTeamMarker::OnDestroy() { CtlArtForget(m_frameId); }

// The size class is worked out only when the agent changes. A repeated call with the same agent
// still redraws, which picks up a new team colour.
void CAsTeamMarker::SetAgent(uint32_t agentId) {
    if (agentId != m_agent) {
        m_agent = agentId;
        m_large = agentId && AsControllerGet()->GetFloaterShowsTeamIcon(agentId) &&
                  AsControllerGet()->GetFloaterTeamIconIsPlayer(agentId);
        FrameInvalidateMeasure(m_frameId);
    }
    FrameInvalidate(m_frameId);
}

// These sizes must match the ones passed to AsDrawArtWhole in the content message.
void CAsTeamMarker::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = m_large ? Coord2f{16, 16} : Coord2f{8, 8};
}

void CAsTeamMarker::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        // Small markers, and large ones with the still style, are redrawn only when something else
        // invalidates them.
        if (m_large && !FrameTestStyles(m_frameId, AS_TEAM_MARKER_STYLE_STILL))
            FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        uint32_t color = 0xFFFFFFFF;
        // White is set again on failure, so nothing the lookup may have left in color is used.
        if (!m_agent || !AsGetTeamColor(m_agent, &color))
            color = 0xFFFFFFFF;
        const Rect2f& rect = static_cast<const FrameContentRecord*>(in)->rect;
        AsDrawArtWhole(m_frameId, 0, rect, color, m_large ? AS_TEAM_MARKER_ART_LARGE : AS_TEAM_MARKER_ART,
                       m_large ? Coord2f{16, 16} : Coord2f{8, 8});
        break;
    }
    default: break;
    }
}

void AsTeamMarkerProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsTeamMarker>::Proc(hdr, in, out); }

void AsInfoBarFloatingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsInfoBarFloating>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
