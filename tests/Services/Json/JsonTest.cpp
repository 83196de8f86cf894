/*
 * Drives the JSON reader and writer with literal and generated documents, and checks the values,
 * the error codes and the exact bytes that come out. Parser ties a text to the parser over it,
 * Decode and Serialize turn text into a tree and back, and ReadTrace folds one read and its
 * aftermath into a string, so that two ways of reading can be compared. The random cases use fixed
 * seeds, so a failure repeats. The fixtures start the JSON code in SetUp and run an exit mark in
 * TearDown, and the test bodies keep their trees, parsers and writers between the two.
 */
#include "Services/Json/JsEncoding.h"
#include "Services/Json/JsParse.h"
#include "Services/Json/JsSerialize.h"
#include "Services/Json/JsUtil.h"

#include "Core/Platform/Common/Startup.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestExitMark.h"

namespace {

class Json : public testing::Test {
protected:
    // Constructed with the fixture, so before SetUp calls JsonStartup. Its Run comes after the
    // test body, when the body's own trees and parsers are already gone.
    TestExitMark m_exits;
    void SetUp() override { JsonStartup(); }
    void TearDown() override { m_exits.Run(); }
};

// A parser that is freed with the test's scope.
struct Parser {
    // keep is declared ahead of parser, so the copy exists by the time the parser is created over
    // its characters, and it is destroyed only after the destructor has freed the parser. The copy
    // also lets callers pass a temporary, as ReadTrace does.
    explicit Parser(const std::string& text) : keep(text), parser(JsUtilCreateParser(keep.c_str())) {}
    ~Parser() { JsUtilFreeParser(parser); }
    std::string keep;
    JsParser* parser;
    JsParser* operator->() { return parser; }
};

// The same tree, whatever the order of object members.
bool SameValue(const JsValue& a, const JsValue& b) {
    if (a.Type() != b.Type())
        return false;
    switch (a.Type()) {
        case JS_TYPE_NULL: return true;
        case JS_TYPE_BOOLEAN: return a.GetBoolean() == b.GetBoolean();
        // Compared with ==, so 0 and -0 count as the same. Where the sign of zero matters,
        // NumbersAsTheRuntimeReadsThem compares bits instead.
        case JS_TYPE_NUMBER: return a.GetNumber() == b.GetNumber();
        case JS_TYPE_STRING: return a.GetString() == b.GetString();
        case JS_TYPE_ARRAY: {
            if (a.GetArray().Count() != b.GetArray().Count())
                return false;
            for (unsigned i = 0; i < a.GetArray().Count(); ++i) {
                if (!SameValue(a.GetArray()[i], b.GetArray()[i]))
                    return false;
            }
            return true;
        }
        case JS_TYPE_OBJECT: {
            // With equal counts and no key twice in a dictionary, finding each member of a in b is
            // enough, and no second pass from b to a is needed. Members x and y against x and z
            // have equal counts, but the lookup of y fails.
            if (a.GetObject().Count() != b.GetObject().Count())
                return false;
            // The cast is there for the loop alone; the members are compared and not changed.
            for (const auto& member : const_cast<JsObject&>(a.GetObject())) {
                const JsValue* other = b.GetObject().Get(member.key);
                if (!other || !SameValue(member.value, *other))
                    return false;
            }
            return true;
        }
    }
    // Reached only with a type outside the six cases, which then counts as different.
    return false;
}

// The serializer is freed before the text is taken from out, an order the other writer tests keep
// too. A refused tree marks the running test as failed but does not stop it: whatever was written
// is still returned, copied out of the local buffer.
std::string Serialize(const JsValue& value) {
    TString<char> out;
    JsSerializer* serializer = JsUtilCreateSerializer(&out);
    EXPECT_TRUE(JsEncodeValue(serializer, value, nullptr));
    JsUtilFreeSerializer(serializer);
    return out.Str();
}

// Reads one value and does not ask whether the text ends there. The parser is freed on return
// while the tree lives on with the caller, so the tree must not depend on the parser or its text.
bool Decode(const std::string& text, JsValue* value, JsError* error) {
    Parser parser(text);
    return JsDecodeValue(parser.parser, value, error);
}

// A reader of another kind over the program's parser: whole values are then
// read through the Read operations, one step at a time.
class CForwardingReader final : public JsReader {
public:
    // inner is borrowed, not owned, and has to outlive this object. In ReadTrace the Parser is
    // declared first and so is destroyed last.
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

// The places differ in what is open around the value: nothing, an array, or an object whose key
// has just been read.
enum class ReadPlace { DOCUMENT, ARRAY, MEMBER };

// What a read leaves behind: its result, its error and the tree, then what the
// reader says next, for a read from the document start, one inside an array
// and one of a member's value.
std::string ReadTrace(const std::string& text, bool stepwise, ReadPlace place) {
    // Inside an array or object a 7 follows the value, so that there is something to find behind
    // it. The text 5 becomes [5, 7] or {"k" : 5, "z": 7}, while as a document it stands alone.
    Parser parser(place == ReadPlace::ARRAY    ? "[" + text + ", 7]"
                  : place == ReadPlace::MEMBER ? "{\"k\" : " + text + ", \"z\": 7}"
                                               : text);
    CForwardingReader forwarding(parser.parser);
    // Both choices end in the same parser object; the wrapper merely hides its type from
    // JsDecodeValue. The opening steps below go through the chosen reader as well.
    JsReader* reader = stepwise ? static_cast<JsReader*>(&forwarding) : parser.parser;
    std::string trace;
    if (place == ReadPlace::ARRAY) {
        reader->BeginArray(nullptr);
    } else if (place == ReadPlace::MEMBER) {
        TString<char> key;
        reader->BeginObject(nullptr);
        reader->ReadString(&key, nullptr);
    }
    JsValue value;
    JsError error;
    const bool read = JsDecodeValue(reader, &value, &error);
    trace += read ? "ok " + Serialize(value) : "failed " + std::to_string(error.code) + " " + JsErrorText(error);
    // Shows that a failed read left the value null. A document that is itself null gets the mark
    // too, and its trace begins "ok null null".
    trace += value.IsNull() ? " null" : "";
    JsType next;
    error = JsError();
    // The peek tells where the cursor stopped. After the 5 in [5, 7] it finds another number and
    // adds " next " with that type's number; after a whole document it fails and adds " then "
    // with the code. The error is reset first, so the code is the peek's own and not one left by
    // the read.
    trace += reader->PeekType(&next, &error) ? " next " + std::to_string(next) : " then " + std::to_string(error.code);
    return trace;
}

}  // namespace

TEST_F(Json, ReadsValuesOfEveryKind) {
    Parser p("  // comment\n /* block */ {\"a\": [1, -2.5e1, true, false, null, \"s\\u00e9\\n\"],\n"
             "\"b\" : {\"c\": {}}, \"e\": []}");
    JsType type;
    ASSERT_TRUE(p->PeekType(&type, nullptr));
    EXPECT_EQ(type, JS_TYPE_OBJECT);
    ASSERT_TRUE(p->BeginObject(nullptr));
    TString<char> key;
    // Keys are read with the same ReadString as string values, and commas and colons need no call
    // of their own.
    ASSERT_TRUE(p->ReadString(&key, nullptr));
    EXPECT_STREQ(key.Str(), "a");
    ASSERT_TRUE(p->BeginArray(nullptr));
    double number = 0;
    ASSERT_TRUE(p->ReadNumber(&number, nullptr));
    EXPECT_EQ(number, 1);
    ASSERT_TRUE(p->ReadNumber(&number, nullptr));
    EXPECT_EQ(number, -25);
    bool flag = false;
    ASSERT_TRUE(p->ReadBool(&flag, nullptr));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(p->ReadBool(&flag, nullptr));
    EXPECT_FALSE(flag);
    ASSERT_TRUE(p->ReadNull(nullptr));
    JsError error;
    // End is refused while an element is unread, and the refusal does not move the cursor: the
    // ReadString after it still gets the string.
    EXPECT_FALSE(p->End(&error));
    EXPECT_EQ(error.code, JS_ERROR_NOT_AT_END);
    TString<char> text;
    ASSERT_TRUE(p->ReadString(&text, nullptr));
    EXPECT_STREQ(text.Str(), "s\xc3\xa9\n");
    ASSERT_TRUE(p->End(nullptr));
    // The array is closed by now, but the object around it still has the members b and e, so a
    // second End fails in the same way.
    EXPECT_FALSE(p->End(&error));
    EXPECT_EQ(error.code, JS_ERROR_NOT_AT_END);

    // JsDecodeValue can take a whole value out of the middle of a stepwise walk, and it leaves the
    // reader at the next key. It reads the object under b first, then the empty array under e,
    // after which the outer object can be closed.
    JsValue rest;
    ASSERT_TRUE(JsReadStringOrNull(p.parser, &key, nullptr));
    ASSERT_TRUE(JsDecodeValue(p.parser, &rest, nullptr));
    EXPECT_TRUE(rest.IsObject());
    EXPECT_TRUE(rest.GetObject().Get(JsString("c"))->IsObject());
    ASSERT_TRUE(JsReadStringOrNull(p.parser, &key, nullptr));
    ASSERT_TRUE(JsDecodeValue(p.parser, &rest, nullptr));
    EXPECT_EQ(rest.GetArray().Count(), 0u);
    ASSERT_TRUE(p->End(nullptr));

    // After the document's one value every operation is past its end.
    EXPECT_FALSE(p->PeekType(&type, &error));
    EXPECT_EQ(error.code, JS_ERROR_PAST_END);
    EXPECT_STREQ(JsErrorText(error), "Processing past end of document.");
    EXPECT_FALSE(p->ReadNull(&error));
    EXPECT_EQ(error.code, JS_ERROR_PAST_END);
}

TEST_F(Json, ReaderErrors) {
    struct Case {
        const char* text;
        // A plain function pointer is enough, since the lambdas below capture nothing and convert
        // to it.
        bool (*read)(JsParser*, JsError*);
        uint32_t code;
    };
    auto number = [](JsParser* p, JsError* e) {
        double v;
        return p->ReadNumber(&v, e);
    };
    auto string = [](JsParser* p, JsError* e) {
        TString<char> v;
        return p->ReadString(&v, e);
    };
    auto peek = [](JsParser* p, JsError* e) {
        JsType t;
        return p->PeekType(&t, e);
    };
    auto value = [](JsParser* p, JsError* e) {
        JsValue v;
        return JsDecodeValue(p, &v, e);
    };
    auto boolean = [](JsParser* p, JsError* e) {
        bool v;
        return p->ReadBool(&v, e);
    };
    const Case cases[] = {
        {"", peek, JS_ERROR_END_OF_STREAM},
        {"  ", peek, JS_ERROR_END_OF_STREAM},
        {"/* open", peek, JS_ERROR_END_OF_STREAM},
        {"@", peek, JS_ERROR_TOKEN},
        {"\"abc", string, JS_ERROR_END_OF_STREAM},
        {"\"a\x01\"", string, JS_ERROR_TOKEN},
        {"\"\\u12a\"", string, JS_ERROR_TOKEN},
        {"\"\\u12a", string, JS_ERROR_END_OF_STREAM},
        {"\"\\", string, JS_ERROR_END_OF_STREAM},
        {"\"\\x\"", string, JS_ERROR_TOKEN},
        {"1", string, JS_ERROR_TOKEN},
        {"-", number, JS_ERROR_TOKEN},
        {"tru", boolean, JS_ERROR_END_OF_STREAM},
        {"trux", boolean, JS_ERROR_TOKEN},
        {"fals", boolean, JS_ERROR_END_OF_STREAM},
        {"nul", value, JS_ERROR_END_OF_STREAM},
        {"nulx", value, JS_ERROR_TOKEN},
        {"{\"a\":1,}", value, JS_ERROR_TOKEN},
        {"[1,]", value, JS_ERROR_TOKEN},
        {"[1 2]", value, JS_ERROR_TOKEN},
        {"{\"a\" 1}", value, JS_ERROR_TOKEN},
        {"{1:2}", value, JS_ERROR_TOKEN},
        {"{null:2}", value, JS_ERROR_DATA_TYPE},
        {"[1", value, JS_ERROR_END_OF_STREAM},
        {"{\"a\":", value, JS_ERROR_END_OF_STREAM},
        {"1E3", value, JS_ERROR_NONE},
    };
    for (const Case& c : cases) {
        Parser p(c.text);
        JsError error;
        // The result and the code have to agree: a read returns true exactly where no error is
        // expected, and the fresh error then still holds JS_ERROR_NONE.
        EXPECT_EQ(c.read(p.parser, &error), c.code == JS_ERROR_NONE) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
    }
}

TEST_F(Json, NumbersAsTheRuntimeReadsThem) {
    // Only a lowercase e starts an exponent, so 1E3 reads as 1 and 1e3 as 1000. Leading zeros and
    // a missing digit before the point are accepted, and a comma ends the number. Of the 35 digits
    // in the last text the first 31 count; the other four are skipped without raising the scale.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1E3", 1},
        {"1e3", 1000},
        {"007", 7},
        {"-.5", -0.5},
        {"1.5e+2,", 150},
        {"12345678901234567890123456789012345", 1234567890123456789012345678901.0},
    };
    for (const auto& c : cases) {
        Parser p(c.text);
        double value = 0;
        ASSERT_TRUE(p->ReadNumber(&value, nullptr)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    // Numbers of up to 15 digits with an optional fraction take a quicker
    // path: bit for bit what the general conversion gives (the sign of zero
    // too), and what follows them is left as it would be.
    std::vector<std::string> texts = {"0", "-0", "-0.0", "7", "-42", "0012", "123456789012345", "-999999999999999",
                                      "1234567890123456", "-9007199254740993", "12.5", "0.1", "-3.25", "1.",
                                      "1.5.3", "12345678901234.5", "1234567890123.456", "12.50000000000001",
                                      "0.30000000000000004", "12e2", "12.5e2", "12-3", "-", "-x"};
    std::mt19937 random(13);
    for (int i = 0; i < 2000; ++i) {
        // One to 16 digits, so that the lengths fall on both sides of the 15-digit limit.
        const unsigned digits = 1 + random() % 16;
        const unsigned point = random() % (digits + 1);
        std::string text = random() % 2 ? "-" : "";
        // The point goes in before digit number point, but not before the first digit. With digits
        // 3 and point 2 the text looks like 12.5; point 0 or point 3 gives a whole number.
        for (unsigned d = 0; d < digits; ++d)
            text += (d == point && d ? "." : "") + std::to_string(random() % 10);
        texts.push_back(text);
    }
    for (const std::string& number : texts) {
        const char* text = number.c_str();
        const char* used = text;
        // StrToDouble is the reference. used starts at text and stays there when no number is
        // found, as with "-" and "-x", and the parser must fail on exactly those texts.
        const double expected = StrToDouble(text, &used);
        // Each text is read twice, with ReadNumber and as a whole value, because both ways must
        // give the same bits. The space added to the text puts something behind the number.
        for (const bool direct : {false, true}) {
            Parser p(std::string(text) + " ");
            double read = 0;
            JsValue value;
            const bool ok = direct ? JsDecodeValue(p.parser, &value, nullptr) && value.IsNumber()
                                   : p->ReadNumber(&read, nullptr);
            if (direct && ok)
                read = value.GetNumber();
            ASSERT_EQ(ok, used != text) << text;
            if (ok) {
                // Comparing bytes tells -0 from 0, which == would not.
                EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << " read " << read;
            }
        }
    }
    // The same leftover E3 gives two different errors. As a document, 1 completes the only value,
    // so the next read is past the end. In an array the E stands where a comma or a closing
    // bracket is due, so the next read meets an unexpected token.
    Parser e("1E3");
    double value;
    ASSERT_TRUE(e->ReadNumber(&value, nullptr));
    JsError error;
    EXPECT_FALSE(e->ReadNumber(&value, &error));
    EXPECT_EQ(error.code, JS_ERROR_PAST_END);
    Parser inArray("[1E3]");
    ASSERT_TRUE(inArray->BeginArray(nullptr));
    ASSERT_TRUE(inArray->ReadNumber(&value, nullptr));
    EXPECT_FALSE(inArray->ReadNumber(&value, &error));  // fails at the E
    EXPECT_EQ(error.code, JS_ERROR_TOKEN);
}

TEST_F(Json, WriterEscapesToAscii) {
    const struct {
        const char* utf8;
        const char* json;
    } cases[] = {
        {"\xc3\xa9", "\"\\u00e9\""},
        {"tab\there", "\"tab\\there\""},
        {"\x7f", "\"\\u007f\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\b\f\n\r\x01", "\"\\b\\f\\n\\r\\u0001\""},
        {"\xf0\x9f\x98\x80", "\"\\ud83d\\ude00\""},  // above U+FFFF: a surrogate pair
        {"\xe2\x82\xac", "\"\\u20ac\""},
        {"\xff\xc3", "\"\\ufffd\\ufffd\""},  // invalid sequences
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // an encoded surrogate is not UTF-8
    };
    for (const auto& c : cases) {
        TString<char> out;
        JsSerializer* writer = JsUtilCreateSerializer(&out);
        EXPECT_TRUE(writer->WriteString(c.utf8, nullptr));
        JsUtilFreeSerializer(writer);
        EXPECT_STREQ(out.Str(), c.json) << c.utf8;
    }
}

// Numbers are written as "%.16g" writes them (the C++ library's general form
// with 16 digits); most take quicker paths, which must give the same bytes:
// whole numbers, and numbers written without an exponent, found by rounding
// the exact scaled value, which leaves exact ties to the general conversion.
TEST_F(Json, NumbersAsTheRuntimeWritesThem) {
    // Several of these sit on the borders of the plain form. With 16 digits "%g" changes to an
    // exponent below 1e-4 and from 1e16 up, so 1e-4 and 1e15 are written plainly while
    // 9.99999999999999e-5 and 1e16 are not.
    std::vector<double> numbers = {0.0, -0.0, 1.25, -3.5, 0.1, 0.3, 1e-4, 9.99999999999999e-5, 1e15, 1e16, 1e22,
                                   0.30000000000000004, 123456789012345.6, 999999999999999.9, 9999999999999998.0,
                                   2251799813685248.5, 1125899906842624.5,  // exact ties at the sixteenth digit
                                   4503599627370497.0, 0.000123456789012345678, 5e-324, 1.7976931348623157e308};
    // At a power of ten the digit count or the form of the output can change, so the four nearest
    // doubles on each side are added, eight for each power.
    for (const double power : {1e-5, 1e-4, 1e-3, 0.1, 1.0, 1e14, 1e15, 1e16}) {
        double below = power, above = power;
        for (int i = 0; i < 4; ++i) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1e300);
            numbers.insert(numbers.end(), {below, above});
        }
    }
    std::mt19937_64 random(13);
    for (int i = 0; i < 20000; ++i) {
        // Short decimals at every scale, and bit patterns around the plain range.
        const unsigned digits = 1 + random() % 17;
        // A random number below 10^17 is cut to at most the wanted digits: for 3 digits it is
        // divided by ten 14 times. Up to 21 further divisions, now in floating point, spread the
        // results over many scales.
        uint64_t mantissa = random() % 100000000000000000ull;
        for (unsigned d = digits; d < 17; ++d)
            mantissa /= 10;
        double number = static_cast<double>(mantissa);
        for (unsigned places = random() % 22; places; --places)
            number /= 10;
        numbers.push_back(random() % 2 ? -number : number);
        // Builds a positive double from its bit fields. The biased exponents 1009 to 1058 stand
        // for 2^-14 to 2^35, so the values run from about 6.1e-5 to 6.9e10 and reach below 1e-4,
        // where the exponent form starts. The 52 fraction bits are random.
        const uint64_t bits = (uint64_t{1009 + random() % 50} << 52) | (random() & ((uint64_t{1} << 52) - 1));
        double pattern;
        std::memcpy(&pattern, &bits, sizeof pattern);
        numbers.push_back(pattern);
    }
    for (const double number : numbers) {
        // Sixteen digits, but for the largest doubles, which sixteen would
        // round past the largest one.
        const int precision = std::fabs(number) > 1.797693134862315e308 ? 17 : 16;
        // 40 characters are ample: -1.7976931348623157e+308 takes 24. to_chars does not depend on
        // the locale and writes no closing zero, which is why the expected string is built from
        // the distance to end.
        char expected[40];
        char* end =
            std::to_chars(expected, expected + sizeof expected, number, std::chars_format::general, precision).ptr;
        TString<char> out;
        JsSerializer* writer = JsUtilCreateSerializer(&out);
        ASSERT_TRUE(writer->WriteNumber(number, nullptr));
        JsUtilFreeSerializer(writer);
        ASSERT_EQ(std::string(out.Str(), out.Length()), std::string(expected, static_cast<size_t>(end - expected))) << number;
    }
}

