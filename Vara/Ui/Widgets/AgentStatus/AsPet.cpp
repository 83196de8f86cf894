// The Ranger's profession display and its pet bar.

#include "Vara/Ui/Widgets/AgentStatus/AsPet.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfession.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionMeters.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "Vara/Ui/Widgets/Skillbar/SbPet.h"

namespace Ui::AgentStatus {

namespace {

// Looks the character up anew on each call and gives null for agent id 0 or while there is no
// client context. The pet bar and the pet's frame keep ids and go through here, so their callers
// must expect null at any time.
CharClient::CCharacter* CharacterOf(uint32_t agentId) {
    const CharClient::CContext* context = CharClientContext();
    return agentId && context ? context->CharacterGet(agentId) : nullptr;
}

// The frame's rectangle, relative to the frame (the pet frame's art
// reaches beyond it).
constexpr Rect2f AS_PET_FRAME_RECT{-32, -11, 162, 24};
// The part of the pet's frame that reacts to the mouse, relative to the frame's origin: 162 wide
// and 23 high. OnArrange places the health number in the same rectangle, so changing it moves
// both.
constexpr Rect2f AS_PET_HIT_RECT{-3, -8, 159, 15};

}  // namespace

bool AsPetLevelRestricted() { return CharClient::CharClientControlledLevelRestricted(AS_PET_RESTRICTION); }

// ---- the display ----

Coord2f CAsProfessionRanger::CommandsAt(float slide) {
    // From 0.8 on the commands already stand at their end position while the spring still settles.
    // Slide 0 gives y -20, 0.5 gives -11.5, and 0.8 or more gives -3; x stays at -2.
    const float t = slide >= 0.8f ? 1.0f : slide;
    return Coord2f{-11 + 9, 0 - 20 + 17 * t};
}

void CAsProfessionRanger::OnCreate(void* createParam) {
    // The create parameter is the agent id itself stored in the pointer's value, not an address to
    // read from.
    m_agent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(createParam));
    ASSERTMSG(m_agent, "m_agent");
    CharClient::CCharacter* character = CharacterOf(m_agent);
    // The assignment in the condition is intended: m_coreStats stays set only if there are stats
    // to register with, and the same pointer is used later to unregister.
    if (character && (m_coreStats = character->GetCoreStats()))
        m_coreStats->RegisterNotify(this);
    const uint32_t bar = FrameCreate(m_frameId, 8, 0, AsPetProc, nullptr);
    // The bar's handler reads the id out of the pointer during the message, so passing the
    // member's address leaves no link to this object.
    FrameSendMsg(bar, AS_PET_MSG_SET_AGENT, &m_agent, nullptr);
    // The pet commands (child 1); the hero panel's bar shows them without keys.
    const uint32_t parent = FrameGetParent(m_frameId);
    const uint32_t style = 0x10 | (parent && FrameTestStyles(parent, AS_PROFESSION_STYLE_PANEL) ? SB_PET_STYLE_NO_KEYS : 0);
    const uint32_t commands = FrameCreate(m_frameId, style, 1, SbPetProc, nullptr);
    FrameSendMsg(commands, SB_PET_MSG_SET_CHARACTER, character, nullptr);
    const CharClient::CKennel* kennel = character ? character->GetKennel() : nullptr;
    // An active slot equal to CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS counts as no pet out, and so does
    // a missing kennel.
    const bool out = kennel && kennel->GetActiveEquipSlot() != CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS;
    // Value and target start equal, here and for the opacity below, so a new display appears in
    // its final state instead of sliding or fading in.
    m_slide = m_slideTarget = out ? 1.0f : 0.0f;
    m_opacity = m_opacityTarget = AsPetLevelRestricted() ? 0.0f : 1.0f;
    FrameSetOpacity(m_frameId, m_opacity);
}

void CAsProfessionRanger::OnDestroy() {
    // The pointer may already be null, because OnCoreStatsUnreport drops it when the stats go
    // before the frame does.
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = nullptr;
    m_agent = 0;
}

void CAsProfessionRanger::OnLevelChanged(CharClient::CCharacter*, uint32_t) {
    // Only the target changes here; Step fades the opacity towards it over the following updates.
    m_opacityTarget = AsPetLevelRestricted() ? 0.0f : 1.0f;
}

void CAsProfessionRanger::OnCoreStatsUnreport(CharClient::CCharacter*) {
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    // Cleared so that OnDestroy does not unregister a second time from stats that are gone.
    m_coreStats = nullptr;
}

