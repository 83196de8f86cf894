// The world-map progress view.

#include "Vara/Ui/Widgets/Progress/PrWorldMap.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmMarker.h"

namespace Ui::Progress {

namespace {

constexpr uint32_t CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t ENTRY_CHILD_TOOLTIP = 2;
constexpr uint32_t NAME_COLOR = 0xFFFFDEB5;
// Equals PR_ICON_SIZE + PR_GAP, 32 + 10. OnMeasure takes this inset off the text's room but adds
// the two constants back for the width, so the three must change together.
constexpr float ENTRY_TEXT_INSET = 42.0f;
// One slot for each entry code: 7 - 2 = 5.
constexpr unsigned ENTRY_CODES = PR_CHILD_ENTRY_END - PR_CHILD_ENTRY_FIRST;

// The view's entries in child-code order; their count.
unsigned Entries(uint32_t frameId, uint32_t (&out)[ENTRY_CODES]) {
    uint32_t byCode[ENTRY_CODES];
    FrameGetChildrenByCode(frameId, PR_CHILD_ENTRY_FIRST, PR_CHILD_ENTRY_END, false, byCode);
    unsigned n = 0;
    // Categories without an entry leave a zero slot, and packing closes these holes: entries at
    // codes 2, 4 and 6 fill out[0] to out[2] and answer 3. The slots from n on stay unset, so
    // callers must stop at n.
    for (uint32_t child : byCode)
        if (child)
            out[n++] = child;
    return n;
}

}  // namespace

// This order decides creation only. The layout goes by child code, where PR_CHILD_POI1 (3) comes
// before PR_CHILD_POI0 (4), so moving a row here does not move its entry on screen.
const PrCategory PR_CATEGORIES[5] = {
    {PR_CHILD_TASKS, 197915, 72781, &UiMapCompletion::tasksDone, &UiMapCompletion::tasksTotal},
    {PR_CHILD_POI0, 197912, 72779, &UiMapCompletion::poi0Done, &UiMapCompletion::poi0Total},
    {PR_CHILD_POI1, 197916, 72782, &UiMapCompletion::poi1Done, &UiMapCompletion::poi1Total},
    {PR_CHILD_POI3, 197917, 344252, &UiMapCompletion::poi3Done, &UiMapCompletion::poi3Total},
    {PR_CHILD_CHALLENGES, 197914, 574273, &UiMapCompletion::challengesDone, &UiMapCompletion::challengesTotal},
};

bool PrMarkerMatches(uint32_t childCode, const WmmMarker& marker) {
    // The model keeps only the markers that passed its exclusion rule: each
    // of its markers is active and not excluded.
    const WmmMarkerInfo& info = marker.GetInfo();
    switch (childCode) {
    case PR_CHILD_TASKS: return info.markerType == 10;
    case PR_CHILD_POI1: return info.markerType == 20;
    case PR_CHILD_POI0: return info.markerType == 26;
    // This category goes by subKind whatever the marker type, so a marker of type 23 with subKind
    // 20 matches both here and under PR_CHILD_POI3.
    case PR_CHILD_CHALLENGES: return info.subKind == 20;
    case PR_CHILD_POI3: return info.markerType == 23 && info.subKind != 25;
    default: ASSERTMSG(false, "No valid case for switch variable 'childCode'"); return false;
    }
}

// ---- an entry ----

void CPrWorldMapEntry::OnCreate(void* createParam) {
    // The parameter must have been passed as an IPrEntryNotify pointer, because the cast from
    // void* adjusts nothing. Null is allowed: the hover code tests for it.
    m_notify = static_cast<IPrEntryNotify*>(createParam);
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
}

// May be called again on the same entry: the text child is made once and then only given new
// words. The icon is just remembered here and drawn at the next content message.
void CPrWorldMapEntry::SetEntry(uint32_t icon, uint32_t tooltipTextId, uint32_t done, uint32_t total) {
    m_icon = icon;
    m_tooltip = tooltipTextId;
    uint32_t text = FrameGetChild(m_frameId, PR_ENTRY_CHILD_TEXT);
    if (!text) {
        text = FrameCreate(m_frameId, CHILD_STYLES, PR_ENTRY_CHILD_TEXT, CtlTextProc, nullptr);
        CtlTextSetColor(text, NAME_COLOR);
    }
    // Done 3 of total 12 fills the two numbers of the text and reads 3 / 12.
    CtlTextSetCodedText(text, TextEncodeStrWithParams(PR_TEXT_COUNT, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, done),
                                                                      TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, total)})
                                  .words);
    // New digits can change the text's width, and a new icon needs a redraw, so both are asked
    // for.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

