#pragma once
// The weapon swap button beside the weapon half of the skill bar: whether
// the character can swap to its other weapon set, or why not (no weapons
// in the other set, a profession that does not swap, a special weapon
// set, the swap recharging), and on press the swap request through the
// character's orders (command 2). Its key is input action 20. A level-up
// that opens the second weapon set draws the eye to it.
//
// Made with FrameCreate(SbWeaponSwapProc); the creator hands the character
// with SB_WEAPON_SWAP_MSG_SET_CHARACTER. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace Ui {

enum : uint32_t {
    SB_WEAPON_SWAP_MSG_SET_CHARACTER = 77,  // in: CharClient::CCharacter* or null
    SB_WEAPON_SWAP_CHILD_BUTTON = 0,
    SB_WEAPON_SWAP_CHILD_COOLDOWN = 1,
    SB_WEAPON_SWAP_CHILD_ATTENTION = 2,
    // The hint anchor at the button's centre.
    SB_WEAPON_SWAP_ANCHOR = 'Z',
    SB_WEAPON_SWAP_BINDING = 20,
    SB_WEAPON_SWAP_NO_SET = 11,
    SB_WEAPON_SWAP_TEXT_NO_WEAPONS = 47638,
    // The locked button's text: the level the set opens at.
    SB_SWAP_TEXT_LOCKED = 194442,
};

// The art entries.
enum SbSwapArt : uint32_t {
    SB_SWAP_ART_UNAVAILABLE = 0,
    SB_SWAP_ART_LOCKED = 1,
    SB_SWAP_ART_READY = 2,
    SB_SWAP_ART_SET_2 = 3,
    SB_SWAP_ART_SET_6 = 4,
};

// The other weapon set of a pair (0-1, 4-5, 7-8, 9-10), SB_WEAPON_SWAP_NO_SET
// for any other; and the equipment slots of a set's main and off hand (60:
// none).
uint32_t SbSwapOtherSet(uint32_t set);
uint32_t SbSwapMainHandSlot(uint32_t set);
// Sets 1, 5, 8 and 10: the second set of their pair.
bool SbSwapIsSecondSet(uint32_t set);
// The level from which a second set (underwater or on land) can be swapped
// to: the content's configuration value (623, 624), 0 when it has none.
uint32_t SbSwapUnlockLevel(bool aquatic);
uint32_t SbSwapOffHandSlot(uint32_t set);

// What the button shows.
struct SbSwapState {
    SbSwapArt art = SB_SWAP_ART_UNAVAILABLE;
    uint32_t tooltip = 0;  // text id, 0 none
    bool shown = false;
    uint32_t level = 0;  // the locked text's level
};

void SbWeaponSwapProc(const FrameMsgHeader* hdr, void* in, void* out);

class CWeaponSwap final : public CtlInstanceBase,
                          private CharClient::ICharacterNotify,
                          private CharClient::IInventoryNotify,
                          private CharClient::ICoreStatsNotify,
                          private CharClient::ISkillbarNotify {
public:
    static constexpr FrameProc FRAME_PROC = SbWeaponSwapProc;

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    SbSwapState GetState() const;
    // The swap, as the button's press does it.
    void Swap();
    void Refresh();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void SetCharacter(CharClient::CCharacter* character);
    bool OtherSetHoldsWeapons() const;

    void OnCharacterDestroyed(CharClient::CCharacter*) override { SetCharacter(nullptr); }
    void OnItemEquipped(CharClient::CCharacter*, uint32_t) override { Refresh(); }
    void OnItemUnequipped(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t) override { Refresh(); }
    void OnActiveWeaponSetChanged(CharClient::CCharacter*, uint32_t, uint32_t) override { Refresh(); }
    // The inventory goes: the button lets go of it (a listener left on it
    // would fail the inventory's own check as it goes) and of the character.
    void OnInventoryDestroyed(CharClient::CCharacter*) override { SetCharacter(nullptr); }
    void OnInventoryReady(CharClient::CCharacter* character) override;
    void ListenToInventory(CharClient::CInventory* inventory);
    void OnServerTimerStarted(CharClient::CCharacter*) override;
    void OnSkillbarDestroyed(CharClient::CCharacter*) override { SetCharacter(nullptr); }
    // A level reaching a second set's unlock level (on land or underwater)
    // plays the attention animation on the button.
    void OnLevelChanged(CharClient::CCharacter* character, uint32_t previous) override;
    void OnCoreStatsUnreport(CharClient::CCharacter*) override { ListenToCoreStats(nullptr); }
    void ListenToCoreStats(CharClient::CCoreStats* stats);
    void PlaceAttention(const Rect2f& buttonRect);

    CharClient::CCharacter* m_character = nullptr;
    CharClient::CInventory* m_inventory = nullptr;
    CharClient::CCoreStats* m_coreStats = nullptr;
    bool m_updating = false;
};

}  // namespace Ui
