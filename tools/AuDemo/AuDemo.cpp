// AuDemo: plays generated tones through the audio engine's device, on a real
// sound device (--play) or into a WAV file (--out FILE) that anyone can
// listen to. The tones are a short arpeggio made by a PCM producer, with the
// device's echo unit on the master group.
//
//   AuDemo --out demo.wav [--seconds 4]
//   AuDemo --play [--seconds 4]
//   AuDemo --bank --out bank.wav [--seconds 8]   (see AuDemoBank.cpp)
//   AuDemo --script --out script.wav [--seconds 8] (see AuDemoScript.cpp)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "tools/AuDemo/AuDemo.h"

namespace {

// Reads the command line, starts the platform layer and the audio device, then passes control to
// the bank or script demo or plays the arpeggio itself. The arpeggio is pulled by the device
// through its producer, passes the echo on the master group and leaves through the chosen output.
// That output has to be chosen before the device is initialized. Writing a file renders by hand
// and stores the gathered samples as WAV; playing just keeps updating the device in real time.
constexpr unsigned RATE = 48000;

// A C-major arpeggio, each note with a quick attack and an exponential decay.
class CArpeggio final : public IAuPcmProducer {
public:
    // The device may ask for blocks of varying size: m_frame runs on between calls, so the melody
    // continues where the last block ended. The channel count must not be zero. A stereo request
    // of 1920 bytes gives 480 frames.
    void Fill(int channels, void* buffer, unsigned bytes) override {
        static constexpr double NOTES[] = {261.63, 329.63, 392.00, 523.25, 392.00, 329.63};
        int16_t* out = static_cast<int16_t*>(buffer);
        const unsigned frames = bytes / 2 / static_cast<unsigned>(channels);
        for (unsigned i = 0; i < frames; ++i, ++m_frame) {
            // A note lasts 12000 frames, and t restarts with it, so both sine and envelope begin
            // at zero. Frame 30000 falls in note 2 (392 Hz) with t = 0.125 s.
            const uint64_t noteFrames = RATE / 4;
            const double t = static_cast<double>(m_frame % noteFrames) / RATE;
            const double f = NOTES[(m_frame / noteFrames) % 6];
            // The attack reaches full level after 5 ms; by the note's end at 0.25 s the decay has
            // brought it down to about 0.22.
            const double envelope = std::fmin(1.0, t * 200.0) * std::exp(-t * 6.0);
            // The two sines add up to at most 1.3, so the value stays within 0.52 and fits 16 bits
            // without clamping.
            const double v = 0.4 * envelope *
                             (std::sin(2 * 3.14159265358979 * f * t) + 0.3 * std::sin(4 * 3.14159265358979 * f * t));
            for (int c = 0; c < channels; ++c)
                out[i * channels + c] = static_cast<int16_t>(std::lround(v * 32767.0));
        }
    }

private:
    uint64_t m_frame = 0;
};

}  // namespace

