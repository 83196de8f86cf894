// Numbers beside icons: the account bonus summary's sums by kind, their
// clamp before rounding and its measure; the gem, currency and item count
// meters (the cost form, their icons, the item's tooltip); the counting
// number's count over time, into negative values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Widgets/Common/AccountBonusSummary/AccountBonusSummary.h"
#include "Vara/Ui/Widgets/Common/Meter/CountingNumber.h"
#include "Vara/Ui/Widgets/Common/Meter/IconValueMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "tests/Vara/Ui/Widgets/Common/WidgetTestSupport.h"

namespace {

using namespace Ui;

class IconValueTest : public WidgetContentTest {
protected:
    void SetUp() override {
        WidgetContentTest::SetUp();
        m_strings.Set(0, ACCOUNT_BONUS_NUMBER_TEXT, u"+%num1%");
        m_strings.Set(0, ICON_NUMBER_TEXT_ALT, u"-%num1%");
        m_strings.Set(0, 260260, u"Magic find");
    }
    static std::u16string Plain(uint32_t text) {
        TArray<char16_t> out;
        CtlTextGetPlainText(text, &out);
        return std::u16string(out.begin(), out.Count() ? out.Count() - 1 : 0);
    }
    AccountBonusSummary* Summary(uint32_t style = 0x30) {
        return CtlInstanceCreateChild<AccountBonusSummary>(m_parent, style, 8, nullptr);
    }
    static std::u16string EntryText(AccountBonusSummary* s, uint32_t i) {
        return Plain(FrameGetChild(FrameGetChild(s->m_frameId, CHILD_BUFF_START + i), ACCOUNT_BONUS_ENTRY_CHILD_TEXT));
    }
};

TEST_F(IconValueTest, TheBonusSummarySumsEachKindInItsOrderAndLeavesOutTheRest) {
    // Kind 72 listed first still comes after 85; 99 is no kind shown; 73
    // sums below zero and is left out.
    const AccountBonusRecord list[] = {{72, 2.5f}, {85, 5}, {99, 40}, {85, 10}, {73, 3}, {73, -4}};
    AccountBonusSummary* s = Summary();
    s->SetBonusList(list, 6);
    Decode();
    ASSERT_EQ(s->GetChildCount(), 2u);
    EXPECT_EQ(EntryText(s, 0), u"+15");
    EXPECT_EQ(EntryText(s, 1), u"+3") << "the ceiling of 2.5";
    auto* first = static_cast<AccountBonusEntry*>(FrameGetInstance(FrameGetChild(s->m_frameId, 0)));
    EXPECT_EQ(first->GetNameText(), 260260u);
    // Two entries: twice the widest plus 4, the tallest plus 22.
    const Coord2f e0 = FrameGetNativeSize(FrameGetChild(s->m_frameId, 0));
    const Coord2f e1 = FrameGetNativeSize(FrameGetChild(s->m_frameId, 1));
    const Coord2f m = FrameGetNativeSize(s->m_frameId);
    EXPECT_FLOAT_EQ(m.x, 2 * std::max(e0.x, e1.x) + 4);
    EXPECT_FLOAT_EQ(m.y, std::max(e0.y, e1.y) + 22);
    // Entries are only added: a second call appends.
    s->AddBonuses(0, 0, 1, 0);
    EXPECT_EQ(s->GetChildCount(), 3u);
    // Null adds nothing; an empty list measures 0 x 22, or 0 x 12 compact.
    AccountBonusSummary* empty = Summary();
    empty->SetBonusList(nullptr, 0);
    empty->SetBonusList(list, 0);
    EXPECT_EQ(empty->GetChildCount(), 0u);
    EXPECT_FLOAT_EQ(FrameGetNativeSize(empty->m_frameId).x, 0);
    EXPECT_FLOAT_EQ(FrameGetNativeSize(empty->m_frameId).y, 22);
    EXPECT_FLOAT_EQ(FrameGetNativeSize(Summary(0x30 | ACCOUNT_BONUS_STYLE_COMPACT)->m_frameId).y, 12);
}

// Bonus values are content data: past what the rounding takes they are
// held at its limit, never asserted on; what is not a number adds nothing.
TEST_F(IconValueTest, BonusValuesPastTheRoundingLimitAreHeldAtIt) {
    const struct {
        float value;
        uint32_t shown;
    } cases[] = {{4194303.0f, 4194303}, {5e6f, 4194303}, {3e38f, 4194303}, {0.01f, 1}, {7, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(AccountBonusShown(c.value), c.shown) << c.value;
    const AccountBonusRecord list[] = {{85, 1e9f}, {73, std::numeric_limits<float>::infinity()},
                                       {80, std::nanf("")}};
    AccountBonusSummary* s = Summary();
    s->SetBonusList(list, 3);
    Decode();
    ASSERT_EQ(s->GetChildCount(), 1u);
    EXPECT_EQ(EntryText(s, 0), u"+4,194,303");
}

TEST_F(IconValueTest, TheMetersShowTheirAmountIconAndCostForm) {
    const struct {
        FrameProc proc;
        uint32_t style;
        uint32_t icon;
        const char16_t* shown;
    } cases[] = {
        {GemMeterProc, 0x30, 196286, u"3"},
        {GemMeterProc, 0x30 | ICON_NUMBER_STYLE_LARGE, 501735, u"3"},
        {GemMeterProc, 0x30 | ICON_NUMBER_STYLE_ALT_TEXT, 196286, u"3"},  // gems take no cost form
        {CurrencyIconMeterProc, 0x30, 196298, u"3"},
        {CurrencyIconMeterProc, 0x30 | ICON_NUMBER_STYLE_ALT_TEXT | ICON_NUMBER_STYLE_LARGE, 130120, u"-3"},
    };
    for (const auto& c : cases) {
        const uint32_t meter = FrameCreate(m_parent, c.style, 3, c.proc, nullptr);
        FrameSendMsg(meter, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(3), nullptr);
        Decode();
        EXPECT_EQ(Plain(FrameGetChild(meter, ICON_NUMBER_CHILD_TEXT)), c.shown) << c.icon;
        FrameSetPosSize(meter, Coord2f{10, 10}, FrameGetNativeSize(meter));
        Update();
        Update();
        const std::vector<CtlArtPiece> pieces = Pieces(meter);
        ASSERT_EQ(pieces.size(), 1u) << c.icon;
        EXPECT_EQ(pieces[0].files[0], c.icon);
        FrameDestroy(meter);
    }
    // The item count: its cost form, the item's own icon, and the item's
    // tooltip on hover.
    for (uint32_t style : {0x30u, 0x30u | ICON_NUMBER_STYLE_ALT_TEXT}) {
        const uint32_t meter =
            FrameCreate(m_parent, style, 3, ItemCountMeterProc, const_cast<void*>(ItemDef(ITEM_WITH_ICON)));
        FrameSendMsg(meter, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(3), nullptr);
        Decode();
        EXPECT_EQ(Plain(FrameGetChild(meter, ICON_NUMBER_CHILD_TEXT)), style & ICON_NUMBER_STYLE_ALT_TEXT ? u"-3" : u"3");
        auto* m = IconValueMeterGet(meter);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->GetIconName(), nullptr);
        EXPECT_EQ(std::u16string(m->GetIconName()), FileName(ICON_FILE));
        FrameMsgSend(FrameFromId(meter), FRAME_MSG_MOUSE_OVER, CtlMsgValue(1), nullptr);
        EXPECT_NE(FrameGetChild(meter, ITEM_COUNT_METER_CHILD_TOOLTIP), 0u);
        FrameDestroy(meter);
    }
    const uint32_t none = FrameCreate(m_parent, 0x30, 3, ItemCountMeterProc, nullptr);
    FrameMsgSend(FrameFromId(none), FRAME_MSG_MOUSE_OVER, CtlMsgValue(1), nullptr);
    EXPECT_EQ(FrameGetChild(none, ITEM_COUNT_METER_CHILD_TOOLTIP), 0u);
}

TEST_F(IconValueTest, TheCountingNumberCountsOverItsTimeAndStopsOnTheEnd) {
    auto* n = CtlInstanceCreateChild<CountingNumber>(m_parent, 0x30, 4, nullptr);
    const uint32_t text = FrameGetChild(n->m_frameId, COUNTING_NUMBER_CHILD_TEXT);
    n->SetRange(0, 100);
    n->Start(2);
    n->Step(0.5f);  // shows 0, then counts the half second
    EXPECT_EQ(n->GetShown(), 0);
    n->Step(0.5f);
    EXPECT_EQ(n->GetShown(), 25);
    n->Step(0.5f);
    EXPECT_EQ(n->GetShown(), 50) << "one second in";
    for (int i = 0; i < 4; ++i)
        n->Step(0.5f);
    EXPECT_EQ(n->GetShown(), 100);
    EXPECT_FALSE(n->IsCounting());
    Decode();
    EXPECT_EQ(Plain(text), u"100");
    // From 10 down to -10: below zero the cost form with the size.
    n->SetRange(10, -10);
    n->Start(1);
    for (int i = 0; i < 5; ++i)
        n->Step(0.2f);
    EXPECT_EQ(n->GetShown(), -6) << "truncated towards zero";
    n->Step(0.2f);
    EXPECT_EQ(n->GetShown(), -10);
    Decode();
    EXPECT_EQ(Plain(text), u"-10");
    // Through the frames' own updates.
    n->SetRange(0, 100);
    n->Start(2);
    for (int i = 0; i < 3; ++i)
        Step(0.5f);
    EXPECT_EQ(n->GetShown(), 50);
}

}  // namespace
