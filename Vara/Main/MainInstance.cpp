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
    if (!heldElsewhere)
        return false;
    // The other client's window stands for the process that holds the lock.
    for (uint32_t waited = 0; waited < INSTANCE_WAIT_MS; waited += INSTANCE_STEP_MS) {
        const uint32_t holder = s_instance->FindHolder();
        if (holder && holder != ProcessGetCurrentId()) {
            LogPrintfA(LOG_PERF, "Another client runs (process %u).", holder);
            return true;
        }
        if (s_instance->Wait(INSTANCE_STEP_MS))
            return false;
    }
    s_instance->Close();
    *timedOut = true;
    return true;
}
