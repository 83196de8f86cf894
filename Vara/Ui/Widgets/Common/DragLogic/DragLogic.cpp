// The drag logic: the manager of a list's entries and the frame inside
// every entry that takes part in the frame system's drag and drop.

#include "Vara/Ui/Widgets/Common/DragLogic/DragLogic.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace {

// One hook serves every manager. While it is null, the lists are silent.
void (*s_playSound)(uint64_t group, uint64_t event) = nullptr;

void Play(uint64_t event) {
    if (s_playSound)
        s_playSound(DRAG_LOGIC_SOUND_GROUP, event);
}

// The marker line has no layout of its own: PlaceMarker sets its position and size from the
// entry's frame.
constexpr uint32_t MARKER_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr float ENTRY_NATIVE_SIZE = 42;

}  // namespace

void DragLogicSetSoundHook(void (*play)(uint64_t group, uint64_t event)) { s_playSound = play; }

// ---- the entry's frame ----

void DragLogicFrameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DragLogicFrameInt>::Proc(hdr, in, out);
}

void DragLogicFrameInt::OnCreate(void*) {
    // The marker starts hidden and without an image. Which image it needs depends on the list's
    // orientation, known only once Attach links the entry to a manager.
    SimpleImage* marker = CtlInstanceCreateChild<SimpleImage>(m_frameId, MARKER_STYLES, 0, nullptr);
    if (marker)
        FrameShow(marker->m_frameId, false);
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_DROP_TARGET);
}

void DragLogicFrameInt::OnDestroy() {
    // The manager keeps a plain pointer to the entry, which would dangle without this. RemoveAt
    // and RemoveAll clear m_manager before they destroy the frame, so Forget does not run for
    // entries they have already taken out.
    if (m_manager)
        m_manager->Forget(this);
}

void DragLogicFrameInt::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{ENTRY_NATIVE_SIZE, ENTRY_NATIVE_SIZE};
}

void DragLogicFrameInt::OnArrange(FrameArrangeRecord*) { PlaceMarker(); }

// An entry without a notify object has key 0 and is sorted as such.
uint64_t DragLogicFrameInt::GetKey() const { return Notify() ? Notify()->GetKey() : 0; }

void DragLogicFrameInt::SetMarkerInsets(float left, float bottom, float right, float top) {
    m_insets[0] = left;
    m_insets[1] = bottom;
    m_insets[2] = right;
    m_insets[3] = top;
    PlaceMarker();
}

void DragLogicFrameInt::StartDrag() {
    if (m_manager && m_manager->IsEnabled())
        m_manager->Start(this);
}

// Links the entry to its manager and gives the marker its image, but does not put it in the list.
// AddFrame does that; the drag copy is attached too and stays out of the list.
void DragLogicFrameInt::Attach(DragLogicManagerInt* manager) {
    m_manager = manager;
    SimpleImage* marker = SimpleImageGet(GetMarker());
    if (!marker || !manager)
        return;
    // Both images are cut down to a strip 3 units thick (6 to 9 of 16) along their full length of
    // 1024.
    if (manager->IsVertical()) {
        marker->SetImageWhole(CtlArtFileName(DRAG_LOGIC_MARKER_ART_VERTICAL).chars, Coord2f{1024, 16});
        marker->SetTextureRect(Rect2f{0, 6, 1024, 9});
    } else {
        marker->SetImageWhole(CtlArtFileName(DRAG_LOGIC_MARKER_ART_ROW).chars, Coord2f{16, 1024});
        marker->SetTextureRect(Rect2f{6, 0, 9, 1024});
    }
}

