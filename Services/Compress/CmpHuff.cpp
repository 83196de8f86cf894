/*
 * Builds both directions of a canonical Huffman code, in which the code lengths alone determine
 * the codes. The sending side turns symbol frequencies into lengths, numbers the codes and writes
 * the lengths as run items in a fixed code. The receiving side collects those items from the
 * highest symbol down, then fills a direct table for short codes and a sorted list for long ones.
 * Both sides number codes alike, from the largest value down with lower symbols first, so a change
 * to the numbering on one side must be matched on the other.
 */
#include "Services/Compress/CmpHuff.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Compress/CmpIo.h"

#include <algorithm>
#include <iterator>

namespace {

// Code lengths of the fixed code over the 256 run items; row r holds the items
// (r << 5) | b for b = 0 to 31.
constexpr uint8_t s_itemLengths[256] = {
    4,  10, 10, 7,  6,  6,  5,  4,  3,  3,  3,  4,  4,  7,  11, 15, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16,  //
    6,  16, 13, 9,  8,  7,  7,  7,  6,  5,  5,  6,  6,  10, 13, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16,  //
    6,  16, 16, 10, 10, 10, 9,  8,  7,  7,  6,  8,  8,  11, 14, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16,  //
    9,  16, 16, 9,  11, 10, 10, 9,  9,  8,  8,  11, 11, 14, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16,  //
    10, 16, 16, 12, 11, 11, 12, 10, 9,  9,  10, 11, 13, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16,  //
    9,  16, 16, 16, 11, 11, 12, 12, 10, 10, 11, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16,  //
    10, 16, 16, 16, 13, 16, 14, 12, 11, 10, 12, 16, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16,  //
    5,  16, 16, 16, 13, 11, 13, 12, 9,  10, 15, 16, 14, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16,
};

constexpr unsigned ITEM_MAX_BITS = 16;

// Filled at compile time for both directions: `code` serves the writer, the other arrays serve the
// decoder. Arrays indexed by length have an unused entry 0.
struct ItemCode {
    uint16_t code[256];
    uint8_t sorted[256];                    // items by length, then value
    uint32_t threshold[ITEM_MAX_BITS + 1];  // smallest code of each length, left-aligned
    int16_t last[ITEM_MAX_BITS + 1];        // index in `sorted` of each length's last item
    uint16_t count[ITEM_MAX_BITS + 1];
    uint64_t kraft;                         // code space used, in units of 2^-16
};

// Each length starts at the largest code still free, and its items take codes downward in
// increasing item order. No item has 1 or 2 bits, so length 3 starts at 7: items 8, 9 and 10 get
// 7, 6 and 5. That leaves `code` at 4, and length 4 starts at 2 * 4 + 1 = 9, which goes to item 0.
constexpr ItemCode MakeItemCode() {
    ItemCode t{};
    int64_t code = 0;
    unsigned index = 0;
    for (unsigned len = 1; len <= ITEM_MAX_BITS; ++len) {
        code = 2 * code + 1;
        for (unsigned item = 0; item < 256; ++item) {
            if (s_itemLengths[item] != len)
                continue;
            t.code[item] = static_cast<uint16_t>(code);
            t.sorted[index++] = static_cast<uint8_t>(item);
            t.kraft += 1ull << (ITEM_MAX_BITS - len);
            ++t.count[len];
            --code;
        }
        // `code` now stands one below the last code given, so `code + 1` is the smallest of this
        // length; for length 3 that is 5, stored as 0xA0000000. A length without items gets a
        // threshold that belongs to no item, so `count` has to be tested with it.
        t.threshold[len] = static_cast<uint32_t>((code + 1) << (32 - len));
        t.last[len] = static_cast<int16_t>(index) - 1;
    }
    return t;
}

constexpr ItemCode s_itemCode = MakeItemCode();

// The fixed code fills its code space exactly: every 16-bit pattern starts with
// one item code, so reading an item cannot fail.
static_assert(s_itemCode.kraft == 1u << ITEM_MAX_BITS);
static_assert(s_itemCode.code[8] == 7 && s_itemLengths[8] == 3);       // 111
static_assert(s_itemCode.code[0] == 9 && s_itemLengths[0] == 4);       // 1001
static_assert(s_itemCode.code[0xE0] == 8 && s_itemLengths[0xE0] == 5); // 01000

}  // namespace

