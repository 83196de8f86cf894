// The content database at its real size: 10^6 records in 32 packs of a
// temporary archive. Lookups by data id, Guid and name through the content
// context against std::unordered_map keyed alike over the same records;
// loading the 32 packs (opening, fix-ups, indexes) against reading the same
// files' bytes, and against its floor (the same reads, opens, copies, fix-ups
// and indexes done with the standard library). Each Vl/Peer pair gets its
// ratio printed after the run.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/Common/Prop.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/CnInt.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// A single CBenchContent, built at the first call of Content(), serves these benchmarks: its
// constructor writes the packs, loads them and fills the peer maps with the pointers the content
// context returns. Lookup pairs walk the same probe keys in a ring, so both sides see the same
// order of records. The load benchmarks share the pack names instead. LoadOwn replaces the context
// on each pass, so the lookups fetch ContentContext() anew when they start.
constexpr uint32_t FILES = CONTENT_COMMON_FILES;
constexpr uint32_t RECORDS_PER_FILE = 31250;  // 10^6 in all
// WritePack stores pack f under this id plus f, and the constructor turns the same sum into a
// path. Both must keep to one formula, or the load asks for files that were not written.
constexpr uint32_t FIRST_FILE_ID = 9000;
constexpr unsigned PROBES = 4096;

// Hashes the raw bytes, just as GuidEqual compares them, so equal keys get equal hashes. This
// holds as long as Guid has no padding, whose content could differ between equal values.
struct GuidHash {
    size_t operator()(const Guid& guid) const {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&guid), sizeof guid));
    }
};
struct GuidEqual {
    bool operator()(const Guid& a, const Guid& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
};

// The id fills bytes 4 to 7 and again 12 to 15, the rest stay zero, so distinct ids give distinct
// Guids. The packs, the peer map and the probes each build it separately and must agree.
Guid MakeGuid(uint32_t id) {
    Guid guid = {};
    std::memcpy(reinterpret_cast<uint8_t*>(&guid) + 4, &id, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&guid) + 12, &id, 4);
    return guid;
}

// Id 15 gives "Items.Kind1.Item 15", as 15 % 7 is 1; the id at the end keeps names unique. Copying
// char by char into UTF-16 is right because the text is plain ASCII.
std::u16string NameOf(uint32_t id) {
    const std::string text = "Items.Kind" + std::to_string(id % 7) + ".Item " + std::to_string(id);
    return std::u16string(text.begin(), text.end());
}

// The archive with the 32 packs, the loaded common set, the peer maps and
// the probe keys (the same records for both sides, in random order).
class CBenchContent {
public:
    CBenchContent() {
        BenchPlatformStartup();
        FileStartup();
        BenchJobsStartup();
        ContentStartup();
        char folder[] = "/tmp/vl-contentbench-XXXXXX";
        m_folder = mkdtemp(folder);
        char16_t path[512];
        StrConvertUtf8ToWide(path, (m_folder + "/Content.dat").c_str(), 512);
        unsigned error = 0;
        m_archive = FileArchiveOpen(path, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr,
                                    nullptr, 1);
        FileSetDefaultArchive(m_archive);
        for (uint32_t f = 0; f < FILES; ++f)
            WritePack(f);
        m_archive->Flush();
        for (uint32_t f = 0; f < FILES; ++f) {
            char16_t name[FILE_ID_PATH_CHARS];
            FileConvertIdToPath(FIRST_FILE_ID + f, 0, name);
            m_names.push_back(name);
        }
        // The pointers are taken in a second loop, once m_names has stopped growing. A push_back
        // that reallocates moves the strings, and a short string may keep its characters inside
        // itself, so earlier c_str() results would dangle.
        for (const std::u16string& name : m_names)
            m_list.push_back(name.c_str());
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        Load();
        // The fixed seed gives the same probe order on every run. Remainders 0 to 999999 become
        // ids 1 to 1000000, so each probe names a stored record; an id may be drawn more than
        // once.
        std::mt19937 random(7);
        for (unsigned i = 0; i < PROBES; ++i)
            m_ids.push_back(random() % (FILES * RECORDS_PER_FILE) + 1);
        for (uint32_t id = 1; id <= FILES * RECORDS_PER_FILE; ++id) {
            const void* record = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, id);
            m_byKey[ContentMakeKey(Content::CONTENT_TYPE_ITEM, id)] = record;
            m_byGuid[MakeGuid(id)] = record;
            m_byName[NameOf(id)] = record;
        }
        for (uint32_t id : m_ids) {
            m_guids.push_back(MakeGuid(id));
            m_nameTexts.push_back(NameOf(id));
        }
        for (const std::u16string& text : m_nameTexts)
            m_nameKeys.push_back(ContentName(text.c_str()));
    }
    // The context stops being current before it is destroyed, the common set goes after the
    // context, and the folder is removed once the archive inside it is released.
    ~CBenchContent() {
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        m_archive->Release();
        std::filesystem::remove_all(m_folder);
    }

    bool Load() { return ContentContext()->LoadCommonFrom(FILES, m_list.data(), 0, nullptr); }
    // Drops the common set so that the next load reads the packs again.
    void Unload() {
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        ContentReleaseCommon();
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
    }

    std::vector<uint32_t> m_ids;
    std::vector<Guid> m_guids;
    std::vector<std::u16string> m_nameTexts;
    std::vector<ContentName> m_nameKeys;
    std::unordered_map<uint32_t, const void*> m_byKey;
    std::unordered_map<Guid, const void*, GuidHash, GuidEqual> m_byGuid;
    std::unordered_map<std::u16string, const void*> m_byName;
    std::vector<const char16_t*> m_list;

