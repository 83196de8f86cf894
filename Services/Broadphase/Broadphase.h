#pragma once
// The broadphase: a 2D index of axis-aligned boxes named by small ids, kept
// as one sorted array of box endpoints per axis (sweep and prune). Queries
// are standing rectangles that their owner moves; each move reports the
// boxes that enter and leave it, walking only the endpoints it crosses.
//
// Two kinds behind one interface: the static broadphase is filled once (from
// a serialized block or one batch) and can be serialized; the dynamic one
// takes batches and box moves at any time. Changes go through a batch, which
// applies its additions and removals in one step. One thread uses a
// broadphase and its queries; misuse (empty rects, unknown or zero ids,
// queries outliving the broadphase) is an assertion.
//
// Serialized block (little-endian): u32 n, then for each axis the 2n + 2
// endpoints in sorted order, sentinels included, as {u32 key, f32 value};
// 32n + 36 bytes. A block of another size or with a damaged endpoint list
// leaves the broadphase empty.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"

// Memory order: first-axis minimum, second-axis minimum, first-axis maximum,
// second-axis maximum.
struct BpRect {
    float x0, y0, x1, y1;
};
static_assert(sizeof(BpRect) == 16);

// Empty when min >= max on either axis (or a value is not a number).
inline bool MathRectIsEmpty(const BpRect& r) { return !(r.x0 < r.x1) || !(r.y0 < r.y1); }
// Rects that only touch do not overlap.
inline bool MathRectOverlaps(const BpRect& a, const BpRect& b) {
    return (a.x0 > b.x0 ? a.x0 : b.x0) < (a.x1 < b.x1 ? a.x1 : b.x1) &&
           (a.y0 > b.y0 ? a.y0 : b.y0) < (a.y1 < b.y1 ? a.y1 : b.y1);
}

// The highest id a broadphase accepts: the box array is indexed by id.
constexpr uint32_t BP_ID_MAX = (1u << 20) - 1;

struct BpBox {
    BpRect rect;
    uint32_t mark;  // 0: the id is free; else the stamp of the box's last visit
};

// What a batch hands over.
struct BpBatchBox {
    uint32_t id;
    BpRect rect;  // zeros in a removal
};
struct BpBatchData {
    TArray<BpBatchBox> addBoxArray;
    TArray<BpBatchBox> removeBoxArray;
    uint32_t highestId = 0;
};

// The owner of a query hears of boxes that enter and leave it.
class IBpQueryNotify {
public:
    virtual void BpEnter(uint32_t id) = 0;
    virtual void BpLeave(uint32_t id) = 0;

protected:
    ~IBpQueryNotify() = default;
};

class IBpQuery {
public:
    // Frees the query; no leave reports.
    virtual void Destroy() = 0;
    // The first call reports every box the rect overlaps; later calls report
    // the changes from the previous rect. The rect must not be empty.
    virtual void SetRect(const BpRect& rect) = 0;

protected:
    ~IBpQuery() = default;
};

// A query that also keeps the ids of the boxes inside it: an id is in the
// set before its enter report and out of it before its leave report.
class IBpTrackingQuery : public IBpQuery {
public:
    // The next id of the set from *position (start at 0); 0 at the end.
    virtual uint32_t NextId(unsigned* position) = 0;
    // Appends every id of the set.
    virtual void CopyIds(TArray<uint32_t>* ids) = 0;

protected:
    ~IBpTrackingQuery() = default;
};

class CBpBatch;

// Where a batch delivers its changes.
class IBpBatchTarget {
public:
    virtual void ApplyBatch(const BpBatchData& data) = 0;

protected:
    ~IBpBatchTarget() = default;
};

class IBroadphase {
public:
    // Removes every box, telling the queries of each removal.
    virtual void Clear() = 0;
    virtual CBpBatch* CreateBatch() = 0;
    // Every query must have been destroyed first.
    virtual void Destroy() = 0;
    // The id must be in use.
    virtual const BpBox& GetBox(uint32_t id) const = 0;
    // Dynamic only; the new rect must not be empty.
    virtual void MoveBox(uint32_t id, const BpRect& rect) = 0;
    // Appends the serialized block.
    virtual void Serialize(TArray<uint8_t>* bytes) const = 0;
    virtual bool IsBox(uint32_t id) const = 0;
    // notify may be null for a tracking query that is only read.
    virtual IBpQuery* CreateQuery(IBpQueryNotify* notify) = 0;
    virtual IBpTrackingQuery* CreateTrackingQuery(IBpQueryNotify* notify) = 0;
    // Sets bit id for every box that overlaps the rect (a plain scan).
    virtual void QueryRect(const BpRect& rect, TBitArray* bits) const = 0;

protected:
    ~IBroadphase() = default;
};

// Additions and removals applied together by Commit, which also frees the
// batch. Ids are 1 to BP_ID_MAX.
class CBpBatch {
public:
    void AddBox(uint32_t id, const BpRect& rect);
    void RemoveBox(uint32_t id);
    void Reserve(unsigned additions, unsigned removals);
    void Commit();

    // Batches are made by IBroadphase::CreateBatch.
    explicit CBpBatch(IBpBatchTarget* target) : m_target(target) {}

private:
    IBpBatchTarget* m_target;
    BpBatchData m_data;
};

// A block of 0 bytes, or a null block, makes an empty broadphase.
IBroadphase* BpCreateStatic(unsigned bytes = 0, const void* block = nullptr);
IBroadphase* BpCreateDynamic(unsigned bytes = 0, const void* block = nullptr);

// The pack-file field "broadphaseData" of the custom type
// "PackBroadphaseType": a byte count and the block.
struct PackBroadphaseType {
    uint32_t bytes;
    uint8_t* data;
};
// The type's callback: for the big-endian platforms 5 and 6 a well-sized
// block is turned into the other byte order, word by word.
void BpPackTypeCallback(unsigned platform, PackBroadphaseType* field);
