// The tab row and its underlines.

#include "Vara/Ui/Widgets/Common/Tabs/Tabs.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/Sizing/Sizing.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace {

// Builds a row of tab buttons, remembers which one is chosen and draws two lines that leave a gap
// at it. Adding a tab creates a button child that reports its clicks back here; a click on another
// tab goes through Select, which updates the buttons, tells the owner and asks for a new arrange.
// Arranging stacks the buttons first and then derives both lines from where the chosen button
// ended up. Nothing is selected until a click or a call of Select or SelectFirst, so owners add
// their tabs and then select one.
constexpr uint32_t TABS_BUTTON_STYLES = 0x130;
constexpr uint32_t TABS_UNDERLINE_STYLES = 0x30;

}  // namespace

void Tabs::OnCreate(void* createParam) {
    (void)createParam;
    const CtlArtName name = CtlArtFileName(TABS_UNDERLINE_ART);
    for (uint32_t code : {TABS_CHILD_UNDERLINE_LEFT, TABS_CHILD_UNDERLINE_RIGHT}) {
        SimpleImage* line = CtlInstanceCreateChild<SimpleImage>(m_frameId, TABS_UNDERLINE_STYLES, code, nullptr);
        if (!line)
            continue;
        line->SetFlags(SIMPLE_IMAGE_FLAG_CLAMP_SIZE);
        // The left underline is the right one mirrored.
        if (code == TABS_CHILD_UNDERLINE_LEFT)
            line->SetTextureRect(Rect2f{1, 0, 0, 1});
        line->SetImageWhole(name.chars, TABS_UNDERLINE_DIMS);
        line->SetColor(m_color);
    }
}

TabButton* Tabs::NewTab() {
    // Tab n has child code n: the codes stop below the right underline's.
    ASSERTMSG(m_numTabs + 1 < TABS_CHILD_UNDERLINE_RIGHT, "m_numTabs < TABS_CHILD_UNDERLINE_RIGHT - 1");
    // The last tab gets code 101; a call after that returns null, which the Add methods turn into
    // frame 0.
    if (m_numTabs + 1 >= TABS_CHILD_UNDERLINE_RIGHT)
        return nullptr;
    ++m_numTabs;
    uint32_t styles = TABS_BUTTON_STYLES | (FrameTestStyles(m_frameId, TABS_STYLE_BUTTON_MASK));
    if (FrameTestStyles(m_frameId, TABS_STYLE_TIP_ALWAYS))
        styles |= TAB_BUTTON_STYLE_TIP_ALWAYS;
    // Tabs has several bases, so the cast picks the ITabButtonNotify part of the object, the one
    // through which OnTabClicked arrives.
    CtlCreateParam param{static_cast<ITabButtonNotify*>(this), 0};
    TabButton* tab = TabButtonGet(FrameCreate(m_frameId, styles, m_numTabs, TabButtonProc, &param));
    ASSERTMSG(tab, "tab");
    if (tab)
        tab->SetColor(&m_color);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    return tab;
}

uint32_t Tabs::AddTab(Coord2f size, FrameProc contentProc) {
    TabButton* tab = NewTab();
    if (!tab)
        return 0;
    tab->SetCustom(size, contentProc);
    return tab->m_frameId;
}

uint32_t Tabs::AddTabText(Coord2f size, uint32_t textId) {
    TabButton* tab = NewTab();
    if (!tab)
        return 0;
    const uint32_t text = tab->SetText(size, 0);
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, textId);
    CtlTextSetCodedText(text, coded.Data());
    return tab->m_frameId;
}

uint32_t Tabs::AddTabIcon(Coord2f dims, const Rect2f& textureRect, Coord2f size, uint32_t art,
                          const char16_t* tooltip) {
    TabButton* tab = NewTab();
    if (!tab)
        return 0;
    tab->SetImage(dims, textureRect, size, art, tooltip);
    return tab->m_frameId;
}

uint32_t Tabs::AddTabIconTextId(Coord2f dims, const Rect2f& textureRect, Coord2f size, uint32_t art,
                                uint32_t tooltipTextId) {
    TabButton* tab = NewTab();
    if (!tab)
        return 0;
    tab->SetImageTextId(dims, textureRect, size, art, tooltipTextId);
    return tab->m_frameId;
}

void Tabs::SelectFirst() {
    ASSERTMSG(m_numTabs > 0, "m_numTabs > 0");
    Select(0);
}

void Tabs::SetColor(const uint32_t* color) {
    m_color = *color;
    for (uint32_t code : {TABS_CHILD_UNDERLINE_LEFT, TABS_CHILD_UNDERLINE_RIGHT}) {
        // The class is tested first because the result of SimpleImageGet is used without a null
        // test.
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (child && FrameHasClass(child, SimpleImageProc))
            SimpleImageGet(child)->SetColor(m_color);
    }
    for (uint32_t i = 0; i < m_numTabs; ++i) {
        if (TabButton* tab = TabButtonGet(GetTab(i)))
            tab->SetColor(&m_color);
    }
}

