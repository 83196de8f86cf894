// Link codes against libsodium's Base64: writing an item link's text (the
// record of a count, an item id with its three flagged ids, Base64 into a
// wide array) against the same record through sodium_bin2base64 widened
// into a std::u16string; and reading a user link's text back into its
// record against sodium_base642bin of the narrowed text.

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstring>
#include <string>

#include "Services/Base64/Base64.h"
#include "Vara/DataLink/DlApi.h"
#include "bench/Support/BenchPlatform.h"

namespace {

void EncodeItem_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    DataLinkText text;
    uint32_t id = 46762;
    for (auto _ : state) {
        DataLinkEncodeItem(&text, 3, ++id & 0xFFFFFF, 4, 5, 6);
        benchmark::DoNotOptimize(text.Data());
    }
}

void EncodeItem_Peer(benchmark::State& state) {
    BenchPlatformStartup();
    std::u16string text;
    uint32_t id = 46762;
    for (auto _ : state) {
        uint8_t record[18] = {2, 3};
        const uint32_t words[] = {(++id & 0xFFFFFF) | 7u << 29, 4, 5, 6};
        std::memcpy(record + 2, words, sizeof words);
        char narrow[sodium_base64_ENCODED_LEN(18, sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(narrow, sizeof narrow, record, sizeof record, sodium_base64_VARIANT_ORIGINAL);
        text.assign(narrow, narrow + std::strlen(narrow));
        benchmark::DoNotOptimize(text.data());
    }
}

// A user link of a 16-byte id and a 12-character name.
std::u16string UserCode() {
    Guid user = {};
    user.data1 = 77;
    DataLinkText text;
    DataLinkEncodeUser(&text, user, u"Ann Lee.1234");
    return std::u16string(text.Data());
}

void DecodeUser_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    const std::u16string code = UserCode();
    TArray<uint8_t> record;
    for (auto _ : state) {
        Base64DecodeToArray(&record, code.c_str(), static_cast<unsigned>(code.size()));
        benchmark::DoNotOptimize(record.Data());
    }
}

void DecodeUser_Peer(benchmark::State& state) {
    BenchPlatformStartup();
    const std::u16string code = UserCode();
    std::string narrow;
    uint8_t record[64];
    for (auto _ : state) {
        narrow.assign(code.begin(), code.end());
        size_t bytes = 0;
        sodium_base642bin(record, sizeof record, narrow.data(), narrow.size(), nullptr, &bytes, nullptr,
                          sodium_base64_VARIANT_ORIGINAL);
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

BENCHMARK(EncodeItem_Vl)->Name("DataLink/EncodeItem/Vl");
BENCHMARK(EncodeItem_Peer)->Name("DataLink/EncodeItem/Peer");
BENCHMARK(DecodeUser_Vl)->Name("DataLink/DecodeUser/Vl");
BENCHMARK(DecodeUser_Peer)->Name("DataLink/DecodeUser/Peer");
