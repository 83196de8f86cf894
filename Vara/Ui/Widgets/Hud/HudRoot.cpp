// The combat HUD's root.

#include "Vara/Ui/Widgets/Hud/HudRoot.h"

#include <algorithm>
#include <cmath>

#include "Services/File3/FileId.h"
#include "Services/Token/Token.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlModel.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsDeathPenalty.h"
#include "Vara/Ui/Widgets/AgentStatus/AsExperienceBar.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelfMeters.h"
#include "Vara/Ui/Widgets/Hud/HudKeyPrompt.h"
#include "Vara/Ui/Widgets/Hud/HudOrnaments.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/Hud/HudSide.h"
#include "Vara/Ui/Widgets/Skillbar/SbCombatStance.h"
#include "Vara/Ui/Widgets/Skillbar/SbRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbWeaponSwap.h"

namespace Ui {

namespace {

constexpr uint32_t HUD_MODEL_STYLE = 32;
// The break bar is given this size as fixed input instead of its own native one. The gap is
// applied before the break bar when there is one, and again before the buff bar.
constexpr float BREAK_BAR_WIDTH = 256, BREAK_BAR_HEIGHT = 10, BREAK_BAR_GAP = 8;
// This is the size of one art piece, three of which Draw lays out: two halves meeting at the
// middle and a backdrop centred over the seam.
constexpr Coord2f BAR_ART{1024, 128};
// The key prompt's timer and how often it looks while the character may not
// take the prompt yet.
constexpr uint32_t PROMPT_TIMER = 0;
constexpr float PROMPT_RETRY_SECONDS = 1.0f;

// Only the top byte is filled, so that a colour can be added with a bitwise or. Clamping comes
// first to keep the result within a byte: 0.25 gives 63.75, rounds to 64 and becomes 0x40000000.
uint32_t AlphaByte(float a) { return static_cast<uint32_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)) << 24; }

// An absent frame is reported with zeros, so sums built on a placement still work when a panel
// slot was empty.
struct Placed {
    float x = 0, y = 0, w = 0, h = 0;
};
// The caller's rectangle is passed on by a writable pointer: pass a copy to keep an area whole, or
// the same one again to continue from what the last call left. The mask tells which of width and
// height are inputs, and the placement actually chosen comes back in the parameters.
Placed Margins(uint32_t frameId, uint32_t flags, Rect2f* rect, uint32_t mask = 0, float width = 0, float height = 0) {
    if (!frameId)
        return Placed{};
    FrameMarginsParams params{mask, width, height};
    FrameSetMargins(frameId, flags, rect, &params);
    return Placed{params.x, params.y, params.outWidth, params.outHeight};
}

// At its native size, centred on a point.
void PlaceCentred(uint32_t frameId, float cx, float cy) {
    if (!frameId)
        return;
    // The limits are the HUD's maximum width both ways, not the area being arranged, so a small
    // panel does not shrink the measured size through them.
    const Coord2f size = FrameMeasureOrZero(frameId, Coord2f{HUD_MAX_WIDTH, HUD_MAX_WIDTH});
    FrameSetPosSize(frameId, Coord2f{cx - size.x / 2, cy - size.y / 2}, size);
}

}  // namespace

bool HudProfessionHasModels(uint32_t profession) {
    // Professions 2 to 9: create, remove, create, remove, remove, remove, create, create.
    static constexpr bool TABLE[8] = {true, false, true, false, false, false, true, true};
    // The range test has to stand before the table access, because the index is the profession
    // less 2: 2 reads entry 0, 9 reads entry 7, while 1 or 10 answers false without touching the
    // table.
    return profession >= 2 && profession <= 9 && TABLE[profession - 2];
}

CharClient::CCharacter* HudGetCharacter() {
    CharClient::CContext* context = CharClientContext();
    // Null covers both a missing context and a context without a controlled character; Bind takes
    // either as having nobody to show.
    return context ? context->GetControlledCharacter() : nullptr;
}

// The kind decides first, and the status key counts only for kinds without a case of their own.
// Kind 15 therefore shows nothing even for the keyed profession with its key held. A result of 0
// means no model.
uint32_t HudOrnamentModel(uint32_t kind, uint32_t profession, bool keyed) {
    switch (kind) {
    case 5: return HUD_ORNAMENT_MODEL_STATE_5;
    case 10: return HUD_ORNAMENT_MODEL_STATE_10;
    case 11: return HUD_ORNAMENT_MODEL_STATE_11;
    case 12: return HUD_ORNAMENT_MODEL_STATE_12;
    case 13: return HUD_ORNAMENT_MODEL_STATE_13;
    case 14: return HUD_ORNAMENT_MODEL_STATE_14;
    case 15: return 0;
    case 16: return HUD_ORNAMENT_MODEL_STATE_16;
    default: return profession == HUD_ORNAMENT_PROFESSION_KEYED && keyed ? uint32_t{HUD_ORNAMENT_MODEL_KEYED} : 0u;
    }
}

bool HudMapExcludesPrompt() {
    const ICharWorldQuery& world = CharWorld();
    return world.IsCurrentMapNonDefaultMode() || world.IsCurrentMapWvw();
}

