// Arbitrary text through the JSON reader into a value, which the serializer
// must write and the reader take again.

#include "Services/Json/JsEncoding.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>

// Seeds: what the serializer writes for documents with every kind of value.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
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
            JsUtilFreeParser(parser);
            if (!read)
                continue;
            TString<char> out;
            JsSerializer* serializer = JsUtilCreateSerializer(&out);
            JsEncodeValue(serializer, value, nullptr);
            JsUtilFreeSerializer(serializer);
            seeds.Add(FuzzBytes(out.Str(), out.Str() + out.Length()));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        JsonStartup();
        started = true;
    }
    JsParser* parser = JsUtilCreateParser(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    JsValue value;
    JsError error;
    const bool read = JsDecodeValue(parser, &value, &error);
    JsErrorText(error);
    JsUtilFreeParser(parser);
    if (!read)
        return 0;
    TString<char> out;
    JsSerializer* serializer = JsUtilCreateSerializer(&out);
    JsEncodeValue(serializer, value, nullptr);
    JsUtilFreeSerializer(serializer);
    // What the serializer writes is pure ASCII.
    for (const char* p = out.Str(); *p; ++p) {
        if (static_cast<unsigned char>(*p) > 127)
            __builtin_trap();
    }
    JsParser* again = JsUtilCreateParser(out.Str(), out.Length());
    JsValue copy;
    JsDecodeValue(again, &copy, nullptr);
    JsUtilFreeParser(again);
    return 0;
}
