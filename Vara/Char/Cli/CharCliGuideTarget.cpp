// The content guide's geometry on area outlines, the map travel table of the
// current map, the target object records and the object filters that fill
// them.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliGuide.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"

namespace GS = CharGuideSchema;

namespace CharClient {

namespace {

// Finds the object a content guide should point at and describes it in a CTargetObjectInfo.
// EvaluateObjectFilter reads one filter record, takes candidates from the player, the guide
// definition or the world interface held here, and leaves either the winner or a record whose
// valid flag is clear. The Build methods reset a record, fill it and set the valid flag last, so
// scoring and ranking can tell a refused candidate from a usable one. Map targets also need
// BuildMapTravelTable to have run first, since they read its two parallel arrays. The area helpers
// at the top supply the distances for tasks and sectors.
IContentGuideWorld* s_guideWorld = nullptr;

// The z part of the 3D cross product: zero for parallel vectors, with a sign that tells on which
// side of a the vector b lies.
float Cross(Coord2f a, Coord2f b) { return a.x * b.y - a.y * b.x; }
// Reinterprets the 32 stored bits as a float; an ordinary conversion would turn the bit pattern
// into a large whole number instead.
float BeaconFloat(const void* beacon, uint32_t offset) {
    return std::bit_cast<float>(ProgressContentU32(beacon, offset));
}

}  // namespace

// Stores the pointer without taking ownership. Null is accepted: the travel table then stays empty
// and the filters that list world objects yield no target.
void CharCliSetContentGuideWorld(IContentGuideWorld* world) { s_guideWorld = world; }
IContentGuideWorld* CharCliGetContentGuideWorld() { return s_guideWorld; }

// ---- Geometry ----

Coord2f Coord2fNormalize(Coord2f v) {
    // Works on the squared length, so the zero test comes before any root or division. Vectors
    // shorter than about one millionth give {0, 0}, which callers must expect instead of a unit
    // vector.
    const float lengthSq = v.x * v.x + v.y * v.y;
    if (lengthSq < 1e-12f)
        return {0, 0};
    // A reciprocal square root refined by one Newton step.
    float r = 1.0f / std::sqrt(lengthSq);
    r = r * (1.5f - 0.5f * lengthSq * r * r);
    return {v.x * r, v.y * r};
}

// Gives the place to head for. From outside it is the nearest point of the outline; from inside it
// is one unit from the point, along the inward normal of the nearest edge, so a character already
// in the area is led deeper and not back to the border. Fewer than two points return the point
// itself.
void ContentDirectionClosestPointInPolygon(Coord2f* out, Coord2f point, const Coord2f* points, unsigned count) {
    if (count < 2) {
        *out = point;
        return;
    }
    // Two points do not describe a polygon but a circle: the first is the centre, and the x of the
    // second is the radius, as ContentDirectionDistanceToArea reads it. Here the centre is the
    // answer whether the point is inside or not.
    if (count == 2) {
        *out = points[0];
        return;
    }
    // Signed area by trapezoids under each edge, positive for an outline that runs clockwise with
    // y up. The square (0,0), (0,1), (1,1), (1,0) gives +1.
    float area = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Coord2f a = points[i], b = points[(i + 1) % count];
        area += (a.y + b.y) / 2 * (b.x - a.x);
    }
    // Makes the edge normals point inward for either winding. In the clockwise unit square the
    // edge (0,0) to (0,1) has dx 0 and dy 1, so its normal is {1, 0}, towards the interior.
    const float sign = area < 0 ? -1.0f : 1.0f;
    // Negative means that no edge has been measured yet; a real squared distance cannot be below
    // zero.
    float minDistanceSq = -1;
    Coord2f nearest = point, normal = {0, 0};
    TArray<float> xCrossings{16}, yCrossings{16};
    for (unsigned i = 0; i < count; ++i) {
        const Coord2f a = points[i], b = points[(i + 1) % count];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const Coord2f edgeNormal = Coord2fNormalize({sign * dy, -sign * dx});
        const float lengthSq = dx * dx + dy * dy;
        // Projects the point on the edge's line as a fraction of the edge. An edge of zero length
        // would divide by zero, so it counts as its start point.
        float t = lengthSq > 0 ? ((point.x - a.x) * dx + (point.y - a.y) * dy) / lengthSq : 0;
        // Beyond either end the nearest point of the edge is the end itself.
        t = std::clamp(t, 0.0f, 1.0f);
        const Coord2f onEdge = {a.x + t * dx, a.y + t * dy};
        const float ex = onEdge.x - point.x, ey = onEdge.y - point.y;
        const float distanceSq = ex * ex + ey * ey;
        // The strict comparison keeps the first of equally near edges, and the normal must come
        // from the same edge as the nearest point.
        if (minDistanceSq < 0 || distanceSq < minDistanceSq) {
            minDistanceSq = distanceSq;
            nearest = onEdge;
            normal = edgeNormal;
        }
        // Collects where the outline crosses the horizontal line through the point. Horizontal
        // edges are left out because they have no single crossing and would divide by zero; the
        // block below does the same for the vertical line.
        if (dy != 0) {
            const float s = (point.y - a.y) / dy;
            if (s >= 0 && s <= 1)
                xCrossings.Add(a.x + s * dx);
        }
        if (dx != 0) {
            const float u = (point.x - a.x) / dx;
            if (u >= 0 && u <= 1)
                yCrossings.Add(a.y + u * dy);
        }
    }
    // The scans below stop at the first crossing that is not less than the point's coordinate, so
    // they count correctly only on sorted lists.
    std::sort(xCrossings.begin(), xCrossings.end());
    std::sort(yCrossings.begin(), yCrossings.end());
    unsigned cx = 0, cy = 0;
    while (cx < xCrossings.Count() && xCrossings[cx] < point.x)
        ++cx;
    while (cy < yCrossings.Count() && yCrossings[cy] < point.y)
        ++cy;
    // An odd number of crossings before the point means it is inside. Both lines have to agree;
    // otherwise the outline point is used.
    if ((cx & 1) && (cy & 1))
        *out = {point.x + normal.x, point.y + normal.y};
    else
        *out = nearest;
}

