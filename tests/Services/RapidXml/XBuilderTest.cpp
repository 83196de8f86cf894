/*
 * Tests the XML writer by running sequences of begin, attribute, text and end calls and comparing
 * the exact bytes that come out. The writer tracks a mode; a call that does not fit it logs one
 * error and leaves the writer in MODE_ERROR, where later calls are ignored. Finish adds a
 * terminating NUL that counts as output, so expected strings end in NUL just where it ran. The
 * last tests write parsed trees back out as log text, with secret values masked.
 */
#include "Services/RapidXml/XBuilder.h"

#include "Core/Basics/Str.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TokenTable/TokenTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Support/LogCapture.h"

namespace {

// Goes by the array's count, so a NUL written by Finish stays in the string and takes part in the
// comparison.
std::string Output(const TArray<uint8_t>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

}  // namespace

TEST(XBuilder, DeclarationAndOneElementMakeTwoLines) {
    TArray<uint8_t> bytes;
    CXBuilderArray writer(&bytes);
    writer.Declaration("1.0", "utf-8");
    writer.BeginElement("a");
    writer.Attribute("x", "1");
    writer.Text("t");
    writer.EndElement();
    writer.Finish();
    EXPECT_EQ(Output(bytes), std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a x=\"1\">t</a>\n") + '\0');
    EXPECT_EQ(writer.GetMode(), CXBuilderBase::MODE_FINISHED);
}

TEST(XBuilder, IndentationEmptyElementsAndTextAfterChildren) {
    TArray<uint8_t> bytes;
    CXBuilderArray writer(&bytes);
    // Two spaces per level. Without SetIndent the line breaks remain but no spaces are added, as
    // other tests here show.
    writer.SetIndent(2);
    writer.BeginElement("root");
    writer.BeginElement("list");
    // An element without content closes itself, whether it comes from EmptyElement, from a bare
    // begin and end, or from Element with an empty string.
    writer.EmptyElement("item");
    writer.BeginElement("item");
    writer.AttributeInt("n", -5);
    writer.EndElement();
    writer.Element("name", "value");
    writer.Element("skipped", "");
    writer.EndElement();
    writer.BeginElement("mixed");
    // Text directly after the start tag stays on its line; the child that follows still begins a
    // new, indented line.
    writer.Text("before");
    writer.ElementInt("child", 7);
    writer.EndElement();
    writer.EndElement();
    writer.Finish();
    EXPECT_EQ(Output(bytes), std::string("<root>\n"
                                         "  <list>\n"
                                         "    <item/>\n"
                                         "    <item n=\"-5\"/>\n"
                                         "    <name>value</name>\n"
                                         "    <skipped/>\n"
                                         "  </list>\n"
                                         "  <mixed>before\n"
                                         "    <child>7</child>\n"
                                         "  </mixed>\n"
                                         "</root>\n") +
                                 '\0');
}

TEST(XBuilder, EscapesTextAndAttributes) {
    struct Case {
        bool attribute;
        std::vector<std::string> pieces;  // Text calls in order
        std::string expected;
    };
    // In text, > is escaped where it would complete ]]>, and the writer remembers trailing
    // brackets across Text calls: x] followed by ]>y still gives x]]&gt;y, while ]> alone stays as
    // it is. Attributes also escape double quotes and line breaks, since an XML reader would
    // otherwise turn the breaks into spaces.
    const Case cases[] = {
        {false, {"a&b<c>d"}, "<e>a&amp;b&lt;c>d</e>\n"},
        {false, {"x]]>y"}, "<e>x]]&gt;y</e>\n"},
        {false, {"x]", "]>y"}, "<e>x]]&gt;y</e>\n"},
        {false, {"x]]", ">"}, "<e>x]]&gt;</e>\n"},
        {false, {"]>"}, "<e>]></e>\n"},
        {false, {"tab\tlf\ncr\r\xc3\xa9"}, "<e>tab\tlf\ncr\r\xc3\xa9</e>\n"},
        {true, {"q\"a&l<g>p'\t"}, "<e v=\"q&quot;a&amp;l&lt;g>p'\t\"/>\n"},
        {true, {"l\nr\r"}, "<e v=\"l&#xA;r&#xD;\"/>\n"},
    };
    for (const Case& c : cases) {
        TArray<uint8_t> bytes;
        CXBuilderArray writer(&bytes);
        writer.BeginElement("e");
        if (c.attribute)
            writer.BeginAttribute("v");
        for (const std::string& piece : c.pieces)
            writer.Text(piece.c_str());
        writer.EndElement();
        EXPECT_EQ(Output(bytes), c.expected) << c.pieces[0];
    }
}

