#pragma once
// Install actions: each step of an install with its Do and its Undo, and
// the list runner that applies the machine-wide or per-user scope.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

// Action flags.
constexpr uint32_t INSTALL_ACTION_MACHINE = 0x1;   // for every user (needs root)
constexpr uint32_t INSTALL_ACTION_USER = 0x2;      // for the current user
constexpr uint32_t INSTALL_ACTION_OPTIONAL = 0x4;  // a failing Do does not stop the install
constexpr uint32_t INSTALL_ACTION_SCOPES = INSTALL_ACTION_MACHINE | INSTALL_ACTION_USER;

class CInstallAction {
public:
    explicit CInstallAction(uint32_t flags) : m_flags(flags) {}
    virtual ~CInstallAction() = default;
    CInstallAction(const CInstallAction&) = delete;
    CInstallAction& operator=(const CInstallAction&) = delete;

    virtual bool Do() = 0;
    virtual void Undo() = 0;
    uint32_t GetFlags() const { return m_flags; }

protected:
    uint32_t m_flags;
};

// The list owns its actions (made with MemNew).
using InstallActionList = TArray<CInstallAction*>;

// Runs every action in order with the scope rule: once an action of one
// scope succeeded, actions of the other are skipped; a scoped action that
// fails while no scope is chosen chooses the other. A failure of any other
// action that is not optional stops the run and undoes what ran. The list is
// emptied; true when every action ran.
bool InstallActionsRun(InstallActionList* list);
// Undoes from the action at index `from` back to the first (from =
// Count() - 1 for all), skipping actions the scope rule skips; the list is
// emptied.
void InstallActionsUndo(InstallActionList* list, int from, uint32_t scope);
// Whether the scope rule skips an action of these flags.
bool InstallActionSkipped(uint32_t scope, uint32_t flags);
void InstallActionsFree(InstallActionList* list);

// ---- Action kinds ----

// Creates the folder tree; the undo removes the folder only when it is
// empty and not protected.
CInstallAction* InActionNewFolder(uint32_t flags, const char16_t* path, bool createdForProduct);
// Writes the executable; the undo deletes it.
CInstallAction* InActionNewExecutable(uint32_t flags, const char16_t* path, const void* bytes, uint64_t count);
// Creates the key and sets the value when a name is given; the undo deletes
// the value, then the key (kept while it has subkeys). Root by the scope flag.
CInstallAction* InActionNewRegString(uint32_t flags, const char16_t* key, const char16_t* name,
                                     const char16_t* text);
CInstallAction* InActionNewRegDword(uint32_t flags, const char16_t* key, const char16_t* name, uint32_t value);
// Writes a desktop entry file with the text; the undo deletes it.
CInstallAction* InActionNewDesktopEntry(uint32_t flags, const char16_t* path, const char* text, unsigned mode);
// Makes the entry the scope's default handler of the MIME type; the undo
// takes it back while it still is.
CInstallAction* InActionNewMimeDefault(uint32_t flags, const char* mime, const char* entry);
// Nothing to do; the undo removes the product's known files from the folder
// (the executable, its moved-aside copies, the archive and the disc copy's
// leftovers), never anything else.
CInstallAction* InActionNewProductFiles(uint32_t flags, const char16_t* folder, const char16_t* programName,
                                        const char16_t* archiveName);
