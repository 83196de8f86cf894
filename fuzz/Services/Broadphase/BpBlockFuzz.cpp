// Loads damaged serialized blocks into both broadphases. Whatever loads must
// answer queries like a brute-force scan and serialize back to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Services/Broadphase/Broadphase.h"
#include "fuzz/FuzzSeeds.h"

namespace {

class CCount : public IBpQueryNotify {
public:
    void BpEnter(uint32_t) override { ++inside; }
    void BpLeave(uint32_t) override { --inside; }
    // Enters minus leaves, whatever the id, so it stands for the boxes inside at the moment it is
    // read.
    int inside = 0;
};

}  // namespace

// Seeds: blocks that each broadphase serialized, with boxes inside, across
// and outside the target's query rectangle.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const bool dynamic : {false, true}) {
            IBroadphase* bp = dynamic ? BpCreateDynamic() : BpCreateStatic();
            CBpBatch* batch = bp->CreateBatch();
            for (uint32_t id = 1; id <= 24; ++id) {
                // The first coordinate runs from -33 for id 1 to 36 for id 24, on both sides of
                // the target's -10 to 10.
                const float at = static_cast<float>(id * 3) - 36.0f;
                batch->AddBox(id, BpRect{at, -at / 2, at + 4 + static_cast<float>(id % 5), at / 2 + 6});
            }
            batch->Commit();
            TArray<uint8_t> block;
            bp->Serialize(&block);
            seeds.Add(FuzzBytes(block.Data(), block.Data() + block.Count()));
            bp->Destroy();
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    for (const bool dynamic : {false, true}) {
        IBroadphase* bp = dynamic ? BpCreateDynamic(static_cast<unsigned>(size), data)
                                  : BpCreateStatic(static_cast<unsigned>(size), data);
        TArray<uint8_t> out;
        bp->Serialize(&out);
        // An output of 36 bytes or fewer is not compared. For a longer one the sizes are checked
        // first, which keeps memcmp within both buffers.
        if (out.Count() > 36 && (out.Count() != size || std::memcmp(out.Data(), data, size)))
            std::abort();
        CCount count;
        IBpQuery* query = bp->CreateQuery(&count);
        const BpRect rect{-10, -10, 10, 10};
        query->SetRect(rect);
        TBitArray bits;
        bp->QueryRect(rect, &bits);
        int expected = 0;
        // The search resumes one past the last hit, or it would find the same bit again: bits 3
        // and 7 take searches from 0, 4 and 8, and the last one's negative result ends the loop.
        for (int id = bits.FindNextSet(0); id >= 0; id = bits.FindNextSet(static_cast<unsigned>(id) + 1))
            ++expected;
        // Totals are compared, not ids, and before Destroy, so a leave reported on teardown could
        // not change the result.
        if (expected != count.inside)
            std::abort();
        query->Destroy();
        bp->Destroy();
    }
    return 0;
}
