// The mixer device: set-up, drivers, system services, sources, groups and
// effect units. Channels are in AuMixChannel.cpp.

#include "Engine/Audio/Mix/AuMixDevice.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Mix/AuMixDsp.h"
#include "Engine/Audio/Mix/AuPlaylistParse.h"

namespace {

constexpr char REVERB_UNIT_NAME[] = "SFX Reverb";

bool IsZero(const Guid& guid) { return MemIsZero(&guid, sizeof guid); }

// Kit names are narrow: characters above 127 become '?'.
void NarrowName(char* out, unsigned outChars, const char16_t* name) {
    unsigned i = 0;
    for (; name && name[i] && i + 1 < outChars; ++i)
        out[i] = name[i] < 128 ? static_cast<char>(name[i]) : '?';
    out[i] = 0;
}

CAuNullOutput* s_manualOutput = nullptr;

}  // namespace

CAuNullOutput* AuOutputGetManual() { return s_manualOutput; }

CAuMixDevice::~CAuMixDevice() {
    if (m_initialized)
        Teardown();
}

void CAuMixDevice::RenderOutput(float* out, unsigned frames, bool waitStreams) {
    m_renderer->Render(out, frames, waitStreams);
}

void CAuMixDevice::Push(const AuMixCommand& command) {
    ASSERT(m_commands);
    while (!m_commands->Push(command)) {
        // A full ring: the manual sink renders only when its owner asks, and
        // its owner is this thread, so the commands can be applied here.
        if (m_output && m_output->IsManual())
            m_renderer->DrainCommands();
        else
            ThreadSleep(1);
    }
}

AuDspUnit* CAuMixDevice::NewUnit(uint8_t kind, int type, const char* name) {
    AuDspUnit* unit = MemNew<AuDspUnit>(MemCategoryGetAudioFMOD());
    unit->kind = kind;
    unit->type = type;
    StrCopy(unit->name, name, sizeof unit->name);
    return unit;
}

void CAuMixDevice::FreeUnit(AuDspUnit* unit) {
    if (unit->object)
        unit->object->OnRelease(unit);
    AuDspStateDestroy(unit->state);
    if (unit->inputBlock)
        MemFree(unit->inputBlock, __FILE__, __LINE__);
    MemDelete(unit);
}

void CAuMixDevice::Connect(AuDspUnit* from, AuDspUnit* to) {
    to->inputs.Add(from);
    from->outputs.Add(to);
    if (to->inputs.Count() > to->inputRoom)
        GrowInputRoom(to);
    AuMixCommand c;
    c.type = AU_CMD_UNIT_INPUT_ADD;
    c.p = to;
    c.q = from;
    Push(c);
}

void CAuMixDevice::GrowInputRoom(AuDspUnit* unit) {
    const unsigned room = unit->inputRoom * 2;
    auto** block = static_cast<AuDspUnit**>(MemAlloc(1, sizeof(AuDspUnit*) * room, 0, true, __FILE__, __LINE__,
                                                     MemCategoryGetAudioFMOD()));
    AuMixCommand c;
    c.type = AU_CMD_UNIT_INPUT_ROOM;
    c.p = unit;
    c.q = block;
    c.a = room;
    Push(c);
    // The render side reads the old block until it takes the command.
    if (unit->inputBlock)
        m_garbage.Add({m_commands->Written(), nullptr, nullptr, nullptr, nullptr, unit->inputBlock});
    unit->inputBlock = block;
    unit->inputRoom = room;
}

void CAuMixDevice::Disconnect(AuDspUnit* from, AuDspUnit* to) {
    for (unsigned i = 0; i < to->inputs.Count(); ++i) {
        if (to->inputs[i] == from) {
            to->inputs.RemoveAt(i);
            break;
        }
    }
    for (unsigned i = 0; i < from->outputs.Count(); ++i) {
        if (from->outputs[i] == to) {
            from->outputs.RemoveAt(i);
            break;
        }
    }
    AuMixCommand c;
    c.type = AU_CMD_UNIT_INPUT_REMOVE;
    c.p = to;
    c.q = from;
    Push(c);
}

