#pragma once
// The combat HUD at the bottom of the game screen: one frame whose
// controller creates and lays out the skill bar's two halves about the
// health orb and the endurance arc, the weapon swap and stance buttons, the
// experience bar along the bottom, the death-penalty icon, the space left
// of the bar and the sweep over it (HudSide), and the panels
// other parts of the interface build (HudPanels: profession, break and buff
// bars, the broken-equipment overlay, the ranger's pet panel), draws the
// bar's art behind them, fades them by the animation controller's values
// and hands all of them the character the HUD shows whenever it changes.
// Never wider than 1024 units; the bar art spans 2048 about its middle.
//
// The gameplay scene makes it as its child 23 (GameplaySetPanel).
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Controls/CtlModel.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Services/AnimController/AcController.h"

namespace Ui {

enum : uint32_t {
    HUD_CHILD_MODEL_BACK = 0,
    HUD_CHILD_MODEL_FRONT = 1,
    HUD_CHILD_EXPERIENCE = 2,
    HUD_CHILD_LEFT = 3,
    HUD_CHILD_WEAPONS = 4,
    HUD_CHILD_PROFESSION = 5,
    HUD_CHILD_SWAP = 6,
    HUD_CHILD_STANCE = 7,
    HUD_CHILD_BREAK_BAR = 8,
    HUD_CHILD_BROKEN_EQUIPMENT = 9,
    HUD_CHILD_DEATH_PENALTY = 10,
    HUD_CHILD_ENDURANCE = 11,
    HUD_CHILD_HEALTH = 12,
    HUD_CHILD_RANGER_PET = 13,
    HUD_CHILD_BUFF_BAR = 16,
    HUD_CHILD_UTILITIES = 17,
    HUD_CHILD_ANIM_OVERLAY = 19,
};
// The bar's art: its two halves, the backdrop behind the orb.
enum : uint32_t {
    HUD_ART_LEFT = 0x30600,
    HUD_ART_RIGHT = 0x30601,
    HUD_ART_BACKDROP = 0x30602,
};
constexpr float HUD_MAX_WIDTH = 1024;
constexpr uint32_t HUD_NO_PROFESSION = 11, HUD_PROFESSION_RANGER = 4;

// Whether a profession shows the ornament models (2 to 9 by the table;
// any other value removes them).
bool HudProfessionHasModels(uint32_t profession);
// The ornament models behind (child 0, sequence "back") and in front of
// (child 1, "front") the bars: the model file that the character's
// profession mechanic in its state (kind) gives, 0 for none. Any other
// state gives the profession-2 model while the combatant holds status key
// 49. The mechanic's state 5 has two looks; this client knows only the
// plain one.
enum : uint32_t {
    HUD_ORNAMENT_KIND_NONE = 0xFFFFFFFF,
    HUD_ORNAMENT_STATUS_KEY = 49,
    HUD_ORNAMENT_PROFESSION_KEYED = 2,
};
uint32_t HudOrnamentModel(uint32_t kind, uint32_t profession, bool keyed);

// The character the HUD shows: the controlled one (null out of play).
CharClient::CCharacter* HudGetCharacter();
// Whether the current map's rules keep the key prompt and the centre meter
// off the HUD: a map of another game mode (a PvP match, an activity,
// another mode) or a world-versus-world map, which have no timed movement
// state. Read through the character rules' view of the world.
bool HudMapExcludesPrompt();

void HudRootProc(const FrameMsgHeader* hdr, void* in, void* out);

class CHudRoot final : public CtlInstanceBase,
                       private CharClient::IContextNotify,
                       private CharClient::ICharacterNotify,
                       private CombatClient::ICombatantNotify,
                       private IAnimControllerNotify,
                       private ICtlModelNotify {
public:
    static constexpr FrameProc FRAME_PROC = HudRootProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    uint32_t GetBreakBarValue() const { return m_breakBar; }
    uint32_t GetProfession() const { return m_profession; }
    // The ornament model file the model children were last given (0 for
    // none, and without the children).
    uint32_t GetOrnamentModel() const;
    // Binds the character (nothing when it is the bound one).
    void Bind(CharClient::CCharacter* character);
    // Hands the hosted panels the bound character's agent.
    void BindPanels();
    // The opacities from the animation controller's values.
    void ApplyFades();
    // The key prompt's timer: shows the prompt when the character may take
    // it, or looks again in a second.
    void PromptTimer();
    void ArmPromptTimer();
    // The centre meter shows, dims or goes by the character's state.
    void MeterVisibility();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    // IContextNotify
    void OnControlledCharacterChanged(CharClient::CCharacter*) override { Bind(HudGetCharacter()); }
    void OnControlledPlayerChanged(CharClient::CPlayer*) override { Bind(HudGetCharacter()); }
    void OnCharacterRemoved(CharClient::CCharacter* character) override;
    // ICharacterNotify: busy (agent state 61) begins or ends, the meter's
    // value, the prompt taken or withdrawn.
    void OnAgentState61(CharClient::CCharacter* character, bool started, uint32_t, const uint8_t*) override;
    void OnMeterValueChanged(CharClient::CCharacter* character, float previous) override;
    void OnPromptTaken(CharClient::CCharacter* character) override { PromptEnded(character); }
    void OnPromptWithdrawn(CharClient::CCharacter* character) override { PromptEnded(character); }
    void PromptEnded(CharClient::CCharacter* character);
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    // ICombatantNotify
    void OnBreakBarChanged(CombatClient::ICombatant* combatant) override;
    void OnBreakBarRemoved(CombatClient::ICombatant* combatant) override;
    void OnCombatantDestroyed(CombatClient::ICombatant* combatant) override;
    // The combatant's status keys that bar (18) and offer (19) the key
    // prompt: one coming on or going off looks at the character's prompt
    // test at once.
    // Status key 49 changes the ornament models.
    void OnStatusKeyOn(CombatClient::ICombatant* combatant, uint32_t key) override { StatusKey(combatant, key, true); }
    void OnStatusKeyOff(CombatClient::ICombatant* combatant, uint32_t key) override {
        StatusKey(combatant, key, false);
    }
    void StatusKey(CombatClient::ICombatant* combatant, uint32_t key, bool on);
    void PromptKey(CombatClient::ICombatant* combatant, uint32_t key, bool on);
    // ICtlModelNotify: the ornament models are the HUD root's children and
    // tell it of their loads and markers; the HUD needs neither (the models
    // place and play themselves).
    void OnCtlModelLoaded(uint32_t) override {}
    void OnCtlModelEvent(uint32_t, uint64_t, uint64_t) override {}
    // IAnimControllerNotify
    void OnHidableFrame(uint32_t) override { ApplyFades(); }
    void OnHintForceShow(uint32_t) override { ApplyFades(); }
    void OnInterfaceHiddenChanged(bool) override { ApplyFades(); }

    void CreateChild(uint32_t code, uint32_t style, FrameProc proc, int depth, bool hidden = false);
    void Models(bool create);
    // Gives the model children their model and sequence.
    void UpdateModels();
    // The models and the pet panel follow the character's profession.
    void FollowProfession();
    void SetBreakBar(uint32_t value);
    void Draw(const Rect2f& rect);
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    CharClient::CCharacter* m_character = nullptr;
    // The bound character heard (its listener registered).
    bool m_characterRegistered = false;
    CombatClient::ICombatant* m_combatant = nullptr;
    uint32_t m_breakBar = 0;
    // The agent the hosted panels were handed (a character may get its
    // agent after it is bound).
    uint32_t m_panelAgent = 0;
    static constexpr uint32_t PROFESSION_UNSET = 0xFFFFFFFF;
    uint32_t m_profession = PROFESSION_UNSET;
    // What the ornament models were last given for: the mechanic's state
    // and the status key.
    uint32_t m_ornamentKind = PROFESSION_UNSET;
    bool m_ornamentKeyed = false;
    bool m_contextRegistered = false, m_animRegistered = false, m_bound = false;
};

}  // namespace Ui
