// The world map's floor changer.

#include "Vara/Ui/Widgets/WorldMap/WmFloorChanger.h"

#include <cmath>
#include <cstdlib>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Gr/GrMat.h"

namespace Ui::WorldMap {

namespace {

// Keeps a list of floors with one icon child for each, and pushes the selection out to the icons.
// Init has to come before the other calls have an effect, since it fills the list and makes the
// children. The list index ties everything together: floor i has child code i + 1 and row i. A
// mouse press goes from the icon to its parent changer, which selects the floor and then tells the
// owner; SelectFloor and StepFloorSelection called from code do not tell the owner.
constexpr float CHANGER_SIZE = 128, FLOOR_ICON_SIZE = 64, FLOOR_MARKER_SIZE = 32, FLOOR_STEP = 17;
constexpr uint32_t COLOR_CHANGER_BACK = 0x90101820, COLOR_FLOOR_ICON = 0xFFC8B070, COLOR_FLOOR_ICON_HOVER = 0xFFF0DC90;
constexpr uint32_t COLOR_FLOOR_MARKER = 0xFFF2E04A;
constexpr float FLOOR_PI = 3.14159265f;

// half is half the side of the square before it is turned, so the corners reach about 1.41 times
// as far: 11 gives about 15.6 units from the centre, 5 about 7.1. The material is white so that
// color alone sets the tint.
void AddFloorDiamond(uint32_t frameId, Coord2f centre, float half, uint32_t color, uint32_t layer) {
    GrMaterial* white = CtlMaterialCreateSolid(0xFFFFFFFF);
    if (!white)
        return;
    // One square quad turned by 45 degrees.
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetMaterial(white, Coord2f{1, 1});
    params.SetColor(color);
    params.SetModelRect({centre.x - half, centre.y - half, centre.x + half, centre.y + half});
    params.SetSnapToPixels(0);
    params.SetRotation(FLOOR_PI / 4);
    FrameAddContentModel(frameId, params);
    // Gives back the reference taken by the create call above; the early return has none to give
    // back.
    white->Release();
}

CWmFloorChanger* ChangerOf(uint32_t child) {
    const uint32_t parent = FrameGetParent(child);
    // The class is checked before the cast, so an icon under some other parent gets null and its
    // click is dropped.
    return parent && FrameHasClass(parent, WmFloorChangerProc) ? static_cast<CWmFloorChanger*>(FrameGetInstance(parent))
                                                              : nullptr;
}

}  // namespace

bool WmFloorIconHit(Coord2f centre, Coord2f point) {
    const float dx = std::fabs(point.x - centre.x), dy = std::fabs(point.y - centre.y);
    // The height allowed shrinks in a straight line from 16 at the centre to 0 at 26 units to the
    // side. At dx 13 the limit is 8, so a point 7 above the centre hits and one 9 above misses.
    // Points on the edge are outside.
    return dx < 26.0f && dy < 16.0f - (16.0f / 26.0f) * dx;
}

int32_t WmNearestFloor(const int32_t* floors, unsigned count, int32_t floor) {
    int32_t best = WM_FLOOR_NONE;
    int64_t bestDistance = INT64_MAX;
    for (unsigned i = 0; i < count; ++i) {
        // Taken in 64 bits because two int32 values can lie further apart than an int32 holds, as
        // 2147483647 and -1 do. For floors 0, 1, 3 and a wanted 2 the distances are 2, 1, 1, and
        // the strict comparison keeps floor 1.
        const int64_t d = std::llabs(int64_t(floors[i]) - int64_t(floor));
        if (d < bestDistance) {
            bestDistance = d;
            best = floors[i];
        }
    }
    return best;
}

void CWmFloorChanger::OnCreate(void* createParam) {
    // The pointer must have been an IWmFloorChangerOwner* when it became void*, since the cast
    // back adjusts nothing. It is kept but not owned, so the owner has to outlive the changer's
    // clicks.
    m_owner = static_cast<IWmFloorChangerOwner*>(createParam);
    FrameSetMouseInput(m_frameId, 0);
}

void CWmFloorChanger::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = {CHANGER_SIZE, CHANGER_SIZE}; }

