// Conversions between script values and game types, and the page messages'
// text form: the decoder's limits and refusals and the writer's round trip.

#include "Engine/TolmWeb/TwWebUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Engine/TolmWeb/TwWebJson.h"
#include "tests/Support/TestDataHome.h"

namespace {

// An empty text gives u"" without asking Str(), so expectations can compare against plain literals
// whatever Str() returns for a text with no characters.
std::u16string Plain(const TString<char16_t>& text) { return text.Count() ? text.Str() : u""; }

// Fails a test that leaves script values behind: the live count taken before the body must be back
// once the body's TRef locals are gone. A test that parked a value in a static or a fixture member
// would trip this.
class TwWebConvert : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        // Taken after the base SetUp, and compared in TearDown before the base one runs, so the
        // count brackets just the test body.
        m_live = TwWebGetLiveCount();
    }
    void TearDown() override {
        EXPECT_EQ(TwWebGetLiveCount(), m_live);
        TestDataHome::TearDown();
    }
    unsigned m_live = 0;
};

// Drops the decoder's bool: the reference stays null when a message is refused, so callers test
// the returned value instead.
TRef<TwWebValue> Decode(const std::string& text) {
    TRef<TwWebValue> value;
    TwWebDecodeMessage(text.data(), text.size(), &value);
    return value;
}
std::string Json(const TwWebValue* value) {
    TString<char> out;
    TwWebWriteJson(value, &out);
    return out.Count() ? out.Str() : "";
}

}  // namespace

