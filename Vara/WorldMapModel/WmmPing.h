#pragma once
// Two short-lived kinds: the ping, a red marker with a ring that pulses once
// a second and lives three seconds, and one dot of the controlled
// character's trail, which fades as newer dots follow (200 at most).

#include "Vara/WorldMapModel/WmmModel.h"

enum : uint32_t {
    WMM_TEXTURE_TRAIL_DOT = 198627,
    WMM_TEXTURE_PING = 197422,
    WMM_TEXTURE_PING_PULSE = 197423,
};

constexpr unsigned WMM_TRAIL_POINTS = 200;
constexpr uint32_t WMM_PING_LIFE_MS = 3000;

class WmmTrail final : public WmmModel, public IWmmIcon {
public:
    WmmTrail(Coord2f position, int32_t floor);
    uint32_t GetAge() const { return m_age; }
    void AgeOneStep();

    IWmmIcon* AsIcon() override { return this; }
    float GetFade() const override;
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return m_position; }
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    uint32_t m_age = 0;
    Coord2f m_position;
};

class WmmPing final : public WmmModel, public IWmmIcon {
public:
    // The creation time is TimeGetMs's; timerKey is the context's expiry key.
    WmmPing(Coord2f position, WmmCoordMode mode, int32_t floor, uint32_t timerKey, uint64_t serial);
    ~WmmPing() override;
    uint32_t GetTimerKey() const { return m_timerKey; }
    // The context's count of pings made before this one (what "oldest" means).
    uint64_t GetSerial() const { return m_serial; }
    uint32_t GetCreationTime() const { return m_created; }
    // The pulse ring's scale and opacity on that renderer (0 without one).
    float GetPulseScale(const IWmmRenderer* renderer) const;
    CWmmQuad* GetPulseModel(const IWmmRenderer* renderer) const;

    IWmmIcon* AsIcon() override { return this; }
    void OnRendererAdded(IWmmRenderer* renderer, uint32_t sortKey, float rotation) override;
    void OnShown(IWmmRenderer* renderer) override;
    void OnHidden(IWmmRenderer* renderer) override;
    void OnRendererRemoved(IWmmRenderer* renderer) override;
    float GetFade() const override;
    void Advance(float seconds) override;
    WmmCoordMode GetCoordMode() const override { return m_mode; }
    Coord2f GetPosition() const override { return m_position; }
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    // The ring a renderer draws just above the ping.
    class CPulse final : public IWmmRenderable {
    public:
        explicit CPulse(WmmPing* ping);
        ~CPulse();
        WmmCoordMode GetCoordMode() const override { return m_ping->GetCoordMode(); }
        CWmmQuad* GetRendererModel(const IWmmRenderer*) const override { return m_model; }
        Coord2f GetPosition() const override { return m_ping->GetPosition(); }
        float GetRotation(const IWmmRenderer* renderer) const override { return m_ping->GetRotation(renderer); }
        float GetIconScale(const IWmmRenderer* renderer) const override {
            return m_ping->GetIconScale(renderer) * m_scale;
        }
        Coord2f GetSize(const IWmmRenderer* renderer) const override;
        void Animate(uint32_t ageMs);
        float GetScale() const { return m_scale; }
        CWmmQuad* GetModel() const { return m_model; }

    private:
        CWmmQuad* m_model;
        WmmPing* m_ping;
        float m_scale = 0.0f;
    };
    struct PulseEntry {
        IWmmRenderer* renderer;
        CPulse* pulse;
    };
    PulseEntry* FindPulse(const IWmmRenderer* renderer) const;
    uint32_t GetAgeMs() const;

    WmmCoordMode m_mode;
    uint32_t m_created;
    Coord2f m_position;
    uint32_t m_timerKey;
    uint64_t m_serial;
    TArray<PulseEntry> m_pulses{32};
};
