// The disc install copy: the archive's part files, disc after disc, into
// a temporary archive beside the installed program; a marker tells the next
// start that the copy is complete, and that start puts it in place.

#include <atomic>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Install/InCopy.h"
#include "Engine/Install/InFolder.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"
#include "Services/MessageBox/MbDlg.h"

namespace {

// The archive size assumed by InstallGetRequiredBytes when no setup medium is found: 1 GiB.
constexpr uint64_t NO_MEDIA_SIZE = 1ull << 30;
constexpr char16_t MARKER_NAME[] = u"copyTmp";
constexpr char16_t SETUP_FILE[] = u"setup.dat";
constexpr uint32_t COPY_BLOCK = 1u << 20;
constexpr uint32_t STORE_CHUNK = 1u << 20;
// With chunks of 1 MiB, one folder of the store holds up to 100 MiB.
constexpr uint32_t STORE_CHUNKS_PER_FOLDER = 100;
// Also the usual delay before CopyPart notices the end of a part or a wish to cancel.
constexpr uint32_t POLL_MS = 30;
constexpr unsigned SPACE_TEXT_CHARS = 1024;

// Copy thread states.
constexpr int32_t COPY_RUNNING = 0;
// The status leaves COPY_RUNNING once per part, by compare-exchange from either thread; the first
// change stands.
constexpr int32_t COPY_PART_END = 1;
constexpr int32_t COPY_ERROR = 255;
constexpr int32_t COPY_CANCELLED = -1;

// All bits set means that the size was not read yet.
constinit uint64_t s_installSize = ~0ull;

// Shared by CopyPart and its thread. Only the two atomics change while the thread runs; the other
// fields are set when no thread exists. The destination is the store when that is not null,
// otherwise the plain descriptor.
struct CopyRecord {
    // Borrowed from the CFd in InstallCopySplitFiles, which must outlive the copy of the part.
    int source;
    IFileAsync* store;
    int plain;
    uint64_t offset;  // where the part's bytes go in the destination
    std::atomic<uint64_t> partBytes;
    std::atomic<int32_t> status;
};

// ---- Prompts ----

void ShowAsk(const char16_t* text, const char16_t* yes, const char16_t* no, bool* answer) {
    *answer = MbAsk(InstallGetProductName(), text, u"", yes, no, 0, 0);
}

bool DefaultInsertDisc(unsigned disc) {
    char16_t text[256];
    StrPrintf(text, 256, InstallGetString(INSTALL_STRING_INSERT_DISC), disc);
    bool retry = false;
    ShowAsk(text, InstallGetString(INSTALL_STRING_OK), InstallGetString(INSTALL_STRING_CANCEL), &retry);
    return retry;
}

bool DefaultConfirmCancel() {
    bool yes = false;
    ShowAsk(InstallGetString(INSTALL_STRING_CANCEL_INSTALL), u"Yes", u"No", &yes);
    return yes;
}

// Returns 0 for abort and 1 for retry. InstallCopySplitFilesWithRetry also takes 2 for ignore,
// which only prompts set by InstallSetCopyPrompts can give.
unsigned DefaultCopyError() {
    // Abort, Retry, Ignore in a box of two buttons: Retry or Abort.
    bool retry = false;
    ShowAsk(InstallGetString(INSTALL_STRING_COPY_ERROR), u"Retry", u"Abort", &retry);
    return retry ? 1 : 0;
}

bool DefaultNotEnoughSpace(const char16_t* text) {
    bool again = false;
    ShowAsk(text, InstallGetString(INSTALL_STRING_OK), InstallGetString(INSTALL_STRING_CANCEL), &again);
    return again;
}

constexpr InstallCopyPrompts s_defaultPrompts = {DefaultInsertDisc, DefaultConfirmCancel, DefaultCopyError,
                                                 DefaultNotEnoughSpace};
// Never null, since the setter puts the defaults back for a null argument; the calls below need no
// test.
constinit const InstallCopyPrompts* s_prompts = &s_defaultPrompts;

// ---- Paths ----

bool ArchivePaths(char16_t* folder, char16_t* archive, char16_t* temp, char16_t* marker) {
    // All four output buffers must hold IN_PATH_CHARS. An archive "data.arc" gives the temporary
    // "data.arctmp", with the marker in the same folder; all follow from the installed path, so
    // without one there is nothing to name.
    char16_t installed[IN_PATH_CHARS];
    if (!InstallGetInstalledPath(IN_PATH_CHARS, installed, nullptr))
        return false;
    InGetFolder(installed, IN_PATH_CHARS, folder);
    if (!InJoin(folder, InstallGetIdentity().archiveName, IN_PATH_CHARS, archive) ||
        !InJoin(folder, MARKER_NAME, IN_PATH_CHARS, marker))
        return false;
    StrPrintf(temp, IN_PATH_CHARS, u"%stmp", archive);
    return true;
}

// The media's part file: the archive's name with the extension ".js<n>".
bool PartPath(const char16_t* media, unsigned part, char16_t* path) {
    char16_t name[IN_PATH_CHARS];
    StrCopy(name, InstallGetIdentity().archiveName, IN_PATH_CHARS);
    if (char16_t* dot = StrRChr(name, u'.'))
        *dot = 0;
    // Writes over the end of the shortened name with the room that is left: "data.arc" and part 2
    // give "data.js2".
    StrPrintf(name + StrLen(name), IN_PATH_CHARS - StrLen(name), u".js%u", part);
    return InJoin(media, name, IN_PATH_CHARS, path);
}

// A setup medium holds the setup program and the archive's first part.
bool IsSetupMedia(const char16_t* folder) {
    char16_t setup[IN_PATH_CHARS], part[IN_PATH_CHARS];
    return folder[0] && InJoin(folder, InstallGetString(INSTALL_STRING_SETUP_NAME), IN_PATH_CHARS, setup) &&
           FileExists(setup) && PartPath(folder, 0, part) && FileExists(part);
}

// The first matching mount wins; the media buffer is left as it was when none matches.
bool FindSetupMedia(unsigned chars, char16_t* media) {
    TArray<TString<char16_t>> folders;
    InGetMountFolders(&folders);
    for (const TString<char16_t>& folder : folders) {
        if (IsSetupMedia(folder.Str())) {
            StrCopy(media, folder.Str(), chars);
            return true;
        }
    }
    return false;
}

// ---- The copy thread ----

unsigned CopyThread(IThread*, void* argument) {
    CopyRecord* record = static_cast<CopyRecord*>(argument);
    uint8_t* buffer = static_cast<uint8_t*>(MEM_ALLOC(COPY_BLOCK, MemCategoryGetInstall()));
    int32_t state = COPY_RUNNING;
    // Tested once per block, so a cancel takes effect after at most one more read and write of 1
    // MiB.
    while (record->status.load(std::memory_order_acquire) == COPY_RUNNING) {
        const int64_t got = InReadSome(record->source, buffer, COPY_BLOCK);
        if (got < 0) {
            LogPrintf(LOG_ERROR, u"Install: failed reading split file");
            state = COPY_ERROR;
        } else if (got == 0) {
            state = COPY_PART_END;
        } else {
            const uint32_t count = static_cast<uint32_t>(got);
            bool written = true;
            if (record->store) {
                // The store needs an explicit position: the start of the part plus what this part
                // has written. With an offset of 5000000 and one block done, the next goes to
                // 6048576. The plain file just continues where it stands.
                record->store->Write(record->offset + record->partBytes.load(std::memory_order_relaxed), count,
                                     buffer);
            } else {
                written = InWriteAll(record->plain, buffer, count);
            }
            if (!written) {
                LogPrintf(LOG_ERROR, u"Install: failed writing split file");
                state = COPY_ERROR;
            }
            record->partBytes.fetch_add(static_cast<uint64_t>(got), std::memory_order_release);
        }
        if (state != COPY_RUNNING) {
            // A cancel by the caller wins over the thread's own end.
            int32_t expected = COPY_RUNNING;
            // When the exchange fails, the status is already COPY_CANCELLED, which ends the loop
            // as well.
            record->status.compare_exchange_strong(expected, state, std::memory_order_acq_rel);
        }
    }
    MEM_FREE(buffer);
    return 0;
}

unsigned Percent(uint64_t done, uint64_t total) {
    // 300 of 1200 gives 25. Testing for done >= total first covers a total of 0 and an archive
    // larger than the size stated on the disc.
    const uint64_t percent = done >= total ? 100 : done * 100 / total;
    return static_cast<unsigned>(percent > 100 ? 100 : percent);
}

// Copies one part; false ends the loop (*aborted, *failed and *complete say why).
bool CopyPart(CopyRecord* record, uint64_t total, InstallCopyProgress progress, void* param, bool* aborted,
              bool* failed, bool* complete) {
    // Both are reset before the thread starts: its loop runs only while the status is
    // COPY_RUNNING, and its write position starts from partBytes.
    record->partBytes.store(0, std::memory_order_relaxed);
    record->status.store(COPY_RUNNING, std::memory_order_release);
    CThread* thread = nullptr;
    if (!ThreadCreate(CopyThread, record, u"Install Copy Thread", &thread)) {
        *failed = true;
        return false;
    }
    while (record->status.load(std::memory_order_acquire) == COPY_RUNNING) {
        ThreadSleep(POLL_MS);
        const unsigned percent = Percent(record->offset + record->partBytes.load(std::memory_order_acquire), total);
        // A false from progress is only a wish to cancel; the player is asked next, and a no lets
        // the copy go on. The thread keeps copying while the question is open.
        if (progress && !progress(percent, param) && s_prompts->confirmCancel()) {
            int32_t expected = COPY_RUNNING;
            // If the thread ended during the question its status stays, but the abort flag still
            // ends the whole copy.
            record->status.compare_exchange_strong(expected, COPY_CANCELLED, std::memory_order_acq_rel);
            *aborted = true;
        }
    }
    // The thread must be finished before the caller closes the source and before the record is
    // used for the next part.
    thread->StopAndWait();
    thread->Release();
    if (*aborted)
        return false;
    // Reports once more, because the last poll may have missed the final blocks.
    if (progress)
        progress(Percent(record->offset + record->partBytes.load(std::memory_order_acquire), total), param);
    if (record->status.load(std::memory_order_acquire) != COPY_PART_END) {
        *failed = true;
        return false;
    }
    const uint64_t bytes = record->partBytes.load(std::memory_order_acquire);
    // A part that opens but holds no bytes marks the end of the archive. This is the only way to
    // complete; a part that is missing leads to a request for a disc instead.
    if (!bytes) {
        *complete = true;
        return false;
    }
    // The next part follows directly: after parts of 700 and 300 bytes, the third starts at 1000.
    record->offset += bytes;
    return true;
}

bool OpenDestination(const char16_t* temp, CopyRecord* record) {
    if (!InstallUsesFileStore()) {
        record->plain = InOpenWriteNew(temp);
        return record->plain >= 0;
    }
    // A store left by an interrupted copy is removed first, or its old chunks could end up among
    // the new ones.
    FileRemoveDirectoryTree(temp);
    if (FileCreateDirectoryTree(temp, false) != FILE_CREATE_DIR_OK)
        return false;
    unsigned error = 0;
    uint64_t size = 0;
    record->store = FileOpenAsyncChunked(temp, STORE_CHUNK, STORE_CHUNKS_PER_FOLDER, &error, &size);
    return record->store != nullptr;
}

void CloseDestination(CopyRecord* record) {
    if (record->store) {
        record->store->Close();
        record->store = nullptr;
    }
    // Takes over the descriptor and closes it on return. The fields are reset, so the record no
    // longer refers to a closed destination.
    CFd plain(record->plain);
    record->plain = -1;
}

void RemoveTemporary(const char16_t* temp) {
    if (InstallUsesFileStore())
        FileRemoveDirectoryTree(temp);
    else
        FileDelete(temp);
}

}  // namespace

