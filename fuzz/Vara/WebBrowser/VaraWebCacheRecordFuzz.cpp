// Any bytes as the cache record of local archive file 12 (another build, a
// damaged archive or a hand-made file may have written them). A record is
// taken only at its full size with both magic values; its name always ends
// inside the record; written back it is the bytes read but for that end;
// and a name the client would delete a folder by is exactly
// "vl2cache-{GUID}", never a path.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "fuzz/FuzzSeeds.h"

namespace {

FuzzBytes Record(const char16_t* name, uint32_t head = VaraWebCacheRecord::MAGIC_HEAD) {
    VaraWebCacheRecord record{};
    record.magicHead = head;
    record.build = 42;
    StrCopy(record.name, name, VaraWebCacheRecord::NAME_CHARS);
    record.magicTail = VaraWebCacheRecord::MAGIC_TAIL;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return FuzzBytes(bytes, bytes + sizeof record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Record(u"vl2cache-{0123ABCD-4567-89AB-CDEF-0123456789AB}"));
        seeds.Add(Record(u"vl2cache-{../../../home/player/.ssh/x}"));
        seeds.Add(Record(u"/home/player"));
        seeds.Add(Record(u"vl2cache-{0123ABCD-4567-89AB-CDEF-0123456789AB}", 0x41524150));
        seeds.Add(FuzzText("short"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VaraWebCacheRecord record;
    const bool valid = VaraWebReadCacheRecord(data, static_cast<uint32_t>(size), &record);
    uint32_t head = 0, tail = 0;
    if (size >= sizeof record) {
        std::memcpy(&head, data, 4);
        std::memcpy(&tail, data + sizeof record - 4, 4);
    }
    const bool expected = size >= sizeof record && head == VaraWebCacheRecord::MAGIC_HEAD &&
                          tail == VaraWebCacheRecord::MAGIC_TAIL;
    if (valid != expected)
        std::abort();
    if (!valid)
        return 0;
    if (record.name[VaraWebCacheRecord::NAME_CHARS - 1] != 0)
        std::abort();
    // Back to bytes: the input's first 532 bytes with the name's last unit zero.
    uint8_t again[sizeof record];
    std::memcpy(again, &record, sizeof record);
    const size_t last = offsetof(VaraWebCacheRecord, name) + (VaraWebCacheRecord::NAME_CHARS - 1) * 2;
    for (size_t i = 0; i < sizeof record; ++i)
        if (again[i] != (i == last || i == last + 1 ? 0 : data[i]))
            std::abort();
    if (VaraWebIsCacheFolderName(record.name)) {
        const unsigned length = StrLen(record.name);
        if (length != 47 || StrCmp(record.name, u"vl2cache-{", 10) != 0 || record.name[46] != u'}')
            std::abort();
        for (unsigned i = 0; i < length; ++i)
            if (record.name[i] == u'/' || record.name[i] == u'\\' || (record.name[i] == u'.'))
                std::abort();
    }
    return 0;
}