// An empty panel slot arrives as a null procedure and leaves the child out, so users of a child
// must look it up and accept zero. A hidden child is created all the same and waits for a later
// show.
void CHudRoot::CreateChild(uint32_t code, uint32_t style, FrameProc proc, int depth, bool hidden) {
    if (!proc)
        return;
    const uint32_t child = FrameCreate(m_frameId, style, code, proc, nullptr);
    if (!child)
        return;
    if (depth >= 0)
        FrameSetDepth(child, depth);
    if (hidden)
        FrameShow(child, false);
}

void CHudRoot::OnCreate(void*) {
    // Before the interface runs (a scene of a program without a graphics
    // device) there is no art to draw the HUD with: the panel stays empty.
    if (!MaterialCacheGet()->IsInitialized())
        return;
    // Each flag remembers that a registration was made, since either service may be absent now and
    // present by the time the HUD is destroyed.
    if (CharClient::CContext* context = CharClientContext()) {
        context->AddNotify(this);
        m_contextRegistered = true;
    }
    if (AcController* anim = AnimControllerGet()) {
        anim->Register(this);
        m_animRegistered = true;
    }
    constexpr uint32_t PARENT = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
    // The depths given here leave 1 and 19 free for the two ornament models, which are created
    // later: the back one comes right after the overlay at 0 and the front one after all of these
    // children.
    CreateChild(HUD_CHILD_EXPERIENCE, 48, AgentStatus::AsExperienceBarProc, 2);
    CreateChild(HUD_CHILD_LEFT, 16, HudLeftProc, -1);
    CreateChild(HUD_CHILD_WEAPONS, SKILLBAR_ROOT_STYLE_WEAPONS | PARENT, SkillbarRootProc, 4);
    CreateChild(HUD_CHILD_PROFESSION, 16, HudPanelGet(HUD_PANEL_PROFESSION_BAR), 11);
    CreateChild(HUD_CHILD_SWAP, 16, SbWeaponSwapProc, 9);
    CreateChild(HUD_CHILD_STANCE, 16, SbCombatStanceProc, 10);
    CreateChild(HUD_CHILD_HEALTH, 48, AgentStatus::AsSelfMetersHealthProc, 6);
    CreateChild(HUD_CHILD_DEATH_PENALTY, 16, AgentStatus::AsDeathPenaltyProc, 17);
    CreateChild(HUD_CHILD_BROKEN_EQUIPMENT, 16, HudPanelGet(HUD_PANEL_BROKEN_EQUIPMENT), 18);
    CreateChild(HUD_CHILD_ENDURANCE, 48, AgentStatus::AsSelfMetersEnduranceProc, 5);
    CreateChild(HUD_CHILD_BREAK_BAR, 16, HudPanelGet(HUD_PANEL_BREAK_BAR), 7);
    CreateChild(HUD_CHILD_KEY_PROMPT, 48, HudKeyPromptProc, 8, true);
    CreateChild(HUD_CHILD_METER, 48, HudMeterProc, 3, true);
    CreateChild(HUD_CHILD_UTILITIES, SKILLBAR_ROOT_STYLE_UTILITIES | PARENT, SkillbarRootProc, 4);
    CreateChild(HUD_CHILD_BUFF_BAR, 16, HudPanelGet(HUD_PANEL_BUFF_BAR), 8);
    CreateChild(HUD_CHILD_ANIM_OVERLAY, 16, HudAnimOverlayProc, 0);
    // Bind does nothing until this is set. The children must exist by then, because Bind tells
    // them the character by message and returns early when it is called again with the same one.
    m_bound = true;
    Bind(HudGetCharacter());
    ApplyFades();
}

// The character, the combatant, the context and the controller hold this object as a listener, so
// each registration has to be withdrawn before the object goes. The context and controller are
// fetched again rather than remembered, as they may be gone already.
void CHudRoot::OnDestroy() {
    FrameKillTimer(m_frameId, PROMPT_TIMER);
    if (m_character && m_characterRegistered)
        m_character->RemoveNotify(this);
    m_characterRegistered = false;
    if (m_combatant)
        m_combatant->RemoveCombatantNotify(this);
    m_combatant = nullptr;
    if (m_contextRegistered)
        if (CharClient::CContext* context = CharClientContext())
            context->RemoveNotify(this);
    if (m_animRegistered)
        if (AcController* anim = AnimControllerGet())
            anim->Unregister(this);
    m_contextRegistered = m_animRegistered = false;
    CtlArtForget(m_frameId);
}

// The two model frames are made and destroyed as a pair. Creating leaves a frame that already
// exists alone, so going from one profession with models to another keeps the controls and only
// their file changes.
void CHudRoot::Models(bool create) {
    for (uint32_t code : {HUD_CHILD_MODEL_BACK, HUD_CHILD_MODEL_FRONT}) {
        const uint32_t child = Child(code);
        if (!create) {
            FrameDestroyIfValid(child);
        } else if (!child) {
            const uint32_t model = FrameCreate(m_frameId, HUD_MODEL_STYLE, code, CtlModelProc, nullptr);
            FrameSetDepth(model, code == HUD_CHILD_MODEL_BACK ? 1 : 19);
            // The notify target is read back as the model control's notify
            // interface: the address of that base, not of the HUD root.
            FrameSetNotifyTarget(model, static_cast<ICtlModelNotify*>(this));
        }
    }
}

