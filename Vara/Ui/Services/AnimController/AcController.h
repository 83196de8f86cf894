#pragma once
// The HUD's shared animation state: about thirty values in 0..1, each eased
// toward a target by a spring, a few flags, a colour and an id. Game events
// (the controlled character hit or changing state, its mode, the player's
// membership, the chat) and panels (the quick-launch buttons, the chat
// input, reward windows, the equipment overlay) set targets and flags; once
// a frame Advance moves every spring and tells the listeners which values
// moved. HUD widgets read the values to fade, glow, slide or hide: the
// damage trims at the screen edges light from where a hit came, by its
// strength against the character's maximum health; the objectives fade as
// the camera closes in; hidable frames and hint-forced frames tween by index.
//
// The controller follows the controlled character (or the agent it
// controls) and its player; when the controlled character changes it binds
// the new one, and notifications of any other character are ignored. Client
// context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {

constexpr uint32_t UI_HIDABLE_FRAMES = 7;
constexpr uint32_t UI_FORCE_SHOW_FOR_HINT_FRAMES = 2;
// The value numbers the getters read (1 to 28; 11 is a linear fade, 15 to
// 17 and 21 are the arrays, the trim and the colour).
constexpr uint32_t ANIM_VALUES = 29;

// The listeners: each hears the values it names, after the advance that
// moved them; flag operations pass the new state.
struct IAnimControllerNotify {
    virtual void OnCombatPulse(float) {}
    virtual void OnOverlayHighlight(float) {}
    virtual void OnInterfaceHiddenChanged(bool) {}
    virtual void OnChatFade(float, float) {}
    virtual void OnCharacterFlagFade(float) {}
    virtual void OnBindingChanged() {}
    virtual void OnCameraFade(float, const float*) {}
    virtual void OnMeterHighlight(float) {}
    virtual void OnCharacterEventFades(float, float, float) {}
    virtual void OnDyeFade(float) {}
    virtual void OnGuildButton(bool) {}
    virtual void OnHeroButton(bool) {}
    // A frame index, or UI_HIDABLE_FRAMES when all of them moved.
    virtual void OnHidableFrame(uint32_t) {}
    // An index, or UI_FORCE_SHOW_FOR_HINT_FRAMES when both moved.
    virtual void OnHintForceShow(uint32_t) {}
    virtual void OnInventoryButton(bool) {}
    virtual void OnFlag64(bool) {}
    virtual void OnPartyPopup(bool) {}
    virtual void OnFlag512(bool) {}
    virtual void OnRewardWindow(bool) {}
    virtual void OnPlayerMembershipFade(float) {}
    virtual void OnPlayerFade(float) {}
    virtual void OnCharacterStateFades(float, float, float) {}
    virtual void OnCharacterModeTwo(float) {}
    virtual void OnCharacterModeActive(float) {}

protected:
    ~IAnimControllerNotify() = default;
};

// What the controller asks outside the interface; empty entries answer
// neutrally. The camera and the maps are the world view's and the
// character world's by default.
struct AnimControllerHooks {
    // The dye preview runs (the dye fade rises while it does).
    bool (*dyeActive)() = nullptr;
    // The camera's distance and its farthest zoom; false without a camera.
    bool (*cameraDistance)(float* distance, float* maximum) = nullptr;
    // The camera's horizontal facing; false without a camera.
    bool (*cameraFacing)(Coord2f* facing) = nullptr;
    // The current map hides the interface (its flags, another mode, an activity).
    bool (*mapHidesInterface)() = nullptr;
    // The chat context's state.
    bool (*chatState)() = nullptr;
};

