// The pack-file object: creation from an image, chunk records, locking with
// pointer fix-up, deletion, and writing the file back.

#include "Services/Packfile/PfPackFile.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/File3/File.h"

// Keeps a pack file in memory as separately owned chunks and turns it back into bytes. The
// creation functions at the end build a CPackFile, and LoadImage cuts the image into chunks,
// widening those of a 32-bit file and checking each before storing it under its code. LockChunk
// and TakeChunk turn a chunk's pointer offsets into addresses through ToRawPointers, and unlocking
// does not turn them back. WriteToBuffer accepts offset form only, so Commit first serializes the
// edited roots again. m_bytes follows the chunk sizes, so AddBytes must bracket a change of a
// chunk's data.
int PfCategory(int memCategory) {
    return memCategory == MEM_CATEGORY_INVALID ? MemCategoryGetPackfile() : memCategory;
}

void PackfileStartup() {
    (void)MemCategoryGetPackfile();
    // The destructor of a pack frees only its chunks. The kept maps and the widened schemas are
    // freed by these exit procedures instead.
    StartupRegisterExit(PfKeptMapsFree);
    StartupRegisterExit(PfWidenedSchemasFree);
}

CPackFile::CPackFile(uint32_t flags, uint8_t memTag, int memCategory, unsigned platform)
    : m_memTag(memTag), m_memCategory(PfCategory(memCategory)), m_flags(flags), m_platform(platform) {}

CPackFile::~CPackFile() {
    for (PackChunk* chunk : m_chunks)
        MemDelete(chunk);
}

// The count starts at 1, so the creator drops its reference here like any other holder. It is a
// plain integer: holders on several threads must order their AddRef and Release calls themselves.
void CPackFile::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount == 0)
        MemDelete(this);
}

PackChunk* CPackFile::Find(uint32_t code) const {
    for (PackChunk* chunk : m_chunks)
        if (chunk->code == code)
            return chunk;
    return nullptr;
}

// Does not look for an existing chunk of the code: callers try Find first, since Find returns the
// first match and would hide a second one. The new chunk has no data yet and is not counted in
// m_bytes until AddBytes runs after it is filled.
PackChunk* CPackFile::AddChunk(uint32_t code) {
    PackChunk* chunk = MemNew<PackChunk>(m_memCategory);
    chunk->code = code;
    chunk->buffer.SetTag(m_memTag);
    m_chunks.Add(chunk);
    return chunk;
}

// Leaves m_bytes alone, so the chunk must be subtracted with AddBytes before this call; afterwards
// the pointer is dead.
void CPackFile::RemoveChunk(PackChunk* chunk) {
    for (unsigned i = 0; i < m_chunks.Count(); ++i) {
        if (m_chunks[i] == chunk) {
            m_chunks.RemoveAt(i);
            break;
        }
    }
    MemDelete(chunk);
}

// Counts a chunk as its record in the written file: 100 data bytes count as 116 with the 16-byte
// header. An empty chunk counts as nothing, because WriteToBuffer writes no record for it. For a
// subtraction, chunk->bytes must still hold the old size.
void CPackFile::AddBytes(const PackChunk* chunk, bool add) {
    if (!chunk->bytes)
        return;
    const uint32_t bytes = PACK_CHUNK_HEADER_BYTES + chunk->bytes;
    if (add) {
        m_bytes += bytes;
    } else {
        ASSERT(m_bytes >= PACKFILE_HEADER_BYTES + bytes);
        m_bytes -= bytes;
    }
}