// Without the model frames the answer is 0, whatever the stored state would select.
uint32_t CHudRoot::GetOrnamentModel() const {
    return Child(HUD_CHILD_MODEL_BACK) ? HudOrnamentModel(m_ornamentKind, m_profession, m_ornamentKeyed) : 0;
}

// Reads the mechanic's state and the status key afresh, chooses one file and gives it to both
// model controls. It also runs when the controls do not exist; then only the remembered state
// changes.
void CHudRoot::UpdateModels() {
    const CharClient::CProfession* mechanic = m_character ? m_character->GetProfession() : nullptr;
    const uint32_t kind = mechanic ? mechanic->GetState() : HUD_ORNAMENT_KIND_NONE;
    const CombatClient::ICombatContext* combat = CombatClient::CombatGetContext();
    // The tests go from context to combatant to handle, so the state is asked for only with a
    // handle that is there.
    const bool keyed = combat && m_combatant && m_combatant->GetCombatHandle() &&
                       combat->GetHandleState(m_combatant->GetCombatHandle(), HUD_ORNAMENT_STATUS_KEY);
    // The update message compares the mechanic's state with this value. Were it not stored, the
    // difference would remain and the sequences would be started again on each update.
    m_ornamentKind = kind;
    m_ornamentKeyed = keyed;
    const uint32_t file = HudOrnamentModel(kind, m_profession, keyed);
    for (uint32_t code : {HUD_CHILD_MODEL_BACK, HUD_CHILD_MODEL_FRONT}) {
        const uint32_t child = Child(code);
        // The instance is cast only after the frame's class is confirmed to be the model control.
        auto* model = child && FrameHasClass(child, CtlModelProc) ? static_cast<CtlModel*>(FrameGetInstance(child)) : nullptr;
        if (!model)
            continue;
        model->SetModelFloat(1.0f);
        if (!file) {
            model->SetModelFile(nullptr);
            model->PlayAnimation(ModelAnimPlayDesc{});
            continue;
        }
        // Without the model system (a program without a graphics device)
        // the control keeps no model, only its sequence.
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(file, 0, name);
        model->SetModelFile(ModelIsShutDown() ? nullptr : name);
        ModelAnimPlayDesc play{};
        // Both controls load the same file and differ in the sequence they play, so one model
        // surrounds the bars from behind and in front.
        play.token = Token64(code == HUD_CHILD_MODEL_BACK ? HUD_ORNAMENT_SEQUENCE_BACK : HUD_ORNAMENT_SEQUENCE_FRONT).Bits();
        play.speed = 1.0f;
        play.duration = -1.0f;  // looping
        play.startOffset = code == HUD_CHILD_MODEL_BACK ? -1.0f : 0.0f;
        model->PlayAnimation(play);
    }
}

// The ornament's key goes to the models and other keys go on to PromptKey, which drops those it
// does not know. For the ornament the flag is not used, because UpdateModels asks the combat
// context for the current state itself.
void CHudRoot::StatusKey(CombatClient::ICombatant* combatant, uint32_t key, bool on) {
    if (key == HUD_ORNAMENT_STATUS_KEY) {
        ASSERTMSG(combatant == m_combatant, "m_combatant == combatant");
        UpdateModels();
        return;
    }
    PromptKey(combatant, key, on);
}

