// Arbitrary words through the shader-token decoder, validator and
// disassembler. A stream the validator takes must also come back word for
// word through the assembler, so the text is a faithful spelling of it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Gr/D3d9/Tok/TokDecode.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/D3d9/Tok/TokValidate.h"
#include "fuzz/FuzzSeeds.h"

// Seeds: token streams from the project's own assembler.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const char* const shaders[] = {
            "vs_2_0\ndcl_position v0\ndp4 oPos.x, v0, c0\ndp4 oPos.y, v0, c1\ndp4 oPos.z, v0, c2\n"
            "dp4 oPos.w, v0, c3\n",
            "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmul r0, r0, c0\nmov oC0, r0\n",
        };
        for (const char* shader : shaders) {
            TArray<uint32_t> words;
            if (!D3d9TokAssemble(shader, &words, nullptr))
                continue;
            const auto* bytes = reinterpret_cast<const uint8_t*>(words.Data());
            seeds.Add(FuzzBytes(bytes, bytes + words.Count() * 4));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t count = static_cast<uint32_t>(size / 4);
    // An exactly sized heap copy, so that reading one word too far is caught.
    std::vector<uint32_t> copy(data ? count : 0);
    if (count)
        std::memcpy(copy.data(), data, size_t{count} * 4);
    const uint32_t* words = copy.data();

    D3d9TokReader reader;
    if (D3d9TokBegin(&reader, words, count, false, nullptr)) {
        D3d9TokInstr instr;
        while (D3d9TokNext(&reader, &instr, nullptr) > 0) {
        }
    }
    TString<char> text;
    const bool decoded = D3d9TokDisassemble(words, count, &text, nullptr);
    D3d9TokInfo info;
    if (D3d9TokValidate(words, count, 0, &info, nullptr)) {
        if (!decoded)
            __builtin_trap();
        TArray<uint32_t> back;
        if (!D3d9TokAssemble(text.Str(), &back, nullptr) || back.Count() != info.words ||
            std::memcmp(back.Data(), words, size_t{info.words} * 4) != 0)
            __builtin_trap();
    }
    return 0;
}