// The signature and minimum size must already hold, as they are asserted, while damage further in
// returns false. Chunks read before the damaged one stay in the object then, so PackFileCreateEx
// drops the whole pack.
bool CPackFile::LoadImage(uint32_t bytes, const uint8_t* data) {
    ASSERTMSG(data && bytes >= PACKFILE_HEADER_BYTES, "hdr");
    ASSERTMSG(BytesLoadLe16(data) == PACKFILE_SIGNATURE, "hdr->signature == PACKFILE_SIGNATURE");
    m_headerFlags = BytesLoadLe16(data + 2);
    m_fileType = BytesLoadLe32(data + 8);
    const uint32_t headerSize = BytesLoadLe16(data + 6);
    // The header may declare fewer bytes than PACKFILE_HEADER_BYTES but not more. With the size
    // assertion above, this keeps the first chunk position within the image, so the unsigned bytes
    // - at in the loop cannot wrap.
    DATA_CHECK(BytesLoadLe16(data + 4) == 0 && headerSize <= PACKFILE_HEADER_BYTES, false,
               "pack file: header size %u, reserved word %u", headerSize, BytesLoadLe16(data + 4));
    if (m_headerFlags & PACKFILE_HEADER_STRIPPED)
        m_flags |= PACKFILE_FLAG_STRIPPED;
    const bool wide = m_headerFlags & PACKFILE_HEADER_64BIT;

    // The writer puts whole chunks end to end up to the end of the file, so
    // a chunk that runs past the bytes given is a file cut short: refuse it
    // rather than load what is left. A tail too short for a chunk header is
    // padding and is left alone.
    uint32_t at = headerSize;
    for (; bytes - at >= 8;) {
        const uint8_t* header = data + at;
        const uint32_t code = BytesLoadLe32(header);
        const uint32_t size = BytesLoadLe32(header + 4);
        DATA_CHECK(size <= bytes - at - 8, false,
                   "pack file: chunk '%.4s' at %u claims %u bytes, %u remain: the file is cut short",
                   reinterpret_cast<const char*>(header), at, size, bytes - at - 8);
        // The size field counts what follows the first 8 bytes. At least 4 more are needed to read
        // the version at offset 8 and the header size at offset 10.
        DATA_CHECK(size >= 4, false, "pack file: chunk '%.4s' of size %u", reinterpret_cast<const char*>(header),
                   size);
        const uint32_t chunkHeader = BytesLoadLe16(header + 10);
        DATA_CHECK(chunkHeader >= PACK_CHUNK_HEADER_MIN && chunkHeader <= size + 8, false,
                   "pack file: chunk '%.4s' with header size %u and size %u", reinterpret_cast<const char*>(header),
                   chunkHeader, size);
        // A header longer than the minimum carries a descriptor offset at byte 12, so the record
        // must reach past it before it is read.
        DATA_CHECK(chunkHeader == PACK_CHUNK_HEADER_MIN || size + 8 >= PACK_CHUNK_HEADER_BYTES, false,
                   "pack file: chunk '%.4s' too short for its descriptor offset",
                   reinterpret_cast<const char*>(header));
        // A size field of 108 with a 16-byte header gives 108 + 8 - 16 = 100 data bytes. The check
        // of chunkHeader against size + 8 above keeps this from wrapping.
        const uint32_t dataBytes = size + 8 - chunkHeader;
        const uint32_t descriptor = chunkHeader > PACK_CHUNK_HEADER_MIN ? BytesLoadLe32(header + 12) : 0;
        const uint16_t version = BytesLoadLe16(header + 8);
        // Advanced before the empty chunk is skipped; otherwise the continue below would read the
        // same record forever.
        at += 8 + size;
        if (!dataBytes) {
            LogPrintfA(LOG_PERF, "PackFile: Discarding zero byte chunk %u", code);
            continue;
        }
        TArray<uint8_t> chunkData;
        uint32_t chunkDescriptor = descriptor;
        bool listed = false;
        if (wide) {
            chunkData.Assign(header + chunkHeader, dataBytes);
        } else if (!PfWidenChunk(code, version, header + chunkHeader, dataBytes, descriptor, &chunkData,
                                 &chunkDescriptor, &listed)) {
            return false;
        }
        // In the layout the program runs in, every pointer field can be listed
        // (so that the chunk can be written in either layout) and points inside.
        // A converted chunk without an embedded schema lists its descriptor's
        // fields, moved and checked with the data; an embedded schema's
        // records are read as wider records, which a damaged schema can make
        // other records than the file's ones (fields that overlap once
        // widened): it is listed again unless its region was listed so before.
        const bool list = wide || (!listed && PfHasFooter(chunkData.Data(), chunkData.Count(), false));
        DATA_CHECK((!list || PfCheckPointerList(chunkData.Data(), chunkData.Count(), chunkDescriptor,
                                                PACK_NATIVE_POINTER)) &&
                       PfCheckChunk(chunkData.Data(), chunkData.Count(), chunkDescriptor),
                   false, "pack file: chunk '%.4s' is damaged", reinterpret_cast<const char*>(header));
        // The lookup waits until the new data has passed its checks, so a damaged record does not
        // displace a chunk loaded earlier. When replacing, the old size is subtracted before
        // TakeBuffer installs the new data.
        PackChunk* chunk = Find(code);
        if (chunk)
            AddBytes(chunk, false);  // a later chunk of the same code replaces it
        else
            chunk = AddChunk(code);
        chunk->buffer.SetTag(m_memTag);
        chunk->TakeBuffer(static_cast<TArray<uint8_t>&&>(chunkData), chunkDescriptor);
        chunk->version = version;
        chunk->fileVersion = version;
        AddBytes(chunk, true);
    }
    return true;
}

