// The geometry buffer pool on the null device: slices and stride padding,
// buffers of their own for large requests, dynamic classes and their lock
// flags, stealing, trimming, the frame counter, preallocation, the creation
// fall-backs and the instance buffer.

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

namespace {

class Dx9BufferTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9BufferStartup();
    }

    void Open(int32_t prealloc = 0) {
        ASSERT_TRUE(Create());
        GrDeviceSetMetricAllModes(GR_METRIC_BUFFER_PREALLOC, prealloc);
        Mark("test");
    }

    CDxBufferAllocator* Pool() { return Dx9BuffersGetAllocator(Context()); }

    CDxBufferAlloc* Vertices(uint32_t stride, uint32_t count, bool dynamic = false) {
        uint32_t fvf = 0;
        return Pool()->AllocVertex(Context(), 0x12, stride, count, &fvf, dynamic, MemCategoryGetDynamicGeo());
    }

    void Frames(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            Pool()->EndFrame();
    }
};

TEST_F(Dx9BufferTest, StaticRequestsTakeWholeSlicesAtOffsetsPaddedToTheirStride) {
    Open();
    CDxBufferAlloc* first = Vertices(4, 16);  // one 64-byte slice of a 2 KiB buffer
    CDxBufferAlloc* second = Vertices(12, 8);  // 96 bytes: two slices from 64, padded to 72
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->buffer, second->buffer);
    EXPECT_EQ(first->buffer->size, 2048u);
    EXPECT_EQ(second->bitMask, 0x6u);
    EXPECT_EQ(second->offset, 72u);
    EXPECT_EQ(second->size, 128u);
    uint32_t start = 0, count = 0;
    DxBufferAllocGetRange(second, &start, &count);
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexBuffer), 1u);
    EXPECT_EQ(Count("CreateVertexBuffer(2048, 0x208, 0x0, 0 "), 1u);
    EXPECT_EQ(Pool()->GetLiveBytes(), 64u + 96u);
    // Freed at a frame end long enough after its last use, its slices are free again.
    Pool()->FreeDeferred(second);
    Frames(5);
    EXPECT_EQ(first->buffer->bitMask, 0x1u);
    EXPECT_EQ(Pool()->GetLiveBytes(), 64u);
}

// Many requests of both kinds and lifetimes, mixed sizes and strides, freed
// in random order: each lands where a first fit in the order buffers were
// made puts it (the home class, then the next; the first run of free slices
// that holds the bytes after the stride pad), or in a new buffer.
TEST_F(Dx9BufferTest, RequestsTakeTheFirstFittingRunInBufferOrder) {
    Open();
    std::mt19937 random(11);
    std::map<std::pair<bool, uint32_t>, std::vector<CDxBuffer*>> made;  // (vertex, class) in creation order
    std::vector<CDxBufferAlloc*> live;
    unsigned placed = 0, created = 0;
    for (int step = 0; step < 4000; ++step) {
        if (!live.empty() && random() % 100 < 45) {
            const size_t at = random() % live.size();
            Pool()->Free(live[at]);
            live[at] = live.back();
            live.pop_back();
            continue;
        }
        const bool isVertex = random() % 4 != 0;
        const bool dynamic = random() % 5 == 0;
        const uint32_t stride = isVertex ? 12 + 4 * (random() % 11) : 2;
        const uint32_t count = random() % 50 == 0 ? 1000 + random() % 12000 : 1 + random() % 500;
        const uint32_t size = stride * count;
        uint32_t home = dynamic ? 7 : 0;
        while (home < DX_BUFFER_POOLS && DX_BUFFER_SIZES[home] < size)
            ++home;
        CDxBuffer* wantBuffer = nullptr;
        uint32_t wantOffset = 0, wantMask = 0;
        for (uint32_t pool = home; !wantBuffer && pool <= home + 1 && pool < DX_BUFFER_POOLS; ++pool) {
            const uint32_t slice = DX_BUFFER_SIZES[pool] / DX_BUFFER_SLICES;
            const uint32_t slices = (size + slice - 1) / slice;
            const uint32_t mask = slices >= 32 ? 0xFFFFFFFFu : (1u << slices) - 1;
            for (CDxBuffer* buffer : made[{isVertex, pool}]) {
                if (wantBuffer || (buffer->dynamic != 0) != dynamic)
                    continue;
                for (uint32_t start = 0; start + slices <= DX_BUFFER_SLICES; ++start) {
                    const uint32_t pad = (stride - start * slice % stride) % stride;
                    if (!(buffer->bitMask & (mask << start)) && size + pad <= slices * slice) {
                        wantBuffer = buffer;
                        wantOffset = start * slice + pad;
                        wantMask = mask << start;
                        break;
                    }
                }
            }
        }
        uint32_t fvf = 0;
        CDxBufferAlloc* alloc = isVertex
                                    ? Pool()->AllocVertex(Context(), 0x12, stride, count, &fvf, dynamic, 0)
                                    : Pool()->Alloc(Context(), false, stride, count, dynamic, 0);
        ASSERT_TRUE(alloc);
        if (home == DX_BUFFER_POOLS) {
            EXPECT_EQ(alloc->buffer->pool, BUFFER_POOL_UNPACKED);
        } else if (wantBuffer) {
            ++placed;
            ASSERT_EQ(alloc->buffer, wantBuffer) << "step " << step;
            ASSERT_EQ(alloc->offset, wantOffset) << "step " << step;
            ASSERT_EQ(alloc->bitMask, wantMask) << "step " << step;
        } else {
            ++created;
            ASSERT_EQ(alloc->buffer->pool, home) << "step " << step;
            ASSERT_EQ(alloc->offset, 0u);
            made[{isVertex, home}].push_back(alloc->buffer);
        }
        live.push_back(alloc);
    }
    // The workload reuses buffers far more than it makes them.
    EXPECT_GT(placed, 10 * created);
    for (CDxBufferAlloc* alloc : live)
        Pool()->Free(alloc);
}

