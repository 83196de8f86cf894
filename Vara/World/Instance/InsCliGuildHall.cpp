// The guild-hall manager: decorations, active markers and placement tests.

#include "Vara/World/Instance/InsCliGuildHall.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Collections/BitArray.h"
#include "Services/Broadphase/Broadphase.h"

namespace InstanceClient {

namespace {

constexpr uint32_t FLAG_WORLD_MAP_REGISTERED = 0x1;
// The exclusion query's reach for an object without a radius.
constexpr float DEFAULT_QUERY_RADIUS = 10.0f;
constexpr Guid NO_GUILD = {};

// The index returned is the category's place in the decoration's own list, which is also its place
// in the density record. A null decoration belongs to no category, and index is then left
// untouched.
bool BelongsTo(const DecorationDef* decoration, uint32_t categoryId, unsigned* index) {
    for (uint32_t i = 0; decoration && i < decoration->categoryCount; ++i)
        if (decoration->categoryIds[i] == categoryId) {
            *index = i;
            return true;
        }
    return false;
}

// Either list may be null, since the density lists are optional. The id is taken out of the first
// and added to the second unless already there, so repeated calls make no duplicates.
void Move(TArray<uint32_t>* from, TArray<uint32_t>* to, uint32_t id) {
    if (from)
        for (unsigned i = 0; i < from->Count(); ++i)
            if ((*from)[i] == id) {
                from->RemoveAt(i);
                break;
            }
    if (to) {
        for (uint32_t held : *to)
            if (held == id)
                return;
        to->Add(id);
    }
}

bool Holds(const TArray<uint32_t>* list, uint32_t id) {
    if (list)
        for (uint32_t held : *list)
            if (held == id)
                return true;
    return false;
}

// The locations whose bounds meet the rectangle.
template <class F>
bool AnyNear(IBroadphase* broadphase, const TArray<const MapLocation*>& locations, const BpRect& rect, F test) {
    // A category that was missing from the settings has no broadphase and matches nothing.
    if (!broadphase)
        return false;
    TBitArray bits;
    broadphase->QueryRect(rect, &bits);
    // Broadphase ids are the list index plus one, as BuildList assigns them: location 0 answers to
    // bit 1. The rectangle only preselects, and the exact test runs on those hits alone.
    for (unsigned i = 0; i < locations.Count(); ++i)
        if (bits.Test(i + 1) && test(*locations[i]))
            return true;
    return false;
}

}  // namespace

CGuildHall::CGuildHall(const Guid& guild) : m_guild(guild) {
    IInstanceWorld* world = InstanceClientGetWorld();
    const unsigned count = world->GetDecorationCategoryCount();
    // One area per settings index, even for a missing category. Such an area keeps a null category
    // and null broadphases, which is why later code tests the category before using it.
    m_areas.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        CategoryArea& area = m_areas[i];
        area.category = world->GetDecorationCategory(i);
        if (!DATA_CHECK_OK(area.category, "guild hall: settings category %u missing", i))
            continue;
        // A category without a radius counts nothing near a position.
        DATA_CHECK_OK(area.category->densityCheckRadius > 0.0f, "guild hall: category %u: density radius %g",
                      area.category->id, static_cast<double>(area.category->densityCheckRadius));
        BuildList(area.category->exclusionTags, area.category->exclusionTagCount, &area.exclusionLocations,
                  &area.exclusionBroadphase);
        BuildList(area.category->inclusionTags, area.category->inclusionTagCount, &area.inclusionLocations,
                  &area.inclusionBroadphase);
    }
    m_flags |= FLAG_WORLD_MAP_REGISTERED;
}

CGuildHall::~CGuildHall() {
    // Each area owns its two broadphases, while the map locations are only borrowed. The pointers
    // are null where the category was missing.
    for (CategoryArea& area : m_areas) {
        if (area.exclusionBroadphase)
            area.exclusionBroadphase->Destroy();
        if (area.inclusionBroadphase)
            area.inclusionBroadphase->Destroy();
    }
    m_flags &= ~FLAG_WORLD_MAP_REGISTERED;
}

