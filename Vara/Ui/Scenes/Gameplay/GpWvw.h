#pragma once
// The WvW part of the gameplay scene: the dashboard and the respawn timer on
// world-versus-world maps, and the objective information dialog when the
// WvW context asks for it.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

enum GpWvwChild : uint32_t {
    GP_WVW_TOP = 0,  // placed when present, never created here
    GP_WVW_DASHBOARD = 1,
    GP_WVW_RESPAWN = 2,
};

class IGpWvwEnv {
public:
    virtual ~IGpWvwEnv() = default;
    virtual bool CurrentMapIsWvw() = 0;
    virtual void DialogOp(uint32_t op, uint64_t a, uint64_t b) = 0;
    virtual FrameProc PanelProc(uint32_t raw) = 0;
};

constexpr uint32_t GP_WVW_NOTICE_OBJECTIVE = 2;  // a, b: the objective's values

class CGpWvw final : public IGpPart {
public:
    explicit CGpWvw(IGpWvwEnv* env) : m_env(env) {}
    void Create(const GpFrameRanges& ranges) override;
    void Notify(const GpPartNotice& notice) override;
    void Arrange(Coord2f sceneSize);
    uint32_t GetChild(uint32_t raw) const { return m_frame.Child(raw); }

private:

    IGpWvwEnv* m_env;
    CGpPartFrame m_frame;
};