void CAsProfessionRanger::Step(float dt) {
    dt = std::max(dt, 0.0f);
    CtlSpringStep(SMOOTH_TIME, dt, m_slideTarget, &m_slide, &m_slideVelocity);
    // The spring only creeps towards its target, so within 0.01 the slide snaps onto it and the
    // velocity is cleared. Until then each step asks for an arrange, since OnArrange is what turns
    // the slide into the commands' position.
    if (std::fabs(m_slide - m_slideTarget) < 0.01f) {
        m_slide = m_slideTarget;
        m_slideVelocity = 0;
    } else {
        FrameInvalidateArrange(m_frameId);
    }
    float applied = 0;
    // The frame's opacity is set only when the fade step reports a value to apply.
    if (AsProfessionFadeStep(dt, m_opacityTarget, &m_opacity, &m_opacityVelocity, &applied))
        FrameSetOpacity(m_frameId, applied);
}

void CAsProfessionRanger::OnArrange(FrameArrangeRecord*) {
    if (const uint32_t bar = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(bar, Coord2f{-11, 0}, FrameGetNativeSize(bar));
    // The pet commands (child 1) follow the slide.
    if (const uint32_t commands = FrameGetChild(m_frameId, 1))
        FrameSetPosSize(commands, CommandsAt(m_slide), FrameGetNativeSize(commands));
}

void CAsProfessionRanger::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: Step(in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0.0f); break;
    case FRAME_MSG_NOTIFY:
        if (const auto* notify = static_cast<const FrameNotifyRecord*>(in);
            notify && notify->childCode == 0 && notify->notifyId == AS_PET_NOTIFY_FRAME) {
            // Child 0 is the pet bar, whose Rebuild sends 1 with a pet frame and 0 without. Only
            // the target moves, and Step carries the commands there.
            m_slideTarget = notify->value ? 1.0f : 0.0f;
            FrameInvalidateArrange(m_frameId);
        }
        break;
    default: break;
    }
}

// ---- the pet bar ----

CharClient::CCharacter* CAsPet::GetCharacter() const { return CharacterOf(m_agent); }

void CAsPet::OnDestroy() {
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_kennel = nullptr;
}

// Moves the bar to another agent. The old kennel is left before the new one is looked up, so the
// bar is registered with at most one. An id without a character or kennel leaves m_kennel null,
// and Rebuild then removes the pet's frame.
void CAsPet::SetAgent(uint32_t agentId) {
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_agent = agentId;
    CharClient::CCharacter* character = CharacterOf(agentId);
    m_kennel = character ? character->GetKennel() : nullptr;
    if (m_kennel)
        m_kennel->RegisterNotify(this);
    Rebuild();
}

void CAsPet::OnKennelDestroyed(CharClient::CKennel* kennel) {
    if (kennel != m_kennel)
        return;
    m_kennel->UnregisterNotify(this);
    // Must be null before Rebuild, which would otherwise ask the dying kennel for its active pet.
    m_kennel = nullptr;
    Rebuild();
}

// Replaces the pet's frame with one for the kennel's active pet, or with none. The old frame goes
// first because the new one takes the same child number, 0. The pet is handed over as an agent id
// in the pointer's value, which CAsPetPortrait::OnCreate unpacks.
void CAsPet::Rebuild() {
    FrameDestroyIfValid(FrameGetChild(m_frameId, 0));
    const CharClient::CCharacter* pet = m_kennel ? m_kennel->GetActiveRangerPetCharacter() : nullptr;
    uint32_t frame = 0;
    if (pet)
        frame = FrameCreate(m_frameId, 0x10, 0, AsPetPortraitProc,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(pet->GetAgentId())));
    // Tells the display whether a pet frame exists; it slides the pet commands by this value.
    FrameNotify(m_frameId, AS_PET_NOTIFY_FRAME, frame ? 1 : 0, nullptr);
    // A factor for OnMeasure: without a pet frame the bar measures zero height but keeps its full
    // width.
    m_height = frame ? 1.0f : 0.0f;
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void CAsPet::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AS_PET_BAR_WIDTH, std::ceil(AS_PET_BAR_HEIGHT * m_height)};
}

void CAsPet::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t frame = FrameGetChild(m_frameId, 0)) {
        const Rect2f& r = record->content;
        FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
    }
}

void CAsPet::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (hdr->msgId == AS_PET_MSG_SET_AGENT) {
        // A null payload means agent 0, which empties the bar.
        SetAgent(in ? *static_cast<const uint32_t*>(in) : 0);
        return;
    }
    ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
}

// ---- the pet's frame ----

