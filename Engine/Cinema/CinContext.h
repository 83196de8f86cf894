#pragma once
// The cinema context: the one object through which the client uses
// cinematics. The view starts it, advances it once a frame and lets it
// render; hosts load scenes through it; the world renderers ask it for the
// playing camera. It owns the live scenes, the screen, the script machine
// on which scene scripts run with the table of functions they call, and a
// small log. Single-threaded: everything runs inside the view's frame.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/StrFormat.h"
#include "Core/Collections/List.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/CinScreen.h"

class CScriptContext;

// Languages whose lines are cut at the width without looking for a break.
constexpr int CIN_LANGUAGE_KOREAN = 1;
constexpr int CIN_LANGUAGE_CHINESE = 5;

namespace Cinema {

// Script functions in the order scene bytecode calls them by.
enum ScriptFunction : unsigned {
    SCRIPT_SEEK_SEQUENCE,
    SCRIPT_PLAY_SEQUENCE,
    SCRIPT_IS_TOOL,
    SCRIPT_IS_SEQUENCE_PLAYING,
    SCRIPT_SET_MODEL_FILE,
    SCRIPT_SET_MODEL_SKIN,
    SCRIPT_GET_HOST_TOKEN,
    SCRIPT_GET_HOST_NUMBER,
    SCRIPT_SET_POSITION_OFFSET,
    SCRIPT_SET_ROTATION_OFFSET,
    SCRIPT_SET_SCALE_FACTORS,
    SCRIPT_GET_VARIABLE,
    SCRIPT_SET_VARIABLE,
    SCRIPT_GET_SCREEN_X,
    SCRIPT_GET_SCREEN_Y,
    SCRIPT_RELOAD_MODEL,
    SCRIPT_FADE_SEQUENCE,
    SCRIPT_FADE_CONTENT,
    SCRIPT_FADE_CONTENT_SECONDARY,
    SCRIPT_CALL_SCRIPT,
    SCRIPT_SHOW_TEXT,
    SCRIPT_CLEAR_TEXT,
    SCRIPT_STOP_VOICE,
    SCRIPT_SET_MODEL_APPEARANCE,
    SCRIPT_REFRESH_MODEL,
    SCRIPT_SET_PITCH_OFFSET,
    SCRIPT_FADE_CONTENTS_BEFORE,
    SCRIPT_FADE_CONTENTS_AFTER,
    SCRIPT_SET_MODEL_MIRROR,
    SCRIPT_SET_MODEL_LIGHT,
    SCRIPT_SET_MODEL_SPECIES,
    SCRIPT_GET_LANGUAGE,
    SCRIPT_SET_MODEL_HOLD,
    SCRIPT_FUNCTIONS,
};

// The name token a script sees for a language id 0 to 5; 0 for others.
uint64_t LanguageToken(uint32_t language);

// What the script functions that act on model, overlay and text contents
// ask of them. Those kinds implement it; other kinds ignore such calls.
class IScriptTarget {
public:
    virtual void ScriptSetModelFile(uint64_t fileName) { (void)fileName; }
    virtual void ScriptSetModelSkin(uint64_t fileName) { (void)fileName; }
    virtual void ScriptSetPosition(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual void ScriptSetRotation(float degrees) { (void)degrees; }
    virtual void ScriptSetScale(float sx, float sy) { (void)sx, (void)sy; }
    virtual float ScriptGetScreenX() { return 0; }
    virtual float ScriptGetScreenY() { return 0; }
    virtual void ScriptReload() {}
    virtual void ScriptShowText(uint64_t text, uint64_t font, uint64_t anchor, float horizontal, float vertical,
                                float size) {
        (void)text, (void)font, (void)anchor, (void)horizontal, (void)vertical, (void)size;
    }
    virtual void ScriptStopVoice() {}
    virtual void ScriptSetAppearance(uint64_t value, uint64_t key1, uint64_t key2) {
        (void)value, (void)key1, (void)key2;
    }
    virtual void ScriptRefresh() {}
    virtual void ScriptSetPitch(float degrees) { (void)degrees; }
    virtual void ScriptSetMirror(bool mirror) { (void)mirror; }
    // Only slots 0 to 7 reach it.
    virtual void ScriptSetLight(uint64_t light, uint32_t index) { (void)light, (void)index; }
    virtual void ScriptSetSpecies(uint64_t species) { (void)species; }
    virtual void ScriptSetHold(bool hold) { (void)hold; }

protected:
    ~IScriptTarget() = default;
};
// The content's script face: null for kinds without one.
using ScriptTargetProc = IScriptTarget* (*)(CContent* content);
void ContentSetScriptTarget(ScriptTargetProc proc);

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    bool IsCinematicModeActive() const;
    bool GetCameraLookAt(Coord3f* position, Coord3f* target, Coord3f* up, float* fov);
    bool GetCameraAngles(Coord3f* position, float* yaw, float* pitch, float* roll, float* fov);
    uint32_t GetLanguage() const { return m_language; }
    void Init();
    bool UsesLocalTexts() const { return m_localTexts != 0; }
    // The scene carries a reference for the caller, also when the load
    // failed at once; the list keeps the other.
    CScene* LoadScene(const char16_t* fileName, ISceneNotify* listener);
    CScene* LoadSceneFromImage(const void* image, uint32_t size, ISceneNotify* listener);
    void Render(unsigned pass);
    void SetSpeakerName(uint32_t id, const char16_t* text);
    void SetLocalizedText(uint32_t id, const char16_t* text);
    void SetLogLevel(uint32_t level);
    void SetHostScene(void* scene);
    void SetLanguage(uint32_t id) { m_language = id; }
    void UseLocalTexts() { m_localTexts = 1; }
    void SetQualityLevel(uint32_t value) { m_quality = value; }
    uint32_t GetQualityLevel() const { return m_quality; }
    bool SetupCamera(float nearPlane, float farPlane);
    void SetTimeScale(float scale) { m_timeScale = scale; }
    void Shutdown();
    void Update(float seconds);
    void SetPostProcessReset(bool reset);
    bool GetPostProcessReset() const;
    void AnglesToAxes(float yaw, float pitch, float roll, Coord3f* forward, Coord3f* up, Coord3f* right) const;
    void DirectionToAngles(const Coord3f& from, const Coord3f& to, float* yaw, float* pitch) const;
    uint32_t GetHostValue() const { return m_hostValue; }
    void FadeFrame(float amount);
    void SetLogCallback(int (*callback)(int severity, const char16_t* text));
    uint32_t SetHostValue(uint32_t value) { return m_hostValue = value; }
    void SetDisplayRegion(float x0, float y0, float x1, float y1);

