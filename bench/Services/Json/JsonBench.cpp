// JSON as the HTML bridge exchanges it: reading a document into a tree and
// writing a tree out, the program's reader and serializer against RapidJSON,
// and the reader against simdjson's document parser too.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include "Services/Json/JsEncoding.h"


#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// The parser is kept from one document to the next, as simdjson's users do;
// the text is copied into its padded buffer on every parse.
void ReadSimdjson(benchmark::State& state) {
    const std::string& text = Document();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        const auto error = parser.parse(text.data(), text.size(), true).get(root);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

// The blocks a read of the tree takes, in the order it takes them: a JSON
// block per string, key, dictionary, slot table and element array
// (JsBlocks.h); element arrays grow by the array rule with step 7 (in place
// when the block has room), slot tables start at 8 slots and are doubled
// into a new table as the members come, the old one given back. With the
// bytes the model writes into each: a string's text and terminator, the
// dictionary, each slot's hash word and the entries placed in the table (the
// moved ones too), the elements (the moved ones too).
struct CModelStep {
    enum Kind { TAKE, GROW } kind;
    size_t bytes;
    size_t fill;     // bytes written from the start (for GROW: the moved ones included)
    unsigned slots;  // slot tables: the hash words cleared
    size_t block;    // GROW: the step that took the block
    size_t moved;    // GROW: the bytes moved from the old block
};

void ModelSteps(const JsValue& value, std::vector<CModelStep>* steps) {
    const auto take = [steps](size_t bytes, size_t fill, unsigned slots) {
        steps->push_back({CModelStep::TAKE, bytes, fill, slots, 0, 0});
        return steps->size() - 1;
    };
    switch (value.Type()) {
        case JS_TYPE_STRING: {
            const size_t bytes = value.GetString().Length() + 1;
            take(bytes, bytes, 0);
            break;
        }
        case JS_TYPE_ARRAY: {
            const JsArray& elements = value.GetArray();
            unsigned alloc = 0, chunk = JS_ARRAY_GROW;
            size_t block = 0, current = 0;  // the step that took the block, the last one that placed it
            for (unsigned i = 0; i < elements.Count(); ++i) {
                if (i + 1 > alloc) {
                    alloc = ArrayCalcGrowAlloc(i + 1, alloc, &chunk);
                    if (i == 0) {
                        block = current = take(alloc * sizeof(JsValue), 0, 0);
                    } else {
                        const size_t moved = i * sizeof(JsValue);
                        steps->push_back({CModelStep::GROW, alloc * sizeof(JsValue), moved, 0, block, moved});
                        current = steps->size() - 1;
                    }
                }
                (*steps)[current].fill += sizeof(JsValue);
                ModelSteps(elements[i], steps);
            }
            break;
        }
        case JS_TYPE_OBJECT: {
            take(sizeof(JsObject), sizeof(JsObject), 0);
            unsigned capacity = JS_OBJECT_SLOTS;
            unsigned count = 0;
            const size_t table = take(capacity * JsObject::SLOT_BYTES, 0, capacity);
            size_t current = table;
            for (const auto& member : const_cast<JsObject&>(value.GetObject())) {
                if (count * 3 + 3 >= capacity * 2) {
                    capacity *= 2;
                    const size_t moved = count * JsObject::SLOT_BYTES;
                    steps->push_back({CModelStep::GROW, capacity * JsObject::SLOT_BYTES, moved, capacity, table, moved});
                    current = steps->size() - 1;
                }
                ++count;
                (*steps)[current].fill += JsObject::SLOT_BYTES;
                const size_t key = member.key.Length() + 1;
                take(key, key, 0);
                ModelSteps(member.value, steps);
            }
            break;
        }
        default: break;
    }
}

std::vector<CModelStep> DocumentSteps() {
    JsonStartup();
    const std::string& text = Document();
    JsParser* parser = JsUtilCreateParser(text.c_str(), static_cast<unsigned>(text.size()));
    JsValue value;
    JsDecodeValue(parser, &value, nullptr);
    JsUtilFreeParser(parser);
    std::vector<CModelStep> steps;
    ModelSteps(value, &steps);
    return steps;
}

// The floor the data model sets: RapidJSON's parse plus the model's blocks,
// taken, grown and given back where the model does it; with FILL, also
// written as the model writes them (slot tables and arrays grow into new
// blocks with their entries moved; an array block with room grows in place).
template <bool FILL>
void ReadFloor(benchmark::State& state) {
    const std::string& text = Document();
    const std::vector<CModelStep> steps = DocumentSteps();
    std::vector<unsigned char*> blocks(steps.size());
    size_t taken = 0;
    for (const CModelStep& step : steps)
        taken += step.kind == CModelStep::TAKE;
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
        for (size_t i = 0; i < steps.size(); ++i) {
            const CModelStep& step = steps[i];
            if (step.kind == CModelStep::GROW) {
                unsigned char*& old = blocks[step.block];
                if (!step.slots && JsBlockHasRoom(old, step.bytes)) {
                    if constexpr (FILL)
                        std::memset(old + step.moved, 1, step.fill - step.moved);
                    continue;
                }
                auto* block = static_cast<unsigned char*>(JsBlockTake(step.bytes));
                if constexpr (FILL) {
                    for (unsigned slot = 0; slot < step.slots; ++slot)
                        std::memset(block + (slot + 1) * JsObject::SLOT_BYTES - sizeof(uint32_t), 0, sizeof(uint32_t));
                    std::memcpy(block, old, step.moved);
                    std::memset(block + step.moved, 1, step.fill - step.moved);
                }
                JsBlockGive(old);
                old = block;
                continue;
            }
            auto* block = static_cast<unsigned char*>(JsBlockTake(step.bytes));
            if constexpr (FILL) {
                for (unsigned slot = 0; slot < step.slots; ++slot)
                    std::memset(block + (slot + 1) * JsObject::SLOT_BYTES - sizeof(uint32_t), 0, sizeof(uint32_t));
                std::memset(block, 1, step.fill);
            }
            blocks[i] = block;
        }
        for (size_t i = steps.size(); i-- > 0;) {
            if (steps[i].kind == CModelStep::TAKE)
                JsBlockGive(blocks[i]);
        }
        benchmark::ClobberMemory();
    }
    state.counters["blocks"] = static_cast<double>(taken);
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

// The floor the data model sets with all its work: RapidJSON's own parser,
// through its event interface (no DOM of its own), building the program's
// tree (a string per key and value, dictionaries from 8 slots) with the same
// containers, and destroying it as the model must, entries with their keys.
// Beyond it lies only how the text is scanned.
class CModelBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CModelBuilder> {
public:
    explicit CModelBuilder(JsValue* root) { m_open.push_back(root); }

    bool Null() { return Put(JsValue()); }
    bool Bool(bool value) { return Put(JsValue(value)); }
    bool Int(int value) { return Put(JsValue(static_cast<double>(value))); }
    bool Uint(unsigned value) { return Put(JsValue(static_cast<double>(value))); }
    bool Int64(int64_t value) { return Put(JsValue(static_cast<double>(value))); }
    bool Uint64(uint64_t value) { return Put(JsValue(static_cast<double>(value))); }
    bool Double(double value) { return Put(JsValue(value)); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        JsString value;
        value.Assign(text, 0, length);
        return Put(JsValue(static_cast<JsString&&>(value)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        m_key.Assign(text, 0, length);
        return true;
    }
    bool StartObject() { return Open(JsValue(JsObject(JS_OBJECT_SLOTS))); }
    bool StartArray() { return Open(JsValue(JsArray(JS_ARRAY_GROW))); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    // The slot the next value goes into: the root, an array's next element or
    // the member of the last key read.
    JsValue* Slot() {
        JsValue* open = m_open.back();
        if (m_open.size() == 1)
            return open;
        return open->IsArray() ? &open->GetArray().New() : &open->GetObject()[m_key];
    }
    bool Put(JsValue&& value) {
        *Slot() = static_cast<JsValue&&>(value);
        return true;
    }
    bool Open(JsValue&& container) {
        JsValue* slot = Slot();
        *slot = static_cast<JsValue&&>(container);
        m_open.push_back(slot);
        return true;
    }
    bool Close() {
        m_open.pop_back();
        return true;
    }

    std::vector<JsValue*> m_open;  // the root's holder, then each open container
    JsString m_key;
};

void ReadModelTree(benchmark::State& state) {
    JsonStartup();
    const std::string& text = Document();
    for (auto _ : state) {
        JsValue value;
        CModelBuilder builder(&value);
        rapidjson::Reader reader;
        rapidjson::StringStream stream(text.c_str());
        benchmark::DoNotOptimize(reader.Parse(stream, builder).IsError());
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
        benchmark::DoNotOptimize(JsEncodeValue(serializer, value, nullptr));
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

// The floor the data model sets for writing: RapidJSON's writer driven over
// the program's tree, walking its dictionaries' slots and reading a string
// per key and value, as the serializer must.
template <class W>
void WriteModel(W* writer, const JsValue& value) {
    switch (value.Type()) {
        case JS_TYPE_NULL: writer->Null(); return;
        case JS_TYPE_BOOLEAN: writer->Bool(value.GetBoolean()); return;
        case JS_TYPE_NUMBER: writer->Double(value.GetNumber()); return;
        case JS_TYPE_STRING: writer->String(value.GetString().Str(), value.GetString().Length()); return;
        case JS_TYPE_ARRAY:
            writer->StartArray();
            for (const JsValue& element : value.GetArray())
                WriteModel(writer, element);
            writer->EndArray();
            return;
        case JS_TYPE_OBJECT:
            writer->StartObject();
            for (const auto& member : const_cast<JsObject&>(value.GetObject())) {
                writer->Key(member.key.Str(), member.key.Length());
                WriteModel(writer, member.value);
            }
            writer->EndObject();
            return;
    }
}

void WriteModelTree(benchmark::State& state) {
    JsonStartup();
    const std::string& text = Document();
    JsParser* parser = JsUtilCreateParser(text.c_str(), static_cast<unsigned>(text.size()));
    JsValue value;
    JsDecodeValue(parser, &value, nullptr);
    JsUtilFreeParser(parser);
    size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> writer(buffer);
        WriteModel(&writer, value);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

}  // namespace

BENCHMARK(ReadOwn)->Name("Json/Read/Vl");
BENCHMARK(ReadRapidjson)->Name("Json/Read/Peer");
BENCHMARK(ReadOwn)->Name("Json/ReadVsSimdjson/Vl");
BENCHMARK(ReadSimdjson)->Name("Json/ReadVsSimdjson/Peer");
BENCHMARK(ReadOwn)->Name("Json/ReadVsModelFloor/Vl");
BENCHMARK(ReadFloor<false>)->Name("Json/ReadVsModelFloor/Peer");
BENCHMARK(ReadOwn)->Name("Json/ReadVsModelWrites/Vl");
BENCHMARK(ReadFloor<true>)->Name("Json/ReadVsModelWrites/Peer");
BENCHMARK(ReadOwn)->Name("Json/ReadVsModelTree/Vl");
BENCHMARK(ReadModelTree)->Name("Json/ReadVsModelTree/Peer");
BENCHMARK(WriteOwn)->Name("Json/Write/Vl");
BENCHMARK(WriteRapidjson)->Name("Json/Write/Peer");
BENCHMARK(WriteOwn)->Name("Json/WriteVsModelTree/Vl");
BENCHMARK(WriteModelTree)->Name("Json/WriteVsModelTree/Peer");
