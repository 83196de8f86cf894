#pragma once
// Libraries shipped inside the data archive are copied out into a private
// folder of the user's (0700, under the user's cache folder) and loaded from
// there. The copy is created exclusively and without following links, its
// signature is checked from the same open file, and that same file is what
// the loader maps: nothing can be swapped in between. Copies are shared and
// counted: the first caller deploys and loads, later callers get the same
// record, and the last release unloads the library (once per load) and
// deletes the copy and its folder. A name that denotes no archive file is
// loaded by that name through the system's library search.

#include <cstdint>

#include "Core/Collections/Array.h"

// The archive as the deploy step sees it; installed by the file layer at
// start-up. Both are called under the module's lock.
struct DllArchiveReader {
    // Whether the name denotes an archive file.
    bool (*isArchiveName)(const char16_t* name);
    // The whole content of that file; false when it cannot be read.
    bool (*read)(const char16_t* name, TArray<uint8_t>* content);
};
void DllSetArchiveReader(const DllArchiveReader* reader);

class CDeployedDll {
public:
    void Release();
    void AddRef();
    unsigned GetRefCount() const;
    // An exported symbol of the library, or null.
    void* GetProc(const char* name) const;
    // The deployed copy's full path.
    const char16_t* GetPath() const;

protected:
    // The module's own record type derives from this face.
    CDeployedDll() = default;
    ~CDeployedDll() = default;
};

// Releases what *dllRef holds, then deploys and loads. On success from the
// archive *dllRef receives a reference to the record; a library loaded by
// plain name leaves it null. False when the library is not loaded: folder or
// file failures (logged), an untrusted copy, or a failed load.
bool DllDeployLoad(const char16_t* archiveName, const char16_t* fileName, const char16_t* folderName,
                   CDeployedDll** dllRef);

// Loads a library that ships beside the program (in the folder of the
// running executable) by that full path, never through the system's search.
// Null when it is missing or does not load (logged: callers
// fall back to what they do without it). The record is shared and counted
// like a deployed one; nothing is copied or deleted.
CDeployedDll* DllLoadFromProgramFolder(const char16_t* fileName);

// The exit check: a record still deployed is the assertion "Dll leaked: %S";
// the list is then emptied.
void DllShutdown();