bool CAuMixDevice::SetupGraph() {
    m_commands = MemNew<AuCommandRing>(MemCategoryGetAudioFMOD());
    m_voiceTable = MemNew<AuVoiceTable>(MemCategoryGetAudioFMOD());
    m_voices = m_voiceTable->voices;
    ClearSlots();
    for (unsigned i = 0; i < AU_MIX_VOICES; ++i) {
        m_voices[i].endedCount = &m_voiceTable->ended;
        m_faders[i] = NewUnit(AU_UNIT_CHANNEL_FADER, AU_DSP_UNKNOWN, "ChannelFader");
        m_faders[i]->voiceSlot = i;
    }
    m_head = NewUnit(AU_UNIT_HEAD, AU_DSP_UNKNOWN, "Head");
    m_target = NewUnit(AU_UNIT_HEAD, AU_DSP_UNKNOWN, "ChannelGroup Target Unit");
    m_master = MemNew<AuChannelGroup>(MemCategoryGetAudioFMOD());
    m_master->name = u"Master";
    m_master->isMaster = true;
    m_master->fader = NewUnit(AU_UNIT_GROUP_FADER, AU_DSP_UNKNOWN, "ChannelGroup");
    m_master->fader->group = m_master;
    m_master->head = m_master->fader;
    m_reverb = NewUnit(AU_UNIT_EFFECT, AU_DSP_SFX_REVERB, REVERB_UNIT_NAME);
    m_reverb->numParams = AuDspParamCount(AU_DSP_SFX_REVERB);
    AuDspDefaults(AU_DSP_SFX_REVERB, m_reverb->params);
    // The system reverb returns only its wet signal, and is silent until set.
    m_reverb->params[AU_REVERB_DRY_LEVEL] = -10000.0f;
    m_reverb->params[AU_REVERB_ROOM] = -10000.0f;
    std::memcpy(m_reverb->renderParams, m_reverb->params, sizeof m_reverb->params);
    m_reverb->state = AuDspStateCreate(AU_DSP_SFX_REVERB);
    m_renderer = MemNew<CAuMixRenderer>(MemCategoryGetAudioFMOD());
    m_renderer->Init(m_commands, m_voices, m_head, m_target, m_master, m_reverb, m_interpolation);
    m_renderer->SetStreamer(&m_streamer);
    Connect(m_target, m_head);
    Connect(m_master->fader, m_target);
    Connect(m_reverb, m_target);
    m_renderer->DrainCommands();
    return true;
}

void CAuMixDevice::Teardown() {
    if (m_output) {
        m_output->Stop();
        MemDelete(m_output);
        m_output = nullptr;
        s_manualOutput = nullptr;
    }
    m_streamer.Stop();
    for (unsigned i = 0; i < AU_MIX_VOICES; ++i)
        AuStreamDestroy(m_slots[i].stream);
    ClearSlots();
    CollectGarbage(true);
    for (AuSource* source : m_sources)
        FreeSource(source);
    m_sources.Clear();
    // Units still held by their owners go with the device: giving one back
    // later does nothing.
    for (AuDspUnit* unit : m_effects)
        FreeUnit(unit);
    m_effects.Clear();
    for (AuChannelGroup* group : m_groups) {
        FreeUnit(group->fader);
        MemDelete(group);
    }
    m_groups.Clear();
    for (AuDspUnit*& fader : m_faders) {
        FreeUnit(fader);
        fader = nullptr;
    }
    FreeUnit(m_master->fader);
    MemDelete(m_master);
    FreeUnit(m_reverb);
    FreeUnit(m_target);
    FreeUnit(m_head);
    m_master = nullptr;
    m_reverb = m_target = m_head = nullptr;
    MemDelete(m_renderer);
    m_renderer = nullptr;
    MemDelete(m_voiceTable);
    m_voiceTable = nullptr;
    m_voices = nullptr;
    MemDelete(m_commands);
    m_commands = nullptr;
    m_initialized = false;
}

// ---- Set-up and drivers ----

void CAuMixDevice::DiscoverValidDrivers() {
    m_validDriverCount = 0;
    m_driverValidity.Clear();
    m_drivers.Clear();
    if (AuOutputGetChoice() != AU_OUTPUT_AUTO)
        return;
    if (!AuSdlListDevices(&m_drivers)) {
        AuTraceDevice("CAuMixDevice::DiscoverValidDrivers", "SDL_GetNumAudioDevices", "no audio subsystem");
        return;
    }
    for (const AuOutputDevice& driver : m_drivers) {
        const bool valid = StrStrI(driver.name.Str(), u"NoSound Driver") == nullptr;
        m_driverValidity.Add(valid ? 1 : 0);
        m_validDriverCount += valid ? 1 : 0;
    }
}

int CAuMixDevice::GetDriverCount() { return m_initialized ? m_validDriverCount : 0; }

