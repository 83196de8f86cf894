#pragma once
// Sound data: one sound file's image in memory, a pack file of type 'TSND'
// whose chunk describes the waveform and carries its bytes. It is read from a
// file asynchronously, or copied out of a voice bank entry; its waveform is
// checked against the chunk's CRC-32 before anyone gets it (a CRC of 0 is not
// checked). A cached object of kind 'csnd'.

#include <cstdint>

#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuSettingsData.h"

class IPackFile;
class CLoadHandle;
class CAudioBank;
struct MemAccess;

namespace Audio {

enum LoadErrorType : uint32_t {
    LOAD_ERROR_TYPE_NONE = 0,
    LOAD_ERROR_TYPE_SOURCE_LENGTH_TOO_SMALL = 1,
    LOAD_ERROR_TYPE_BAD_PACKFILE_SIGNATURE = 2,
    LOAD_ERROR_TYPE_OUT_OF_MEMORY_WHEN_ALLOCATING_TRANSFER_BUFFER = 3,
    LOAD_ERROR_TYPE_PACKFILE_CREATE_FAILED = 4,
    LOAD_ERROR_TYPE_SOURCE_CREATE_FAILED = 5,
    LOAD_ERROR_TYPE_SOURCE_CREATE_CANCELLED = 6,
    LOAD_ERROR_TYPES = 7,
};
const char* SoundDataErrorText(uint32_t type);

class CSoundData final : public CCachedAudioObject {
public:
    static CSoundData* Create();

    // Starts reading a sound file; false when the file is unknown.
    // flags bit 0: read at high priority.
    bool Open(const char16_t* fileName, Token64 pool, uint32_t flags);
    // Copies a voice line out of a loaded bank; false when the bank lacks it
    // or the cache has no room.
    bool LoadVoFromBank(CAudioBank* bank, Token64 pool, uint32_t voiceId, bool mayUseFocus);
    // True once parsed; finishes a read that has ended.
    bool Poll();
    bool HasFailed() const { return m_loadErrorType != LOAD_ERROR_TYPE_NONE; }
    uint32_t GetLoadError() const { return m_loadErrorType; }
    // Parses a pack-file image (copied unless inPlace, which hands the block
    // from MEM_ALLOC to the pack file).
    bool Parse(const void* bytes, uint32_t size, bool inPlace);

    float GetLength() const { return m_chunk ? m_chunk->length : 0.0f; }
    float GetOffset() const { return m_chunk ? m_chunk->offset : 0.0f; }
    uint8_t GetFormat() const { return m_chunk ? m_chunk->format : 1; }
    uint32_t GetLoopStart() const { return m_chunk ? m_chunk->loopStart : 0; }
    uint32_t GetLoopEnd() const { return m_chunk ? m_chunk->loopEnd : 0; }
    bool HasLoop() const { return GetLoopStart() != 0 || GetLoopEnd() != 0; }
    uint32_t GetNumSamplesTimesTwo() const { return m_chunk ? m_chunk->numSamples * 2 : 0; }
    uint32_t GetDataSize() const { return m_chunk ? m_chunk->audioData.Count() : 0; }
    // The audio bytes, or null when nothing is loaded or the CRC fails.
    const uint8_t* GetWaveform();
    const char16_t* GetFileName() const { return m_fileName; }

    uint32_t GetMemorySize() const override { return GetDataSize(); }
    bool IsReleasable() override;
    void GetName(char16_t* out, unsigned chars) const override;
    void Abandon() override;

protected:
    void Destroy() override;

private:
    friend struct ::MemAccess;
    CSoundData() = default;
    ~CSoundData() override;
    bool CheckCrc();

    uint32_t m_loadErrorType = LOAD_ERROR_TYPE_NONE;
    const WaveformData* m_chunk = nullptr;
    IPackFile* m_pack = nullptr;
    CLoadHandle* m_load = nullptr;
    void* m_buffer = nullptr;
    uint32_t m_bufferSize = 0;
    char16_t m_fileName[260] = {};
};

}  // namespace Audio
