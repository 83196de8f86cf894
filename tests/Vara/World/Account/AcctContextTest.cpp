// The account context over the server's messages: the configuration words
// and the flag table, the features and their notifications, the login
// server's configuration bits and the staggered notice deadline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "tests/Support/TestRandom.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Account/AcctCliMsg.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Config/CfgContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using CAccountContext = AccountClient::CContext;

class CAccountRecorder : public AccountClient::IAccountFeatureNotify, public CTestLines {
public:
    void OnFeatureChanged(const uint32_t& feature, const uint32_t& value, const uint32_t& value2) override {
        lines.push_back("feature " + std::to_string(feature) + " " + std::to_string(value) + " " +
                        std::to_string(value2));
    }
    void OnFeaturesChanged() override { lines.push_back("features"); }
    void OnAuthConfigChanged() override { lines.push_back("auth"); }
    void OnConfigFlagsChanged() override { lines.push_back("flags"); }
};

class AcctContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        // The notice deadline draws its delay. Another suite of the program
        // may have started the random module already: a second start would
        // drop the state the first made.
        TestRandomStartup();
        WorldContextTest::SetUp();
        AccountCliRegisterFeatureNotify(&m_recorder);
    }
    void TearDown() override {
        AccountCliUnregisterFeatureNotify(&m_recorder);
        WorldContextTest::TearDown();
    }
    static CAccountContext* Context() { return AccountClientContext(); }
    static std::string Words(const std::vector<uint32_t>& words) {
        MsgPeerWriter writer(11);
        writer.Word(static_cast<uint16_t>(words.size()));
        for (uint32_t word : words)
            writer.Packed(word);
        return writer;
    }
    static std::string Feature(uint8_t feature, uint32_t value, uint32_t value2) {
        return MsgPeerWriter(13).Byte(feature).Packed(value).Packed(value2);
    }
    // The flags that read as on, in order.
    static std::vector<uint32_t> FlagsOn() {
        std::vector<uint32_t> on;
        for (uint32_t flag = 0; flag < AccountClient::CONFIG_FLAGS; ++flag)
            if (AccountCliTestConfigFlag(flag))
                on.push_back(flag);
        return on;
    }
    CAccountRecorder m_recorder;
};

TEST_F(AcctContextTest, EachFlagIsItsOwnBitOfTheFiveWordsAndAllAreOffBeforeTheFirstMessage) {
    // A fresh thread's context: nothing was sent yet.
    EXPECT_EQ(Context()->GetConfigWordCount(), 0u);
    EXPECT_TRUE(FlagsOn().empty());
    EXPECT_FALSE(CharWorld().AccountConfigFlag(32));

    struct Case {
        uint32_t word, bits;
        std::vector<uint32_t> flags;
    };
    const Case cases[] = {
        {0, 0xFFFFFFFFu, {}},  // bits 30 and 31 of word 0 belong to no flag
        {1, 0xFFFFFFFFu, {}},
        {2, 0xFFFFFFFFu, {59}},  // word 2 carries flag 59 alone
        {3, 0x3Fu, {60, 61, 62, 63, 64, 65}},
        {4, 1u, {66}},
        {4, 1u << 30, {96}},
        {4, 1u << 31, {}},
        {3, ~0x3Fu, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words(5, 0);
        words[c.word] = c.bits;
        ASSERT_TRUE(Feed(Words(words)));
        std::vector<uint32_t> want = c.flags;
        if (c.word == 0 && c.bits == 0xFFFFFFFFu)
            for (uint32_t f = 0; f < 30; ++f)
                want.push_back(f);
        if (c.word == 1)
            for (uint32_t f = 30; f < 59; ++f)
                want.push_back(f);
        EXPECT_EQ(FlagsOn(), want) << "word " << c.word << " bits " << c.bits;
    }
    // The character rules ask through the world's query.
    ASSERT_TRUE(Feed(Words({0, 1u << 2})));
    EXPECT_TRUE(CharWorld().AccountConfigFlag(32));
    EXPECT_FALSE(CharWorld().AccountConfigFlag(33));
    EXPECT_FALSE(CharWorld().AccountConfigFlag(AccountClient::CONFIG_FLAGS));
}

TEST_F(AcctContextTest, AShorterMessageKeepsTheLaterWordsAndAnEmptyOneStillTellsEveryone) {
    // No words at all: nothing stored, but the configuration context and the
    // listeners are told (flag 47 clear: the account bit is set).
    ConfigClientContext()->SetFlags(0);
    ASSERT_TRUE(Feed(Words({})));
    EXPECT_EQ(Context()->GetConfigWordCount(), 0u);
    EXPECT_EQ(ConfigClientContext()->GetFlags(), ConfigClient::CContext::FLAG_1);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"flags"}));

    ASSERT_TRUE(Feed(Words({1, 1u << 17, 1, 1, 1})));  // flag 47 set
    EXPECT_EQ(ConfigClientContext()->GetFlags(), 0u);
    ASSERT_TRUE(Feed(Words({0, 0, 0})));
    EXPECT_EQ(Context()->GetConfigWordCount(), 5u);
    EXPECT_EQ(FlagsOn(), (std::vector<uint32_t>{60, 66}));
    EXPECT_EQ(ConfigClientContext()->GetFlags(), ConfigClient::CContext::FLAG_1);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"flags", "flags"}));

    // More words than the account has fail the message itself.
    EXPECT_FALSE(Feed(Words({7, 7, 7, 7, 7, 7})));
    EXPECT_EQ(FlagsOn(), (std::vector<uint32_t>{60, 66}));
    EXPECT_TRUE(m_recorder.Take().empty());
}