// Strings are written many bytes at a time: a character to escape at any
// place, near the text's end or far from it, comes out escaped, and the text
// around it as it is; long texts make the output grow while written.
TEST_F(Json, WriterEscapesAtEveryPlace) {
    const struct {
        const char* utf8;
        const char* json;
    } stops[] = {
        {"\"", "\\\""}, {"\\", "\\\\"}, {"\x01", "\\u0001"}, {"\x1f", "\\u001f"}, {"\x7f", "\\u007f"},
        {"\n", "\\n"},  {"\xc3\xa9", "\\u00e9"}, {"\xf0\x9f\x98\x80", "\\ud83d\\ude00"}, {"\xff", "\\ufffd"},
    };
    const char filler[] = {'a', '~', ' ', '/', '0'};
    // Apart from 300, the lengths lie at or next to multiples of 16. For each one, all nine stops
    // are tried at every place from before the first character to behind the last.
    for (unsigned length : {0u, 1u, 15u, 16u, 17u, 31u, 33u, 47u, 300u}) {
        std::string plain;
        for (unsigned i = 0; i < length; ++i)
            plain += filler[i % sizeof filler];
        for (unsigned at = 0; at <= length; ++at) {
            for (const auto& stop : stops) {
                // With length 15 and at 3, the text is three filler characters, the stop and the
                // other twelve.
                const std::string text = plain.substr(0, at) + stop.utf8 + plain.substr(at);
                const std::string want = "\"" + plain.substr(0, at) + stop.json + plain.substr(at) + "\"";
                TString<char> out;
                JsSerializer* writer = JsUtilCreateSerializer(&out);
                ASSERT_TRUE(writer->BeginArray(nullptr));
                ASSERT_TRUE(writer->WriteString(text.c_str(), static_cast<unsigned>(text.size()), nullptr));
                // The plain string behind the escaped one shows whether the writer goes on at the
                // right place once an escape has made the output longer than the input.
                ASSERT_TRUE(writer->WriteString(plain.c_str(), static_cast<unsigned>(plain.size()), nullptr));
                ASSERT_TRUE(writer->End(nullptr));
                JsUtilFreeSerializer(writer);
                ASSERT_EQ(std::string(out.Str(), out.Length()), "[" + want + ",\"" + plain + "\"]")
                    << length << " " << at;
            }
        }
    }
}

