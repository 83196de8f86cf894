// The world map's marker filter.

#include "Vara/Ui/Widgets/WorldMap/WmObjectFilter.h"

#include <algorithm>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "Vara/WorldMapModel/WmmLabel.h"

namespace Ui::WorldMap {

namespace {

// Builds the filter's frames on demand and turns clicks into bits of the mask that the UI context
// keeps. A click on the toggle makes CWmObjectFilter create or destroy the category buttons; each
// button reads the mask when it is set up and writes it back when its check child is clicked.
// Hovering a check opens a tooltip whose legend starts empty and gets its rows once the button
// answers the tooltip's notification with Init. Frames are found again by child code rather than
// held by pointer, so the codes must stay in step: a category's button sits at type + 1, and a
// legend's rows run from 0 without gaps.
constexpr float FILTER_TOGGLE_SIZE = 32.0f;
constexpr float FILTER_MARGIN = 10.0f;
constexpr float FILTER_INSET = 20.0f;
// Added once to the width and once to the height of the unfolded filter. Across, it covers the
// buttons' inset of 20 and leaves 10 at the right; down, it covers the margin of 10 under the
// toggle and leaves 20 at the bottom.
constexpr float FILTER_PAD = 30.0f;
constexpr float FILTER_BUTTON_HEIGHT = 24.0f;
constexpr float FILTER_BUTTON_WIDTH = 180.0f;
constexpr uint32_t FILTER_BACKGROUND = 0xC0182028;
constexpr uint32_t FILTER_BUTTON_STYLES = FRAME_STYLE_PARENT_ARRANGES;
constexpr uint32_t FILTER_CHECK_STYLES = uint32_t(CTL_BTN_STYLE_CHECK) | FRAME_STYLE_FILL_PARENT;
// Unlike the category buttons, which get a fixed size, these children are also measured for their
// parent: the legend and its rows add up their children's native sizes in OnMeasure.
constexpr uint32_t LEGEND_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;

// The icons of the entries that name no marker configuration: the tracked
// friend's (the filter's last category) and a point of interest's.
constexpr uint32_t LEGEND_ICON_TRACKED_FRIEND = 198619;
constexpr uint32_t LEGEND_ICON_POINT_OF_INTEREST = WMM_TEXTURE_POINT_OF_INTEREST;
constexpr uint32_t NONE = WM_FILTER_NO_RESTRICTION;

// Fields run markerConfig, textId, iconFileId, restriction. Category 2 has no table because its
// button gets no legend.
constexpr WmFilterLegendEntry LEGEND_0[] = {{314, 18389, 0, NONE}, {316, 18643, 0, NONE}};
constexpr WmFilterLegendEntry LEGEND_1[] = {{317, 48982, 0, NONE}, {318, 48283, 0, NONE}, {319, 49024, 0, NONE},
                                            {320, 47101, 0, NONE}, {321, 46223, 0, NONE}, {322, 48798, 0, NONE},
                                            {323, 46846, 0, NONE}, {324, 47862, 0, NONE}};
constexpr WmFilterLegendEntry LEGEND_3[] = {
    {234, 18707, 0, NONE}, {237, 19030, 0, NONE}, {239, 19203, 0, NONE}, {241, 19208, 0, NONE}};
constexpr WmFilterLegendEntry LEGEND_4[] = {{325, 19217, 0, NONE}, {327, 19242, 0, NONE}, {326, 19388, 0, NONE}};
constexpr WmFilterLegendEntry LEGEND_5[] = {{328, 19419, 0, NONE}, {330, 19581, 0, NONE}, {329, 19583, 0, NONE}};
// The restrictions 40, 41 and 39 are asked for one by one, so the rows can appear at different
// times. While all three are in force, only the entry of configuration 331 can have a row.
constexpr WmFilterLegendEntry LEGEND_6[] = {{333, 19742, 0, 40},
                                            {332, 572003, 0, 41},
                                            {331, 19680, 0, NONE},
                                            {WM_FILTER_NO_CONFIG, 19890, LEGEND_ICON_POINT_OF_INTEREST, 39}};
constexpr WmFilterLegendEntry LEGEND_7[] = {{WM_FILTER_NO_CONFIG, 633191, LEGEND_ICON_TRACKED_FRIEND, NONE}};

// The array comes by reference so that its length is deduced, and a table can grow without a count
// to keep in step. The returned pointer stays valid for the whole run, since the tables have
// static storage.
template <size_t N>
constexpr WmFilterLegendTable Table(const WmFilterLegendEntry (&entries)[N]) {
    return {entries, uint32_t(N)};
}

}  // namespace

WmFilterLegendTable WmFilterLegendEntries(uint32_t filterType) {
    switch (filterType) {
    case 0: return Table(LEGEND_0);
    case 1: return Table(LEGEND_1);
    case 3: return Table(LEGEND_3);
    case 4: return Table(LEGEND_4);
    case 5: return Table(LEGEND_5);
    case 6: return Table(LEGEND_6);
    case 7: return Table(LEGEND_7);
    // Category 2 and types from 8 up end here. The count of 0 keeps callers that loop over it from
    // touching the null pointer.
    default: return {nullptr, 0};
    }
}

uint32_t WmGetMarkerFilterMask() {
    // A zero mask hides nothing, so without a UI context every category reads as shown.
    uint32_t mask = 0;
    if (const CContext* ui = UiContextGet())
        ui->GetWorldMapFilterBits(&mask);
    return mask;
}

// Replaces the whole mask, so a caller that changes one category must start from the mask read
// just before. Without a UI context the new mask is dropped.
void WmSetMarkerFilterMask(uint32_t mask) {
    if (CContext* ui = UiContextGet())
        ui->SetWorldMapFilterBits(mask);
}

// ---- a category's button ----

void CWmObjectFilterButton::Init(uint32_t filterType) {
    // A button takes its category once: WM_FILTER_TYPES marks it as not set yet. The test after
    // the asserts repeats both conditions, so a wrong call leaves the button as it was even where
    // an assert does not stop the program.
    ASSERTMSG(m_filterType == WM_FILTER_TYPES, "m_filterType == Content::MARKER_FILTER_TYPES");
    ASSERTMSG(filterType < WM_FILTER_TYPES, "filterType < Content::MARKER_FILTER_TYPES");
    if (m_filterType != WM_FILTER_TYPES || filterType >= WM_FILTER_TYPES)
        return;
    m_filterType = filterType;
    // The create parameter is the category's encoded title, and the cast drops const only to fit
    // the parameter's type. The check fills this frame, which is why OnArrange has nothing to
    // place.
    const uint32_t check = FrameCreate(m_frameId, FILTER_CHECK_STYLES, CHILD_CHECK, CtlBtnNormalProc,
                                       const_cast<char16_t*>(TextEncodeStr(WM_FILTER_TITLES[filterType]).words));
    if (!check)
        return;
    // The sense is inverted, as a set bit hides. With a mask of 0x4 the check of category 2 starts
    // unchecked and the other seven start checked.
    CtlBtnSetChecked(check, !(WmGetMarkerFilterMask() & WmFilterBit(filterType)));
    // Hovered, the check button opens its tooltip with a legend, which the
    // tooltip notification below gives the category.
    if (filterType != WM_FILTER_TYPE_NO_LEGEND)
        CtlBtnNormalSetToolTipFrameProc(check, WmObjectFilterLegendProc);
}

// Walks from the check to its tooltip and on to the tooltip's content, and a 0 at any step ends in
// null. The class test must come before the cast, because the instance behind the frame is reached
// as an untyped pointer.
CWmObjectFilterLegend* CWmObjectFilterButton::GetOpenLegend() const {
    const uint32_t check = FrameGetChild(m_frameId, CHILD_CHECK);
    const uint32_t tooltip = check ? FrameGetChild(check, CTL_BTN_NORMAL_CHILD_TOOLTIP) : 0;
    const uint32_t content = tooltip ? CtlTooltipGetContentFrame(tooltip) : 0;
    return content && FrameHasClass(content, WmObjectFilterLegendProc)
               ? static_cast<CWmObjectFilterLegend*>(FrameGetInstance(content))
               : nullptr;
}

// Reads the control's state and not the mask. A button whose check was never created counts as
// unchecked.
bool CWmObjectFilterButton::IsChecked() const {
    const uint32_t check = FrameGetChild(m_frameId, CHILD_CHECK);
    return check && CtlBtnIsChecked(check);
}

// The size is fixed whatever the title's length, and it matches the one CWmObjectFilter::OnArrange
// hands out.
void CWmObjectFilterButton::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = {FILTER_BUTTON_WIDTH, FILTER_BUTTON_HEIGHT};
}