TEST_F(AcctContextTest, FeaturesAreToldOnlyWhenTheyChangeAndZerosRemoveThemAfterTheListenersHeard) {
    ASSERT_TRUE(Feed(Feature(5, 0, 0)));  // absent and zero: nothing at all
    EXPECT_EQ(Context()->GetFeatureCount(), 0u);
    ASSERT_TRUE(Feed(Feature(20, 7, 0) + Feature(5, 0, 9) + Feature(12, 1, 1) + Feature(20, 7, 0)));
    ASSERT_EQ(Context()->GetFeatureCount(), 3u);
    ASSERT_NE(Context()->FindFeature(12), nullptr);
    EXPECT_EQ(Context()->FindFeature(5)->value2, 9u);
    EXPECT_EQ(Context()->FindFeature(13), nullptr);
    ASSERT_TRUE(Feed(Feature(12, 0, 0) + Feature(12, 0, 0)));
    EXPECT_EQ(Context()->FindFeature(12), nullptr);
    EXPECT_EQ(Context()->GetFeatureCount(), 2u);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"feature 20 7 0", "feature 5 0 9", "feature 12 1 1",
                                                           "feature 12 0 0"}));

    // The features that refresh the panels tell that too, after the feature.
    for (const uint8_t feature : {3, 17, 31, 35, 36, 34})
        ASSERT_TRUE(Feed(Feature(feature, 1, 0)));
    EXPECT_EQ(m_recorder.Take(),
              (std::vector<std::string>{"feature 3 1 0", "features", "feature 17 1 0", "features", "feature 31 1 0",
                                        "features", "feature 35 1 0", "features", "feature 36 1 0", "features",
                                        "feature 34 1 0"}));
    // Cleared without telling anyone.
    AccountCliClearFeatures();
    EXPECT_EQ(Context()->GetFeatureCount(), 0u);
    EXPECT_TRUE(m_recorder.Take().empty());

    // Ids on both sides of each 64-id word and past the byte keep one sorted
    // table, whatever order they come and go in.
    const uint32_t ids[] = {300, 63, 64, 0, 255, 128, 1000, 127, 256};
    for (const uint32_t id : ids)
        AccountCliSetFeature(id, id + 1, 0);
    AccountCliSetFeature(64, 0, 0);
    AccountCliSetFeature(300, 0, 0);
    AccountCliSetFeature(64, 5, 0);
    std::vector<uint32_t> held;
    for (const uint32_t id : {0u, 63u, 64u, 127u, 128u, 255u, 256u, 300u, 1000u})
        if (const AccountClient::AccountFeatureEntry* entry = Context()->FindFeature(id)) {
            EXPECT_EQ(entry->feature, id);
            held.push_back(id);
        }
    EXPECT_EQ(held, (std::vector<uint32_t>{0, 63, 64, 127, 128, 255, 256, 1000}));
    EXPECT_EQ(Context()->GetFeatureCount(), 8u);
    EXPECT_EQ(Context()->FindFeature(64)->value, 5u);
    EXPECT_EQ(Context()->FindFeature(1), nullptr);
    AccountCliClearFeatures();
    m_recorder.Take();
}

