// Typed amounts through the frame system's own keys and clicks: the icon
// edit meter's digit limit and clamp (a ten-digit maximum read without
// wrapping), the money edit meter's fields, their clamp to its maximum and
// the focus moving on from a full field; the money transfer panel's states
// with its permissions and disable bits and what its owner hears.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Event/Evt.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/Common/EditMeter/IconEditMeter.h"
#include "Vara/Ui/Widgets/Common/EditMeter/MoneyTransfer.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

class EditMeterTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, MONEY_TRANSFER_TEXT_CANCEL, u"Cancel");
        m_strings.Set(0, MONEY_TRANSFER_TEXT_DEPOSIT, u"Deposit");
        m_strings.Set(0, MONEY_TRANSFER_TEXT_WITHDRAW, u"Withdraw");
        m_strings.Set(0, 49780, u"%num1%");
        g_ctlNotices.clear();
    }
    uint32_t IconMeter(uint32_t max, uint32_t style = 0x30, uint32_t value = 0) {
        IconEditMeterParam param{198182, value, max};
        const uint32_t meter = FrameCreate(m_parent, style, 4, IconEditMeterProc, &param);
        FrameSetPosSize(meter, Coord2f{10, 10}, FrameGetNativeSize(meter));
        Update();
        return meter;
    }
    // Typed as the window's characters, into whatever has the focus.
    static void Type(const std::u16string& text) {
        for (char16_t c : text) {
            FrameKeyRecord key{c, 0, 0, 0};
            FrameDispatchInput(EVENT_CHAR, &key, sizeof key);
        }
    }
    static std::u16string Text(uint32_t meter) {
        char16_t buffer[32] = {};
        CtlEditGetText(FrameGetChild(meter, EDIT_METER_CHILD_EDIT), 32, buffer);
        return buffer;
    }
    static uint32_t Value(uint32_t meter) {
        uint32_t v = 0;
        FrameSendMsg(meter, EDIT_METER_MSG_GET_VALUE, nullptr, &v);
        return v;
    }
    static void Focus(uint32_t meter) { FrameSendMsg(meter, EDIT_METER_MSG_FOCUS, nullptr, nullptr); }
    static uint32_t FocusedField(uint32_t money) {
        for (uint32_t unit = 0; unit < 3; ++unit)
            if (FrameGetFocus() == CtlEditBoxGetEdit(FrameGetChild(FrameGetChild(money, unit), EDIT_METER_CHILD_EDIT)))
                return unit;
        return 99;
    }
    static unsigned Heard(uint32_t id, uint32_t* value = nullptr) {
        unsigned n = 0;
        for (const CtlTestNotice& c : g_ctlNotices)
            if (c.id == id) {
                ++n;
                if (value)
                    *value = c.value;
            }
        return n;
    }
};

TEST_F(EditMeterTest, TheFieldTakesTheDigitsOfItsMaximumAndClampsToIt) {
    const struct {
        uint32_t max;
        const char16_t* typed;
        const char16_t* shown;
        uint32_t value;
    } cases[] = {
        {99, u"123", u"12", 12},  // a third digit cannot be typed
        {99, u"7", u"7", 7},
        {50, u"75", u"50", 50},  // past the maximum: set back to it
        {0, u"5", u"0", 0},
        // Ten digits: read without wrapping past 32 bits.
        {4000000000u, u"9999999999", u"4000000000", 4000000000u},
        {4294967295u, u"9999999999", u"4294967295", 4294967295u},
        {4000000000u, u"3999999999", u"3999999999", 3999999999u},
    };
    for (const auto& c : cases) {
        const uint32_t meter = IconMeter(c.max);
        Focus(meter);
        Type(c.typed);
        EXPECT_EQ(Text(meter), c.shown) << c.max;
        EXPECT_EQ(Value(meter), c.value) << c.max;
        EXPECT_EQ(IconEditMeterGet(meter)->GetValue(), c.value);
        EXPECT_GE(Heard(EDIT_METER_NOTIFY_VALUE), 1u);
        FrameDestroy(meter);
        g_ctlNotices.clear();
    }
    // Set from outside: clamped, shown, and no notification.
    const uint32_t meter = IconMeter(99);
    FrameSendMsg(meter, EDIT_METER_MSG_SET_VALUE, CtlMsgValue(150), nullptr);
    EXPECT_EQ(Text(meter), u"99");
    EXPECT_EQ(Value(meter), 99u);
    EXPECT_EQ(Heard(EDIT_METER_NOTIFY_VALUE), 0u);
    // A lower maximum re-reads the text: 99 becomes 9.
    FrameSendMsg(meter, EDIT_METER_MSG_SET_MAX, CtlMsgValue(9), nullptr);
    EXPECT_EQ(Value(meter), 9u);
    EXPECT_EQ(Text(meter), u"9");
    // The buffer of digits + 1 sizes the field: 2 x 9 + 16.
    EXPECT_FLOAT_EQ(FrameGetNativeSize(meter).x, 2 * 9 + 16);
    EXPECT_ASSERTION(FrameCreate(m_parent, 0x130, 5, IconEditMeterProc, nullptr), "msg.createParam");
}

