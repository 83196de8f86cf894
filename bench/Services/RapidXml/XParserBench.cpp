// Reading an XML reply: parse in place, then visit every element and
// attribute and touch its name and value. The program's reader against
// pugixml and against rapidxml used directly (what the reader wraps). Each
// Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include "Services/RapidXml/XParser.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

// About 250 KB of records like the portal's replies.
const std::string& Document() {
    static std::string text;
    if (text.empty()) {
        text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Reply code=\"0\" server=\"7\">\n";
        for (int i = 0; i < 2000; ++i) {
            text += "  <Game id=\"" + std::to_string(i) + "\" state=\"open\" region=\"eu\">\n";
            text += "    <Name>Match &amp; game " + std::to_string(i * 7) + "</Name>\n";
            text += "    <Players count=\"5\"><Player id=\"1\"/><Player id=\"2\" team=\"red\"/></Players>\n";
            text += "    <Created>2015-03-12T10:22:33Z</Created>\n  </Game>\n";
        }
        text += "</Reply>\n";
    }
    return text;
}

size_t VisitOwn(const IXmlNode* node) {
    size_t sum = node->NameLength() + node->ValueLength();
    for (const IXmlAttribute* a = node->FirstAttribute(); a; a = a->NextAttribute())
        sum += a->NameLength() + a->ValueLength();
    for (const IXmlNode* c = node->FindChild(nullptr); c; c = c->NextSibling())
        sum += VisitOwn(c);
    return sum;
}

size_t VisitPugi(pugi::xml_node node) {
    size_t sum = std::strlen(node.name()) + std::strlen(node.child_value());
    for (pugi::xml_attribute a : node.attributes())
        sum += std::strlen(a.name()) + std::strlen(a.value());
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element)
            sum += VisitPugi(c);
    }
    return sum;
}

size_t VisitRapid(const rapidxml::xml_node<>* node) {
    size_t sum = node->name_size() + node->value_size();
    for (const rapidxml::xml_attribute<>* a = node->first_attribute(); a; a = a->next_attribute())
        sum += a->name_size() + a->value_size();
    for (const rapidxml::xml_node<>* c = node->first_node(); c; c = c->next_sibling()) {
        if (c->type() == rapidxml::node_element)
            sum += VisitRapid(c);
    }
    return sum;
}

// The floor the reader's interface sets beside rapidxml's parse: every
// element and attribute visited gets an interface object, made in the
// document's pool on first request and kept in a slot of its own, and is read
// through its virtual calls. rapidxml already makes an element's one piece of
// text its value, which is all the gathering these elements need.
class IFloorItem {
public:
    virtual size_t NameLength() const = 0;
    virtual size_t ValueLength() const = 0;

protected:
    ~IFloorItem() = default;
};

template <class Item>
class TFloorItem final : public IFloorItem {
public:
    explicit TFloorItem(const Item* item) : m_item(item) {}
    size_t NameLength() const override { return m_item->name_size(); }
    size_t ValueLength() const override { return m_item->value_size(); }

private:
    const Item* m_item;
};

struct FloorSlots {
    rapidxml::xml_document<>* doc;
    std::vector<const IFloorItem*>* slots;
    size_t used;

    template <class Item>
    const IFloorItem* Make(const Item* item) {
        void* memory = doc->allocate_string(nullptr, sizeof(TFloorItem<Item>));
        const IFloorItem* made = new (memory) TFloorItem<Item>(item);
        (*slots)[used++] = made;
        return made;
    }
};

size_t VisitFloor(const rapidxml::xml_node<>* node, FloorSlots* slots) {
    const IFloorItem* own = slots->Make(node);
    size_t sum = own->NameLength() + own->ValueLength();
    for (const rapidxml::xml_attribute<>* a = node->first_attribute(); a; a = a->next_attribute()) {
        const IFloorItem* item = slots->Make(a);
        sum += item->NameLength() + item->ValueLength();
    }
    for (const rapidxml::xml_node<>* c = node->first_node(); c; c = c->next_sibling()) {
        if (c->type() == rapidxml::node_element)
            sum += VisitFloor(c, slots);
    }
    return sum;
}

void ReadOwn(benchmark::State& state) {
    const std::string& text = Document();
    std::vector<char> copy(text.size() + 1);
    XParser parser;
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        const IXmlNode* root = parser.ClearAndParse(copy.data());
        benchmark::DoNotOptimize(VisitOwn(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

void ReadPugixml(benchmark::State& state) {
    const std::string& text = Document();
    std::vector<char> copy(text.size() + 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        pugi::xml_document doc;
        doc.load_buffer_inplace(copy.data(), text.size());
        benchmark::DoNotOptimize(VisitPugi(doc.document_element()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

void ReadRapidxml(benchmark::State& state) {
    const std::string& text = Document();
    std::vector<char> copy(text.size() + 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        rapidxml::xml_document<> doc;
        doc.parse<0>(copy.data());
        benchmark::DoNotOptimize(VisitRapid(doc.first_node()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

void ReadFloor(benchmark::State& state) {
    const std::string& text = Document();
    std::vector<char> copy(text.size() + 1);
    std::vector<const IFloorItem*> slots(text.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        rapidxml::xml_document<> doc;
        doc.parse<0>(copy.data());
        FloorSlots made{&doc, &slots, 0};
        benchmark::DoNotOptimize(VisitFloor(doc.first_node(), &made));
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

}  // namespace

BENCHMARK(ReadOwn)->Name("Xml/ReadVsPugixml/Vl");
BENCHMARK(ReadPugixml)->Name("Xml/ReadVsPugixml/Peer");
BENCHMARK(ReadOwn)->Name("Xml/ReadVsRapidxml/Vl");
BENCHMARK(ReadRapidxml)->Name("Xml/ReadVsRapidxml/Peer");
// Ours again, against rapidxml with the interface objects the reader must make.
BENCHMARK(ReadOwn)->Name("Xml/ReadVsRapidxmlFloor/Vl");
BENCHMARK(ReadFloor)->Name("Xml/ReadVsRapidxmlFloor/Peer");
