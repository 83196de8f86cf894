#pragma once
// The death-penalty icon of the combat HUD: a 24 x 24 picture of the shown
// character's death-penalty level (three pictures, the third for level 3
// and above), explained in a tooltip, and the state that drives the
// interface's death-penalty tint (the animation controller's show value).
// The HUD root makes it as its child 10 and hands it the character with
// SetDeathPenalty.
//
// The two retro counters (AsLivesCounter, AsOrbsCounter) draw a number
// with digit pictures followed by their icon: two digits (0 to 99) and
// three (0 to 999), values beyond shown at the nearest bound.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliHealth.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_DEATH_PENALTY_ART = 197863,
    AS_DIGIT_ART_FIRST = 198504,
    AS_LIVES_ICON_ART = 198503,
    AS_ORBS_ICON_ART = 198498,
};
constexpr float AS_DEATH_PENALTY_SIZE = 24;
constexpr float AS_DIGIT_WIDTH = 30, AS_DIGIT_HEIGHT = 37, AS_COUNTER_ICON = 48;

// The sheet cell of a level (0 without a record).
uint32_t AsDeathPenaltyCell(bool hasRecord, uint32_t level);
// The digits of a counter's value, most significant first, the value
// limited to what `count` digits hold (negative shows zeros).
void AsCounterDigits(int64_t value, uint32_t count, uint32_t* digits);

void AsDeathPenaltyProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsDeathPenalty final : public CtlInstanceBase, private CharClient::IDeathPenaltyNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsDeathPenaltyProc;

    virtual void SetDeathPenalty(CharClient::CCharacter* character);
    CharClient::CDeathPenalty* GetRecord() const { return m_dp; }
    // The tint's state: a record above level 0 in a map of the default mode.
    bool IsActive() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnDeathPenaltyChanged(CharClient::CDeathPenalty* deathPenalty, uint32_t previous) override;
    void OnDeathPenaltyDestroyed(CharClient::CDeathPenalty* deathPenalty) override;
    void Draw(const Rect2f& rect);

    CharClient::CDeathPenalty* m_dp = nullptr;
};

// The counters' values (null: the game's, 0 until a player and its records exist).
// The counters' values: the lives are field 4 of the controlled player's
// progress entry under its fixed GUID, the orbs the count the controlled
// character holds of the item under its fixed GUID; 0 without either.
// A reader given here takes their place (tools).
extern const Guid AS_LIVES_PROGRESS_GUID, AS_ORBS_ITEM_GUID;
constexpr uint32_t AS_LIVES_PROGRESS_FIELD = 4;
int64_t AsLivesValue();
int64_t AsOrbsValue();
void AsLivesOrbsSetReader(int64_t (*lives)(), int64_t (*orbs)());
void AsLivesCounterProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsOrbsCounterProc(const FrameMsgHeader* hdr, void* in, void* out);

}  // namespace Ui::AgentStatus
