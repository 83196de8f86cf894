#pragma once
// The audio data files as the pack writer makes them, and an asset back end
// that serves files the test puts in memory (loads finish at once).

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuSettingsData.h"

namespace AuTest {

// A 'TSND' file around the audio bytes; crc 0 is not checked.
std::vector<uint8_t> WriteSoundFile(const std::vector<uint8_t>& audio, uint8_t format, uint32_t crc,
                                    float length = 1.0f);
// The oldest sound chunk, which readers upgrade.
std::vector<uint8_t> WriteSoundFileV0(const std::vector<uint8_t>& audio, uint8_t format);

struct BankLine {
    uint32_t voiceId;
    uint32_t flags;
    float length;
    std::vector<uint8_t> soundFile;  // an embedded 'TSND' file
};
std::vector<uint8_t> WriteBank(const std::vector<BankLine>& lines);
// rows[r][k]: the bank file of voice ids 10k to 10k + 9 in language r.
std::vector<uint8_t> WriteBankIndex(const std::vector<std::vector<std::u16string>>& rows);
std::vector<uint8_t> WriteSettings(const AudioSettingsData& settings);
// An audio script file ('TMSP' with a ScriptFileData root).
std::vector<uint8_t> WriteScript(const ScriptFileData& script);

// The in-memory asset back end (installed while the object lives).
class MemoryAssets {
public:
    MemoryAssets();
    ~MemoryAssets();
    void Put(const std::u16string& path, std::vector<uint8_t> bytes);
    // What was put or written (AssetWrite) under the path; null when nothing.
    const std::vector<uint8_t>* Get(const std::u16string& path) const;
    // Loads of the path start and never finish (a slow disk).
    void Hold(const std::u16string& path);
};

}  // namespace AuTest