bool AuDemoWriteWav(const char* utf8Path, const std::vector<float>& stereo) {
    // The 600 s limit in main keeps this well inside 32 bits: 600 * 48000 * 4 is 115,200,000
    // bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(stereo.size() * sizeof(int16_t));
    std::vector<uint8_t> bytes(44 + dataBytes);
    uint8_t* header = bytes.data();
    std::memcpy(header, "RIFF", 4);
    // The size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    BytesStoreLe32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    BytesStoreLe32(header + 16, 16);
    BytesStoreLe16(header + 20, 1);  // PCM
    BytesStoreLe16(header + 22, 2);
    BytesStoreLe32(header + 24, RATE);
    BytesStoreLe32(header + 28, RATE * 4);
    BytesStoreLe16(header + 32, 4);
    BytesStoreLe16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    BytesStoreLe32(header + 40, dataBytes);
    for (size_t i = 0; i < stereo.size(); ++i) {
        // A mix can go beyond full scale. Without the clamp, 1.2 would become 39320, which does
        // not fit a 16-bit sample.
        const float clamped = std::fmax(-1.0f, std::fmin(1.0f, stereo[i]));
        BytesStoreLe16(header + 44 + 2 * i,
                       static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
    }
    char16_t path[PATH_MAX_CHARS];
    StrConvertUtf8ToWide(path, utf8Path, PATH_MAX_CHARS);
    CPlatformFile* opened = nullptr;
    if (!FileOpen(path, FILE_OPEN_WRITE, FILE_OPEN_MODE_CREATE_ALWAYS, &opened, nullptr))
        return false;
    const TRef<CPlatformFile> file = TRef<CPlatformFile>::Adopt(opened);
    file->WriteAll(static_cast<uint32_t>(bytes.size()), bytes.data());
    uint32_t written = 0;
    // Lock fills in the count that is compared below, so a short write is returned as false.
    file->Unlock(file->Lock(&written));
    return written == bytes.size();
}

namespace {

int Usage() {
    std::fprintf(stderr, "usage: AuDemo [--bank | --script] --play | --out FILE.wav  [--seconds N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* outPath = nullptr;
    bool play = false;
    bool bank = false;
    bool script = false;
    // Zero stands for "not given", so --seconds 0, or text that atof cannot read, also ends up
    // with the default length.
    double seconds = 0.0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--play"))
            play = true;
        else if (!std::strcmp(argv[i], "--bank"))
            bank = true;
        else if (!std::strcmp(argv[i], "--script"))
            script = true;
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            outPath = argv[++i];
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else
            return Usage();
    }
    if (seconds == 0.0)
        seconds = bank || script ? 8.0 : 4.0;
    // The first test is true when both or neither of --play and --out are given. The range is
    // written as a negated condition so that a NaN is refused too.
    if (play == (outPath != nullptr) || !(seconds > 0.0 && seconds <= 600.0))
        return Usage();

    ExeThreadStartup();
    ExePlatformStartup();
    ExeFileStartup();
    AuOutputSetChoice(play ? AU_OUTPUT_AUTO : AU_OUTPUT_NULL_MANUAL);
    AudioDeviceSetUpdateActive(true);
    IAudioDevice* device = AudioDeviceGet();
    if (!device->Initialize(Guid{}, AUDIO_QUALITY_HIGH, false, 32)) {
        std::fprintf(stderr, "AuDemo: the audio device did not start\n");
        return 1;
    }
    if (play && device->IsOutputTypeNoSound())
        std::fprintf(stderr, "AuDemo: no sound device; playing silently\n");
    if (bank)
        return AuDemoBankRun(play, outPath, seconds);
    if (script)
        return AuDemoScriptRun(play, outPath, seconds);

    // The source is given this object's address, so it must outlive the source, which is released
    // before main returns.
    CArpeggio arpeggio;
    AuSource* source = nullptr;
    AuChannel* channel = nullptr;
    AuDspUnit* echo = nullptr;
    AuChannelGroup* master = nullptr;
    int error = 0;
    device->CreateSource(u"arpeggio", &arpeggio, 0, SOURCE_FLAG_DSP_STREAM, 0, &source);
    device->CreateDSP(&echo, AU_DSP_ECHO, nullptr, nullptr, 0);
    // 250 ms is also the length of one note, so the first echo of a note begins together with the
    // next note.
    device->SetDspParameter(echo, 0, 250.0f);  // delay in ms
    device->SetDspParameter(echo, 1, 0.35f);   // decay
    device->SetDspParameter(echo, 3, 1.0f);    // dry
    device->SetDspParameter(echo, 4, 0.5f);    // wet
    device->GetMasterSubMix(&master);
    device->AddDSP(master, echo);
    if (!device->CreateChannel(u"arpeggio", source, nullptr, &channel, &error)) {
        std::fprintf(stderr, "AuDemo: no channel (error %d)\n", error);
        return 1;
    }
    device->Play(channel);

    // Rounds down to whole 10 ms blocks: 1.005 s is about 48240 frames and becomes 48000.
    const unsigned frames = static_cast<unsigned>(seconds * RATE) / 480 * 480;
    bool ok = true;
    if (outPath) {
        std::vector<float> stereo(static_cast<size_t>(frames) * 2);
        AuOutputGetManual()->Render(stereo.data(), frames);
        ok = AuDemoWriteWav(outPath, stereo);
        std::printf(ok ? "AuDemo: wrote %.1f s to %s\n" : "AuDemo: could not write %.1f s to %s\n", seconds, outPath);
    } else {
        // 48 frames make a millisecond, so 4 s gives 4000 ms and 200 steps. Sleeps that overrun
        // add to the playing time.
        for (unsigned ms = 0; ms < frames / 48; ms += 20) {
            device->Update();
            ThreadSleep(20);
        }
    }
    // The channel is stopped and the device updated before the source it plays from is released.
    device->Stop(channel);
    device->Release(echo);
    device->Update();
    device->Release(source);
    device->ShutDown();
    AudioDeviceSetUpdateActive(false);
    return ok ? 0 : 1;
}
