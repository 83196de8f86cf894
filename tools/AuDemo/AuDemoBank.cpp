// The settings and bank demo. It builds, with the pack writer, an audio
// settings file (three busses, three categories, two snapshots, two music
// playlists), a voice bank index and a bank holding one voice line, all held
// in memory behind the asset layer, loads them through the engine and plays
// eight seconds:
//   0 s  an ambient loop in the world buss and the "day" music fading in;
//   1 s  voice line 37 from the bank;
//   3 s  the "quiet" snapshot lowers the world buss over one second;
//   5 s  the "night" music is requested over "day": they cross-fade.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusic.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuSettings.h"
#include "Engine/Audio/AuSound.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuVolume.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "Services/Asset/Asset.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Services/Packfile/Packfile.h"
#include "tools/AuDemo/AuDemo.h"

namespace {

// Keeps a small file system in a map, fills it with generated sounds, a bank and its index, and
// runs the engine on a settings file built in memory. The asset layer calls back into that map, so
// the backend and the files are put in place before the engine starts. Each pass of the main loop
// updates the engine's modules and then ends the frame through the output object. When a file is
// written, that last step also moves the millisecond counter the engine uses as its clock, so
// fades and blends follow the audio rather than the speed of the machine. The script demo uses the
// same file map, engine start and output.
constexpr unsigned FRAME = 480;  // one 10 ms audio frame

// ---- Files in memory behind the asset layer ----

std::map<std::u16string, std::vector<uint8_t>> s_files;

// Writing a file, the engine's clock follows the rendered audio.
uint32_t s_renderedMs = 0;
// Moves only in EndFrame, 10 ms for each rendered block, so all calls within one frame get the
// same time.
uint32_t RenderedClock() { return s_renderedMs; }

// A null path is looked up as the empty name. When nothing is found, size and present are left as
// they were.
bool DemoGetInfo(const char16_t* path, uint64_t* size, bool* present) {
    auto it = s_files.find(path ? path : u"");
    if (it == s_files.end())
        return false;
    *size = it->second.size();
    *present = true;
    return true;
}

// The load is done entirely within this call: by the time it returns, the handle given to the
// caller is already complete.
void DemoLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
              CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetAudio(), destination, offset, length, notify);
    // This reference keeps the load alive until the end of the function, even when the caller
    // wants no handle. A caller that passes one gets a second reference of its own to release.
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    auto it = s_files.find(path ? path : u"");
    if (it != s_files.end() && offset + length <= it->second.size() && length)
        std::memcpy(destination, it->second.data() + offset, length);
    // Comes after the copy, so that anyone told of the completion finds the bytes in place.
    load->Complete();
    load->Release();
}

// ---- Content ----

void MakeFiles() {
    s_files[u"Sound\\ambient.snd"] = AuDemoSoundFile(AuDemoTone(4.0, {110.0, 164.8, 220.0}, false));
    s_files[u"Sound\\day.snd"] = AuDemoSoundFile(AuDemoTone(8.0, {523.3, 659.3, 784.0, 659.3}, true));
    s_files[u"Sound\\night.snd"] = AuDemoSoundFile(AuDemoTone(8.0, {440.0, 392.0, 349.2, 329.6}, true));
    const std::vector<uint8_t> line = AuDemoSoundFile(AuDemoTone(1.0, {880.0, 987.8, 1046.5, 1174.7}, true));
    TsndFileData entry{};
    // The same number is given to the voice DemoSound in AuDemoBankRun; change both together.
    entry.voiceId = 37;
    entry.length = 1.0f;
    // Only a pointer is stored, so line must stay alive until AuDemoPackFile has written the bank.
    // The cast is needed because the field points to non-const bytes.
    entry.audioData = {static_cast<uint32_t>(line.size()), const_cast<uint8_t*>(line.data())};
    BankFileData bank{};
    bank.tsndFile = {1, &entry};
    s_files[u"Audio\\en3.bnk"] =
        AuDemoPackFile(AU_FILE_TYPE_BANK, AU_CHUNK_BANK, AU_BANK_VERSION, AU_SCHEMA_BANK, &bank);
    // The path has to match the key the bank was stored under just above, character for character,
    // since the map compares names exactly.
    BankFileNameData names[4] = {{u""}, {u""}, {u""}, {u"Audio\\en3.bnk"}};
    BankLanguageData row{{4, names}};
    BankIndexData index{{1, &row}};
    s_files[u"Audio\\Banks.idx"] =
        AuDemoPackFile(AU_CHUNK_BANK_INDEX, AU_CHUNK_BANK_INDEX, AU_BANK_INDEX_VERSION, AU_SCHEMA_BANK_INDEX, &index);
}

