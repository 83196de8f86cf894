/*
 * Moves preference data between the places it is stored (the account, the character and a local
 * file) and the IPrefNotify owners that use it. On import a pack is validated, filtered by the
 * chunk registrations, kept in its Location, then shown to the owners and released. On export
 * SetDirty arms a timer for the location; when it fires, the owners write their chunks into an
 * empty pack, which is checked and delivered. The bits in m_flags decide which locations may
 * export, and m_notifyLock guards the owner list. PrefStartup has to create the context before
 * PrefContextGet is used.
 */
#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Event/Evt.h"
#include "Services/File3/FileArchive.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Param/Param.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/Pref.h"

namespace {

constexpr uint32_t FLAG_CHAR_READY = 0x01;
constexpr uint32_t FLAG_ACCOUNT_LOADED = 0x02;
// Set by Connect so that Disconnect does its cleanup once per connection and otherwise returns at
// once.
constexpr uint32_t FLAG_CHAR_NOTIFY = 0x04;
constexpr uint32_t FLAG_IS_STARTED_UP = 0x08;
constexpr uint32_t FLAG_SHUTTING_DOWN = 0x10;
// Location flags.
constexpr uint32_t LOCATION_PREFRESET_USED = 0x01;

constinit CPrefContext* s_context = nullptr;
constinit PrefServices s_services = {};
constinit IFileSystem* s_localArchive = nullptr;
// The longest export delay (a run's setting may shorten them all).
constinit uint32_t s_exportDelayLimitMs = PREF_EXPORT_DELAY_MS[PREF_DELAYS - 1];

// The client context runs while its thread exists (also while the main
// thread shuts down after it has ended), or when the calling thread has an
// event context of its own.
bool PrefClientContextRunning() {
    const PropContext* prop = PropContextGet();
    return EvtClientThreadExists() || (prop && prop->slots[PROP_SLOT_EVENT]);
}

const char* PrefLocationName(EPrefLocation location) {
    switch (location) {
    case PREF_LOCATION_ACCOUNT: return "account";
    case PREF_LOCATION_CHARACTER: return "character";
    case PREF_LOCATION_LOCAL: return "local";
    default: return "?";
    }
}

}  // namespace

uint32_t PrefLocationFileType(EPrefLocation location) {
    switch (location) {
    case PREF_LOCATION_ACCOUNT: return PrefFourCC("acct");
    case PREF_LOCATION_CHARACTER: return PrefFourCC("char");
    case PREF_LOCATION_LOCAL: return PrefFourCC("locl");
    default: ASSERT_NO_VALID_CASE(location); return 0;
    }
}

void PrefSetServices(const PrefServices& services) { s_services = services; }

void PrefSetExportDelayLimit(uint32_t ms) { s_exportDelayLimitMs = ms; }

void PrefSetLocalArchive(IFileSystem* archive) {
    // The new archive is referenced before the old one is released, so setting the archive that is
    // already held cannot drop its last reference.
    if (archive)
        archive->AddRef();
    if (s_localArchive)
        s_localArchive->Release();
    s_localArchive = archive;
}

CPrefContext* PrefContextGet() {
    ASSERT(s_context);
    return s_context;
}

// Gives null before PrefStartup and after the exit handler, for callers that may run outside the
// context's lifetime.
CPrefContext* PrefContextFind() { return s_context; }

CPrefContext::~CPrefContext() {
    ASSERT(m_notify.IsEmpty());
    // A pack is still held here only when an import was not followed by an ApplyLocation that
    // releases it.
    for (Location& location : m_locations) {
        if (location.pack)
            location.pack->Release();
        location.pack = nullptr;
    }
}

bool CPrefContext::IsStartedUp() const { return m_flags & FLAG_IS_STARTED_UP; }

// The account may export only between ImportAccount and AccountLeave, the character only between
// CharacterReady and CharacterLeave. SetDirty quietly ignores a location that fails this test,
// while ExportLocation asserts on it.
bool CPrefContext::CanExport(EPrefLocation location) const {
    switch (location) {
    case PREF_LOCATION_ACCOUNT: return m_flags & FLAG_ACCOUNT_LOADED;
    case PREF_LOCATION_CHARACTER: return m_flags & FLAG_CHAR_READY;
    case PREF_LOCATION_LOCAL: return PrefClientContextRunning();
    default: ASSERTMSG(false, "No valid case for switch variable 'EPrefLocation'"); return false;
    }
}

