// Pointer-size conversion between the 32- and 64-bit chunk layouts. The
// pointer list holds every pointer field of the source layout: the
// descriptor's data pointers and the name and child pointers of an embedded
// schema. Each field moves by delta for every field before it, and each
// offset gains delta for every listed field between the field and its target.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Packfile/PfInt.h"

namespace {

// A chunk is split into pieces for the job manager only when a worker is
// idle to take them and the chunk is large enough that its pieces pay for
// their hand-off. Measured on two processors (bench/Services/Packfile, the
// Split pair): a worker that is still spinning saves a fifth of the time at
// 128 KiB and a third at 256 KiB; one that must be woken first costs 7% at
// 128 KiB, breaks even from 256 KiB and gains from 1 MiB on. A piece is
// 64 KiB of data and at least 16 pointers; there are at most
// CONVERT_PIECES_PER_THREAD for each thread that can take one, the
// converting thread included, so that the threads share the work evenly
// without a hand-off per 64 KiB.
constexpr uint32_t CONVERT_POINTERS_PER_PIECE = 16;
constexpr uint32_t CONVERT_BYTES_PER_PIECE = 64 << 10;
constexpr uint32_t CONVERT_SPLIT_MIN_BYTES = 256 << 10;
constexpr uint32_t CONVERT_PIECES_PER_THREAD = 4;
constexpr uint32_t CONVERT_MAX_PIECES = 30;
constexpr uint32_t CONVERT_JOB_PRIORITY = 2;

struct ConvertWork {
    const uint8_t* src;
    uint8_t* dst;
    uint32_t bytes;
    const uint32_t* pointers;
    uint32_t count;
    unsigned sizeFrom;
    unsigned sizeTo;
    bool bigEndian;
};

// Listed fields below a position: the index of the first at or after it,
// searched outwards from the field's own index (targets usually lie near
// their field).
uint32_t CountBelow(const uint32_t* list, uint32_t count, int64_t position, uint32_t hint) {
    if (position <= int64_t{list[0]})
        return 0;
    if (position > int64_t{list[count - 1]})
        return count;
    const uint32_t pos = static_cast<uint32_t>(position);
    uint32_t lo, hi;
    if (list[hint] < pos) {
        // Every entry below lo is below pos; list[hi] is not (or hi is the end).
        lo = hint + 1;
        for (uint32_t step = 1;; step *= 2) {
            hi = lo + step;
            if (hi >= count) {
                hi = count;
                break;
            }
            if (list[hi] >= pos)
                break;
            lo = hi + 1;
        }
    } else {
        hi = hint;
        for (uint32_t step = 1;; step *= 2) {
            if (hi < step) {
                lo = 0;
                break;
            }
            lo = hi - step;
            if (list[lo] < pos) {
                ++lo;
                break;
            }
            hi = lo;
        }
    }
    return static_cast<uint32_t>(std::lower_bound(list + lo, list + hi, pos) - list);
}

// The pointer list is held with RANK_WINDOW sentinels on either side (0
// before, UINT32_MAX after), so that the fields next to any field can be
// compared without a bounds check.
constexpr uint32_t RANK_WINDOW = 8;

// Listed fields below the target position of field k, looking at the
// RANK_WINDOW fields on the target's side first: most targets lie close to
// their pointer. The comparisons are 64-bit, so that the sentinels stop a
// look past either end of the list and a position outside the data falls
// through to CountBelow, which answers it before using its hint.
// A target further away is searched from where the last far target was
// found (*far): tables of pointers point at their objects in order, so the
// next far target usually lies just past the last one.
inline uint32_t RankTarget(const uint32_t* list, uint32_t count, int64_t position, uint32_t k, bool after,
                           uint32_t* far) {
    if (after) {
#pragma GCC unroll 8
        for (uint32_t i = k + 1; i <= k + RANK_WINDOW; ++i)
            if (int64_t{list[i]} >= position)
                return i;
    } else {
        // Stops at the first sentinel (0) at the latest unless position is
        // at or before 0, so the answer is never below 0.
#pragma GCC unroll 8
        for (uint32_t j = 1; j <= RANK_WINDOW; ++j)
            if (int64_t{list[int64_t{k} - j]} < position)
                return k + 1 - j;
    }
    *far = CountBelow(list, count, position, *far < count ? *far : count - 1);
    return *far;
}

// Copies the bytes between two pointer fields; most runs are short.
inline void CopyRun(uint8_t* dst, const uint8_t* src, uint32_t n) {
    if (n >= 8 && n <= 16) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n > 16 && n <= 32) {
        std::memcpy(dst, src, 16);
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n) {
        std::memcpy(dst, src, n);
    }
}

