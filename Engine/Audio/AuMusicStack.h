#pragma once
// The music stack: which music playlist plays. Scripts and the game push
// requests (trackers naming a playlist, with a priority: lower wins, equal
// ones in request order); the stack keeps one running playlist instance per
// requested name and, once per audio frame, makes the head request's
// playlist the current one while the old one fades out. A current playlist
// with silences between pieces that does not keep playing makes a change
// wait until the game asks for it (MusicRefresh) and the playlist is between
// pieces.
//
// Audio thread, under the music-stack lock (re-entrant).

#include <cstdint>

#include "Engine/Audio/AuSettingsData.h"

namespace Audio {
class CScript;
}  // namespace Audio

// A playlist instance as the stack drives it (states: 0 stopped, 1 idle,
// 2 fading in, 3 initial silence, 4 playing, 5 interval silence).
class IAuMusicInstance {
public:
    virtual void Start() = 0;
    virtual void Update() = 0;
    virtual void FadeOut() = 0;
    // keepPosition: the device goes away and the piece resumes later.
    virtual void ReleasePlayers(bool keepPosition) = 0;
    virtual void RecreatePlayer() = 0;
    virtual void Destroy() = 0;
    virtual void Skip() = 0;
    virtual void ResetIteration(bool force) = 0;
    virtual void SetHeld(bool held) = 0;
    virtual Token64 GetName() const = 0;
    virtual bool IsScriptMade() const = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsAudible() const = 0;
    virtual bool IsWaiting() const = 0;
    virtual bool HasIntervalSilence() const = 0;
    virtual bool KeepsPlaying() const = 0;
    virtual bool IsInterrupting() const = 0;
    virtual bool EndsOnItsOwn() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsBusy() const = 0;

protected:
    ~IAuMusicInstance() = default;
};

// Makes playlist instances: from a script's playlist of that name, or from
// the settings' record.
class IAuMusicFactory {
public:
    virtual IAuMusicInstance* CreateFromScript(Audio::CScript* script, Token64 name) = 0;
    virtual IAuMusicInstance* CreateFromData(const MusicPlaylistData* data) = 0;

protected:
    ~IAuMusicFactory() = default;
};

// A music request; lives in at most one stack.
struct MusicTracker {
    Token64 name;  // TOKEN64_INVALID: a random playlist of the settings
    uint8_t flags = 0;
    int32_t priority = 0;
    bool linked = false;
};
constexpr uint8_t MUSIC_TRACKER_HOLD = 0x01;

void MusicSetFactory(IAuMusicFactory* factory);
void MusicSetSettings(const AudioSettingsData* settings);

// A request a script owns (script not null) plays that script as its music.
void MusicStackInsert(MusicTracker* tracker, Audio::CScript* script);
void MusicTrackerRemove(MusicTracker* tracker);
void MusicStackStop(MusicTracker* tracker);
void MusicRemoveTracker(MusicTracker* tracker);
// TOKEN64_INVALID stops everything.
void MusicStop(Token64 name);
void MusicStopAll();
void MusicSkip(Token64 name);
void MusicResetIteration(Token64 name, bool force);
void MusicUpdate();
void MusicClear();
void MusicReleasePlayers();
void MusicRestartCurrent();
void MusicRefresh();
bool MusicConditionIsTrue(Token64 name);
bool MusicIsPlaying();
bool MusicIsAudible();
Token64 MusicGetCue();
Token64 MusicGetPrevious();
void MusicSetInitialSilenceScale(float scale);
float MusicGetInitialSilenceScale();
unsigned MusicTrackerCount();
IAuMusicInstance* MusicFindPlaylist(Token64 name);