void CPackFile::GetChunkIds(TArray<uint32_t>* ids) {
    for (const PackChunk* chunk : m_chunks)
        ids->Add(chunk->code);
}

int CPackFile::GetChunkVersion(uint32_t code) {
    const PackChunk* chunk = Find(code);
    return chunk ? static_cast<int>(chunk->version) : -1;
}

int CPackFile::GetChunkFileVersion(uint32_t code) {
    const PackChunk* chunk = Find(code);
    return chunk ? static_cast<int>(chunk->fileVersion) : -1;
}

// The descriptor holds a count, then that many 32-bit positions of pointer fields. Each field
// holds a signed offset relative to the field itself: at position 16, an offset of 48 leads to
// byte 64 and -8 to byte 8. An offset of -20 there wraps to a huge unsigned value and fails the
// range check like any target past the end.
bool PackFixupPointers(uint32_t bytes, uint8_t* data, const uint8_t* descriptor) {
    const uint32_t count = BytesLoadLe32(descriptor);
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = BytesLoadLe32(descriptor + 4 + 4 * i);
        if (uint64_t{p} + PACK_NATIVE_POINTER > bytes) {
            LogPrintfA(LOG_ERROR, "Offset-conversion failed: pointer field 0x%08x past 0x%08x", p, bytes);
            ok = false;
            continue;
        }
        const int32_t v = static_cast<int32_t>(BytesLoadLe32(data + p));
        if (static_cast<uint32_t>(p + static_cast<uint32_t>(v)) >= bytes) {
            LogPrintfA(LOG_ERROR, "Offset-conversion failed: 0x%08x + 0x%016llx >= 0x%08x", p,
                       static_cast<unsigned long long>(static_cast<int64_t>(v)), bytes);
            ok = false;
            continue;
        }
        // After the first bad entry the loop goes on only to log further ones. Fields converted
        // before it keep their addresses, so after a false result the data is a mix of both forms.
        if (!ok)
            continue;
        // Offset 0 stands for null, so a field cannot point at itself.
        const uint64_t address = v ? reinterpret_cast<uintptr_t>(data + p + v) : 0;
        BytesStoreLe64(data + p, address);
    }
    return ok;
}