// Only the pointer is kept, so the caller's prompts must live as long as they are in use.
void InstallSetCopyPrompts(const InstallCopyPrompts* prompts) { s_prompts = prompts ? prompts : &s_defaultPrompts; }

// The first answer is cached whatever medium is passed later, until InCopyReset. The margin adds a
// fifth: 1000 becomes 1200.
uint64_t InstallGetSize(const char16_t* media, bool withMargin) {
    ASSERTMSG(media && media[0], "driveLetter");
    if (s_installSize == ~0ull) {
        char16_t path[IN_PATH_CHARS];
        TArray<uint8_t> bytes;
        s_installSize = INSTALL_DEFAULT_SIZE;
        // The size is the first eight bytes of the file, low byte first. A file that is missing or
        // shorter leaves the default in place.
        if (media && InJoin(media, SETUP_FILE, IN_PATH_CHARS, path) && InReadFile(path, &bytes) && bytes.Count() >= 8)
            s_installSize = BytesLoadLe64(bytes.Data());
        // A size of 0 would make every percentage a division by zero.
        if (!s_installSize)
            s_installSize = INSTALL_DEFAULT_SIZE;
    }
    return withMargin ? s_installSize + s_installSize / 5 : s_installSize;
}

// Makes the next InstallGetSize read its medium again.
void InCopyReset() { s_installSize = ~0ull; }

