#pragma once
// A vault's money panel: the balance, an amount to type and the buttons
// that move money in and out. Idle it shows the balance with Deposit and
// Withdraw; a click on either enters that entry state, where the amount
// and Cancel show; a second click hands the owner the amount typed
// (clamped as the money edit meter clamps it) and returns to idle. The
// owner's permissions and disable bits decide which buttons work.
//
// Made with CtlInstanceCreateChild<MoneyTransfer>, the owner's
// IMoneyTransferNotify as the notify pointer. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum MoneyTransferState : uint32_t {
    MONEY_TRANSFER_DEPOSIT = 0,
    MONEY_TRANSFER_IDLE = 1,
    MONEY_TRANSFER_WITHDRAW = 2,
    MONEY_TRANSFER_UNCREATED = 3,
};
enum MoneyTransferChild : uint32_t {
    MONEY_TRANSFER_CHILD_BALANCE = 0,
    MONEY_TRANSFER_CHILD_AMOUNT = 1,
    MONEY_TRANSFER_CHILD_CANCEL = 2,
    MONEY_TRANSFER_CHILD_DEPOSIT = 3,
    MONEY_TRANSFER_CHILD_WITHDRAW = 4,
};
enum MoneyTransferPermission : uint8_t {
    MONEY_TRANSFER_CAN_DEPOSIT = 1,
    MONEY_TRANSFER_HAS_IDLE = 2,
    MONEY_TRANSFER_CAN_WITHDRAW = 4,
};
enum MoneyTransferDisable : uint32_t {
    MONEY_TRANSFER_DEPOSIT_DISABLED = 1u << 3,
    MONEY_TRANSFER_WITHDRAW_DISABLED = 1u << 4,
};
constexpr uint32_t MONEY_TRANSFER_TEXT_CANCEL = 49022, MONEY_TRANSFER_TEXT_DEPOSIT = 47576,
                   MONEY_TRANSFER_TEXT_WITHDRAW = 48565;

class IMoneyTransferNotify {
public:
    virtual void OnDeposit(uint32_t amount) = 0;
    virtual void OnAmountChanged(uint32_t amount) = 0;
    virtual void OnStateChanged(uint32_t state) = 0;
    virtual void OnWithdraw(uint32_t amount) = 0;

protected:
    ~IMoneyTransferNotify() = default;
};

class IMoneyTransfer {
public:
    virtual uint32_t GetAmount() const = 0;
    virtual bool IsEntering() const = 0;
    virtual void SetDepositAllowed(bool allowed) = 0;
    virtual void SetWithdrawAllowed(bool allowed) = 0;
    virtual void SetDepositDisabled(bool disabled, const char16_t* tooltip) = 0;
    virtual void SetWithdrawDisabled(bool disabled, const char16_t* tooltip) = 0;
    virtual void SetBalance(uint32_t copper) = 0;

protected:
    ~IMoneyTransfer() = default;
};

void MoneyTransferProc(const FrameMsgHeader* hdr, void* in, void* out);

class MoneyTransfer final : public IMoneyTransfer, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = MoneyTransferProc;

    uint32_t GetAmount() const override;
    bool IsEntering() const override;
    void SetDepositAllowed(bool allowed) override;
    void SetWithdrawAllowed(bool allowed) override;
    void SetDepositDisabled(bool disabled, const char16_t* tooltip) override;
    void SetWithdrawDisabled(bool disabled, const char16_t* tooltip) override;
    void SetBalance(uint32_t copper) override;

    uint32_t GetState() const { return m_state; }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    IMoneyTransferNotify* Owner() const { return static_cast<IMoneyTransferNotify*>(m_notifyTarget); }
    void SetState(uint32_t state);
    void Refresh();
    void OnClicked(uint32_t code);

    uint32_t m_state = MONEY_TRANSFER_UNCREATED;
    uint8_t m_permissions = 0xFF;
    uint32_t m_disabled = 0;
};

}  // namespace Ui
