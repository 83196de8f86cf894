// The play's camera over the calling thread's agent world.

#include "Vara/Main/MainCamera.h"

#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/WorldView/Camera/WvCameraCollision.h"
#include "Vara/WorldView/Camera/WvCameraHooks.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/Camera/WvCameraTweaker.h"

namespace {

CAgentChar* PlayControlledCharacter() {
    CAgentWorld* world = AgentWorldGet();
    CAgent* agent = world ? world->GetAgent(world->GetControlledAgentId()) : nullptr;
    return agent ? agent->AsChar() : nullptr;
}

// The interface context once it holds the account's options: their import
// (a stored chunk or the defaults) always leaves a zoom distance of 100 to
// 600, so a context still at zero has none yet and the camera keeps its own
// defaults.
Ui::CContext* PlayCameraOptions() {
    Ui::CContext* ui = UiContextGet();
    return ui && ui->GetCameraDistance() > 0 ? ui : nullptr;
}

}  // namespace

// The controlled character as the camera sees it: where it stands, its
// size and its facing, whichever agent the world controls at the time.
class CMainPlayCamera::CViewpoint final : public ICameraAgent {
public:
    Coord3f GetPosition() const override {
        float at[3] = {0, 0, 0};
        if (const CAgentChar* character = PlayControlledCharacter())
            character->GetPosition(at);
        return {at[0], at[1], at[2]};
    }
    float GetHeight() const override {
        const CAgentChar* character = PlayControlledCharacter();
        return character ? character->GetHeight() : 0.0f;
    }
    float GetRadius() const override {
        const CAgentChar* character = PlayControlledCharacter();
        return character ? character->GetRadius() : 0.0f;
    }
    Coord3f GetFacing() const override {
        float facing[3] = {1, 0, 0};
        if (const CAgentChar* character = PlayControlledCharacter())
            character->GetFacing(facing);
        Coord3f flat = {facing[0], facing[1], 0};
        if (!flat.Normalize(1e-6f))
            flat = {1, 0, 0};
        return flat;
    }
    bool IsCharacter() const override { return true; }
    Coord3f GetVelocity() const override {
        float v[3] = {0, 0, 0};
        if (const CAgentChar* character = PlayControlledCharacter())
            character->GetVelocity(v);
        return {v[0], v[1], v[2]};
    }
    // Where it moves, or where it faces while it stands.
    Coord3f GetMovementFacing() const override {
        const Coord3f v = GetVelocity();
        Coord3f flat = {v.x, v.y, 0};
        return flat.Normalize(1e-3f) ? flat : GetFacing();
    }
    // Its view's model, which the camera fades as it comes near.
    bool HasModel() const override {
        const CAgentChar* character = PlayControlledCharacter();
        return character && MainWorldAgentsHasModel(character->GetAgentId());
    }
    void SetModelAlpha(float alpha) override {
        if (const CAgentChar* character = PlayControlledCharacter())
            MainWorldAgentsSetModelOpacity(character->GetAgentId(), alpha);
    }
};

