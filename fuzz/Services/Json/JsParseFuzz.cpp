// Arbitrary text through the JSON reader into a value, which the serializer
// must write and the reader take again.

#include "Services/Json/JsEncoding.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Encode(JsWriter* writer, const JsValue& value) {
    switch (value.Type()) {
        case JS_TYPE_NULL: return writer->WriteNull(nullptr);
        case JS_TYPE_BOOLEAN: return writer->WriteBool(value.GetBoolean(), nullptr);
        case JS_TYPE_NUMBER: return writer->WriteNumber(value.GetNumber(), nullptr);
        case JS_TYPE_STRING: return writer->WriteString(value.GetString().Str(), value.GetString().Length(), nullptr);
        case JS_TYPE_ARRAY:
            writer->BeginArray(nullptr);
            for (const JsValue& element : value.GetArray())
                Encode(writer, element);
            return writer->End(nullptr);
        case JS_TYPE_OBJECT:
            writer->BeginObject(nullptr);
            for (auto& member : const_cast<JsObject&>(value.GetObject())) {
                writer->WriteString(member.key.Str(), member.key.Length(), nullptr);
                Encode(writer, member.value);
            }
            return writer->End(nullptr);
    }
    return false;
}

}  // namespace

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
    Encode(serializer, value);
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
