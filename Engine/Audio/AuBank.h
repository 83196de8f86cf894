#pragma once
// Voice banks: pack files of type 'TBNK' holding the recorded voice lines of
// one language, ten voice ids per bank file, found through the bank index
// ('BIDX'): row r of the index lists the bank files of voice language r and
// entry k of a row holds voice ids 10k to 10k + 9. Banks are cached objects
// (kind 'cbnk'); each line is an embedded pack file with one 'TSND' chunk.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuSettingsData.h"

class IPackFile;
class CLoadHandle;

constexpr unsigned AU_VOICES_PER_BANK = 10;
constexpr unsigned AU_BANK_LANGUAGES = 6;

class CAudioBank final : public CCachedAudioObject {
public:
    uint32_t GetMemorySize() const override { return m_bytes.Count(); }
    bool IsReleasable() override;
    void GetName(char16_t* out, unsigned chars) const override;
    void Abandon() override;
    const char16_t* GetFileName() const { return m_fileName; }
    unsigned GetRow() const { return m_row; }
    // Parses the loaded bytes once the load has ended; false while loading.
    bool Poll();
    const BankFileData* GetData() const { return m_data; }

protected:
    void Destroy() override;

private:
    friend struct MemAccess;
    friend CAudioBank* AuBankCreate(const char16_t*, Token64, unsigned, uint32_t);
    CAudioBank() = default;
    ~CAudioBank() override;

    char16_t m_fileName[260] = {};
    unsigned m_row = 0;
    TArray<uint8_t> m_bytes;
    CLoadHandle* m_load = nullptr;
    IPackFile* m_pack = nullptr;
    const BankFileData* m_data = nullptr;
    bool m_parsed = false;
};

// Loads the index (nothing without a name) and keeps the bank script's name.
void AudioBankIndexLoad(const char16_t* indexFileName, const char16_t* bankScriptFileName);
void AudioBankIndexUnload();
// Bit r: row r exists and lists at least one bank file.
uint32_t AudioBankGetLanguages();
// The bank of the voice in the current voice language, with a reference for
// the caller; null when skip is set or nothing holds the voice. flags bit 0:
// load at high priority; bit 1: may use the focus pool.
CAudioBank* AudioBankFind(uint32_t voiceId, bool skip, Token64 categoryName, uint32_t flags);
// The first present entry of the voice: its record and length. False when
// absent, when its flags bit 0 marks it absent, or (with bytes) when its
// sound chunk cannot be read; bytes receives the chunk's otherData bytes.
bool AudioBankFindVoice(CAudioBank* bank, uint32_t voiceId, const TsndFileData** entry, float* length,
                        TArray<uint8_t>* bytes);
const char16_t* AudioBankGetScriptFileName();
