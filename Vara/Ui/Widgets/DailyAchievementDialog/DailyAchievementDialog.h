#pragma once
// The daily achievement dialog (dialog 12, the page of a CtlDialog of
// style 0x1214 that the dialog manager's slot 31 opens: the tray's dailies
// button): a titled dialog whose only content is today's daily achievements
// (DlAchievements) without their accept and close buttons. It keeps dialog
// 12 held open for its lifetime and its place in saved-layout slot 2.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/DailyLogin/DlAchievements.h"

namespace Ui {

constexpr uint32_t DAILY_ACHIEVEMENT_DIALOG_ID = 12;
constexpr uint32_t DAILY_ACHIEVEMENT_DIALOG_SLOT = 31;
constexpr uint32_t DAILY_ACHIEVEMENT_LAYOUT_SLOT = 2;
constexpr uint32_t DAILY_ACHIEVEMENT_TEXT_TITLE = 333817;
constexpr uint32_t DAILY_ACHIEVEMENT_CHILD_VIEW = 0;
constexpr float DAILY_ACHIEVEMENT_MIN_WIDTH = 540, DAILY_ACHIEVEMENT_MIN_HEIGHT = 560;

void DailyAchievementDialogProc(const FrameMsgHeader* hdr, void* in, void* out);

class DailyAchievementDialog final : public CtlInstanceBase, private IDlAchievementsNotify {
public:
    static constexpr FrameProc FRAME_PROC = DailyAchievementDialogProc;
    DlAchievements* GetView() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    // The layout's size, at least room for the tabs and four rows.
    void OnMeasure(FrameMeasureRecord* record) override;

private:
    bool m_held = false;
};

}  // namespace Ui
