// The options dialog's shell: its tabs, the page of the chosen tab, the
// version and performance lines, and the row helpers its pages share.

#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"

#include "Core/Basics/Str.h"
#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/Controls/CtlVaraSlider.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/View/ViewContext.h"

namespace OptDialog {

// Runs the options dialog's frame and lays out the rows of its pages. On creation it adds the tabs
// the current view allows to the parent dialog and selects the first; each selection then replaces
// the one page child with a frame built by the procedure in TABS. A timer keeps rewriting the
// performance line from the program's hooks. The row helpers create child frames and record their
// codes in a COptionRows, which later measures the column and finds the same frames by code to
// place them.
constinit OptionDialogHooks s_hooks{};

enum EShow : uint32_t { SHOW_ALWAYS = 0, SHOW_NOT_PERSISTENT = 1, SHOW_GAMEPLAY_ONLY = 2 };
constexpr uint32_t VIEW_PERSISTENT_SCENE = 17;
constexpr uint32_t VIEW_GAMEPLAY_SCENE = 16;

// One entry per tab. The scrolling flag decides both how SelectTab builds the page and how Page()
// finds it again.
struct TabInfo {
    EOptionDialogTab tabId;
    FrameProc page;
    uint32_t iconFile;
    const char16_t* title;
    EShow show;
    bool scrolling;
};
// Indexed directly by tab id, so the entries must stand in EOptionDialogTab order; SelectTab
// asserts this.
constexpr TabInfo TABS[OPTION_DIALOG_TABS] = {
    {OPTION_DIALOG_TAB_GENERAL, OptionGeneralPageProc, 197303, u"General", SHOW_NOT_PERSISTENT, true},
    {OPTION_DIALOG_TAB_GRAPHICS, OptionGraphicsPageProc, 197316, u"Graphics", SHOW_ALWAYS, true},
    {OPTION_DIALOG_TAB_SOUND, OptionSoundPageProc, 197304, u"Sound", SHOW_ALWAYS, false},
    // The key list is longer than the page: it scrolls with it.
    {OPTION_DIALOG_TAB_CONTROLS, OptionControlsPageProc, 197305, u"Controls", SHOW_NOT_PERSISTENT, true},
};

constexpr uint32_t SCROLL_VIEW_STYLES = 0x42010;
constexpr uint32_t PAGE_STYLES = 16;
constexpr uint32_t LINE_FONT = 16;
constexpr uint32_t DIALOG_CORNER_ICON = 18;

// Gives 0 without a view context. As 0 is not 17, all four tabs are then offered.
uint32_t CurrentView() {
    const View::CContext* view = ViewContextGet();
    return view ? view->GetView() : 0;
}

void SetLiteralText(uint32_t frame, const char16_t* text) {
    TArray<char16_t> coded;
    UiLiteral(&coded, text);
    CtlTextSetCodedText(frame, coded.Data());
}

// Holds which tab's page stands and whether the dialog is held. The page frame itself is not
// stored but looked up by its child code each time.
class COptionDialog final : public CCtlController {
public:
    void OnCreate(void*) override {
        if (const uint32_t dialog = FrameGetParent(m_frameId)) {
            CtlDialogSetCornerIcon(dialog, DIALOG_CORNER_ICON);
            // The dialog's own ground with its masks: unmasked, the ground
            // is the 1024-unit square behind the whole dialog.
            CtlDialogSetContentMargins(dialog, Rect2f{15, 10, 15, 15});
            TArray<char16_t> title;
            UiLiteral(&title, u"Options");
            CtlDialogSetTitle(dialog, TextCoded(title.Data()));
        }
        // Paired with ReleaseDialog in OnDestroy; m_held makes sure the release follows only a
        // hold that was made.
        Ui::DialogManagerGet()->HoldDialog(OPTION_DIALOG_ID);
        m_held = true;

        const uint32_t version = FrameCreate(m_frameId, 0, OPTION_DIALOG_CHILD_VERSION, CtlTextProc, nullptr);
        CtlTextSetFont(version, LINE_FONT);
        char16_t line[64];
        // The build number is read only here, so its hook must be set before the dialog is
        // created; otherwise the line reads "Build 0".
        StrPrintf(line, 64, u"Build %u", s_hooks.buildId ? s_hooks.buildId() : 0u);
        SetLiteralText(version, line);
        const uint32_t performance =
            FrameCreate(m_frameId, 0, OPTION_DIALOG_CHILD_PERFORMANCE, CtlTextProc, nullptr);
        CtlTextSetFont(performance, LINE_FONT);

        const uint32_t dialog = FrameGetParent(m_frameId);
        const uint32_t view = CurrentView();
        // OPTION_DIALOG_TABS stands for "no tab yet", here and in m_tab. In view 17 General is
        // skipped and first becomes Graphics (1).
        uint32_t first = OPTION_DIALOG_TABS;
        for (const TabInfo& tab : TABS) {
            // The view is tested only at creation, so a later change of view does not alter the
            // tabs of an open dialog. Without a parent dialog no tab is added and no page is
            // built.
            if (!OptionDialogTabShown(tab.tabId, view) || !dialog)
                continue;
            TArray<char16_t> coded;
            UiLiteral(&coded, tab.title);
            const CtlArtName icon = CtlArtFileName(tab.iconFile);
            CtlDialogAddTab(dialog, CtlDialogTabRecord{tab.tabId, icon.chars, coded.Data(), 0, 0});
            if (first == OPTION_DIALOG_TABS)
                first = tab.tabId;
        }
        // The first tab offered opens with the dialog.
        if (first != OPTION_DIALOG_TABS) {
            // If the selection is notified at once, OnMsgEx has already run SelectTab and set
            // m_tab. The check below builds the page directly only when that did not happen, so it
            // is not built twice.
            CtlDialogSelectTab(dialog, first);
            if (m_tab == OPTION_DIALOG_TABS)
                SelectTab(first);
        }
        // Fills the line at once and sets the timer for the first time.
        RefreshPerformance();
    }

