// The cinema renderer's music and sound events: audio scripts of the
// engine's game-thread side, one per music or sound content; and the
// engine's volume for videos.

#include <algorithm>
#include <cmath>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuSettings.h"
#include "Engine/Cinema/Render/CinRenderer.h"

namespace Cinema {

namespace {

Audio::CScript* Music(uint64_t music) { return reinterpret_cast<Audio::CScript*>(static_cast<uintptr_t>(music)); }

// A new script read from its file; null when it cannot be made or read.
Audio::CScript* ScriptFromFile(const char16_t* path) {
    Audio::CScript* script = Audio::CScript::Create();
    if (script && !script->InitFromFile(path, nullptr, nullptr, 0)) {
        script->Release();
        return nullptr;
    }
    return script;
}

// The position in the list of the instance behind a handle; the list's
// count for a handle it does not hold.
unsigned Find(const TArray<void*>& list, uint64_t handle) {
    if (!handle)
        return list.Count();
    const void* script = Music(handle);
    unsigned at = 0;
    while (at < list.Count() && list[at] != script)
        ++at;
    return at;
}

// The instance behind a handle the list holds; null for any other.
Audio::CScript* Held(const TArray<void*>& list, uint64_t handle) {
    return Find(list, handle) < list.Count() ? Music(handle) : nullptr;
}

// Stops and lets go a script the list holds; one it does not hold is not
// this renderer's and is left alone.
void StopAndRelease(TArray<void*>* list, uint64_t handle) {
    const unsigned at = Find(*list, handle);
    if (at == list->Count())
        return;
    list->RemoveAt(at);
    Music(handle)->Stop();
    Music(handle)->Release();
}

}  // namespace

float CRenderer::AudioVolume() { return AudioIsRunning() ? AudioContext().GetStoredLevel() : 1.0f; }

uint64_t CRenderer::MusicCreate(const char16_t* path) {
    if (!path || !path[0] || !AudioIsRunning())
        return 0;
    Audio::CScript* script = ScriptFromFile(path);
    if (!script)
        return 0;
    m_music.Add(script);
    return reinterpret_cast<uintptr_t>(script);
}

bool CRenderer::MusicIsReady(uint64_t music) { return !music || Music(music)->IsReady(); }

void CRenderer::MusicPlay(uint64_t music) {
    if (music)
        Music(music)->Play();
}

void CRenderer::MusicPause(uint64_t music, bool paused) {
    if (!music)
        return;
    if (paused)
        Music(music)->Pause();
    else
        Music(music)->Resume();
}

bool CRenderer::MusicIsPaused(uint64_t music) { return music && Music(music)->IsPaused(); }

void CRenderer::MusicSetMuted(uint64_t music, bool muted) {
    if (music)
        Music(music)->SetInheritedVolume(muted ? 0.0f : 1.0f, 0.0f);
}

void CRenderer::MusicSetParameter(uint64_t music, uint64_t name, float value, uint32_t flags) {
    (void)flags;
    if (music)
        Music(music)->SetScriptPropertyNumber(Token64(name), value);
}

void CRenderer::MusicRelease(uint64_t music) { StopAndRelease(&m_music, music); }

void CRenderer::ReleaseMusic() {
    while (m_music.Count())
        MusicRelease(reinterpret_cast<uintptr_t>(m_music[m_music.Count() - 1]));
    while (m_sounds.Count())
        SoundRelease(reinterpret_cast<uintptr_t>(m_sounds[m_sounds.Count() - 1]));
    while (m_voices.Count())
        VoiceRelease(reinterpret_cast<uintptr_t>(m_voices[m_voices.Count() - 1]));
}

uint64_t CRenderer::SoundCreate(uint64_t name) {
    const Token64 event(name);
    char16_t file[260];
    if (!event.IsValid() || !AudioIsRunning() || !AudioSettingsGetScriptFile(event, file, 260))
        return 0;
    Audio::CScript* script = ScriptFromFile(file);
    if (!script)
        return 0;
    // The event's sound plays once the script is ready (the request waits
    // in its queue until then).
    script->Play();
    script->PlayMetaSoundEx(event, 0.0f, 0.0f, 0.0f);
    m_sounds.Add(script);
    return reinterpret_cast<uintptr_t>(script);
}

void CRenderer::SoundSetVolume(uint64_t sound, float volume) {
    if (sound)
        Music(sound)->SetInheritedVolume(std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f, 0.0f);
}

void CRenderer::SoundRelease(uint64_t sound) { StopAndRelease(&m_sounds, sound); }

uint64_t CRenderer::VoiceCreate(uint32_t voiceId, uint32_t preferredId, uint64_t speaker) {
    (void)speaker;
    if (!voiceId || !AudioIsRunning())
        return 0;
    Audio::CScript* script = Audio::CScript::Create();
    if (!script)
        return 0;
    if (!script->InitFromVoice(voiceId, preferredId, nullptr, TOKEN64_INVALID)) {
        script->Release();
        return 0;
    }
    m_voices.Add(script);
    return reinterpret_cast<uintptr_t>(script);
}

bool CRenderer::VoiceIsLoaded(uint64_t voice) {
    const Audio::CScript* script = Held(m_voices, voice);
    if (!script)
        return true;
    const int status = script->GetStatus();
    return status == Audio::SCRIPT_STATUS_ERROR || status >= Audio::SCRIPT_STATUS_READY;
}

void CRenderer::VoiceStart(uint64_t voice) {
    if (Audio::CScript* script = Held(m_voices, voice))
        script->Play();
}

void CRenderer::VoicePause(uint64_t voice, bool paused) {
    Audio::CScript* script = Held(m_voices, voice);
    if (script && paused)
        script->Pause();
    else if (script)
        script->Resume();
}

void CRenderer::VoiceRelease(uint64_t voice) { StopAndRelease(&m_voices, voice); }

}  // namespace Cinema
