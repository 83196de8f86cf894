#include "Vara/Main/MainInstance.h"

#include <new>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/NamedMutex.h"
#include "Core/Platform/Common/Process.h"

namespace {

constexpr unsigned INSTANCE_NAME_CHARS = 256;
constexpr char16_t INSTANCE_MUTEX_PREFIX[] = u"TL-Mutex-Window-";
// How long a held mutex is watched for its holder or its release.
constexpr uint32_t INSTANCE_WAIT_MS = 60000;
constexpr uint32_t INSTANCE_STEP_MS = 250;

// The mutex lives as long as the process, without a destructor at exit:
// the system lets it go when the process ends, however it ends.
alignas(CNamedMutex) unsigned char s_instanceStorage[sizeof(CNamedMutex)];
CNamedMutex* s_instance = nullptr;
// The doorbell beside it, while this process holds the mutex.
alignas(CNamedMutexBell) unsigned char s_bellStorage[sizeof(CNamedMutexBell)];
CNamedMutexBell* s_bell = nullptr;

// This process holds the mutex: later clients ring its doorbell.
void ListenForRings(const char16_t* name) {
    if (!s_bell)
        s_bell = new (s_bellStorage) CNamedMutexBell();
    if (!s_bell->Listen(name))
        LogPrintf(LOG_ERROR, u"The doorbell of '%s' could not be made: a second client cannot ask for this one.",
                  name);
}

}  // namespace

bool WindowMutexCheck(const char16_t* title, bool* timedOut) {
    *timedOut = false;
    if (!s_instance)
        s_instance = new (s_instanceStorage) CNamedMutex();
    if (s_instance->IsOwned())
        return false;
    char16_t name[INSTANCE_NAME_CHARS];
    StrPrintf(name, INSTANCE_NAME_CHARS, u"%s%s", INSTANCE_MUTEX_PREFIX, title);
    bool heldElsewhere = false;
    if (!s_instance->Create(name, &heldElsewhere)) {
        // Treated as a sign that another client may run.
        LogPrintf(LOG_ERROR, u"Opening the mutex '%s' failed.", name);
        *timedOut = true;
        return true;
    }
    if (!heldElsewhere) {
        ListenForRings(name);
        return false;
    }
    // The other client brings its window to the front when its doorbell
    // rings; a holder that does not listen yet still stands for a client.
    for (uint32_t waited = 0; waited < INSTANCE_WAIT_MS; waited += INSTANCE_STEP_MS) {
        if (NamedMutexRing(name)) {
            LogPrintfA(LOG_PERF, "Another client runs: it was asked to come to the front.");
            return true;
        }
        const uint32_t holder = s_instance->FindHolder();
        if (holder && holder != ProcessGetCurrentId()) {
            LogPrintfA(LOG_PERF, "Another client runs (process %u).", holder);
            return true;
        }
        if (s_instance->Wait(INSTANCE_STEP_MS)) {
            ListenForRings(name);
            return false;
        }
    }
    s_instance->Close();
    *timedOut = true;
    return true;
}

unsigned WindowMutexAnswer(WindowMutexRaise raise) {
    if (!s_bell || !s_bell->IsListening())
        return 0;
    const unsigned rings = s_bell->Take();
    if (rings && raise)
        raise();
    return rings;
}
