/*
 * Checks prefix-code tables from both sides: hand-written table bits go to the decoder, and tables
 * built from frequencies go through the encoder and back. A table travels as a 16-bit symbol
 * count, then items of run and length from the highest symbol down to 0. Codes of each length are
 * handed out downward in symbol order, so lower symbols get larger values. Decoding takes either a
 * 32-bit word with the code in its top bits or a reader that moves on past each code.
 */
#include "Services/Compress/CmpHuff.h"
#include "Services/Compress/CmpIo.h"
#include "tests/Services/Compress/CmpTestStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads the first table of a stream made by `s` with the given alphabet.
bool ReadTable(CmpTestStream& s, CHuffDecodeTable& table, std::vector<uint8_t>& bytes, unsigned alphabet = 300) {
    bytes = s.Finish();
    CCmpBitReader reader(bytes.data(), bytes.size());
    return table.Read(reader, alphabet);
}

}  // namespace

TEST(CmpHuff, ZeroBitAndSingleSymbolTables) {
    std::vector<uint8_t> bytes;
    // Each block reads into this same table, so a read must replace all that the one before left
    // behind.
    CHuffDecodeTable table;
    {
        // n = 1, item (0, 0): symbol 0 with no bits.
        CmpTestStream s;
        s.Bits(1, 16).Item(0, 0).Bits(0x5, 3);
        ASSERT_TRUE(ReadTable(s, table, bytes));
        // Starts at a value no code length can have, so the check for 0 proves that Decode wrote
        // it.
        unsigned bits = 99;
        EXPECT_EQ(table.Decode(0xFFFFFFFF, &bits), 0u);
        EXPECT_EQ(bits, 0u);
    }
    {
        // n = 1, item (0, 5): symbol 0 has the code 11111 and nothing else decodes.
        CmpTestStream s;
        s.Bits(1, 16).Item(0, 5);
        ASSERT_TRUE(ReadTable(s, table, bytes));
        unsigned bits;
        // The top five bits of 0xF8000000 are 11111; 0xF0000000 starts 11110, which belongs to no
        // symbol.
        EXPECT_EQ(table.Decode(0xF8000000, &bits), 0u);
        EXPECT_EQ(bits, 5u);
        EXPECT_EQ(table.Decode(0xF0000000, &bits), CMP_SYMBOL_INVALID);
    }
    {
        // One used literal: n = literal + 1, every length 0, decodes without bits.
        uint32_t freq[256] = {};
        freq[uint8_t{'q'}] = 40;
        std::vector<uint8_t> buf(64);
        CCmpBitWriter writer(buf.data(), buf.data() + buf.size());
        CHuffEncodeTable enc;
        enc.Build(256, freq, &writer);
        // The flush must come before BytesWritten, so that the last partial bits are counted and
        // reach the buffer.
        writer.Flush();
        EXPECT_EQ(enc.Count(), unsigned('q') + 1);
        EXPECT_EQ(enc.BitCount('q'), 0u);
        buf.resize(writer.BytesWritten());
        CCmpBitReader reader(buf.data(), buf.size());
        ASSERT_TRUE(table.Read(reader, 256));
        unsigned bits = 99;
        EXPECT_EQ(table.Decode(0x12345678, &bits), unsigned('q'));
        EXPECT_EQ(bits, 0u);
    }
    {
        // n = 0: an empty table; nothing decodes from it.
        CmpTestStream s;
        // The table read before this one gave 'q' for any input, so entries left over from it
        // would show here.
        s.Bits(0, 16);
        ASSERT_TRUE(ReadTable(s, table, bytes));
        unsigned bits;
        EXPECT_EQ(table.Decode(0, &bits), CMP_SYMBOL_INVALID);
    }
}

TEST(CmpHuff, TwoSymbolsGetOneBitEachLowerSymbolCodeOne) {
    uint32_t freq[10] = {};
    freq[3] = 5;
    freq[7] = 100;
    CHuffEncodeTable enc;
    enc.Build(10, freq, nullptr);
    // The count is the highest used symbol plus one, 7 + 1, not the number of symbols used.
    EXPECT_EQ(enc.Count(), 8u);
    EXPECT_EQ(enc.BitCount(3), 1u);
    EXPECT_EQ(enc.BitCount(7), 1u);
    EXPECT_EQ(enc.Code(3), 1u);
    EXPECT_EQ(enc.Code(7), 0u);
}

