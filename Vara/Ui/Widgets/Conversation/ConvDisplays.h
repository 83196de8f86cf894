#pragma once
// The conversation window's small displays: the answer timer bar
// (ConvTimer) with its fill and cap, the coin cost of what the
// conversation offers beside the coin the player owns (ConvCost), and the
// player's karma and coin during conversations that deal in them
// (ConvKarmaAvailable). Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCurrency.h"

namespace CharClient {
class CPlayer;
}

namespace Ui {

enum ConvDisplayMsg : uint32_t {
    CONV_TIMER_MSG_FILL = 77,          // in: const float*, the part of the time left
    CONV_COST_MSG_SET = 77,            // in: const ConvCostValue*
    CONV_COST_MSG_PLAYER = 78,         // in: the controlled player (ignored)
    CONV_KARMA_MSG_SET_PLAYER = 77,    // in: CharClient::CPlayer*, whose wallet is shown
};
struct ConvCostValue {
    uint32_t amount, costType;
};

constexpr uint32_t CONV_TIMER_ART = 197447, CONV_TIMER_FILL_ART = 197448, CONV_TIMER_CAP_ART = 197449;
// The fill's width at fill 0 and what a full fill adds.
constexpr float CONV_TIMER_FILL_MIN = 64, CONV_TIMER_FILL_SPAN = 398;

void ConvTimerProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvTimerFillProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvTimerCapProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvCostProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvKarmaAvailableProc(const FrameMsgHeader* hdr, void* in, void* out);

class ConvTimer final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

class ConvTimerFill final : public CtlInstanceBase {
public:
    float GetFill() const { return m_fill; }
    void SetFill(float fill);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    float m_fill = 1;
};

class ConvTimerCap final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

class ConvCost final : public CtlInstanceBase {
public:
    uint32_t GetAmount() const { return m_amount; }
    uint32_t GetCostType() const { return m_costType; }
    void Set(uint32_t amount, uint32_t costType);

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    uint32_t m_amount = 0;
    uint32_t m_costType = 2;
};

class ConvKarmaAvailable final : public CtlInstanceBase, private CharClient::ICurrencyMgrNotify {
public:
    ~ConvKarmaAvailable() override;
    void SetPlayer(CharClient::CPlayer* player);
    const CharClient::CCurrencyMgr* GetCurrencyMgr() const { return m_registeredCurrencyMgr; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    void OnCurrencyChanged(CharClient::CCurrencyMgr* mgr, uint32_t currencyId, uint32_t previous) override;
    void OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr* mgr) override;
    void Unregister();
    void ShowKarma();
    void ShowCoin();

    CharClient::CCurrencyMgr* m_registeredCurrencyMgr = nullptr;
};

}  // namespace Ui