void CPrWorldMapEntry::OnMeasure(FrameMeasureRecord* record) {
    Coord2f text{0, 0};
    // A width of 200 leaves the text 158; below 42 the room is held at 0 rather than going
    // negative. A text 60 wide then makes the entry 102 wide.
    if (const uint32_t child = FrameGetChild(m_frameId, PR_ENTRY_CHILD_TEXT))
        text = FrameMeasure(child, {std::max(0.0f, record->maxWidth - ENTRY_TEXT_INSET), record->maxHeight});
    *record->nativeSize = {PR_ICON_SIZE + PR_GAP + text.x, std::max(PR_ICON_SIZE, text.y)};
}

void CPrWorldMapEntry::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t child = FrameGetChild(m_frameId, PR_ENTRY_CHILD_TEXT)) {
        // Uses the size from the last measuring and centres it in the height: a text 18 high in an
        // entry 32 high sits at y 7.
        const Coord2f size = FrameGetNativeSize(child);
        FrameSetPosSize(child, {PR_ICON_SIZE + PR_GAP, (record->height - size.y) / 2}, size);
    }
}

void CPrWorldMapEntry::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_OVER: {
        const bool on = CtlMsgUnsigned(in) != 0;
        // Sent for leaving as well as entering, so the view also switches the markers' highlight
        // off again.
        if (m_notify)
            m_notify->HighlightCategory(FrameGetChildCode(m_frameId), on);
        // Removing the old tooltip in both cases closes it on leaving and keeps a repeated enter
        // from making a second one under the same code.
        FrameDestroyIfValid(FrameGetChild(m_frameId, ENTRY_CHILD_TOOLTIP));
        if (on)
            CtlTooltipCreateText(m_frameId, ENTRY_CHILD_TOOLTIP, {TextEncodeStr(m_tooltip).words, 0});
        break;
    }
    case FRAME_MSG_CONTENT: {
        // Comes before the icon test, so an entry whose icon is still 0 begins its content and
        // adds no art to it.
        CtlArtBeginContent(m_frameId);
        if (!m_icon || !in)
            break;
        const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
        // Centres the icon: in a rect from 0 to 40 it spans 4 to 36.
        const float y = (r.y0 + r.y1 - PR_ICON_SIZE) / 2;
        CtlArtAddFiles(m_frameId, 0, {r.x0, y, r.x0 + PR_ICON_SIZE, y + PR_ICON_SIZE}, 0xFFFFFFFF, 2, {m_icon},
                       {PR_ICON_SIZE, PR_ICON_SIZE});
        break;
    }
    default: break;
    }
}

void PrWorldMapEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CPrWorldMapEntry>::Proc(hdr, in, out);
}

// ---- the view ----

void CPrWorldMap::OnCreate(void*) {
    // Starts at rest at full opacity, so Advance does nothing until a mouse message moves the
    // target.
    m_fade = m_fadeTarget = 1.0f;
    m_fadeVelocity = 0.0f;
    FrameSetOwnOpacity(m_frameId, true);
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
}

bool CPrWorldMap::HasContent() const {
    if (!WorldMap::WorldMapGetEnv()->PanelsAllowed())
        return false;
    // The name and the bar do not count: a map whose totals are all 0 has no content even though
    // its bar was made.
    for (uint32_t code = PR_CHILD_ENTRY_FIRST; code < PR_CHILD_ENTRY_END; ++code)
        if (FrameGetChild(m_frameId, code))
            return true;
    return false;
}

