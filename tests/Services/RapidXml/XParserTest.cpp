/*
 * Tests the XML parser and the tree it yields: reading, navigating, editing, error reports and
 * reuse of one parser. Parse works on a writable buffer supplied by the caller and returns the
 * root, or null with an error text and a pointer into that buffer. Names and values are read as
 * pointer and length. Nodes belong to the parser's document until they are removed or a new root
 * replaces them; after that they no longer report a document. The later tests push the parser to
 * its limits in depth and memory, then check the helpers that accept a null node.
 */
#include "Services/RapidXml/XParser.h"

#include "Core/Platform/Common/Mem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The length has to be used, because a name or value may be a part of a longer string, such as the
// first three characters of abcdef.
std::string Text(const char* text, unsigned length) { return std::string(text, length); }

// The marker keeps a missing item apart from one whose value is empty.
std::string ValueOf(const IXmlItem* item) { return item ? Text(item->Value(), item->ValueLength()) : "<null>"; }

// A null name matches any element, so this walks the children in document order and skips text.
std::vector<std::string> ChildNames(const IXmlNode* node) {
    std::vector<std::string> names;
    for (const IXmlNode* child = node->FindChild(nullptr); child; child = child->NextSibling())
        names.push_back(Text(child->Name(), child->NameLength()));
    return names;
}

}  // namespace