// Shorter codes hold the larger values, so the first length whose threshold is not above the input
// is the right one. The search starts at 3, the shortest item length.
unsigned HuffDecodeItem(uint32_t next32, unsigned* bitCount) {
    for (unsigned len = 3; len <= ITEM_MAX_BITS; ++len) {
        if (!s_itemCode.count[len] || next32 < s_itemCode.threshold[len])
            continue;
        *bitCount = len;
        // Codes fall as `sorted` rises, so the distance from the smallest code counts back from
        // the last item. Input starting 110 is one above the threshold 101 and gives sorted[2 -
        // 1], item 9.
        return s_itemCode.sorted[s_itemCode.last[len] - ((next32 - s_itemCode.threshold[len]) >> (32 - len))];
    }
    // Unreachable: the code is complete.
    *bitCount = ITEM_MAX_BITS;
    return 0;
}

// Past the end of the input the reader supplies zero bits, which still decode as an item, so a
// table read from a cut-off stream comes to an end.
unsigned HuffReadLengthItem(CCmpBitReader& reader) {
    reader.Refill();
    unsigned bits;
    const unsigned item = HuffDecodeItem(reader.Peek32(), &bits);
    reader.Consume(bits);
    return item;
}

void HuffGetItemCode(unsigned item, uint32_t* code, unsigned* bitCount) {
    *code = s_itemCode.code[item & 0xFF];
    *bitCount = s_itemLengths[item & 0xFF];
}

// ---------------------------------------------------------------------------
// Decode tables

void CHuffDecodeTable::Clear() {
    // An invalid entry has length 0, so a decode from an empty table returns CMP_SYMBOL_INVALID
    // and takes no bits.
    std::fill(std::begin(m_primary), std::end(m_primary), ENTRY_INVALID);
    m_longCount = 0;
}

// The sent count may exceed the alphabet, so only the part of `m_length` that exists is marked.
// 0xFF means no code, since 0 is a real length for a one-symbol table. A count of 0 is complete at
// once.
void CHuffDecodeTable::Begin(unsigned symbolCount, unsigned alphabet) {
    ASSERT(alphabet <= CMP_MAX_ALPHABET);
    m_alphabet = alphabet;
    m_symbolCount = symbolCount;
    m_next = static_cast<int>(symbolCount) - 1;
    std::fill(m_length, m_length + std::min(symbolCount, alphabet), 0xFF);
    std::fill(std::begin(m_inCount), std::end(m_inCount), 0);
    std::fill(std::begin(m_outCount), std::end(m_outCount), 0);
}

// The top three bits hold the run length less one and the low five the code length. Item 0x45
// gives three symbols 5 bits each: with `m_next` at 9 it covers 7, 8 and 9 and leaves `m_next` at
// 6.
bool CHuffDecodeTable::AddItem(unsigned item) {
    const int run = static_cast<int>(item >> 5);
    const unsigned bits = item & 0x1F;
    DATA_CHECK(run <= m_next, false, "compressed data: a run of %i code lengths past the %u symbols", run + 1,
               m_symbolCount);
    const int low = m_next - run;
    m_next = low - 1;
    // With a single symbol, length 0 is that symbol's zero-bit code and has to be counted below.
    if (!bits && m_symbolCount >= 2)
        return true;  // unused symbols
    // Symbols at or above the alphabet take code space but decode as invalid, so
    // only their number per length is kept.
    for (int s = low; s <= low + run; ++s) {
        if (static_cast<unsigned>(s) < m_alphabet) {
            m_length[s] = static_cast<uint8_t>(bits);
            ++m_inCount[bits];
        } else {
            ++m_outCount[bits];
        }
    }
    return true;
}

// Symbols at or above the alphabet count here as well, since their codes take up space all the
// same.
unsigned CHuffDecodeTable::LongCodeSymbols() const {
    unsigned n = 0;
    for (unsigned len = 9; len <= MAX_ENCODED_BITS; ++len)
        n += m_inCount[len] + m_outCount[len];
    return n;
}