// Moves the whole HUD to another character, or to none when it is null. Listeners leave the old
// objects before the members are overwritten, and the new members are stored before anything else
// runs, because BindPanels, FollowProfession and MeterVisibility read them instead of taking an
// argument.
void CHudRoot::Bind(CharClient::CCharacter* character) {
    if (!m_bound || character == m_character)
        return;
    if (m_combatant)
        m_combatant->RemoveCombatantNotify(this);
    if (m_character && m_characterRegistered)
        m_character->RemoveNotify(this);
    m_character = character;
    // Registration can be refused, and the flag keeps that answer so that the listener is later
    // removed only where it was accepted.
    m_characterRegistered = character && character->AddNotify(this);
    m_combatant = character ? character->GetCombatant() : nullptr;
    if (m_combatant)
        m_combatant->AddCombatantNotify(this);
    // The listener reports changes from here on, so the bar the combatant already has must be read
    // once now. An id of 0 stands for no bar.
    const CombatClient::BreakBar* bar = m_combatant ? m_combatant->GetBreakBar() : nullptr;
    m_breakBar = bar ? bar->id : 0;

    for (uint32_t code : {HUD_CHILD_WEAPONS, HUD_CHILD_UTILITIES})
        if (const uint32_t root = Child(code))
            FrameSendMsg(root, SKILLBAR_ROOT_MSG_SET_CHARACTER, character, nullptr);
    if (const uint32_t stance = Child(HUD_CHILD_STANCE))
        FrameSendMsg(stance, SB_COMBAT_STANCE_MSG_SET_CHARACTER, character, nullptr);
    if (const uint32_t bar = Child(HUD_CHILD_EXPERIENCE))
        FrameSendMsg(bar, AgentStatus::AS_EXPERIENCE_BAR_MSG_SET_CHARACTER, character, nullptr);
    if (const uint32_t swap = Child(HUD_CHILD_SWAP))
        FrameSendMsg(swap, SB_WEAPON_SWAP_MSG_SET_CHARACTER, character, nullptr);
    BindPanels();
    if (const uint32_t breakBar = Child(HUD_CHILD_BREAK_BAR))
        FrameShow(breakBar, m_breakBar != 0);
    if (const uint32_t dp = Child(HUD_CHILD_DEATH_PENALTY))
        if (auto* icon = static_cast<AgentStatus::CAsDeathPenalty*>(FrameGetInstance(dp)))
            icon->SetDeathPenalty(character);
    // Forgetting the profession keeps FollowProfession from returning early when the old and new
    // characters share one. The pet panel is then rebuilt for the new character instead of staying
    // with the old.
    m_profession = PROFESSION_UNSET;
    FollowProfession();
    // The prompt and the meter start over with the new character.
    if (auto* prompt = static_cast<CHudKeyPrompt*>(FrameGetInstance(Child(HUD_CHILD_KEY_PROMPT))))
        if (prompt->IsArmed())
            prompt->Hide();
    // Without a character the meter is fed 1, the value that counts as full. The sample comes
    // before the visibility is decided.
    if (auto* meter = static_cast<CHudMeter*>(FrameGetInstance(Child(HUD_CHILD_METER))))
        meter->Sample(character ? character->GetMeterValue() : 1.0f);
    MeterVisibility();
    ArmPromptTimer();
    // FollowProfession may just have made model frames and a pet panel that have no opacity yet,
    // and the penalty icon may have changed between active and inactive, so the fades are applied
    // after both.
    ApplyFades();
    FrameInvalidateMeasure(m_frameId);
}

// A prompt timer that fires while the character is busy ends without being armed again. This
// notice is what restarts it once the character is no longer busy, and it switches the meter
// between its full and dimmed looks.
void CHudRoot::OnAgentState61(CharClient::CCharacter* character, bool, uint32_t, const uint8_t*) {
    ASSERTMSG(character == m_character, "character == m_character");
    // Once the character is free again the prompt may come back.
    if (!character->IsBusy())
        ArmPromptTimer();
    MeterVisibility();
}

// Full means exactly 1, and only crossing it alters the visibility. From 0.5 to 0.4 the meter just
// takes the sample; from 1 to 0.9 it appears dimmed, and from 0.9 back to 1 it hides, unless the
// character is busy.
void CHudRoot::OnMeterValueChanged(CharClient::CCharacter* character, float previous) {
    ASSERTMSG(character == m_character, "character == m_character");
    const float value = character->GetMeterValue();
    if (auto* meter = static_cast<CHudMeter*>(FrameGetInstance(Child(HUD_CHILD_METER))))
        meter->Sample(value);
    // A change between two values below full leaves the meter as it shows.
    if (previous == 1.0f || value == 1.0f)
        MeterVisibility();
}

void CHudRoot::PromptEnded(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    if (auto* prompt = static_cast<CHudKeyPrompt*>(FrameGetInstance(Child(HUD_CHILD_KEY_PROMPT))))
        prompt->Hide();
    // A pending retry would otherwise fire after the end and could show the prompt again.
    FrameKillTimer(m_frameId, PROMPT_TIMER);
    MeterVisibility();
}

// Handles the two status keys that bear on the prompt. It takes the character from the combatant
// and lets HasPrompt settle the matter, since one key's change alone does not tell whether the
// prompt still stands.
void CHudRoot::PromptKey(CombatClient::ICombatant* combatant, uint32_t key, bool on) {
    ASSERTMSG(combatant == m_combatant, "m_combatant == combatant");
    if (key != CharClient::CCharacter::PROMPT_KEY_BAR && key != CharClient::CCharacter::PROMPT_KEY_OFFER)
        return;
    CharClient::CCharacter* character = combatant ? combatant->GetCharacter() : nullptr;
    if (!character)
        return;
    const bool holds = character->HasPrompt();
    // A bar coming on or an offer going off may end the prompt; a bar going
    // off or an offer coming on may bring it at once.
    const bool mayEnd = on == (key == CharClient::CCharacter::PROMPT_KEY_BAR);
    // Traced through the comparison above: bar on is true against true and offer off is false
    // against false, so both may end it. Bar off and offer on compare unequal and fall to the
    // branch that may bring it.
    if (mayEnd) {
        if (holds)
            return;
        if (auto* prompt = static_cast<CHudKeyPrompt*>(FrameGetInstance(Child(HUD_CHILD_KEY_PROMPT))))
            if (prompt->IsArmed())
                prompt->Hide();
        FrameKillTimer(m_frameId, PROMPT_TIMER);
    } else if (holds) {
        FrameKillTimer(m_frameId, PROMPT_TIMER);
        // A timer of zero seconds is used instead of showing the prompt directly, so that
        // PromptTimer's checks for a busy character, the map and a living agent apply here too.
        FrameSetTimer(m_frameId, PROMPT_TIMER, 0);
    }
}

