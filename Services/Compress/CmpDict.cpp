#include "Services/Compress/CmpDict.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/Compress/CmpCodes.h"
#include "Services/Compress/CmpHuff.h"
#include "Services/Compress/CmpIo.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace {

// Old-source matches within this many bytes of the previous one, either side,
// move the prediction with them (O + 256 for the O = 5 the encoder writes).
constexpr int64_t CMP_NEAR_OLD = MIN_LENGTH_OLD - 1 + 256;
// The largest old-source delta magnitude the delta code can send.
constexpr int64_t CMP_MAX_DELTA = 0x7FFFFFFF;
constexpr uint32_t CMP_WINDOW = 32768;

// Hashes of 3 and 6 bytes at a position as differences of running sums of the
// byte table, so moving one position costs one addition. Slot k & 7 holds
// the sum over the first k bytes for k = m_offset to m_offset + 7.
class CmpRollingHash {
public:
    CmpRollingHash(const uint8_t* data, size_t size) : m_data(data), m_size(size) {
        m_ring[0] = 0;
        for (size_t k = 1; k < 8; ++k)
            m_ring[k] = k <= size ? m_ring[k - 1] + HashByteTable[data[k - 1]] : 0;
    }

    uint32_t Hash3(size_t a) const { return m_ring[(a + 3) & 7] - m_ring[a & 7]; }
    uint32_t Hash6(size_t a) const { return m_ring[(a + 6) & 7] - m_ring[a & 7]; }

    void Advance(size_t offset) {
        ASSERT(offset == m_offset);
        ++m_offset;
        if (offset + 7 < m_size)
            m_ring[offset & 7] = m_ring[(offset + 7) & 7] + HashByteTable[m_data[offset + 7]];
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
    uint32_t m_ring[8];
};

// The number of leading bytes, up to `limit`, in which a and b agree; compared
// eight bytes at a time. Reads only bytes below a + limit and b + limit.
[[gnu::always_inline]] inline size_t CmpCommonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t l = 0;
    for (; l + 8 <= limit; l += 8) {
        const uint64_t diff = BytesLoadLe64(a + l) ^ BytesLoadLe64(b + l);
        if (diff)
            return l + (static_cast<unsigned>(__builtin_ctzll(diff)) >> 3);
    }
    while (l < limit && a[l] == b[l])
        ++l;
    return l;
}

// Whether the four bytes ending at `best` agree: a candidate that does not
// cannot be longer than the best so far. best >= 3.
[[gnu::always_inline]] inline bool CmpTailAgrees(const uint8_t* a, const uint8_t* b, unsigned best) {
    return BytesLoadLe32(a + best - 3) == BytesLoadLe32(b + best - 3);
}

// Hash chains over positions. Entries hold position + 1, so 0 (the fill) ends
// every walk. A candidate is measured only after a quick test that a longer
// match needs; the walk's rules on how many candidates to try decide which
// match is found, so a measure that is only faster finds the same ones.
class CCmpMatchFinder {
public:
    // A finder of `size` heads and `size` chain links indexed modulo size; for
    // window matches `size` is also the window.
    CCmpMatchFinder(uint32_t size, unsigned minLength)
        : m_headMask(size - 1), m_chainMask(size - 1), m_window(size), m_minLength(minLength) {
        ASSERT(size && !(size & (size - 1)));
        Allocate(size, size);
    }

    // The finder for old sources above 1 MiB: 2^24 heads and a link per byte.
    explicit CCmpMatchFinder(size_t oldSize)
        : m_headMask((1u << 24) - 1), m_chainMask(~static_cast<size_t>(0)), m_window(0),
          m_minLength(MIN_LENGTH_OLD) {
        Allocate(size_t(1) << 24, oldSize);
    }

    ~CCmpMatchFinder() {
        MEM_FREE(m_heads);
        MEM_FREE(m_chain);
    }

    CCmpMatchFinder(const CCmpMatchFinder&) = delete;
    CCmpMatchFinder& operator=(const CCmpMatchFinder&) = delete;