TEST(XBuilder, MisuseIsLoggedOnceAndStopsTheWriter) {
    struct Case {
        void (*steps)(CXBuilderBase*);
        std::string output;
        const char* message;
    };
    // A start tag stays open until content or its end arrives, which is why some cases leave a
    // bare <a in the output: apart from the NUL of Finish, nothing is written once the error is
    // found.
    const Case cases[] = {
        {[](CXBuilderBase* w) {
             w->Element("a", "x");
             w->Element("b", "y");
             w->EndElement();
         },
         "<a>x</a>\n", "RapidXml: Multiple top level elements"},
        {[](CXBuilderBase* w) { w->EndElement(); }, "", "RapidXml: Unmatched element end tag"},
        {[](CXBuilderBase* w) { w->BeginAttribute("a"); }, "", "RapidXml: Attribute outside of element"},
        {[](CXBuilderBase* w) {
             w->BeginElement("a");
             w->EndAttribute();
         },
         "<a", "RapidXml: Unmatched attribute end"},
        {[](CXBuilderBase* w) { w->Text("t"); }, "", "RapidXml: Unattached text"},
        {[](CXBuilderBase* w) {
             w->Element("a", "x");
             w->Text("after");
         },
         "<a>x</a>\n", "RapidXml: Unattached text"},
        {[](CXBuilderBase* w) {
             w->BeginElement("a");
             w->Declaration("1.0", "");
         },
         "<a", "RapidXml: Invalid XBuilder mode"},
        {[](CXBuilderBase* w) {
             // Finish with the start tag still open counts as a wrong mode. The message about a
             // missing end tag needs that tag completed by a child first, as in the last case.
             w->BeginElement("a");
             w->Finish();
         },
         std::string("<a") + '\0', "RapidXml: Invalid XBuilder mode"},
        {[](CXBuilderBase* w) {
             w->Element("a", "x");
             w->Finish();
             w->Element("b", "y");
         },
         std::string("<a>x</a>\n") + '\0', "RapidXml: Invalid XBuilder mode"},
        {[](CXBuilderBase* w) {
             w->BeginElement("a");
             w->Element("b", "y");
             w->Finish();
         },
         std::string("<a>\n<b>y</b>\n") + '\0', "RapidXml: Document missing end tag"},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        TArray<uint8_t> bytes;
        CXBuilderArray writer(&bytes);
        c.steps(&writer);
        // In MODE_ERROR this call must neither write nor log; the check below wants exactly one
        // message in total.
        writer.Element("later", "ignored");
        EXPECT_EQ(writer.GetMode(), CXBuilderBase::MODE_ERROR) << c.message;
        EXPECT_EQ(CLogCapture::Take(), std::vector<std::string>{std::string("Error:") + c.message});
        EXPECT_EQ(Output(bytes), c.output) << c.message;
        writer.Finish();
        ASSERT_GT(bytes.Count(), 0u);
        EXPECT_EQ(bytes[bytes.Count() - 1], 0) << c.message;  // still terminated
    }
}

TEST(XBuilder, ControlBytesStopTheWriterWithAnExcerpt) {
    struct Case {
        bool attribute;
        std::string text;
        std::string message;
    };
    // The excerpt is a window of 20 bytes: in a long text, ten before the offending byte and nine
    // after it. Near the end the window shifts back, so the last byte of the 36-byte text is shown
    // with 19 before it. The control byte appears as a hex reference. The first literal is split
    // because \x01cd would be read as a single escape.
    const Case cases[] = {
        {false, std::string("ab\x01") + "cd", "RapidXml: Invalid text, {ab&#1;cd}"},
        {false, "0123456789abcdefghij\x1fklmnopqrstuvwxyz", "RapidXml: Invalid text, {abcdefghij&#1F;klmnopqrs}"},
        {false, "0123456789abcdefghijklmnopqrstuvwxy\x0b", "RapidXml: Invalid text, {ghijklmnopqrstuvwxy&#B;}"},
        {true, "\x02", "RapidXml: Invalid attribute text, {&#2;}"},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        TArray<uint8_t> bytes;
        CXBuilderArray writer(&bytes);
        writer.BeginElement("e");
        if (c.attribute)
            writer.BeginAttribute("v");
        writer.Text(c.text.c_str());
        EXPECT_EQ(writer.GetMode(), CXBuilderBase::MODE_ERROR);
        EXPECT_EQ(CLogCapture::Take(), std::vector<std::string>{"Error:" + c.message});
    }
}