void CHudRoot::ArmPromptTimer() {
    // One timer at a time: a new arming replaces the pending one.
    FrameKillTimer(m_frameId, PROMPT_TIMER);
    FrameSetTimer(m_frameId, PROMPT_TIMER, PROMPT_RETRY_SECONDS);
}

// The order of the tests is the rule: no character or an excluded map hides the meter, then being
// busy shows it fully even at a value of 1, and only after that does the value count. An idle
// character at 0.6 gets the dimmed meter.
void CHudRoot::MeterVisibility() {
    auto* meter = static_cast<CHudMeter*>(FrameGetInstance(Child(HUD_CHILD_METER)));
    if (!meter)
        return;
    // The meter stays off where the map's rules have no timed state.
    if (!m_character || HudMapExcludesPrompt())
        meter->Hide();
    else if (m_character->IsBusy())
        meter->ShowFull();
    else if (m_character->GetMeterValue() == 1.0f)
        meter->Hide();
    else
        meter->ShowDimmed();
}

// One firing has three outcomes. It arms itself again while there is no character, or one that is
// dead or without an agent; it stops silently when busy or on an excluded map; otherwise it shows
// an offered prompt and stops.
void CHudRoot::PromptTimer() {
    auto* prompt = static_cast<CHudKeyPrompt*>(FrameGetInstance(Child(HUD_CHILD_KEY_PROMPT)));
    if (!prompt)
        return;
    if (!m_character) {
        ArmPromptTimer();
        return;
    }
    // Busy, or on a map whose rules keep the prompt away: nothing until the
    // character's state tells again.
    if (m_character->IsBusy() || HudMapExcludesPrompt())
        return;
    // Alive and with its agent in the world: the prompt shows when offered.
    if (m_character->IsAlive() && m_character->GetAgent()) {
        if (m_character->HasPrompt() && !prompt->IsArmed())
            prompt->Show();
        // There is no retry even if nothing was offered: an offer that comes on later reaches
        // PromptKey, which sets the timer itself.
        return;
    }
    ArmPromptTimer();
}

// Runs from Bind and from each update message, so the comparison below is what keeps frames from
// being remade continually. A character whose core stats are not there yet counts as having no
// profession and is picked up on a later update.
void CHudRoot::FollowProfession() {
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    const uint32_t profession = stats ? stats->GetProfession() : HUD_NO_PROFESSION;
    if (profession == m_profession)
        return;
    // The order counts: UpdateModels reads the stored profession, and the model frames must exist
    // before it can give them a file.
    m_profession = profession;
    Models(HudProfessionHasModels(profession));
    UpdateModels();
    // The ranger's pet panel is made again for every character it serves.
    FrameDestroyIfValid(Child(HUD_CHILD_RANGER_PET));
    if (profession == HUD_PROFESSION_RANGER)
        if (const FrameProc pet = HudPanelGet(HUD_PANEL_RANGER_PET)) {
            // Style 0x100: the create parameter names the HUD root as its notify target.
            CtlCreateParam param{this, 0};
            const uint32_t panel = FrameCreate(m_frameId, 304, HUD_CHILD_RANGER_PET, pet, &param);
            FrameSetDepth(panel, 5);
            // This panel takes the character pointer itself, whereas the panels served by
            // BindPanels get the address of an agent id under the same message.
            FrameSendMsg(panel, HUD_PANEL_MSG_BIND, m_character, nullptr);
        }
    FrameInvalidateMeasure(m_frameId);
}

// The id lives in a local variable, so the address sent is good only during the message and a
// receiver has to copy the number. The member keeps the value last sent, for the update message to
// compare with.
void CHudRoot::BindPanels() {
    uint32_t agent = m_character ? m_character->GetAgentId() : 0;
    m_panelAgent = agent;
    for (uint32_t code : {HUD_CHILD_PROFESSION, HUD_CHILD_BREAK_BAR, HUD_CHILD_BUFF_BAR, HUD_CHILD_HEALTH,
                          HUD_CHILD_ENDURANCE})
        if (const uint32_t child = Child(code))
            FrameSendMsg(child, HUD_PANEL_MSG_BIND, &agent, nullptr);
}

void CHudRoot::OnCharacterRemoved(CharClient::CCharacter* character) {
    if (character != m_character)
        return;
    // The character goes: nothing of it stays bound, then whoever the HUD
    // shows now.
    Bind(nullptr);
    // The context may still name the departing character, which must not be bound again. In that
    // case null is passed a second time and Bind returns, as nothing is bound any more.
    Bind(HudGetCharacter() == character ? nullptr : HudGetCharacter());
}

void CHudRoot::OnCharacterDestroyed(CharClient::CCharacter* character) {
    if (character != m_character)
        return;
    // Its listeners go with it.
    character->RemoveNotify(this);
    // Clearing the flag keeps the Bind call that follows from removing the listener again.
    m_characterRegistered = false;
    OnCharacterRemoved(character);
}

// The value does more than show the bar: OnMeasure adds the bar's height and OnArrange makes room
// for it while the value is not 0, which is why the size has to be measured again.
void CHudRoot::SetBreakBar(uint32_t value) {
    m_breakBar = value;
    FrameShow(Child(HUD_CHILD_BREAK_BAR), value != 0);
    FrameInvalidateMeasure(m_frameId);
}

