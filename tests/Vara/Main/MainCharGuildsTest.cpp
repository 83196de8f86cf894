// The character-select screen's guilds: found by a summary's id in the
// guild client, their line, and listening that survives the client
// dropping a guild.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Main/MainCharGuilds.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

constexpr Guid WARDENS = {0x57415244, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

struct Heard final : IScnGuildListener {
    std::vector<void*> changed;
    void OnGuildChanged(void* guild) override { changed.push_back(guild); }
};

class MainCharGuildsTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        static const bool registered = (GuildClient::CGuildContextSlot::Register(), true);
        (void)registered;
        CharCliLocalTest::SetUp();
        m_context = GuildClientContext();
        ASSERT_TRUE(m_context);
    }
    static void IdBytes(const Guid& id, uint8_t (&out)[16]) { std::memcpy(out, &id, sizeof out); }
    GuildClient::CContext* m_context = nullptr;
};

TEST_F(MainCharGuildsTest, ASummarysGuildIsTheGuildClientsAndItsLineNamesItAndItsTag) {
    CMainCharGuilds guilds;
    uint8_t id[16], none[16] = {};
    IdBytes(WARDENS, id);
    EXPECT_EQ(guilds.Find(id), nullptr) << "a guild the client does not know yet";
    EXPECT_EQ(guilds.Find(none), nullptr);
    GuildClient::CGuild* wardens = m_context->FindOrCreateGuild(WARDENS);
    ASSERT_TRUE(wardens);
    EXPECT_EQ(guilds.Find(id), wardens);

    TArray<char16_t> coded;
    EXPECT_FALSE(CMainCharGuilds::Text(wardens, &coded)) << "no name yet: no line";
    const struct {
        const char16_t* tag;
        const char* line;
    } cases[] = {  // the literal's brackets are escaped: the line shows them as they are
        {u"WARD", R"({49787 s1="The Wardens \\[WARD\\]"})"}, {u"", R"({49787 s1="The Wardens"})"}};
    for (const auto& c : cases) {
        wardens->SetNameAndTag(u"The Wardens", c.tag);
        ASSERT_TRUE(CMainCharGuilds::Text(wardens, &coded)) << c.line;
        EXPECT_EQ(Narrow(Notation(std::u16string(coded.Data()))), c.line);
    }
}

TEST_F(MainCharGuildsTest, AListenerHearsItsGuildOnceAndAGuildTheClientDroppedIsLetGo) {
    GuildClient::CGuild* wardens = m_context->FindOrCreateGuild(WARDENS);
    ASSERT_TRUE(wardens);
    Heard heard;
    {
        CMainCharGuilds guilds;
        guilds.Listen(wardens, &heard, true);
        guilds.Listen(wardens, &heard, true);
        EXPECT_EQ(guilds.ListenerCount(), 1u);
        wardens->SetNameAndTag(u"The Wardens", u"WARD");
        EXPECT_EQ(heard.changed, (std::vector<void*>{wardens, wardens})) << "the tag, then the name";
        guilds.Listen(wardens, &heard, false);
        EXPECT_EQ(guilds.ListenerCount(), 0u);
        wardens->SetNameAndTag(u"The Old Wardens", nullptr);
        EXPECT_EQ(heard.changed.size(), 2u) << "no longer listening";

        // The game is left: the client drops its guilds while the screen
        // still listens to one.
        guilds.Listen(wardens, &heard, true);
        ASSERT_TRUE(m_context->RemoveGuild(WARDENS));
        guilds.Listen(wardens, &heard, false);
        EXPECT_EQ(guilds.ListenerCount(), 0u);
        // A guild made again under the same group has no stale listener.
        GuildClient::CGuild* again = m_context->FindOrCreateGuild(WARDENS);
        guilds.Listen(again, &heard, true);
        heard.changed.clear();
        again->SetNameAndTag(u"The Wardens", nullptr);
        EXPECT_EQ(heard.changed, (std::vector<void*>{again}));
    }
    // The screen's guilds went first: the guild it listened to hears no one.
    heard.changed.clear();
    m_context->FindGuild(WARDENS)->SetNameAndTag(u"Wardens", nullptr);
    EXPECT_TRUE(heard.changed.empty());
}

}  // namespace
