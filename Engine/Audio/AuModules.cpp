/*
 * Carries the audio context's hook calls to the free functions of the audio modules and converts
 * the arguments where the two sides use different types: scan requests and answers are repacked,
 * tokens that arrive as two words are joined, and floats that arrive as integer bits are copied
 * back. The one instance keeps two things between calls, the time of the last game frame and the
 * music tracker made for each request. Unloading the settings follows a fixed order, users before
 * what they use. Installing readies the cache and the music factory first and hands over the hooks
 * after that.
 */
#include "Engine/Audio/AuModules.h"

#include <cstring>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuModelPort.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuInstrument.h"
#include "Engine/Audio/AuListener.h"
#include "Engine/Audio/AuMetaSound.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMultiPoint.h"
#include "Engine/Audio/AuMusic.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuReverb.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptLink.h"
#include "Engine/Audio/AuSettings.h"
#include "Engine/Audio/AuVolume.h"

namespace {

class CAuModules final : public IAuEngineHooks {
public:
    // Many hooks share their name with the module function they call. The leading :: selects the
    // global one; without it the name would find this method, which would then call itself without
    // end.
    void VolumeGroupsInitialize() override { ::VolumeGroupsInitialize(); }
    void DuckerInitialize() override { ::DuckerInitialize(); }
    void CacheResetStatistics() override { AudioCacheResetStatistics(); }
    bool SettingsLoad(const char16_t* path) override { return AudioSettingsLoad(path); }
    bool SettingsLoadFromMemory(const uint8_t* bytes, unsigned count) override {
        return AudioSettingsLoadFromMemory(bytes, count);
    }
    void SettingsApplyProperties() override { AudioSettingsApplyProperties(); }
    unsigned SettingsGetCategoryCount() override { return AudioSettingsGetCategoryCount(); }
    AuCategoryInfo SettingsGetCategory(unsigned index) override {
        const CategoryData* data = AudioSettingsGetCategory(index);
        return data ? AuCategoryInfo{data->name, data->attenuation} : AuCategoryInfo{};
    }
    void ScriptsStopSounds() override { Audio::AuScriptsStopSounds(); }
    void SettingsUnload() override {
        // Scripts play on the categories and busses the settings made.
        Audio::AuScriptsShutdown();
        // The emitters go after the scripts that play on them. The trackers follow while the
        // settings are still loaded, and the external playlists go last, because a playlist on the
        // stack picks its files from their entries.
        Audio::AuEmittersShutdown();
        ClearMusicTrackers();
        AudioSettingsUnload();
        Audio::AuMusicClearExternals();
    }
    unsigned SettingsGetMusicExternalCount() override { return AudioSettingsGetMusicExternalCount(); }
    void SettingsGetMusicExternal(unsigned index, TString<char16_t>* fileName, Token64* name) override {
        char16_t text[260];
        *name = AudioSettingsGetMusicExternal(index, text, 260);
        *fileName = text;
    }
    IAuVolumeControl* VolumeControlCreate(Token64 group) override { return ::VolumeControlCreate(group); }
    // The engine keeps one table of groups: the game's controls join it too.
    IAuVolumeControl* VolumeControlCreateIn(const void*, Token64 name) override { return ::VolumeControlCreate(name); }
    uint32_t BankGetLanguages() override { return AudioBankGetLanguages(); }
    void VolumeGroupsShutdown() override { ::VolumeGroupsShutdown(); }
    void DuckerStop() override { DuckerShutdown(); }

