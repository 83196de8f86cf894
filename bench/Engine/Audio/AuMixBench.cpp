// The mixer, its decoders and its resampler against what a user would pick:
// mixing N voices per 10 ms block against a plain float loop and OpenAL
// Soft's loopback device; decoding against libvorbisfile and libmpg123 called
// directly; resampling against libsamplerate. Each Vl/Peer pair gets its ratio
// printed after the run (below 1: ours is faster).

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <samplerate.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/Mix/AuMixCodec.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Engine/Audio/AuTestSupport.h"

namespace {

// Times mixing, decoding and resampling, each through the engine's own code and through another
// library or a plain loop. CBenchDevice sets up the audio device for one benchmark; AddVoices
// starts looping voices, and Render then pulls frames from the manual output on demand. The
// encoded signals and the mono tone are function-local statics, made once on first use and shared.
// Signals are fetched before the timed loops, so making them is not measured. A block of 480
// frames is 10 ms at 48 kHz.
constexpr unsigned BLOCK = 480;
constexpr unsigned SOURCE_FRAMES = 48000;

const std::vector<float>& MonoTone() {
    static std::vector<float> tone = AuTest::Sine(SOURCE_FRAMES, 1, 440.0, 48000, 0.1f);
    return tone;
}

const std::vector<uint8_t>& VorbisBytes() {
    static std::vector<uint8_t> bytes = AuTest::EncodeVorbis(AuTest::Sweep(48000 * 4, 2, 50, 15000, 48000), 2, 48000);
    return bytes;
}

const std::vector<uint8_t>& Mp3Bytes() {
    static std::vector<uint8_t> bytes = AuTest::EncodeMp3(AuTest::Sweep(48000 * 4, 2, 50, 15000, 48000), 2, 48000);
    return bytes;
}

// The device on the manual null sink for the length of one benchmark.
class CBenchDevice {
public:
    explicit CBenchDevice(int quality) {
        BenchPlatformStartup();
        AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
        AudioDeviceSetUpdateActive(true);
        m_device = AudioDeviceGet();
        m_device->Initialize(Guid{}, quality, false, 500);
    }
    ~CBenchDevice() {
        // Teardown runs in stages: voices are stopped, one block is rendered and Update run with
        // the stops in place, and only then are the sources they played released. The device is
        // shut down after that, and the thread unbound last.
        for (AuChannel* channel : m_channels)
            m_device->Stop(channel);
        std::vector<float> flush(BLOCK * 2);
        AuOutputGetManual()->Render(flush.data(), BLOCK);
        m_device->Update();
        for (AuSource* source : m_sources)
            m_device->Release(source);
        m_device->ShutDown();
        AudioDeviceSetUpdateActive(false);
        AudioDeviceUnbindThread();
    }
    // Voices of a looping decoded source at the given rate and pitch.
    void AddVoices(const std::vector<uint8_t>& bytes, unsigned count, float pitch) {
        AuSource* source = nullptr;
        m_device->CreateSource(u"bench", bytes.data(), static_cast<uint32_t>(bytes.size()), SOURCE_FLAG_UNCOMPRESSED,
                               SOURCE_FORMAT_VORBIS, &source);
        // Loading is waited for here, so that it does not run on into the timed blocks.
        m_device->WaitForSource(source);
        m_sources.push_back(source);
        for (unsigned i = 0; i < count; ++i) {
            AuChannel* channel = nullptr;
            int error = 0;
            m_device->CreateChannel(u"voice", source, nullptr, &channel, &error);
            // Looping keeps the voice count steady for as many blocks as the benchmark chooses to
            // run.
            m_device->SetLoopMode(channel, 1);
            m_device->SetVolume(channel, 0.01f);
            m_device->SetPitch(channel, pitch);
            m_device->Play(channel);
            m_channels.push_back(channel);
        }
    }
    void Render(float* out, unsigned frames) { AuOutputGetManual()->Render(out, frames); }

private:
    IAudioDevice* m_device = nullptr;
    std::vector<AuSource*> m_sources;
    std::vector<AuChannel*> m_channels;
};

const std::vector<uint8_t>& MonoVorbis() {
    static std::vector<uint8_t> bytes = AuTest::EncodeVorbis(MonoTone(), 1, 48000);
    return bytes;
}

void MixOwn(benchmark::State& state) {
    CBenchDevice device(AUDIO_QUALITY_NORMAL);
    device.AddVoices(MonoVorbis(), static_cast<unsigned>(state.range(0)), 1.0f);
    std::vector<float> out(BLOCK * 2);
    for (auto _ : state) {
        device.Render(out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
}

// The least any mixer must do: each voice's samples, a gain per side, summed.
void MixPlainLoop(benchmark::State& state) {
    const unsigned voices = static_cast<unsigned>(state.range(0));
    const std::vector<float>& tone = MonoTone();
    std::vector<unsigned> positions(voices);
    // Voices start 997 frames apart, wrapped into the tone: voice 49 starts at 48853 - 48000 =
    // 853. Each start is thus a valid index.
    for (unsigned v = 0; v < voices; ++v)
        positions[v] = (v * 997) % SOURCE_FRAMES;
    std::vector<float> out(BLOCK * 2);
    for (auto _ : state) {
        // The voices add into this buffer, so it must start each block at zero.
        std::memset(out.data(), 0, out.size() * sizeof(float));
        for (unsigned v = 0; v < voices; ++v) {
            const float gl = 0.007f, gr = 0.007f;
            unsigned p = positions[v];
            for (unsigned n = 0; n < BLOCK; ++n) {
                const float s = tone[p];
                out[2 * n] += s * gl;
                out[2 * n + 1] += s * gr;
                // A compare wraps 47999 to 0 without a division per sample.
                p = p + 1 == SOURCE_FRAMES ? 0 : p + 1;
            }
            positions[v] = p;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void MixOpenAl(benchmark::State& state) {
    const unsigned voices = static_cast<unsigned>(state.range(0));
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    // Key and value pairs ended by a zero. Stereo float at 48 kHz fixes the layout rendered into
    // out, and 512 mono sources cover the largest run of 500 voices.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 48000,
                                 ALC_MONO_SOURCES,
                                 512,
                                 0};
    ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
    if (!context) {
        state.SkipWithError("no OpenAL loopback device");
        return;
    }
    alcMakeContextCurrent(context);
    const std::vector<float>& tone = MonoTone();
    std::vector<int16_t> pcm(tone.size());
    // Samples are scaled to 16 bits and truncated toward zero: 0.1 becomes 3276.
    for (size_t i = 0; i < tone.size(); ++i)
        pcm[i] = static_cast<int16_t>(tone[i] * 32767.0f);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), 48000);
    std::vector<ALuint> sources(voices);
    alGenSources(static_cast<ALsizei>(voices), sources.data());
    for (ALuint source : sources) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        // With its position left at the default origin and taken relative to the listener, the
        // source sits on the listener and loses nothing to distance.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_GAIN, 0.01f);
        alSourcePlay(source);
    }
    std::vector<float> out(BLOCK * 2);
    for (auto _ : state) {
        // The count is in frames: 480 stereo frames fill the 960 floats of out.
        alcRenderSamplesSOFT(device, out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    // Order matters: a buffer still attached to a source cannot be deleted, a context must stop
    // being current before it is destroyed, and the device is closed after its context.
    alDeleteSources(static_cast<ALsizei>(voices), sources.data());
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

void DecodeVorbisOwn(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = VorbisBytes();
    std::vector<float> chunk(1024 * 2);
    for (auto _ : state) {
        // Opening and closing are inside the timed loop, here and in the direct version, so a
        // round is a whole decode of the stream from its bytes.
        IAuDecoder* decoder =
            AuDecoderOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), SOURCE_FORMAT_VORBIS, false);
        while (decoder->Read(chunk.data(), 1024)) {
        }
        AuDecoderClose(decoder);
    }
}

void DecodeVorbisDirect(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = VorbisBytes();
    for (auto _ : state) {
        OggVorbis_File file;
        // With no data source, the initial bytes are all the library has, so the whole stream is
        // handed over at once.
        ov_open_callbacks(nullptr, &file, reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()),
                          OV_CALLBACKS_NOCLOSE);
        float** pcm = nullptr;
        int section = 0;
        // Gives the frames decoded, 0 at the end and a negative number on an error, so both of the
        // latter end the loop. The samples stay in the library's own buffers.
        while (ov_read_float(&file, &pcm, 1024, &section) > 0)
            benchmark::DoNotOptimize(pcm);
        ov_clear(&file);
    }
}

void DecodeMp3Own(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Mp3Bytes();
    std::vector<float> chunk(1152 * 2);
    for (auto _ : state) {
        IAuDecoder* decoder =
            AuDecoderOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), SOURCE_FORMAT_MP3, false);
        while (decoder->Read(chunk.data(), 1152)) {
        }
        AuDecoderClose(decoder);
    }
}

