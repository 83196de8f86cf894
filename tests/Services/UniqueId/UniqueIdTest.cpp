/*
 * Checks 64-bit ids made of whole seconds since 2001 in the high half and a counter XORed with a
 * host value in the low half. A fake clock makes the first test exact, addresses supply the host
 * value in the second, and the third shares one generator between threads.
 */
#include "Services/UniqueId/UniqueId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Address.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestPlatform.h"

namespace {

constexpr FileTime SecondsAfter2001(uint32_t seconds) {
    // The seconds become a FileTime before the multiplication, so the product is not cut to 32
    // bits.
    return TIME_FILETIME_2001 + FileTime{seconds} * TIME_TICKS_PER_SECOND;
}

}  // namespace

TEST(UniqueId, TheTimeAboveACounterMixedWithTheHost) {
    CFakeClock clock(0, SecondsAfter2001(1000));
    CUniqueIdGenerator generator(0xC0A80107);  // 192.168.1.7
    const uint64_t first = generator.Next();
    const uint64_t second = generator.Next();
    // The counter starts at 1: 1 ^ 0xC0A80107 = 0xC0A80106, and the second id gets 2 ^ 0xC0A80107
    // = 0xC0A80105.
    EXPECT_EQ(first, (uint64_t{1000} << 32) | (1u ^ 0xC0A80107u));
    EXPECT_EQ(second, (uint64_t{1000} << 32) | (2u ^ 0xC0A80107u));
    EXPECT_NE(static_cast<uint32_t>(first), static_cast<uint32_t>(second));  // same second, other low words

    // The low words repeat only after the counter wraps: the time tells those apart.
    CFakeClock::SetFileTime(SecondsAfter2001(1001) + TIME_TICKS_PER_SECOND / 2);
    // The half second is dropped, so 1001.5 s counts as 1001.
    EXPECT_EQ(generator.Next() >> 32, 1001u);
}

TEST(UniqueId, TheHostValueComesFromTheMachinesFirstAddress) {
    NetAddress v4;
    ASSERT_TRUE(AddressParseA(&v4, "192.168.1.7", 0));
    EXPECT_EQ(UniqueIdHostValue(v4), 0xC0A80107u);  // the bytes C0 A8 01 07, reversed in memory
    NetAddress v6;
    ASSERT_TRUE(AddressParseA(&v6, "[2001:db8::5]", 0));
    // An IPv6 address does not fit in 32 bits, so its hash stands for it.
    EXPECT_EQ(UniqueIdHostValue(v6), AddressHash(v6));

    TestPlatformStartup();
    NetAddress first;
    ASSERT_EQ(AddressGetLocalAddressList(1, &first), 1u);
    EXPECT_EQ(CUniqueIdGenerator().GetHostValue(), UniqueIdHostValue(first));
}

TEST(UniqueId, IdsFromManyThreadsDiffer) {
    CUniqueIdGenerator generator(0x12345678);
    std::vector<std::vector<uint64_t>> made(4);
    std::vector<std::thread> threads;
    for (auto& ids : made)
        threads.emplace_back([&generator, &ids] {
            for (int i = 0; i < 20000; ++i)
                ids.push_back(generator.Next());
        });
    for (std::thread& thread : threads)
        thread.join();
    // Comparing low halves alone is the stricter test: two threads that drew the same counter
    // value would show here even in different seconds. The 4 * 20000 ids are far too few to wrap
    // the counter.
    std::vector<uint32_t> low;
    for (const auto& ids : made)
        for (uint64_t id : ids)
            low.push_back(static_cast<uint32_t>(id));
    std::sort(low.begin(), low.end());
    EXPECT_EQ(std::adjacent_find(low.begin(), low.end()), low.end());
    EXPECT_EQ(low.size(), 80000u);
}
