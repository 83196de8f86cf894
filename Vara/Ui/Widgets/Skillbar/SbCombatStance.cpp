// The combat stance button beside the skill bar.

#include "Vara/Ui/Widgets/Skillbar/SbCombatStance.h"

#include "Core/Basics/Assert.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"

namespace Ui {

namespace {

// Runs a single button whose icons and tooltip follow one flag of a character, and turns a press
// into the order that enters or leaves the stance. The character arrives by message; SetCharacter
// registers this control as its observer, so a change of the flag or the character's end leads
// back to Refresh. A press goes through Toggle to PressCommand, which reads the flag afresh
// instead of m_inStance. Wherever the pointer is dropped or replaced, the registration on the old
// character is removed first.
struct SbStanceArt {
    uint32_t normal, hover, pressed, disabled;
    uint32_t tooltip;
};
constexpr SbStanceArt SB_STANCE_IN{0x304DB, 0x304DA, 0x304DC, 0x304DB, 49346};
constexpr SbStanceArt SB_STANCE_OUT{0x304D7, 0x304D6, 0x304D8, 0x304D7, 46194};
constexpr SbStanceArt SB_STANCE_NONE{0x304D9, 0x304D9, 0x304D9, 0x304D9, 0};

void SbStanceSetArt(uint32_t button, const SbStanceArt& art) {
    // The names stay in a local array so that the chars pointers hold for the whole icon call
    // below.
    const CtlArtName names[4] = {CtlArtFileName(art.normal), CtlArtFileName(art.hover), CtlArtFileName(art.pressed),
                                 CtlArtFileName(art.disabled)};
    CtlBtnIconSetIcons(button, CtlBtnIconSet{64, 64, 16, 16, 48, 57, names[0].chars, names[1].chars, names[2].chars,
                                             names[3].chars});
    // Text id 0, used by the art for no character, passes null instead of encoding a text.
    CtlBtnIconSetToolTipText(button, art.tooltip ? TextEncodeStr(art.tooltip).words : nullptr);
}

}  // namespace

void CCombatStance::OnCreate(void* createParam) {
    (void)createParam;
    ASSERTMSG(!FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET), "0");
    const uint32_t button = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                        SB_COMBAT_STANCE_CHILD_BUTTON, CtlBtnIconProc, nullptr);
    CtlBtnIconSetKeyBinding(button, SB_COMBAT_STANCE_BINDING);
    // No character has been handed over yet, so this first pass leaves the button disabled and
    // hidden.
    Refresh();
}

void CCombatStance::OnDestroy() {
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = nullptr;
}

void CCombatStance::SetCharacter(CharClient::CCharacter* character) {
    // Handing over the same character again must not register this observer a second time.
    if (character == m_character)
        return;
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = character;
    if (m_character)
        m_character->AddNotify(this);
    Refresh();
}

void CCombatStance::Refresh() {
    const uint32_t button = FrameGetChild(m_frameId, SB_COMBAT_STANCE_CHILD_BUTTON);
    ASSERTMSG(button, "buttonFrameId");
    if (!button)
        return;
    // & binds tighter than &&, so the flag is tested only once the pointer is known to be set.
    m_inStance = m_character && m_character->GetFlags() & SB_COMBAT_STANCE_FLAG;
    SbStanceSetArt(button, !m_character ? SB_STANCE_NONE : m_inStance ? SB_STANCE_IN : SB_STANCE_OUT);
    FrameEnable(button, m_character != nullptr);
    FrameShow(button, m_character != nullptr);
}

uint32_t CCombatStance::PressCommand() const {
    // Another player's character shows its stance; a press sends nothing.
    if (!m_character || !m_character->IsControlled())
        return 0;
    return m_character->GetFlags() & SB_COMBAT_STANCE_FLAG ? SB_COMBAT_STANCE_LEAVE : SB_COMBAT_STANCE_ENTER;
}

void CCombatStance::Toggle() {
    const uint32_t command = PressCommand();
    // Command 0 matches neither branch, so a null m_character is never dereferenced here.
    if (command == SB_COMBAT_STANCE_LEAVE)
        m_character->GetOrders().RequestCommand16();
    else if (command == SB_COMBAT_STANCE_ENTER)
        m_character->GetOrders().RequestCommand3();
}

void CCombatStance::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, SB_COMBAT_STANCE_CHILD_BUTTON),
                                             Coord2f{record->maxWidth, record->maxHeight});
}

void CCombatStance::OnArrange(FrameArrangeRecord* record) {
    FrameSetRect(FrameGetChild(m_frameId, SB_COMBAT_STANCE_CHILD_BUTTON), record->content);
}

void CCombatStance::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    if (hdr->msgId == SB_COMBAT_STANCE_MSG_SET_CHARACTER)
        SetCharacter(static_cast<CharClient::CCharacter*>(in));
    else
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
}

void CCombatStance::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // Other notifications, from this child or another, are ignored.
    if (record->childCode == SB_COMBAT_STANCE_CHILD_BUTTON && record->notifyId == 3)
        Toggle();
}

void CCombatStance::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(m_character == character, "m_character == character");
    if (character != m_character)
        return;
    m_character->RemoveNotify(this);
    // Cleared before Refresh, which would otherwise read the flags of a character that is going
    // away.
    m_character = nullptr;
    Refresh();
}

void SbCombatStanceProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCombatStance>::Proc(hdr, in, out);
}

}  // namespace Ui