TEST_F(Json, WriterStates) {
    TString<char> out;
    JsSerializer* writer = JsUtilCreateSerializer(&out);
    JsError error;
    ASSERT_TRUE(writer->BeginObject(nullptr));
    // A refused write adds nothing and leaves the writer waiting for a key. The final text shows
    // no trace of this number or of the array tried next.
    EXPECT_FALSE(writer->WriteNumber(1, &error));  // a key must be a string
    EXPECT_EQ(error.code, JS_ERROR_DATA_TYPE);
    EXPECT_FALSE(writer->BeginArray(&error));
    EXPECT_EQ(error.code, JS_ERROR_DATA_TYPE);
    ASSERT_TRUE(writer->WriteString("n", nullptr));
    // The object stays open after this refusal, so the value that follows still completes the
    // member.
    EXPECT_FALSE(writer->End(&error));  // a key without its value
    EXPECT_EQ(error.code, JS_ERROR_END_OF_STREAM);
    ASSERT_TRUE(writer->WriteNumber(0.1, nullptr));
    ASSERT_TRUE(writer->WriteString("list", nullptr));
    ASSERT_TRUE(writer->BeginArray(nullptr));
    ASSERT_TRUE(writer->WriteNull(nullptr));
    ASSERT_TRUE(writer->WriteBool(true, nullptr));
    ASSERT_TRUE(writer->WriteNumber(-1e300, nullptr));
    ASSERT_TRUE(writer->BeginObject(nullptr));
    // The three calls to End close the empty object, the list and the outer object in turn. That
    // completes the document's one value, so WriteNull and End are both past the end afterwards.
    ASSERT_TRUE(writer->End(nullptr));
    ASSERT_TRUE(writer->End(nullptr));
    ASSERT_TRUE(writer->End(nullptr));
    EXPECT_FALSE(writer->WriteNull(&error));
    EXPECT_EQ(error.code, JS_ERROR_PAST_END);
    EXPECT_FALSE(writer->End(&error));
    EXPECT_EQ(error.code, JS_ERROR_PAST_END);
    JsUtilFreeSerializer(writer);
    EXPECT_STREQ(out.Str(), "{\"n\":0.1,\"list\":[null,true,-1e+300,{}]}");
}