CharClient::CCharacter* CAsPetPortrait::GetPet() const { return CharacterOf(m_pet); }

void CAsPetPortrait::OnCreate(void* createParam) {
    m_pet = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(createParam));
    ASSERTMSG(m_pet, "m_character");
    const uint32_t text = FrameCreate(m_frameId, 0x10, AS_PET_CHILD_TEXT, CtlTextProc, nullptr);
    if (text) {
        CtlTextSetFont(text, 6);
        CtlTextSetColor(text, 0xFFFFFFFF);
        FrameSetDepth(text, 1);
    }
    const CharClient::CCharacter* pet = GetPet();
    const CharClient::CHealth* health = pet ? pet->GetHealth() : nullptr;
    // Fills the number at once, so the frame does not wait for its first update; a pet without a
    // health record reads 0.
    SetNumber(health ? health->GetHealth() : 0.0f);
    // Hover, and the right button (bit 2) for the pet's menu.
    FrameSetMouseInput(m_frameId, 0x104);
}

void CAsPetPortrait::OnDestroy() { CtlArtForget(m_frameId); }

void CAsPetPortrait::SetNumber(float health) {
    // Compares the unrounded health, so the text is encoded again only when the value really
    // moved.
    if (health == m_health)
        return;
    m_health = health;
    // Rounds up so that a pet with a little health left does not read 0: 0.3 shows as 1 and 41.2
    // as 42. Zero and negative health show as 0.
    const uint32_t shown = health > 0 ? static_cast<uint32_t>(std::ceil(health)) : 0u;
    if (const uint32_t text = FrameGetChild(m_frameId, AS_PET_CHILD_TEXT))
        CtlTextSetCodedText(text, TextEncodeStrWithParams(AS_PROFESSION_TEXT_NUMBER, {TextParam::Number(1, shown)}).words);
}

void CAsPetPortrait::Step() {
    const CharClient::CCharacter* pet = GetPet();
    const CharClient::CHealth* health = pet ? pet->GetHealth() : nullptr;
    if (health)
        SetNumber(health->GetHealth());
    // Redrawn on each update even if the number is unchanged, because the tracker's smoothed
    // fraction can still be moving. When the health record is missing, the number keeps its last
    // value.
    FrameInvalidate(m_frameId);
}

void CAsPetPortrait::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    const CharClient::CCharacter* pet = GetPet();
    if (!pet)
        return;
    // The pet's icon needs its companion's icon art, which the kennel's
    // records do not carry: the bar shows without it.
    const Rect2f area{rect.x0 + AS_PET_FRAME_RECT.x0, rect.y0 + AS_PET_FRAME_RECT.y0, rect.x0 + AS_PET_FRAME_RECT.x1,
                      rect.y0 + AS_PET_FRAME_RECT.y1};
    // The size of AS_PET_FRAME_RECT, 32 + 162 by 11 + 24; the two must change together. Frame art
    // and fill share it and the same area, which keeps them aligned.
    const Coord2f dims{194, 35};
    AsDrawArtWhole(m_frameId, 3, area, 0xFFFFFFFF, AS_PET_ART_FRAME, dims);
    const CCombatTracker* tracker = CombatTrackerGet();
    const CAgent* agent = pet->GetAgent();
    float fraction = 0;
    // The tracker's smoothed fraction once it follows the pet; the health
    // record's own until then.
    if (tracker && agent && tracker->IsInitialized() && tracker->FindHistory(agent->GetAgentId())) {
        fraction = tracker->GetHealthRatio(agent);
    } else if (const CharClient::CHealth* health = pet->GetHealth(); health && health->GetMaxHealth() > 0) {
        // Reached only with a maximum above 0, so there is no division by zero; 45 of 60 gives
        // 0.75. With neither a tracked history nor a usable record the fill stays at 0.
        fraction = health->GetHealth() / health->GetMaxHealth();
    }
    AsDrawMeterFill(m_frameId, 4, area, Rect2f{0, 0, 1, 1}, 0xFFFFFFFF, AS_PET_ART_FILL, dims,
                    std::clamp(fraction, 0.0f, 1.0f));
}

void CAsPetPortrait::OnArrange(FrameArrangeRecord*) {
    ContextMenuFitChild(m_frameId, AS_PET_CHILD_MENU);
    if (const uint32_t text = FrameGetChild(m_frameId, AS_PET_CHILD_TEXT))
        FrameSetPosSize(text, Coord2f{AS_PET_HIT_RECT.x0, AS_PET_HIT_RECT.y0},
                        Coord2f{AS_PET_HIT_RECT.x1 - AS_PET_HIT_RECT.x0, AS_PET_HIT_RECT.y1 - AS_PET_HIT_RECT.y0});
}