// Each request goes to the first class from its lifetime's first whose
// buffers hold it: at every class size and two bytes past it.
TEST_F(Dx9BufferTest, ARequestsClassIsTheFirstThatHoldsItsBytes) {
    Open();
    struct Case {
        uint32_t bytes;
        bool dynamic;
        uint32_t pool;
    };
    std::vector<Case> cases{{2, false, 0}, {2, true, 7}};
    for (uint32_t pool = 0; pool < DX_BUFFER_POOLS; ++pool) {
        const uint32_t next = pool + 1 < DX_BUFFER_POOLS ? pool + 1 : BUFFER_POOL_UNPACKED;
        cases.push_back({DX_BUFFER_SIZES[pool], false, pool});
        cases.push_back({DX_BUFFER_SIZES[pool] + 2, false, next});
        if (pool >= 7) {
            cases.push_back({DX_BUFFER_SIZES[pool], true, pool});
            cases.push_back({DX_BUFFER_SIZES[pool] + 2, true, next});
        }
    }
    for (const Case& row : cases) {
        CDxBufferAlloc* alloc = Pool()->Alloc(Context(), false, 2, row.bytes / 2, row.dynamic, 0);
        ASSERT_TRUE(alloc && alloc->buffer);
        EXPECT_EQ(alloc->buffer->pool, row.pool) << row.bytes << (row.dynamic ? " dynamic" : " static");
        EXPECT_EQ(alloc->offset, 0u);
        Pool()->Free(alloc);
    }
}

TEST_F(Dx9BufferTest, RequestsAbove512KiBGetABufferOfTheirOwnThatGoesWithThem) {
    Open();
    CDxBufferAlloc* large = Vertices(4, 131073);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->buffer->pool, BUFFER_POOL_UNPACKED);
    EXPECT_EQ(large->buffer->size, 524292u);
    EXPECT_EQ(large->offset, 0u);
    EXPECT_EQ(Pool()->GetTotalBytes(), 524292u);
    Pool()->FreeDeferred(large);
    Frames(5);
    EXPECT_EQ(Pool()->GetTotalBytes(), 0u);
    EXPECT_EQ(Pool()->GetBufferCount(), 0u);
}

TEST_F(Dx9BufferTest, DynamicDataComesFromTheLargeClassesAndDiscardsOncePerBufferPerFrame) {
    Open();
    CDxBufferAlloc* a = Vertices(4, 250, true);
    CDxBufferAlloc* b = Vertices(4, 250, true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->buffer, b->buffer);
    EXPECT_EQ(a->buffer->size, 262144u);
    EXPECT_TRUE(a->buffer->dynamic);
    ASSERT_TRUE(Pool()->Lock(Context(), a));
    Pool()->Unlock(a);
    ASSERT_TRUE(Pool()->Lock(Context(), b));
    Pool()->Unlock(b);
    EXPECT_EQ(Count("Lock(0, 1000, 0x2800)"), 1u);
    EXPECT_EQ(Count("Lock(8192, 1000, 0x1800)"), 1u);
    // Dynamic allocations end with the frame; the next frame's first lock discards again.
    Frames(1);
    EXPECT_EQ(Pool()->GetLiveBytes(), 0u);
    CDxBufferAlloc* c = Vertices(4, 250, true);
    ASSERT_TRUE(Pool()->Lock(Context(), c));
    Pool()->Unlock(c);
    EXPECT_EQ(Count("0x2800)"), 2u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexBuffer), 1u);
    // A static request never shares a dynamic buffer.
    EXPECT_NE(Vertices(4, 250)->buffer, c->buffer);
}

