// The cinema context's scene behind the playing cinema scene.

#include "Vara/Ui/Scenes/ScnCinemaScene.h"

#include "Engine/Cinema/CinContext.h"

CScnSceneCinematic::~CScnSceneCinematic() { Release(); }

bool CScnSceneCinematic::LoadFromFile(const char16_t* fileName) {
    // Listeners of the previous scene hear OnReleased before the new load starts. The playing
    // scene unregisters when it hears that, so it is not told about the new one.
    Release();
    return Loaded(Cinema::CinemaContextGet()->LoadScene(fileName, this));
}

bool CScnSceneCinematic::LoadFromImage(const void* image, uint32_t size) {
    Release();
    return Loaded(Cinema::CinemaContextGet()->LoadSceneFromImage(image, size, this));
}

// A load can fail at once in two ways, with no scene or with one already in the failed state. Both
// end the cinematic for the listeners; a failed scene is still held until Release.
bool CScnSceneCinematic::Loaded(Cinema::CScene* scene) {
    m_scene = scene;
    if (m_scene && m_scene->GetState() != Cinema::SCENE_STATE_FAILED)
        return true;
    Tell([](IScnCinematicNotify* n) { n->OnEnded(); });
    return false;
}

void CScnSceneCinematic::Release() {
    if (!m_scene)
        return;
    Cinema::CScene* scene = m_scene;
    // Cleared before the listeners are told, so a listener that calls back into Release, Advance
    // or a button press finds no scene.
    m_scene = nullptr;
    // The scene answers its own listener from now on.
    scene->Release();
    Tell([](IScnCinematicNotify* n) { n->OnReleased(); });
}

template <class F>
void CScnSceneCinematic::Tell(F call) {
    // A listener may let go of the cinematic while it hears it.
    TArray<IScnCinematicNotify*> listeners;
    // The loop below runs over a copy because the playing scene calls RemoveListener from inside
    // OnEnded and OnReleased, which shifts m_listeners.
    for (IScnCinematicNotify* notify : m_listeners)
        listeners.Add(notify);
    for (IScnCinematicNotify* notify : listeners)
        call(notify);
}

void CScnSceneCinematic::AddListener(IScnCinematicNotify* notify) {
    // Keeping each listener once means that one event reaches it once, and that RemoveListener can
    // stop at its first match.
    for (IScnCinematicNotify* known : m_listeners)
        if (known == notify)
            return;
    m_listeners.Add(notify);
}

void CScnSceneCinematic::RemoveListener(IScnCinematicNotify* notify) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i] == notify) {
            m_listeners.RemoveAt(i);
            return;
        }
}

void CScnSceneCinematic::Advance() {
    if (!m_scene)
        return;
    m_scene->SkipToNextMarker();
    // Only a paused scene has offered the continue button, so it is withdrawn only then; a click
    // during playback just moves to the next marker.
    if (m_waiting) {
        m_waiting = false;
        Tell([](IScnCinematicNotify* n) { n->OnContinueWithdrawn(); });
    }
}

void CScnSceneCinematic::PressTop() {
    if (m_scene)
        m_scene->Play(0);
}

void CScnSceneCinematic::PressCorner() {
    if (m_scene)
        m_scene->Stop();
}

// Uses the argument because m_scene is assigned only after the context's load call has returned.
void CScnSceneCinematic::OnReady(Cinema::CScene* scene) { scene->Play(0); }

void CScnSceneCinematic::OnPaused(Cinema::CScene*) {
    m_waiting = true;
    Tell([](IScnCinematicNotify* n) { n->OnContinueOffered(); });
}

void CScnSceneCinematic::OnFinished(Cinema::CScene*) {
    // Nothing waits on the player after the end, so a later Advance does not withdraw the button.
    m_waiting = false;
    Tell([](IScnCinematicNotify* n) { n->OnEnded(); });
}

void CScnSceneCinematic::OnLoadFailed(Cinema::CScene*) { Tell([](IScnCinematicNotify* n) { n->OnEnded(); }); }
