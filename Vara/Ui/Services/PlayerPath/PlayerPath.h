#pragma once
// Where the controlled character has walked: its last 500 ground
// positions, each at least 128 units from the one before, in a ring that
// never grows past them. Advanced once a frame; listeners hear of every
// new point. The points outlive map changes.
//
//   Ui::PlayerPath()->Update(seconds);
//   for (unsigned i = 0; i < path->GetCount(); ++i) path->GetPoint(i);  // oldest first
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"

namespace Ui {

class IPlayerPathNotify {
public:
    virtual void OnPlayerPathPoint(const Coord2f& point) = 0;

protected:
    ~IPlayerPathNotify() = default;
};

constexpr unsigned PLAYER_PATH_POINTS = 500;
constexpr float PLAYER_PATH_SPACING_SQ = 16384.0f;  // 128 units

class CPlayerPath {
public:
    // Where the controlled character stands (false: none); the game's
    // character context unless a test gives its own.
    using PositionSource = bool (*)(Coord2f* out);

    CPlayerPath() : m_points(32) { m_points.GrowFor(PLAYER_PATH_POINTS); }
    CPlayerPath(const CPlayerPath&) = delete;
    CPlayerPath& operator=(const CPlayerPath&) = delete;

    void SetPositionSource(PositionSource source) { m_source = source; }
    void Update(float seconds);
    // A point where the character stands now.
    void Sample(Coord2f at);
    unsigned GetCount() const { return m_points.Count(); }
    // 0 the oldest, GetCount() - 1 the newest.
    Coord2f GetPoint(unsigned index) const;
    void AddNotify(IPlayerPathNotify* handler);
    void RemoveNotify(IPlayerPathNotify* handler);
    // Forgets every point (tests).
    void Clear();

private:
    TTagList<IPlayerPathNotify> m_notifier;
    unsigned m_newest = 0;
    TArray<Coord2f> m_points;
    PositionSource m_source = nullptr;
};

CPlayerPath* PlayerPath();

}  // namespace Ui