    // Enters positions [position, position + count) into the chains (not those
    // within minLength bytes of the end) and advances the hash past each.
    void Insert(size_t size, size_t position, size_t count, CmpRollingHash& hash) {
        const size_t end = position + count;
        for (size_t p = position; p < end; ++p) {
            if (p + m_minLength + 1 <= size) {
                const uint32_t h = (m_minLength == MIN_LENGTH ? hash.Hash3(p) : hash.Hash6(p)) & m_headMask;
                m_chain[p & m_chainMask] = m_heads[h];
                m_heads[h] = static_cast<uint32_t>(p + 1);
            }
            hash.Advance(p);
        }
    }

    // Fetches the chain head of a hash ahead of its walk.
    void Prefetch(uint32_t hash) const { __builtin_prefetch(&m_heads[hash & m_headMask]); }

    // The longest match of at least 3 bytes at `pos` whose source lies within the window.
    void FindWindow(const uint8_t* data, size_t size, size_t pos, uint32_t hash3, unsigned* length,
                    uint32_t* distance) const {
        unsigned best = MIN_LENGTH - 1;
        *length = 0;
        const size_t maxLength = std::min<size_t>(size - pos, MAX_LENGTH);
        const uint8_t* b = data + pos;
        uint32_t entry = m_heads[hash3 & m_headMask];
        for (unsigned n = 0; entry; ++n) {
            const size_t c = entry - 1;
            if (pos - c > m_window || n == 255 || pos + best >= size)
                break;
            if ((n == 63 || n == 127 || n == 191) && best > 9)
                break;
            entry = m_chain[c & m_chainMask];
            const uint8_t* a = data + c;
            // Before the first match the tail test would reach before the start.
            if (best >= MIN_LENGTH ? !CmpTailAgrees(a, b, best) : a[best] != b[best])
                continue;
            const size_t l = CmpCommonLength(a, b, maxLength);
            if (l > best) {
                best = static_cast<unsigned>(l);
                *length = best;
                *distance = static_cast<uint32_t>(pos - c - 1);
                if (l == MAX_LENGTH)
                    break;
            }
        }
    }

    // The longest match of at least 6 bytes between the data at `pos` and the old source.
    void FindOld(const uint8_t* old, size_t oldSize, const uint8_t* data, size_t size, size_t pos,
                 uint32_t hash6, unsigned* length, size_t* oldPos) const {
        unsigned best = MIN_LENGTH_OLD - 1;
        *length = 0;
        const size_t maxNew = std::min<size_t>(size - pos, MAX_LENGTH_OLD);
        uint32_t entry = m_heads[hash6 & m_headMask];
        for (unsigned n = 0; entry; ++n) {
            const size_t c = entry - 1;
            if (n == 255 || pos + best >= size)
                break;
            if ((n == 63 || n == 127 || n == 191) && best > 12)
                break;
            entry = m_chain[c & m_chainMask];
            if (c + best >= oldSize)
                continue;
            const uint8_t* a = old + c;
            const uint8_t* b = data + pos;
            if (!CmpTailAgrees(a, b, best))
                continue;
            const size_t l = CmpCommonLength(a, b, std::min(maxNew, oldSize - c));
            if (l > best) {
                best = static_cast<unsigned>(l);
                *length = best;
                *oldPos = c;
                if (l == MAX_LENGTH_OLD)
                    break;
            }
        }
    }

private:
    void Allocate(size_t heads, size_t links) {
        const int category = MemCategoryGetServices();
        m_heads = static_cast<uint32_t*>(MEM_ALLOC_ZERO(heads * sizeof(uint32_t), category));
        m_chain = static_cast<uint32_t*>(MEM_ALLOC_ZERO(std::max<size_t>(links, 1) * sizeof(uint32_t), category));
    }

    uint32_t* m_heads = nullptr;
    uint32_t* m_chain = nullptr;
    uint32_t m_headMask;
    size_t m_chainMask;
    size_t m_window;
    unsigned m_minLength;
};