    void VolumeGroupsUpdate() override { ::VolumeGroupsUpdate(); }
    void CategoriesUpdate() override { AuCategoriesUpdate(); }
    void DuckerUpdate() override { ::DuckerUpdate(); }
    void MixerUpdate() override { ::MixerUpdate(); }
    void ReverbUpdate() override { ::ReverbUpdate(); }
    void SoundPoolUpdate() override { ::SoundPoolUpdate(); }
    void MusicUpdate() override { ::MusicUpdate(); }
    void MusicGetState(bool* audible, bool* playing, Token64* current) override {
        *audible = MusicIsAudible();
        *playing = MusicIsPlaying();
        *current = MusicGetCue();
    }
    void CacheSetReserved(float deviceMemory, float soundMemory) override {
        AudioCacheSetReserved(deviceMemory, soundMemory);
    }
    void CacheUpdate() override { AudioCacheUpdate(); }
    void MidiUpdate() override { Audio::AuInstrumentsUpdate(); }
    void MidiShutdown() override { Audio::AuInstrumentsShutdown(); }
    unsigned MidiInputDevices(TArray<TString<char16_t>>* out) override {
        TArray<Audio::AuMidiDeviceEntry> devices;
        Audio::AuMidiListDevices(&devices);
        out->Clear();
        for (const Audio::AuMidiDeviceEntry& d : devices)
            out->Add(d.name);
        return out->Count();
    }
    // The emitters, then the scripts that play on them, with the engine's
    // switches the metasounds read.
    void ListenerAndEmittersUpdate() override {
        Audio::CContextAudioThread& audio = AudioContextAudioThread();
        Audio::MetaSoundEngineState& engine = Audio::MetaSoundEngine();
        // The switches are copied before the two updates, so a change made on the context counts
        // in this same frame. The relaxed load reads the quality as one whole value and puts no
        // order on other memory.
        engine.soloCategory = audio.GetSoloCategory();
        engine.noCategoryChecks = audio.GetNoCategoryLimit();
        engine.quality = Audio::ContextGet().m_quality.load(std::memory_order_relaxed);
        Audio::AuEmittersUpdate();
        Audio::AuScriptsUpdate();
    }

    void MusicReleaseDevice() override { MusicReleasePlayers(); }
    void CategoriesReleaseDevice() override { AuCategoriesReleaseGroups(); }
    void MixerReleaseBusses() override { ::MixerReleaseBusses(); }
    void CacheFlush() override { AudioCacheFlush(); }
    void MixerResetBusses() override { ::MixerResetBusses(); }
    void ReverbRestart() override { ::ReverbRestart(); }

    // The rays: requests to the game and answers back to their requester.
    void HandScanRequests() override { AuScanHandOff(); }
    void ScanRequestsGameUpdate() override { AuScanRequestsGameUpdate(); }
    bool ReverbTakeScanRequest(AuScanRequest* out) override {
        // The module fills its own request type, and the fields are copied over by name. With no
        // request waiting, the method returns before it touches the output.
        ReverbScanRequest r;
        if (!::ReverbTakeScanRequest(&r))
            return false;
        *out = AuScanRequest{r.kind, r.id, {r.start[0], r.start[1], r.start[2]}, {r.end[0], r.end[1], r.end[2]}};
        return true;
    }
    bool EmittersTakeScanRequest(AuScanRequest* out) override {
        // Emitter requests carry no kind, so the shared struct gets 0 there, and the serial
        // travels as the id. EmittersPutScanResult turns the answer's requestId back into the
        // serial.
        Audio::EmitterScanRequest r;
        if (!Audio::EmitterScanPopRequest(&r))
            return false;
        *out = AuScanRequest{0, r.serial, {r.start[0], r.start[1], r.start[2]}, {r.end[0], r.end[1], r.end[2]}};
        return true;
    }
    void ReverbPutScanResult(const AuScanResult& r) override {
        // The answer's token comes as two words, low word first: 0x11111111 and 0x22222222 join to
        // 0x2222222211111111. The word is widened before the shift, since shifting a 32-bit value
        // by 32 is undefined.
        ReverbScanResult result{r.hit, Token64((uint64_t{r.answer[1]} << 32) | r.answer[0]), {}, {}, {}};
        std::memcpy(result.point, r.point, sizeof result.point);
        std::memcpy(result.start, r.start, sizeof result.start);
        std::memcpy(result.end, r.end, sizeof result.end);
        ::ReverbPutScanResult(result);
    }
    void EmittersPutScanResult(const AuScanResult& r) override {
        Audio::EmitterScanResult result{};
        result.hit = r.hit;
        result.serial = r.requestId;
        result.words2[0] = r.answer[0];
        result.words2[1] = r.answer[1];
        std::memcpy(result.point, r.point, sizeof result.point);
        result.areaId = (uint64_t{r.answer2[1]} << 32) | r.answer2[0];
        std::memcpy(result.words10, &r.requestKind, sizeof result.words10);
        Audio::EmitterScanPushResult(result);
    }

