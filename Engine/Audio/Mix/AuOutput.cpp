// SDL and null outputs.

#include "Engine/Audio/Mix/AuOutput.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Crypt/CptSha256.h"

namespace {

std::atomic<int> s_choice{AU_OUTPUT_AUTO};
// One counter serves all SDL outputs. The callback adds to it on SDL's own thread, and since no
// other data is published through it, relaxed order is enough.
constinit std::atomic<uint64_t> s_sdlFramesPlayed{0};
// 480 frames are 10 ms at 48 kHz, the same length as one sleep of the thread that renders them.
constexpr unsigned NULL_BLOCK = 480;

bool SdlAudioUp() {
    // SDL counts the inits of a subsystem, so one that is already up is left alone; otherwise each
    // repeated device count would raise that number.
    if (SDL_WasInit(SDL_INIT_AUDIO))
        return true;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace

void AuOutputSetChoice(int choice) { s_choice.store(choice, std::memory_order_release); }
int AuOutputGetChoice() { return s_choice.load(std::memory_order_acquire); }

// The id depends on the name alone, so it survives a change in SDL's device order, but two devices
// with the same name share one id.
Guid AuSdlDeviceGuid(const char* utf8Name) {
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    CryptSha256One(digest, utf8Name, std::strlen(utf8Name));
    Guid guid;
    std::memcpy(&guid, digest, sizeof guid);
    return guid;
}

int AuSdlCountDevices() {
    if (!SdlAudioUp())
        return -1;
    return SDL_GetNumAudioDevices(0);
}

bool AuSdlListDevices(TArray<AuOutputDevice>* out) {
    out->Clear();
    if (!SdlAudioUp())
        return false;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        // SDL returns null for an index it cannot name; such a device is left out, so the list may
        // be shorter than the count.
        if (!name)
            continue;
        AuOutputDevice& device = out->New();
        device.guid = AuSdlDeviceGuid(name);
        device.name.AssignUtf8(name);
    }
    return true;
}

CAuSdlOutput::CAuSdlOutput(const char16_t* deviceName) {
    if (deviceName)
        m_name = deviceName;
}

CAuSdlOutput::~CAuSdlOutput() { Stop(); }

void CAuSdlOutput::Callback(void* user, uint8_t* stream, int bytes) {
    CAuSdlOutput* self = static_cast<CAuSdlOutput*>(user);
    // A frame is two floats, 8 bytes: a request for 4096 bytes renders 512 frames.
    const unsigned frames = static_cast<unsigned>(bytes) / (2 * sizeof(float));
    self->m_source->RenderOutput(reinterpret_cast<float*>(stream), frames, false);
    s_sdlFramesPlayed.fetch_add(frames, std::memory_order_relaxed);
}

uint64_t AuSdlFramesPlayed() { return s_sdlFramesPlayed.load(std::memory_order_relaxed); }

bool CAuSdlOutput::Start(IAuRenderSource* source) {
    if (!SdlAudioUp())
        return false;
    // Must be set before the device runs, because the callback uses it without a null check.
    m_source = source;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = Callback;
    want.userdata = this;
    // Declared outside the branch so that the converted name is still alive when the open call
    // reads it.
    TString<char> name;
    if (!m_name.IsEmpty())
        name.AssignToUtf8(m_name.Str());
    SDL_AudioSpec have{};
    s_sdlFramesPlayed.store(0, std::memory_order_relaxed);
    // The final 0 permits no change of format, so SDL converts for the hardware and the callback
    // keeps getting 48 kHz stereo floats.
    m_device = SDL_OpenAudioDevice(m_name.IsEmpty() ? nullptr : name.Str(), 0, &want, &have, 0);
    if (!m_device)
        return false;
    // SDL opens a device paused; no callback comes until this call.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void CAuSdlOutput::Stop() {
    if (!m_device)
        return;
    // SDL lets a running callback finish before this returns, so the source is no longer used
    // afterwards.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
}

CAuNullOutput::CAuNullOutput(bool manual) : m_manual(manual) {}

CAuNullOutput::~CAuNullOutput() { Stop(); }

unsigned CAuNullOutput::ThreadProc(IThread* thread, void* argument) {
    CAuNullOutput* self = static_cast<CAuNullOutput*>(argument);
    float block[NULL_BLOCK * 2];
    // Renders in real time against the clock, catching up after a late wake.
    uint64_t rendered = 0;
    const int64_t frequency = TimeGetPerfFrequency();
    const int64_t start = TimeGetPerfCounter();
    for (;;) {
        const int64_t now = TimeGetPerfCounter();
        // The frames that should exist by now, counted from the start so that rounding does not
        // add up. Waking at 35 ms gives 1680: three blocks (1440) are rendered and the other 240
        // wait for a later pass.
        const uint64_t due = static_cast<uint64_t>((now - start) * 48000 / frequency);
        while (rendered + NULL_BLOCK <= due) {
            self->m_source->RenderOutput(block, NULL_BLOCK, false);
            rendered += NULL_BLOCK;
        }
        if (thread->Sleep(10) == THREAD_SLEEP_STOP)
            break;
    }
    return 0;
}

bool CAuNullOutput::Start(IAuRenderSource* source) {
    m_source = source;
    if (m_manual)
        return true;
    return ThreadCreate(ThreadProc, this, u"Audio Null Output", &m_thread);
}

void CAuNullOutput::Stop() {
    if (!m_thread)
        return;
    // The thread reads this object and its source until it ends, so the wait comes before the
    // release.
    m_thread->StopAndWait();
    m_thread->Release();
    m_thread = nullptr;
}

void CAuNullOutput::Render(float* out, unsigned frames) {
    // Before Start there is no source, and out is left untouched.
    if (m_source)
        m_source->RenderOutput(out, frames, true);
}
