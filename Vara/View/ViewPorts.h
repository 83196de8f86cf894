#pragma once
// What the view reaches outside itself: the map loader and the world view
// context (each an object of its own module, installed at start-up), the
// map-load metrics record the view owns, and the services of the login,
// game, mission and character clients and of the platform, as entries that
// the client program fills. An empty entry answers neutrally (false, 0,
// nothing done), so that a build without a module still runs the view.

#include <cstdint>

#include "Vara/View/Load/MapLoader.h"
#include "Vara/View/ViewTypes.h"

namespace View {

// The map loader's states.
enum MapLoaderState : uint32_t {
    STATE_INIT = 0,
    STATE_LOAD_CONTENT = 1,
    STATE_LOAD_MANIFEST = 2,
    STATE_SERVER_WAIT = 3,
    STATE_SERVER_WAIT_ERROR = 4,
    STATE_MAP_DOWNLOAD = 5,
    STATE_MAP_DOWNLOAD_ERROR = 6,
    STATE_MAP_STREAM = 7,
    STATE_MAP_STREAM_ERROR = 8,
    STATE_MODELS_STREAM = 9,
    STATE_MAP_ASSET_STREAM = 10,
    STATE_AGENT_STREAM = 11,
    STATE_READY_WAIT = 12,
    STATE_READY = 13,
};

// The map-load metrics the view owns and the loader stamps (MapLoader.h).
using ::MapLoadMetrics;
constexpr unsigned MAP_LOAD_METRICS = MapLoadMetrics::METRICS;
constexpr unsigned MAP_LOAD_REPORT_VALUES = MapLoadMetrics::REPORT_VALUES;

// The map loader, as the view drives it.
class IViewMapLoader {
public:
    virtual void Begin(uint32_t mapId) = 0;
    virtual void Advance(uint32_t ms) = 0;
    virtual MapLoaderState State() const = 0;
    virtual void OnServerInfo(const char16_t* fileName, const void* mapDef, const float (&position)[3], float heading,
                              uint32_t key0, uint32_t key1, void (*done)(const char16_t*, bool)) = 0;
    virtual void BeginPortalMove(const float (&position)[3], float heading) = 0;
    virtual void Reset() = 0;
    virtual float GetProgress() const = 0;
    virtual void GetDebugText(char16_t* text, unsigned chars) const = 0;
    virtual uint32_t GetMapFlag() const = 0;
    // The loaded map's streaming blocks: in, of all; false when it does not stream.
    virtual bool GetBlockCounts(unsigned* loaded, unsigned* total) const {
        (void)loaded;
        (void)total;
        return false;
    }

protected:
    ~IViewMapLoader() = default;
};

// The world view context, as the view and its frame render use it.
class IViewWorldView {
public:
    virtual void SelectCinemaRenderer() = 0;
    virtual void InstallVaraRenderer() = 0;
    virtual void ReleaseRenderer() = 0;
    virtual void DisableWorldRender() = 0;
    virtual void EnableWorldRender() = 0;
    virtual void SetCameraOverrides(float, float, float, float, float) = 0;
    // time in seconds; eye 0 the ordinary picture, 1 and 2 a stereoscopic pair.
    virtual void Render(float time, uint32_t eye) = 0;
    virtual void GetDepthRange(float* nearDepth, float* farDepth) const = 0;
    virtual void SetViewport(float x0, float y0, float x1, float y1) = 0;
    // False when there is no render camera; else its eye.
    virtual bool GetRenderCameraEye(uint32_t eyeChoice, float (&eye)[3]) const = 0;
    // The top-level view changed (after the renderer was chosen for it).
    virtual void OnViewChanged(uint32_t view) { (void)view; }

protected:
    ~IViewWorldView() = default;
};

// The services; every entry may be empty.
struct ViewServices {
    // The frame system's game-wide broadcast (the frame system's own by default).
    void (*broadcast)(uint32_t msgId, void* payload);
    // The hidden command-line flags (10: the test build's road, 11, 46) and
    // values (157, 162), and the named flags ("nopatchui", "cinema").
    bool (*hiddenFlag)(uint32_t flag);
    uint32_t (*hiddenValue)(uint32_t value);
    bool (*noPatchUi)();
    const char16_t* (*cinemaName)();
    // Restarts the program with its own command line plus " -isRelaunch"
    // and quits the client loop.
    void (*relaunch)();
    // Quits the client loop.
    void (*quit)();
    // The login client: log-in with the command line's account, reported
    // errors (with a context text), log-out and whether one runs.
    void (*commandLineAccount)(char16_t* email, unsigned emailChars, char16_t* password, unsigned passwordChars);
    bool (*loginWithCredentials)(const char16_t* email, const char16_t* password);
    void (*loginReportError)(const ViewError& error, uint32_t code, const char16_t* text);
    void (*loginLogOut)();
    bool (*loginIsLoggingOut)();
    // The game client.
    bool (*accountIsLoggedIn)();
    uint32_t (*accountHomeWorld)();
    void (*queueTransaction)(uint32_t code, const char16_t* a, const char16_t* b, uint32_t value);
    void (*sendAuthCommand)(uint32_t command);
    // The mission client.
    void (*missionLeaveGame)();
    bool (*missionHoldsPlayerFlags)();
    bool (*missionRequestPending)();
    void (*missionMapLoaded)();
    void (*missionTravel)(uint32_t mapId, uint32_t instanceKey);
    // The character client.
    bool (*hasControlledCharacter)();
    void (*charPortalArrived)();
    // The movement client's activity (the movement mark).
    bool (*movementActive)();
    // The map thunk and the cinema context.
    void (*destroyMapThunk)();
    void (*cinemaStopWorldScene)();
    bool (*cinemaHasPreview)();
    void (*cinemaSetTimeScale)(float scale);
    void (*cinemaRender)(uint32_t pass);
    // The hardware check's self-test (about 5 ms); true when it found a fault.
    bool (*hardwareSelfTest)();
    // A found fault: the time is kept in file 4 of the local archive.
    void (*hardwareRecordFault)(uint64_t fileTimeUtc);
    // The message box: caption, body and button texts, kind.
    void (*messageBox)(uint32_t caption, uint32_t body, uint32_t button, uint32_t kind);
    void (*endProcess)(int code);
    void (*postShutdown)();
    // The debug-info client's map-load report.
    void (*sendMapLoadReport)(const uint32_t (&values)[MAP_LOAD_REPORT_VALUES]);
    // The graphics device's frame-time statistics.
    void (*resetFrameStats)();
    // The frame render's device: creation (window handle or null, and a
    // failure kind), the cache, the end of a frame, the depth clear.
    void* (*createDevice)(uint32_t* failureKind);
    void (*setWindowTitle)(const char16_t* title);
    void (*loadDeviceCache)();
    void (*saveDeviceCache)();
    void (*presentFrame)();
    void (*clearDepth)();
    // The interface: its render, the render target and the excluded frames.
    void (*frameRender)();
    void (*frameSetRenderTarget)(float nearDepth, float farDepth);
    void (*frameSetExcludedVisible)(bool visible);
    void (*frameStart)(void* window);
    void (*frameShutdown)();
    // The frame-rate cap of the client loop (0: no cap).
    void (*setFrameRate)(unsigned fps);
    // The graphics setting "frameLimit" and the camera setting "ScreenshotTileFactor".
    uint32_t (*frameLimit)();
    float (*screenshotTileFactor)();
    // The per-frame work of the frame's preparation: device check, model
    // runtime, texture detail around the camera's eye.
    void (*prepareModels)(float seconds);
    void (*textureDetail)(const float (&eye)[3]);
    uint32_t (*fpsValue)();
    // The common content of the account's region and language; false when it failed.
    bool (*loadCommonContent)();
    // The account client's feature bits and the dialog manager's commands.
    bool (*accountFeature)(uint32_t bit);
    void (*openDialog)(uint32_t command);
    // The character-creation context: the value it creates from, and the
    // name of a created character.
    void (*charCreateSetValue)(uint32_t value);
    const char16_t* (*charCreateName)(uint32_t pending);
    // The mission client's create and create-travel requests.
    void (*missionCreate)();
    void (*missionCreateTravel)();
    // The map a character enters (the character's last map, or the fallback
    // map of the content configuration) and the portal group's instance key.
    uint32_t (*travelMap)();
    uint32_t (*instanceKey)();
    // The frame system's model cache.
    void (*emptyModelCache)();
    // The graphics settings follow the window: its device mode after a
    // change of size (Alt+Enter, the maximise box) and, in a plain window,
    // its position after a move.
    void (*settingsTakeScreenMode)();
    void (*settingsTakeWindowPos)();
    // The audio game context's mute reasons.
    void (*audioMute)(uint32_t reason, bool on);
    // Set where the view runs without the client's event loop (tests): it
    // registers no event handlers.
    bool eventsOff;
    // The depth buffer clear when character creation starts its cinematic.
    void (*depthClearForCinematic)();
};

}  // namespace View