    bool IsInitialized() const { return m_initialized; }
    CScreen* GetScreen() const { return m_screen; }
    CScriptContext* GetScriptMachine() const { return m_script; }
    float GetLastFrameTime() const { return m_lastFrameTime; }
    const TList<CScene>& GetScenes() const { return m_sceneList; }

private:
    CScene* AddScene(ISceneNotify* listener);
    // The camera manager of the first playing scene whose current sequence
    // has a camera.
    CCameraMgr* PlayingCameras() const;

    bool m_initialized = false;
    uint32_t m_language = 0;
    uint32_t m_hostValue = 0;
    uint32_t m_localTexts = 0;
    CScreen* m_screen = nullptr;
    CScriptContext* m_script = nullptr;
    float m_lastFrameTime = 0;
    float m_timeScale = 1.0f;
    uint32_t m_quality = 0;
    TList<CScene> m_sceneList;
};

CContext* CinemaContextGet();

// The cinema log: lines at or above a threshold go to the sinks (bit 0 a
// file "Cinema.log" in the program's folder, bit 2 a memory buffer, bit 3
// the console) or to the callback when one is installed.
enum CinLogSink : uint32_t {
    CIN_LOG_FILE = 1,
    CIN_LOG_NONE = 2,
    CIN_LOG_MEMORY = 4,
    CIN_LOG_CONSOLE = 8,
};
using CinLogCallback = int (*)(int severity, const char16_t* text);
void CinLogInit(uint32_t sinks);
int CinLogPrintV(int severity, const char16_t* format, FmtArgs args);
// Severity 1 info, 2 warning, 3 error; the callback's answer for a line
// that passed, else 0.
template <class... A>
inline int CinLogPrint(int severity, const char16_t* format, const A&... args) {
    return CinLogPrintV(severity, format, TFmtPack<A...>(args...));
}
void CinLogFrame();
void CinLogShutdown();
void CinLogSetThreshold(uint32_t level);
void CinLogSetCallback(CinLogCallback callback);
// The memory sink's text so far.
const char16_t* CinLogMemoryText();

}  // namespace Cinema

// The context's language, for the cinematic helpers.
int CinContextGetLanguage();
void CinContextSetLanguage(int language);
