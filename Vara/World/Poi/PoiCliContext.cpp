// The point-of-interest context: the registered shrines, the unlock set,
// the travel cost and the nearest usable shrine.

#include "Vara/World/Poi/PoiCliContext.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Guild/GldConst.h"
#include "Vara/World/Frame/WldContent.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Layout/MlCache.h"
#include "Vara/World/Poi/PoiObserver.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "Vara/World/Poi/PoiTravel.h"

namespace PointOfInterestClient {

namespace {

uint32_t MapDefId(const void* mapDef) { return CharClient::ProgressContentU32(mapDef, ContentSchema::RECORD_DATA_ID); }

// One pointer for the whole process, not one per context. While it is null, GetPointOfInterestName
// passes an empty TextCoded as the objective name.
PoiWvwObjectiveNameProc s_wvwObjectiveName = nullptr;

// A layout position (x, y on the map) on the continent, z kept; false when
// the layout cannot convert it.
bool LayoutPosition(uint32_t mapId, float x, float y, float z, SectionPoint* out) {
    Coord3f onContinent;
    // On failure *out keeps whatever it held, so a caller must test the result before it reads the
    // point.
    if (!MapLayoutMapToContinent3(&onContinent, {x, y, z}, mapId))
        return false;
    out->x = onContinent.x;
    out->y = onContinent.y;
    out->z = onContinent.z;
    out->section = 0;
    return true;
}

// Copies the four bytes instead of casting the pointer, so the field needs no float alignment and
// no aliasing rule is broken.
float FloatAt(const uint8_t* field) {
    float value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

}  // namespace

void PoiClientSetWvwObjectiveNameProc(PoiWvwObjectiveNameProc proc) { s_wvwObjectiveName = proc; }

TextCoded CContext::GetPointOfInterestName(const void* poiDef) const {
    ASSERTMSG(poiDef, "poiDef");
    return WldContentNameWithObjective(CharClient::ProgressContentU32(poiDef, PoiSchema::POI_NAME_TEXT),
                                       s_wvwObjectiveName ? s_wvwObjectiveName(PoiDefGetDataId(poiDef)) : TextCoded());
}

// The array owns its observers. Freeing it after the deletes leaves no stale pointers for SetMap,
// which may fill it again at once, or for GetObserver.
void CContext::DestroyObservers() {
    for (CResShrineObserver* observer : m_observers)
        MemDelete(observer);
    m_observers.Free();
}

void CContext::SetMap(uint32_t mapId) {
    namespace MS = MapLayoutSchema;
    const void* continent = MapLayoutGetContinentOfMap(mapId);
    // A map without a continent also takes this branch: the old observers go and m_continent
    // becomes null, so the next map that has a continent builds a new set.
    if (!continent || continent != m_continent) {
        DestroyObservers();
        m_continent = continent;
        if (continent) {
            // The seen sets last for one rebuild and span the maps of the continent, so a point
            // listed by two maps gets one observer. They are separate because the same data id may
            // appear once as a god shrine and once as an unlock.
            TBitArray godShrinesSeen{64}, unlocksSeen{64};
            MapLayoutClient::MapLayoutForEachMap(continent, [&](const void* layoutMap) {
                const uint32_t layoutMapId = MapDefId(MapLayoutClient::MapLayoutMapGetMapDef(layoutMap));
                const unsigned shrines = WldContentListCount(layoutMap, MS::MAP_GOD_SHRINE_COUNT);
                for (unsigned e = 0; e < shrines; ++e) {
                    const uint8_t* entry = static_cast<const uint8_t*>(
                        WldContentListEntry(layoutMap, MS::MAP_GOD_SHRINES, e, MS::GOD_SHRINE_BYTES));
                    const void* poiDef =
                        entry ? CharClient::ProgressContentSlot(entry, MS::GOD_SHRINE_POI, PoiSchema::POI_BYTES)
                              : nullptr;
                    if (!DATA_CHECK_OK(poiDef, "points of interest: a god shrine without its point (poiDef)"))
                        continue;
                    const uint32_t dataId = PoiDefGetDataId(poiDef);
                    SectionPoint at;
                    // The seen test comes first and saves the conversion for a repeat. The bit is
                    // set only once the conversion has succeeded, so a point whose position fails
                    // on one map can still get its observer from another map that lists it.
                    if (godShrinesSeen.Test(dataId) ||
                        !LayoutPosition(layoutMapId, FloatAt(entry + MS::GOD_SHRINE_POSITION),
                                        FloatAt(entry + MS::GOD_SHRINE_POSITION + 4),
                                        FloatAt(entry + MS::GOD_SHRINE_POSITION + 8), &at))
                        continue;
                    godShrinesSeen.Set(dataId);
                    uint32_t text1 = 0, text0 = 0;
                    std::memcpy(&text1, entry + MS::GOD_SHRINE_TEXT_1, 4);
                    std::memcpy(&text0, entry + MS::GOD_SHRINE_TEXT_0, 4);
                    // The constructor takes text 1 before text 0. Both are plain 32-bit values
                    // here, so swapping them would compile without a complaint.
                    m_observers.Add(MemNew<CGodShrine>(WldMemCategory(), this, at, poiDef, text1, text0));
                }
                const unsigned points = WldContentListCount(layoutMap, MS::MAP_POI_COUNT);
                for (unsigned e = 0; e < points; ++e) {
                    const uint8_t* entry =
                        static_cast<const uint8_t*>(WldContentListEntry(layoutMap, MS::MAP_POIS, e, MS::POI_BYTES));
                    uint32_t poiId = 0;
                    if (entry)
                        std::memcpy(&poiId, entry + MS::POI_ID, 4);
                    // Unlike a god shrine entry, which refers to its point record directly, this
                    // entry carries only an id that has to be looked up. Id 0 means no point and
                    // skips the lookup.
                    const void* poiDef = poiId ? ContentContext()->GetPointOfInterestDef(poiId) : nullptr;
                    SectionPoint at;
                    // The null test must stay first, because the type is read from the record.
                    // Only x and y are read from these entries, so z is given as 0.
                    if (!poiDef || PoiDefGetType(poiDef) != PoiSchema::TYPE_UNLOCK || unlocksSeen.Test(poiId) ||
                        !LayoutPosition(layoutMapId, FloatAt(entry + MS::POI_POSITION),
                                        FloatAt(entry + MS::POI_POSITION + 4), 0.0f, &at))
                        continue;
                    unlocksSeen.Set(poiId);
                    m_observers.Add(MemNew<CUnlock>(WldMemCategory(), this, at, poiDef));
                }
            });
        }
    }
    // Runs on both paths: observers just made get their first refresh here, and those kept from
    // the same continent are brought up to date.
    for (CResShrineObserver* observer : m_observers)
        observer->Refresh();
}

uint32_t PoiDefGetDataId(const void* poiDef) { return CharClient::ProgressContentU32(poiDef, PoiSchema::POI_DATA_ID); }
uint32_t PoiDefGetType(const void* poiDef) { return CharClient::ProgressContentU32(poiDef, PoiSchema::POI_TYPE); }
uint32_t PoiDefGetFlags(const void* poiDef) { return CharClient::ProgressContentU32(poiDef, PoiSchema::POI_FLAGS); }
uint32_t PoiDefGetFloor(const void* poiDef) { return CharClient::ProgressContentU32(poiDef, PoiSchema::POI_FLOOR); }
const void* PoiDefGetMapDef(const void* poiDef) {
    return CharClient::ProgressContentSlot(poiDef, PoiSchema::POI_MAP, MapLayoutSchema::MAP_DEF_BYTES);
}
uint32_t PoiDefGetMapId(const void* poiDef) { return MapDefId(PoiDefGetMapDef(poiDef)); }

CContext::CContext() = default;

// Listeners still registered hear that the context goes; those that do not
// leave then are reported by the list's own destruction.
CContext::~CContext() {
    // The order matters. Reset calls into the observers, so they must still exist, and they were
    // built with a pointer to this context, so they go before it does. Listeners are told last and
    // find no shrines, unlocks or observers left if they query the context from
    // OnContextDestroyed.
    Reset();
    DestroyObservers();
    m_notifier.Notify(&IPointOfInterestNotify::OnContextDestroyed);
}

void CContext::Reset() {
    // m_order is the list the shrines are deleted through. The dictionary holds the same pointers,
    // so it is only emptied, and m_spots is emptied as well to stay index for index with m_order.
    for (unsigned i = 0; i < m_order.Count(); ++i)
        MemDelete(m_order[i]);
    m_order.Free();
    m_spots.Free();
    m_pointsOfInterest.Free();
    m_unlocks.ClearAll();
    // The observers and m_continent outlive a reset, so a later SetMap on the same continent
    // refreshes them instead of building them again.
    for (CResShrineObserver* observer : m_observers)
        observer->Reset();
}

// Get answers a pointer to the stored pointer, or null for an unknown id, hence the second
// dereference. The method is const yet hands out a shrine that can be changed, which the setters
// below take as their argument.
CPointOfInterest* CContext::FindMutable(uint32_t poiId) const {
    CPointOfInterest* const* found = m_pointsOfInterest.Get(poiId);
    return found ? *found : nullptr;
}

const CPointOfInterest* CContext::FindPointOfInterest(uint32_t poiId) const {
    ASSERTMSG(poiId, "pointOfInterestId");
    // Id 0 is a caller's mistake, but it still answers null where the assertion does not stop the
    // program.
    return poiId ? FindMutable(poiId) : nullptr;
}

const CPointOfInterest* CContext::NextPointOfInterest(uint32_t* cursor) const {
    // The cursor is an index into m_order and moves only when a shrine is returned. After the end
    // it stays at the count, so a shrine registered later is returned by the next call.
    if (!cursor || *cursor >= m_order.Count())
        return nullptr;
    return m_order[(*cursor)++];
}

bool CContext::HasAvailableResShrine() const {
    for (unsigned i = 0; i < m_order.Count(); ++i)
        if (m_order[i]->GetResShrine()->IsAvailable())
            return true;
    return false;
}

const CPointOfInterest* CContext::FindNearestResShrine(const Coord3f& position, uint32_t mapId) const {
    // Starts at the largest finite float, so the first candidate at a finite squared distance
    // wins.
    float best = 3.4028235e38f;
    int found = -1;
    const Spot* spots = m_spots.Data();
    const unsigned count = m_spots.Count();
    for (unsigned i = 0; i < count; ++i) {
        const Spot& spot = spots[i];
        if (!spot.available || spot.mapId != mapId)
            continue;
        const float dx = spot.x - position.x, dy = spot.y - position.y, dz = spot.z - position.z;
        const float distance = dx * dx + dy * dy + dz * dz;
        // The strict comparison keeps the earlier shrine on a tie: from the origin, spots at (3,
        // 4, 0) and (0, 0, 5) both give 25, and the first stays. The unlock bit is read from the
        // set rather than kept in the spot, so unlock changes need no spot update, and it is
        // tested only for spots that would win.
        if (distance < best && m_unlocks.Test(spot.dataId)) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    // The index found in m_spots is used on m_order, which works only while both arrays hold the
    // same shrines in the same order.
    return found < 0 ? nullptr : m_order[static_cast<unsigned>(found)];
}

const CPointOfInterest* CContext::FindNearestResShrine() const {
    CharClient::CContext* characters = CharClientContext();
    const void* character = characters ? characters->GetControlledCharacter() : nullptr;
    MapLayoutClient::IWorld* world = MapLayoutClient::MapLayoutCliGetWorld();
    const MissionClient::CContext* mission = MissionClientContext();
    Coord3f position;
    uint32_t mode = 0;
    // The world is asked for the position only after the null tests before it have passed. The
    // mode it also reports is not used.
    if (!character || !world || !mission || !world->GetCharacterPosition(character, &position, &mode))
        return nullptr;
    return FindNearestResShrine(position, mission->GetMapId());
}

bool CContext::CountRevealed(uint32_t type, const void* mapDef, uint32_t* revealed, uint32_t* total) const {
    ASSERTMSG(revealed && total && type < PoiSchema::TYPES, "revealed && total && type < POINT_OF_INTEREST_TYPES");
    if (!revealed || !total)
        return false;
    *revealed = *total = 0;
    // A type out of range, or a map that does not count for completion, answers true with 0 of 0.
    // Without a map this test is skipped, and countMap checks the flag of each map instead.
    if (type >= PoiSchema::TYPES || (mapDef && !(MissionMapDefGetFlags(mapDef) & PoiSchema::MAP_FLAG_COMPLETION)))
        return *revealed == *total;
    MapLayoutClient::CContext* layout = MapLayoutClientContext();
    if (!layout)
        return true;
    // Shared by all calls of countMap, so a point listed on several maps is counted once across
    // the whole layout.
    TBitArray seen;
    const auto countMap = [&](const void* layoutMap) {
        const void* own = MapLayoutClient::MapLayoutMapGetMapDef(layoutMap);
        if (!own || !(MissionMapDefGetFlags(own) & PoiSchema::MAP_FLAG_COMPLETION))
            return;
        const unsigned entries = WldContentListCount(layoutMap, MapLayoutSchema::MAP_POI_COUNT);
        for (unsigned e = 0; e < entries; ++e) {
            const void* entry =
                WldContentListEntry(layoutMap, MapLayoutSchema::MAP_POIS, e, MapLayoutSchema::POI_BYTES);
            const uint32_t poiId = CharClient::ProgressContentU32(entry, MapLayoutSchema::POI_ID);
            const void* poiDef = poiId ? ContentContext()->GetPointOfInterestDef(poiId) : nullptr;
            if (!poiDef || PoiDefGetType(poiDef) != type || seen.Test(poiId))
                continue;
            // Marked before the unlock test, so a repeated entry changes neither number. Three
            // different points of the type with two unlocked give total 3, revealed 2 and the
            // answer false, even if one of them is listed twice.
            seen.Set(poiId);
            ++*total;
            if (IsUnlocked(poiId))
                ++*revealed;
        }
    };
    if (mapDef) {
        // A map the layout does not know leaves both counts at 0, and the answer is then true.
        if (const void* layoutMap = layout->FindMap(MapDefId(mapDef)))
            countMap(layoutMap);
    } else {
        for (unsigned c = 0; c < layout->GetContinentCount(); ++c)
            MapLayoutClient::MapLayoutForEachMap(layout->GetContinent(c), countMap);
    }
    return *revealed == *total;
}

bool CContext::IsPointOfInterestUnlocked(const void* poiDef) const {
    ASSERTMSG(poiDef, "pointOfInterest != NULL");
    return poiDef && IsUnlocked(PoiDefGetDataId(poiDef));
}

// The spot keeps "usable" (active and available): the search reads one word.
void CContext::UpdateSpot(const CPointOfInterest* poi) {
    // Finds the shrine by pointer and writes the spot at the same index. A method that changes the
    // shrine's active or available flag must call this afterwards, or the nearest-shrine search
    // goes on using the old state.
    for (unsigned i = 0; i < m_order.Count(); ++i) {
        if (m_order[i] != poi)
            continue;
        m_spots[i].available = poi->GetResShrine()->IsUsable() ? 1u : 0u;
        return;
    }
}

bool CContext::RegisterResShrine(uint32_t dataId, const void* def, uint32_t mapId, const SectionPoint& position,
                                 const void* owner, bool active, bool available, uint32_t defFlags) {
    // Tested before anything is allocated, so a refused shrine leaves the lists untouched and no
    // listener is told.
    if (FindMutable(dataId))
        return false;
    CPointOfInterest* poi = MemNew<CPointOfInterest>(WldMemCategory(), dataId, def, mapId, position,
                                                     CResShrine(owner, active, available, defFlags));
    m_pointsOfInterest.Add(dataId, poi);
    // The shrine and its spot are appended together, which keeps their indices equal for
    // UpdateSpot and the nearest-shrine search.
    m_order.Add(poi);
    m_spots.Add(Spot{position.x, position.y, position.z, mapId, dataId, poi->GetResShrine()->IsUsable() ? 1u : 0u});
    // Told last, when the dictionary, the order and the spots all hold the shrine, so a listener
    // can already look it up.
    m_notifier.Notify(&IPointOfInterestNotify::OnPointOfInterestAdded, static_cast<const CPointOfInterest*>(poi));
    return true;
}

void CContext::ReplaceUnlocks(const uint32_t* words, unsigned count) {
    // The new words replace the old set completely, so an id missing from them becomes locked
    // again. The caller must pass at least count readable words.
    m_unlocks.ClearAll();
    for (unsigned w = 0; w < count; ++w)
        for (unsigned bit = 0; bit < 32; ++bit)
            if (words[w] >> bit & 1)
                m_unlocks.Set(w * 32 + bit);
    m_notifier.Notify(&IPointOfInterestNotify::OnUnlocksChanged);
}

void CContext::SetResShrineActive(CPointOfInterest* poi, bool active) {
    if (poi->m_shrine.m_active == active)
        return;
    poi->m_shrine.m_active = active;
    // The spot is updated before the listeners hear of the change, so one that asks for the
    // nearest shrine in its callback gets the new answer.
    UpdateSpot(poi);
    m_notifier.Notify(&IPointOfInterestNotify::OnResShrineActiveChanged, static_cast<const CPointOfInterest*>(poi));
}

void CContext::SetUnlocked(const void* poiDef, uint8_t flag) {
    // Works from the content record, so the point need not be a registered shrine. Listeners are
    // told even if the bit was already set.
    m_unlocks.Set(PoiDefGetDataId(poiDef));
    m_notifier.Notify(&IPointOfInterestNotify::OnPointOfInterestUnlocked, poiDef, flag);
}

void CContext::SetResShrineTeam(CPointOfInterest* poi, const void* owner, bool available, bool force) {
    const void* previous = poi->m_shrine.m_owner;
    // With the same owner and no force, the new available value is dropped too. A change of
    // availability alone therefore has to come with force.
    if (previous == owner && !force)
        return;
    poi->m_shrine.m_owner = owner;
    poi->m_shrine.m_available = available;
    UpdateSpot(poi);
    m_notifier.Notify(&IPointOfInterestNotify::OnResShrineTeamChanged, static_cast<const CPointOfInterest*>(poi),
                      previous);
}

uint32_t CContext::GetTravelCost(uint32_t poiId, bool revive, const Traveller& traveller,
                                 bool* reducedToBalance) const {
    // Cleared before any return, so the caller can read it after an answer of 0 as well.
    if (reducedToBalance)
        *reducedToBalance = false;
    const void* poiDef = poiId ? ContentContext()->GetPointOfInterestDef(poiId) : nullptr;
    const void* destination = PoiDefGetMapDef(poiDef);
    const void* current = MissionCliGetMapDef();
    // A point without a record or map is a content error and is logged. A missing current map also
    // answers 0, but is not reported as an error.
    if (!DATA_CHECK_OK(poiDef && destination, "travel cost: point of interest %u without a map", poiId) || !current)
        return 0;
    const uint32_t currentId = MapDefId(current), destinationId = MapDefId(destination);

    PoiTravelQuery query;
    query.currentMapType = MissionMapDefGetType(current);
    query.destinationMapType = MissionMapDefGetType(destination);
    query.destinationMapFlags = MissionMapDefGetFlags(destination);
    query.sameMap = currentId == destinationId;
    query.sameGuild = GuildMapsShareGuild(currentId, destinationId);
    query.currentMapPvp = MissionIsCurrentMapPvp();
    query.level = traveller.level;
    query.revive = revive;

    const void* layoutPoi = MapLayoutFindPoi(poiId, nullptr);
    if (!DATA_CHECK_OK(layoutPoi, "travel cost: point of interest %u has no layout entry", poiId))
        return 0;
    float poiXy[2];
    std::memcpy(poiXy, static_cast<const uint8_t*>(layoutPoi) + MapLayoutSchema::POI_POSITION, sizeof poiXy);
    Coord2f from, to;
    // Each map has its own coordinates, so both ends are converted to the continent before they
    // are compared. The distance is flat, without z. If either conversion fails, query.distance
    // keeps its initial value and the cost is still worked out.
    if (MapLayoutMapToContinent(&from, Coord2f{traveller.position.x, traveller.position.y}, currentId) &&
        MapLayoutMapToContinent(&to, Coord2f{poiXy[0], poiXy[1]}, destinationId))
        query.distance = std::hypot(to.x - from.x, to.y - from.y);

    PoiTravelConfig config;
    PoiTravelReadConfig(&config);
    const uint32_t base = PoiTravelCost(config, query);
    int32_t discount = traveller.discountPercent;
    // Below 0 the discount would raise the price. Above 100 the product would turn negative, and
    // converting that to an unsigned integer is undefined.
    discount = discount < 0 ? 0 : (discount > 100 ? 100 : discount);
    // The fraction is cut off, in the traveller's favour: a base of 155 with a 10 percent discount
    // gives 139.5, which costs 139.
    const uint32_t cost = static_cast<uint32_t>((1.0 - discount / 100.0) * base);
    if (traveller.coinBalance >= cost)
        return cost;
    const CPointOfInterest* nearest = FindNearestResShrine(traveller.position, currentId);
    // Only the nearest usable, unlocked shrine on the current map gets the reduced price. With a
    // cost of 120 and a balance of 50, travel there costs 50 and sets the flag, while any other
    // point still answers 120.
    if (nearest && nearest->GetDataId() == PoiDefGetDataId(poiDef)) {
        if (reducedToBalance)
            *reducedToBalance = true;
        // The balance is below a 32-bit cost at this point, so the narrowing loses nothing.
        return static_cast<uint32_t>(traveller.coinBalance);
    }
    // The full cost is returned although the traveller cannot pay it, so the caller has to compare
    // it with the balance.
    return cost;
}

}  // namespace PointOfInterestClient

void PoiCliContextStartup() { CPoiContextSlot::Register(); }