// The camera's host: the player's camera options from the interface context
// (the neutral defaults before it exists), the probes through the current
// map's collision scene, the clock, the screen's shape and the near plane
// the map draws with, and the viewpoint while the world controls a
// character.
class CMainPlayCamera::CHost final : public ICameraHost, public IPrefNotify {
public:
    explicit CHost(CViewpoint* viewpoint) : m_viewpoint(viewpoint) {
        if (CPrefContext* prefs = PrefContextFind())
            prefs->AddNotify(this);
    }
    ~CHost() {
        if (CPrefContext* prefs = PrefContextFind())
            prefs->RemoveNotify(this);
        MemDelete(m_collision);
    }
    // The camera is made as the play starts; the account's options (with the
    // player's zoom distance) arrive later, and again with every account.
    void RestoreZoomDistance() {
        if (PlayCameraOptions())
            WvCameraSettingsGet()->RestoreZoomDistance();
    }
    void OnPrefImport(EPrefLocation, IPackFile*) override {}
    void OnPrefImportDone(EPrefLocation location, uint32_t) override {
        if (location == PREF_LOCATION_ACCOUNT)
            RestoreZoomDistance();
    }
    void OnPrefExport(EPrefLocation, IPackFile*, CTempHeap*) override {}
    void OnPrefCharacterData(const void*, uint32_t) override {}
    ICameraAgent* GetControlledAgent() override { return PlayControlledCharacter() ? m_viewpoint : nullptr; }
    // The eye's probe sphere holds the drawn near plane's corners: sized for
    // a nearer plane than the map's, the eye came so close to a slope or a
    // rock that the near plane cut into it and the player saw a wall.
    float GetNearDistance() override {
        const float nearPlane = MainWorldRenderNearPlane();
        return nearPlane > 0 ? nearPlane : 1.0f;
    }
    float GetDisplayAspect() override {
        if (!GrDeviceIsAvailable())
            return ICameraHost::GetDisplayAspect();
        const int32_t width = GrDeviceGetMetricValue(GR_METRIC_WIDTH, false);
        const int32_t height = GrDeviceGetMetricValue(GR_METRIC_HEIGHT, false);
        return width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height)
                                       : ICameraHost::GetDisplayAspect();
    }
    uint32_t GetTimeMs() override { return TimeGetMs(); }
    // The interface keeps the player's zoom distance with the account's
    // options, so the next play starts where the last one left it.
    float GetSavedZoomDistance() override {
        const Ui::CContext* ui = PlayCameraOptions();
        return ui ? ui->GetCameraDistance() : ICameraHost::GetSavedZoomDistance();
    }
    void SaveZoomDistance(float distance) override {
        if (Ui::CContext* ui = PlayCameraOptions())
            ui->SetCameraDistance(distance);
        else
            ICameraHost::SaveZoomDistance(distance);
    }
    float GetOption(CameraOption option) override {
        const Ui::CContext* ui = PlayCameraOptions();
        if (!ui)
            return ICameraHost::GetOption(option);
        switch (option) {
        case CAMERA_OPTION_COLLISION: return static_cast<float>(ui->GetCameraOcclusionDetection());
        case CAMERA_OPTION_ZOOM_SPEED: return static_cast<float>(ui->GetCameraDollySensitivity());
        case CAMERA_OPTION_FOV_DEGREES: return static_cast<float>(ui->GetCameraFov());
        case CAMERA_OPTION_MOUSE_SENSITIVITY: return ui->GetCameraRotation();
        default: return ICameraHost::GetOption(option);
        }
    }
    bool GetUiFlag(unsigned flag) override {
        const Ui::CContext* ui = PlayCameraOptions();
        return ui ? ui->IsUiFlagSet(flag) : ICameraHost::GetUiFlag(flag);
    }
    ICameraCollision* GetCollision() override {
        auto* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
        if (scene != m_scene) {
            MemDelete(m_collision);
            m_collision = scene ? MemNew<CWvCameraCollision>(MemCategoryGetVara(), scene) : nullptr;
            m_scene = scene;
        }
        return m_collision;
    }

private:
    CViewpoint* m_viewpoint;
    CCollideScene* m_scene = nullptr;
    CWvCameraCollision* m_collision = nullptr;
};

CMainPlayCamera::CMainPlayCamera()
    : m_host(nullptr), m_viewpoint(MemNew<CViewpoint>(MemCategoryGetVara())) {
    m_host = MemNew<CHost>(MemCategoryGetVara(), m_viewpoint);
    CameraSetHost(m_host);
    CameraTweakerCreate();
    WvCameraSettingsGet()->Start();
    m_host->RestoreZoomDistance();
    CameraManagerCreate();
    WvCameraSettingsGet()->SetZoomRangeSink(CameraManager());
}

CMainPlayCamera::~CMainPlayCamera() {
    CameraManagerDestroy();
    WvCameraSettingsGet()->End();
    CameraTweakerDestroy();
    CameraSetHost(nullptr);
    MemDelete(m_host);
    MemDelete(m_viewpoint);
}

float CMainPlayCamera::Yaw() const {
    CWvCameraManager* manager = CameraManager();
    return manager ? manager->GetCameraA()->m_yawTarget : 0;
}

void CMainPlayCamera::Step(float seconds) {
    CWvCameraManager* manager = CameraManager();
    if (!manager || !(seconds > 0))
        return;
    // The viewpoint follows the world's controlled character once there is
    // one: the manager remembers it and the camera takes it at once (the
    // hand-over that would wait for the character's view is not built).
    ICameraAgent* viewpoint = m_host->GetControlledAgent();
    if (manager->GetViewpoint() != viewpoint) {
        manager->SetViewpoint(viewpoint);
        manager->SetDynamicViewpoint(viewpoint);
    }
    WvCameraSettingsGet()->Advance(seconds);
    manager->Update(seconds, seconds);
}
