#pragma once
// The audio engine's two threads and their guards.
//
// The game thread is fixed lazily: the first game-side call stores its
// thread, and every later game-side call must come from it. The audio thread
// stores itself when its start-up begins. A guarded call on the wrong thread
// is fatal, with a text that names the caller's source place.

#include <atomic>
#include <cstdint>

// The two checks run several times in every frame and audio update, so they
// are inline: a load of each side, the caller's id read from this thread's
// own copy.
namespace AuThreadIds {
extern std::atomic<uint64_t> g_vara;
extern std::atomic<uint64_t> g_audio;
// The calling thread's id once it was read, else 0.
extern constinit thread_local uint64_t t_self;
uint64_t ReadSelf();
inline uint64_t Self() {
    const uint64_t id = t_self;
    return id ? id : ReadSelf();
}
// Stores self as the game thread when none is stored; true when it is it.
bool ClaimVara(uint64_t self);
}  // namespace AuThreadIds

// True on the game thread, fixing it first when none is stored.
inline bool AuIsVaraThread() {
    const uint64_t self = AuThreadIds::Self();
    const uint64_t stored = AuThreadIds::g_vara.load(std::memory_order_acquire);
    return stored ? stored == self : AuThreadIds::ClaimVara(self);
}
// True on the audio thread (false before it has started).
inline bool AuIsAudioThread() {
    const uint64_t id = AuThreadIds::g_audio.load(std::memory_order_acquire);
    return id != 0 && id == AuThreadIds::Self();
}
// Stores the calling thread as the game thread (start-up and restart).
void AuSetVaraThread();
void AuSetAudioThread(uint64_t threadId);
uint64_t AuGetAudioThreadId();
// Forgets both threads (tests that start a fresh engine on a new thread).
void AuResetThreads();

// The fatal report of a wrong-thread call.
[[noreturn]] void AuWrongThread(bool wantVara, const char* sourcePath, unsigned line);

#define AU_ASSERT_VARA_THREAD() (AuIsVaraThread() ? (void)0 : AuWrongThread(true, __FILE__, __LINE__))
#define AU_ASSERT_AUDIO_THREAD() (AuIsAudioThread() ? (void)0 : AuWrongThread(false, __FILE__, __LINE__))

// Assertion texts of the audio engine, formatted into one shared buffer that
// the next call overwrites; for callers on their way to a fatal report.
const char* AuAssertFloatText(float value, const char* path, int line);
const char* AuAssertIndexText(int index, int count, const char* path, int line);
const char* AuAssertIntegerText(int value, const char* path, int line);
const char* AuAssertPointerText(const char* path, int line);
const char* AuVaraThreadText(const char* path, int line);
const char* AuAudioThreadText(const char* path, int line);
