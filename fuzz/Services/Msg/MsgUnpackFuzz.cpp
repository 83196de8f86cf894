// Unpacks arbitrary bytes by message definitions with every kind of field.
// Input: 1 byte choosing the definition, then the bytes. Whatever comes
// back (complete, incomplete or invalid), nothing may be read or written
// outside the given bytes, the record and the allocator's blocks.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Services/Msg/MsgPack.h"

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

}  // namespace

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