TEST_F(EditMeterTest, TheMoneyFieldsJoinIntoOneAmountClampedToTheMaximum) {
    MoneyEditMeterParam param{12345, 0};
    const uint32_t money = FrameCreate(m_parent, 0x30, 4, MoneyEditMeterProc, &param);
    FrameSetPosSize(money, Coord2f{10, 10}, FrameGetNativeSize(money));
    Update();
    EXPECT_EQ(IconEditMeterGet(FrameGetChild(money, MONEY_EDIT_CHILD_GOLD))->GetMax(), 1u);
    EXPECT_EQ(IconEditMeterGet(FrameGetChild(money, MONEY_EDIT_CHILD_SILVER))->GetMax(), 99u);
    Focus(money);
    EXPECT_EQ(FocusedField(money), 0u);
    Type(u"1");  // gold is full at one digit: the focus moves to silver
    EXPECT_EQ(FocusedField(money), 1u);
    EXPECT_EQ(Value(money), 10000u);
    Type(u"50");  // 1 g 50 s = 15 000, set back to 12 345
    EXPECT_EQ(Value(money), 12345u);
    EXPECT_EQ(Text(FrameGetChild(money, MONEY_EDIT_CHILD_GOLD)), u"1");
    EXPECT_EQ(Text(FrameGetChild(money, MONEY_EDIT_CHILD_SILVER)), u"23");
    EXPECT_EQ(Text(FrameGetChild(money, MONEY_EDIT_CHILD_COPPER)), u"45");
    EXPECT_EQ(FocusedField(money), 2u);
    // Without a maximum gold takes 200 000 at most.
    const uint32_t open = FrameCreate(m_parent, 0x30, 5, MoneyEditMeterProc, nullptr);
    EXPECT_EQ(IconEditMeterGet(FrameGetChild(open, MONEY_EDIT_CHILD_GOLD))->GetMax(), 200000u);
    FrameSendMsg(open, EDIT_METER_MSG_SET_VALUE, CtlMsgValue(1234567), nullptr);
    EXPECT_EQ(Text(FrameGetChild(open, MONEY_EDIT_CHILD_GOLD)), u"123");
    EXPECT_EQ(Text(FrameGetChild(open, MONEY_EDIT_CHILD_SILVER)), u"45");
    EXPECT_EQ(Text(FrameGetChild(open, MONEY_EDIT_CHILD_COPPER)), u"67");
}

TEST_F(EditMeterTest, AFullCopperFieldMovesTheFocusOutOfTheMoneyMeter) {
    const uint32_t money = FrameCreate(m_parent, 0x30, 4, MoneyEditMeterProc, nullptr);
    FrameSetPosSize(money, Coord2f{10, 10}, FrameGetNativeSize(money));
    Update();
    FrameSendMsg(FrameGetChild(money, MONEY_EDIT_CHILD_COPPER), EDIT_METER_MSG_FOCUS, nullptr, nullptr);
    g_ctlNotices.clear();
    Type(u"3");
    EXPECT_EQ(Heard(EDIT_METER_NOTIFY_ADVANCE), 0u) << "not full yet";
    Type(u"4");
    uint32_t value = 99;
    EXPECT_EQ(Heard(EDIT_METER_NOTIFY_ADVANCE, &value), 1u);
    EXPECT_EQ(value, 0u) << "forwards";
    EXPECT_EQ(Value(money), 34u);
    // A field without the advance style keeps the focus when full.
    const uint32_t plain = IconMeter(99);
    Focus(plain);
    g_ctlNotices.clear();
    Type(u"12");
    EXPECT_EQ(Heard(EDIT_METER_NOTIFY_ADVANCE), 0u);
}

struct TransferOwner final : IMoneyTransferNotify {
    void OnDeposit(uint32_t amount) override { calls.push_back("deposit " + std::to_string(amount)); }
    void OnAmountChanged(uint32_t amount) override { last = amount; }
    void OnStateChanged(uint32_t state) override { calls.push_back("state " + std::to_string(state)); }
    void OnWithdraw(uint32_t amount) override { calls.push_back("withdraw " + std::to_string(amount)); }
    std::vector<std::string> calls;
    uint32_t last = 0;
};

class MoneyTransferTest : public EditMeterTest {
protected:
    MoneyTransfer* Make() {
        MoneyTransfer* panel = CtlInstanceCreateChild<MoneyTransfer>(m_parent, 0x30, 6, &m_owner);
        FrameSetPosSize(panel->m_frameId, Coord2f{100, 100}, Coord2f{400, 120});
        Decode();
        return panel;
    }
    void Click(MoneyTransfer* panel, uint32_t code) {
        Update();
        const Rect2f r = FrameGetScreenRect(panel->Child(code));
        const Coord2f screen = FrameGetScreenSize();
        const Coord2f at{(r.x0 + r.x1) / 2 / screen.x, (r.y0 + r.y1) / 2 / screen.y};
        FrameMouseEvent move{20, 0, at.x, at.y, 0, 0}, down{0, 0, at.x, at.y, 1, 0}, up{0, 0, at.x, at.y, 0, 0};
        FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
        Update();
    }
    static std::string Shown(MoneyTransfer* panel) {
        std::string s;
        const char* names[] = {"balance", "amount", "cancel", "deposit", "withdraw"};
        for (uint32_t code = 0; code < 5; ++code)
            if (FrameIsShown(panel->Child(code)))
                s += std::string(s.empty() ? "" : " ") + names[code] +
                     (FrameIsEnabled(panel->Child(code)) ? "" : "(off)");
        return s;
    }
    TransferOwner m_owner;
};

