#pragma once
// One achievement's cell in the achievement lists (327 x 97 by default):
// its icon, its name, the in-progress mark, its progress towards the next
// tier (two lines for large numbers), the points of that tier or, once
// complete, the completion label and the points earned; a locked
// achievement shows only its name. The cell redraws when the player's
// achievement manager reports a change of its achievement; a click selects
// the achievement in the achievement UI manager (the hero panel's details)
// and notifies the owner (notification 3).
//
// Create parameter: the achievement record. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Ui/Widgets/DailyLogin/DlAchievements.h"

namespace Ui {

enum AchEntryChild : uint32_t {
    ACH_ENTRY_CHILD_BACKGROUND = 0,
    ACH_ENTRY_CHILD_NAME = 5,
    ACH_ENTRY_CHILD_IN_PROGRESS = 7,
    ACH_ENTRY_CHILD_POINTS = 8,
    ACH_ENTRY_CHILD_COMPLETED = 10,
    ACH_ENTRY_CHILD_PROGRESS = 12,
    ACH_ENTRY_CHILD_PROGRESS_TOTAL = 13,
    ACH_ENTRY_CHILD_ICON = 15,
};
constexpr float ACH_ENTRY_WIDTH = 327, ACH_ENTRY_HEIGHT = 97;
constexpr uint32_t ACH_ENTRY_NOTIFY_CLICKED = 3;
constexpr uint32_t ACH_ENTRY_TEXT_IN_PROGRESS = 48821, ACH_ENTRY_TEXT_COMPLETED = 18943,
                   ACH_ENTRY_TEXT_PROGRESS = 46678, ACH_ENTRY_TEXT_NUMBER = 49780;
constexpr uint32_t ACH_ENTRY_STATE_COMPLETE = 1;

// What an entry shows of its achievement, from the manager's numbers.
struct AchEntryInputs {
    bool locked = false;
    bool hiddenKind = false;
    uint32_t tierTotal = 0, tiersDone = 0;
    uint32_t progress = 0;
    uint32_t pointsDone = 0;
    uint32_t nextPoints = 0;     // the points of the next tier
    uint32_t nextThreshold = 0;  // the progress the next (or, complete, the last) tier asks for
    uint32_t pointsCap = 0;      // 0: none
};
struct AchEntryLook {
    bool complete = false;
    bool background = false;
    bool inProgress = false;
    bool points = false;
    uint32_t pointsValue = 0;
    bool completedLabel = false;
    bool progress = false;
    bool progressTotal = false;  // the threshold on a line of its own (large numbers)
};
AchEntryLook AchEntryDecide(const AchEntryInputs& in);

void AchEntryProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAchEntry final : public CtlInstanceBase, private CharClient::IAchievementMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = AchEntryProc;
    const void* GetAchievement() const { return m_achievementDef; }
    uint32_t GetState() const { return m_state; }
    void Refresh();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnAchievementEvent(uint32_t id) override;
    void OnTierChanged(uint32_t id, uint32_t extra) override;
    uint32_t Id() const;

    DlAchievementMgrHold m_achMgr;
    const void* m_achievementDef = nullptr;
    uint32_t m_state = 0;
};

}  // namespace Ui
