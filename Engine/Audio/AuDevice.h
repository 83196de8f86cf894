#pragma once
// The sound-output device: the one object through which the audio engine
// reaches sound output. Only the audio thread calls it (AudioDeviceGet binds
// the first caller and checks every later one); the device's own render and
// stream threads call back into the engine only through custom DSP objects
// and PCM producers.
//
// Kit objects travel as opaque handles that their owners give back through
// the matching Release. A channel handle goes stale when its channel ends or
// is stolen: calls on it then fail harmlessly and GetStatus answers "gone".

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"

struct AuSource;
struct AuChannel;
struct AuSoundGroup;
struct AuChannelGroup;
struct AuDspUnit;
struct AuPlaylist;

enum EAudioQuality : int {
    AUDIO_QUALITY_LOWEST = 0,
    AUDIO_QUALITY_LOW = 1,
    AUDIO_QUALITY_NORMAL = 2,
    AUDIO_QUALITY_HIGH = 3,
    AUDIO_QUALITY_HIGHEST = 4,
    AUDIO_QUALITIES = 5,
};
const char* AudioQualityName(int quality);

// The engine's speaker modes.
enum SpeakerMode : int {
    SPEAKER_MODE_OTHER = 1,
    SPEAKER_MODE_MONO = 2,
    SPEAKER_MODE_STEREO = 3,
    SPEAKER_MODE_QUAD = 4,
    SPEAKER_MODE_SURROUND = 5,
    SPEAKER_MODE_5POINT1 = 6,
    SPEAKER_MODE_7POINT1 = 7,
};

enum SourceFlags : uint32_t {
    SOURCE_FLAG_STREAMING = 0x01,      // decode while playing instead of at load
    SOURCE_FLAG_DSP_STREAM = 0x02,     // an endless stream an IAuPcmProducer fills
    SOURCE_FLAG_POSITIONAL = 0x04,     // 3D; 2D without it
    SOURCE_FLAG_UNCOMPRESSED = 0x08,   // decode in-memory data whole at load
    SOURCE_FLAG_ACCURATE_TIME = 0x10,  // exact length and seeking
};

// The sound data's format byte: 1 is MP3, anything else Ogg Vorbis.
constexpr uint8_t SOURCE_FORMAT_MP3 = 1;
constexpr uint8_t SOURCE_FORMAT_VORBIS = 2;

enum ChannelError : int {
    CHANNEL_ERROR_NONE = 0,
    CHANNEL_ERROR_MAX_AUDIBLE = 1,  // the sound group's audible limit is reached
    CHANNEL_ERROR_OTHER = 2,
};

enum SourceStatus : int {
    SOURCE_STATUS_NONE = 0,
    SOURCE_STATUS_LOADING = 1,
    SOURCE_STATUS_READY = 2,
    SOURCE_STATUS_ERROR = 3,
};

enum ChannelStatus : int {
    CHANNEL_STATUS_STOPPED = 0,
    CHANNEL_STATUS_PLAYING = 1,
    CHANNEL_STATUS_GONE = 2,   // ended or stolen
    CHANNEL_STATUS_ERROR = 3,  // no channel
};

// Engine priorities 0 (least) to 4 (most important); above 4 counts as 2.
constexpr unsigned AU_PRIORITIES = 5;
int AuPriorityToMix(int priority);

// The 16 effect types; 128 and up are the engine's own units.
enum AuDspType : int {
    AU_DSP_CHORUS = 0,
    AU_DSP_COMPRESSOR = 1,
    AU_DSP_DELAY = 2,
    AU_DSP_DISTORTION = 3,
    AU_DSP_ECHO = 4,
    AU_DSP_FLANGE = 5,
    AU_DSP_HIGHPASS = 6,
    AU_DSP_HIGHPASS_SIMPLE = 7,
    AU_DSP_SFX_REVERB = 8,
    AU_DSP_LOWPASS = 9,
    AU_DSP_LOWPASS_SIMPLE = 10,
    AU_DSP_NORMALIZE = 11,
    AU_DSP_OSCILLATOR = 12,
    AU_DSP_PARAMEQ = 13,
    AU_DSP_PITCHSHIFT = 14,
    AU_DSP_TREMOLO = 15,
    AU_DSP_TYPES = 16,
    AU_DSP_UNKNOWN = 16,  // any other type below 128: passes audio through
    AU_DSP_CUSTOM = 128,
    AU_DSP_VOICE = 128,
    AU_DSP_ENV_ECHO = 129,
    AU_DSP_NOISE = 130,
};

