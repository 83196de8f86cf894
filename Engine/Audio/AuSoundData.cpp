/*
 * Holds one sound's pack-file image in memory and gives out its checked waveform. Open starts a
 * read into m_buffer, and Poll, called until that read has ended, hands the block to Parse;
 * LoadVoFromBank instead calls Parse at once on a bank entry. Parse sets m_pack and m_chunk
 * together, and a null m_chunk tells the other methods that nothing is loaded. The object owns
 * m_buffer until Poll passes it to Parse.
 */
#include "Engine/Audio/AuSoundData.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Services/Asset/Asset.h"
#include "Services/Crc/Crc.h"
#include "Services/Packfile/Packfile.h"

namespace Audio {

namespace {

constexpr uint32_t MIN_SOUND_FILE = 256;
// Indexed by LoadErrorType, so the order must follow that enum: error 5 gives "Source create
// failed."
constexpr const char* LOAD_ERROR_TEXTS[LOAD_ERROR_TYPES] = {
    "None.",
    "Source Length too Small.",
    "Bad packfile signature.",
    "Out of memory when allocating transfer buffer.",
    "Packfile create failed.",
    "Source create failed.",
    "Source create cancelled.",
};

}  // namespace

// An out-of-range type such as 7 gives an empty string rather than null, so the result can go
// straight to a %s.
const char* SoundDataErrorText(uint32_t type) { return type < LOAD_ERROR_TYPES ? LOAD_ERROR_TEXTS[type] : ""; }

CSoundData* CSoundData::Create() {
    AU_ASSERT_AUDIO_THREAD();
    return MemNew<CSoundData>(MemCategoryGetAudio());
}

CSoundData::~CSoundData() {
    if (m_load) {
        // The read fills m_buffer, so it has to be cancelled or finished before the buffer is
        // freed below.
        m_load->CancelOrWait(false);
        m_load->Release();
    }
    if (m_buffer)
        MEM_FREE(m_buffer);
    if (m_pack) {
        if (m_chunk)
            m_pack->UnlockChunk(AU_CHUNK_SOUND);
        m_pack->Release();
    }
}

void CSoundData::Destroy() { MemDelete(this); }

bool CSoundData::IsReleasable() { return !m_load || m_load->IsIdle(); }

void CSoundData::Abandon() {
    if (m_load)
        m_load->Cancel();
}

void CSoundData::GetName(char16_t* out, unsigned chars) const { StrPrintf(out, chars, u"Sound Data, %s", m_fileName); }

bool CSoundData::Open(const char16_t* fileName, Token64 pool, uint32_t flags) {
    SetKey(AU_CACHE_KIND_SOUND_DATA, fileName, TOKEN64_INVALID, 0);
    StrCopy(m_fileName, fileName ? fileName : u"", 260);
    if (AudioCachePoolExists(pool))
        SetPool(pool);
    uint64_t size = 0;
    if (!fileName || !AssetGetInfo(fileName, &size, nullptr) || size > 0x7FFFFFFF) {
        AuTraceText("Audio::CSoundData: Could not open file %s", m_fileName);
        return false;
    }
    m_bufferSize = static_cast<uint32_t>(size);
    // An empty file still asks for one byte, so null here means a failed allocation; Parse refuses
    // the size of 0 later.
    m_buffer = MEM_ALLOC(m_bufferSize ? m_bufferSize : 1, MemCategoryGetAudio());
    if (!m_buffer) {
        const AuCacheStats& stats = AudioCacheGetStatistics();
        AuTraceText("Audio::CSoundData: Allocation of %d bytes failed for file %s. Cache status: cache %.2f, nonCache: %.2f",
                    m_bufferSize, m_fileName, stats.totalBytes, stats.inUseBytes);
        return false;
    }
    AssetLoad(fileName, m_bufferSize, m_buffer, nullptr, &m_load, (flags & 1) ? LOAD_PRIORITY_HIGH : LOAD_PRIORITY_NORMAL,
              nullptr, nullptr);
    return true;
}

// False means still reading or failed, and HasFailed tells the two apart. A failed load drops
// m_load, so later calls return false without repeating the report.
bool CSoundData::Poll() {
    if (m_chunk)
        return true;
    if (!m_load || !m_load->IsIdle())
        return false;
    bool parsed = false;
    if (m_load->IsReady()) {
        parsed = Parse(m_buffer, m_bufferSize, true);
        m_buffer = nullptr;  // the pack file or the failed parse has freed it
    } else {
        // The read ended without usable data and Parse did not run, so m_buffer is still owned
        // here and freed below.
        m_loadErrorType = LOAD_ERROR_TYPE_SOURCE_CREATE_CANCELLED;
    }
    if (!parsed) {
        AuTraceText("CSoundData load error for source file %s.", m_fileName);
        AuTraceText("Reason: %s", SoundDataErrorText(m_loadErrorType));
        ASSERTMSG(m_loadErrorType != LOAD_ERROR_TYPE_OUT_OF_MEMORY_WHEN_ALLOCATING_TRANSFER_BUFFER,
                  "m_loadErrorType != LOAD_ERROR_TYPE_OUT_OF_MEMORY_WHEN_ALLOCATING_TRANSFER_BUFFER");
    }
    if (m_buffer) {
        MEM_FREE(m_buffer);
        m_buffer = nullptr;
    }
    m_load->Release();
    m_load = nullptr;
    return parsed;
}

bool CSoundData::Parse(const void* bytes, uint32_t size, bool inPlace) {
    // In place, the block is this object's to free: on failure here, or by
    // the pack file that takes it.
    auto fail = [&](uint32_t error) {
        m_loadErrorType = error;
        if (inPlace && bytes)
            MEM_FREE(const_cast<void*>(bytes));
        return false;
    };
    // The size is tested first, so PackFileGetType has at least 256 bytes to look at.
    if (!bytes || size < MIN_SOUND_FILE)
        return fail(LOAD_ERROR_TYPE_SOURCE_LENGTH_TOO_SMALL);
    if (PackFileGetType(size, bytes) != AU_FILE_TYPE_SOUND)
        return fail(LOAD_ERROR_TYPE_BAD_PACKFILE_SIGNATURE);
    const uint32_t flags = inPlace ? PACKFILE_CREATE_TRANSFER_OWNERSHIP : 0;
    // From here on an in-place block belongs to the pack file, even when creation fails. The later
    // exits therefore must not go through fail, which would free the block a second time.
    m_pack = PackFileCreateEx(flags, size, bytes, 4, MemCategoryGetAudio());
    if (!m_pack) {
        m_loadErrorType = LOAD_ERROR_TYPE_PACKFILE_CREATE_FAILED;  // the pack file freed a block it was given
        return false;
    }
    uint32_t chunkBytes = 0;
    if (AuRegisterSoundVersions(m_pack))
        m_chunk = static_cast<const WaveformData*>(m_pack->LockChunk(AU_CHUNK_SOUND, AU_SOUND_VERSION, &chunkBytes));
    // The getters read WaveformData fields straight from the chunk, so a shorter chunk counts as a
    // failure and both pointers return to null.
    if (!m_chunk || chunkBytes < sizeof(WaveformData)) {
        if (m_chunk)
            m_pack->UnlockChunk(AU_CHUNK_SOUND);
        m_chunk = nullptr;
        m_pack->Release();
        m_pack = nullptr;
        m_loadErrorType = LOAD_ERROR_TYPE_SOURCE_CREATE_FAILED;
        return false;
    }
    m_loadErrorType = LOAD_ERROR_TYPE_NONE;
    return true;
}

// Finishes within the call: it starts no read, and after success Poll returns true at once.
bool CSoundData::LoadVoFromBank(CAudioBank* bank, Token64 pool, uint32_t voiceId, bool mayUseFocus) {
    const TsndFileData* entry = nullptr;
    if (!AudioBankFindVoice(bank, voiceId, &entry, nullptr, nullptr)) {
        AuTraceText("Audio::CSoundData: Unable to find or parse File Info for VO file data %s",
                    bank ? bank->GetFileName() : u"");
        return false;
    }
    if (AudioCachePoolExists(pool))
        SetPool(pool);
    // The cache gets the present pool by address and may put another there, so the pool is set
    // again from chosen.
    Token64 chosen = GetPool();
    if (!AudioCacheCanAllocate(entry->audioData.Count(), mayUseFocus, &chosen))
        return false;
    SetPool(chosen);
    SetKey(AU_CACHE_KIND_SOUND_DATA, bank->GetFileName(), TOKEN64_INVALID, voiceId);
    StrCopy(m_fileName, bank->GetFileName(), 260);
    return Parse(entry->audioData.data, entry->audioData.Count(), false);
}

bool CSoundData::CheckCrc() {
    if (!m_chunk || m_chunk->crc == 0)
        return true;
    const uint32_t crc = CrcCompute(0, m_chunk->audioData.data, m_chunk->audioData.Count());
    if (crc == m_chunk->crc)
        return true;
    AU_LOG("Waveform data CRC error for file: %s", m_fileName[0] ? m_fileName : u"<no filename>");
    return false;
}

// The pointer leads into the locked chunk, so it must not be used after this object is gone.
const uint8_t* CSoundData::GetWaveform() {
    if (!m_chunk || !CheckCrc())
        return nullptr;
    return m_chunk->audioData.data;
}

}  // namespace Audio
