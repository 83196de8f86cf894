/*
 * Finds the bank that holds a voice and hands out the voice's data from it. A shared index,
 * guarded by its lock, maps the current language row and a voice id to a bank file name; the bank
 * then comes from the audio cache or is created with its load under way. Poll turns the loaded
 * bytes into a locked chunk once the load has ended, and the voice search runs on that chunk. The
 * index has to be loaded first, as lookups without one find nothing.
 */
#include "Engine/Audio/AuBank.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuObjectPool.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Services/Asset/Asset.h"
#include "Services/Packfile/Packfile.h"

namespace {

constexpr uint8_t BANK_MEM_TAG = 4;

// The data pointer points into a chunk locked in the pack, so it is set only while the pack is
// held; both change under the lock.
struct BankIndexState {
    CCriticalSection lock;
    IPackFile* pack = nullptr;
    const BankIndexData* data = nullptr;
    char16_t scriptFileName[260] = {};
};

// A function-local static is built on first use, and the language makes that first call
// thread-safe.
BankIndexState& BankIndexGet() {
    static BankIndexState s_index;
    return s_index;
}

// Reads a whole file through the asset layer, waiting for it.
bool BankReadWhole(const char16_t* name, TArray<uint8_t>* out) {
    uint64_t size = 0;
    const char16_t* known = AssetKnownName(name, &size);
    if (!known || size == 0 || size > 0x7FFFFFFF)
        return false;
    out->SetCount(static_cast<unsigned>(size));
    CLoadHandle* handle = nullptr;
    AssetLoad(known, static_cast<uint32_t>(size), out->Data(), nullptr, &handle, LOAD_PRIORITY_NORMAL, nullptr, nullptr);
    AssetLoadFinish(known, nullptr, &handle);
    // A null handle after the wait counts as a failed read, just like one that is not ready.
    const bool ok = handle && handle->IsReady();
    if (handle)
        handle->Release();
    return ok;
}

}  // namespace

// ---- The bank object ----

CAudioBank::~CAudioBank() {
    // The load writes into this bank's own byte array, so it has to be ended before the members
    // are destroyed.
    if (m_load) {
        m_load->CancelOrWait(false);
        m_load->Release();
    }
    if (m_pack) {
        if (m_data)
            m_pack->UnlockChunk(AU_CHUNK_BANK);
        m_pack->Release();
    }
}

namespace {

// Banks are cached objects of one size: their storage is pooled.
constinit TAuObjectPool<CAudioBank, 16> s_bankPool;

}  // namespace

// The storage came from the pool's New, so it has to go back there and not through a plain delete.
void CAudioBank::Destroy() { s_bankPool.Delete(this); }

// A bank whose load is still running has to stay, since its byte array is the load's target.
bool CAudioBank::IsReleasable() { return !m_load || m_load->IsIdle(); }

// The handle is kept here; Poll or the destructor releases it.
void CAudioBank::Abandon() {
    if (m_load)
        m_load->Cancel();
}

void CAudioBank::GetName(char16_t* out, unsigned chars) const {
    StrPrintf(out, chars, u"Bank Header Data, %s", m_fileName);
}

// True means that loading is over, not that there is data: a failed or foreign file also ends in
// true, with no data set. Callers therefore check GetData as well.
bool CAudioBank::Poll() {
    if (m_parsed)
        return true;
    if (m_load && !m_load->IsIdle())
        return false;
    // The result is read before the handle is released. A bank without a load, made for an empty
    // file, counts as loaded.
    const bool loaded = !m_load || m_load->IsReady();
    if (m_load) {
        m_load->Release();
        m_load = nullptr;
    }
    // Set before parsing, so that a bank that fails below is not parsed again on the next call.
    m_parsed = true;
    // Bytes of another type make a ready bank without lines.
    if (!loaded || PackFileGetType(m_bytes.Count(), m_bytes.Data()) != AU_FILE_TYPE_BANK)
        return true;
    m_pack = PackFileCreateEx(PACKFILE_CREATE_READ_ONLY, m_bytes.Count(), m_bytes.Data(), BANK_MEM_TAG,
                              MemCategoryGetAudio());
    if (!m_pack)
        return true;
    uint32_t bytes = 0;
    if (AuRegisterBankVersions(m_pack))
        m_data = static_cast<const BankFileData*>(m_pack->LockChunk(AU_CHUNK_BANK, AU_BANK_VERSION, &bytes));
    // A chunk too short for the structure is unlocked here, because the destructor unlocks only
    // when the data pointer is set.
    if (m_data && bytes < sizeof(BankFileData)) {
        m_pack->UnlockChunk(AU_CHUNK_BANK);
        m_data = nullptr;
    }
    return true;
}