// Every converter over every kind: which it takes, what it makes, and the
// page-facing reason for the rest.
TEST_F(TwWebConvert, EachConverterTakesItsKindsAndNamesTheOthers) {
    TRef<TwWebArray> array = TwWebNewArray();
    TRef<TwWebObject> object = TwWebNewObject();
    // The order here must match `letters` below, as both are indexed by `kind`. The string is a
    // well-formed guid so that the Guid converter can accept the string kind too.
    const TRef<TwWebValue> kinds[] = {TwWebNewNull(),        TwWebNewNumber(-3.9),
                                      TwWebNewString(u"0123ABCD-0000-0000-0000-00000000FFEE"),
                                      TwWebNewArrayValue(array.Get()), TwWebNewObjectValue(object.Get()),
                                      TwWebNewBool(true)};
    // The kinds each converter accepts, in the order above (n s a o b and null).
    struct Case {
        const char* name;
        const char* accepts;  // one letter per kind: z null, n number, s string, a array, o object, b bool
        // Compared just for refused kinds. Value refuses none of the six, so its row leaves this
        // empty.
        const char16_t* reason;
    };
    const Case cases[] = {
        {"IntOrBool", "nb", u"Invalid type; expected number or boolean"},
        {"Int", "n", u"Invalid type; expected number"},
        {"Float", "n", u"Invalid type; expected number"},
        {"Guid", "zs", u"Invalid type; expected string or null"},
        {"Value", "znsaob", u""},
        {"Array", "za", u"Invalid type; expected array or null"},
        {"Object", "zo", u"Invalid type; expected object or null"},
        {"String", "zs", u"Invalid type; expected string or null"},
        {"Token64", "zs", u"Invalid type; expected string or null"},
    };
    const char letters[] = "znsaob";
    for (const Case& c : cases) {
        // Six is the length of both `kinds` and `letters`; a new kind has to be added to the two
        // of them and to this bound.
        for (int kind = 0; kind < 6; ++kind) {
            // The error and the outputs are fresh for each pair, so a reason left by an earlier
            // refusal cannot pass for this one's.
            TwWebText error;
            int32_t i = 0;
            float f = 0;
            Guid g{};
            TRef<TwWebValue> v;
            TRef<TwWebArray> a;
            TRef<TwWebObject> o;
            TwWebText s;
            Token64 t;
            const std::string name = c.name;
            // The last arm takes every name not matched above it, so a new row in `cases` needs
            // its own arm here or it would run as Token64.
            bool ok = name == "IntOrBool" ? WebValueToIntOrBool(&i, &error, kinds[kind])
                    : name == "Int"       ? WebValueToInt(&i, &error, kinds[kind])
                    : name == "Float"     ? WebValueToFloat(&f, &error, kinds[kind])
                    : name == "Guid"      ? WebValueToGuid(&g, &error, kinds[kind])
                    : name == "Value"     ? WebValueToValue(&v, &error, kinds[kind])
                    : name == "Array"     ? WebValueToArray(&a, &error, kinds[kind])
                    : name == "Object"    ? WebValueToObject(&o, &error, kinds[kind])
                    : name == "String"    ? WebValueToString(&s, &error, kinds[kind])
                                          : WebValueToToken64(&t, &error, kinds[kind]);
            // For Guid, "zs" holds 'z' and 's', so kinds 0 and 2 must convert and the other four
            // must fail with the row's reason.
            const bool accepts = std::string(c.accepts).find(letters[kind]) != std::string::npos;
            EXPECT_EQ(ok, accepts) << c.name << " of kind " << letters[kind];
            if (!accepts) {
                EXPECT_EQ(Plain(error), c.reason) << c.name << " of kind " << letters[kind];
            }
        }
    }

    // The values they make.
    TwWebText error;
    // Starts at a value none of the conversions below produce, so one that succeeds without
    // writing its output is caught.
    int32_t i = 7;
    EXPECT_TRUE(WebValueToInt(&i, &error, TwWebNewNumber(3.9)));
    EXPECT_EQ(i, 3);
    // Fractions are cut toward zero: -3.9 gives -3, where rounding down would give -4.
    EXPECT_TRUE(WebValueToInt(&i, &error, TwWebNewNumber(-3.9)));
    EXPECT_EQ(i, -3);
    EXPECT_TRUE(WebValueToIntOrBool(&i, &error, TwWebNewNumber(-2.0)));
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(WebValueToIntOrBool(&i, &error, TwWebNewBool(false)));
    EXPECT_EQ(i, 0);
    // Filled with nonzero fields so that the null conversion has to overwrite them: null is a
    // success that yields a zero guid, not a refusal.
    Guid guid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_TRUE(WebValueToGuid(&guid, &error, TwWebNewNull()));
    EXPECT_EQ(guid.data1, 0u);
    // A string passes the kind check and fails in parsing, which has a reason of its own.
    EXPECT_FALSE(WebValueToGuid(&guid, &error, TwWebNewString(u"not a guid")));
    EXPECT_EQ(Plain(error), u"Could not parse guid");
    // Null likewise replaces the old text with an empty one.
    TwWebText text = u"old";
    EXPECT_TRUE(WebValueToString(&text, &error, TwWebNewNull()));
    EXPECT_EQ(Plain(text), u"");
    Token64 token;
    EXPECT_TRUE(WebValueToToken64(&token, &error, TwWebNewString(u"abc")));
    EXPECT_EQ(token, Token64("abc"));
}