// Converts pointers [first, last) and the runs after them; the first piece
// also copies the bytes before the first pointer.
template <unsigned SIZE_FROM, unsigned SIZE_TO, bool SWAPPED>
void ConvertRangeOf(const ConvertWork& work, uint32_t first, uint32_t last) {
    constexpr int32_t DELTA = static_cast<int32_t>(SIZE_TO) - static_cast<int32_t>(SIZE_FROM);
    // Held in locals: the output stores could otherwise alias the work record.
    const uint32_t* const pointers = work.pointers;
    const uint8_t* const src = work.src;
    uint8_t* const dst = work.dst;
    const uint32_t count = work.count;
    const uint32_t bytes = work.bytes;
    if (first == 0)
        std::memcpy(dst, src, pointers[0]);
    uint32_t far = first;
    for (uint32_t k = first; k < last; ++k) {
        const uint32_t p = pointers[k];
        const int32_t v = static_cast<int32_t>(PfLoad32(src + p, SWAPPED));
        // Both directions: v gains delta for each listed field from the
        // field up to the target, or loses it for each from the target up
        // to the field.
        const int64_t corrected =
            v ? int64_t{v} + int64_t{DELTA} * (int64_t{RankTarget(pointers, count, int64_t{p} + v, k, v > 0, &far)} - k) : 0;
        uint8_t* field = dst + p + int64_t{DELTA} * k;
        if constexpr (SIZE_TO == 8 && !SWAPPED)
            BytesStoreLe64(field, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(corrected))));
        else
            PfStoreOffset(field, static_cast<int32_t>(corrected), SIZE_TO, SWAPPED);
        const uint32_t runStart = p + SIZE_FROM;
        const uint32_t runEnd = k + 1 < count ? pointers[k + 1] : bytes;
        CopyRun(field + SIZE_TO, src + runStart, runEnd - runStart);
    }
}

void ConvertRange(const ConvertWork& work, uint32_t first, uint32_t last) {
    if (work.sizeFrom == 4)
        (work.bigEndian ? ConvertRangeOf<4, 8, true> : ConvertRangeOf<4, 8, false>)(work, first, last);
    else
        (work.bigEndian ? ConvertRangeOf<8, 4, true> : ConvertRangeOf<8, 4, false>)(work, first, last);
}

struct ConvertPiece {
    const ConvertWork* work;
    uint32_t first;
    uint32_t last;
};

void ConvertJob(JmJob* job) {
    const ConvertPiece* piece = job->Data<ConvertPiece>();
    ConvertRange(*piece->work, piece->first, piece->last);
}

// Pieces for the idle workers and this thread; 1 to convert in one go.
uint32_t CountPieces(const ConvertWork& work) {
    if (work.bytes < CONVERT_SPLIT_MIN_BYTES)
        return 1;
    const unsigned idle = JmGetIdleThreadCount();
    if (!idle)
        return 1;
    const uint32_t pieces = std::min({work.count / CONVERT_POINTERS_PER_PIECE, work.bytes / CONVERT_BYTES_PER_PIECE,
                                      CONVERT_PIECES_PER_THREAD * (idle + 1), CONVERT_MAX_PIECES});
    return pieces > 1 ? pieces : 1;
}