// Arrays of named records are sorted by name as unsigned 64-bit values.
template <class T>
void SortByName(std::vector<T>* records) {
    std::sort(records->begin(), records->end(), [](const T& a, const T& b) { return a.name.Bits() < b.name.Bits(); });
}

// The records refer to each other by raw pointer and count, all into local vectors. Those vectors
// must not grow once their data() has been taken, and must live until the pack writer has run in
// the last line.
std::vector<uint8_t> SettingsFile() {
    std::vector<BussData> busses(3);
    busses[0].name = Token64("master");
    busses[1].name = Token64("world");
    // World and music both feed master, so lowering world leaves the music's path untouched.
    busses[1].output = Token64("master");
    busses[2].name = Token64("music");
    busses[2].output = Token64("master");
    std::vector<CategoryData> categories(3);
    // Each row gives the category's name, its volume group and the buss it plays into.
    const char* names[3][3] = {{"ambient", "effects", "world"}, {"voice", "effects", "world"}, {"song", "tunes", "music"}};
    for (unsigned i = 0; i < 3; ++i) {
        categories[i].name = Token64(names[i][0]);
        categories[i].volumeGroupName = Token64(names[i][1]);
        categories[i].outputBussName = Token64(names[i][2]);
        categories[i].maxAudible = 8;
    }
    std::vector<BussDynamicData> normalBusses = {{Token64("master"), 1, 1.0f, {0, nullptr}},
                                                 {Token64("world"), 1, 1.0f, {0, nullptr}},
                                                 {Token64("music"), 1, 0.8f, {0, nullptr}}};
    // Lists just the buss this snapshot is there to change, taking world from 1.0 to 0.3.
    std::vector<BussDynamicData> quietBusses = {{Token64("world"), 1, 0.3f, {0, nullptr}}};
    SortByName(&normalBusses);
    // Every category's levels: no filtering, full volume.
    std::vector<CategoryDynamicData> normalCategories;
    for (const CategoryData& c : categories)
        normalCategories.push_back(CategoryDynamicData{c.name, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0, 0});
    SortByName(&normalCategories);
    std::vector<SnapshotData> snapshots(2);
    snapshots[0].name = Token64("normal");
    snapshots[0].blendInTime = snapshots[0].blendOutTime = 1.0f;
    snapshots[0].buss = {static_cast<uint32_t>(normalBusses.size()), normalBusses.data()};
    snapshots[0].category = {static_cast<uint32_t>(normalCategories.size()), normalCategories.data()};
    // Normal has 10 and quiet has 1: the demo counts on the lower number taking over once quiet is
    // inserted.
    snapshots[0].priority = 10;
    snapshots[1].name = Token64("quiet");
    snapshots[1].blendInTime = snapshots[1].blendOutTime = 1.0f;
    snapshots[1].buss = {1, quietBusses.data()};
    snapshots[1].priority = 1;
    // Sorting may swap the two records, so indexes 0 and 1 no longer tell which is which; fill
    // them in before this. The arrays they point to stay where they are.
    SortByName(&snapshots);
    static FileNameData files[2] = {};
    files[0].fileName = u"Sound\\day.snd";
    files[1].fileName = u"Sound\\night.snd";
    std::vector<MusicPlaylistData> playlists(2);
    playlists[0].name = Token64("day");
    playlists[1].name = Token64("night");
    for (unsigned i = 0; i < 2; ++i) {
        MusicPlaylistData& p = playlists[i];
        files[i].volume = files[i].weight = 1.0f;
        // Playlist i plays file i. Sorting the playlists later moves these pointers along with
        // their records, while files itself keeps its order.
        p.fileName = {1, &files[i]};
        p.fileIterateMode = AU_ITERATE_SEQUENTIAL;
        p.category = Token64("song");
        // With a request at 5 s, the two-second fades end around 7 s, inside the default eight
        // seconds.
        p.fadeInTime = p.fadeOutTime = 2.0f;
        p.volume.value = 1.0f;
        p.flags = 3;  // loops, and interrupts: the change need not wait for a silence
    }
    SortByName(&playlists);
    AudioSettingsData settings{};
    settings.defaultSnapshot = Token64("normal");
    settings.dopplerScale = 1.0f;
    // The counts here and below are written out by hand and must follow the sizes of the vectors
    // above.
    settings.buss = {3, busses.data()};
    settings.category = {3, categories.data()};
    settings.snapshot = {2, snapshots.data()};
    settings.musicPlaylist = {2, playlists.data()};
    // The same string as the key under which MakeFiles stores the index.
    settings.bankIndexFileName = u"Audio\\Banks.idx";
    return AuDemoPackFile(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SETTINGS, &settings);
}

