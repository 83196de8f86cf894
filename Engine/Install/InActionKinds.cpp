// The kinds of install actions.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Registry.h"
#include "Engine/Install/InAction.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"

namespace {

constexpr unsigned EXECUTABLE_MODE = 0755;

// Flags without the machine bit, even with no scope bit at all, select the user root.
RegRoot RootOf(uint32_t flags) { return (flags & INSTALL_ACTION_MACHINE) ? REG_ROOT_MACHINE : REG_ROOT_USER; }

// Every action is made here with MemNew, which is what the MemDelete in InstallActionsFree needs.
template <class T, class... A>
CInstallAction* NewAction(A&&... args) {
    return MemNew<T>(MemCategoryGetInstall(), static_cast<A&&>(args)...);
}

class CFolderAction : public CInstallAction {
public:
    CFolderAction(uint32_t flags, const char16_t* path, bool forProduct)
        : CInstallAction(flags), m_path(path), m_forProduct(forProduct) {}
    bool Do() override { return FileCreateDirectoryTree(m_path.Str(), false) == FILE_CREATE_DIR_OK; }
    void Undo() override {
        // Only an empty folder goes: whatever else lies there is not ours.
        if (m_forProduct)
            InRemoveEmptyFolder(m_path.Str());
    }

private:
    TString<char16_t> m_path;
    // False turns Undo into a no-op, so the folder stays even when it is empty.
    bool m_forProduct;
};

class CExecutableAction : public CInstallAction {
public:
    CExecutableAction(uint32_t flags, const char16_t* path, const void* bytes, uint64_t count)
        : CInstallAction(flags), m_path(path), m_bytes(bytes), m_count(count) {}
    // Writes in place first. A failed write is tried again only if a file exists at the path and
    // could be renamed out of the way; with no file there, moving aside cannot help and the step
    // fails.
    bool Do() override {
        if (InWriteFile(m_path.Str(), m_bytes, m_count, EXECUTABLE_MODE) == 0)
            return true;
        // A running or locked file is moved aside once, then written anew.
        if (!FileExists(m_path.Str()) || !MoveAside())
            return false;
        return InWriteFile(m_path.Str(), m_bytes, m_count, EXECUTABLE_MODE) == 0;
    }
    void Undo() override { InRemoveFile(m_path.Str()); }

private:
    // Frees the program's path by renaming the file to the first numbered name that works: "game"
    // becomes "game.000", or "game.001" when the first name cannot be used. CProductFilesAction
    // removes these names on uninstall.
    bool MoveAside() {
        for (unsigned i = 0; i < IN_MOVED_ASIDE_NAMES; ++i) {
            char16_t aside[IN_PATH_CHARS];
            StrPrintf(aside, IN_PATH_CHARS, u"%s.%03u", m_path.Str(), i);
            // Clears a copy left by an earlier install. The result is ignored because the move
            // below decides whether this name can be used.
            FileDelete(aside);
            if (FileMove(m_path.Str(), aside))
                return true;
        }
        return false;
    }