void DecodeMp3Direct(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Mp3Bytes();
    mpg123_init();
    std::vector<float> chunk(1152 * 2);
    for (auto _ : state) {
        mpg123_handle* handle = mpg123_new(nullptr, nullptr);
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // All formats are cleared first, so that the next call leaves 48 kHz stereo float as the
        // only output the decoder may give.
        mpg123_format_none(handle);
        mpg123_format(handle, 48000, MPG123_STEREO, MPG123_ENC_FLOAT_32);
        mpg123_open_feed(handle);
        // The whole stream is fed in one go, so when it runs out the read asks for more data, and
        // that result ends the loop.
        mpg123_feed(handle, bytes.data(), bytes.size());
        size_t done = 0;
        for (;;) {
            const int result = mpg123_read(handle, chunk.data(), chunk.size() * sizeof(float), &done);
            // A format notice comes ahead of the samples and is not an end, so reading goes on
            // after it.
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_delete(handle);
    }
}

// One second of a 44.1 kHz stereo source brought to 48 kHz.
const std::vector<uint8_t>& Vorbis441() {
    static std::vector<uint8_t> bytes = AuTest::EncodeVorbis(AuTest::Sine(44100, 2, 440.0, 44100), 2, 44100);
    return bytes;
}

void ResampleOwn(benchmark::State& state) {
    CBenchDevice device(static_cast<int>(state.range(0)));
    device.AddVoices(Vorbis441(), 1, 1.0f);
    // One second of output per round, taken from a looping voice, so the source does not run dry.
    std::vector<float> out(48000 * 2);
    for (auto _ : state) {
        device.Render(out.data(), 48000);
        benchmark::DoNotOptimize(out.data());
    }
}

void ResampleLibsamplerate(benchmark::State& state) {
    // Any quality other than the lowest gets the sinc converter.
    const int converter = state.range(0) == AUDIO_QUALITY_LOWEST ? SRC_LINEAR : SRC_SINC_FASTEST;
    const std::vector<float> in = AuTest::Sine(44100, 2, 440.0, 44100);
    // The 256 spare floats are 128 stereo frames, matching the extra room told to the library in
    // output_frames.
    std::vector<float> out(48000 * 2 + 256);
    int error = 0;
    // One converter serves all rounds, so its creation is not timed and, with end_of_input left at
    // zero, each round continues the stream of the last.
    SRC_STATE* src = src_new(converter, 2, &error);
    for (auto _ : state) {
        SRC_DATA data{};
        data.data_in = in.data();
        data.input_frames = 44100;
        data.data_out = out.data();
        data.output_frames = 48000 + 128;
        // Output rate over input rate, about 1.088, turns 44,100 frames into about 48,000.
        data.src_ratio = 48000.0 / 44100.0;
        src_process(src, &data);
        benchmark::DoNotOptimize(out.data());
    }
    src_delete(src);
}

}  // namespace