// ---- Sounds and music of the demo ----

class DemoParent final : public Audio::IAuSoundParent {
public:
    // The answers are neutral ones: factors such as volume, pitch and distance scale are 1 and
    // reductions are 0, so the sound's own settings decide what is heard. There is no emitter,
    // hence no position.
    Token64 GetMemoryPool() override { return TOKEN64_INVALID; }
    bool MayUseFocusPool() override { return false; }
    float GetVolume(bool) override { return 1.0f; }
    float GetAudibilityReduction() override { return 0.0f; }
    bool IsAudibilityDisabled() override { return false; }
    float GetDistanceScale() override { return 1.0f; }
    float GetLowPass() override { return 0.0f; }
    float GetPitch() override { return 1.0f; }
    Audio::IAuSoundEmitter* GetEmitter() override { return nullptr; }
    void OnLoopCancelled() override {}
    bool GetLoopCue(Token64*, uint32_t*) const override { return false; }
    void PostSoundCue(Token64) override {}
    AuPoolSound GetPoolSettings() override { return AuPoolSound{}; }
};

// One sound of a metasound record of the demo's own.
class DemoSound {
public:
    // The settings must be loaded first, because the category is looked up here. m_params keeps
    // pointers to m_meta and m_file of this same object, so a DemoSound must not be copied or
    // moved: the copy would still point into the old one.
    DemoSound(const char* category, const char16_t* file, bool loop, float fadeIn, float fadeOut, uint32_t voiceId = 0) {
        m_meta = MetaSoundData{};
        m_meta.category = Token64(category);
        m_meta.volume.value = 1.0f;
        m_meta.pitch.value = 1.0f;
        m_meta.loopCount = 1;
        m_meta.loopMode = loop ? 1 : 0;
        m_meta.flags = loop ? AU_METASOUND_LOOP_FOREVER : 0;
        m_meta.channelFadeIn = fadeIn;
        m_meta.channelFadeOut = fadeOut;
        m_file = FileNameData{};
        m_file.fileName = file;
        m_params.category = AuCategoryFind(Token64(category));
        m_params.metaSound = &m_meta;
        m_params.file = &m_file;
        // An id of 0 means an ordinary sound played from its file; another id marks a voice line,
        // which needs no file name.
        m_params.voice = voiceId != 0;
        m_params.voiceId = voiceId;
    }
    ~DemoSound() {
        if (m_sound)
            m_sound->Release();
    }
    void Start() {
        // Starting again drops the earlier sound and makes a new one, so one DemoSound holds at
        // most one CSound.
        if (m_sound)
            m_sound->Release();
        m_sound = Audio::CSound::Create();
        m_sound->Initialize(m_params, &m_parent, false);
        m_sound->Play();
    }
    // The reference is kept after stopping, so the sound can still be updated; it is let go in
    // Start or the destructor.
    void Stop() {
        if (m_sound)
            m_sound->Stop();
    }
    // Does nothing before the first Start, which lets the main loop update the voice line from
    // frame 0 although it starts at frame 100.
    void Update() {
        if (m_sound)
            m_sound->Update();
    }
    bool IsPlaying() const { return m_sound && m_sound->GetState() != Audio::SOUND_STATE_STOPPED; }

private:
    MetaSoundData m_meta;
    FileNameData m_file;
    Audio::AuSoundParams m_params;
    DemoParent m_parent;
    Audio::CSound* m_sound = nullptr;
};

}  // namespace

// ---- Pieces the script demo shares ----

void AuDemoUseMemoryFiles() { AssetSetBackend(DemoGetInfo, DemoLoad, nullptr, nullptr, nullptr); }

// A file already stored under this path is replaced.
void AuDemoPutFile(const std::u16string& path, std::vector<uint8_t> bytes) { s_files[path] = std::move(bytes); }

bool AuDemoStartEngine(bool play) {
    AudioCacheStartup();
    VolumeGroupsInitialize();
    DuckerInitialize();
    MusicSetFactory(Audio::AuMusicFactoryGet());
    const std::vector<uint8_t> settings = SettingsFile();
    if (!AudioSettingsLoadFromMemory(settings.data(), static_cast<uint32_t>(settings.size()))) {
        std::fprintf(stderr, "AuDemo: the settings did not load\n");
        return false;
    }
    if (!play)
        AuTimeSetSource(RenderedClock);
    // Follows the choice of clock, so that the engine's time begins on the clock it will go on
    // using.
    AuTimeReset();
    return true;
}

