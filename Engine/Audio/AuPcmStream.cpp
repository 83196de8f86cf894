/*
 * Plays PCM that game code writes, by passing it through a ring buffer from the writer's thread to
 * the mixer. Opening claims a slot and posts a command; the audio thread then creates the source
 * and channel and marks the slot playing. From there the mixer pulls frames through Fill, which
 * gives silence when the ring runs dry. Closing marks the slot and posts a second command, whose
 * handler tears the channel down and frees the slot. The threads share the slot's atomics: its
 * state decides who may act on it, and the two indices divide the ring between writer and reader.
 */
#include "Engine/Audio/AuPcmStream.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/Mix/AuMixInternal.h"

namespace {

// A slot goes from free to opening, then to playing or failed, then closing and free again. A
// failed slot stays taken until its stream is closed.
enum : int { SLOT_FREE, SLOT_OPENING, SLOT_PLAYING, SLOT_FAILED, SLOT_CLOSING };

constexpr unsigned NAME_CHARS = 64;

// One stream: a single-writer single-reader ring of stereo frames between
// the writer's thread and the mixer's stream thread.
class CPcmSlot final : public IAuPcmProducer {
public:
    // What is written is heard within a few hundredths of a second.
    unsigned MaxLeadFrames() const override { return 2048; }
    void Fill(int channels, void* buffer, unsigned bytes) override {
        auto* out = static_cast<int16_t*>(buffer);
        const unsigned perFrame = static_cast<unsigned>(std::max(channels, 1));
        // Whole frames only: 1024 bytes for 6 channels give 1024 / 12 = 85 frames, with 4 bytes
        // left over.
        const uint32_t wanted = bytes / (sizeof(int16_t) * perFrame);
        uint32_t done = 0;
        if (state.load(std::memory_order_acquire) == SLOT_PLAYING && !paused.load(std::memory_order_acquire)) {
            // A flush counts as having read up to flushTo, so the later of the two positions is
            // where reading resumes.
            uint64_t read = std::max(readIndex.load(std::memory_order_relaxed), flushTo.load(std::memory_order_acquire));
            const uint64_t written = writeIndex.load(std::memory_order_acquire);
            // Keeps the unsigned difference below from wrapping round to a huge frame count.
            read = std::min(read, written);
            done = static_cast<uint32_t>(std::min<uint64_t>(written - read, wanted));
            const float gain = std::bit_cast<float>(volume.load(std::memory_order_relaxed));
            for (uint32_t i = 0; i < done; ++i) {
                const int16_t* frame = &frames[((read + i) % AU_PCM_STREAM_FRAMES) * 2];
                for (unsigned c = 0; c < perFrame; ++c) {
                    // The ring holds stereo: mono output takes the left sample alone, and channels
                    // past the second repeat the right one.
                    const float sample = static_cast<float>(frame[c < 2 ? c : 1]) * gain;
                    out[i * perFrame + c] = static_cast<int16_t>(std::clamp(sample, -32768.0f, 32767.0f));
                }
            }
            // Release order hands the ring space back only after the samples have been copied out
            // of it.
            readIndex.store(read + done, std::memory_order_release);
            played.fetch_add(done, std::memory_order_relaxed);
        }
        // Silences what the ring could not supply, and the odd bytes too: with 60 of those 85
        // frames done, 25 * 12 + 4 = 304 bytes are cleared.
        std::memset(out + done * perFrame, 0, (wanted - done) * perFrame * sizeof(int16_t) + bytes % (sizeof(int16_t) * perFrame));
    }

    // Relaxed stores are enough because the slot is still in the opening state, in which Fill does
    // not touch the ring.
    void Reset() {
        writeIndex.store(0, std::memory_order_relaxed);
        readIndex.store(0, std::memory_order_relaxed);
        flushTo.store(0, std::memory_order_relaxed);
        volume.store(std::bit_cast<uint32_t>(1.0f), std::memory_order_relaxed);
        paused.store(false, std::memory_order_relaxed);
        written.store(0, std::memory_order_relaxed);
        played.store(0, std::memory_order_relaxed);
        dropped.store(0, std::memory_order_relaxed);
    }

    std::atomic<int> state{SLOT_FREE};
    // Frame counts since the slot was opened; they only grow, and are taken modulo the ring size
    // when a frame is addressed. Equal read and write counts therefore mean empty, and a
    // difference of the ring size means full.
    std::atomic<uint64_t> writeIndex{0}, readIndex{0}, flushTo{0};
    // The bits of a float, converted with bit_cast on both sides.
    std::atomic<uint32_t> volume{std::bit_cast<uint32_t>(1.0f)};
    std::atomic<bool> paused{false};
    std::atomic<uint64_t> written{0}, played{0}, dropped{0};
    // The audio thread's.
    AuSource* source = nullptr;
    AuChannel* channel = nullptr;
    char16_t name[NAME_CHARS] = {};
    int16_t frames[AU_PCM_STREAM_FRAMES * 2] = {};
};

CPcmSlot g_slots[AU_PCM_STREAMS];

// Null for an index out of range, which includes the -1 of a failed open, so calls on such a
// stream do nothing.
CPcmSlot* Slot(int stream) {
    return stream >= 0 && stream < static_cast<int>(AU_PCM_STREAMS) ? &g_slots[stream] : nullptr;
}

}  // namespace

uint32_t AuPcmStreamRate() { return AU_MIX_RATE; }

