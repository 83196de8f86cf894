/*
 * Checks the network address type through its text form: parsing, printing, classification,
 * comparison and arithmetic. Most tests build addresses with Parse and read results back with
 * Text, so a fault in either helper's function shows up widely. IPv4 and IPv6 share one 28-byte
 * structure, and an all-zero one stands for no address. Port 0 means unset, and matches other
 * ports when addresses are tested for equality.
 */
#include "Core/Platform/Common/Address.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "tests/Support/TestDataHome.h"

namespace {

// A failed parse is recorded with its text, but the test goes on with whatever address was left.
NetAddress Parse(const char* text, uint16_t port = 0) {
    NetAddress address;
    EXPECT_TRUE(AddressParseA(&address, text, port)) << text;
    return address;
}

// Prints through both the narrow and the wide function and requires the same text, so every check
// made with it covers both.
std::string Text(const NetAddress& address, unsigned format) {
    char buffer[ADDRESS_TEXT_CHARS];
    AddressToStringA(address, sizeof buffer, buffer, format);
    char16_t wide[ADDRESS_TEXT_CHARS];
    AddressToString(address, ADDRESS_TEXT_CHARS, wide, format);
    EXPECT_EQ(TestNarrow(wide), buffer);
    return buffer;
}

}  // namespace

TEST(Address, KeepsTheTwentyEightByteLayout) {
    NetAddress address = Parse("1.2.3.4:258");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&address);
    // Family 2 is stored low byte first and the port high byte first: 258 is 0x0102, hence 1, 2.
    // The four address bytes follow, and the rest must be zero.
    const uint8_t expected[28] = {2, 0, 1, 2, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(bytes, expected, 28), 0);
    address = Parse("[::1]:80");
    // The pointer still views the same object after the assignment. IPv6 is family 23, its port
    // ends at byte 3, and its sixteen address bytes fill 8 to 23, so the final 1 of ::1 is at byte
    // 23.
    EXPECT_EQ(bytes[0], 23);
    EXPECT_EQ(bytes[3], 80);
    EXPECT_EQ(bytes[23], 1);
    EXPECT_EQ(AddressGetSockAddrLength(address), 28u);
    EXPECT_TRUE(AddressIsZero(NetAddress()));
}