// The symbols of one block with their frequencies. A block closes after 65536
// symbols, or earlier at a 4096-symbol boundary once matches become frequent,
// so that its tables follow the data.
class CCmpDictEncoder {
public:
    CCmpDictEncoder(bool delta, size_t sourceBytes) : m_delta(delta) {
        const size_t capacity = std::min<size_t>(sourceBytes, CMP_BLOCK_MAX_SYMBOLS);
        const int category = MemCategoryGetServices();
        m_symbols = static_cast<uint16_t*>(MEM_ALLOC(capacity * sizeof(uint16_t), category));
        m_distances = static_cast<uint16_t*>(MEM_ALLOC(capacity * sizeof(uint16_t), category));
        if (delta)
            m_deltas = static_cast<int32_t*>(MEM_ALLOC(capacity * sizeof(int32_t), category));
        ResetBlock();
    }

    ~CCmpDictEncoder() {
        MEM_FREE(m_symbols);
        MEM_FREE(m_distances);
        MEM_FREE(m_deltas);
    }

    CCmpDictEncoder(const CCmpDictEncoder&) = delete;
    CCmpDictEncoder& operator=(const CCmpDictEncoder&) = delete;

    void EmitLiteral(CCmpBitWriter& writer, uint8_t byte) {
        ++m_litLenFreq[byte];
        m_symbols[m_count++] = byte;
        Check(writer);
    }

    void EmitMatch(CCmpBitWriter& writer, unsigned lengthValue, uint32_t distanceValue) {
        ASSERT(lengthValue < 256 && distanceValue < CMP_WINDOW);
        ++m_litLenFreq[CMP_LITERALS + s_codeLength.code[lengthValue]];
        ++m_distWindowFreq[CmpDistanceCode(distanceValue)];
        m_symbols[m_count++] = static_cast<uint16_t>(256 + lengthValue);
        m_distances[m_distCount++] = static_cast<uint16_t>(distanceValue);
        ++m_matches;
        Check(writer);
    }

    void EmitOldMatch(CCmpBitWriter& writer, unsigned lengthValue, int64_t delta) {
        ASSERT(lengthValue < 256 && delta <= CMP_MAX_DELTA && delta >= -CMP_MAX_DELTA);
        ++m_litLenFreq[CMP_LITLEN_PLAIN + s_codeLength.code[lengthValue]];
        ++m_distDeltaFreq[DeltaSymbol(delta)];
        m_symbols[m_count++] = static_cast<uint16_t>(512 + lengthValue);
        m_deltas[m_deltaCount++] = static_cast<int32_t>(delta);
        ++m_matches;
        Check(writer);
    }

    bool HasSymbols() const { return m_count != 0; }

    void FlushBlock(CCmpBitWriter& writer) {
        CHuffEncodeTable litLen;
        CHuffEncodeTable distance;
        CHuffEncodeTable deltaTable;
        litLen.Build(m_delta ? CMP_LITLEN_DELTA : CMP_LITLEN_PLAIN, m_litLenFreq, &writer);
        distance.Build(CMP_DISTANCE_CODES, m_distWindowFreq, &writer);
        if (m_delta)
            deltaTable.Build(CMP_DELTA_CODES, m_distDeltaFreq, &writer);
        const unsigned totalCode = (m_count + CMP_BLOCK_UNIT - 1) / CMP_BLOCK_UNIT - 1;
        ASSERT(totalCode < 0x10);
        writer.Write(totalCode, 4);

        unsigned di = 0;
        unsigned oi = 0;
        for (unsigned i = 0; i < m_count; ++i) {
            const unsigned s = m_symbols[i];
            if (s < 256) {
                litLen.Encode(writer, s);
            } else if (s < 512) {
                const unsigned lv = s - 256;
                const unsigned code = s_codeLength.code[lv];
                litLen.Encode(writer, CMP_LITERALS + code);
                writer.Write(lv - s_baseLength[code], s_extraBitsLength[code]);
                const uint32_t dv = m_distances[di++];
                const unsigned dc = CmpDistanceCode(dv);
                ASSERT(dc < CMP_DISTANCE_CODES);
                distance.Encode(writer, dc);
                writer.Write(dv - CmpDistanceBase(dc), CmpDistanceExtraBits(dc));
            } else {
                const unsigned lv = s - 512;
                const unsigned code = s_codeLength.code[lv];
                litLen.Encode(writer, CMP_LITLEN_PLAIN + code);
                writer.Write(lv - s_baseLength[code], s_extraBitsLength[code]);
                const int64_t v = m_deltas[oi++];
                const unsigned ds = DeltaSymbol(v);
                ASSERT(ds < CMP_DELTA_CODES);
                deltaTable.Encode(writer, ds);
                const uint32_t magnitude = static_cast<uint32_t>(v < 0 ? -v : v);
                writer.Write(magnitude - CmpDistanceBase(ds >> 1), CmpDistanceExtraBits(ds >> 1));
            }
        }
        ResetBlock();
    }

private:
    // Positive deltas take even symbols, zero and negative ones odd symbols.
    static unsigned DeltaSymbol(int64_t v) {
        const uint32_t magnitude = static_cast<uint32_t>(v < 0 ? -v : v);
        return 2 * CmpDistanceCode(magnitude) + (v > 0 ? 0 : 1);
    }

