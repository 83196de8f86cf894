/*
 * Exercises JSON parsing, the reference-counted value tree and the JSON writer through their
 * public calls. The parsing tests feed text to JsoParse through a small owner struct, then check
 * either the resulting tree or the exact error text. The container test builds values by hand and
 * follows their reference counts, so the order of its Set, Remove and Release calls matters. The
 * writer test compares a whole output string, and the last test provokes misuse that must trip an
 * assertion.
 */
#include "Services/Json/Old/JsoValue.h"
#include "Services/Json/Old/JsoWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"

namespace {

// Constructing a std::u16string from a null pointer is undefined, so null is mapped to a visible
// marker. A null result therefore fails a comparison with u"" instead of passing as an empty
// string.
std::u16string Str(const char16_t* text) { return text ? std::u16string(text) : u"<null>"; }

// Releases the parsed root when the test ends.
struct Parsed {
    explicit Parsed(const char* text) : value(JsoParse(text, &error)) {}
    ~Parsed() {
        if (value)
            value->Release();
    }
    // Must stay declared before value: members are initialised in declaration order, and the
    // initialiser of value hands &error to the parser.
    TString<char> error;
    JsoValue* value;
};

}  // namespace

TEST(Jso, ParsesATreeWithCommentsAnywhere) {
    Parsed p("/* head */ {\n"
             "  \"n\": 3, // three\n"
             "  \"neg\": -1, \"half\": 2.5, \"big\": 4000000000,\n"
             "  \"s\": \"caf\\u00e9 \\ud83d\\ude00\\t\", \"e\": \"\",\n"
             "  \"list\": [1, [true, false, null], {},],\n"
             "  \"n\": 4,\n"
             "} trailing text is not read");
    // The fatal form leaves the test here on a failed parse, before the null root is dereferenced
    // below, and prints the parser's message.
    ASSERT_NE(p.value, nullptr) << p.error.Str();
    EXPECT_STREQ(p.error.Str(), "");
    const JsoObject* root = p.value->GetObject();
    // Eight members are written but "n" appears twice, so seven remain: n, neg, half, big, s, e
    // and list. The trailing comma adds none.
    EXPECT_EQ(root->Count(), 7u);
    EXPECT_EQ(root->GetInt(u"n"), 4);  // the later member replaced the earlier
    EXPECT_TRUE(root->IsInt(u"n") && root->IsUnsigned(u"n"));
    EXPECT_TRUE(root->IsInt(u"neg"));
    EXPECT_FALSE(root->IsUnsigned(u"neg"));
    EXPECT_FALSE(root->IsInt(u"half") || root->IsUnsigned(u"half"));
    EXPECT_TRUE(root->IsDouble(u"half"));
    // 4000000000 is above the signed 32-bit maximum of 2147483647 but below the unsigned one of
    // 4294967295, so just the unsigned check accepts it.
    EXPECT_FALSE(root->IsInt(u"big"));
    EXPECT_TRUE(root->IsUnsigned(u"big"));
    EXPECT_EQ(root->GetUnsigned(u"big"), 4000000000u);
    // The escapes d83d and de00 are a surrogate pair: 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, a
    // single character.
    EXPECT_EQ(Str(root->GetString(u"s")), u"caf\u00e9 \U0001F600\t");
    EXPECT_EQ(Str(root->GetString(u"e")), u"");
    const JsoArray* list = root->GetArray(u"list");
    ASSERT_EQ(list->Count(), 3u);
    EXPECT_EQ(list->GetDouble(0), 1.0);
    EXPECT_TRUE(list->GetArray(1)->GetBool(0));
    EXPECT_TRUE(list->GetArray(1)->IsNull(2));
    EXPECT_EQ(list->GetObject(2)->Count(), 0u);

    // Members that are not there read as nothing.
    EXPECT_FALSE(root->Has(u"absent"));
    // An absent member is not the same as one holding null, so IsNull is false here too.
    EXPECT_FALSE(root->IsNull(u"absent"));
    EXPECT_EQ(root->GetInt(u"absent"), 0);
    EXPECT_EQ(Str(root->GetString(u"absent")), u"");
    EXPECT_EQ(root->GetObject(u"absent"), nullptr);

    TArray<TString<char16_t>> names;
    root->GetNames(&names);
    EXPECT_EQ(names.Count(), 7u);
}

TEST(Jso, ParseErrors) {
    // Each input must give a null value and exactly this message. An error inside nested
    // containers fails the whole parse: no partial tree comes back.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "Unexpected end of stream"},
        {"   // only a comment", "Unexpected end of stream"},
        {"tru", "Expected 'true' or 'false'"},
        {"nil", "Unexpected token 'i', expected 'u'"},
        {"@", "Unexpected token: '@'"},
        {"-", "Unexpected token: '-'"},
        {"\"a\x01\"", "Invalid string character: 0x1"},
        {"\"abc", "Unexpected end of string"},
        {"\"\\u12g4\"", "Unicode escape must be followed by 4 hex characters"},
        {"\"\\q\"", "Invalid escape character: 'q'"},
        {"[1 2]", "Unexpected token '2', expected ']'"},
        {"[1", "Unexpected end of stream"},
        {"{1:2}", "Unexpected token '1', expected '\"'"},
        {"{\"a\" 2}", "Unexpected token '2', expected ':'"},
        {"{\"a\":2 \"b\"}", "Unexpected token '\"', expected '}'"},
        {"[[1, {\"a\": nul}]]", "Unexpected token '}', expected 'l'"},
        // Beyond a double's range, and the conversion's words for infinity and NaN.
        {"1e309", "Number out of range"},
        {"[1, {\"a\": -1e400}]", "Number out of range"},
        {"-inf", "Number out of range"},
        {"-nan", "Number out of range"},
    };
    for (const auto& c : cases) {
        Parsed p(c.text);
        EXPECT_EQ(p.value, nullptr) << c.text;
        EXPECT_STREQ(p.error.Str(), c.error) << c.text;
    }
    EXPECT_EQ(JsoParse("x", nullptr), nullptr);  // no error text wanted
}

