#include "Services/Xml/Xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

CXmlNode* Load(Bytes bytes) { return XmlLoadMemory(static_cast<unsigned>(bytes.size()), bytes.data()); }
CXmlNode* Load(const std::string& text) { return Load(ToBytes(text)); }

std::string WriteText(const CXmlNode* node, unsigned indent = 2, unsigned perLine = 100, bool space = false) {
    TArray<uint8_t> out;
    node->WriteText(&out, indent, perLine, space);
    EXPECT_GT(out.Count(), 0u);
    EXPECT_EQ(out[out.Count() - 1], 0);  // a counted zero byte ends the text
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Count() - 1);
}

Bytes WriteBinary(const CXmlNode* node) {
    TArray<uint8_t> out;
    EXPECT_TRUE(node->WriteBinary(&out));
    return Bytes(out.begin(), out.end());
}

std::u16string Str(const char16_t* text) { return text ? std::u16string(text) : u"<null>"; }

// A document that closes itself when the test ends.
struct Doc {
    explicit Doc(CXmlNode* node) : root(node) {}
    ~Doc() { XmlDocFree(root); }
    CXmlNode* root;
};

}  // namespace

TEST(Xml, LoadsElementsAttributesAndText) {
    Doc doc(Load("<?xml version=\"1.0\"?>\r\n<?xml-stylesheet href='s'?>\r\n"
                 "<panelPrefs width=\"800\" title='say \"hi\"' amp=\"a&AMP;b&Lt;&#xd;&#XA;\">\r\n"
                 "  <!-- a comment -->\r\n"
                 "  <Body>  text with &lt;tags&gt; and trailing  </Body>\r\n"
                 "  <Type/>\r\n"
                 "  <body x='1'></body>\r\n"
                 "</panelPrefs>  trailing garbage is ignored <"));
    ASSERT_NE(doc.root, nullptr);
    CXmlNode* root = doc.root;
    EXPECT_EQ(Str(root->Name()), u"panelPrefs");
    EXPECT_EQ(root->Line(), 3u);
    EXPECT_EQ(root->AttributeCount(), 3u);
    EXPECT_EQ(Str(root->GetAttribute(u"width", nullptr)), u"800");
    EXPECT_EQ(Str(root->GetAttribute(u"title", nullptr)), u"say \"hi\"");
    EXPECT_EQ(Str(root->GetAttribute(u"amp", nullptr)), u"a&b<\r\n");
    EXPECT_EQ(Str(root->GetAttribute(u"WIDTH", u"dflt")), u"dflt");
    EXPECT_EQ(Str(root->Text()), u"<null>");

    ASSERT_EQ(root->ChildCount(), 3u);
    int index = 0;
    CXmlNode* body = root->FindChild(u"Body", &index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Str(body->Text()), u"  text with <tags> and trailing  ");
    EXPECT_EQ(body->Line(), 5u);
    EXPECT_EQ(root->FindChild(u"nope", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(root->FindChildNoCase(u"TYPE"), root->GetChild(1));
    EXPECT_EQ(root->CountChildrenNoCase(u"BODY"), 2u);
    unsigned cursor = 1;
    EXPECT_EQ(root->FindNextChild(u"Body", &cursor), nullptr);
    EXPECT_EQ(cursor, 1u);
    cursor = 0;
    EXPECT_EQ(root->FindNextChild(u"Body", &cursor), body);
    EXPECT_EQ(cursor, 1u);
    EXPECT_EQ(Str(root->GetChild(1)->Text()), u"<null>");

    // In text, a '<' not followed by '/' is text.
    Doc text(Load("<a>x<b/>y</a>"));
    EXPECT_EQ(Str(text.root->Text()), u"x<b/>y");
    EXPECT_EQ(text.root->ChildCount(), 0u);

    const char16_t* name = nullptr;
    const char16_t* value = nullptr;
    root->GetChild(2)->GetAttribute(0, &name, &value);
    EXPECT_EQ(Str(name), u"x");
    EXPECT_EQ(Str(value), u"1");
}

TEST(Xml, TextEncodings) {
    const std::string utf8 = "<a v=\"caf\xc3\xa9\"/>";
    Doc withMark(Load("\xEF\xBB\xBF" + utf8));
    EXPECT_EQ(Str(withMark.root->GetAttribute(u"v", nullptr)), u"caf\u00e9");
    Doc withoutMark(Load(utf8));
    EXPECT_EQ(Str(withoutMark.root->GetAttribute(u"v", nullptr)), u"caf");

    const std::u16string wide = u"<a v=\"\u20ac\"/>";
    Bytes little = {0xFF, 0xFE};
    Bytes big = {0xFE, 0xFF};
    for (char16_t ch : wide) {
        little.push_back(static_cast<uint8_t>(ch));
        little.push_back(static_cast<uint8_t>(ch >> 8));
        big.push_back(static_cast<uint8_t>(ch >> 8));
        big.push_back(static_cast<uint8_t>(ch));
    }
    Doc le(Load(little));
    Doc be(Load(big));
    ASSERT_NE(le.root, nullptr);
    ASSERT_NE(be.root, nullptr);
    EXPECT_EQ(Str(le.root->GetAttribute(u"v", nullptr)), u"\u20ac");
    EXPECT_EQ(Str(be.root->GetAttribute(u"v", nullptr)), u"\u20ac");
}

TEST(Xml, ParseErrorsAreLoggedWithTheirLine) {
    struct Case {
        std::string text;
        unsigned line;
    };
    const Case cases[] = {
        {"<a>\r\n<b>\r\n</c></a>", 3},
        {"<a>\n<b>\n</c></a>", 1},
        {"<a x='1 &#65;'/>", 1},          // decimal references are not understood
        {"<a><b/>text</a>", 1},           // text after children
        {"<a>&bogus;</a>", 1},
        {"<?foo?><a/>", 1},               // the first instruction must be xml
        {"<!-- c --><a/>", 1},            // not recognised before the root
        {"<a x=1/>", 1},
        {"<a x='1/>", 1},
        {"<a>", 1},
        {"", 1},
        {"   ", 1},
        {"<?xml", 1},
        {"<a><!- x --></a>", 1},
        {"<a><!-- x </a>", 1},
        {"<a>\r\r\r<b></a>", 4},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        CXmlNode* loaded = Load(c.text);
        EXPECT_EQ(loaded, nullptr) << c.text;
        XmlDocFree(loaded);
        EXPECT_EQ(CLogCapture::Take(), std::vector<std::string>{"Error:Xml: parse error line " + std::to_string(c.line)})
            << c.text;
    }
}

TEST(Xml, DeepNestingIsAParseError) {
    for (unsigned depth : {XML_MAX_DEPTH, XML_MAX_DEPTH + 1, 100000u}) {
        std::string text;
        for (unsigned i = 0; i < depth; ++i)
            text += "<a>";
        for (unsigned i = 0; i < depth; ++i)
            text += "</a>";
        CLogCapture log;
        Doc doc(Load(text));
        EXPECT_EQ(doc.root != nullptr, depth <= XML_MAX_DEPTH) << depth;
    }
}

TEST(Xml, WritesIndentedTextWithEscapes) {
    Doc doc(Load("<root a='1' b='2' c='3' d='4' e='5'><child q='&quot;&apos;&lt;&gt;&amp;&#xA;'>x &amp; y</child>"
                 "<empty></empty><n\xC3\xA9/></root>"));
    ASSERT_NE(doc.root, nullptr);
    EXPECT_EQ(WriteText(doc.root, 2, 2, false),
              "<root a=\"1\" b=\"2\"\r\n"
              "     c=\"3\" d=\"4\"\r\n"
              "     e=\"5\">\n"
              "  <child q=\"&quot;&apos;&lt;&gt;&amp;&#xA;\">x &amp; y</child>\n"
              "  <empty/>\n"
              "  <n/>\n"
              "</root>\n");
    CXmlNode* empty = doc.root->GetChild(1);
    empty->SetText(u"");
    doc.root->GetChild(2)->SetName(u"n\u00e9");
    EXPECT_EQ(WriteText(empty, 1, 100, true), "<root a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\">\n"
                                              " <child q=\"&quot;&apos;&lt;&gt;&amp;&#xA;\">x &amp; y</child>\n"
                                              " <empty></empty>\n"
                                              " <n\xC3\xA9 />\n"
                                              "</root>\n");

    // Long values outside ASCII are written whole.
    CXmlNode* root = XmlDocCreate();
    std::u16string value(3000, u'\u4e2d');
    root->SetAttribute(u"v", u"%s", value.c_str());
    root->InsertChild(u"t", 0)->SetText(value.c_str());
    std::string utf8;
    for (int i = 0; i < 3000; ++i)
        utf8 += "\xE4\xB8\xAD";
    const std::string text = WriteText(root);
    EXPECT_EQ(text, "<nil v=\"" + utf8.substr(0, 1023 * 3) + "\">\n  <t>" + utf8 + "</t>\n</nil>\n");
    XmlDocFree(root);
}

TEST(Xml, ChangesTheTree) {
    CXmlNode* root = XmlDocCreate();
    Doc doc(root);
    EXPECT_EQ(Str(root->Name()), u"nil");
    EXPECT_EQ(root->Line(), 0u);
    root->SetAttribute(u"width", u"%d", 800);
    root->SetAttribute(u"name", u"%s-%S", u"wide", "narrow");
    root->SetAttribute(u"width", u"%u", 1024u);
    EXPECT_EQ(root->AttributeCount(), 2u);
    EXPECT_EQ(Str(root->GetAttribute(u"width", nullptr)), u"1024");
    EXPECT_EQ(Str(root->GetAttribute(u"name", nullptr)), u"wide-narrow");
    root->RemoveAttribute(u"missing");
    root->RemoveAttribute(u"width");
    EXPECT_EQ(root->AttributeCount(), 1u);

    CXmlNode* b = root->InsertChild(u"b", 0);
    root->InsertChild(u"d", 99);
    root->InsertChild(u"a", 0);
    root->InsertChild(u"c", 2);
    std::u16string order;
    for (unsigned i = 0; i < root->ChildCount(); ++i)
        order += root->GetChild(i)->Name();
    EXPECT_EQ(order, u"abcd");
    b->InsertChild(u"grandchild", 0)->SetText(u"deep");

    root->MoveChild(1, root->GetChild(2), 0);  // b under c
    EXPECT_EQ(root->ChildCount(), 3u);
    EXPECT_EQ(root->GetChild(1)->GetChild(0), b);
    root->RemoveChild(u"a");
    root->RemoveChildAt(0);  // c, with b and its child
    ASSERT_EQ(root->ChildCount(), 1u);
    EXPECT_EQ(Str(root->GetChild(0)->Name()), u"d");
    EXPECT_EQ(WriteText(root->GetChild(0)), "<nil name=\"wide-narrow\">\n  <d/>\n</nil>\n");
}

TEST(Xml, BinaryOfOneEmptyRoot) {
    CXmlNode* root = XmlDocCreate();
    root->SetName(u"a");
    const Bytes expected = {'b', 'x', 'm', '2', 0, 0, 16, 0, 0, 0, 0x00, 0x00, 0, 0, 0, 0, 'a', 0};
    EXPECT_EQ(WriteBinary(root), expected);
    XmlDocFree(root);
}

TEST(Xml, TextToBinaryToTextIsByteForByteTheSame) {
    std::string text = "<world name=\"Caf\xC3\xA9\">\n"
                       "  <zone id=\"1\" kind=\"town\">\n"
                       "    <npc id=\"7\" kind=\"vendor\">Sells &amp; buys</npc>\n"
                       "    <npc id=\"8\" kind=\"vendor\"/>\n"
                       "    <empty></empty>\n"
                       "  </zone>\n"
                       "  <zone id=\"2\" kind=\"wild\"/>\n"
                       "</world>\n";
    Doc original(Load("\xEF\xBB\xBF" + text));
    ASSERT_NE(original.root, nullptr);
    const std::string written = WriteText(original.root);
    const Bytes binary = WriteBinary(original.root);
    Doc reloaded(Load(binary));
    ASSERT_NE(reloaded.root, nullptr);
    EXPECT_EQ(WriteText(reloaded.root), written);
    EXPECT_EQ(WriteBinary(reloaded.root), binary);
    EXPECT_EQ(Str(reloaded.root->GetAttribute(u"name", nullptr)), u"Caf\u00e9");
    EXPECT_EQ(reloaded.root->Line(), 0u);

    // Shared strings are stored once.
    const std::string bytes(binary.begin(), binary.end());
    EXPECT_EQ(bytes.find("kind"), bytes.rfind("kind"));
    EXPECT_EQ(bytes.find("vendor"), bytes.rfind("vendor"));

    // A node changed after a binary load leaves the temporary heap and keeps its contents.
    CXmlNode* zone = reloaded.root->GetChild(0);
    zone->SetAttribute(u"id", u"%d", 5);
    zone->InsertChild(u"extra", 99);
    zone->RemoveChildAt(0);
    EXPECT_EQ(Str(zone->GetAttribute(u"kind", nullptr)), u"town");
    EXPECT_EQ(zone->ChildCount(), 3u);
}

TEST(Xml, LongRecordsAndBigEndianFiles) {
    CXmlNode* root = XmlDocCreate();
    Doc doc(root);
    CXmlNode* wide = root->InsertChild(u"wide", 0);
    for (int i = 0; i < 64; ++i)
        wide->SetAttribute((u"a" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                            std::u16string(1, static_cast<char16_t>(u'a' + i / 26)))
                               .c_str(),
                           u"%d", i);
    CXmlNode* many = root->InsertChild(u"many", 1);
    for (int i = 0; i < 256; ++i)
        many->InsertChild(u"c", 999);
    many->SetText(u"");
    Bytes binary = WriteBinary(root);
    // The root's record is short; "wide" (64 attributes) and "many" (256 children) are long.
    EXPECT_EQ(binary[10], 0x00);
    EXPECT_EQ(binary[11], 2);
    {
        Doc reloaded(Load(binary));
        ASSERT_NE(reloaded.root, nullptr);
        EXPECT_EQ(reloaded.root->GetChild(0)->AttributeCount(), 64u);
        EXPECT_EQ(reloaded.root->GetChild(1)->ChildCount(), 256u);
        EXPECT_EQ(Str(reloaded.root->GetChild(1)->Text()), u"");
    }

    // The same file in big-endian order.
    Bytes big = binary;
    std::swap(big[0], big[3]);
    std::swap(big[1], big[2]);
    std::swap(big[4], big[5]);
    const uint32_t tableOffset = binary[6] | binary[7] << 8 | binary[8] << 16 | binary[9] << 24;
    auto swap4 = [&](size_t at) {
        std::swap(big[at], big[at + 3]);
        std::swap(big[at + 1], big[at + 2]);
    };
    swap4(6);
    for (size_t pos = 10; pos < tableOffset;) {
        const uint8_t flags = big[pos];
        size_t refs;
        if (flags & 0x80) {
            refs = 1 + ((flags & 0x40) ? 1 : 0) + 2 * (binary[pos + 1] | binary[pos + 2] << 8);
            swap4(pos + 1);
            swap4(pos + 5);
            pos += 9;
        } else {
            refs = 1 + ((flags & 0x40) ? 1 : 0) + 2 * (flags & 0x3F);
            pos += 2;
        }
        for (size_t i = 0; i < refs; ++i, pos += 4)
            swap4(pos);
    }
    Doc fromBig(XmlLoadMemory(static_cast<unsigned>(big.size()), big.data()));
    ASSERT_NE(fromBig.root, nullptr);
    EXPECT_EQ(WriteText(fromBig.root), WriteText(root));
    EXPECT_EQ(big, binary);  // the input is left in little-endian order
}

TEST(Xml, MalformedBinaryDoesNotLoad) {
    CXmlNode* root = XmlDocCreate();
    root->SetAttribute(u"k", u"v");
    root->InsertChild(u"child", 0)->SetText(u"t");
    const Bytes good = WriteBinary(root);
    XmlDocFree(root);
    // Header (10 bytes); the root's record 0x01 0x01 (one attribute, one
    // child) and its name, k and v at 12; the child's record 0x40 0x00 (text)
    // and its name and text at 26; the table at 34.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        size_t i = at;
        for (uint8_t v : bytes)
            b[i++] = v;
        return b;
    };
    auto put32 = [&](size_t at, uint32_t v) {
        return with(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                         static_cast<uint8_t>(v >> 24)});
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* refusal;  // the check the log names; none for a bad header
    };
    Bytes noZero = good;
    noZero.back() = 'x';
    Bytes truncated(good.begin(), good.begin() + 16);
    truncated.back() = 0;
    const Case cases[] = {
        {"reserved word 1", with(4, {1}), nullptr},
        {"last byte not 0", noZero, nullptr},
        {"table beyond the end", put32(6, static_cast<uint32_t>(good.size() + 1)), nullptr},
        {"record cut by the table", put32(6, 14), "binary xml: 1 attributes in the 2 bytes left"},
        {"reference outside the table", put32(12, 0x7FFFFFF0), "binary xml: string at 1073741816 past the table"},
        {"too many children for the bytes", with(11, {200}), "binary xml: 200 children in the"},
        {"long record counting 2^32-1 attributes", with(10, {0x80, 0xFF, 0xFF, 0xFF, 0xFF}),
         "binary xml: 4294967295 attributes"},
        {"long record counting 2^32-1 children", with(10, {0x80, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         "binary xml: 4294967295 children"},
        {"truncated", truncated, nullptr},
        {"big-endian header of a little-endian file", with(0, {'2', 'm', 'x', 'b'}), nullptr},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        EXPECT_EQ(Load(c.bytes), nullptr) << c.what;
        const std::vector<std::string> logged = CLogCapture::Take();
        if (!c.refusal) {
            EXPECT_EQ(logged, std::vector<std::string>{}) << c.what;
            continue;
        }
        ASSERT_EQ(logged.size(), 2u) << c.what;
        EXPECT_EQ(logged[0].rfind(std::string("Error:Data check failed: ") + c.refusal, 0), 0u) << logged[0];
        EXPECT_EQ(logged[1], "Error:Xml: binary parse error");
    }

    // A chain deeper than the limit.
    Bytes deep = {'b', 'x', 'm', '2', 0, 0, 0, 0, 0, 0};
    for (unsigned i = 0; i < XML_MAX_DEPTH + 1; ++i)
        deep.insert(deep.end(), {0x00, 0x01, 0, 0, 0, 0});
    deep.insert(deep.end(), {0x00, 0x00, 0, 0, 0, 0});
    const uint32_t offset = static_cast<uint32_t>(deep.size());
    deep[6] = static_cast<uint8_t>(offset);
    deep[7] = static_cast<uint8_t>(offset >> 8);
    deep.insert(deep.end(), {'a', 0});
    CLogCapture log;
    EXPECT_EQ(Load(deep), nullptr);
    const std::vector<std::string> logged = CLogCapture::Take();
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged[0].find("binary xml: nodes nested deeper than 256"), std::string::npos) << logged[0];
}

TEST(Xml, BinaryWriterRefusesWhatNoReaderTakes) {
    // A chain of `depth` elements.
    const auto chain = [](unsigned depth) {
        CXmlNode* root = XmlDocCreate();
        CXmlNode* node = root;
        for (unsigned i = 1; i < depth; ++i)
            node = node->InsertChild(u"a", 0);
        return root;
    };
    {
        Doc deepest(chain(XML_MAX_DEPTH));
        const Bytes binary = WriteBinary(deepest.root);
        Doc back(Load(binary));
        ASSERT_NE(back.root, nullptr);
        EXPECT_EQ(WriteText(back.root), WriteText(deepest.root));
    }
    Doc tooDeep(chain(XML_MAX_DEPTH + 1));
    TArray<uint8_t> out;
    out.Add(0x5A);
    CLogCapture log;
    EXPECT_FALSE(tooDeep.root->WriteBinary(&out));
    EXPECT_EQ(CLogCapture::Take(),
              std::vector<std::string>{"Error:Xml: binary write of elements nested deeper than 256"});
    ASSERT_EQ(out.Count(), 1u);  // what was there stays, nothing is added
    EXPECT_EQ(out[0], 0x5A);
    // The text form of the same document does not load either.
    std::string text = WriteText(tooDeep.root);
    Doc fromText(Load(text));
    EXPECT_EQ(fromText.root, nullptr);
}
