// The daily achievement dialog.

#include "Vara/Ui/Widgets/DailyAchievementDialog/DailyAchievementDialog.h"

#include <algorithm>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"

namespace Ui {

namespace {
// Hosts a DlAchievements view as its only child and dresses the parent frame when that parent is a
// CtlDialog. OnCreate takes a hold on the dialog id, sets up the parent, then creates the view
// with itself as the notify target and calls Refresh, which fills the tabs and the list. OnDestroy
// gives back the hold if OnCreate took one.
constexpr uint32_t DAD_CORNER_ICON = 5, DAD_BACKGROUND = 18;
constexpr int32_t DAD_TITLE_ICON = 145;
constexpr float DAD_MARGIN = 5;
// The view's depth; nothing sets another.
int s_viewDepth = 0;
}  // namespace

void DailyAchievementDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DailyAchievementDialog>::Proc(hdr, in, out);
}

DlAchievements* DailyAchievementDialog::GetView() const {
    return static_cast<DlAchievements*>(FrameGetInstance(FrameGetChild(m_frameId, DAILY_ACHIEVEMENT_CHILD_VIEW)));
}

void DailyAchievementDialog::OnCreate(void*) {
    if (CDialogManager* dialogs = DialogManagerGet()) {
        dialogs->HoldDialog(DAILY_ACHIEVEMENT_DIALOG_ID);
        m_held = true;
    }
    const uint32_t dialog = FrameGetParent(m_frameId);
    const bool inDialog = dialog && FrameHasClass(dialog, CtlDialogProc);
    if (inDialog) {
        CtlDialogSetCornerIcon(dialog, DAD_CORNER_ICON);
        // The game dialogs' backdrop under the view.
        CtlDialogSetBackgroundBase(dialog, DAD_BACKGROUND);
        CtlDialogSetTitle(dialog, TextEncodeStr(DAILY_ACHIEVEMENT_TEXT_TITLE), DAD_TITLE_ICON);
        CtlDialogSetContentMargins(dialog, Rect2f{DAD_MARGIN, DAD_MARGIN, DAD_MARGIN, DAD_MARGIN});
    }
    // IDlAchievementsNotify is the second base, so its address can differ from this. The
    // conversion is made here because the view casts the stored target straight back to the
    // interface.
    IDlAchievementsNotify* notify = this;
    if (DlAchievements* view =
            CtlInstanceCreateChild<DlAchievements>(m_frameId, 0x130, DAILY_ACHIEVEMENT_CHILD_VIEW, notify)) {
        view->HideButtons();
        view->Refresh();
        FrameSetDepth(view->m_frameId, s_viewDepth);
    }
    if (inDialog)
        CtlDialogSetLayoutSlot(dialog, DAILY_ACHIEVEMENT_LAYOUT_SLOT);
}

void DailyAchievementDialog::OnDestroy() {
    // The manager is fetched again instead of kept from OnCreate, so the release is skipped when
    // there is none by now.
    if (m_held)
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->ReleaseDialog(DAILY_ACHIEVEMENT_DIALOG_ID);
    m_held = false;
}

void DailyAchievementDialog::OnMeasure(FrameMeasureRecord* record) {
    CtlInstanceBase::OnMeasure(record);
    // The list is empty until the view picks its tab: the dialog opens at
    // the size its rows will need.
    record->nativeSize->x = std::max(record->nativeSize->x, DAILY_ACHIEVEMENT_MIN_WIDTH);
    // The maximum only raises a size: a layout of 600 by 300 ends as 600 by 560.
    record->nativeSize->y = std::max(record->nativeSize->y, DAILY_ACHIEVEMENT_MIN_HEIGHT);
}

void DailyAchievementDialog::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumn(0);
    layout->AddFrame(DAILY_ACHIEVEMENT_CHILD_VIEW, 0x114);
    layout->End();
}

}  // namespace Ui