    // The game's point calls: a source is made from the first point of its
    // id (a is the interpolation, b the radial limit's float bits), later
    // points only move it. Positions and the listener are in audio units.
    bool MultiPointPlay(const char16_t* scriptPath, uint32_t sourceId, uint32_t value, const float* position,
                        uint32_t a, uint32_t b) override {
        if (!Audio::MultiPointSourceExists(sourceId)) {
            float limit;
            // Copying the bytes keeps the float that the caller packed into b, where a cast would
            // convert the integer's value: 0x41200000 becomes 10.0 and not 1092616192.0.
            std::memcpy(&limit, &b, 4);
            Audio::MultiPointSourceCreate(scriptPath, sourceId, static_cast<int32_t>(a), limit);
        }
        // Null when the script did not start or the mode or limit was refused; the point is then
        // dropped, the call returns false, and the next point of this id tries to create the
        // source again.
        Audio::CMultiPointSource* source = Audio::MultiPointSourceFind(sourceId);
        if (source)
            Audio::MultiPointSourceSetPoint(source, value, AuVec3{position[0], position[1], position[2]});
        return source != nullptr;
    }
    void MultiPointRemove(uint32_t sourceId, uint32_t key) override {
        if (Audio::CMultiPointSource* source = Audio::MultiPointSourceFind(sourceId))
            Audio::MultiPointSourceRemovePoint(source, key);
    }
    // An event names a handler (two words) and gives it a number (float bits).
    void MultiPointEvent(uint32_t sourceId, const uint32_t values[3]) override {
        Audio::CMultiPointSource* source = Audio::MultiPointSourceFind(sourceId);
        if (!source)
            return;
        float argument;
        std::memcpy(&argument, &values[2], 4);
        source->CallHandler(Token64((uint64_t{values[1]} << 32) | values[0]), argument);
    }
    void MultiPointSet(uint32_t sourceId, uint32_t value, const float* position) override {
        if (Audio::CMultiPointSource* source = Audio::MultiPointSourceFind(sourceId))
            Audio::MultiPointSourceSetPoint(source, value, AuVec3{position[0], position[1], position[2]});
    }
    // The game-side frame: the multi-point sources glide by the time since the last one.
    void EmittersGameUpdate() override {
        const uint32_t now = TimeGetMs();
        // The subtraction is unsigned, so it survives the clock's wrap: from 0xFFFFFFF0 to
        // 0x00000010 it gives 32 ms, or 0.032 seconds. A stored time of 0 stands for no earlier
        // frame and gives a step of zero.
        const float seconds = m_lastGameFrame ? static_cast<float>(now - m_lastGameFrame) / 1000.0f : 0.0f;
        m_lastGameFrame = now;
        float listener[3];
        AudioContext().GetListenerPosition(listener);
        // The step is capped at 0.2 seconds: after a stall of 3 seconds the ramps advance by 0.2
        // seconds, so a long glide is not skipped.
        Audio::MultiPointSourcesUpdate(AuVec3{listener[0], listener[1], listener[2]},
                                       seconds < 0.2f ? seconds : 0.2f);
    }
    void EmittersGameClear() override {
        Audio::MultiPointSourcesClear();
        // Forgets the frame time too, so that the first frame after a clear has a step of zero and
        // not the whole pause.
        m_lastGameFrame = 0;
    }

    // The bones the sub-emitters follow.
    void BonePosition(uint32_t a, uint32_t b, uint32_t owner, const float* position) override {
        AuBonePositionSet(a, b, owner, position);
    }
    void BonePositionsGameUpdate() override { ::AuBonePositionsGameUpdate(); }
    void CategoriesRebuildDevice() override { AuCategoriesResolveGroups(); }
    void MusicRebuildDevice() override { MusicRestartCurrent(); }

