// The chat channel table: children of a filter, pack numbers both ways, the
// account flag that frees the represented guild's channel, and numbers
// outside the table.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Vara/Chat/ChatConst.h"

namespace {

// Walks the filter from a zero cursor until CHAT_CHANNELS comes back as the end mark. The cursor
// has to stop on the same value, so a walk that ended early or ran past the table fails here.
std::vector<uint32_t> Children(uint32_t parent, bool guildsAsOne) {
    std::vector<uint32_t> out;
    uint32_t cursor = 0;
    for (uint32_t c = ChatChannelNextChild(parent, &cursor, guildsAsOne); c != CHAT_CHANNELS;
         c = ChatChannelNextChild(parent, &cursor, guildsAsOne))
        out.push_back(c);
    EXPECT_EQ(cursor, CHAT_CHANNELS);
    return out;
}

TEST(ChatConst, FiltersListTheirChildrenAndTheGuildFlagFreesTheRepresentedChannel) {
    EXPECT_EQ(Children(CHAT_CHANNEL_COMBAT, false), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Children(CHAT_CHANNEL_GUILD_FILTER, false), (std::vector<uint32_t>{17, 18, 19, 20, 21, 22}));
    // With the flag set, 17 leaves the filter's list while 18 to 22 stay under it.
    EXPECT_EQ(Children(CHAT_CHANNEL_GUILD_FILTER, true), (std::vector<uint32_t>{18, 19, 20, 21, 22}));
    EXPECT_EQ(Children(CHAT_CHANNEL_INFO, false).size(), 9u);
    EXPECT_FALSE(ChatChannelHasChildren(CHAT_CHANNEL_LOCAL, false));
    EXPECT_TRUE(ChatChannelHasChildren(CHAT_CHANNEL_COMBAT, false));
}

TEST(ChatConst, PackNumbersAreOneToOneAndChannelsWithoutOneHaveNone) {
    std::set<uint32_t> packs;
    for (uint32_t c = 0; c < CHAT_CHANNELS; ++c) {
        const uint32_t pack = ChatConstChannelPackNumber(c);
        // The table has 42 channels, 0 to 41. The three allowed here without a pack number leave
        // the 39 counted below.
        if (pack == CHAT_CHANNEL_NO_PACK) {
            EXPECT_TRUE(c == CHAT_CHANNEL_DEV || c == CHAT_CHANNEL_FEEDBACK || c == CHAT_CHANNEL_GOD) << c;
            continue;
        }
        // The insert reports false for a number already in the set, so two channels sharing a pack
        // number fail here.
        EXPECT_TRUE(packs.insert(pack).second) << c;
        EXPECT_EQ(ChatConstChannelFromPackNumber(pack), c);
    }
    EXPECT_EQ(packs.size(), 39u);
    // 39 is no channel's pack number, and the way back answers CHAT_CHANNELS for it.
    EXPECT_EQ(ChatConstChannelFromPackNumber(39), CHAT_CHANNELS);
}

TEST(ChatConst, NumbersFromOutsideTheTableAnswerNothing) {
    // 42 is the first number past the table, and the largest value would slip through a bounds
    // check made on signed numbers.
    for (uint32_t c : {42u, 100u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(ConstChatChannelCanClientSend(c));
        EXPECT_FALSE(ConstChatChannelIsFilter(c));
        EXPECT_EQ(ConstChatChannelName(c), nullptr);
        // The end value stands for no display type, since 0 could be taken for a real one.
        EXPECT_EQ(ChatConstChannelDisplayType(c), uint32_t(CHAT_DISPLAY_TYPES));
        EXPECT_EQ(ChatConstChannelNameText(c), 0u);
        EXPECT_EQ(ChatConstChannelPackNumber(c), CHAT_CHANNEL_NO_PACK);
    }
    // A channel inside the table can lack a display type too, and answers just as a number outside
    // does.
    EXPECT_EQ(ChatConstChannelDisplayType(CHAT_CHANNEL_DEPRECATED_SUBGROUP), uint32_t(CHAT_DISPLAY_TYPES));
    EXPECT_EQ(ChatConstDisplayTypeColor(22), 0u);
    EXPECT_FALSE(ChatConstDisplayTypeAlerts(22));
    // The sendable channels.
    std::vector<uint32_t> send;
    for (uint32_t c = 0; c < CHAT_CHANNELS; ++c) {
        if (ConstChatChannelCanClientSend(c))
            send.push_back(c);
    }
    // The list is exact and in table order, so a channel that wrongly became sendable fails as
    // surely as one that was lost, such as 38 between 37 and 39.
    EXPECT_EQ(send, (std::vector<uint32_t>{17, 18, 19, 20, 21, 22, 34, 35, 36, 37, 39, 40, 41}));
}

// Each portal channel type's colours, chat channel and name; a squad
// channel standing for a sub-group draws as the party; the Vara type (1)
// and types past the table have none.
TEST(ChatConst, PortalChannelsTakeTheirLookFromTheirType) {
    const struct {
        uint32_t type;
        uint32_t displayType, displayTypeOfSubGroup, channel, nameText;
    } cases[] = {
        {0, 5, 5, CHAT_CHANNEL_CUSTOM, 0},    {1, 22, 22, CHAT_CHANNELS, 0},     {2, 11, 11, CHAT_CHANNEL_GUILD, 46543},
        {3, 5, 5, CHAT_CHANNELS, 0},          {4, 18, 18, CHAT_CHANNEL_PARTY, 46994}, {5, 20, 20, CHAT_CHANNELS, 46918},
        {6, 19, 18, CHAT_CHANNEL_SQUAD, 178246}, {7, 19, 18, CHAT_CHANNEL_SQUAD, 178246},
        {8, 20, 20, CHAT_CHANNEL_TEAM, 46918}, {9, 20, 20, CHAT_CHANNELS, 46918}, {10, 22, 22, CHAT_CHANNELS, 0},
    };
    for (const auto& c : cases) {
        // -1 means no sub-group and 7 below is one. Only the squad types 6 and 7 differ between
        // the two, going from 19 to 18.
        EXPECT_EQ(ChatPortalChannelDisplayType(c.type, -1), c.displayType) << c.type;
        EXPECT_EQ(ChatPortalChannelDisplayType(c.type, 7), c.displayTypeOfSubGroup) << c.type;
        EXPECT_EQ(ChatPortalChannelChatChannel(c.type), c.channel) << c.type;
        EXPECT_EQ(ChatPortalChannelNameText(c.type), c.nameText) << c.type;
    }
    // Type 12 is left only when both flags are off; either one alone gives 11.
    EXPECT_EQ(ChatPortalGuildDisplayType(false, false), 12u);
    EXPECT_EQ(ChatPortalGuildDisplayType(false, true), 11u);
    EXPECT_EQ(ChatPortalGuildDisplayType(true, false), 11u);
}

}  // namespace
