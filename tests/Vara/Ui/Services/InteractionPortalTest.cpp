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
#include "Vara/Ui/Services/Portal/PortalLocation.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Each test feeds fixed inputs to one helper and compares the coded text it yields with text built
// here through the text API from expected identifiers and parameters, so no wording is spelled
// out. The guild and location helpers get their facts from callbacks, which a test installs before
// its first case and takes out at its end. The guild test goes through an error context instead of
// calling the handler: a handler is registered under a transaction, the reply is delivered, and a
// listener collects the text.
std::u16string TimerText(const char16_t* minutes, const char16_t* seconds) {
    TArray<char16_t> buffer;
    // Both parts go in as literals, minutes in the first slot and seconds in the next, so the zero
    // padding has to be in the strings passed.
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
    // Seconds round down, not towards zero: -75.5 becomes -76, shown as 01:16, while 59.99 stays
    // 59. The last row is out of integer range: 07 is what 2147483647 leaves after whole minutes,
    // and its 35791394 minutes are shown as 99999.
    const Case cases[] = {{-75.5f, u"01", u"16"}, {0.0f, u"00", u"00"}, {59.99f, u"00", u"59"},
                          {3600.0f, u"60", u"00"}, {1e12f, u"99999", u"07"}};
    for (const Case& c : cases) {
        Ui::SecondsTimer timer;
        timer.Advance(c.time);
        TArray<char16_t> buffer;
        EXPECT_EQ(std::u16string(timer.GetText(&buffer)), TimerText(c.minutes, c.seconds)) << c.time;
    }
    // Time adds up across calls, and the result tells whether the whole second changed: 9.9 + 0.05
    // is still in second 9, a further 0.1 passes 10.
    Ui::SecondsTimer timer;
    timer.Advance(9.9f);
    EXPECT_FALSE(timer.Advance(0.05f));
    EXPECT_TRUE(timer.Advance(0.1f));
    EXPECT_EQ(timer.GetSeconds(), 10);
    timer.SetSeconds(-3);
    EXPECT_EQ(timer.GetSeconds(), -3);
}

// The counts callback captures nothing and reads these instead, so each case sets them before its
// reply is delivered.
uint32_t g_guildMembers = 0, g_guildSecond = 0;