// Whole trees written among single values take the separators and states of
// the place they go into, as the values written one by one would.
TEST_F(Json, TreesInsideDocument) {
    JsValue tree;
    ASSERT_TRUE(Decode("{\"k\":[1,{\"x\":null}],\"s\":\"\\u00e9\"}", &tree, nullptr));
    JsValue text;
    ASSERT_TRUE(Decode("\"key\"", &text, nullptr));
    TString<char> out;
    JsSerializer* writer = JsUtilCreateSerializer(&out);
    JsError error;
    ASSERT_TRUE(writer->BeginArray(nullptr));
    ASSERT_TRUE(JsEncodeValue(writer, tree, nullptr));
    ASSERT_TRUE(JsEncodeValue(writer, tree, nullptr));
    ASSERT_TRUE(writer->BeginObject(nullptr));
    // The refusal has to come before anything is written: in the expected text the brace is
    // followed directly by the key.
    EXPECT_FALSE(JsEncodeValue(writer, tree, &error));  // a key must be a string
    EXPECT_EQ(error.code, JS_ERROR_DATA_TYPE);
    ASSERT_TRUE(JsEncodeValue(writer, text, nullptr));  // a string tree is a key
    ASSERT_TRUE(JsEncodeValue(writer, tree, nullptr));
    ASSERT_TRUE(writer->WriteString("n", nullptr));
    ASSERT_TRUE(writer->WriteNumber(2, nullptr));
    ASSERT_TRUE(writer->End(nullptr));
    ASSERT_TRUE(writer->End(nullptr));
    EXPECT_FALSE(JsEncodeValue(writer, tree, &error));
    EXPECT_EQ(error.code, JS_ERROR_PAST_END);
    JsUtilFreeSerializer(writer);
    // The tree's own text is taken from a separate writer, so the document can be checked as
    // copies of it joined by separators, in whichever order the members come.
    const std::string one = Serialize(tree);
    // The members in the dictionary's order, whichever that is.
    EXPECT_TRUE(one == "{\"s\":\"\\u00e9\",\"k\":[1,{\"x\":null}]}" ||
                one == "{\"k\":[1,{\"x\":null}],\"s\":\"\\u00e9\"}")
        << one;
    EXPECT_EQ(std::string(out.Str()), "[" + one + "," + one + ",{\"key\":" + one + ",\"n\":2}]");
}