    TString<char16_t> m_path;
    // Only the pointer is kept, so the caller's buffer must stay alive until Do has run.
    const void* m_bytes;
    uint64_t m_count;
};

// Shared half of the registry steps: this class handles the key and the order of the work, and a
// derived class supplies Write for its value type.
class CRegAction : public CInstallAction {
public:
    CRegAction(uint32_t flags, const char16_t* key, const char16_t* name)
        : CInstallAction(flags), m_key(key), m_hasName(name != nullptr), m_name(name ? name : u"") {}
    // The key must exist before its value is written. Without a name, creating the key is the
    // whole step.
    bool Do() override {
        if (!RegCreateKey(RootOf(m_flags), m_key.Str()))
            return false;
        return !m_hasName || Write();
    }
    // The value goes before the key. This also runs after a Do that failed, so the key or the
    // value may not be there.
    void Undo() override {
        if (m_hasName)
            RegDeleteValue(RootOf(m_flags), m_key.Str(), m_name.Str());
        // Kept while other keys lie below it.
        RegDeleteKey(RootOf(m_flags), m_key.Str());
    }

protected:
    // Called by Do only once the key exists and a name was given.
    virtual bool Write() = 0;
    TString<char16_t> m_key;
    // m_name holds an empty text for a null name, so this flag alone tells whether there is a
    // value to write or delete.
    bool m_hasName;
    TString<char16_t> m_name;
};

class CRegStringAction : public CRegAction {
public:
    // A null text is written as an empty string, not treated as a missing value.
    CRegStringAction(uint32_t flags, const char16_t* key, const char16_t* name, const char16_t* text)
        : CRegAction(flags, key, name), m_text(text ? text : u"") {}

private:
    bool Write() override { return RegWriteString(RootOf(m_flags), m_key.Str(), m_name.Str(), m_text.Str()); }
    TString<char16_t> m_text;
};

class CRegDwordAction : public CRegAction {
public:
    CRegDwordAction(uint32_t flags, const char16_t* key, const char16_t* name, uint32_t value)
        : CRegAction(flags, key, name), m_value(value) {}

private:
    bool Write() override { return RegWriteDword(RootOf(m_flags), m_key.Str(), m_name.Str(), m_value); }
    uint32_t m_value;
};

class CDesktopEntryAction : public CInstallAction {
public:
    CDesktopEntryAction(uint32_t flags, const char16_t* path, const char* text, unsigned mode)
        : CInstallAction(flags), m_path(path), m_text(text), m_mode(mode) {}
    // The result of InWriteFile is 0 on success, hence the comparison.
    bool Do() override { return InWriteFile(m_path.Str(), m_text.Str(), m_text.Length(), m_mode) == 0; }
    void Undo() override { InRemoveFile(m_path.Str()); }

private:
    TString<char16_t> m_path;
    TString<char> m_text;
    unsigned m_mode;
};

class CMimeDefaultAction : public CInstallAction {
public:
    CMimeDefaultAction(uint32_t flags, const char* mime, const char* entry)
        : CInstallAction(flags), m_mime(mime), m_entry(entry) {}
    // The file is chosen from the scope bits alone, and Undo chooses it the same way, so both
    // change the same file. When no path can be had, Do fails without writing and Undo does
    // nothing.
    bool Do() override {
        char16_t file[IN_PATH_CHARS];
        return InGetMimeAppsFile(m_flags & INSTALL_ACTION_SCOPES, IN_PATH_CHARS, file) &&
               InMimeDefaultSet(file, m_mime.Str(), m_entry.Str());
    }
    void Undo() override {
        char16_t file[IN_PATH_CHARS];
        if (InGetMimeAppsFile(m_flags & INSTALL_ACTION_SCOPES, IN_PATH_CHARS, file))
            InMimeDefaultRemove(file, m_mime.Str(), m_entry.Str());
    }

private:
    TString<char> m_mime;
    TString<char> m_entry;
};

// The files a chunked store keeps: "Lock.dat" and "<d>-<s>-<p>/<n>.dat".
class CStoreFiles : public IFileFindNotify {
public:
    // Only collects the paths, so that RemoveStore deletes after the search has returned and not
    // while it walks the folder.
    void FileFound(unsigned kind, uint32_t, uint32_t, uint32_t, uint32_t, const char16_t* path) override {
        if (kind & FILE_KIND_FOLDER)
            m_folders.Add(TString<char16_t>(path));
        else
            m_files.Add(TString<char16_t>(path));
    }
    TArray<TString<char16_t>> m_folders;
    TArray<TString<char16_t>> m_files;
};

// Accepts one or more digits followed by exactly the suffix. With ".dat", "12.dat" passes, ".dat"
// fails for want of a digit, and "12a.dat" fails because "a.dat" is left over.
bool IsNumberName(const char16_t* name, const char16_t* suffix) {
    const char16_t* p = name;
    while (*p >= u'0' && *p <= u'9')
        ++p;
    return p != name && StrCmp(p, suffix) == 0;
}

// Accepts three numbers joined by dashes and nothing after them: "0-1-25" passes, "0-1" fails at
// the missing second dash, and "0-1-2x" fails at the final test for the end of the text.
bool IsStoreFolderName(const char16_t* name) {
    const char16_t* p = name;
    for (int part = 0; part < 3; ++part) {
        const char16_t* start = p;
        while (*p >= u'0' && *p <= u'9')
            ++p;
        // The increment steps over the dash after the first two numbers. The third has none, so p
        // stays at whatever follows it for the check after the loop.
        if (p == start || (part < 2 && *p++ != u'-'))
            return false;
    }
    return *p == 0;
}

// A chunked store: its lock file and chunk files, then its folders when
// they are empty; nothing else in it is touched.
void RemoveStore(const char16_t* store) {
    char16_t pattern[IN_PATH_CHARS];
    InJoin(store, u"*", IN_PATH_CHARS, pattern);
    CStoreFiles top;
    // Folders are gathered along with the files here; the search inside each folder below asks for
    // files only, so the removal never goes deeper than one level.
    FileFindFiles(pattern, FILE_FIND_FILES | FILE_FIND_FOLDERS | FILE_FIND_HIDDEN, &top);
    for (const TString<char16_t>& file : top.m_files) {
        if (StrCmp(PathGetFileNamePtr(file.Str()), u"Lock.dat") == 0)
            InRemoveFile(file.Str());
    }
    for (const TString<char16_t>& folder : top.m_folders) {
        // A folder with any other name is left with all its contents, which then also keeps the
        // store folder itself.
        if (!IsStoreFolderName(PathGetFileNamePtr(folder.Str())))
            continue;
        InJoin(folder.Str(), u"*", IN_PATH_CHARS, pattern);
        CStoreFiles chunks;
        FileFindFiles(pattern, FILE_FIND_FILES | FILE_FIND_HIDDEN, &chunks);
        for (const TString<char16_t>& chunk : chunks.m_files) {
            if (IsNumberName(PathGetFileNamePtr(chunk.Str()), u".dat"))
                InRemoveFile(chunk.Str());
        }
        // Comes after the chunks are gone; a foreign file inside keeps this folder in place.
        InRemoveEmptyFolder(folder.Str());
    }
    InRemoveEmptyFolder(store);
}

// Decides by what lies on the disk and not by the configured archive form, so a plain file and a
// chunked store are both removed.
void RemoveArchive(const char16_t* path) {
    if (FileIsDirectory(path))
        RemoveStore(path);
    else
        InRemoveFile(path);
}

class CProductFilesAction : public CInstallAction {
public:
    CProductFilesAction(uint32_t flags, const char16_t* folder, const char16_t* program, const char16_t* archive)
        : CInstallAction(flags), m_folder(folder), m_program(program), m_archive(archive) {}
    // Succeeds without work, but InstallActionsRun still counts the success: given a scope flag,
    // this step can fix the scope of the install.
    bool Do() override { return true; }
    // The folder test comes before any path is built, so a protected folder loses nothing. After
    // it only names put together here are removed; the folder is never searched for other files.
    void Undo() override {
        if (InstallIsProtectedFolder(m_folder.Str())) {
            LogPrintf(LOG_ERROR, u"Uninstall leaves the files of '%s' alone: it is not a program folder",
                      m_folder.Str());
            return;
        }
        char16_t path[IN_PATH_CHARS], name[IN_PATH_CHARS];
        // Must use the same count and the same "%s.%03u" pattern as MoveAside in
        // CExecutableAction, or moved-aside copies stay behind.
        for (unsigned i = 0; i < IN_MOVED_ASIDE_NAMES; ++i) {
            StrPrintf(name, IN_PATH_CHARS, u"%s.%03u", m_program.Str(), i);
            if (InJoin(m_folder.Str(), name, IN_PATH_CHARS, path))
                InRemoveFile(path);
        }
        StrPrintf(name, IN_PATH_CHARS, u"%s.tmp", m_program.Str());
        // The first is the name with which InstallCheck recognises a temporary copy of the
        // program; the second is the marker of a finished disc copy and must match MARKER_NAME in
        // InCopy.cpp.
        const char16_t* const knownNames[] = {name, u"copyTmp"};
        for (const char16_t* known : knownNames) {
            if (InJoin(m_folder.Str(), known, IN_PATH_CHARS, path))
                InRemoveFile(path);
        }
        if (InJoin(m_folder.Str(), m_archive.Str(), IN_PATH_CHARS, path)) {
            RemoveArchive(path);
            // Turns the archive's path into that of the disc copy's temporary archive, "data.arc"
            // into "data.arctmp", as ArchivePaths does. The buffer is reused, so the archive
            // itself must be removed first.
            StrCat(path, u"tmp", IN_PATH_CHARS);
            RemoveArchive(path);
        }
    }

private:
    TString<char16_t> m_folder;
    TString<char16_t> m_program;
    TString<char16_t> m_archive;
};

}  // namespace

