#pragma once
// The pack-file module's own parts: the chunk record, the pack-file object,
// the checks of chunk bytes and the chunk writer.

#include <cstdint>

#include "Core/Basics/Bytes.h"
#include "Core/Collections/Array.h"
#include "Services/Packfile/PfFormat.h"
#include "Services/Packfile/Packfile.h"

// Pointer fields hold addresses, not offsets.
constexpr uint32_t CHUNK_FLAG_RAW_POINTERS = 0x80000000;

// In memory every pointer field is this wide.
constexpr unsigned PACK_NATIVE_POINTER = 8;

struct PackChunk {
    uint32_t code = 0;
    TArray<uint8_t> buffer;      // the data when the chunk owns it; empty while it lies in the image
    uint32_t bytes = 0;
    uint32_t flags = 0;
    uint32_t descriptorOffset = 0;
    uint8_t* ptr = nullptr;
    uint32_t readLock = 0;
    uint32_t version = 0;
    uint32_t fileVersion = 0;

    bool OwnsData() const { return buffer.Count() && ptr == buffer.Data(); }
    // Points the chunk at its own buffer.
    void TakeBuffer(TArray<uint8_t>&& data, uint32_t newDescriptorOffset) {
        buffer = static_cast<TArray<uint8_t>&&>(data);
        ptr = buffer.Data();
        bytes = buffer.Count();
        descriptorOffset = newDescriptorOffset;
        flags &= ~CHUNK_FLAG_RAW_POINTERS;
    }
};

inline uint32_t PfLoad32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? BytesLoadBe32(p) : BytesLoadLe32(p);
}
inline uint16_t PfLoad16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? BytesLoadBe16(p) : BytesLoadLe16(p);
}
inline void PfStore32(uint8_t* p, uint32_t v, bool bigEndian) {
    if (bigEndian)
        BytesStoreBe32(p, v);
    else
        BytesStoreLe32(p, v);
}
inline void PfStore16(uint8_t* p, uint16_t v, bool bigEndian) {
    if (bigEndian)
        BytesStoreBe16(p, v);
    else
        BytesStoreLe16(p, v);
}
// A pointer field in offset form: the offset, then in the 8-byte layout its
// sign extension.
inline void PfStoreOffset(uint8_t* p, int32_t offset, unsigned pointerSize, bool bigEndian) {
    PfStore32(p, static_cast<uint32_t>(offset), bigEndian);
    if (pointerSize == 8)
        PfStore32(p + 4, offset < 0 ? 0xFFFFFFFFu : 0u, bigEndian);
}

// Whether the data ends with a footer; its two offsets.
bool PfHasFooter(const uint8_t* data, uint32_t bytes, bool bigEndian);
inline uint32_t PfFooterStrings(const uint8_t* data, uint32_t bytes, bool bigEndian) {
    return PfLoad32(data + bytes - PACK_FOOTER_BYTES, bigEndian);
}
inline uint32_t PfFooterSchema(const uint8_t* data, uint32_t bytes, bool bigEndian) {
    return PfLoad32(data + bytes - PACK_FOOTER_BYTES + 4, bigEndian);
}

// The descriptor of a chunk, checked: it lies inside the data, its positions
// ascend, every field lies inside the data, apart from the others and from
// the descriptor. *count and *positions (the first position's bytes) are set.
bool PfReadDescriptor(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset, unsigned pointerSize,
                      bool bigEndian, uint32_t* count, const uint8_t** positions);
// Every listed field is null or points inside the data.
bool PfCheckTargets(const uint8_t* data, uint32_t bytes, uint32_t count, const uint8_t* positions,
                    unsigned pointerSize, bool bigEndian);
// The checks above in the 64-bit layout: what a chunk needs before LockChunk.
bool PfCheckChunk(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset);
// Whether every pointer field can be listed (descriptor and embedded
// schema): what a chunk needs before it can be written in another layout.
bool PfCheckPointerList(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset, unsigned pointerSize);

// How destination structs take their fields from source structs, kept
// across the serializations of one chunk's upgrade chain (whose layouts share
// most of their child structs). Only for schemas that outlive it, and for
// writers of one byte order.
class CPfStructMaps;
CPfStructMaps* PfStructMapsCreate();
void PfStructMapsDestroy(CPfStructMaps* maps);
// Widens a chunk of a file in the 32-bit layout as PackConvertPointerSize
// does, with the embedded schema region of the chunk's type and version
// widened once and kept. *listed: the widened chunk's pointer fields are
// known to list (PfCheckPointerList), its schema region being a kept one.
bool PfWidenChunk(uint32_t code, uint32_t version, const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset,
                  TArray<uint8_t>* out, uint32_t* outDescriptorOffset, bool* listed);
// Frees the kept widened schema regions.
void PfWidenedSchemasFree();
// Frees the maps kept for registered version tables (PfKeptMaps.h) and
// forgets the tables.
void PfKeptMapsFree();

// The maps of one chain or one write: the kept set of a registered table
// (found by its versions, or when versions is null by the layout one of its
// versions has) when no other holder has it, else a set of its own (for a
// write whose layout no registered table has, none: Get() is null and the
// writer makes its own); the kept set goes back at the end.
class CPfChainMaps {
public:
    CPfChainMaps(const PackVersion* versions, const PackFieldDef* layout, unsigned version, bool bigEndian);
    ~CPfChainMaps();
    CPfChainMaps(const CPfChainMaps&) = delete;
    CPfChainMaps& operator=(const CPfChainMaps&) = delete;

    CPfStructMaps* Get() const { return m_maps; }

private:
    const unsigned m_order;
    CPfStructMaps** m_slot = nullptr;  // where the kept set goes back
    CPfStructMaps* m_maps = nullptr;
};

// Options of one serialization.
struct PfWriteOptions {
    CPfStructMaps* maps = nullptr;  // null: the writer builds its own
    bool stripped = false;
    unsigned platform = PACK_PLATFORM_DEFAULT;
    PackResolveProc resolver = nullptr;
    PackPathProc pathCallback = nullptr;
    const char16_t* packName = nullptr;
    const char16_t* packTypeName = nullptr;  // for messages
    // About how many pointer fields the output will hold (0: unknown): the
    // writer sizes its address tables for them up front.
    uint32_t pointerHint = 0;
};

// Serializes the graph at src (described by srcSchema) as dstSchema into out
// (cleared first), in the 64-bit layout with offsets; *descriptorOffset
// receives the descriptor's place (0 for none). False when two references to
// one address want different objects (a kind, a struct, or more elements
// than the first wrote): the output then does not fit dstSchema. Otherwise
// the output of a source that fits srcSchema fits dstSchema.
bool PfSerialize(const PfWriteOptions& options, const PackFieldDef* srcSchema, const void* src,
                 const PackFieldDef* dstSchema, TArray<uint8_t>* out, uint32_t* descriptorOffset);

// The plans of schemas' structs that the graph check builds (see
// PfValidateGraph), for one layout's pointer size.
class CPfSchemaPlans;
CPfSchemaPlans* PfSchemaPlansCreate(unsigned pointerSize);
void PfSchemaPlansDestroy(CPfSchemaPlans* plans);

class CPackFile;
// Converts a chunk from srcSchema to dstSchema in place: the chunk's buffer
// receives the new data; the previous data (raw pointers) stays readable in
// *scratch, or in the image, until the caller drops it. False as PfSerialize.
bool PfConvertChunk(CPackFile* pack, PackChunk* chunk, const PackFieldDef* srcSchema, const PackFieldDef* dstSchema,
                    const PfWriteOptions& options, TArray<uint8_t>* scratch);

int PfCategory(int memCategory);