private:
    void WritePack(uint32_t f) {
        CContentPackBuilder pack(0);
        // Pack 0 alone carries the type information and the namespace that the records of the
        // other packs refer to. LoadFloor relies on this too, taking the type table from its first
        // file.
        if (f == 0) {
            pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
            pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        }
        for (uint32_t i = 0; i < RECORDS_PER_FILE; ++i) {
            // Ids run on across packs without gaps: f = 0 holds 1 to 31250, f = 1 starts at 31251,
            // and f = 31 ends at 1000000.
            const uint32_t id = f * RECORDS_PER_FILE + i + 1;
            const Guid guid = MakeGuid(id);
            pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, 0, &guid, 0, id, NameOf(id).c_str(), nullptr);
        }
        TArray<uint8_t> bytes;
        pack.Write(&bytes, 0, nullptr);
        m_archive->Write(FIRST_FILE_ID + f, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    }

    std::string m_folder;
    IFileSystem* m_archive = nullptr;
    PropContext* m_context = nullptr;
    std::vector<std::u16string> m_names;
};

// The static is built once, although the library may call a benchmark function several times.
// Callers reach it before their timed loop, so the set-up is not measured. Functions are ignored
// when a name before :: is looked up, so Content::CContext still means the namespace.
CBenchContent& Content() {
    static CBenchContent content;
    return content;
}

void FindByDataIdOwn(benchmark::State& state) {
    CBenchContent& content = Content();
    const Content::CContext* context = ContentContext();
    unsigned i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(context->FindByDataId(Content::CONTENT_TYPE_ITEM, content.m_ids[i]));
        i = (i + 1) % PROBES;
    }
}

void FindByDataIdPeer(benchmark::State& state) {
    CBenchContent& content = Content();
    unsigned i = 0;
    for (auto _ : state) {
        // The key is formed inside the timed loop because the other side is also given type and id
        // apart.
        const auto found = content.m_byKey.find(ContentMakeKey(Content::CONTENT_TYPE_ITEM, content.m_ids[i]));
        benchmark::DoNotOptimize(found == content.m_byKey.end() ? nullptr : found->second);
        i = (i + 1) % PROBES;
    }
}

void FindByGuidOwn(benchmark::State& state) {
    CBenchContent& content = Content();
    const Content::CContext* context = ContentContext();
    unsigned i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(context->FindByGuid(content.m_guids[i]));
        i = (i + 1) % PROBES;
    }
}

void FindByGuidPeer(benchmark::State& state) {
    CBenchContent& content = Content();
    unsigned i = 0;
    for (auto _ : state) {
        const auto found = content.m_byGuid.find(content.m_guids[i]);
        benchmark::DoNotOptimize(found == content.m_byGuid.end() ? nullptr : found->second);
        i = (i + 1) % PROBES;
    }
}

void FindByNameOwn(benchmark::State& state) {
    CBenchContent& content = Content();
    const Content::CContext* context = ContentContext();
    unsigned i = 0;
    for (auto _ : state) {
        // The caller forms the key (text and hash) as a lookup by name must.
        const ContentName name(content.m_nameTexts[i].c_str());
        benchmark::DoNotOptimize(context->FindByName(name));
        i = (i + 1) % PROBES;
    }
}

void FindByNamePeer(benchmark::State& state) {
    CBenchContent& content = Content();
    unsigned i = 0;
    for (auto _ : state) {
        // find hashes the whole text here, which answers to the key built inside the timed loop of
        // FindByNameOwn.
        const auto found = content.m_byName.find(content.m_nameTexts[i]);
        benchmark::DoNotOptimize(found == content.m_byName.end() ? nullptr : found->second);
        i = (i + 1) % PROBES;
    }
}