TEST_F(TwWebConvert, ValuesFromGameTypesMakeNullOfNothingAndGuidsInUpperCase) {
    EXPECT_TRUE(WebValueFromString(TwWebText())->IsNull());
    EXPECT_TRUE(WebValueFromString(TwWebText(u""))->IsNull());
    // The length decides, not the pointer: zero characters of a real text still make null, and a
    // length of 3 below keeps "abc" of "abcdef".
    EXPECT_TRUE(WebValueFromText(u"abc", 0)->IsNull());
    EXPECT_EQ(std::u16string(WebValueFromText(u"abcdef", 3)->GetStringPtr()), u"abc");
    EXPECT_TRUE(WebValueFromChars(nullptr)->IsNull());
    EXPECT_TRUE(WebValueFromUtf8("")->IsNull());
    EXPECT_EQ(std::u16string(WebValueFromUtf8("gr\xc3\xbc\xc3\x9f")->GetStringPtr()), u"gr\u00fc\u00df");
    EXPECT_TRUE(WebValueFromArray(nullptr)->IsNull());
    EXPECT_TRUE(WebValueFromObject(nullptr)->IsNull());
    EXPECT_TRUE(WebValueFromValue(nullptr)->IsNull());
    // Compares pointers, not contents: both calls must hand out the same object for true.
    EXPECT_EQ(WebValueFromBool(true).Get(), TwWebNewBool(true).Get());
    // 4000000000 is above the int32 maximum of 2147483647, so a detour through a signed int would
    // come out negative.
    EXPECT_EQ(WebValueFromUnsigned(4000000000u)->GetDouble(), 4000000000.0);
    const Guid guid{0x0123abcd, 0x4567, 0x89ef, {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}};
    // The first two bytes of the trailing array form the fourth group (FEDC) and the other six the
    // last one.
    EXPECT_EQ(std::u16string(WebValueFromGuid(guid)->GetStringPtr()), u"0123ABCD-4567-89EF-FEDC-BA9876543210");
    TString<char> utf8;
    EXPECT_TRUE(TwWebGetStringUtf8(TwWebNewString(u"\u00e9").Get(), &utf8));
    EXPECT_STREQ(utf8.Str(), "\xc3\xa9");
    // A number is refused rather than formatted as text.
    EXPECT_FALSE(TwWebGetStringUtf8(TwWebNewNumber(1).Get(), &utf8));
    TRef<TwWebArray> array = TwWebNewArray();
    array->InsertInt(5, TW_WEB_END);
    TRef<TwWebValue> element;
    EXPECT_TRUE(TwWebTryGet(array.Get(), 0, &element));
    // Index 1 equals the count, the first index out of range.
    EXPECT_FALSE(TwWebTryGet(array.Get(), 1, &element));
}

TEST_F(TwWebConvert, MessagesRoundTripThroughTheirTextForm) {
    const char* texts[] = {
        R"({"type":"internal_call","name":"vl2/x::f","id":7,"args":[1.5,-0,"a\"b\\c\n",[],{},true,false,null]})",
        "[\"\xf0\x9f\x98\x80 \xe2\x80\xa8\",1e300,-2.5e-7,0]",
    };
    for (const char* text : texts) {
        // The first written form is compared with the second, not with the source, because the
        // writer may spell a number differently from the page.
        TRef<TwWebValue> value = Decode(text);
        ASSERT_TRUE(value) << text;
        TRef<TwWebValue> again = Decode(Json(value.Get()));
        ASSERT_TRUE(again) << Json(value.Get());
        EXPECT_EQ(Json(again.Get()), Json(value.Get()));
    }
    // Keys of nested objects and of the objects around them stay apart.
    TRef<TwWebValue> nested = Decode(R"({"a":{"b":1},"c":[{"d":2}],"e":"f","g":-0,"h":123456789012345678})");
    ASSERT_TRUE(nested);
    TRef<TwWebObject> top = nested->GetObject(), a;
    ASSERT_TRUE(top->GetObject(u"a", &a));
    EXPECT_TRUE(a->Contains(u"b"));
    TRef<TwWebArray> c;
    ASSERT_TRUE(top->GetArray(u"c", &c));
    TRef<TwWebObject> d;
    ASSERT_TRUE(c->GetObject(0, &d));
    EXPECT_TRUE(d->Contains(u"d"));
    EXPECT_TRUE(top->Contains(u"e"));
    double g = 1, h = 0;
    ASSERT_TRUE(top->GetDouble(u"g", &g));
    // -0 equals 0 in a comparison, so only the sign bit shows that the minus survived; `g` starts
    // at 1 to prove it was written.
    EXPECT_TRUE(std::signbit(g));
    ASSERT_TRUE(top->GetDouble(u"h", &h));
    // Above 2^53 not every integer has a double: this one rounds to 123456789012345680, and the
    // literal rounds the same way.
    EXPECT_EQ(h, 123456789012345678.0);
    // The two escapes are the halves of one surrogate pair. They must join into a single
    // character, which the writer then emits as four UTF-8 bytes instead of escapes.
    TRef<TwWebValue> emoji = Decode("\"\\ud83d\\ude00\"");
    ASSERT_TRUE(emoji);
    EXPECT_EQ(std::u16string(emoji->GetStringPtr()), u"\U0001F600");
    EXPECT_EQ(Json(emoji.Get()), "\"\xf0\x9f\x98\x80\"");
    // A lone surrogate from a page stays an escape in the text form.
    EXPECT_EQ(Json(Decode("\"\\ud800x\"").Get()), "\"\\ud800x\"");
    // JSON has no spelling for NaN or the infinities, so the writer turns them into null.
    EXPECT_EQ(Json(TwWebNewNumber(std::numeric_limits<double>::quiet_NaN()).Get()), "null");
    EXPECT_EQ(Json(TwWebNewNumber(-INFINITY).Get()), "null");

    // The receiver's argument is one literal: quotes, backslashes, controls,
    // "<" and the line separators cannot end it or the script element.
    TString<char> script;
    TwWebWriteReceive(TwWebNewString(u"\");alert(1);//</script>\u2028\u2029\x01").Get(), &script);
    EXPECT_STREQ(script.Str(),
                 R"(vl2Receive("\"\\\");alert(1);//\x3c/script>\u2028\u2029\\u0001\"");)");
}

