// Version upgrades of chunks (Filter) and the checks around filter tables;
// serializing whole pack files again (RewritePaths, Strip) and the free
// functions built on the writer.

#include <algorithm>
#include <optional>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Packfile/PfKeptMaps.h"
#include "Services/Packfile/PfPackFile.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// Registered version tables and the maps their chains built, one set for
// each byte order of the writer (whose maps differ); a set is null while a
// chain uses it.
constexpr unsigned PF_KEPT_TABLES = 96;
struct PfKeptTable {
    const PackVersion* versions;
    uint32_t versionCount;
    CPfStructMaps* maps[2];
};
constinit CCriticalSection s_pfKeptLock;
PfKeptTable s_pfKeptTables[PF_KEPT_TABLES];
unsigned s_pfKeptCount = 0;
// The graph check's plans of the registered tables' schemas (constant data
// too), for the next Filter whose tables are all registered; null while a
// Filter uses them.
CPfSchemaPlans* s_pfKeptPlans = nullptr;

PfKeptTable* PfFindKept(const PackVersion* versions) {
    for (unsigned i = 0; i < s_pfKeptCount; ++i)
        if (s_pfKeptTables[i].versions == versions)
            return &s_pfKeptTables[i];
    return nullptr;
}

// The registered table whose given version has the layout.
PfKeptTable* PfFindKeptLayout(const PackFieldDef* layout, unsigned version) {
    for (unsigned i = 0; i < s_pfKeptCount; ++i) {
        const PfKeptTable& table = s_pfKeptTables[i];
        if (version < table.versionCount && table.versions[version].rootType == layout)
            return &s_pfKeptTables[i];
    }
    return nullptr;
}

// Whether every table of the filters is registered (under s_pfKeptLock).
bool PfAllKept(unsigned filterCount, const PackFilter* filters) {
    for (unsigned f = 0; f < filterCount; ++f)
        if (filters[f].versions && !PfFindKept(filters[f].versions))
            return false;
    return true;
}

const PackFilter* FindFilter(uint32_t code, unsigned filterCount, const PackFilter* filters) {
    for (unsigned i = 0; i < filterCount; ++i)
        if (filters[i].code == code)
            return &filters[i];
    return nullptr;
}

const char* CodeText(const PackChunk* chunk) { return reinterpret_cast<const char*>(&chunk->code); }

}  // namespace

bool CPackFile::CheckChunkData(const PackChunk* chunk, const PackFieldDef* schema, CPfSchemaPlans* plans) const {
    if (chunk->flags & CHUNK_FLAG_RAW_POINTERS)  // fixed up already: its descriptor has served
        return PfValidateGraph(chunk->ptr, chunk->bytes, schema, PACK_NATIVE_POINTER, true, nullptr, nullptr, 0,
                               plans);
    uint32_t count;
    const uint8_t* listed;
    if (!PfReadDescriptor(chunk->ptr, chunk->bytes, chunk->descriptorOffset, PACK_NATIVE_POINTER, false, &count,
                          &listed))
        return false;
    // The walk meets every pointer field once or more, in its own order: the
    // descriptor (ascending, inside the data: PfReadDescriptor) must list
    // exactly those.
    return PfValidateListedGraph(chunk->ptr, chunk->bytes, schema, PACK_NATIVE_POINTER, listed, count, plans);
}

