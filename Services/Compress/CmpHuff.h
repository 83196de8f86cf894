#pragma once
// Canonical Huffman tables of the compressed-data format. Every block sends its
// own tables: a 16-bit symbol count n, then run items of code lengths from
// symbol n - 1 down to 0, each item coded with a fixed code. Codes follow from
// the lengths alone: DEFLATE's canonical code with every bit inverted.

#include "Services/Compress/CmpCodes.h"

#include <cstdint>

class CCmpBitReader;
class CCmpBitWriter;

constexpr unsigned MAX_ENCODED_BITS = 31;
constexpr unsigned MAX_POSSIBLE_BITS = 48;

// What a decode returns for bits that match no code, or for a symbol at or
// above the alphabet the table was read for. Above every alphabet.
constexpr uint32_t CMP_SYMBOL_INVALID = 0xFFFF;

// Reads one run item (r << 5 | b) of the fixed item code.
unsigned HuffReadLengthItem(CCmpBitReader& reader);
// Bits and code of an item, for the writer and for decoders that take bits
// themselves.
void HuffGetItemCode(unsigned item, uint32_t* code, unsigned* bitCount);
// Decodes an item from the next 32 stream bits (left-aligned); sets its length.
unsigned HuffDecodeItem(uint32_t next32, unsigned* bitCount);

class CHuffDecodeTable {
public:
    // Reads a whole table. On an invalid table the table is left empty (every
    // decode returns CMP_SYMBOL_INVALID) and false is returned.
    bool Read(CCmpBitReader& reader, unsigned alphabet);

    // The same step by step, for a reader that can stop between items: Begin with
    // the sent symbol count, AddItem until Complete, then Build.
    void Begin(unsigned symbolCount, unsigned alphabet);
    bool AddItem(unsigned item);  // false: the run passes symbol 0
    bool Complete() const { return m_next < 0; }
    bool Build();
    void Clear();

    // Symbols whose codes are longer than 8 bits (a limit of the streaming decoder).
    unsigned LongCodeSymbols() const;

    // Decodes from the next 32 stream bits, left-aligned: returns the symbol
    // (CMP_SYMBOL_INVALID when none) and sets the bits it takes.
    uint32_t Decode(uint32_t next32, unsigned* bitCount) const {
        const uint32_t e = m_primary[next32 >> (32 - PRIMARY_BITS)];
        const unsigned len = (e >> 16) & 0xFF;
        if (len != LEN_LONG) {
            *bitCount = len;
            return e & 0xFFFF;
        }
        return DecodeLong(next32, bitCount);
    }

    uint32_t Decode(CCmpBitReader& reader) const;

private:
    static constexpr unsigned PRIMARY_BITS = 10;
    static constexpr unsigned LEN_LONG = 0xFF;
    static constexpr uint32_t ENTRY_INVALID = CMP_SYMBOL_INVALID;  // length 0

    struct LongEntry {
        uint32_t threshold;  // smallest code of the length, left-aligned
        uint16_t total;      // symbols of the length
        uint16_t inAlphabet; // of those, symbols below the alphabet (they come first)
        uint16_t first;      // index of the first of them in m_longSymbols
        uint8_t bitCount;
    };

    uint32_t DecodeLong(uint32_t next32, unsigned* bitCount) const;

    uint32_t m_primary[1u << PRIMARY_BITS];
    LongEntry m_long[MAX_ENCODED_BITS + 1];
    unsigned m_longCount = 0;
    uint16_t m_longSymbols[CMP_MAX_ALPHABET];

    // Lengths while a table is being read.
    unsigned m_alphabet = 0;
    unsigned m_symbolCount = 0;
    int m_next = -1;
    uint8_t m_length[CMP_MAX_ALPHABET];
    uint32_t m_inCount[MAX_ENCODED_BITS + 1];
    uint32_t m_outCount[MAX_ENCODED_BITS + 1];
};

class CHuffEncodeTable {
public:
    // Computes code lengths and codes from the frequencies of `alphabet` symbols
    // and, with a writer, sends the table.
    void Build(unsigned alphabet, const uint32_t* frequencies, CCmpBitWriter* writer);
    void Encode(CCmpBitWriter& writer, unsigned symbol) const;

    unsigned Count() const { return m_count; }
    unsigned BitCount(unsigned symbol) const { return m_codes[symbol].bitCount; }
    uint32_t Code(unsigned symbol) const { return m_codes[symbol].value; }

private:
    struct Code_ {
        uint32_t bitCount;
        uint32_t value;
    };
    unsigned m_count = 0;
    Code_ m_codes[CMP_MAX_ALPHABET];
};

// Leaf counts per tree depth (histogram of MAX_POSSIBLE_BITS + 1 entries) of the
// Huffman tree over m frequencies sorted by decreasing frequency, with depths
// above 31 folded back.
void HuffComputeLengthCounts(const uint32_t* sortedFrequencies, unsigned m, uint32_t* histogram);
