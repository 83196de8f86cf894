// The shared helpers: the seconds countdown's whole seconds and MM:SS text
// (negative times by their magnitude), and the guild transactions' error
// texts through the error service as the portal reports a failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "Vara/Ui/Services/Interaction/SecondsTimer.h"
#include "Vara/Ui/Services/Portal/PortalGuildError.h"
#include "tests/Support/TestPlatform.h"

namespace {

std::u16string TimerText(const char16_t* minutes, const char16_t* seconds) {
    TArray<char16_t> buffer;
    return TextSetBufferStrWithParams(&buffer, 49119,
                                      {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{minutes}),
                                       TextParam::Literal(TEXT_PARAM_LITERAL_FIRST + 1, TextLiteral{seconds})})
        .words;
}

class InteractionPortalTest : public TestPlatformFixture {};

TEST_F(InteractionPortalTest, TheSecondsTimerCountsWholeSecondsAndShowsTheirMagnitude) {
    struct Case {
        float time;
        const char16_t* minutes;
        const char16_t* seconds;
    };
    const Case cases[] = {{-75.5f, u"01", u"16"}, {0.0f, u"00", u"00"}, {59.99f, u"00", u"59"},
                          {3600.0f, u"60", u"00"}, {1e12f, u"99999", u"07"}};
    for (const Case& c : cases) {
        Ui::SecondsTimer timer;
        timer.Advance(c.time);
        TArray<char16_t> buffer;
        EXPECT_EQ(std::u16string(timer.GetText(&buffer)), TimerText(c.minutes, c.seconds)) << c.time;
    }
    Ui::SecondsTimer timer;
    timer.Advance(9.9f);
    EXPECT_FALSE(timer.Advance(0.05f));
    EXPECT_TRUE(timer.Advance(0.1f));
    EXPECT_EQ(timer.GetSeconds(), 10);
    timer.SetSeconds(-3);
    EXPECT_EQ(timer.GetSeconds(), -3);
}

uint32_t g_guildMembers = 0, g_guildSecond = 0;

// A guild transaction failing with 3011 reads as full when the guild is;
// 3040 has its own text; an unknown guild or another code, the standard
// text.
TEST_F(InteractionPortalTest, AGuildTransactionsFailureReadsAsTheGuildsState) {
    Ui::PortalSetGuildCounts([](const Guid& guild, uint32_t* members, uint32_t* limit, uint32_t* second,
                                uint32_t* secondLimit) {
        if (guild.data1 != 5)
            return false;
        *members = g_guildMembers;
        *limit = 500;
        *second = g_guildSecond;
        *secondLimit = 3;
        return true;
    });
    Ui::CErrorContext errors;
    struct Listener final : Ui::IErrorContextNotify {
        std::vector<std::u16string> texts;
        void OnErrorText(const char16_t* coded) override { texts.emplace_back(coded); }
    } listener;
    errors.AddNotify(&listener);
    const Guid known{5, 0, 0, {}}, unknown{6, 0, 0, {}};
    struct Case {
        Guid guild;
        uint32_t members, second;
        uint16_t code;
        uint32_t text;  // 0: the standard text
    };
    const Case cases[] = {{known, 500, 0, 3011, 353095}, {known, 20, 3, 3011, 353096}, {known, 20, 1, 3011, 0},
                          {unknown, 500, 3, 3011, 0},    {known, 500, 3, 3040, 22892}, {known, 500, 3, 5, 0}};
    uint32_t transaction = 40;
    for (const Case& c : cases) {
        g_guildMembers = c.members;
        g_guildSecond = c.second;
        errors.RegisterPortalHandler(++transaction, Ui::PortalGuildErrorHandlerCreate(c.guild));
        const NetErrorInfo record{c.code, 1, 2, 3};
        errors.OnTransactionReply(transaction, record);
        TArray<char16_t> buffer;
        const std::u16string expected =
            c.text ? TextSetBufferStr(&buffer, c.text).words : Ui::ErrorRecordText(record, &buffer);
        ASSERT_EQ(listener.texts.size(), 1u) << c.code;
        EXPECT_EQ(listener.texts[0], expected) << c.code << " " << c.members;
        listener.texts.clear();
    }
    errors.RemoveNotify(&listener);
    Ui::PortalSetGuildCounts(nullptr);
}

}  // namespace
