#pragma once
// The world map's opening and closing: a progress from 0 (closed) to 1
// (open) over the duration, from which the map's opacity (0 for the first
// tenth), its magnification (20 at the start, 1 from nine tenths on) and the
// world view's blend follow. Closing first waits until the view has gone
// back within 125 units of its target, but never longer than the duration
// and one second more (a view that never settles still closes).
//
//   helper.Init(&view, 0.6f, &owner);
//   helper.StartOpening();
//   helper.Advance(seconds);   // every frame; OnTransitionClosed at the end
//
// Client context thread only.

#include <cstdint>

namespace Ui::WorldMap {

class IWmTransitionNotify {
public:
    virtual void OnTransitionAlpha(float alpha) = 0;
    // Opening or closing (true) against open or closed (false).
    virtual void OnTransitionActiveChanged(bool active) = 0;
    virtual void OnTransitionClosed() = 0;

protected:
    ~IWmTransitionNotify() = default;
};

// What the helper asks of the map's view.
class IWmTransitionView {
public:
    // The largest distance of an edge of the shown view from its target's.
    virtual float GetDistanceToTarget() const = 0;
    // The closing's start: back to the most detail about the player.
    virtual void ReturnToPlayer() = 0;

protected:
    ~IWmTransitionView() = default;
};

enum WmTransitionState : uint32_t {
    WM_TRANSITION_OPENING = 0,
    WM_TRANSITION_OPEN = 1,
    WM_TRANSITION_CLOSING = 2,
    WM_TRANSITION_CLOSED = 3,
};

class WmTransitionHelper {
public:
    static constexpr float SETTLE_DISTANCE = 125.0f;
    static constexpr float SETTLE_GRACE = 1.0f;

    void Init(IWmTransitionView* view, float duration, IWmTransitionNotify* notify);
    void Clear();
    void StartOpening();
    void StartClosing();
    void Advance(float seconds);

    float GetAlpha() const { return m_alpha; }
    float GetScale() const { return m_scale; }
    float GetWorldBlend() const { return m_worldBlend; }
    float GetProgress() const { return m_progress; }
    uint32_t GetState() const { return m_state; }
    bool IsActive() const { return m_state == WM_TRANSITION_OPENING || m_state == WM_TRANSITION_CLOSING; }

private:
    void SetState(uint32_t state);
    void Step(float delta);

    IWmTransitionView* m_view = nullptr;
    IWmTransitionNotify* m_notify = nullptr;
    float m_worldBlend = 0.0f;
    float m_alpha = 0.0f;
    float m_late = 0.0f;
    float m_scale = 1.0f;
    float m_duration = 0.0f;
    float m_progress = 0.0f;
    float m_closingFor = 0.0f;
    uint32_t m_state = WM_TRANSITION_CLOSED;
};

}  // namespace Ui::WorldMap
