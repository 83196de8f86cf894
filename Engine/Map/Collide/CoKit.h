#pragma once
// The physics kit's process-wide and per-thread set-up, its memory and its
// error reports. The kit (Bullet) takes every heap block through the memory
// API in the category "Collide Havok"; the system start is reference counted
// and the thread that starts it owns its per-thread record. There is no
// collision thread: any thread that runs kit code starts its own record,
// named "Thread%02d" after its operating-system id.

#include <cstddef>
#include <cstdint>

// Thread flags of the per-thread record.
constexpr uint32_t THREAD_FLAG_SYSTEM = 1;  // this thread started the kit system
constexpr uint32_t THREAD_FLAG_CLIENT = 2;  // the client context thread
constexpr uint32_t THREAD_FLAG_SERVER = 4;  // never set by the client

// The kit's solver frame buffer.
constexpr size_t COLLIDE_KIT_FRAME_BYTES = 0x600000;

void CollideSystemInit();
void CollideSystemQuit();
void CollideThreadInit(uint32_t flags);
void CollideThreadQuit(uint32_t flags);
// The thread-resource hooks of the client context thread (flags bit 0: the
// client thread itself).
int CollideOnThreadResourcesInit(uint32_t flags);
void CollideOnThreadResourcesQuit(uint32_t flags);

// For tests and the memory statistics: whether the system runs, its start
// count, the calling thread's flags (0 without a record) and kit name.
bool CollideSystemIsStarted();
int CollideSystemGetRefCount();
uint32_t CollideThreadGetFlags();
const char* CollideThreadGetName();
// "Thread%02d" for an operating-system thread id.
void CollideFormatThreadName(uint64_t threadId, char* out, unsigned outChars);

// Bytes the kit holds through the program's allocator.
uint64_t CollideKitGetAllocatedBytes();
// Appends a statistics line of the kit's memory to the text.
void CollideKitGetMemoryStatistics(char* out, unsigned outChars);

// The kit's message report: type 0 none, 1 warning, 2 assertion, 3 error
// (fatal: the process ends through the assertion path), other unknown.
// Logs "HAVOK %s %s (%d): %s" at severity Debug, cut to 256 characters;
// returns true for assertions and errors.
bool CollideKitReportMessage(int type, int id, const char* description, const char* file, int line);
// The kit's base-system report: logged unchanged, never as a format.
void CollideKitReport(const char* text);

// A reader over a byte range (the kit's stream reader over chunk bytes).
class CCollideMemoryReader {
public:
    CCollideMemoryReader(const void* data, size_t length) : m_data(static_cast<const uint8_t*>(data)), m_length(length) {}
    bool IsOk() const { return m_position < m_length; }
    // Copies min(bytes, what is left) and returns the count.
    size_t Read(void* buffer, size_t bytes);

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_position = 0;
};
