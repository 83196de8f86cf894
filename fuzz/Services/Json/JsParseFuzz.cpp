// Arbitrary text through the JSON reader into a value, which the serializer
// must write and the reader take again; its first eight bytes as a number
// through the serializer's number formatting.

#include "Services/Json/JsEncoding.h"
#include "fuzz/FuzzSeeds.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A reader of another kind over the parser: whole values are then read
// through the Read operations, one step at a time.
class CForwardingReader final : public JsReader {
public:
    explicit CForwardingReader(JsReader* inner) : m_inner(inner) {}
    bool PeekType(JsType* outType, JsError* error) override { return m_inner->PeekType(outType, error); }
    bool ReadNull(JsError* error) override { return m_inner->ReadNull(error); }
    bool ReadBool(bool* outValue, JsError* error) override { return m_inner->ReadBool(outValue, error); }
    bool ReadNumber(double* outValue, JsError* error) override { return m_inner->ReadNumber(outValue, error); }
    bool ReadString(TString<char>* outValue, JsError* error) override { return m_inner->ReadString(outValue, error); }
    bool BeginObject(JsError* error) override { return m_inner->BeginObject(error); }
    bool BeginArray(JsError* error) override { return m_inner->BeginArray(error); }
    bool End(JsError* error) override { return m_inner->End(error); }

private:
    JsReader* m_inner;
};

void Write(const JsValue& value, TString<char>* out) {
    JsSerializer* serializer = JsUtilCreateSerializer(out);
    JsEncodeValue(serializer, value, nullptr);
    JsUtilFreeSerializer(serializer);
}

}  // namespace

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
    // The first eight bytes as a number: written as the library's general
    // conversion with 16 digits writes it, or with 17 for the few largest
    // doubles, which 16 digits would round past the largest one.
    if (size >= sizeof(double)) {
        double number;
        std::memcpy(&number, data, sizeof number);
        if (std::isfinite(number)) {
            constexpr double LARGEST_IN_16_DIGITS = 1.797693134862315e308;
            const int precision = std::fabs(number) > LARGEST_IN_16_DIGITS ? 17 : 16;
            char expected[40];
            const char* end = std::to_chars(expected, expected + sizeof expected, number,
                                            std::chars_format::general, precision).ptr;
            TString<char> written;
            JsSerializer* serializer = JsUtilCreateSerializer(&written);
            if (!serializer->WriteNumber(number, nullptr))
                __builtin_trap();
            JsUtilFreeSerializer(serializer);
            if (written.Length() != static_cast<unsigned>(end - expected) ||
                std::memcmp(written.Str(), expected, written.Length()) != 0)
                __builtin_trap();
        }
    }

    const char* text = reinterpret_cast<const char*>(data);
    JsParser* parser = JsUtilCreateParser(text, static_cast<unsigned>(size));
    JsValue value;
    JsError error;
    const bool read = JsDecodeValue(parser, &value, &error);
    JsErrorText(error);
    JsType nextType;
    JsError next;
    const bool nextRead = parser->PeekType(&nextType, &next);
    JsUtilFreeParser(parser);

    // The one-pass read and the step-by-step read agree on everything.
    JsParser* inner = JsUtilCreateParser(text, static_cast<unsigned>(size));
    CForwardingReader stepwise(inner);
    JsValue stepValue;
    JsError stepError;
    const bool stepRead = JsDecodeValue(&stepwise, &stepValue, &stepError);
    JsType stepNextType;
    JsError stepNext;
    const bool stepNextRead = inner->PeekType(&stepNextType, &stepNext);
    JsUtilFreeParser(inner);
    if (read != stepRead || (!read && error.code != stepError.code) || nextRead != stepNextRead ||
        (nextRead ? nextType != stepNextType : next.code != stepNext.code))
        __builtin_trap();

    if (!read)
        return 0;
    TString<char> out;
    Write(value, &out);
    TString<char> stepOut;
    Write(stepValue, &stepOut);
    if (out.Length() != stepOut.Length() || std::memcmp(out.Str(), stepOut.Str(), out.Length()) != 0)
        __builtin_trap();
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