uint64_t InstallGetRequiredBytes() {
    char16_t self[IN_PATH_CHARS], media[IN_PATH_CHARS];
    InGetSelfPath(IN_PATH_CHARS, self);
    const uint64_t program = FileGetSize(self);
    return program + (FindSetupMedia(IN_PATH_CHARS, media) ? InstallGetSize(media, true) : NO_MEDIA_SIZE);
}

// The media buffer works both ways: a folder given in it is the one to use, and an empty one is
// filled with the medium found. A true in *failed asks InstallCopySplitFilesWithRetry to offer
// another try; the other early returns leave it false.
uint32_t InstallCopySplitFiles(InstallCopyProgress progress, void* param, unsigned mediaChars, char16_t* media,
                               bool* failed) {
    *failed = false;
    if (!InstallIsDiscInstallEnabled())
        return INSTALL_DVD_COPY_ACTION_NONE;
    char16_t folder[IN_PATH_CHARS], archive[IN_PATH_CHARS], temp[IN_PATH_CHARS], marker[IN_PATH_CHARS];
    if (!ArchivePaths(folder, archive, temp, marker))
        return INSTALL_DVD_COPY_ACTION_NONE;
    // Noted before the loop, because FindSetupMedia fills the same buffer.
    const bool given = media[0] != 0;
    while (!(given ? IsSetupMedia(media) : FindSetupMedia(mediaChars, media))) {
        // With no medium named and none mounted there is nothing to copy, which is not a failure,
        // and the player is not asked.
        if (!given)
            return INSTALL_DVD_COPY_ACTION_NONE;
        if (!s_prompts->insertDisc(1)) {
            LogPrintf(LOG_ERROR, u"Install: user canceled split file copy");
            *failed = true;
            return INSTALL_DVD_COPY_ACTION_NONE;
        }
    }
    CopyRecord record = {-1, nullptr, -1, 0, {0}, {COPY_RUNNING}};
    if (!OpenDestination(temp, &record)) {
        CloseDestination(&record);
        // A destination that cannot be opened is taken for missing rights: without them the player
        // is told and the install stops, otherwise it goes on without a copy.
        return InstallElevate() ? INSTALL_DVD_COPY_ACTION_NONE : INSTALL_DVD_COPY_ACTION_STOP;
    }
    const uint64_t total = InstallGetSize(media, false);
    unsigned disc = 1, highest = 0;
    bool aborted = false, complete = false;
    for (unsigned part = 0;; ++part) {
        char16_t path[IN_PATH_CHARS];
        PartPath(media, part, path);
        // Lives for one turn of the loop, so the file on the old disc is closed before the next
        // disc is asked for.
        CFd source(InOpenRead(path));
        bool cancelled = false;
        while (!source) {
            // A part that is missing for the first time lies on the next disc.
            if (part > highest) {
                // Remembering the part keeps the disc number right over several tries. If parts 0
                // to 3 are on disc 1, part 4 raises disc to 2 once; a wrong disc then asks for 2
                // again. A missing part 0 asks for disc 1.
                highest = part;
                ++disc;
            }
            if (!s_prompts->insertDisc(disc)) {
                LogPrintf(LOG_ERROR, u"Install: user canceled split file copy");
                *failed = true;
                cancelled = true;
                break;
            }
            source.Reset(InOpenRead(path));
        }
        if (cancelled)
            break;
        record.source = source.Get();
        if (!CopyPart(&record, total, progress, param, &aborted, failed, &complete))
            break;
    }
    // Closed before the marker is written, since the marker declares the archive complete.
    CloseDestination(&record);
    if (complete) {
        // An empty file is enough, because InstallFinishSplitCopy only tests that it exists.
        const int written = InWriteFile(marker, "", 0, 0644);
        if (written == 0)
            return INSTALL_DVD_COPY_ACTION_COMPLETE;
        *failed = true;
    }
    // Reached by every copy without a marker, so no partial archive keeps taking up space.
    RemoveTemporary(temp);
    return aborted ? INSTALL_DVD_COPY_ACTION_ABORTED : INSTALL_DVD_COPY_ACTION_NONE;
}

