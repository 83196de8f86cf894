#pragma once
// The preference context: the player's settings as preference chunks, small
// versioned records named by four-character codes and owned by the modules
// (audio, chat, key bindings, interface, graphics and others). Chunks live in
// three places: the account's configuration data on the login server, the
// character's data on the game server, and file 16 of the local archive. For
// each place the context builds one pack file out of what the owners write,
// and lets every owner read its chunk when bytes arrive. Saving is lazy: an
// owner marks a place dirty with a delay and a timer writes it.
//
// Everything runs on the client context thread, except the registrations
// (made by the start-up list) and the final local write at shutdown (the main
// thread, after the client thread has ended).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TagList/TagList.h"

struct EvtArgs;
class CTempHeap;
class IFileSystem;

enum EPrefLocation : uint32_t {
    PREF_LOCATION_ACCOUNT = 0,    // pack type 'acct', at most 4096 bytes
    PREF_LOCATION_CHARACTER = 1,  // pack type 'char', at most PREF_DATA_MAX_BYTES
    PREF_LOCATION_LOCAL = 2,      // pack type 'locl', file 16 of the local archive
    PREF_LOCATIONS = 3,
};

constexpr uint32_t PREF_DATA_MAX_BYTES = 8064;
constexpr uint32_t PREF_ACCOUNT_MAX_BYTES = 4096;
constexpr uint32_t PREF_LOCAL_FILE_ID = 16;
// A file of older clients that start-up removes.
constexpr uint32_t PREF_OBSOLETE_FILE_ID = 3;
// Local packs of older builds are not read.
constexpr uint32_t PREF_OLDEST_LOCAL_BUILD = 15214;
constexpr unsigned PREF_CHUNKS_MAX = 32;  // registrations per location
// Export delays by the delay index of SetDirty.
constexpr unsigned PREF_DELAYS = 3;
constexpr uint32_t PREF_EXPORT_DELAY_MS[PREF_DELAYS] = {15000, 45000, 120000};

// Results of validating a pack against a location's registrations.
enum PrefPackError : unsigned {
    PREF_PACK_ERROR_NONE = 0,
    PREF_PACK_ERROR_NEWER_VERSION = 1,  // a chunk is newer than its version table
    PREF_PACK_ERROR_UNKNOWN_CHUNK = 2,  // a chunk is not registered for the location
    PREF_PACK_ERROR_BAD_DESCRIPTOR = 3, // a chunk's pointer list does not fit its record
    PREF_PACK_ERROR_BAD_DATA = 4,       // a chunk does not fit its record, or bytes follow the last chunk
    PREF_PACK_ERROR_BAD_HEADER = 5,     // not a pack of the location's type
};

// A four-character chunk code or pack type.
constexpr uint32_t PrefFourCC(const char (&code)[5]) { return PackFourCC(code); }

// Produces a version's record from the previous version's (both with raw
// pointers; the new one already holds every field of the same name and
// type), allocating new arrays and strings from the heap.
using PrefUpgradeProc = PackFilterProc;
// One entry of a version table, version 0 first; the last is current:
// {record schema (PfSchema.h), upgrade from the previous version or null
// (converted from the schemas alone), 0}.
using PrefVersion = PackVersion;

// The interface of a chunk owner. Owners ignore locations that are not theirs.
class IPrefNotify {
public:
    // A location was imported: the owner reads its chunk with LockChunk at
    // the current version (older ones are upgraded already) and UnlockChunk,
    // or keeps its defaults; pack is null when the location has no usable data.
    virtual void OnPrefImport(EPrefLocation location, IPackFile* pack) = 0;
    // After every owner's OnPrefImport; build is the one that wrote the pack
    // (0 when none).
    virtual void OnPrefImportDone(EPrefLocation location, uint32_t build) = 0;
    // The location is being written: the owner puts its chunk (current
    // version, WriteChunk with its record schema) into the writer, with the
    // heap for scratch memory.
    virtual void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) = 0;
    // The character location's bytes, for the character context to send.
    virtual void OnPrefCharacterData(const void* data, uint32_t size) = 0;

protected:
    ~IPrefNotify() = default;
};

