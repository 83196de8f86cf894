// The second page of the common widgets (UiDumpCommonWidgetsScene.h).

#include "tools/UiDump/UiDumpCommonWidgetsScene.h"

#include <cstdio>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Ui/Widgets/Common/AccountBonusSummary/AccountBonusSummary.h"
#include "Vara/Ui/Widgets/Common/EditMeter/IconEditMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/CountingNumber.h"
#include "Vara/Ui/Widgets/Common/Meter/IconValueMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/SimpleTime/SimpleTime.h"

using namespace Ui;

// Builds a page of money, time, bonus and icon widgets with values fixed by hand, and takes it
// down again. Build makes the page frame, creates the widgets as its children and leaves their ids
// and panel pointers in the scene for the caller. The sparks' owner sits inside the scene and its
// address goes to the fly-to manager, so the scene must stay where it is from Build until Destroy.
// Arrivals come back through that owner, which counts and prints them.
const UiCommonWidgetsText UI_COMMON_WIDGETS_TEXTS[] = {
    {MONEY_TRANSFER_TEXT_CANCEL, u"Cancel"},
    {MONEY_TRANSFER_TEXT_DEPOSIT, u"Deposit"},
    {MONEY_TRANSFER_TEXT_WITHDRAW, u"Withdraw"},
    {49780, u"%num1%"},
    {49784, u"-%num1%"},
    {ACCOUNT_BONUS_NUMBER_TEXT, u"+%num1%"},
    {260260, u"Magic find"},
    {260262, u"Karma gain"},
    // The time texts: the clock's forms and the units'.
    {48612, u"%str1%:%str2%:%str3%"},
    {46818, u"%str2%:%str3%"},
    {49177, u"%num1% %str1%"},
    {49779, u" "},
    {49787, u"%str1%"},
    {49789, u""},
    {48222, u"h"},
    {48963, u"min"},
    {47546, u"s"},
    {47687, u"sec"},
};
const size_t UI_COMMON_WIDGETS_TEXT_COUNT = sizeof UI_COMMON_WIDGETS_TEXTS / sizeof UI_COMMON_WIDGETS_TEXTS[0];

void UiCommonWidgetsOwner::OnArrived(uint32_t childCode) {
    ++arrived;
    std::printf("spark %u arrived\n", childCode);
}

namespace {

// Only the position is given; the size is the frame's own native size, so the frame must exist
// first.
void Place(uint32_t frameId, float x, float y) { FrameSetPosSize(frameId, Coord2f{x, y}, FrameGetNativeSize(frameId)); }

}  // namespace

