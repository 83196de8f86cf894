#pragma once
// Pack files: most data files of the client. A pack file is a 12-byte header
// ('PF', flags, a four-character file type) followed by chunks, each named
// by a four-character code, carrying a 16-bit version and the bytes of one
// struct graph (a root struct and everything it points to) whose pointers
// are self-relative offsets listed in a pointer descriptor (PfFormat.h).
//
// In memory every chunk runs in the 64-bit layout (8-byte pointer fields):
// a file written with 4-byte pointers is widened as it is created, a 64-bit
// file is used as it is. Files the client writes use the 32-bit layout
// unless a writer asks for 64 bits (WriteToBuffer's bitness).
//
// Reading a file (the owner declares its schemas and version tables, see
// PfSchema.h):
//
//   constexpr PackVersion SHOP_VERSIONS[] = {
//       {SHOP_DATA_V0, nullptr, 0},           // version 0
//       {nullptr, nullptr, 1},                // version 1: skipped, no data of its own
//       {SHOP_DATA_V2, ShopUpgradeV2, 0},     // version 2, newest: upgrade function
//   };
//   constexpr PackFilter SHOP_FILTERS[] = {{PackFourCC("SHOP"), 3, SHOP_VERSIONS}};
//
//   if (PackFileGetType(bytes, data) != PackFourCC("SHPF"))
//       return false;                              // not a pack file of this type
//   IPackFile* pack = PackFileCreate(0, bytes, data);
//   if (!pack || !pack->CanFilter(1, SHOP_FILTERS))
//       return ...;                                // damaged, or data newer than the program
//   pack->Filter(1, SHOP_FILTERS, context);        // every chunk at its newest version
//   uint32_t size;
//   const auto* shop = static_cast<const ShopData*>(pack->LockChunk(PackFourCC("SHOP"), 2, &size));
//   ... read shop->items[i] (raw pointers now) ...
//   pack->UnlockChunk(PackFourCC("SHOP"));
//   pack->Release();
//
// An upgrade function receives the chunk in the previous version's layout
// and in the new one (both with raw pointers); the new struct already holds
// every field the generic conversion could carry over (same name, same code).
// It fills the rest, allocating new arrays and strings from the heap.
//
// Writing a file (tests, tools, the preference pack):
//
//   IPackFile* pack = PackFileCreateEmpty(PackFourCC("SHPF"));
//   pack->WriteChunk(PackFourCC("SHOP"), 2, SHOP_DATA_V2, &shop);   // the struct graph
//   TArray<uint8_t> bytes;
//   pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);             // 32-bit layout
//   pack->Release();
//
// A pack file is used by one thread at a time; it takes no locks. Damaged
// bytes never reach an assertion: creation checks the header of every chunk,
// its descriptor and the target of every pointer before anything is fixed
// up or converted, and fails (null) when any is wrong. Misuse by the caller
// (a bad signature handed to PackFileCreate, a locked chunk deleted) is an
// assertion.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Services/Packfile/PfSchema.h"

class CTempHeap;

// Creation flags.
constexpr uint32_t PACKFILE_CREATE_READ_ONLY = 0x1;
constexpr uint32_t PACKFILE_CREATE_TRANSFER_OWNERSHIP = 0x2;  // the pack file frees the caller's block (MemFree)
constexpr uint32_t PACKFILE_FLAG_STRIPPED = 0x80000000;        // chunks carry no embedded schema

// Target platforms of writing: 5 and 6 write big-endian files; any other
// value behaves like 1.
constexpr unsigned PACK_PLATFORM_DEFAULT = 1;
constexpr bool PackPlatformIsBigEndian(unsigned platform) { return platform == 5 || platform == 6; }

// Pointer width of WriteToBuffer: DEFAULT keeps the layout the file was
// read with (8 for a 64-bit file, else 4).
enum PackBitness : unsigned {
    PACK_BITNESS_DEFAULT = 0,
    PACK_BITNESS_32 = 1,
    PACK_BITNESS_32_ALSO = 2,
    PACK_BITNESS_64 = 3,
};

// Produces version v from v - 1: (owner's context, old struct, new struct, heap).
using PackFilterProc = void (*)(void* context, const void* oldData, void* newData, CTempHeap* heap);

struct PackVersion {
    const PackFieldDef* rootType;  // null: data of this version can no longer be read
    PackFilterProc filterFunc;     // null for version 0 and for versions the generic conversion serves
    uint32_t skip;                 // nonzero: an intermediate version with no data of its own
    // Nonzero: filterFunc reads and writes only the new data (old data is
    // then the same block), so at a version whose layout is the one the
    // chunk has it runs on the chunk as it stands, without a conversion.
    uint32_t inPlace = 0;
};

