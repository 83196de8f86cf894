// The installer's settings: the strings, the product's identity and the
// two disc-install switches, set once by InstallInit.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Install/Install.h"
#include "Engine/Install/InInt.h"

namespace {

constexpr unsigned REGISTRY_FOLDER_CHARS = 260;
constexpr char16_t REGISTRY_ROOT[] = u"Software\\Tolmerin\\";

struct InstallSettings {
    const char16_t* strings[INSTALL_STRINGS];
    InstallIdentity identity;
    char16_t registryFolder[REGISTRY_FOLDER_CHARS];
    bool discInstall;
    bool useFileStore;
};

constinit InstallSettings s_settings = {};

}  // namespace

void InstallInit(const char16_t* const* strings, const InstallIdentity& identity, bool discInstall,
                 bool useFileStore) {
    if (s_settings.registryFolder[0])
        return;
    ASSERT(strings && identity.displayName && identity.programName && identity.archiveName);
    for (unsigned i = 0; i < INSTALL_STRINGS; ++i)
        s_settings.strings[i] = strings[i] ? strings[i] : u"";
    s_settings.identity = identity;
    if (!s_settings.identity.publisher)
        s_settings.identity.publisher = u"";
    s_settings.discInstall = discInstall;
    s_settings.useFileStore = useFileStore;
    StrPrintf(s_settings.registryFolder, REGISTRY_FOLDER_CHARS, u"%s%s", REGISTRY_ROOT, identity.displayName);
}

bool InstallIsInitialised() { return s_settings.registryFolder[0] != 0; }

const char16_t* InstallGetString(unsigned index) {
    ASSERTMSG(index < INSTALL_STRINGS, "index < arrsize(s_installStrings)");
    if (index >= INSTALL_STRINGS || !s_settings.strings[index])
        return u"";
    return s_settings.strings[index];
}

const char16_t* InstallGetProductName() { return InstallGetString(INSTALL_STRING_PRODUCT_NAME); }

const InstallIdentity& InstallGetIdentity() {
    ASSERTMSG(InstallIsInitialised(), "s_registryFolder[0]");
    return s_settings.identity;
}

bool InstallIsDiscInstallEnabled() { return s_settings.discInstall; }

bool InstallUsesFileStore() { return s_settings.useFileStore; }

const char16_t* InstallGetRegistryFolder() { return s_settings.registryFolder; }

void InstallShutdown() {
    InstallMutexRelease();
    InCopyReset();
    s_settings = {};
}