void CGuildHall::BuildList(const uint32_t* tags, uint32_t tagCount, TArray<const MapLocation*>* list,
                           IBroadphase** broadphase) {
    IInstanceWorld* world = InstanceClientGetWorld();
    TArray<const MapLocation*> tagged;
    // The locations of all tags go into one list. A location carrying two of the tags is entered
    // twice, which changes nothing because the queries ask only whether some location matches.
    for (uint32_t t = 0; tags && t < tagCount; ++t) {
        tagged.Clear();
        world->GetTaggedLocations(tags[t], &tagged);
        for (const MapLocation* location : tagged)
            if (location)
                list->Add(location);
    }
    *broadphase = BpCreateStatic();
    CBpBatch* batch = (*broadphase)->CreateBatch();
    for (unsigned i = 0; i < list->Count(); ++i) {
        BpRect rect{};
        // A location without bounds stays in the list so that the indices hold, but it gets no box
        // and queries never return it.
        if (InsLocationBounds(*(*list)[i], &rect.x0, &rect.y0, &rect.x1, &rect.y1))
            batch->AddBox(i + 1, rect);
    }
    batch->Commit();
}

// ---- Active markers ----

void CGuildHall::AddMarker(uint32_t markerId) {
    // The map is told even when the marker is already active; only the list insertion below is
    // skipped for a duplicate.
    InstanceClientGetWorld()->SetWorldMapMarker(markerId, true);
    unsigned at = 0;
    // Finds the first entry not below the id, which keeps the list sorted. Adding 5 to 3, 7 stops
    // at index 1 and gives 3, 5, 7; adding 7 again finds it and inserts nothing.
    while (at < m_activeMarkers.Count() && m_activeMarkers[at] < markerId)
        ++at;
    if (at == m_activeMarkers.Count() || m_activeMarkers[at] != markerId)
        m_activeMarkers.InsertAt(at) = markerId;
}

void CGuildHall::RemoveMarker(uint32_t markerId) {
    // The map marker is switched off even if the id is not in the list.
    InstanceClientGetWorld()->SetWorldMapMarker(markerId, false);
    for (unsigned i = 0; i < m_activeMarkers.Count(); ++i)
        if (m_activeMarkers[i] == markerId) {
            m_activeMarkers.RemoveAt(i);
            return;
        }
}

void CGuildHall::ClearMarkers() {
    for (uint32_t markerId : m_activeMarkers)
        InstanceClientGetWorld()->SetWorldMapMarker(markerId, false);
    m_activeMarkers.Clear();
}

bool CGuildHall::IsMarkerActive(uint32_t markerId) const {
    for (uint32_t held : m_activeMarkers)
        if (held == markerId)
            return true;
    return false;
}

// A marker can be made active before the map has an item for it, so its state is applied again
// once the item appears.
void CGuildHall::OnWorldMapItemAdded(uint32_t markerId) {
    if (IsMarkerActive(markerId))
        InstanceClientGetWorld()->SetWorldMapMarker(markerId, true);
}

// ---- Decorations ----