namespace {

// The kit index of the index-th valid driver.
int KitIndexOf(const TArray<uint32_t>& validity, int index) {
    int seen = -1;
    for (unsigned i = 0; i < validity.Count(); ++i) {
        if (validity[i] && ++seen == index)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

bool CAuMixDevice::GetDriverInfo(int index, AudioDriverInfo* info) {
    ASSERT(m_initialized && info);
    if (index < 0 || index >= GetDriverCount())
        return false;
    const int kit = KitIndexOf(m_driverValidity, index);
    if (kit < 0 || static_cast<unsigned>(kit) >= m_drivers.Count())
        return false;
    info->guid = m_drivers[kit].guid;
    info->name = m_drivers[kit].name;
    return true;
}

Guid CAuMixDevice::GetDriver() {
    if (!m_initialized || m_driver < 0 || static_cast<unsigned>(m_driver) >= m_drivers.Count())
        return Guid{};
    return m_drivers[m_driver].guid;
}

void CAuMixDevice::SetDriver(const Guid& guid) {
    if (GuidEqual(guid, AUDIO_GUID_KEEP_DRIVER))
        return;
    // Once the output runs, its driver cannot change (the device is reset).
    if (m_output)
        return;
    const int count = m_validDriverCount;
    for (int i = 0; i < count; ++i) {
        const int kit = KitIndexOf(m_driverValidity, i);
        if (kit < 0)
            continue;
        if (GuidEqual(m_drivers[kit].guid, guid) || (i == 0 && IsZero(guid)))
            m_driver = kit;
    }
}

bool CAuMixDevice::Initialize(const Guid& driverGuid, int quality, bool enableProfiler, int softwareChannels) {
    ASSERT(!m_initialized);
    (void)enableProfiler;
    AuTraceText("Initializing audio device. Quality: %s", AudioQualityName(quality));
    DiscoverValidDrivers();
    m_driver = -1;
    m_speakerMode = SPEAKER_MODE_STEREO;
    if (m_validDriverCount > 0) {
        SetDriver(driverGuid);
        if (m_driver < 0)
            m_driver = KitIndexOf(m_driverValidity, 0);
    } else if (m_driverValidity.Count() == 0) {
        m_driverValidity.Add(0);
    }
    if (softwareChannels < static_cast<int>(AU_MIX_MIN_CHANNELS))
        softwareChannels = AU_MIX_MIN_CHANNELS;
    if (softwareChannels > static_cast<int>(AU_MIX_MAX_CHANNELS))
        softwareChannels = AU_MIX_MAX_CHANNELS;
    m_softwareChannels = softwareChannels;
    m_driverName[0] = 0;
    if (m_drivers.Count())
        StrCopy(m_driverName, m_drivers[0].name.Str(), 256);
    if (StrStrI(m_driverName, u"SigmaTel")) {
        m_interpolation = AU_INTERP_LINEAR;
    } else {
        static constexpr uint8_t BY_QUALITY[AUDIO_QUALITIES] = {AU_INTERP_LINEAR, AU_INTERP_CUBIC, AU_INTERP_CUBIC,
                                                                AU_INTERP_SPLINE, AU_INTERP_CUBIC};
        m_interpolation =
            quality >= 0 && quality < AUDIO_QUALITIES ? BY_QUALITY[quality] : static_cast<uint8_t>(AU_INTERP_CUBIC);
    }
    SetupGraph();
    if (!m_streamer.Start()) {
        Teardown();
        return false;
    }
    const int choice = AuOutputGetChoice();
    if (choice == AU_OUTPUT_AUTO && m_driver >= 0) {
        const bool useDefault = IsZero(driverGuid) || GuidEqual(driverGuid, AUDIO_GUID_KEEP_DRIVER);
        m_output =
            MemNew<CAuSdlOutput>(MemCategoryGetAudioFMOD(), useDefault ? nullptr : m_drivers[m_driver].name.Str());
        if (!m_output->Start(this)) {
            AuTraceDevice("CAuMixDevice::Initialize", "SDL_OpenAudioDevice", "failed");
            MemDelete(m_output);
            m_output = nullptr;
        }
    }
    if (!m_output) {
        // No device, "nosound", or a device that would not open: the engine
        // runs on, silent, on the null sink.
        CAuNullOutput* null = MemNew<CAuNullOutput>(MemCategoryGetAudioFMOD(), choice == AU_OUTPUT_NULL_MANUAL);
        m_output = null;
        if (null->IsManual())
            s_manualOutput = null;
        if (!m_output->Start(this)) {
            MemDelete(m_output);
            m_output = nullptr;
            s_manualOutput = nullptr;
            Teardown();
            return false;
        }
    }
    m_initialized = true;
    return true;
}

bool CAuMixDevice::IsOutputTypeNoSound() { return !m_initialized || !m_output || m_output->IsNoSound(); }

void CAuMixDevice::ShutDown() {
    if (!m_initialized)
        return;
    ReapEnded();
    const int channelsPlaying = GetNumPlayingChannels();
    const int numDspOutputs = static_cast<int>(m_head->outputs.Count());
    const int numGroups = static_cast<int>(m_master->children.Count());
    ASSERT(channelsPlaying == 0);
    ASSERT(numDspOutputs == 0);
    ASSERT(numGroups == 0);
    Teardown();
}

void CAuMixDevice::Update() {
    if (!m_initialized)
        return;
    const int64_t started = TimeGetPerfCounter();
    ReapEnded();
    UpdateGroupMutes();
    CollectGarbage(false);
    const double seconds = static_cast<double>(TimeGetPerfCounter() - started) / TimeGetPerfFrequency();
    m_updatePercent = static_cast<float>(seconds / 0.01 * 100.0);
}

void CAuMixDevice::GetCPUUsage(float* dsp, float* stream, float* update) {
    if (dsp)
        *dsp = m_renderer ? m_renderer->CpuPercent() : 0.0f;
    if (stream)
        *stream = m_streamer.CpuPercent();
    if (update)
        *update = m_updatePercent;
}

void CAuMixDevice::GetOutputFormat(int* sampleRate, int* numChannels) {
    ASSERT(sampleRate && numChannels);
    *sampleRate = AU_MIX_RATE;
    *numChannels = AU_MIX_CHANNELS;
}

uint32_t CAuMixDevice::GetMemoryUsed(AuSource* source) {
    return source ? source->memoryBytes.load(std::memory_order_relaxed) : 0;
}

void CAuMixDevice::GetMemoryUsed(uint32_t* out) {
    uint64_t total = 0;
    for (AuSource* source : m_sources)
        total += source->memoryBytes.load(std::memory_order_relaxed);
    for (const Slot& slot : m_slots)
        if (slot.stream)
            total += sizeof(float) * AU_MIX_STREAM_FRAMES * slot.stream->channels;
    *out = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

namespace {

// In-place radix-2 transform of n complex values (n a power of two).
void Fft(float* re, float* im, unsigned n) {
    for (unsigned i = 1, j = 0; i < n; ++i) {
        unsigned bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            const float tr = re[i], ti = im[i];
            re[i] = re[j];
            im[i] = im[j];
            re[j] = tr;
            im[j] = ti;
        }
    }
    for (unsigned len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * 3.14159265358979323846 / len;
        for (unsigned i = 0; i < n; i += len) {
            for (unsigned k = 0; k < len / 2; ++k) {
                const float wr = static_cast<float>(std::cos(angle * k));
                const float wi = static_cast<float>(std::sin(angle * k));
                const unsigned a = i + k, b = i + k + len / 2;
                const float xr = re[b] * wr - im[b] * wi;
                const float xi = re[b] * wi + im[b] * wr;
                re[b] = re[a] - xr;
                im[b] = im[a] - xi;
                re[a] += xr;
                im[a] += xi;
            }
        }
    }
}

bool SpectrumOf(const CAuMixRenderer& renderer, unsigned channel, float* out, unsigned count) {
    const unsigned n = 2 * count;
    float* re = static_cast<float*>(MEM_ALLOC(sizeof(float) * n, MemCategoryGetAudio()));
    float* im = static_cast<float*>(MEM_ALLOC_ZERO(sizeof(float) * n, MemCategoryGetAudio()));
    renderer.ReadHistory(re, n, channel);
    Fft(re, im, n);
    for (unsigned k = 0; k < count; ++k)
        out[k] = 2.0f * std::sqrt(re[k] * re[k] + im[k] * im[k]) / static_cast<float>(n);
    MEM_FREE(re);
    MEM_FREE(im);
    return true;
}

}  // namespace

void CAuMixDevice::GetSpectrumAverage(float* values, int count) {
    // The window is a power of two from 64 to 8192 values (two per value).
    if (!m_renderer || count < 64 || count > 8192 || (count & (count - 1))) {
        AuTraceDevice("CAuMixDevice::GetSpectrumAverage", "getSpectrum", "invalid parameter");
        return;
    }
    float* left = static_cast<float*>(MEM_ALLOC(sizeof(float) * count, MemCategoryGetAudio()));
    float* right = static_cast<float*>(MEM_ALLOC(sizeof(float) * count, MemCategoryGetAudio()));
    if (SpectrumOf(*m_renderer, 0, left, count) && SpectrumOf(*m_renderer, 1, right, count))
        for (int i = 0; i < count; ++i)
            values[i] = (left[i] + right[i]) * 0.5f;
    MEM_FREE(left);
    MEM_FREE(right);
}

bool CAuMixDevice::GetWaveData(float* values, int count, int channel) {
    if (!m_renderer || count <= 0 || count > static_cast<int>(AU_MIX_SPECTRUM_FRAMES) || channel < 0 ||
        channel >= static_cast<int>(AU_MIX_CHANNELS))
        return false;
    m_renderer->ReadHistory(values, static_cast<unsigned>(count), static_cast<unsigned>(channel));
    return true;
}

void CAuMixDevice::SetDopplerScale(float scale) {
    if (!m_initialized)
        return;
    AuMixCommand c;
    c.type = AU_CMD_DOPPLER_SCALE;
    c.f[0] = scale;
    Push(c);
}

void CAuMixDevice::SetListenerData(const AuVector& position, const AuVector& velocity, const AuVector& forward,
                                   const AuVector& up) {
    if (!m_initialized)
        return;
    AuMixCommand c;
    c.type = AU_CMD_LISTENER;
    const AuVector* vectors[4] = {&position, &velocity, &forward, &up};
    for (unsigned i = 0; i < 4; ++i) {
        c.f[3 * i] = vectors[i]->x;
        c.f[3 * i + 1] = vectors[i]->y;
        c.f[3 * i + 2] = vectors[i]->z;
    }
    Push(c);
}

void CAuMixDevice::SetReverb(const AuReverbProperties& r) {
    if (!m_initialized)
        return;
    // Levels travel as whole millibels, as the reverb record's consumers expect.
    const float values[AU_REVERB_PARAMS] = {-10000.0f,
                                            static_cast<float>(static_cast<int>(r.room)),
                                            static_cast<float>(static_cast<int>(r.roomHF)),
                                            r.decayTime,
                                            r.decayHFRatio,
                                            static_cast<float>(static_cast<int>(r.reflections)),
                                            r.reflectionsDelay,
                                            static_cast<float>(static_cast<int>(r.reverb)),
                                            r.reverbDelay,
                                            r.diffusion,
                                            r.density,
                                            r.referenceHF,
                                            static_cast<float>(static_cast<int>(r.roomLF)),
                                            r.referenceLF};
    for (unsigned i = 0; i < AU_REVERB_PARAMS; ++i)
        SetDspParameter(m_reverb, static_cast<int>(i), values[i]);
}

// ---- Sources ----

void CAuMixDevice::FreeSource(AuSource* source) {
    if (source->ownsData)
        MEM_FREE(const_cast<uint8_t*>(source->data));
    MEM_FREE(source->pcm);
    MemDelete(source);
}

bool CAuMixDevice::CreateSource(const char16_t* path, uint32_t flags, AuSource** out) {
    ASSERT(m_initialized && out);
    *out = nullptr;
    if (!path || !path[0])
        return false;
    AuSource* source = MemNew<AuSource>(MemCategoryGetAudioFMOD());
    source->flags = flags & (SOURCE_FLAG_STREAMING | SOURCE_FLAG_POSITIONAL);
    source->fromDisk = true;
    source->path = path;
    source->name = path;
    source->streamed = (flags & SOURCE_FLAG_STREAMING) != 0;
    m_sources.Add(source);
    m_streamer.QueueLoad(source);
    *out = source;
    return true;
}

bool CAuMixDevice::CreateSource(const char16_t* name, const void* data, uint32_t length, uint32_t flags, uint8_t format,
                                AuSource** out) {
    ASSERT(m_initialized && out);
    *out = nullptr;
    if (!data)
        return false;
    AuTraceText("       file name: %s", name ? name : u"");
    AuSource* source = MemNew<AuSource>(MemCategoryGetAudioFMOD());
    source->flags = flags;
    source->format = format == SOURCE_FORMAT_MP3 ? SOURCE_FORMAT_MP3 : SOURCE_FORMAT_VORBIS;
    source->name = name ? name : u"";
    if (flags & SOURCE_FLAG_DSP_STREAM) {
        source->producer = static_cast<IAuPcmProducer*>(const_cast<void*>(data));
        source->channels = 2;
        source->rate = AU_MIX_RATE;
        source->streamed = true;
        source->status.store(SOURCE_STATUS_READY, std::memory_order_release);
        m_sources.Add(source);
        *out = source;
        return true;
    }
    if (length == 0) {
        MemDelete(source);
        return false;
    }
    if (flags & SOURCE_FLAG_STREAMING) {
        // The stream decodes from a copy, so the caller may free its bytes.
        uint8_t* copy = static_cast<uint8_t*>(MEM_ALLOC(length, MemCategoryGetAudioFMOD()));
        std::memcpy(copy, data, length);
        source->data = copy;
        source->ownsData = true;
        source->memoryBytes.store(length, std::memory_order_relaxed);
        source->streamed = true;
    } else {
        source->data = static_cast<const uint8_t*>(data);
        source->streamed = (flags & SOURCE_FLAG_UNCOMPRESSED) == 0;
    }
    source->length = length;
    m_sources.Add(source);
    m_streamer.QueueLoad(source);
    *out = source;
    return true;
}

int CAuMixDevice::GetStatus(AuSource* source) {
    // As for Release: a device torn down freed its sources, and a sound
    // destroyed after it (the scripts go as the audio thread ends) finds none.
    if (!source || !m_initialized)
        return SOURCE_STATUS_NONE;
    return source->status.load(std::memory_order_acquire);
}

int CAuMixDevice::WaitForSource(AuSource* source) {
    const uint32_t started = TimeGetMs();
    int status = GetStatus(source);
    while (status == SOURCE_STATUS_LOADING && TimeGetMs() - started < 5000) {
        Update();
        ThreadSleep(1);
        status = GetStatus(source);
    }
    return status;
}

void CAuMixDevice::SetCategory(AuSource* source, AuSoundGroup* group) {
    if (source && group)
        source->soundGroup = group;
}

void CAuMixDevice::SetCustomRolloff(AuSource* source) {
    if (source)
        source->customRolloff = true;
}

void CAuMixDevice::Release(AuSource* source) {
    // As for units: the teardown freed every source.
    if (!source || !m_initialized)
        return;
    ASSERT(source->magic == AU_MIX_MAGIC_SOURCE && !source->released);
    for (unsigned i = 0; i < AU_MIX_VOICES; ++i)
        if (m_slots[i].state == SLOT_PLAYING && m_slots[i].source == source)
            Retire(i);
    // A background load must finish before its source goes.
    while (GetStatus(source) == SOURCE_STATUS_LOADING)
        ThreadSleep(1);
    source->released = true;
    for (unsigned i = 0; i < m_sources.Count(); ++i) {
        if (m_sources[i] == source) {
            m_sources.RemoveAt(i);
            break;
        }
    }
    m_garbage.Add({m_commands->Written(), source, nullptr, nullptr, nullptr, nullptr});
}

// ---- Playlists ----

bool CAuMixDevice::CreatePlaylist(const char16_t* path, AuPlaylist** out) {
    ASSERT(out);
    *out = nullptr;
    AuPlaylist* playlist = MemNew<AuPlaylist>(MemCategoryGetAudioFMOD());
    if (!AuPlaylistLoad(path, &playlist->files)) {
        MemDelete(playlist);
        return false;
    }
    *out = playlist;
    return true;
}

int CAuMixDevice::GetFileCount(AuPlaylist* playlist) {
    return playlist ? static_cast<int>(playlist->files.Count()) : 0;
}

void CAuMixDevice::GetFile(AuPlaylist* playlist, int index, char16_t* out, unsigned outChars) {
    if (!outChars)
        return;
    out[0] = 0;
    if (!playlist || index < 0 || static_cast<unsigned>(index) >= playlist->files.Count())
        return;
    StrCopy(out, playlist->files[index].Str(), outChars);
}

void CAuMixDevice::Release(AuPlaylist* playlist) { MemDelete(playlist); }

// ---- Sound groups ----

bool CAuMixDevice::CreateCategory(const char16_t* name, AuSoundGroup** out) {
    ASSERT(out);
    AuTraceText("Creating category %s", name ? name : u"");
    AuSoundGroup* group = MemNew<AuSoundGroup>(MemCategoryGetAudioFMOD());
    char narrow[32];
    NarrowName(narrow, sizeof narrow, name);
    group->name.AssignAscii(narrow);
    *out = group;
    return true;
}

void CAuMixDevice::SetMaxAudible(AuSoundGroup* group, int count) {
    if (group)
        group->maxAudible = count;
}
void CAuMixDevice::SetMaxAudibleBehavior(AuSoundGroup* group, int behavior) {
    if (group)
        group->behavior = behavior;
}
void CAuMixDevice::SetMuteFadeSpeed(AuSoundGroup* group, float seconds) {
    if (group)
        group->muteFadeSeconds = seconds;
}

void CAuMixDevice::SetVolume(AuSoundGroup* group, float volume) {
    if (!group)
        return;
    group->volume = volume;
    for (unsigned i = 0; i < AU_MIX_VOICES; ++i)
        if (m_slots[i].state == SLOT_PLAYING && m_slots[i].soundGroup == group)
            ApplyEffectiveVolume(i);
}

int CAuMixDevice::GetNumPlaying(AuSoundGroup* group) {
    if (!group)
        return 0;
    ReapEnded();
    int count = 0;
    for (const Slot& slot : m_slots)
        count += slot.state == SLOT_PLAYING && slot.soundGroup == group ? 1 : 0;
    return count;
}

void CAuMixDevice::Release(AuSoundGroup* group) {
    if (!group)
        return;
    for (Slot& slot : m_slots)
        if (slot.soundGroup == group)
            slot.soundGroup = nullptr;
    for (AuSource* source : m_sources)
        if (source->soundGroup == group)
            source->soundGroup = nullptr;
    MemDelete(group);
}

// A group over its audible limit with the mute behaviour keeps its newest
// channels silent until older ones end.
void CAuMixDevice::UpdateGroupMutes() {
    for (unsigned i = 0; i < AU_MIX_VOICES; ++i) {
        Slot& slot = m_slots[i];
        if (slot.state != SLOT_PLAYING || !slot.groupMuted || !slot.soundGroup)
            continue;
        int older = 0;
        for (const Slot& other : m_slots)
            older += other.state == SLOT_PLAYING && other.soundGroup == slot.soundGroup && !other.groupMuted ? 1 : 0;
        if (older < slot.soundGroup->maxAudible || slot.soundGroup->maxAudible < 0) {
            slot.groupMuted = false;
            ApplyEffectiveVolume(i);
        }
    }
}

// ---- Channel groups ----

bool CAuMixDevice::CreateSubMix(const char16_t* name, AuChannelGroup** out) {
    ASSERT(m_initialized && out);
    AuTraceText("Creating submix %s", name ? name : u"");
    AuChannelGroup* group = MemNew<AuChannelGroup>(MemCategoryGetAudioFMOD());
    char narrow[32];
    NarrowName(narrow, sizeof narrow, name);
    group->name.AssignAscii(narrow);
    group->fader = NewUnit(AU_UNIT_GROUP_FADER, AU_DSP_UNKNOWN, narrow);
    group->fader->group = group;
    group->head = group->fader;
    group->parent = m_master;
    m_master->children.Add(group);
    m_groups.Add(group);
    AuMixCommand c;
    c.type = AU_CMD_GROUP_ADD;
    c.p = group;
    Push(c);
    Connect(group->head, m_master->fader);
    *out = group;
    return true;
}

bool CAuMixDevice::GetMasterSubMix(AuChannelGroup** out) {
    ASSERT(out);
    *out = m_master;
    return m_master != nullptr;
}

void CAuMixDevice::AddSubmix(AuChannelGroup* parent, AuChannelGroup* child) {
    if (!parent || !child || parent == child || child->isMaster)
        return;
    for (AuChannelGroup* up = parent; up; up = up->parent)
        if (up == child)
            return;  // a group cannot feed itself
    if (child->parent) {
        Disconnect(child->head, child->parent->fader);
        TArray<AuChannelGroup*>& siblings = child->parent->children;
        for (unsigned i = 0; i < siblings.Count(); ++i) {
            if (siblings[i] == child) {
                siblings.RemoveAt(i);
                break;
            }
        }
    }
    child->parent = parent;
    parent->children.Add(child);
    Connect(child->head, parent->fader);
}

int CAuMixDevice::GetNumChannels(AuChannelGroup* group) {
    if (!group)
        return 0;
    ReapEnded();
    int count = 0;
    for (const Slot& slot : m_slots)
        count += slot.state == SLOT_PLAYING && (slot.group ? slot.group : m_master) == group ? 1 : 0;
    return count;
}

void CAuMixDevice::SetVolume(AuChannelGroup* group, float volume) {
    if (!group)
        return;
    group->volume = volume;
    AuMixCommand c;
    c.type = AU_CMD_GROUP_VOLUME;
    c.p = group;
    c.f[0] = volume;
    Push(c);
}

float CAuMixDevice::GetVolume(AuChannelGroup* group) { return group ? group->volume : 0.0f; }

void CAuMixDevice::SetPosition(AuChannelGroup* group, const AuVector& position) {
    if (!group)
        return;
    group->hasPosition = true;
    group->position = position;
    AuMixCommand c;
    c.type = AU_CMD_GROUP_POSITION;
    c.p = group;
    c.a = 1;
    c.f[0] = position.x;
    c.f[1] = position.y;
    c.f[2] = position.z;
    Push(c);
}

void CAuMixDevice::SetVelocity(AuChannelGroup* group, const AuVector& velocity) {
    if (!group)
        return;
    group->hasVelocity = true;
    group->velocity = velocity;
}

bool CAuMixDevice::GetDspHead(AuChannelGroup* group, AuDspUnit** out) {
    if (!group || !out)
        return false;
    *out = group->head;
    return true;
}

void CAuMixDevice::AddDSP(AuChannelGroup* group, AuDspUnit* unit) {
    if (!group || !unit)
        return;
    AuDspUnit* old = group->head;
    TArray<AuDspUnit*> consumers = old->outputs;
    for (AuDspUnit* consumer : consumers) {
        Disconnect(old, consumer);
        Connect(unit, consumer);
    }
    Connect(old, unit);
    group->head = unit;
    AuMixCommand c;
    c.type = AU_CMD_GROUP_HEAD;
    c.p = group;
    c.q = unit;
    Push(c);
}

void CAuMixDevice::Release(AuChannelGroup* group) {
    if (!group || group->isMaster)
        return;
    ASSERT(group->magic == AU_MIX_MAGIC_GROUP && !group->released);
    for (unsigned i = 0; i < AU_MIX_VOICES; ++i)
        if (m_slots[i].state == SLOT_PLAYING && m_slots[i].group == group)
            Retire(i);
    // Children move up to the released group's parent.
    TArray<AuChannelGroup*> children = group->children;
    for (AuChannelGroup* child : children)
        AddSubmix(group->parent ? group->parent : m_master, child);
    DisconnectAll(group->head, true, true);
    DisconnectAll(group->fader, true, true);
    if (group->parent) {
        TArray<AuChannelGroup*>& siblings = group->parent->children;
        for (unsigned i = 0; i < siblings.Count(); ++i) {
            if (siblings[i] == group) {
                siblings.RemoveAt(i);
                break;
            }
        }
    }
    group->released = true;
    for (unsigned i = 0; i < m_groups.Count(); ++i) {
        if (m_groups[i] == group) {
            m_groups.RemoveAt(i);
            break;
        }
    }
    AuMixCommand c;
    c.type = AU_CMD_GROUP_REMOVE;
    c.p = group;
    Push(c);
    m_garbage.Add({m_commands->Written(), nullptr, nullptr, nullptr, group, nullptr});
}

// ---- Effect units ----

bool CAuMixDevice::CreateDSP(AuDspUnit** out, int type, IAuDspObject* object, const char16_t* name, int numParams) {
    ASSERT(m_initialized);
    ASSERT(out);
    char narrow[32] = "";
    AuDspUnit* unit;
    if (type < AU_DSP_CUSTOM) {
        const int kitType = type >= 0 && type < AU_DSP_TYPES ? type : AU_DSP_UNKNOWN;
        unit = NewUnit(AU_UNIT_EFFECT, kitType, AuDspTypeName(kitType));
        unit->numParams = AuDspParamCount(kitType);
        AuDspDefaults(kitType, unit->params);
        unit->state = kitType < AU_DSP_TYPES ? AuDspStateCreate(kitType) : nullptr;
    } else {
        ASSERT(name);
        NarrowName(narrow, sizeof narrow, name);
        unit = NewUnit(AU_UNIT_EFFECT, type, narrow);
        unit->object = object;
        unit->numParams =
            numParams < 0
                ? 0
                : (numParams > static_cast<int>(AU_MIX_UNIT_PARAMS) ? static_cast<int>(AU_MIX_UNIT_PARAMS) : numParams);
        if (object)
            object->OnCreate(unit);
    }
    std::memcpy(unit->renderParams, unit->params, sizeof unit->params);
    m_effects.Add(unit);
    *out = unit;
    return true;
}

int CAuMixDevice::GetDspNumParams(AuDspUnit* unit) { return unit ? unit->numParams : 0; }

void CAuMixDevice::SetDspParameter(AuDspUnit* unit, int index, float value) {
    if (!unit)
        return;
    if (index < 0 || index >= unit->numParams) {
        AuTraceText("DSP SetParameter failed: %s (type: %s, param: %d, val: %.4f)", "invalid parameter",
                    AuDspTypeName(unit->type), index, value);
        return;
    }
    unit->params[index] = value;
    AuMixCommand c;
    c.type = AU_CMD_UNIT_PARAM;
    c.p = unit;
    c.a = static_cast<uint32_t>(index);
    c.f[0] = value;
    Push(c);
}

void CAuMixDevice::AddInput(AuDspUnit* target, AuDspUnit* input) {
    if (target && input && target != input)
        Connect(input, target);
}

void CAuMixDevice::DisconnectAll(AuDspUnit* unit, bool inputs, bool outputs) {
    if (!unit)
        return;
    if (inputs) {
        TArray<AuDspUnit*> list = unit->inputs;
        for (AuDspUnit* from : list)
            Disconnect(from, unit);
    }
    if (outputs) {
        TArray<AuDspUnit*> list = unit->outputs;
        for (AuDspUnit* to : list)
            Disconnect(unit, to);
    }
}

void CAuMixDevice::DisconnectFrom(AuDspUnit* unit, AuDspUnit* other) {
    if (!unit || !other)
        return;
    for (AuDspUnit* from : TArray<AuDspUnit*>(unit->inputs))
        if (from == other)
            Disconnect(other, unit);
    for (AuDspUnit* to : TArray<AuDspUnit*>(unit->outputs))
        if (to == other)
            Disconnect(unit, other);
}

int CAuMixDevice::GetNumOutputs(AuDspUnit* unit) { return unit ? static_cast<int>(unit->outputs.Count()) : 0; }

bool CAuMixDevice::GetOutput(AuDspUnit* unit, int index, AuDspUnit** out) {
    if (!unit || !out || index < 0 || static_cast<unsigned>(index) >= unit->outputs.Count())
        return false;
    *out = unit->outputs[index];
    return true;
}

void CAuMixDevice::Release(AuDspUnit* unit) {
    // A device torn down took every unit with it: a sound that stops after
    // the device went has nothing left to give back.
    if (!unit || !m_initialized)
        return;
    ASSERT(unit->magic == AU_MIX_MAGIC_UNIT && !unit->released && unit->kind == AU_UNIT_EFFECT);
    // A unit in a channel's or group's chain leaves it, its neighbours joined.
    for (unsigned i = 0; i < AU_MIX_VOICES; ++i) {
        if (m_slots[i].state == SLOT_PLAYING && m_slots[i].head == unit) {
            m_slots[i].head = unit->inputs.Count() ? unit->inputs[0] : m_faders[i];
            AuMixCommand c;
            c.type = AU_CMD_VOICE_HEAD;
            c.p = &m_voices[i];
            c.q = m_slots[i].head;
            Push(c);
        }
    }
    TArray<AuChannelGroup*> groups = m_groups;
    groups.Add(m_master);
    for (AuChannelGroup* group : groups) {
        if (group->head == unit) {
            AuDspUnit* below = unit->inputs.Count() ? unit->inputs[0] : group->fader;
            TArray<AuDspUnit*> consumers = unit->outputs;
            for (AuDspUnit* consumer : consumers) {
                Disconnect(unit, consumer);
                Connect(below, consumer);
            }
            group->head = below;
            AuMixCommand c;
            c.type = AU_CMD_GROUP_HEAD;
            c.p = group;
            c.q = below;
            Push(c);
        }
    }
    DisconnectAll(unit, true, true);
    unit->released = true;
    for (unsigned i = 0; i < m_effects.Count(); ++i) {
        if (m_effects[i] == unit) {
            m_effects.RemoveAt(i);
            break;
        }
    }
    m_garbage.Add({m_commands->Written(), nullptr, nullptr, unit, nullptr, nullptr});
}

AuDspUnit* CAuMixDevice::GetDspHead() { return m_head; }

AuDspUnit* CAuMixDevice::GetDspCTU() { return m_head && m_head->inputs.Count() ? m_head->inputs[0] : nullptr; }

bool CAuMixDevice::GetDspEffects(AuDspUnit** out) {
    AuDspUnit* target = GetDspCTU();
    if (!target)
        return false;
    for (AuDspUnit* input : target->inputs) {
        if (StrCmp(input->name, REVERB_UNIT_NAME) == 0) {
            *out = input;
            return true;
        }
    }
    return false;
}

// ---- Garbage ----

void CAuMixDevice::CollectGarbage(bool all) {
    const uint64_t consumed = m_commands ? m_commands->Consumed() : 0;
    for (unsigned i = 0; i < m_garbage.Count();) {
        const Garbage g = m_garbage[i];
        if (!all && g.epoch > consumed) {
            ++i;
            continue;
        }
        if (g.stream) {
            m_streamer.Remove(g.stream);
            AuStreamDestroy(g.stream);
        }
        if (g.unit)
            FreeUnit(g.unit);
        if (g.group) {
            FreeUnit(g.group->fader);
            MemDelete(g.group);
        }
        if (g.source)
            FreeSource(g.source);
        if (g.inputBlock)
            MemFree(g.inputBlock, __FILE__, __LINE__);
        m_garbage.RemoveAt(i);
    }
}
