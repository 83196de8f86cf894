// Arbitrary bytes as the pages' data store file: the reader refuses what is
// not one JSON object within the size and depth bounds, and what it takes
// the store writes back as a file that reads back to the same entries
// (members in any order: the store keeps no order; numbers to sixteen
// significant digits).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Engine/TolmWeb/TwWebJson.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Ui/Services/WebUi/Modules/WuDataStore.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

using namespace Ui;

namespace {

// The value as JSON with every object's members sorted by name.
std::string Canonical(const TwWebValue* value) {
    if (value && value->IsArray()) {
        std::string out = "[";
        for (const TwWebValue* element : *value->GetArray())
            out += Canonical(element) + ",";
        return out + "]";
    }
    if (value && value->IsObject()) {
        std::vector<std::pair<std::u16string, std::string>> members;
        for (const auto& member : *value->GetObject())
            members.emplace_back(member.key, Canonical(member.value.Get()));
        std::sort(members.begin(), members.end());
        std::string out = "{";
        for (const auto& [key, text] : members) {
            TRef<TwWebValue> name = TwWebNewString(key.c_str());
            out += Canonical(name.Get()) + ":" + text + ",";
        }
        return out + "}";
    }
    // The file keeps a number's sixteen significant digits (the JSON
    // writer's form): entries compare at that precision.
    if (value && value->IsNumber()) {
        char digits[40];
        std::snprintf(digits, sizeof digits, "%.16g", value->GetDouble());
        return digits;
    }
    TString<char> text;
    TwWebWriteJson(value, &text);
    return text.Length() ? text.Str() : "";
}

// The file's entries as a store writes them back, and their canonical form.
bool Rewrite(const char* text, size_t size, TString<char>* out, std::string* canonical) {
    TRef<TwWebObject> object;
    TString<char> error;
    unsigned member = 0;
    if (!WuDataStoreParse(text, static_cast<uint32_t>(size), &object, &error, &member)) {
        if (!error.Length())
            std::abort();  // a refusal says why
        return false;
    }
    TRef<TwWebValue> whole = TwWebNewObjectValue(object.Get());
    *canonical = Canonical(whole.Get());
    WuDataStore::Destroy();
    WuDataStore* store = WuDataStore::Get();
    for (const auto& item : *object)
        store->Store(item.key, item.value.Get(), true);
    const bool written = store->Format(out);
    WuDataStore::Destroy();
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText(R"({"hudRuns": 3})"));
        seeds.Add(FuzzText(R"({"kept": [{"hero": "Ayla"}, 7, [1, null, true]], "b": false, "s": "\u00e9\ud83d\ude00"})"));
        seeds.Add(FuzzText(R"({"d": [[[[[[[[1]]]]]]]], "n": -1.5e300, "e": {}})"));
        seeds.Add(FuzzText(R"([1, 2])"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > WEB_UI_DATA_STORE_MAX_BYTES + 16)
        return 0;
    TString<char> first, second;
    std::string before, after;
    if (!Rewrite(reinterpret_cast<const char*>(data), size, &first, &before))
        return 0;
    // What the store writes, it reads back, with the same entries.
    if (!Rewrite(first.Str(), first.Length(), &second, &after) || before != after)
        std::abort();
    std::string again;
    TString<char> third;
    if (!Rewrite(second.Str(), second.Length(), &third, &again) || after != again)
        std::abort();
    return 0;
}