void ConvertPieces(const ConvertWork& work) {
    const uint32_t pieces = CountPieces(work);
    if (pieces == 1) {
        ConvertRange(work, 0, work.count);
        return;
    }
    auto firstOf = [&](uint32_t i) { return static_cast<uint32_t>(uint64_t{work.count} * i / pieces); };
    JmGroup* group = JmGroupCreate();
    JmJob* jobs[CONVERT_MAX_PIECES];
    for (uint32_t i = 0; i < pieces; ++i) {
        jobs[i] = JmJobAlloc();
        JmJobReset(jobs[i], ConvertJob, CONVERT_JOB_PRIORITY);
        *jobs[i]->Data<ConvertPiece>() = ConvertPiece{&work, firstOf(i), firstOf(i + 1)};
        JmGroupAddJob(group, jobs[i]);
    }
    JmGroupWaitAndFree(group);
    for (uint32_t i = 0; i < pieces; ++i)
        JmJobFree(jobs[i]);
}

// A run of pointer fields of an embedded schema: the name and child fields
// of a record list's records, or the entries of a reference's alternatives.
struct SchemaRun {
    uint32_t start;  // the first field
    uint32_t count;  // records, or entries
    uint32_t stride;  // bytes from one record or entry to the next
    uint32_t second;  // offset of a record's second field from its first; 0 for entries
};

// The pointer fields of an embedded schema: name and child of every record
// (the closing one too), the entries of reference alternatives, and so on
// through every child schema, each schema once. The walk gathers them as
// runs (a record list, an alternatives table), appended to *out ordered by
// their first field: in a well-formed schema, which lays its lists side by
// side, the fields then come out ascending without a sort.
bool CollectSchemaPointers(const uint8_t* data, uint32_t bytes, unsigned pointerSize, bool bigEndian,
                           TArray<uint32_t>* out) {
    const uint32_t limit = bytes - PACK_FOOTER_BYTES;
    const uint32_t schema = PfFooterSchema(data, bytes, bigEndian);
    DATA_CHECK(schema < limit && limit - schema >= 4 && PfLoad32(data + schema, bigEndian) == 0, false,
               "pack chunk: embedded schema at %u in %u bytes", schema, bytes);
    const uint32_t recordSize = 8 + 2 * pointerSize;
    uint32_t budget = limit / recordSize + 1;  // records: no schema is walked twice
    TArray<uint32_t> pending;
    TDictionary<uint32_t, uint8_t> seen;
    TArray<SchemaRun> runs;
    pending.Add(schema + 4);
    // 0 for null, 1 with *target set, -1 for a pointer out of the schema.
    auto follow = [&](uint32_t field, uint32_t* target) {
        const int32_t v = static_cast<int32_t>(PfLoad32(data + field, bigEndian));
        const int64_t at = int64_t{field} + v;
        *target = static_cast<uint32_t>(at);
        if (!v)
            return 0;
        return DATA_CHECK_OK(at >= 0 && at < int64_t{limit}, "pack chunk: schema pointer at %u leaves the schema",
                             field)
                   ? 1
                   : -1;
    };
    while (pending.Count()) {
        uint32_t record = pending.Pop();
        bool known = false;
        seen.FindOrAdd(record, &known);
        if (known)
            continue;
        SchemaRun list = {record + 4, 0, recordSize, pointerSize};
        for (;;) {
            DATA_CHECK(budget-- && record <= limit && limit - record >= recordSize, false,
                       "pack chunk: schema record at %u runs into the footer", record);
            const uint32_t type = PACK_DEF_TYPE(PfLoad32(data + record, bigEndian));
            const uint32_t nameField = record + 4;
            const uint32_t childField = nameField + pointerSize;
            ++list.count;
            uint32_t target;
            const int child = type == PACK_FIELD_END ? 0 : follow(childField, &target);
            if (child < 0)
                return false;
            if (child) {
                if (type == PACK_FIELD_REFERENCE) {
                    const uint32_t alternatives = PfLoad32(data + childField + pointerSize, bigEndian);
                    DATA_CHECK(alternatives <= (limit - target) / pointerSize, false,
                               "pack chunk: %u schema alternatives at %u", alternatives, target);
                    if (alternatives)
                        runs.Add(SchemaRun{target, alternatives, pointerSize, 0});
                    for (uint32_t i = 0; i < alternatives; ++i) {
                        const uint32_t entry = target + i * pointerSize;
                        uint32_t alternative;
                        const int found = follow(entry, &alternative);
                        if (found < 0)
                            return false;
                        if (found)
                            pending.Add(alternative);
                    }
                } else {
                    pending.Add(target);
                }
            }
            if (type == PACK_FIELD_END)
                break;
            record += recordSize;
        }
        runs.Add(list);
    }
    std::sort(runs.begin(), runs.end(), [](const SchemaRun& a, const SchemaRun& b) { return a.start < b.start; });
    for (const SchemaRun& run : runs) {
        for (uint32_t i = 0; i < run.count; ++i) {
            const uint32_t field = run.start + i * run.stride;
            out->Add(field);
            if (run.second)
                out->Add(field + run.second);
        }
    }
    return true;
}

