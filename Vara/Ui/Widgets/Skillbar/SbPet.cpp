// The Ranger's pet commands.

#include "Vara/Ui/Widgets/Skillbar/SbPet.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Skillbar/SbFormat.h"
#include "Vara/Ui/Widgets/Skillbar/SbPetSpecialSkill.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"
#include "Vara/Ui/Widgets/Skillbar/SbSwapCooldown.h"
#include "Vara/World/AgentSelection/AsContext.h"

namespace Ui {

namespace {

constexpr uint32_t STYLE_CHILD = 0x30;
// The icon button measures by its record: each icon is a whole 32 x 32 art.
constexpr float PET_ICON_SIZE = 32;
// A zero entry in these sets makes the normal icon stand in, so ICONS_RETURN shows 0x305DD while
// pushed too. The entries run normal, hover, pushed, disabled.
constexpr SbPetIcons ICONS_KENNEL{0x305CC, 0x305CE, 0x305CD, 0x305CC};
constexpr SbPetIcons ICONS_ATTACK{0x305D9, 0x305D8, 0x305DA, 0x305D7};
constexpr SbPetIcons ICONS_RETURN{0x305DD, 0x305DC, 0, 0x305DB};
constexpr SbPetIcons ICONS_SWAP{0x304F0, 0x304F1, 0x304F2, 0x304E9};
constexpr SbPetIcons ICONS_STOW{0x305D1, 0x305D0, 0, 0x305CF};
constexpr SbPetIcons ICONS_ACTIVATE{0x305D5, 0x305D4, 0, 0x305D3};
// Indexed by the kennel's pet mode, in step with TEXT_MODE below: a new mode needs an entry in
// both tables. RefreshMode and the two SbPetMode functions bring a mode past the end back to 0
// before they index.
constexpr SbPetIcons ICONS_MODE[CharClient::CHAR_KENNEL_RANGER_PET_MODES] = {{0x305E5, 0x305E4, 0x305E6, 0x305E6},
                                                                             {0x305E8, 0x305E7, 0x305E9, 0x305E9}};
constexpr uint32_t TEXT_MODE[CharClient::CHAR_KENNEL_RANGER_PET_MODES] = {49224, 49287};

// A button's key binding (none: -1) and tooltip.
struct ButtonDef {
    uint32_t child;
    FrameProc proc;
    // Points at one of the constant sets above, so it stays good for the life of the program.
    const SbPetIcons* icons;
    uint32_t depth;
    uint32_t tooltip;
    int32_t binding;
};
// The buttons that OnCreate can make in one loop. Mode, stow and activate are made by hand after
// it: the mode's icons come from a table of their own, and stow and activate take no key binding.
// The kennel button uses the plain icon proc and so has no key label under
// SB_PET_BUTTON_CHILD_LABEL.
constexpr ButtonDef BUTTONS[] = {
    {SB_PET_CHILD_KENNEL, CtlBtnIconProc, &ICONS_KENNEL, 4, 47992, 54},
    {SB_PET_CHILD_ATTACK, SbPetButtonProc, &ICONS_ATTACK, 1, 46643, 31},
    {SB_PET_CHILD_RETURN, SbPetButtonProc, &ICONS_RETURN, 1, 48907, 33},
    {SB_PET_CHILD_SWAP, SbPetButtonProc, &ICONS_SWAP, 3, 300370, 34},
};

// Changes the icons of a button that already exists, with the same fallback to the normal icon as
// MakeButton. The four names are kept in locals because the set takes their chars, which must
// outlive the call.
void SetIcons(uint32_t button, const SbPetIcons& icons) {
    const CtlArtName normal = CtlArtFileName(icons.normal);
    const CtlArtName hover = CtlArtFileName(icons.hover ? icons.hover : icons.normal);
    const CtlArtName pushed = CtlArtFileName(icons.pushed ? icons.pushed : icons.normal);
    const CtlArtName disabled = CtlArtFileName(icons.disabled ? icons.disabled : icons.normal);
    CtlBtnIconSetIcons(button, CtlBtnIconSet{PET_ICON_SIZE, PET_ICON_SIZE, 0, 0, PET_ICON_SIZE, PET_ICON_SIZE, normal.chars, hover.chars, pushed.chars, disabled.chars});
}

// Makes an icon button whose icons arrive as its create parameter. The set and the names are
// locals, so the button's proc has to take what it needs from them while FrameCreate runs.
uint32_t MakeButton(uint32_t parent, uint32_t child, FrameProc proc, const SbPetIcons& icons, uint32_t depth) {
    const CtlArtName normal = CtlArtFileName(icons.normal);
    const CtlArtName hover = CtlArtFileName(icons.hover ? icons.hover : icons.normal);
    const CtlArtName pushed = CtlArtFileName(icons.pushed ? icons.pushed : icons.normal);
    const CtlArtName disabled = CtlArtFileName(icons.disabled ? icons.disabled : icons.normal);
    CtlBtnIconSet set{PET_ICON_SIZE, PET_ICON_SIZE, 0, 0, PET_ICON_SIZE, PET_ICON_SIZE, normal.chars, hover.chars, pushed.chars, disabled.chars};
    const uint32_t button = FrameCreate(parent, STYLE_CHILD, child, proc, &set);
    FrameSetDepth(button, depth);
    return button;
}

void ShowEnable(uint32_t frame, bool shown, bool enabled) {
    FrameShow(frame, shown);
    FrameEnable(frame, enabled);
}

// Resolves the selected target's id to its agent. Gives null without a selection context, with
// target id 0 or without an agent world; Click passes that null on with the attack command.
CAgent* TakeTarget() {
    AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
    CAgentWorld* world = AgentWorldGet();
    const uint32_t target = selection ? selection->GetTarget() : 0;
    return target && world ? world->GetAgent(target) : nullptr;
}

}  // namespace

// Exactly 1 is the normal rate: 0.5 gives the slower colour, 1.25 the faster one.
uint32_t SbPetCountdownColor(float rate) {
    if (rate < 1)
        return SB_PET_COUNTDOWN_SLOWER;
    if (rate > 1)
        return SB_PET_COUNTDOWN_FASTER;
    return SB_PET_COUNTDOWN_NORMAL;
}

// Returns a reference into the constant table, so the caller may keep it. With two modes, mode 5
// would read as mode 0.
const SbPetIcons& SbPetModeIcons(uint32_t mode) {
    return ICONS_MODE[mode < CharClient::CHAR_KENNEL_RANGER_PET_MODES ? mode : 0];
}

uint32_t SbPetModeText(uint32_t mode) { return TEXT_MODE[mode < CharClient::CHAR_KENNEL_RANGER_PET_MODES ? mode : 0]; }

// ---- the bar ----

void CPetBar::OnCreate(void*) {
    // With the no-keys style the buttons are still made and still have tooltips; just the bindings
    // are left out.
    const bool keys = !FrameTestStyles(m_frameId, SB_PET_STYLE_NO_KEYS);
    for (const ButtonDef& def : BUTTONS) {
        const uint32_t button = MakeButton(m_frameId, def.child, def.proc, *def.icons, def.depth);
        CtlBtnIconSetToolTipText(button, TextEncodeStr(def.tooltip).words);
        if (keys)
            CtlBtnIconSetKeyBinding(button, def.binding);
    }
    // Both cooldown frames, swap here and stow further down, get the address of this one local.
    // The const_cast only fits it to the create parameter's type: the value is const, so the
    // receiving proc must not write through the pointer.
    const uint32_t kind = SB_SWAP_COOLDOWN_PET;
    FrameSetDepth(FrameCreate(m_frameId, 0, SB_PET_CHILD_SWAP_COOLDOWN, SbSwapCooldownProc, const_cast<uint32_t*>(&kind)),
                  5);
    FrameSetDepth(FrameCreate(m_frameId, STYLE_CHILD, SB_PET_CHILD_SPECIAL, SbPetSpecialSkillProc, nullptr), 1);
    const uint32_t countdown = FrameCreate(m_frameId, STYLE_CHILD, SB_PET_CHILD_COUNTDOWN, CtlTextProc, nullptr);
    CtlTextSetFont(countdown, 5);
    CtlTextSetDrawFlags(countdown, 16);
    // The countdown lies over the special skill, so it takes no mouse input and leaves presses and
    // hovering to the skill beneath.
    FrameSetMouseInput(countdown, 0);
    FrameSetDepth(countdown, 2);
    // Hidden until Countdown finds a recharge to show.
    FrameShow(countdown, false);
    // Starts with mode 0's icon and tooltip, which agrees with m_shownMode's initial 0.
    // RefreshMode replaces them once a kennel with a pet out is known.
    const uint32_t mode = MakeButton(m_frameId, SB_PET_CHILD_MODE, CtlBtnIconProc, ICONS_MODE[0], 1);
    CtlBtnIconSetToolTipText(mode, TextEncodeStr(TEXT_MODE[0]).words);
    if (keys)
        CtlBtnIconSetKeyBinding(mode, 103);
    CtlBtnIconSetToolTipText(MakeButton(m_frameId, SB_PET_CHILD_STOW, CtlBtnIconProc, ICONS_STOW, 0),
                             TextEncodeStr(49230).words);
    CtlBtnIconSetToolTipText(MakeButton(m_frameId, SB_PET_CHILD_ACTIVATE, CtlBtnIconProc, ICONS_ACTIVATE, 0),
                             TextEncodeStr(46236).words);
    FrameSetDepth(FrameCreate(m_frameId, 0, SB_PET_CHILD_STOW_COOLDOWN, SbSwapCooldownProc, const_cast<uint32_t*>(&kind)),
                  5);
    // Must come last: Refresh and the Tick it ends in look the children up by code. With no
    // character yet, they hide the buttons.
    Refresh();
}

// The kennel and the character hold this object as a listener, so both registrations have to end
// before it goes.
void CPetBar::OnDestroy() {
    // The children are gone by now: only the listeners go.
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    if (m_character)
        m_character->RemoveNotify(this);
    m_kennel = nullptr;
    m_character = nullptr;
}

// Moves the bar to another character, or to none with null. The old kennel is let go before
// m_character changes, and the new character is stored before AttachKennel, which finds the kennel
// through it.
void CPetBar::SetCharacter(CharClient::CCharacter* character) {
    if (character == m_character)
        return;
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_kennel = nullptr;
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = character;
    if (m_character)
        m_character->AddNotify(this);
    AttachKennel();
    // Needed even after AttachKennel: with a character that has no kennel yet, AttachKennel finds
    // null equal to null and returns without refreshing.
    Refresh();
    FrameInvalidate(m_frameId);
}

// Brings m_kennel in line with the character's present kennel, from SetCharacter or from Tick when
// the kennel arrives later. Refresh leads to Tick, which can lead back here; m_kennel is set
// before the Refresh, so the second pass finds nothing to attach and the chain ends.
void CPetBar::AttachKennel() {
    CharClient::CKennel* kennel = Kennel();
    if (kennel == m_kennel)
        return;
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_kennel = kennel;
    if (m_kennel)
        m_kennel->RegisterNotify(this);
    // The special skill keeps its own registration with the kennel, so it has to be told of the
    // change as well.
    if (auto* special =
            static_cast<CPetSpecialSkill*>(FrameGetInstance(FrameGetChild(m_frameId, SB_PET_CHILD_SPECIAL))))
        special->SetCharacter(m_kennel ? m_character : nullptr);
    Refresh();
}

// Drops the character along with the kennel. If m_character stayed, the next Tick would see a
// character without an attached kennel and could take the dying one from GetKennel again. The bar
// stays empty until SetCharacter hands it a character, and since m_character is null even the same
// one is then accepted.
void CPetBar::OnKennelDestroyed(CharClient::CKennel* kennel) {
    ASSERTMSG(kennel == m_kennel, "kennel->GetOwner() == m_character");
    if (kennel != m_kennel)
        return;
    m_kennel->UnregisterNotify(this);
    m_kennel = nullptr;
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = nullptr;
    if (auto* special =
            static_cast<CPetSpecialSkill*>(FrameGetInstance(FrameGetChild(m_frameId, SB_PET_CHILD_SPECIAL))))
        special->SetCharacter(nullptr);
    Refresh();
}

// Sets which buttons show after a change of character, kennel or active pet. The work is split:
// this sets the buttons that depend just on a pet being out, while Tick sets stow, activate and
// swap, which it also checks on every update.
void CPetBar::Refresh() {
    const auto child = [&](uint32_t code) { return FrameGetChild(m_frameId, code); };
    CharClient::CKennel* kennel = m_kennel;
    if (!m_character || !kennel) {
        for (uint32_t code : {SB_PET_CHILD_ATTACK, SB_PET_CHILD_RETURN, SB_PET_CHILD_SPECIAL, SB_PET_CHILD_MODE,
                              SB_PET_CHILD_KENNEL, SB_PET_CHILD_COUNTDOWN})
            FrameShow(child(code), false);
        Tick();  // stow and activate follow the pet there
        return;
    }
    // An active slot equal to the number of equip slots means that no pet is out; real slots lie
    // below it.
    const bool out = kennel->GetActiveEquipSlot() != CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS;
    for (uint32_t code :
         {SB_PET_CHILD_ATTACK, SB_PET_CHILD_RETURN, SB_PET_CHILD_KENNEL, SB_PET_CHILD_MODE, SB_PET_CHILD_SPECIAL})
        ShowEnable(child(code), out, out);
    if (out)
        RefreshMode();
    else
        FrameShow(child(SB_PET_CHILD_COUNTDOWN), false);
    Tick();
}

// Runs from Refresh while a pet is out, and straight from the kennel's mode notification. It
// returns early without a kennel, since it reads the mode from there.
void CPetBar::RefreshMode() {
    const uint32_t button = FrameGetChild(m_frameId, SB_PET_CHILD_MODE);
    ASSERTMSG(button, "modeFrameId");
    if (!button || !m_kennel)
        return;
    uint32_t mode = m_kennel->GetPetMode();
    // The server may send any mode: one past the table shows mode 0's.
    if (mode >= CharClient::CHAR_KENNEL_RANGER_PET_MODES) {
        DataCheckFailed(__FILE__, __LINE__, "pet bar: mode %u: %s", mode, "modeIndex < CHAR_KENNEL_RANGER_PET_MODES");
        mode = 0;
    }
    // Stored after the range check, so GetShownMode reports the mode on display and not the raw
    // value received.
    m_shownMode = mode;
    SetIcons(button, ICONS_MODE[mode]);
    CtlBtnIconSetToolTipText(button, TextEncodeStr(TEXT_MODE[mode]).words);
}

// Shows the seconds left on the pet's special skill. The text is hidden when there is no pet or
// skill bar, the slot is not recharging, no time remains, or the player's setting for seconds is
// off.
void CPetBar::Countdown() {
    const uint32_t text = FrameGetChild(m_frameId, SB_PET_CHILD_COUNTDOWN);
    CharClient::CCharacter* pet = m_kennel ? m_kennel->GetActiveRangerPetCharacter() : nullptr;
    CharClient::CSkillbar* bar = pet ? pet->GetSkillbar() : nullptr;
    SkillbarRechargeInfo info{};
    // The order matters: bar is tested before it is used, and GetSlotRecharge fills info before
    // the remaining time is read from it.
    if (!m_character || !bar || !bar->IsSlotRecharging(SB_PET_SPECIAL_SLOT) ||
        !bar->GetSlotRecharge(SB_PET_SPECIAL_SLOT, 0, &info) || !info.remainingScaledMs ||
        !CtlUiIsFlagSet(SKILLBAR_SLOT_UI_FLAG_SECONDS)) {
        FrameShow(text, false);
        return;
    }
    FrameShow(text, true);
    // The cast comes before the division to keep the fraction: 4500 ms becomes 4.5 and not 4.
    CtlTextSetCodedText(text, SbFormatSeconds(static_cast<float>(info.remainingScaledMs) / 1000).words);
    CtlTextSetColor(text, SbPetCountdownColor(bar->GetRechargeRateScale()));
}

// Runs on each update message and at the end of Refresh. It polls what the notifications do not
// report: a kennel that arrives after its character, whether the pet may be swapped, and the
// running countdown.
void CPetBar::Tick() {
    // AttachKennel refreshes, and that runs Tick again with the kennel set, so this pass has
    // nothing left to do.
    if (m_character && !m_kennel && m_character->GetKennel())
        return AttachKennel();
    const auto child = [&](uint32_t code) { return FrameGetChild(m_frameId, code); };
    FrameInvalidate(m_frameId);
    // Three states follow from this: with a pet out, stow and swap show; with a kennel but no pet
    // out, activate shows in stow's place; without a kennel, none of them do.
    CharClient::CKennel* kennel = m_character ? m_kennel : nullptr;
    const bool out = kennel && kennel->GetActiveEquipSlot() != CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS;
    if (out) {
        // Stow goes with the pet's return request; the kennel keeps no
        // condition of its own for it beyond a pet being out.
        ShowEnable(child(SB_PET_CHILD_STOW), true, true);
        FrameShow(child(SB_PET_CHILD_STOW_COOLDOWN), true);
        ShowEnable(child(SB_PET_CHILD_ACTIVATE), false, false);
        FrameShow(child(SB_PET_CHILD_SWAP), true);
        FrameShow(child(SB_PET_CHILD_SWAP_COOLDOWN), true);
        // Swap stays visible while it is not allowed and is only disabled, so its cooldown frame
        // still has a button to lie on.
        FrameEnable(child(SB_PET_CHILD_SWAP), kennel->CanSwapPet());
    } else {
        ShowEnable(child(SB_PET_CHILD_STOW), false, false);
        FrameShow(child(SB_PET_CHILD_STOW_COOLDOWN), false);
        // The same test decides shown and enabled: without a kennel there is nothing to send the
        // request to.
        ShowEnable(child(SB_PET_CHILD_ACTIVATE), kennel != nullptr, kennel != nullptr);
        FrameShow(child(SB_PET_CHILD_SWAP), false);
        FrameShow(child(SB_PET_CHILD_SWAP_COOLDOWN), false);
        FrameEnable(child(SB_PET_CHILD_SWAP), false);
    }
    Countdown();
}

// Takes the child's code, from a button's notification or a direct call. A level restriction on
// the controlled character blocks all of the commands here. The special skill has no case, since
// it handles its own mouse presses.
void CPetBar::Click(uint32_t childCode) {
    if (!m_character || CharClient::CharClientControlledLevelRestricted(SB_PET_RESTRICTION))
        return;
    CharClient::CKennel* kennel = m_kennel;
    switch (childCode) {
    case SB_PET_CHILD_ATTACK:
        if (kennel)
            kennel->SendPetCommand(SB_PET_COMMAND_ATTACK, TakeTarget());
        CtlUiPlaySound(SB_PET_SOUND_CLICK);
        break;
    case SB_PET_CHILD_RETURN:
        if (kennel)
            kennel->SendPetCommand(SB_PET_COMMAND_RETURN, nullptr);
        break;
    case SB_PET_CHILD_MODE:
        if (kennel)
            kennel->TogglePetMode();
        break;
    case SB_PET_CHILD_STOW:
        if (kennel)
            kennel->RequestPetAction();
        break;
    case SB_PET_CHILD_ACTIVATE:
        // Activate and swap send the same request. Tick shows one or the other, depending on
        // whether a pet is out.
        if (kennel)
            kennel->RequestPetSwap();
        break;
    case SB_PET_CHILD_KENNEL:
        // Opens or closes the dialog through the dialog manager, so it does not depend on
        // m_kennel.
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->Toggle(SB_PET_DIALOG_KENNEL);
        break;
    case SB_PET_CHILD_SWAP:
        if (kennel)
            kennel->RequestPetSwap();
        CtlUiPlaySound(SB_PET_SOUND_CLICK);
        break;
    default: break;
    }
}

void CPetBar::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f limit{record->maxWidth, record->maxHeight};
    const auto native = [&](uint32_t code) { return FrameMeasureOrZero(FrameGetChild(m_frameId, code), limit); };
    const Coord2f n0 = native(SB_PET_CHILD_ATTACK), n3 = native(SB_PET_CHILD_RETURN), n4 = native(SB_PET_CHILD_MODE),
                  n5 = native(SB_PET_CHILD_STOW), n7 = native(SB_PET_CHILD_KENNEL);
    // The sum follows OnArrange from left to right: 31 is the special skill, 36 the swap button,
    // and the ones and the 5 are the gaps. With five icons 32 wide it is 160 + 31 + 36 + 5 + 5 =
    // 237. A change of a gap or size in one method must be made in the other.
    record->nativeSize->x = n0.x + 1 + 31 + 1 + n3.x + 1 + n4.x + 1 + n5.x + 1 + n7.x + 5 + 36;
    // The least height of 52 has room for the swap button, which hangs 9 below the top and is 36
    // tall: 45 in all.
    record->nativeSize->y = std::max({52.0f, 31.0f, n0.y, n4.y, n5.y, n7.y});
}