// Counts become code ranges per length first, and symbols are placed in those ranges afterwards. A
// symbol count of 0 succeeds and leaves a table in which each decode is invalid, which suits a
// block that never uses that table.
bool CHuffDecodeTable::Build() {
    ASSERT(Complete());
    Clear();
    unsigned counted = 0;
    for (unsigned len = 0; len <= MAX_ENCODED_BITS; ++len)
        counted += m_inCount[len] + m_outCount[len];
    // This is how the encoder sends a single used symbol: if only symbol 5 occurs, it writes a
    // count of 6 and six zero lengths, and here symbol 5 gets the zero-bit code.
    if (m_symbolCount >= 1 && !counted) {
        // No symbol has a code: the last one is coded with zero bits.
        const unsigned s = m_symbolCount - 1;
        if (s < m_alphabet) {
            m_length[s] = 0;
            ++m_inCount[0];
        } else {
            ++m_outCount[0];
        }
        counted = 1;
    }
    const unsigned known = std::min(m_symbolCount, m_alphabet);

    if (m_inCount[0] + m_outCount[0]) {
        // A zero-bit code is only valid as the table's one symbol.
        DATA_CHECK(counted == 1, false, "compressed data: a zero-bit code among %u", counted);
        uint32_t sym = CMP_SYMBOL_INVALID;
        for (unsigned s = 0; s < known; ++s) {
            if (m_length[s] == 0)
                sym = s;
        }
        // The entries carry length 0, so each decode returns this symbol without taking bits.
        std::fill(std::begin(m_primary), std::end(m_primary), sym);
        return true;
    }

    // Canonical codes: per length, the first code given (the largest) and the
    // smallest; a length whose codes would fall below zero is oversubscribed.
    int64_t code = 0;
    int64_t start[MAX_ENCODED_BITS + 1] = {};
    uint32_t position[MAX_ENCODED_BITS + 1] = {};  // next in-alphabet symbol's rank within its length
    uint16_t firstLong[MAX_ENCODED_BITS + 1] = {};
    unsigned longSymbols = 0;
    for (unsigned len = 1; len <= MAX_ENCODED_BITS; ++len) {
        // Once the code space is used up, `code` is -1 and stays -1, since 2 * -1 + 1 = -1; a
        // symbol at a greater length then fails the check below. Lengths 1, 1, 2 fail this way,
        // while 1, 2, 2 end exactly at -1. The arithmetic must stay signed for this.
        code = 2 * code + 1;
        const uint32_t total = m_inCount[len] + m_outCount[len];
        start[len] = code;
        if (!total)
            continue;
        const int64_t smallest = code - total + 1;
        DATA_CHECK(smallest >= 0, false, "compressed data: %u codes of %u bits oversubscribe the code", total, len);
        code = smallest - 1;
        if (len > PRIMARY_BITS) {
            // Entries are added by increasing length and so by falling threshold, the order
            // DecodeLong searches in.
            LongEntry& e = m_long[m_longCount++];
            e.threshold = static_cast<uint32_t>(smallest << (32 - len));
            e.total = static_cast<uint16_t>(std::min<uint32_t>(total, 0xFFFF));
            e.inAlphabet = static_cast<uint16_t>(m_inCount[len]);
            e.first = static_cast<uint16_t>(longSymbols);
            e.bitCount = static_cast<uint8_t>(len);
            firstLong[len] = static_cast<uint16_t>(longSymbols);
            longSymbols += m_inCount[len];
            // The primary slots that begin codes of this length send the decode
            // to the long walk.
            const uint64_t lo = static_cast<uint64_t>(smallest) << (32 - len);
            const uint64_t hi = lo + (static_cast<uint64_t>(total) << (32 - len)) - 1;
            // Codes of several long lengths can share a slot; all of them store the same marker,
            // so the overlap does no harm.
            for (uint64_t slot = lo >> (32 - PRIMARY_BITS); slot <= hi >> (32 - PRIMARY_BITS); ++slot)
                m_primary[slot] = LEN_LONG << 16;
        }
    }

    // In-alphabet symbols of a length take its largest codes, in increasing order.
    for (unsigned s = 0; s < known; ++s) {
        const unsigned len = m_length[s];
        if (len == 0xFF)
            continue;
        // Symbols outside the alphabet have higher numbers and would take the smaller codes of a
        // length, so leaving them out does not change the ranks given here.
        const uint32_t rank = position[len]++;
        if (len <= PRIMARY_BITS) {
            const uint32_t c = static_cast<uint32_t>(start[len] - rank);
            // A short code owns every slot that begins with it: 3-bit code 5 fills slots 640 to
            // 767.
            const uint32_t first = c << (PRIMARY_BITS - len);
            const uint32_t entry = s | len << 16;
            for (uint32_t slot = first; slot < first + (1u << (PRIMARY_BITS - len)); ++slot)
                m_primary[slot] = entry;
        } else {
            m_longSymbols[firstLong[len] + rank] = static_cast<uint16_t>(s);
        }
    }
    // Short codes of out-of-alphabet symbols stay invalid entries; so do gaps.
    return true;
}

