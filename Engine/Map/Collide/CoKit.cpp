// The kit's system and thread records, its allocator hooks and its reports.

#include "Engine/Map/Collide/CoKit.h"

#include <xmmintrin.h>

#include <LinearMath/btAlignedAllocator.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Map/Collide/CoSectionTransformer.h"

namespace {

// Keeps the physics kit's start count, a record for each thread that uses the kit, and the number
// of heap bytes the kit holds. The first CollideSystemInit marks its thread as the starter, routes
// Bullet's allocations through KitAlloc and KitFree and installs the section transformer; later
// calls just count. The start count and the records change under the lock in s_kit, while the byte
// count is atomic because the allocator hooks run without that lock. The report functions format a
// message and hand it to the log.
constexpr uint8_t COLLIDE_MEM_TAG = 7;
constexpr unsigned KIT_NAME_CHARS = 80;
constexpr unsigned KIT_REPORT_CHARS = 256;

struct CollideThreadRecord {
    // Roles are gathered by OR: a thread that started the kit and is also the client holds 1 | 2 =
    // 3.
    uint32_t threadFlags;
    char name[KIT_NAME_CHARS];
};

// Process-wide state of the kit: the start count, its lock and the count of
// bytes handed to the kit.
struct CollideKitThreads {
    CCriticalSection lock;
    int refCount = 0;
    uint64_t allocatedBytes = 0;
    bool hooksInstalled = false;
};
constinit CollideKitThreads s_kit;
// Null means the calling thread has no record. Being thread-local, it is read without the lock.
constinit thread_local CollideThreadRecord* t_threadLocalData = nullptr;

void* KitAlloc(size_t bytes) {
    void* block = MemAlloc(COLLIDE_MEM_TAG, bytes, 0, false, __FILE__, __LINE__, MemCategoryGetCollideHavok());
    // The block's real size is counted, not the requested one, so that KitFree, which gets only
    // the pointer, takes off the same amount.
    AtomicAdd64(&s_kit.allocatedBytes, static_cast<uint64_t>(MemSize(block)));
    return block;
}

void KitFree(void* block) {
    if (!block)
        return;
    // Unsigned wrap-around turns this addition into a subtraction: 100 bytes held and a 48 byte
    // block leave 52. The size has to be read before the block is freed.
    AtomicAdd64(&s_kit.allocatedBytes, 0 - static_cast<uint64_t>(MemSize(block)));
    MemFree(block, __FILE__, __LINE__);
}

// A second call on the same thread returns the present record with its flags and name untouched.
// Callers OR their bits in, so a new record has to start with threadFlags at 0.
CollideThreadRecord* MakeThreadRecord() {
    if (!t_threadLocalData) {
        t_threadLocalData = static_cast<CollideThreadRecord*>(
            MemAlloc(COLLIDE_MEM_TAG, sizeof(CollideThreadRecord), 0, true, __FILE__, __LINE__,
                     MemCategoryGetCollideHavok()));
        CollideFormatThreadName(ThreadGetCurrentId(), t_threadLocalData->name, KIT_NAME_CHARS);
    }
    return t_threadLocalData;
}

void FreeThreadRecord() {
    MemFree(t_threadLocalData, __FILE__, __LINE__);
    t_threadLocalData = nullptr;
}

}  // namespace

void CollideFormatThreadName(uint64_t threadId, char* out, unsigned outChars) {
    // The width is a minimum: id 7 gives "Thread07" and id 1234 gives "Thread1234".
    StrPrintf(out, outChars, "Thread%02I64u", threadId);
}

void CollideSystemInit() {
    CCriticalSectionScope scope(s_kit.lock);
    // The lock stays held through the set-up, so a second starter cannot return before the first
    // one has finished.
    if (s_kit.refCount++ != 0)
        return;
    MakeThreadRecord()->threadFlags |= THREAD_FLAG_SYSTEM;
    // Bullet's hooks are process-wide and blocks may be freed after a stop,
    // so they are installed once and stay.
    if (!s_kit.hooksInstalled) {
        btAlignedAllocSetCustom(KitAlloc, KitFree);
        s_kit.hooksInstalled = true;
    }
    // The core's section points reach the world through the current map.
    CollideInstallSectionTransformer();
}