TEST_F(Dx9BufferTest, AStaticAllocationIdleMoreThan30FramesIsStolenInsteadOfANewBuffer) {
    for (const uint32_t idle : {30u, 31u}) {
        SCOPED_TRACE(idle);
        Open();
        CDxBufferAlloc* victim = Vertices(16, 120);  // 30 slices of a 2 KiB buffer
        CDxBuffer* buffer = victim->buffer;
        Frames(idle);
        Mark("request");
        CDxBufferAlloc* thief = Vertices(8, 125);  // 15 slices of bytes and one for the stride pad
        ASSERT_TRUE(thief);
        if (idle == 30) {
            EXPECT_EQ(victim->GetTarget(), buffer);
            EXPECT_EQ(Calls(D3D9_NULL_CreateVertexBuffer), 1u);
        } else {
            EXPECT_EQ(victim->GetTarget(), nullptr);
            EXPECT_EQ(thief->buffer, buffer);
            EXPECT_EQ(thief->bitMask, 0xFFFFu);
            EXPECT_EQ(Calls(D3D9_NULL_CreateVertexBuffer), 0u);
            // The owner gives the emptied record up and it is freed at a frame end.
            Pool()->FreeDeferred(victim);
            Frames(1);
            EXPECT_EQ(buffer->bitMask, 0xFFFFu);
        }
        Destroy();
    }
}

// The frame end's ageing walks every live allocation, whichever were freed
// before the last one was made: the oldest, one between, the newest, all.
TEST_F(Dx9BufferTest, AgeingReachesEveryLiveAllocationWhicheverWereFreedBefore) {
    for (const std::vector<size_t>& freed : std::vector<std::vector<size_t>>{{0}, {1}, {2}, {0, 2}, {2, 1, 0}}) {
        SCOPED_TRACE(testing::PrintToString(freed));
        Open();
        std::vector<CDxBufferAlloc*> allocs = {Vertices(4, 16), Vertices(4, 16), Vertices(4, 16)};
        for (const size_t at : freed) {
            Pool()->Free(allocs[at]);
            allocs[at] = nullptr;
        }
        allocs.push_back(Vertices(4, 16));
        Pool()->SetFrame(Pool()->GetFrame() + 1801);
        Frames(1);
        for (CDxBufferAlloc* alloc : allocs) {
            if (alloc) {
                EXPECT_EQ(alloc->GetTarget(), nullptr);
            }
        }
        for (CDxBufferAlloc* alloc : allocs) {
            if (alloc)
                Pool()->Free(alloc);
        }
        Destroy();
    }
}

TEST_F(Dx9BufferTest, IdleBuffersAreTrimmedBelow64MiBOnlyWhileLittleIsLive) {
    struct Case {
        unsigned kept;  // of 140 half-MiB allocations
        uint64_t total;
    };
    for (const Case& row : {Case{60, 127u * 0x80000}, Case{100, 140u * 0x80000}}) {
        SCOPED_TRACE(row.kept);
        Open();
        std::vector<CDxBufferAlloc*> allocs;
        for (unsigned i = 0; i < 140; ++i)
            allocs.push_back(Vertices(4, 131072));
        ASSERT_EQ(Pool()->GetTotalBytes(), 70u << 20);
        CDxBuffer* firstEmptied = allocs[row.kept]->buffer;
        for (unsigned i = row.kept; i < 140; ++i)
            Pool()->FreeDeferred(allocs[i]);
        // Given-up static allocations are freed once 3 frames have passed since their last use.
        Frames(5);
        EXPECT_EQ(Pool()->GetLiveBytes(), uint64_t{row.kept} * 0x80000);
        Frames(31);
        EXPECT_EQ(Pool()->GetTotalBytes(), row.total);
        // Allocations in a trimmed buffer have lost it.
        EXPECT_EQ(allocs[0]->GetTarget() == nullptr, row.kept == 60);
        // The buffers left keep their places in the search (the trimmed
        // ones were ahead of them): the next request takes the first emptied
        // buffer, not a new one.
        CDxBufferAlloc* again = Vertices(4, 131072);
        EXPECT_EQ(again->buffer, firstEmptied);
        EXPECT_EQ(Pool()->GetTotalBytes(), row.total);
        Destroy();
    }
}

TEST_F(Dx9BufferTest, TheFrameCounterSkipsZero) {
    Open();
    Pool()->SetFrame(0xFFFFFFFF);
    Frames(1);
    EXPECT_EQ(Pool()->GetFrame(), 1u);
}