TEST(XParser, ReadsElementsAttributesAndTheirValues) {
    XParser parser;
    char text[] = "<?xml version='1.0'?>\n<!-- reply -->\n"
                  "<Reply code='-12' big=\"-9000000000000000000\" u='4000000000'>\n"
                  "  <Game id='1'>First &amp; best<![CDATA[ <raw> ]]>!<Map>3</Map></Game>\n"
                  "  <Other/>\n"
                  "  <Game id='2'>Second</Game>\n"
                  "</Reply>";
    IXmlNode* reply = parser.Parse(text);
    ASSERT_NE(reply, nullptr) << parser.ErrorText();
    EXPECT_EQ(Text(reply->Name(), reply->NameLength()), "Reply");
    EXPECT_EQ(reply->AttributeInt("code", 0), -12);
    EXPECT_EQ(reply->AttributeInt("missing", 99), 99);
    EXPECT_EQ(reply->FindAttribute("big")->ValueAsInt64(), -9000000000000000000ll);
    EXPECT_EQ(reply->FindAttribute("u")->ValueAsUnsigned(), 4000000000u);
    // An explicit length of 0 matches no attribute; it does not act as a wildcard the way a null
    // name does.
    EXPECT_EQ(reply->FindAttribute("u", 0), nullptr);
    EXPECT_EQ(reply->FindAttribute("codex", 4)->ValueAsInt(), -12);  // a name with its length
    EXPECT_EQ(reply->FirstAttribute()->NextAttribute()->NextAttribute(), reply->LastAttribute());
    EXPECT_EQ(reply->LastAttribute()->NextAttribute(), nullptr);
    EXPECT_EQ(reply->FirstAttribute()->PreviousAttribute(), nullptr);
    EXPECT_EQ(reply->FirstAttribute()->Parent(), reply);
    EXPECT_EQ(ValueOf(reply), "");  // whitespace between children is no text

    // Text and CDATA pieces join into the value; the children are elements only.
    IXmlNode* game = reply->FindChild("Game");
    EXPECT_EQ(ValueOf(game), "First & best <raw> !");
    EXPECT_EQ(ChildNames(game), std::vector<std::string>{"Map"});
    EXPECT_EQ(game->ChildInt("Map", 0), 3);
    EXPECT_EQ(game->ChildUnsigned("Map", 5), 3u);
    EXPECT_EQ(game->ChildInt64("Nope", -1), -1);
    // Starts at 99 to show that a failed lookup resets the length to 0.
    unsigned length = 99;
    EXPECT_EQ(game->ChildValue("Nope", &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(game->Parent(), reply);
    EXPECT_EQ(reply->Parent(), nullptr);
    EXPECT_EQ(game->FindChild(nullptr), game->FindChild("Map"));  // one interface per item

    EXPECT_EQ(ChildNames(reply), (std::vector<std::string>{"Game", "Other", "Game"}));
    IXmlNode* second = reply->FindLastChild("Game");
    EXPECT_EQ(second->AttributeInt("id", 0), 2);
    EXPECT_EQ(game->NextSibling("Game"), second);
    EXPECT_EQ(second->PreviousSibling("Game"), game);
    EXPECT_EQ(second->PreviousSibling(), reply->FindChild("Other"));
    EXPECT_EQ(second->NextSibling(), nullptr);

    std::vector<int> ids;
    for (const IXmlNode* child : XmlChildRange(reply, "Game"))
        ids.push_back(child->AttributeInt("id", 0));
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST(XParser, SourceOffsetsCountFromAfterTheByteOrderMark) {
    XParser parser;
    // Without the three mark bytes, the first tag is at 0, the line break at 3, the space at 4, b
    // at 5 and its attribute x at 8.
    char text[] = "\xEF\xBB\xBF<a>\n <b x='1'/></a>";
    IXmlNode* a = parser.Parse(text);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->SourceOffset(), 0);
    IXmlNode* b = a->FindChild("b");
    EXPECT_EQ(b->SourceOffset(), 5);
    EXPECT_EQ(b->FirstAttribute()->SourceOffset(), 8);
    b->SetName("renamed");  // the position stays the element's own
    EXPECT_EQ(b->SourceOffset(), 5);

    IXmlNode* made = a->AppendChild("c", "v");
    // Items made in code have no place in the source, which -1 expresses.
    EXPECT_EQ(made->SourceOffset(), -1);
    EXPECT_EQ(made->SetAttribute("k", 1)->SourceOffset(), -1);
    b->Remove();
    // Removal takes the whole element out of the document: its own offset and its attribute's are
    // lost, and its links to siblings are cut. The pointer can still be queried.
    EXPECT_EQ(b->SourceOffset(), -1);
    EXPECT_EQ(b->FirstAttribute()->SourceOffset(), -1);
    EXPECT_EQ(b->Document(), nullptr);
    EXPECT_EQ(b->NextSibling(), nullptr);
    EXPECT_NE(a->Document(), nullptr);
    EXPECT_EQ(ChildNames(a), std::vector<std::string>{"c"});
}

TEST(XParser, BuildsAndChangesTreesInTheDocument) {
    XParser parser;
    IXmlNode* root = parser.CreateRoot("root");
    EXPECT_EQ(Text(root->Name(), root->NameLength()), "root");
    IXmlNode* item = root->AppendChild("item", 42);
    {
        // SetValue of a number keeps its own copy in the document.
        item->SetValue(-7);
        char scratch[16] = "overwritten";
        (void)scratch;
    }
    EXPECT_EQ(ValueOf(item), "-7");
    IXmlAttribute* attr = item->SetAttribute("id", 5);
    EXPECT_EQ(item->SetAttribute("id", "6"), attr);  // replaced, not added
    EXPECT_EQ(ValueOf(attr), "6");
    // The last argument limits the value to three characters, while STR_ALL lets the name run to
    // its end.
    item->SetAttribute("name", "abcdef", STR_ALL, 3);
    EXPECT_EQ(Text(item->AttributeValue("name"), 3), "abc");
    unsigned length = 0;
    item->AttributeValue("name", &length);
    EXPECT_EQ(length, 3u);
    attr->Remove();
    EXPECT_EQ(item->FindAttribute("id"), nullptr);
    EXPECT_EQ(attr->Parent(), nullptr);

    char* copy = static_cast<char*>(parser.Alloc(6, true, 8));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 8, 0u);
    EXPECT_EQ(copy[5], 0);

    // A copy of a subtree from another document shares names and values.
    XParser other;
    char text[] = "<src a='1' b='2'>v<k1>x</k1><k2><k3/></k2></src>";
    IXmlNode* source = other.Parse(text);
    // The copy points at the same value characters as the source, as the pointer comparison below
    // checks, so the other document and its text buffer must outlive any reading of it.
    IXmlNode* copied = root->AppendCopy(source);
    EXPECT_EQ(ValueOf(copied), "v");
    EXPECT_EQ(copied->Value(), source->Value());
    EXPECT_EQ(copied->AttributeInt("b", 0), 2);
    EXPECT_EQ(ChildNames(copied), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_NE(copied->FindChild("k2")->FindChild("k3"), nullptr);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"item", "src"}));

    // A fresh root leaves the old tree behind.
    IXmlNode* fresh = parser.CreateRoot("fresh", 3);
    EXPECT_EQ(Text(fresh->Name(), fresh->NameLength()), "fre");
    EXPECT_EQ(root->Document(), nullptr);
}