// The flag makes this happen once per buffer: a second pass would take addresses for offsets. A
// chunk without a descriptor has nothing to convert but is flagged too, so WriteToBuffer treats it
// like any other locked chunk.
void CPackFile::ToRawPointers(PackChunk* chunk) {
    if (chunk->flags & CHUNK_FLAG_RAW_POINTERS)
        return;
    // Loaded chunks were checked when they were read; the rest are the writer's.
    if (chunk->descriptorOffset)
        ASSERTMSG(PackFixupPointers(chunk->bytes, chunk->ptr, chunk->ptr + chunk->descriptorOffset),
                  "Offset-conversion failed.");
    chunk->flags |= CHUNK_FLAG_RAW_POINTERS;
}

// An absent or empty chunk yields null and a size of 0, but a version other than the stored one is
// an assertion, so callers bring the chunk to their version first. Each successful lock needs its
// own UnlockChunk; until the count is back to 0, the chunk cannot be deleted, taken or rewritten.
void* CPackFile::LockChunk(uint32_t code, unsigned version, uint32_t* outBytes) {
    PackChunk* chunk = Find(code);
    if (!chunk || !chunk->bytes) {
        *outBytes = 0;
        return nullptr;
    }
    ASSERTMSG(chunk->version == version, "chunk->version == version");
    ToRawPointers(chunk);
    ++chunk->readLock;
    *outBytes = chunk->bytes;
    return chunk->ptr;
}

void CPackFile::UnlockChunk(uint32_t code) {
    PackChunk* chunk = Find(code);
    ASSERTMSG(chunk, "chunk");
    ASSERTMSG(chunk->readLock, "chunk->readLock");
    --chunk->readLock;
}

void CPackFile::DeleteChunk(uint32_t code) {
    PackChunk* chunk = Find(code);
    if (!chunk)
        return;
    ASSERTMSG(!chunk->readLock, "!chunk->readLock");
    // Must come before RemoveChunk, which frees the chunk that AddBytes reads.
    AddBytes(chunk, false);
    RemoveChunk(chunk);
}

// Hands the data over instead of lending it. All conditions are tested before anything changes, so
// on false both the chunk and the caller's array are as they were. The caller receives addresses,
// not offsets, and they point into the buffer itself; that is why it is moved, as a copy would
// keep pointing into the old one.
bool CPackFile::TakeChunk(uint32_t code, unsigned version, TArray<uint8_t>* out) {
    PackChunk* chunk = Find(code);
    if (!chunk || !chunk->bytes || chunk->readLock || chunk->version != version || !chunk->OwnsData() ||
        chunk->bytes != chunk->buffer.Count())
        return false;
    ToRawPointers(chunk);
    AddBytes(chunk, false);
    *out = static_cast<TArray<uint8_t>&&>(chunk->buffer);
    RemoveChunk(chunk);
    return true;
}

