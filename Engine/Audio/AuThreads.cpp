// Thread guards and the audio engine's assertion texts.

#include "Engine/Audio/AuThreads.h"

#include <atomic>
#include <cstdlib>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"

namespace AuThreadIds {

// An id of 0 means no thread is stored, for both of these.
std::atomic<uint64_t> g_vara{0};
std::atomic<uint64_t> g_audio{0};
// Filled by the first ReadSelf on each thread; later checks skip the system call.
constinit thread_local uint64_t t_self = 0;

uint64_t ReadSelf() {
    t_self = ThreadGetCurrentId();
    return t_self;
}

// The first thread to ask becomes the game thread. Once it is set, a plain
// load answers: the exchange, a locked instruction, only runs while unset.
bool ClaimVara(uint64_t self) {
    // A failed exchange writes the id it found into stored. If threads 7 and 9 race, 7 wins and
    // gets true, while 9 finds 7 in stored and gets false. A repeated claim by 7 still gets true.
    uint64_t stored = 0;
    if (g_vara.compare_exchange_strong(stored, self, std::memory_order_acq_rel))
        return true;
    return stored == self;
}

}  // namespace AuThreadIds

namespace {

constexpr unsigned MESSAGE_CHARS = 512;
char s_message[MESSAGE_CHARS];
constinit CCriticalSection s_messageLock;

}  // namespace

// Overwrites whichever thread was stored, unlike ClaimVara, which leaves an earlier claim
// standing.
void AuSetVaraThread() { AuThreadIds::g_vara.store(ThreadGetCurrentId(), std::memory_order_release); }
void AuSetAudioThread(uint64_t threadId) { AuThreadIds::g_audio.store(threadId, std::memory_order_release); }
uint64_t AuGetAudioThreadId() { return AuThreadIds::g_audio.load(std::memory_order_acquire); }

// Afterwards the next game-side check claims the role for its own thread, while audio-side checks
// fail until AuSetAudioThread runs. The cached t_self values stay, as a thread keeps its id.
void AuResetThreads() {
    AuThreadIds::g_vara.store(0, std::memory_order_release);
    AuThreadIds::g_audio.store(0, std::memory_order_release);
}

void AuWrongThread(bool wantVara, const char* sourcePath, unsigned line) {
    const char* text = wantVara ? AuVaraThreadText(sourcePath, static_cast<int>(line))
                                : AuAudioThreadText(sourcePath, static_cast<int>(line));
    // The text goes in as an argument, not as the format, so a percent sign in the path is printed
    // as it stands.
    ErrorAssertFailedFormat(sourcePath, line, "%s", text);
    // A configured handler that passes on must not let the call go ahead on
    // the wrong thread.
    std::abort();
}

namespace {

template <class... A>
const char* FormatShared(const char* format, const A&... args) {
    // Keeps two failing threads from mixing their texts in the buffer. The lock ends on return, so
    // it does not cover the caller's reading.
    CCriticalSectionScope scope(s_messageLock);
    StrPrintf(s_message, MESSAGE_CHARS, format, args...);
    return s_message;
}

}  // namespace

const char* AuAssertFloatText(float value, const char* path, int line) {
    return FormatShared("Float assert failed with %f. (File: %s, Line: %d)", value, path, line);
}
// The count is passed before the index because the text names the limit first: index 5 of 4 reads
// "index < 4) failed with index: 5".
const char* AuAssertIndexText(int index, int count, const char* path, int line) {
    return FormatShared("Index assert (index >= 0 && index < %d) failed with index: %d (File: %s, Line: %d)", count,
                        index, path, line);
}
const char* AuAssertIntegerText(int value, const char* path, int line) {
    return FormatShared("Integer assert failed with %d. (File: %s, Line: %d)", value, path, line);
}
const char* AuAssertPointerText(const char* path, int line) {
    return FormatShared("Pointer assert (ptr != NULL) failed. (File: %s, Line: %d)", path, line);
}
const char* AuVaraThreadText(const char* path, int line) {
    return FormatShared("This function is intended to be executed only in game thread. (File: %s, Line: %d)", path,
                        line);
}
const char* AuAudioThreadText(const char* path, int line) {
    return FormatShared("This function is intended to be executed only in audio thread. (File: %s, Line: %d)", path,
                        line);
}