void CPrefContext::RemoveTimer(EPrefLocation location) {
    // At shutdown the client context, and its timers, are gone.
    if (!(m_flags & FLAG_SHUTTING_DOWN))
        EvtRemoveTimer(OnTimer, location);
    // A set dirty bit stands for a pending timer, so both go together; at shutdown the bit alone
    // is left to clear.
    m_dirtyMask &= ~(1u << location);
}

void CPrefContext::OnTimer(EvtArgs& args, const void* data) {
    (void)args;
    // The timer's param is the location that SetDirty passed to EvtAddTimer, which also tells the
    // locations' timers apart in RemoveTimer.
    const auto* timer = static_cast<const EventTimer*>(data);
    PrefContextGet()->ExportLocation(static_cast<EPrefLocation>(timer->param));
}

// The delay is an index into PREF_EXPORT_DELAY_MS, not a time. Repeated calls merge into one timer
// per location, which fires at the earliest deadline asked for.
void CPrefContext::SetDirty(EPrefLocation location, unsigned delay) {
    ASSERT(delay < PREF_DELAYS);
    if (!CanExport(location) || delay >= PREF_DELAYS)
        return;
    Location& loc = m_locations[location];
    const uint32_t now = EvtGetTimeMs();
    // The limit caps the table's value: with a limit of 500 an entry of 2000 becomes 500, and an
    // entry of 100 stays 100.
    const uint32_t delayMs = PREF_EXPORT_DELAY_MS[delay] < s_exportDelayLimitMs ? PREF_EXPORT_DELAY_MS[delay]
                                                                                : s_exportDelayLimitMs;
    // The unsigned difference is the time left. With a deadline of 10000 at time 9000, 1000 ms are
    // left: a request for 2000 keeps the timer, one for 500 moves it to 9500. Once the deadline
    // has passed, the difference wraps to a huge value and the timer is armed afresh.
    if ((m_dirtyMask & (1u << location)) && loc.deadline - now <= delayMs)
        return;
    // RemoveTimer also clears the dirty bit, so the bit has to be set after this call and not
    // before it.
    RemoveTimer(location);
    EvtAddTimer(OnTimer, location, static_cast<float>(delayMs) / 1000.0f);
    loc.deadline = now + delayMs;
    m_dirtyMask |= 1u << location;
}

