// The HUD clock: what each clock mode shows, the locale's 24-hour and
// AM/PM forms, and when the text is read again.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/Hud/HudClock.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

// 2027-01-01 23:40:00 UTC, in 100-ns units since 1601.
constexpr FileTime CLOCK_UTC = 134433204000000000ull;
// One hour in the same 100-ns units: 3600 s times 10,000,000. It is signed so that an offset such
// as -2 * HOUR stays negative.
constexpr int64_t HOUR = 36000000000ll;

// The state behind the fake sources. The lambdas in SetUp read it again at each call, so a test
// moves the time, the zone or the format by writing a field, even while a clock frame is open.
struct ClockWorld {
    FileTime utc = CLOCK_UTC;
    int64_t localOffset = 0;   // the test's time zone
    int64_t serverOffset = 0;
    int format = 2;
} g_clock;

class HudClockTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // The tests write to this global, so each one starts again from 23:40 UTC, no offsets and
        // format 2.
        g_clock = ClockWorld{};
        HudClockSources sources;
        sources.utcNow = [] { return g_clock.utc; };
        sources.serverOffset = [] { return g_clock.serverOffset; };
        // The sum is signed because a zone's offset can be below zero.
        sources.toLocal = [](FileTime utc) { return static_cast<FileTime>(static_cast<int64_t>(utc) + g_clock.localOffset); };
        sources.clockFormat = [] { return g_clock.format; };
        HudClockSetSources(sources);
        // The hour goes into str1, the minute into str2 and the AM or PM word into str3.
        m_strings.Set(0, HUD_CLOCK_TEXT_24, u"%str1%:%str2%");
        m_strings.Set(0, HUD_CLOCK_TEXT_AM_PM, u"%str1%:%str2% %str3%");
        m_strings.Set(0, HUD_CLOCK_TEXT_AM, u"AM");
        m_strings.Set(0, HUD_CLOCK_TEXT_PM, u"PM");
        UiStartup();
        UiReset();
        // The options' dirty marks go nowhere here.
        UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        UiSetHooks(hooks);
        m_ui = UiContextGet();
        ASSERT_NE(m_ui, nullptr);
        m_mode = m_ui->GetClockMode();
    }
    void TearDown() override {
        // The clock goes before the mode and the sources are put back: an open one answers a mode
        // change at once.
        FrameDestroyIfValid(m_frame);
        m_ui->SetClockMode(m_mode);
        UiSetHooks(UiHooks{});
        HudClockSetSources(HudClockSources{});
        UiCtlTest::TearDown();
    }
    // Reads coded text through a throwaway text control under the root frame. The decoded words
    // are copied out before that control is destroyed, and no characters at all come back as an
    // empty string.
    static std::u16string Decode(const char16_t* coded) {
        const uint32_t text = FrameCreate(FrameGetRootId(), 0x30, 0x7777, CtlTextProc, nullptr);
        CtlTextSetCodedText(text, coded);
        TArray<char16_t> out;
        CtlTextGetDecodedText(text, &out);
        FrameDestroy(text);
        return out.Count() ? std::u16string(out.Data()) : u"";
    }
    std::u16string Shown() const {
        TArray<char16_t> out;
        CtlTextGetDecodedText(FrameGetChild(m_frame, 0), &out);
        return out.Count() ? std::u16string(out.Data()) : u"";
    }
    CContext* m_ui = nullptr;
    uint32_t m_mode = 0;
    uint32_t m_frame = 0;
};

TEST_F(HudClockTest, TheServersTimeReadsTheSameInEveryTimeZoneAndTheLocalTimeFollowsIt) {
    TimeDesc utc{}, tokyo{};
    g_clock.serverOffset = -2 * HOUR;
    ASSERT_TRUE(HudClockTime(HUD_CLOCK_MODE_SERVER, &utc));
    g_clock.localOffset = 9 * HOUR;
    ASSERT_TRUE(HudClockTime(HUD_CLOCK_MODE_SERVER, &tokyo));
    EXPECT_EQ(utc.hour, tokyo.hour);
    EXPECT_EQ(utc.minute, tokyo.minute);
    // 23:40 UTC less two hours is 21:40; the nine hours of the local zone play no part.
    EXPECT_EQ(utc.hour, 21);
    // The local time moves with the zone.
    TimeDesc local{};
    ASSERT_TRUE(HudClockTime(HUD_CLOCK_MODE_LOCAL, &local));
    // 23:40 plus nine hours passes midnight, which gives 8:40 on the next day.
    EXPECT_EQ(local.hour, 8);
    EXPECT_EQ(local.minute, 40);
    // Off, or a mode the clock does not know: nothing.
    EXPECT_FALSE(HudClockTime(HUD_CLOCK_MODE_OFF, &local));
    EXPECT_FALSE(HudClockTime(7, &local));
}

TEST_F(HudClockTest, TheLocaleChoosesTheTwentyFourHourOrTheAmPmForm) {
    struct Case {
        uint32_t hour, minute;
        int format;
        const char16_t* text;
    };
    // Format 2 is the 24-hour form and format 1 the AM/PM form, where hours 0 and 12 both read 12.
    // Format 0 also counts to 12 but adds no word. Minutes keep two digits, hours are not padded.
    for (const Case& c : {Case{0, 5, 2, u"0:05"}, Case{13, 7, 2, u"13:07"}, Case{0, 5, 1, u"12:05 AM"},
                          Case{11, 59, 1, u"11:59 AM"}, Case{12, 0, 1, u"12:00 PM"}, Case{23, 40, 1, u"11:40 PM"},
                          Case{23, 40, 0, u"11:40"}})
        EXPECT_EQ(Decode(HudClockEncode(c.hour, c.minute, c.format)), c.text) << c.hour << ":" << c.minute;
}

TEST_F(HudClockTest, AModeChangeShowsAtOnceOtherwiseTheTimeIsReadEveryTenSeconds) {
    m_ui->SetClockMode(HUD_CLOCK_MODE_OFF);
    m_frame = FrameCreate(m_parent, 0x30, 0x05020209, HudClockProc, nullptr);
    Update();
    EXPECT_EQ(Shown(), u"");
    // No Update follows before the text is read, so the mode change itself must refresh it.
    m_ui->SetClockMode(HUD_CLOCK_MODE_LOCAL);
    EXPECT_EQ(Shown(), u"23:40");
    // A minute passes: the text waits for the timer, 10 s after the last.
    g_clock.utc += 60 * 10000000ull;
    // Step moves only the frame time, not g_clock. 5.0 s is short of the ten, and the next 5.1 s
    // bring the total to 10.1 s, past the timer.
    Step(5.0f);
    EXPECT_EQ(Shown(), u"23:40");
    Step(5.1f);
    EXPECT_EQ(Shown(), u"23:41");
    m_ui->SetClockMode(HUD_CLOCK_MODE_OFF);
    EXPECT_EQ(Shown(), u"");
}

}  // namespace
}  // namespace Ui
