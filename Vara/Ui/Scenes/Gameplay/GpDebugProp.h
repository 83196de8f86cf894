#pragma once
// A development aid of the gameplay scene: while the model-info binding is
// held, the model under the pointer (a map prop, a map model or an agent's
// model) is described on the clipboard, once each time it changes, and the
// copy is reported as a local chat line. It creates no frames.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

constexpr uint32_t GP_DEBUG_PROP_ACTION = 110;
constexpr uint32_t GP_DEBUG_PROP_KEY_A = 0;
constexpr uint32_t GP_DEBUG_PROP_KEY_B = 109;
constexpr float GP_DEBUG_PROP_RANGE = 10000.0f;
constexpr uint32_t GP_DEBUG_PROP_CHAT_CHANNEL = 12;

// A model the pick found; model 0 is none.
struct GpPickHit {
    uint64_t model = 0;
    float distance = 0;
    uint64_t propId = 0;
};

class IGpDebugPropEnv {
public:
    virtual ~IGpDebugPropEnv() = default;
    virtual bool CameraRay(float u, float v, Coord3f* origin, Coord3f* direction) = 0;
    // The distance of the first collision hit within the range, or false.
    virtual bool CollideFirst(const Coord3f& origin, const Coord3f& direction, float range, uint32_t mask,
                              float* distance) = 0;
    virtual bool PickProp(const Coord3f& origin, const Coord3f& direction, float range, bool includeAll,
                          GpPickHit* hit) = 0;
    virtual bool PickMapModel(const Coord3f& origin, const Coord3f& direction, float range, GpPickHit* hit) = 0;
    // The nearest agent model hit within the range (both agent-view lists).
    virtual bool PickAgent(const Coord3f& origin, const Coord3f& direction, float range, GpPickHit* hit) = 0;
    virtual void HoldModel(uint64_t model, bool hold) = 0;
    virtual void ModelFileName(uint64_t model, TArray<char16_t>* name) = 0;
    virtual uint32_t ProgramId() = 0;
    virtual bool KeyDown(uint32_t key) = 0;
    virtual void PostChat(uint32_t channel, const char16_t* coded) = 0;
};

enum GpDebugPropNotice : uint32_t {
    GP_DEBUG_PROP_NOTICE_PRESSED = 1,   // a = action
    GP_DEBUG_PROP_NOTICE_RELEASED,      // a = action
    GP_DEBUG_PROP_NOTICE_MOUSE_MOVE,    // record = Coord2f in scene-frame units
};

class CGpDebugProp final : public IGpPart {
public:
    explicit CGpDebugProp(IGpDebugPropEnv* env) : m_env(env) {}
    ~CGpDebugProp() override { Release(); }
    void Create(const GpFrameRanges& ranges) override;
    void Update(float elapsedSeconds) override;
    void Notify(const GpPartNotice& notice) override;

    uint64_t GetHovered() const { return m_hovered; }
    // The description of a model as it goes to the clipboard.
    void Describe(uint64_t model, uint64_t propId, TArray<char16_t>* text);

private:
    void Inspect();
    GpPickHit Pick(float u, float v);
    void Release();

    IGpDebugPropEnv* m_env;
    Coord2f m_cursor{0, 0};
    uint64_t m_hovered = 0;
    uint64_t m_propId = 0;
    uint32_t m_sceneFrameId = 0;
    bool m_showModelInfo = false;
    bool m_includeAll = false;
};