// Every pointer field of the chunk in the source layout, ascending, each
// once, into *list (empty) after `pad` zeros, with room for `pad` more
// entries after the data pointers.
bool CollectPointers(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset, unsigned sizeFrom,
                     bool bigEndian, unsigned pad, TArray<uint32_t>* list, uint32_t* descriptorCount) {
    const uint8_t* positions;
    if (!PfReadDescriptor(data, bytes, descriptorOffset, sizeFrom, bigEndian, descriptorCount, &positions))
        return false;
    const unsigned first = pad;
    list->SetAlloc(*descriptorCount + 2 * pad);  // one block, sentinels included
    list->SetCount(first + *descriptorCount);
    uint32_t* entries = list->Data() + first;
    if (bigEndian) {
        for (uint32_t i = 0; i < *descriptorCount; ++i)
            entries[i] = PfLoad32(positions + 4 * i, true);
    } else if (*descriptorCount) {
        std::memcpy(entries, positions, 4 * size_t{*descriptorCount});
    }
    if (!PfHasFooter(data, bytes, bigEndian))
        return true;
    const unsigned dataPointers = list->Count();
    DATA_CHECK(dataPointers == first || (*list)[dataPointers - 1] + sizeFrom <= bytes - PACK_FOOTER_BYTES, false,
               "pack chunk: pointer field at %u inside the footer", (*list)[dataPointers - 1]);
    if (!CollectSchemaPointers(data, bytes, sizeFrom, bigEndian, list))
        return false;
    if (list->Count() == dataPointers)
        return true;
    uint32_t* const begin = list->Data() + first;
    uint32_t* const middle = list->Data() + dataPointers;
    uint32_t* const end = list->Data() + list->Count();
    // The descriptor's positions ascend already; the schema, which mostly
    // follows the data, is sorted on its own (its runs overlap only in a
    // schema whose lists share records) and merged in.
    if (!std::is_sorted(middle, end))
        std::sort(middle, end);
    if (middle != begin && *(middle - 1) > *middle)
        std::inplace_merge(begin, middle, end);
    list->SetCount(static_cast<unsigned>(std::unique(begin, end) - list->Data()));
    // The schema's fields must not overlap each other or a data pointer either.
    for (unsigned i = first + 1; i < list->Count(); ++i)
        DATA_CHECK((*list)[i] - (*list)[i - 1] >= sizeFrom, false, "pack chunk: pointer fields at %u and %u overlap",
                   (*list)[i - 1], (*list)[i]);
    return true;
}

// The descriptor is the whole list: entry j is the j-th field, moved.
void WriteMovedEntries(uint8_t* entries, const uint32_t* list, uint32_t count, int32_t delta) {
    uint32_t j = 0;
    if constexpr (std::endian::native == std::endian::little) {
        typedef uint32_t Lanes __attribute__((vector_size(16)));
        const uint32_t step = static_cast<uint32_t>(delta);
        Lanes moves = Lanes{0, step, 2 * step, 3 * step};
        for (; j + 4 <= count; j += 4) {
            Lanes fields;
            std::memcpy(&fields, list + j, sizeof fields);
            fields += moves;
            std::memcpy(entries + 4 * j, &fields, sizeof fields);
            moves += 4 * step;
        }
    }
    for (; j < count; ++j)
        BytesStoreLe32(entries + 4 * j, list[j] + static_cast<uint32_t>(delta) * j);
}