// Finds the length as HuffDecodeItem does. `k` counts up from the smallest code, but symbols are
// stored from the largest code down, hence the reversal: with 5 codes, k = 1 is stored symbol 3.
// Input below every threshold lies in the unused bottom of an incomplete code and takes no bits.
uint32_t CHuffDecodeTable::DecodeLong(uint32_t next32, unsigned* bitCount) const {
    for (unsigned i = 0; i < m_longCount; ++i) {
        const LongEntry& e = m_long[i];
        if (next32 < e.threshold)
            continue;
        const uint32_t k = (next32 - e.threshold) >> (32 - e.bitCount);
        *bitCount = e.bitCount;
        if (k >= e.total)
            return CMP_SYMBOL_INVALID;
        const uint32_t j = e.total - 1 - k;
        return j < e.inAlphabet ? m_longSymbols[e.first + j] : CMP_SYMBOL_INVALID;
    }
    *bitCount = 0;
    return CMP_SYMBOL_INVALID;
}

// Both failure paths clear the table because the primary slots may still hold the previous block's
// entries, or a half-built mix.
bool CHuffDecodeTable::Read(CCmpBitReader& reader, unsigned alphabet) {
    Begin(reader.Read(16), alphabet);
    while (!Complete()) {
        if (!AddItem(HuffReadLengthItem(reader))) {
            Clear();
            return false;
        }
    }
    if (!Build()) {
        Clear();
        return false;
    }
    return true;
}

uint32_t CHuffDecodeTable::Decode(CCmpBitReader& reader) const {
    reader.Refill();
    unsigned bits;
    const uint32_t sym = Decode(reader.Peek32(), &bits);
    reader.Consume(bits);
    return sym;
}

// ---------------------------------------------------------------------------
// Encode tables

void HuffComputeLengthCounts(const uint32_t* f, unsigned m, uint32_t* histogram) {
    // With fewer than two symbols there is no tree; the count goes to depth 0, which the encoder
    // does not turn into lengths.
    std::fill(histogram, histogram + MAX_POSSIBLE_BITS + 1, 0);
    if (m < 2) {
        histogram[0] = m;
        return;
    }
    struct Node {
        uint32_t weight;
        int32_t firstChild;  // -1 for a leaf; else the two children are firstChild and firstChild + 1
    };
    Node nodes[2 * CMP_MAX_ALPHABET];
    ASSERT(m <= CMP_MAX_ALPHABET);
    // Leaves enter from the least frequent; a node combines the two oldest
    // uncombined nodes when their sum is below the next leaf.
    nodes[0] = {f[m - 1], -1};
    nodes[1] = {f[m - 2], -1};
    int nextLeaf = static_cast<int>(m) - 3;
    unsigned head = 0;
    const unsigned total = 2 * m - 1;
    for (unsigned n = 2; n < total; ++n) {
        const bool canCombine = n - head >= 2;
        if (canCombine && (nextLeaf < 0 || static_cast<uint64_t>(nodes[head].weight) + nodes[head + 1].weight <
                                               f[nextLeaf])) {
            nodes[n] = {nodes[head].weight + nodes[head + 1].weight, static_cast<int32_t>(head)};
            head += 2;
        } else {
            ASSERT(nextLeaf >= 0);
            nodes[n] = {f[nextLeaf--], -1};
        }
    }
    // Depths by a walk from the root; children always precede their parent.
    uint8_t depth[2 * CMP_MAX_ALPHABET];
    depth[total - 1] = 0;
    for (int n = static_cast<int>(total) - 1; n >= 0; --n) {
        if (nodes[n].firstChild < 0) {
            ASSERT(depth[n] <= MAX_POSSIBLE_BITS);
            ++histogram[depth[n]];
        } else {
            depth[nodes[n].firstChild] = depth[nodes[n].firstChild + 1] = static_cast<uint8_t>(depth[n] + 1);
        }
    }
    // Fold depths above the longest sendable code (ITU-T T.81 Annex K.3).
    for (unsigned len = MAX_POSSIBLE_BITS; len > MAX_ENCODED_BITS; --len) {
        // Takes two leaves from the deepest level: one replaces their parent, the other joins a
        // leaf at depth j, which becomes a node with two children at j + 1. The number of leaves
        // and the code space used both stay the same.
        while (histogram[len]) {
            unsigned j = len - 2;
            while (!histogram[j])
                --j;
            histogram[len] -= 2;
            histogram[len - 1] += 1;
            histogram[j + 1] += 2;
            histogram[j] -= 1;
        }
    }
    ASSERT(histogram[0] == 0);
}