uint32_t InstallCopySplitFilesWithRetry(InstallCopyProgress progress, void* param, unsigned mediaChars,
                                        char16_t* media) {
    bool failed = false;
    uint32_t result = InstallCopySplitFiles(progress, param, mediaChars, media, &failed);
    while (failed) {
        ASSERTMSG(result == INSTALL_DVD_COPY_ACTION_NONE, "postCopyAction == INSTALL_DVD_COPY_ACTION_NONE");
        LogPrintf(LOG_ERROR, u"Install: copying the split files failed.");
        char16_t installed[IN_PATH_CHARS], folder[IN_PATH_CHARS], text[SPACE_TEXT_CHARS];
        InstallGetInstalledPath(IN_PATH_CHARS, installed, nullptr);
        InGetFolder(installed, IN_PATH_CHARS, folder);
        const uint64_t required = InstallGetRequiredBytes();
        // The partial archive is already gone, so the free space can be compared with the full
        // need. Enough space points to a read or write error; too little leaves a text that the
        // retry question is added to.
        if (InFolderCheckSpace(folder, text, required, SPACE_TEXT_CHARS)) {
            LogPrintf(LOG_ERROR, u"Install: read or write error during split file copy.");
            const unsigned answer = s_prompts->copyError();
            if (answer == 0)
                return INSTALL_DVD_COPY_ACTION_ABORTED;
            // Ignoring leaves the loop with INSTALL_DVD_COPY_ACTION_NONE, so the caller goes on
            // without the archive.
            if (answer == 2)
                break;
        } else {
            LogPrintf(LOG_ERROR, u"Install: Not enough disk space during split file copy.");
            StrCat(text, InstallGetString(INSTALL_STRING_SPACE_RETRY), SPACE_TEXT_CHARS);
            if (!s_prompts->notEnoughSpace(text))
                return INSTALL_DVD_COPY_ACTION_STOP;
        }
        // The buffer now names the medium found by the first try, so a disc that has been taken
        // out brings up the insert prompt instead of ending the copy quietly.
        result = InstallCopySplitFiles(progress, param, mediaChars, media, &failed);
    }
    return result;
}

void InstallFinishSplitCopy() {
    char16_t folder[IN_PATH_CHARS], archive[IN_PATH_CHARS], temp[IN_PATH_CHARS], marker[IN_PATH_CHARS];
    // Without the marker a temporary archive may be incomplete and is left alone.
    if (!ArchivePaths(folder, archive, temp, marker) || !FileExists(marker))
        return;
    const bool store = InstallUsesFileStore();
    if (store ? FileIsDirectory(temp) : FileExists(temp)) {
        // The old store goes first so that the move finds its name free; a plain file is replaced
        // by InReplaceFile in one call.
        if (store)
            FileRemoveDirectoryTree(archive);
        if (!(store ? FileMove(temp, archive) : InReplaceFile(temp, archive)))
            LogPrintf(LOG_ERROR, u"Install: the copied archive could not replace '%s'", archive);
    }
    // Deleted last, so a start that is interrupted earlier is repeated by the next one. It goes
    // even when the move failed, so that is not tried again at every start.
    FileDelete(marker);
}