TEST(Jso, DeepNestingIsAParseError) {
    // The limit is inclusive: 256 nested arrays parse, 257 do not, and a far larger depth must end
    // in the same ordinary error.
    for (unsigned depth : {256u, 257u, 100000u}) {
        const std::string text = std::string(depth, '[') + std::string(depth, ']');
        Parsed p(text.c_str());
        EXPECT_EQ(p.value != nullptr, depth <= 256) << depth;
        if (!p.value) {
            EXPECT_STREQ(p.error.Str(), "Nesting deeper than 256 levels");
        }
    }
}

TEST(Jso, ArraysAndObjectsHoldReferences) {
    JsoArray* array = JsoArray::Create();
    array->AppendInt(1);
    array->AppendString(u"two");
    array->AppendUnsigned(3);
    array->InsertBool(true, 0);
    // An index past the end appends: with four elements present, 99 puts the null at index 4.
    array->InsertNull(99);
    EXPECT_EQ(array->Count(), 5u);
    EXPECT_TRUE(array->GetBool(0));
    EXPECT_TRUE(array->IsNull(4));
    array->RemoveAt(0);  // the last element takes its place
    EXPECT_TRUE(array->IsNull(0));
    EXPECT_EQ(array->Count(), 4u);

    JsoValue* shared = JsoValue::CreateDouble(0.5);
    array->Set(1, shared);
    // One reference belongs to this test and one to the array; Set adds its own and leaves the
    // caller's in place.
    EXPECT_EQ(shared->RefCount(), 2u);
    JsoObject* object = JsoObject::Create();
    object->Set(u"shared", shared);
    object->SetArray(u"array", array);
    EXPECT_EQ(shared->RefCount(), 3u);
    EXPECT_EQ(array->RefCount(), 2u);
    // Replacing a value with itself must balance out: the reference gained equals the one dropped,
    // so the count stays at 3.
    object->Set(u"shared", shared);  // the same value again
    EXPECT_EQ(shared->RefCount(), 3u);
    object->Remove(u"shared");
    EXPECT_EQ(shared->RefCount(), 2u);
    // Gives up just the test's reference. The object still holds the array, so the array and its
    // hold on shared last until the object goes.
    array->Release();
    object->Release();  // frees the array and its elements
    EXPECT_EQ(shared->RefCount(), 1u);
    shared->Release();
}

TEST(Jso, WriterWritesNamedMembersEscaped) {
    JsoWriter writer;
    // A null name suits the root and array elements, which have no key; containers that are object
    // members, like "list" below, need one.
    writer.BeginObject(nullptr);
    writer.WriteInt(u"a", -1);
    writer.WriteUnsigned(u"b", 4000000000u);
    writer.WriteString(u"c", u"say \"hi\"\\\n\u00e9");
    writer.WriteFloat(u"d", 0.5f);
    writer.BeginArray(u"list");
    writer.BeginObject(nullptr);
    writer.WriteString(u"e", u"");
    writer.End();
    writer.BeginObject(nullptr);
    writer.End();
    // End takes no argument and closes the innermost open container: here the list, and on the
    // next call the root object.
    writer.End();
    writer.End();
    EXPECT_EQ(Str(writer.Buffer().Str()),
              u"{\"a\":-1,\"b\":4000000000,\"c\":\"say \\\"hi\\\"\\\\\\n\\u00e9\",\"d\":0.500000,"
              u"\"list\":[{\"e\":\"\"},{}]}");
}

class JsoAssertions : public TestDataHome {};

// The second argument is either an assertion's message or the text of its condition, so rewording
// a condition in the checked code means updating it here.
TEST_F(JsoAssertions, MisuseIsAnAssertion) {
    EXPECT_ASSERTION(JsoValue::CreateNull()->GetBool(), "Not a boolean");
    EXPECT_ASSERTION(JsoValue::CreateBool(true)->GetInt(), "Not a number");
    EXPECT_ASSERTION(JsoValue::CreateNull()->GetString(), "Not a string");
    EXPECT_ASSERTION(JsoValue::CreateNull()->GetArray(), "Not an array");
    EXPECT_ASSERTION(JsoValue::CreateNull()->GetObject(), "Not an object");
    EXPECT_ASSERTION(JsoValue::CreateString(nullptr), "value != NULL");
    EXPECT_ASSERTION(JsoValue::CreateArray(nullptr), "value != NULL");
    // The root must be an object, so opening an array on a fresh writer asserts.
    EXPECT_ASSERTION(
        {
            JsoWriter w;
            w.BeginArray(nullptr);
        },
        "state == STATE_DICT");
    EXPECT_ASSERTION(
        {
            JsoWriter w;
            w.BeginObject(nullptr);
            w.WriteInt(u"", 1);
        },
        "!name.IsNullOrEmpty()");
    // Named writes need an object as the innermost container; here the open array is on top of the
    // state stack, although an object encloses it.
    EXPECT_ASSERTION(
        {
            JsoWriter w;
            w.BeginObject(nullptr);
            w.BeginArray(u"l");
            w.WriteInt(u"x", 1);
        },
        "m_state.Top()->TestBit(STATE_DICT)");
    EXPECT_ASSERTION(
        {
            JsoWriter w;
            w.End();
        },
        "m_state.Count() > 0");
}