bool CPackFile::Filter(unsigned filterCount, const PackFilter* filters, void* context) {
    bool changed = false;
    // The filter table's schemas serve every chunk: each is planned once,
    // and once for good when every table is registered.
    CPfSchemaPlans* plans = nullptr;
    bool keepPlans = false;
    {
        CCriticalSectionScope scope(s_pfKeptLock);
        keepPlans = PfAllKept(filterCount, filters);
        if (keepPlans)
            std::swap(plans, s_pfKeptPlans);
    }
    if (!plans)
        plans = PfSchemaPlansCreate(PACK_NATIVE_POINTER);
    for (unsigned f = 0; f < filterCount; ++f) {
        const PackFilter& filter = filters[f];
        ASSERTMSG(filter.versionCount == 0 || filter.versions[0].filterFunc == nullptr,
                  "filters[i].versionCount == 0 || filters[i].versions[0].filterFunc == NULL");
        PackChunk* chunk = Find(filter.code);
        if (!chunk)
            continue;
        ASSERTMSG(chunk->readLock == 0, "chunk->readLock == 0");
        if (filter.versionCount == 0) {
            DeleteChunk(filter.code);  // a retired chunk type
            continue;
        }
        // Data the program cannot read goes, so that its owner finds the chunk missing.
        const bool readable =
            DATA_CHECK_OK(chunk->version < filter.versionCount,
                          "pack file: chunk '%.4s' at version %u; the program reads up to %u. The executable version "
                          "is behind the data version. Rebuild the executable.",
                          CodeText(chunk), chunk->version, filter.versionCount - 1) &&
            DATA_CHECK_OK(filter.versions[chunk->version].rootType,
                          "pack file: chunk '%.4s' at retired version %u", CodeText(chunk), chunk->version) &&
            DATA_CHECK_OK(CheckChunkData(chunk, filter.versions[chunk->version].rootType, plans),
                          "pack file: chunk '%.4s' version %u does not fit its schema", CodeText(chunk),
                          chunk->version);
        if (!readable) {
            DeleteChunk(filter.code);
            continue;
        }
        const uint32_t target = filter.versionCount - 1;
        if (chunk->version == target)
            continue;
        AddBytes(chunk, false);
        // The versions the chunk passes through, and which of them write it
        // again: a version whose layout is the one the chunk already has and
        // that has no function of its own changes nothing but the number.
        const uint32_t start = chunk->version;
        auto writes = [&](uint32_t v, const PackFieldDef* reached) {
            const PackVersion& next = filter.versions[v + 1];
            if (next.skip && v + 1 != target)
                return false;
            return next.filterFunc || next.rootType != reached;
        };
        // Only the chunk's last writing carries the embedded schema; the
        // writings before it are read by nothing but the next one.
        uint32_t lastWrite = target;
        for (uint32_t v = start, reached = start; v < target; ++v) {
            if (!writes(v, filter.versions[reached].rootType))
                continue;
            lastWrite = v;
            reached = v + 1;
        }
        // A chunk that no version writes is still written once, at the last:
        // what it carries (its schema among it) is then that version's.
        if (lastWrite == target)
            lastWrite = target - 1;
        PfWriteOptions options;
        options.stripped = IsStripped();
        options.platform = m_platform;
        // The chain's layouts are the filter table's and share most of their child structs.
        const CPfChainMaps maps(filter.versions, nullptr, 0, PackPlatformIsBigEndian(m_platform));
        options.maps = maps.Get();
        PfWriteOptions between = options;
        between.stripped = true;
        // What a step linked into the chunk (its heap, and the data it read)
        // is gathered by the chunk's next writing, the one that brings it to
        // the next layout, rather than by a writing of its own; the blocks it
        // links to live until the step after has read them.
        std::optional<CTempHeap> heaps[2];
        unsigned linkedHeap = 0;  // heaps[linkedHeap] is the one the chunk may point into
        TArray<uint8_t> linked;   // the step input the chunk may point into
        bool sound = true;
        for (uint32_t v = start; v < target; ++v) {
            const PackVersion& next = filter.versions[v + 1];
            if (next.skip && v + 1 != target) {
                ASSERTMSG(!next.filterFunc, "!filter.filterFunc");
                continue;  // the chunk keeps its version: the next step jumps over this one
            }
            const PackFieldDef* source = filter.versions[chunk->version].rootType;
            ASSERTMSG(source, "filter.rootType");
            ASSERTMSG(next.rootType, "rootType");
            if (v != lastWrite && !writes(v, source)) {
                chunk->version = v + 1;  // same layout, nothing to do: the data stands as it is
                continue;
            }
            if (v != lastWrite && next.filterFunc && next.inPlace && next.rootType == source) {
                // The data already fits this layout and was checked when it
                // last changed: the function edits it where it lies. What it
                // links in joins the heap of the step before, which lives
                // until the next conversion has gathered both.
                ToRawPointers(chunk);
                if (!heaps[linkedHeap])
                    heaps[linkedHeap].emplace(m_memTag, m_memCategory);
                next.filterFunc(context, chunk->ptr, chunk->ptr, &*heaps[linkedHeap]);
                chunk->version = v + 1;
                continue;
            }
            const PfWriteOptions& convertOptions = v == lastWrite && !next.filterFunc ? options : between;
            TArray<uint8_t> previous;
            // The chunk was checked on entry, and each writing after that
            // reads what the writer or a step made. Damaged data may still
            // alias objects of different kinds at one address, which the
            // writer would point at one object: it reports that itself, and
            // otherwise its output fits the new schema, so no walk of the
            // whole chunk is needed between steps.
            sound = DATA_CHECK_OK(PfConvertChunk(this, chunk, source, next.rootType, convertOptions, &previous),
                                  "pack file: chunk '%.4s' does not fit version %u after conversion",
                                  CodeText(chunk), v + 1);
            chunk->version = v + 1;
            if (!sound)
                break;
            if (!next.filterFunc) {
                linked.Free();
                heaps[linkedHeap].reset();
                continue;
            }
            ToRawPointers(chunk);
            const unsigned stepHeap = 1 - linkedHeap;
            heaps[stepHeap].emplace(m_memTag, m_memCategory);
            // previous may point into what the step before linked: held until now.
            next.filterFunc(context, previous.Data(), chunk->ptr, &*heaps[stepHeap]);
            linked = static_cast<TArray<uint8_t>&&>(previous);
            heaps[linkedHeap].reset();
            linkedHeap = stepHeap;
            if (v == lastWrite) {
                // Gathers what the function linked in from the heap into the chunk.
                TArray<uint8_t> upgraded;
                sound = DATA_CHECK_OK(PfConvertChunk(this, chunk, next.rootType, next.rootType, options, &upgraded),
                                      "pack file: chunk '%.4s' does not fit version %u after its upgrade",
                                      CodeText(chunk), v + 1);
                linked.Free();
                heaps[linkedHeap].reset();
                if (!sound)
                    break;
            }
        }
        if (!sound) {
            chunk->bytes = 0;  // its bytes left m_bytes above
            DeleteChunk(filter.code);
            continue;
        }
        ASSERTMSG(chunk->ptr == chunk->buffer.Data(), "chunk->ptr == chunk->buffer.Ptr()");
        ASSERTMSG(chunk->bytes == chunk->buffer.Count(), "chunk->bytes == chunk->buffer.Bytes()");
        ASSERTMSG(!(chunk->flags & CHUNK_FLAG_RAW_POINTERS), "!(chunk->flags & CHUNK_FLAG_RAW_POINTERS)");
        AddBytes(chunk, true);
        changed = true;
    }
    if (keepPlans) {
        CCriticalSectionScope scope(s_pfKeptLock);
        if (!s_pfKeptPlans)
            std::swap(plans, s_pfKeptPlans);
    }
    if (plans)
        PfSchemaPlansDestroy(plans);
    return changed;
}