// An engine effect behind a custom unit. All three run on the device's
// render thread: they must not lock, allocate or wait.
class IAuDspObject {
public:
    virtual void OnRelease(AuDspUnit* unit) = 0;
    virtual void OnCreate(AuDspUnit* unit) = 0;
    // Interleaved float blocks of `length` frames.
    virtual void Process(const float* in, float* out, unsigned length, int inChannels, int outChannels) = 0;

protected:
    ~IAuDspObject() = default;
};

// Fills an endless stream (SOURCE_FLAG_DSP_STREAM) with interleaved 16-bit
// samples; called on the device's stream thread.
class IAuPcmProducer {
public:
    virtual void Fill(int channels, void* buffer, unsigned bytes) = 0;
    // At most how many frames the stream keeps filled ahead of the render
    // (0: as many as it holds). A producer that makes its sound as it goes
    // keeps a short lead, so that what it writes is heard soon after.
    virtual unsigned MaxLeadFrames() const { return 0; }

protected:
    ~IAuPcmProducer() = default;
};

struct AudioDriverInfo {
    Guid guid{};
    TString<char16_t> name;
};

struct AuVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The system reverb (levels in millibels as floats, times in seconds).
struct AuReverbProperties {
    float room = -10000.0f;
    float roomHF = 0.0f;
    float roomLF = 0.0f;
    float decayTime = 1.49f;
    float decayHFRatio = 0.83f;
    float reflections = -2602.0f;
    float reflectionsDelay = 0.007f;
    float reverb = 200.0f;
    float reverbDelay = 0.011f;
    float referenceHF = 5000.0f;
    float referenceLF = 250.0f;
    float diffusion = 100.0f;
    float density = 100.0f;
};

// The device's fixed id that keeps the current driver.
constexpr Guid AUDIO_GUID_KEEP_DRIVER = {0x3D1D1C06, 0x4A0A, 0x8041, {0xFB, 0x36, 0x5B, 0x94, 0x69, 0x58, 0x91, 0x27}};

// One frame's changes to a channel in a single call: the device applies the
// members whose bit is set in fields, with the thresholds of the single
// setters, and hands them to the render path together.
enum AuChannelFrameField : uint32_t {
    AU_CHANNEL_FRAME_VOLUME = 1u << 0,
    AU_CHANNEL_FRAME_PITCH = 1u << 1,
    AU_CHANNEL_FRAME_PAN = 1u << 2,
    AU_CHANNEL_FRAME_PAN3D = 1u << 3,
    AU_CHANNEL_FRAME_SPREAD = 1u << 4,
    AU_CHANNEL_FRAME_REVERB = 1u << 5,
    AU_CHANNEL_FRAME_POSITION = 1u << 6,
};

struct AuChannelFrame {
    uint32_t fields = 0;
    float volume = 1.0f;        // linear gain
    float pitch = 1.0f;         // rate multiplier
    float pan = 0.0f;           // -1 to 1
    float pan3D = 1.0f;         // 0 to 1
    float spread = 0.0f;        // 0 to 1 of a half circle
    float reverbDirect = 0.0f;  // millibels
    float reverbRoom = 0.0f;    // millibels
    AuVector position{};        // game units
};

