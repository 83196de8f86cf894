// Building and dropping the argument tree of one script call: an object with
// a name, a count, a flag and a list of eight numbers, read back once. The
// peer is a RapidJSON value tree with its pool allocator, what a user would
// pick for script values.

#include "Engine/TolmWeb/TwWebObjects.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

namespace {

void BuildOwn(benchmark::State& state) {
    for (auto _ : state) {
        TRef<TwWebObject> args = TwWebNewObject();
        args->SetString(u"name", u"launcher");
        args->SetInt(u"count", 3);
        args->SetBool(u"remember", true);
        TRef<TwWebArray> list = TwWebNewArray();
        for (int i = 0; i < 8; ++i)
            list->InsertDouble(i * 0.5, TW_WEB_END);
        args->SetArray(u"list", list.Get());
        int32_t count = 0;
        args->GetInt(u"count", &count);
        benchmark::DoNotOptimize(count);
    }
}

using Utf16Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
using Utf16Value = rapidjson::GenericValue<rapidjson::UTF16<char16_t>>;

void BuildRapidjson(benchmark::State& state) {
    for (auto _ : state) {
        Utf16Document args;
        auto& allocator = args.GetAllocator();
        args.SetObject();
        args.AddMember(u"name", Utf16Value(u"launcher", allocator), allocator);
        args.AddMember(u"count", 3, allocator);
        args.AddMember(u"remember", true, allocator);
        Utf16Value list(rapidjson::kArrayType);
        for (int i = 0; i < 8; ++i)
            list.PushBack(i * 0.5, allocator);
        args.AddMember(u"list", list, allocator);
        int count = args[u"count"].GetInt();
        benchmark::DoNotOptimize(count);
    }
}

}  // namespace

BENCHMARK(BuildOwn)->Name("TwWeb/BuildCallArguments/Vl");
BENCHMARK(BuildRapidjson)->Name("TwWeb/BuildCallArguments/Peer");
