#pragma once
// A number text that counts from one value to another over a given time,
// then stops on the second. A negative value shows in the cost form with
// its size (ICON_NUMBER_TEXT_ALT), others in the plain one.
//
// Made with CtlInstanceCreateChild<CountingNumber>. Client context thread
// only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t COUNTING_NUMBER_CHILD_TEXT = 0;

class ICountingNumber {
public:
    virtual void SetFont(int32_t font) = 0;
    virtual void SetRange(int32_t from, int32_t to) = 0;
    virtual void Start(float duration) = 0;
    virtual void SetColor(const uint32_t* color) = 0;

protected:
    ~ICountingNumber() = default;
};

void CountingNumberProc(const FrameMsgHeader* hdr, void* in, void* out);

class CountingNumber final : public ICountingNumber, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = CountingNumberProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void SetFont(int32_t font) override;
    void SetRange(int32_t from, int32_t to) override;
    void Start(float duration) override;
    void SetColor(const uint32_t* color) override;

    int32_t GetShown() const { return m_shown; }
    bool IsCounting() const { return m_duration > 0; }
    // One frame of dt seconds.
    void Step(float dt);

    void OnCreate(void* createParam) override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Show(int32_t value);
    uint32_t Text() const { return FrameGetChild(m_frameId, COUNTING_NUMBER_CHILD_TEXT); }

    int32_t m_from = 0, m_to = 0, m_shown = 0;
    float m_elapsed = 0, m_duration = 0;
};

}  // namespace Ui
