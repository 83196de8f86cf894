// Arbitrary text through the JSON reader into a value, which the serializer
// must write and the reader take again.

#include "Services/Json/JsEncoding.h"

#include <cstddef>
#include <cstdint>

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