// Appends to the buffer, keeping what it already holds. Header words are stored in the byte order
// of the pack's platform, and chunks go out in the order they were added.
bool CPackFile::WriteToBuffer(TArray<uint8_t>* buffer, unsigned bitness) {
    ASSERTMSG(buffer, "buffer");
    unsigned width;
    switch (bitness) {
    case PACK_BITNESS_DEFAULT:
        // Follows the width of the loaded file. A pack created empty has no header flags, so by
        // default it is written with 4-byte pointers.
        width = Is64Bit() ? 8 : 4;
        break;
    case PACK_BITNESS_32:
    case PACK_BITNESS_32_ALSO:
        width = 4;
        break;
    case PACK_BITNESS_64:
        width = 8;
        break;
    default:
        ASSERT_NO_VALID_CASE(bitness);
        return false;
    }
    const bool bigEndian = PackPlatformIsBigEndian(m_platform);
    const unsigned start = buffer->Count();
    buffer->GrowFor(start + m_bytes + PACKFILE_HEADER_BYTES);
    buffer->SetCount(start + PACKFILE_HEADER_BYTES);
    uint8_t* header = buffer->Data() + start;
    const uint16_t flags = static_cast<uint16_t>((IsStripped() ? PACKFILE_HEADER_STRIPPED : 0) |
                                                 (width == 8 ? PACKFILE_HEADER_64BIT : 0));
    PfStore16(header, PACKFILE_SIGNATURE, bigEndian);
    PfStore16(header + 2, flags, bigEndian);
    PfStore16(header + 4, 0, bigEndian);
    PfStore16(header + 6, PACKFILE_HEADER_BYTES, bigEndian);
    PfStore32(header + 8, m_fileType, bigEndian);

    TArray<uint8_t> narrowed;
    for (const PackChunk* chunk : m_chunks) {
        if (!chunk->bytes)
            continue;
        // A chunk that was ever locked stays in raw form after UnlockChunk, so it can be written
        // only once Commit or WriteChunk has replaced its data.
        ASSERTMSG(!(chunk->flags & CHUNK_FLAG_RAW_POINTERS), "!(chunk->flags & CHUNK_FLAG_RAW_POINTERS)");
        const uint8_t* data = chunk->ptr;
        uint32_t bytes = chunk->bytes;
        uint32_t descriptor = chunk->descriptorOffset;
        if (width != PACK_NATIVE_POINTER) {
            // The converted descriptor offset replaces the local one, since narrower pointers
            // shift what follows them. The chunk itself stays in its 64-bit layout.
            const bool converted = PackConvertPointerSize(data, bytes, descriptor, PACK_NATIVE_POINTER, width,
                                                          bigEndian, &narrowed, &descriptor);
            ASSERTMSG(converted, "Offset-conversion failed.");
            data = narrowed.Data();
            bytes = narrowed.Count();
        }
        const unsigned at = buffer->Count();
        buffer->SetCount(at + PACK_CHUNK_HEADER_BYTES + bytes);
        // Taken anew for each chunk, because SetCount may move the storage.
        uint8_t* out = buffer->Data() + at;
        PfStore32(out, chunk->code, bigEndian);
        // The size field leaves out the first 8 bytes of the record: 16 + bytes - 8. For 100 data
        // bytes it is 108, which LoadImage turns back into 100.
        PfStore32(out + 4, bytes + 8, bigEndian);
        PfStore16(out + 8, static_cast<uint16_t>(chunk->version), bigEndian);
        PfStore16(out + 10, PACK_CHUNK_HEADER_BYTES, bigEndian);
        PfStore32(out + 12, descriptor, bigEndian);
        std::memcpy(out + PACK_CHUNK_HEADER_BYTES, data, bytes);
    }
    return true;
}

// Each root names a chunk together with the schema of the version it holds. A chunk that was
// locked but has no root here stays in raw form and trips the assertion in WriteToBuffer.
bool CPackFile::Commit(TArray<uint8_t>* buffer, unsigned rootCount, const PackRoot* roots, unsigned bitness) {
    for (unsigned i = 0; i < rootCount; ++i) {
        PackChunk* chunk = Find(roots[i].code);
        // Chunks still in offset form were never handed out for editing, so their data can be
        // written as it stands.
        if (!chunk || !(chunk->flags & CHUNK_FLAG_RAW_POINTERS))
            continue;
        ASSERTMSG(chunk->version == roots[i].version, "chunk->version == root.version");
        ASSERTMSG(!chunk->readLock, "!chunk->readLock");
        // The edited struct lives in the old record until the new one is written.
        TArray<uint8_t> previous = static_cast<TArray<uint8_t>&&>(chunk->buffer);
        const uint8_t* edited = chunk->ptr;
        // Subtracted while chunk->bytes still has the old size; it is cleared just below.
        AddBytes(chunk, false);
        const uint32_t version = chunk->version;
        chunk->bytes = 0;
        PfWriteOptions options;
        options.stripped = IsStripped();
        options.platform = m_platform;
        TArray<uint8_t> out;
        uint32_t descriptor;
        PfSerialize(options, roots[i].schema, edited, roots[i].schema, &out, &descriptor);
        chunk->TakeBuffer(static_cast<TArray<uint8_t>&&>(out), descriptor);
        chunk->version = version;
        chunk->fileVersion = version;
        AddBytes(chunk, true);
    }
    return WriteToBuffer(buffer, bitness);
}