// Puts the marker on the edge where the drop would land, inside the insets. In a stacked list 42
// high with no insets, "before" puts its lower edge at 42 - t and "after" at 0. The length is held
// at zero when the insets exceed the frame: 42 wide with insets of 30 and 20 gives 0, not -8.
void DragLogicFrameInt::PlaceMarker() {
    const uint32_t marker = GetMarker();
    if (!marker || !m_manager)
        return;
    const Coord2f size = FrameGetSize(m_frameId);
    const float left = m_insets[0], bottom = m_insets[1], right = m_insets[2], top = m_insets[3];
    const bool after = (m_flags & DRAG_LOGIC_ENTRY_AFTER) != 0;
    const float t = DRAG_LOGIC_MARKER_THICKNESS;
    // y grows upwards: "after" in a stacked list is the bottom edge.
    if (m_manager->IsVertical())
        FrameSetPosSize(marker, Coord2f{left, after ? bottom : size.y - top - t},
                        Coord2f{std::max(0.0f, size.x - left - right), t});
    else
        FrameSetPosSize(marker, Coord2f{after ? size.x - right - t : left, top},
                        Coord2f{t, std::max(0.0f, size.y - bottom - top)});
}

void DragLogicFrameInt::ShowMarker(bool show) {
    if (const uint32_t marker = GetMarker()) {
        // The side may have changed while the marker was hidden, so it is placed again before it
        // is shown.
        if (show)
            PlaceMarker();
        FrameShow(marker, show);
    }
}

// Works out which side of this entry the pointer means, updates the marker and passes the side to
// the manager. Without a drag in this list it answers 0. In half mode a stacked entry 42 high
// gives "after" for y up to 21. In direction mode only the indexes count: entry 1 dragged over
// entry 3 goes after it, entry 3 dragged over entry 1 goes before it.
int32_t DragLogicFrameInt::DropSide(float x, float y) {
    if (!m_manager || !m_manager->IsDragging())
        return 0;
    const Coord2f size = FrameGetSize(m_frameId);
    bool after = false;
    switch (m_manager->GetMode()) {
    case DRAG_LOGIC_MODE_AFTER: after = true; break;
    case DRAG_LOGIC_MODE_HALF:
        after = m_manager->IsVertical() ? y <= size.y / 2 : x >= size.x / 2;
        break;
    case DRAG_LOGIC_MODE_DIRECTION: after = m_manager->GetDraggedIndex() < m_index; break;
    default: break;
    }
    // Must be set before ShowMarker, since PlaceMarker reads the side from this flag.
    m_flags = after ? m_flags | DRAG_LOGIC_ENTRY_AFTER : m_flags & ~uint32_t{DRAG_LOGIC_ENTRY_AFTER};
    // The dragged entry itself shows where it goes: no line on it.
    ShowMarker(m_manager->IsShowMarkers() && m_index != m_manager->GetDraggedIndex());
    m_manager->HoverStep(this, after);
    return DRAG_LOGIC_ACCEPT;
}

void DragLogicFrameInt::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_DRAG_OVER: {
        auto* record = static_cast<FrameDragRecord*>(in);
        const int32_t answer = DropSide(record->x, record->y);
        if (record->answerOut)
            *record->answerOut = answer;
        return;
    }
    case FRAME_MSG_DRAG_HIGHLIGHT:
        // Only the switching off matters here; DropSide does the work of switching on with each
        // drag-over.
        if (in)
            return;
        m_flags &= ~(DRAG_LOGIC_ENTRY_HOVER | DRAG_LOGIC_ENTRY_AFTER);
        ShowMarker(false);
        if (m_manager)
            m_manager->HoverOff(this);
        return;
    case FRAME_MSG_DROP: {
        auto* record = static_cast<FrameDragRecord*>(in);
        DragLogicManagerInt* manager = m_manager;
        if (!manager || !manager->IsDragging())
            return;
        // The side is worked out again at the drop point, so Commit uses the final position and
        // not that of the last drag-over.
        if (DropSide(record->x, record->y) == DRAG_LOGIC_ACCEPT)
            manager->Commit();
        else
            manager->Cancel();
        return;
    }
    case FRAME_MSG_DRAG_FINISHED: {
        const auto* record = static_cast<const FrameDragRecord*>(in);
        // After a Commit or Cancel the drag is already over and this does nothing. It catches
        // drags that ended without an accepted drop.
        if (m_manager && m_manager->IsDragging() && record->answer != DRAG_LOGIC_ACCEPT)
            m_manager->Cancel();
        return;
    }
    case FRAME_MSG_DRAG_REPLY: {
        const auto* record = static_cast<const FrameDragRecord*>(in);
        // Answers 0-6; anything else is no answer this list gives.
        ASSERTMSG(record->answer >= -1 && record->answer <= 6, "No valid case for switch variable 'answer'");
        FrameSetCursor(m_frameId, record->answer == DRAG_LOGIC_ACCEPT ? 2 : 0);
        return;
    }
    default: return;
    }
}