// Belongs in the list before the steps that put files into the folder: the undo runs backwards,
// and the folder must be empty by the time its turn comes.
CInstallAction* InActionNewFolder(uint32_t flags, const char16_t* path, bool createdForProduct) {
    return NewAction<CFolderAction>(flags, path, createdForProduct);
}

// The bytes are not copied; they must outlive the run of the list.
CInstallAction* InActionNewExecutable(uint32_t flags, const char16_t* path, const void* bytes, uint64_t count) {
    return NewAction<CExecutableAction>(flags, path, bytes, count);
}

// A null name makes a step that only creates the key. A parent key should be listed before its
// subkeys, so that the backward undo deletes the subkeys first.
CInstallAction* InActionNewRegString(uint32_t flags, const char16_t* key, const char16_t* name,
                                     const char16_t* text) {
    return NewAction<CRegStringAction>(flags, key, name, text);
}

CInstallAction* InActionNewRegDword(uint32_t flags, const char16_t* key, const char16_t* name, uint32_t value) {
    return NewAction<CRegDwordAction>(flags, key, name, value);
}

CInstallAction* InActionNewDesktopEntry(uint32_t flags, const char16_t* path, const char* text, unsigned mode) {
    return NewAction<CDesktopEntryAction>(flags, path, text, mode);
}

CInstallAction* InActionNewMimeDefault(uint32_t flags, const char* mime, const char* entry) {
    return NewAction<CMimeDefaultAction>(flags, mime, entry);
}

// Works only through its undo. Listed after the folder's own step, it clears the files before the
// undo tries to remove the folder.
CInstallAction* InActionNewProductFiles(uint32_t flags, const char16_t* folder, const char16_t* programName,
                                        const char16_t* archiveName) {
    return NewAction<CProductFilesAction>(flags, folder, programName, archiveName);
}