void CAsPetPortrait::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE: Step(); break;
    case FRAME_MSG_HIT_TEST: {
        auto* test = static_cast<FrameHitTestRecord*>(in);
        // The point is tested against the frame's own coordinates. Left and top edges count as
        // inside, right and bottom as outside: x -3 hits, x 159 does not.
        const Coord2f p = test->point;
        if (test->result)
            *test->result = p.x >= AS_PET_HIT_RECT.x0 && p.x < AS_PET_HIT_RECT.x1 && p.y >= AS_PET_HIT_RECT.y0 &&
                                    p.y < AS_PET_HIT_RECT.y1
                                ? 1
                                : 0;
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in)) {
            const CharClient::CCharacter* pet = GetPet();
            const CharClient::CHealth* health = pet ? pet->GetHealth() : nullptr;
            // An existing tooltip is kept, so repeated enter messages do not stack a second one.
            // Its values are taken when it is made; Step does not refresh them.
            if (!health || FrameGetChild(m_frameId, AS_PET_CHILD_TOOLTIP))
                break;
            char16_t values[64];
            AsProfessionFormatValues(health->GetHealth(), health->GetMaxHealth(), values);
            const TextCoded tip = TextEncodeStrWithParams(AS_PET_TEXT_TIP, {TextParam::Literal(7, TextLiteral{values})});
            CtlTooltipCreateText(m_frameId, AS_PET_CHILD_TOOLTIP, CtlTooltipText{tip.words, 512});
        } else {
            FrameDestroyIfValid(FrameGetChild(m_frameId, AS_PET_CHILD_TOOLTIP));
        }
        break;
    case FRAME_MSG_MOUSE_UP:
        // The right button opens the pet's menu where it was let go.
        if (const auto* mouse = static_cast<const FrameMouseRecord*>(in); mouse && mouse->button == 2)
            CmRangerPetOpen(m_frameId, AS_PET_CHILD_MENU, Coord2f{mouse->x, mouse->y});
        break;
    default: break;
    }
}

void AsProfessionRangerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionRanger>::Proc(hdr, in, out);
}
void AsPetProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsPet>::Proc(hdr, in, out); }
void AsPetPortraitProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsPetPortrait>::Proc(hdr, in, out);
}

// ---- the Ranger's gauge ----

void CAsProfessionRangerGauge::SetCharacter(CharClient::CCharacter* character) {
    // Leaves the old character before anything else, so a rebind, even to the same character,
    // never registers twice.
    if (m_character)
        m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_character = nullptr;
    // The skill slot is built anew on each bind, also for a null character, so it does not keep
    // pointing at the previous one.
    FrameDestroyIfValid(FrameGetChild(m_frameId, CHILD_SLOT));
    const uint32_t slot = SLOT;
    if (const uint32_t frame = FrameCreate(m_frameId, 0x30, CHILD_SLOT, SkillbarSlotProc, nullptr)) {
        FrameSendMsg(frame, SKILLBAR_SLOT_MSG_SET_SLOT, const_cast<uint32_t*>(&slot), nullptr);
        FrameSendMsg(frame, SKILLBAR_SLOT_MSG_SET_CHARACTER, character, nullptr);
        FrameSetDepth(frame, 1);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    // Binding null ends here: the gauge has no character, and the next Step hides it.
    if (!character)
        return;
    const CharClient::CCoreStats* stats = character->GetCoreStats();
    ASSERTMSG(stats && stats->GetProfession() == AS_PROFESSION_RANGER,
              "m_character->GetCoreStats()->GetProfession() == CHAR_PROFESSION_RANGER");
    // Stored only after the profession check; from here on, OnDestroy, OnCharacterDestroyed or the
    // next bind must remove the registration.
    m_character = character;
    m_character->AddNotify(static_cast<CharClient::ICharacterNotify*>(this));
}

void CAsProfessionRangerGauge::OnCharacterDestroyed(CharClient::CCharacter* character) {
    if (character != m_character)
        return;
    m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_character = nullptr;
}

void CAsProfessionRangerGauge::OnDestroy() {
    if (m_character)
        m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_character = nullptr;
    CtlArtForget(m_frameId);
}

void CAsProfessionRangerGauge::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{SIZE, SIZE + GAP + SLOT_SIZE};
}