// ---- the manager ----

DragLogicManagerInt* DragLogicManagerCreate(uint32_t mode, uint32_t orientation) {
    // Made with MemNew and freed by the MemDelete in Destroy, so owners must end it through
    // Destroy.
    return MemNew<DragLogicManagerInt>(MemCategoryGetUI(), mode, orientation);
}

DragLogicManagerInt::DragLogicManagerInt(uint32_t mode, uint32_t orientation)
    : m_mode(mode), m_orientation(orientation) {}

DragLogicManagerInt::~DragLogicManagerInt() {
    // Frames may outlive the manager. Clearing their pointers keeps a later OnDestroy or drag
    // message from reaching freed memory. The frames themselves are not destroyed.
    if (m_dragCopy)
        m_dragCopy->m_manager = nullptr;
    for (DragLogicFrameInt* entry : m_entries)
        entry->m_manager = nullptr;
}

void DragLogicManagerInt::Destroy() {
    // Cleared first, so the listener hears nothing more even if an entry's OnDragReset calls back
    // into the manager. Reset ends a running drag without the drop sound, but it still calls the
    // entries' notify objects, which must be alive here.
    m_listener = nullptr;
    Reset();
    MemDelete(this);
}

uint32_t DragLogicManagerInt::GetFrameAt(int32_t index) const {
    return index >= 0 && static_cast<unsigned>(index) < m_entries.Count() ? m_entries[index]->m_frameId : 0;
}

uint64_t DragLogicManagerInt::GetKeyAt(int32_t index) const {
    return index >= 0 && static_cast<unsigned>(index) < m_entries.Count() ? m_entries[index]->GetKey() : 0;
}

// Appends at the end, also when a comparator is set; the entry takes its sorted place at the next
// Sort. The cast below is unchecked, so the frame must be one run by DragLogicFrameProc.
void DragLogicManagerInt::AddFrame(uint32_t frameId) {
    if (!frameId || !FrameIsValid(frameId))
        return;
    if (IsDragging())
        Cancel();
    auto* entry = static_cast<DragLogicFrameInt*>(FrameGetInstance(frameId));
    ASSERTMSG(entry, "frame");
    if (!entry)
        return;
    entry->Attach(this);
    entry->m_index = entry->m_displayIndex = static_cast<int32_t>(m_entries.Count());
    m_entries.Add(entry);
}

// Keeps the rule that an entry's m_index is its position in m_entries, which Start, HoverStep and
// Preview rely on. Everything from the first changed position on must be renumbered.
void DragLogicManagerInt::Renumber(unsigned from) {
    for (unsigned i = from; i < m_entries.Count(); ++i)
        m_entries[i]->m_index = m_entries[i]->m_displayIndex = static_cast<int32_t>(i);
}

void DragLogicManagerInt::RemoveAt(int32_t index) {
    if (index < 0 || static_cast<unsigned>(index) >= m_entries.Count())
        return;
    // The drag state is held as indexes, which the removal would shift, so the drag ends while
    // they still fit the list.
    if (IsDragging())
        Cancel();
    DragLogicFrameInt* entry = m_entries[index];
    m_entries.RemoveAt(static_cast<unsigned>(index));
    // Cleared before FrameDestroy, so the entry's OnDestroy does not call Forget for an entry
    // already removed.
    entry->m_manager = nullptr;
    Renumber(static_cast<unsigned>(index));
    FrameDestroy(entry->m_frameId);
}

