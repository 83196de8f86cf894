// String records written and read back: plain, packed and enciphered; the
// notation of coded strings; the voice and variant tables.

#include "Core/Basics/Bytes.h"
#include "Engine/Text/TextPack.h"
#include "tests/Engine/Text/TextTestSupport.h"

namespace {

using TextRecord = TextTest;

// A record as the writer produced it, with its header read back from those same bytes.
struct Written {
    std::vector<uint8_t> bytes;
    TextRecordHeader header;
};

// Writes the text as one record; key 0 means it is not enciphered. A refused text fails the
// calling test through the EXPECT.
Written Write(const std::u16string& text, uint64_t key = 0) {
    TArray<uint8_t> record;
    EXPECT_TRUE(TextWriteRecord(text.data(), static_cast<unsigned>(text.size()), key, &record));
    Written out{std::vector<uint8_t>(record.begin(), record.end()), {}};
    out.header = TextRecordReadHeader(out.bytes.data());
    return out;
}

// Decodes a record into plain text, taken up to its terminating zero. With the wrong key the
// result is some other text, and a keyed record read with key 0 comes back empty.
std::u16string Read(const std::vector<uint8_t>& record, uint64_t key = 0) {
    TArray<uint8_t> bytes;
    TextWordArray text;
    TextDecodeRecord(record.data(), key, &bytes, &text);
    return std::u16string(text.Data());
}

// The width follows from the characters used. For the keyed Korean text, 0xCC45 - 0xAC00 is 8261,
// which needs 14 bits above a base. In the keyed text that mixes Latin and Chinese, only the
// Chinese characters set the span: 0x6587 - 0x4E2D is 5978, so 13 bits do. Unkeyed records have no
// base.
TEST_F(TextRecord, TextsComeBackInTheSmallestFormTheirKeyAllows) {
    const struct {
        std::u16string text;
        uint64_t key;
        unsigned bits;  // 16: plain
        bool based;
    } cases[] = {
        {u"", 0, 16, false},
        {u"the rest is silence", 0, 4, false},
        {u"Hello, World!", 0, 7, false},
        {u"\u00c9t\u00e9", 0, 9, false},
        {u"\ucc45\uc774", 0, 16, false},
        {u"\ucc45\uc774\uac00\ub098", 0x1234567890ull, 14, true},
        {u"plain \u4e2d\u6587 with a key", 0x77ull, 13, true},
        {u"A\uffee", 0x77ull, 16, true},
        {u"\u79d8\u5bc6", 0x77ull, 13, true},
        {u"eat", 0x77ull, 3, true},
        {u"1,234[sep]%num1%\n", 0, 7, false},
    };
    for (const auto& c : cases) {
        const Written written = Write(c.text, c.key);
        // The size in the header covers the whole record, header included.
        EXPECT_EQ(written.header.size, written.bytes.size()) << Narrow(c.text);
        EXPECT_EQ(written.header.bits, c.bits) << Narrow(c.text);
        EXPECT_EQ(written.header.base != 0, c.based) << Narrow(c.text);
        EXPECT_EQ(Read(written.bytes, c.key), c.text) << Narrow(c.text);
        if (c.key && !c.text.empty()) {
            EXPECT_NE(Read(written.bytes, c.key + 1), c.text) << Narrow(c.text);
            // Without its key a keyed record is empty, never deciphered noise.
            EXPECT_EQ(Read(written.bytes, 0), u"") << Narrow(c.text);
        }
    }
}

TEST_F(TextRecord, RecordsThatCannotBeWrittenAreRefused) {
    TArray<uint8_t> record;
    // The length of 3 is passed because the text has a zero in its middle; reading stops at a
    // zero, so such a text could not come back whole.
    const std::u16string zero(u"a\0b", 3);
    EXPECT_FALSE(TextWriteRecord(zero.data(), 3, 0, &record));
    // Unkeyed, this character is stored plain, so 40000 of them take 80000 bytes, too many for one
    // record.
    const std::u16string huge(40000, u'\u4e2d');
    EXPECT_FALSE(TextWriteRecord(huge.data(), static_cast<unsigned>(huge.size()), 0, &record));
    // A keyed text whose characters span more than 16-bit indices reach.
    const std::u16string wide(u"\x0001\uffff");
    EXPECT_FALSE(TextWriteRecord(wide.data(), 2, 0x77, &record));
    // The same text is accepted without a key, since an unkeyed record needs no base and can hold
    // it plain.
    EXPECT_TRUE(TextWriteRecord(wide.data(), 2, 0, &record));
    record.Clear();
    EXPECT_EQ(record.Count(), 0u);
}

TEST_F(TextRecord, TheNotationReadsWhatItWrites) {
    const char16_t* notations[] = {
        u"{1}",
        u"{710664#18446744073709551615 n1=0 s2=\"a\\\"b\\\\c\\u0009\" c3=({2}\"x\"{3 n6=4294967295})}{4}",
        u"\"lit\"{5 k19=7}",
        u"{6 c1=()}",
    };
    for (const char16_t* notation : notations) {
        const std::u16string words = Coded(notation);
        // Checks both directions: the words print as the notation they came from, and that print
        // parses to the same words. The samples reach the largest 64-bit key and 32-bit number,
        // escapes, an empty coded parameter and a k parameter.
        EXPECT_EQ(Notation(words), notation);
        EXPECT_EQ(Coded(Notation(words).c_str()), words);
    }
    // Words outside the grammar are shown raw.
    EXPECT_EQ(Notation(std::u16string{0x0101, 0x0004, TERM_INTERMEDIATE, 0}), u"{1 <0x0004>}<0x0001>");
}

// Places count characters from 0, so "hello" fails at 0 and the unclosed "{1" at 2, its end. The
// run of twenty nines fails at 20, its last digit, because nineteen of them still fit in 64 bits.
TEST_F(TextRecord, MalformedNotationIsRefusedWithItsPlace) {
    const struct {
        const char16_t* notation;
        const char* error;
    } cases[] = {
        {u"{", "a number expected at character 1"},
        {u"{1", "an unclosed '{' at character 2"},
        {u"{1 x1=2}", "a parameter n, s, c or k expected at character 3"},
        {u"{1 n7=2}", "a parameter position from 1 to 6 expected at character 5"},
        {u"{1 s1=\"ab}", "an unclosed quote at character 10"},
        {u"{1#5}", "a key below 0x7F00 cannot be written at character 4"},
        {u"{1 c1=({2}}", "'{' or '\"' expected at character 10"},
        {u"{99999999999999999999}", "a number past 64 bits at character 20"},
        {u"{1 s1=\"\\q\"}", "an unknown escape at character 8"},
        {u"hello", "'{' or '\"' expected at character 0"},
    };
    for (const auto& c : cases) {
        TArray<char16_t> words;
        char error[128] = "";
        EXPECT_FALSE(TextNotationParse(c.notation, &words, error, sizeof error)) << Narrow(c.notation);
        EXPECT_STREQ(error, c.error) << Narrow(c.notation);
    }
}

TEST_F(TextRecord, VoicesAndVariantsAreFoundByTextId) {
    // Id 20 is in both tables, which lets the test see which of them answers first.
    TextPackVoice voices[] = {{10, 100}, {20, 200}, {30, 300}};
    TextPackVoices voiceTable{3, voices};
    TextPackVariantId pairs[] = {{1}, {2}, {3}};
    TextPackVariant variants[] = {{20, 0, nullptr}, {40, 3, pairs}};
    TextPackVariants variantTable{2, variants};
    uint32_t first = 9;
    uint32_t second = 9;
    // Before any table is set, the call still overwrites both results with 0.
    TextGetVariant(40, 0, true, &first, &second);
    EXPECT_EQ(first + second, 0u);  // no tables yet
    TextSetPackTables(&voiceTable, &variantTable);

    EXPECT_EQ(TextGetVoiceId(20), 200u);
    EXPECT_EQ(TextGetVoiceId(25), 0u);
    const struct {
        uint32_t id;
        uint32_t index;
        bool wantSecond;
        uint32_t first;
        uint32_t second;
    } cases[] = {
        {40, 0, true, 1, 2}, {40, 0, false, 1, 0}, {40, 1, true, 3, 0}, {40, 2, true, 0, 0}, {41, 0, true, 0, 0},
    };
    // Text 40 has three ids, read in pairs: index 0 gives 1 and 2, index 1 gives 3 alone, and
    // index 2 would begin past the end and gives zeros. An unknown text id gives zeros too.
    for (const auto& c : cases) {
        TextGetVariant(c.id, c.index, c.wantSecond, &first, &second);
        EXPECT_EQ(first, c.first) << c.id << " " << c.index;
        EXPECT_EQ(second, c.second) << c.id << " " << c.index;
    }
    // The voice wins over the variant entry of the same id and leaves the second result 0; text 40
    // has no voice and falls back to its variants.
    TextGetVoiceOrVariant(20, 0, true, &first, &second);
    EXPECT_EQ(first, 200u);
    EXPECT_EQ(second, 0u);
    TextGetVoiceOrVariant(40, 0, true, &first, &second);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    // The tables are locals of this test, so they are taken out before it returns and later
    // lookups cannot reach them.
    TextSetPackTables(nullptr, nullptr);
}

}  // namespace