void CPetBar::OnArrange(FrameArrangeRecord* record) {
    // Left to right, each child hanging from the top edge (y grows upwards).
    const Rect2f R = record->content;
    const Coord2f limit{R.x1 - R.x0, R.y1 - R.y0};
    const auto child = [&](uint32_t code) { return FrameGetChild(m_frameId, code); };
    const auto native = [&](uint32_t code) { return FrameMeasureOrZero(child(code), limit); };
    float left = R.x0, top = R.y1;
    // Positions name the lower left corner, so a child hangs from top by subtracting its height.
    // This one leaves left where it is, for children that share a place; place moves on past the
    // child.
    const auto at = [&](uint32_t code, Coord2f size) { FrameSetPosSize(child(code), Coord2f{left, top - size.y}, size); };
    const auto place = [&](uint32_t code, Coord2f size) {
        at(code, size);
        left += size.x;
    };
    place(SB_PET_CHILD_ATTACK, native(SB_PET_CHILD_ATTACK));
    // The special skill sits 1 lower than its neighbours, and top goes back up after it.
    left += 1, top -= 1;
    // The countdown centred over the top three quarters of the special skill.
    const Coord2f cn = native(SB_PET_CHILD_COUNTDOWN);
    // Set before the special skill, because place moves left on. The upper zone is 31 * 0.75 =
    // 23.25 high: a text 10 wide and 13 high lands at left + 10.5 and top - 18.125, with 5.125
    // free above and below it.
    FrameSetPosSize(child(SB_PET_CHILD_COUNTDOWN), Coord2f{left + (31 - cn.x) / 2, top - 31 * 0.75f + (31 * 0.75f - cn.y) / 2},
                    cn);
    place(SB_PET_CHILD_SPECIAL, Coord2f{31, 31});
    top += 1, left += 1;
    place(SB_PET_CHILD_RETURN, native(SB_PET_CHILD_RETURN));
    left += 1;
    place(SB_PET_CHILD_MODE, native(SB_PET_CHILD_MODE));
    left += 1;
    // Activate and the stow cooldown take the same square as stow, so they are set before place
    // moves past it.
    for (uint32_t code : {SB_PET_CHILD_ACTIVATE, SB_PET_CHILD_STOW_COOLDOWN})
        at(code, Coord2f{32, 32});
    place(SB_PET_CHILD_STOW, Coord2f{32, 32});
    left += 1;
    place(SB_PET_CHILD_KENNEL, native(SB_PET_CHILD_KENNEL));
    left += 5, top -= 9;
    // The cooldown covers the swap button exactly, so it too is set before left moves on.
    at(SB_PET_CHILD_SWAP_COOLDOWN, Coord2f{36, 36});
    place(SB_PET_CHILD_SWAP, Coord2f{36, 36});
}