void CAsProfessionRangerGauge::OnArrange(FrameArrangeRecord*) {
    // Centred under the gauge with GAP between them, matching the height that OnMeasure reports.
    if (const uint32_t slot = FrameGetChild(m_frameId, CHILD_SLOT))
        FrameSetPosSize(slot, Coord2f{(SIZE - SLOT_SIZE) / 2, SIZE + GAP}, Coord2f{SLOT_SIZE, SLOT_SIZE});
}

void CAsProfessionRangerGauge::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    // The HUD root hands the pet panel the character itself.
    if (hdr->msgId == HUD_PANEL_MSG_BIND)
        SetCharacter(static_cast<CharClient::CCharacter*>(in));
}

void CAsProfessionRangerGauge::Step(float dt) {
    const CharClient::CSkillbar* bar = m_character ? m_character->GetSkillbar() : nullptr;
    // The gauge shows only while the character's skill slot SLOT holds a skill. While hidden, the
    // value and the drift stand still.
    const bool shown = bar && bar->GetSlotSkillDef(SLOT) != nullptr;
    if (FrameIsShown(m_frameId) != shown)
        FrameShow(m_frameId, shown);
    if (!shown)
        return;
    // The server's meter may be anything: the gauge shows it within 0 and 1.
    const CharClient::CProfession* record = m_character->GetProfession();
    float v = record ? record->GetResourceFraction() : 0.0f;
    // The finite check has to come first: std::clamp passes a NaN through, and once in the spring
    // it would stay in m_value and m_velocity.
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    CtlSpringStep(SMOOTH_TIME, std::max(dt, 0.0f), v, &m_value, &m_velocity);
    // Snapping lets the value land exactly on its target, so a full meter reaches the 1.0 at which
    // Draw switches to ART_TOP_FULL.
    if (std::fabs(m_value - v) < EPSILON) {
        m_value = v;
        m_velocity = 0;
    }
    // The drift speeds up with the value: at 1 it is 50 units a second across and 1 down the art,
    // at 0.5 half of that, at 0 none. Wrapping at SIZE, one full width of the art, keeps the
    // offsets small.
    m_scroll[0] = std::fmod(m_scroll[0] + 50.0f * m_value * std::max(dt, 0.0f), SIZE);
    m_scroll[1] = std::fmod(m_scroll[1] + 1.0f * m_value * std::max(dt, 0.0f), SIZE);
    FrameInvalidate(m_frameId);
}

void CAsProfessionRangerGauge::Draw(const Rect2f& rect) {
    // Only the upper SIZE by SIZE square is painted; the rest of the frame belongs to the skill
    // slot.
    const Rect2f area{rect.x0, rect.y0, rect.x0 + SIZE, rect.y0 + SIZE};
    const Coord2f dims{SIZE, SIZE};
    AsDrawArtWhole(m_frameId, 0, area, 0xFFFFFFFF, ART_BASE, dims);
    // The fill rises from the bottom, drifting; the second copy mirrored.
    const float v = std::clamp(m_value, 0.0f, 1.0f);
    if (v > 0) {
        // Rectangle and art are cut by the same share, so the fill is uncovered rather than
        // stretched. At v 0.25 the lowest quarter is drawn, with art rows from sy + 0.75 to sy +
        // 1. The drift takes coordinates past 1, so it relies on the art repeating.
        const Rect2f filled{area.x0, area.y1 - SIZE * v, area.x1, area.y1};
        const float sx = m_scroll[0] / SIZE, sy = m_scroll[1] / SIZE;
        AsDrawArt(m_frameId, 1, filled, Rect2f{sx, sy + 1 - v, sx + 1, sy + 1}, 0xFFFFFFFF, ART_FILL, dims);
        // Mirrored by running the horizontal coordinate backwards, from 1 - sx to -sx, and drawn
        // at about half opacity so the first copy shows through.
        AsDrawArt(m_frameId, 1, filled, Rect2f{1 - sx, sy + 1 - v, -sx, sy + 1}, 0x80FFFFFF, ART_FILL, dims);
    }
    AsDrawArtWhole(m_frameId, 2, area, 0xFFFFFFFF, m_value >= 1.0f ? ART_TOP_FULL : ART_TOP, dims);
}

void CAsProfessionRangerGauge::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE) {
        Step(in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0.0f);
    } else if (msgId == FRAME_MSG_CONTENT) {
        // Draw does not begin the content itself here, unlike CAsPetPortrait::Draw, so this call
        // must come before it.
        CtlArtBeginContent(m_frameId);
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
    }
}

void AsProfessionRangerGaugeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsProfessionRangerGauge>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
