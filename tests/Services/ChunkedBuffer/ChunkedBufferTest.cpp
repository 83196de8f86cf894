/*
 * Tests a byte buffer whose content is spread over a chain of blocks, the first of which may lie
 * in memory the caller supplies. A block of a given size loses 24 bytes to its header, so the
 * tests add 24 to the capacity they want. Offsets run over the content as a whole; pieces expose
 * the blocks behind it, and contiguous access either points into a block or gathers a copy. Fixed
 * cases pin down how blocks are filled, split and freed, and a long random run compares the
 * operations with a plain vector.
 */
#include "Services/ChunkedBuffer/ChunkedBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Content(const CChunkedBuffer& b) {
    Bytes out(b.Count());
    b.CopyOut(out.data(), 0, b.Count());
    return out;
}

// Lengths of the block pieces that make up the content.
std::vector<size_t> PieceLengths(CChunkedBuffer& b) {
    // An empty block yields no piece, so this shows how the content is divided, not how many
    // blocks are held.
    uint32_t n = 0;
    const ChunkedBufferPiece* pieces = b.GetPieces(&n, 0, b.Count());
    std::vector<size_t> lengths;
    for (uint32_t i = 0; i < n; ++i)
        lengths.push_back(pieces[i].length);
    return lengths;
}

Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    // Steps of 7 wrap within a byte and repeat only after 256 positions, so bytes copied from a
    // slightly wrong offset don't match.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

}  // namespace

TEST(ChunkedBuffer, AppendFillsTheLastBlockBeforeAddingOne) {
    CChunkedBuffer b(0, nullptr, 100);
    // On an empty buffer the reserved end is the first block's capacity: 100 - 24 = 76.
    const uint32_t capacity = b.ReservedEnd();
    ASSERT_GT(capacity, 0u);
    ASSERT_LT(capacity, 100u);
    const Bytes data = Pattern(capacity, 1);
    b.Append(data.data(), capacity);
    EXPECT_EQ(b.ReservedEnd(), capacity);  // full, no block added
    b.AppendByte(9);
    // The first byte beyond a full block brings in a second of the same capacity, so the end goes
    // from 76 to 152.
    EXPECT_EQ(b.ReservedEnd(), 2 * capacity);  // one block of the chunk size
    b.AppendString("xyz");
    Bytes expected = data;
    // AppendString adds the characters without a terminating zero.
    expected.insert(expected.end(), {9, 'x', 'y', 'z'});
    EXPECT_EQ(Content(b), expected);
}

TEST(ChunkedBuffer, AlignPadsOnlyWhenNeeded) {
    CChunkedBuffer b(0, nullptr, 200);
    b.Align(4);  // a fresh block starts aligned with room
    EXPECT_EQ(b.Count(), 0u);
    b.Append("ab", 2);
    // Two bytes are in the block, so padding takes the count up to a multiple of 8. Both the
    // offset and the address of the end must be aligned afterwards.
    b.Align(8);
    EXPECT_EQ(b.Count() % 8, 0u);
    const uint8_t* p = static_cast<const uint8_t*>(b.GetContiguous(0, b.Count()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p + b.Count()) % 8, 0u);
    for (uint32_t i = 2; i < b.Count(); ++i)
        EXPECT_EQ(p[i], 0xDD);
    // Too little room left after the padding: the padding goes into a new block.
    const uint32_t free = b.ReservedEnd() - b.Count();
    // The block holds 200 - 24 = 176 bytes and this fills it to 173. Padding to 176 would fit but
    // leave no room for the 8 bytes to follow.
    const Bytes fill = Pattern(free - 3, 2);
    b.Append(fill.data(), static_cast<uint32_t>(fill.size()));
    const uint32_t before = b.ReservedEnd();
    b.Align(8);
    EXPECT_GT(b.ReservedEnd(), before);
    EXPECT_GE(b.ReservedEnd() - b.Count(), 8u);
}