void DragLogicManagerInt::RemoveAll() {
    if (IsDragging())
        Cancel();
    while (m_entries.Count()) {
        DragLogicFrameInt* entry = m_entries.Pop();
        entry->m_manager = nullptr;
        FrameDestroy(entry->m_frameId);
    }
}

// Called from an entry's OnDestroy. The drag copy is not in the list, so losing it leaves the drag
// running; losing a listed entry ends the drag.
void DragLogicManagerInt::Forget(DragLogicFrameInt* entry) {
    if (entry == m_dragCopy) {
        m_dragCopy = nullptr;
        entry->m_manager = nullptr;
        return;
    }
    for (unsigned i = 0; i < m_entries.Count(); ++i)
        if (m_entries[i] == entry) {
            m_entries.RemoveAt(i);
            entry->m_manager = nullptr;
            // Cleared before Cancel, so Reset does not touch the cursor or the drag of a frame
            // that is being destroyed.
            if (m_draggedEntry == entry)
                m_draggedEntry = nullptr;
            if (IsDragging())
                Cancel();
            // Runs after Cancel, so the listener is told the dragged index as it was before the
            // removal.
            Renumber(i);
            return;
        }
}

void DragLogicManagerInt::Sort() {
    if (!m_compare)
        return;
    int (*compare)(uint64_t, uint64_t) = m_compare;
    // The comparator returns a negative number when a goes first. The sort is stable, so entries
    // with equal keys keep their order.
    std::stable_sort(m_entries.begin(), m_entries.end(), [compare](DragLogicFrameInt* a, DragLogicFrameInt* b) {
        return compare(a->GetKey(), b->GetKey()) < 0;
    });
    Renumber(0);
}

// Sorts at once. A null comparator leaves the entries in the order they have.
void DragLogicManagerInt::SetComparator(int (*compare)(uint64_t a, uint64_t b)) {
    m_compare = compare;
    Sort();
}

void DragLogicManagerInt::SetEnabled(bool enabled) {
    m_flags = enabled ? m_flags | DRAG_LOGIC_ENABLED : m_flags & ~uint32_t{DRAG_LOGIC_ENABLED};
    if (!enabled && IsDragging())
        Cancel();
}

void DragLogicManagerInt::SetShowMarkers(bool show) {
    m_flags = show ? m_flags | DRAG_LOGIC_SHOW_MARKERS : m_flags & ~uint32_t{DRAG_LOGIC_SHOW_MARKERS};
}

void DragLogicManagerInt::Start(DragLogicFrameInt* entry) {
    // The entry must stand in this list at its own index. One that is attached but not listed, or
    // whose index belongs to another entry, starts nothing.
    if (!IsEnabled() || IsDragging() || entry->m_index < 0 ||
        static_cast<unsigned>(entry->m_index) >= m_entries.Count() || m_entries[entry->m_index] != entry)
        return;
    m_flags |= DRAG_LOGIC_DRAGGING;
    // The target starts at the entry's own place, so a drop without any movement has from equal to
    // to and is treated as a cancel in Commit.
    m_dragged = m_target = entry->m_index;
    m_draggedEntry = entry;
    DragLogicFrameInt* rides = nullptr;
    const uint32_t dragFrame = entry->Notify() ? entry->Notify()->GetDragFrame(&rides) : 0;
    if (dragFrame && FrameIsValid(dragFrame)) {
        // The drag frame moves with the pointer and must not take the mouse from the entries
        // beneath it.
        FrameSetMouseInput(dragFrame, 0);
        if (rides) {
            m_dragCopy = rides;
            // The copy borrows the manager and the dragged index for the length of the drag; Reset
            // takes both back.
            rides->Attach(this);
            rides->m_index = rides->m_displayIndex = m_dragged;
            if (rides->Notify())
                rides->Notify()->OnDragState(m_dragged, 0);
        }
    }
    // The drag state is complete before these calls, so an owner may query the manager or cancel
    // from within them.
    for (DragLogicFrameInt* e : m_entries)
        if (e->Notify())
            e->Notify()->OnDragState(e->m_index, e == entry ? uint32_t{DRAG_LOGIC_ENTRY_DRAGGED} : 0u);
    if (!IsDragging())
        return;  // an owner ended it on the way
    FrameBeginDrag(entry->m_frameId, 0, 0, 1, nullptr, 0);
    Play(DRAG_LOGIC_SOUND_PICK_UP);
}