void CWmObjectFilterButton::OnArrange(FrameArrangeRecord*) {}

void CWmObjectFilterButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    const auto* notify = static_cast<const FrameNotifyRecord*>(in);
    // A button without a category still holds WM_FILTER_TYPES and ignores its notifications, so
    // neither the legend nor the mask ever sees that value from here.
    if (notify->childCode != CHILD_CHECK || m_filterType >= WM_FILTER_TYPES)
        return;
    if (notify->notifyId == CTL_BTN_NORMAL_NOTIFY_TOOLTIP) {
        // The tooltip just opened: its legend learns the category.
        const uint32_t content = CtlTooltipGetContentFrame(notify->value);
        if (content && FrameHasClass(content, WmObjectFilterLegendProc)) {
            auto* legend = static_cast<CWmObjectFilterLegend*>(FrameGetInstance(content));
            // The legend was created by the tooltip without knowing its category. Until this call
            // it has no rows, and a level change leaves it alone.
            legend->Init(m_filterType);
            char line[120];
            std::snprintf(line, sizeof line, "Vl2: the world map's filter shows category %u's legend of %u row(s)",
                          m_filterType, legend->GetRowCount());
            WorldMapGetEnv()->Line(line);
        }
        return;
    }
    if (notify->notifyId != CTL_BTN_NOTIFY_CLICKED)
        return;
    // Checked shows the category: its bit is cleared; unchecked sets it.
    uint32_t mask = WmGetMarkerFilterMask();
    // The check's state is taken here as the one after the click, so the control has to toggle
    // before it notifies.
    const bool shown = IsChecked();
    // Only this category's bit changes. From a mask of 0x5, showing category 2 gives 0x1, and
    // hiding category 1 gives 0x7.
    mask = shown ? mask & ~WmFilterBit(m_filterType) : mask | WmFilterBit(m_filterType);
    WmSetMarkerFilterMask(mask);
    char line[120];
    std::snprintf(line, sizeof line, "Vl2: the world map's filter %s category %u (mask 0x%X)", shown ? "shows" : "hides",
                  m_filterType, mask);
    WorldMapGetEnv()->Line(line);
}

void WmObjectFilterButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmObjectFilterButton>::Proc(hdr, in, out);
}

// ---- a legend's row ----

void CWmObjectFilterLegendRow::Init(uint32_t iconFileId, Coord2f iconSize, const char16_t* codedText) {
    // The old children go first, because the new ones take the same two codes. This lets Init be
    // called again to replace a row's content.
    FrameDestroyIfValid(FrameGetChild(m_frameId, CHILD_ICON));
    FrameDestroyIfValid(FrameGetChild(m_frameId, CHILD_TEXT));
    m_iconFileId = iconFileId;
    if (iconFileId)
        if (const uint32_t icon = FrameCreate(m_frameId, LEGEND_CHILD_STYLES, CHILD_ICON, CtlArtImageProc, nullptr)) {
            CtlArtImage* image = CtlArtImageGet(icon);
            image->SetFile(iconFileId);
            image->SetSize(iconSize);
        }
    // The text frame is made even without a text and then stays empty, so measuring and arranging
    // find the same child either way.
    if (const uint32_t text = FrameCreate(m_frameId, LEGEND_CHILD_STYLES, CHILD_TEXT, CtlTextProc, nullptr))
        if (codedText)
            CtlTextSetCodedText(text, codedText);
    // The row's size comes from its text child, which has just been replaced.
    FrameInvalidateMeasure(m_frameId);
}

void CWmObjectFilterLegendRow::OnMeasure(FrameMeasureRecord* record) {
    // The icon's width is counted even when the row has none, which keeps the names of all rows
    // aligned. A text of 100 x 16 gives a row of 124 x 24, and one of 100 x 30 gives 124 x 30.
    const Coord2f text = FrameGetShownNativeSize(FrameGetChild(m_frameId, CHILD_TEXT));
    *record->nativeSize = {WM_FILTER_LEGEND_ICON + text.x, std::max(WM_FILTER_LEGEND_ICON, text.y)};
}