BENCHMARK(MixOwn)->Name("Mix/Voices/Vl")->Arg(32)->Arg(128)->Arg(500);
BENCHMARK(MixOpenAl)->Name("Mix/Voices/Peer")->Arg(32)->Arg(128)->Arg(500);
// MixOwn is registered under two names so that each peer has a partner of its own with the same
// voice counts.
BENCHMARK(MixOwn)->Name("MixPlainLoop/Voices/Vl")->Arg(32)->Arg(128)->Arg(500);
BENCHMARK(MixPlainLoop)->Name("MixPlainLoop/Voices/Peer")->Arg(32)->Arg(128)->Arg(500);
BENCHMARK(DecodeVorbisOwn)->Name("Decode/Vorbis/Vl");
BENCHMARK(DecodeVorbisDirect)->Name("Decode/Vorbis/Peer");
BENCHMARK(DecodeMp3Own)->Name("Decode/Mp3/Vl");
BENCHMARK(DecodeMp3Direct)->Name("Decode/Mp3/Peer");
// Linear against libsamplerate's linear; cubic against its fastest sinc.
BENCHMARK(ResampleOwn)->Name("Resample/Vl")->Arg(AUDIO_QUALITY_LOWEST)->Arg(AUDIO_QUALITY_NORMAL);
BENCHMARK(ResampleLibsamplerate)->Name("Resample/Peer")->Arg(AUDIO_QUALITY_LOWEST)->Arg(AUDIO_QUALITY_NORMAL);