class IAudioDevice {
public:
    // Creation.
    virtual bool CreateCategory(const char16_t* name, AuSoundGroup** out) = 0;
    virtual bool CreateChannel(const char16_t* name, AuSource* source, AuChannelGroup* group, AuChannel** outChannel,
                               int* outError) = 0;
    virtual bool CreateDSP(AuDspUnit** out, int type, IAuDspObject* object, const char16_t* name, int numParams) = 0;
    virtual bool CreatePlaylist(const char16_t* path, AuPlaylist** out) = 0;
    virtual bool CreateSubMix(const char16_t* name, AuChannelGroup** out) = 0;
    virtual bool CreateSource(const char16_t* path, uint32_t flags, AuSource** out) = 0;
    // data must outlive the source unless it streams or decompresses; for a
    // DSP stream, data is the IAuPcmProducer.
    virtual bool CreateSource(const char16_t* name, const void* data, uint32_t length, uint32_t flags, uint8_t format,
                              AuSource** out) = 0;

    // Set-up and system services.
    virtual void DiscoverValidDrivers() = 0;
    virtual void GetCPUUsage(float* dsp, float* stream, float* update) = 0;
    virtual Guid GetDriver() = 0;
    virtual int GetDriverCount() = 0;
    virtual bool GetDriverInfo(int index, AudioDriverInfo* info) = 0;
    virtual AuDspUnit* GetDspCTU() = 0;
    virtual bool GetDspEffects(AuDspUnit** out) = 0;
    virtual bool GetDspHead(AuChannelGroup* group, AuDspUnit** out) = 0;
    virtual AuDspUnit* GetDspHead() = 0;
    virtual int GetDspNumParams(AuDspUnit* unit) = 0;
    virtual bool GetMasterSubMix(AuChannelGroup** out) = 0;
    virtual int GetSoftwareChannels() = 0;
    virtual uint32_t GetMemoryUsed(AuSource* source) = 0;
    virtual void GetMemoryUsed(uint32_t* out) = 0;
    virtual int GetNumPlayingChannels() = 0;
    virtual void GetOutputFormat(int* sampleRate, int* numChannels) = 0;
    virtual int GetSpeakerMode() = 0;
    virtual void GetSpectrumAverage(float* values, int count) = 0;
    virtual bool GetWaveData(float* values, int count, int channel) = 0;
    virtual bool Initialize(const Guid& driverGuid, int quality, bool enableProfiler, int softwareChannels) = 0;
    virtual bool IsOutputTypeNoSound() = 0;
    virtual void SetDopplerScale(float scale) = 0;
    virtual void SetDriver(const Guid& guid) = 0;
    virtual void SetListenerData(const AuVector& position, const AuVector& velocity, const AuVector& forward,
                                 const AuVector& up) = 0;
    virtual void SetReverb(const AuReverbProperties& reverb) = 0;
    virtual void ShutDown() = 0;
    virtual void Update() = 0;

    // Channels.
    virtual void AddDSP(AuChannelGroup* group, AuDspUnit* unit) = 0;
    virtual void AddDSP(AuChannel* channel, AuDspUnit* unit) = 0;
    // In samples when inSamples is set, else in milliseconds.
    virtual uint32_t GetPosition(AuChannel* channel, bool inSamples) = 0;
    virtual int GetStatus(AuSource* source) = 0;
    virtual int GetStatus(AuChannel* channel) = 0;
    virtual bool IsPaused(AuChannel* channel) = 0;
    virtual void Play(AuChannel* channel) = 0;
    virtual bool SetCurrentTime(AuChannel* channel, float seconds) = 0;
    virtual void SetDelayEnd(AuChannel* channel, float seconds) = 0;
    virtual void SetDoppler(AuChannel* channel, float level) = 0;
    virtual void SetLoopCount(AuChannel* channel, int count) = 0;
    // 0 off, 1 normal, 2 bidirectional.
    virtual void SetLoopMode(AuChannel* channel, int mode) = 0;
    virtual void SetLoopPoints(AuChannel* channel, uint32_t a, uint32_t b) = 0;
    virtual void SetPan(AuChannel* channel, float pan) = 0;
    virtual void SetPan3D(AuChannel* channel, float level) = 0;
    virtual void SetPaused(AuChannel* channel, bool paused) = 0;
    virtual void SetPitch(AuChannel* channel, float pitch) = 0;
    virtual void SetChannelPosition(AuChannel* channel, const AuVector& position) = 0;
    virtual void SetPositional(AuChannel* channel, bool positional) = 0;
    // 1 head-relative, 0 and 2 world-relative.
    virtual void SetPositionMode(AuChannel* channel, int mode) = 0;
    virtual void SetPriority(AuChannel* channel, int priority) = 0;
    // Levels in millibels.
    virtual void SetChannelReverb(AuChannel* channel, float direct, float room) = 0;
    virtual void SetSpeakerMix(AuChannel* channel, const float levels[8]) = 0;
    // 0 to 1 of a half circle.
    virtual void SetSpread3D(AuChannel* channel, float spread) = 0;
    virtual void SetStartOffset(AuChannel* channel, float seconds) = 0;
    virtual void SetVelocity(AuChannelGroup* group, const AuVector& velocity) = 0;
    virtual void SetVelocity(AuChannel* channel, const AuVector& velocity) = 0;
    virtual void SetVolume(AuSoundGroup* group, float volume) = 0;
    virtual void SetVolume(AuChannelGroup* group, float volume) = 0;
    virtual void SetVolume(AuChannel* channel, const float levels[8]) = 0;
    virtual void SetVolume(AuChannel* channel, float volume) = 0;
    virtual void SetChannelFrame(AuChannel* channel, const AuChannelFrame& frame) = 0;
    virtual void Stop(AuChannel* channel) = 0;