TEST(Address, ParsesAndPrintsBothFamilies) {
    struct Case {
        const char* text;
        uint16_t defaultPort;
        const char* withPort;  // format 1; null: the text does not parse
        const char* withoutPort;
    };
    const Case cases[] = {
        {"10.0.0.1:8080", 1, "10.0.0.1:8080", "10.0.0.1"},
        {"10.1", 5, "10.1.0.0:5", "10.1.0.0"},
        {"  0x7f.1", 0, "127.1.0.0:0", "127.1.0.0"},
        {"010.0.0.1 trailing", 0, "8.0.0.1:0", "8.0.0.1"},
        {"1.2.3.4:0x50", 0, "1.2.3.4:80", "1.2.3.4"},
        {"[::1]:99", 7, "[::1]:99", "[::1]"},
        {"[::1]", 0, "[::1]", "[::1]"},
        {"[fe80::1%3]:1", 0, "[fe80::1%3]:1", "[fe80::1%3]"},
        {"[::ffff:1.2.3.4]:9", 0, "[::ffff:1.2.3.4]:9", "[::ffff:1.2.3.4]"},
        {"1.2.3.256", 0, nullptr, nullptr},
        {"0.0.0.0", 0, nullptr, nullptr},
        {"1.2.3.4.5", 0, nullptr, nullptr},
        {"1.2.3.4x", 0, nullptr, nullptr},
        {"1..2", 0, nullptr, nullptr},
        {"10.0.0.1:70000", 0, nullptr, nullptr},
        {"host.name", 0, nullptr, nullptr},
        {"[::1", 0, nullptr, nullptr},
        {"[zz::1]", 0, nullptr, nullptr},
        {"", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        NetAddress address;
        // An invalid family is planted so that a failed parse must be seen to clear the address,
        // not merely leave it alone.
        address.family = 99;
        const bool parsed = AddressParseA(&address, c.text, c.defaultPort);
        EXPECT_EQ(parsed, c.withPort != nullptr) << c.text;
        if (!parsed) {
            EXPECT_TRUE(AddressIsZero(address)) << c.text;
            continue;
        }
        EXPECT_EQ(Text(address, ADDRESS_FORMAT_ADDRESS_PORT), c.withPort) << c.text;
        EXPECT_EQ(Text(address, ADDRESS_FORMAT_ADDRESS), c.withoutPort) << c.text;
    }
    EXPECT_EQ(Text(NetAddress(), ADDRESS_FORMAT_ADDRESS_PORT), "0.0.0.0");
    NetAddress odd;
    odd.family = 7;
    EXPECT_EQ(Text(odd, ADDRESS_FORMAT_ADDRESS), "InvalidAddr v?");
}

TEST(Address, ClassifiesAddresses) {
    struct Case {
        const char* text;
        unsigned type;
    };
    const Case cases[] = {
        {"127.0.0.1", ADDRESS_TYPE_LOOPBACK},       {"127.1.0.1", ADDRESS_TYPE_LOOPBACK_OTHER},
        {"172.31.255.255", ADDRESS_TYPE_PRIVATE_172}, {"172.32.0.1", ADDRESS_TYPE_PUBLIC},
        {"10.9.8.7", ADDRESS_TYPE_PRIVATE_10},       {"192.168.1.1", ADDRESS_TYPE_PRIVATE_192},
        {"169.254.0.9", ADDRESS_TYPE_LINK_LOCAL},    {"8.8.8.8", ADDRESS_TYPE_PUBLIC},
        {"[::1]", ADDRESS_TYPE_LOOPBACK},            {"[fd00::5]", ADDRESS_TYPE_PRIVATE_192},
        {"[fe80::1]", ADDRESS_TYPE_LINK_LOCAL},      {"[fe7f::1]", ADDRESS_TYPE_PUBLIC},
        {"[2001:db8::1]", ADDRESS_TYPE_PUBLIC},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressGetType(Parse(c.text)), c.type) << c.text;
}

TEST(Address, ComparesWithPortsAsWildcardsAndMappedAsIPv4) {
    EXPECT_TRUE(AddressEqual(Parse("1.2.3.4"), Parse("1.2.3.4:80")));
    EXPECT_TRUE(AddressEqual(Parse("1.2.3.4:80"), Parse("[::ffff:1.2.3.4]:80")));
    EXPECT_FALSE(AddressEqual(Parse("1.2.3.4:80"), Parse("1.2.3.4:81")));
    EXPECT_TRUE(AddressNotEqual(Parse("[::1]"), Parse("[::2]")));
    EXPECT_TRUE(AddressEqual(NetAddress(), NetAddress()));
    EXPECT_FALSE(AddressEqual(NetAddress(), Parse("1.2.3.4")));

    // Order follows the numeric bytes, not the text, where "10" would come before "9". IPv4 sorts
    // ahead of IPv6, and ports play no part.
    EXPECT_TRUE(AddressLess(Parse("9.9.9.9"), Parse("10.0.0.1")));
    EXPECT_TRUE(AddressLess(Parse("255.0.0.1"), Parse("[::1]")));
    EXPECT_TRUE(AddressGreater(Parse("[::2]"), Parse("[::1]")));
    EXPECT_FALSE(AddressLess(Parse("1.2.3.4:1"), Parse("1.2.3.4:2")));
    EXPECT_EQ(AddressCompare(Parse("1.2.3.4"), Parse("[::ffff:1.2.3.4]")), 0);
    EXPECT_EQ(AddressCompare(Parse("1.2.3.4"), Parse("[::1]")), -1);
    // The result is the difference of the ports, 5 - 3, so callers must test its sign rather than
    // compare with 1.
    EXPECT_EQ(AddressCompareWithPort(Parse("1.2.3.4:5"), Parse("1.2.3.4:3")), 2);
    EXPECT_EQ(AddressHash(Parse("1.2.3.4:5")), AddressHash(Parse("1.2.3.4:5")));
    EXPECT_NE(AddressHash(Parse("1.2.3.4:5")), AddressHash(Parse("1.2.3.4:6")));
}

TEST(Address, PartsAndArithmetic) {
    NetAddress out;
    // The network part is the first three bytes for IPv4 and the first four groups for IPv6; the
    // port is dropped.
    AddressGetNetwork(&out, Parse("10.1.2.3:80"));
    EXPECT_EQ(Text(out, ADDRESS_FORMAT_ADDRESS_PORT), "10.1.2.0:0");
    AddressGetNetwork(&out, Parse("[2001:db8:1:2:3:4:5:6]"));
    EXPECT_EQ(Text(out, ADDRESS_FORMAT_ADDRESS), "[2001:db8:1:2::]");
    // 255 + 2 is 257, so the last byte becomes 1 and a carry goes into the third.
    AddressAdd(&out, Parse("10.0.0.255"), 2);
    EXPECT_EQ(Text(out, ADDRESS_FORMAT_ADDRESS), "10.0.1.1");
    AddressSubtract(&out, Parse("[2001:db8::1:0]"), 1);
    EXPECT_EQ(Text(out, ADDRESS_FORMAT_ADDRESS), "[2001:db8::1:ffff]");
    // Unmapping changes the family but keeps the port.
    AddressUnmapV4(&out, Parse("[::ffff:1.2.3.4]:9"));
    EXPECT_TRUE(AddressIsIPv4(out));
    EXPECT_EQ(AddressGetPort(out), 9);
    EXPECT_EQ(AddressGetIPv4(Parse("[::ffff:1.2.3.4]")), 0x01020304u);

    NetAddress empty;
    // Setting a port on an empty address turns it into an IPv4 address, since the port needs a
    // family to belong to.
    AddressSetPort(&empty, 81);
    EXPECT_TRUE(AddressIsIPv4(empty));
    EXPECT_EQ(AddressGetPort(empty), 81);

    TArray<NetAddress> loopback;
    AddressGetLoopbackAddresses(443, &loopback);
    // The count is asserted because the lines below index both entries, IPv4 first and then IPv6.
    ASSERT_EQ(loopback.Count(), 2u);
    EXPECT_EQ(Text(loopback[0], ADDRESS_FORMAT_ADDRESS_PORT), "127.0.0.1:443");
    EXPECT_EQ(Text(loopback[1], ADDRESS_FORMAT_ADDRESS_PORT), "[::1]:443");
}