TEST(ChunkedBuffer, EraseFreesEmptiedBlocksButKeepsTheOnlyOne) {
    CChunkedBuffer one(0, nullptr, 100);
    one.Append("hello", 5);
    one.Erase(0, 5);
    EXPECT_EQ(one.Count(), 0u);
    // The single block survives losing all its content, so its 76 bytes are still reserved.
    EXPECT_EQ(one.ReservedEnd(), 100u - 24u);

    // Each block holds 64 bytes, so 192 bytes fill exactly three.
    CChunkedBuffer b(0, nullptr, 64 + 24);
    const Bytes data = Pattern(64 * 3, 3);
    b.Append(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_EQ(PieceLengths(b), (std::vector<size_t>{64, 64, 64}));
    b.Erase(64, 64);  // the middle block's whole content
    EXPECT_EQ(PieceLengths(b), (std::vector<size_t>{64, 64}));
    Bytes expected(data.begin(), data.begin() + 64);
    expected.insert(expected.end(), data.begin() + 128, data.end());
    EXPECT_EQ(Content(b), expected);
    // Across blocks: the first is cut, the last keeps its tail.
    b.Erase(60, 10);
    // Four bytes go from the end of the first block and six from the start of the next, leaving 60
    // and 58; the pieces are not merged.
    EXPECT_EQ(PieceLengths(b), (std::vector<size_t>{60, 58}));
}

TEST(ChunkedBuffer, InsertIntoAFullBlockSplitsByCapacity) {
    // A first block of capacity 100 in caller memory, further blocks of capacity 184.
    alignas(16) uint8_t memory[100 + 24];
    CChunkedBuffer b(sizeof(memory), memory, 184 + 24);
    const Bytes data = Pattern(100, 4);
    b.Append(data.data(), 100);
    ASSERT_EQ(PieceLengths(b), (std::vector<size_t>{100}));
    const Bytes ins = Pattern(10, 200);
    b.Insert(50, ins.data(), 10);
    // The 110 bytes are shared in proportion to the capacities 100 and 184. The cut at 39 falls
    // before the insertion point at 50, so the existing bytes from 39 on move to the new block and
    // the inserted ones land there too.
    EXPECT_EQ(PieceLengths(b), (std::vector<size_t>{39, 71}));  // 184 * 110 / 284 = 71
    Bytes expected = data;
    expected.insert(expected.begin() + 50, ins.begin(), ins.end());
    EXPECT_EQ(Content(b), expected);
}

TEST(ChunkedBuffer, ContiguousRangesPointIntoBlocksOrTheScratch) {
    CChunkedBuffer b(0, nullptr, 64 + 24);
    const Bytes data = Pattern(128, 5);
    b.Append(data.data(), 128);
    uint32_t n = 0;
    const ChunkedBufferPiece* pieces = b.GetPieces(&n, 0, 128);
    ASSERT_EQ(n, 2u);
    const uint8_t* second = static_cast<const uint8_t*>(pieces[1].data);
    const uint8_t* inBlock = static_cast<const uint8_t*>(b.GetContiguous(70, 10));
    // Bytes 70 to 79 lie within the second block, which starts at offset 64, so the pointer is 6
    // bytes into it and nothing is copied.
    EXPECT_EQ(inBlock, second + 6);
    const uint8_t* crossing = static_cast<const uint8_t*>(b.GetContiguous(60, 10));
    // Bytes 60 to 69 straddle the boundary at 64, so they have to be gathered outside the second
    // block.
    EXPECT_TRUE(crossing < second || crossing >= second + 64);
    EXPECT_EQ(Bytes(crossing, crossing + 10), Bytes(data.begin() + 60, data.begin() + 70));
    EXPECT_EQ(b.Count(), 128u);  // the pieces were taken without changing the content
}

TEST(ChunkedBuffer, CompareAndCoalesce) {
    CChunkedBuffer b;
    b.AppendString("abc");
    // The content "abc" ends before the fourth byte, and the shorter side counts as less.
    EXPECT_EQ(b.Compare(0, "abcd", 4), -1);
    EXPECT_EQ(b.Compare(0, "abc", 3), 0);
    EXPECT_EQ(b.Compare(1, "bb", 2), 1);
    // A zero-length comparison is equal even at offset 5, beyond the three bytes of content.
    EXPECT_EQ(b.Compare(5, "", 0), 0);

    alignas(16) uint8_t memory[64];
    CChunkedBuffer m(sizeof(memory), memory, 40 + 24);
    const Bytes data = Pattern(150, 6);
    // Each block holds 40 bytes, so the content is in four pieces, 40, 40, 40 and 30, until
    // Coalesce joins them.
    m.Append(data.data(), 150);
    const uint8_t* all = static_cast<const uint8_t*>(m.Coalesce());
    EXPECT_EQ(Bytes(all, all + 150), data);
    // The caller's memory stays first, empty; the merged block follows.
    EXPECT_EQ(PieceLengths(m), (std::vector<size_t>{150}));
    EXPECT_EQ(Content(m), data);
}

TEST(ChunkedBuffer, CreatedInCallerMemory) {
    alignas(16) uint8_t small[16];
    // Sixteen bytes can't hold the buffer object, and a null address is refused however large the
    // stated size; both give null.
    EXPECT_EQ(ChunkedBufferCreateInMemory(sizeof(small), small, 0), nullptr);
    EXPECT_EQ(ChunkedBufferCreateInMemory(4096, nullptr, 0), nullptr);
    alignas(16) uint8_t memory[1024];
    // The memory starts one byte off its alignment, so the object has to be placed at or after
    // that address with the remaining space reduced to suit.
    CChunkedBuffer* b = ChunkedBufferCreateInMemory(sizeof(memory) - 1, memory + 1, 4000);
    ASSERT_NE(b, nullptr);
    EXPECT_GE(reinterpret_cast<uint8_t*>(b), memory + 1);
    b->AppendString("message");
    const uint8_t* p = static_cast<const uint8_t*>(b->GetContiguous(0, 7));
    EXPECT_TRUE(p > memory && p < memory + sizeof(memory));  // no heap block yet
    // The object was built inside the caller's array, so only its destructor is run; there is no
    // allocation to delete.
    b->~CChunkedBuffer();
}

// Every operation against a plain byte vector, over many small blocks.
TEST(ChunkedBuffer, RandomOperationsMatchAPlainArray) {
    // Capacities of 40 and 61 keep the content in many blocks, the second with an odd size, while
    // 4000 leaves it in few.
    for (uint32_t chunk : {24u + 40u, 24u + 61u, 4000u}) {
        SCOPED_TRACE(chunk);
        alignas(16) uint8_t memory[24 + 50];
        CChunkedBuffer b(sizeof(memory), memory, chunk);
        Bytes model;
        uint32_t s = chunk;
        // The generator starts from the chunk size, so each run repeats exactly. The low 8 bits
        // are shifted out because they cycle quickly in a generator of this kind, and a range of 0
        // gives 0 instead of dividing by zero.
        auto rnd = [&s](uint32_t n) {
            s = s * 1664525u + 1013904223u;
            return n ? (s >> 8) % n : 0;
        };
        for (int step = 0; step < 3000; ++step) {
            const uint32_t size = static_cast<uint32_t>(model.size());
            // The offset may equal the size, so inserting at the very end and erasing nothing
            // there are included.
            const uint32_t off = rnd(size + 1);
            // Up to 119 bytes is more than two small blocks hold, so one operation can span
            // several.
            const uint32_t len = rnd(120);
            const Bytes data = Pattern(len, static_cast<uint8_t>(step));
            switch (rnd(9)) {
                case 0:
                    b.Append(data.data(), len);
                    model.insert(model.end(), data.begin(), data.end());
                    break;
                case 1:
                    b.Insert(off, data.data(), len);
                    model.insert(model.begin() + off, data.begin(), data.end());
                    break;
                case 2: {
                    const uint32_t n = std::min(len, size - off);
                    b.Erase(off, n);
                    model.erase(model.begin() + off, model.begin() + off + n);
                    break;
                }
                case 3:
                    b.Truncate(off);
                    model.resize(off);
                    break;
                case 4: {
                    // The length is passed unclipped: Overwrite must stop at the end of the
                    // content and not extend it, which the clipped copy into the model mirrors.
                    b.Overwrite(off, len, data.data());
                    const uint32_t n = off < size ? std::min(len, size - off) : 0;
                    std::copy(data.begin(), data.begin() + n, model.begin() + off);
                    break;
                }
                case 5: {
                    // The removed part is clipped to what exists, and its length is independent of
                    // the new data, so the content may grow, shrink or keep its size.
                    const uint32_t old = std::min(rnd(80), size - off);
                    b.Replace(off, old, data.data(), len);
                    model.erase(model.begin() + off, model.begin() + off + old);
                    model.insert(model.begin() + off, data.begin(), data.end());
                    break;
                }
                case 6: {
                    const uint32_t n = std::min(len, size - off);
                    const uint8_t* p = static_cast<const uint8_t*>(b.GetContiguous(off, n));
                    ASSERT_EQ(Bytes(p, p + n), Bytes(model.begin() + off, model.begin() + off + n));
                    break;
                }
                case 7: {
                    const uint32_t n = std::min(len, size - off);
                    ASSERT_EQ(b.Compare(off, model.data() + off, n), 0);
                    uint32_t count = 0;
                    // GetPieces gets the raw length, which may run past the end, yet the joined
                    // pieces must match only the bytes that exist.
                    const ChunkedBufferPiece* pieces = b.GetPieces(&count, off, len);
                    Bytes joined;
                    for (uint32_t i = 0; i < count; ++i) {
                        const uint8_t* d = static_cast<const uint8_t*>(pieces[i].data);
                        joined.insert(joined.end(), d, d + pieces[i].length);
                    }
                    ASSERT_EQ(joined, Bytes(model.begin() + off, model.begin() + off + n));
                    break;
                }
                default:
                    // Merging is kept to one in ten of these steps, so the content spends most of
                    // the run divided among blocks.
                    if (rnd(10) == 0) {
                        const uint8_t* p = static_cast<const uint8_t*>(b.Coalesce());
                        ASSERT_EQ(Bytes(p, p + size), model);
                    } else {
                        // The source has blocks of 26 bytes, so it often has several. It is
                        // destroyed at the closing brace, before the content is compared, so the
                        // receiving buffer must not still depend on it.
                        CChunkedBuffer other(0, nullptr, 50);
                        other.Append(data.data(), len);
                        b.InsertBuffer(off, other);
                        model.insert(model.begin() + off, data.begin(), data.end());
                    }
                    break;
            }
            ASSERT_EQ(b.Count(), model.size());
            // Comparing the full content after every step ties a mismatch to the operation that
            // caused it.
            ASSERT_EQ(Content(b), model) << "step " << step;
        }
    }
}
