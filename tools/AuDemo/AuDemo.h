#pragma once
// The audio demo's shared pieces.

#include <cstdint>
#include <string>
#include <vector>

// A 16-bit stereo 48 kHz WAV file, written through the platform file layer.
bool AuDemoWriteWav(const char* utf8Path, const std::vector<float>& stereo);
// The settings and bank demo: a snapshot change and a music cross-fade, to
// the device (play) or a WAV file. The device is started; returns the exit code.
int AuDemoBankRun(bool play, const char* outPath, double seconds);
// An emitter moving behind a wall while a script plays on it: its occlusion
// printed each second and heard as a duller, quieter sound.
int AuDemoScriptRun(bool play, const char* outPath, double seconds);

struct PackFieldDef;

// Shared by the demos: files held in memory behind the asset layer, a pack
// file of one chunk as the pack writer makes it, a tone as a sound file, and
// the engine started on the demo's settings file, its clock following the
// rendered audio when writing a file (play false); false, with a message,
// when the settings do not load.
void AuDemoUseMemoryFiles();
std::vector<uint8_t> AuDemoPackFile(uint32_t type, uint32_t chunk, unsigned version, const PackFieldDef* schema,
                                    const void* data);
void AuDemoPutFile(const std::u16string& path, std::vector<uint8_t> bytes);
std::vector<uint8_t> AuDemoToneFile(double seconds, const std::vector<double>& notes);
// Interleaved stereo samples at 48 kHz: a chord of the notes (Hz) with a
// slow swell, or with melody the notes in turn, a quarter second each; and
// such samples as a sound file (Ogg Vorbis in a sound pack file; mono
// samples with channels 1).
std::vector<float> AuDemoTone(double seconds, const std::vector<double>& notes, bool melody);
std::vector<uint8_t> AuDemoSoundFile(const std::vector<float>& pcm, unsigned channels = 2);
// An audio script file of one metasound (name, category) that starts with
// the script and loops the sound file for good, fading in over 0.3 s.
std::vector<uint8_t> AuDemoLoopScriptFile(const char16_t* soundPath, const char* name, const char* category);
bool AuDemoStartEngine(bool play);

class IAudioDevice;

// The demos' output, one 10 ms frame at a time: to the device in real time
// (play), or rendered by hand, gathered and written to a WAV file.
class CAuDemoOutput {
public:
    CAuDemoOutput(bool play, IAudioDevice* device);
    // Ends the frame: waits out its 10 ms, or renders it and moves the clock on.
    void EndFrame();
    // Writes what was rendered to outPath, when one is given, and says so;
    // the exit code.
    int Write(const char* outPath, double seconds) const;

private:
    bool m_play;
    IAudioDevice* m_device;
    uint32_t m_now;
    std::vector<float> m_block;
    std::vector<float> m_stereo;
};