// The version table of one chunk type; the newest version is versionCount - 1.
// versionCount 0 retires the chunk type: Filter deletes such chunks.
struct PackFilter {
    uint32_t code;
    uint32_t versionCount;
    const PackVersion* versions;
};

// A chunk that Commit serializes again from its edited struct.
struct PackRoot {
    uint32_t code;
    uint32_t version;
    const PackFieldDef* schema;
};

// The archive file id for a file name; 1 when the name cannot be resolved.
using PackResolveProc = uint32_t (*)(const char16_t* name);
// Rewrites a file name: returns the path to store (buffer, of chars, may hold it).
using PackPathProc = const char16_t* (*)(const char16_t* path, unsigned chars, char16_t* buffer);

// Results of PackFileValidateImage, the highest that applies.
enum PackValidateStatus : unsigned {
    PACK_VALIDATE_OK = 0,
    PACK_VALIDATE_NEWER_VERSION = 1,    // a chunk is newer than its version table
    PACK_VALIDATE_UNKNOWN_CHUNK = 2,    // a chunk has no filter
    PACK_VALIDATE_BAD_DESCRIPTOR = 3,   // the descriptor does not list the pointer fields
    PACK_VALIDATE_BAD_DATA = 4,         // a field reaches outside the chunk, or trailing bytes
    PACK_VALIDATE_BAD_HEADER = 5,       // not a pack file
};

class IPackFile {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() const = 0;

protected:
    virtual ~IPackFile() = default;

public:
    // Brings every chunk that has a filter to its newest version; deletes
    // chunks of retired types, and chunks that cannot reach the newest
    // version (data newer than the program, or of a retired version) with
    // a logged reason. True when any chunk was converted.
    virtual bool Filter(unsigned filterCount, const PackFilter* filters, void* context) = 0;
    // Appends every chunk's code, in the order the chunks were added.
    virtual void GetChunkIds(TArray<uint32_t>* ids) = 0;
    // The chunk's embedded schema, built in the heap; null when the chunk is
    // absent, stripped or its schema is damaged.
    virtual const PackFieldDef* GetChunkSchema(uint32_t code, CTempHeap* heap) = 0;
    // The current version, or -1 when the chunk is absent.
    virtual int GetChunkVersion(uint32_t code) = 0;
    // The version as read from the file or written by WriteChunk, or -1.
    virtual int GetChunkFileVersion(uint32_t code) = 0;
    virtual uint32_t GetType() = 0;
    // Whether the file was read in the 64-bit layout.
    virtual bool Is64Bit() = 0;
    // The chunk's root struct with raw pointers, valid until the chunk is
    // changed; null (and *outBytes 0) when the chunk is absent or empty. The
    // version must be the chunk's current one. Each lock needs an UnlockChunk.
    virtual void* LockChunk(uint32_t code, unsigned version, uint32_t* outBytes) = 0;
    virtual void UnlockChunk(uint32_t code) = 0;
    virtual void DeleteChunk(uint32_t code) = 0;
    // Moves the chunk's bytes out into *out, the root struct first with raw
    // pointers into the same block (which stays where it is for as long as
    // the array holds it), and deletes the chunk: for a reader that keeps
    // the data and has no use for a copy. False, and *out untouched, when
    // the chunk is absent, empty, locked, at another version or in a
    // caller's image rather than a block of its own.
    virtual bool TakeChunk(uint32_t code, unsigned version, TArray<uint8_t>* out) = 0;
    // Serializes every chunk again, passing each file name through the callback.
    virtual bool RewritePaths(PackPathProc pathCallback, unsigned filterCount, const PackFilter* filters) = 0;
    // Serializes the listed chunks again from their edited structs (after
    // LockChunk), then writes the pack file.
    virtual bool Commit(TArray<uint8_t>* buffer, unsigned rootCount, const PackRoot* roots, unsigned bitness) = 0;
    // Appends the pack file to the buffer with pointers of the given width.
    virtual bool WriteToBuffer(TArray<uint8_t>* buffer, unsigned bitness) = 0;
    // Serializes every chunk again without embedded schemas, resolving file
    // names to archive ids (name: the pack's own path, for relative names).
    virtual bool Strip(PackResolveProc resolver, const char16_t* name, unsigned filterCount,
                       const PackFilter* filters) = 0;
    // False when a listed chunk is newer than its version table.
    virtual bool CanFilter(unsigned filterCount, const PackFilter* filters) = 0;
    // Logs chunks without a filter and filters without a chunk; true when there are none.
    virtual bool CheckFilterTable(unsigned filterCount, const PackFilter* filters) = 0;
    // Serializes the struct graph at data into the chunk (replacing one with that code).
    virtual void WriteChunk(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data) = 0;
};