void CWmObjectFilterLegendRow::OnArrange(FrameArrangeRecord* record) {
    // The icon at the left, the name after the icon's place, both centred
    // on the row's height.
    const float height = record->height;
    if (const uint32_t icon = FrameGetChild(m_frameId, CHILD_ICON))
        FrameSetPosSize(icon, {0, (height - WM_FILTER_LEGEND_ICON) / 2},
                        {WM_FILTER_LEGEND_ICON, WM_FILTER_LEGEND_ICON});
    if (const uint32_t text = FrameGetChild(m_frameId, CHILD_TEXT)) {
        const Coord2f size = FrameGetShownNativeSize(text);
        // The name is cut to what is left beside the icon: in a row 110 wide, a text of 100 gets
        // 86. The outer max keeps the width from going negative in a row narrower than the icon.
        FrameSetPosSize(text, {WM_FILTER_LEGEND_ICON, (height - size.y) / 2},
                        {std::max(0.0f, std::min(size.x, record->width - WM_FILTER_LEGEND_ICON)), size.y});
    }
}

void WmObjectFilterLegendRowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmObjectFilterLegendRow>::Proc(hdr, in, out);
}

// ---- a legend ----

void CWmObjectFilterLegend::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    // Rows wait for the character's level: it is followed while open.
    const CharClient::CContext* characters = CharClientContext();
    // The stats are looked up once, when the legend is created. Without a context or a controlled
    // character the pointer stays null, and the rows remain as Init made them.
    CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    m_coreStats = character ? character->GetCoreStats() : nullptr;
    if (m_coreStats)
        m_coreStats->RegisterNotify(this);
}

void CWmObjectFilterLegend::OnDestroy() {
    // The registration must end before this object does, or the stats would go on calling a
    // destroyed listener. The pointer is already null if OnCoreStatsUnreport came first.
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = nullptr;
}

