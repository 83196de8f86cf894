#pragma once
// A column (or, with style 0x200, a row growing leftwards) of owner-made
// frames: as many as fit up to the visible count are shown, fading in when
// they get a place and sliding on a spring when those before them go; the
// front one ages and fades out after the lifetime (never with style 0x400).
// With style 0x800 new frames go to the front.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum FrameQueueStyle : uint32_t {
    FRAME_QUEUE_STYLE_ROW = 0x200,
    FRAME_QUEUE_STYLE_NO_TIMEOUT = 0x400,
    FRAME_QUEUE_STYLE_FRONT = 0x800,
};

class IFrameQueueNotify {
public:
    // The entry's frame was destroyed and the entry forgotten.
    virtual void OnFrameRemoved(uint32_t childCode) { (void)childCode; }
    // The entry got a place and started to fade in.
    virtual void OnFrameShown(uint32_t childCode) { (void)childCode; }

protected:
    ~IFrameQueueNotify() = default;
};

class IFrameQueue {
public:
    virtual uint32_t AddFrame(uint32_t childCode, FrameProc proc, void* createParam) = 0;
    virtual void RemoveFrame(uint32_t childCode, bool immediate) = 0;
    virtual uint32_t GetCount() const = 0;
    virtual uint32_t GetFrame(uint32_t childCode) const = 0;
    virtual void SetLifetime(float seconds) = 0;
    virtual void SetSmoothTime(float seconds) = 0;
    virtual void SetFadeTime(float seconds) = 0;
    virtual void SetMaxCount(uint32_t count) = 0;
    virtual void SetVisibleCount(uint32_t count) = 0;

protected:
    ~IFrameQueue() = default;
};

void FrameQueueProc(const FrameMsgHeader* hdr, void* in, void* out);

class FrameQueue final : public IFrameQueue, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = FrameQueueProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t AddFrame(uint32_t childCode, FrameProc proc, void* createParam) override;
    void RemoveFrame(uint32_t childCode, bool immediate) override;
    uint32_t GetCount() const override { return m_count; }
    uint32_t GetFrame(uint32_t childCode) const override { return FrameGetChild(m_frameId, childCode); }
    void SetLifetime(float seconds) override { m_lifetime = seconds; }
    void SetSmoothTime(float seconds) override { m_smoothTime = seconds; }
    void SetFadeTime(float seconds) override { m_fadeTime = seconds; }
    void SetMaxCount(uint32_t count) override { m_maxCount = count; }
    void SetVisibleCount(uint32_t count) override;
    // How many entries get a place in the queue's room (at least one).
    uint32_t FitCount() const;
    bool IsShown(uint32_t childCode) const;

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    struct Entry {
        float age = 0;
        uint32_t childCode = 0;
        uint32_t flags = 0;  // bit 0 being removed, bit 1 shown
        float smoothTime = 1.0f;
        float position = 0, target = 0, velocity = 0;
    };
    static constexpr uint32_t ENTRY_REMOVING = 0x1, ENTRY_SHOWN = 0x2;

    bool Row() const { return FrameTestStyles(m_frameId, FRAME_QUEUE_STYLE_ROW) != 0; }
    float Extent(const Entry& entry) const;
    int Find(uint32_t childCode) const;
    void Remove(unsigned index, bool immediate);
    void RemoveFront();
    void Retarget();
    void Layout();

    uint32_t m_count = 0;
    float m_lifetime = 5.0f;
    float m_smoothTime = 0.5f;
    float m_fadeTime = 0.5f;
    TArray<Entry> m_entries;
    uint32_t m_maxCount = 0;
    uint32_t m_visibleCount = 3;
    bool m_arranging = false;
};

}  // namespace Ui
