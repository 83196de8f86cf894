// The command drain of the audio thread and the notification drain of the
// game thread.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuPcmStream.h"
#include "Engine/Audio/AuListener.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"

namespace Audio {

namespace {

// Checked only when a play command arrives. LinkLive does not test it, so scripts adopted by
// command are still listed beyond this number.
constexpr unsigned MAX_LIVE_SCRIPTS = 6000;

// The cast is unchecked: the message type alone says what the payload is, so T must be exactly the
// type the sender wrapped. The reference points into the message and dies with it once the drain
// loop destroys the data.
template <class T>
T& PayloadOf(AuMessageData* data) {
    return static_cast<TAuMessageData<T>*>(data)->Value();
}

Token64 TokenOf(uint64_t value) { return Token64(value); }

}  // namespace

// Runs until the queue is empty. A type outside the command range is skipped, but its payload is
// still destroyed. RunCommand must copy, or take a reference on, whatever should outlast the call.
void CContextAudioThread::DrainCommands() {
    CContext& context = ContextGet();
    uint32_t type = 0;
    AuMessageData* data = nullptr;
    uint64_t value = 0;
    while (context.m_gameToAudio.Pop(&type, &data, &value)) {
        if (type < AUDIO_COMMANDS)
            RunCommand(type, data, value);
        AuMessageDataDestroy(data);
        // Cleared so that the next message cannot be handled with the payload just destroyed.
        data = nullptr;
    }
}

// The live list holds one reference per script, however often the script is linked. The reference
// is separate from the one held by m_scriptsByHandle.
void CContextAudioThread::LinkLive(IAuScript* script) {
    for (IAuScript* live : m_liveScripts)
        if (live == script)
            return;
    m_liveScripts.Add(script);
    script->AddRef();
}

void CContextAudioThread::UnlinkLive(IAuScript* script) {
    for (unsigned i = 0; i < m_liveScripts.Count(); ++i) {
        if (m_liveScripts[i] == script) {
            // Taken out of the list first, because Release may destroy the script and the list
            // must not keep a dead pointer.
            m_liveScripts.RemoveAt(i);
            script->Release();
            return;
        }
    }
}

// An unknown handle is ignored. The reference that belonged to the handle table is released last:
// it keeps the script alive through Stop and through UnlinkLive, which may drop the only other
// reference.
void CContextAudioThread::StopScript(Token64 handle, bool fromLiveList) {
    IAuScript* script = GetScriptByHandle(handle);
    if (!script)
        return;
    script->Stop();
    m_scriptsByHandle.Remove(handle.Bits());
    if (fromLiveList)
        UnlinkLive(script);
    script->Release();
}

// Reuses the first request the music stack no longer holds and allocates only when all are held.
// The request is moved to the end, so the list stays in order of last use. A request must not be
// relied on after heldByStack is cleared, because a later call may overwrite it.
void CContextAudioThread::PlayMusic(const AuMusicPayload& payload) {
    AuMusicRequest* request = nullptr;
    for (unsigned i = 0; i < m_musicRequests.Count(); ++i) {
        if (!m_musicRequests[i]->heldByStack) {
            request = m_musicRequests[i];
            m_musicRequests.RemoveAt(i);
            break;
        }
    }
    if (!request)
        request = MemNew<AuMusicRequest>(MemCategoryGetAudio());
    request->name = payload.name;
    request->value = payload.value;
    request->flag = payload.flag ? 1 : 0;
    m_musicRequests.Add(request);
    AuHooks().MusicPlay(request);
}

void CContextAudioThread::SetMixerSnapshot(Token64 name) {
    AuTraceText("CContextAudioThread::SetMixerSnapshot (name = %s)", Token64::ToStaticString(name));
    MixerSnapshotTracker* free = nullptr;
    for (MixerSnapshotTracker* tracker : m_trackers) {
        if (tracker->active && tracker->name == name) {
            AuTraceText("Snapshot already active (name = %s)", Token64::ToStaticString(name));
            return;
        }
        // Remembers a free tracker but keeps searching, since an active tracker with the same name
        // may come later in the list and must win. Stopping here could apply one snapshot twice.
        if (!tracker->active && !free)
            free = tracker;
    }
    // The reused tracker is taken out and added again below, so the tracker set last is at the end
    // of the list, just as a new one would be.
    if (free) {
        for (unsigned i = 0; i < m_trackers.Count(); ++i) {
            if (m_trackers[i] == free) {
                m_trackers.RemoveAt(i);
                break;
            }
        }
    } else {
        free = MemNew<MixerSnapshotTracker>(MemCategoryGetAudio());
    }
    free->name = name;
    m_trackers.Add(free);
    AuHooks().MixerInsertTracker(free);
}

// TOKEN64_INVALID removes all active snapshots. The trackers stay in the list for reuse by
// SetMixerSnapshot, and the name is cleared only after the hook has seen the tracker with it.
void CContextAudioThread::RemoveMixerSnapshot(Token64 name) {
    AuTraceText("CContextAudioThread::RemoveMixerSnapshot (name = %s)", Token64::ToStaticString(name));
    for (MixerSnapshotTracker* tracker : m_trackers) {
        if (tracker->active && (name == TOKEN64_INVALID || tracker->name == name)) {
            AuHooks().MixerRemoveTracker(tracker);
            tracker->name = TOKEN64_INVALID;
        }
    }
}

// Reloads the live scripts from their resolved paths. A file that is read-only is skipped unless
// the script carries the reload mark, and is then reloaded with false as the second argument. A
// path where no file exists counts as not read-only, so Reload is called with true.
void CContextAudioThread::ReloadScripts() {
    for (IAuScript* script : m_liveScripts) {
        char16_t name[260];
        // A script without a file name goes on as an empty string, so the lower-casing and the
        // path resolution never see null.
        StrCopy(name, script->GetFileName() ? script->GetFileName() : u"", 260);
        for (char16_t* c = name; *c; ++c)
            if (*c >= u'A' && *c <= u'Z')
                *c = static_cast<char16_t>(*c - u'A' + u'a');
        char16_t path[260];
        AuResolveFilePath(name, path, 260, nullptr);
        const bool readOnly = FileExists(path) && FileIsReadOnly(path);
        if (!readOnly || script->GetReloadMark())
            script->Reload(path, !readOnly);
    }
}

// Small arguments arrive in value and larger ones in data; which of the two is used depends on the
// type. Commands with no case here do nothing.
void CContextAudioThread::RunCommand(uint32_t type, AuMessageData* data, uint64_t value) {
    CContext& context = ContextGet();
    IAuEngineHooks& hooks = AuHooks();
    switch (type) {
    case AUDIO_CMD_BONE_POSITION: {
        const AuBonePayload& p = PayloadOf<AuBonePayload>(data);
        hooks.BonePosition(p.a, p.b, p.owner, p.position);
        break;
    }
    case AUDIO_CMD_SCRIPT_EVENT:
    case AUDIO_CMD_SCRIPT_EVENT_3:
    case AUDIO_CMD_SCRIPT_EVENT_4:
    case AUDIO_CMD_SCRIPT_CUE:
    case AUDIO_CMD_SCRIPT_EVENT_EX: {
        const AuScriptEventPayload& p = PayloadOf<AuScriptEventPayload>(data);
        // The script may have ended between the sending and the handling of the event, so a handle
        // that is no longer known drops the event quietly.
        IAuScript* script = GetScriptByHandle(p.handle);
        if (!script)
            break;
        if (type == AUDIO_CMD_SCRIPT_EVENT)
            script->PostEvent(1, p.values, 2, p.number);
        else if (type == AUDIO_CMD_SCRIPT_EVENT_3)
            script->PostEvent(3, p.values, 3, 0.0f);
        else if (type == AUDIO_CMD_SCRIPT_EVENT_4)
            script->PostEvent(4, p.values, 4, 0.0f);
        else if (type == AUDIO_CMD_SCRIPT_CUE)
            script->PostEvent(23, p.values, 2, p.number);
        else if (p.token == TOKEN64_INVALID) {
            // The extended event carries an optional token. Without one it becomes event 3 with
            // the first three values. With one it becomes event 4: the first two values followed
            // by the low and high halves of the token, and the third value is not used.
            const uint32_t values[3] = {p.values[0], p.values[1], p.values[2]};
            script->PostEvent(3, values, 3, 0.0f);
        } else {
            const uint32_t values[4] = {p.values[0], p.values[1], p.token.Low(), p.token.High()};
            script->PostEvent(4, values, 4, 0.0f);
        }
        break;
    }
    case AUDIO_CMD_SOUND_REPORT:
        hooks.CacheCsvReport();
        break;
    case AUDIO_CMD_PLAY_MUSIC:
        PlayMusic(PayloadOf<AuMusicPayload>(data));
        break;
    case AUDIO_CMD_STOP_MUSIC:
        AuTraceText("CContextAudioThread::StopMusic (name = %s)", Token64::ToStaticString(TokenOf(value)));
        hooks.MusicStop(TokenOf(value));
        break;
    case AUDIO_CMD_REMOVE_ALL_MUSIC:
        hooks.MusicRemoveTrackers(TOKEN64_INVALID);
        break;
    case AUDIO_CMD_STOP_ALL_SCRIPTS:
        // The loop walks the live list itself, so Stop must not change that list while it runs.
        // The scripts stay listed and keep their references.
        for (IAuScript* script : m_liveScripts)
            script->Stop();
        break;
    case AUDIO_CMD_RELOAD_SCRIPTS:
        ReloadScripts();
        break;
    case AUDIO_CMD_SET_MIXER_SNAPSHOT:
        SetMixerSnapshot(TokenOf(value));
        break;
    case AUDIO_CMD_REMOVE_MIXER_SNAPSHOT:
        RemoveMixerSnapshot(TokenOf(value));
        break;
    case AUDIO_CMD_SET_FOCUS_DEBUG:
        // Only the low 32 bits count as the flag.
        m_focusDebug = static_cast<uint32_t>(value) != 0;
        break;
    case AUDIO_CMD_SET_LISTENER_FRAME: {
        const AuListenerPayload& p = PayloadOf<AuListenerPayload>(data);
        const float scale = hooks.GetDistanceScale();
        // The frame is stored as position in 0 to 2, forward in 3 to 5 and up in 6 to 8. Only the
        // position is scaled, since scaling the directions would change their length.
        for (unsigned i = 0; i < 3; ++i) {
            m_listenerFrame[i] = p.position[i] * scale;
            m_listenerFrame[3 + i] = p.forward[i];
            m_listenerFrame[6 + i] = p.up[i];
        }
        hooks.SetListenerFrame(m_listenerFrame, m_listenerFrame + 3, m_listenerFrame + 6);
        break;
    }
    case AUDIO_CMD_ADD_PLAYLIST: {
        const AuTextPayload& p = PayloadOf<AuTextPayload>(data);
        // The 64-bit name is sent as two 32-bit values, low half first: 2 and 1 give 0x100000002.
        // AUDIO_CMD_PLAY_SCRIPT packs its handle the same way.
        const Token64 name(static_cast<uint64_t>(p.values[0]) | (static_cast<uint64_t>(p.values[1]) << 32));
        // A playlist name is loaded once; a second request for it is dropped before anything is
        // created.
        if (GetPlaylist(name))
            break;
        IAuMusicPlaylist* playlist = hooks.CreatePlaylist(p.text, name);
        if (!playlist)
            break;
        // This reference belongs to m_playlists.
        playlist->AddRef();
        m_playlists.Add(name.Bits(), playlist);
        break;
    }
    case AUDIO_CMD_RESET_DEVICE:
        // Only requests the reset, so the device is not torn down in the middle of draining
        // commands.
        m_resetRequested = true;
        break;
    case AUDIO_CMD_PLAY_SCRIPT: {
        const AuTextPayload& p = PayloadOf<AuTextPayload>(data);
        const Token64 handle(static_cast<uint64_t>(p.values[0]) | (static_cast<uint64_t>(p.values[1]) << 32));
        // At the limit the request is dropped before a script is created, so its handle never
        // becomes known and later events sent to it are ignored.
        if (m_liveScripts.Count() >= MAX_LIVE_SCRIPTS)
            break;
        IAuScript* script = hooks.CreateScript();
        if (!script)
            break;
        script->LoadFromFile(p.text, 0, nullptr);
        // If the handle is already taken, the earlier script keeps it. The new one still starts
        // but cannot be reached through the handle.
        if (!GetScriptByHandle(handle)) {
            script->AddRef();
            m_scriptsByHandle.Add(handle.Bits(), script);
        }
        // A started script adopts itself into the live list (command 28).
        script->Start();
        // Gives up the creator's reference. From here on the handle table and the live list keep
        // the script alive.
        script->Release();
        break;
    }
    case AUDIO_CMD_RESET_SCRIPTS: {
        hooks.ResetGlobalScriptState();
        // Entries are released while still in the table, and the table is cleared in one go
        // afterwards, so nothing is removed from it during the walk. Live scripts that have no
        // handle are not touched.
        for (auto& entry : m_scriptsByHandle) {
            entry.value->Stop();
            UnlinkLive(entry.value);
            entry.value->Release();
        }
        m_scriptsByHandle.Clear();
        break;
    }
    case AUDIO_CMD_CLEAR_MAP_SCRIPTS: {
        TArray<uint64_t> keep;
        hooks.SettingsIndexScriptRefs(&keep);
        // The handles are collected first because StopScript removes entries from
        // m_scriptsByHandle, which must not happen while that table is being walked. Scripts the
        // settings refer to are kept.
        TArray<uint64_t> remove;
        for (auto& entry : m_scriptsByHandle) {
            bool kept = false;
            for (uint64_t handle : keep)
                kept = kept || handle == entry.key;
            if (!kept)
                remove.Add(entry.key);
        }
        for (uint64_t handle : remove)
            StopScript(Token64(handle), true);
        break;
    }
    case AUDIO_CMD_STOP_SCRIPT:
        StopScript(PayloadOf<AuScriptEventPayload>(data).handle, true);
        break;
    case AUDIO_CMD_SET_REVERB:
        AudioDeviceGet()->SetReverb(PayloadOf<AuReverbProperties>(data));
        break;
    case AUDIO_CMD_SET_SOLO_CATEGORY:
        m_soloCategory = TokenOf(value);
        break;
    case AUDIO_CMD_SET_NO_CATEGORY_LIMIT:
        m_noCategoryLimit = static_cast<uint32_t>(value) != 0;
        break;
    case AUDIO_CMD_SET_SOFTWARE_CHANNELS:
        // Goes through 32 unsigned bits to a signed number, so a negative count sent in the low
        // half keeps its sign.
        m_softwareChannels = static_cast<int32_t>(static_cast<uint32_t>(value));
        m_resetRequested = true;
        m_resetForced = true;
        break;
    case AUDIO_CMD_SET_LISTENER_POSITION: {
        const AuListenerPayload& p = PayloadOf<AuListenerPayload>(data);
        // Kept apart from m_listenerFrame and stored without the distance scale.
        m_listenerFocus.position = {p.position[0], p.position[1], p.position[2]};
        break;
    }
    case AUDIO_CMD_ADD_SUB_EMITTER_OWNER: {
        // The message carries a reference to the emitter. The list takes one of its own only for a
        // new entry, and the message's reference is released afterwards in both cases; in that
        // order the count cannot reach zero in between.
        IAuEmitter* emitter = PayloadOf<IAuEmitter*>(data);
        bool linked = false;
        for (IAuEmitter* e : m_emitters)
            linked = linked || e == emitter;
        if (!linked) {
            m_emitters.Add(emitter);
            emitter->AddRef();
        }
        emitter->Release();
        break;
    }
    case AUDIO_CMD_ADOPT_SCRIPT: {
        // The same hand-over as for emitters: LinkLive takes the list's reference, then the one
        // that travelled with the message is released.
        IAuScript* script = PayloadOf<IAuScript*>(data);
        LinkLive(script);
        script->Release();
        break;
    }
    case AUDIO_CMD_SCAN_RESULT: {
        const AuScanResult& result = PayloadOf<AuScanResult>(data);
        // Kind 1 belongs to the reverb; all other kinds go to the emitters.
        if (result.requestKind == 1)
            hooks.ReverbPutScanResult(result);
        else
            hooks.EmittersPutScanResult(result);
        break;
    }
    // Both variants store the value in the same way here; the same holds for the token pair below.
    case AUDIO_CMD_SET_PROPERTY_FLOAT:
    case AUDIO_CMD_SET_PROPERTY_FLOAT_CHANGED: {
        const AuPropertyPayload& p = PayloadOf<AuPropertyPayload>(data);
        PropertySetSetFloat(m_propertyManager, p.name, p.number);
        break;
    }
    case AUDIO_CMD_SET_PROPERTY_TOKEN:
    case AUDIO_CMD_SET_PROPERTY_TOKEN_CHANGED: {
        const AuPropertyPayload& p = PayloadOf<AuPropertyPayload>(data);
        PropertySetSetToken(m_propertyManager, p.name, p.token);
        break;
    }
    case AUDIO_CMD_MUTE_ALL:
        m_muteAll = true;
        break;
    case AUDIO_CMD_REQUEST_ANSWER: {
        const AuAnswerPayload& p = PayloadOf<AuAnswerPayload>(data);
        hooks.SoundAnswer(p.sound, p.values, p.result);
        break;
    }
    case AUDIO_CMD_MUSIC_REFRESH:
        hooks.MusicRefresh();
        break;
    case AUDIO_CMD_QUERY_PROPERTY: {
        const AuTextPayload& p = PayloadOf<AuTextPayload>(data);
        AuQueryProperty(p.text, p.values[0]);
        break;
    }
    case AUDIO_CMD_CACHE_REPORT: {
        TString<char16_t> text;
        hooks.CacheMemoryReport(&text);
        AuSendTextLines(text.Str());
        break;
    }
    case AUDIO_CMD_PCM_STREAM_START:
        AuPcmStreamStartOnAudio(static_cast<int>(value));
        break;
    case AUDIO_CMD_PCM_STREAM_STOP:
        AuPcmStreamStopOnAudio(static_cast<int>(value));
        break;
    default:
        break;
    }
    (void)context;
}

// ---- Game side ----

void CContextVaraThread::DrainNotifications() {
    CContext& context = ContextGet();
    uint32_t type = 0;
    AuMessageData* data = nullptr;
    uint64_t value = 0;
    while (context.m_audioToGame.Pop(&type, &data, &value)) {
        if (type < VARA_NOTIFIES)
            HandleNotification(type, data, value);
        AuMessageDataDestroy(data);
        data = nullptr;
    }
}

void CContextVaraThread::HandleNotification(uint32_t type, AuMessageData* data, uint64_t value) {
    switch (type) {
    case VARA_NOTIFY_BONE_OWNER: {
        const AuBoneOwnerPayload& p = PayloadOf<AuBoneOwnerPayload>(data);
        AuBoneOwnerNotified(p.owner, p.notify);
        break;
    }
    case VARA_NOTIFY_BONE_ADD: {
        const AuBonePayload& p = PayloadOf<AuBonePayload>(data);
        AuBoneAddNotified(p.owner, p.a, p.b);
        break;
    }
    case VARA_NOTIFY_BONE_OWNER_REMOVE:
        AuBoneOwnerRemoveNotified(static_cast<uint32_t>(value));
        break;
    case VARA_NOTIFY_DRIVERS: {
        AuDriversPayload& p = PayloadOf<AuDriversPayload>(data);
        m_deviceChangePending = p.flag != 0;
        // The payload is destroyed once this returns, so the driver list is taken over by
        // assignment. A later notification replaces both the flag and the list.
        m_drivers = p.drivers;
        break;
    }
    case VARA_NOTIFY_SCAN_REQUEST:
        AuScanQueued(PayloadOf<AuScanRequest>(data));
        break;
    case VARA_NOTIFY_REQUEST: {
        // Loaded once into a local, so the null test and the call use the same pointer even if
        // another thread changes the handler in between. The acquire order makes visible what was
        // written before a release store of the pointer. Without a handler the request is dropped.
        IAuRequestHandler* handler = ContextGet().m_requestHandler.load(std::memory_order_acquire);
        if (handler)
            handler->Request(1, PayloadOf<AuRequestPayload>(data).values, this);
        break;
    }
    case VARA_NOTIFY_CATEGORY_DISTANCE: {
        const AuCategoryPayload& p = PayloadOf<AuCategoryPayload>(data);
        m_categoryDistances.Add(p.name.Bits(), p.distance);
        break;
    }
    case VARA_NOTIFY_TEXT:
        AuConsoleWrite(PayloadOf<AuTextPayload>(data).text);
        break;
    default:
        break;
    }
}

}  // namespace Audio
