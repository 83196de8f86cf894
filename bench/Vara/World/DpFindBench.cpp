// The dynamic props near a point among 2000 keyframed props on a map's
// collision scene: the prop context's FindPropsInRadius (the scene's box
// query through its broadphase, each collider's owner record looked up, as
// Vl2's prop world does) against a plain loop over every prop's box, which
// a user without a scene would write, the floor of the work.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Core/Collections/Dictionary.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Vara/World/DynamicProp/DpContext.h"
#include "bench/Vara/World/WldBenchContext.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

using namespace DynamicProp;

// Both benchmarks answer the same 64 queries over the same 2000 props, generated once and shared
// through World(). FindOwn hands the props to the prop context, whose world is a CBenchPropWorld:
// it makes a collider per prop, remembers the record behind it and turns the scene's hits back
// into records. FindPlain derives a flat vector of boxes from the same descriptors and scans it
// whole for each query. Both report hits per iteration, so the counters show whether the two sides
// find equally many.
constexpr unsigned PROPS = 2000;
constexpr unsigned QUERIES = 64;
constexpr float RADIUS = 300;
// Each prop's collider: a box of this radius and height standing on its place.
constexpr float PROP_RADIUS = 20, PROP_HEIGHT = 40;
constexpr uint32_t KEYFRAMED_BOX = 0x4;

// A base of CFindWorld rather than a member: bases are constructed before members and destroyed
// after them, so the collide system runs for the whole life of the map.
struct CKitStarted {
    CKitStarted() { CollideSystemInit(); }
    ~CKitStarted() { CollideSystemQuit(); }
};

// The props' world: keyframed boxes on the scene, owned by the world.
class CBenchPropWorld final : public IWorld, public IColliderNotify {
public:
    explicit CBenchPropWorld(CCollideScene* scene) : m_scene(scene), m_owners(8) {}
    void OnColliderNotify(const ColliderNotifyRecord&) override {}
    void* CreateCollider(const CRecord& record, const Quaternion& orientation) override {
        const PropDesc& d = record.GetDesc();
        CColliderKeyframed* collider = CColliderKeyframed::CreatePrimitive(
            m_scene, d.position, orientation, KEYFRAMED_BOX, 0, PROP_RADIUS, PROP_HEIGHT, this);
        if (!collider)
            return nullptr;
        collider->EnterScene();
        // The table borrows the record, which must stay valid until DestroyCollider removes the
        // entry. The const is cast away because QueryBox hands out mutable records.
        m_owners.Add(collider, const_cast<CRecord*>(&record));
        return collider;
    }
    void DestroyCollider(void* handle) override {
        auto* collider = static_cast<CColliderKeyframed*>(handle);
        // The entry goes before the release: the address is the key, and a later collider at the
        // same address could otherwise meet a stale record.
        m_owners.Remove(collider);
        collider->Release();
    }
    void* CreateModel(const CRecord&) override { return nullptr; }
    void ReleaseModel(void*) override {}
    void UpdateModelView(void*, const Coord3f&) override {}
    void SetModelHighlight(void*, bool) override {}
    void SetHighlightParams(const float*, const float*) override {}
    bool GetCameraPosition(Coord3f*) override { return false; }
    void QueryBox(const Coord3f& low, const Coord3f& high, TArray<CRecord*>* out) override {
        const float box[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
        // The scratch array is shared by all queries, so the last query's hits must go first. The
        // caller's array is only appended to.
        m_found.Clear();
        m_scene->FindCollidersInBox(1u << COLLIDER_TYPE_KEYFRAMED, box, &m_found);
        for (CCollider* collider : m_found)
            if (CRecord* const* record = collider->GetOwner() == this ? m_owners.Get(collider) : nullptr)
                out->Add(*record);
    }

private:
    CCollideScene* m_scene;
    TDictionary<CCollider*, CRecord*> m_owners;
    TArray<CCollider*> m_found;
};

struct CFindWorld : CKitStarted {
    cotest::CollideMap map{cotest::WriteCollideMap(nullptr, false)};
    std::vector<PropDesc> props;
    std::vector<Coord3f> at;

    CFindWorld() {
        // The fixed seed gives both sides one layout. A query reaches 300 units plus a prop's 20
        // each way, a 640 by 640 square out of 12000 by 12000, so away from the edges it meets
        // about 2000 * 409600 / 144000000, or 5.7 props.
        std::mt19937 random(116);
        std::uniform_real_distribution<float> place(-6000, 6000);
        for (uint32_t id = 1; id <= PROPS; ++id)
            props.push_back({id, 1, 0, 0, 1.0f, 0, 0, {place(random), place(random), 0}, {0, 0, 0}});
        for (unsigned i = 0; i < QUERIES; ++i)
            at.push_back({place(random), place(random), 0});
    }
};

CFindWorld& World() {
    static CFindWorld world;
    return world;
}

void FindOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CFindWorld& world = World();
    CBenchPropWorld props(world.map.scene);
    CContext::SetWorld(&props);
    CContext* context = DynamicPropClientContext();
    // The library may call this function several times to settle the iteration count, so each call
    // starts by resetting the context.
    context->Reset();
    context->OnMapLoaded();
    context->AddProps(world.props.data(), PROPS);
    if (context->PropCount() != PROPS)
        state.SkipWithError("the props did not all enter the world");
    TArray<uint32_t> found;
    size_t total = 0;
    for (auto _ : state) {
        for (const Coord3f& p : world.at) {
            found.Clear();
            context->FindPropsInRadius(p, RADIUS, &found);
            total += found.Count();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
    // Reset comes while the world is still installed to take its colliders back. The pointer is
    // then cleared because props is a local and dies on return.
    context->Reset();
    CContext::SetWorld(nullptr);
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

// Every prop's box (its collider's, as the scene holds it) tested against
// the query's cube.
void FindPlain(benchmark::State& state) {
    CFindWorld& world = World();
    struct Box {
        float low[3], high[3];
        uint32_t id;
    };
    std::vector<Box> boxes;
    for (const PropDesc& d : world.props)
        boxes.push_back({{d.position.x - PROP_RADIUS, d.position.y - PROP_RADIUS, d.position.z},
                         {d.position.x + PROP_RADIUS, d.position.y + PROP_RADIUS, d.position.z + PROP_HEIGHT},
                         d.propId});
    std::vector<uint32_t> found;
    size_t total = 0;
    for (auto _ : state) {
        for (const Coord3f& p : world.at) {
            found.clear();
            const float low[3] = {p.x - RADIUS, p.y - RADIUS, p.z - RADIUS};
            const float high[3] = {p.x + RADIUS, p.y + RADIUS, p.z + RADIUS};
            // Touching boxes count: a query at x = 0 ends at 300, and a prop at x = 320 begins
            // there, so it is found. Height never excludes a prop here, since all points lie at z
            // = 0.
            for (const Box& b : boxes)
                if (b.low[0] <= high[0] && b.high[0] >= low[0] && b.low[1] <= high[1] && b.high[1] >= low[1] &&
                    b.low[2] <= high[2] && b.high[2] >= low[2])
                    found.push_back(b.id);
            total += found.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

}  // namespace

BENCHMARK(FindOwn)->Name("DynamicPropFindInRadius/VsBruteForce/Vl");
BENCHMARK(FindPlain)->Name("DynamicPropFindInRadius/VsBruteForce/Peer");