// The one control message the bar accepts. Its in is the character pointer itself, and null clears
// the bar.
void CPetBar::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    ASSERTMSG(hdr->msgId == SB_PET_MSG_SET_CHARACTER, "No valid case for switch variable 'hdr.msgId'");
    if (hdr->msgId == SB_PET_MSG_SET_CHARACTER)
        SetCharacter(static_cast<CharClient::CCharacter*>(in));
}

void CPetBar::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE) {
        Tick();
    } else if (msgId == FRAME_MSG_NOTIFY) {
        const auto* notify = static_cast<const FrameNotifyRecord*>(in);
        // Other notifications from the children are ignored; only id 3 counts as a click.
        if (notify && notify->notifyId == 3)
            Click(notify->childCode);
    }
}

void SbPetProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CPetBar>::Proc(hdr, in, out); }

// ---- a pet button ----

void SbPetButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The proc keeps no state of its own: it adds to the icon button's handling and finds the
    // label by its child code each time. Each case must pass the message on to CtlBtnIconProc, or
    // the button loses that behaviour.
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The icon button handles its creation first, and the label is then added as a child of
        // the finished frame.
        CtlBtnIconProc(hdr, in, out);
        const uint32_t label = FrameCreate(hdr->frameId, 0x10, SB_PET_BUTTON_CHILD_LABEL, CtlTextProc, nullptr);
        CtlTextSetFont(label, 6);
        FrameSetMouseInput(label, 0);
        return;
    }
    case CTL_BTN_ICON_MSG_SET_KEY_BINDING: {
        // The key's name under the button; the icon button registers the
        // binding itself.
        TArray<char16_t> key;
        const uint32_t label = FrameGetChild(hdr->frameId, SB_PET_BUTTON_CHILD_LABEL);
        // The label keeps its present text when there is no binding value or the key has no name.
        // The in pointer is tested before it is read.
        if (label && in && CtlUiGetKeyName(*static_cast<const int32_t*>(in), &key) && key.Count())
            CtlTextSetCodedText(label, key.begin());
        CtlBtnIconProc(hdr, in, out);
        return;
    }
    case FRAME_MSG_ARRANGE: {
        CtlBtnIconProc(hdr, in, out);
        const uint32_t label = FrameGetChild(hdr->frameId, SB_PET_BUTTON_CHILD_LABEL);
        const auto* record = static_cast<const FrameArrangeRecord*>(in);
        if (label && record) {
            const Rect2f r = record->content;
            const Coord2f n = FrameMeasureOrZero(label, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
            // Centres the label across the button, 1 to the left, and sets its middle 1 above y1.
            // For a button from 0 to 32 and a label of 10 by 12, x is 16 - 5 - 1 = 10 and y is 32
            // - 6 + 1 = 27.
            FrameSetPosSize(label, Coord2f{r.x0 + (r.x1 - r.x0) / 2 - n.x / 2 - 1, r.y1 - n.y / 2 + 1}, n);
        }
        return;
    }
    default: CtlBtnIconProc(hdr, in, out); return;
    }
}

}  // namespace Ui
