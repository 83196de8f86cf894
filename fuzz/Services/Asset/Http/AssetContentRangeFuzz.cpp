// A content server's reply head through the reading of a ranged download's
// range: the head is parsed as the HTTP client parses it, then its
// Content-Range (or its absence) is read against a body length. A range
// that is accepted describes exactly that body inside the total, and the
// reply writer's form of it reads back to the same range.
//
// Input: bytes 0-3 the body length (little-endian), then the reply head.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// The head the reply writer makes: a status, an optional range, the
// checksum headers a content server adds, no body.
FuzzBytes WrittenHead(uint32_t status, bool ranged, uint64_t first, uint64_t last, uint64_t total) {
    CInetMsgOut out(INET_OUT_HTTP);
    out.StartReply(status);
    if (ranged)
        out.SetContentRange(first, last, total);
    out.AddHeader("X-Tolm-Checksum-Raw", "0x1234abcd");
    out.AddHeader("X-Tolm-Checksum-Ext", "-5");
    out.EndHead();
    TArray<uint8_t> bytes;
    out.CopyBytes(&bytes);
    return FuzzBytes(bytes.Data(), bytes.Data() + bytes.Count());
}

FuzzBytes Seed(uint32_t bodyLength, const FuzzBytes& head) {
    FuzzBytes out(4);
    BytesStoreLe32(out.data(), bodyLength);
    out.insert(out.end(), head.begin(), head.end());
    return out;
}

// Parses a whole head; the message, or null (returned to the pool).
CInetMsg* ParseHead(const uint8_t* bytes, uint32_t count) {
    CInetMsg* msg = InetMsgPoolGet();
    bool complete = false;
    uint32_t used = 0;
    if (msg->ParseHead(&complete, &used, bytes, count) && complete)
        return msg;
    InetMsgPoolPut(msg);
    return nullptr;
}

}  // namespace

// An assertion is a finding: abort, so that the fuzzer keeps the input.
// Seeds: the writer's heads of ranges that fit their bodies, of ranges that
// do not (wrong length, end past the total, total past 32 bits), of whole
// replies without a range, and of a 206 reply without one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(5, WrittenHead(206, true, 0, 4, 10)));
        seeds.Add(Seed(1, WrittenHead(206, true, 4294967294u, 4294967294u, 4294967295u)));
        seeds.Add(Seed(65536, WrittenHead(206, true, 131072, 196607, 1000000)));
        seeds.Add(Seed(6, WrittenHead(206, true, 0, 4, 10)));
        seeds.Add(Seed(10, WrittenHead(206, true, 5, 14, 10)));
        seeds.Add(Seed(1, WrittenHead(206, true, 4294967296ull, 4294967296ull, 4294967297ull)));
        seeds.Add(Seed(300, WrittenHead(200, false, 0, 0, 0)));
        seeds.Add(Seed(300, WrittenHead(206, false, 0, 0, 0)));
    });
    ErrorSetHandler(
        [](ErrorRecord* record) -> bool {
            std::fprintf(stderr, "%s:%u: %s\n", record->GetFile(), record->GetLine(), record->GetText());
            __builtin_trap();
        },
        nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 0x10000)
        return 0;
    const uint32_t bodyLength = BytesLoadLe32(data);
    // An exact-size copy: a read past the head is caught.
    const std::string head(reinterpret_cast<const char*>(data + 4), size - 4);
    CInetMsg* msg = ParseHead(reinterpret_cast<const uint8_t*>(head.data()), static_cast<uint32_t>(head.size()));
    if (!msg)
        return 0;
    uint32_t start = 0, end = 0, total = 0;
    const bool read = AssetHttpReadRange(msg, bodyLength, &start, &end, &total);
    InetMsgPoolPut(msg);
    if (!read || !bodyLength)
        return 0;
    if (start > end || end >= total || end - start + 1 != bodyLength)
        abort();
    const FuzzBytes again = WrittenHead(206, true, start, end, total);
    CInetMsg* written = ParseHead(again.data(), static_cast<uint32_t>(again.size()));
    if (!written)
        abort();
    uint32_t start2 = 0, end2 = 0, total2 = 0;
    if (!AssetHttpReadRange(written, bodyLength, &start2, &end2, &total2) || start2 != start || end2 != end ||
        total2 != total)
        abort();
    InetMsgPoolPut(written);
    return 0;
}
