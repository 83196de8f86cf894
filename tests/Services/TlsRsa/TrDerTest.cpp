// The DER reader on well-formed and damaged input: a clear refusal, the
// cursor untouched, never a read past the bytes.

#include "Services/TlsRsa/TrDer.h"

#include <gtest/gtest.h>

#include <string>

#include "Services/BigNum/BigNum.h"

// Apart from the other test files built in the same unit.
namespace TrDerTestLocal {

namespace {

// The cursor points into the bytes, which must outlive it: no temporaries.
DerCursor Cursor(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())};
}
DerCursor Cursor(std::string&&) = delete;

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

}  // namespace

TEST(TrDer, LengthsTakeOneToFourBytesAndMustFit) {
    const struct {
        const char* what;
        std::string bytes;
        bool ok;
        uint32_t length;
    } cases[] = {
        {"short form", Bytes({0x04, 0x02, 'a', 'b'}), true, 2},
        {"one length byte", Bytes({0x04, 0x81, 0x01, 'a'}), true, 1},
        {"four length bytes", Bytes({0x04, 0x84, 0x00, 0x00, 0x00, 0x01, 'a'}), true, 1},
        {"five length bytes", Bytes({0x04, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 'a'}), false, 0},
        {"the indefinite form", Bytes({0x30, 0x80, 0x00, 0x00}), false, 0},
        {"a length past the end", Bytes({0x04, 0x03, 'a', 'b'}), false, 0},
        {"length bytes past the end", Bytes({0x04, 0x84, 0x00, 0x00}), false, 0},
        {"a huge length", Bytes({0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), false, 0},
        {"a high tag number", Bytes({0x1F, 0x81, 0x01, 0x00}), false, 0},
        {"one byte", Bytes({0x04}), false, 0},
    };
    for (const auto& c : cases) {
        DerCursor cursor = Cursor(c.bytes);
        const DerCursor before = cursor;
        DerElement element;
        EXPECT_EQ(DerReadTlv(&cursor, &element), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(element.length, c.length) << c.what;
            EXPECT_EQ(cursor.left, 0u) << c.what;
        } else {
            EXPECT_EQ(cursor.data, before.data) << c.what;
        }
    }
}

TEST(TrDer, BooleansIntegersAndBitStrings) {
    bool flag = false;
    const std::string boolean = Bytes({0x01, 0x01, 0xFF});
    DerCursor cursor = Cursor(boolean);
    EXPECT_TRUE(DerReadBoolean(&cursor, &flag));
    EXPECT_TRUE(flag);
    for (const std::string& bad : {Bytes({0x01, 0x01, 0x01}), Bytes({0x01, 0x02, 0x00, 0x00}), Bytes({0x02, 0x01, 0x00})}) {
        cursor = Cursor(bad);
        EXPECT_FALSE(DerReadBoolean(&cursor, &flag));
    }

    const struct {
        std::string bytes;
        bool ok;
        int32_t value;
    } integers[] = {
        {Bytes({0x02, 0x01, 0x00}), true, 0},
        {Bytes({0x02, 0x01, 0xFF}), true, -1},
        {Bytes({0x02, 0x04, 0x7F, 0xFF, 0xFF, 0xFF}), true, INT32_MAX},
        {Bytes({0x02, 0x04, 0x80, 0x00, 0x00, 0x00}), true, INT32_MIN},
        {Bytes({0x02, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00}), false, 0},  // 2^31
        {Bytes({0x02, 0x05, 0x00, 0x7F, 0x00, 0x00, 0x00}), false, 0},  // a needless sign byte
        {Bytes({0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}), false, 0},
        {Bytes({0x02, 0x00}), false, 0},
    };
    for (const auto& c : integers) {
        int32_t value = 12345;
        cursor = Cursor(c.bytes);
        EXPECT_EQ(DerReadSmallInteger(&cursor, &value), c.ok) << c.bytes.size();
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    CBigNum big;
    const std::string positive = Bytes({0x02, 0x03, 0x00, 0x80, 0x01});
    cursor = Cursor(positive);
    ASSERT_TRUE(DerReadBigInteger(&cursor, &big));
    EXPECT_EQ(big.Word(0), 0x8001u);
    const std::string negative = Bytes({0x02, 0x02, 0x80, 0x01});
    cursor = Cursor(negative);
    EXPECT_FALSE(DerReadBigInteger(&cursor, &big));  // negative

    const uint8_t* bits = nullptr;
    uint32_t bitCount = 0;
    const std::string bitString = Bytes({0x03, 0x02, 0x01, 0xFE});
    cursor = Cursor(bitString);
    ASSERT_TRUE(DerReadBitString(&cursor, &bits, &bitCount));
    EXPECT_EQ(bitCount, 7u);
    for (const std::string& bad : {Bytes({0x03, 0x02, 0x08, 0x00}), Bytes({0x03, 0x02, 0x01, 0x01}),
                                   Bytes({0x03, 0x01, 0x01}), Bytes({0x03, 0x00})}) {
        cursor = Cursor(bad);
        EXPECT_FALSE(DerReadBitString(&cursor, &bits, &bitCount));
    }
}

TEST(TrDer, TimesAreUtcDatesThatExist) {
    const auto time = [](uint8_t tag, const std::string& text) {
        return std::string(1, static_cast<char>(tag)) + std::string(1, static_cast<char>(text.size())) + text;
    };
    const auto fileTime = [](int year, int month, int day, int hour, int minute, int second) {
        return TimeDescToFileTime({year, month, day, 0, hour, minute, second});
    };
    const struct {
        std::string bytes;
        FileTime value;  // 0: refused
    } cases[] = {
        {time(23, "491231235959Z"), fileTime(2049, 12, 31, 23, 59, 59)},
        {time(23, "500101000000Z"), fileTime(1950, 1, 1, 0, 0, 0)},
        {time(24, "20380119031408Z"), fileTime(2038, 1, 19, 3, 14, 8)},
        {time(23, "491231235959"), 0},
        {time(23, "4912312359Z"), 0},
        {time(23, "491331235959Z"), 0},
        {time(24, "20230230000000Z"), 0},
        {time(23, "49123123595AZ"), 0},
        {time(24, "491231235959Z"), 0},
        {time(4, "491231235959Z"), 0},
    };
    for (const auto& c : cases) {
        DerCursor cursor = Cursor(c.bytes);
        FileTime value = 0;
        EXPECT_EQ(DerReadTime(&cursor, &value), c.value != 0) << c.bytes.substr(2);
        EXPECT_EQ(value, c.value) << c.bytes.substr(2);
    }
}

TEST(TrDer, AlgorithmsAreAnOidWithNullAndNothingElse) {
    const std::string sha256Rsa = Bytes({0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0B});
    const std::string null = Bytes({0x05, 0x00});
    const auto sequence = [](const std::string& content) {
        return std::string(1, 0x30) + std::string(1, static_cast<char>(content.size())) + content;
    };
    uint32_t id = 0;
    const std::string algorithm = sequence(sha256Rsa + null);
    DerCursor cursor = Cursor(algorithm);
    ASSERT_TRUE(DerReadAlgorithm(&cursor, &id));
    EXPECT_EQ(id, static_cast<uint32_t>(DER_OID_SHA256_WITH_RSA));
    const std::string md5Rsa = Bytes({0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x04});
    for (const std::string& bad : {sequence(sha256Rsa), sequence(sha256Rsa + null + null), sequence(md5Rsa + null),
                                   sequence(sha256Rsa + Bytes({0x05, 0x01, 0x00}))}) {
        cursor = Cursor(bad);
        EXPECT_FALSE(DerReadAlgorithm(&cursor, &id));
    }
}

}  // namespace TrDerTestLocal