    void Check(CCmpBitWriter& writer) {
        if (m_count % CMP_BLOCK_UNIT)
            return;
        if (m_count == CMP_BLOCK_MAX_SYMBOLS || 2 * m_matches - m_matchesAtCheck >= 5120)
            FlushBlock(writer);
        else
            m_matchesAtCheck = m_matches;
    }

    void ResetBlock() {
        m_count = m_distCount = m_deltaCount = 0;
        m_matches = m_matchesAtCheck = 0;
        std::fill(std::begin(m_litLenFreq), std::end(m_litLenFreq), 0);
        std::fill(std::begin(m_distWindowFreq), std::end(m_distWindowFreq), 0);
        std::fill(std::begin(m_distDeltaFreq), std::end(m_distDeltaFreq), 0);
    }

    bool m_delta;
    uint16_t* m_symbols = nullptr;    // literal byte, 256 + window length value, 512 + old length value
    uint16_t* m_distances = nullptr;  // window distance values
    int32_t* m_deltas = nullptr;      // old-source deltas
    unsigned m_count = 0;
    unsigned m_distCount = 0;
    unsigned m_deltaCount = 0;
    unsigned m_matches = 0;
    unsigned m_matchesAtCheck = 0;
    uint32_t m_litLenFreq[CMP_LITLEN_DELTA];
    uint32_t m_distWindowFreq[CMP_DISTANCE_CODES];
    uint32_t m_distDeltaFreq[CMP_DELTA_CODES];
};

uint32_t CmpWindowForSize(size_t bytes) {
    if (bytes <= 512)
        return 512;
    if (bytes <= 1024)
        return 1024;
    if (bytes <= 4096)
        return 4096;
    if (bytes <= 8192)
        return 8192;
    if (bytes <= 16384)
        return 16384;
    return CMP_WINDOW;
}

}  // namespace

void CmpDictCompress(CCmpBitWriter& writer, const uint8_t* source, size_t sourceBytes) {
    writer.Write(MIN_LENGTH - 1, 4);
    CCmpDictEncoder block(false, sourceBytes);
    CmpRollingHash hash(source, sourceBytes);
    CCmpMatchFinder window(CmpWindowForSize(sourceBytes), MIN_LENGTH);

    // One step of lazy matching: a match found at i is held until i + 1 shows
    // whether a longer one starts there.
    unsigned pendingLength = 0;
    uint32_t pendingDistance = 0;
    size_t i = 0;
    while (i < sourceBytes) {
        unsigned length;
        uint32_t distance = 0;
        window.Prefetch(hash.Hash3(i + 1));
        window.FindWindow(source, sourceBytes, i, hash.Hash3(i), &length, &distance);
        ASSERT(!length || length >= MIN_LENGTH);
        if (pendingLength && pendingLength >= length) {
            block.EmitMatch(writer, pendingLength - MIN_LENGTH, pendingDistance);
            window.Insert(sourceBytes, i, pendingLength - 1, hash);
            i += pendingLength - 1;
            pendingLength = 0;
            continue;
        }
        if (pendingLength)
            block.EmitLiteral(writer, source[i - 1]);
        else if (!length)
            block.EmitLiteral(writer, source[i]);
        window.Insert(sourceBytes, i, 1, hash);
        pendingLength = length;
        pendingDistance = distance;
        ++i;
    }
    if (block.HasSymbols())
        block.FlushBlock(writer);
}