bool CGuildHall::OnDecorationRecord(uint32_t sourceType, uint32_t sourceId, uint32_t decorationKey,
                                    const uint32_t* density, unsigned densityCount) {
    if (!DATA_CHECK_OK(sourceType == DECORATION_SOURCE_TYPE_GADGET || sourceType == DECORATION_SOURCE_TYPE_DYNAMIC_PROP,
                       "guild hall: decoration %u of source type %u", sourceId, sourceType))
        return false;
    // Gadgets and props have separate tables, so the same source id may occur in both without a
    // clash.
    TDictionary<uint32_t, DecorationInfo>& table = sourceType == DECORATION_SOURCE_TYPE_GADGET ? m_gadgets : m_props;
    // One nonzero density marks a placed decoration: 0, 2 places or updates it, while 0, 0 or an
    // empty record removes it.
    bool placed = false;
    for (unsigned i = 0; i < densityCount; ++i)
        placed |= density[i] != 0;
    DecorationInfo* info = table.Get(sourceId);
    if (placed) {
        const DecorationDef* decoration = InstanceClientGetWorld()->FindDecoration(decorationKey);
        if (!DATA_CHECK_OK(decoration, "guild hall: decoration %u names no upgrade %u", sourceId, decorationKey))
            return false;
        if (info) {
            // An update may change only the density values. A different decoration would leave the
            // spawned counts wrong, and a different number of values would no longer match its
            // categories.
            if (!DATA_CHECK_OK(info->decoration == decoration && info->categoryDensityRecord.Count() == densityCount,
                               "guild hall: decoration %u changed its upgrade or categories", sourceId))
                return false;
        } else {
            DecorationInfo& added = table.Add(sourceId, DecorationInfo{});
            added.sourceType = sourceType;
            added.id = sourceId;
            added.decoration = decoration;
            info = &added;
            // Counted only when the source id is new, so later updates of the same decoration do
            // not raise the count.
            ++m_spawned[decoration];
        }
        info->categoryDensityRecord.SetCount(densityCount);
        for (unsigned i = 0; i < densityCount; ++i)
            info->categoryDensityRecord[i] = density[i];
    } else {
        // A removal: the decoration the server names must be one it placed.
        if (!DATA_CHECK_OK(info, "guild hall: removal of decoration %u that was never placed", sourceId))
            return false;
        // Read before the table entry is removed, because info points into that entry.
        const DecorationDef* decoration = info->decoration;
        uint32_t* spawned = m_spawned.Get(decoration);
        // The last use removes the entry instead of storing 0: a count of 2 becomes 1, and a count
        // of 1 disappears, which GetSpawnedCount reports as 0.
        if (spawned && *spawned > 1)
            --*spawned;
        else
            m_spawned.Remove(decoration);
        table.Remove(sourceId);
        // The notification names the decoration that was stored, whatever key the removal record
        // carried.
        decorationKey = decoration->key;
    }
    // Sent after the tables are updated, so a listener that asks back sees the new state. The
    // record counts as accepted even when the guild is unknown and nobody is told.
    if (DATA_CHECK_OK(std::memcmp(&m_guild, &NO_GUILD, sizeof m_guild) != 0, "guild hall: no owner guild") &&
        InstanceClientGetWorld()->HasGuild(m_guild))
        InstanceClientGetWorld()->OnGuildDecorationChanged(m_guild, decorationKey);
    return true;
}

uint32_t CGuildHall::GetSpawnedCount(const DecorationDef* decoration) const {
    const uint32_t* count = m_spawned.Get(decoration);
    return count ? *count : 0;
}

// ---- Placement ----

int CGuildHall::FindCategory(uint32_t categoryId) const {
    for (unsigned i = 0; i < m_areas.Count(); ++i)
        if (m_areas[i].category && m_areas[i].category->id == categoryId)
            return static_cast<int>(i);
    return -1;
}

// Every category of the selected decoration must agree: touching one exclusion refuses the place,
// and where inclusions exist one of them must contain the object.
bool CGuildHall::TestArea(float radius, float height, const InsPosition& at) const {
    const PlacedObject object{InstanceClientGetWorld()->ToWorld(at), radius, height};
    // The reach widens only the preselection; the exact tests still get the radius passed in. At x
    // 50, radius 0 searches 40 to 60 and radius 3 searches 47 to 53.
    const float reach = radius > 0 ? radius : DEFAULT_QUERY_RADIUS;
    const BpRect rect{object.at.x - reach, object.at.y - reach, object.at.x + reach, object.at.y + reach};
    for (const CategoryArea& area : m_areas) {
        unsigned index = 0;
        if (!area.category || !BelongsTo(m_selected, area.category->id, &index))
            continue;
        if (AnyNear(area.exclusionBroadphase, area.exclusionLocations, rect,
                    [&](const MapLocation& location) { return InsLocationTouches(location, object); }))
            return false;
        // A category without inclusion locations sets no such demand, so an empty list must not
        // count as a failure.
        if (area.inclusionLocations.Count() &&
            !AnyNear(area.inclusionBroadphase, area.inclusionLocations, rect,
                     [&](const MapLocation& location) { return InsLocationContains(location, object); }))
            return false;
    }
    return true;
}