TEST(XBuilder, NumbersGuidsWideTextAndBase64) {
    TArray<uint8_t> bytes;
    CXBuilderArray writer(&bytes);
    writer.BeginElement("r");
    // Wide text is UTF-16 and comes out as UTF-8: U+00E9 becomes the two bytes C3 A9, and U+20AC
    // below becomes E2 82 AC. Escaping applies to wide text too.
    writer.AttributeWide("w", u"\u00e9");
    // The first two bytes of the trailing array form the fourth group, 0102, and the other six
    // form the last one.
    const Guid guid = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
    writer.ElementGuid("g", guid);
    writer.ElementInt64("big", -9000000000000000000ll);
    writer.ElementWide("wide", u"\u20ac<");
    writer.ElementBase64("b", "hi!", 3);
    // Zero bytes encode to no text, so the element closes itself.
    writer.ElementBase64("none", "", 0);
    writer.EndElement();
    EXPECT_EQ(Output(bytes), "<r w=\"\xc3\xa9\">\n"
                             "<g>01234567-89AB-CDEF-0102-030405060708</g>\n"
                             "<big>-9000000000000000000</big>\n"
                             "<wide>\xe2\x82\xac&lt;</wide>\n"
                             "<b>aGkh</b>\n"
                             "<none/>\n"
                             "</r>\n");
}

TEST(XBuilder, ChunkedWriterInCallerMemory) {
    alignas(16) char memory[600];
    CXBuilderChunked writer(sizeof(memory), memory, 64);
    writer.SetIndent(1);
    writer.BeginElement("a-rather-long-element-name-that-crosses-small-chunks");
    for (int i = 0; i < 20; ++i)
        writer.ElementInt("n", i);
    writer.EndElement();
    // GetText returns the whole output, 321 bytes here, as one string. It is copied because the
    // writer is reset below.
    const std::string text = writer.GetText();
    EXPECT_EQ(text.find("<a-rather-long-element-name-that-crosses-small-chunks>\n <n>0</n>\n"), 0u);
    EXPECT_NE(text.find(" <n>19</n>\n</a-rather-long-element-name-that-crosses-small-chunks>\n"), std::string::npos);
    // Without Reset a second top level element would be an error, as the misuse cases show.
    writer.Reset();
    writer.Element("x", "y");
    EXPECT_STREQ(writer.GetText(), "<x>y</x>\n");
}

TEST(XBuilder, WriteNodeCopiesASubtreeAndMasksSecretsAlsoInAttributes) {
    XParser parser;
    char text[] = "<msg id='1' Password='hunter2'><Password>hunter2</Password><Name>Ann</Name>"
                  "<Empty/><Password/></msg>";
    IXmlNode* root = parser.Parse(text);
    ASSERT_NE(root, nullptr);

    TArray<uint8_t> plain;
    CXBuilderArray writer(&plain);
    writer.WriteNode(root);
    EXPECT_EQ(Output(plain), "<msg id=\"1\" Password=\"hunter2\">\n<Password>hunter2</Password>\n"
                             "<Name>Ann</Name>\n<Empty/>\n<Password/>\n</msg>\n");

    // Matching ignores case, so password masks Password both as element and as attribute. The mask
    // is eight stars although the value has seven letters, so it does not give away the length. An
    // empty Password stays empty.
    const TokenTableEntry secrets[] = {{"password", 0}};
    CTokenTable mask(1, secrets);
    TArray<uint8_t> logged;
    XmlNodeToText(&logged, root, &mask);
    EXPECT_EQ(Output(logged), "<msg id=\"1\" Password=\"********\">\n  <Password>********</Password>\n"
                              "  <Name>Ann</Name>\n  <Empty/>\n  <Password/>\n</msg>\n");
    EXPECT_EQ(logged.Data()[logged.Count()], 0);  // terminated, not counted
}

TEST(XBuilder, FormatForLogMasksOrQuotesTheParseError) {
    const TokenTableEntry secrets[] = {{"Token", 0}};
    CTokenTable mask(1, secrets);
    TArray<uint8_t> good;
    EXPECT_TRUE(XmlFormatForLog(&good, "<a><Token>abc</Token></a>", &mask));
    EXPECT_EQ(Output(good), "<a>\n  <Token>********</Token>\n</a>\n");

    TArray<uint8_t> bad;
    EXPECT_FALSE(XmlFormatForLog(&bad, "<a><b></a>", &mask));
    // The reported position starts at one: the > of the wrong closing tag is at offset 9 and
    // appears as char 10. In this case the output holds the error instead of the document.
    EXPECT_EQ(Output(bad), "Error (char 10): invalid closing tag name");
    EXPECT_EQ(bad.Data()[bad.Count()], 0);
}