void CPrWorldMap::SetMap(uint32_t mapId) {
    // m_mapId starts at 0, so without m_mapSet the first SetMap(0) would look like a repeat and
    // the view given no map would never get its bar.
    if (m_mapSet && mapId == m_mapId)
        return;
    m_mapSet = true;
    m_mapId = mapId;
    // Everything is rebuilt from nothing, so frame ids of the name, the bar or an entry do not
    // outlive a change of map.
    FrameDestroyChildren(m_frameId);
    WorldMap::IWorldMapEnv* env = WorldMap::WorldMapGetEnv();
    // Zeroed first, so a total that the env leaves unwritten reads 0 and gets no entry.
    UiMapCompletion completion{};
    env->GetMapCompletion(mapId, &completion);
    for (const PrCategory& category : PR_CATEGORIES) {
        // The total decides, not the progress: 0 of 5 gets an entry, 0 of 0 does not.
        if (!(completion.*category.total))
            continue;
        // The cast is needed: IPrEntryNotify is the second base, so its address can differ from
        // this, and the entry casts the void* straight back to IPrEntryNotify.
        const uint32_t frame = FrameCreate(m_frameId, CHILD_STYLES, category.childCode, PrWorldMapEntryProc,
                                           static_cast<IPrEntryNotify*>(this));
        if (frame)
            static_cast<CPrWorldMapEntry*>(FrameGetInstance(frame))
                ->SetEntry(category.icon, category.tooltip, completion.*category.done, completion.*category.total);
    }
    // Fetched even when the style leaves out the name line, because the bar below takes the name
    // too.
    const TextCoded name = mapId ? env->GetMapName(mapId) : TextCoded{};
    if (mapId && !FrameTestStyles(m_frameId, PR_STYLE_NO_NAME)) {
        const uint32_t text = FrameCreate(m_frameId, CHILD_STYLES, PR_CHILD_NAME, CtlTextProc, nullptr);
        CtlTextSetColor(text, NAME_COLOR);
        CtlTextSetCodedText(text, name.IsEmpty() ? TextEncodeStr(MapInfo::MI_BAR_TEXT_EMPTY).words : name.words);
    }
    // Made without a map as well; the first argument tells the bar which case it is in.
    if (MapInfo::CMiProgressBar* bar = MapInfo::MapProgressBarCreate(m_frameId, PR_CHILD_BAR, CHILD_STYLES))
        bar->InitMapCompletion(mapId != 0, name, completion, false);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void CPrWorldMap::OnMeasure(FrameMeasureRecord* record) {
    float width = PR_MIN_WIDTH, height = 0;
    if (const uint32_t name = FrameGetChild(m_frameId, PR_CHILD_NAME)) {
        const Coord2f size = FrameMeasure(name, {record->maxWidth, record->maxHeight});
        width = std::max(width, size.x);
        height += size.y + PR_GAP;
    }
    // Measured at the minimum width and used for its height alone, so the bar never widens the
    // view. OnArrange then stretches it to the full width.
    if (const uint32_t bar = FrameGetChild(m_frameId, PR_CHILD_BAR))
        height += FrameMeasure(bar, {PR_MIN_WIDTH, record->maxHeight}).y;
    // Stands in for space under the bar when there is no map. OnArrange must take off the same
    // amount, or the entries would no longer fit the measured height.
    if (!m_mapId)
        height += PR_GAP;
    // The entries in two columns, the first ceil(n / 2) on the left.
    uint32_t entries[ENTRY_CODES];
    const unsigned n = Entries(m_frameId, entries);
    // Five entries split into 3 and 2, and a single one stays on the left. OnArrange repeats this
    // split and must keep to it.
    const unsigned left = (n + 1) / 2;
    float columnWidth[2] = {0, 0}, columnHeight[2] = {0, 0};
    for (unsigned i = 0; i < n; ++i) {
        const Coord2f size = FrameMeasure(entries[i], {record->maxWidth, record->maxHeight});
        const unsigned c = i < left ? 0 : 1;
        columnWidth[c] = std::max(columnWidth[c], size.x);
        columnHeight[c] += size.y;
    }
    // Columns 110 and 100 wide need 110 + 10 + 100 = 220; columns of 90 and 80 need 180, so the
    // minimum of 203 holds. The gap counts only when there is a second column.
    if (n)
        width = std::max(width, columnWidth[0] + (n > 1 ? PR_GAP + columnWidth[1] : 0.0f));
    // The columns stand side by side, so the taller one sets the height.
    height += std::max(columnHeight[0], columnHeight[1]);
    *record->nativeSize = {width, height};
}

void CPrWorldMap::OnArrange(FrameArrangeRecord* record) {
    // Top down (frame y grows upward).
    float top = record->height;
    // In a view 100 high, a name 20 high lies from 80 to 100 and the next child starts below 70.
    // Its width is cut to the view's.
    if (const uint32_t name = FrameGetChild(m_frameId, PR_CHILD_NAME)) {
        const Coord2f size = FrameGetNativeSize(name);
        FrameSetPosSize(name, {0, top - size.y}, {std::min(size.x, record->width), size.y});
        top -= size.y + PR_GAP;
    }
    if (const uint32_t bar = FrameGetChild(m_frameId, PR_CHILD_BAR)) {
        const float h = FrameGetNativeSize(bar).y;
        FrameSetPosSize(bar, {0, top - h}, {record->width, h});
        top -= h;
    }
    if (!m_mapId)
        top -= PR_GAP;
    uint32_t entries[ENTRY_CODES];
    const unsigned n = Entries(m_frameId, entries);
    const unsigned left = (n + 1) / 2;
    float leftWidth = 0;
    // The widest left entry places the whole right column: at 90 wide, the right one starts at x
    // 100.
    for (unsigned i = 0; i < left; ++i)
        leftWidth = std::max(leftWidth, FrameGetNativeSize(entries[i]).x);
    // Each column runs down from the same top on its own, so entries of unequal height do not push
    // the other column.
    float y[2] = {top, top};
    for (unsigned i = 0; i < n; ++i) {
        const unsigned c = i < left ? 0 : 1;
        const Coord2f size = FrameGetNativeSize(entries[i]);
        FrameSetPosSize(entries[i], {c ? leftWidth + PR_GAP : 0.0f, y[c] - size.y}, size);
        y[c] -= size.y;
    }
}

void CPrWorldMap::HighlightCategory(uint32_t childCode, bool on) {
    // Checked once up front; otherwise PrMarkerMatches would assert for each marker in the table.
    if (childCode < PR_CHILD_ENTRY_FIRST || childCode >= PR_CHILD_ENTRY_END) {
        ASSERTMSG(false, "No valid case for switch variable 'childCode'");
        return;
    }
    // The model's markers only: its other items have none.
    const WmmContext* model = WorldMap::WorldMapGetEnv()->GetModel();
    if (!model)
        return;
    // Asking the table for the marker type is what makes the casts to WmmMarker valid.
    for (WmmModel* item : model->GetTable(WORLD_MAP_MODEL_TYPE_MARKER))
        if (PrMarkerMatches(childCode, *static_cast<WmmMarker*>(item)))
            WmmContext::HighlightMarker(static_cast<WmmMarker*>(item), on);
}

void CPrWorldMap::SetOuterOpacity(float opacity) {
    if (opacity == m_outer)
        return;
    m_outer = opacity;
    ApplyOpacity();
}

// The two fades multiply: a view faded to 0.3 whose owner gives 0.5 shows at 0.15.
void CPrWorldMap::ApplyOpacity() { FrameSetOpacity(m_frameId, m_fade * m_outer); }

void CPrWorldMap::Advance(float seconds) {
    // Written as a negation so that NaN is refused along with zero and negative times. A view at
    // rest on its target returns here without setting the opacity again.
    if (!(seconds > 0.0f) || !std::isfinite(seconds) || (m_fade == m_fadeTarget && m_fadeVelocity == 0.0f))
        return;
    CtlSpringStep(PR_FADE_SMOOTH, seconds, m_fadeTarget, &m_fade, &m_fadeVelocity);
    // A spring nears its target ever more slowly, so the last thousandth is closed by hand: 0.3005
    // becomes 0.3. Clearing the velocity as well lets the rest test above hold from the next
    // update on.
    if (std::fabs(m_fade - m_fadeTarget) < 0.001f) {
        m_fade = m_fadeTarget;
        m_fadeVelocity = 0.0f;
    }
    ApplyOpacity();
}

void CPrWorldMap::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        if (in)
            Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        break;
    // Only the target moves here; the fade itself advances with the update broadcasts, so a
    // pointer returning midway turns it around without a jump.
    case FRAME_MSG_MOUSE_OVER: m_fadeTarget = CtlMsgUnsigned(in) ? 1.0f : PR_FADE_AWAY; break;
    default: break;
    }
}

void PrWorldMapProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CPrWorldMap>::Proc(hdr, in, out); }

// Null when the frame could not be made, so callers must test the answer.
CPrWorldMap* PrWorldMapCreate(uint32_t ownerId, uint32_t childCode, uint32_t style) {
    const uint32_t frame = FrameCreate(ownerId, style, childCode, PrWorldMapProc, nullptr);
    return frame ? static_cast<CPrWorldMap*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace Ui::Progress
