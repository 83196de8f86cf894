#pragma once
// The mixer's shared records: sources, voices, channel groups, DSP units and
// the commands that carry every change from the audio thread to the render
// path. Included only by the mixer's own files.
//
// Ownership across threads: the audio thread creates every record and writes
// a record's set-up fields before the command that introduces it; after that
// only commands change what the render path reads. A record the audio thread
// releases is freed once the render path has consumed every command queued
// before the release (the command ring's consumed count), so the render path
// never reads freed memory and never locks.

#include <atomic>
#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/Mix/AuMixCodec.h"
#include "Engine/Audio/Mix/AuMixRing.h"

constexpr unsigned AU_MIX_RATE = 48000;
constexpr unsigned AU_MIX_BLOCK = 480;  // 10 ms
constexpr unsigned AU_MIX_CHANNELS = 2;
constexpr unsigned AU_MIX_BLOCK_FLOATS = AU_MIX_BLOCK * AU_MIX_CHANNELS;
constexpr unsigned AU_MIX_VOICES = 1024;  // slots; the software channel count caps the playing ones
constexpr unsigned AU_MIX_MIN_CHANNELS = 10;
constexpr unsigned AU_MIX_MAX_CHANNELS = 500;
constexpr unsigned AU_MIX_UNIT_PARAMS = 18;
constexpr unsigned AU_MIX_UNIT_INPUTS = 32;  // held in the unit; more move to a larger block
constexpr unsigned AU_MIX_MAX_STEP = 16;  // source frames per output frame
constexpr unsigned AU_MIX_HISTORY = 6;    // frames the interpolators look back and ahead
constexpr unsigned AU_MIX_SPECTRUM_FRAMES = 16384;
constexpr unsigned AU_MIX_STREAM_FRAMES = 24000;  // decoded ahead per streamed voice
constexpr uint32_t AU_MIX_MAGIC_SOURCE = 0x53524331;
constexpr uint32_t AU_MIX_MAGIC_UNIT = 0x44535031;
constexpr uint32_t AU_MIX_MAGIC_GROUP = 0x47525031;
constexpr uint32_t AU_MIX_MAGIC_SOUND_GROUP = 0x53475031;
constexpr uint32_t AU_MIX_MAGIC_PLAYLIST = 0x504C5331;

// Resamplers by quality.
enum AuInterpolation : uint8_t {
    AU_INTERP_LINEAR = 0,
    AU_INTERP_CUBIC = 1,
    AU_INTERP_SPLINE = 2,
};

// Per-channel stream set-up shared with the stream thread.
struct AuStream;

struct AuSource {
    uint32_t magic = AU_MIX_MAGIC_SOURCE;
    uint32_t flags = 0;
    uint8_t format = 0;
    TString<char16_t> name;
    const uint8_t* data = nullptr;  // compressed bytes (copied when owned)
    uint32_t length = 0;
    bool ownsData = false;
    IAuPcmProducer* producer = nullptr;
    std::atomic<int> status{SOURCE_STATUS_LOADING};
    // Decoded whole (not streamed): interleaved floats.
    float* pcm = nullptr;
    uint32_t frameCount = 0;
    uint32_t channels = 0;
    uint32_t rate = 0;
    bool streamed = false;  // every channel decodes its own stream
    bool fromDisk = false;
    TString<char16_t> path;
    AuSoundGroup* soundGroup = nullptr;
    bool customRolloff = false;
    unsigned channelsUsing = 0;  // voices that play it (audio thread)
    bool released = false;
    // The streamer's thread adds a decoded source's samples while the audio
    // thread sums every source's.
    std::atomic<uint32_t> memoryBytes{0};
};

// Engine effect state of one unit; the render path's alone.
struct AuDspState;

enum AuUnitKind : uint8_t {
    AU_UNIT_EFFECT = 0,
    AU_UNIT_HEAD = 1,           // feeds the output
    AU_UNIT_TARGET = 2,         // the sum of the channel groups and the system reverb
    AU_UNIT_GROUP_FADER = 3,    // a channel group's own mix
    AU_UNIT_CHANNEL_FADER = 4,  // a channel's own signal
};

struct AuDspUnit {
    AuDspUnit() = default;
    // renderInputs may point into the unit itself.
    AuDspUnit(const AuDspUnit&) = delete;
    AuDspUnit& operator=(const AuDspUnit&) = delete;

