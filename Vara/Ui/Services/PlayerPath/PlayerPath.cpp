// The controlled character's path.

#include "Vara/Ui/Services/PlayerPath/PlayerPath.h"

#include "Core/Basics/Assert.h"

namespace Ui {

// Records a trail of positions, polling the source once per update and skipping the sample when
// there is none. Sample drops points too close to the newest, stores the rest in a ring and then
// tells the listeners. GetPoint turns ring slots back into oldest-first order using m_newest, the
// slot written last.
void CPlayerPath::Update(float) {
    Coord2f at;
    if (m_source && m_source(&at))
        Sample(at);
}

void CPlayerPath::Sample(Coord2f at) {
    if (m_points.Count()) {
        const Coord2f& newest = m_points[m_newest];
        const float dx = at.x - newest.x, dy = at.y - newest.y;
        // A move of (100, 70) gives 14900 and is dropped; (100, 80) gives 16400 and is kept, as is
        // exactly 128 units.
        if (dx * dx + dy * dy < PLAYER_PATH_SPACING_SQ)
            return;
    }
    if (m_points.Count() < PLAYER_PATH_POINTS) {
        m_newest = m_points.Count();
        m_points.Add(at);
    } else {
        m_newest = m_newest + 1 == PLAYER_PATH_POINTS ? 0 : m_newest + 1;
        m_points[m_newest] = at;
    }
    // Sent after storing, so a listener can already read the point through GetPoint.
    m_notifier.Notify(&IPlayerPathNotify::OnPlayerPathPoint, at);
}

Coord2f CPlayerPath::GetPoint(unsigned index) const {
    ASSERTMSG(index < m_points.Count(), "index < m_count");
    if (index >= m_points.Count())
        return {0, 0};
    if (m_points.Count() < PLAYER_PATH_POINTS)
        return m_points[index];
    // Once full, the slot after the newest is the oldest. With m_newest at 120, index 0 reads slot
    // 121 and index 499 reads (121 + 499) % 500 = 120.
    const unsigned oldest = m_newest + 1 == PLAYER_PATH_POINTS ? 0 : m_newest + 1;
    return m_points[(oldest + index) % PLAYER_PATH_POINTS];
}

void CPlayerPath::AddNotify(IPlayerPathNotify* handler) {
    ASSERTMSG(handler, "handler");
    ASSERTMSG(handler && !m_notifier.IsRegistered(handler), "!m_notifier.IsRegistered(handler)");
    if (handler && !m_notifier.IsRegistered(handler))
        m_notifier.Add(handler);
}

void CPlayerPath::RemoveNotify(IPlayerPathNotify* handler) {
    ASSERTMSG(handler, "handler");
    ASSERTMSG(handler && m_notifier.IsRegistered(handler), "m_notifier.IsRegistered(handler)");
    if (handler)
        m_notifier.Remove(handler);
}

void CPlayerPath::Clear() {
    m_points.Clear();
    m_newest = 0;
}

CPlayerPath* PlayerPath() {
    static CPlayerPath s_path;
    return &s_path;
}

}  // namespace Ui