// Where a position of the source layout lies in the target layout.
uint32_t MapPosition(const uint32_t* list, uint32_t count, uint32_t position, int32_t delta) {
    const uint32_t below = static_cast<uint32_t>(std::lower_bound(list, list + count, position) - list);
    return static_cast<uint32_t>(int64_t{position} + int64_t{delta} * below);
}

}  // namespace

bool PfCheckPointerList(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset, unsigned pointerSize) {
    TArray<uint32_t> list;
    uint32_t descriptorCount;
    return CollectPointers(data, bytes, descriptorOffset, pointerSize, false, 0, &list, &descriptorCount);
}

bool PackConvertPointerSize(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset, unsigned sizeFrom,
                            unsigned sizeTo, bool bigEndian, TArray<uint8_t>* out, uint32_t* outDescriptorOffset) {
    ASSERT(sizeFrom == 4 || sizeFrom == 8);
    ASSERT(sizeTo == 4 || sizeTo == 8);
    // The list between its sentinels (see RANK_WINDOW).
    TArray<uint32_t> padded;
    uint32_t descriptorCount = 0;
    if (!CollectPointers(data, bytes, descriptorOffset, sizeFrom, bigEndian, RANK_WINDOW, &padded,
                         &descriptorCount))
        return false;
    const uint32_t count = padded.Count() - RANK_WINDOW;
    if (sizeFrom == sizeTo || !count) {
        out->Assign(data, bytes);
        *outDescriptorOffset = descriptorOffset;
        return true;
    }
    for (uint32_t i = 0; i < RANK_WINDOW; ++i)
        padded.Add(UINT32_MAX);
    const uint32_t* const list = padded.Data() + RANK_WINDOW;
    const int32_t delta = static_cast<int32_t>(sizeTo) - static_cast<int32_t>(sizeFrom);
    const int64_t newBytes = int64_t{bytes} + int64_t{delta} * count;
    DATA_CHECK(newBytes <= 0x7FFFFFFF, false, "pack chunk: %u bytes too large to widen", bytes);

    // Every byte is written by the conversion.
    out->SetCountForOverwrite(static_cast<unsigned>(newBytes));
    const ConvertWork work{data, out->Data(), bytes, list, count, sizeFrom, sizeTo, bigEndian};
    ConvertPieces(work);

    // The descriptor moved with the data; its entries become the new positions.
    *outDescriptorOffset = 0;
    if (descriptorOffset) {
        const uint32_t moved = MapPosition(list, count, descriptorOffset, delta);
        uint8_t* entries = out->Data() + moved + 4;
        const uint8_t* oldEntries = data + descriptorOffset + 4;
        if (count == descriptorCount && !bigEndian) {
            WriteMovedEntries(entries, list, descriptorCount, delta);
        } else {
            // Both lists ascend: the rank of each entry in the pointer list by one merge.
            uint32_t rank = 0;
            for (uint32_t j = 0; j < descriptorCount; ++j) {
                const uint32_t position = PfLoad32(oldEntries + 4 * j, bigEndian);
                while (list[rank] < position)
                    ++rank;
                PfStore32(entries + 4 * j, static_cast<uint32_t>(int64_t{position} + int64_t{delta} * rank),
                          bigEndian);
            }
        }
        *outDescriptorOffset = moved;
    }
    const uint32_t outBytes = out->Count();
    if (PfHasFooter(out->Data(), outBytes, bigEndian)) {
        uint8_t* footer = out->Data() + outBytes - PACK_FOOTER_BYTES;
        const uint32_t strings = PfLoad32(footer, bigEndian);
        PfStore32(footer, strings ? MapPosition(list, count, strings, delta) : 0, bigEndian);
        PfStore32(footer + 4, MapPosition(list, count, PfLoad32(footer + 4, bigEndian), delta), bigEndian);
    }
    return true;
}

