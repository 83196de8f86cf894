// Musicians and bands driven by any sequence of the band manager's
// operations, on the calling thread standing in for the audio thread (so
// each acts at once), with the instrument host's frames between them:
// whatever the order, the players, the music and the relayed stamps,
// nothing crashes, no queue holds more than its limit, and the shutdown
// leaves nothing behind.
//
// Input: operations of four bytes {op, a, b, c}; the first 16 bytes are the
// sheet music (tempo, part types and resolutions, notes).

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuInstrument.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuUtil.h"
#include "Vara/Audio/AuBandManager.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constinit uint32_t s_clock = 1000;
uint32_t Clock() { return s_clock; }

constinit unsigned s_live = 0;
class Instrument final : public Au::IAuNotePlayer {
public:
    Instrument() { ++s_live; }
    void PlayNote(uint8_t, float gain) override {
        if (!(gain >= 0.0f && gain <= 1.0f))
            __builtin_trap();
    }
    void StopNote(uint8_t) override {}
    void PlayCue(Token64, float velocity) override {
        if (!(velocity >= 0.0f && velocity <= 1.0f))
            __builtin_trap();
    }
    void Release() override {
        --s_live;
        delete this;
    }
};
Au::IAuNotePlayer* Make(const Au::AuInstrumentDef&) { return new Instrument(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Music, then: musicians 1-3, a band of 1 joined by 2 and 3, started, frames.
        seeds.Add(FuzzBytes{120, 2, 0, 4, 1, 4, 3, 4, 60, 0, 62, 2, 64, 1, 0, 0, 8, 1, 0, 0, 8, 2, 1, 0, 9, 3, 0, 0,
                            0, 1, 0, 0, 2, 1, 2, 0, 2, 1, 3, 0, 4, 1, 0, 0, 13, 40, 0, 0, 13, 40, 0, 0});
        // Relayed notes far apart, a local musician and his notes, a groove.
        seeds.Add(FuzzBytes{0, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 5, 1, 1, 11, 5, 60, 100, 11, 5, 61, 255,
                            12, 5, 60, 0, 14, 60, 90, 1, 9, 6, 0, 0, 15, 6, 3, 0, 13, 60, 0, 0, 10, 5, 0, 0});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16 || size > 4096)
        return 0;
    static const bool s_ready = [] {
        TestPlatformStartup();
        AuTimeSetSource(&Clock);
        AuTimeReset();
        // This thread plays the audio thread: every operation acts at once.
        AuSetAudioThread(ThreadGetCurrentId());
        return true;
    }();
    (void)s_ready;

    Au::AuSheetMusic music;
    music.tempoBpm = data[0];
    const unsigned parts = data[1] % 4;
    for (unsigned p = 0; p < parts; ++p) {
        Au::AuSheetPart part;
        part.type = data[2 + 2 * p] % 6;
        part.resolution = data[3 + 2 * p] % 9;
        for (unsigned m = 0; m < 3; ++m) {
            Au::AuSheetMeasure measure;
            measure.number = m + 1 + (data[8 + m] >> 6);
            measure.beats = data[8 + m] % 5;
            measure.notes.Add(Au::AuSheetNote{data[11 + m], data[14 + (m & 1)] % 16u});
            part.measures.Add(measure);
        }
        music.parts.Add(part);
    }
    Au::AuDrumDef kit;
    kit.id = 7;
    Au::AuGrooveTrack track;
    track.cue = Token64("kick");
    track.seed = data[0];
    for (unsigned i = 0; i < 4; ++i)
        track.chance.Add(static_cast<uint8_t>(data[4 + i] % 101));
    kit.patterns[0].Add(track);
    kit.fills[1].Add(track);

    Au::CBandManager* bands = Au::AuBandManagerGet();
    bands->SetNotePlayerFactory(&Make);
    Au::CInstrumentHost* host = Au::AuInstrumentHostGet();
    Audio::AuInstrumentSystemRegister(nullptr);
    host->Start();
    for (size_t at = 16; at + 4 <= size; at += 4) {
        const uint8_t op = data[at], a = data[at + 1] % 8, b = data[at + 2], c = data[at + 3];
        switch (op % 16) {
        case 0: bands->CreateBand(a, &music); break;
        case 1: bands->DisbandBand(a); break;
        case 2: bands->JoinBand(a, b % 8); break;
        case 3: bands->LeaveBand(a); break;
        case 4: bands->StartBand(a); break;
        case 5: bands->StopBand(a); break;
        case 6: bands->PauseBand(a); break;
        case 7: bands->ResumeBand(a); break;
        case 8: bands->AddMusician(a, Au::AuInstrumentDef{b, static_cast<uint32_t>(c % 6), nullptr}, c & 1); break;
        case 9: bands->AddDrummer(a, &kit); break;
        case 10: bands->RemoveMusician(a); break;
        case 11: {
            float stamp;
            std::memcpy(&stamp, data + at, sizeof stamp);
            bands->QueueNoteOn(a, std::isfinite(stamp) ? stamp : b * 0.5, b, c);
            break;
        }
        case 12: bands->QueueNoteOff(a, b * 0.25, b); break;
        case 13:
            for (unsigned frame = 0; frame < b % 64u; ++frame) {
                s_clock += 25;
                AuTimeUpdate();
                host->AudioUpdate();
            }
            // The local player's notes come back as the game thread's would take them.
            bands->PumpToVara();
            break;
        case 14: bands->PlayLocalNote(b, a, c, b & 1); break;
        case 15: bands->SetGrooveMode(a, b % 10); break;
        }
    }
    host->AudioShutdown();
    bands->PumpToVara();
    Audio::AuInstrumentSystemRegister(nullptr);
    if (s_live != 0)
        __builtin_trap();
    return 0;
}
