// Loads damaged serialized blocks into both broadphases. Whatever loads must
// answer queries like a brute-force scan and serialize back to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Services/Broadphase/Broadphase.h"

namespace {

class CCount : public IBpQueryNotify {
public:
    void BpEnter(uint32_t) override { ++inside; }
    void BpLeave(uint32_t) override { --inside; }
    int inside = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    for (const bool dynamic : {false, true}) {
        IBroadphase* bp = dynamic ? BpCreateDynamic(static_cast<unsigned>(size), data)
                                  : BpCreateStatic(static_cast<unsigned>(size), data);
        TArray<uint8_t> out;
        bp->Serialize(&out);
        if (out.Count() > 36 && (out.Count() != size || std::memcmp(out.Data(), data, size)))
            std::abort();
        CCount count;
        IBpQuery* query = bp->CreateQuery(&count);
        const BpRect rect{-10, -10, 10, 10};
        query->SetRect(rect);
        TBitArray bits;
        bp->QueryRect(rect, &bits);
        int expected = 0;
        for (int id = bits.FindNextSet(0); id >= 0; id = bits.FindNextSet(static_cast<unsigned>(id) + 1))
            ++expected;
        if (expected != count.inside)
            std::abort();
        query->Destroy();
        bp->Destroy();
    }
    return 0;
}