TEST(CmpHuff, InvalidTablesAreRejectedAndLeftEmpty) {
    std::vector<uint8_t> bytes;
    CHuffDecodeTable table;
    {
        CmpTestStream s;
        // Only symbols 2, 1 and 0 are left to fill, so the run would go five places below symbol
        // 0.
        s.Bits(3, 16).Item(7, 4);  // a run of 8 from symbol 2
        EXPECT_FALSE(ReadTable(s, table, bytes));
    }
    {
        CmpTestStream s;
        s.Table({1, 1, 1});  // the third code would be -1
        EXPECT_FALSE(ReadTable(s, table, bytes));
        unsigned bits;
        // These words start with 1 and 0, the codes symbols 0 and 1 would have had, so a
        // half-filled table would be noticed.
        EXPECT_EQ(table.Decode(0x80000000, &bits), CMP_SYMBOL_INVALID);
        EXPECT_EQ(table.Decode(0x00000000, &bits), CMP_SYMBOL_INVALID);
    }
    {
        // A complete code is fine; one more symbol oversubscribes it.
        CmpTestStream ok;
        // The codes are 1, 01, 001 and 000: 1/2 + 1/4 + 1/8 + 1/8 = 1. A fifth symbol of length 3
        // makes it 9/8.
        ok.Table({1, 2, 3, 3});
        EXPECT_TRUE(ReadTable(ok, table, bytes));
        CmpTestStream bad;
        bad.Table({1, 2, 3, 3, 3});
        EXPECT_FALSE(ReadTable(bad, table, bytes));
    }
}

// Codes from the encoder decode back to their symbols, for short codes, codes
// past the first lookup and codes folded back from depths above 31.
TEST(CmpHuff, EncodedSymbolsDecodeBack) {
    struct Case {
        const char* name;
        std::vector<uint32_t> freq;
    };
    // Fibonacci weights make a plain Huffman tree as deep as it can be, 44 levels for 45 symbols.
    // Their sum, 2971215072, still fits in 32 bits.
    std::vector<uint32_t> fib(45);
    fib[0] = fib[1] = 1;
    for (size_t i = 2; i < fib.size(); ++i)
        fib[i] = fib[i - 1] + fib[i - 2];
    std::vector<uint32_t> flat(314, 3);
    std::vector<uint32_t> skewed(285);
    // The added 1 keeps every frequency above zero, so each symbol gets a code. Values run from 1
    // to at most 96001; symbol 5 gets 1 + 19 * 1000 = 19001.
    for (size_t i = 0; i < skewed.size(); ++i)
        skewed[i] = static_cast<uint32_t>(1 + (i * 7919) % 97 * (i % 5 == 0 ? 1000 : 1));
    const Case cases[] = {{"fibonacci (depths to 44)", fib}, {"flat", flat}, {"skewed", skewed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned n = static_cast<unsigned>(c.freq.size());
        std::vector<uint8_t> buf(1 << 16);
        CCmpBitWriter writer(buf.data(), buf.data() + buf.size());
        CHuffEncodeTable enc;
        enc.Build(n, c.freq.data(), &writer);
        // The shares of code space must add up to exactly 1: less leaves unused codes, more is
        // oversubscribed. Each share is a power of two no smaller than 2^-31, so the double sum
        // has no rounding.
        double kraft = 0;
        for (unsigned sym = 0; sym < n; ++sym) {
            ASSERT_GE(enc.BitCount(sym), 1u);
            ASSERT_LE(enc.BitCount(sym), 31u);
            kraft += 1.0 / double(1ull << enc.BitCount(sym));
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0);
        for (unsigned sym = 0; sym < n; ++sym)
            enc.Encode(writer, sym);
        // Going down as well gives each symbol different neighbours. A code read with the wrong
        // length would shift all that follow.
        for (unsigned sym = n; sym-- > 0;)
            enc.Encode(writer, sym);
        writer.Flush();
        CCmpBitReader reader(buf.data(), writer.BytesWritten());
        CHuffDecodeTable dec;
        // Build wrote the table ahead of the symbols, so it must be read first to bring the reader
        // to the first code.
        ASSERT_TRUE(dec.Read(reader, n));
        for (unsigned sym = 0; sym < n; ++sym)
            ASSERT_EQ(dec.Decode(reader), sym);
        for (unsigned sym = n; sym-- > 0;)
            ASSERT_EQ(dec.Decode(reader), sym);
    }
}

TEST(CmpHuff, SymbolsAboveTheAlphabetTakeCodeSpaceButDecodeInvalid) {
    // Lengths 2, 2, 2, 2: symbols 2 and 3 lie outside an alphabet of 2.
    CmpTestStream s;
    // The codes are 11, 10, 01 and 00. The read must still succeed, with 01 and 00 taken by the
    // symbols outside the alphabet rather than given to others.
    s.Table({2, 2, 2, 2});
    std::vector<uint8_t> bytes;
    CHuffDecodeTable table;
    ASSERT_TRUE(ReadTable(s, table, bytes, 2));
    unsigned bits;
    EXPECT_EQ(table.Decode(0xC0000000, &bits), 0u);  // 11
    EXPECT_EQ(table.Decode(0x80000000, &bits), 1u);  // 10
    EXPECT_EQ(table.Decode(0x40000000, &bits), CMP_SYMBOL_INVALID);
    EXPECT_EQ(table.Decode(0x00000000, &bits), CMP_SYMBOL_INVALID);
}
