// Old model data brought forward.
//
// ModelDataUpgrade: opening the sample model written with its model data
// chunk at version 6 and bringing every chunk to its current version (the
// model data chain 6 -> 65, which also writes the animation, collision,
// skeleton, property and geometry chunks, then their own chains) against
// opening the same data written at the current versions, where nothing is
// converted: the price of an old file over a current one.
//
// ModelDataUpgradeVsFloor: the same upgrade against the copying that bringing
// the model data forward one version at a time cannot avoid: for every
// version whose layout differs from the one before, each record of the model
// data is copied into the next layout, field by field as the fields match by
// name and type (the field maps made before timing), into a fresh block;
// runs of records without pointers (kit blobs, vertices) copy at once. No
// checks, no descriptor, no address tables (a record is copied where it is
// reached), strings left where they are, and nothing the steps' functions
// compute.
//
// ModelDataUpgradeVsForcedFloor: the same upgrade against that floor plus
// only the work the upgrade cannot leave out, each piece done the plainest
// way that gives the upgrade's result:
// - opening the old file: PackFileCreate widens the chunks stored with
//   4-byte pointers to the layout the program reads (what opening any file
//   of this build does, the current one too) and Release frees it;
// - every chunk's chain, not only the model data's: the model data steps
//   write the animation and collision (8), skeleton and property (62) and
//   geometry (65) chunks at version 0, and each is brought to its newest
//   version in its turn, in the readers' order. Each chain is copied as the
//   floor copies the model data, one layout change at a time;
// - the steps' functions, called on those copies where the version tables
//   name them, with the data before and after (in place where the layout
//   stays), computing what matching by name cannot carry; the chunks they
//   write go through WriteChunk, as the steps ask;
// - reading each chunk at its stored version before its chain (LockChunk:
//   raw pointers for the copy to follow), and leaving it at the end of its
//   chain as one chunk buffer of its newest layout (one WriteChunk per
//   chain), which the later steps read at their current versions (the
//   collision step the animations, the geometry step the skeleton).
// Not in it: the checks on entry, the offsets and descriptors of the chunks
// between versions, and the steps' heaps, one per chain here. The counter
// "same" is 1 when the forced floor's file, written out, is byte for byte
// the upgrade's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeInt.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/TempHeap/TempHeap.h"
#include "bench/Support/BenchPlatform.h"

