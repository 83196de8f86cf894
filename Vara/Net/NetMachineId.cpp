// The machine identifier of the login hello: kept in file id 2 of the
// default archive with a counter and a hash of the computer's name, and
// made again when the computer's name changed (unless it was kept often).

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Services/File3/File.h"
#include "Vara/Net/NetInt.h"

namespace {

// Supplies a 16-byte identifier that survives between runs through a record in the default
// archive. The first call compares the record's name hash with the current one, then either adopts
// the stored bytes or creates a new GUID and writes it back. The result sits in a static buffer
// behind a flag, so later calls touch no file until the flag is reset.
constexpr uint32_t MACHINE_ID_FILE = 2;
constexpr uint32_t RECORD_BYTES = 24;
constexpr unsigned COMPUTER_NAME_CHARS = 256;

constinit bool s_made = false;
constinit uint8_t s_machineId[16] = {};

struct Stored {
    bool found = false;
    uint8_t id[16] = {};
    uint32_t counter = 0;
    uint32_t hash = 0;
};

Stored ReadStored(IFileSystem* archive) {
    Stored stored;
    unsigned error = 0;
    CFileHandle* file = FileOpenArchiveFile(archive, MACHINE_ID_FILE, 0, FILE_OPEN_FLAG_READ, &error);
    if (!file)
        return stored;
    uint32_t size = 0;
    if (const auto* data = static_cast<const uint8_t*>(FileLock(file, &size))) {
        // Any other size counts as not found, so such a record is replaced and its counter starts
        // again at 1.
        if (size == RECORD_BYTES) {
            stored.found = true;
            std::memcpy(stored.id, data, sizeof stored.id);
            stored.counter = BytesLoadLe32(data + 16);
            stored.hash = BytesLoadLe32(data + 20);
        }
        FileUnlock(file, data);
    }
    FileHandleRelease(file);
    return stored;
}

void WriteStored(IFileSystem* archive, const uint8_t (&id)[16], uint32_t counter, uint32_t hash) {
    if (!(archive->GetFlags() & FILE_OPEN_FLAG_WRITE))
        return;
    unsigned error = 0;
    CFileHandle* file = FileOpenArchiveFile(archive, MACHINE_ID_FILE, 0, FILE_OPEN_FLAG_WRITE, &error);
    if (!file)
        return;
    uint8_t record[RECORD_BYTES];
    std::memcpy(record, id, sizeof id);
    BytesStoreLe32(record + 16, counter);
    BytesStoreLe32(record + 20, hash);
    FileWrite(file, record, sizeof record, 0);
    FileHandleRelease(file);
}

void Make() {
    char16_t name[COMPUTER_NAME_CHARS] = {};
    EnvGetComputerName(COMPUTER_NAME_CHARS, name);
    const uint32_t hash = StrHashI(name);
    IFileSystem* archive = FileGetDefaultArchive();
    const Stored stored = archive ? ReadStored(archive) : Stored();
    // The counter numbers the identifiers made, since adopting one writes nothing. The first is
    // stored with 1, a changed name gives 2, the next change 3, and from then on the stored bytes
    // are kept whatever the name.
    if (stored.found && (stored.hash == hash || stored.counter > 2)) {
        std::memcpy(s_machineId, stored.id, sizeof s_machineId);
    } else {
        Guid guid;
        if (GuidCreate(&guid)) {
            std::memcpy(s_machineId, &guid, sizeof s_machineId);
            if (archive)
                WriteStored(archive, s_machineId, stored.found ? stored.counter + 1 : 1, hash);
        } else {
            // Without a GUID the identifier stays zero until a reset, and nothing is written to
            // the archive.
            std::memset(s_machineId, 0, sizeof s_machineId);
        }
    }
    if (archive)
        archive->Release();
}

}  // namespace

const uint8_t* GcMachineId() {
    if (!s_made) {
        Make();
        s_made = true;
    }
    return s_machineId;
}

// Clearing the flag is enough, as Make overwrites the whole buffer in each branch.
void GcMachineIdReset() { s_made = false; }