CPfChainMaps::CPfChainMaps(const PackVersion* versions, const PackFieldDef* layout, unsigned version, bool bigEndian)
    : m_order(bigEndian ? 1 : 0) {
    {
        CCriticalSectionScope scope(s_pfKeptLock);
        PfKeptTable* kept = versions ? PfFindKept(versions) : PfFindKeptLayout(layout, version);
        if (kept) {
            m_slot = &kept->maps[m_order];
            m_maps = *m_slot;
            *m_slot = nullptr;
        }
    }
    if (!m_maps && (versions || m_slot))
        m_maps = PfStructMapsCreate();
}

CPfChainMaps::~CPfChainMaps() {
    if (m_slot) {
        CCriticalSectionScope scope(s_pfKeptLock);
        if (!*m_slot) {
            *m_slot = m_maps;
            return;
        }
    }
    if (m_maps)
        PfStructMapsDestroy(m_maps);
}

void PackFilterKeepMaps(unsigned filterCount, const PackFilter* filters) {
    CCriticalSectionScope scope(s_pfKeptLock);
    for (unsigned f = 0; f < filterCount; ++f) {
        const PackVersion* versions = filters[f].versions;
        if (versions && !PfFindKept(versions) && s_pfKeptCount < PF_KEPT_TABLES)
            s_pfKeptTables[s_pfKeptCount++] = PfKeptTable{versions, filters[f].versionCount, {nullptr, nullptr}};
    }
}

void PfKeptMapsFree() {
    CCriticalSectionScope scope(s_pfKeptLock);
    for (unsigned i = 0; i < s_pfKeptCount; ++i)
        for (CPfStructMaps*& maps : s_pfKeptTables[i].maps) {
            if (maps)
                PfStructMapsDestroy(maps);
            maps = nullptr;
        }
    s_pfKeptCount = 0;
    if (s_pfKeptPlans)
        PfSchemaPlansDestroy(s_pfKeptPlans);
    s_pfKeptPlans = nullptr;
}

bool CPackFile::CanFilter(unsigned filterCount, const PackFilter* filters) {
    for (unsigned f = 0; f < filterCount; ++f) {
        ASSERTMSG(filters[f].versionCount == 0 || filters[f].versions[0].filterFunc == nullptr,
                  "filters[i].versionCount == 0 || filters[i].versions[0].filterFunc == NULL");
        const PackChunk* chunk = Find(filters[f].code);
        if (!chunk || filters[f].versionCount == 0)
            continue;
        ASSERTMSG(chunk->readLock == 0, "chunk->readLock == 0");
        if (chunk->version >= filters[f].versionCount)
            return false;
    }
    return true;
}

