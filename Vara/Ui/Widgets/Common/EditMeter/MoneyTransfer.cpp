// The money transfer panel.

#include "Vara/Ui/Widgets/Common/EditMeter/MoneyTransfer.h"

#include <algorithm>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Services/Sizing/Sizing.h"
#include "Vara/Ui/Widgets/Common/EditMeter/IconEditMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"

namespace Ui {

// Drives a small state machine over five child frames: a balance meter, an amount editor and three
// buttons. Button notifications reach OnFrameMsg, which passes them to OnClicked; that either
// enters a deposit or withdraw state or hands the typed amount to the owner and goes back to idle.
// State changes after creation go through SetState, which runs Refresh to match the children to
// the state, permissions and disable bits, then tells the owner. OnMeasure and OnArrange stack the
// children from the top, so showing or hiding one needs a new layout.
void MoneyTransferProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<MoneyTransfer>::Proc(hdr, in, out);
}

void MoneyTransfer::OnCreate(void*) {
    FrameCreate(m_frameId, 0x230, MONEY_TRANSFER_CHILD_BALANCE, MoneyMeterProc, nullptr);
    FrameCreate(m_frameId, MONEY_EDIT_FIELD_STYLE, MONEY_TRANSFER_CHILD_AMOUNT, MoneyEditMeterProc, nullptr);
    const struct {
        uint32_t code, text;
    } buttons[] = {{MONEY_TRANSFER_CHILD_CANCEL, MONEY_TRANSFER_TEXT_CANCEL},
                   {MONEY_TRANSFER_CHILD_DEPOSIT, MONEY_TRANSFER_TEXT_DEPOSIT},
                   {MONEY_TRANSFER_CHILD_WITHDRAW, MONEY_TRANSFER_TEXT_WITHDRAW}};
    for (const auto& b : buttons) {
        TArray<char16_t> label;
        TextSetBufferStr(&label, b.text);
        FrameCreate(m_frameId, 48, b.code, CtlBtnNormalProc, label.Data());
    }
    // The permission bits start as 0xFF, which includes the idle bit, so the panel starts idle and
    // a set owner already gets OnStateChanged during creation.
    if (m_permissions & MONEY_TRANSFER_HAS_IDLE)
        SetState(MONEY_TRANSFER_IDLE);
    else
        Refresh();
}

uint32_t MoneyTransfer::GetAmount() const {
    // Zero is the result if the meter writes nothing back.
    uint32_t amount = 0;
    FrameSendMsg(Child(MONEY_TRANSFER_CHILD_AMOUNT), EDIT_METER_MSG_GET_VALUE, nullptr, &amount);
    return amount;
}

bool MoneyTransfer::IsEntering() const {
    return m_state == MONEY_TRANSFER_DEPOSIT || m_state == MONEY_TRANSFER_WITHDRAW;
}

void MoneyTransfer::SetState(uint32_t state) {
    m_state = state;
    // The children are updated before the owner is told, so an owner that looks at the panel from
    // OnStateChanged sees it in the new state. Entering idle also clears the typed amount here.
    Refresh();
    if (IMoneyTransferNotify* owner = Owner())
        owner->OnStateChanged(state);
}