    void OnDestroy() override {
        if (m_held)
            Ui::DialogManagerGet()->ReleaseDialog(OPTION_DIALOG_ID);
        m_held = false;
    }

    // The 30 and 25 taken off match the content margins set in OnCreate: 15 + 15 across and 10 +
    // 15 down. The page area is thus 470 by 635.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{OPTION_DIALOG_WIDTH - 30, OPTION_DIALOG_HEIGHT - 25};
    }

    // y grows upward, so the version and performance lines share the bottom band and the page
    // fills the space above it. At 470 by 635 each line is 235 by 18 and the page is 617 high; a
    // height below the band gives a page height of 0, not a negative one.
    void OnArrange(FrameArrangeRecord* record) override {
        const float band = OPTION_DIALOG_BAND;
        const float half = record->width / 2;
        // There is no page child until a tab has been selected.
        if (const uint32_t page = FrameGetChild(m_frameId, OPTION_DIALOG_CHILD_PAGE))
            FrameSetPosSize(page, Coord2f{0, band}, Coord2f{record->width, record->height > band ? record->height - band : 0});
        FrameSetPosSize(FrameGetChild(m_frameId, OPTION_DIALOG_CHILD_VERSION), Coord2f{0, 0}, Coord2f{half, band});
        FrameSetPosSize(FrameGetChild(m_frameId, OPTION_DIALOG_CHILD_PERFORMANCE), Coord2f{half, 0},
                        Coord2f{half, band});
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId == CTL_DIALOG_PAGE_TAB_CHANGED && in)
            SelectTab(*static_cast<const uint32_t*>(in));
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER &&
            static_cast<const FrameTimerRecord*>(in)->id == OPTION_DIALOG_PERFORMANCE_TIMER)
            RefreshPerformance();
    }

    void SelectTab(uint32_t tab) {
        ASSERTMSG(tab < OPTION_DIALOG_TABS, "tab < OPTION_DIALOG_TABS");
        // Repeats the assert's test so that a bad index never reaches TABS if execution goes on
        // past the assert.
        if (tab >= OPTION_DIALOG_TABS)
            return;
        const TabInfo& info = TABS[tab];
        ASSERTMSG(info.tabId == static_cast<EOptionDialogTab>(tab), "tabInfo.tabId == (EOptionDialogTab)i");
        // The old page goes first because the new one takes the same child code. Choosing the tab
        // already shown therefore rebuilds its page too.
        FrameDestroyIfValid(FrameGetChild(m_frameId, OPTION_DIALOG_CHILD_PAGE));
        // For a scrolling tab the child code belongs to the scroll view, and the page is created
        // as that view's content.
        if (info.scrolling) {
            const uint32_t view =
                FrameCreate(m_frameId, SCROLL_VIEW_STYLES, OPTION_DIALOG_CHILD_PAGE, CtlGameScrollViewProc, nullptr);
            CtlViewSetPageContent(view, 0x30, info.page, nullptr);
        } else {
            FrameCreate(m_frameId, PAGE_STYLES, OPTION_DIALOG_CHILD_PAGE, info.page, nullptr);
        }
        // Must change together with the page child, since Page() reads the scrolling flag through
        // m_tab.
        m_tab = tab;
        // The new frame has no place yet; the arrange pass gives it one through OnArrange.
        FrameInvalidateArrange(m_frameId);
    }

    // Returns the frame the page procedure runs on, so a scrolling tab's view is looked through.
    // The result holds only until the next SelectTab, which destroys it.
    uint32_t Page() const {
        const uint32_t child = FrameGetChild(m_frameId, OPTION_DIALOG_CHILD_PAGE);
        if (!child || m_tab >= OPTION_DIALOG_TABS)
            return 0;
        return TABS[m_tab].scrolling ? CtlViewGetPageFrame(child) : child;
    }