TEST_F(Json, RoundTrips) {
    // Objects of one member keep the text byte for byte.
    const char* documents[] = {
        "{\"name\":\"Caf\\u00e9 \\ud83d\\ude00\"}",
        "[\"\\\"quoted\\\"\",\"tab\\t\",\"\\u0001\",0.1,1e+100,[1,2.5,-3,true,false,null,\"\"],{\"deep\":[[[]]]}]",
        "\"just a string\"",
        "123456789",
        "null",
    };
    // Input and output can be the same bytes because the texts are already in the writer's form:
    // no spaces, lowercase hex digits in escapes, and a signed exponent as in 1e+100.
    for (const char* document : documents) {
        JsValue value;
        JsError error;
        ASSERT_TRUE(Decode(document, &value, &error)) << document << ": " << JsErrorText(error);
        EXPECT_EQ(Serialize(value), document);
    }
    // Larger objects come back with every member, in the dictionary's order.
    JsValue value;
    // The key a occurs twice among four members. The count of 3 shows that the second one replaced
    // the first instead of joining it.
    ASSERT_TRUE(Decode("{\"a\":1,\"b\":[true],\"c\":{\"d\":\"e\"},\"a\":{\"b\":2}}", &value, nullptr));
    const JsObject& object = value.GetObject();
    EXPECT_EQ(object.Count(), 3u);
    EXPECT_EQ(object.Get(JsString("a"))->GetObject().Get(JsString("b"))->GetNumber(), 2);  // the last key wins
    JsValue again;
    ASSERT_TRUE(Decode(Serialize(value), &again, nullptr));
    // Compared as trees and not as text, since the order of the members is not part of the value.
    EXPECT_TRUE(SameValue(value, again));
}

