// The audio context: start-up, the audio thread's loop and frame, device
// resets, shutdown and stop.

#include "Engine/Audio/AuContext.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuListener.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Platform/AuPlatform.h"
#include "Services/Script/ScriptContext.h"

namespace {

// The longest the audio thread sleeps between frames when nobody wakes it.
constexpr uint32_t FRAME_WAIT_MS = 100;
// Frames must be more than this far apart, however often the thread is woken.
constexpr uint32_t FRAME_GATE_MS = 20;
constexpr uint32_t RESET_CHECK_MS = 100;
// The engine's fixed names of the occlusion property and the output volume group.
constexpr Token64 OCCLUSION_PROPERTY{"occlusion"};
constexpr Token64 OUTPUT_VOLUME{"output"};

// Stands in while no hooks are installed, so callers of AuHooks can use the result without a null
// test.
IAuEngineHooks& DefaultHooks() {
    static IAuEngineHooks s_hooks;
    return s_hooks;
}

std::atomic<IAuEngineHooks*> s_hooks{nullptr};

// noSound is left out on purpose of what counts as a device change: Update applies it each frame
// through the volume control, which needs no device restart.
bool SameConfig(const Audio::DeviceConfig& a, const Audio::DeviceConfig& b) {
    return a.quality == b.quality && std::memcmp(&a.device, &b.device, sizeof a.device) == 0;
}

}  // namespace

// The object is not owned and must outlive its use by the audio thread. Null brings the default
// hooks back.
void AuSetEngineHooks(IAuEngineHooks* hooks) { s_hooks.store(hooks, std::memory_order_release); }

IAuEngineHooks& AuHooks() {
    IAuEngineHooks* hooks = s_hooks.load(std::memory_order_acquire);
    return hooks ? *hooks : DefaultHooks();
}

