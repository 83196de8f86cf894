// The sort groups: queueing, the comparators of the three sort types, the
// path's quicksort and the chains that walk several groups as one list.

#include <utility>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/GrDebug.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"

namespace {

// Holds pointers, not items: a queued item must stay alive and in place until its groups are drawn
// or emptied.
GrSortGroups s_sort;

// Compares instead of subtracting, since a difference of unsigned ids or 64-bit keys would wrap or
// be cut off in an int.
template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Depth is compared as floats; a NaN orders as equal.
int Nearer(float a, float b) { return a > b ? 1 : (a < b ? -1 : 0); }

// The material decides first, so draws with the same material end up side by side; the later keys
// only split ties. Items with materials 4 and 7 are ordered by that alone, whatever their state
// keys.
int StateKeys(const GrRenderItem* a, const GrRenderItem* b) {
    if (const int d = Order(a->materialId, b->materialId))
        return d;
    if (const int d = Order(a->submodel->stateKey, b->submodel->stateKey))
        return d;
    if (const int d = Order(a->textureSetId, b->textureSetId))
        return d;
    if (const int d = Order(a->matrixId, b->matrixId))
        return d;
    return Order(a->geometryId, b->geometryId);
}

}  // namespace

GrSortGroups& IGrDeviceGetSortGroups() { return s_sort; }

// A debug mode's layer A draws its own material in place of the item's.
static void ApplyDebugLayer(GrRenderItem* item) {
    const GrDebugLayer* layer = IGrDeviceDebugLayer();
    if (!layer)
        return;
    // Flags and item flags are handed over as copies, so changes the layer makes to them end here.
    // The material and texture set ids are changed on the item itself.
    uint32_t flags = item->submodel->flags, extra = item->itemFlags;
    GrDebugLayerGetMaterial(layer, item->geometryKind == DDI_ID_GEOSET ? 1 : 0, &item->materialId, &flags,
                            &item->textureSetId, &extra);
}

void IGrDeviceQueueItem(GrRenderItem* item) {
    // Must come before sorting, because the replaced material id is the first state key.
    ApplyDebugLayer(item);
    const uint32_t group = item->submodel->sortGroup;
    ASSERTMSG(group < GR_SORT_GROUPS, "sortGroup < GR_SORTS");
    if (!s_sort[group].Chunk())
        s_sort[group].SetChunk(GR_SORT_GROW);
    s_sort[group].Add(item);
}

// Also drops the two link entries that chaining added to each group. Left in place, they would be
// sorted as items next time.
void IGrDeviceEmptyGroups(GrSortGroups& groups) {
    for (TArray<GrRenderItem*>& group : groups)
        group.SetCount(0);
}

int IGrDeviceCompareItems(uint32_t sortType, const GrRenderItem* a, const GrRenderItem* b) {
    // Priority outranks depth and state in all three types, the lower value first.
    if (const int d = Order(a->priority, b->priority))
        return d;
    int d = 0;
    switch (sortType) {
        case 1:
            d = Nearer(a->depth, b->depth);
            if (!d)
                d = StateKeys(a, b);
            break;
        case 2:
            d = StateKeys(a, b);
            if (!d)
                d = Nearer(a->depth, b->depth);
            break;
        case 3:
            // The negation puts the larger depth first: depths 2 and 9 sort as 9, 2 here and as 2,
            // 9 in type 1.
            d = -Nearer(a->depth, b->depth);
            if (!d)
                d = StateKeys(a, b);
            break;
        default:
            ErrorAssertFailed("No valid case for switch variable 's_sortType[sortGroup]'", __FILE__, __LINE__);
            return 0;
    }
    return d ? d : Order(a->itemFlags, b->itemFlags);
}

// Not stable: items that compare equal may change places. A count of 0 or 1 returns without
// touching the array.
void IGrDeviceSortItems(GrRenderItem** items, uint32_t count, uint32_t sortType) {
    struct Range {
        uint32_t begin, end;
    };
    // The smaller part is sorted first, so 32 pending ranges cover any count.
    Range pending[32];
    unsigned depth = 0;
    Range range{0, count};
    for (;;) {
        while (range.end - range.begin >= 2) {
            const uint32_t lo = range.begin;
            // The middle item becomes the pivot, so input that is already in order splits evenly
            // instead of one item at a time.
            std::swap(items[lo], items[lo + (range.end - lo) / 2]);
            const GrRenderItem* pivot = items[lo];
            uint32_t i = lo + 1, j = range.end - 1;
            while (i <= j) {
                while (i <= j && IGrDeviceCompareItems(sortType, items[i], pivot) < 1)
                    ++i;
                while (i <= j && IGrDeviceCompareItems(sortType, items[j], pivot) > 0)
                    --j;
                if (i < j)
                    std::swap(items[i++], items[j--]);
            }
            // Here j is the last item not greater than the pivot, so this swap puts the pivot in
            // its final place. Keys 3, 1, 2 become 1, 3, 2 with pivot 1; j falls to 0, the pivot
            // stays, and the range from 1 to 3 is left to sort.
            std::swap(items[lo], items[j]);
            const Range left{lo, j}, right{j + 1, range.end};
            const bool leftLarger = left.end - left.begin > right.end - right.begin;
            ASSERT(depth < 32);
            pending[depth++] = leftLarger ? left : right;
            range = leftLarger ? right : left;
        }
        if (!depth)
            return;
        range = pending[--depth];
    }
}

void IGrDeviceSortGroups(GrSortGroups& groups, uint32_t passFlags) {
    if (passFlags & GR_PASS_NO_SORT)
        return;
    for (uint32_t group = 1; group < GR_SORT_GROUPS; ++group) {
        TArray<GrRenderItem*>& items = groups[group];
        const uint32_t type = GR_SORT_TYPE[group];
        // Of the groups visited this is group 10, whose items are drawn as groups 11 and 12 and
        // must not be in it by now.
        if (type == 0) {
            ASSERTMSG(items.Count() == 0, "sortBuckets[sortGroup].Count() == 0");
            continue;
        }
        IGrDeviceSortItems(items.Data(), items.Count(), type);
    }
}

GrRenderItem** IGrDeviceChainGroups(GrSortGroups& groups, uint32_t first, uint32_t last) {
    GrRenderItem** chain = nullptr;
    // Walks from last to first, since each group's link needs the start of the group after it.
    // With groups 1 and 3 filled, 3 ends in two nulls and 1 ends in a null and the array of 3.
    for (uint32_t group = last + 1; group-- > first;) {
        TArray<GrRenderItem*>& items = groups[group];
        if (!items.Count())
            continue;
        // The jump entry holds the next group's array where an item would be.
        items.Add(nullptr);
        items.Add(reinterpret_cast<GrRenderItem*>(chain));
        // Taken after both additions, which may move the array. For the same reason nothing may be
        // added to a group once it is chained.
        chain = items.Data();
    }
    return chain;
}