// A number beyond a double's range is refused where it is read (the cursor
// stays before it), so no document reads as one holding infinity; the
// largest doubles read, write and read back as themselves; and a writer
// asked for infinity or NaN refuses, leaving what it wrote as it was.
TEST_F(Json, NumbersBeyondADoubleAreRefusedNotWrittenAsInfinity) {
    // The size of the whole number decides, not the exponent alone: 123456789e301 is about 1.2e309
    // and is refused although 1e301 would fit.
    for (const char* text : {"1e309", "-1e400", "2e308", "123456789e301"}) {
        for (const bool stepwise : {false, true}) {
            for (const ReadPlace place : {ReadPlace::DOCUMENT, ReadPlace::ARRAY, ReadPlace::MEMBER}) {
                // 3 is the error's code, and the closing 2 is the type of what comes next. As a
                // document or a member's value it can only be the refused number itself, since
                // nothing or a key would follow it; in the array the 7 would give the same 2.
                EXPECT_EQ(ReadTrace(text, stepwise, place), "failed 3 Unexpected token in stream. null next 2")
                    << text << " " << stepwise << " " << static_cast<int>(place);
            }
        }
    }
    // Too small is not refused: 1e-400 reads as 0. 5e-324 comes back with 16 digits as
    // 4.940656458412465e-324, which is the same double. The two largest need 17 digits, since 16
    // would round them up to 1.797693134862316e+308, beyond the range.
    const char* document = "[1.7976931348623157e308,-1.7976931348623157e308,1e308,5e-324,1e-400]";
    JsValue value;
    ASSERT_TRUE(Decode(document, &value, nullptr));
    const std::string written = Serialize(value);
    EXPECT_EQ(written, "[1.7976931348623157e+308,-1.7976931348623157e+308,1e+308,4.940656458412465e-324,0]");
    JsValue again;
    ASSERT_TRUE(Decode(written, &again, nullptr)) << written;
    EXPECT_TRUE(SameValue(value, again));

    for (const double number : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        TString<char> out;
        JsSerializer* writer = JsUtilCreateSerializer(&out);
        ASSERT_TRUE(writer->BeginArray(nullptr));
        ASSERT_TRUE(writer->WriteNumber(1, nullptr));
        JsError error;
        EXPECT_FALSE(writer->WriteNumber(number, &error));
        EXPECT_EQ(error.code, JS_ERROR_DATA_TYPE);
        JsValue tree;
        // No text can bring infinity or NaN into a tree, so a 3 is read and then overwritten
        // through the pointer that Get returns. It sits behind two opening brackets, a 2 and a
        // key, all of which the encoder comes to before it.
        ASSERT_TRUE(Decode("[[2, {\"a\": 3}], 4]", &tree, nullptr));
        *tree.GetArray()[0].GetArray()[1].GetObject().Get(JsString("a")) = JsValue(number);
        error = JsError();
        EXPECT_FALSE(JsEncodeValue(writer, tree, &error));
        EXPECT_EQ(error.code, JS_ERROR_DATA_TYPE);
        // The writer must go on as if neither refused write had happened: the 5 follows the 1
        // directly, with nothing left of the tree's brackets or its 2.
        ASSERT_TRUE(writer->WriteNumber(5, nullptr));
        ASSERT_TRUE(writer->End(nullptr));
        JsUtilFreeSerializer(writer);
        EXPECT_EQ(std::string(out.Str()), "[1,5]");
    }
}

TEST_F(Json, SurrogatePairsAndWideStrings) {
    JsValue value;
    // The strings are a full surrogate pair, a high half alone, a low half followed by x, and a
    // high half followed by an escape that is no low half. The pair becomes one character of four
    // bytes. Each unpaired half becomes U+FFFD, and what comes after it is kept.
    ASSERT_TRUE(Decode("[\"\\ud83d\\ude00\",\"\\ud83d\",\"\\ude00x\",\"\\uD83D\\u0041\"]", &value, nullptr));
    const JsArray& strings = value.GetArray();
    EXPECT_STREQ(strings[0].GetString().Str(), "\xf0\x9f\x98\x80");
    EXPECT_STREQ(strings[1].GetString().Str(), "\xef\xbf\xbd");
    EXPECT_STREQ(strings[2].GetString().Str(), "\xef\xbf\xbdx");
    // The literal is split because A is a hex digit and would otherwise be taken into the escape
    // before it.
    EXPECT_STREQ(strings[3].GetString().Str(), "\xef\xbf\xbd" "A");

    Parser p("[\"\\ud83d\\ude00\\u00e9\", null]");
    ASSERT_TRUE(p->BeginArray(nullptr));
    TString<char16_t> wide;
    ASSERT_TRUE(JsReadWideStringOrNull(p.parser, &wide, nullptr));
    EXPECT_EQ(std::u16string(wide.Str()), u"\U0001F600\u00e9");
    // wide still holds the first string here, so the empty result shows that reading null clears
    // it.
    ASSERT_TRUE(JsReadWideStringOrNull(p.parser, &wide, nullptr));
    EXPECT_EQ(std::u16string(wide.Str()), u"");

    TString<char> out;
    JsSerializer* writer = JsUtilCreateSerializer(&out);
    ASSERT_TRUE(writer->BeginArray(nullptr));
    EXPECT_TRUE(JsWriteWideString(writer, u"\U0001F600\u00e9", nullptr));
    // An empty wide string is written as "" and not as null. The lone surrogate on the next line
    // comes out as U+FFFD, as it does when reading.
    EXPECT_TRUE(JsWriteWideString(writer, TString<char16_t>(), nullptr));
    EXPECT_TRUE(JsWriteWideString(writer, u"\xd800", nullptr));
    ASSERT_TRUE(writer->End(nullptr));
    JsUtilFreeSerializer(writer);
    EXPECT_STREQ(out.Str(), "[\"\\ud83d\\ude00\\u00e9\",\"\",\"\\ufffd\"]");
}