namespace Audio {

CContext::CContext() = default;

CContext::~CContext() {
    m_audioToGame.Clear();
    m_gameToAudio.Clear();
}

// Cuts the audio thread's sleep short. The frame gate in ThreadMain still decides whether a frame
// runs.
void CContext::WakeAudioThread() {
    if (m_audioThread)
        m_audioThread->Wake();
}

// Creates the audio thread and waits until its Initialize has either succeeded or failed. On
// failure the thread is joined and released, and m_stopped is set, so a later call can try again.
bool CContext::StartAudioThread() {
    AuSetVaraThread();
    m_startupFailed.store(false, std::memory_order_release);
    m_stopped.store(false, std::memory_order_release);
    // No audio thread exists yet, so relaxed stores are enough for these counters.
    m_scansHanded.store(0, std::memory_order_relaxed);
    m_scansTaken.store(0, std::memory_order_relaxed);
    if (!ThreadCreate(CContextAudioThread::ThreadProc, nullptr, u"Audio Update", &m_audioThread)) {
        m_startupFailed.store(true, std::memory_order_release);
        m_stopped.store(true, std::memory_order_release);
        return false;
    }
    // The new thread sets exactly one of these two flags in its Initialize. Without the test of
    // m_startupFailed, a device that cannot start would keep the caller here for good.
    while (!m_running.load(std::memory_order_acquire) && !m_startupFailed.load(std::memory_order_acquire))
        ThreadSleep(0);
    if (m_startupFailed.load(std::memory_order_acquire)) {
        // The thread releases what it made on its way out; it must be gone
        // before the caller goes on, so that nothing it touches changes under it.
        m_audioThread->StopAndWait();
        m_audioThread->Release();
        m_audioThread = nullptr;
        m_stopped.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

// Config, options and settings file are all stored before StartAudioThread, because the new thread
// reads them while it starts. The return value is the language mask and does not tell whether the
// thread started; AudioIsRunning does.
uint32_t CContext::Initialize(const char16_t* options, const char16_t* settingsFile, const DeviceConfig* config,
                              IAuRequestHandler* handler) {
    AuTraceText("Initializing audio system with settings file: %s.", settingsFile ? settingsFile : u"");
    AuTraceText("  arguments: %s.", options ? options : u"");
    if (config) {
        // Both copies get the same values, so the first unforced ResetDevice finds no difference
        // and leaves the device alone.
        CCriticalSectionScope scope(m_configLock);
        m_currentConfig = *config;
        m_pendingConfig = *config;
    }
    if (options && options[0]) {
        if (StrStrI(options, u"debug"))
            m_vara.m_debug = true;
        if (StrStrI(options, u"profile"))
            m_audio.m_profiler = true;
        m_audio.ApplyOptions(options);
    }
    if (settingsFile) {
        CCriticalSectionScope scope(m_settingsLock);
        m_settingsFile = settingsFile;
        // Makes the audio thread call LoadSettings during its start. The flag stays set until
        // Shutdown clears it.
        m_settingsFilePending.store(true, std::memory_order_release);
    }
    StartAudioThread();
    m_requestHandler.store(handler, std::memory_order_release);
    m_languageMask.store(AuHooks().BankGetLanguages(), std::memory_order_release);
    return m_languageMask.load(std::memory_order_acquire);
}

// Ends the audio thread and waits for it, so on return nothing runs on the audio half. m_running
// falls first, which lets AudioIsRunning report false while the thread is still shutting down.
void CContext::Stop() {
    if (!m_running.load(std::memory_order_acquire) && !m_stopped.load(std::memory_order_acquire))
        return;
    m_running.store(false, std::memory_order_release);
    m_stopped.store(false, std::memory_order_release);
    m_stopping.store(true, std::memory_order_release);
    if (m_audioThread) {
        m_audioThread->Wake();
        m_audioThread->StopAndWait();
        m_audioThread->Release();
        m_audioThread = nullptr;
    }
    m_stopped.store(true, std::memory_order_release);
    // The queues are emptied only after the join, when the audio thread can no longer push to or
    // drain them.
    m_audioToGame.Clear();
    m_gameToAudio.Clear();
    m_stopping.store(false, std::memory_order_release);
}

}  // namespace Audio

using Audio::ContextGet;

Audio::CContextVaraThread& AudioContext() {
    AU_ASSERT_VARA_THREAD();
    return ContextGet().VaraHalf();
}

uint32_t AudioInitialize(const char16_t* options, const char16_t* settingsFile, const Audio::DeviceConfig* config,
                         Audio::IAuRequestHandler* handler) {
    AU_ASSERT_VARA_THREAD();
    // ApplyOptions flips switches instead of setting them, so they are reset first. Otherwise a
    // second start with the same options would undo the first.
    ContextGet().AudioHalf().ResetSwitches();
    return ContextGet().Initialize(options, settingsFile, config, handler);
}

bool AudioIsRunning() { return ContextGet().m_running.load(std::memory_order_acquire); }

// Adds to a running total, with negative amounts for memory given back. The total stops at zero:
// 100 plus -150 leaves 0. The lock keeps the add and the clamp together for callers on several
// threads.
void AuSoundMemoryAdd(float bytes) {
    Audio::CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_soundMemoryLock);
    context.m_soundMemory += bytes;
    if (context.m_soundMemory < 0.0f)
        context.m_soundMemory = 0.0f;
}

float AuSoundMemoryGet() {
    Audio::CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_soundMemoryLock);
    return context.m_soundMemory;
}

