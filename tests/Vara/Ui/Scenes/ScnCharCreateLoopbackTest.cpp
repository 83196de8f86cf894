// Character creation against the loopback servers: the scene's last step
// sends the creation through the mission client to the game server, which
// makes the character on the login server; a refresh of the list then
// brings the account's new character to the client.

#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "tests/Engine/Frame/FrameFontSupport.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Peers/VaraGamePeer.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

// The creation context as far as the request goes: the name and the
// profession of the character being made.
class CRequestHost final : public IScnCharCreateHost {
public:
    uint32_t GetProfession() override { return 6; }
    void CreateCharacter() override {
        MsCharacterCreate create = {u"Tamsin", {}, 6, 1, 0, {}, nullptr, 0};
        sent = MissionCliSendCharacterCreate(create);
    }
    bool sent = false;
};

class ScnCharCreateLoopbackTest : public WorldRequestTest {
protected:
    ScnCharCreateLoopbackTest() : WorldRequestTest(GamePlayPeerSchema()) {}
    void SetUp() override {
        WorldRequestTest::SetUp();
        static const bool started = (TextStartup(), true);
        (void)started;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        FrameTestLoadFonts();
        FrameStartForClient(1024, 768);
        ScnCharCreateSetHost(&m_host);
    }
    void TearDown() override {
        ScnCharCreateSetHost(nullptr);
        FrameShutdown();
        TextFrameEnd();
        WorldRequestTest::TearDown();
    }

    CRequestHost m_host;
    CTestStrings m_strings;
};

TEST_F(ScnCharCreateLoopbackTest, TheNameStepsNextMakesTheCharacterThatTheRefreshedListThenHolds) {
    std::vector<std::string> said;
    std::mutex lock;
    CMsgPeerScript script;
    script.Ignore(1).Ignore(2).Serve(
        {{280, GamePlayPeerCreateHandler([this](const GamePeerCreated& c) { m_login.AddCharacter(c.name); },
                                         [&](const std::string& line) {
                                             std::lock_guard<std::mutex> hold(lock);
                                             said.push_back(line);
                                         })}});
    m_worldGame.AddScript(std::move(script));
    LogIn();
    ASSERT_EQ(NetVaraClientGetCharacterCount(), 1u);
    NetVaraClientJoinVara(1, 2, NetAddress(), 3, 4);
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_GAME_JOINED) == 1; }));

    // Skip to the name, then Next: the creation request goes out.
    const uint32_t scene = FrameCreate(FrameGetRootId(), 8, 10, ScnCharCreateProc, nullptr);
    FrameSendMsg(FrameGetChild(scene, SCN_CHAR_CREATE_SKIP), FRAME_MSG_EX, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(scene, SCN_CHAR_CREATE_NEXT), FRAME_MSG_EX, nullptr, nullptr);
    EXPECT_TRUE(m_host.sent);
    EXPECT_FALSE(FrameIsEnabled(scene));
    ASSERT_TRUE(Pump([&] { return m_login.AccountNow().moreCharacters.size() == 1; }));
    EXPECT_EQ(m_login.AccountNow().moreCharacters[0], u"Tamsin");
    {
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(said, std::vector<std::string>{"character Tamsin created, profession 6"});
    }
    NetVaraClientLeaveVara();
    EXPECT_TRUE(m_worldGame.WaitFinished(1));

    NetVaraClientRefreshCharacters();
    ASSERT_TRUE(Pump([&] { return NetVaraClientGetCharacterCount() == 2; }));
    NetCharacterSummary first = {}, second = {};
    ASSERT_TRUE(NetVaraClientGetCharacter(0, &first));
    ASSERT_TRUE(NetVaraClientGetCharacter(1, &second));
    EXPECT_EQ(std::u16string(first.name), u"Hero");
    EXPECT_EQ(std::u16string(second.name), u"Tamsin");
    FrameDestroy(scene);
}

}  // namespace
