// The death breakdown dialog's content.

#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMain.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Common/TitledSection/TitledSection.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMultiSkillList.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownSkillEntry.h"

namespace Ui::DeathBreakdown {

namespace {

// Builds the dialog's content: a drop list of display types over a pane whose page is replaced at
// a new choice. Control runs through the drop list. OnCreate and Select set its selection, the
// list notifies OnFrameMsg, and that destroys the old page and builds the next. BuildPage fills a
// single list itself, while the attacker page fills its own lists as it is created. The page is
// looked up through the pane's section rather than stored here, and one listener, shared by all
// instances, hears of a finished page.
constexpr uint32_t MAIN_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr int32_t TITLE_ICON = 145;
constexpr uint32_t BACKGROUND_BASE = 2;
constexpr float TOP_GAP = 5, PAGE_GAP = 10;
DeathBreakdownPageFn s_pageListener = nullptr;

// The lines a page lists: its own, or its attacker lists' together.
unsigned PageLines(uint32_t page, bool attackers) {
    // An attacker page keeps its lists under child codes counting from 0, so columns of 4, 2 and 0
    // lines give 6. Any other page is itself the list and is counted once.
    unsigned lines = 0;
    for (uint32_t code = 0; code < (attackers ? DEATH_BREAKDOWN_ATTACKER_COLUMNS : 1); ++code) {
        const uint32_t frame = attackers ? FrameGetChild(page, code) : page;
        // The cast proves nothing about the frame; the count is read after the class check has
        // confirmed that the instance is a skill list.
        if (const auto* list = static_cast<const CDeathBreakdownSkillList*>(FrameGetInstance(frame));
            list && FrameHasClass(frame, DeathBreakdownSkillListProc))
            lines += list->GetLineCount();
    }
    return lines;
}

}  // namespace

// Replaces the former listener. A page already built is not reported again, so the listener must
// be set before the page it wants to hear of.
void DeathBreakdownSetPageListener(DeathBreakdownPageFn listener) { s_pageListener = listener; }

void DeathBreakdownMainProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CDeathBreakdownMain>::Proc(hdr, in, out);
}

void CDeathBreakdownMain::OnCreate(void*) {
    // The hold is remembered in m_held so that OnDestroy gives back exactly what was taken here.
    DialogManagerGet()->HoldDialog(DEATH_BREAKDOWN_DIALOG);
    m_held = true;
    // Title and background belong to the surrounding dialog, so they are set only when the parent
    // really is one; under another parent the content still works.
    if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc)) {
        CtlDialogSetTitle(dialog, TextEncodeStr(DB_TEXT_TITLE), TITLE_ICON);
        CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
    }
    // The pane shows its scrolling view alone.
    if (const uint32_t pane = FrameCreate(m_frameId, MAIN_STYLES, DB_MAIN_CHILD_PANE, TitledSectionProc, nullptr))
        if (auto* section = static_cast<TitledSection*>(FrameGetInstance(pane)))
            section->ShowHeader(false);
    const uint32_t list = FrameCreate(m_frameId, MAIN_STYLES, DB_MAIN_CHILD_TYPE, CtlDropListStdProc, nullptr);
    if (!list)
        return;
    // The value stored with a text is the display type itself: OnFrameMsg hands the selected value
    // straight to BuildPage.
    for (int32_t value = 0; value < 3; ++value)
        CtlDropListAddText(list, value, TextEncodeStr(DB_TEXT_TYPES[value]));
    // The selection tells the content at once, which builds the first page.
    CtlDropListSetSelection(list, DISPLAY_TOP_SKILLS);
    // Covers a selection that built no page, so the content does not open empty. The pane has to
    // exist by now, because BuildPage puts the page into it.
    if (!GetPage())
        BuildPage(DISPLAY_TOP_SKILLS);
}

void CDeathBreakdownMain::OnDestroy() {
    if (m_held)
        DialogManagerGet()->ReleaseDialog(DEATH_BREAKDOWN_DIALOG);
    m_held = false;
}