// Returns a bank whose load may still be running, or null when the file is unknown, too large or
// refused by the cache. The reference holder drops the bank on those early returns; Detach passes
// the reference to the caller. Bit 0 of the flags raises the load priority, bit 1 goes to the
// allocation check.
CAudioBank* AuBankCreate(const char16_t* fileName, Token64 pool, unsigned row, uint32_t flags) {
    AU_ASSERT_AUDIO_THREAD();
    TRef<CAudioBank> bank = TRef<CAudioBank>::Adopt(s_bankPool.New());
    if (AudioCachePoolExists(pool))
        bank->SetPool(pool);
    // Kind, file name and the final 0 have to match what AudioBankFind passes to the cache lookup.
    bank->SetKey(AU_CACHE_KIND_BANK, fileName, TOKEN64_INVALID, 0);
    StrCopy(bank->m_fileName, fileName, 260);
    bank->m_row = row;
    uint64_t size = 0;
    const char16_t* known = AssetKnownName(fileName, &size);
    if (!known) {
        AuTraceText("Could not load voice bank: %s", fileName);
        return nullptr;
    }
    // The check receives the pool by address and may change it, so the bank's pool is set again
    // afterwards.
    Token64 chosen = bank->GetPool();
    if (size > 0x7FFFFFFF || !AudioCacheCanAllocate(static_cast<uint32_t>(size), (flags & 2) != 0, &chosen))
        return nullptr;
    bank->SetPool(chosen);
    if (size == 0)
        return bank.Detach();  // nothing to read: a ready bank without lines
    // Sized before the load starts and not to be resized while it runs, as the load holds this
    // pointer.
    bank->m_bytes.SetCount(static_cast<unsigned>(size));
    AssetLoad(known, static_cast<uint32_t>(size), bank->m_bytes.Data(), nullptr, &bank->m_load,
              (flags & 1) ? LOAD_PRIORITY_HIGH : LOAD_PRIORITY_NORMAL, nullptr, nullptr);
    return bank.Detach();
}

// ---- The index ----

void AudioBankIndexLoad(const char16_t* indexFileName, const char16_t* bankScriptFileName) {
    // The earlier index goes first, so a failed load leaves none instead of the old one. The
    // script file name is not cleared by this and stays when no new one is given.
    AudioBankIndexUnload();
    BankIndexState& s = BankIndexGet();
    CCriticalSectionScope scope(s.lock);
    if (bankScriptFileName && bankScriptFileName[0])
        AuResolveFilePath(bankScriptFileName, s.scriptFileName, 260, nullptr);
    if (!indexFileName || !indexFileName[0])
        return;
    TArray<uint8_t> bytes;
    if (!BankReadWhole(indexFileName, &bytes)) {
        AuTraceText("Could not open audio bank index file %s", indexFileName);
        return;
    }
    if (PackFileGetType(bytes.Count(), bytes.Data()) == 0 ||
        !(s.pack = PackFileCreateEx(0, bytes.Count(), bytes.Data(), BANK_MEM_TAG, MemCategoryGetAudio()))) {
        AuTraceText("Could not load audio bank index from file %s", indexFileName);
        return;
    }
    uint32_t size = 0;
    if (AuRegisterBankIndexVersions(s.pack))
        s.data = static_cast<const BankIndexData*>(s.pack->LockChunk(AU_CHUNK_BANK_INDEX, AU_BANK_INDEX_VERSION, &size));
    // On failure both pointers end up null, so set data implies a pack with its chunk locked.
    if (!s.data || size < sizeof(BankIndexData)) {
        if (s.data)
            s.pack->UnlockChunk(AU_CHUNK_BANK_INDEX);
        s.data = nullptr;
        s.pack->Release();
        s.pack = nullptr;
    }
}

void AudioBankIndexUnload() {
    BankIndexState& s = BankIndexGet();
    CCriticalSectionScope scope(s.lock);
    if (s.pack) {
        if (s.data)
            s.pack->UnlockChunk(AU_CHUNK_BANK_INDEX);
        s.pack->Release();
    }
    s.pack = nullptr;
    s.data = nullptr;
}