TEST_F(Json, DeepNestingIsRefused) {
    // The limit itself is still accepted and one level more is not. The depth of 100000 checks
    // that very deep input is turned down with an error instead of using up the stack.
    for (unsigned depth : {JSON_MAX_DEPTH, JSON_MAX_DEPTH + 1, 100000u}) {
        std::string text = std::string(depth, '[') + std::string(depth, ']');
        JsValue value;
        JsError error;
        const bool read = Decode(text, &value, &error);
        EXPECT_EQ(read, depth <= JSON_MAX_DEPTH) << depth;
        if (!read) {
            // The code is the one that syntax errors have too; only the message tells the two
            // apart.
            EXPECT_EQ(error.code, JS_ERROR_TOKEN);
            EXPECT_STREQ(JsErrorText(error), "Containers are nested too deeply.");
        }
    }
    // These objects are never closed, so the text cannot succeed in any case. The point is that
    // 100000 open objects end in an ordinary failure, just as arrays do.
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    JsValue value;
    EXPECT_FALSE(Decode(objects, &value, nullptr));
}

TEST_F(Json, WholeValuesReadInOnePassAsStepByStep) {
    // One text is given with its length because it holds a zero byte. Parser passes a bare
    // pointer, so the reading ends at that byte, and both ways of reading must report the same
    // cut-off array.
    const std::string texts[] = {
        "5", " // note\n /* a */ -1.5e3 ", "\"a\\u00e9\\n\"", "true", "false", "null", "[]", "{}",
        "[1, [2, [3]], {\"k\": [true, null]}]", "{\"a\": 1, \"a\": 2, \"b\" /*c*/ : \"x\"}",
        "{\"a\":{\"b\":{\"c\":[]}}}", std::string(JSON_MAX_DEPTH, '[') + std::string(JSON_MAX_DEPTH, ']'),
        // Failures, each at a different step.
        "", "   ", "[1,]", "[1 2]", "{\"a\" 1}", "{\"a\":}", "{1:2}", "{null:1}", "{\"a\":1,}", "[tru]",
        "[nul", "1E3", "[\"\\u12\"]", "[\"a", "[1,\n", std::string("[1,\0 2]", 7), "-", "[-x]", "{\"a\":[1}",
        std::string(JSON_MAX_DEPTH + 1, '[') + std::string(JSON_MAX_DEPTH + 1, ']'), "@", "[\"\x01\"]",
    };
    for (const std::string& text : texts) {
        for (const ReadPlace place : {ReadPlace::DOCUMENT, ReadPlace::ARRAY, ReadPlace::MEMBER}) {
            // The traces are checked against each other and not against fixed text, so this covers
            // agreement in the result, the error, the tree and the cursor. The bracket texts stand
            // one level deeper inside the array or the member than as a document, and both ways
            // must treat that alike.
            EXPECT_EQ(ReadTrace(text, false, place), ReadTrace(text, true, place))
                << text << " (place " << static_cast<int>(place) << ")";
        }
    }
}

TEST_F(Json, ReadObjectReplacesTheDictionary) {
    JsObject object(JS_OBJECT_SLOTS);
    // A member from before the read makes leftovers visible: old must be gone afterwards. x comes
    // twice in the text, so two members remain and x holds 3.
    object.Add(JsString("old"), JsValue(true));
    Parser p("{\"x\": 1, \"y\": [2], \"x\": 3}");
    ASSERT_TRUE(JsReadObject(p.parser, &object, nullptr));
    EXPECT_EQ(object.Count(), 2u);
    EXPECT_EQ(object.Get(JsString("old")), nullptr);
    EXPECT_EQ(object.Get(JsString("x"))->GetNumber(), 3);
    // The comma is missing after the first member, so the read fails partway. Only the result and
    // the code are checked, not what the dictionary holds then.
    Parser bad("{\"x\": 1 \"y\": 2}");
    JsError error;
    EXPECT_FALSE(JsReadObject(bad.parser, &object, &error));
    EXPECT_EQ(error.code, JS_ERROR_TOKEN);
}

TEST_F(Json, ErrorTexts) {
    JsError error;
    error.code = JS_ERROR_NOT_AT_END;
    EXPECT_STREQ(JsErrorText(error), "Not yet at the end.");
    error.code = JS_ERROR_UNKNOWN;
    EXPECT_STREQ(JsErrorText(error), "Unknown error.");
    // A message takes precedence over the text of the code, which is still JS_ERROR_UNKNOWN here.
    StrCopy(error.message, "Own words.", JS_ERROR_MESSAGE_CHARS);
    EXPECT_STREQ(JsErrorText(error), "Own words.");
}

class JsonAssertions : public TestDataHome {
protected:
    TestExitMark m_exits;
    // The base is set up first and torn down last, so the JSON startup and the run of the exit
    // mark both fall within its span.
    void SetUp() override {
        TestDataHome::SetUp();
        JsonStartup();
    }
    void TearDown() override {
        m_exits.Run();
        TestDataHome::TearDown();
    }
};