void CWmObjectFilterLegend::Init(uint32_t filterType) {
    // Rows are removed before the type is checked, so a type out of range leaves the legend with
    // no rows.
    for (uint32_t i = 0; i < m_rowCount; ++i)
        FrameDestroyIfValid(FrameGetChild(m_frameId, i));
    m_rowCount = 0;
    ASSERTMSG(m_filterType == WM_FILTER_TYPES, "m_filterType == Content::MARKER_FILTER_TYPES");
    ASSERTMSG(filterType != WM_FILTER_TYPE_NONE, "filterType != Content::MARKER_FILTER_TYPE_NONE");
    if (filterType >= WM_FILTER_TYPES)
        return;
    m_filterType = filterType;
    IWorldMapEnv* env = WorldMapGetEnv();
    const WmFilterLegendTable table = WmFilterLegendEntries(filterType);
    for (uint32_t i = 0; i < table.count; ++i) {
        const WmFilterLegendEntry& entry = table.entries[i];
        // A restricted entry is skipped altogether and takes no row code. It gets its chance again
        // when a level change calls Rebuild.
        if (entry.restriction != WM_FILTER_NO_RESTRICTION && env->IsLevelRestricted(entry.restriction))
            continue;
        uint32_t icon = entry.iconFileId;
        // An icon given in the entry wins; the definition is looked up only when the entry has
        // none.
        if (!icon && entry.markerConfig != WM_FILTER_NO_CONFIG) {
            // A configuration the content holds no definition for has no row.
            const MarkerClient::MarkerDef* def = env->GetMarkerDefOfConfig(entry.markerConfig);
            if (!def)
                continue;
            icon = def->iconFileId;
        }
        // Catches a table entry that has neither an icon nor a configuration. A definition whose
        // icon file is 0 passes, and its row then shows the name alone.
        ASSERTMSG(icon || entry.markerConfig != WM_FILTER_NO_CONFIG, "iter->markerConfig != CONFIGS");
        // The child code is the number of rows so far and not the entry's index, so skipped
        // entries leave no gaps. If only restriction 40 holds in category 6 and the definitions
        // exist, entries 1, 2 and 3 become rows 0, 1 and 2. The loops over m_rowCount here and
        // below depend on this.
        if (const uint32_t row =
                FrameCreate(m_frameId, LEGEND_CHILD_STYLES, m_rowCount, WmObjectFilterLegendRowProc, nullptr)) {
            static_cast<CWmObjectFilterLegendRow*>(FrameGetInstance(row))
                ->Init(icon, {WM_FILTER_LEGEND_ICON, WM_FILTER_LEGEND_ICON}, TextEncodeStr(entry.textId).words);
            // Counted only once the frame exists, so a failed creation leaves its code to the next
            // entry.
            ++m_rowCount;
        }
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

CWmObjectFilterLegendRow* CWmObjectFilterLegend::GetRow(uint32_t index) const {
    const uint32_t row = index < m_rowCount ? FrameGetChild(m_frameId, index) : 0;
    return row ? static_cast<CWmObjectFilterLegendRow*>(FrameGetInstance(row)) : nullptr;
}

void CWmObjectFilterLegend::Rebuild() {
    const uint32_t type = m_filterType;
    if (type >= WM_FILTER_TYPES)
        return;
    // Init expects a legend without a category, so the type is put back to the unset value first.
    // A legend that never got a category returns above and stays empty.
    m_filterType = WM_FILTER_TYPES;
    Init(type);
}

// Restrictions are asked for only in Init, so either kind of level change has to build the rows
// anew.
void CWmObjectFilterLegend::OnLevelChanged(CharClient::CCharacter*, uint32_t) { Rebuild(); }
void CWmObjectFilterLegend::OnSidekickLevelChanged(CharClient::CCharacter*, uint32_t) { Rebuild(); }

// Lets go of the stats when they are withdrawn, so that OnDestroy does not use the pointer again.
// The rows stay as they were last built, since level changes no longer arrive.
void CWmObjectFilterLegend::OnCoreStatsUnreport(CharClient::CCharacter*) {
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = nullptr;
}

void CWmObjectFilterLegend::OnMeasure(FrameMeasureRecord* record) {
    // As wide as the widest row and as high as all rows together: rows of 124 x 24 and 90 x 24
    // give 124 x 48.
    Coord2f size{0, 0};
    for (uint32_t i = 0; i < m_rowCount; ++i) {
        const Coord2f row = FrameGetShownNativeSize(FrameGetChild(m_frameId, i));
        size.x = std::max(size.x, row.x);
        size.y += row.y;
    }
    *record->nativeSize = size;
}

void CWmObjectFilterLegend::OnArrange(FrameArrangeRecord* record) {
    // The rows from the top down (frame y grows upward).
    float top = record->height;
    for (uint32_t i = 0; i < m_rowCount; ++i)
        if (const uint32_t row = FrameGetChild(m_frameId, i)) {
            const Coord2f size = FrameGetShownNativeSize(row);
            // A position is the row's lower edge, hence the subtraction. In a height of 48, two
            // rows of 24 land at y 24 and y 0, each stretched to the legend's full width.
            FrameSetPosSize(row, {0, top - size.y}, {record->width, size.y});
            top -= size.y;
        }
}

void WmObjectFilterLegendProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmObjectFilterLegend>::Proc(hdr, in, out);
}

// ---- the filter ----

void CWmObjectFilter::OnCreate(void*) {
    // The filter's own frame takes no mouse input; clicks are handled by the toggle and by the
    // checks, which are frames of their own.
    FrameSetMouseInput(m_frameId, 0);
    const uint32_t toggle = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, WM_FILTER_CHILD_TOGGLE, CtlBtnIconProc,
                                        nullptr);
    // The array keeps the four names alive while the icon set below refers to their characters.
    // Their order is that of WM_FILTER_ART_TOGGLE and must match the set's last four fields.
    CtlArtName names[4];
    for (unsigned i = 0; i < 4; ++i)
        names[i] = CtlArtFileName(WM_FILTER_ART_TOGGLE[i]);
    CtlBtnIconSetIcons(toggle, CtlBtnIconSet{FILTER_TOGGLE_SIZE, FILTER_TOGGLE_SIZE, 0, 0, FILTER_TOGGLE_SIZE,
                                             FILTER_TOGGLE_SIZE, names[0].chars, names[1].chars, names[2].chars,
                                             names[3].chars});
}

CWmObjectFilterButton* CWmObjectFilter::GetButton(uint32_t filterType) const {
    // Code 0 belongs to the toggle, so category 0 is child 1 and category 7 is child 8. A type out
    // of range maps to 0 here and gives null instead of the toggle.
    const uint32_t child = filterType < WM_FILTER_TYPES ? FrameGetChild(m_frameId, filterType + 1) : 0;
    return child ? static_cast<CWmObjectFilterButton*>(FrameGetInstance(child)) : nullptr;
}