TEST(XParser, Base64ChildrenDecode) {
    XParser parser;
    char text[] = "<r><blob>aGkh</blob><empty></empty></r>";
    const IXmlNode* r = parser.Parse(text);
    TArray<uint8_t> bytes;
    r->ChildBase64(&bytes, "blob");
    ASSERT_EQ(bytes.Count(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), 3), "hi!");
    // The array still holds the three bytes of blob here, so the call has to empty it and not
    // append.
    r->ChildBase64(&bytes, "empty");
    EXPECT_EQ(bytes.Count(), 0u);
    r->ChildBase64(&bytes, "absent");
    EXPECT_EQ(bytes.Count(), 0u);
}

TEST(XParser, TextPiecesJoinInDocumentOrder) {
    struct Case {
        const char* text;
        const char* value;
        const char* children;
    };
    // Children between pieces do not break the value: x, y and z around b and c join to xyz. Empty
    // CDATA sections add nothing. The space after the CDATA section in the last case is kept,
    // because it belongs to a piece with other text in it.
    const Case cases[] = {
        {"<a>x</a>", "x", ""},
        {"<a><b/>x</a>", "x", "b"},
        {"<a>x<b/>y<c/><![CDATA[z]]></a>", "xyz", "bc"},
        {"<a><![CDATA[]]>x<b/>y</a>", "xy", "b"},
        {"<a><![CDATA[]]><![CDATA[]]></a>", "", ""},
        {"<a><![CDATA[<x>]]> &lt;y</a>", "<x> <y", ""},
    };
    for (const Case& c : cases) {
        XParser parser;
        std::string copy = c.text;
        IXmlNode* root = parser.Parse(copy.data());
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_EQ(ValueOf(root), c.value) << c.text;
        std::string names;
        for (const std::string& name : ChildNames(root))
            names += name;
        EXPECT_EQ(names, c.children) << c.text;
        // A child's text is its own, untouched by its parent's.
        if (IXmlNode* b = root->FindChild("b")) {
            EXPECT_EQ(ValueOf(b), "") << c.text;
        }
    }
}

TEST(XParser, ParseErrorsGiveTheMessageAndPosition) {
    struct Case {
        const char* text;
        const char* message;
        int position;
    };
    // Positions count from zero and mark where parsing stopped. For a wrong closing tag that is
    // the > after the name, offset 6 in the first case; for a bad character reference it is the
    // ampersand, offset 3. An unclosed CDATA section swallows the rest, so its error is at the
    // end, 17.
    const Case cases[] = {
        {"<a></b>", "invalid closing tag name", 6},
        {"<a><b>", "unexpected end of data", 6},
        {"<a x='1'", "expected >", 8},
        {"<a b>", "expected =", 4},
        {"<a><![CDATA[x</a>", "unexpected end of data", 17},
        {"text", "expected <", 0},
        {"", "unexpected end of data", 0},
        {"<a>&#xFFFFFFFFF;</a>", "invalid numeric character entity", 3},
        {"<a/><", "expected element name", 5},
    };
    for (const Case& c : cases) {
        XParser parser;
        std::string copy = c.text;
        EXPECT_EQ(parser.Parse(copy.data()), nullptr) << c.text;
        EXPECT_STREQ(parser.ErrorText(), c.message) << c.text;
        EXPECT_EQ(parser.ErrorPosition() - copy.data(), c.position) << c.text;
    }
}

