// Building and dropping the argument tree of one script call: an object with
// a name, a count, a flag and a list of eight numbers, read back once. The
// peer is a RapidJSON value tree with its pool allocator, what a user would
// pick for script values.

#include "Engine/TolmWeb/TwWebObjects.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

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

// The floor of the call above: only the heap work that the values' layout
// requires of every call, nothing else. The array's element block (grow
// chunk 64), the object's slot array (capacity 8) and its four key copies
// and the string value's copy are each taken from the heap and given back
// (the containers' clear and destroy free them); pools, hashing and
// reference counts are left out. Its ratio is the least the pair above can
// reach while the layout stays.
void RequiredHeapWork(benchmark::State& state) {
    static const char16_t* const keys[] = {u"name", u"count", u"remember", u"list"};
    for (auto _ : state) {
        void* elements = MEM_ALLOC(TW_WEB_ARRAY_CHUNK * sizeof(TwWebValue*), MemCategoryGetUncategorized());
        void* slots = MEM_ALLOC(8 * (sizeof(void*) * 2 + sizeof(uint32_t) + 4), MemCategoryGetUncategorized());
        char16_t* copies[4];
        for (unsigned i = 0; i < 4; ++i)
            copies[i] = StrDup(keys[i]);
        char16_t* text = StrDup(u"launcher");
        benchmark::DoNotOptimize(elements);
        benchmark::DoNotOptimize(slots);
        benchmark::DoNotOptimize(copies);
        benchmark::DoNotOptimize(text);
        MemFree(text, __FILE__, __LINE__);
        for (char16_t* copy : copies)
            MemFree(copy, __FILE__, __LINE__);
        MemFree(slots, __FILE__, __LINE__);
        MemFree(elements, __FILE__, __LINE__);
    }
}

}  // namespace

BENCHMARK(RequiredHeapWork)->Name("TwWeb/BuildCallArgumentsHeapFloor/Vl");
BENCHMARK(BuildRapidjson)->Name("TwWeb/BuildCallArgumentsHeapFloor/Peer");
BENCHMARK(BuildOwn)->Name("TwWeb/BuildCallArguments/Vl");
BENCHMARK(BuildRapidjson)->Name("TwWeb/BuildCallArguments/Peer");
