// The profession bar.

#include "Vara/Ui/Widgets/AgentStatus/AsProfession.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Widgets/AgentStatus/AsPet.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionMeters.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionReckoner.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"

namespace Ui::AgentStatus {

namespace {

// Hosts the display of a character's profession mechanic as child 0 and decides which one is made
// and, for most professions, how opaque it is. Binding an agent looks up its character, listens to
// its transformations, core stats and skill bar, and rebuilds the display. A changed profession or
// hiding state rebuilds it too, while a changed profession slot only sets a new opacity target.
// The update message drives Step, which registers sources that arrived late and moves the opacity
// toward its target.
constexpr uint32_t AS_PROFESSION_FIRST_SLOT = 12, AS_PROFESSION_LAST_SLOT = 16;

CharClient::CTransformationMgr* TransformationsOf(CharClient::CCharacter* character) {
    CharClient::CPlayer* player = character ? character->GetPlayer() : nullptr;
    return player ? &player->GetTransformationMgr() : nullptr;
}

}  // namespace

// For these three professions UpdateVisibility leaves the opacity alone, whether or not the
// profession slots hold skills.
bool AsProfessionIsAlwaysShown(uint32_t profession) {
    return profession == AS_PROFESSION_RANGER || profession == AS_PROFESSION_THIEF ||
           profession == AS_PROFESSION_RECKONER;
}

FrameProc AsProfessionDisplayProcOf(uint32_t profession) {
    switch (profession) {
    case AS_PROFESSION_GUARDIAN: return AsProfessionGuardianProc;
    case AS_PROFESSION_WARRIOR: return AsProfessionWarriorProc;
    case AS_PROFESSION_ENGINEER: return AsProfessionEngineerProc;
    case AS_PROFESSION_RANGER: return AsProfessionRangerProc;
    case AS_PROFESSION_THIEF: return AsProfessionThiefProc;
    case AS_PROFESSION_STORMCALLER: return AsProfessionElementalProc;
    case AS_PROFESSION_ILLUSIONIST: return AsProfessionIllusionistProc;
    case AS_PROFESSION_NECROMANCER: return AsProfessionNecroProc;
    case AS_PROFESSION_RECKONER: return AsProfessionReckonerProc;
    default: return nullptr;
    }
}

// False for a character without a player, which has no transformation manager to ask. The
// const_cast only serves the shared helper; the flags are just read.
bool AsProfessionTransformationHides(const CharClient::CCharacter* character) {
    const CharClient::CTransformationMgr* transformations =
        TransformationsOf(const_cast<CharClient::CCharacter*>(character));
    return transformations && (transformations->GetActiveFlags() & AS_PROFESSION_TRANSFORMATION_HIDES) != 0;
}

// A null result means no display. The answer rests on state that can change later, so the
// transformation, profession and late core stats paths ask again through RecreateDisplay.
FrameProc AsProfessionGetDisplayProc(const CharClient::CCharacter* character) {
    ASSERTMSG(character, "character");
    if (!character)
        return nullptr;
    // Only a player's character has a profession mechanic to show.
    if (!character->IsPlayer() || !character->GetPlayer())
        return nullptr;
    if (AsProfessionTransformationHides(character))
        return nullptr;
    const CharClient::CCoreStats* stats = character->GetCoreStats();
    // The core stats come after the character: no display until they do.
    if (!stats)
        return nullptr;
    const uint32_t profession = stats->GetProfession();
    // The server names no profession (0) or one past the last: nothing to show.
    if (profession == AS_PROFESSION_NONE || profession >= AS_PROFESSIONS)
        return nullptr;
    return AsProfessionDisplayProcOf(profession);
}

void CAsProfession::OnCreate(void*) {
    ASSERTMSG(!FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET), "!(style & 0x100)");
}

void CAsProfession::OnDestroy() {
    Unregister();
    m_agent = 0;
    m_character = nullptr;
}

// Fills only the pointers that are still null, so repeated calls do not register twice with the
// same source.
void CAsProfession::Register() {
    // Each of the three may come after the character; the update step
    // registers them as they arrive.
    if (!m_character)
        return;
    if (!m_transformations)
        if ((m_transformations = TransformationsOf(m_character)))
            m_transformations->RegisterNotify(this);
    if (!m_coreStats)
        if ((m_coreStats = m_character->GetCoreStats()))
            m_coreStats->RegisterNotify(this);
    if (!m_skillbar)
        if ((m_skillbar = m_character->GetSkillbar()))
            m_skillbar->AddNotify(this);
}

// The three pointers must end up null: Register skips those that are set and would otherwise stay
// with the old character's sources.
void CAsProfession::Unregister() {
    if (m_transformations)
        m_transformations->UnregisterNotify(this);
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    m_transformations = nullptr;
    m_coreStats = nullptr;
    m_skillbar = nullptr;
}

void CAsProfession::SetAgent(uint32_t agentId) {
    if (agentId == m_agent)
        return;
    const CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = agentId && context ? context->CharacterGet(agentId) : nullptr;
    // A non-character agent counts as none.
    if (!character)
        agentId = 0;
    // Compared again because the id may have become 0: with nothing bound, the id of a
    // non-character ends here without a rebuild.
    if (agentId == m_agent)
        return;
    // Read before m_character is overwritten, as the animate choice below needs the former state:
    // none to A is immediate, A to B or A to none is animated.
    const bool held = m_character != nullptr;
    Unregister();
    m_agent = agentId;
    m_character = character;
    Register();
    m_hidden = AsProfessionTransformationHides(m_character);
    // The first attachment shows at once; every other change fades.
    RecreateDisplay(!(m_character && !held));
}

