#pragma once
// The audio engine's two threads and their guards.
//
// The game thread is fixed lazily: the first game-side call stores its
// thread, and every later game-side call must come from it. The audio thread
// stores itself when its start-up begins. A guarded call on the wrong thread
// is fatal, with a text that names the caller's source place.

#include <cstdint>

// True on the game thread, fixing it first when none is stored.
bool AuIsVaraThread();
// True on the audio thread (false before it has started).
bool AuIsAudioThread();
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