// Create this after AuDemoStartEngine, which may switch the clock, and just before the loop: the
// first frame's 10 ms are counted from here. The block holds 480 frames of two samples, 960
// floats.
CAuDemoOutput::CAuDemoOutput(bool play, IAudioDevice* device)
    : m_play(play), m_device(device), m_now(AuTimeGetMs()), m_block(FRAME * 2) {}

void CAuDemoOutput::EndFrame() {
    if (m_play) {
        m_device->Update();
        while (AuTimeGetMs() - m_now < 10)
            ThreadSleep(1);
        // Steps by a fixed 10 ms instead of taking the current time, so delays do not add up:
        // after a frame that took 13 ms, the next one waits for only the remaining 7.
        m_now += 10;
    } else {
        AuOutputGetManual()->Render(m_block.data(), FRAME);
        m_device->Update();
        m_stereo.insert(m_stereo.end(), m_block.begin(), m_block.end());
        // 480 frames at 48 kHz are 10 ms. This step has to change along with FRAME, or the
        // engine's timing drifts away from the audio written.
        s_renderedMs += 10;
        // Sources decode in the background: give them real time.
        ThreadSleep(1);
    }
}

// Without a path, as when playing, there is nothing to write and the result is success.
int CAuDemoOutput::Write(const char* outPath, double seconds) const {
    if (!outPath)
        return 0;
    const bool ok = AuDemoWriteWav(outPath, m_stereo);
    std::printf(ok ? "AuDemo: wrote %.1f s to %s\n" : "AuDemo: could not write %.1f s to %s\n", seconds, outPath);
    return ok ? 0 : 1;
}

int AuDemoBankRun(bool play, const char* outPath, double seconds) {
    IAudioDevice* device = AudioDeviceGet();
    // Names the calling thread as the audio thread before the engine is started and updated from
    // it.
    AuSetAudioThread(ThreadGetCurrentId());
    AssetSetBackend(DemoGetInfo, DemoLoad, nullptr, nullptr, nullptr);
    MakeFiles();
    if (!AuDemoStartEngine(play))
        return 1;

    // Declared outside the block below, whose end destroys the sounds. They have to be released
    // before the settings, the cache and the device they depend on are shut down.
    int result = 0;
    {
        DemoSound ambient("ambient", u"Sound\\ambient.snd", true, 0.5f, 0.5f);
        DemoSound line("voice", nullptr, false, 0.0f, 0.0f, 37);
        // The trackers are locals passed by address, so they must stay in place while the engine
        // uses them. Night has 1 against day's 5, and is the one expected to take over when both
        // are requested.
        MusicTracker day{Token64("day"), 0, 5};
        MusicTracker night{Token64("night"), 0, 1};
        MixerSnapshotTracker quiet{Token64("quiet")};
        ambient.Start();
        MusicStackInsert(&day, nullptr);

        // One hundred frames make a second, so the frame numbers below are times: 300 is 3 s. A
        // run of --seconds 2 gives 200 frames and ends before the snapshot and the night music.
        const unsigned frames = static_cast<unsigned>(seconds * 100.0);
        CAuDemoOutput output(play, device);
        for (unsigned f = 0; f < frames; ++f) {
            if (f == 100)
                line.Start();
            if (f == 300)
                MixerInsertTracker(&quiet);
            if (f == 500)
                MusicStackInsert(&night, nullptr);
            // The clock is updated first, then the levels, then the music and sounds, so what is
            // updated later in the frame can work with this frame's time and levels.
            AuTimeUpdate();
            VolumeGroupsUpdate();
            AuCategoriesUpdate();
            DuckerUpdate();
            MixerUpdate();
            SoundPoolUpdate();
            MusicUpdate();
            ambient.Update();
            line.Update();
            AudioCacheSetReserved(0.0f, 0.0f);
            AudioCacheUpdate();
            // Comes last so that the block rendered contains this frame's changes, and so that the
            // clock moves on only once all modules have been updated.
            output.EndFrame();
        }
        result = output.Write(outPath, seconds);
        // The tracker is a local, so the mixer has to let go of it before the block ends.
        MixerRemoveTracker(&quiet);
        ambient.Stop();
        MusicStop(TOKEN64_INVALID);
    }
    AudioSettingsUnload();
    // Takes away the rendered clock, which stands still now that no more frames are ended.
    AuTimeSetSource(nullptr);
    MusicSetFactory(nullptr);
    // The cache is emptied while the device is still running, since the shutdown follows only
    // below.
    AudioCacheFlush();
    VolumeGroupsShutdown();
    device->ShutDown();
    AudioDeviceSetUpdateActive(false);
    // Left until after the device has shut down, so the file callbacks stay in place as long as
    // the engine is up.
    AssetClearBackend();
    return result;
}