private:
    void RefreshPerformance() {
        char16_t line[96];
        // Three 32-bit numbers of ten digits make 47 characters at most, well within the buffer. A
        // hook that is not set shows as 0.
        StrPrintf(line, 96, u"%u fps, ping %u ms (%u)", s_hooks.framesPerSecond ? s_hooks.framesPerSecond() : 0u,
                  s_hooks.latestPing ? s_hooks.latestPing() : 0u, s_hooks.averagePing ? s_hooks.averagePing() : 0u);
        SetLiteralText(FrameGetChild(m_frameId, OPTION_DIALOG_CHILD_PERFORMANCE), line);
        // Each refresh sets the timer again, and its message leads back here through OnFrameMsg.
        FrameSetTimer(m_frameId, OPTION_DIALOG_PERFORMANCE_TIMER, OPTION_DIALOG_PERFORMANCE_SECONDS);
    }

    uint32_t m_tab = OPTION_DIALOG_TABS;
    bool m_held = false;
};

// The class test guards the cast: 0 or a frame of another class gives null, which the public
// functions below turn into no action or 0.
COptionDialog* Dialog(uint32_t page) {
    return page && FrameHasClass(page, OptionDialogProc) ? static_cast<COptionDialog*>(FrameGetInstance(page)) : nullptr;
}

}  // namespace OptDialog

// Copies the whole table, so entries left null replace those set earlier.
void OptionDialogSetHooks(const OptionDialogHooks& hooks) { OptDialog::s_hooks = hooks; }
const OptionDialogHooks& OptionDialogGetHooks() { return OptDialog::s_hooks; }
void OptionReportLine(const char* line) {
    if (OptDialog::s_hooks.report)
        OptDialog::s_hooks.report(line);
}

bool OptionDialogTabShown(uint32_t tab, uint32_t view) {
    if (tab >= OPTION_DIALOG_TABS)
        return false;
    switch (OptDialog::TABS[tab].show) {
    case OptDialog::SHOW_ALWAYS: return true;
    case OptDialog::SHOW_NOT_PERSISTENT: return view != OptDialog::VIEW_PERSISTENT_SCENE;
    case OptDialog::SHOW_GAMEPLAY_ONLY: return view == OptDialog::VIEW_GAMEPLAY_SCENE;
    }
    // Reached only by a show value outside EShow; the tab is then hidden.
    ASSERTMSG(false, "No valid case for switch variable 'EShow'");
    return false;
}

void OptionDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<OptDialog::COptionDialog>::Proc(hdr, in, out);
}

void OptionDialogSelectTab(uint32_t dialogPage, uint32_t tab) {
    if (OptDialog::COptionDialog* dialog = OptDialog::Dialog(dialogPage))
        dialog->SelectTab(tab);
}

uint32_t OptionDialogGetPage(uint32_t dialogPage) {
    const OptDialog::COptionDialog* dialog = OptDialog::Dialog(dialogPage);
    return dialog ? dialog->Page() : 0;
}

// ---- rows ----

void COptionRows::Add(uint32_t kind, uint32_t labelCode, uint32_t controlCode, float height) {
    m_rows.Add(OptionRow{kind, labelCode, controlCode, height});
}

// Every row, the last included, adds its gap. Three rows of 24 need 20 + 3 * 28 = 104.
Coord2f COptionRows::Measure() const {
    float height = 2 * OPTION_PAGE_MARGIN;
    for (const OptionRow& row : m_rows)
        height += row.height + OPTION_ROW_GAP;
    return Coord2f{OPTION_DIALOG_WIDTH - 60, height};
}

// Places frames by the codes stored in the rows, so each code must be that of a child of this
// page. With height 104 and three rows of 24, the rows start at y 70, 42 and 14.
void COptionRows::Arrange(uint32_t page, float width, float height) const {
    // From the top of the page down (y grows upward).
    float top = height - OPTION_PAGE_MARGIN;
    const float inner = width - 2 * OPTION_PAGE_MARGIN;
    // At width 440, inner is 420 and the control 250: the label spans 10 to 176 and the control
    // 180 to 430, leaving 4 between them.
    const float control = inner < OPTION_CONTROL_WIDTH ? inner : OPTION_CONTROL_WIDTH;
    for (const OptionRow& row : m_rows) {
        const float y = top - row.height;
        switch (row.kind) {
        case OPTION_ROW_DROP_LIST:
        case OPTION_ROW_SLIDER:
            FrameSetPosSize(FrameGetChild(page, row.labelCode), Coord2f{OPTION_PAGE_MARGIN, y},
                            Coord2f{inner - control - 4, row.height});
            FrameSetPosSize(FrameGetChild(page, row.controlCode), Coord2f{width - OPTION_PAGE_MARGIN - control, y},
                            Coord2f{control, row.height});
            break;
        // Buttons keep a fixed width of 200 instead of filling the column.
        case OPTION_ROW_BUTTON:
            FrameSetPosSize(FrameGetChild(page, row.labelCode), Coord2f{OPTION_PAGE_MARGIN, y},
                            Coord2f{200, row.height});
            break;
        // Headers, sub-headers, check boxes and wide rows have one frame, found by labelCode;
        // controlCode is not read.
        default:
            FrameSetPosSize(FrameGetChild(page, row.labelCode), Coord2f{OPTION_PAGE_MARGIN, y},
                            Coord2f{inner, row.height});
            break;
        }
        top = y - OPTION_ROW_GAP;
    }
}

namespace OptDialog {

uint32_t Label(uint32_t parent, uint32_t code, const char16_t* text, int32_t font) {
    const uint32_t label = FrameCreate(parent, 48, code, CtlTextProc, nullptr);
    CtlTextSetFont(label, font);
    CtlTextSetDrawFlags(label, 16);
    // Null text leaves the label empty for the caller to fill.
    if (text)
        SetLiteralText(label, text);
    return label;
}

}  // namespace OptDialog