namespace Audio {

// There are two separate mutes, the audio half's own and the context's atomic one, and either is
// enough.
bool CContextAudioThread::GetMuteAll() const {
    return m_muteAll || ContextGet().m_mute.load(std::memory_order_relaxed);
}

void CContextAudioThread::ApplyOptions(const char16_t* options) {
    // Only the text from the first "log" onwards is searched, so "reverb log occlusion" flips
    // occlusion and leaves reverb alone.
    const char16_t* log = StrStrI(options, u"log");
    if (!log)
        return;
    // The log words and levels are recognised and change nothing; four words
    // flip the engine's switches.
    if (StrStrI(log, u"reverb"))
        m_reverb = !m_reverb;
    if (StrStrI(log, u"occlusion"))
        m_occlusion = !m_occlusion;
    if (StrStrI(log, u"bussdsp"))
        m_bussDsp = !m_bussDsp;
    if (StrStrI(log, u"focusbonus"))
        m_focusBonus = !m_focusBonus;
}

unsigned CContextAudioThread::ThreadProc(IThread* thread, void* argument) {
    (void)argument;
    ContextGet().AudioHalf().ThreadMain(thread);
    return 0;
}

// Runs a frame after each sleep until the thread is told to stop. Shutdown also runs when
// Initialize failed, because by then the property set and the platform layer already exist and
// must be released.
void CContextAudioThread::ThreadMain(IThread* thread) {
    if (Initialize()) {
        for (;;) {
            const unsigned woke = thread->Sleep(FRAME_WAIT_MS);
            if (woke == THREAD_SLEEP_STOP)
                break;
            const uint32_t now = AuTimeGetMs();
            m_clockMs += now - m_clockLast;
            m_clockLast = now;
            // A wake-up that comes too soon is skipped: after a frame at 1000, one at 1020 does
            // nothing and one at 1021 runs. Commands stay queued meanwhile for the next frame's
            // DrainCommands.
            if (m_clockMs - m_lastFrameTime <= FRAME_GATE_MS)
                continue;
            Update();
            m_lastFrameTime = m_clockMs;
        }
    }
    LogPrintf(0, u"Audio thread shutting down...");
    Shutdown();
    LogPrintf(0, u"Audio thread shutdown succeeded.");
}

// Sets up the audio half on its own thread. The device comes before everything that depends on it,
// and a failure there returns early and leaves the cleanup to Shutdown.
bool CContextAudioThread::Initialize() {
    CContext& context = ContextGet();
    // Must come first, since functions called later, such as EnumerateDrivers, assert that they
    // run on this thread.
    AuSetAudioThread(ThreadGetCurrentId());
    ASSERTMSG(!m_propertyManager, "!m_propertyManager");
    m_clockLast = AuTimeGetMs();
    m_clockMs = 0;
    m_lastFrameTime = 0;
    m_propertyManager = PropertySetCreate();
    m_propertyManager->AddRef();
    AudioDeviceSetUpdateActive(true);
    AuPlatformInitialize();
    DeviceConfig config;
    {
        // The config is copied so that the lock is not held while the device starts.
        CCriticalSectionScope scope(context.m_configLock);
        config = context.m_currentConfig;
    }
    context.m_quality.store(config.quality, std::memory_order_release);
    IAudioDevice* device = AudioDeviceGet();
    if (!device->Initialize(config.device, config.quality, m_profiler, m_softwareChannels)) {
        AudioDeviceSetUpdateActive(false);
        // Releases the caller waiting in StartAudioThread, and tells Shutdown that there are no
        // device resources to free.
        context.m_startupFailed.store(true, std::memory_order_release);
        return false;
    }
    context.m_speakerMode.store(device->GetSpeakerMode(), std::memory_order_release);
    EnumerateDrivers(0);
    IAuEngineHooks& hooks = AuHooks();
    AuTimeReset();
    hooks.VolumeGroupsInitialize();
    hooks.DuckerInitialize();
    hooks.CacheResetStatistics();
    m_machine = ScriptContextCreate();
    hooks.RegisterScriptFunctions(m_machine);
    if (context.m_settingsFilePending.load(std::memory_order_acquire))
        LoadSettings();
    // This store ends the wait in StartAudioThread, so the lines below run alongside the caller.
    // What the caller relies on at once has to be done above it.
    context.m_running.store(true, std::memory_order_release);
    hooks.SettingsApplyProperties();
    const unsigned categories = hooks.SettingsGetCategoryCount();
    for (unsigned i = 0; i < categories; ++i) {
        const AuCategoryInfo info = hooks.SettingsGetCategory(i);
        // The game side learns each category's greatest distance by message, so it need not read
        // the settings itself.
        AuCategoryPayload payload{info.name, AuCategoryMaxDistance(info.attenuation)};
        context.m_audioToGame.Push(VARA_NOTIFY_CATEGORY_DISTANCE, AuMessageDataCreate(payload), nullptr);
    }
    // Update reads this property back into m_occlusion every frame, so the switch chosen by the
    // options has to be written here or it would be lost.
    PropertySetSetFloat(m_propertyManager, OCCLUSION_PROPERTY, m_occlusion ? 1.0f : 0.0f);
    m_volume = hooks.VolumeControlCreate(OUTPUT_VOLUME);
    context.m_languageMask.store(hooks.BankGetLanguages(), std::memory_order_release);
    AudioDeviceSetUpdateActive(false);
    return true;
}

// Settings bytes in memory win over the settings path, and the path wins over the file given to
// Initialize. All three are copied under the lock, which is released before the loading starts.
void CContextAudioThread::LoadSettings() {
    CContext& context = ContextGet();
    TArray<uint8_t> bytes;
    char16_t path[260] = {};
    TString<char16_t> file;
    {
        CCriticalSectionScope scope(context.m_settingsLock);
        bytes = context.m_settingsBytes;
        StrCopy(path, context.m_settingsPath, 260);
        file = context.m_settingsFile;
    }
    if (bytes.Count()) {
        AuHooks().SettingsLoadFromMemory(bytes.Data(), bytes.Count());
        return;
    }
    if (path[0])
        AuHooks().SettingsLoad(path);
    else if (!file.IsEmpty())
        AuHooks().SettingsLoad(file.Str());
}

// Runs one audio frame. Queued commands come first so that the updates below already see their
// effect, and the device is updated after the hooks have made their changes. A reset comes last,
// so no other step of the frame runs while device objects are being dropped and rebuilt.
void CContextAudioThread::Update() {
    CContext& context = ContextGet();
    AU_ASSERT_AUDIO_THREAD();
    AudioDeviceSetUpdateActive(true);
    IAudioDevice* device = AudioDeviceGet();
    IAuEngineHooks& hooks = AuHooks();
    DrainCommands();
    float occlusion = 1.0f;
    PropertySetGetFloat(m_propertyManager, OCCLUSION_PROPERTY, &occlusion);
    // The property decides: whoever changed it since the last frame overrides the switch, with
    // zero as off and any other value as on.
    m_occlusion = occlusion != 0.0f;
    hooks.HandScanRequests();
    AuPlatformPoll();
    AuTimeUpdate();
    DeviceConfig config;
    {
        CCriticalSectionScope scope(context.m_configLock);
        config = context.m_currentConfig;
    }
    if (m_volume) {
        // noSound zeroes both values, while m_muteAll zeroes only the first and keeps the second
        // at 1.
        if (config.noSound)
            m_volume->SetValues(0.0f, 0.0f);
        else
            m_volume->SetValues(m_muteAll ? 0.0f : 1.0f, 1.0f);
    }
    hooks.VolumeGroupsUpdate();
    hooks.CategoriesUpdate();
    hooks.DuckerUpdate();
    hooks.MixerUpdate();
    hooks.ReverbUpdate();
    hooks.SoundPoolUpdate();
    hooks.MusicUpdate();
    bool audible = false;
    bool playing = false;
    Token64 current;
    hooks.MusicGetState(&audible, &playing, &current);
    // These are independent snapshots for other threads. With relaxed stores a reader may see
    // values from two different frames, so they should not be treated as one consistent state.
    context.m_musicAudible.store(audible, std::memory_order_relaxed);
    context.m_musicPlaying.store(playing, std::memory_order_relaxed);
    context.m_currentMusic.store(current.Bits(), std::memory_order_relaxed);
    uint32_t deviceMemory = 0;
    device->GetMemoryUsed(&deviceMemory);
    // Handed over just before CacheUpdate, so the cache works with this frame's figures.
    hooks.CacheSetReserved(static_cast<float>(deviceMemory), AuSoundMemoryGet());
    hooks.CacheUpdate();
    DropUnusedEmitters();
    hooks.ListenerAndEmittersUpdate();
    hooks.MidiUpdate();
    ReapScripts();
    CheckDeviceChanges();
    device->Update();
    if (m_resetRequested) {
        ResetDevice(m_resetForced);
        m_resetRequested = false;
        m_resetForced = false;
    }
    AudioDeviceSetUpdateActive(false);
}

// A linked emitter that only this list and the emitters' own list still hold
// is done with: kept, it would keep itself and its sub-emitters alive for the
// rest of the run, and the list would grow with every emitter ever linked.
void CContextAudioThread::DropUnusedEmitters() {
    for (unsigned i = 0; i < m_emitters.Count();) {
        IAuEmitter* emitter = m_emitters[i];
        if (!emitter->IsHeldOnlyBy(2)) {
            ++i;
            continue;
        }
        // The index stays put after a removal, because another emitter now sits at i. The Release
        // gives up this list's own reference.
        m_emitters.RemoveAt(i);
        emitter->Release();
    }
}

// Steps every live script once and drops the finished ones. The published count includes scripts
// that finished in this pass: with three scripts of which one ends, it shows 3 now and 2 after the
// next frame.
void CContextAudioThread::ReapScripts() {
    unsigned walked = 0;
    for (unsigned i = 0; i < m_liveScripts.Count();) {
        IAuScript* script = m_liveScripts[i];
        ++walked;
        script->Step();
        if (!script->IsFinished()) {
            ++i;
            continue;
        }
        m_liveScripts.RemoveAt(i);
        script->Cleanup();
        // By now the list's reference should be the last one. A holder elsewhere would keep a
        // script that has already been cleaned up.
        ASSERTMSG(script->GetRefCount() == 1, "curr->GetRefCount() == 1");
        script->Release();
    }
    ContextGet().m_liveScriptCount.store(walked, std::memory_order_relaxed);
}

void CContextAudioThread::CheckDeviceChanges() {
    bool devicesChanged = false;
    bool defaultChanged = false;
    AuPlatformTakeDeviceChanges(&devicesChanged, &defaultChanged);
    // The list is rebuilt before m_drivers[0] is read below, so when both changes arrive together
    // the first driver comes from the new list.
    if (devicesChanged)
        EnumerateDrivers(defaultChanged ? 1 : 0);
    if (defaultChanged && m_drivers.Count()) {
        CContext& context = ContextGet();
        CCriticalSectionScope scope(context.m_configLock);
        // The first driver in the list is taken as the default. This only asks for a reset;
        // ResetDevice still skips it when that device is already in use.
        context.m_pendingConfig.device = m_drivers[0].guid;
        m_resetRequested = true;
    }
}

// Rebuilds the driver list and sends the game side a copy, even when it is empty. Drivers whose
// information cannot be read are left out, so positions can differ from the device's numbers: if
// driver 1 of three fails, driver 2 ends up at position 1.
void CContextAudioThread::EnumerateDrivers(uint32_t flag) {
    AU_ASSERT_AUDIO_THREAD();
    IAudioDevice* device = AudioDeviceGet();
    device->DiscoverValidDrivers();
    m_drivers.Clear();
    const int count = device->GetDriverCount();
    m_drivers.SetAlloc(count > 0 ? static_cast<unsigned>(count) : 0);
    for (int i = 0; i < count; ++i) {
        AudioDriverInfo info;
        if (device->GetDriverInfo(i, &info))
            m_drivers.Add(info);
    }
    AuDriversPayload payload;
    payload.drivers = m_drivers;
    payload.flag = flag;
    ContextGet().m_audioToGame.Push(VARA_NOTIFY_DRIVERS, AuMessageDataCreate(payload), nullptr);
}

// Shared by ResetDevice and Shutdown. Scripts, emitters, music, categories and reverb let go of
// their device objects first, then busses and cache go, and the device closes last, since all of
// them depend on it.
void CContextAudioThread::ReleaseDeviceResources() {
    IAuEngineHooks& hooks = AuHooks();
    for (IAuScript* script : m_liveScripts)
        script->DropDeviceObjects();
    for (IAuEmitter* emitter : m_emitters)
        emitter->DropDeviceObjects();
    hooks.MusicReleaseDevice();
    hooks.CategoriesReleaseDevice();
    hooks.ReverbReleaseDevice();
    IAudioDevice* device = AudioDeviceGet();
    device->Update();
    hooks.MixerReleaseBusses();
    hooks.CacheFlush();
    device->ShutDown();
    AudioDeviceUnbindThread();
}

// Restarts the device with the pending config and rebuilds what ReleaseDeviceResources dropped. A
// forced reset skips both the time limit and the comparison, so it restarts even with an unchanged
// config.
void CContextAudioThread::ResetDevice(bool forced) {
    CContext& context = ContextGet();
    if (!forced) {
        CCriticalSectionScope scope(context.m_configLock);
        const uint32_t now = AuTimeGetMs();
        // A change is reported at most once per 100 ms.
        if (m_resetChecked && now - m_lastResetCheck < RESET_CHECK_MS)
            return;
        // The flag lets the very first check through whatever the stored time is. After a check at
        // 5000, one at 5060 returns early and one at 5100 goes ahead.
        m_resetChecked = true;
        m_lastResetCheck = now;
        if (SameConfig(context.m_pendingConfig, context.m_currentConfig))
            return;
    }
    DeviceConfig config;
    {
        CCriticalSectionScope scope(context.m_configLock);
        // One copy serves the whole reset, so a change made meanwhile cannot mix two configs.
        config = context.m_pendingConfig;
    }
    char guidText[64];
    GuidToStr(config.device, guidText, sizeof guidText);
    AuTraceText("Resetting audio device. (Audio Quality: %d, Device Guid: %s)", config.quality, guidText);
    ReleaseDeviceResources();
    IAudioDevice* device = AudioDeviceGet();
    device->Initialize(config.device, config.quality, false, m_softwareChannels);
    context.m_speakerMode.store(device->GetSpeakerMode(), std::memory_order_release);
    for (IAuScript* script : m_liveScripts)
        script->RecreateDeviceObjects();
    IAuEngineHooks& hooks = AuHooks();
    hooks.MixerResetBusses();
    hooks.ReverbRestart();
    hooks.CategoriesRebuildDevice();
    hooks.MusicRebuildDevice();
    context.m_quality.store(config.quality, std::memory_order_release);
    CCriticalSectionScope scope(context.m_configLock);
    // The copy is stored, not the pending config as it stands now. A change that arrived during
    // the reset therefore still differs from the current config, and a later check can find it.
    context.m_currentConfig = config;
}

// Releases everything the audio half holds, on the audio thread itself, after a normal run as well
// as after a failed start. Device resources go first, and the property set outlives the scripts,
// emitters and volume groups.
void CContextAudioThread::Shutdown() {
    CContext& context = ContextGet();
    IAuEngineHooks& hooks = AuHooks();
    AudioDeviceSetUpdateActive(true);
    if (context.m_startupFailed.load(std::memory_order_acquire)) {
        // A device that never started has nothing to release.
        context.m_gameToAudio.Clear();
    } else {
        // Commands still waiting are carried out here, while the device is up, whereas a failed
        // start just discards them.
        DrainCommands();
        // The game's own scripts (not only the linked ones) still play:
        // their sounds go before the device frees what they hold.
        hooks.ScriptsStopSounds();
        ReleaseDeviceResources();
        hooks.SettingsUnload();
        hooks.MidiShutdown();
    }
    // The map holds its own reference, taken in AddSettingsScript, so a script that is also in the
    // live list is rightly released once for each.
    for (auto& entry : m_scriptsByHandle)
        entry.value->Release();
    m_scriptsByHandle.Clear();
    for (IAuScript* script : m_liveScripts) {
        script->Stop();
        script->Release();
    }
    m_liveScripts.Clear();
    for (IAuEmitter* emitter : m_emitters) {
        emitter->Remove();
        emitter->Release();
    }
    m_emitters.Clear();
    AuBonesClear();
    for (auto& entry : m_playlists)
        entry.value->Release();
    m_playlists.Clear();
    if (m_machine) {
        m_machine->Release();
        m_machine = nullptr;
    }
    for (AuMusicRequest* request : m_musicRequests) {
        // The music side still points to a request it holds, so it has to let go before the memory
        // is freed. The active trackers below follow the same rule with the mixer.
        if (request->heldByStack)
            hooks.MusicStopRequest(request);
        MemDelete(request);
    }
    m_musicRequests.Clear();
    for (MixerSnapshotTracker* tracker : m_trackers) {
        if (tracker->active)
            hooks.MixerRemoveTracker(tracker);
        MemDelete(tracker);
    }
    m_trackers.Clear();
    if (m_volume) {
        m_volume->Release();
        m_volume = nullptr;
    }
    hooks.VolumeGroupsShutdown();
    AuPlatformShutdown();
    if (m_propertyManager) {
        m_propertyManager->Release();
        // Has to be null again, because Initialize asserts this on the next start.
        m_propertyManager = nullptr;
    }
    hooks.DuckerStop();
    AuMessageQueuesShutdown();
    // Keeps a restart without a settings file from loading the previous one.
    context.m_settingsFilePending.store(false, std::memory_order_release);
    AudioDeviceSetUpdateActive(false);
    AudioDeviceUnbindThread();
    // Stored last, so a thread that reads it as true with acquire also sees all the releases
    // above.
    context.m_stopped.store(true, std::memory_order_release);
}

PropertySet* CContextAudioThread::GetPropertyManager() {
    AU_ASSERT_AUDIO_THREAD();
    return m_propertyManager;
}

// The frame is nine floats: position at 0 to 2, forward at 3 to 5, up at 6 to 8. Each output needs
// room for three, and a null one is skipped.
void CContextAudioThread::GetListenerFrame(float* position, float* forward, float* up) const {
    if (position)
        std::memcpy(position, m_listenerFrame, 3 * sizeof(float));
    if (forward)
        std::memcpy(forward, m_listenerFrame + 3, 3 * sizeof(float));
    if (up)
        std::memcpy(up, m_listenerFrame + 6, 3 * sizeof(float));
}

// The result is borrowed: no reference is added, so a caller that keeps it must take its own. An
// unknown handle gives null.
IAuScript* CContextAudioThread::GetScriptByHandle(Token64 handle) {
    IAuScript** script = m_scriptsByHandle.Get(handle.Bits());
    return script ? *script : nullptr;
}

IAuMusicPlaylist* CContextAudioThread::GetPlaylist(Token64 name) {
    IAuMusicPlaylist** playlist = m_playlists.Get(name.Bits());
    return playlist ? *playlist : nullptr;
}

// The first script added under a handle stays; null and later duplicates are ignored without
// touching their reference count. The reference taken here is given back in Shutdown.
void CContextAudioThread::AddSettingsScript(Token64 handle, IAuScript* script) {
    if (!script || m_scriptsByHandle.Get(handle.Bits()))
        return;
    script->AddRef();
    m_scriptsByHandle.Add(handle.Bits(), script);
}

}  // namespace Audio