void LoadOwn(benchmark::State& state) {
    CBenchContent& content = Content();
    for (auto _ : state) {
        state.PauseTiming();
        content.Unload();
        state.ResumeTiming();
        if (!content.Load())
            state.SkipWithError("the packs do not load");
    }
}

// The same 32 files' bytes read through the file layer and copied once.
void LoadPeer(benchmark::State& state) {
    CBenchContent& content = Content();
    std::vector<uint8_t> copy;
    for (auto _ : state) {
        size_t total = 0;
        for (const char16_t* name : content.m_list) {
            unsigned error = 0;
            CFileHandle* handle = FileOpenHandle(name, FILE_OPEN_FLAG_READ, &error);
            uint32_t size = 0;
            const void* data = handle ? FileLock(handle, &size) : nullptr;
            if (data) {
                copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
                total += copy.size();
                FileUnlock(handle, data);
            }
            if (handle)
                FileHandleRelease(handle);
        }
        benchmark::DoNotOptimize(total);
    }
}

// The floor of a load: what loading the packs cannot skip, done with the
// standard library. Each file is read and opened by the pack layer (its
// checks and the widening of the 32-bit layout), its texts and content are
// copied into one block, every local and external fix-up is checked and
// applied, and every record is indexed by data id, Guid and name hash in
// unordered maps that start empty, as the set's dictionaries do.
void LoadFloor(benchmark::State& state) {
    CBenchContent& content = Content();
    static const PackFilter FILTER = {CONTENT_PACK_CHUNK, 1, PACK_CONTENT_VERSIONS};
    for (auto _ : state) {
        // chunk points into the locked pack and is good until the unlock at the end of the pass.
        // base is the file's start within block, 0 until the sizes are summed.
        struct Open {
            IPackFile* pack;
            const PackContent* chunk;
            size_t base;
        };
        std::vector<Open> files;
        std::vector<uint8_t> block;
        for (const char16_t* name : content.m_list) {
            unsigned error = 0;
            CFileHandle* handle = FileOpenHandle(name, FILE_OPEN_FLAG_READ, &error);
            uint32_t size = 0;
            const void* data = handle ? FileLock(handle, &size) : nullptr;
            IPackFile* pack =
                data ? PackFileCreateEx(PACKFILE_CREATE_READ_ONLY, size, data, 1, MemCategoryGetContent()) : nullptr;
            if (data)
                FileUnlock(handle, data);
            if (handle)
                FileHandleRelease(handle);
            uint32_t bytes = 0;
            const void* chunk = nullptr;
            if (pack && pack->CanFilter(1, &FILTER)) {
                pack->Filter(1, &FILTER, nullptr);
                chunk = pack->LockChunk(CONTENT_PACK_CHUNK, 0, &bytes);
            }
            // One test covers each failed step: a missing handle, missing data, a refused pack or
            // filter, and a missing chunk each leave the pointer null.
            if (!chunk) {
                state.SkipWithError("a pack does not open");
                return;
            }
            files.push_back({pack, static_cast<const PackContent*>(chunk), 0});
        }
        // Lays out the block before anything is copied: each file's content, then its texts in
        // UTF-16 with terminators. Content of 100 bytes with texts of 3 and 0 characters takes 100
        // + 8 + 2 = 110, so the next base is 110. A null text counts like an empty one.
        size_t total = 0;
        for (Open& file : files) {
            file.base = total;
            total += file.chunk->contentBytes;
            for (uint32_t i = 0; i < file.chunk->stringCount; ++i)
                total += (file.chunk->strings[i].text ? StrLen(file.chunk->strings[i].text) + 1 : 1) * 2;
        }
        // resize zero-fills the new bytes, so the terminators are already there and the copy below
        // writes only characters. The block is not resized again, as the index maps keep pointers
        // into it.
        block.resize(total);
        for (Open& file : files) {
            const PackContent& chunk = *file.chunk;
            std::memcpy(block.data() + file.base, chunk.content, chunk.contentBytes);
            size_t text = file.base + chunk.contentBytes;
            for (uint32_t i = 0; i < chunk.stringCount; ++i) {
                const unsigned length = chunk.strings[i].text ? StrLen(chunk.strings[i].text) : 0;
                std::memcpy(block.data() + text, chunk.strings[i].text, length * 2);
                // Must advance exactly as the sizing loop counted, or a file's texts would run
                // into the next file's content.
                text += (length + 1) * 2;
            }
        }
        bool sound = true;
        for (Open& file : files) {
            const PackContent& chunk = *file.chunk;
            // A local value is an offset within its own file's content; adding the base makes it
            // an offset into block. With base 110, a stored 20 becomes 130. memcpy spares any
            // demand on the alignment of relocOffset.
            for (uint32_t i = 0; i < chunk.localOffsetCount; ++i) {
                const uint32_t at = chunk.localOffsets[i].relocOffset;
                sound &= at + 4 <= chunk.contentBytes;
                uint32_t value;
                std::memcpy(&value, block.data() + file.base + at, 4);
                sound &= value < chunk.contentBytes;
                value += static_cast<uint32_t>(file.base);
                std::memcpy(block.data() + file.base + at, &value, 4);
            }
            // An external value counts from another file's content, so that file's base is added:
            // base 220 and a stored 8 give 228. The target may come later in the list, so the
            // bases have to be set before this loop.
            for (uint32_t i = 0; i < chunk.externalOffsetCount; ++i) {
                const PackContentExternalOffsetFixup& fixup = chunk.externalOffsets[i];
                sound &= fixup.relocOffset + 4 <= chunk.contentBytes && fixup.targetFileIndex < files.size();
                uint32_t value;
                std::memcpy(&value, block.data() + file.base + fixup.relocOffset, 4);
                value += static_cast<uint32_t>(files[fixup.targetFileIndex].base);
                std::memcpy(block.data() + file.base + fixup.relocOffset, &value, 4);
            }
        }
        std::unordered_map<uint32_t, const uint8_t*> byKey;
        std::unordered_map<Guid, const uint8_t*, GuidHash, GuidEqual> byGuid;
        std::unordered_map<uint32_t, const uint8_t*> byName;
        // entry.type indexes the first pack's table whatever file the entry is in, so the list
        // must keep pack 0 in front.
        const PackContent& shared = *files[0].chunk;
        for (Open& file : files) {
            for (uint32_t i = 0; i < file.chunk->indexEntryCount; ++i) {
                const PackContentIndexEntry& entry = file.chunk->indexEntries[i];
                sound &= entry.offset < file.chunk->contentBytes && entry.type < shared.typeInfoCount;
                const uint8_t* record = block.data() + file.base + entry.offset;
                const PackContentTypeInfo& info = shared.typeInfos[entry.type];
                uint32_t id, name, hash;
                std::memcpy(&id, record + info.dataIdOffset, 4);
                byKey[ContentMakeKey(entry.type, id)] = record;
                Guid guid;
                std::memcpy(&guid, record + info.guidOffset, sizeof guid);
                byGuid[guid] = record;
                // The name field is taken as an offset from the start of block, as the fix-ups
                // leave it, so no base is added here. Indexing therefore has to run after both
                // fix-up loops.
                std::memcpy(&name, record + info.nameOffset, 4);
                sound &= name + ContentSchema::NAME_RECORD_BYTES <= block.size();
                std::memcpy(&hash, block.data() + name + ContentSchema::NAME_HASH, 4);
                // Keyed by the hash alone: two names with the same hash share one entry, and the
                // later record wins.
                byName[hash] = record;
            }
        }
        for (Open& file : files) {
            file.pack->UnlockChunk(CONTENT_PACK_CHUNK);
            file.pack->Release();
        }
        if (!sound)
            state.SkipWithError("a pack is damaged");
        benchmark::DoNotOptimize(byKey.size() + byGuid.size() + byName.size());
    }
}

}  // namespace

BENCHMARK(FindByDataIdOwn)->Name("Content/FindByDataId/Vl");
BENCHMARK(FindByDataIdPeer)->Name("Content/FindByDataId/Peer");
BENCHMARK(FindByGuidOwn)->Name("Content/FindByGuid/Vl");
BENCHMARK(FindByGuidPeer)->Name("Content/FindByGuid/Peer");
BENCHMARK(FindByNameOwn)->Name("Content/FindByName/Vl");
BENCHMARK(FindByNamePeer)->Name("Content/FindByName/Peer");
// The file layer reads on its own threads: both sides are timed by the clock.
BENCHMARK(LoadOwn)->Name("Content/Load32Packs/Vl")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(LoadPeer)->Name("Content/Load32Packs/Peer")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// The same load against its floor: the ratio shows what the load adds beyond the work it must do.
BENCHMARK(LoadOwn)->Name("Content/Load32PacksFloor/Vl")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// LoadOwn is registered twice, so that this floor and LoadPeer each have a partner under their own
// name.
BENCHMARK(LoadFloor)
    ->Name("Content/Load32PacksFloor/Peer")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
