// Reads arbitrary bytes as the licence agreement's pack file, as the
// launcher does, for every language: whatever the file holds, the reader
// never asserts or reads out of bounds, and answers a terminated text (empty
// when the file has no readable agreement) with version 0 on failure.

#include <cstdint>
#include <cstdlib>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Vara/World/Account/AcctEula.h"
#include "fuzz/FuzzSeeds.h"

namespace {

using namespace AccountClient;

FuzzBytes EulaImage(std::initializer_list<std::pair<uint8_t, const char16_t*>> entries, uint8_t version) {
    PackEulaLanguageV0 languages[8] = {};
    uint32_t count = 0;
    for (const auto& [language, text] : entries)
        languages[count++] = {language, const_cast<char16_t*>(text)};
    PackEulaV0 root = {count, languages, version};
    IPackFile* pack = PackFileCreateEmpty(EULA_FILE_TYPE);
    pack->WriteChunk(EULA_CHUNK, 0, PACK_EULA_V0, &root);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return FuzzBytes(bytes.Data(), bytes.Data() + bytes.Count());
}

}  // namespace

// An assertion is a finding: abort, so that the fuzzer keeps the input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(EulaImage({{0, u"Terms."}, {2, u"Bedingungen."}}, 3));
        // A language of no client's, an empty text, a language twice.
        seeds.Add(EulaImage({{7, u"?"}, {1, u""}, {0, u"First."}, {0, u"Second."}}, 255));
        seeds.Add(EulaImage({}, 0));
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const uint32_t bytes = static_cast<uint32_t>(size);
    if (!PackFileGetType(bytes, data))
        return 0;
    IPackFile* pack = PackFileCreate(0, bytes, data);
    if (!pack)
        return 0;
    for (uint32_t language = 0; language <= LANGUAGES; ++language) {
        TString<char16_t> text;
        uint32_t version = 7;
        const bool read = EulaRead(pack, language, &text, &version);
        if (text.Str()[text.Length()] != 0 || (!read && (version != 0 || text.Length() != 0)) || version > 255)
            std::abort();
    }
    pack->Release();
    return 0;
}
