// The big battle context over a local game connection: merge sets from 74
// (pairs, an odd last id, empty sets), resolving without a set, the bound
// on the number of playlists, 73 taken and ignored, and the "merge" lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace BigbCliTest {

using BigBattle::CContext;

// Only data1 is set, so a test id can be read back from that field alone, and 12 prints as
// 0000000C followed by zeros.
Guid G(uint32_t n) {
    Guid guid{};
    guid.data1 = n;
    return guid;
}

// Lays out message 74 as the playlist's 16 raw guid bytes, one count byte, then 16 bytes for each
// id. The count is of ids, not pairs, which lets a test send an odd number; being one byte, it
// holds at most 255.
std::string MergeSet(uint32_t playlist, const std::vector<uint32_t>& ids) {
    MsgPeerWriter writer(74);
    const Guid list = G(playlist);
    writer.Raw(std::string(reinterpret_cast<const char*>(&list), 16)).Byte(static_cast<uint8_t>(ids.size()));
    for (uint32_t id : ids) {
        const Guid world = G(id);
        writer.Raw(std::string(reinterpret_cast<const char*>(&world), 16));
    }
    return writer;
}

class CNamedWorld final : public BigBattle::IWorld {
public:
    CNamedWorld(uint32_t id, const char16_t* name) : m_guid(G(id)), m_name(name) {}
    const Guid& GetWorldGuid() const override { return m_guid; }
    const char16_t* GetWorldName() const override { return m_name; }

private:
    Guid m_guid;
    const char16_t* m_name;
};

class CBigbChat final : public IWldChat, public CTestLines {
public:
    void AddCoded(uint32_t, uint32_t, TextCoded, const char16_t* literal) override {
        std::string text;
        // A null literal is recorded as an empty line. The cast keeps one byte per character, so
        // expected texts must be ASCII.
        for (const char16_t* c = literal; c && *c; ++c)
            text += static_cast<char>(*c);
        lines.push_back(text);
    }
};

class BigbCliContextTest : public WorldContextTest {
protected:
    static CContext* Context() { return BigBattleContextGet(); }
    // Compares by data1 only, which is enough for guids made by G.
    static uint32_t Resolve(uint32_t playlist, uint32_t world) {
        Guid out{};
        Context()->ResolveWorld(&out, G(playlist), G(world));
        return out.data1;
    }
};

TEST_F(BigbCliContextTest, MergeSetsPairTheIdsAndIgnoreAnOddLastOne) {
    // Five ids make the pairs 10 to 11 and 12 to 13; 14 has no partner, so it resolves to itself
    // and is no target.
    ASSERT_TRUE(Feed(MergeSet(1, {10, 11, 12, 13, 14})));
    EXPECT_EQ(Resolve(1, 10), 11u);
    EXPECT_EQ(Resolve(1, 12), 13u);
    EXPECT_EQ(Resolve(1, 14), 14u);
    EXPECT_TRUE(Context()->IsMergeTarget(G(1), G(13)));
    EXPECT_FALSE(Context()->IsMergeTarget(G(1), G(14)));
    // A playlist without a set resolves every world to itself.
    EXPECT_EQ(Resolve(2, 10), 10u);
    // One id, then none, replace the set by an empty one.
    for (const std::vector<uint32_t>& ids : {std::vector<uint32_t>{10}, std::vector<uint32_t>{}}) {
        // The set stays findable with a count of 0, and the earlier pair 10 to 11 must be gone.
        ASSERT_TRUE(Feed(MergeSet(1, ids)));
        ASSERT_NE(Context()->FindMergeSet(G(1)), nullptr);
        EXPECT_EQ(Context()->FindMergeSet(G(1))->Count(), 0u);
        EXPECT_EQ(Resolve(1, 10), 10u);
    }
    ASSERT_TRUE(Feed(MsgPeerWriter(73).Byte(1).Packed(5)));
    EXPECT_EQ(Context()->GetMergeSetCount(), 1u);
}

TEST_F(BigbCliContextTest, ThePlaylistsAreBoundedAndAKnownPlaylistIsStillReplaced) {
    std::string messages;
    // The sets are joined and fed as one run of messages, filling every place before the extra
    // playlist arrives.
    for (uint32_t playlist = 0; playlist < BigBattle::MERGE_SETS_MAX; ++playlist)
        messages += MergeSet(100 + playlist, {1, 2});
    ASSERT_TRUE(Feed(messages));
    // The feed still succeeds for the playlist over the bound; only the drop count shows that its
    // set was refused.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MergeSet(5000, {1, 2}))); }), 1u);
    EXPECT_EQ(Context()->GetMergeSetCount(), BigBattle::MERGE_SETS_MAX);
    EXPECT_EQ(Context()->FindMergeSet(G(5000)), nullptr);
    // Playlist 100 already has a place, so a full table still takes its new set: 1 now leads to 3
    // instead of 2.
    ASSERT_TRUE(Feed(MergeSet(100, {1, 3})));
    EXPECT_EQ(Resolve(100, 1), 3u);
}

TEST_F(BigbCliContextTest, TheMergeCommandListsTheSetsByNameWhenBothWorldsAreKnown) {
    CNamedWorld amber(10, u"Amber"), brine(11, u"Brine");
    Context()->AddWorld(&amber);
    Context()->AddWorld(&brine);
    // The second pair, 12 to 10, has a name for 10 only, so both its sides are printed as guids.
    ASSERT_TRUE(Feed(MergeSet(1, {10, 11, 12, 10})));
    CBigbChat chat;
    WldSetChat(&chat);
    EXPECT_TRUE(Context()->HandleCommand(u"Merge names"));
    WldSetChat(nullptr);
    // The worlds are locals passed by address, so they are taken out before they go out of scope.
    Context()->RemoveWorld(amber.GetWorldGuid());
    Context()->RemoveWorld(brine.GetWorldGuid());
    std::vector<std::string> lines = chat.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "  Playlist 00000001-0000-0000-0000-000000000000");
    // Only the header's place is fixed; sorting the rest frees the test from the order of the
    // pairs. '0' sorts before 'A', so the guid line comes first.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], "0000000C-0000-0000-0000-000000000000 --> 0000000A-0000-0000-0000-000000000000");
    EXPECT_EQ(lines[2], "Amber --> Brine");
    EXPECT_EQ(Context()->GetWorldCount(), 0u);
}

}  // namespace BigbCliTest