    uint32_t magic = AU_MIX_MAGIC_UNIT;
    uint8_t kind = AU_UNIT_EFFECT;
    int type = AU_DSP_UNKNOWN;
    IAuDspObject* object = nullptr;
    char name[32] = {};
    int numParams = 0;
    // Audio-thread mirror.
    float params[AU_MIX_UNIT_PARAMS] = {};
    TArray<AuDspUnit*> inputs;
    TArray<AuDspUnit*> outputs;
    bool released = false;
    // The render side's room for inputs, as the audio thread last sent it:
    // the unit's own slots, or a block the audio thread allocated (the
    // render path never allocates) and frees once the render side has
    // moved on to a larger one.
    unsigned inputRoom = AU_MIX_UNIT_INPUTS;
    AuDspUnit** inputBlock = nullptr;
    // Render-side.
    float renderParams[AU_MIX_UNIT_PARAMS] = {};
    AuDspUnit* renderInputSlots[AU_MIX_UNIT_INPUTS] = {};
    AuDspUnit** renderInputs = renderInputSlots;
    unsigned renderInputCount = 0;
    unsigned renderInputRoom = AU_MIX_UNIT_INPUTS;
    bool active = true;
    uint64_t processedBlock = ~0ull;
    bool inProgress = false;
    float out[AU_MIX_BLOCK_FLOATS] = {};
    AuDspState* state = nullptr;
    struct AuChannelGroup* group = nullptr;  // of a group fader
    unsigned voiceSlot = 0;                  // of a channel fader
};

struct AuChannelGroup {
    uint32_t magic = AU_MIX_MAGIC_GROUP;
    TString<char16_t> name;
    AuDspUnit* fader = nullptr;
    AuDspUnit* head = nullptr;
    AuChannelGroup* parent = nullptr;
    TArray<AuChannelGroup*> children;
    float volume = 1.0f;
    bool hasPosition = false;
    AuVector position;
    bool hasVelocity = false;
    AuVector velocity;
    bool released = false;
    bool isMaster = false;
    // Render-side.
    float renderVolume = 1.0f;
    float renderPreviousVolume = 1.0f;
    bool renderHasPosition = false;
    AuVector renderPosition;
    float mix[AU_MIX_BLOCK_FLOATS] = {};
};

struct AuSoundGroup {
    uint32_t magic = AU_MIX_MAGIC_SOUND_GROUP;
    TString<char16_t> name;
    int maxAudible = -1;
    int behavior = 0;
    float muteFadeSeconds = 0.0f;
    float volume = 1.0f;
};

struct AuPlaylist {
    uint32_t magic = AU_MIX_MAGIC_PLAYLIST;
    TArray<TString<char16_t>> files;
};

// The parameters a voice renders with.
struct AuVoiceParams {
    float volume = 1.0f;
    float frequency = 48000.0f;
    float pan = 0.0f;
    float pan3D = 1.0f;
    float spreadDegrees = 0.0f;
    float doppler = 1.0f;
    float reverbDirect = 1.0f;  // linear
    float reverbRoom = 0.0f;    // linear send
    bool speakerMix = false;
    float speakerLevels[8] = {};
    bool positional = false;
    bool headRelative = false;
    AuVector position;
    AuVector velocity;
    int loopMode = 0;
    int loopCount = -1;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint64_t startClock = 0;
    uint32_t endDelayFrames = 0;
    bool muted = false;
};

struct AuVoice {
    // Set-up, written by the audio thread before the start command.
    AuSource* source = nullptr;
    AuStream* stream = nullptr;
    AuChannelGroup* group = nullptr;
    AuDspUnit* fader = nullptr;
    AuDspUnit* head = nullptr;
    AuVoiceParams params;
    bool paused = true;
    // Render state.
    bool active = false;
    double position = 0.0;   // virtual frames since the start, next output frame
    int64_t fetched = 0;     // virtual frames fetched so far
    int64_t sourceNext = 0;  // next source frame to fetch (decoded sources)
    int direction = 1;
    int loopsDone = 0;
    int64_t endVirtual = -1;  // the first virtual frame past the data
    uint32_t endDelayLeft = 0;
    bool finishing = false;
    float history[AU_MIX_HISTORY * AU_MAX_SOURCE_CHANNELS] = {};
    int64_t historySource[AU_MIX_HISTORY] = {};
    float gainL = 0.0f;
    float gainR = 0.0f;
    bool gainsSet = false;
    float dopplerFactor = 1.0f;
    // Published to the audio thread.
    std::atomic<uint32_t> publishedPosition{0};
    std::atomic<uint32_t> endedGeneration{0};
    // Counts every voice the renderer ended itself (shared by all voices of
    // a device), so the audio thread looks for them only after one ended.
    std::atomic<uint32_t>* endedCount = nullptr;
    uint32_t generation = 0;
};

