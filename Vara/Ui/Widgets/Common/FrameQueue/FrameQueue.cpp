// The frame queue.

#include "Vara/Ui/Widgets/Common/FrameQueue/FrameQueue.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {

// Keeps a list of child frames in order from the front and slides each one along a single axis
// towards a target offset. Retarget sums native extents into targets, the update message springs
// positions towards them, and Layout turns positions into rectangles, fades and timeouts. A
// removed entry that fades is only flagged and keeps its slot until its frame's destroying notice
// arrives, so the loops step over flagged entries while m_count has already dropped them. After a
// change to the list, Retarget has to run before Layout, which places frames by position.
float FrameQueue::Extent(const Entry& entry) const {
    const Coord2f size = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, entry.childCode));
    return Row() ? size.x : size.y;
}

int FrameQueue::Find(uint32_t childCode) const {
    for (unsigned i = 0; i < m_entries.Count(); ++i)
        if (m_entries[i].childCode == childCode)
            return static_cast<int>(i);
    return -1;
}

uint32_t FrameQueue::AddFrame(uint32_t childCode, FrameProc proc, void* createParam) {
    ASSERTMSG(!FrameGetChild(m_frameId, childCode), "!GetChildFrame(id)");
    if (m_maxCount && m_maxCount < m_count + 1)
        RemoveFront();
    unsigned at = m_entries.Count();
    // The new entry goes before the first one still in use, so frames already fading out at the
    // front stay ahead of it. If every entry is fading, it goes to the end.
    if (FrameTestStyles(m_frameId, FRAME_QUEUE_STYLE_FRONT))
        for (unsigned i = 0; i < m_entries.Count(); ++i)
            if (!(m_entries[i].flags & ENTRY_REMOVING)) {
                at = i;
                break;
            }
    Entry& entry = m_entries.InsertAt(at);
    entry = Entry{};
    entry.childCode = childCode;
    entry.smoothTime = m_smoothTime;
    ++m_count;
    const uint32_t frameId = FrameCreate(m_frameId, 0x30, childCode, proc, createParam);
    if (!frameId)
        return 0;
    // The frame stays invisible until Layout finds it a place and starts the fade-in.
    FrameSetOpacity(frameId, 0);
    const int index = Find(childCode);
    // Depth falls by one from front to back: a frame appended after one at depth 7 gets 6, and one
    // put in front of it gets 8.
    if (FrameTestStyles(m_frameId, FRAME_QUEUE_STYLE_FRONT)) {
        if (index + 1 < static_cast<int>(m_entries.Count()))
            FrameSetDepth(frameId, FrameGetDepth(FrameGetChild(m_frameId, m_entries[index + 1].childCode)) + 1);
    } else if (index > 0) {
        FrameSetDepth(frameId, FrameGetDepth(FrameGetChild(m_frameId, m_entries[index - 1].childCode)) - 1);
    }
    Retarget();
    Entry& added = m_entries[Find(childCode)];
    // Starting on its target makes the new frame appear in place; only the entries it displaced
    // slide.
    added.position = added.target;
    added.velocity = 0;
    Layout();
    return frameId;
}

void FrameQueue::Remove(unsigned index, bool immediate) {
    Entry& entry = m_entries[index];
    if (entry.flags & ENTRY_REMOVING)
        return;
    ASSERTMSG(m_count > 0, "m_count");
    // The entry leaves the count at once, so a fading frame no longer weighs against m_maxCount.
    // The early return above keeps a second removal from counting it twice.
    --m_count;
    const uint32_t frameId = FrameGetChild(m_frameId, entry.childCode);
    if (immediate) {
        FrameDestroy(frameId);  // its notice forgets the entry
        Retarget();
        return;
    }
    entry.flags |= ENTRY_REMOVING;
    FrameTweenOpacity(frameId, FrameGetOpacity(frameId), 0, m_fadeTime, 1);
    // The fading frame sinks below its follower, which slides into the same space.
    if (index + 1 < m_entries.Count())
        FrameSetDepth(frameId, FrameGetDepth(FrameGetChild(m_frameId, m_entries[index + 1].childCode)) - 1);
    Retarget();
}

void FrameQueue::RemoveFrame(uint32_t childCode, bool immediate) {
    const int index = Find(childCode);
    ASSERTMSG(index >= 0, "ptr");
    if (index >= 0)
        Remove(static_cast<unsigned>(index), immediate);
}

void FrameQueue::RemoveFront() {
    for (unsigned i = 0; i < m_entries.Count(); ++i)
        if (!(m_entries[i].flags & ENTRY_REMOVING)) {
            Remove(i, false);
            return;
        }
}

void FrameQueue::SetVisibleCount(uint32_t count) {
    m_visibleCount = count;
    Retarget();
    Layout();
}

// Extents of 20, 30, 10 and 40 with a visible count of 3 give targets 0, 20, 50 and 60. Entries
// past the visible count all wait at that last offset and snap to it, so they enter from the end
// of the queue without a leftover slide.
void FrameQueue::Retarget() {
    float offset = 0;
    uint32_t n = 0;
    for (Entry& entry : m_entries) {
        if (entry.flags & ENTRY_REMOVING)
            continue;
        entry.target = offset;
        if (n++ < m_visibleCount) {
            offset += Extent(entry);
        } else {
            entry.position = entry.target;
            entry.velocity = 0;
        }
    }
}

