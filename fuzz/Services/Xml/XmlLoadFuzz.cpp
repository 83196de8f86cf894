// Arbitrary bytes through the document loader, as text or (with the binary
// signature) as binary XML; a loaded document is written both ways and the
// binary form must load again.

#include "Services/Xml/Xml.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A document with attributes, texts, escapes, repeated names, nesting and a
// node with more children than a short record holds.
CXmlNode* SampleDocument() {
    CXmlNode* root = XmlDocCreate();
    root->SetName(u"panelPrefs");
    root->SetAttribute(u"width", u"%d", 800);
    root->SetAttribute(u"title", u"%s", u"say \"hi\" & <go>");
    CXmlNode* body = root->InsertChild(u"Body", 0);
    body->SetText(u"caf\u00e9 text");
    CXmlNode* list = root->InsertChild(u"list", 1);
    for (unsigned i = 0; i < 260; ++i)
        list->InsertChild(u"item", i)->SetAttribute(u"n", u"%u", i % 7);
    CXmlNode* node = root->InsertChild(u"deep", 2);
    for (unsigned depth = 0; depth < 20; ++depth)
        node = node->InsertChild(u"d", 0);
    node->SetText(u"");
    return root;
}

FuzzBytes Bytes(const TArray<uint8_t>& array, bool counted) {
    return FuzzBytes(array.Data(), array.Data() + array.Count() - (counted ? 1 : 0));
}

}  // namespace

// Seeds: the writer's text and binary forms of small and larger documents.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        CXmlNode* small = XmlDocCreate();
        small->SetName(u"a");
        CXmlNode* large = SampleDocument();
        for (CXmlNode* root : {small, large}) {
            TArray<uint8_t> text;
            root->WriteText(&text, 2, 3, false);
            seeds.Add(Bytes(text, true));
            TArray<uint8_t> binary;
            root->WriteBinary(&binary);
            seeds.Add(Bytes(binary, false));
            XmlDocFree(root);
        }
        seeds.Add(FuzzText("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- c --><r a='1' b=\"&amp;&#x41;\">t<e/></r>"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CXmlNode* root = XmlLoadMemory(static_cast<unsigned>(bytes.size()), bytes.data());
    if (!root)
        return 0;
    TArray<uint8_t> text;
    root->WriteText(&text, 2, 3, false);
    TArray<uint8_t> binary;
    if (!root->WriteBinary(&binary))
        __builtin_trap();  // whatever loads is shallow enough to be written
    if (root->ChildCount())
        root->GetChild(0)->SetAttribute(u"changed", u"%d", 1);
    XmlDocFree(root);
    CXmlNode* again = XmlLoadMemory(binary.Count(), binary.Data());
    if (!again)
        __builtin_trap();
    XmlDocFree(again);
    return 0;
}
