// The money meter: how an amount splits into units, which units show under
// each style, the unit colours and where the units sit.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// Checks the money meter at two levels: `MoneyMeterSplit` as a plain function, from amount and
// style to unit counts and shown flags, and the live frame, from its messages to the texts, coins
// and colours of its child frames. `Make` creates the frame through its procedure and lays it out
// at 200 x 20, which the right-edge positions in the tests depend on. Later changes go in as
// messages, and the results are read from the children by code or from the `MoneyMeter` instance.
class MoneyMeterTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 49780, u"%num1%");
    }
    uint32_t Make(uint32_t style, uint32_t amount) {
        // The starting amount is passed by address as the creation parameter, while the later
        // set-amount message carries the value itself.
        const uint32_t meter = FrameCreate(m_parent, style, 3, MoneyMeterProc, &amount);
        FrameSetPosSize(meter, Coord2f{10, 10}, Coord2f{200, 20});
        Update();
        Update();
        return meter;
    }
    static std::u16string Text(uint32_t meter, uint32_t code) {
        TArray<char16_t> text;
        CtlTextGetPlainText(FrameGetChild(meter, code), &text);
        // Drops the closing null that the count includes, with an empty array giving an empty
        // string.
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }
};

TEST_F(MoneyMeterTest, AnAmountSplitsIntoTheUnitsItsStyleShows) {
    // 100 copper make a silver and 100 silver a gold, so 1234567 is 123 gold, 45 silver and 67
    // copper. Style 0 drops leading zero units but keeps trailing ones: 567 hides gold, 10000
    // shows all three. The single-unit style takes the largest unit that divides the amount
    // evenly, so 12000 is 120 silver and 1234567 stays in copper. An amount of 0 still shows
    // copper under the nonzero style.
    const struct {
        uint32_t amount, style;
        uint32_t gold, silver, copper;
        bool shownGold, shownSilver, shownCopper;
    } cases[] = {
        {1234567, 0, 123, 45, 67, true, true, true},
        {1234567, MONEY_METER_STYLE_SINGLE_UNIT, 0, 0, 1234567, false, false, true},
        {12000, MONEY_METER_STYLE_SINGLE_UNIT, 0, 120, 0, false, true, false},
        {30000, MONEY_METER_STYLE_SINGLE_UNIT, 3, 0, 0, true, false, false},
        {0, MONEY_METER_STYLE_ONLY_NONZERO, 0, 0, 0, false, false, true},
        {10000, MONEY_METER_STYLE_ONLY_NONZERO, 1, 0, 0, true, false, false},
        {10000, 0, 1, 0, 0, true, true, true},
        {567, 0, 0, 5, 67, false, true, true},
        {7, 0, 0, 0, 7, false, false, true},
        {10007, MONEY_METER_STYLE_HIDE_ZEROS, 1, 0, 7, true, false, true},
        {7, MONEY_METER_STYLE_HIDE_ZERO_GOLD_SILVER, 0, 0, 7, true, true, true},
    };
    for (const auto& c : cases) {
        const MoneyMeterUnits u = MoneyMeterSplit(c.amount, c.style);
        // The hex switch comes after the amount, so a failure prints the amount in decimal and the
        // style in hex.
        EXPECT_EQ(u.count[0], c.gold) << c.amount << " " << std::hex << c.style;
        EXPECT_EQ(u.count[1], c.silver) << c.amount << " " << std::hex << c.style;
        EXPECT_EQ(u.count[2], c.copper) << c.amount << " " << std::hex << c.style;
        EXPECT_EQ(u.shown[0], c.shownGold) << c.amount << " " << std::hex << c.style;
        EXPECT_EQ(u.shown[1], c.shownSilver) << c.amount << " " << std::hex << c.style;
        EXPECT_EQ(u.shown[2], c.shownCopper) << c.amount << " " << std::hex << c.style;
    }
}