namespace {

// Embedded schemas as they were last widened, one for each chunk type and
// version: every file of a type carries the same schema, whose pointer
// fields all point inside it, so that its widened bytes are the same
// whatever the data before it holds. A region is only used again when its
// bytes are those it was widened from, in a chunk at least as large as the
// one it was kept from (whose widened form listed: the schema walk's budget
// grows with the chunk).
struct WidenedSchema {
    uint32_t code;
    uint32_t version;
    uint32_t chunkBytes;
    uint32_t narrowBytes;
    uint32_t wideBytes;
    uint8_t* block;  // narrowBytes of the file's layout, then wideBytes widened
};
constexpr unsigned WIDENED_SCHEMAS = 64;
constinit CCriticalSection s_widenedLock;
WidenedSchema s_widened[WIDENED_SCHEMAS];
unsigned s_widenedCount = 0;

// The entry of the chunk type; null without one.
WidenedSchema* FindWidened(uint32_t code, uint32_t version) {
    for (unsigned i = 0; i < s_widenedCount; ++i)
        if (s_widened[i].code == code && s_widened[i].version == version)
            return &s_widened[i];
    return nullptr;
}

void KeepWidened(uint32_t code, uint32_t version, uint32_t chunkBytes, const uint8_t* narrow, uint32_t narrowBytes,
                 const uint8_t* wide, uint32_t wideBytes) {
    uint8_t* block = static_cast<uint8_t*>(MemAlloc(1, size_t{narrowBytes} + wideBytes, 0, false, __FILE__,
                                                    __LINE__, MemCategoryGetPackfile()));
    std::memcpy(block, narrow, narrowBytes);
    std::memcpy(block + narrowBytes, wide, wideBytes);
    CCriticalSectionScope scope(s_widenedLock);
    WidenedSchema* entry = FindWidened(code, version);
    if (!entry)
        entry = &s_widened[s_widenedCount < WIDENED_SCHEMAS ? s_widenedCount++ : (code ^ version) % WIDENED_SCHEMAS];
    if (entry->block)
        MemFree(entry->block, __FILE__, __LINE__);
    *entry = WidenedSchema{code, version, chunkBytes, narrowBytes, wideBytes, block};
}

// Where the chunk's embedded schema region lies, when the chunk can take a
// kept one: a footer, the data's pointer fields, its descriptor and its
// string area before the region. *schema is the region's start, *limit the
// footer's.
bool SchemaRegion(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset, uint32_t descriptorCount,
                  const uint8_t* positions, uint32_t* schema, uint32_t* limit) {
    if (!PfHasFooter(data, bytes, false))
        return false;
    *limit = bytes - PACK_FOOTER_BYTES;
    *schema = PfFooterSchema(data, bytes, false);
    if (*schema >= *limit || PfFooterStrings(data, bytes, false) > *schema ||
        uint64_t{descriptorOffset} + 4 + 4 * uint64_t{descriptorCount} > *schema)
        return false;
    return !descriptorCount || uint64_t{BytesLoadLe32(positions + 4 * (descriptorCount - 1))} + 4 <= *schema;
}

}  // namespace

