#pragma once
// Where the mixer's blocks go. CAuSdlOutput plays them on an SDL audio
// device; CAuNullOutput discards them, either in real time on a thread of its
// own ("nosound", no device, the fallback) or only when its owner calls
// Render (tests: deterministic, sample by sample).

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

class CThread;

// The render entry the output calls: interleaved stereo floats at 48 kHz.
class IAuRenderSource {
public:
    virtual void RenderOutput(float* out, unsigned frames, bool waitStreams) = 0;

protected:
    ~IAuRenderSource() = default;
};

class IAuOutput {
public:
    virtual ~IAuOutput() = default;
    virtual bool Start(IAuRenderSource* source) = 0;
    virtual void Stop() = 0;
    virtual bool IsNoSound() const = 0;
    // True when nothing renders unless the owner calls Render.
    virtual bool IsManual() const { return false; }
};

// SDL's playback devices: a device's id is the first 16 bytes of the SHA-256
// of its name; the all-zero id is the system default.
struct AuOutputDevice {
    Guid guid{};
    TString<char16_t> name;
};
// Lists the devices of the current SDL audio driver (starting SDL's audio
// subsystem when needed); false when SDL audio cannot start.
bool AuSdlListDevices(TArray<AuOutputDevice>* out);
Guid AuSdlDeviceGuid(const char* utf8Name);
// The number of playback devices, or -1 without SDL audio.
int AuSdlCountDevices();
// The frames the SDL output has handed to its device since it last opened
// (0 before): where in the device's stream the mix stands.
uint64_t AuSdlFramesPlayed();

class CAuSdlOutput final : public IAuOutput {
public:
    // A null or empty name opens the default device.
    explicit CAuSdlOutput(const char16_t* deviceName);
    ~CAuSdlOutput() override;
    bool Start(IAuRenderSource* source) override;
    void Stop() override;
    bool IsNoSound() const override { return false; }

private:
    static void Callback(void* user, uint8_t* stream, int bytes);
    TString<char16_t> m_name;
    uint32_t m_device = 0;
    IAuRenderSource* m_source = nullptr;
};

class CAuNullOutput final : public IAuOutput {
public:
    explicit CAuNullOutput(bool manual);
    ~CAuNullOutput() override;
    bool Start(IAuRenderSource* source) override;
    void Stop() override;
    bool IsNoSound() const override { return true; }
    bool IsManual() const override { return m_manual; }
    // Manual mode: renders frames into out (interleaved stereo), waiting for
    // streamed voices so that the result never depends on timing.
    void Render(float* out, unsigned frames);

private:
    static unsigned ThreadProc(class IThread* thread, void* argument);
    bool m_manual;
    IAuRenderSource* m_source = nullptr;
    CThread* m_thread = nullptr;
};

// Which output the device opens: the tests choose the manual null sink.
enum AuOutputChoice : int {
    AU_OUTPUT_AUTO = 0,         // SDL, falling back to the real-time null sink
    AU_OUTPUT_NULL = 1,         // the real-time null sink
    AU_OUTPUT_NULL_MANUAL = 2,  // the manual null sink
};
void AuOutputSetChoice(int choice);
int AuOutputGetChoice();
// The manual null sink of the running device, or null.
CAuNullOutput* AuOutputGetManual();