// Adds to the caller's count instead of setting it, so gadgets and props can be summed in two
// calls. The result is false if a neighbour would exceed the limit with one more decoration beside
// it.
bool CGuildHall::CountNear(const CategoryArea& area, const InsPosition& at, bool props, const DensityLists& lists,
                           unsigned* count) const {
    IInstanceWorld* world = InstanceClientGetWorld();
    TArray<uint32_t> near;
    if (props)
        world->GetPropsInRadius(at, area.category->densityCheckRadius, &near);
    else
        world->GetGadgetsInRadius(at, area.category->densityCheckRadius, &near);
    TArray<uint32_t>* inRange = props ? lists.propsInRange : lists.gadgetsInRange;
    TArray<uint32_t>* overLimit = props ? lists.propsOverLimit : lists.gadgetsOverLimit;
    bool ok = true;
    for (uint32_t sourceId : near) {
        const DecorationInfo* info = props ? m_props.Get(sourceId) : m_gadgets.Get(sourceId);
        unsigned index = 0;
        // Objects the server never reported as decorations, and decorations outside this category,
        // do not count.
        if (!info || !BelongsTo(info->decoration, area.category->id, &index))
            continue;
        ++*count;
        const uint32_t density = index < info->categoryDensityRecord.Count() ? info->categoryDensityRecord[index] : 0;
        // The new decoration adds one to each neighbour's density. With a limit of 3, a neighbour
        // at 2 reaches 3 and passes; one at 3 would reach 4 and goes to the over-limit list.
        if (static_cast<float>(density) + 1.0f > area.category->limit) {
            ok = false;
            Move(inRange, overLimit, sourceId);
        } else if (!Holds(overLimit, sourceId)) {
            Move(nullptr, inRange, sourceId);
        }
    }
    return ok;
}

// The lists are filled across all categories and not cleared here, so a caller wanting only this
// test's results must pass them empty. With no decoration selected the result is true.
bool CGuildHall::TestDensity(const InsPosition& at, const DensityLists& lists) const {
    const InsPosition world = InstanceClientGetWorld()->ToWorld(at);
    const bool countProps = !InstanceClientGetWorld()->IsAccountFeature56();
    bool ok = true;
    for (uint32_t i = 0; m_selected && i < m_selected->categoryCount; ++i) {
        const int areaIndex = FindCategory(m_selected->categoryIds[i]);
        if (!DATA_CHECK_OK(areaIndex >= 0, "guild hall: decoration %u in unknown category %u", m_selected->key,
                           m_selected->categoryIds[i]))
            continue;
        const CategoryArea& area = m_areas[static_cast<unsigned>(areaIndex)];
        unsigned count = 1;  // the new decoration
        // The compound assignment does not short-circuit, so counting goes on after a failure and
        // the lists come out complete.
        ok &= CountNear(area, world, false, lists, &count);
        if (countProps)
            ok &= CountNear(area, world, true, lists, &count);
        // The count starts at 1 for the new decoration. With a limit of 3, two neighbours give 3
        // and pass, while three give 4 and fail even if each neighbour's own density passed.
        if (static_cast<float>(count) > area.category->limit)
            ok = false;
    }
    return ok;
}

}  // namespace InstanceClient