// A stream of one voice: decoded ahead by the stream thread.
struct AuStream {
    IAuDecoder* decoder = nullptr;
    IAuPcmProducer* producer = nullptr;
    AuSource* source = nullptr;
    CAuSampleRing ring;
    float* storage = nullptr;
    unsigned channels = 0;
    std::atomic<int> loopMode{0};
    std::atomic<int> loopCount{-1};
    std::atomic<uint32_t> loopStart{0};
    std::atomic<uint32_t> loopEnd{0};
    std::atomic<uint64_t> seekFrame{0};
    std::atomic<uint32_t> seekRequested{0};
    std::atomic<uint32_t> seekDone{0};
    std::atomic<bool> closing{false};
    // Stream-thread state.
    uint64_t decodePosition = 0;
    int loopsDone = 0;
    bool ended = false;
    bool failed = false;
    TLink<AuStream> link;
};

enum AuMixCommandType : uint16_t {
    AU_CMD_VOICE_START,        // p = voice
    AU_CMD_VOICE_STOP,         // p = voice
    AU_CMD_VOICE_PAUSE,        // p = voice, a = paused
    AU_CMD_VOICE_SET,          // p = voice, a = AuVoiceField, b and f = values
    AU_CMD_VOICE_SEEK,         // p = voice, a/b = the frame's low and high words
    AU_CMD_VOICE_HEAD,         // p = voice, q = head unit
    AU_CMD_GROUP_ADD,          // p = group
    AU_CMD_GROUP_REMOVE,       // p = group
    AU_CMD_GROUP_VOLUME,       // p = group, f0
    AU_CMD_GROUP_POSITION,     // p = group, a = has one, f0..f2
    AU_CMD_GROUP_HEAD,         // p = group, q = head
    AU_CMD_UNIT_ADD,           // p = unit
    AU_CMD_UNIT_REMOVE,        // p = unit
    AU_CMD_UNIT_PARAM,         // p = unit, a = index, f0
    AU_CMD_UNIT_INPUT_ADD,     // p = unit, q = input
    AU_CMD_UNIT_INPUT_REMOVE,  // p = unit, q = input
    AU_CMD_UNIT_INPUT_ROOM,    // p = unit, q = a block with room for a inputs, which takes them over
    AU_CMD_LISTENER,           // f0..f11: position, velocity, forward, up
    AU_CMD_DOPPLER_SCALE,      // f0
    // p = voice, a = the AU_CHANNEL_FRAME_* fields present (AU_VOICE_FRAME_MUTED
    // with the volume), b = muted, f = AuVoiceFrameSlot order.
    AU_CMD_VOICE_FRAME,
};

// Where one frame's fields sit in a frame command's floats.
enum AuVoiceFrameSlot : unsigned {
    AU_FRAME_F_VOLUME = 0,
    AU_FRAME_F_FREQUENCY = 1,
    AU_FRAME_F_PAN = 2,
    AU_FRAME_F_PAN3D = 3,
    AU_FRAME_F_SPREAD = 4,
    AU_FRAME_F_DIRECT = 5,  // linear
    AU_FRAME_F_ROOM = 6,    // linear
    AU_FRAME_F_POSITION = 7,  // 7..9
};
constexpr uint32_t AU_VOICE_FRAME_MUTED = 1u << 31;

enum AuVoiceField : uint32_t {
    AU_VOICE_VOLUME,
    AU_VOICE_FREQUENCY,
    AU_VOICE_PAN,
    AU_VOICE_PAN3D,
    AU_VOICE_SPREAD,
    AU_VOICE_DOPPLER,
    AU_VOICE_REVERB,         // f0 direct, f1 room (linear)
    AU_VOICE_SPEAKER_MIX,    // f0..f7
    AU_VOICE_POSITIONAL,     // b
    AU_VOICE_HEAD_RELATIVE,  // b
    AU_VOICE_POSITION,       // f0..f2
    AU_VOICE_VELOCITY,       // f0..f2
    AU_VOICE_LOOP_MODE,      // b
    AU_VOICE_LOOP_COUNT,     // b (signed)
    AU_VOICE_LOOP_POINTS,    // b = start, f0 bits = end
    AU_VOICE_START_CLOCK,    // b low, f0 bits high
    AU_VOICE_END_DELAY,      // b frames
    AU_VOICE_MUTED,          // b
};

struct AuMixCommand {
    uint16_t type = 0;
    uint32_t a = 0;
    uint32_t b = 0;
    void* p = nullptr;
    void* q = nullptr;
    float f[12] = {};
};

class CAuMixRenderer;
class CAuMixStreamer;