// The caption is handed over as the button's creation parameter, so the coded array has to live
// until FrameCreate returns.
uint32_t OptionCreateCheckBox(uint32_t parent, COptionRows* rows, uint32_t code, bool checked, const char16_t* text,
                              const char16_t* tooltip) {
    TArray<char16_t> coded;
    UiLiteral(&coded, text);
    const uint32_t box = FrameCreate(parent, 0x830, code, CtlBtnNormalProc, coded.Data());
    CtlBtnSetChecked(box, checked);
    if (tooltip) {
        TArray<char16_t> tip;
        UiLiteral(&tip, tooltip);
        CtlBtnNormalSetToolTipText(box, tip.Data());
    }
    // One-frame rows store their frame's code as the label code, which is where Arrange looks for
    // it.
    rows->Add(OPTION_ROW_CHECK_BOX, code, 0);
    return box;
}

uint32_t OptionCreateHeader(uint32_t parent, COptionRows* rows, uint32_t code, const char16_t* text) {
    rows->Add(OPTION_ROW_HEADER, code, 0, OPTION_ROW_HEIGHT + 4);
    return OptDialog::Label(parent, code, text, 5);
}

uint32_t OptionCreateSubHeader(uint32_t parent, COptionRows* rows, uint32_t code, const char16_t* text) {
    rows->Add(OPTION_ROW_SUB_HEADER, code, 0);
    return OptDialog::Label(parent, code, text, 6);
}

// Label and list are separate children of the page and need different codes. Returns the list,
// still empty; entries are added before one can be selected.
uint32_t OptionCreateDropList(uint32_t parent, COptionRows* rows, uint32_t labelCode, uint32_t listCode,
                              const char16_t* text) {
    OptDialog::Label(parent, labelCode, text, 16);
    rows->Add(OPTION_ROW_DROP_LIST, labelCode, listCode);
    return FrameCreate(parent, 48, listCode, CtlDropListStdProc, nullptr);
}

uint32_t OptionCreateSlider(uint32_t parent, COptionRows* rows, uint32_t labelCode, uint32_t sliderCode,
                            const char16_t* text, CtlSliderRange range, int32_t value, const char16_t* tooltip) {
    OptDialog::Label(parent, labelCode, text, 16);
    rows->Add(OPTION_ROW_SLIDER, labelCode, sliderCode);
    const uint32_t slider = FrameCreate(parent, 48, sliderCode, CtlVaraSliderProc, nullptr);
    // The range has to be set before the value, because OptionSliderSet reads it back from the
    // slider to clamp.
    CtlSliderSetRange(slider, &range);
    OptionSliderSet(slider, value);
    if (tooltip) {
        TArray<char16_t> tip;
        UiLiteral(&tip, tooltip);
        CtlVaraSliderSetTooltip(slider, tip.Data());
    }
    return slider;
}

uint32_t OptionCreateButton(uint32_t parent, COptionRows* rows, uint32_t code, const char16_t* text) {
    TArray<char16_t> coded;
    UiLiteral(&coded, text);
    rows->Add(OPTION_ROW_BUTTON, code, 0, 28);
    return FrameCreate(parent, 0, code, CtlBtnNormalProc, coded.Data());
}

void OptionSliderSet(uint32_t slider, int32_t value) {
    if (!slider)
        return;
    CtlSliderRange range{0, 0};
    // The slider writes its own range into the record. With 0 to 1000, a value of 1200 becomes
    // 1000 and -5 becomes 0.
    FrameSendMsg(slider, CTL_SLIDER_MSG_GET_RANGE, &range, nullptr);
    CtlSliderSetValue(slider, value < range.min ? range.min : value > range.max ? range.max : value);
}

// The value is the entry's key, by which OptionDropListSelect finds it later.
void OptionDropListAdd(uint32_t list, int32_t value, const char16_t* text) {
    TArray<char16_t> coded;
    UiLiteral(&coded, text);
    CtlDropListAddText(list, value, TextCoded(coded.Data()));
}

// A value the list lacks leaves the current selection as it was.
void OptionDropListSelect(uint32_t list, int32_t value) {
    if (CtlDropListHasEntry(list, value))
        CtlDropListSetSelection(list, value);
}