// Bit r is set when language row r lists at least one bank: with entries in rows 0 and 2 only, the
// mask is 5.
uint32_t AudioBankGetLanguages() {
    BankIndexState& s = BankIndexGet();
    CCriticalSectionScope scope(s.lock);
    uint32_t mask = 0;
    if (!s.data)
        return 0;
    for (unsigned r = 0; r < s.data->bankLanguage.Count() && r < AU_BANK_LANGUAGES; ++r)
        if (s.data->bankLanguage[r].bankFileName.Count())
            mask |= 1u << r;
    return mask;
}

// The lock is held throughout because the language row and its names are read straight from the
// index chunk. The bank returned may still be loading.
CAudioBank* AudioBankFind(uint32_t voiceId, bool skip, Token64 categoryName, uint32_t flags) {
    BankIndexState& s = BankIndexGet();
    CCriticalSectionScope scope(s.lock);
    if (skip || !s.data)
        return nullptr;
    const uint32_t row = Audio::ContextGet().m_language.load(std::memory_order_relaxed);
    if (row >= s.data->bankLanguage.Count())
        return nullptr;
    const BankLanguageData& language = s.data->bankLanguage[row];
    // Each entry covers a run of consecutive ids: ids 0 to AU_VOICES_PER_BANK - 1 fall in entry 0,
    // and the next id opens entry 1.
    const uint32_t entry = voiceId / AU_VOICES_PER_BANK;
    if (entry >= language.bankFileName.Count())
        return nullptr;
    // The name lies in the index chunk at any byte: it is copied out first.
    char16_t fileName[260];
    if (!PackTextCopy(language.bankFileName[entry].fileName, fileName, 260)) {
        AU_LOG("Audio bank file name too long in row %u entry %u", row, entry);
        return nullptr;
    }
    if (!fileName[0])
        return nullptr;
    if (CCachedAudioObject* cached = AudioCacheFind(AU_CACHE_KIND_BANK, fileName, 0))
        return static_cast<CAudioBank*>(cached);
    Token64 pool = TOKEN64_INVALID;
    if (AuCategory* category = AuCategoryFind(categoryName))
        pool = category->GetMemoryPool();
    CAudioBank* bank = AuBankCreate(fileName, pool, row, flags);
    // A failed creation is not cached, so the next request for the voice tries again.
    if (bank)
        AudioCacheAdd(bank);
    return bank;
}

// False also covers a bank that is still loading. The entry and length may already be filled in
// when the result is false, and the waveform's bytes are appended to the array, not written over
// it.
bool AudioBankFindVoice(CAudioBank* bank, uint32_t voiceId, const TsndFileData** entry, float* length,
                        TArray<uint8_t>* bytes) {
    if (!bank || !bank->Poll() || !bank->GetData())
        return false;
    const TsndFileData* found = nullptr;
    // Entries without audio are passed over, so a later one with the same id can still match; the
    // first that has audio wins.
    for (const TsndFileData& candidate : bank->GetData()->tsndFile)
        if (candidate.audioData.Count() && candidate.voiceId == voiceId) {
            found = &candidate;
            break;
        }
    if (!found)
        return false;
    if (entry)
        *entry = found;
    if (length)
        *length = found->length;
    if (found->flags & 1)
        return false;
    if (!bytes)
        return true;
    const uint32_t size = found->audioData.Count();
    if (PackFileGetType(size, found->audioData.data) == 0)
        return false;
    IPackFile* pack = PackFileCreateEx(0, size, found->audioData.data, BANK_MEM_TAG, MemCategoryGetAudio());
    if (!pack) {
        AuTraceText("Could not create source %s.  Pack file creation error.", bank->GetFileName());
        return false;
    }
    bool ok = false;
    uint32_t chunkBytes = 0;
    const WaveformData* waveform = nullptr;
    if (AuRegisterSoundVersions(pack))
        waveform = static_cast<const WaveformData*>(pack->LockChunk(AU_CHUNK_SOUND, AU_SOUND_VERSION, &chunkBytes));
    if (waveform && chunkBytes >= sizeof(WaveformData)) {
        // With 100 bytes already in the array and 40 to add, the count becomes 140 and the copy
        // starts at offset 100.
        const unsigned at = bytes->Count();
        bytes->SetCount(at + waveform->otherData.Count());
        if (waveform->otherData.Count())
            memcpy(bytes->Data() + at, waveform->otherData.data, waveform->otherData.Count());
        ok = true;
    }
    // Unlocked even when the chunk was too short to use, and only after the copy, which reads from
    // it.
    if (waveform)
        pack->UnlockChunk(AU_CHUNK_SOUND);
    pack->Release();
    return ok;
}

const char16_t* AudioBankGetScriptFileName() { return BankIndexGet().scriptFileName; }
