// The prop chunk's data strip: what a map file's preparation turns the
// editor's 'prp2' chunk into for the client.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/Log.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Prop/PropContext.h"
#include "Services/Broadphase/Broadphase.h"
#include "Services/Packfile/Packfile.h"

namespace {

// One merged bucket. The first prop met is the instance itself, and each later one adds an entry
// to both vectors, so transforms[i] and sources[i] describe the same copy and the counts stay
// equal, as the import demands.
struct StripBucket {
    PackMapPropObjInstanceV21 instance;
    std::vector<PackMapPropTransformV21> transforms;
    std::vector<uint64_t> sources;
};

void StripRemoveBox(IBroadphase* broadphase, uint32_t id) {
    // Id 0 means the prop has no box, and an id whose box is already gone is passed over, so
    // removing twice does nothing.
    if (!id || !broadphase->IsBox(id))
        return;
    CBpBatch* batch = broadphase->CreateBatch();
    batch->RemoveBox(id);
    batch->Commit();
}

void StripSetBox(IBroadphase* broadphase, uint32_t id, const BpRect& rect) {
    // An existing box is moved in place; a new one has to go through a batch and its commit.
    if (broadphase->IsBox(id)) {
        broadphase->MoveBox(id, rect);
        return;
    }
    CBpBatch* batch = broadphase->CreateBatch();
    batch->AddBox(id, rect);
    batch->Commit();
}

}  // namespace

uint64_t MapStripRemapGuid(const MapStripState& state, uint64_t guid) {
    // An id without an entry maps to itself, which covers unmerged props and the first prop of
    // each bucket, whose id the instance keeps.
    const uint64_t* to = state.guidRemap ? state.guidRemap->Get(guid) : nullptr;
    return to ? *to : guid;
}

bool PropStripChunk(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    MapStripState state = {copyRecord ? copyRecord[0] : 0, nullptr, nullptr, 0};
    return PropStripChunkState(state, source, destination);
}

