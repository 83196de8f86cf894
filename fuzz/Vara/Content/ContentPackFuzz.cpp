// Arbitrary bytes as two content packs of a set (the first four bytes say
// where the first ends), loaded with the content key: the chunk, its texts
// (plain or enciphered), every fix-up and tracked reference and the record
// indexes. A load that succeeds is looked through; either way nothing may
// read or write outside the bytes and the arena.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Platform.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Content/CnInt.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Seeds are pairs of packs that refer to each other, joined behind a length word; an input is cut
// at that word and loaded as one set. The same key enciphers the second pack of some seeds and is
// handed to the loader for every input. After a good load the maps and a namespace are added and
// all references resolved. Sets and arena are emptied after each load, so inputs do not build on
// one another.
constexpr uint8_t KEY[] = {1, 2, 3, 4, 5, 6, 7, 8};

// The first pack is written plain in every seed, so an enciphered second one gives a set that
// mixes both kinds.
FuzzBytes Pair(const CContentPackBuilder& a, const CContentPackBuilder& b, bool encipherSecond) {
    TArray<uint8_t> first, second;
    a.Write(&first, 0, nullptr);
    b.Write(&second, encipherSecond ? sizeof KEY : 0, encipherSecond ? KEY : nullptr);
    FuzzBytes bytes(4);
    BytesStoreLe32(bytes.data(), first.Count());
    bytes.insert(bytes.end(), first.begin(), first.end());
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

FuzzBytes Seed(uint32_t flags, bool encipherSecond) {
    CContentPackBuilder a(flags), b(flags);
    a.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
    a.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
    a.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    a.AddNamespace(u"Zone", Content::NAMESPACE_DOMAIN_MAP, CONTENT_NO_OFFSET);
    a.AddNamespace(u"Town", Content::NAMESPACE_DOMAIN_MAP, 1);
    a.AddFileRef(u"ref.dat");
    const Guid guid = {};
    const uint32_t one = a.AddStandardRecord(Content::CONTENT_TYPE_ITEM, 0, &guid, 3, 1, u"A.One", u"One", 48);
    const uint32_t map = a.AddStandardRecord(Content::CONTENT_TYPE_MAP, 0, nullptr, 0, 9, u"Maps.Zone", nullptr,
                                             ContentSchema::MAP_RECORD_BYTES);
    a.SetTextSlot(a.RecordOffset(map) + ContentSchema::MAP_NAMESPACE_NAME, u"Zone");
    const uint32_t two = b.AddStandardRecord(Content::CONTENT_TYPE_ITEM, 2, nullptr, 0, 2, u"B.Two", nullptr, 48);
    // The links come after both records exist, since each needs the other record's offset. The
    // slots at 36 and 40 lie inside the 48-byte record.
    a.SetExternalSlot(a.RecordOffset(one) + 36, 1, b.RecordOffset(two));
    a.SetFileRefSlot(a.RecordOffset(one) + 40, 0);
    b.SetTextSlot(b.RecordOffset(two) + 36, u"text");
    b.AddTrackedReference(b.RecordOffset(two) + 36, 0, a.RecordOffset(one));
    return Pair(a, b, encipherSecond);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    PlatformInit();
    ContentArenaStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(0, false));
        seeds.Add(Seed(0, true));
        seeds.Add(Seed(CONTENT_FLAG_MANGLED_NAMES, true));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 0x100000)
        return 0;
    const uint32_t split = BytesLoadLe32(data);
    const uint32_t rest = static_cast<uint32_t>(size - 4);
    // Keeps the second size from wrapping. With 104 bytes and a split of 60 the images hold 60 and
    // 40; a split of 0 or of everything leaves one of them empty.
    if (split > rest)
        return 0;
    const uint8_t* images[2] = {data + 4, data + 4 + split};
    const uint32_t sizes[2] = {split, rest - split};
    CnContentSet* set = CnSetCreate(nullptr);
    if (CnSetLoadImages(set, 2, images, sizes, sizeof KEY, KEY)) {
        const uint32_t never = 0;
        CnDataAddAllMaps(set, &never);
        // The second set is made from the first one's files, so it is destroyed before it.
        CnContentSet* map = CnSetCreate(set->files);
        CnDataAddNamespace(map, u"Town", true);
        for (const ContentRef ref : set->refs) {
            // A load that succeeds must leave no reference that fails to resolve.
            if (!CnDataResolve(set, ref))
                __builtin_trap();
        }
        CnSetDestroy(map);
    }
    // Reached after a failed load too; the arena is reset only once both sets are gone.
    CnSetDestroy(set);
    ContentArenaReset();
    return 0;
}