    // The sound report: one line per cached object, to the game's console.
    void CacheCsvReport() override {
        TString<char16_t> text;
        AudioCacheCsvReport(&text);
        TString<char16_t> lines;
        for (unsigned i = 0; i < text.Length(); ++i)
            lines.AppendChar(text.Str()[i] == u'\n' ? u'\r' : text.Str()[i]);
        AuSendTextLines(lines.Str());
    }
    void SettingsIndexScriptRefs(TArray<uint64_t>* handles) override { AudioSettingsIndexScriptRefs(handles); }
    void CacheMemoryReport(TString<char16_t>* text) override { AudioCacheMemoryReport(text); }
    void MusicPlay(AuMusicRequest* request) override {
        // Playing the same request again reuses its tracker, so a request never has two.
        // heldByStack repeats what the insert decided: it is true only if the tracker was linked.
        MusicTracker* tracker = TrackerOf(request, true);
        tracker->name = request->name;
        tracker->priority = static_cast<int32_t>(request->value);
        tracker->flags = request->flag ? MUSIC_TRACKER_HOLD : 0;
        MusicStackInsert(tracker, nullptr);
        request->heldByStack = tracker->linked;
    }
    void MusicStop(Token64 name) override { ::MusicStop(name); }
    void MusicRemoveTrackers(Token64 name) override { ::MusicStop(name); }
    void MusicRefresh() override { ::MusicRefresh(); }
    void MusicStopRequest(AuMusicRequest* request) override {
        // A request that was never played has no tracker, and none is made for it here. After a
        // stop the pair stays in the list, ready for the next play.
        if (MusicTracker* tracker = TrackerOf(request, false))
            MusicRemoveTracker(tracker);
        request->heldByStack = false;
    }
    void MixerInsertTracker(MixerSnapshotTracker* tracker) override { ::MixerInsertTracker(tracker); }
    void MixerRemoveTracker(MixerSnapshotTracker* tracker) override { ::MixerRemoveTracker(tracker); }
    float GetDistanceScale() override { return AudioGetDistanceScale(); }
    IAuMusicPlaylist* CreatePlaylist(const char16_t* path, Token64 name) override {
        return Audio::AuMusicAddExternal(path, name);
    }
    // The number is passed on as a scale: CMusicPlaylist multiplies its random silences by it, so
    // 2.0 turns a silence of 10 seconds into 20.
    void SetMusicInterval(float seconds) override { MusicSetInitialSilenceScale(seconds); }

    // The context's scripts are links to script instances, its emitters the
    // emitter module's own (value: the initial active flag).
    IAuScript* CreateScript() override { return Audio::AuScriptLinkCreate(); }
    IAuScript* CreateScriptFromMetaSound(uint32_t voiceId) override { return Audio::AuScriptLinkCreateVoice(voiceId); }
    IAuEmitter* EmitterCreate(uint64_t owner, uint32_t value) override {
        (void)owner;
        return Audio::AudioCreateEmitter(nullptr, value != 0);
    }

private:
    uint32_t m_lastGameFrame = 0;
    // Ties a request to its tracker by address. The request is not owned, and it is written to
    // when the settings are unloaded, so it has to live until then; the tracker is owned and
    // deleted there.
    struct Pair {
        AuMusicRequest* request;
        MusicTracker* tracker;
    };
    // Linear search by the request's address. Without create, a miss gives null; with it, a new
    // tracker is added and stays until ClearMusicTrackers.
    MusicTracker* TrackerOf(AuMusicRequest* request, bool create) {
        for (const Pair& pair : m_trackers)
            if (pair.request == request)
                return pair.tracker;
        if (!create)
            return nullptr;
        MusicTracker* tracker = MemNew<MusicTracker>(MemCategoryGetAudio());
        m_trackers.Add(Pair{request, tracker});
        return tracker;
    }
    void ClearMusicTrackers() {
        // The stack is emptied before the loop, since it links the very trackers that the loop
        // deletes. The requests are then told that they are no longer held.
        MusicClear();
        for (const Pair& pair : m_trackers) {
            pair.request->heldByStack = false;
            MemDelete(pair.tracker);
        }
        m_trackers.Clear();
    }
    TArray<Pair> m_trackers;
};

}  // namespace

void AuModulesInstall() {
    // Built on the first call and kept until the program ends, so the pointer handed to
    // AuSetEngineHooks stays valid.
    static CAuModules s_modules;
    AudioCacheStartup();
    MusicSetFactory(Audio::AuMusicFactoryGet());
    AuSetEngineHooks(&s_modules);
    AuModelPortInstall(true);
    // The game places emitters in its own units, as it does the listener:
    // the emitters store them in the engine's.
    Audio::AudioSetUnitScale(AudioGetDistanceScale());
}