// A character reference names a character XML text may hold, in text and
// in attribute values alike; anything else (NUL, other controls, surrogates,
// non-characters, past U+10FFFF, no digits, digits of the other base, a
// run long enough to wrap round to a valid code) is malformed.
TEST(XParser, CharacterReferencesNameOnlyXmlCharacters) {
    struct Accepted {
        const char* reference;
        const char* utf8;
    };
    // These are the edges of the allowed ranges, plus forms with leading zeros, where the value
    // counts and not the number of digits. Tab, line feed and carriage return given as references
    // are kept even when they are the whole text, unlike plain whitespace between children.
    const Accepted accepted[] = {
        {"&#65;", "A"},
        {"&#x41;", "A"},
        {"&#0065;", "A"},
        {"&#x00000000000000000041;", "A"},
        {"&#x9;", "\t"},
        {"&#xA;", "\n"},
        {"&#13;", "\r"},
        {"&#xD7FF;", "\xED\x9F\xBF"},
        {"&#xE000;", "\xEE\x80\x80"},
        {"&#xFFFD;", "\xEF\xBF\xBD"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
    };
    for (const Accepted& c : accepted) {
        for (const std::string& wrap : {std::string("<a>@</a>"), std::string("<a x='@'/>")}) {
            std::string text = wrap;
            text.replace(text.find('@'), 1, c.reference);
            // Kept for the failure messages, since the parser is given write access to the buffer.
            const std::string original = text;
            XParser parser;
            IXmlNode* root = parser.Parse(text.data());
            ASSERT_NE(root, nullptr) << original << ": " << parser.ErrorText();
            // The text form has no attribute x, so the lookup gives null and the root's own value
            // is checked instead.
            const IXmlItem* item = root->FindAttribute("x");
            EXPECT_EQ(ValueOf(item ? item : root), c.utf8) << original;
        }
    }
    // 55296 is D800, the first surrogate, in decimal. The low 32 bits of the last number are 41,
    // the code of A, so a reader that let the value wrap would accept it.
    const char* refused[] = {"&#0;",     "&#x0;",  "&#xD800;", "&#xDFFF;", "&#55296;", "&#x1;",
                             "&#8;",     "&#xB;",  "&#x1F;",   "&#xFFFE;", "&#xFFFF;", "&#x110000;",
                             "&#;",      "&#x;",   "&#6a;",    "&#x10000000000000041;"};
    for (const char* reference : refused) {
        for (const std::string& wrap : {std::string("<a>xy@</a>"), std::string("<a x='xy@'/>")}) {
            std::string text = wrap;
            // The reference replaces the marker, so this is the offset of its ampersand, where the
            // error must point: 5 in the text form and 8 in the attribute form.
            const size_t at = text.find('@');
            text.replace(at, 1, reference);
            const std::string original = text;
            XParser parser;
            EXPECT_EQ(parser.Parse(text.data()), nullptr) << original;
            EXPECT_STREQ(parser.ErrorText(), "invalid numeric character entity") << original;
            EXPECT_EQ(parser.ErrorPosition() - text.data(), static_cast<long>(at)) << original;
        }
    }
}

TEST(XParser, DeepNestingIsRefusedAsAParseError) {
    for (unsigned depth : {XML_PARSER_MAX_DEPTH, XML_PARSER_MAX_DEPTH + 1, 200000u}) {
        std::string text;
        // The attribute values, comment, CDATA section and processing instruction contain things
        // that look like tags. None of them may count as a level or as the end of one; just the a
        // elements nest, with z one level deeper.
        for (unsigned i = 0; i < depth; ++i)
            text += "<a x='<b>' y=\"/>\"><!-- <c> --><![CDATA[<d>]]><?p <e>?>";
        text += "<z/>";
        for (unsigned i = 0; i < depth; ++i)
            text += "</a>";
        XParser parser;
        IXmlNode* root = parser.Parse(text.data());
        if (depth < XML_PARSER_MAX_DEPTH) {
            EXPECT_NE(root, nullptr) << depth;
        } else {
            // depth elements plus <z/> inside them.
            EXPECT_EQ(root, nullptr) << depth;
            EXPECT_STREQ(parser.ErrorText(), "elements nested too deeply");
        }
    }
    // The limit concerns nesting and not the number of elements: these 5000 siblings all sit one
    // level below the root.
    std::string flat = "<r>";
    for (unsigned i = 0; i < 5000; ++i)
        flat += "<i/>";
    flat += "</r>";
    XParser parser;
    EXPECT_NE(parser.Parse(flat.data()), nullptr);
}

TEST(XParser, CallerMemoryAndPoolGrowth) {
    alignas(16) static char chunk[4096];
    // The document object itself is placed in the caller's memory, so the chunk has to be larger
    // than it.
    ASSERT_GT(sizeof(chunk), XParser::DocumentSize());
    // Two thousand items with their attributes cannot fit in 4096 bytes, so the parser must go on
    // to get memory beyond the chunk.
    XParser parser(chunk, sizeof(chunk), 1024);
    std::string text = "<r>";
    for (int i = 0; i < 2000; ++i)
        text += "<item n='" + std::to_string(i) + "'>" + std::to_string(i * 2) + "</item>";
    text += "</r>";
    for (int round = 0; round < 3; ++round) {
        // A new copy for each round, because parsing may change the buffer and text has to stay as
        // it was built.
        std::string copy = text;
        IXmlNode* root = parser.ClearAndParse(copy.data());
        ASSERT_NE(root, nullptr);
        int count = 0;
        for (const IXmlNode* item : XmlChildRange(root, "item")) {
            EXPECT_EQ(item->AttributeInt("n", -1), count);
            EXPECT_EQ(item->ValueAsInt(), count * 2);
            ++count;
        }
        EXPECT_EQ(count, 2000);
    }
    parser.Clear();
    // After Clear, nothing of the 2000 items may show up under the new root.
    EXPECT_EQ(parser.CreateRoot("x")->FindChild(nullptr), nullptr);
}

TEST(XParser, NullSafeReaders) {
    XParser parser;
    char text[] = "<r a='7' big='-5000000000'><c>12</c><u>4000000000</u><t>text</t></r>";
    const IXmlNode* r = parser.Parse(text);
    unsigned length = 0;

    // The default also sets the length, here 4 for dflt, so callers can use text and length
    // together in either case.
    EXPECT_STREQ(XmlAttrText(nullptr, "a", "dflt", &length), "dflt");
    EXPECT_EQ(length, 4u);
    const char* a = XmlAttrText(r, "a", "dflt", &length);
    EXPECT_EQ(Text(a, length), "7");
    EXPECT_STREQ(XmlAttrText(r, "zz", nullptr, &length), nullptr);
    EXPECT_EQ(XmlAttrInt64(r, "big", 0), -5000000000ll);
    EXPECT_EQ(XmlAttrInt64(nullptr, "big", 3), 3);
    // Just the first character of ab is compared, so this finds a.
    EXPECT_EQ(XmlAttrLong(r, "ab", 1, 0), 7);
    EXPECT_EQ(XmlAttrLong(nullptr, "a", STR_ALL, -2), -2);

    // Unlike XmlAttrText, XmlChildText leaves the length alone when it returns the default, so the
    // caller must set it beforehand.
    length = 55;
    EXPECT_STREQ(XmlChildText(nullptr, "t", "d", &length), "d");
    EXPECT_EQ(length, 55u);  // untouched
    EXPECT_STREQ(XmlChildText(r, "x", "d", &length), "d");
    EXPECT_EQ(length, 55u);
    const char* t = XmlChildText(r, "t", "d", &length);
    EXPECT_EQ(Text(t, length), "text");
    EXPECT_EQ(XmlChildLong(r, "c", 0), 12);
    EXPECT_EQ(XmlChildLong(nullptr, "c", -1), -1);
    EXPECT_EQ(XmlChildUnsigned(r, "u", 0), 4000000000u);
    EXPECT_EQ(XmlChildInt64(r, "c", STR_ALL, 0), 12);
    EXPECT_EQ(XmlChild(r, "t"), r->FindChild("t"));
    EXPECT_EQ(XmlChild(nullptr, "t"), nullptr);
    EXPECT_EQ(XmlNextSibling(XmlChild(r, "c"), nullptr), r->FindChild("u"));
    EXPECT_EQ(XmlNextSibling(nullptr, nullptr), nullptr);
    int visited = 0;
    // A range over a null node is empty, so a loop needs no check of its own.
    for (const IXmlNode* node : XmlChildRange(nullptr, "c")) {
        (void)node;
        ++visited;
    }
    EXPECT_EQ(visited, 0);
}

// A parser reused for document after document, large and small, reads each
// as a fresh one: the memory it keeps from earlier ones carries nothing over.
TEST(XParser, ReusedParserReadsEachDocumentAfresh) {
    // The salt changes the ids but not the texts, so a value left from the previous document would
    // stand out: item 3 has id 3 with salt 1 and id 21 with salt 7. The b element splits the text,
    // which must join to "text 3tail".
    auto document = [](int records, int salt) {
        std::string text = "<List>";
        for (int i = 0; i < records; ++i)
            text += "<Item id=\"" + std::to_string(i * salt) + "\">text " + std::to_string(i) + "<b/>tail</Item>";
        return text + "</List>";
    };
    XParser parser;
    // Sizes go down and up again, so small documents run in memory that larger ones have used.
    // With 0 records the root must exist but have no items.
    for (const int records : {3000, 10, 5000, 0, 3000}) {
        for (const int salt : {1, 7}) {
            std::string text = document(records, salt);
            const IXmlNode* root = parser.ClearAndParse(text.data());
            ASSERT_NE(root, nullptr);
            int count = 0;
            // The count advances along with the item, so the checks inside also prove the document
            // order.
            for (const IXmlNode* item = root->FindChild("Item"); item; item = item->NextSibling("Item"), ++count) {
                ASSERT_EQ(item->AttributeInt("id", STR_ALL, -1), count * salt);
                ASSERT_EQ(std::string(item->Value(), item->ValueLength()), "text " + std::to_string(count) + "tail");
                ASSERT_NE(item->FindChild("b"), nullptr);
            }
            EXPECT_EQ(count, records);
        }
    }
}
