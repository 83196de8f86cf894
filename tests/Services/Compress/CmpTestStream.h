#pragma once
// Builds compressed streams bit by bit for tests: hand-made tables (valid or
// not) and any symbol sequence, so decoders can be fed exactly the case a test
// names. Codes are computed here independently of the codec's own tables.

#include "Services/Compress/CmpHuff.h"
#include "Services/Compress/CmpIo.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class CmpTestStream {
public:
    CmpTestStream() : m_buffer(1 << 20), m_writer(m_buffer.data(), m_buffer.data() + m_buffer.size()) {}

    CmpTestStream& Bits(uint32_t value, unsigned bitCount) {
        if (bitCount)
            m_writer.Write(value, bitCount);
        return *this;
    }

    CmpTestStream& Item(unsigned run, unsigned bitCount) {
        uint32_t code;
        unsigned bits;
        HuffGetItemCode(run << 5 | bitCount, &code, &bits);
        return Bits(code, bits);
    }

    // Sends a table with these code lengths (one per symbol, n = lengths.size())
    // and keeps its codes for Sym(). Returns the table's index.
    unsigned Table(const std::vector<uint8_t>& lengths) {
        const unsigned n = static_cast<unsigned>(lengths.size());
        Bits(n, 16);
        unsigned counter = 0;
        for (unsigned i = n - 1; n && i >= 1; --i) {
            if (lengths[i] == lengths[i - 1] && counter < 7) {
                ++counter;
            } else {
                Item(counter, lengths[i]);
                counter = 0;
            }
        }
        if (n)
            Item(counter, lengths[0]);
        std::vector<Code> codes(n);
        uint32_t code = 0;
        for (unsigned len = 1; len <= 31; ++len) {
            code = 2 * code + 1;
            for (unsigned s = 0; s < n; ++s) {
                if (lengths[s] == len)
                    codes[s] = {code--, len};
            }
        }
        m_tables.push_back(codes);
        return static_cast<unsigned>(m_tables.size() - 1);
    }

    // Lengths with the given symbols at the given lengths, n = highest + 1.
    static std::vector<uint8_t> Lengths(std::initializer_list<std::pair<unsigned, uint8_t>> used) {
        unsigned n = 0;
        for (auto& u : used)
            n = std::max(n, u.first + 1);
        std::vector<uint8_t> lengths(n);
        for (auto& u : used)
            lengths[u.first] = u.second;
        return lengths;
    }

    CmpTestStream& Sym(unsigned table, unsigned symbol) {
        const Code& c = m_tables[table].at(symbol);
        return Bits(c.value, c.bits);
    }

    std::vector<uint8_t> Finish() {
        m_writer.Flush();
        return std::vector<uint8_t>(m_buffer.begin(), m_buffer.begin() + m_writer.BytesWritten());
    }

private:
    struct Code {
        uint32_t value = 0;
        unsigned bits = 0;
    };
    std::vector<uint8_t> m_buffer;
    CCmpBitWriter m_writer;
    std::vector<std::vector<Code>> m_tables;
};
