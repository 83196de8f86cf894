#pragma once
// One cell of a skill bar: it watches one slot of one character's skill
// bar and shows its skill in a skill image (recharge and ammunition sweeps,
// range, activation, locks, the auto-slot border and the key label), the
// remaining recharge seconds and the ammunition count. A left click uses
// the skill through the skill-bar service (which picks the target), letting
// go releases it; Ctrl with the right button toggles the slot as the auto
// slot. The choice button above a standard slot opens the flyout of the
// skills the slot can take (or the hero panel when the player owns none);
// a pick asks the server to equip it. It keeps no game state: every update
// reads the character again.
//
// Made with FrameCreate(SkillbarSlotProc); the creator hands the character
// with SKILLBAR_SLOT_MSG_SET_CHARACTER and the slot with
// SKILLBAR_SLOT_MSG_SET_SLOT. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"
#include "Vara/Ui/Widgets/Skillbar/SbSkillFlyout.h"

namespace Ui {

enum SkillbarSlotMsg : uint32_t {
    SKILLBAR_SLOT_MSG_SET_CHARACTER = 77,  // in: CharClient::CCharacter* or null
    SKILLBAR_SLOT_MSG_SET_SLOT = 78,       // in: const uint32_t* slot
    SKILLBAR_SLOT_MSG_SET_LOCALE = 79,     // in: const uint32_t* locale override (3: the character's)
};

enum SkillbarSlotStyle : uint32_t {
    SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR = 0x200,
    SKILLBAR_SLOT_STYLE_SKILL_SELECTION_ONLY = 0x400,
    SKILLBAR_SLOT_STYLE_SPIRIT_WALK_SKILLBAR = 0x800,
    SKILLBAR_SLOT_STYLE_NO_ANCHOR = 0x1000,
    SKILLBAR_SLOT_STYLE_PREVIEW = 0x2000,
    SKILLBAR_SLOT_STYLE_NO_KEY_LABEL = 0x4000,
};

enum SkillbarSlotChild : uint32_t {
    SKILLBAR_SLOT_CHILD_TOOLTIP = 0,
    SKILLBAR_SLOT_CHILD_CHOICE = 1,
    SKILLBAR_SLOT_CHILD_FLYOUT = 2,
    SKILLBAR_SLOT_CHILD_IMAGE = 3,
    SKILLBAR_SLOT_CHILD_SECONDS = 4,
    SKILLBAR_SLOT_CHILD_AMMUNITION = 5,
    SKILLBAR_SLOT_CHILD_ATTENTION = 6,
};

// The seconds text's colours by recharge rate.
constexpr uint32_t SKILLBAR_SLOT_SECONDS_SLOWER = 0xFF40FFFF;
constexpr uint32_t SKILLBAR_SLOT_SECONDS_FASTER = 0xFF40FF40;
// UI flag 25: recharge seconds are shown.
constexpr uint32_t SKILLBAR_SLOT_UI_FLAG_SECONDS = 25;
// The skill choice: the button's tooltip, the flyout's sounds, the hero
// panel's page value (dialog value 5) when the player owns nothing to pick.
constexpr uint32_t SKILLBAR_SLOT_TEXT_CHOICE = 48935;
constexpr uint32_t SKILLBAR_SLOT_SOUND_CHOICE_OPEN = 94;
constexpr uint32_t SKILLBAR_SLOT_SOUND_CHOICE_PICK = 93;
constexpr uint32_t SKILLBAR_SLOT_DIALOG_HERO = 30;
constexpr uint32_t SKILLBAR_SLOT_HERO_PAGE_VALUE = 5;
constexpr int32_t SKILLBAR_SLOT_HERO_PAGE_SKILLS = 3;
constexpr int32_t SKILLBAR_SLOT_HERO_PAGE_RESTRICTED = 2;
constexpr uint32_t SKILLBAR_SLOT_RESTRICTION_CHOICE = 29;
constexpr uint32_t SKILLBAR_SLOT_RESTRICTION_HERO_PAGE = 49;
constexpr uint32_t SKILLBAR_SLOT_CHARACTER_FLAG_NO_CHOICE = 0x20;
// Under this account configuration flag every skill may be equipped, and
// the hero panel opens on its first page (value 5 = 1, value 7 = 0).
constexpr uint32_t SKILLBAR_SLOT_ACCOUNT_FLAG_ANY_SKILL = 47;
constexpr uint32_t SKILLBAR_SLOT_HERO_SUBPAGE_VALUE = 7;
constexpr int32_t SKILLBAR_SLOT_HERO_PAGE_ANY_SKILL = 1;
// In this profession state the standard slots offer no choice.
constexpr uint32_t SKILLBAR_SLOT_PROFESSION_STATE_NO_CHOICE = 5;
constexpr float SKILLBAR_SLOT_ATTENTION_SECONDS = 5;
// The selection hint a slot raises as its flyout opens; none by default.
constexpr uint32_t SKILLBAR_SLOT_HINT_NONE = 10;
// Under this profession the standard slots offer the skills of the
// mechanic's current state only, and none in state 0.
constexpr uint32_t SKILLBAR_SLOT_PROFESSION_BY_STATE = 9;
// Ability flag: the skill is offered on a map of another game mode too.
constexpr uint32_t SKILLBAR_SLOT_ABILITY_FLAG_ANY_MODE = 0x100;

// The skills a slot's flyout offers, in content order: each skill whose
// own palette fits the slot for the character (any palette with all) and
// which the character may use where it is. Owned counts those the skill
// manager holds; the answer is every candidate with countAll, else the
// owned ones.
uint32_t SbCountChoiceCandidates(const CharClient::CCharacter& character, uint32_t slot, bool all, bool countAll,
                                 uint32_t* owned);

// Whether a slot's flyout lists a skill, and whether its walk goes on.
enum class SbFlyoutOffer : uint8_t { OFFERED, SKIPPED, STOP };
// The flyout's rules for one skill of the slot's type: on a map of another
// game mode a skill without SKILLBAR_SLOT_ABILITY_FLAG_ANY_MODE only when
// the player unlocked it; under SKILLBAR_SLOT_PROFESSION_BY_STATE the walk
// stops in state 0 (or a state past the last); then the skill's palette
// entry for the profession and slot must list it in a candidate that
// counts: one naming a required unlock (its first requirement, the unlock
// definition's id) only once the player has it, and under the state
// filter only the candidate of the mechanic's current state.
SbFlyoutOffer SbFlyoutOffers(const CharClient::CCharacter& character, uint32_t slot, const void* skill);
// Whether the choice is withheld by a running match: on a map of another
// game mode while the match locks the players' builds.
bool SbChoiceLockedByMatch();
// The offer of an unlearned skill's purchase: the hero panel opens on its
// skills page when the player's profession or race sells the skill. True
// when it was offered; false (nothing opened) for a skill not for sale.
bool SkillEquipOfferUnlock(const void* skill);

// What a slot shows of its skill's recharge: the skill's own, or the
// running order's when it ends later within its duration, or the
// ammunition's when no charge is left and it ends later than the skill's.
struct SbRechargeState {
    bool active = false;
    float ratio = 0;           // 0 just started, 1 ready
    uint32_t remainingMs = 0;  // real time left
    bool ammunitionActive = false;
    float ammunitionRatio = 0;
    bool hasAmmunition = false;
    uint32_t ammunition = 0;
};
SbRechargeState SbGetRechargeState(const CharClient::CSkillbar& bar, uint32_t slot, const void* skill);
// The anchor id of a slot's element for hints (ANCHOR_POINTS for none):
// each slot's own, and SB_SLOT_ANCHOR_CHOICE for slot 1's choice button.
constexpr uint32_t SB_SLOT_ANCHOR_CHOICE = 'H';
uint32_t SbSlotAnchorId(uint32_t slot);

// 1 - remaining / total; a zero total (a server's empty record) reads as ready.
float SbRatio(uint32_t remaining, uint32_t total);

void SkillbarSlotProc(const FrameMsgHeader* hdr, void* in, void* out);

class CSkillbarSlot final : public CtlInstanceBase,
                            private CharClient::ICharacterNotify,
                            private CharClient::ISkillbarNotify,
                            private CharClient::ISkillMgrNotify,
                            private ISkillImageNotify,
                            private ISkillFlyoutNotify {
public:
    static constexpr FrameProc FRAME_PROC = SkillbarSlotProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    enum : uint32_t {
        FLAG_CHARACTER_REGD = 0x1,
        FLAG_SKILLBAR_REGD = 0x20,
        FLAG_SKILLMGR_REGD = 0x40,
        FLAG_CHOICE_DIRTY = 0x80,
        FLAG_FLIP_PENDING = 0x100,
        FLAG_NEW_SKILLS_AVAILABLE = 0x2000,
    };

    // Starts the image's flip (not under the preview style).
    void Flip();

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    uint32_t GetSlot() const { return m_slot; }
    SkillImage* GetImage() const;
    uint32_t GetFlags() const { return m_flags; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // Reads the character again into the image and the texts.
    void Refresh();
    // The choice button: enabled and shown when the slot may choose.
    void UpdateChoice();
    bool IsChoiceEnabled() const;
    // The choice button's press: the flyout opens or closes, or the hero
    // panel opens when the player owns nothing to pick.
    void OpenChoice();
    CSkillFlyout* GetFlyout() const { return SkillFlyoutGet(FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_FLYOUT)); }

private:
    void SetCharacter(CharClient::CCharacter* character);
    void Unregister();
    void OnMouseDown(const FrameMouseRecord& record);
    // The skill tooltip of the slot's skill, under the pointer.
    void OpenTooltip();
    bool InRange(const void* skill) const;
    bool Controllable() const;
    bool Transformed() const;
    CharClient::CSkillMgr* SkillMgr() const;
    uint32_t Locale() const;
    void FillFlyout();
    // Closes an open flyout: its entries name this slot's character, slot
    // and locale as they were when it opened.
    void CloseFlyout();
    void StepAttention(float elapsed);
    // The anchors hints point at: the slot's own and, for slot 1, its
    // choice button's. None under SKILLBAR_SLOT_STYLE_NO_ANCHOR.
    void SetAnchorsUsable(bool usable);
    void PlaceAnchors();
    // The character died, went down or came back: what it may choose changes.
    void OnLifeStateChanged();

    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    void OnDied(CharClient::CCharacter*, uint32_t) override { OnLifeStateChanged(); }
    void OnDowned(CharClient::CCharacter*, uint32_t) override { OnLifeStateChanged(); }
    void OnRevived(CharClient::CCharacter*, uint32_t, uint8_t) override { OnLifeStateChanged(); }
    // What the choice button reads of the character: whether it may choose
    // (flag 0x20), whether it is the controlled one, and its locale.
    void OnState20Changed(CharClient::CCharacter*, bool) override { m_flags |= FLAG_CHOICE_DIRTY; }
    void OnControlledChanged(CharClient::CCharacter*, bool) override { m_flags |= FLAG_CHOICE_DIRTY; }
    void OnLocaleChanged(CharClient::CCharacter*, uint32_t) override { m_flags |= FLAG_CHOICE_DIRTY; }
    void OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void* oldSkill) override;
    void OnSkillbarDestroyed(CharClient::CCharacter* character) override;
    void OnFlipPassedMidpoint() override { m_flags &= ~FLAG_FLIP_PENDING; }
    void OnSkillLearned(CharClient::CSkillMgr*, const void*, uint32_t, bool, bool) override { m_flags |= FLAG_CHOICE_DIRTY; }
    void OnSkillUnlearned(CharClient::CSkillMgr*, const void*) override { m_flags |= FLAG_CHOICE_DIRTY; }
    void OnSkillMgrDestroyed(CharClient::CSkillMgr* manager) override;
    void OnSkillChosen(uint32_t flyoutFrameId, const void* skillDef, uint32_t value) override;

    CharClient::CCharacter* m_character = nullptr;
    uint32_t m_locale = 3;
    uint32_t m_slot = CharClient::CHAR_SKILLBAR_SLOTS;
    uint32_t m_flags = 0;
    CharClient::CSkillMgr* m_skillMgr = nullptr;
    float m_attention = 0;
    uint32_t m_selectionHint = SKILLBAR_SLOT_HINT_NONE;
    // The flyout last opened, until it is gone and no press of the button
    // is under way.
    uint32_t m_flyoutFrame = 0;
};

inline CSkillbarSlot* SkillbarSlotGet(uint32_t frameId) {
    return frameId ? static_cast<CSkillbarSlot*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