class AcController final : private CharClient::IContextNotify,
                           private CharClient::ICharacterNotify,
                           private CharClient::IPlayerNotify,
                           private CombatClient::ICombatantNotify {
public:
    AcController();
    ~AcController();
    AcController(const AcController&) = delete;
    AcController& operator=(const AcController&) = delete;

    // ---- values ----
    bool GetFlag0() const { return (m_flags & FLAG_0) != 0; }
    float GetValue(uint32_t number) const;
    float GetHidableFrameTween(uint32_t frameIndex) const;
    float GetHintForceShowTween(uint32_t frameIndex) const;
    const float* GetDamageTrim() const { return m_trim2.value; }
    uint32_t GetColor() const { return m_color; }
    uint32_t GetId() const { return m_id; }
    bool GetChatInput() const { return (m_flags & FLAG_CHAT_INPUT) != 0; }
    bool GetFlag(uint32_t bit) const { return (m_flags & bit) != 0; }
    bool IsInterfaceHidden() const;
    CharClient::CCharacter* GetCharacter() const { return m_character; }
    CharClient::CPlayer* GetPlayer() const { return m_player; }

    // ---- setters of panels ----
    void SetFlag0(bool on);
    void SetOverlayHighlight(bool on, bool animate);
    void SetInterfaceHidden(bool on);
    void SetMeterHighlight(bool on, bool animate);
    void SetHeroButton(bool on);
    void SetInventoryButton(bool on);
    void SetGuildButton(bool on);
    void SetFlag64(bool on);
    void SetPartyPopup(bool on);
    void SetFlag512(bool on);
    void SetChatInput(bool on);
    void SetRewardWindow(bool on);
    void SetId(uint32_t id) { m_id = id; }
    void SetColor(uint32_t colour) { m_color = colour; }
    // Frame index 0 to 6, or UI_HIDABLE_FRAMES for all; unless animated the
    // tween lands at once and the listeners hear of it.
    void SetHidableFrame(uint32_t frameIndex, bool hidden, bool animate);
    // The hint context's news of a force-shown frame (index 0 or 1).
    void OnHintForceShowChanged(uint32_t index, bool forced);
    // The instance context's news of whether the player may leave the
    // instance: the interface shows while one may and hides while not.
    void OnInstanceLeaveChanged(bool canLeave) { SetInterfaceHidden(!canLeave); }

    // ---- the character's events (also the tests' way in) ----
    // A hit of amount on the bound character (damage is negative) from the
    // source (null: none known).
    void OnHit(CharClient::CCharacter* character, float amount, CAgent* source);

    // ---- listeners ----
    void Register(IAnimControllerNotify* notify);
    void Unregister(IAnimControllerNotify* notify);

    // ---- life ----
    void Advance(float dt, float dt2);
    // Play starts: listens to the character, instance and hint contexts
    // and binds the controlled character and player.
    void Bind();
    void Reset();
    void Unbind();
    bool IsBound() const { return m_bound; }

    enum : uint32_t {
        FLAG_0 = 1 << 0,
        FLAG_CHAT_INPUT = 1 << 2,
        FLAG_3 = 1 << 3,
        FLAG_GUILD_BUTTON = 1 << 4,
        FLAG_INVENTORY_BUTTON = 1 << 5,
        FLAG_64 = 1 << 6,
        FLAG_PARTY_POPUP = 1 << 7,
        FLAG_HERO_BUTTON = 1 << 8,
        FLAG_512 = 1 << 9,
        FLAG_REWARD_WINDOW = 1 << 10,
        FLAG_INTERFACE_HIDDEN = 1 << 16,
    };

private:
    struct Trim {
        float smoothTime;
        float value[4], target[4], velocity[4];
    };

    // IContextNotify
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
    void OnCharacterRemoved(CharClient::CCharacter* character) override;
    // ICharacterNotify
    void OnCharacterEvent14(CharClient::CCharacter* character, float a, float b, const void* skill, int32_t c,
                            int32_t d, CAgent* source, uint8_t e, uint16_t f) override;
    void OnDowned(CharClient::CCharacter* character, uint32_t previousLifeState) override;
    void OnDied(CharClient::CCharacter* character, uint32_t previousLifeState) override;
    void OnRevived(CharClient::CCharacter* character, uint32_t previousLifeState, uint8_t) override;
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    void OnCoreStatsReady(CharClient::CCharacter* character) override;
    void OnState20Changed(CharClient::CCharacter* character, bool on) override;
    // The agent hidden (135) and revealed (136).
    void OnCharacterEvent135(CharClient::CCharacter* character) override;
    void OnCharacterEvent136(CharClient::CCharacter* character) override;
    void OnAgentState61(CharClient::CCharacter* character, bool started, uint32_t, const uint8_t*) override;
    void OnLocaleChanged(CharClient::CCharacter* character, uint32_t previous) override;
    // IPlayerNotify
    void OnPlayerDeleted(CharClient::CPlayer* player) override;
    void OnLocationSet(CharClient::CPlayer* player) override;
    void OnLocationCleared(CharClient::CPlayer* player) override;
    // ICombatantNotify
    void OnBuffActivated(CombatClient::ICombatant* combatant, const CombatClient::BuffData&) override;
    void OnBuffRemoved(CombatClient::ICombatant* combatant, const CombatClient::BuffData&) override;
    void OnCombatantDestroyed(CombatClient::ICombatant* combatant) override;

    void BindCharacter();
    void UnbindCharacter();
    void BindPlayer();
    void UnbindPlayer();
    // The bound character's locale sets the targets of values 27 and 28.
    void LocaleTargets();
    bool IsBoundCombatant(const CombatClient::ICombatant* combatant) const;
    void Button(uint32_t flag, uint32_t value, bool on, void (IAnimControllerNotify::*notify)(bool));
    float CameraTarget() const;
    // Advances the springs; true when any of them moved.
    bool Step(float dt, std::initializer_list<uint32_t> values);

    SpringTween m_values[ANIM_VALUES];
    float m_dyeFade = 0;
    SpringTween m_hidable[UI_HIDABLE_FRAMES];
    SpringTween m_hintForceShow[UI_FORCE_SHOW_FOR_HINT_FRAMES];
    Trim m_trim2{0.1f, {}, {}, {}};
    Trim m_trim1{0.25f, {}, {}, {}};
    // While bound: the listeners of the instance and hint contexts.
    class CContextListeners;
    CContextListeners* m_contexts = nullptr;
    // While bound: the listener of the bound character's core stats (its
    // profession).
    class CStatsListener;
    CStatsListener* m_stats = nullptr;
    void OnProfessionChanged(CharClient::CCharacter* character, uint32_t previous);
    TTagList<IAnimControllerNotify> m_notifier;
    uint32_t m_flags = FLAG_0;
    CharClient::CCharacter* m_character = nullptr;
    CharClient::CPlayer* m_player = nullptr;
    uint32_t m_id = 0;
    uint32_t m_color = 0;
    bool m_bound = false;
};

AcController* AnimControllerGet();
void AnimControllerSetHooks(const AnimControllerHooks& hooks);
const AnimControllerHooks& AnimControllerGetHooks();
// Back to the world camera's (tests).
void AnimControllerResetHooks();

}  // namespace Ui
