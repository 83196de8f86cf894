// JSON as the HTML bridge exchanges it: reading a document into a tree and
// writing a tree out, the program's reader and serializer against RapidJSON.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include "Services/Json/JsEncoding.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace {

// About 200 KB of objects with strings, numbers, flags and nested arrays.
const std::string& Document() {
    static std::string text;
    if (text.empty()) {
        text = "{\"items\":[";
        for (int i = 0; i < 1500; ++i) {
            if (i)
                text += ",";
            text += "{\"id\":" + std::to_string(i) + ",\"name\":\"Item \\\"" + std::to_string(i) +
                    "\\\" caf\\u00e9\",\"price\":" + std::to_string(i * 1.25) +
                    ",\"tags\":[\"a\",\"b\",\"c\"],\"owned\":true,\"extra\":null,\"stats\":{\"power\":12,\"speed\":3.5}}";
        }
        text += "],\"count\":1500}";
    }
    return text;
}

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

void ReadOwn(benchmark::State& state) {
    JsonStartup();
    const std::string& text = Document();
    for (auto _ : state) {
        JsParser* parser = JsUtilCreateParser(text.c_str(), static_cast<unsigned>(text.size()));
        JsValue value;
        benchmark::DoNotOptimize(JsDecodeValue(parser, &value, nullptr));
        JsUtilFreeParser(parser);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

void ReadRapidjson(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

void WriteOwn(benchmark::State& state) {
    JsonStartup();
    const std::string& text = Document();
    JsParser* parser = JsUtilCreateParser(text.c_str(), static_cast<unsigned>(text.size()));
    JsValue value;
    JsDecodeValue(parser, &value, nullptr);
    JsUtilFreeParser(parser);
    TString<char> out;
    for (auto _ : state) {
        JsSerializer* serializer = JsUtilCreateSerializer(&out);
        benchmark::DoNotOptimize(Encode(serializer, value));
        JsUtilFreeSerializer(serializer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(out.Length()) * state.iterations());
}

void WriteRapidjson(benchmark::State& state) {
    const std::string& text = Document();
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> writer(buffer);
        doc.Accept(writer);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

}  // namespace

BENCHMARK(ReadOwn)->Name("Json/Read/Vl");
BENCHMARK(ReadRapidjson)->Name("Json/Read/Peer");
BENCHMARK(WriteOwn)->Name("Json/Write/Vl");
BENCHMARK(WriteRapidjson)->Name("Json/Write/Peer");