void CHudRoot::OnBreakBarChanged(CombatClient::ICombatant* combatant) {
    ASSERTMSG(combatant == m_combatant, "m_combatant == combatant");
    const CombatClient::BreakBar* bar = combatant->GetBreakBar();
    SetBreakBar(bar ? bar->id : 0);
}

void CHudRoot::OnBreakBarRemoved(CombatClient::ICombatant* combatant) {
    ASSERTMSG(combatant == m_combatant, "m_combatant == combatant");
    SetBreakBar(0);
}

void CHudRoot::OnCombatantDestroyed(CombatClient::ICombatant* combatant) {
    ASSERTMSG(combatant == m_combatant, "m_combatant == combatant");
    m_combatant->RemoveCombatantNotify(this);
    // Dropping the pointer keeps a later Bind or OnDestroy from calling into the destroyed
    // combatant. The break bar belonged to it and goes as well.
    m_combatant = nullptr;
    SetBreakBar(0);
}

// Each child takes the smallest opacity that applies to it. Tween 0 fades the weapon side with its
// ornaments and pet panel, 2 the utilities and buff bar, 1 the orb, endurance and experience bars.
// With tweens of 0.3, 0 and 1 for 0, 1 and 2, the weapon side gets 0.7, the orb 1 and the
// utilities 0. Hiding the interface brings all of these to 0.
void CHudRoot::ApplyFades() {
    const AcController* anim = AnimControllerGet();
    const float H = anim && anim->IsInterfaceHidden() ? 1.0f : 0.0f, B = 0;
    const auto d = [&](uint32_t i) { return anim ? anim->GetHidableFrameTween(i) : 0.0f; };
    const auto f = [&](uint32_t i) { return anim ? anim->GetHintForceShowTween(i) : 0.0f; };
    const float g = 1 - H, h = std::min(g, 1 - B), l = std::min(h, 1 - d(0)), m = std::min(h, 1 - d(2)),
                o = std::min(h, 1 - d(1)), t = std::min(g, 1 - d(1));
    const auto set = [&](uint32_t code, float value) {
        if (const uint32_t child = Child(code))
            FrameSetOpacity(child, value);
    };
    set(HUD_CHILD_ANIM_OVERLAY, g);
    for (uint32_t code : {HUD_CHILD_WEAPONS, HUD_CHILD_SWAP, HUD_CHILD_STANCE, HUD_CHILD_PROFESSION,
                          HUD_CHILD_MODEL_BACK, HUD_CHILD_MODEL_FRONT, HUD_CHILD_RANGER_PET})
        set(code, l);
    for (uint32_t code : {HUD_CHILD_UTILITIES, HUD_CHILD_BUFF_BAR})
        set(code, m);
    for (uint32_t code : {HUD_CHILD_HEALTH, HUD_CHILD_ENDURANCE, HUD_CHILD_EXPERIENCE})
        set(code, t);
    // The death-penalty icon shows while a penalty is on; the broken
    // equipment's overlay decides for itself.
    const auto* dp = static_cast<const AgentStatus::CAsDeathPenalty*>(FrameGetInstance(Child(HUD_CHILD_DEATH_PENALTY)));
    // An active penalty counts as 1 and otherwise the hint's tween decides, still capped by the
    // orb group's opacity: no penalty and a hint at 0.5 give 0.5. The broken equipment's inner
    // maximum is at least 1, so it comes out at the group's opacity.
    const float P = dp && dp->IsActive() ? 1.0f : 0.0f;
    set(HUD_CHILD_DEATH_PENALTY, std::min(std::max(f(0), P), o));
    set(HUD_CHILD_BROKEN_EQUIPMENT, std::min(std::max(f(1), 1.0f), o));
    // The bar art's alpha comes from the same tweens in Draw, so the content is redrawn together
    // with the children's new opacities.
    FrameInvalidate(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void CHudRoot::OnMeasure(FrameMeasureRecord* record) {
    // The weapon half is missing when OnCreate stopped early; the empty panel then leaves the
    // record as it came.
    if (!Child(HUD_CHILD_WEAPONS))
        return;
    const Coord2f limits{record->maxWidth, record->maxHeight};
    const auto height = [&](uint32_t code) { return FrameMeasureOrZero(Child(code), limits).y; };
    const float L = std::max(height(3), height(HUD_CHILD_WEAPONS) + height(HUD_CHILD_PROFESSION));
    // The utilities, buff bar and break bar are stacked, while the orb stands beside them, so the
    // taller of the two counts. An orb of 120 against 60 plus 30 plus 10 gives 120.
    const float C = std::max(height(HUD_CHILD_HEALTH), height(HUD_CHILD_UTILITIES) + height(HUD_CHILD_BUFF_BAR) +
                                                           (m_breakBar ? BREAK_BAR_HEIGHT : 0.0f));
    *record->nativeSize = Coord2f{std::min(record->maxWidth, HUD_MAX_WIDTH), std::max(L, C)};
}

// Heights grow upwards from y0. The orb's width is measured first because it splits the area into
// three columns: 1920 wide with an orb of 200 gives a centre from 860 to 1060, with the weapon
// group ending at 860 and the utilities starting at 1060.
void CHudRoot::OnArrange(FrameArrangeRecord* record) {
    if (!Child(HUD_CHILD_WEAPONS))
        return;
    const Rect2f& R = record->content;
    const float W = R.x1 - R.x0, Ht = R.y1 - R.y0, mid = R.x0 + W / 2;
    const float M = FrameMeasureOrZero(Child(HUD_CHILD_HEALTH), Coord2f{W, Ht}).x;
    // The experience bar along the bottom.
    Rect2f bottom = R;
    Margins(Child(HUD_CHILD_EXPERIENCE), 0x121, &bottom);
    // The centre column: the death penalty at its left, the broken
    // equipment at its right, the orb at the bottom with the arc over it.
    Rect2f centre{mid - M / 2, R.y0 + 14, mid + M / 2, R.y1};
    // The three calls that share this column each start from a fresh copy of the centre, so that
    // none is moved by what an earlier one did to the rectangle.
    Rect2f column = centre;
    Margins(Child(HUD_CHILD_DEATH_PENALTY), 5, &column);
    column = centre;
    Margins(Child(HUD_CHILD_BROKEN_EQUIPMENT), 9, &column);
    column = centre;
    const Placed orb = Margins(Child(HUD_CHILD_HEALTH), 0x103, &column);
    // The centre lies 2 below the orb's: an orb at 860, 14 that measures 200 by 120 puts it at
    // 960, 72.
    PlaceCentred(Child(HUD_CHILD_ENDURANCE), orb.x + orb.w / 2, orb.y + orb.h / 2 - 2);
    if (const uint32_t pet = Child(HUD_CHILD_RANGER_PET)) {
        const Coord2f size = FrameMeasureOrZero(pet, Coord2f{W, Ht});
        // The pet panel is centred on the orb's width and overlaps its top by 35; for the same orb
        // it starts at y 99.
        FrameSetPosSize(pet, Coord2f{orb.x + (orb.w - size.x) / 2, orb.y + orb.h - 35}, size);
    }
    // The left group: the weapon half against the orb, the buttons at its
    // left, the profession bar above it.
    Rect2f left{R.x0 + (W - HUD_MAX_WIDTH) / 2, R.y0, mid - M / 2, R.y1};
    // The full area is needed twice more below, for the space beside the weapons and for the
    // profession bar, so this call works on a copy.
    Rect2f group = left;
    const Placed weapons = Margins(Child(HUD_CHILD_WEAPONS), 9, &group);
    // The buttons stand in one column as wide as the wider of the two (a button that
    // hides itself until its character is ready measures nothing).
    const Coord2f swapSize = FrameMeasureOrZero(Child(HUD_CHILD_SWAP), Coord2f{W, Ht});
    const Coord2f stanceSize = FrameMeasureOrZero(Child(HUD_CHILD_STANCE), Coord2f{W, Ht});
    const float buttonsX = weapons.x - std::max(swapSize.x, stanceSize.x) - 3, swapY = weapons.y + weapons.h - 41;
    if (const uint32_t swap = Child(HUD_CHILD_SWAP))
        FrameSetPosSize(swap, Coord2f{buttonsX, swapY}, swapSize);
    // The stance button goes directly under the swap. Measuring nothing, it takes no height and
    // does not affect the column's width.
    if (const uint32_t stance = Child(HUD_CHILD_STANCE))
        FrameSetPosSize(stance, Coord2f{buttonsX, swapY - stanceSize.y}, stanceSize);
    // The space left of the weapon half takes what the half leaves.
    Rect2f rest{left.x0, left.y0, left.x1 - weapons.w, left.y1};
    // The width left over can be negative when the weapon half is wider than its group, and is
    // held at 0 before it is passed as a fixed input.
    Margins(Child(HUD_CHILD_LEFT), 9, &rest, FrameMarginsParams::INPUT_WIDTH_FIXED, std::max(rest.x1 - rest.x0, 0.0f));
    Rect2f above = left;
    // The profession bar starts 10 above the weapon half's height and keeps 13 clear of the orb's
    // side.
    above.y0 += weapons.h + 10;
    above.x1 -= 13;
    Margins(Child(HUD_CHILD_PROFESSION), 0x89, &above);
    // The right group: the other half against the orb, the break bar and
    // the buff bar above it.
    Rect2f right{mid + M / 2, R.y0, R.x1, R.y1};
    // Unlike the left group, one rectangle runs through the utilities, the break bar and the buff
    // bar, so each call starts from what the previous one left. Changing their order changes how
    // they stack.
    Margins(Child(HUD_CHILD_UTILITIES), 0x105, &right);
    right.x0 += 13;
    right.y0 += 10;
    // Without a break bar neither its gap nor its space is taken, and the buff bar moves down into
    // the place.
    if (m_breakBar) {
        right.y0 += BREAK_BAR_GAP;
        Margins(Child(HUD_CHILD_BREAK_BAR), 0x105, &right, FrameMarginsParams::INPUT_WIDTH_FIXED |
                                                               FrameMarginsParams::INPUT_HEIGHT_FIXED,
                BREAK_BAR_WIDTH, BREAK_BAR_HEIGHT);
    }
    right.y0 += BREAK_BAR_GAP;
    Margins(Child(HUD_CHILD_BUFF_BAR), 0x105, &right);
    for (uint32_t code : {HUD_CHILD_MODEL_BACK, HUD_CHILD_MODEL_FRONT}) {
        Rect2f all = R;
        Margins(Child(code), 2, &all);
    }
    Rect2f all = R;
    Margins(Child(HUD_CHILD_ANIM_OVERLAY), 3, &all);
    // The prompt in the middle of the screen's lower three quarters, the
    // meter centred 140 above the screen's bottom: both in screen terms.
    const Coord2f screen = FrameGetScreenSize();
    // Subtracting the content corner's screen position turns a screen position into one inside the
    // HUD. On a screen 1920 wide, a prompt 400 wide is to start at 760; with the corner at 200 on
    // screen and x0 at 0, that is 560 here.
    const Coord2f origin = FrameLocalToScreen(m_frameId, Coord2f{R.x0, R.y0});
    if (const uint32_t prompt = Child(HUD_CHILD_KEY_PROMPT)) {
        const Coord2f size{HUD_KEY_PROMPT_WIDTH, HUD_KEY_PROMPT_HEIGHT};
        FrameSetPosSize(prompt, Coord2f{R.x0 + (screen.x - size.x) / 2 - origin.x, R.y0 + (0.75f * screen.y - size.y) / 2 - origin.y}, size);
    }
    if (const uint32_t meter = Child(HUD_CHILD_METER)) {
        const Coord2f size{HUD_METER_WIDTH, HUD_METER_HEIGHT};
        FrameSetPosSize(meter, Coord2f{R.x0 + (screen.x - size.x) / 2 - origin.x, R.y0 + 140 - origin.y}, size);
    }
}

void CHudRoot::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    const AcController* anim = AnimControllerGet();
    const float H = anim && anim->IsInterfaceHidden() ? 1.0f : 0.0f;
    const auto d = [&](uint32_t i) { return anim ? anim->GetHidableFrameTween(i) : 0.0f; };
    // The art follows the least faded group rather than one of them, so it remains as long as part
    // of the HUD shows. Tweens 0 and 2 at 1 with tween 1 at 0.2 give 0.8, alpha 204 and the colour
    // 0xCCFFFFFF.
    const float a = std::min(1 - H, std::max({1 - d(0), 1 - d(2), 1 - d(1)}));
    const float mid = (rect.x0 + rect.x1) / 2, y0 = rect.y0;
    const uint32_t color = AlphaByte(a) | 0xFFFFFF;
    // The bar's halves meet at the middle, 2048 across whatever the HUD's width.
    AgentStatus::AsDrawArtWhole(m_frameId, 0, Rect2f{mid - BAR_ART.x, y0, mid, y0 + BAR_ART.y}, color, HUD_ART_LEFT, BAR_ART);
    AgentStatus::AsDrawArtWhole(m_frameId, 0, Rect2f{mid, y0, mid + BAR_ART.x, y0 + BAR_ART.y}, color, HUD_ART_RIGHT, BAR_ART);
    // The backdrop has the same size as one half but is centred, reaching 512 to each side of the
    // seam.
    AgentStatus::AsDrawArtWhole(m_frameId, 1, Rect2f{mid - BAR_ART.x / 2, y0, mid + BAR_ART.x / 2, y0 + BAR_ART.y}, color,
                   HUD_ART_BACKDROP, BAR_ART);
}

void CHudRoot::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_TIMER:
        if (static_cast<const FrameTimerRecord*>(in)->id == PROMPT_TIMER)
            PromptTimer();
        break;
    case FRAME_MSG_CONTENT:
        // An empty panel, made before the interface ran, draws no art either.
        if (Child(HUD_CHILD_WEAPONS))
            Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_UPDATE:
        // A controlled character that came without the context telling
        // (tests and tools set it directly) is taken here.
        Bind(HudGetCharacter());
        // The agent id can change while the character stays the same, and Bind returns early then,
        // so the panels are told from here.
        if (m_character && m_character->GetAgentId() != m_panelAgent)
            BindPanels();
        FollowProfession();
        // The mechanic's state changes the models (the ranger's pet panel
        // hears of it too), but not for the profession the status key
        // drives.
        if (m_profession != HUD_ORNAMENT_PROFESSION_KEYED) {
            const CharClient::CProfession* mechanic = m_character ? m_character->GetProfession() : nullptr;
            const uint32_t kind = mechanic ? mechanic->GetState() : HUD_ORNAMENT_KIND_NONE;
            // Only a changed state gets through, because UpdateModels starts both sequences anew
            // each time it runs.
            if (kind != m_ornamentKind) {
                UpdateModels();
                if (const uint32_t pet = Child(HUD_CHILD_RANGER_PET))
                    FrameSendMsg(pet, HUD_PANEL_MSG_BIND, m_character, nullptr);
            }
        }
        // The content is redrawn on each update, so the art's alpha keeps up with tweens that are
        // still moving.
        FrameInvalidate(m_frameId);
        break;
    default: break;
    }
}

void HudRootProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudRoot>::Proc(hdr, in, out); }

}  // namespace Ui
