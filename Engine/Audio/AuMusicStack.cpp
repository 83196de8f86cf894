/*
 * Decides which music playlist runs, from a list of requests (trackers) sorted by priority.
 * Inserting a tracker finds or creates the playlist of its name; MusicUpdate, which has to be
 * called regularly, compares the first tracker with the current playlist and switches by fading
 * one out and starting the other. At a switch the outgoing playlist moves into a second slot,
 * where later updates watch it until it is done. Playlists sit in a table by name and can outlive
 * their trackers, except script-made ones, which are destroyed when their tracker is removed or
 * stopped. All of it works on one shared state.
 */
#include "Engine/Audio/AuMusicStack.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/AuUtil.h"
#include "Services/Script/ScriptContext.h"

namespace {

struct MusicState {
    // Has to be re-entrant: MusicStackInsert, for one, calls MusicTrackerRemove, which takes it
    // again on the same thread.
    CCriticalSection lock;
    // Not owned. Sorted by rising priority value, so the first entry is the music wanted now.
    TArray<MusicTracker*> trackers;
    // Keyed by the name's bits. An instance belongs to the table until MusicForget or MusicClear
    // destroys it.
    TDictionary<uint64_t, IAuMusicInstance*> playlists{8};
    // Names rather than pointers, so a name whose playlist has gone simply finds nothing in
    // MusicGet.
    Token64 current;
    Token64 previous;
    bool changeRequested = false;
    const AudioSettingsData* settings = nullptr;
    IAuMusicFactory* factory = nullptr;
    float initialSilenceScale = 1.0f;
};

// Built on first use, so callers do not depend on the order in which static objects are
// initialised.
MusicState& MusicStateGet() {
    static MusicState s_music;
    return s_music;
}

// Null both for the invalid token and for an unknown name, so callers can pass an empty current or
// previous slot without testing it first.
IAuMusicInstance* MusicGet(Token64 name) {
    if (name == TOKEN64_INVALID)
        return nullptr;
    IAuMusicInstance** found = MusicStateGet().playlists.Get(name.Bits());
    return found ? *found : nullptr;
}

// The key comes by value because a caller may pass m.previous itself, which is reset here. Table
// and slots let go of the playlist before it is destroyed, so no name still leads to it.
void MusicForget(IAuMusicInstance* playlist, Token64 key) {
    MusicState& m = MusicStateGet();
    m.playlists.Remove(key.Bits());
    if (m.current == key)
        m.current = TOKEN64_INVALID;
    if (m.previous == key)
        m.previous = TOKEN64_INVALID;
    playlist->Destroy();
}

// A script takes precedence over the settings' records; the name is then only handed on to the
// factory. Null when the settings or the factory are not set, or when no record has the name.
IAuMusicInstance* MusicCreate(Token64 name, Audio::CScript* script) {
    MusicState& m = MusicStateGet();
    if (!m.settings || !m.factory)
        return nullptr;
    if (script)
        return m.factory->CreateFromScript(script, name);
    const MusicPlaylistData* data = nullptr;
    if (name == TOKEN64_INVALID) {
        // A random pick; settings without playlists give none.
        const unsigned count = m.settings->musicPlaylist.Count();
        // Has to come before count - 1, which would wrap to the largest unsigned value for 0. With
        // 5 playlists the bounds are 0 and 4.
        if (count == 0)
            return nullptr;
        data = &m.settings->musicPlaylist[AuRandomRange(0, count - 1)];
    } else {
        data = AuSettingsFind(m.settings->musicPlaylist, name);
    }
    return data ? m.factory->CreateFromData(data) : nullptr;
}

// Takes away the request only; the playlist stays in the table. The flag is cleared even if the
// tracker was not in the list.
void MusicUnlink(MusicTracker* tracker) {
    MusicState& m = MusicStateGet();
    for (unsigned i = 0; i < m.trackers.Count(); ++i)
        if (m.trackers[i] == tracker) {
            m.trackers.RemoveAt(i);
            break;
        }
    tracker->linked = false;
}

}  // namespace

void MusicSetFactory(IAuMusicFactory* factory) { MusicStateGet().factory = factory; }

// MusicCreate passes the factory a pointer into this data, not a copy, so the data must outlive
// whatever keeps that pointer. While it is null, MusicUpdate does nothing.
void MusicSetSettings(const AudioSettingsData* settings) {
    AU_ASSERT_AUDIO_THREAD();
    MusicStateGet().settings = settings;
}