// Turns the hovered entry and side into m_target, the index the dragged entry will have after the
// move, and previews it when something changed.
void DragLogicManagerInt::HoverStep(DragLogicFrameInt* entry, bool after) {
    if (!IsDragging() || m_entries.Count() == 0)
        return;
    m_flags |= DRAG_LOGIC_OVER_TARGET;
    entry->m_flags |= DRAG_LOGIC_ENTRY_HOVER;
    const int32_t oldHover = m_hover, oldTarget = m_target;
    m_hover = entry->m_index;
    // The dragged entry is shown where the drop would put it: pointing at
    // it keeps that place. (Its own side would name its old place, which
    // moves it away from under the pointer, the entry shown there next
    // names the new place again, and the rows would swap every frame.)
    if (entry->m_index != m_dragged) {
        // The target counts positions with the dragged entry taken out, so a place beyond it moves
        // down by one. Dragging 1 after 3 gives 4, then 3; dragging 1 before 3 gives 3, then 2.
        // Dragging 3 before 1 stays 1.
        int32_t target = after ? m_hover + 1 : m_hover;
        if (m_dragged < target)
            --target;
        m_target = std::min(target, static_cast<int32_t>(m_entries.Count()) - 1);
    }
    // Drag-over messages repeat while the pointer rests, so entries are told and the sound is
    // played only when the hover or the target changes.
    if (m_hover != oldHover || m_target != oldTarget) {
        Preview(oldHover);
        Play(DRAG_LOGIC_SOUND_MOVE);
    }
}

void DragLogicManagerInt::HoverOff(DragLogicFrameInt* entry) {
    (void)entry;
    if (!IsDragging())
        return;
    // The rows keep the place last shown: the pointer leaving one entry
    // for the next must not move them back in between (the next entry's
    // side follows at once). A drop off the list cancels all the same.
    m_flags &= ~DRAG_LOGIC_OVER_TARGET;
    const int32_t oldHover = m_hover;
    m_hover = -1;
    // m_target is unchanged, so the entries keep their shown places; this call only clears the
    // hover and tells the entry that was left.
    Preview(oldHover);
}

// Tells each entry the place it would have after a drop, without touching the list itself. With
// entry 1 dragged to 3, entry 1 is shown at 3, entries 2 and 3 at 1 and 2, the rest where they
// are. With entry 3 dragged to 1, entries 1 and 2 are shown at 2 and 3.
void DragLogicManagerInt::Preview(int32_t oldHover) {
    if (m_dragCopy) {
        m_dragCopy->m_displayIndex = m_target;
        if (m_dragCopy->Notify())
            m_dragCopy->Notify()->OnPreview(m_target, m_dragCopy->m_flags);
    }
    for (DragLogicFrameInt* e : m_entries) {
        const int32_t i = e->m_index;
        int32_t shown = i;
        if (i == m_dragged)
            shown = m_target;
        else if (m_dragged < m_target && i > m_dragged && i <= m_target)
            shown = i - 1;
        else if (m_dragged > m_target && i >= m_target && i < m_dragged)
            shown = i + 1;
        e->m_displayIndex = shown;
        e->m_flags = i == m_hover ? e->m_flags | DRAG_LOGIC_ENTRY_HOVER : e->m_flags & ~uint32_t{DRAG_LOGIC_ENTRY_HOVER};
        // Entered and left are added to this local copy only, so they reach the owner in a single
        // call and do not stay on the entry.
        uint32_t flags = e->m_flags;
        if (i == m_hover && m_hover != oldHover)
            flags |= DRAG_LOGIC_ENTRY_HOVER_ENTERED;
        if (i == oldHover && m_hover != oldHover)
            flags |= DRAG_LOGIC_ENTRY_HOVER_LEFT;
        if (e->Notify())
            e->Notify()->OnPreview(shown, flags);
    }
}