// Builds a pack from the owners' chunks, checks it as a reader would, and delivers it. False means
// that nothing was delivered.
bool CPrefContext::ExportLocation(EPrefLocation location) {
    // The timer goes first, so that a SetDirty made later in this export, by an owner or by
    // AccountNotSaved, arms a new one that survives.
    RemoveTimer(location);
    ASSERTMSG(CanExport(location), "CanExport(location)");
    m_locations[location].deadline = 0;
    // The heap lent to the owners lives only as long as this call, so they must not keep memory
    // from it.
    CTempHeap heap(CTempHeap::DEFAULT_BLOCK_SIZE, 1, MemCategoryGetVara());
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(location));
    if (!writer)
        return false;
    // ApplyLocation reads this build id back, and uses it to decide whether a local pack is too
    // old to take.
    const PackPrefCore core = {s_services.buildId};
    writer->WriteChunk(PREF_CHUNK_CORE, PREF_CORE_VERSION, PACK_PREF_CORE_V0, &core);
    {
        // The lock covers the notification alone; Deliver takes it again for character data.
        const CCriticalSectionScope scope(m_notifyLock);
        m_notify.Notify(&IPrefNotify::OnPrefExport, location, writer, &heap);
    }
    // Every chunk an owner wrote is one of the location's, at a version its
    // table knows; written again under the registrations without embedded
    // schemas, it must read back under them.
    unsigned count = 0;
    const PrefRegistration* registrations = PrefGetRegistrations(location, &count);
    TArray<uint32_t> ids;
    writer->GetChunkIds(&ids);
    PrefPackError error = PREF_PACK_ERROR_NONE;
    // The core chunk written above is checked like the owners' chunks, so each location needs a
    // registration for it, or its exports fail here.
    for (const uint32_t id : ids) {
        const PrefRegistration* registration = nullptr;
        for (unsigned i = 0; i < count && !registration; ++i)
            registration = registrations[i].code == id ? &registrations[i] : nullptr;
        if (!registration)
            error = PREF_PACK_ERROR_UNKNOWN_CHUNK;
        else if (writer->GetChunkVersion(id) >= static_cast<int>(registration->versionCount))
            error = PREF_PACK_ERROR_NEWER_VERSION;
    }
    TArray<uint8_t> bytes;
    if (error == PREF_PACK_ERROR_NONE) {
        writer->Strip(nullptr, nullptr, count, registrations);
        writer->WriteToBuffer(&bytes, PACK_BITNESS_32);
        error = PrefValidatePack(location, bytes.Count(), bytes.Data());
    }
    // The writer can go before the result is looked at, because the delivery uses only the bytes
    // already copied out of it.
    writer->Release();
    ASSERTMSG(error == PREF_PACK_ERROR_NONE, "error == PACK_ERROR_NONE");
    // What is stored or sent stays as it was rather than become a pack
    // that no reader takes.
    if (error != PREF_PACK_ERROR_NONE)
        return false;
    // Deliver returns false only for the account, which is why the failure is handled as the
    // account's without looking at the location.
    if (!Deliver(location, bytes)) {
        AccountNotSaved("the login connection cannot send them now");
        return false;
    }
    return true;
}

bool CPrefContext::Deliver(EPrefLocation location, const TArray<uint8_t>& bytes) {
    switch (location) {
    case PREF_LOCATION_ACCOUNT:
        ASSERT(bytes.Count() <= PREF_ACCOUNT_MAX_BYTES);
        // Without a setAccountData service the bytes count as delivered and no retry is started.
        if (s_services.setAccountData && !s_services.setAccountData(bytes.Count(), bytes.Data()))
            return false;
        // This means accepted for sending; a refusal that comes later through OnAccountDataAnswer
        // sets the flag again.
        m_accountUnsaved = false;
        break;
    case PREF_LOCATION_CHARACTER:
        ASSERT(bytes.Count() <= PREF_DATA_MAX_BYTES);
        {
            const CCriticalSectionScope scope(m_notifyLock);
            // The bytes belong to ExportLocation and are gone when it returns, so a listener has
            // to copy what it wants to keep.
            m_notify.Notify(&IPrefNotify::OnPrefCharacterData, static_cast<const void*>(bytes.Data()), bytes.Count());
        }
        break;
    case PREF_LOCATION_LOCAL: WriteLocalFile(bytes); break;
    default: ASSERT_NO_VALID_CASE(location);
    }
    return true;
}

// The account's bytes did not reach the server: they are written and sent
// again on the next timed export (and by ExportDirty before the account is
// left). The first failure of a run of them is logged.
void CPrefContext::AccountNotSaved(const char* reason) {
    m_accountUnsaved = true;
    // The latch stays set until OnAccountDataAnswer reports success, so a long run of retries logs
    // one error.
    if (!m_accountFailureLogged) {
        m_accountFailureLogged = true;
        LogPrintfA(LOG_ERROR, "Preferences: the account's options were not saved (%s); they are sent again", reason);
    }
    // Index 0 picks the first delay of the table. If the account is already left, SetDirty does
    // nothing and no retry follows.
    SetDirty(PREF_LOCATION_ACCOUNT, 0);
}

void CPrefContext::OnAccountDataAnswer(bool taken, const char* reason) {
    if (taken) {
        if (m_accountFailureLogged)
            LogPrintfA(LOG_DEBUG, "Preferences: the account's options are saved");
        m_accountFailureLogged = false;
        return;
    }
    // After AccountLeave a retry is impossible, as SetDirty would refuse it, so the loss is logged
    // here instead.
    if (!CanExport(PREF_LOCATION_ACCOUNT)) {
        LogPrintfA(LOG_ERROR, "Preferences: the account's options were not saved (%s) and the account is left",
                   reason ? reason : "?");
        return;
    }
    AccountNotSaved(reason ? reason : "?");
}

