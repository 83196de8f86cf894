/*
 * Loads the kit module for the first user, shares its table while users are counted, and unloads
 * it when the last one releases it. A module whose table is missing, of another version or too
 * small is dropped, and users then get the stub table, whose functions do nothing. The count is a
 * plain variable, so acquiring and releasing belong on one thread.
 */
#include "Engine/TolmWeb/TwKitLoad.h"

#include "Core/Platform/Common/Log.h"
#include "Services/Dll/DllDeploy.h"

namespace {

// ---- The stub ----

struct StubSystem {
    int unused;
};
// Only the address matters: it is the non-null handle for the system and for every view, and no
// stub function reads through it.
StubSystem s_stubSystem;

TwKitSystem* StubInitialize(const TwKitSettings*) { return reinterpret_cast<TwKitSystem*>(&s_stubSystem); }
void StubShutdown(TwKitSystem*) {}
void StubUpdate(TwKitSystem*) {}
TwKitView* StubCreateView(TwKitSystem*, unsigned, unsigned, const char*, const char*, const TwKitViewListener*) {
    return reinterpret_cast<TwKitView*>(&s_stubSystem);
}
void StubDestroyView(TwKitView*) {}
bool StubLoadUrl(TwKitView*, const char*) { return false; }
void StubView(TwKitView*) {}
void StubResize(TwKitView*, unsigned, unsigned) {}
void StubMouse(TwKitView*, const TwKitMouse*) {}
void StubKey(TwKitView*, const TwKitKey*) {}
void StubRunScript(TwKitView*, const char*) {}
bool StubCopySurface(TwKitView*, uint8_t*, unsigned, unsigned, unsigned) { return false; }
void StubRespond(TwKitFileRequest*, const void*, size_t, const char*) {}
void StubFail(TwKitFileRequest*) {}

// The entries follow the field order of TwKitOps; StubView fills both Reload and KillProcess.
constexpr TwKitOps STUB = {TW_KIT_VERSION, sizeof(TwKitOps), StubInitialize, StubShutdown,  StubUpdate,
                           StubCreateView, StubDestroyView,  StubLoadUrl,    StubView,      StubResize,
                           StubMouse,      StubKey,          StubRunScript,  StubCopySurface, StubView,
                           StubRespond,    StubFail};

// ---- The module ----

CDeployedDll* s_module;
const TwKitOps* s_ops;
unsigned s_users;

const TwKitOps* Load() {
    s_module = DllLoadFromProgramFolder(TW_KIT_FILE_NAME);
    if (!s_module) {
        LogPrintf(LOG_ERROR, u"Web: the page kit %s is not installed; pages will not show", TW_KIT_FILE_NAME);
        return nullptr;
    }
    auto entry = reinterpret_cast<TwKitGetOpsFn>(s_module->GetProc(TW_KIT_ENTRY));
    const TwKitOps* ops = entry ? entry(TW_KIT_VERSION) : nullptr;
    // A larger table passes, as only the fields known here are used; a smaller one would be read
    // past its end.
    if (!ops || ops->version != TW_KIT_VERSION || ops->size < sizeof(TwKitOps)) {
        LogPrintf(LOG_ERROR, u"Web: the page kit %s is of another version; pages will not show", TW_KIT_FILE_NAME);
        s_module->Release();
        s_module = nullptr;
        return nullptr;
    }
    return ops;
}

}  // namespace

const TwKitOps* TwKitStubOps() { return &STUB; }

const TwKitOps* TwKitAcquire(bool* isStub) {
    // The count rises even when loading fails, so later users get the stub without another try
    // until all have released.
    if (s_users++ == 0)
        s_ops = Load();
    if (isStub)
        *isStub = s_ops == nullptr;
    return s_ops ? s_ops : &STUB;
}

void TwKitRelease() {
    ASSERT(s_users);
    if (!s_users || --s_users)
        return;
    // The module's functions go with it, so operations acquired from it must not be called after
    // the last release.
    if (s_module)
        s_module->Release();
    s_module = nullptr;
    s_ops = nullptr;
}