// What the context needs of the layers above it.
struct PrefServices {
    // The build number written into every pack's 'core' chunk.
    uint32_t buildId;
    // The account's configuration data as the login server last sent it.
    void (*getAccountData)(TArray<uint8_t>* data);
    // Sends new configuration data (nothing when unchanged); false when it
    // cannot be sent now. The server's answer comes later, to
    // CPrefContext::OnAccountDataAnswer.
    bool (*setAccountData)(uint32_t bytes, const void* data);
};

class CPrefContext {
public:
    // Closes the registry, removes the obsolete local file, loads and applies
    // the local location.
    void StartUp();
    // Writes the local location and waits for the write.
    void ShutDown();
    void Connect();
    // Drops every pending timed export.
    void Disconnect();
    void CharacterReady();
    // Forbids character exports and drops the pending one.
    void CharacterLeave();
    // Imports the account location from the login server's data, once.
    void ImportAccount();
    // Forbids account exports; drops the pending account and character exports.
    void AccountLeave();
    void AddNotify(IPrefNotify* notify);
    void RemoveNotify(IPrefNotify* notify);
    // Writes every dirty location now.
    void ExportDirty();
    // Schedules the export of a location after PREF_EXPORT_DELAY_MS[delay];
    // never postpones an earlier pending export. Ignored for a location that
    // may not be exported now.
    void SetDirty(EPrefLocation location, unsigned delay);
    // The character context's notification: the character's data arrived.
    void OnCharacterData(const void* data, uint32_t size);
    // The login server's answer to an upload of the account location: when
    // it was not taken (refused, or the connection went first), the location
    // is dirty again and goes out with the next timed export or at leave.
    void OnAccountDataAnswer(bool taken, const char* reason);

    bool IsStartedUp() const;
    // Whether a timed export of the location is pending.
    bool IsDirty(EPrefLocation location) const { return m_dirtyMask & (1u << location); }

    struct Location {
        uint32_t deadline;  // the context clock's time of the pending export, 0 when none
        IPackFile* pack;    // the last import's pack, while it is applied
        uint32_t flags;
    };

private:
    friend struct MemAccess;
    CPrefContext() = default;
    ~CPrefContext();

    bool CanExport(EPrefLocation location) const;
    void RemoveTimer(EPrefLocation location);
    bool ExportLocation(EPrefLocation location);
    bool ImportLocation(EPrefLocation location, const void* data, uint32_t size);
    void ApplyLocation(EPrefLocation location, bool release);
    void LoadLocalFile();
    void WriteLocalFile(const TArray<uint8_t>& bytes);
    bool Deliver(EPrefLocation location, const TArray<uint8_t>& bytes);
    void AccountNotSaved(const char* reason);
    static void OnTimer(EvtArgs& args, const void* data);

    Location m_locations[PREF_LOCATIONS] = {};
    // The client thread registers its owners while the main thread's
    // interface may leave at shutdown: the list is used under its lock.
    CCriticalSection m_notifyLock;
    TTagList<IPrefNotify> m_notify;
    uint32_t m_flags = 0;
    uint32_t m_dirtyMask = 0;
    // The account location's last upload was not taken and not sent again.
    bool m_accountUnsaved = false;
    // A failed account upload was logged; cleared when one is taken.
    bool m_accountFailureLogged = false;
};

CPrefContext* PrefContextGet();
// The same, or null before the preference start-up and after its exit.
CPrefContext* PrefContextFind();
// Registers a chunk of a location: during start-up only ("Must add chunks at
// static initialization time using AUTO_INIT_FUNC()"), each code once per
// location ("Duplicate chunkId detected, chunkIds must be unique.").
void PrefRegisterChunks(EPrefLocation location, uint32_t chunkId, const PrefVersion* versions,
                        uint32_t versionCount);
// Checks a pack image against the location's type and registrations.
PrefPackError PrefValidatePack(EPrefLocation location, uint32_t bytes, const void* data);
// The four-character file type of a location's pack.
uint32_t PrefLocationFileType(EPrefLocation location);
void PrefSetServices(const PrefServices& services);
// No export waits longer than ms after its location became dirty (start-up
// only; the delays above apply up to the longest of them).
void PrefSetExportDelayLimit(uint32_t ms);
// The local archive the local location lives in (a reference is held), or null.
void PrefSetLocalArchive(IFileSystem* archive);

// Registers every chunk of the client and makes the context; its teardown
// destroys the context.
void PrefStartup();