TEST_F(Dx9BufferTest, PreallocationMakesTheTableOfStaticBuffersWhenTheMetricAsks) {
    for (const int32_t prealloc : {0, 1}) {
        SCOPED_TRACE(prealloc);
        Open(prealloc);
        CLogCapture log;
        Pool();
        bool logged = false;
        for (const std::string& line : log.Take())
            logged = logged || line == "Debug:Preallocated 31296KB of index and vertex buffers.";
        EXPECT_EQ(logged, prealloc == 1);
        EXPECT_EQ(Calls(D3D9_NULL_CreateIndexBuffer), prealloc ? 784u : 0u);
        EXPECT_EQ(Calls(D3D9_NULL_CreateVertexBuffer), prealloc ? 736u : 0u);
        EXPECT_EQ(Pool()->GetTotalBytes(), prealloc ? 31296u * 1024 : 0u);
        // Static geometry then needs no new buffer.
        if (prealloc) {
            Vertices(32, 100);
            EXPECT_EQ(Calls(D3D9_NULL_CreateVertexBuffer), 736u);
        }
        Destroy();
    }
}

TEST_F(Dx9BufferTest, AFailedCreationEvictsThenTriesSystemMemoryThenGivesUp) {
    struct Case {
        uint32_t failures;
        D3d9Result result;
        bool made;
        unsigned tries;
        unsigned systemMemory;
    };
    const D3d9Result noMemory = D3DERR_OUTOFVIDEOMEMORY;
    for (const Case& row : {Case{1, noMemory, true, 2, 0}, Case{2, noMemory, true, 3, 1},
                            Case{3, noMemory, false, 3, 1}, Case{1, D3DERR_DEVICELOST, false, 1, 0}}) {
        SCOPED_TRACE(row.failures);
        Open();
        Control()->FaultAdd({D3D9_NULL_CreateVertexBuffer, 0, row.failures, row.result});
        CLogCapture log;
        CDxBufferAlloc* alloc = Vertices(4, 16);
        EXPECT_EQ(alloc != nullptr, row.made);
        EXPECT_EQ(Calls(D3D9_NULL_CreateVertexBuffer), row.tries);
        EXPECT_EQ(Calls(D3D9_NULL_EvictManagedResources), row.result == noMemory ? 1u : 0u);
        EXPECT_EQ(Count("CreateVertexBuffer(2048, 0x208, 0x0, 2 "), row.systemMemory);
        EXPECT_EQ(Context()->devLost, row.result == D3DERR_DEVICELOST);
        EXPECT_EQ(Pool()->GetBufferCount(), row.made ? 1u : 0u);
        if (row.result == noMemory) {
            const std::vector<std::string> lines = log.Take();
            ASSERT_GE(lines.size(), 1u);
            EXPECT_EQ(lines[0], "Perf:Unable to allocate Dx9 buffer, evicting managed resources.");
        }
        Context()->devLost = false;
        Destroy();
    }
}

TEST_F(Dx9BufferTest, RunningOutOfMemoryEndsTheProgramWithTheBufferNamed) {
    Open();
    // Evicting and system memory do not help either.
    Control()->FaultAdd({D3D9_NULL_CreateIndexBuffer, 0, 3, D3D9_E_OUTOFMEMORY});
    EXPECT_ASSERTION(Pool()->Alloc(Context(), false, 2, 30, false, MemCategoryGetDynamicGeo()),
                     "DxBuffer (type:static) (pool:0) (size:2048)");
}

TEST_F(Dx9BufferTest, TheInstanceBufferAppendsWithinAFrameAndGrowsToAPowerOfTwo) {
    Open();
    CDxInstanceBuffer buffer(Context());
    EXPECT_EQ(buffer.GetCapacity(), DX_INSTANCE_BUFFER_MIN);
    void* data = nullptr;
    uint32_t offset = 0;
    ASSERT_TRUE(buffer.Lock(Context(), 480, &data, &offset));
    buffer.Unlock(Context());
    ASSERT_TRUE(buffer.Lock(Context(), 480, &data, &offset));
    buffer.Unlock(Context());
    EXPECT_EQ(offset, 480u);
    EXPECT_EQ(Count("Lock(0, 480, 0x2000)"), 1u);
    EXPECT_EQ(Count("Lock(480, 480, 0x1000)"), 1u);
    ASSERT_TRUE(buffer.Lock(Context(), 0x180000, &data, &offset));
    buffer.Unlock(Context());
    EXPECT_EQ(buffer.GetCapacity(), 0x200000u);
    buffer.EndFrame();
    ASSERT_TRUE(buffer.Lock(Context(), 16, &data, &offset));
    buffer.Unlock(Context());
    EXPECT_EQ(offset, 0u);
}

}  // namespace