int AuPcmStreamOpen(const char16_t* name) {
    if (!Audio::ContextGet().VaraHalf().IsRunning())
        return -1;
    for (unsigned i = 0; i < AU_PCM_STREAMS; ++i) {
        CPcmSlot& slot = g_slots[i];
        int expected = SLOT_FREE;
        // The exchange claims the slot in one step, so two opens cannot get the same one.
        if (!slot.state.compare_exchange_strong(expected, SLOT_OPENING, std::memory_order_acq_rel))
            continue;
        slot.Reset();
        StrCopy(slot.name, name ? name : u"video", NAME_CHARS);
        if (!AudioContext().PostAudioCommand(Audio::AUDIO_CMD_PCM_STREAM_START, nullptr, i)) {
            slot.state.store(SLOT_FREE, std::memory_order_release);
            return -1;
        }
        return static_cast<int>(i);
    }
    return -1;
}

void AuPcmStreamClose(int stream) {
    CPcmSlot* slot = Slot(stream);
    if (!slot)
        return;
    // Leaving the playing state makes Fill give silence from its next call, before the audio
    // thread has handled the stop.
    slot->state.store(SLOT_CLOSING, std::memory_order_release);
    // Without a running engine nothing plays the stream any more.
    if (!Audio::ContextGet().VaraHalf().IsRunning() ||
        !AudioContext().PostAudioCommand(Audio::AUDIO_CMD_PCM_STREAM_STOP, nullptr, static_cast<uint64_t>(stream)))
        slot->state.store(SLOT_FREE, std::memory_order_release);
}

void AuPcmStreamWrite(int stream, const int16_t* frames, uint32_t count) {
    CPcmSlot* slot = Slot(stream);
    if (!slot)
        return;
    const uint64_t write = slot->writeIndex.load(std::memory_order_relaxed);
    const uint64_t read = std::max(slot->readIndex.load(std::memory_order_acquire),
                                   slot->flushTo.load(std::memory_order_relaxed));
    // With 70000 written and 10000 read, 60000 frames are held and 5536 fit; a write of 8000 then
    // drops the last 2464.
    const uint64_t room = AU_PCM_STREAM_FRAMES - std::min<uint64_t>(write - std::min(read, write), AU_PCM_STREAM_FRAMES);
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, room));
    for (uint32_t i = 0; i < n; ++i) {
        int16_t* frame = &slot->frames[((write + i) % AU_PCM_STREAM_FRAMES) * 2];
        frame[0] = frames[i * 2];
        frame[1] = frames[i * 2 + 1];
    }
    // Publishes the frames only after their samples are in place; the mixer's acquire load pairs
    // with this.
    slot->writeIndex.store(write + n, std::memory_order_release);
    slot->written.fetch_add(n, std::memory_order_relaxed);
    slot->dropped.fetch_add(count - n, std::memory_order_relaxed);
}

void AuPcmStreamSetVolume(int stream, float volume) {
    if (CPcmSlot* slot = Slot(stream))
        slot->volume.store(std::bit_cast<uint32_t>(std::clamp(volume, 0.0f, 1.0f)), std::memory_order_relaxed);
}

void AuPcmStreamSetPaused(int stream, bool paused) {
    if (CPcmSlot* slot = Slot(stream))
        slot->paused.store(paused, std::memory_order_release);
}

// Leaves readIndex to the mixer and moves only flushTo. With 5000 written and 3000 read, the 2000
// frames between are skipped and do not count as played.
void AuPcmStreamFlush(int stream) {
    if (CPcmSlot* slot = Slot(stream))
        slot->flushTo.store(slot->writeIndex.load(std::memory_order_relaxed), std::memory_order_release);
}

// The counts are loaded one by one, so they need not belong to the same instant while the stream
// runs.
AuPcmStreamCounts AuPcmStreamGetCounts(int stream) {
    const CPcmSlot* slot = Slot(stream);
    if (!slot)
        return {};
    return {slot->written.load(std::memory_order_relaxed), slot->played.load(std::memory_order_relaxed),
            slot->dropped.load(std::memory_order_relaxed)};
}

void AuPcmStreamStartOnAudio(int stream) {
    CPcmSlot* slot = Slot(stream);
    // A stream closed before this command ran is no longer opening and must not be started; its
    // stop command frees the slot.
    if (!slot || slot->state.load(std::memory_order_acquire) != SLOT_OPENING)
        return;
    IAudioDevice* device = AudioDeviceGet();
    AuChannelGroup* master = nullptr;
    int error = CHANNEL_ERROR_NONE;
    if (!device || !device->CreateSource(slot->name, static_cast<IAuPcmProducer*>(slot), 0, SOURCE_FLAG_DSP_STREAM, 0,
                                         &slot->source) ||
        !device->GetMasterSubMix(&master) ||
        !device->CreateChannel(slot->name, slot->source, master, &slot->channel, &error)) {
        // The chain stops at its first failure, so the source may exist already even though no
        // channel does.
        if (device && slot->source)
            device->Release(slot->source);
        slot->source = nullptr;
        slot->channel = nullptr;
        slot->state.store(SLOT_FAILED, std::memory_order_release);
        return;
    }
    device->SetVolume(slot->channel, 1.0f);
    device->Play(slot->channel);
    // Set last: Fill gives silence until it sees this state, even if the mixer pulls right after
    // Play.
    slot->state.store(SLOT_PLAYING, std::memory_order_release);
}

void AuPcmStreamStopOnAudio(int stream) {
    CPcmSlot* slot = Slot(stream);
    if (!slot)
        return;
    IAudioDevice* device = AudioDeviceGet();
    if (device && slot->channel)
        device->Stop(slot->channel);
    if (device && slot->source)
        device->Release(slot->source);
    // Both handles are cleared before the slot is freed, since an open may claim it as soon as the
    // state changes. After a failed start they are null already and only the state is reset.
    slot->channel = nullptr;
    slot->source = nullptr;
    slot->state.store(SLOT_FREE, std::memory_order_release);
}
