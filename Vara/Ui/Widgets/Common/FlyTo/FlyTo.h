#pragma once
// Sparks that fly across the screen from a start point to an end point
// (a reward to the bar that receives it). The one FlyToManager launches
// each spark as a child frame of its owner's frame, moves it along a
// curved path every frame and tells the owner when it arrives. A spark is
// a SwirlTrail frame: a moving FinisherSwirl head that leaves fading,
// spinning sparkles behind it and ends with an attention flash where it
// lands; it destroys itself 1.5 s after arriving.
//
// The UI root calls Advance once per frame; owners call Launch and, before
// they go, RemoveOwner. Launches follow the server's gains, so an owner
// keeps at most FLY_TO_MAX_FLIGHTS sparks in the air (a further launch
// lands the oldest at once) and its sparks take child codes from a window
// of FLY_TO_CODE_WINDOW codes above its base, those of landed sparks again.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t FLY_TO_MAX_FLIGHTS = 32;
constexpr uint32_t FLY_TO_CODE_WINDOW = 64;  // a multiple of the eight speeds
constexpr float FLY_TO_SLICE = 1.0f / 30;
constexpr float FLY_TO_BASE_SPEED = 400, FLY_TO_SPEED_STEP = 50, FLY_TO_ACCELERATION = 10;

class IFlyToOwner {
public:
    virtual uint32_t GetBaseChildCode() = 0;
    virtual uint32_t GetFrame() = 0;
    virtual int GetDepth() = 0;
    virtual void OnArrived(uint32_t childCode) = 0;

protected:
    ~IFlyToOwner() = default;
};

// The path as a cubic per axis: point(t) = ((p3·t + p2)·t + p1)·t + p0.
struct FlyToFlight {
    uint32_t childCode;
    float speed;  // units a second
    Coord2f p3, p2, p1, p0;
    float t;
    uint64_t serial;  // launch order: the lowest is the oldest
    Coord2f Point(float at) const;
};

class FlyToManager {
public:
    void Advance(float elapsed);
    void RemoveOwner(IFlyToOwner* owner);
    uint32_t Launch(IFlyToOwner* owner, Coord2f start, Coord2f end);

    unsigned GetFlightCount(IFlyToOwner* owner) const;
    const FlyToFlight* FindFlight(IFlyToOwner* owner, uint32_t childCode) const;
    unsigned GetSliceCount() const { return m_slices; }  // slices run by the last Advance

private:
    struct Group {
        IFlyToOwner* owner;
        uint32_t nextChildCode;
        TArray<FlyToFlight> flights{5};
    };
    struct Arrival {
        IFlyToOwner* owner;
        uint32_t childCode;
    };
    int FindGroup(IFlyToOwner* owner) const;
    uint32_t TakeChildCode(Group& group);
    void Land(Group& group, unsigned flight);
    void Step(float slice);
    void NotifyArrivals();

    TArray<Group> m_groups;
    TArray<Arrival> m_arrivals;
    unsigned m_slices = 0;
    uint64_t m_serial = 0;
};

FlyToManager* FlyToManagerGet();

// ---- the spark ----

class ISwirlTrail {
public:
    virtual void SetColors(uint32_t first, uint32_t second) = 0;
    virtual void SetHeadColors(const uint32_t* trail, const uint32_t* glow) = 0;
    virtual void SetHeadScale(float sizeScale, float glowScale) = 0;
    virtual void SetSparkleSize(float size) = 0;
    virtual void SetAngleRange(float first, float second) = 0;
    virtual void SetSpeedRange(float first, float second) = 0;

protected:
    ~ISwirlTrail() = default;
};

enum SwirlTrailChild : uint32_t {
    SWIRL_TRAIL_CHILD_FLASH = 0,
    SWIRL_TRAIL_CHILD_HEAD = 1,
};
constexpr uint32_t SWIRL_TRAIL_SPARKLE_ART = 198472;
constexpr uint32_t SWIRL_TRAIL_CAPACITY = 8;
constexpr float SWIRL_TRAIL_EMIT_SECONDS = 0.2f, SWIRL_TRAIL_LIFE_SECONDS = 1.5f;

void SwirlTrailProc(const FrameMsgHeader* hdr, void* in, void* out);

class SwirlTrail final : public ISwirlTrail, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SwirlTrailProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    struct Sparkle {
        float phase;
        Coord2f pos, velocity;
    };

    void SetColors(uint32_t first, uint32_t second) override;
    void SetHeadColors(const uint32_t* trail, const uint32_t* glow) override;
    void SetHeadScale(float sizeScale, float glowScale) override;
    void SetSparkleSize(float size) override { m_sparkleSize = size; }
    void SetAngleRange(float first, float second) override;
    void SetSpeedRange(float first, float second) override;

    bool IsClosing() const { return (m_flags & FLAG_CLOSING) != 0; }
    unsigned GetSparkleCount() const { return m_sparkles.Count(); }
    unsigned GetWriteIndex() const { return m_write; }
    const Sparkle& GetSparkle(unsigned i) const { return m_sparkles[i]; }
    // One update of dt seconds.
    void Step(float dt);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    static constexpr uint32_t FLAG_CLOSING = 1, FLAG_STARTED = 2;
    void Emit(Coord2f at, Coord2f baseVelocity);
    void Draw();

    uint32_t m_colors[2] = {0xFFFDB800, 0xFFFFEDB1};
    float m_sparkleSize = 0.1f;
    uint32_t m_flags = 0;
    unsigned m_write = 0;
    float m_angles[2] = {45, 15};
    float m_speeds[2] = {0.5f, 1.25f};
    Coord2f m_centre{0, 0};
    float m_timer = 0;
    float m_closing = 0;
    TArray<Sparkle> m_sparkles{12};
};

inline SwirlTrail* SwirlTrailGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, SwirlTrailProc) ? static_cast<SwirlTrail*>(FrameGetInstance(frameId))
                                                             : nullptr;
}

}  // namespace Ui