void MoneyTransfer::Refresh() {
    const bool idle = m_state == MONEY_TRANSFER_IDLE;
    const bool entering = IsEntering();
    FrameShow(Child(MONEY_TRANSFER_CHILD_BALANCE), true);
    FrameShow(Child(MONEY_TRANSFER_CHILD_AMOUNT), entering);
    FrameShow(Child(MONEY_TRANSFER_CHILD_CANCEL), entering);
    // Both buttons show in idle, but an entry state keeps just its own. In the deposit state that
    // leaves the balance, amount, Cancel and Deposit visible and hides Withdraw.
    FrameShow(Child(MONEY_TRANSFER_CHILD_DEPOSIT), idle || m_state == MONEY_TRANSFER_DEPOSIT);
    FrameShow(Child(MONEY_TRANSFER_CHILD_WITHDRAW), idle || m_state == MONEY_TRANSFER_WITHDRAW);
    bool deposit = !(m_disabled & MONEY_TRANSFER_DEPOSIT_DISABLED);
    bool withdraw = !(m_disabled & MONEY_TRANSFER_WITHDRAW_DISABLED);
    // Permissions count in idle alone; in an entry state the disable bits decide by themselves.
    // The allow setters make up for this by leaving an entry state whose permission is withdrawn.
    if (idle) {
        deposit = deposit && (m_permissions & MONEY_TRANSFER_CAN_DEPOSIT);
        withdraw = withdraw && (m_permissions & MONEY_TRANSFER_CAN_WITHDRAW);
        // Each refresh in idle resets the amount, so the next entry starts from zero. Whoever
        // needs the typed value must read it before the switch to idle.
        FrameSendMsg(Child(MONEY_TRANSFER_CHILD_AMOUNT), EDIT_METER_MSG_SET_VALUE, CtlMsgValue(0), nullptr);
    }
    FrameEnable(Child(MONEY_TRANSFER_CHILD_DEPOSIT), deposit);
    FrameEnable(Child(MONEY_TRANSFER_CHILD_WITHDRAW), withdraw);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void MoneyTransfer::SetDepositAllowed(bool allowed) {
    m_permissions = allowed ? (m_permissions | MONEY_TRANSFER_CAN_DEPOSIT) : (m_permissions & ~MONEY_TRANSFER_CAN_DEPOSIT);
    // Withdrawing the permission in the middle of a deposit drops the typed amount: the panel
    // returns to idle and the owner hears OnStateChanged but no OnDeposit. A withdrawal being
    // typed is left alone and just refreshed.
    if (!allowed && m_state == MONEY_TRANSFER_DEPOSIT && (m_permissions & MONEY_TRANSFER_HAS_IDLE))
        SetState(MONEY_TRANSFER_IDLE);
    else
        Refresh();
}

void MoneyTransfer::SetWithdrawAllowed(bool allowed) {
    m_permissions =
        allowed ? (m_permissions | MONEY_TRANSFER_CAN_WITHDRAW) : (m_permissions & ~MONEY_TRANSFER_CAN_WITHDRAW);
    if (!allowed && m_state == MONEY_TRANSFER_WITHDRAW && (m_permissions & MONEY_TRANSFER_HAS_IDLE))
        SetState(MONEY_TRANSFER_IDLE);
    else
        Refresh();
}

// Unlike SetDepositAllowed, this keeps the current state and the typed amount; the button merely
// stops working until the bit is cleared. The tooltip is replaced on both enabling and disabling.
void MoneyTransfer::SetDepositDisabled(bool disabled, const char16_t* tooltip) {
    m_disabled = disabled ? (m_disabled | MONEY_TRANSFER_DEPOSIT_DISABLED) : (m_disabled & ~MONEY_TRANSFER_DEPOSIT_DISABLED);
    CtlBtnNormalSetToolTipText(Child(MONEY_TRANSFER_CHILD_DEPOSIT), tooltip);
    Refresh();
}

void MoneyTransfer::SetWithdrawDisabled(bool disabled, const char16_t* tooltip) {
    m_disabled =
        disabled ? (m_disabled | MONEY_TRANSFER_WITHDRAW_DISABLED) : (m_disabled & ~MONEY_TRANSFER_WITHDRAW_DISABLED);
    CtlBtnNormalSetToolTipText(Child(MONEY_TRANSFER_CHILD_WITHDRAW), tooltip);
    Refresh();
}

void MoneyTransfer::SetBalance(uint32_t copper) {
    FrameSendMsg(Child(MONEY_TRANSFER_CHILD_BALANCE), MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(copper), nullptr);
    // The balance meter's size feeds OnMeasure, so a new amount can change the size of the whole
    // panel.
    FrameInvalidateMeasure(m_frameId);
}

void MoneyTransfer::OnClicked(uint32_t code) {
    IMoneyTransferNotify* owner = Owner();
    const bool hasIdle = (m_permissions & MONEY_TRANSFER_HAS_IDLE) != 0;
    switch (code) {
    case MONEY_TRANSFER_CHILD_CANCEL:
        if (m_state != MONEY_TRANSFER_IDLE && hasIdle)
            SetState(MONEY_TRANSFER_IDLE);
        return;
    case MONEY_TRANSFER_CHILD_DEPOSIT:
        // The same button has two jobs: in idle the first click opens the entry, and in the
        // deposit state the next click confirms it.
        if (m_state == MONEY_TRANSFER_IDLE) {
            if (m_permissions & MONEY_TRANSFER_CAN_DEPOSIT)
                SetState(MONEY_TRANSFER_DEPOSIT);
        } else if (m_state == MONEY_TRANSFER_DEPOSIT) {
            // The amount is read and delivered before SetState, because the idle refresh sets the
            // meter to zero. With no owner nothing is delivered, yet the panel still returns to
            // idle.
            if (owner)
                owner->OnDeposit(GetAmount());
            if (hasIdle)
                SetState(MONEY_TRANSFER_IDLE);
        }
        return;
    case MONEY_TRANSFER_CHILD_WITHDRAW:
        if (m_state == MONEY_TRANSFER_IDLE) {
            if (m_permissions & MONEY_TRANSFER_CAN_WITHDRAW)
                SetState(MONEY_TRANSFER_WITHDRAW);
        } else if (m_state == MONEY_TRANSFER_WITHDRAW) {
            if (owner)
                owner->OnWithdraw(GetAmount());
            if (hasIdle)
                SetState(MONEY_TRANSFER_IDLE);
        }
        return;
    default: return;
    }
}

void MoneyTransfer::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* n = static_cast<const FrameNotifyRecord*>(in);
    // The amount child is handled first and returns, so its notifications are never tested as
    // button clicks.
    if (n->childCode == MONEY_TRANSFER_CHILD_AMOUNT) {
        if (n->notifyId == EDIT_METER_NOTIFY_VALUE)
            if (IMoneyTransferNotify* owner = Owner())
                owner->OnAmountChanged(GetAmount());
        return;
    }
    // The range test relies on Cancel, Deposit and Withdraw having the consecutive codes 2, 3 and
    // 4.
    if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && n->childCode >= MONEY_TRANSFER_CHILD_CANCEL &&
        n->childCode <= MONEY_TRANSFER_CHILD_WITHDRAW)
        OnClicked(n->childCode);
}