void CPrefContext::WriteLocalFile(const TArray<uint8_t>& bytes) {
    if (!s_localArchive)
        return;
    s_localArchive->Write(PREF_LOCAL_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    // Only the export made by ShutDown goes on to flush the archive and check the result.
    if (!(m_flags & FLAG_SHUTTING_DOWN))
        return;
    // The process is about to end: the write must be on the disk first.
    s_localArchive->Flush();
    uint32_t stored = 0;
    // The check compares the stored length with the length written, not the contents.
    if (!s_localArchive->GetFileSize(PREF_LOCAL_FILE_ID, 0, &stored) || stored != bytes.Count())
        LogPrintf(LOG_ERROR, u"Failed to write user-preferences on shutdown.");
}

void CPrefContext::LoadLocalFile() {
    if (!s_localArchive)
        return;
    uint32_t size = 0;
    // With no stored file nothing is imported, and StartUp's ApplyLocation then reports a null
    // pack to the owners.
    if (!s_localArchive->GetFileSize(PREF_LOCAL_FILE_ID, 0, &size))
        return;
    unsigned error = 0;
    if (!s_localArchive->OpenForRead(PREF_LOCAL_FILE_ID, 0, 0, 0, nullptr, nullptr, nullptr, false, &error))
        return;
    unsigned result = FILE_READ_OK;
    // The read is polled, so the calling thread is blocked until it finishes, and result then
    // tells whether it succeeded.
    while (!s_localArchive->IsReadDone(PREF_LOCAL_FILE_ID, 0, false, &result))
        ThreadSleep(1);
    // A damaged pack is not data: the owners keep their defaults and the next
    // export writes a sound one. Taking it would report the archive corrupt.
    if (result != FILE_READ_OK) {
        LogPrintf(LOG_ERROR, u"Preferences: the local pack cannot be read (%u)", result);
    } else if (const void* data = s_localArchive->Lock(PREF_LOCAL_FILE_ID, 0, &size)) {
        // Lock has replaced size with the length of the locked data. The import has to finish
        // before Unlock, since data points into the archive's memory.
        ImportLocation(PREF_LOCATION_LOCAL, data, size);
        s_localArchive->Unlock(PREF_LOCAL_FILE_ID, 0, data);
    }
    // Reached after a failed read as well, so each successful open is matched by a close.
    s_localArchive->Close(PREF_LOCAL_FILE_ID, 0);
}

// Turns stored bytes into a filtered pack in the Location, without telling the owners;
// ApplyLocation does that. On false the Location's pack is left as it was.
bool CPrefContext::ImportLocation(EPrefLocation location, const void* data, uint32_t size) {
    const PrefPackError error = PrefValidatePack(location, size, data);
    if (error != PREF_PACK_ERROR_NONE) {
        if (error != PREF_PACK_ERROR_BAD_HEADER)
            LogPrintfA(LOG_DEBUG, "Preferences: the %s pack does not validate (%u)", PrefLocationName(location),
                       static_cast<unsigned>(error));
        return false;
    }
    // With "prefreset" the first stored data of each location is ignored:
    // owners keep their defaults, and the next export overwrites it.
    Location& loc = m_locations[location];
    // The test comes after validation, so data that does not validate does not use up the
    // location's one reset.
    if (!(loc.flags & LOCATION_PREFRESET_USED) && ParamGetFlag(PARAM_FLAG_PREFRESET)) {
        loc.flags |= LOCATION_PREFRESET_USED;
        return false;
    }
    // The TRef releases the pack on the early returns below; Detach hands its reference to the
    // Location at the end.
    TRef<IPackFile> pack = TRef<IPackFile>::Adopt(PackFileCreate(0, size, data));
    if (!pack)
        return false;
    unsigned count = 0;
    const PrefRegistration* registrations = PrefGetRegistrations(location, &count);
    if (!pack->CanFilter(count, registrations))
        return false;
    // A chunk whose stored values cannot be carried to the current version
    // goes, so that its owner keeps its defaults rather than reading zeros.
    for (unsigned i = 0; i < count; ++i) {
        const int version = pack->GetChunkVersion(registrations[i].code);
        // A negative version means that the pack does not hold the chunk, so there is nothing to
        // upgrade or delete.
        if (version >= 0 && !PrefCanUpgrade(registrations[i], static_cast<unsigned>(version))) {
            LogPrintfA(LOG_DEBUG, "Preferences: chunk '%.4s' of the %s pack at version %d has no upgrade",
                       reinterpret_cast<const char*>(&registrations[i].code), PrefLocationName(location), version);
            pack->DeleteChunk(registrations[i].code);
        }
    }
    pack->Filter(count, registrations, nullptr);
    // A pack from an earlier import that was not applied yet is dropped in favour of the new one.
    if (loc.pack)
        loc.pack->Release();
    loc.pack = pack.Detach();
    return true;
}

// Tells the owners about the pack in two rounds, and does so even when there is no pack. With
// release set the Location is empty afterwards.
void CPrefContext::ApplyLocation(EPrefLocation location, bool release) {
    Location& loc = m_locations[location];
    // The build stays 0 when there is no pack, no core chunk at this version, or a core chunk that
    // is too short.
    uint32_t build = 0;
    if (loc.pack) {
        uint32_t bytes = 0;
        if (const void* core = loc.pack->LockChunk(PREF_CHUNK_CORE, PREF_CORE_VERSION, &bytes)) {
            if (bytes >= sizeof(PackPrefCore))
                build = static_cast<const PackPrefCore*>(core)->buildId;
            loc.pack->UnlockChunk(PREF_CHUNK_CORE);
        }
    }
    // A local pack without a readable build counts as build 0 and is compared like an old one. Its
    // build number still reaches OnPrefImportDone.
    if (location == PREF_LOCATION_LOCAL && build < PREF_OLDEST_LOCAL_BUILD && loc.pack) {
        loc.pack->Release();
        loc.pack = nullptr;
    }
    if (loc.pack)
        LogPrintfA(LOG_DEBUG, "Preferences: the %s pack of build %u is applied", PrefLocationName(location), build);
    {
        const CCriticalSectionScope scope(m_notifyLock);
        m_notify.Notify(&IPrefNotify::OnPrefImport, location, loc.pack);
    }
    if (release && loc.pack) {
        loc.pack->Release();
        loc.pack = nullptr;
    }
    ASSERTMSG(!release || !loc.pack, "loc.packfile == NULL");
    {
        // This round starts after each owner has had its OnPrefImport. With release set the pack
        // is already gone, so nobody may read chunks from it now.
        const CCriticalSectionScope scope(m_notifyLock);
        m_notify.Notify(&IPrefNotify::OnPrefImportDone, location, build);
    }
}

void CPrefContext::StartUp() {
    ASSERTMSG(!(m_flags & FLAG_IS_STARTED_UP), "!m_flags.TestBits(FLAG_IS_STARTED_UP)");
    // Registration closes before the first import, so that the tables used to validate and filter
    // packs no longer change.
    PrefCloseRegistration();
    if (s_localArchive && s_localArchive->FindFile(PREF_OBSOLETE_FILE_ID, 0))
        s_localArchive->DeleteFile(PREF_OBSOLETE_FILE_ID);
    LoadLocalFile();
    ApplyLocation(PREF_LOCATION_LOCAL, true);
    // Set last, so IsStartedUp is still false while the owners receive the first local import.
    m_flags |= FLAG_IS_STARTED_UP;
}

void CPrefContext::ShutDown() {
    if (!(m_flags & FLAG_IS_STARTED_UP))
        return;
    // Set before the export because RemoveTimer and WriteLocalFile both look at it. It is not
    // cleared again, while the cleared started-up flag makes a second call return at once.
    m_flags |= FLAG_SHUTTING_DOWN;
    ExportLocation(PREF_LOCATION_LOCAL);
    m_flags &= ~FLAG_IS_STARTED_UP;
}

void CPrefContext::Connect() { m_flags |= FLAG_CHAR_NOTIFY; }

void CPrefContext::Disconnect() {
    if (!(m_flags & FLAG_CHAR_NOTIFY))
        return;
    m_flags &= ~FLAG_CHAR_NOTIFY;
    for (unsigned location = 0; location < PREF_LOCATIONS; ++location) {
        ASSERTMSG(!m_locations[location].pack, "loc.packfile == NULL");
        // Pending exports of every location are cancelled here, not written, so ExportDirty has to
        // run before this if they are to be kept.
        RemoveTimer(static_cast<EPrefLocation>(location));
    }
}

void CPrefContext::CharacterReady() { m_flags |= FLAG_CHAR_READY; }

void CPrefContext::CharacterLeave() {
    if (!(m_flags & FLAG_CHAR_READY))
        return;
    // With the flag cleared, later SetDirty calls for the character are ignored and cannot bring
    // the timer back.
    m_flags &= ~FLAG_CHAR_READY;
    RemoveTimer(PREF_LOCATION_CHARACTER);
}

void CPrefContext::ImportAccount() {
    if (m_flags & FLAG_ACCOUNT_LOADED)
        return;
    // Set before the import, so a repeated call does nothing and an owner may already call
    // SetDirty while the data is applied.
    m_flags |= FLAG_ACCOUNT_LOADED;
    TArray<uint8_t> data;
    if (s_services.getAccountData)
        s_services.getAccountData(&data);
    // The result is not needed: when the data is refused, ApplyLocation still runs and gives the
    // owners a null pack.
    ImportLocation(PREF_LOCATION_ACCOUNT, data.Data(), data.Count());
    ApplyLocation(PREF_LOCATION_ACCOUNT, true);
}

void CPrefContext::AccountLeave() {
    if (!(m_flags & FLAG_ACCOUNT_LOADED))
        return;
    // Said once more when the last attempt (ExportDirty's) could not send them.
    if (m_accountUnsaved)
        LogPrintfA(LOG_ERROR, "Preferences: the account's options were not saved and the account is left");
    // Cleared so that a loss on this account is not reported again when the next one is left.
    m_accountUnsaved = false;
    m_flags &= ~FLAG_ACCOUNT_LOADED;
    RemoveTimer(PREF_LOCATION_ACCOUNT);
    RemoveTimer(PREF_LOCATION_CHARACTER);
}

void CPrefContext::AddNotify(IPrefNotify* notify) {
    const CCriticalSectionScope scope(m_notifyLock);
    // Registering the same owner twice has no effect, so it is notified once per event.
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CPrefContext::RemoveNotify(IPrefNotify* notify) {
    // Notifications run under this lock, so a removal from another thread waits until the current
    // one is over.
    const CCriticalSectionScope scope(m_notifyLock);
    m_notify.Remove(notify);
}

// Exports now what waits for a timer, for use before a location is left. If the account fails
// again, its bit is set anew, but the loop has moved on and does not retry it.
void CPrefContext::ExportDirty() {
    for (unsigned location = 0; location < PREF_LOCATIONS; ++location) {
        if (m_dirtyMask & (1u << location))
            ExportLocation(static_cast<EPrefLocation>(location));
    }
}

void CPrefContext::OnCharacterData(const void* data, uint32_t size) {
    ImportLocation(PREF_LOCATION_CHARACTER, data, size);
    ApplyLocation(PREF_LOCATION_CHARACTER, true);
}

void PrefStartup() {
    if (s_context)
        return;
    PrefRegisterClientChunks();
    s_context = MemNew<CPrefContext>(MemCategoryGetVara());
    // ShutDown has to run before this handler: once the archive is dropped, WriteLocalFile returns
    // without writing.
    StartupRegisterExit([] {
        PrefSetLocalArchive(nullptr);
        MemDelete(s_context);
        s_context = nullptr;
    });
}

void PrefReset() {
    MemDelete(s_context);
    // The registry must be reopened before the chunks are registered, since an earlier StartUp may
    // have closed it.
    PrefResetRegistry();
    PrefRegisterClientChunks();
    s_context = MemNew<CPrefContext>(MemCategoryGetVara());
    s_services = {};
    PrefSetLocalArchive(nullptr);
}
