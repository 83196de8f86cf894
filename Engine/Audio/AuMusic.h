#pragma once
// Music playlists and their players.
//
// A playlist turns one playlist record of the settings into music over
// time: an optional silence before the first track, a track chosen from the
// record's files (or from an external playlist the user keeps in the Music
// folder), a cross-fade to the next track, silence between tracks and a cap
// on how long a track plays. It holds two players: the current one and the
// previous one fading out. A player plays one track: it loads the track's
// sound data (or opens an external file as a disk stream), makes the source
// and the channel one step per update, fades in, loops when asked, fades
// out and reports when it has finished.
//
// Audio thread only.

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/RefCount.h"
#include "Engine/Audio/AuFileList.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuSettingsData.h"
#include "Engine/Audio/AuUtil.h"

struct AuChannel;
struct MemAccess;
class AuCategory;

namespace Audio {

class CSoundData;
class CSoundSource;
class CMusicPlaylist;

constexpr uint8_t FILE_SOURCE_DEFAULT = 0;
constexpr uint8_t FILE_SOURCE_DISK_EXTERNAL = 1;

// A playlist file of the user's, read once into entries that stream from disk.
class CMusicExternalPlaylist final : public IAuMusicPlaylist {
public:
    static CMusicExternalPlaylist* Create();
    void Init(const char16_t* path, Token64 name);
    // False (traced) when the file cannot be opened or lists no playable file.
    bool Load();
    const FileNameData* GetEntries() const { return m_entries.Data(); }
    unsigned GetEntryCount() const { return m_entries.Count(); }
    const char16_t* GetPath() const { return m_path; }
    Token64 GetName() const { return m_name; }
    void AddRef() override { m_refCount.AddRef(); }
    unsigned Release() override;

private:
    friend struct ::MemAccess;
    CMusicExternalPlaylist() = default;
    ~CMusicExternalPlaylist() = default;
    CRefCount m_refCount{1};
    Token64 m_name;
    char16_t m_path[260] = {};
    TArray<FileNameData> m_entries;
    TArray<TString<char16_t>> m_names;
};

struct AuMusicPlayerParams {
    AuCategory* category = nullptr;
    const MusicPlaylistData* data = nullptr;
    uint8_t fileSource = FILE_SOURCE_DEFAULT;
    const FileNameData* entry = nullptr;
    CMusicPlaylist* playlist = nullptr;
    float resumeTime = 0.0f;
};

class CMusicPlayer final : public IAuParamOwner {
public:
    enum State : int { IDLE = 0, LOADING = 1, CREATING_SOURCE = 2, STARTING = 3, PLAYING = 4, ENDED = 5 };

    static CMusicPlayer* Create();
    void AddRef() { ++m_refCount; }
    void Release();
    int GetRefCount() const { return m_refCount; }

    void Init(const AuMusicPlayerParams& params, const char16_t* pathPrefix);
    void Update();
    void FadeOut();
    void Stop();
    int GetState() const { return m_state; }
    bool IsBusy() const { return m_state >= LOADING && m_state <= PLAYING; }
    bool IsFinished() const { return m_state == IDLE || m_state == ENDED; }
    bool IsFadingOut() const { return m_fadingOut; }
    float GetPlayTime() const { return m_playTimer.elapsed < 0.0f ? 0.0f : m_playTimer.elapsed; }
    float GetVolume() const { return ComputeVolume(); }
    AuChannel* GetChannel() const { return m_channel; }

    float GetDistanceInput() override { return 0.0f; }
    float GetInput5() override { return 0.0f; }
    const float* FindVariable(Token64) override { return nullptr; }
    float GetInput2() override { return 0.0f; }
    float GetInput0() override;

private:
    friend struct ::MemAccess;
    CMusicPlayer() = default;
    ~CMusicPlayer();
    void CreateSourceFromData();
    void CreateStreamSource();
    // The channel's volume; without the category's when its sound group
    // carries that to the voice.
    float ComputeVolume(bool withCategory = true) const;
    void ApplyLevels();
    void ReleaseSource();