TEST_F(JsonAssertions, MisuseIsAnAssertion) {
    EXPECT_ASSERTION(JsUtilCreateParser(nullptr), "str != NULL");
    EXPECT_ASSERTION(JsValue(1.0).GetString(), "IsString()");
    EXPECT_ASSERTION(JsValue().GetArray(), "IsArray()");
    TString<char> out;
    JsSerializer* serializer = JsUtilCreateSerializer(&out);
    // The cast gets a serializer past the compiler; the check on data->type is what has to notice
    // the wrong kind at run time.
    EXPECT_ASSERTION(JsUtilFreeParser(reinterpret_cast<JsParser*>(serializer)), "data->type");
    JsUtilFreeSerializer(serializer);
    JsError error;
    // 9 lies outside the table of texts, so the lookup must assert instead of reading past its
    // end.
    error.code = 9;
    EXPECT_ASSERTION(JsErrorText(error), "code < JSON_ERRORS");
}

// Strings and element arrays of every length around the block sizes, some
// grown while read (escaped quotes make the first guess of a string's room
// short), come back as they went in.
// Strings are scanned many bytes at a time: a stop (escape, control
// character, closing quote) at any place, near the text's end or far from it,
// and bytes above 127 that are no stop.
TEST_F(Json, StringsWithAStopAtEveryPlace) {
    // \x80, \xff and a cut-off \xc3 are not valid UTF-8, yet the first case expects the plain text
    // back unchanged: the reader passes such bytes through, while the writer replaces them.
    const char filler[] = {'a', '~', ' ', '\x7f', '\x80', '\xc3', '\xa9', '\xff'};
    for (unsigned length = 0; length < 40; ++length) {
        std::string plain;
        for (unsigned i = 0; i < length; ++i)
            plain += filler[i % sizeof filler];
        // Lengths 0 to 39 with every place in them make 820 combinations. With six cases in two
        // forms each, that is 9840 reads.
        for (unsigned at = 0; at <= length; ++at) {
            const std::string before = plain.substr(0, at), after = plain.substr(at);
            const struct {
                std::string body;
                bool ok;
                std::string value;
            } cases[] = {
                {plain, true, plain},
                {before + "\\n" + after, true, before + "\n" + after},
                {before + "\\\"" + after, true, before + "\"" + after},
                {before + "\\u20ac" + after, true, before + "\xe2\x82\xac" + after},
                {before + "\\u0000" + after, true, before + after},  // strings end at no zero byte
                {before + "\x01" + after, false, ""},
            };
            for (const auto& c : cases) {
                // In one form the closing quote is the last character of the text. In the other 40
                // spaces and a bracket follow it, so that a scan of many bytes has room behind the
                // string.
                for (const bool nearEnd : {true, false}) {
                    const std::string text = nearEnd ? "\"" + c.body + "\"" : "[\"" + c.body + "\"" + std::string(40, ' ') + "]";
                    JsValue value;
                    JsError error;
                    const bool read = Decode(text, &value, &error);
                    ASSERT_EQ(read, c.ok) << text;
                    if (!c.ok) {
                        EXPECT_EQ(error.code, JS_ERROR_TOKEN) << text;
                        continue;
                    }
                    const JsValue& string = nearEnd ? value : value.GetArray()[0];
                    EXPECT_EQ(std::string(string.GetString().Str(), string.GetString().Length()), c.value) << text;
                }
            }
        }
    }
}

TEST_F(Json, BlocksOfEverySizeHoldTheirContent) {
    std::string text = "[";
    // Every length up to 300, then steps of 37 up to 670: 311 strings, each followed by an array
    // of numbers.
    for (unsigned length = 0; length < 700; length += length < 300 ? 1 : 37) {
        std::string value;
        // At positions 7, 57, 107 and so on an escaped quote stands in for the letter, two
        // characters of text for one of the value. A string of length 60 thus takes 62 characters
        // between its quotes.
        for (unsigned i = 0; i < length; ++i)
            value += i % 50 == 7 ? "\\\"" : std::string(1, static_cast<char>('a' + i % 26));
        text += (length ? "," : "") + std::string("\"") + value + "\"";
        text += ",[";
        // The arrays grow from 0 to 79 elements and then start again from empty, so length 85 has
        // five numbers, 0 to 4.
        for (unsigned i = 0; i < length % 80; ++i)
            text += (i ? "," : "") + std::to_string(i);
        text += "]";
    }
    text += "]";
    JsValue value;
    ASSERT_TRUE(Decode(text, &value, nullptr));
    // The bytes can be compared directly, since the text has no objects whose members might change
    // their order.
    EXPECT_EQ(Serialize(value), text);
}

// A tree may be made on one thread and destroyed on another, and each thread
// goes on reading with the blocks it got back.
TEST_F(Json, TreesCrossThreads) {
    const std::string text = "{\"name\":\"a string long enough for the larger blocks of text here\","
                             "\"list\":[1,2,3,\"x\",{\"k\":[true,null]}],\"n\":5}";
    JsValue reference;
    ASSERT_TRUE(Decode(text, &reference, nullptr));
    const std::string want = Serialize(reference);  // members in the dictionary's order
    for (int round = 0; round < 20; ++round) {
        // The vector belongs to this thread, is filled by the maker and emptied by the reader. It
        // has no lock: joining the maker before the reader starts is what puts the accesses in
        // order.
        std::vector<JsValue> made(50);
        std::thread maker([&] {
            // A failed ASSERT returns from the lambda only, so the join is still reached.
            for (JsValue& value : made)
                ASSERT_TRUE(Decode(text, &value, nullptr));
        });
        maker.join();
        std::thread reader([&] {
            std::vector<JsValue> own(50);
            for (JsValue& value : own)
                ASSERT_TRUE(Decode(text, &value, nullptr));
            made.clear();  // blocks of the maker's lists come back to this thread's
            for (int i = 0; i < 50; ++i) {
                JsValue again;
                ASSERT_TRUE(Decode(text, &again, nullptr));
                EXPECT_EQ(Serialize(again), want);
            }
            // These trees were read before made was cleared and have lived through 50 further
            // reads. A block handed out while one of them still used it would show as changed text
            // here.
            for (const JsValue& value : own)
                EXPECT_EQ(Serialize(value), want);
        });
        reader.join();
    }
}