void CAsProfession::Detach() {
    Unregister();
    m_agent = 0;
    m_character = nullptr;
    RecreateDisplay(true);
}

bool AsProfessionFadeStep(float dt, float target, float* opacity, float* velocity, float* applied) {
    const float before = *opacity;
    CtlSpringStep(AS_PROFESSION_SMOOTH_TIME, dt, target, opacity, velocity);
    if (before == target)
        return false;
    *applied = before;
    if (std::fabs(before - target) < 0.01f) {
        *opacity = *applied = target;
        *velocity = 0;
    }
    return true;
}

void CAsProfession::RecreateDisplay(bool animate) {
    // The old display must go first, because the new one is made under the same child id 0.
    FrameDestroyIfValid(FrameGetChild(m_frameId, 0));
    m_displayProc = nullptr;
    if (m_character)
        if (const FrameProc proc = AsProfessionGetDisplayProc(m_character)) {
            // The display takes its agent from its create parameter.
            void* param = reinterpret_cast<void*>(static_cast<uintptr_t>(m_agent));
            if (FrameCreate(m_frameId, AS_PROFESSION_DISPLAY_STYLE, 0, proc, param))
                m_displayProc = proc;
        }
    FrameInvalidateArrange(m_frameId);
    UpdateVisibility(animate);
}

void CAsProfession::UpdateVisibility(bool animate) {
    if (!m_character)
        return;
    const CharClient::CCoreStats* stats = m_character->GetCoreStats();
    const uint32_t display = FrameGetChild(m_frameId, 0);
    // The always-shown displays keep the opacity they set themselves (the
    // Ranger's follows the pet level).
    if (!stats || AsProfessionIsAlwaysShown(stats->GetProfession()))
        return;
    const CharClient::CSkillbar* bar = m_character->GetSkillbar();
    bool any = false;
    // One filled slot among 12 to 16 is enough for target 1; a missing skill bar counts as all
    // empty and gives 0.
    for (uint32_t slot = AS_PROFESSION_FIRST_SLOT; bar && slot <= AS_PROFESSION_LAST_SLOT; ++slot)
        any = any || bar->GetSlotSkillDef(slot) != nullptr;
    m_target = any ? 1.0f : 0.0f;
    if (!animate) {
        m_opacity = m_target;
        m_velocity = 0;
    }
    // Step applies nothing once the opacity equals the target, so a newly made display has to get
    // its opacity here.
    if (m_target == m_opacity && display)
        FrameSetOpacity(display, m_opacity);
}

void CAsProfession::Step(float dt) {
    // The core stats or the skill bar arrived after the character: listen
    // to them, and show what they say.
    if (m_character && (!m_coreStats || !m_skillbar || !m_transformations)) {
        const bool stats = m_coreStats != nullptr, bar = m_skillbar != nullptr;
        Register();
        // The core stats name the profession, so their arrival needs a rebuild, which updates the
        // visibility itself; a skill bar arriving alone only affects the opacity target.
        if (!stats && m_coreStats)
            RecreateDisplay(true);
        else if (!bar && m_skillbar)
            UpdateVisibility(true);
    }
    float applied = 0;
    if (!AsProfessionFadeStep(dt, m_target, &m_opacity, &m_velocity, &applied))
        return;
    if (const uint32_t display = FrameGetChild(m_frameId, 0))
        FrameSetOpacity(display, applied);
}

void CAsProfession::OnTransformationChanged(CharClient::CTransformationMgr*, uint32_t, uint32_t) {
    // A change that leaves the hiding flag as it was keeps the current display.
    const bool hidden = AsProfessionTransformationHides(m_character);
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    RecreateDisplay(true);
}

// A rebuild rather than a fade, since the profession selects the display's frame procedure.
void CAsProfession::OnProfessionChanged(CharClient::CCharacter*, uint32_t) { RecreateDisplay(true); }

void CAsProfession::OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void*) {
    ASSERTMSG(character == m_character, "character == m_character");
    if (AsProfessionIsProfessionSlot(slot))
        UpdateVisibility(true);
}

void CAsProfession::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AS_PROFESSION_WIDTH, AS_PROFESSION_HEIGHT};
}

void CAsProfession::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t display = FrameGetChild(m_frameId, 0)) {
        const Rect2f& r = record->content;
        FrameSetPosSize(display, Coord2f{0, 0}, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
    }
}

void CAsProfession::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    uint32_t agent = 0;
    // The agent comes either as an id through the HUD panel helper or, in the bar's own message,
    // as an agent object, where null unbinds.
    if (HudPanelBindAgent(hdr, in, &agent)) {
        SetAgent(agent);
        return;
    }
    if (hdr->msgId == AS_PROFESSION_MSG_SET_AGENT) {
        const auto* a = static_cast<const CAgent*>(in);
        SetAgent(a ? a->GetAgentId() : 0);
    }
    // Other owners' messages are none of the bar's business.
}

void CAsProfession::OnFrameMsg(uint32_t msgId, void* in, void*) {
    // Without a record the step runs with no elapsed time, and late sources are still registered.
    if (msgId == FRAME_MSG_UPDATE)
        Step(in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0.0f);
}

void AsProfessionProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsProfession>::Proc(hdr, in, out); }

}  // namespace Ui::AgentStatus