void CDeathBreakdownMain::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t list = FrameGetChild(m_frameId, DB_MAIN_CHILD_TYPE);
    // With a drop list 24 high the content asks for 500 by 434.
    const float h = list ? FrameMeasureOrZero(list, {record->maxWidth, record->maxHeight}).y : 0.0f;
    *record->nativeSize = {DB_MAIN_WIDTH, h + DB_MAIN_PAGE_HEIGHT};
}

void CDeathBreakdownMain::OnArrange(FrameArrangeRecord* record) {
    // The type's drop list at the top left, the page filling what is below
    // (y grows upward).
    float top = record->height - TOP_GAP;
    if (const uint32_t list = FrameGetChild(m_frameId, DB_MAIN_CHILD_TYPE)) {
        // At height 434 top starts at 429; a list 24 high sits at 405, and the page gap leaves the
        // pane 395. The limit is held at zero for a frame lower than the gap.
        const Coord2f size = FrameMeasureOrZero(list, {record->width, std::max(top, 0.0f)});
        FrameSetPosSize(list, {0, top - size.y}, size);
        top -= size.y;
    }
    top -= PAGE_GAP;
    if (const uint32_t pane = FrameGetChild(m_frameId, DB_MAIN_CHILD_PANE))
        FrameSetPosSize(pane, {0, 0}, {record->width, std::max(top, 0.0f)});
}

void CDeathBreakdownMain::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    const auto* notice = static_cast<const FrameNotifyRecord*>(in);
    if (notice->childCode != DB_MAIN_CHILD_TYPE || notice->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION)
        return;
    const int32_t value = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, DB_MAIN_CHILD_TYPE));
    // A value outside the display types leaves the present page standing, which is why this comes
    // before DestroyPage.
    if (value < 0 || value > int32_t(DISPLAY_TOP_SKILL_TOTALS))
        return;
    // The type is not compared with the one shown, so a repeated notice rebuilds the page from the
    // log as it is now.
    DestroyPage();
    BuildPage(uint32_t(value));
}

void CDeathBreakdownMain::Select(uint32_t displayType) {
    // Goes through the drop list so that its text and the page agree; the page is built by the
    // notice in OnFrameMsg.
    if (const uint32_t list = FrameGetChild(m_frameId, DB_MAIN_CHILD_TYPE))
        CtlDropListSetSelection(list, int32_t(displayType));
}

uint32_t CDeathBreakdownMain::GetPage() const {
    const auto* section = static_cast<const TitledSection*>(FrameGetInstance(FrameGetChild(m_frameId, DB_MAIN_CHILD_PANE)));
    return section ? section->GetContentPage() : 0;
}

void CDeathBreakdownMain::DestroyPage() {
    if (const uint32_t page = GetPage())
        FrameDestroy(page);
}

void CDeathBreakdownMain::BuildPage(uint32_t displayType) {
    auto* section = static_cast<TitledSection*>(FrameGetInstance(FrameGetChild(m_frameId, DB_MAIN_CHILD_PANE)));
    if (!section)
        return;
    const bool attackers = displayType == DISPLAY_ATTACKERS;
    const uint32_t page = section->SetContent(nullptr, MAIN_STYLES, attackers ? DeathBreakdownMultiSkillListProc
                                                                               : DeathBreakdownSkillListProc, nullptr);
    // Set even when no page could be made, so GetDisplayType tells the type last asked for.
    m_displayType = displayType;
    if (!page)
        return;
    if (!attackers) {
        auto* list = static_cast<CDeathBreakdownSkillList*>(FrameGetInstance(page));
        ASSERTMSG(list, "skillListFrame != NULL");
        if (!list)
            return;
        switch (displayType) {
        case DISPLAY_HIT_SEQUENCE: list->ShowHitSequence(); break;
        case DISPLAY_TOP_SKILLS: list->ShowTopSkills(); break;
        default: list->ShowTopSkillTotals(); break;
        }
    }
    // Comes last because the lines can be counted only after the lists are filled.
    if (s_pageListener)
        s_pageListener(displayType, PageLines(page, attackers));
}

}  // namespace Ui::DeathBreakdown
