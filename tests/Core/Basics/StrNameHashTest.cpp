// Name hashes and mangled name parts against independent computations:
// the plain string hash for the name hash, OpenSSL's SHA-256 with a
// hand-written FNV fold and Base64 for the mangled parts.

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>

#include "Core/Basics/Str.h"

namespace {

std::u16string WithoutDots(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c != u'.')
            out += c;
    }
    return out;
}

std::u16string Mangled(const std::u16string& part) {
    std::string bytes;
    for (char16_t c : part) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    unsigned char digest[32];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    uint64_t value = 0xCBF29CE484222325ull;
    for (unsigned w = 0; w < 8; ++w) {
        for (unsigned b = 0; b < 4; ++b) {
            uint32_t rest = 0;
            for (unsigned k = b; k < 4; ++k)
                rest |= static_cast<uint32_t>(digest[w * 4 + k]) << ((k - b) * 8);
            value = (value ^ rest) * 0x100000001B3ull;
        }
    }
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The first 5 characters of the Base64 of 8 bytes come from the first 30 bits.
    const uint32_t head = static_cast<uint32_t>(value & 0xFF) << 24 | static_cast<uint32_t>((value >> 8) & 0xFF) << 16 |
                          static_cast<uint32_t>((value >> 16) & 0xFF) << 8 | static_cast<uint32_t>((value >> 24) & 0xFF);
    std::u16string out;
    for (unsigned i = 0; i < 5; ++i)
        out += static_cast<char16_t>(ALPHABET[(head >> (26 - 6 * i)) & 63]);
    return out;
}

}  // namespace

TEST(StrNameHash, IsThePlainHashWithDotsLeftOutWhenAsked) {
    for (const std::u16string name : {u"", u"Sword", u"Items.Weapons.Sword", u"..", u"\u00e9p\u00e9e.\u4e00"}) {
        const uint32_t plain = StrHash(name.c_str());
        EXPECT_EQ(StrHashName(name.c_str(), false), plain ? plain : 0x325D1EAEu);
        const uint32_t skipped = StrHash(WithoutDots(name).c_str());
        EXPECT_EQ(StrHashName(name.c_str(), true), skipped ? skipped : 0x325D1EAEu);
    }
    EXPECT_EQ(StrHashName(nullptr, true), 0u);
    EXPECT_NE(StrHashName(u"a.b", false), StrHashName(u"a.b", true));
}

TEST(StrNameHash, MangledPartsMatchTheDigestFold) {
    for (const std::u16string part : {u"", u"Sword", u"Items.Weapons", u"\u4e00\u4e8c\u4e09", u"a"}) {
        char16_t out[STR_MANGLE_PART_CHARS + 3];
        std::fill(std::begin(out), std::end(out), u'#');
        MangleNamePart(part.c_str(), out, STR_MANGLE_PART_CHARS);
        EXPECT_EQ(std::u16string(out), Mangled(part));
        EXPECT_EQ(out[STR_MANGLE_PART_CHARS], u'#');  // nothing past the buffer
    }
}
