#pragma once
// Generated data for codec tests and benchmarks: text-like, random,
// repetitive, and edited copies for delta patches. Deterministic.

#include "Services/Compress/CmpApi.h"

#include <cstdint>
#include <string>
#include <vector>

inline uint32_t CmpTestRand(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

inline std::vector<uint8_t> CmpTestText(size_t bytes, uint32_t seed = 1) {
    static const char* const words[] = {
        "the",    "archive", "client",  "stream", "block",  "window", "of",    "and",    "to",
        "a",      "match",   "length",  "table",  "data",   "file",   "patch", "old",    "new",
        "server", "content", "version", "<node>", "</node>", "id=\"", "\"",    "value",  "\n",
        "Vorlane", "tower",  "guild",   "quest",  "0x",     "1234",   "ffe0",  "name",   "%s"};
    std::vector<uint8_t> out;
    out.reserve(bytes);
    uint32_t s = seed;
    while (out.size() < bytes) {
        // Skewed word choice: low indices far more often, like natural text.
        const uint32_t r = CmpTestRand(s);
        const unsigned idx = (r % 37) * (r % 37) / 37;
        const char* w = words[idx % (sizeof(words) / sizeof(words[0]))];
        for (const char* p = w; *p && out.size() < bytes; ++p)
            out.push_back(static_cast<uint8_t>(*p));
        if (out.size() < bytes && (r & 3))
            out.push_back(' ');
    }
    return out;
}

inline std::vector<uint8_t> CmpTestRandom(size_t bytes, uint32_t seed = 7) {
    std::vector<uint8_t> out(bytes);
    uint32_t s = seed;
    for (auto& b : out)
        b = static_cast<uint8_t>(CmpTestRand(s));
    return out;
}

inline std::vector<uint8_t> CmpTestRepetitive(size_t bytes, uint32_t seed = 3) {
    std::vector<uint8_t> out(bytes);
    uint32_t s = seed;
    size_t i = 0;
    while (i < bytes) {
        const uint32_t r = CmpTestRand(s);
        const size_t run = 1 + r % 300;
        const uint8_t v = static_cast<uint8_t>(r >> 12);
        for (size_t k = 0; k < run && i < bytes; ++k, ++i)
            out[i] = static_cast<uint8_t>(v + (k % 4 == 3 ? 1 : 0));
    }
    return out;
}

// A new version of `old`: scattered inserts, deletions and overwrites.
inline std::vector<uint8_t> CmpTestEdit(const std::vector<uint8_t>& old, unsigned edits, uint32_t seed = 11) {
    std::vector<uint8_t> out = old;
    uint32_t s = seed;
    for (unsigned e = 0; e < edits && !out.empty(); ++e) {
        const size_t at = CmpTestRand(s) % out.size();
        const size_t len = 1 + CmpTestRand(s) % 64;
        switch (CmpTestRand(s) % 3) {
            case 0: {
                const auto ins = CmpTestRandom(len, s);
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), ins.begin(), ins.end());
                break;
            }
            case 1:
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(at),
                          out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), at + len)));
                break;
            default:
                for (size_t k = at; k < std::min(out.size(), at + len); ++k)
                    out[k] = static_cast<uint8_t>(CmpTestRand(s));
                break;
        }
    }
    return out;
}

// The codec's output for src (against old when given), sized to what it wrote.
inline std::vector<uint8_t> CmpTestCompress(const std::vector<uint8_t>& src, const std::vector<uint8_t>* old = nullptr,
                                            uint32_t* usedOld = nullptr) {
    std::vector<uint8_t> out(src.size());
    uint32_t n = 0;
    CmpCompress(out.data(), &n, src.data(), static_cast<uint32_t>(src.size()), old ? old->data() : nullptr,
                old ? static_cast<uint32_t>(old->size()) : 0, 0, usedOld);
    out.resize(n);
    return out;
}