void CWmFloorChanger::Init(const int32_t* floors, unsigned count, int32_t floor, int32_t playerFloor) {
    ASSERTMSG(!m_initialised, "!m_renderer");
    if (m_initialised)
        return;
    m_initialised = true;
    // A map that names no floors has three: 0, 1 and 2. Past the children's
    // range the rest have no icon.
    static constexpr int32_t DEFAULT_FLOORS[] = {0, 1, 2};
    // A null list counts as empty whatever count says, so the loop below never reads through null.
    if (!floors)
        count = 0;
    if (!count)
        floors = DEFAULT_FLOORS;
    // Turns 0 into 3, which has to stay the length of DEFAULT_FLOORS.
    count = WmFloorIconCount(count);
    for (unsigned i = 0; i < count; ++i) {
        // The floor is listed even if its icon cannot be made, which keeps list index and child
        // code in step. The codes run from 1 to at most 0x100000, below the marker's.
        m_floors.Add(floors[i]);
        if (const uint32_t icon = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, i + 1, WmFloorIconProc, nullptr))
            static_cast<CWmFloorIcon*>(FrameGetInstance(icon))->Set(floors[i], false);
    }
    FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, WM_FLOOR_MARKER_CHILD, WmPlayerFloorMarkerProc, nullptr);
    // Starts as "not listed". SetPlayerFloor returns early for WM_FLOOR_NONE, the initial value,
    // and would otherwise leave the marker at row 0.
    m_markerIndex = m_floors.Count();
    // Comes after the children are made, because selecting refreshes the icons. WM_FLOOR_NONE
    // equals the initial value and leaves no icon highlighted.
    SelectFloor(floor);
    SetPlayerFloor(playerFloor);
}

uint32_t CWmFloorChanger::GetIcon(unsigned index) const { return FrameGetChild(m_frameId, index + 1); }

void CWmFloorChanger::Refresh() {
    for (unsigned i = 0; i < m_floors.Count(); ++i)
        if (const uint32_t icon = GetIcon(i))
            static_cast<CWmFloorIcon*>(FrameGetInstance(icon))->Set(m_floors[i], m_floors[i] == m_selectedFloor);
    FrameInvalidateArrange(m_frameId);
}

void CWmFloorChanger::SelectFloor(int32_t floor) {
    if (floor == m_selectedFloor)
        return;
    // What is stored is a listed floor, not the one asked for: with floors 0, 1 and 2, asking for
    // 5 stores 2.
    m_selectedFloor = WmNearestFloor(m_floors.Data(), m_floors.Count(), floor);
    Refresh();
}

void CWmFloorChanger::StepFloorSelection(int32_t delta) {
    if (!m_floors.Count())
        return;
    // The count stands for "selection not in the list"; a step of -1 from there lands on the last
    // floor.
    int64_t index = m_floors.Count();
    for (unsigned i = 0; i < m_floors.Count(); ++i)
        if (m_floors[i] == m_selectedFloor)
            index = i;
    index += delta;
    // Steps stop at the ends and do not wrap: from index 1 of 3, a delta of 5 gives 6 and is cut
    // to 2. The 64-bit index keeps a large delta from overflowing first.
    index = index < 0 ? 0 : index >= int64_t(m_floors.Count()) ? int64_t(m_floors.Count()) - 1 : index;
    SelectFloor(m_floors[unsigned(index)]);
}

void CWmFloorChanger::SetPlayerFloor(int32_t floor) {
    if (floor == m_playerFloor)
        return;
    m_markerIndex = m_floors.Count();
    for (unsigned i = 0; i < m_floors.Count(); ++i)
        if (m_floors[i] == floor) {
            m_playerFloor = floor;
            m_markerIndex = i;
            break;
        }
    FrameInvalidateArrange(m_frameId);
}