void DragLogicManagerInt::Commit() {
    const int32_t count = static_cast<int32_t>(m_entries.Count());
    const int32_t from = m_dragged, to = m_target;
    // A drop off the entries, or back on the old place, counts as a cancel, so OnReordered reports
    // only real moves.
    if (!IsOverTarget() || from == to || from < 0 || to < 0 || from >= count || to >= count) {
        Cancel();
        return;
    }
    DragLogicFrameInt* moved = m_entries[from];
    // The target already counts without the moved entry, so it can be inserted there directly
    // after the removal. In A B C D E, from 1 to 3 gives A C D B E.
    m_entries.RemoveAt(static_cast<unsigned>(from));
    m_entries.InsertAt(static_cast<unsigned>(to)) = moved;
    // Must come before Reset, which copies m_index into the display index and then calls the
    // owners, who should find the new order.
    Renumber(0);
    Reset();
    Play(DRAG_LOGIC_SOUND_DROP);
    // The listener comes last, when the list and the drag state are settled.
    if (m_listener)
        m_listener->OnReordered(from, to);
}

// Call it only during a drag. Without one Reset returns at once, but the sound and the listener's
// call would still follow.
void DragLogicManagerInt::Cancel() {
    // Saved for the listener, because Reset sets m_dragged to -1.
    const int32_t dragged = m_dragged;
    Reset();
    Play(DRAG_LOGIC_SOUND_DROP);
    if (m_listener)
        m_listener->OnDragCancelled(dragged);
}

void DragLogicManagerInt::Reset() {
    if (!IsDragging())
        return;
    // Cleared before any owner is called, so a Reset entered again from OnDragReset returns at
    // once.
    m_flags &= ~(DRAG_LOGIC_DRAGGING | DRAG_LOGIC_OVER_TARGET);
    if (DragLogicFrameInt* copy = m_dragCopy) {
        m_dragCopy = nullptr;
        // Unlinks the copy, so its later destruction does not call Forget on this manager.
        copy->m_manager = nullptr;
        copy->m_index = copy->m_displayIndex = -1;
        copy->m_flags = 0;
    }
    m_dragged = m_hover = m_target = -1;
    // The frame id is taken now because an owner may destroy the entry in OnDragReset below. The
    // id can still be tested with FrameIsValid, while the pointer could not be used.
    const uint32_t draggedFrame = m_draggedEntry ? m_draggedEntry->m_frameId : 0;
    m_draggedEntry = nullptr;
    for (DragLogicFrameInt* e : m_entries) {
        // The owner gets the flags from before the wipe and can tell, for example, whether its
        // entry was hovered when the drag ended.
        const uint32_t old = e->m_flags;
        e->m_displayIndex = e->m_index;
        e->m_flags = 0;
        e->ShowMarker(false);
        if (e->Notify())
            e->Notify()->OnDragReset(old);
    }
    if (draggedFrame && FrameIsValid(draggedFrame)) {
        FrameSetCursor(draggedFrame, 0);
        // A drag the frame system still runs for this list ends with it.
        if (FrameIsDragSource(draggedFrame))
            FrameCancelDrag();
    }
}

}  // namespace Ui