TEST_F(AcctContextTest, TheNoticeBitStartsADeadlineInsideTheWindowThatLaterEventsDoNotMove) {
    const uint8_t notice[2] = {1u << 6, 0};
    const uint8_t none[2] = {0, 0};
    const uint32_t now = 800000000;
    Context()->SetAuthConfig(600, 2, notice, now);
    const uint32_t deadline = Context()->GetNoticeDeadline();
    EXPECT_GE(deadline, now + 1);
    EXPECT_LE(deadline, now + 600);
    EXPECT_FALSE(Context()->IsAuthNoticeDue(now, 1, 0));
    EXPECT_FALSE(Context()->IsAuthNoticeDue(deadline, 1, 0));
    EXPECT_TRUE(Context()->IsAuthNoticeDue(deadline + 1, 1, 0));
    EXPECT_FALSE(Context()->IsAuthNoticeDue(deadline + 1, 0, 0));  // the server did not ask for it
    EXPECT_FALSE(Context()->IsAuthNoticeDue(deadline + 1, 0, 1));  // value 48 wants bit 7

    // Keeping the bit does not move the deadline, clearing it does not reset
    // it, and setting it again starts a new one.
    Context()->SetAuthConfig(600, 2, notice, now + 5000);
    EXPECT_EQ(Context()->GetNoticeDeadline(), deadline);
    Context()->SetAuthConfig(600, 2, none, now + 6000);
    EXPECT_EQ(Context()->GetNoticeDeadline(), deadline);
    // A window of 0 is one second.
    Context()->SetAuthConfig(0, 2, notice, now + 7000);
    EXPECT_EQ(Context()->GetNoticeDeadline(), now + 7001);
    // Near the end of the clock the deadline stays at its last second.
    Context()->SetAuthConfig(0, 2, none, 0);
    Context()->SetAuthConfig(600, 2, notice, UINT32_MAX - 1);
    EXPECT_GE(Context()->GetNoticeDeadline(), UINT32_MAX - 1);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>(6, "auth")));
}

TEST_F(AcctContextTest, TheLoginEventTakesAtMostTwoBytesAndReportsAnyOtherCount) {
    struct Case {
        uint32_t bytes;
        uint8_t block[2];
        bool bit3, bit8, logged;
    };
    const Case cases[] = {
        {2, {0x08, 0x01}, true, true, false},
        {1, {0x08, 0x01}, true, false, true},  // the second byte is not the server's
        {3, {0x08, 0x01}, true, true, true},   // only two fit
        {0, {0x08, 0x01}, false, false, true},
    };
    for (const Case& c : cases) {
        m_log.Take();
        const NetLoginMessage15 event = {600, c.bytes, {c.block[0], c.block[1]}, {}};
        AccountCliOnAuthConfig(NET_EVENT_LOGIN_MESSAGE_15, sizeof event, &event);
        EXPECT_EQ(AccountCliGetAuthFlag3(), c.bit3) << c.bytes;
        EXPECT_EQ(Context()->GetAuthBit(CAccountContext::AUTH_BIT_8), c.bit8) << c.bytes;
        bool logged = false;
        for (const std::string& line : m_log.Take())
            logged |= line.find("configuration bytes from the login server") != std::string::npos;
        EXPECT_EQ(logged, c.logged) << c.bytes;
    }
    // Other sub-types and short events change nothing.
    const NetLoginMessage15 event = {1, 2, {0, 0}, {}};
    AccountCliOnAuthConfig(NET_EVENT_LOGIN_STATE, sizeof event, &event);
    AccountCliOnAuthConfig(NET_EVENT_LOGIN_MESSAGE_15, 4, &event);
    EXPECT_FALSE(AccountCliGetAuthFlag3());
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>(4, "auth")));
    // Bits 7 and 8 with value 48.
    const uint8_t bits7And8[2] = {0x80, 0x01};
    Context()->SetAuthConfig(1, 2, bits7And8, 0);
    EXPECT_TRUE(Context()->IsAuthFlag7Active(1));
    EXPECT_FALSE(Context()->IsAuthFlag7Active(0));
    m_recorder.Take();
}

}  // namespace
