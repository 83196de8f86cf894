// Arbitrary text through the XML reader: a parse either fails with a message
// and a position inside the text, or gives a tree that can be walked, read
// and written back out.

#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Visits a node, its attributes and its children, adding what the accessors return to a sum so
// that the reads have a use. Recursion is capped: a node at depth 300 is still read, but its
// children are only stepped over, which bounds the stack on deeply nested input.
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

// Seeds: documents from the project's XML writer.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        TArray<uint8_t> out;
        CXBuilderArray writer(&out);
        writer.Declaration("1.0", "UTF-8");
        writer.BeginElement("Manifest");
        writer.AttributeInt("version", 3);
        writer.Attribute("name", "a \"quoted\" <name> & more");
        for (int i = 0; i < 6; ++i) {
            writer.BeginElement("File");
            writer.AttributeInt("id", 1000 + i);
            writer.Element("Path", "Data/Art/x.dat");
            writer.BeginElement("Blob");
            // Six bytes make eight base64 characters with no padding; the last byte differs for
            // each File.
            const uint8_t bytes[] = {1, 2, 3, 250, 251, static_cast<uint8_t>(i)};
            writer.TextBase64(bytes, sizeof bytes);
            writer.EndElement();
            writer.BeginElement("Size");
            // Runs from 0 down to -25000000000, past 32 bits from the second pass on.
            writer.TextInt64(-5000000000LL * i);
            writer.EndElement();
            writer.EndElement();
        }
        writer.EndElement();
        writer.Finish();
        // Drops one trailing zero byte if there is one, so the seed is text alone; testing Count()
        // first keeps an empty array from being indexed.
        seeds.Add(FuzzBytes(out.Data(), out.Data() + out.Count() - (out.Count() && !out[out.Count() - 1] ? 1 : 0)));
        seeds.Add(FuzzText("<a><![CDATA[x<y]]><b c='&lt;&#65;'/><!-- n --><?pi x?></a>"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    // The input has no terminator of its own, and Parse is given no length.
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
        // A position on the terminator, at text.data() + size, is still accepted; a null position
        // is not checked.
        __builtin_trap();
    }
    TArray<uint8_t> log;
    XmlFormatForLog(&log, text.data(), nullptr);
    return 0;
}
