// The program's join hooks.

#include "Vara/Main/MainWorld.h"

#include "Vara/Main/MainGameplay.h"

#include "Core/Basics/SectionTransform.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Main/Launch/LaunchManifestHelper.h"
#include "Vara/Main/MainView.h"
#include "Vara/World/Mission/MsCliJoin.h"

namespace {

void WorldOnJoinResult(uint32_t error) {
    if (error)
        LogPrintf(LOG_ERROR, u"Joining the game failed (error %u).", error);
    MainViewOnJoinResult(error);
}

void WorldOnConnectStart(uint32_t kind, uint32_t mapId) {
    LogPrintf(LOG_DEBUG, u"Connecting to the game server (kind %u, map %u).", kind, mapId);
    MainViewOnConnectStart(kind, mapId);
}

void WorldOnGameLeft(uint32_t reason) {
    LogPrintf(LOG_DEBUG, u"Left the game server (reason %u).", reason);
    MainViewOnGameLeft(reason);
    MainGameplayGameLeft();
}

// The view's map loader takes the map; without a running view the server,
// which waits for the loader's answer before it sends the world, is
// answered at once.
void WorldLoadMap(const char16_t* fileName, const void*, const float (&position)[3], float heading, uint32_t word0,
                  uint32_t word1) {
    if (!MainViewLoadMap(fileName, position, heading, word0, word1))
        MissionCliMapLoaded(false);
}

// The priority a redirect's map is fetched with before the player takes it.
constexpr unsigned WORLD_MANIFEST_PRIORITY = 4;

// A redirect's preparation over the launcher's manifest helper: the
// helper's reports, delivered on the client thread, go to the mission
// context's listener; a failed preparation reports like a finished one
// that is not prepared.
class CWorldManifest final : public IMsManifestHelper, public IManifestHelperNotify {
public:
    explicit CWorldManifest(CManifestHelper* helper) : m_helper(helper) {}

    void Release() override {
        m_helper->RemoveListener(this);
        m_helper->Release();
        MemDelete(this);
    }
    bool IsPrepared() override { return m_helper->IsPrepared(); }
    void AddListener(IMsManifestListener* listener) override {
        m_listener = listener;
        m_helper->AddListener(this);
    }
    void RemoveListener(IMsManifestListener* listener) override {
        if (m_listener == listener)
            m_listener = nullptr;
    }
    // The launcher's helper keeps the priority it started with; one that
    // waits for its preparer starts with the last priority given.
    void RaisePriority(unsigned priority) override { m_helper->Prepare(priority); }

    void OnReady(CManifestHelper*) override { Ready(); }
    void OnFailed(CManifestHelper*) override { Ready(); }
    void OnProgress(CManifestHelper*, uint32_t value, uint32_t total) override {
        if (m_listener)
            m_listener->OnManifestProgress(this, value, total);
    }
    void OnReleased(CManifestHelper*) override {
        if (IMsManifestListener* listener = m_listener) {
            m_listener = nullptr;
            listener->OnManifestDetach(this);
        }
    }

private:
    ~CWorldManifest() = default;
    friend struct ::MemAccess;
    void Ready() {
        if (m_listener)
            m_listener->OnManifestReady(this);
    }

    CManifestHelper* m_helper;
    IMsManifestListener* m_listener = nullptr;
};

IMsManifestHelper* WorldCreateManifestHelper(const char16_t* name) {
    CManifestHelper* helper = MhHelperCreate(name);
    if (!helper)
        return nullptr;
    helper->Prepare(WORLD_MANIFEST_PRIORITY);
    return MemNew<CWorldManifest>(MemCategoryGetVara(), helper);
}

constexpr MsJoinHooks WORLD_JOIN_HOOKS = {
    WorldOnJoinResult, WorldOnConnectStart, nullptr, WorldOnGameLeft, nullptr, nullptr, WorldLoadMap,
    WorldCreateManifestHelper, MainViewEnterGameplay, MainViewEnterGameplayAfterCinematic,
};

}  // namespace

const MsJoinHooks* MainWorldJoinHooks() { return &WORLD_JOIN_HOOKS; }

bool MainWorldSectionToWorld(uint32_t section, const Coord3f& position, Coord3f* world) {
    ISectionTransformer* transformer = GetGlobalSectionTransformer();
    if (!transformer)
        return false;
    *world = transformer->PointToWorld(position, section, false);
    return true;
}