// A tracker that is already linked, or whose name another tracker in the list has, is ignored.
// Afterwards tracker->linked tells whether the request was taken.
void MusicStackInsert(MusicTracker* tracker, Audio::CScript* script) {
    AU_ASSERT_AUDIO_THREAD();
    ASSERTMSG(tracker, "tracker");
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    AuTraceText("MusicStack::Insert (MusicTracker * tracker = 0x%x)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(tracker)));
    if (tracker->linked)
        return;
    for (MusicTracker* other : m.trackers)
        if (other->name == tracker->name)
            return;
    unsigned at = m.trackers.Count();
    // Stops at the first greater value, so equal priorities keep their order of arrival: with 1,
    // 3, 5 in the list, a new 3 goes to index 2, behind the older 3.
    for (unsigned i = 0; i < m.trackers.Count(); ++i)
        if (m.trackers[i]->priority > tracker->priority) {
            at = i;
            break;
        }
    m.trackers.InsertAt(at) = tracker;
    tracker->linked = true;

    const bool hold = (tracker->flags & MUSIC_TRACKER_HOLD) != 0;
    // A playlist stays in the table after its tracker has gone, so a repeated request reuses it
    // and starts its iteration afresh. The script argument plays no part then.
    if (IAuMusicInstance* existing = MusicGet(tracker->name)) {
        existing->ResetIteration(hold);
        if (hold)
            existing->SetHeld(true);
        return;
    }
    IAuMusicInstance* created = MusicCreate(tracker->name, script);
    if (!created) {
        // Works only because linked was set above; MusicTrackerRemove returns at once for an
        // unlinked tracker and would leave this one in the list.
        MusicTrackerRemove(tracker);
        return;
    }
    if (hold) {
        tracker->name = created->GetName();  // a random request takes the pick's name
        created->SetHeld(true);
    }
    if (MusicGet(tracker->name)) {
        // The pick is already running under its name: keep that one.
        created->Destroy();
        return;
    }
    m.playlists.Add(tracker->name.Bits(), created);
}

// What happens to the playlist depends on its kind. A script-made one is destroyed at once. A
// current one that interrupts or ends on its own starts to fade here and moves to the previous
// slot. Any other is left alone, and MusicUpdate finds that the first tracker no longer matches
// it.
void MusicTrackerRemove(MusicTracker* tracker) {
    AU_ASSERT_AUDIO_THREAD();
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    AuTraceText("MusicTracker::Remove (MusicTracker * tracker = 0x%x)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(tracker)));
    if (!tracker->linked)
        return;
    IAuMusicInstance* playlist = MusicGet(tracker->name);
    if (playlist && playlist->IsScriptMade()) {
        playlist->FadeOut();
        playlist->ReleasePlayers(false);
        MusicForget(playlist, tracker->name);
    } else if (playlist && tracker->name == m.current && (playlist->IsInterrupting() || playlist->EndsOnItsOwn())) {
        playlist->FadeOut();
        // The older playlist is told to fade before its slot is overwritten, since MusicUpdate
        // then no longer follows it as the previous one.
        if (IAuMusicInstance* previous = MusicGet(m.previous))
            previous->FadeOut();
        m.previous = m.current;
        m.current = TOKEN64_INVALID;
    }
    MusicUnlink(tracker);
}

// Unlike MusicTrackerRemove, this fades the playlist whatever its kind and whether or not it is
// current. The current slot is left for MusicUpdate to change, unless the playlist is script-made
// and forgotten here.
void MusicStackStop(MusicTracker* tracker) {
    AU_ASSERT_AUDIO_THREAD();
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    AuTraceText("CMusicStack::Stop (MusicTracker * tracker = 0x%x)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(tracker)));
    if (IAuMusicInstance* playlist = MusicGet(tracker->name)) {
        playlist->FadeOut();
        if (playlist->IsScriptMade()) {
            playlist->ReleasePlayers(false);
            MusicForget(playlist, tracker->name);
        }
    }
    MusicUnlink(tracker);
}

void MusicRemoveTracker(MusicTracker* tracker) {
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    MusicStackStop(tracker);
}

void MusicStop(Token64 name) {
    AU_ASSERT_AUDIO_THREAD();
    if (name == TOKEN64_INVALID) {
        MusicStopAll();
        return;
    }
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    // Runs from the end, so a removal shifts only entries already visited. The index is checked
    // against the count again because the call in the loop shortens the list.
    for (unsigned i = m.trackers.Count(); i-- > 0;)
        if (i < m.trackers.Count() && m.trackers[i]->name == name)
            MusicRemoveTracker(m.trackers[i]);
}

// The playlists stay in the table. With no tracker left, MusicUpdate has nothing wanted and moves
// away from the current playlist.
void MusicStopAll() {
    AU_ASSERT_AUDIO_THREAD();
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    if (!m.settings)
        return;
    for (auto& entry : m.playlists)
        if (!entry.value->IsBusy())
            entry.value->FadeOut();
    // A tracker whose flag stayed set would be refused by the next MusicStackInsert.
    for (MusicTracker* tracker : m.trackers)
        tracker->linked = false;
    m.trackers.Clear();
}

// Only the current playlist can be skipped; a name that is not the current one does nothing.
void MusicSkip(Token64 name) {
    AU_ASSERT_AUDIO_THREAD();
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    IAuMusicInstance* current = MusicGet(m.current);
    if (current && (name == TOKEN64_INVALID || name == m.current))
        current->Skip();
}

// The invalid token means the current playlist, and force is then ignored. A name reaches any
// playlist in the table, current or not.
void MusicResetIteration(Token64 name, bool force) {
    AU_ASSERT_AUDIO_THREAD();
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    if (name == TOKEN64_INVALID) {
        if (IAuMusicInstance* current = MusicGet(m.current))
            current->ResetIteration(false);
        return;
    }
    if (IAuMusicInstance* playlist = MusicGet(name))
        playlist->ResetIteration(force);
}

void MusicUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    if (!m.settings)
        return;
    if (m.current == TOKEN64_INVALID)
        m.changeRequested = false;

    if (IAuMusicInstance* current = MusicGet(m.current)) {
        current->Update();
        if (!current->IsActive()) {
            // Without this the finished playlist's tracker would still be first and start it again
            // further down. That restart is what happens to a playlist that does not end on its
            // own.
            if (current->EndsOnItsOwn() && m.trackers.Count() && m.trackers[0]->name == m.current)
                MusicTrackerRemove(m.trackers[0]);
            if (m.previous != m.current)
                if (IAuMusicInstance* previous = MusicGet(m.previous))
                    previous->FadeOut();
            m.previous = m.current;
            m.current = TOKEN64_INVALID;
        }
    }

    if (IAuMusicInstance* previous = MusicGet(m.previous)) {
        previous->Update();
        if (previous->IsScriptMade()) {
            previous->FadeOut();
            previous->ReleasePlayers(false);
            m.previous = TOKEN64_INVALID;
        } else if (previous->IsDone() || previous->IsWaiting()) {
            previous->ReleasePlayers(false);
            m.previous = TOKEN64_INVALID;
        } else if (!previous->IsBusy()) {
            previous->FadeOut();
        }
    }

    // Read only now, because the update of the current playlist may have removed the first
    // tracker.
    const Token64 wanted = m.trackers.Count() ? m.trackers[0]->name : TOKEN64_INVALID;
    for (auto& entry : m.playlists)
        if (Token64(entry.key) != m.current)
            entry.value->Update();

    if (m.current != TOKEN64_INVALID) {
        if (wanted == m.current)
            return;
        IAuMusicInstance* current = MusicGet(m.current);
        if (!current)
            return;
        IAuMusicInstance* next = MusicGet(wanted);
        // An ordinary request does not cut a track short when the playlist has silence between
        // tracks. In CMusicPlaylist, KeepsPlaying turns true once the state leaves PLAYING, so the
        // switch below then takes place during the silence. An interrupting or self-ending
        // successor does not wait.
        if (current->HasIntervalSilence() && !current->KeepsPlaying() &&
            !(next && (next->IsInterrupting() || next->EndsOnItsOwn()))) {
            if (!m.changeRequested || !current->IsWaiting())
                return;
            m.changeRequested = false;
            current->FadeOut();
            current->ReleasePlayers(false);
            m.current = TOKEN64_INVALID;
            m.previous = TOKEN64_INVALID;
            return;
        }
        current->FadeOut();
        // There is one slot for an outgoing playlist. If A is still fading, B is current and C is
        // wanted, A loses its players at once, B fades in A's place and C starts.
        if (IAuMusicInstance* previous = MusicGet(m.previous))
            previous->ReleasePlayers(false);
        m.previous = m.current;
        // May be the invalid token when no tracker is left; the current playlist then fades out
        // with no successor.
        m.current = wanted;
        if (next)
            next->Start();
        return;
    }

    if (wanted == TOKEN64_INVALID) {
        // The previous playlist is still finishing, so the others are left until its slot is
        // empty.
        if (m.previous != TOKEN64_INVALID)
            return;
        for (auto& entry : m.playlists) {
            IAuMusicInstance* playlist = entry.value;
            if (!playlist->IsDone() && !playlist->IsScriptMade() && !playlist->IsBusy())
                playlist->FadeOut();
            playlist->Update();
        }
        return;
    }
    m.current = wanted;
    if (IAuMusicInstance* next = MusicGet(wanted))
        next->Start();
}

void MusicClear() {
    AU_ASSERT_AUDIO_THREAD();
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    for (auto& entry : m.playlists) {
        entry.value->ReleasePlayers(false);
        entry.value->Destroy();
    }
    m.playlists.Clear();
    // Trackers belong to their callers, so they are only marked as unlinked and can be inserted
    // again.
    for (MusicTracker* tracker : m.trackers)
        tracker->linked = false;
    m.trackers.Clear();
    m.current = m.previous = TOKEN64_INVALID;
}

// The previous playlist is destroyed outright, before the loop, so the loop meets only playlists
// that are to keep their position. Trackers and the current name stay, which lets
// MusicRestartCurrent pick the music up again.
void MusicReleasePlayers() {
    AU_ASSERT_AUDIO_THREAD();
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    if (IAuMusicInstance* previous = MusicGet(m.previous)) {
        previous->ReleasePlayers(false);
        MusicForget(previous, m.previous);
    }
    m.previous = TOKEN64_INVALID;
    for (auto& entry : m.playlists)
        entry.value->ReleasePlayers(true);
}

void MusicRestartCurrent() {
    AU_ASSERT_AUDIO_THREAD();
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    if (IAuMusicInstance* current = MusicGet(m.current); current && current->IsActive())
        current->RecreatePlayer();
}

// Only raises a flag for MusicUpdate, which drops it when no playlist is current.
void MusicRefresh() {
    MusicState& m = MusicStateGet();
    CCriticalSectionScope scope(m.lock);
    if (m.settings)
        m.changeRequested = m.current != TOKEN64_INVALID;
}

// The invalid token counts as no condition and is true, but only once settings exist. An unknown
// condition, a missing script machine or a script error gives false.
bool MusicConditionIsTrue(Token64 name) {
    const AudioSettingsData* settings = MusicStateGet().settings;
    if (!settings)
        return false;
    if (name == TOKEN64_INVALID)
        return true;
    const MusicConditionData* condition = AuSettingsFind(settings->musicCondition, name);
    CScriptContext* machine = AudioContextAudioThread().GetScriptMachine();
    if (!condition || !machine)
        return false;
    machine->Reset();
    const bool ran = machine->ScriptVmRun(condition->byteCode.data, condition->byteCode.Count(), nullptr);
    float result = 0.0f;
    if (ran) {
        const uint32_t type = machine->GetTopType();
        // Both number types end up as a float: an int 2 becomes 2.0 and is true, 0 is false. A
        // type other than int is popped as a float.
        result = type == SCRIPT_TYPE_INT ? static_cast<float>(machine->PopInt()) : machine->PopFloat();
    }
    // The error is looked at after the pop, so one raised by the pop counts as well.
    if (!ran || machine->GetError()) {
        char16_t text[32];
        Token64::ToString(text, 32, name);
        AuTraceText("Music condition '%s' script execution error: %s", text, machine->GetErrorText());
        return false;
    }
    return result != 0.0f;
}

// Also true during the silences of a CMusicPlaylist, whereas MusicIsAudible needs its PLAYING
// state.
bool MusicIsPlaying() {
    IAuMusicInstance* current = MusicGet(MusicStateGet().current);
    return current && current->IsActive();
}

bool MusicIsAudible() {
    IAuMusicInstance* current = MusicGet(MusicStateGet().current);
    return current && current->IsAudible();
}

Token64 MusicGetCue() { return MusicStateGet().current; }
Token64 MusicGetPrevious() { return MusicStateGet().previous; }
// Only stored here; the scaling is up to whoever reads it back.
void MusicSetInitialSilenceScale(float scale) { MusicStateGet().initialSilenceScale = scale; }
float MusicGetInitialSilenceScale() { return MusicStateGet().initialSilenceScale; }
unsigned MusicTrackerCount() { return MusicStateGet().trackers.Count(); }
// The table keeps ownership, so the pointer is good only until the playlist is forgotten or
// MusicClear runs.
IAuMusicInstance* MusicFindPlaylist(Token64 name) { return MusicGet(name); }