    // Playlists, releases and the rest.
    virtual int GetFileCount(AuPlaylist* playlist) = 0;
    virtual void GetFile(AuPlaylist* playlist, int index, char16_t* out, unsigned outChars) = 0;
    virtual void Release(AuDspUnit* unit) = 0;
    virtual void Release(AuSoundGroup* group) = 0;
    virtual void Release(AuChannelGroup* group) = 0;
    virtual void Release(AuSource* source) = 0;
    virtual void Release(AuPlaylist* playlist) = 0;
    virtual int WaitForSource(AuSource* source) = 0;
    virtual void SetCategory(AuSource* source, AuSoundGroup* group) = 0;
    virtual void SetCustomRolloff(AuSource* source) = 0;
    virtual void AddSubmix(AuChannelGroup* parent, AuChannelGroup* child) = 0;
    virtual int GetNumChannels(AuChannelGroup* group) = 0;
    virtual float GetVolume(AuChannelGroup* group) = 0;
    virtual void SetPosition(AuChannelGroup* group, const AuVector& position) = 0;
    virtual int GetNumPlaying(AuSoundGroup* group) = 0;
    virtual void SetMaxAudible(AuSoundGroup* group, int count) = 0;
    // 0 fail, 1 mute, 2 steal the lowest.
    virtual void SetMaxAudibleBehavior(AuSoundGroup* group, int behavior) = 0;
    virtual void SetMuteFadeSpeed(AuSoundGroup* group, float seconds) = 0;
    virtual void AddInput(AuDspUnit* target, AuDspUnit* input) = 0;
    virtual void DisconnectAll(AuDspUnit* unit, bool inputs, bool outputs) = 0;
    virtual void DisconnectFrom(AuDspUnit* unit, AuDspUnit* other) = 0;
    virtual int GetNumOutputs(AuDspUnit* unit) = 0;
    virtual bool GetOutput(AuDspUnit* unit, int index, AuDspUnit** out) = 0;
    virtual void SetDspParameter(AuDspUnit* unit, int index, float value) = 0;

    virtual ~IAudioDevice() = default;
};

// The one device; asserts "s_updateActive" and that the caller is the
// thread that first fetched it.
IAudioDevice* AudioDeviceGet();
void AudioDeviceSetUpdateActive(bool active);
// Replaces the device (tests put a failing or recording device in its
// place); null restores the mixer. Only while no thread uses the device.
void AudioDeviceInstall(IAudioDevice* device);
// Forgets the bound thread (after ShutDown, so that a restarted audio thread
// may fetch the device).
void AudioDeviceUnbindThread();