// Overwrites the ids without destroying an earlier page, so pass a new scene or one that Destroy
// has reset.
void UiCommonWidgetsSceneBuild(UiCommonWidgetsScene* s, IMoneyTransferNotify* transfers) {
    s->page = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetRect(s->page, Rect2f{0, 0, 480, 320});
    // Set before the launch below, because GetFrame hands out this id and gives 0 until then.
    s->owner.frame = s->page;

    // The vault's panel idle (balance, Deposit, Withdraw) and one entering
    // a deposit (the amount and Cancel show), as a click on Deposit leaves it.
    s->idle = CtlInstanceCreateChild<MoneyTransfer>(s->page, 0x30, 1, transfers);
    s->idle->SetBalance(1234567);
    FrameSetPosSize(s->idle->m_frameId, Coord2f{10, 240}, Coord2f{220, 70});
    s->deposit = CtlInstanceCreateChild<MoneyTransfer>(s->page, 0x30, 2, transfers);
    s->deposit->SetBalance(4250);
    // Sends the notification a click would cause, so no pointer position is needed. The amount
    // follows only once the panel is entering a deposit.
    FrameNotify(s->deposit->Child(MONEY_TRANSFER_CHILD_DEPOSIT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    FrameSetPosSize(s->deposit->m_frameId, Coord2f{250, 240}, Coord2f{220, 70});
    FrameSendMsg(s->deposit->Child(MONEY_TRANSFER_CHILD_AMOUNT), EDIT_METER_MSG_SET_VALUE, CtlMsgValue(20550), nullptr);

    // A money edit meter with a maximum of 12 345 copper.
    MoneyEditMeterParam money{12345, 0};
    s->money = FrameCreate(s->page, 0x30, 3, MoneyEditMeterProc, &money);
    Place(s->money, 10, 200);

    // Count-downs held at fixed times: 1:02:03 as a clock, 3 min 20 s as units.
    SimpleTime* clock = CtlInstanceCreateChild<SimpleTime>(s->page, 0, 4, nullptr);
    clock->SetDisplayType(SIMPLE_TIME_CLOCK);
    // In milliseconds: 3723000 is 3723 s, which is 3600 + 2 * 60 + 3.
    clock->SetFixed(3723000);
    s->clock = clock->m_frameId;
    FrameSetPosSize(s->clock, Coord2f{250, 200}, Coord2f{100, 24});
    SimpleTime* units = CtlInstanceCreateChild<SimpleTime>(s->page, 0, 5, nullptr);
    units->SetDisplayType(SIMPLE_TIME_UNITS);
    // 200000 ms is 200 s, which is 3 * 60 + 20.
    units->SetFixed(200000);
    s->units = units->m_frameId;
    FrameSetPosSize(s->units, Coord2f{360, 200}, Coord2f{110, 24});

    // The bonuses of a reward: 5 + 10 of kind 85 and 2.5 of kind 72.
    AccountBonusSummary* bonus = CtlInstanceCreateChild<AccountBonusSummary>(s->page, 0x30, 6, nullptr);
    const AccountBonusRecord list[] = {{85, 5}, {85, 10}, {72, 2.5f}};
    // The count is written by hand and must change with the list.
    bonus->SetBonusList(list, 3);
    s->bonus = bonus->m_frameId;
    FrameSetPosSize(s->bonus, Coord2f{10, 130}, Coord2f{200, 46});

    // Amounts beside their icons, and a number counting to 100 held at 50.
    s->gem = FrameCreate(s->page, 0x30 | ICON_NUMBER_STYLE_LARGE, 7, GemMeterProc, nullptr);
    // The three icon meters have different procs but take their amount through this same message.
    FrameSendMsg(s->gem, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(400), nullptr);
    s->currency = FrameCreate(s->page, 0x30 | ICON_NUMBER_STYLE_ALT_TEXT, 8, CurrencyIconMeterProc, nullptr);
    FrameSendMsg(s->currency, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(25), nullptr);
    s->itemCount = FrameCreate(s->page, 0x30 | ICON_NUMBER_STYLE_ALT_TEXT, 9, ItemCountMeterProc, nullptr);
    FrameSendMsg(s->itemCount, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(3), nullptr);
    CountingNumber* counting = CtlInstanceCreateChild<CountingNumber>(s->page, 0x30, 10, nullptr);
    // Both ends of the range are 50, so there is nothing to count and the number does not depend
    // on elapsed time.
    counting->SetRange(50, 50);
    s->counting = counting->m_frameId;
    FrameSetPosSize(s->gem, Coord2f{250, 140}, Coord2f{60, 32});
    FrameSetPosSize(s->currency, Coord2f{320, 148}, Coord2f{50, 16});
    FrameSetPosSize(s->itemCount, Coord2f{380, 148}, Coord2f{40, 16});
    FrameSetPosSize(s->counting, Coord2f{430, 148}, Coord2f{40, 16});

    // A spark across the bottom of the page.
    const Coord2f from = FrameLocalToScreen(s->page, Coord2f{UI_COMMON_WIDGETS_SPARK_FROM_X, UI_COMMON_WIDGETS_SPARK_Y});
    // Both ends are converted from page to screen coordinates, so the page's rectangle must be set
    // before this.
    const Coord2f to = FrameLocalToScreen(s->page, Coord2f{UI_COMMON_WIDGETS_SPARK_TO_X, UI_COMMON_WIDGETS_SPARK_Y});
    // Launch returns a child code, not a frame id, so the frame is looked up on the page. The
    // owner's base code of 100 keeps sparks clear of the widgets' codes 1 to 10.
    s->spark = FrameGetChild(s->page, FlyToManagerGet()->Launch(&s->owner, from, to));
}

void UiCommonWidgetsSceneDestroy(UiCommonWidgetsScene* s) {
    // The manager was given the owner's address, so it has to let go before the page is destroyed
    // and the owner is reset.
    FlyToManagerGet()->RemoveOwner(&s->owner);
    // A page of 0 is skipped, so a scene that was never built, or is already destroyed, can be
    // passed.
    if (s->page)
        FrameDestroy(s->page);
    *s = UiCommonWidgetsScene{};
}
