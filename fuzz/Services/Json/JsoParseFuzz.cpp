// Arbitrary text through the first-generation JSON reader.

#include "Services/Json/Old/JsoValue.h"
#include "Services/Json/JsEncoding.h"
#include "Services/Json/JsUtil.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Seeds: what the serializer writes for documents with every kind of value.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // The seeds come from the JsUtil parser and serializer, not from JsoParse, so JsonStartup
        // runs before the first parser is made.
        JsonStartup();
        const char* const documents[] = {
            ("{\"name\":\"Vl2\",\"build\":4711,\"ratio\":-0.125e3,\"ok\":true,\"none\":null,"
             "\"list\":[1,2,[3,{\"deep\":[]}],\"\\u00e9\\ud83d\\ude00\\n\\\"\"],\"empty\":{}}"),
            "[0,1e-7,123456789012,\"a\\tb\",false]",
            "\"just text\"",
        };
        for (const char* document : documents) {
            JsParser* parser = JsUtilCreateParser(document);
            JsValue value;
            const bool read = JsDecodeValue(parser, &value, nullptr);
            // Freed before the result is tested, so a refused document, which gives no seed,
            // leaves no parser behind.
            JsUtilFreeParser(parser);
            if (!read)
                continue;
            TString<char> out;
            JsSerializer* serializer = JsUtilCreateSerializer(&out);
            JsEncodeValue(serializer, value, nullptr);
            JsUtilFreeSerializer(serializer);
            // The range stops at Length(), so the seed carries no closing zero; the test entry
            // adds its own.
            seeds.Add(FuzzBytes(out.Str(), out.Str() + out.Length()));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    // JsoParse gets a pointer and no length, so the copy needs an end mark: the three bytes [1]
    // become four, and empty input becomes one zero.
    text.push_back(0);
    TString<char> error;
    if (JsoValue* value = JsoParse(text.data(), &error)) {
        // Only an object has names to list; other kinds go straight to Release.
        if (value->IsObject()) {
            TArray<TString<char16_t>> names;
            value->GetObject()->GetNames(&names);
        }
        value->Release();
    }
    return 0;
}