void Tabs::Select(int32_t index) {
    // The index is not range-checked: a value outside the row, such as -1, matches no button, so
    // all of them become unselected and the owner is still told that value.
    m_selected = index;
    for (uint32_t i = 0; i < m_numTabs; ++i) {
        if (TabButton* tab = TabButtonGet(GetTab(i)))
            tab->SetSelected(static_cast<int32_t>(i) == m_selected);
    }
    // The owner must have passed its pointer as an ITabsNotify, since it is cast back to exactly
    // that; a null target is skipped.
    if (auto* notify = static_cast<ITabsNotify*>(m_notifyTarget))
        notify->OnTabSelected(m_selected);
    FrameInvalidateArrange(m_frameId);
}

void Tabs::SetTabEnabled(uint32_t tabIndex, bool enabled) {
    ASSERTMSG(tabIndex < m_numTabs, "tabIndex < m_numTabs");
    if (tabIndex < m_numTabs)
        FrameEnable(GetTab(tabIndex), enabled);
}

void Tabs::OnTabClicked(uint32_t childCode) {
    // Child codes run one ahead of indices: with index 2 selected, a click from child 3 is dropped
    // and one from child 4 selects index 3. Comparing in 64 bits keeps the + 1 and the mixed signs
    // from wrapping.
    if (static_cast<int64_t>(childCode) == static_cast<int64_t>(m_selected) + 1)
        return;
    Select(static_cast<int32_t>(childCode) - 1);
}

void Tabs::PlaceUnderline(uint32_t childCode, const Rect2f& rect) {
    const uint32_t line = FrameGetChild(m_frameId, childCode);
    if (!line)
        return;
    ASSERTMSG(rect.x1 >= rect.x0 && rect.y1 >= rect.y0, "MathRectIsValid(rect)");
    // The limit itself counts as too narrow: a width of 15 is hidden, 16 is shown. A hidden line
    // keeps its old margins.
    const bool shown = rect.x1 - rect.x0 > TABS_UNDERLINE_MIN_WIDTH;
    FrameShow(line, shown);
    if (!shown)
        return;
    Rect2f margins = rect;
    FrameSetMargins(line, FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_FILL_HORIZONTAL, &margins, nullptr);
}

void Tabs::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    TArray<uint32_t> codes;
    // Only the buttons are listed, so the underlines take no space in the row.
    for (uint32_t i = 1; i <= m_numTabs; ++i)
        codes.Add(i);
    Coord2f size{0, 0};
    const uint32_t horizontal =
        FrameTestStyles(m_frameId, TABS_STYLE_LEFT) ? FRAME_MARGINS_PLACE_LEFT : FRAME_MARGINS_PLACE_CENTER;
    SizingStackChildrenList(&size, m_frameId, r, codes, FRAME_MARGINS_PLACE_CENTER, horizontal, TABS_SPACING, false);
    // With no tab selected the left underline runs under the whole row.
    Rect2f s{r.x1, r.y0, r.x1, r.y1};
    // The button's rectangle is read after the stacking above; read earlier it would still be the
    // one from the previous arrange.
    if (m_selected >= 0 && static_cast<uint32_t>(m_selected) < m_numTabs)
        s = FrameGetRect(GetTab(static_cast<uint32_t>(m_selected)));
    // With content from 0 to 300 and the selected tab at 100 to 160, the lines run 0 to 100 and
    // 160 to 300. If the row is wider than the content, max turns a negative width into 0, which
    // PlaceUnderline hides.
    PlaceUnderline(TABS_CHILD_UNDERLINE_LEFT, Rect2f{r.x0, r.y0, std::max(s.x0, r.x0), r.y1});
    PlaceUnderline(TABS_CHILD_UNDERLINE_RIGHT, Rect2f{s.x1, r.y0, std::max(r.x1, s.x1), r.y1});
}

void Tabs::OnMeasure(FrameMeasureRecord* record) {
    TArray<uint32_t> codes;
    for (uint32_t i = 1; i <= m_numTabs; ++i)
        codes.Add(i);
    // Uses the same codes and spacing as OnArrange; change them together, or the measured size no
    // longer fits the row.
    Coord2f size{0, 0};
    SizingStackMeasureList(&size, m_frameId, Rect2f{0, 0, record->maxWidth, record->maxHeight}, codes, TABS_SPACING,
                           false);
    *record->nativeSize = size;
}

void TabsProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<Tabs>::Proc(hdr, in, out); }

}  // namespace Ui