// Creates the chunk or replaces its contents. The struct is serialized completely before
// TakeBuffer swaps the buffers, so data may even point into the chunk's present contents.
void CPackFile::WriteChunk(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data) {
    ASSERTMSG(!(m_flags & PACKFILE_CREATE_READ_ONLY), "!(m_flags & PACKFILE_CREATE_READ_ONLY)");
    ASSERT(schema && data);
    PackChunk* chunk = Find(code);
    if (chunk) {
        ASSERTMSG(!chunk->readLock, "!chunk->readLock");
        if (chunk->bytes)
            ASSERTMSG(m_bytes > chunk->bytes + PACK_CHUNK_HEADER_BYTES, "m_bytes > chunk->bytes + sizeof(ChunkHdrExt)");
        AddBytes(chunk, false);
    } else {
        chunk = AddChunk(code);
    }
    PfWriteOptions options;
    options.stripped = IsStripped();
    options.platform = m_platform;
    // A layout of a registered version table: its kept maps serve.
    const CPfChainMaps maps(nullptr, schema, version, PackPlatformIsBigEndian(m_platform));
    options.maps = maps.Get();
    TArray<uint8_t> out;
    uint32_t descriptor;
    PfSerialize(options, schema, data, schema, &out, &descriptor);
    out.SetTag(m_memTag);
    chunk->TakeBuffer(static_cast<TArray<uint8_t>&&>(out), descriptor);
    chunk->version = version;
    chunk->fileVersion = version;
    AddBytes(chunk, true);
}

// Moves a chunk from one schema to another by serializing its raw form through both. The old
// buffer ends up in scratch rather than being freed here. This function changes neither the pack's
// m_bytes nor the chunk's version fields, so both remain the caller's business.
bool PfConvertChunk(CPackFile* pack, PackChunk* chunk, const PackFieldDef* srcSchema, const PackFieldDef* dstSchema,
                    const PfWriteOptions& options, TArray<uint8_t>* scratch) {
    PfWriteOptions sized = options;
    // The source's own pointer count sizes the writer's tables; a count the
    // chunk's bytes cannot hold is no guide.
    if (!sized.pointerHint && chunk->descriptorOffset && uint64_t{chunk->descriptorOffset} + 4 <= chunk->bytes) {
        // Read while the chunk is still as it was stored, before the fix-up below. With 400 bytes
        // from the descriptor to the end, a count above 100 is ignored, as each entry takes 4
        // bytes.
        const uint32_t pointers = BytesLoadLe32(chunk->ptr + chunk->descriptorOffset);
        if (pointers <= (chunk->bytes - chunk->descriptorOffset) / 4)
            sized.pointerHint = pointers;
    }
    pack->ToRawPointers(chunk);
    TArray<uint8_t> out;
    // A conversion's output is about the size of its input: grown once, not step by step.
    out.SetAlloc(chunk->bytes);
    uint32_t descriptor;
    const bool fits = PfSerialize(sized, srcSchema, chunk->ptr, dstSchema, &out, &descriptor);
    out.SetTag(pack->MemTag());
    *scratch = static_cast<TArray<uint8_t>&&>(chunk->buffer);
    chunk->TakeBuffer(static_cast<TArray<uint8_t>&&>(out), descriptor);
    return fits;
}

// Returns 0 for anything LoadImage would not accept as a header, so it serves as the test before
// loading. A file whose stored type is 0 cannot be told from a rejected one.
uint32_t PackFileGetType(uint32_t bytes, const void* data) {
    if (!data || bytes < PACKFILE_HEADER_BYTES)
        return 0;
    const auto* header = static_cast<const uint8_t*>(data);
    if (BytesLoadLe16(header) != PACKFILE_SIGNATURE || BytesLoadLe16(header + 4) != 0 ||
        BytesLoadLe16(header + 6) > PACKFILE_HEADER_BYTES)
        return 0;
    return BytesLoadLe32(header + 8);
}

