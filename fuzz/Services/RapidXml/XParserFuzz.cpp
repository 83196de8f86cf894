// Arbitrary text through the XML reader: a parse either fails with a message
// and a position inside the text, or gives a tree that can be walked, read
// and written back out.

#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

size_t Walk(const IXmlNode* node, unsigned depth) {
    size_t sum = node->NameLength() + node->ValueLength() + static_cast<size_t>(node->SourceOffset() + 1);
    for (const IXmlAttribute* a = node->FirstAttribute(); a; a = a->NextAttribute())
        sum += a->ValueLength() + static_cast<size_t>(a->ValueAsInt());
    for (const IXmlNode* c = node->FindChild(nullptr); c; c = c->NextSibling())
        sum += depth < 300 ? Walk(c, depth + 1) : 0;
    TArray<uint8_t> bytes;
    node->ChildBase64(&bytes, "b");
    return sum + bytes.Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    XParser parser(4096, 4096);
    if (IXmlNode* root = parser.Parse(text.data())) {
        Walk(root, 0);
        TArray<uint8_t> out;
        CXBuilderArray writer(&out);
        writer.WriteNode(root);
        writer.Finish();
    } else if (parser.ErrorPosition() &&
               (parser.ErrorPosition() < text.data() || parser.ErrorPosition() > text.data() + size)) {
        __builtin_trap();
    }
    TArray<uint8_t> log;
    XmlFormatForLog(&log, text.data(), nullptr);
    return 0;
}