TEST_F(MoneyMeterTest, TheMeterShowsItsUnitsWithTheirCoinsPackedToTheRight) {
    const uint32_t meter = Make(MONEY_METER_STYLE_PACKED, 1234567);
    EXPECT_EQ(Text(meter, MONEY_METER_CHILD_GOLD_TEXT), u"123");
    EXPECT_EQ(Text(meter, MONEY_METER_CHILD_SILVER_TEXT), u"45");
    EXPECT_EQ(Text(meter, MONEY_METER_CHILD_COPPER_TEXT), u"67");
    // Copper's coin against the right edge, its number 2 to the left of it.
    const Rect2f copperIcon = FrameGetRect(FrameGetChild(meter, MONEY_METER_CHILD_COPPER_ICON));
    // The coin is 16 wide, from 184 to 200, and with the gap of 2 the number ends at 182.
    const Rect2f copperText = FrameGetRect(FrameGetChild(meter, MONEY_METER_CHILD_COPPER_TEXT));
    EXPECT_FLOAT_EQ(copperIcon.x1, 200);
    EXPECT_FLOAT_EQ(copperIcon.x0, 184);
    EXPECT_FLOAT_EQ(copperText.x1, 182);
    // Silver's coin has to end before copper's number starts, so neighbouring units never overlap.
    EXPECT_LT(FrameGetRect(FrameGetChild(meter, MONEY_METER_CHILD_SILVER_ICON)).x1, copperText.x0);
    auto* icon = static_cast<MoneyMeterIcon*>(FrameGetInstance(FrameGetChild(meter, MONEY_METER_CHILD_GOLD_ICON)));
    EXPECT_EQ(icon->GetFile(), MONEY_COIN_FILES[MONEY_COIN_GOLD]);

    // Going from 1234567 to 7 on a live meter must hide the gold and silver that were showing, not
    // just change their numbers.
    FrameSendMsg(meter, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(7), nullptr);
    Update();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(meter, MONEY_METER_CHILD_GOLD_TEXT)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(meter, MONEY_METER_CHILD_SILVER_ICON)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(meter, MONEY_METER_CHILD_COPPER_TEXT)));

    // Fixed slots: the unpacked meter is 140 wide whatever it shows.
    EXPECT_FLOAT_EQ(FrameMeasure(Make(0, 7), Coord2f{500, 100}).x, 140);
}

TEST_F(MoneyMeterTest, AColourPaintsEveryUnitAndZeroRestoresTheUnitColours) {
    const uint32_t meter = Make(MONEY_METER_STYLE_PACKED, 1234567);
    auto* money = static_cast<MoneyMeter*>(FrameGetInstance(meter));
    const uint32_t white = 0xFFFFFFFF, none = 0;
    // The colour goes in by address, unlike the amount; the cast is there because the message
    // parameter is not const.
    FrameSendMsg(meter, MONEY_METER_MSG_SET_COLOR, const_cast<uint32_t*>(&white), nullptr);
    for (uint32_t unit = 0; unit < 3; ++unit)
        EXPECT_EQ(money->GetUnitColor(unit), white) << unit;
    // Zero is not painted as a colour: it takes the override away, and each unit goes back to its
    // own.
    FrameSendMsg(meter, MONEY_METER_MSG_SET_COLOR, const_cast<uint32_t*>(&none), nullptr);
    EXPECT_EQ(money->GetUnitColor(0), MONEY_GOLD_COLOR);
    EXPECT_EQ(money->GetUnitColor(1), MONEY_SILVER_COLOR);
    EXPECT_EQ(money->GetUnitColor(2), MONEY_COPPER_COLOR);

    const uint32_t icon = FrameGetChild(meter, MONEY_METER_CHILD_GOLD_ICON);
    // Type 3 matches none of the coin cases, so the icon asserts.
    const uint32_t bad = 3;
    EXPECT_ASSERTION(FrameSendMsg(icon, MONEY_METER_ICON_MSG_SET_TYPE, const_cast<uint32_t*>(&bad), nullptr),
                     "No valid case for switch variable 'type'");
    // The height must be strictly above zero, so zero itself is the nearest value that fails.
    const float zero = 0;
    EXPECT_ASSERTION(FrameSendMsg(meter, MONEY_METER_MSG_SET_OVERRIDE_HEIGHT, const_cast<float*>(&zero), nullptr),
                     "0.0f < overrideHeight");
}

}  // namespace