bool PfWidenChunk(uint32_t code, uint32_t version, const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset,
                  TArray<uint8_t>* out, uint32_t* outDescriptorOffset, bool* listed) {
    constexpr int32_t DELTA = PACK_NATIVE_POINTER - 4;
    *listed = false;
    uint32_t descriptorCount = 0;
    const uint8_t* positions = nullptr;
    uint32_t schema = 0, limit = 0;
    if (!PfReadDescriptor(data, bytes, descriptorOffset, 4, false, &descriptorCount, &positions))
        return false;
    if (!SchemaRegion(data, bytes, descriptorOffset, descriptorCount, positions, &schema, &limit))
        return PackConvertPointerSize(data, bytes, descriptorOffset, 4, PACK_NATIVE_POINTER, false, out,
                                      outDescriptorOffset);
    // The data's pointers, between their sentinels (see RANK_WINDOW); each
    // must point before the schema region, whose fields it would else count.
    TArray<uint32_t> padded;
    padded.SetCount(descriptorCount + 2 * RANK_WINDOW);
    uint32_t* const list = padded.Data() + RANK_WINDOW;
    if (descriptorCount)
        std::memcpy(list, positions, 4 * size_t{descriptorCount});
    for (uint32_t i = 0; i < RANK_WINDOW; ++i)
        list[descriptorCount + i] = UINT32_MAX;
    bool before = true;
    for (uint32_t k = 0; k < descriptorCount; ++k)
        before &= int64_t{list[k]} + static_cast<int32_t>(BytesLoadLe32(data + list[k])) < int64_t{schema};
    const uint32_t regionBytes = limit - schema;
    const uint32_t wideSchema = schema + static_cast<uint32_t>(DELTA) * descriptorCount;
    bool kept = false;
    if (before) {
        CCriticalSectionScope scope(s_widenedLock);
        const WidenedSchema* entry = FindWidened(code, version);
        if (entry && entry->narrowBytes == regionBytes && bytes >= entry->chunkBytes &&
            !std::memcmp(entry->block, data + schema, regionBytes)) {
            const uint64_t newBytes = uint64_t{wideSchema} + entry->wideBytes + PACK_FOOTER_BYTES;
            DATA_CHECK(newBytes <= 0x7FFFFFFF, false, "pack chunk: %u bytes too large to widen", bytes);
            // Written whole: the data before the region below, then the region and the footer.
            out->SetCountForOverwrite(static_cast<unsigned>(newBytes));
            std::memcpy(out->Data() + wideSchema, entry->block + entry->narrowBytes, entry->wideBytes);
            const uint32_t footer = wideSchema + entry->wideBytes;
            std::memcpy(out->Data() + footer, data + limit, PACK_FOOTER_BYTES);
            const uint32_t strings = PfFooterStrings(data, bytes, false);
            BytesStoreLe32(out->Data() + footer,
                           strings ? MapPosition(list, descriptorCount, strings, DELTA) : 0);
            BytesStoreLe32(out->Data() + footer + 4, wideSchema);
            kept = true;
        }
    }
    if (kept) {
        // The data before the region, on its own.
        if (descriptorCount) {
            const ConvertWork work{data, out->Data(), schema, list, descriptorCount, 4, PACK_NATIVE_POINTER, false};
            ConvertPieces(work);
        } else {
            std::memcpy(out->Data(), data, schema);
        }
        *outDescriptorOffset = 0;
        if (descriptorOffset) {
            const uint32_t moved = MapPosition(list, descriptorCount, descriptorOffset, DELTA);
            WriteMovedEntries(out->Data() + moved + 4, list, descriptorCount, DELTA);
            *outDescriptorOffset = moved;
        }
        *listed = true;
        return true;
    }
    if (!PackConvertPointerSize(data, bytes, descriptorOffset, 4, PACK_NATIVE_POINTER, false, out,
                                outDescriptorOffset))
        return false;
    if (!before)
        return true;
    // Kept when every pointer field of the region points inside it.
    TArray<uint32_t> all;
    uint32_t count = 0;
    if (!CollectPointers(data, bytes, descriptorOffset, 4, false, 0, &all, &count) || all.Count() <= count)
        return true;
    for (unsigned i = count; i < all.Count(); ++i) {
        const int32_t v = static_cast<int32_t>(BytesLoadLe32(data + all[i]));
        const int64_t target = int64_t{all[i]} + v;
        if (all[i] < schema || (v && (target < int64_t{schema} || target >= int64_t{limit})))
            return true;
    }
    const uint32_t wideBytes = out->Count() - PACK_FOOTER_BYTES - wideSchema;
    if (out->Count() < PACK_FOOTER_BYTES + wideSchema || wideBytes != regionBytes + DELTA * (all.Count() - count))
        return true;
    // Only a region whose widened records list is kept.
    if (!PfCheckPointerList(out->Data(), out->Count(), *outDescriptorOffset, PACK_NATIVE_POINTER))
        return true;
    *listed = true;
    KeepWidened(code, version, bytes, data + schema, regionBytes, out->Data() + wideSchema, wideBytes);
    return true;
}

void PfWidenedSchemasFree() {
    CCriticalSectionScope scope(s_widenedLock);
    for (unsigned i = 0; i < s_widenedCount; ++i)
        MemFree(s_widened[i].block, __FILE__, __LINE__);
    s_widenedCount = 0;
}