    int m_refCount = 0;
    AuChannel* m_channel = nullptr;
    int m_state = IDLE;
    AuMusicPlayerParams m_params;
    char16_t m_fileName[260] = {};
    CSoundData* m_data = nullptr;
    CSoundSource* m_source = nullptr;
    AuCategory* m_music = nullptr;
    AuDynamicParam m_volume;
    AuFade m_fade;
    bool m_fadingOut = false;
    AuTimer m_playTimer;
};

class CMusicPlaylist final : public IAuMusicInstance, public IAuFileCondition {
public:
    enum State : int { EMPTY = 0, READY = 1, NEXT = 2, INITIAL_SILENCE = 3, PLAYING = 4, INTERVAL_SILENCE = 5 };
    static constexpr uint32_t FLAG_NO_INITIAL_SILENCE = 0x1;

    static CMusicPlaylist* Create();
    void SetData(const MusicPlaylistData* data);
    // A playlist the script plays as its music: it plays no file of its own,
    // and the music's fades become the script's inherited volume. Holds a
    // reference to the script until destroyed.
    void SetControlScript(Token64 name, CScript* script);
    CScript* GetControlScript() const { return m_control; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void Stop();
    void Pause();
    void Resume();
    // force: also for data that keeps its position (flags bit 3).
    void Restart(bool force);
    int GetState() const { return m_state; }
    CMusicPlayer* GetCurrentPlayer() const { return m_current; }
    CMusicPlayer* GetPreviousPlayer() const { return m_previous; }
    float GetStartTime() const { return m_startTimer.elapsed < 0.0f ? 0.0f : m_startTimer.elapsed; }
    bool IsInSilence() const { return m_state == INITIAL_SILENCE || m_state == INTERVAL_SILENCE; }

    // IAuMusicInstance (the music stack's view).
    void Start() override;
    void Update() override;
    void FadeOut() override;
    void ReleasePlayers(bool keepPosition) override;
    void RecreatePlayer() override { Resume(); }
    void Destroy() override;
    void Skip() override;
    void ResetIteration(bool force) override { Restart(force); }
    void SetHeld(bool held) override {
        if (held)
            m_flags |= FLAG_NO_INITIAL_SILENCE;
    }
    Token64 GetName() const override {
        return m_control ? m_controlName : m_data ? m_data->name : TOKEN64_INVALID;
    }
    bool IsScriptMade() const override { return m_control != nullptr; }
    bool IsActive() const override { return m_state != EMPTY && m_state != READY; }
    bool IsAudible() const override { return m_state == PLAYING; }
    bool IsWaiting() const override { return IsInSilence(); }
    bool HasIntervalSilence() const override { return !m_control && m_data && m_data->intervalSilence.max > 0.0f; }
    bool KeepsPlaying() const override {
        return m_state != PLAYING || m_control || (m_data && (m_data->flags & 3));
    }
    bool IsInterrupting() const override { return m_control || (m_data && (m_data->flags & 2)); }
    bool EndsOnItsOwn() const override { return !m_control && m_data && (m_data->flags & 4); }
    bool IsDone() const override { return !m_control && (!m_current || m_current->IsFinished()); }
    bool IsBusy() const override { return m_current && m_current->IsBusy(); }

    bool IsTrue(Token64 condition) override { return MusicConditionIsTrue(condition); }

private:
    friend struct ::MemAccess;
    CMusicPlaylist() = default;
    ~CMusicPlaylist();
    CMusicPlayer* CreatePlayer();
    bool NextTrack();
    void DropPlayer(CMusicPlayer** player);

    AuCategory* m_category = nullptr;
    CMusicPlayer* m_current = nullptr;
    CMusicPlayer* m_previous = nullptr;
    const MusicPlaylistData* m_data = nullptr;
    CMusicExternalPlaylist* m_external = nullptr;
    CScript* m_control = nullptr;
    Token64 m_controlName;
    AuFileList m_picker;
    bool m_external_flag = false;
    uint32_t m_flags = 0;
    AuTimer m_startTimer;
    float m_resumeTime = 0.0f;
    int m_state = EMPTY;
    AuTimer m_stateTimer;
};

// Makes the settings' playlists for the music stack; external playlists are
// found among those registered with AuMusicAddExternal.
IAuMusicFactory* AuMusicFactoryGet();
// Loads the user's playlist file under the name; null (traced) when it holds nothing playable.
CMusicExternalPlaylist* AuMusicAddExternal(const char16_t* path, Token64 name);
void AuMusicClearExternals();
// The registered external playlist of that name, or null.
CMusicExternalPlaylist* AuMusicFindExternal(Token64 name);

}  // namespace Audio
