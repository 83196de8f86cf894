#pragma once
// Seeds of a fuzz target's corpus (fuzz/corpus/<target>/), made by the target
// itself, with the project's own writers where the input has a format, so
// that a run starts from inputs that reach deep into it instead of from
// nothing. A target started with VL_FUZZ_SEED_DIR=<folder> writes its seeds
// into the folder and ends; fuzz/corpus/regenerate.sh does so for every
// target of a fuzz build.
//
//   extern "C" int LLVMFuzzerInitialize(int*, char***) {
//       FuzzSeedsIfAsked([](CFuzzSeeds& seeds) { seeds.Add(FuzzText("...")); });
//       return 0;
//   }

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

class CFuzzSeeds {
public:
    explicit CFuzzSeeds(std::string folder) : m_folder(std::move(folder)) {}

    void Add(const FuzzBytes& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "/seed-%03u", m_count++);
        FILE* file = std::fopen((m_folder + name).c_str(), "wb");
        m_ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && m_ok;
        if (file)
            m_ok = std::fclose(file) == 0 && m_ok;
    }
    bool Ok() const { return m_ok && m_count; }

private:
    std::string m_folder;
    unsigned m_count = 0;
    bool m_ok = true;
};

// When seeds are asked for, lets `make` add them and ends the process.
template <class F>
void FuzzSeedsIfAsked(F&& make) {
    const char* folder = std::getenv("VL_FUZZ_SEED_DIR");
    if (!folder || !*folder)
        return;
    CFuzzSeeds seeds(folder);
    make(seeds);
    std::exit(seeds.Ok() ? 0 : 1);
}

inline FuzzBytes FuzzText(const std::string& text) { return FuzzBytes(text.begin(), text.end()); }

// Text as the 16-bit little-endian units that wide-text targets read.
inline FuzzBytes FuzzWide(const std::u16string& text) {
    FuzzBytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// Head bytes (a target's own fields) followed by a body.
inline FuzzBytes FuzzJoin(std::initializer_list<uint8_t> head, const FuzzBytes& body) {
    FuzzBytes bytes(head);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Sample content: English-like text, and runs with small changes.
inline FuzzBytes FuzzSampleText(size_t bytes) {
    static const char* const words[] = {"archive ", "stream ", "block ", "the ", "of ", "header ", "record ",
                                        "file ",    "id ",     "data ",  "\n"};
    FuzzBytes out;
    uint32_t state = 12345;
    while (out.size() < bytes) {
        state = state * 1103515245u + 12345u;
        const char* word = words[(state >> 16) % (sizeof words / sizeof words[0])];
        for (; *word && out.size() < bytes; ++word)
            out.push_back(static_cast<uint8_t>(*word));
    }
    return out;
}

inline FuzzBytes FuzzSampleRuns(size_t bytes) {
    FuzzBytes out(bytes);
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((i / 64) % 7 == 3 ? i * 31 : (i % 13) + 'a');
    return out;
}
