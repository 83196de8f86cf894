#pragma once
// The render path: turns the voices, channel groups and effect units into
// 10 ms stereo float blocks at 48 kHz. It runs on the output's thread (the
// SDL callback or the null sink's thread; the caller itself for the manual
// null sink) and never locks, allocates or decodes: commands from the audio
// thread arrive through a ring, decoded audio through each stream's ring.

#include <atomic>
#include <cstdint>

#include "Engine/Audio/Mix/AuMixInternal.h"

class CAuMixStreamer;

using AuCommandRing = TAuSpscRing<AuMixCommand, 16384>;

class CAuMixRenderer {
public:
    void Init(AuCommandRing* commands, AuVoice* voices, AuDspUnit* head, AuDspUnit* target, AuChannelGroup* master,
              AuDspUnit* reverb, uint8_t interpolation);
    // The stream thread, woken after a render that read from its streams and
    // before a wait for one.
    void SetStreamer(CAuMixStreamer* streamer) { m_streamer = streamer; }
    // frames of interleaved stereo. waitStreams: the manual sink's mode, which
    // waits for streamed voices so that the result does not depend on timing.
    void Render(float* out, unsigned frames, bool waitStreams);
    // Applies the queued commands without rendering (the audio thread calls it
    // only when no output thread renders, and never concurrently with Render).
    void DrainCommands();

    uint64_t Clock() const { return m_clock.load(std::memory_order_acquire); }
    // Render time as a percentage of real time.
    float CpuPercent() const { return m_cpuPercent.load(std::memory_order_relaxed); }
    // The last `count` output samples of one channel, oldest first.
    void ReadHistory(float* out, unsigned count, unsigned channel) const;

private:
    void RenderBlock(float* out, bool waitStreams);
    void Apply(const AuMixCommand& command);
    void ApplyVoiceField(AuVoice& voice, const AuMixCommand& command);
    void ApplyVoiceFrame(AuVoice& voice, const AuMixCommand& command);
    // Adds the voice's block to dst (interleaved stereo).
    void RenderVoice(AuVoice& voice, float* dst, bool waitStreams);
    unsigned Fetch(AuVoice& voice, float* window, int64_t* sources, unsigned count, bool waitStreams);
    void VoiceGains(const AuVoice& voice, float* left, float* right, float* dopplerFactor) const;
    float* Process(AuDspUnit* unit);
    void AddGroup(AuChannelGroup* group);
    void RemoveGroup(AuChannelGroup* group);

    AuCommandRing* m_commands = nullptr;
    AuVoice* m_voices = nullptr;
    AuDspUnit* m_head = nullptr;
    AuDspUnit* m_target = nullptr;
    AuChannelGroup* m_master = nullptr;
    AuDspUnit* m_reverb = nullptr;
    uint8_t m_interpolation = 1;

    unsigned m_activeSlots[AU_MIX_VOICES] = {};
    unsigned m_activeCount = 0;
    AuChannelGroup* m_groups[AU_MIX_VOICES] = {};
    unsigned m_groupCount = 0;
    float m_reverbSend[AU_MIX_BLOCK_FLOATS] = {};
    float m_voiceOut[AU_MIX_BLOCK_FLOATS] = {};
    float m_window[(AU_MIX_HISTORY + AU_MIX_MAX_STEP * AU_MIX_BLOCK + 8) * AU_MAX_SOURCE_CHANNELS] = {};
    int64_t m_windowSource[AU_MIX_HISTORY + AU_MIX_MAX_STEP * AU_MIX_BLOCK + 8] = {};
    float m_stage[AU_MIX_BLOCK_FLOATS] = {};
    unsigned m_stageLeft = 0;
    uint64_t m_block = 0;
    std::atomic<uint64_t> m_clock{0};
    std::atomic<float> m_cpuPercent{0.0f};
    CAuMixStreamer* m_streamer = nullptr;
    bool m_streamsRead = false;
    AuVector m_listener[4];  // position, velocity, forward, up
    float m_dopplerScale = 1.0f;
    std::atomic<float> m_history[AU_MIX_SPECTRUM_FRAMES * AU_MIX_CHANNELS];
    std::atomic<uint32_t> m_historyWrite{0};
};