// Every number a page sends reads as strtod reads its text: short decimals
// (which skip strtod) round as it does, to the last bit and the sign.
TEST_F(TwWebConvert, NumbersReadAsStrtodReadsThem) {
    // The list includes lengths of 15 and 16 digits, around what a double is sure to keep, and
    // 9007199254740993, which is 2^53 + 1 and has no exact double.
    std::vector<std::string> texts = {"0",         "-0",        "-0.0",         "0.1",           "0.3",
                                      "1.25",      "-2.5",      "0.000001",     "123456789.0125", "999999999999999",
                                      "99999999999999.9",       "0.999999999999999", "1234567890123456",
                                      "0.1234567890123456",     "9007199254740993",  "1.5e3", "-7E-2", "2.50"};
    // A fixed seed repeats the same texts on every run, so a failure can be reproduced.
    std::mt19937_64 random(11);
    for (int i = 0; i < 2000; ++i) {
        const unsigned digits = 1 + static_cast<unsigned>(random() % 17);
        std::string text = std::to_string(random() % 1000000000000000000ull).substr(0, digits);
        // Zero means no point, and the index stays below the length, so a digit stands on both
        // sides of it as JSON demands: "1234" with 2 becomes "12.34".
        const size_t point = static_cast<size_t>(random() % text.size());
        if (point)
            text.insert(point, ".");
        if (random() & 1)
            text.insert(0, "-");
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        if ((text[0] == '0' || text.compare(0, 2, "-0") == 0) && text.size() > 1 + (text[0] == '-') &&
            text[1 + (text[0] == '-')] != '.')
            continue;  // a leading zero before more digits is no JSON number
        TRef<TwWebValue> value = Decode(text);
        ASSERT_TRUE(value) << text;
        const double expected = std::strtod(text.c_str(), nullptr), got = value->GetDouble();
        // Compares the bits, since == would let 0 pass for -0.
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << text << ": " << got << " against " << expected;
    }
}

// Long texts of every kind of unit keep each one, wherever a pair of units
// or an escape falls in the text.
TEST_F(TwWebConvert, LongStringsKeepEveryUnit) {
    // Each lead shifts the repeated part by 7 more units. Being odd, the step puts its pairs and
    // escapes at every offset within power-of-two blocks of up to 32 units.
    for (size_t lead = 0; lead < 300; lead += 7) {
        std::string text = "\"" + std::string(lead, 'a');
        std::u16string expected(lead, u'a');
        for (int i = 0; i < 40; ++i) {
            text += "\xf0\x9f\x98\x80\\n\xc3\xa9\\u0041b";
            expected += u"\U0001F600\n\u00e9Ab";
        }
        text += "\"";
        TRef<TwWebValue> value = Decode(text);
        ASSERT_TRUE(value) << lead;
        EXPECT_EQ(std::u16string(value->GetStringPtr()), expected) << lead;
        // The text still carries its quotes, so it serves unchanged as an object key, checking the
        // key path with the same content.
        TRef<TwWebValue> keyed = Decode("{" + text + ":1}");
        ASSERT_TRUE(keyed) << lead;
        EXPECT_TRUE(keyed->GetObject()->Contains(expected.c_str())) << lead;
    }
}