TEST_F(MoneyTransferTest, TheStatesShowTheirChildrenAndClicksMoveBetweenThem) {
    MoneyTransfer* panel = Make();
    EXPECT_EQ(m_owner.calls, std::vector<std::string>{"state 1"}) << "idle from the start";
    EXPECT_EQ(Shown(panel), "balance deposit withdraw");
    Click(panel, MONEY_TRANSFER_CHILD_DEPOSIT);
    EXPECT_EQ(panel->GetState(), MONEY_TRANSFER_DEPOSIT);
    EXPECT_TRUE(panel->IsEntering());
    EXPECT_EQ(Shown(panel), "balance amount cancel deposit");
    // Typed 2 g 5 s: the owner hears each change and the deposit the amount.
    FrameSendMsg(panel->Child(MONEY_TRANSFER_CHILD_AMOUNT), EDIT_METER_MSG_FOCUS, nullptr, nullptr);
    Type(u"2");
    EXPECT_EQ(m_owner.last, 20000u);
    FrameSendMsg(FrameGetChild(panel->Child(MONEY_TRANSFER_CHILD_AMOUNT), MONEY_EDIT_CHILD_SILVER),
                 EDIT_METER_MSG_FOCUS, nullptr, nullptr);
    Type(u"5");
    EXPECT_EQ(m_owner.last, 20500u);
    EXPECT_EQ(panel->GetAmount(), 20500u);
    Click(panel, MONEY_TRANSFER_CHILD_DEPOSIT);
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"state 1", "state 0", "deposit 20500", "state 1"}));
    EXPECT_EQ(panel->GetAmount(), 0u) << "idle resets the amount";
    // Withdraw, then Cancel: back to idle with nothing withdrawn.
    Click(panel, MONEY_TRANSFER_CHILD_WITHDRAW);
    EXPECT_EQ(Shown(panel), "balance amount cancel withdraw");
    Click(panel, MONEY_TRANSFER_CHILD_CANCEL);
    EXPECT_EQ(m_owner.calls.back(), "state 1");
    EXPECT_EQ(m_owner.calls.size(), 6u) << ::testing::PrintToString(m_owner.calls);
    // The balance reaches its meter.
    panel->SetBalance(123456);
    EXPECT_EQ(static_cast<MoneyMeter*>(FrameGetInstance(panel->Child(MONEY_TRANSFER_CHILD_BALANCE)))->GetAmount(),
              123456u);
}

TEST_F(MoneyTransferTest, PermissionsAndDisableBitsDecideWhatWorks) {
    MoneyTransfer* panel = Make();
    // Without the deposit permission idle disables its button, and a click
    // (had it come) does nothing.
    panel->SetDepositAllowed(false);
    EXPECT_EQ(Shown(panel), "balance deposit(off) withdraw");
    Click(panel, MONEY_TRANSFER_CHILD_DEPOSIT);
    FrameNotify(panel->Child(MONEY_TRANSFER_CHILD_DEPOSIT), 3, 0, nullptr);
    EXPECT_EQ(panel->GetState(), MONEY_TRANSFER_IDLE);
    panel->SetDepositAllowed(true);
    // Withdraw allowed cleared while withdrawing: back to idle, told once.
    Click(panel, MONEY_TRANSFER_CHILD_WITHDRAW);
    ASSERT_EQ(panel->GetState(), MONEY_TRANSFER_WITHDRAW);
    m_owner.calls.clear();
    panel->SetWithdrawAllowed(false);
    EXPECT_EQ(m_owner.calls, std::vector<std::string>{"state 1"});
    EXPECT_EQ(Shown(panel), "balance deposit withdraw(off)");
    panel->SetWithdrawAllowed(true);
    // A disable bit works in every state; its tooltip goes to the button.
    panel->SetDepositDisabled(true, nullptr);
    EXPECT_EQ(Shown(panel), "balance deposit(off) withdraw");
    panel->SetDepositDisabled(false, nullptr);
    Click(panel, MONEY_TRANSFER_CHILD_DEPOSIT);
    panel->SetDepositDisabled(true, nullptr);
    EXPECT_EQ(Shown(panel), "balance amount cancel deposit(off)");
    // Clearing the deposit permission while entering returns to idle.
    m_owner.calls.clear();
    panel->SetDepositAllowed(false);
    EXPECT_EQ(m_owner.calls, std::vector<std::string>{"state 1"});
}

}  // namespace