void CWmFloorChanger::OnIconClicked(int32_t floor) {
    // Selects before telling the owner, so an owner that reads the changer back sees the new
    // floor. The owner is told even when the clicked floor was already selected.
    SelectFloor(floor);
    if (m_owner)
        m_owner->SetFloor(floor);
}

void CWmFloorChanger::OnArrange(FrameArrangeRecord*) {
    const float n = float(m_floors.Count());
    // The column is centred on y 72 for any count. With three floors the icon frames start at y
    // 23, 40 and 57, so their centres are 55, 72 and 89.
    for (unsigned i = 0; i < m_floors.Count(); ++i)
        if (const uint32_t icon = GetIcon(i))
            FrameSetPosSize(icon, {128 - 5 - FLOOR_ICON_SIZE, 72 - 32 + (float(i) - (n - 1) / 2) * FLOOR_STEP}, {FLOOR_ICON_SIZE, FLOOR_ICON_SIZE});
    // The sums come to x 41 and a middle row at y 56, which puts the marker's centre at 72, level
    // with the icon of the same index. An index equal to the count lands one step past the last
    // icon.
    if (const uint32_t marker = FrameGetChild(m_frameId, WM_FLOOR_MARKER_CHILD))
        FrameSetPosSize(marker,
                        {64.0f / 2 - 52.0f / 2 + 8 - 32 + 59,
                         64.0f / 2 - 32.0f / 2 + 72 - 32 + (float(m_markerIndex) - (n - 1) / 2) * FLOOR_STEP},
                        {FLOOR_MARKER_SIZE, FLOOR_MARKER_SIZE});
}

void CWmFloorChanger::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT)
        return;
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    CtlAddSolidQuad(m_frameId, r, COLOR_CHANGER_BACK, 0);
}

void WmFloorChangerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmFloorChanger>::Proc(hdr, in, out);
}

// ---- the icons and the marker ----

void CWmFloorIcon::OnCreate(void*) { FrameSetMouseInput(m_frameId, 257); }

void CWmFloorIcon::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = {FLOOR_ICON_SIZE, FLOOR_ICON_SIZE}; }

void CWmFloorIcon::Set(int32_t floor, bool highlighted) {
    m_floor = floor;
    // Only the highlight changes the drawing, so a new floor number alone needs no redraw.
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        FrameInvalidate(m_frameId);
    }
}

void CWmFloorIcon::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_OVER: FrameInvalidate(m_frameId); break;
    case FRAME_MSG_CONTENT: {
        const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
        const uint32_t base = FrameHasMouseFocus(m_frameId) ? COLOR_FLOOR_ICON_HOVER : COLOR_FLOOR_ICON;
        // Highlighted: full opacity; the others half.
        const uint32_t color = (base & 0x00FFFFFF) | (m_highlighted ? 0xFF000000u : 0x80000000u);
        AddFloorDiamond(m_frameId, {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, 11.0f, color, 0);
        break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        const Coord2f size = FrameGetSize(m_frameId);
        // The frames are 64 high but only 17 apart, so they overlap; testing the diamond keeps a
        // press in a frame's empty corner from choosing its floor. The position is compared with
        // half the frame's size, so it is relative to the frame.
        if (mouse->button == 0 && WmFloorIconHit({size.x / 2, size.y / 2}, {mouse->x, mouse->y}))
            if (CWmFloorChanger* changer = ChangerOf(m_frameId))
                changer->OnIconClicked(m_floor);
        break;
    }
    default: break;
    }
}

void WmFloorIconProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CWmFloorIcon>::Proc(hdr, in, out); }

void CWmPlayerFloorMarker::OnCreate(void*) { FrameSetMouseInput(m_frameId, 256); }

void CWmPlayerFloorMarker::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = {FLOOR_MARKER_SIZE, FLOOR_MARKER_SIZE}; }

void CWmPlayerFloorMarker::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT)
        return;
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    AddFloorDiamond(m_frameId, {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, 5.0f, COLOR_FLOOR_MARKER, 0);
}

void WmPlayerFloorMarkerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmPlayerFloorMarker>::Proc(hdr, in, out);
}

}  // namespace Ui::WorldMap
