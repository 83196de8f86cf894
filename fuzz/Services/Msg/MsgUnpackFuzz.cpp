// Unpacks arbitrary bytes by message definitions with every kind of field.
// Input: 1 byte choosing the definition, then the bytes. Whatever comes
// back (complete, incomplete or invalid), nothing may be read or written
// outside the given bytes, the record and the allocator's blocks.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Services/Msg/MsgPack.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constinit MsgFieldDef s_item[] = {MsgField(MP_WORD), MsgField(MP_STRING, 8), MsgEnd()};
constinit MsgFieldDef s_nested[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 3, s_item), MsgEnd()};
constinit MsgFieldDef s_rich[] = {
    MsgId(7),
    MsgField(MP_BYTE),
    MsgField(MP_DWORD_PACKED),
    MsgField(MP_DWORD3_PACKED),
    MsgField(MP_QWORD),
    MsgField(MP_STRING, 16),
    MsgField(MP_CSTRING, 16),
    MsgField(MP_OPTIONAL, 0, s_item),
    MsgField(MP_ARRAY_VAR_SMALL, 4, s_item),
    MsgField(MP_ARRAY_FIXED, 2, g_msgElemDwordPacked),
    MsgField(MP_BUFFER_VAR_LARGE, MSG_PARAM_REPORT_FIRST_BYTE | 32),
    MsgField(MP_BUFFER_FIXED, 3),
    MsgField(MP_BYTE16),
    MsgEnd(),
};
constinit MsgFieldDef s_arrays[] = {
    MsgId(8),
    MsgField(MP_ARRAY_VAR_LARGE, 40, s_nested),
    MsgField(MP_ARRAY_VAR_SMALL, 9, g_msgElemString),
    MsgField(MP_OPTIONAL, 0, s_nested),
    MsgField(MP_BUFFER_VAR_SMALL, 200),
    MsgField(MP_SRV_END),
    MsgEnd(),
};
MsgFieldDef* const s_defs[] = {s_rich, s_arrays};

// The records of the definitions, as the packer reads them.
#pragma pack(push, 1)
struct Item {
    uint16_t word;
    const char16_t* text;
};
struct Nested {
    uint32_t packed;
    uint8_t itemCount;
    const Item* items;
};
struct Rich {
    uint16_t id;
    uint8_t byte;
    uint32_t packed;
    uint32_t words[4];
    uint64_t qword;
    const char16_t* text;
    const char* narrow;
    const Item* optional;
    uint8_t itemCount;
    const Item* items;
    const uint32_t* fixed;
    uint16_t bufferBytes;
    const uint8_t* buffer;
    const uint8_t* three;
    uint8_t guid[16];
};
struct Arrays {
    uint16_t id;
    uint16_t nestedCount;
    const Nested* nested;
    uint8_t textCount;
    const char16_t* const* texts;
    const Nested* optional;
    uint8_t bufferBytes;
    const uint8_t* buffer;
};
#pragma pack(pop)

// Seed: the choice byte, then the packer's bytes of the record.
template <class R>
void AddPacked(CFuzzSeeds& seeds, uint8_t choice, const R& record) {
    MsgFieldDef* def = s_defs[choice];
    MsgDefCacheSizes(def);
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    const uint8_t* packed = MsgPackToBuffer(&buffer, def, sizeof record, &record, &bytes);
    if (packed)
        seeds.Add(FuzzJoin({choice}, FuzzBytes(packed, packed + bytes)));
}

}  // namespace

// Seeds: records of both definitions with every field filled, and with the
// optional parts empty.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const Item item = {0x1234, u"opt"};
        const Item items[] = {{1, u"one"}, {2, u""}, {3, u"seven 7"}};
        const uint32_t fixed[2] = {300, 0xFFFFFFFF};
        const uint8_t buffer[5] = {9, 8, 7, 6, 5};
        const uint8_t three[3] = {1, 2, 3};
        Rich rich = {7,   0xAB, 16384,   {1, 2, 3, 0x40000005}, 0x0102030405060708ull, u"wide text", "narrow",
                     &item, 3,  items,   fixed,                 5,                     buffer,       three,    {}};
        for (uint8_t i = 0; i < 16; ++i)
            rich.guid[i] = i;
        AddPacked(seeds, 0, rich);
        rich.optional = nullptr;
        rich.itemCount = 0;
        rich.bufferBytes = 0;
        rich.text = u"";
        rich.narrow = "";
        AddPacked(seeds, 0, rich);

        const Nested nested[] = {{1, 2, items}, {0x10000000, 0, nullptr}, {5, 3, items}};
        const char16_t* const texts[] = {u"alpha", u"", u"gamma"};
        Arrays arrays = {8, 3, nested, 3, texts, &nested[2], 5, buffer};
        AddPacked(seeds, 1, arrays);
        arrays = {8, 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
        AddPacked(seeds, 1, arrays);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    MsgFieldDef* def = s_defs[data[0] % 2];
    MsgDefCacheSizes(def);
    // Exact-size heap copies: any access past them is caught.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<uint8_t> record(def[0].defSize);
    MsgBlockHeap heap(64);
    const uint8_t* source = bytes.data();
    bool invalid = false;
    int firstByte = 0;
    MsgUnpack(def, &source, bytes.data() + bytes.size(), record.data(), record.data() + record.size(), &heap, &invalid,
              &firstByte);
    TArray<uint8_t> buffer;
    MsgUnpackFromBuffer(&buffer, def, static_cast<uint32_t>(bytes.size()), bytes.data());
    return 0;
}