namespace {

void HuffWriteLengthItem(CCmpBitWriter& writer, unsigned count, unsigned bitCount) {
    ASSERT(count <= 7);
    ASSERT(bitCount <= 0x1f);
    uint32_t code;
    unsigned bits;
    HuffGetItemCode(count << 5 | bitCount, &code, &bits);
    writer.Write(code, bits);
}

// Writes runs in the order AddItem expects. `counter` is the run length less one, so a run ends
// after 8 equal lengths. Lengths 2, 2, 1 give item 0x01 for symbol 2, then item 0x22 for symbols 1
// and 0.
void HuffWriteLengths(CCmpBitWriter& writer, const uint8_t* lengths, unsigned n) {
    writer.Write(n, 16);
    if (!n)
        return;
    unsigned counter = 0;
    for (unsigned i = n - 1; i >= 1; --i) {
        if (lengths[i] == lengths[i - 1] && counter < 7) {
            ++counter;
        } else {
            HuffWriteLengthItem(writer, counter, lengths[i]);
            counter = 0;
        }
    }
    HuffWriteLengthItem(writer, counter, lengths[0]);
}

}  // namespace

void CHuffEncodeTable::Build(unsigned alphabet, const uint32_t* frequencies, CCmpBitWriter* writer) {
    ASSERT(alphabet <= CMP_MAX_ALPHABET);
    unsigned n = alphabet;
    // Unused symbols at the top are not sent. The decoder also depends on this, as it takes the
    // last symbol sent as the one with a zero-bit code.
    while (n && !frequencies[n - 1])
        --n;
    m_count = n;

    uint16_t sorted[CMP_MAX_ALPHABET];
    unsigned m = 0;
    for (unsigned s = 0; s < n; ++s) {
        if (frequencies[s])
            sorted[m++] = static_cast<uint16_t>(s);
    }
    // The most frequent symbols come first and so get the shortest lengths. The stable sort keeps
    // ties in symbol order, which makes the result repeatable.
    std::stable_sort(sorted, sorted + m,
                     [frequencies](uint16_t a, uint16_t b) { return frequencies[a] > frequencies[b]; });
    uint32_t sortedFreq[CMP_MAX_ALPHABET];
    for (unsigned i = 0; i < m; ++i)
        sortedFreq[i] = frequencies[sorted[i]];

    uint32_t histogram[MAX_POSSIBLE_BITS + 1];
    HuffComputeLengthCounts(sortedFreq, m, histogram);

    uint8_t lengths[CMP_MAX_ALPHABET] = {};
    unsigned i = 0;
    for (unsigned len = 1; len <= MAX_ENCODED_BITS; ++len) {
        for (uint32_t k = 0; k < histogram[len]; ++k)
            lengths[sorted[i++]] = static_cast<uint8_t>(len);
    }

    // Without a writer only the lengths and codes are computed.
    if (writer)
        HuffWriteLengths(*writer, lengths, n);

    for (unsigned s = 0; s < n; ++s)
        m_codes[s] = {0, 0};
    uint32_t code = 0;
    for (unsigned len = 1; len <= MAX_ENCODED_BITS; ++len) {
        // Must number the codes as the decoder's Build does. Lengths 2, 2, 1 give symbol 2 the
        // code 1, symbol 0 the code 01 and symbol 1 the code 00.
        code = 2 * code + 1;
        for (unsigned s = 0; s < n; ++s) {
            if (lengths[s] == len)
                m_codes[s] = {len, code--};
        }
    }
}

// The symbol must have had a nonzero frequency in Build. In a table of several symbols, one
// without a code would write no bits and the decoder would lose step.
void CHuffEncodeTable::Encode(CCmpBitWriter& writer, unsigned symbol) const {
    ASSERT(symbol < m_count);
    const Code_& code = m_codes[symbol];
    ASSERT(code.bitCount < 8 * sizeof(code.value));
    writer.Write(code.value, code.bitCount);
}
