#pragma once
// The parts shared by both broadphases: the endpoint arrays, the box array,
// the query walks and the serialized block.

#include "Services/Broadphase/Broadphase.h"
#include "Services/IdCache/IdCache.h"

struct BpEndpoint {
    uint32_t key;  // the box id, with bit 31 set for its maximum
    float value;
};
static_assert(sizeof(BpEndpoint) == 8);

constexpr uint32_t BP_KEY_MAX_BIT = 0x80000000u;
constexpr uint32_t BP_KEY_SENTINEL = 0xFFFFFFFFu;
constexpr unsigned BP_AXES = 2;

// Ascending value; at one value, keys descending (maxima before minima,
// sentinels first).
inline bool BpEndpointBefore(const BpEndpoint& a, const BpEndpoint& b) {
    return a.value < b.value || (a.value == b.value && a.key > b.key);
}
inline bool BpIsMin(const BpEndpoint& e) { return !(e.key & BP_KEY_MAX_BIT); }
inline bool BpIsMax(const BpEndpoint& e) { return (e.key & BP_KEY_MAX_BIT) && e.key != BP_KEY_SENTINEL; }
inline uint32_t BpEndpointId(const BpEndpoint& e) { return e.key & ~BP_KEY_MAX_BIT; }
inline float BpRectMin(const BpRect& r, unsigned axis) { return axis ? r.y0 : r.x0; }
inline float BpRectMax(const BpRect& r, unsigned axis) { return axis ? r.y1 : r.x1; }

class CBroadphase;

class CBpQuery final : public IBpTrackingQuery {
public:
    CBpQuery(CBroadphase* owner, IBpQueryNotify* notify, bool tracking)
        : m_owner(owner), m_notify(notify), m_tracking(tracking) {}
    ~CBpQuery() = default;

    void Destroy() override;
    void SetRect(const BpRect& rect) override;
    uint32_t NextId(unsigned* position) override;
    void CopyIds(TArray<uint32_t>* ids) override;

    void OnAdded(uint32_t id, const BpRect& rect);
    void OnRemoved(uint32_t id, const BpRect& rect);
    void OnMoved(uint32_t id, const BpRect& oldRect, const BpRect& newRect);

private:
    void Begin();
    void Move(const BpRect& oldRect, const BpRect& newRect);
    void FindCursor();
    void Enter(uint32_t id);
    void Leave(uint32_t id);
    void Visit(const BpEndpoint& e, const BpRect* oldRect, const BpRect& newRect, uint32_t stamp);

    CBroadphase* m_owner;
    IBpQueryNotify* m_notify;
    bool m_tracking;
    bool m_dirty = false;
    BpRect m_rect{};
    unsigned m_low[BP_AXES] = {};
    unsigned m_high[BP_AXES] = {};
    CIdCache m_ids;
};

class CBroadphase : public IBroadphase, public IBpBatchTarget {
public:
    CBpBatch* CreateBatch() override;
    void Destroy() override;
    const BpBox& GetBox(uint32_t id) const override;
    void MoveBox(uint32_t id, const BpRect& rect) override;
    void Serialize(TArray<uint8_t>* bytes) const override;
    bool IsBox(uint32_t id) const override;
    IBpQuery* CreateQuery(IBpQueryNotify* notify) override;
    IBpTrackingQuery* CreateTrackingQuery(IBpQueryNotify* notify) override;
    void QueryRect(const BpRect& rect, TBitArray* bits) const override;

    // Fills an empty broadphase from a serialized block; false (and still
    // empty) when the block is damaged.
    bool Load(unsigned bytes, const void* block);
    virtual ~CBroadphase();

    // For the queries.
    uint32_t NextStamp();
    void RefreshExtents();
    void ForgetQuery(CBpQuery* query);
    unsigned BoxCount() const { return m_boxCount; }
    float MaxWidth() const { return m_maxWidth; }
    TArray<BpEndpoint>& Axis(unsigned axis) { return m_axis[axis]; }
    BpBox& Box(uint32_t id) { return m_boxArray[id]; }

protected:
    CBroadphase();

    void InitSentinels();
    void GrowBoxes(uint32_t highestId);
    void RaiseExtents(const BpRect& rect);
    // Appends both endpoints of every box to each axis and restores the order.
    void InsertEndpoints(const TArray<BpBatchBox>& boxes);
    void RemoveFreeEndpoints();
    void FreeAll();

    uint32_t m_boxCount = 0;
    uint32_t m_stamp = 0;
    float m_maxWidth = 0;
    float m_maxHeight = 0;
    bool m_extentsStale = false;
    TArray<BpEndpoint> m_axis[BP_AXES];
    TArray<BpBox> m_boxArray;
    TArray<CBpQuery*> m_queryArray;
};