void CWmObjectFilter::SetExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    for (uint32_t type = 0; type < WM_FILTER_TYPES; ++type) {
        const uint32_t child = FrameGetChild(m_frameId, type + 1);
        if (!expanded) {
            // Folding destroys the buttons, so they cannot hold the user's choice. It lives in the
            // mask, which each button's Init reads again on the next unfolding.
            FrameDestroyIfValid(child);
        } else if (!child) {
            if (const uint32_t button =
                    FrameCreate(m_frameId, FILTER_BUTTON_STYLES, type + 1, WmObjectFilterButtonProc, nullptr))
                static_cast<CWmObjectFilterButton*>(FrameGetInstance(button))->Init(type);
        }
    }
    // The size changes, the set of children changes, and the background is drawn only while
    // unfolded, so measure, arrangement and drawing are each asked for again.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
    // The map places the filter at its native size: folded 32 x 32,
    // unfolded the buttons' column.
    if (const uint32_t parent = FrameGetParent(m_frameId))
        FrameInvalidateArrange(parent);
}

void CWmObjectFilter::OnMeasure(FrameMeasureRecord* record) {
    // Unfolded, the filter is 180 + 30 = 210 wide and 32 + 8 * 24 + 30 = 254 high. The height
    // counts all eight categories, whether or not each button could be created.
    if (!m_expanded) {
        *record->nativeSize = {FILTER_TOGGLE_SIZE, FILTER_TOGGLE_SIZE};
        return;
    }
    *record->nativeSize = {FILTER_BUTTON_WIDTH + FILTER_PAD,
                           FILTER_TOGGLE_SIZE + WM_FILTER_TYPES * FILTER_BUTTON_HEIGHT + FILTER_PAD};
}

void CWmObjectFilter::OnArrange(FrameArrangeRecord* record) {
    // The toggle at the top-left corner (frame y grows upward), the
    // categories' buttons in a column under it.
    float top = record->height;
    if (const uint32_t toggle = FrameGetChild(m_frameId, WM_FILTER_CHILD_TOGGLE))
        FrameSetPosSize(toggle, {0, top - FILTER_TOGGLE_SIZE}, {FILTER_TOGGLE_SIZE, FILTER_TOGGLE_SIZE});
    // At the native height of 254 the column starts at 254 - 32 - 10 = 212. The first button then
    // covers 188 to 212, and the eighth ends at 20.
    top -= FILTER_TOGGLE_SIZE + FILTER_MARGIN;
    for (uint32_t type = 0; type < WM_FILTER_TYPES; ++type)
        if (const uint32_t button = FrameGetChild(m_frameId, type + 1)) {
            FrameSetPosSize(button, {FILTER_INSET, top - FILTER_BUTTON_HEIGHT}, {FILTER_BUTTON_WIDTH, FILTER_BUTTON_HEIGHT});
            // Moves down only for a button that exists, so a missing one leaves no hole in the
            // column.
            top -= FILTER_BUTTON_HEIGHT;
        }
}

void CWmObjectFilter::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_NOTIFY: {
        const auto* notify = static_cast<const FrameNotifyRecord*>(in);
        // Only the toggle is handled here. The category buttons deal with the clicks of their own
        // checks.
        if (notify && notify->childCode == WM_FILTER_CHILD_TOGGLE && notify->notifyId == CTL_BTN_NOTIFY_CLICKED)
            SetExpanded(!m_expanded);
        break;
    }
    case FRAME_MSG_CONTENT:
        if (m_expanded) {
            const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
            // The quad's upper edge is lowered by 32 + 5 = 37, half the margin below the toggle.
            // At a height of 254 it ends at 217, which is 5 under the toggle and 5 above the first
            // button.
            CtlAddSolidQuad(m_frameId, {r.x0, r.y0, r.x1, r.y1 - FILTER_TOGGLE_SIZE - FILTER_MARGIN / 2},
                            FILTER_BACKGROUND, 0);
        }
        break;
    default: break;
    }
}

void WmObjectFilterProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmObjectFilter>::Proc(hdr, in, out);
}

}  // namespace Ui::WorldMap
