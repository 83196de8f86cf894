#pragma once
// The Ranger's pet commands beside the pet's frame: the pet's special
// skill, attack, return, the pet mode, stow or activate (one place, one of
// the two at a time), swap with its recharge, a countdown over the special
// skill, and the kennel dialog's button. Each button is a request to the
// character's kennel or the dialog manager; the bar follows the kennel
// through IKennelNotify and refreshes its enabled states every frame.
//
// The Ranger's profession display makes the bar as its child 1 and hands it
// the character with SB_PET_MSG_SET_CHARACTER. With the display's style
// 0x200 (the hero panel's bar) the buttons show no key labels and carry no
// key bindings. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"

namespace Ui {

enum : uint32_t {
    SB_PET_MSG_SET_CHARACTER = 77,  // in: CharClient::CCharacter* or null
};
enum SbPetChild : uint32_t {
    SB_PET_CHILD_ATTACK = 0,
    SB_PET_CHILD_SPECIAL = 1,
    SB_PET_CHILD_COUNTDOWN = 2,
    SB_PET_CHILD_RETURN = 3,
    SB_PET_CHILD_MODE = 4,
    SB_PET_CHILD_STOW = 5,
    SB_PET_CHILD_ACTIVATE = 6,
    SB_PET_CHILD_KENNEL = 7,
    SB_PET_CHILD_SWAP = 8,
    SB_PET_CHILD_STOW_COOLDOWN = 9,
    SB_PET_CHILD_SWAP_COOLDOWN = 10,
};
// The key label of a pet button.
constexpr uint32_t SB_PET_BUTTON_CHILD_LABEL = 1000;
constexpr uint32_t SB_PET_STYLE_NO_KEYS = 0x200;
// Pet commands of the kennel's request 81.
constexpr uint32_t SB_PET_COMMAND_ATTACK = 0, SB_PET_COMMAND_RETURN = 1, SB_PET_COMMAND_SPECIAL = 2;
constexpr uint32_t SB_PET_RESTRICTION = 25;
constexpr uint32_t SB_PET_DIALOG_KENNEL = 49;
constexpr uint32_t SB_PET_SOUND_CLICK = 41;
// The countdown's colours by the pet skill bar's recharge rate.
constexpr uint32_t SB_PET_COUNTDOWN_NORMAL = 0xFFFFFFFF, SB_PET_COUNTDOWN_SLOWER = 0xFF40FFFF,
                   SB_PET_COUNTDOWN_FASTER = 0xFF40FF40;
uint32_t SbPetCountdownColor(float rate);

// The icons of a button (archive file ids, 0: the normal one) and the
// pet modes' icons and tooltips; a mode past the table reads as mode 0.
struct SbPetIcons {
    uint32_t normal, hover, pushed, disabled;
};
const SbPetIcons& SbPetModeIcons(uint32_t mode);
uint32_t SbPetModeText(uint32_t mode);

void SbPetProc(const FrameMsgHeader* hdr, void* in, void* out);
// An icon button with its key label under it and the skill indicator.
void SbPetButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class CPetBar final : public CtlInstanceBase,
                      private CharClient::IKennelNotify,
                      private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = SbPetProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    // The mode the mode button shows.
    uint32_t GetShownMode() const { return m_shownMode; }
    // A click on a child, as the button's press raises it.
    void Click(uint32_t child);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void SetCharacter(CharClient::CCharacter* character);
    void Refresh();
    void RefreshMode();
    void Countdown();
    void Tick();
    CharClient::CKennel* Kennel() const { return m_character ? m_character->GetKennel() : nullptr; }

    void OnPetActivated(CharClient::CKennel*, uint32_t) override { Refresh(); }
    void OnPetSlotChanged(CharClient::CKennel*, uint32_t) override { Refresh(); }
    void OnPetDeactivated(CharClient::CKennel*, uint32_t) override { Refresh(); }
    void OnPetModeChanged(CharClient::CKennel*) override { RefreshMode(); }
    void OnKennelDestroyed(CharClient::CKennel* kennel) override;
    void OnCharacterDestroyed(CharClient::CCharacter*) override { SetCharacter(nullptr); }
    // The kennel of the character, once it has one (it may come after the
    // character).
    void AttachKennel();

    CharClient::CCharacter* m_character = nullptr;
    CharClient::CKennel* m_kennel = nullptr;
    uint32_t m_shownMode = 0;
};

}  // namespace Ui