bool CPackFile::CheckFilterTable(unsigned filterCount, const PackFilter* filters) {
    bool ok = true;
    for (const PackChunk* chunk : m_chunks) {
        if (!FindFilter(chunk->code, filterCount, filters)) {
            LogPrintfA(LOG_ERROR,
                       "Chunk '%.4s' present in packfile but not in filter table. Did you forget to add it to the "
                       "filter table?",
                       CodeText(chunk));
            ok = false;
        }
    }
    for (unsigned f = 0; f < filterCount; ++f) {
        // A retired type is expected to be gone (Filter deletes it).
        if (filters[f].versionCount && !Find(filters[f].code)) {
            LogPrintfA(LOG_ERROR,
                       "Chunk '%.4s' present in filter table but not in packfile. Did you forget to write the chunk "
                       "to the packfile?",
                       reinterpret_cast<const char*>(&filters[f].code));
            ok = false;
        }
    }
    return ok;
}

void CPackFile::Reserialize(const PfWriteOptions& options, unsigned filterCount, const PackFilter* filters) {
    ASSERTMSG(!IsStripped(), "!(m_flags & PACKFILE_FLAG_STRIPPED)");
    for (PackChunk* chunk : m_chunks) {
        ASSERTMSG(!chunk->readLock, "!chunk->readLock");
        AddBytes(chunk, false);
        const PackFilter* filter = FindFilter(chunk->code, filterCount, filters);
        const PackFieldDef* schema = nullptr;
        if (filter && DATA_CHECK_OK(chunk->version < filter->versionCount,
                                    "pack file: chunk '%.4s' at version %u. The executable version is behind the "
                                    "data version. Rebuild the executable.",
                                    CodeText(chunk), chunk->version))
            schema = filter->versions[chunk->version].rootType;
        if (!chunk->bytes || !schema || !CheckChunkData(chunk, schema)) {
            chunk->buffer.Free();
            chunk->ptr = nullptr;
            chunk->bytes = 0;
            chunk->descriptorOffset = 0;
            chunk->flags &= ~CHUNK_FLAG_RAW_POINTERS;
            continue;
        }
        TArray<uint8_t> previous;
        PfConvertChunk(this, chunk, schema, schema, options, &previous);
        AddBytes(chunk, true);
    }
}

bool CPackFile::RewritePaths(PackPathProc pathCallback, unsigned filterCount, const PackFilter* filters) {
    PfWriteOptions options;
    options.platform = m_platform;
    options.pathCallback = pathCallback;
    Reserialize(options, filterCount, filters);
    return true;
}

bool CPackFile::Strip(PackResolveProc resolver, const char16_t* name, unsigned filterCount,
                      const PackFilter* filters) {
    PfWriteOptions options;
    options.stripped = true;
    options.platform = m_platform;
    options.resolver = resolver;
    options.packName = name;
    Reserialize(options, filterCount, filters);
    m_flags |= PACKFILE_FLAG_STRIPPED;
    return true;
}

bool PackFileStripImage(const char16_t* name, uint32_t bytes, const void* data, TArray<uint8_t>* outBuffer,
                        uint32_t fileType, PackResolveProc resolver, unsigned filterCount, const PackFilter* filters,
                        unsigned platform) {
    if (!data || !bytes) {
        LogPrintfA(LOG_ERROR, "No data for %S\n", name ? name : u"");
        return false;
    }
    if (!PackFileGetType(bytes, data)) {
        LogPrintfA(LOG_ERROR, "File '%S' is not a valid PackFile.", name ? name : u"");
        return false;
    }
    const TRef<CPackFile> pack = TRef<CPackFile>::Adopt(
        MemNew<CPackFile>(PfCategory(MEM_CATEGORY_INVALID), 0u, uint8_t{1}, MEM_CATEGORY_INVALID, platform));
    if (!pack->LoadImage(bytes, static_cast<const uint8_t*>(data))) {
        LogPrintfA(LOG_ERROR, "File '%S' is not a valid PackFile.", name ? name : u"");
        return false;
    }
    if (fileType)
        pack->SetType(fileType);
    const bool stripped = pack->Strip(resolver, name, filterCount, filters);
    if (stripped)
        pack->WriteToBuffer(outBuffer, PACK_BITNESS_DEFAULT);
    return stripped;
}

bool PackFlattenStruct(const void* data, TArray<uint8_t>* outBuffer, const PackFieldDef* schema, unsigned platform) {
    outBuffer->Clear();
    if (!data)
        return true;
    PfWriteOptions options;
    options.stripped = true;
    options.platform = platform;
    uint32_t descriptor;
    PfSerialize(options, schema, data, schema, outBuffer, &descriptor);
    if (!descriptor)
        return true;
    return PackFixupPointers(outBuffer->Count(), outBuffer->Data(), outBuffer->Data() + descriptor);
}