// Creation from a memory image whose header is valid (check it with
// PackFileGetType first: a bad signature is an assertion). Null when the
// chunks are damaged. Without PACKFILE_CREATE_TRANSFER_OWNERSHIP the image is
// copied; with it the pack file frees the caller's block (from MemAlloc),
// also when creation fails.
IPackFile* PackFileCreate(uint32_t flags, uint32_t bytes, const void* data);
// memCategory MEM_CATEGORY_INVALID: "Packfile".
IPackFile* PackFileCreateEx(uint32_t flags, uint32_t bytes, const void* data, uint8_t memTag, int memCategory);
// The filter table is not applied: callers call Filter afterwards.
IPackFile* PackFileCreateWithFilters(uint32_t flags, uint32_t bytes, const void* data, unsigned filterCount,
                                     const PackFilter* filters);
IPackFile* PackFileCreateEmpty(uint32_t fileType);
IPackFile* PackFileCreateEmptyEx(uint32_t fileType, uint8_t memTag, int memCategory,
                                 unsigned platform = PACK_PLATFORM_DEFAULT);
// The file type, or 0 when the bytes do not start with a pack-file header.
// Reads only the 12 header bytes.
uint32_t PackFileGetType(uint32_t bytes, const void* data);
// Opens the file through the file layer and creates the pack file from a
// copy of its content. Null when it cannot be opened (logged), when the
// header is not valid, or when the chunks are damaged; damaged chunks in an
// archive file are also reported to the file layer as a recoverable
// corruption (FileReportCorruption), so that its owner can repair the file.
IPackFile* PackFileLoad(const char16_t* name, uint32_t flags, uint32_t* outType, uint8_t memTag = 1,
                        int memCategory = -1);

// Checks an image against the version tables; never asserts.
PackValidateStatus PackFileValidateImage(uint32_t bytes, const void* data, const PackFilter* filters,
                                         unsigned filterCount);

// Writes a stripped copy of the image into outBuffer (file names resolved to
// archive ids); fileType nonzero replaces the type. False when the image is
// not a pack file.
bool PackFileStripImage(const char16_t* name, uint32_t bytes, const void* data, TArray<uint8_t>* outBuffer,
                        uint32_t fileType, PackResolveProc resolver, unsigned filterCount, const PackFilter* filters,
                        unsigned platform);

// One self-contained copy of a struct graph in outBuffer, with absolute
// pointers into itself (the 64-bit layout: native structs).
bool PackFlattenStruct(const void* data, TArray<uint8_t>* outBuffer, const PackFieldDef* schema,
                       unsigned platform = PACK_PLATFORM_DEFAULT);

// Turns the self-relative offsets that the descriptor lists into addresses
// (64-bit layout). False, logging each, when a field or its target lies
// outside the bytes; once one failed, later fields are checked but not written.
bool PackFixupPointers(uint32_t bytes, uint8_t* data, const uint8_t* descriptor);

// Rewrites one chunk's data from sizeFrom-byte to sizeTo-byte pointer
// fields (4 or 8): the data pointers the descriptor lists and the pointers of
// an embedded schema move, and every offset is corrected for the pointer
// fields between it and its target. out receives the data; the new
// descriptor offset goes to *outDescriptorOffset. False, changing nothing,
// when the descriptor, a pointer field or the embedded schema lies outside
// the data. Large chunks are split over the job manager when it runs.
bool PackConvertPointerSize(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset, unsigned sizeFrom,
                            unsigned sizeTo, bool bigEndian, TArray<uint8_t>* out, uint32_t* outDescriptorOffset);

// Registers the pack-file memory category.
void PackfileStartup();

// Texts inside a chunk may start at any byte (the writer packs names without
// padding, and a damaged file may point anywhere): their units are read with
// memcpy, never through the char16_t pointer.
inline char16_t PackTextUnit(const char16_t* text, size_t index) {
    char16_t unit;
    std::memcpy(&unit, reinterpret_cast<const unsigned char*>(text) + index * 2, 2);
    return unit;
}
// Units before the terminator; 0 for null.
inline size_t PackTextLength(const char16_t* text) {
    size_t length = 0;
    while (text && PackTextUnit(text, length))
        ++length;
    return length;
}
// Copies the text into buffer (chars >= 1), terminated and cut to fit. True
// when the whole text fitted; a null text copies as empty and fits.
inline bool PackTextCopy(const char16_t* text, char16_t* buffer, size_t chars) {
    size_t i = 0;
    for (; text && i + 1 < chars; ++i) {
        buffer[i] = PackTextUnit(text, i);
        if (!buffer[i])
            return true;
    }
    buffer[i] = 0;
    return !text || !PackTextUnit(text, i);
}