void CmpDictCompressDelta(CCmpBitWriter& writer, const uint8_t* source, size_t sourceBytes,
                          const uint8_t* oldSource, size_t oldSourceBytes) {
    writer.Write(MIN_LENGTH - 1, 4);
    writer.Write(MIN_LENGTH_OLD - 1, 4);
    CCmpDictEncoder block(true, sourceBytes);

    static constexpr uint32_t s_oldBounds[] = {512, 1024, 2048, 4096, 8192, 16384, 65536, 131072, 1048576};
    uint32_t oldFinderSize = 0;
    for (const uint32_t bound : s_oldBounds) {
        if (oldSourceBytes <= bound) {
            oldFinderSize = bound;
            break;
        }
    }
    CCmpMatchFinder oldFinder = oldFinderSize ? CCmpMatchFinder(oldFinderSize, MIN_LENGTH_OLD)
                                              : CCmpMatchFinder(oldSourceBytes);
    {
        CmpRollingHash oldHash(oldSource, oldSourceBytes);
        oldFinder.Insert(oldSourceBytes, 0, oldSourceBytes, oldHash);
    }
    CmpRollingHash hash(source, sourceBytes);
    CCmpMatchFinder window(CMP_WINDOW, MIN_LENGTH);

    struct Pending {
        unsigned length = 0;
        bool old = false;
        uint32_t distance = 0;
        int64_t oldPos = 0;
        int64_t delta = 0;
        int64_t successor = 0;  // the prediction after the match
    } pending;
    int64_t predicted = 0;
    int64_t previous = 0;
    size_t i = 0;
    while (i < sourceBytes) {
        unsigned oldLength;
        size_t oldPos = 0;
        oldFinder.FindOld(oldSource, oldSourceBytes, source, sourceBytes, i, hash.Hash6(i), &oldLength, &oldPos);
        if (oldLength) {
            const int64_t delta = static_cast<int64_t>(oldPos) - predicted;
            if (delta > CMP_MAX_DELTA || delta < -CMP_MAX_DELTA)
                oldLength = 0;  // too far from the prediction to be sent
        }
        unsigned length;
        uint32_t distance = 0;
        window.FindWindow(source, sourceBytes, i, hash.Hash3(i), &length, &distance);

        if (pending.length && pending.length >= std::max(length, oldLength)) {
            if (pending.old) {
                block.EmitOldMatch(writer, pending.length - MIN_LENGTH_OLD, pending.delta);
                previous = pending.oldPos;
            } else {
                block.EmitMatch(writer, pending.length - MIN_LENGTH, pending.distance);
            }
            window.Insert(sourceBytes, i, pending.length - 1, hash);
            predicted = pending.successor;
            i += pending.length - 1;
            pending.length = 0;
            continue;
        }
        if (pending.length)
            block.EmitLiteral(writer, source[i - 1]);
        else if (!length && !oldLength)
            block.EmitLiteral(writer, source[i]);
        window.Insert(sourceBytes, i, 1, hash);

        // On equal lengths the window match wins.
        if (length && length >= oldLength) {
            pending = {length, false, distance, 0, 0, predicted + length};
        } else if (oldLength) {
            const int64_t op = static_cast<int64_t>(oldPos);
            const int64_t gap = op - previous;
            const int64_t successor =
                (gap <= CMP_NEAR_OLD && gap >= -CMP_NEAR_OLD) ? op + oldLength : predicted + oldLength;
            pending = {oldLength, true, 0, op, op - predicted, successor};
        } else {
            pending.length = 0;
        }
        ++i;
        ++predicted;
    }
    if (block.HasSymbols())
        block.FlushBlock(writer);
}
