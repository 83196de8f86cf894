#pragma once
// Sound the game makes itself (a video's tracks) played through the mixer:
// a stream of interleaved signed 16-bit stereo frames at the mixer's rate,
// written from any one thread and played on a channel of the master mix.
// Opening and closing go to the audio thread as commands; the volume, the
// pause and the flush are read by the mixer as it pulls the frames. The
// streams are a few slots that live as long as the program, so that the
// mixer may read one after its channel stopped.

#include <cstdint>

constexpr unsigned AU_PCM_STREAMS = 4;
// Frames a stream buffers ahead of the mixer (over a second).
constexpr uint32_t AU_PCM_STREAM_FRAMES = 1u << 16;

// The frames a second every stream plays at.
uint32_t AuPcmStreamRate();
// Game thread: a free stream, its channel asked of the audio thread; -1
// without a running audio engine or a free stream.
int AuPcmStreamOpen(const char16_t* name);
// Game thread: stops the channel; the stream is free again once the audio
// thread has stopped it.
void AuPcmStreamClose(int stream);
// The writer's thread: frames that do not fit are dropped (counted).
void AuPcmStreamWrite(int stream, const int16_t* frames, uint32_t count);
// Any thread.
void AuPcmStreamSetVolume(int stream, float volume);  // 0 to 1
void AuPcmStreamSetPaused(int stream, bool paused);
void AuPcmStreamFlush(int stream);

// What a stream has done, for tests and figures: frames written, frames the
// mixer took, frames dropped for want of room.
struct AuPcmStreamCounts {
    uint64_t written, played, dropped;
};
AuPcmStreamCounts AuPcmStreamGetCounts(int stream);

// Audio thread: the commands' work.
void AuPcmStreamStartOnAudio(int stream);
void AuPcmStreamStopOnAudio(int stream);
