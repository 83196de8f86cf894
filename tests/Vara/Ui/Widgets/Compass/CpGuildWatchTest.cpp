// The compass caption's guild: the guild hall's owner as the instance
// describes it, over the real instance, mission and guild contexts: known
// at once, arriving later, renamed and gone; no guild outside a hall.

#include <gtest/gtest.h>

#include "Core/Basics/Str.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Ui/Widgets/Compass/CpGuildWatch.h"
#include "tests/Vara/World/Instance/InsTestSupport.h"

namespace CpGuildWatchTests {
namespace {

using Ui::Compass::CCpGuildWatch;

Guid GuildId(uint8_t n) {
    Guid id{};
    reinterpret_cast<uint8_t*>(&id)[0] = n;
    return id;
}

class CpGuildWatchTest : public InsTest::InstanceTest {
protected:
    void TearDown() override {
        m_watch.Stop();
        for (uint8_t n : {1, 2})
            GuildClientContext()->RemoveGuild(GuildId(n));
        InstanceTest::TearDown();
    }
    void Start() {
        m_watch.Start([](void* self) { ++static_cast<CpGuildWatchTest*>(self)->m_changes; }, this);
    }
    CCpGuildWatch m_watch;
    unsigned m_changes = 0;
};

TEST_F(CpGuildWatchTest, AHallsGuildIsFollowedFromTheInstanceUntilItGoes) {
    GuildClient::CGuild* known = GuildClientContext()->FindOrCreateGuild(GuildId(1));
    ASSERT_NE(known, nullptr);
    known->SetNameAndTag(u"Wardens of the Weir", u"WW");
    // Owned, but no hall: no guild.
    EnterInstance(InsTest::MAP_INSTANCE, GuildId(1));
    Start();
    EXPECT_EQ(m_watch.GetGuild(), nullptr);
    // The hall of a guild the context has.
    EnterInstance(InsTest::MAP_GUILD_HALL, GuildId(1));
    EXPECT_EQ(m_watch.GetGuild(), known);
    EXPECT_EQ(m_changes, 1u);
    TArray<char16_t> buffer;
    const TextCoded caption = TextEncodeStr(49789);
    const TextCoded extended = m_watch.AppendTo(caption, &buffer);
    EXPECT_GT(StrLen(extended.words), StrLen(caption.words));
    known->SetNameAndTag(u"Wardens of the Ford", nullptr);
    EXPECT_EQ(m_changes, 2u) << "renamed";
    // Another guild's hall, its guild not known yet: it waits for it.
    EnterInstance(InsTest::MAP_GUILD_HALL, GuildId(2));
    EXPECT_EQ(m_watch.GetGuild(), nullptr);
    EXPECT_TRUE(m_watch.IsWaiting());
    EXPECT_EQ(m_changes, 3u);
    known->SetNameAndTag(u"Wardens of the Mill", nullptr);
    EXPECT_EQ(m_changes, 3u) << "the old guild is no longer followed";
    GuildClient::CGuild* later = GuildClientContext()->FindOrCreateGuild(GuildId(2));
    EXPECT_EQ(m_watch.GetGuild(), later);
    EXPECT_FALSE(m_watch.IsWaiting());
    EXPECT_EQ(m_changes, 4u);
    // The guild goes: the caption loses it.
    ASSERT_TRUE(GuildClientContext()->RemoveGuild(GuildId(2)));
    EXPECT_EQ(m_watch.GetGuild(), nullptr);
    EXPECT_EQ(m_changes, 5u);
    EXPECT_EQ(StrLen(m_watch.AppendTo(caption, &buffer).words), StrLen(caption.words));
}

}  // namespace
}  // namespace CpGuildWatchTests