// Works in one pass over the source's props: each is kept, dropped or put in a bucket while its
// box is edited in a live broadphase. The buckets then get their boxes, the broadphase is
// serialized, and the new chunk is written. A source without a prop chunk still gives true, with
// nothing written.
bool PropStripChunkState(MapStripState& state, IPackFile* source, IPackFile* destination) {
    if (state.mapType == 2)
        return false;
    bool merge = false;
    // Merging depends on the destination's parameter chunk, so that must be written before this
    // runs; without it the props stay separate.
    if (const auto* param =
            static_cast<const MapParam*>(MapLockChunk(destination, MAP_CHUNK_PARM, 0, sizeof(MapParam)))) {
        merge = (state.flags & MAP_STRIP_MERGE_BUCKETS) && !(param->flags & 0x1);
        destination->UnlockChunk(MAP_CHUNK_PARM);
    }
    // Cleared before the source is looked at, so ids of an earlier strip don't survive when there
    // is no prop chunk.
    if (state.guidRemap)
        state.guidRemap->Clear();
    const auto* chunk =
        source ? static_cast<const PackMapPropV21*>(
                     MapLockChunk(source, MAP_CHUNK_PRP2, MAP_PRP2_VERSION, sizeof(PackMapPropV21)))
               : nullptr;
    if (!chunk)
        return true;

    // Props grouped by the editor's tools into something else are left out.
    TDictionary<uint64_t, bool> grouped;
    for (uint32_t i = 0; i < chunk->propToolCount; ++i) {
        const PackMapPropObjToolV21& tool = chunk->propToolArray[i];
        const uint64_t guid = tool.guid;  // records are packed: copies
        if (tool.glomType != 0 && tool.glomType != 1)
            grouped[guid] = true;
    }
    IBroadphase* broadphase =
        BpCreateDynamic(chunk->broadPhase.broadphaseDataCount, chunk->broadPhase.broadphaseData);

    std::vector<PackMapPropObjV21> kept;
    std::vector<StripBucket> buckets;
    // Holds indices, not pointers, because the bucket vector may reallocate as it grows.
    TDictionary<uint16_t, unsigned> bucketIndex;
    for (uint32_t i = 0; i < chunk->propCount; ++i) {
        const PackMapPropObjV21& prop = chunk->propArray[i];
        const uint64_t guid = prop.guid;
        const uint16_t bucketId = prop.bucketId;
        if (!merge || bucketId == MAP_PROP_NO_BUCKET) {
            if (grouped.Get(guid))
                StripRemoveBox(broadphase, prop.broadId);
            else
                kept.push_back(prop);
            continue;
        }
        // A merged prop gives up its own box; the instance gets one around the whole bucket later,
        // under the first prop's broadphase id.
        StripRemoveBox(broadphase, prop.broadId);
        if (const unsigned* at = bucketIndex.Get(bucketId)) {
            StripBucket& bucket = buckets[*at];
            PackMapPropTransformV21 transform;
            std::memcpy(transform.position, prop.position, sizeof(transform.position));
            std::memcpy(transform.rotation, prop.rotation, sizeof(transform.rotation));
            transform.scale = prop.scale;
            bucket.transforms.push_back(transform);
            bucket.sources.push_back(guid);
            if (state.guidRemap)
                (*state.guidRemap)[guid] = bucket.instance.guid;
            continue;
        }
        bucketIndex[bucketId] = static_cast<unsigned>(buckets.size());
        StripBucket& bucket = buckets.emplace_back();
        // The prop record fills the front of the larger instance record, so the rest is zeroed
        // first.
        std::memset(&bucket.instance, 0, sizeof(bucket.instance));
        std::memcpy(&bucket.instance, &prop, sizeof(prop));
    }

    std::vector<PackMapPropObjInstanceV21> instances;
    for (StripBucket& bucket : buckets) {
        PackMapPropObjInstanceV21& instance = bucket.instance;
        // Box of the positions, first prop included: copies at (10, 20) and (30, 5) give 10, 5,
        // 30, 20.
        BpRect rect = {instance.position[0], instance.position[1], instance.position[0], instance.position[1]};
        for (const PackMapPropTransformV21& t : bucket.transforms) {
            rect.x0 = std::min(rect.x0, t.position[0]);
            rect.y0 = std::min(rect.y0, t.position[1]);
            rect.x1 = std::max(rect.x1, t.position[0]);
            rect.y1 = std::max(rect.y1, t.position[1]);
        }
        float bounds[4];
        std::memcpy(bounds, instance.bounds, sizeof(bounds));
        // The first prop's size pads the box for every copy: bounds 4 wide and 2 high turn 10, 5,
        // 30, 20 into 8, 4, 32, 21.
        if (bounds[2] >= bounds[0] && bounds[3] >= bounds[1]) {
            const float halfWidth = 0.5f * (bounds[2] - bounds[0]), halfHeight = 0.5f * (bounds[3] - bounds[1]);
            rect = {rect.x0 - halfWidth, rect.y0 - halfHeight, rect.x1 + halfWidth, rect.y1 + halfHeight};
        } else {
            LogPrintfA(LOG_ERROR, "prp2: prop %llu has no valid bounds; its bucket's box is the copies' positions",
                       static_cast<unsigned long long>(instance.guid));
        }
        // A box the test calls empty is widened by 1 on each side, so a point at (10, 20) becomes
        // 9, 19, 11, 21.
        if (MathRectIsEmpty(rect))
            rect = {rect.x0 - 1.0f, rect.y0 - 1.0f, rect.x1 + 1.0f, rect.y1 + 1.0f};
        if (instance.broadId && !MathRectIsEmpty(rect))
            StripSetBox(broadphase, instance.broadId, rect);
        instance.transformCount = static_cast<uint32_t>(bucket.transforms.size());
        // These pointers lead into the bucket's vectors, so the buckets must stay alive and
        // unchanged until the chunk is written. A bucket of one prop has a count of 0 here.
        instance.transforms = bucket.transforms.data();
        instance.origGuidCount = static_cast<uint32_t>(bucket.sources.size());
        instance.origGuidArray = bucket.sources.data();
        instances.push_back(instance);
    }
    TArray<uint8_t> bytes(256);
    // Must follow the last box edit; the bytes are taken before the broadphase is destroyed.
    broadphase->Serialize(&bytes);
    broadphase->Destroy();

    // Starting from zero leaves the arrays not set below, such as the tool props, with a count of
    // 0.
    PackMapPropV21 out = {};
    out.propCount = static_cast<uint32_t>(kept.size());
    out.propArray = kept.data();
    out.propAnimCount = chunk->propAnimCount;
    // Still points into the source chunk, which is why the source is unlocked after the write and
    // not earlier.
    out.propAnimArray = chunk->propAnimArray;
    out.propInstanceCount = static_cast<uint32_t>(instances.size());
    out.propInstanceArray = instances.data();
    out.broadPhase.broadphaseDataCount = bytes.Count();
    out.broadPhase.broadphaseData = bytes.begin();
    out.nextBroadId = chunk->nextBroadId;
    destination->WriteChunk(MAP_CHUNK_PRP2, MAP_PRP2_VERSION, PACK_MAP_PROP_V21, &out);
    source->UnlockChunk(MAP_CHUNK_PRP2);
    return true;
}
