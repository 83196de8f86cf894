// Decoding one 64 KiB page message (an object of 512 entries, each a record
// of a name, numbers, a flag and a short list) into script values. The peer
// is RapidJSON's DOM parse of the same text into UTF-16 strings, what a user
// would pick to read a page's JSON.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

#include "Engine/TolmWeb/TwWebJson.h"

namespace {

const std::string& Message() {
    static const std::string text = [] {
        std::string out = "{\"type\":\"internal_call\",\"name\":\"vl2/inventory::update\",\"id\":42,\"args\":[{";
        for (int i = 0; out.size() < 65536 - 200; ++i) {
            if (i)
                out += ",";
            out += "\"item" + std::to_string(i) + "\":{\"name\":\"Sword of the \\u00e9ternel " + std::to_string(i) +
                   "\",\"count\":" + std::to_string(i % 250) + ",\"price\":" + std::to_string(i * 1.25) +
                   ",\"bound\":" + (i % 2 ? "true" : "false") + ",\"slots\":[1,2,3]}";
        }
        return out + "}]}";
    }();
    return text;
}

void DecodeOwn(benchmark::State& state) {
    const std::string& text = Message();
    for (auto _ : state) {
        TRef<TwWebValue> value;
        benchmark::DoNotOptimize(TwWebDecodeMessage(text.data(), text.size(), &value));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void DecodeRapidjson(benchmark::State& state) {
    const std::string& text = Message();
    using Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
    for (auto _ : state) {
        Document document;
        rapidjson::MemoryStream stream(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(stream);
        document.ParseStream<rapidjson::kParseValidateEncodingFlag, rapidjson::UTF8<>>(input);
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(DecodeOwn)->Name("TwWeb/DecodePageMessage64K/Vl");
BENCHMARK(DecodeRapidjson)->Name("TwWeb/DecodePageMessage64K/Peer");