// Measures from start towards target up to the area's outline. The result is true when a crossing
// was found; if there is none, distance receives the full length to the target, so a caller may
// ignore the result. With fewer than two points distance is not written at all, so it needs a
// value beforehand.
bool ContentDirectionDistanceToArea(Coord2f start, Coord2f target, const Coord2f* points, unsigned count,
                                    float* distance) {
    if (count < 2)
        return false;
    const Coord2f d = {target.x - start.x, target.y - start.y};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Puts start + t * d into the circle equation and solves a*t^2 + b*t + c = 0. From (0,0) to
    // (10,0) with centre (10,0) and radius 4, a is 100, b is -200, c is 84 and the discriminant is
    // 6400, so t1 is (200 - 80) / 200 = 0.6 and the distance is 6.
    if (count == 2) {
        const Coord2f centre = points[0];
        const float radius = points[1].x;
        const Coord2f f = {start.x - centre.x, start.y - centre.y};
        const float a = d.x * d.x + d.y * d.y;
        const float b = 2 * (f.x * d.x + f.y * d.y);
        const float c = f.x * f.x + f.y * f.y - radius * radius;
        const float discriminant = b * b - 4 * a * c;
        // The test of a covers start and target being the same point, where the division has no
        // meaning; a negative discriminant means the line misses the circle.
        if (a > 0 && discriminant >= 0) {
            const float t1 = (-b - std::sqrt(discriminant)) / (2 * a);
            *distance = std::fabs(t1) * length;
            return true;
        }
        *distance = length;
        return false;
    }
    float best = -1;
    for (unsigned i = 0; i < count; ++i) {
        const Coord2f a = points[i], b = points[(i + 1) % count];
        const Coord2f e = {b.x - a.x, b.y - a.y};
        const float denominator = Cross(d, e);
        if (denominator == 0)
            continue;  // parallel edges never cross
        const Coord2f w = {a.x - start.x, a.y - start.y};
        // Solves start + t * d = a + u * e, where t runs along the path and u along the edge. For
        // the path (0,0) to (10,0) and the edge (4,-1) to (4,1), the denominator is 20, t is 8/20
        // = 0.4 and u is 10/20 = 0.5, so the crossing lies 4 units along.
        const float t = Cross(w, e) / denominator;
        const float u = Cross(w, d) / denominator;
        // Both fractions must lie in 0 to 1, or the crossing is on the extension of the path or of
        // the edge and not on either one.
        if (t < 0 || t > 1 || u < 0 || u > 1)
            continue;
        const float along = std::fabs(t * length);
        if (best < 0 || along < best)
            best = along;
    }
    *distance = best >= 0 ? best : length;
    return best >= 0;
}

// ---- The target object record ----