// A guild transaction failing with 3011 reads as full when the guild is;
// 3040 has its own text; an unknown guild or another code, the standard
// text.
TEST_F(InteractionPortalTest, AGuildTransactionsFailureReadsAsTheGuildsState) {
    Ui::PortalSetGuildCounts([](const Guid& guild, uint32_t* members, uint32_t* limit, uint32_t* second,
                                uint32_t* secondLimit) {
        // Only the guild with 5 here is known; for others the outputs stay unwritten.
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
    // With limits of 500 and 3, 500 members give 353095, and 20 members with a second count of 3
    // give 353096. The unknown guild has full counts too, yet gets the standard text because the
    // callback refuses it. The last two rows show that the code is looked at as well as the
    // counts.
    const Case cases[] = {{known, 500, 0, 3011, 353095}, {known, 20, 3, 3011, 353096}, {known, 20, 1, 3011, 0},
                          {unknown, 500, 3, 3011, 0},    {known, 500, 3, 3040, 22892}, {known, 500, 3, 5, 0}};
    uint32_t transaction = 40;
    for (const Case& c : cases) {
        g_guildMembers = c.members;
        g_guildSecond = c.second;
        // Every case takes a new transaction number, from 41 on, and registers its handler before
        // the reply that looks for it.
        errors.RegisterPortalHandler(++transaction, Ui::PortalGuildErrorHandlerCreate(c.guild));
        const NetErrorInfo record{c.code, 1, 2, 3};
        errors.OnTransactionReply(transaction, record);
        TArray<char16_t> buffer;
        const std::u16string expected =
            c.text ? TextSetBufferStr(&buffer, c.text).words : Ui::ErrorRecordText(record, &buffer);
        // Exactly one text per reply; stopping here also keeps the index below valid.
        ASSERT_EQ(listener.texts.size(), 1u) << c.code;
        EXPECT_EQ(listener.texts[0], expected) << c.code << " " << c.members;
        listener.texts.clear();
    }
    // The listener is declared after the context and so destroyed before it; it has to be taken
    // off while both exist.
    errors.RemoveNotify(&listener);
    Ui::PortalSetGuildCounts(nullptr);
}

std::u16string Coded(uint32_t text) {
    TArray<char16_t> buffer;
    return TextSetBufferStr(&buffer, text).words;
}

// A user's location: the map (its name, a world-versus-world map as the
// own world's text or the context's name), the home world (none, hidden,
// none-flagged, by id or by the current world), both together; no user and
// no parts.
TEST_F(InteractionPortalTest, AUsersLocationNamesItsMapAndItsWorld) {
    // Static, so that the lambdas below can use them without a capture and the pointers they hand
    // out stay valid for all the cases.
    static const std::u16string mapName = Coded(1001), wvwName = Coded(1002), worldName = Coded(1003);
    Ui::PortalLocationSources sources;
    // Map 10 has a name, 20 is the world-versus-world one, 30 exists without a name, and any other
    // is refused.
    sources.map = [](uint32_t map, bool* wvw, const char16_t** name) {
        *wvw = map == 20;
        *name = map == 10 || map == 20 ? mapName.c_str() : nullptr;
        return map == 10 || map == 20 || map == 30;
    };
    sources.wvwOwnWorld = [](uint32_t world) { return world == 2001; };
    sources.wvwMapName = [](uint32_t map, uint32_t world) { return map == 20 && world == 2002 ? wvwName.c_str() : nullptr; };
    sources.worldName = [](uint32_t world) { return world == 2002 ? worldName.c_str() : nullptr; };
    Ui::PortalSetLocationSources(sources);
    struct Case {
        Ui::PortalUserLocation user;
        uint32_t parts;
        std::u16string text;
    };
    const uint32_t MAP = Ui::PORTAL_LOCATION_MAP, WORLD = Ui::PORTAL_LOCATION_WORLD;
    // The top bits of a home world are flags. 0x80000000 takes the third field instead, whose own
    // flag is dropped before the lookup: 0x20000000 | 2002 is named as 2002. 0x10000000 alone
    // reads as no world, but together with 0x40000000, as in 0x50000000, the hidden text wins.
    const Case cases[] = {
        {{10, 2002, 0}, MAP, mapName},
        {{30, 2002, 0}, MAP, Coded(179817)},  // a map without a name
        {{0, 2002, 0}, MAP, Coded(179817)},
        {{99, 2002, 0}, MAP, Coded(179817)},  // no such map
        {{20, 2001, 0}, MAP, Coded(344953)},
        {{20, 2002, 0}, MAP, wvwName},
        {{20, 0x80000000u, 2001}, MAP, Coded(344953)},  // the current world's
        {{10, 0, 0}, WORLD, Coded(49789)},
        {{10, 0x50000000u | 2002, 0}, WORLD, Coded(28412)},
        {{10, 0x10000000u | 2002, 0}, WORLD, Coded(49789)},
        {{10, 2002, 0}, WORLD, worldName},
        {{10, 0x80000000u, 0x20000000u | 2002}, WORLD, worldName},
        {{10, 2003, 0}, WORLD, Coded(179817)},
        {{10, 0, 0}, 0, u""},
    };
    for (const Case& c : cases) {
        TArray<char16_t> buffer;
        EXPECT_EQ(std::u16string(Ui::PortalUserLocationText(&c.user, c.parts, &buffer)), c.text)
            << c.user.map << " " << c.user.homeWorld << " " << c.parts;
    }
    TArray<char16_t> buffer, expected;
    const Ui::PortalUserLocation both{10, 2002, 0};
    EXPECT_EQ(std::u16string(Ui::PortalUserLocationText(&both, MAP | WORLD, &buffer)),
              std::u16string(TextSetBufferStrWithParams(
                                 &expected, 325712,
                                 {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{mapName.c_str()}),
                                  TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded{worldName.c_str()})})
                                 .words));
    // A missing user gives the same text as a user without a home world, even when the map is
    // asked for too.
    EXPECT_EQ(std::u16string(Ui::PortalUserLocationText(nullptr, MAP | WORLD, &buffer)), Coded(49789));
    Ui::PortalSetLocationSources({});
}

}  // namespace
