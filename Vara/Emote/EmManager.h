#pragma once
// The emote manager: the emote table (archive file 250385, 250384 for the
// alternative content) is loaded once per process, and answers for an emote
// (its 64-bit key) and a character model (its archive file id) the timings
// of the emote's animation on that model. A character without a record uses
// 0.25 s for both blend times.
//
//   if (EmoteManagerGet()->Load())
//       if (const PackEmoteTimingV2* timing = EmoteManagerGet()->FindModelRecord(low, high, modelFileId))
//           ... timing->BlendIn, timing->BlendOut ...
//
// Load may run on several threads at once; the table is published only when
// it is complete. A table whose emotes are not in key order is refused: the
// lookups search it.

#include <cstdint>

#include "Vara/Emote/EmAnimChunk.h"

constexpr uint32_t EMOTE_TABLE_FILE_ID = 250385;
constexpr uint32_t EMOTE_TABLE_FILE_ID_ALTERNATIVE = 250384;

class IEmoteManager {
public:
    // True when the table is loaded (now or before). Each failed attempt logs
    // "Failed to load emote file"; the next call tries again.
    virtual bool Load() = 0;
    // The emote's record for the model, or null (not loaded, no such emote,
    // no record for the model). Of records with the same model file id the
    // first in file id order answers.
    virtual const PackEmoteTimingV2* FindModelRecord(uint32_t keyLow, uint32_t keyHigh, uint32_t modelFileId) = 0;
    virtual uint32_t Reserved() { return 0; }

protected:
    ~IEmoteManager() = default;
};

IEmoteManager* EmoteManagerGet();

// Which file the table comes from (the alternative content's flag).
void EmoteManagerSetAlternative(bool alternative);
// Loads from a pack image instead of the archive (tests, tools); the same
// rules as Load. Unload forgets the table.
bool EmoteManagerLoadImage(const void* data, uint32_t bytes);
void EmoteManagerUnload();