// Escapes next to the closing quote, and an escaped zero, which ends the
// text (of a value and of a key) as it ends the characters kept.
TEST_F(TwWebConvert, StringsEndAtTheirClosingQuote) {
    const struct {
        const char* text;
        std::u16string expected;
    } cases[] = {
        {R"("\"")", u"\""},
        {R"("a\\")", u"a\\"},
        {R"("\\\"b")", u"\\\"b"},
        {R"("")", u""},
        {R"("ab\u0000cd")", u"ab"},
        {R"("\u00e9\u0000")", u"\u00e9"},
        {"\"\xc3\xa9\\\"\"", u"\u00e9\""},
    };
    for (const auto& c : cases) {
        TRef<TwWebValue> value = Decode(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(std::u16string(value->GetStringPtr()), c.expected) << c.text;
        // The list after the key shows that reading resumes right behind the closing quote; a
        // misjudged end would lose or garble it.
        TRef<TwWebValue> keyed = Decode(std::string("{") + c.text + ":[1,[2,3],{}]}");
        ASSERT_TRUE(keyed) << c.text;
        TRef<TwWebArray> list;
        ASSERT_TRUE(keyed->GetObject()->GetArray(c.expected.c_str(), &list)) << c.text;
        EXPECT_EQ(Json(TwWebNewArrayValue(list.Get()).Get()), "[1,[2,3],{}]");
    }
}

TEST_F(TwWebConvert, MalformedOrOversizedMessagesAreRefused) {
    // Covers broken syntax, numbers beyond the double range, bad UTF-8 and the size limits. The
    // text with a raw zero byte passes its length, as the constructor would otherwise stop at that
    // byte. The last two exceed a limit by one: 65 nested arrays, and 1048577 bytes.
    const std::string refused[] = {
        "", " ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "01", "1.", ".5", "-", "1e", "+1", "tru",
        "nul", "\"open", "\"bad \\x escape\"", "\"\\u12G4\"", "\"tab\there\"", "1 2", "[1] x", "NaN", "1e400", "[-1e309]",
        "\"\xc0\xaf\"",          // overlong
        "\"\xed\xa0\x80\"",      // an encoded surrogate
        "\"\xf4\x90\x80\x80\"",  // past U+10FFFF
        "\"\xe2\x82\"",          // cut short
        std::string("\"a\0b\"", 5),
        "\"a\\\"",            // the last quote escaped: no end
        "\"a\\",               // a backslash as the last byte
        "\"\\u12\"",           // the quote inside an escape
        "[[1,2],[3,x]]", "[\"a\",[1,{\"k\":[2,]}]]", "{\"a\":[[\"b\"],[1,2,3}",
        std::string(65, '[') + std::string(65, ']'),
        std::string(1u << 20, ' ') + "1",
    };
    for (const std::string& text : refused) {
        // Starts out holding a value, so the check below proves that a refusal clears the output
        // instead of leaving it alone.
        TRef<TwWebValue> value = TwWebNewNull();
        EXPECT_FALSE(TwWebDecodeMessage(text.data(), text.size(), &value)) << text.substr(0, 40);
        EXPECT_FALSE(value);
    }
    // The limits themselves are allowed.
    EXPECT_TRUE(Decode(std::string(64, '[') + std::string(64, ']')));
    // With its two quotes this is exactly 2^20 bytes, one fewer than the padded number refused
    // above.
    std::string big = "\"" + std::string((1u << 20) - 2, 'x') + "\"";
    EXPECT_TRUE(Decode(big));
}