namespace model_upgrade_bench {

struct Images {
    std::vector<uint8_t> old;
    std::vector<uint8_t> current;
};

const Images& Files() {
    static const Images images = [] {
        BenchPlatformStartup();
        Images made;
        TArray<uint8_t> old;
        ModelSampleWriteVersion6(PACK_BITNESS_32, &old);
        TArray<uint8_t> current;
        ModelFileRewrite(old.Count(), old.Data(), &current);
        made.old.assign(old.begin(), old.end());
        made.current.assign(current.begin(), current.end());
        return made;
    }();
    return images;
}

void Open(benchmark::State& state, const std::vector<uint8_t>& image) {
    for (auto _ : state) {
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
        benchmark::DoNotOptimize(ModelFileApplyChunkFilters(pack));
        pack->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

void UpgradeVl(benchmark::State& state) { Open(state, Files().old); }
void UpgradePeer(benchmark::State& state) { Open(state, Files().current); }

// How one layout's records become the next layout's: a list of moves.
struct FieldMap;
struct Move {
    enum Kind : uint8_t { COPY, ZERO, STRUCTS, POINTER, ARRAY, POINTERS, CHOICE, VARIANT } kind;
    uint32_t from;   // offset in the old record
    uint32_t to;     // offset in the new record
    uint32_t size;   // COPY/ZERO bytes; STRUCTS elements; arrays the count's bytes
    const FieldMap* child;
    std::vector<const FieldMap*> choices;  // CHOICE: by the stored index

    Move(Kind k, uint32_t f, uint32_t t, uint32_t n, const FieldMap* c = nullptr)
        : kind(k), from(f), to(t), size(n), child(c) {}
};
struct FieldMap {
    uint32_t fromSize = 0;
    uint32_t toSize = 0;
    bool plain = false;  // records whose bytes copy as they are: runs of them copy at once
    std::vector<Move> moves;
};

constexpr uint32_t P = 8;

class CFloorMaps {
public:
    const FieldMap* Of(const PackFieldDef* to, const PackFieldDef* from) {
        auto& slot = m_maps[{to, from}];
        if (slot)
            return slot.get();
        slot = std::make_unique<FieldMap>();
        FieldMap* map = slot.get();
        map->fromSize = PackStructSize(from, P);
        map->toSize = PackStructSize(to, P);
        for (uint32_t at = 0; PACK_DEF_TYPE(to->type) != PACK_FIELD_END; at += PackFieldSize(*to, P), ++to)
            Add(map, *to, at, from);
        map->plain = map->fromSize == map->toSize && map->moves.size() == 1 && map->moves[0].kind == Move::COPY &&
                     map->moves[0].from == 0 && map->moves[0].to == 0 && map->moves[0].size == map->toSize;
        return map;
    }

private:
    void Add(FieldMap* map, const PackFieldDef& d, uint32_t to, const PackFieldDef* from) {
        const uint32_t code = PACK_DEF_TYPE(d.type);
        const uint32_t size = PackFieldSize(d, P);
        const bool child = d.referenceType || d.alternatives;
        uint32_t offset = 0;
        const PackFieldDef* s = from;
        for (; PACK_DEF_TYPE(s->type) != PACK_FIELD_END; offset += PackFieldSize(*s, P), ++s)
            if (PACK_DEF_TYPE(s->type) == code && (s->referenceType || s->alternatives) == child &&
                std::strcmp(s->name ? s->name : "", d.name ? d.name : "") == 0)
                break;
        if (PACK_DEF_TYPE(s->type) == PACK_FIELD_END) {
            Push(map, Move(Move::ZERO, 0, to, size));
            return;
        }
        if ((code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code]) || code == PACK_FIELD_STRING ||
            code == PACK_FIELD_WSTRING || code == PACK_FIELD_FILENAME || code == PACK_FIELD_FILEREF) {
            Push(map, Move(Move::COPY, offset, to, size));
            return;
        }
        switch (code) {
        case PACK_FIELD_FIXED_ARRAY:
        case PACK_FIELD_INLINE:
        case PACK_FIELD_CUSTOM: {
            const uint32_t count = code == PACK_FIELD_FIXED_ARRAY ? std::min(d.arrayCount, s->arrayCount) : 1;
            const FieldMap* inner = Of(d.referenceType, s->referenceType);
            map->moves.push_back(Move(Move::STRUCTS, offset, to, count, inner));
            if (count * inner->toSize < size)
                Push(map, Move(Move::ZERO, 0, to + count * inner->toSize, size - count * inner->toSize));
            return;
        }
        case PACK_FIELD_PTR:
            map->moves.push_back(Move(Move::POINTER, offset, to, 0, Of(d.referenceType, s->referenceType)));
            return;
        case PACK_FIELD_REFERENCE: {
            Move move(Move::CHOICE, offset, to, 0);
            for (uint32_t i = 0; i < std::min(d.arrayCount, s->arrayCount); ++i)
                move.choices.push_back(Of(d.alternatives[i], s->alternatives[i]));
            map->moves.push_back(std::move(move));
            return;
        }
        default:
            break;
        }
        const uint32_t width = PackCountBytes(code);
        const Move::Kind kind = PackIsVariantArray(code) ? Move::VARIANT
                                : PackIsPtrArray(code)   ? Move::POINTERS
                                                         : Move::ARRAY;
        map->moves.push_back(
            Move(kind, offset, to, width, kind == Move::VARIANT ? nullptr : Of(d.referenceType, s->referenceType)));
    }
    // Neighbouring copies and zeros merge into one.
    static void Push(FieldMap* map, const Move& move) {
        if (!map->moves.empty()) {
            Move& last = map->moves.back();
            if (last.kind == move.kind && last.to + last.size == move.to &&
                (move.kind == Move::ZERO || last.from + last.size == move.from)) {
                last.size += move.size;
                return;
            }
        }
        map->moves.push_back(move);
    }

    std::map<std::pair<const PackFieldDef*, const PackFieldDef*>, std::unique_ptr<FieldMap>> m_maps;
};

// A bump allocator over one block, emptied for each version.
class CBlock {
public:
    explicit CBlock(size_t bytes) : m_bytes(bytes) {}
    void Reset() { m_used = 0; }
    uint8_t* Take(size_t bytes) {
        uint8_t* at = m_bytes.data() + m_used;
        m_used += (bytes + 7) & ~size_t{7};
        if (m_used > m_bytes.size())
            std::abort();  // the block is sized for the sample with room to spare
        return at;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_used = 0;
};

template <class T>
T Load(const uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
template <class T>
void Store(uint8_t* at, T v) {
    std::memcpy(at, &v, sizeof v);
}
uint32_t LoadCount(const uint8_t* at, uint32_t width) {
    return width == 4 ? Load<uint32_t>(at) : width == 2 ? Load<uint16_t>(at) : *at;
}

void CopyRecords(const FieldMap& map, const uint8_t* from, uint8_t* to, uint32_t count, CBlock* block);

const uint8_t* CopyOne(const FieldMap& map, const uint8_t* from, CBlock* block) {
    if (!from)
        return nullptr;
    uint8_t* to = block->Take(map.toSize);
    CopyRecords(map, from, to, 1, block);
    return to;
}

void CopyRecords(const FieldMap& map, const uint8_t* from, uint8_t* to, uint32_t count, CBlock* block) {
    if (map.plain) {
        std::memcpy(to, from, size_t{count} * map.toSize);
        return;
    }
    for (uint32_t r = 0; r < count; ++r, from += map.fromSize, to += map.toSize) {
        for (const Move& m : map.moves) {
            switch (m.kind) {
            case Move::COPY:
                std::memcpy(to + m.to, from + m.from, m.size);
                break;
            case Move::ZERO:
                std::memset(to + m.to, 0, m.size);
                break;
            case Move::STRUCTS:
                CopyRecords(*m.child, from + m.from, to + m.to, m.size, block);
                break;
            case Move::POINTER:
                Store(to + m.to, CopyOne(*m.child, Load<const uint8_t*>(from + m.from), block));
                break;
            case Move::CHOICE: {
                const uint32_t index = Load<uint32_t>(from + m.from);
                const auto* target = Load<const uint8_t*>(from + m.from + 4);
                Store(to + m.to, index);
                Store(to + m.to + 4, target && index < m.choices.size() ? CopyOne(*m.choices[index], target, block)
                                                                        : nullptr);
                break;
            }
            case Move::ARRAY:
            case Move::POINTERS:
            case Move::VARIANT: {
                const uint32_t n = LoadCount(from + m.from, m.size);
                std::memcpy(to + m.to, from + m.from, m.size);
                const auto* source = Load<const uint8_t*>(from + m.from + m.size);
                if (m.kind == Move::VARIANT) {  // the layout list and records stay where they are
                    std::memcpy(to + m.to + m.size, from + m.from + m.size, 2 * P);
                    break;
                }
                uint8_t* copy = nullptr;
                if (n && m.kind == Move::ARRAY) {
                    copy = block->Take(size_t{n} * m.child->toSize);
                    CopyRecords(*m.child, source, copy, n, block);
                } else if (n) {
                    copy = block->Take(size_t{n} * P);
                    for (uint32_t i = 0; i < n; ++i)
                        Store(copy + i * P, CopyOne(*m.child, Load<const uint8_t*>(source + i * P), block));
                }
                Store(to + m.to + m.size, static_cast<const uint8_t*>(copy));
                break;
            }
            }
        }
    }
}

struct FloorChain {
    IPackFile* pack = nullptr;
    const uint8_t* data = nullptr;  // the model data at version 6, as read
    CFloorMaps maps;
    std::vector<const FieldMap*> steps;
};

FloorChain& Floor() {
    static FloorChain* chain = [] {
        auto* made = new FloorChain;
        const std::vector<uint8_t>& image = Files().old;
        made->pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
        uint32_t size;
        made->data = static_cast<const uint8_t*>(made->pack->LockChunk(MODEL_CHUNK_MODL, 6, &size));
        if (!made->data)
            std::abort();
        // Every version after 6 whose layout is not the one the data has.
        const PackFilter* filter = ModelFileChunkFilter(MODEL_CHUNK_MODL);
        const PackFieldDef* layout = filter->versions[6].rootType;
        for (uint32_t v = 7; v < filter->versionCount; ++v) {
            const PackFieldDef* next = filter->versions[v].rootType;
            if (filter->versions[v].skip && v + 1 != filter->versionCount)
                continue;
            if (next == layout)
                continue;
            made->steps.push_back(made->maps.Of(next, layout));
            layout = next;
        }
        return made;
    }();
    return *chain;
}

void UpgradeFloor(benchmark::State& state) {
    FloorChain& chain = Floor();
    CBlock blocks[2] = {CBlock(Files().old.size() * 16), CBlock(Files().old.size() * 16)};
    for (auto _ : state) {
        const uint8_t* data = chain.data;
        for (size_t s = 0; s < chain.steps.size(); ++s) {
            CBlock& block = blocks[s & 1];
            block.Reset();
            data = CopyOne(*chain.steps[s], data, &block);
        }
        benchmark::DoNotOptimize(data);
    }
    state.counters["steps"] = static_cast<double>(chain.steps.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Files().old.size()));
}

// The chunk types in the order the readers bring them forward.
constexpr uint32_t FORCED_ORDER[] = {MODEL_CHUNK_MODL, MODEL_CHUNK_ANIM, MODEL_CHUNK_COLL, MODEL_CHUNK_TOOL,
                                     MODEL_CHUNK_ROOT, MODEL_CHUNK_VARA, MODEL_CHUNK_SKEL, MODEL_CHUNK_PRPS,
                                     MODEL_CHUNK_GEOM, MODEL_CHUNK_EXPA};

// Three blocks in turn: a step may link the data before it into the data
// after it, which the next copy still reads.
struct ForcedBlocks {
    CBlock blocks[3] = {CBlock(Files().old.size() * 16), CBlock(Files().old.size() * 16),
                        CBlock(Files().old.size() * 16)};
    unsigned next = 0;
    CBlock* Take() {
        CBlock* block = &blocks[next++ % 3];
        block->Reset();
        return block;
    }
};

void ForcedChain(IPackFile* pack, uint32_t code, CFloorMaps* maps, ForcedBlocks* blocks) {
    const PackFilter* filter = ModelFileChunkFilter(code);
    const int stored = pack->GetChunkVersion(code);
    if (stored < 0 || static_cast<uint32_t>(stored) + 1 >= filter->versionCount)
        return;
    uint32_t bytes;
    uint8_t* data = static_cast<uint8_t*>(pack->LockChunk(code, static_cast<unsigned>(stored), &bytes));
    if (!data)
        std::abort();
    ModelUpgradeContext context{pack, false};
    CTempHeap heap(1, 0);
    const uint32_t target = filter->versionCount - 1;
    const PackFieldDef* layout = filter->versions[stored].rootType;
    for (uint32_t v = static_cast<uint32_t>(stored) + 1; v <= target; ++v) {
        const PackVersion& next = filter->versions[v];
        if (next.skip && v != target)
            continue;
        const uint8_t* old = data;
        if (next.rootType != layout) {
            data = const_cast<uint8_t*>(CopyOne(*maps->Of(next.rootType, layout), old, blocks->Take()));
            layout = next.rootType;
        }
        if (next.filterFunc)
            next.filterFunc(&context, old, data, &heap);
    }
    pack->UnlockChunk(code);
    pack->WriteChunk(code, target, layout, data);
}

void ForcedUpgrade(IPackFile* pack, CFloorMaps* maps, ForcedBlocks* blocks) {
    for (const uint32_t code : FORCED_ORDER)
        ForcedChain(pack, code, maps, blocks);
}

// The file the pack's chunks make at their current versions, written afresh.
std::vector<uint8_t> Written(IPackFile* pack) {
    ModelFileContent content;
    std::vector<uint32_t> locked;
    for (unsigned i = 0; i < MODEL_CHUNK_TYPE_COUNT; ++i) {
        const ModelChunkInfo& info = MODEL_CHUNKS[i];
        if (pack->GetChunkVersion(info.code) != static_cast<int>(info.versionCount - 1))
            continue;
        uint32_t size = 0;
        content.records[i] = pack->LockChunk(info.code, info.versionCount - 1, &size);
        if (content.records[i])
            locked.push_back(info.code);
    }
    TArray<uint8_t> out;
    ModelFileWrite(content, PACK_BITNESS_64, &out);
    for (const uint32_t code : locked)
        pack->UnlockChunk(code);
    return std::vector<uint8_t>(out.begin(), out.end());
}

void UpgradeForcedFloor(benchmark::State& state) {
    static CFloorMaps* maps = new CFloorMaps;
    ForcedBlocks blocks;
    const std::vector<uint8_t>& image = Files().old;
    // Once untimed: the field maps are made, and the result set against the upgrade's.
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
    ForcedUpgrade(pack, maps, &blocks);
    const std::vector<uint8_t> forced = Written(pack);
    pack->Release();
    pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
    ModelFileApplyChunkFilters(pack);
    const bool same = Written(pack) == forced;
    pack->Release();
    for (auto _ : state) {
        pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
        ForcedUpgrade(pack, maps, &blocks);
        benchmark::DoNotOptimize(pack);
        pack->Release();
    }
    state.counters["same"] = same ? 1 : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

}  // namespace model_upgrade_bench

BENCHMARK(model_upgrade_bench::UpgradeVl)->Name("ModelDataUpgrade/Vl");
BENCHMARK(model_upgrade_bench::UpgradePeer)->Name("ModelDataUpgrade/Peer");
BENCHMARK(model_upgrade_bench::UpgradeVl)->Name("ModelDataUpgradeVsFloor/Vl");
BENCHMARK(model_upgrade_bench::UpgradeFloor)->Name("ModelDataUpgradeVsFloor/Peer");
BENCHMARK(model_upgrade_bench::UpgradeVl)->Name("ModelDataUpgradeVsForcedFloor/Vl");
BENCHMARK(model_upgrade_bench::UpgradeForcedFloor)->Name("ModelDataUpgradeVsForcedFloor/Peer");