void CollideSystemQuit() {
    CCriticalSectionScope scope(s_kit.lock);
    ASSERT(s_kit.refCount > 0);
    if (--s_kit.refCount != 0)
        return;
    if (t_threadLocalData)
        FreeThreadRecord();
}

void CollideThreadInit(uint32_t flags) {
    if (t_threadLocalData) {
        // A thread that has a record may come here just to add the client role to the system role,
        // and once only.
        ASSERT(flags & THREAD_FLAG_CLIENT);
        ASSERT(t_threadLocalData->threadFlags & THREAD_FLAG_SYSTEM);
        ASSERT(!(t_threadLocalData->threadFlags & THREAD_FLAG_SERVER));
        ASSERT(!(t_threadLocalData->threadFlags & THREAD_FLAG_CLIENT));
    }
    {
        CCriticalSectionScope scope(s_kit.lock);
        MakeThreadRecord()->threadFlags |= flags;
    }
    // Denormals slow the solver down by orders of magnitude.
    _mm_setcsr(_mm_getcsr() | 0x8000);
}

void CollideThreadQuit(uint32_t flags) {
    if (!t_threadLocalData)
        return;
    CCriticalSectionScope scope(s_kit.lock);
    // The starter's record outlives its client role: flags 3 without 2 leave 1, and the record
    // stays until CollideSystemQuit. Other threads lose the whole record, whichever flags they
    // pass.
    if (t_threadLocalData->threadFlags & THREAD_FLAG_SYSTEM) {
        t_threadLocalData->threadFlags &= ~flags;
        return;
    }
    FreeThreadRecord();
}

int CollideOnThreadResourcesInit(uint32_t flags) {
    // The system starts first so that a starting thread already carries the system flag that
    // CollideThreadInit asserts on an existing record.
    CollideSystemInit();
    if (flags & 1)
        CollideThreadInit(THREAD_FLAG_CLIENT);
    return 0;
}

void CollideOnThreadResourcesQuit(uint32_t flags) {
    if (flags & 1)
        CollideThreadQuit(THREAD_FLAG_CLIENT);
    CollideSystemQuit();
}

bool CollideSystemIsStarted() {
    CCriticalSectionScope scope(s_kit.lock);
    return s_kit.refCount > 0;
}

int CollideSystemGetRefCount() {
    CCriticalSectionScope scope(s_kit.lock);
    return s_kit.refCount;
}

uint32_t CollideThreadGetFlags() { return t_threadLocalData ? t_threadLocalData->threadFlags : 0; }

const char* CollideThreadGetName() { return t_threadLocalData ? t_threadLocalData->name : ""; }

uint64_t CollideKitGetAllocatedBytes() { return AtomicLoad(&s_kit.allocatedBytes); }

void CollideKitGetMemoryStatistics(char* out, unsigned outChars) {
    StrPrintf(out, outChars, "Kit memory: %I64u bytes in use", CollideKitGetAllocatedBytes());
}

bool CollideKitReportMessage(int type, int id, const char* description, const char* file, int line) {
    (void)id;
    if (type == 0)
        return false;
    const char* label = type == 1 ? "WARNING" : type == 2 ? "ASSERT" : type == 3 ? "ERROR" : "UNKNOWN";
    char text[KIT_REPORT_CHARS];
    StrPrintf(text, KIT_REPORT_CHARS, "HAVOK %s %s (%d): %s", label, file ? file : "", line,
              description ? description : "");
    LogPrintfA(0, "%s", text);
    if (type == 3)
        ErrorAssertFailed(text, "engine\\map\\collide\\CoHelper", 43);
    return type == 2 || type == 3;
}

void CollideKitReport(const char* text) { LogPrintfA(0, "%s", text ? text : ""); }

size_t CCollideMemoryReader::Read(void* buffer, size_t bytes) {
    // The position never passes the length, so this cannot wrap. With length 10, position 8 and 4
    // bytes asked, 2 are copied and the next call returns 0.
    const size_t left = m_length - m_position;
    const size_t count = bytes < left ? bytes : left;
    if (count)
        MemCopy(buffer, m_data + m_position, count);
    m_position += count;
    return count;
}