IPackFile* PackFileCreateEx(uint32_t flags, uint32_t bytes, const void* data, uint8_t memTag, int memCategory) {
    ASSERTMSG(bytes, "bytes");
    ASSERTMSG(data, "data");
    TRef<CPackFile> pack = TRef<CPackFile>::Adopt(
        MemNew<CPackFile>(PfCategory(memCategory), flags, memTag, memCategory, PACK_PLATFORM_DEFAULT));
    // Chunks are copied into buffers of their own: a transferred block is not kept.
    const bool loaded = pack->LoadImage(bytes, static_cast<const uint8_t*>(data));
    // A transferred block is freed even when loading failed, so the caller must not touch or free
    // it after the call in either case.
    if (flags & PACKFILE_CREATE_TRANSFER_OWNERSHIP)
        MemFree(const_cast<void*>(data), __FILE__, __LINE__);
    // Detach passes the initial reference to the caller; after a failed load, the TRef drops it
    // and the pack is deleted with the chunks it had read.
    return loaded ? pack.Detach() : nullptr;
}

IPackFile* PackFileCreate(uint32_t flags, uint32_t bytes, const void* data) {
    return PackFileCreateEx(flags, bytes, data, 1, MEM_CATEGORY_INVALID);
}

IPackFile* PackFileCreateWithFilters(uint32_t flags, uint32_t bytes, const void* data, unsigned filterCount,
                                     const PackFilter* filters) {
    (void)filterCount;
    (void)filters;
    return PackFileCreate(flags, bytes, data);
}

IPackFile* PackFileCreateEmptyEx(uint32_t fileType, uint8_t memTag, int memCategory, unsigned platform) {
    CPackFile* pack = MemNew<CPackFile>(PfCategory(memCategory), 0u, memTag, memCategory, platform);
    pack->SetType(fileType);
    return pack;
}

IPackFile* PackFileCreateEmpty(uint32_t fileType) {
    return PackFileCreateEmptyEx(fileType, 1, MEM_CATEGORY_INVALID);
}

IPackFile* PackFileLoad(const char16_t* name, uint32_t flags, uint32_t* outType, uint8_t memTag, int memCategory) {
    // The bytes come from FileLock and go back through FileUnlock, so the pack must not free them.
    ASSERTMSG(!(flags & PACKFILE_CREATE_TRANSFER_OWNERSHIP), "!(flags & PACKFILE_CREATE_TRANSFER_OWNERSHIP)");
    unsigned error = 0;
    CFileHandle* handle = FileOpenHandle(name, FILE_OPEN_FLAG_READ, &error);
    if (!handle) {
        if (const uint32_t id = FileConvertPathToId(name, nullptr))
            LogPrintfA(LOG_ERROR, "PackFileLoad %x failed to load with error code %d.", id, error);
        else
            LogPrintfA(LOG_ERROR, "PackFileLoad %S failed to load with error code %d.", name, error);
        return nullptr;
    }
    uint32_t size = 0;
    const void* data = FileLock(handle, &size);
    IPackFile* pack = nullptr;
    if (data) {
        const uint32_t type = PackFileGetType(size, data);
        // A file that is not recognised as a pack file returns null without a corruption report;
        // only a failure inside its chunks is reported, and only for a name that converts to an
        // id. outType is set before the chunks are read, so it may be filled although the result
        // is null.
        if (type) {
            if (outType)
                *outType = type;
            pack = PackFileCreateEx(flags, size, data, memTag, memCategory);
            // Damaged chunks in an archive file: its owner may repair it.
            if (!pack)
                if (const uint32_t id = FileConvertPathToId(name, nullptr))
                    FileReportCorruption(id, 1);
        }
        FileUnlock(handle, data);
    }
    FileHandleRelease(handle);
    return pack;
}