// A room of 100 with extents 40, 40 and 30 leaves 60, 20, then -10, so two fit. A first entry
// larger than the room still gets a place.
uint32_t FrameQueue::FitCount() const {
    const Coord2f size = FrameGetSize(m_frameId);
    float room = Row() ? size.x : size.y;
    uint32_t fitted = 0;
    for (const Entry& entry : m_entries) {
        if (entry.flags & ENTRY_REMOVING)
            continue;
        room -= Extent(entry);
        if (room < 0)
            break;
        ++fitted;
    }
    return std::max(1u, std::min(m_visibleCount, fitted));
}

bool FrameQueue::IsShown(uint32_t childCode) const {
    const int index = Find(childCode);
    return index >= 0 && (m_entries[static_cast<unsigned>(index)].flags & ENTRY_SHOWN);
}

void FrameQueue::Layout() {
    // Work done below, such as a call to the owner that adds a frame, can lead back here; the
    // nested call ends at once and the outer pass carries on.
    if (m_arranging)
        return;
    m_arranging = true;
    bool changed = false;
    const Coord2f size = FrameGetSize(m_frameId);
    const uint32_t fit = FitCount();
    uint32_t n = 0;
    auto* notify = static_cast<IFrameQueueNotify*>(m_notifyTarget);
    for (unsigned i = 0; i < m_entries.Count(); ++i) {
        Entry& entry = m_entries[i];
        if (entry.flags & ENTRY_REMOVING)
            continue;
        const uint32_t frameId = FrameGetChild(m_frameId, entry.childCode);
        if (n++ < fit) {
            if (!(entry.flags & ENTRY_SHOWN)) {
                FrameTweenOpacity(frameId, 0, 1, m_fadeTime, 0);
                entry.flags |= ENTRY_SHOWN;
                if (notify)
                    notify->OnFrameShown(entry.childCode);
            }
            const Coord2f native = FrameGetNativeSizeOrZero(frameId);
            // A row runs leftwards from the right edge: in a width of 300, an entry 40 wide at
            // position 50 starts at 300 - 40 - 50 = 210. A column is right-aligned and offset by
            // position in y.
            if (Row())
                FrameSetPosSize(frameId, Coord2f{size.x - native.x - entry.position, 0}, native);
            else
                FrameSetPosSize(frameId, Coord2f{size.x - native.x, entry.position}, native);
            // Remove without the immediate flag leaves the entry in the array, so the index loop
            // can go on.
            if (entry.age > m_lifetime) {
                Remove(i, false);
                changed = true;
            }
        } else {
            // Losing its place also clears the age, so the entry gets a full lifetime and a new
            // fade-in when it returns.
            entry.flags &= ~ENTRY_SHOWN;
            entry.age = 0;
            FrameTweenOpacity(frameId, 0, 0, 0, 0);  // stops a fade and hides it
        }
    }
    m_arranging = false;
    // A timed-out entry makes room: the next one gets its place at once.
    if (changed)
        Layout();
}

void FrameQueue::OnMeasure(FrameMeasureRecord* record) {
    const bool row = Row();
    float along = 0, across = 0, left = row ? record->maxWidth : record->maxHeight;
    uint32_t n = 0;
    for (const Entry& entry : m_entries) {
        if ((entry.flags & ENTRY_REMOVING) || n++ >= m_visibleCount)
            continue;
        const Coord2f native = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, entry.childCode));
        const float extent = row ? native.x : native.y;
        // An entry too large for what is left is skipped, not the end of the count: 60, 50 and 30
        // in a room of 100 measure 90.
        if (extent > left)
            continue;
        left -= extent;
        along += extent;
        across = std::max(across, row ? native.y : native.x);
    }
    *record->nativeSize = row ? Coord2f{along, across} : Coord2f{across, along};
}

void FrameQueue::OnArrange(FrameArrangeRecord* record) {
    (void)record;
    Layout();
}

void FrameQueue::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_UPDATE) {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        const bool ages = !FrameTestStyles(m_frameId, FRAME_QUEUE_STYLE_NO_TIMEOUT);
        uint32_t n = 0;
        for (Entry& entry : m_entries) {
            if (entry.flags & ENTRY_REMOVING)
                continue;
            if (n >= m_visibleCount)
                break;
            // Only the front entry ages, so three frames added together with a lifetime of 5 s
            // leave after about 5, 10 and 15 s.
            if (n == 0 && ages)
                entry.age += dt;
            SpringTween::Step(entry.smoothTime, dt, entry.target, &entry.position, &entry.velocity);
            ++n;
        }
        Layout();
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* notice = static_cast<const FrameNotifyRecord*>(in);
    if (notice->notifyId != FRAME_NOTIFY_DESTROYING)
        return;
    const int index = Find(notice->childCode);
    ASSERTMSG(index >= 0, "ptr");
    if (index < 0)
        return;
    if (auto* notify = static_cast<IFrameQueueNotify*>(m_notifyTarget))
        notify->OnFrameRemoved(notice->childCode);
    m_entries.RemoveAt(static_cast<unsigned>(index));
    // SetMaxCount removes nothing itself. After it lowers the limit, each destroying notice starts
    // one more removal until the count fits.
    if (m_maxCount && m_maxCount < m_count)
        RemoveFront();
    Retarget();
    Layout();
}

void FrameQueueProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<FrameQueue>::Proc(hdr, in, out); }

}  // namespace Ui