namespace ContentDirection {

// The types listed are achievements, their categories, tasks, sectors, events and beacons, by the
// numbers the Build methods assign. GetDirection keeps the direction level for them.
bool CTargetObjectInfo::UsesTargetHeight() const {
    switch (GetType()) {
    case 1: case 2: case 6: case 7: case 9: case 11:
        return false;
    default:
        return true;
    }
}

// Works only on a record that a Build method has accepted. The valid flag is dropped first and
// returns only if Score accepts the levels and distance, so afterwards IsValid also means that the
// candidate may be ranked.
void CTargetObjectInfo::ComputeScore(uint32_t level, bool ignoreMin, bool ignoreMax, int32_t range, float offMapFactor,
                                     uint32_t currentMap) {
    if (!IsValid())
        return;
    flags &= ~FLAG_VALID;
    if (Score(minLevel, maxLevel, distance, mapId == currentMap, level, ignoreMin, ignoreMax, range, offMapFactor,
              &score))
        flags |= FLAG_VALID;
}

// Returns a unit vector, or all zeros when there is no position or the character stands on the
// target; a caller has to treat zeros as no direction.
Coord3f CTargetObjectInfo::GetDirection(const GuidePoint& from) const {
    if (!HasPosition())
        return {0, 0, 0};
    Coord3f d = {position.x - from.x, position.y - from.y, UsesTargetHeight() ? position.z - from.z : 0};
    const float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
    if (lengthSq < 1e-12f)
        return {0, 0, 0};
    const float r = 1.0f / std::sqrt(lengthSq);
    return {d.x * r, d.y * r, d.z * r};
}

std::string CTargetObjectInfo::GetDebugText(const GuidePoint& from) const {
    if (!IsValid())
        return "(invalid)";
    if (!HasPosition())
        return "(no position)";
    const Coord2f flat = Coord2fNormalize({position.x - from.x, position.y - from.y});
    // The cosine of 22.5 degrees gives each of the eight directions an equal 45 degree slice, with
    // y as north and x as east. A flat direction of (0.95, 0.31) reads as E, while (0.90, 0.44)
    // falls below the limit and reads as NE. A zero vector matches none and gets the last text.
    constexpr float COS_22_5 = 0.9238795f;
    const char* compass;
    if (flat.y > COS_22_5)
        compass = " [N]";
    else if (-flat.y > COS_22_5)
        compass = " [S]";
    else if (flat.x > COS_22_5)
        compass = " [E]";
    else if (-flat.x > COS_22_5)
        compass = " [W]";
    else if (flat.y > 0 && -flat.x > 0)
        compass = " [NW]";
    else if (flat.y > 0 && flat.x > 0)
        compass = " [NE]";
    else if (-flat.y > 0 && -flat.x > 0)
        compass = " [SW]";
    else if (-flat.y > 0 && flat.x > 0)
        compass = " [SE]";
    else
        compass = " [o  ??]";
    // Scores and distances come from content weights: a value too large for
    // the text's integers (or not a number) prints as the largest or 0.
    constexpr double TEXT_MAX = 1e18;
    // Not-a-number fails both comparisons and becomes 0, and so does a negative value. The bound
    // keeps the casts to 64-bit integers in range, since converting a larger double is undefined.
    const auto clampForText = [](double value) { return value >= 0 && value <= TEXT_MAX ? value : value > 0 ? TEXT_MAX : 0; };
    // The sign is taken off here and printed separately, because a whole part of 0 could not carry
    // it: -0.5 prints as -0.500000.
    const double magnitude = clampForText(std::fabs(static_cast<double>(score)));
    const auto whole = static_cast<unsigned long long>(magnitude);
    const auto fraction = static_cast<unsigned long long>((magnitude - static_cast<double>(whole)) * 1000000.0);
    char text[256];
    std::snprintf(text, sizeof text, "\ndistance: %lld\ntravel distance: %u%s\ncontent ID: %u weight: %s%llu.%06llu",
                  static_cast<long long>(clampForText(distance)), travelDistance, compass, contentId, score < 0 ? "-" : "", whole,
                  fraction);
    return text;
}

// Cuts a long text to LABEL_CHARS - 1 characters so that the closing zero always fits; null gives
// an empty label.
void CTargetObjectInfo::SetLabel(const char16_t* text) {
    unsigned i = 0;
    for (; text && text[i] && i + 1 < LABEL_CHARS; ++i)
        label[i] = text[i];
    label[i] = 0;
}

// A valid record without a position: it answers the filter yet gives no direction.
void CTargetObjectInfo::BuildNone(uint32_t currentMap) {
    *this = {};
    type = 0;
    mapId = currentMap;
    positionKind = POSITION_KIND_NONE;
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildMap(const GuideMapDef& map, const CMapTravelInfo* travel, const GuidePoint& from,
                                 uint32_t currentMap) {
    *this = {};
    type = 3;
    // Refusing a cost of -1 also keeps the cast to unsigned below from turning it into a huge
    // travel distance. The record then keeps its type but does not get the valid flag.
    if (!travel || travel->cost == -1 || !travel->points.Count())
        return;
    mapDef = map.id;
    minLevel = static_cast<float>(map.minLevel);
    maxLevel = static_cast<float>(map.maxLevel);
    contentId = map.id;
    if (map.completed)
        flags |= FLAG_COMPLETED;
    float best = -1;
    // Takes the nearest of the places through which the map can be reached; the distance is
    // measured anew from the character at each build.
    for (const GuidePoint& point : travel->points) {
        const float d = Distance3(point, from);
        if (best < 0 || d < best) {
            best = d;
            position = point;
        }
    }
    // The position is a way out on the current map, so mapId names the current map while mapDef
    // and contentId name the destination.
    mapId = currentMap;
    distance = best;
    travelDistance = static_cast<uint32_t>(travel->cost);
    SetLabel(u"map");
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildPersonalStory(const CQuest* quest, const GuidePoint& from) {
    *this = {};
    type = 4;
    if (!quest || !quest->GetActiveGoal())
        return;
    mapDef = QuestGoalGetMap(quest->GetActiveGoal());
    uint32_t firstValue = 0, secondValue = 0;
    const QuestPoint point = quest->GetQuestMgr()->GetQuestLocation(&firstValue, &secondValue);
    // A story step without a place is still a valid target; only its position is marked as absent,
    // and the distance keeps its reset value.
    if (!QuestPointIsValid(point)) {
        positionKind = POSITION_KIND_NONE;
    } else {
        position = {point.x, point.y, point.z, point.section};
        distance = Distance3(position, from);
    }
    mapId = secondValue;
    SetLabel(u"story");
    minLevel = maxLevel = static_cast<float>(QuestDefGetLevel(quest->GetQuestDef()));
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildAchievement(const void* achievement, const CPlayer* player) {
    // The null tests come before the lookup because the completion state is worked out before
    // BuildRecord can refuse a null record or player.
    BuildRecord(1, achievement, player, achievement && player && player->GetAchievementMgr().IsDone(achievement));
}

void CTargetObjectInfo::BuildAchievementCategory(const void* category, const CPlayer* player) {
    BuildRecord(2, category, player, category && player && player->GetAchievementMgr().IsCategoryComplete(category));
}

// Shared by achievements and categories. It sets no position, level or distance, so these records
// are not meant for ComputeScore.
void CTargetObjectInfo::BuildRecord(uint32_t objectType, const void* record, const CPlayer* player, bool done) {
    *this = {};
    type = objectType;
    if (!record || !player)
        return;
    if (done)
        flags |= FLAG_COMPLETED;
    contentId = ProgressContentId(record);
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildBeacon(uint32_t index, const GuidePoint& centre, const GuidePoint& from,
                                    uint32_t currentMap) {
    *this = {};
    type = 11;
    mapDef = mapId = currentMap;
    position = centre;
    distance = Distance3(position, from);
    // The beacon's index in the guide definition serves as its content ID, so 0 is a real value
    // here.
    contentId = index;
    SetLabel(u"beacon");
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildPoi(const GuidePoi& poi, const GuidePoint& from) {
    *this = {};
    type = 5;
    mapDef = poi.mapId;
    if (poi.completed)
        flags |= FLAG_COMPLETED;
    position = poi.position;
    mapId = poi.mapId;
    distance = Distance3(position, from);
    minLevel = maxLevel = poi.level;
    contentId = poi.id;
    SetLabel(poi.kind == 0 ? u"point of interest" : u"");
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildEvent(uint32_t eventId, const GuidePoint& at, uint32_t level,
                                   const std::u16string& eventLabel, const GuidePoint& from, uint32_t currentMap) {
    *this = {};
    type = 9;
    // An event ID of 0 stands for no event and leaves the record without the valid flag.
    if (!eventId)
        return;
    mapId = mapDef = currentMap;
    minLevel = maxLevel = static_cast<float>(level);
    position = at;
    distance = Distance3(position, from);
    contentId = eventId;
    SetLabel(eventLabel.empty() ? u"event" : eventLabel.c_str());
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildTask(const GuideTask& task, bool levelFlag, const GuidePoint& from, uint32_t currentMap) {
    *this = {};
    type = 6;
    position = task.marker;
    // Flagged tasks, and those with fewer than two area points, are measured straight to the
    // marker in 3D; the others on the ground to the edge of their area.
    if (!task.flagged && task.areaPoints >= 2) {
        // Measured into the area from a little behind the character, so
        // that standing at its edge reads as being there.
        const Coord2f away = Coord2fNormalize({from.x - task.marker.x, from.y - task.marker.y});
        const Coord2f start = {from.x + away.x * TASK_AREA_BACKOFF, from.y + away.y * TASK_AREA_BACKOFF};
        float along = 0;
        // The result can be ignored: without a crossing, along is the whole way to the marker, and
        // taking the backoff away again leaves the plain ground distance from the character.
        ContentDirectionDistanceToArea(start, {task.marker.x, task.marker.y}, task.area, task.areaPoints, &along);
        // At the outline along equals the backoff and the distance becomes 0. On the marker itself
        // the normalized vector is zero, start and target coincide and along is 0, so the maximum
        // keeps the result from going negative.
        distance = std::max(along - TASK_AREA_BACKOFF, 0.0f);
    } else {
        distance = Distance3(position, from);
    }
    mapId = task.mapId;
    float level = task.level;
    // Adds a part of a level that grows with the steps but stays below one: 0 steps add 0, 1 adds
    // 0.5 and 3 add 0.75, so a level 20 task with 3 steps counts as 20.75.
    if (levelFlag)
        level += 1 - 1 / (static_cast<float>(task.levelSteps) + 1);
    minLevel = maxLevel = level;
    if (task.completed)
        flags |= FLAG_COMPLETED;
    contentId = task.regionId;
    secondId = task.taskId;
    mapDef = currentMap;
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildSector(const GuideSector& sector, const GuidePoint& from, uint32_t currentMap) {
    *this = {};
    type = 7;
    mapDef = currentMap;
    Coord2f nearest;
    // From inside a polygon the point returned is one unit away, so the distance is then about 1
    // and the direction leads further in. With fewer than two points it is the character's own
    // place, at distance 0.
    ContentDirectionClosestPointInPolygon(&nearest, {from.x, from.y}, sector.points, sector.pointCount);
    // Takes the character's height, since the outline has none.
    position = {nearest.x, nearest.y, from.z, 0};
    const float dx = nearest.x - from.x, dy = nearest.y - from.y;
    distance = std::sqrt(dx * dx + dy * dy);
    contentId = sector.id;
    secondId = sector.index;
    minLevel = maxLevel = sector.level;
    mapId = sector.layoutId;
    SetLabel(u"sector");
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildSkillChallenge(const GuideSkillChallenge& challenge, const GuidePoint& from,
                                            uint32_t currentMap) {
    *this = {};
    type = 8;
    if (!challenge.shown || !challenge.hasSector)
        return;
    mapDef = currentMap;
    contentId = challenge.id;
    if (challenge.acquired)
        flags |= FLAG_COMPLETED;
    minLevel = maxLevel = challenge.level;
    position = {challenge.position.x, challenge.position.y, challenge.position.z, 0};
    mapId = challenge.mapId;
    distance = Distance3(position, from);
    flags |= FLAG_VALID;
}

void CTargetObjectInfo::BuildMarker(const GuideMarker& marker, bool anySector, const GuidePoint& from) {
    *this = {};
    type = 10;
    // A marker in a sector needs that sector to be known unless anySector is set, and takes its
    // level from it. A marker outside sectors skips both and keeps the reset levels.
    if (marker.inSector) {
        if (!anySector && !marker.sectorKnown)
            return;
        minLevel = maxLevel = marker.level;
    }
    contentId = marker.definitionId;
    secondId = marker.value;
    position = marker.position;
    mapId = marker.mapId;
    distance = Distance3(position, from);
    flags |= FLAG_VALID;
}

}  // namespace ContentDirection

// ---- The map travel table ----

namespace {

// Decides which connections may be travelled, both for the direct exits and inside QueryRoute, so
// that both follow the same rule. It borrows the quest manager, which may be null; connections
// that depend on a step are then closed.
class CStepTravelFilter final : public IGuideTravelFilter {
public:
    explicit CStepTravelFilter(const CQuestMgr* quests) : m_quests(quests) {}
    bool IsUsable(const GuideConnection& connection) const override {
        return !(connection.flags & GUIDE_CONNECTION_FLAG_STEP) || (m_quests && m_quests->IsStepCompleted(connection.step));
    }

private:
    const CQuestMgr* m_quests;
};

}  // namespace

// The two arrays run in parallel: index i in one belongs to index i in the other. Null means the
// map is not a candidate. The pointer is good only until the table is next rebuilt, which deletes
// the records.
const ContentDirection::CMapTravelInfo* CContentDirectionMgr::GetMapTravelInfo(uint32_t mapId) const {
    for (unsigned i = 0; i < m_candidateMaps.Count(); ++i)
        if (m_candidateMaps[i] == mapId)
            return m_travel[i];
    return nullptr;
}

// Works in three passes: candidate maps, direct exits from the connections, then routes for the
// maps still without an exit. The built flag is set only at the very end, so a run cut short by a
// missing world, map or character starts over at the next call.
void CContentDirectionMgr::BuildMapTravelTable() {
    constexpr uint32_t FLAG_TRAVEL_BUILT = 0x04;
    if (m_flags & FLAG_TRAVEL_BUILT)
        return;
    // The array holds plain pointers, so the records must be deleted before it is cleared.
    for (ContentDirection::CMapTravelInfo* info : m_travel)
        MemDelete(info);
    m_travel.Clear();
    m_candidateMaps.Clear();
    const IContentGuideWorld* world = s_guideWorld;
    const uint32_t current = CurrentMap();
    if (!world || !current)
        return;
    for (unsigned i = 0, count = world->GetLayoutMapCount(); i < count; ++i) {
        const uint32_t mapId = world->GetLayoutMap(i);
        GuideMapDef map;
        // The last test skips a map already listed by an earlier layout entry; it works because
        // both arrays grow together in this loop.
        if (!world->GetMapDef(mapId, &map) || !(map.flagsA & GUIDE_MAP_FLAG_A_CANDIDATE) ||
            (map.flagsB & GUIDE_MAP_FLAG_B_EXCLUDED) || map.type != GUIDE_MAP_TYPE_TARGET || GetMapTravelInfo(mapId))
            continue;
        m_candidateMaps.Add(mapId);
        m_travel.Add(MemNew<ContentDirection::CMapTravelInfo>(MemCategoryGetCharClient()));
    }
    const CQuestMgr* quests = m_player ? &m_player->GetQuestMgr() : nullptr;
    const CStepTravelFilter filter(quests);
    for (unsigned i = 0, count = world->GetConnectionCount(); i < count; ++i) {
        GuideConnection connection;
        if (!world->GetConnection(i, &connection) || !filter.IsUsable(connection))
            continue;
        auto* info = const_cast<ContentDirection::CMapTravelInfo*>(GetMapTravelInfo(connection.toMap));
        if (!info)
            continue;
        // Each usable connection adds one more point, so a map may have several exits. Cost 0
        // marks it as reached directly, and the route pass skips it.
        info->points.Add({static_cast<float>(connection.position[0]), static_cast<float>(connection.position[1]),
                          static_cast<float>(connection.position[2]), 0});
        info->cost = 0;
    }
    GuidePoint from;
    if (!GetPosition(&from))
        return;  // built again once there is a controlled character
    const uint32_t level = GetLevel();
    for (unsigned i = 0; i < m_candidateMaps.Count(); ++i) {
        // This relies on the connection pass being complete: the directly reached maps have cost 0
        // by now and their points are there to be copied.
        if (m_candidateMaps[i] == current || m_travel[i]->cost == 0)
            continue;
        GuideRoute route;
        if (!world->QueryRoute(m_candidateMaps[i], level, from, filter, &route) || !route.firstMap)
            continue;
        const ContentDirection::CMapTravelInfo* first = GetMapTravelInfo(route.firstMap);
        if (!first)
            continue;
        // A distant map is reached by leaving through the first map of its route, so it borrows
        // that map's exits and BuildMap points at the nearest of them.
        for (const GuidePoint& point : first->points)
            m_travel[i]->points.Add(point);
        // Only the part after the exit is stored, because BuildMap measures the way to the exit
        // itself from the current position. A route of 1500.7 with its exit 400 away gives 1100.
        const float beyond = route.cost - ContentDirection::Distance3(from, route.exit);
        // The cap keeps the value inside a signed 32-bit integer, and a negative remainder counts
        // as 0.
        m_travel[i]->cost = beyond > 0 ? static_cast<int32_t>(std::floor(std::min(beyond, 2.0e9f))) : 0;
    }
    m_flags |= FLAG_TRAVEL_BUILT;
}

// ---- Object filters ----

// The ranking keeps the best candidate as they come: by score, or for maps
// by travel distance and then score; the first of equals stays.
bool CContentDirectionMgr::Ranks(const CTargetObjectInfo& option, const CTargetObjectInfo& best, bool byTravel) {
    // Any option beats an empty best, which is how the first one gets in; callers have to check
    // the option's own validity first.
    if (!best.IsValid())
        return true;
    if (byTravel && option.travelDistance != best.travelDistance)
        return option.travelDistance < best.travelDistance;
    return option.score > best.score;
}

// The beacon whose place holds the character and whose centre is nearest
// (squared, in 3D for spheres and on the ground for cylinders); the later
// of equal ones wins. A shape of no known kind ends the search.
void CContentDirectionMgr::EvaluateBeacons(const GuidePoint& from, uint32_t currentMap, CTargetObjectInfo* out) const {
    const uint32_t count = ProgressContentU32(m_definition, GS::DEF_BEACON_COUNT);
    bool found = false;
    uint32_t bestIndex = 0;
    float bestMeasure = 0;
    GuidePoint bestCentre = {};
    for (uint32_t i = 0; i < count; ++i) {
        const void* beacon = ProgressContentElement(m_definition, GS::DEF_BEACONS, i, GS::BEACON_BYTES);
        // A missing record ends the loop, but a beacon found before it is still reported.
        if (!DATA_CHECK_OK(beacon, "beaconInfo: %u", i))
            break;
        const GuidePoint centre = {BeaconFloat(beacon, GS::BEACON_CENTRE), BeaconFloat(beacon, GS::BEACON_CENTRE + 4),
                                   BeaconFloat(beacon, GS::BEACON_CENTRE + 8), 0};
        const float radius = BeaconFloat(beacon, GS::BEACON_RADIUS);
        const float dx = from.x - centre.x, dy = from.y - centre.y, dz = from.z - centre.z;
        const float flat = dx * dx + dy * dy;
        float measure;
        bool inside;
        // For an offset of (6, 0, 6) and radius 10 the sphere measures 36 + 36 = 72, below 100, so
        // the character is inside. A cylinder of height 10 has its centre at mid-height and
        // reaches 5 up and down, so the same offset is outside.
        const uint32_t shape = ProgressContentU32(beacon, GS::BEACON_SHAPE);
        if (shape == GS::BEACON_SHAPE_SPHERE) {
            measure = flat + dz * dz;
            inside = measure < radius * radius;
        } else if (shape == GS::BEACON_SHAPE_CYLINDER) {
            measure = flat;
            inside = flat < radius * radius && std::fabs(dz) < BeaconFloat(beacon, GS::BEACON_HEIGHT) / 2;
        } else {
            (void)DataCheckFailed(__FILE__, __LINE__, "guide beacon %u of shape %u", i, shape);
            break;
        }
        // Negating the greater-than lets an equal measure replace the earlier beacon.
        if (inside && (!found || !(measure > bestMeasure))) {
            found = true;
            bestIndex = i;
            bestMeasure = measure;
            bestCentre = centre;
        }
    }
    if (found)
        out->BuildBeacon(bestIndex, bestCentre, from, currentMap);
}

void CContentDirectionMgr::EvaluateObjectFilter(const void* filter, CTargetObjectInfo* out) {
    // Cleared first, so every early return below reports that there is no target.
    out->flags &= ~CTargetObjectInfo::FLAG_VALID;
    const IContentGuideWorld* world = s_guideWorld;
    const uint32_t current = CurrentMap();
    // The story and event cases use this without testing hasPosition, so it has to hold defined
    // values from the start.
    GuidePoint from = {};
    const bool hasPosition = GetPosition(&from);
    const uint32_t type = ProgressContentU32(filter, GS::FILTER_TYPE);
    const uint32_t flags = ProgressContentU32(filter, GS::FILTER_FLAGS);
    const uint32_t id = ProgressContentU32(filter, GS::FILTER_ID);
    // The rule's level range is not known here; filters score with range 0
    // and the rule's level requirement narrows further.
    constexpr int32_t RANGE = 0;
    const uint32_t level = GetLevel();
    CTargetObjectInfo best, option;
    // The world side's list of one kind (its getter sets the count): each
    // candidate the build takes is scored with the maximum ignored and kept
    // when it ranks first.
    unsigned count = 0;
    // The build callback writes into the shared option and returns whether to consider it. The
    // count is captured by reference and is filled while the items argument is evaluated, before
    // this body runs.
    const auto RankListed = [&](const auto* items, bool ignoreMin, bool completedToo, auto build) {
        for (unsigned i = 0; items && i < count; ++i) {
            if (!build(items[i]))
                continue;
            option.ComputeScore(level, ignoreMin, true, RANGE, m_offMapFactor, current);
            if (option.IsValid() && (completedToo || !option.IsCompleted()) && Ranks(option, best, false))
                best = option;
        }
    };
    switch (type) {
    case Content::CONTENT_GUIDE_OBJECT_FILTER_NONE:
        out->BuildNone(current);
        return;
    case Content::CONTENT_GUIDE_OBJECT_FILTER_PERSONAL_STORY:
        out->BuildPersonalStory(m_player ? m_player->GetQuestMgr().GetActiveQuest() : nullptr, from);
        return;
    case Content::CONTENT_GUIDE_OBJECT_FILTER_EVENT:
        out->BuildEvent(m_event.eventId, m_event.position, m_event.level, m_event.label, from, current);
        return;
    case Content::CONTENT_GUIDE_OBJECT_FILTER_MAP: {
        if (!world || !hasPosition)
            return;
        GuideMapDef map;
        // A map named by ID is built directly, with no scoring, no completion test and no regard
        // to the filter flags. A map missing from the travel table passes null and is refused by
        // BuildMap.
        if (id) {
            if (world->GetMapDef(id, &map))
                out->BuildMap(map, GetMapTravelInfo(id), from, current);
            return;
        }
        for (unsigned i = 0; i < m_candidateMaps.Count(); ++i) {
            if (m_candidateMaps[i] == current || !world->GetMapDef(m_candidateMaps[i], &map))
                continue;
            const bool special = map.flagsB & GUIDE_MAP_FLAG_B_SPECIAL;
            // With neither 0x10 nor 0x20 only ordinary maps pass, with 0x10 both sorts pass, and
            // with 0x20 only special ones do.
            if (special ? !(flags & 0x30) : (flags & 0x20))
                continue;
            option.BuildMap(map, m_travel[i], from, current);
            // Maps beyond the direct exits count only when 0x8 is set.
            if (option.travelDistance != 0 && !(flags & 0x8))
                continue;
            option.ComputeScore(level, flags & 0x1, flags & 0x2, RANGE, m_offMapFactor, current);
            if (option.IsValid() && ((flags & 0x4) || !option.IsCompleted()) && Ranks(option, best, true))
                best = option;
        }
        if (best.IsValid())
            *out = best;
        return;
    }
    case Content::CONTENT_GUIDE_OBJECT_FILTER_POI: {
        if (!world || !hasPosition)
            return;
        const uint32_t kind = ProgressContentU32(filter, GS::FILTER_KIND);
        // A count of its own: the ranking lambda's is shared and would be
        // read again after every record built.
        unsigned poiCount = 0;
        const GuidePoi* pois = world->GetPois(&poiCount);
        // The best score so far stays in a register: the record is written
        // only when a candidate ranks first.
        float bestScore = 0;
        // Needed beside bestScore because its starting 0 is not a real score and must not be
        // compared with the first candidate's.
        bool haveBest = false;
        const bool ignoreMin = flags & 0x2;
        for (unsigned i = 0; pois && i < poiCount; ++i) {
            const GuidePoi& poi = pois[i];
            if (poi.kind != kind)
                continue;
            // With an ID, a point of kind 1 is taken directly, whatever its map, level or
            // completion. No candidate is then ranked, so best stays invalid and the record
            // written here is left alone at the end.
            if (kind == 1 && id) {
                if (poi.id == id)
                    out->BuildPoi(poi, from);
                continue;
            }
            if (kind == 1 && poi.mapId != current)
                continue;
            if (poi.completed && !(flags & 0x1))
                continue;
            // Out of reach by level, the candidate would be dropped once
            // built: it is neither built nor measured. Of the others only
            // one that ranks first is built: the score needs its distance,
            // level and map alone.
            if (CTargetObjectInfo::IsOutOfReach(poi.level, poi.level, level, ignoreMin, true, RANGE))
                continue;
            const float score =
                CTargetObjectInfo::ScoreInReach(poi.level, poi.level, ContentDirection::Distance3(poi.position, from),
                                                poi.mapId == current, level, ignoreMin, true, RANGE, m_offMapFactor);
            if (haveBest && !(score > bestScore))
                continue;
            best.BuildPoi(poi, from);
            // Has to follow BuildPoi, which resets the whole record including its score.
            best.score = bestScore = score;
            haveBest = true;
        }
        if (best.IsValid())
            *out = best;
        return;
    }
    // Achievements and their categories have no place or level: no score.
    case Content::CONTENT_GUIDE_OBJECT_FILTER_ACHIEVEMENT:
        // Without a content context, or for an unknown ID, the record may be null; BuildRecord
        // then leaves the target without the valid flag.
        out->BuildAchievement(ContentContext() ? ContentContext()->FindByDataId(Content::CONTENT_TYPE_ACHIEVEMENT, id)
                                               : nullptr,
                              m_player);
        return;
    case Content::CONTENT_GUIDE_OBJECT_FILTER_ACHIEVEMENT_CATEGORY:
        out->BuildAchievementCategory(
            ContentContext() ? ContentContext()->FindByDataId(CharAchieveSchema::CONTENT_TYPE_CATEGORY, id) : nullptr,
            m_player);
        return;
    case Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_BEACON:
        if (hasPosition)
            EvaluateBeacons(from, current, out);
        return;
    case Content::CONTENT_GUIDE_OBJECT_FILTER_TASK_REGION:
        if (world && hasPosition && m_player)
            RankListed(world->GetTasks(&count), flags & 0x2, flags & 0x1, [&](const GuideTask& task) {
                // The manager's flag decides whether the task's steps raise its level by a
                // fraction.
                option.BuildTask(task, m_flags & FLAG_TASK_LEVEL, from, current);
                return true;
            });
        break;
    case Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_SECTOR:
        if (world && hasPosition)
            RankListed(world->GetSectors(&count), false, true, [&](const GuideSector& sector) {
                option.BuildSector(sector, from, current);
                // Only sectors not yet known are offered. The record is already overwritten by
                // then, which does no harm because a refused one is never scored.
                return !sector.known;
            });
        break;
    case Content::CONTENT_GUIDE_OBJECT_FILTER_SKILL_CHALLENGE:
        if (world && hasPosition && m_player)
            RankListed(world->GetSkillChallenges(&count), false, false, [&](const GuideSkillChallenge& challenge) {
                option.BuildSkillChallenge(challenge, from, current);
                // Completed challenges are dropped by the ranking, and those in unknown sectors
                // here.
                return challenge.sectorKnown;
            });
        break;
    case Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_MARKER:
        if (world && hasPosition)
            RankListed(world->GetMarkers(&count), flags & 0x1, true, [&](const GuideMarker& marker) {
                // For markers 0x2 admits those in sectors not yet known, while 0x1 lifts the
                // minimum level.
                option.BuildMarker(marker, flags & 0x2, from);
                return marker.definitionId == id;
            });
        break;
    default:
        (void)DataCheckFailed(__FILE__, __LINE__, "guide object filter of type %u", type);
        return;
    }
    // If nothing ranked, out keeps the cleared valid flag from the top.
    if (best.IsValid())
        *out = best;
}

}  // namespace CharClient