namespace {

// Measuring and arranging share this order, so the measured row matches the placed one. Both calls
// pass the length as a literal 3, which must follow any change to the list.
constexpr uint32_t MONEY_TRANSFER_BUTTONS[] = {MONEY_TRANSFER_CHILD_DEPOSIT, MONEY_TRANSFER_CHILD_WITHDRAW,
                                               MONEY_TRANSFER_CHILD_CANCEL};

}  // namespace

void MoneyTransfer::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f balance = FrameGetShownNativeSize(Child(MONEY_TRANSFER_CHILD_BALANCE));
    const Coord2f amount = FrameGetShownNativeSize(Child(MONEY_TRANSFER_CHILD_AMOUNT));
    // The widest part sets the width and the heights add up: 100 by 20, 80 by 24 and a row of 150
    // by 30 give 150 by 74.
    Coord2f row{0, 0};
    SizingStackMeasure(&row, m_frameId, Rect2f{0, 0, record->maxWidth, record->maxHeight}, MONEY_TRANSFER_BUTTONS, 3,
                       0, true);
    *record->nativeSize =
        Coord2f{std::max({balance.x, amount.x, row.x}), balance.y + amount.y + row.y};
}

void MoneyTransfer::OnArrange(FrameArrangeRecord* record) {
    Rect2f rect{0, 0, record->width, record->height};
    for (uint32_t code : {MONEY_TRANSFER_CHILD_BALANCE, MONEY_TRANSFER_CHILD_AMOUNT}) {
        const uint32_t child = Child(code);
        const Coord2f size = FrameGetShownNativeSize(child);
        // A hidden child takes no height, so what follows moves up into its place.
        if (!FrameIsShown(child))
            continue;
        // At the top right (y grows upwards), its height taken off.
        const float w = std::min(size.x, rect.x1 - rect.x0);
        FrameSetPosSize(child, Coord2f{rect.x1 - w, rect.y1 - size.y}, Coord2f{w, size.y});
        // In a panel 100 high, a balance 20 high sits at y 80 and lowers the top to 80; an amount
        // 24 high then sits at y 56. The buttons get what remains.
        rect.y1 -= size.y;
    }
    Coord2f row{0, 0};
    SizingStackChildren(&row, m_frameId, rect, MONEY_TRANSFER_BUTTONS, 3, FRAME_MARGINS_PLACE_TOP,
                        FRAME_MARGINS_PLACE_RIGHT, 0, true);
}

}  // namespace Ui
