// The server's band messages (a player takes up, plays, changes the part of
// and puts down an instrument; the performance relayed for others, 108 and
// 109) handed to the character model as the game connection does, with the
// game's band link installed, the band manager on the calling thread (which
// stands in for the audio thread, so each operation acts at once) and the
// instrument host's frames between the steps. Whatever the players, records
// and stamps: nothing crashes, the local player's notes go back through a
// sender that still exists, and when the model is emptied every instrument
// has been given back.
//
// Input: steps of a byte (the message, or a run of frames for the last
// word), a length byte and that many body bytes.

#include <cstdint>
#include <cstdlib>

#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuInstrument.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuUtil.h"
#include "Vara/Audio/AuBandLink.h"
#include "Vara/Audio/AuBandManager.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliInstrument.h"
#include "Vara/Char/Cli/CharCliMsgFeature.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;

constexpr uint16_t IDS[] = {101, 102, 103, 108, 109, 110, 119};
constexpr unsigned ID_COUNT = sizeof IDS / sizeof IDS[0];
constexpr uint16_t FRAMES = ID_COUNT;

constinit uint32_t s_clock = 1000;
uint32_t Clock() { return s_clock; }

constinit unsigned s_live = 0;
class Instrument final : public Au::IAuNotePlayer {
public:
    Instrument() { ++s_live; }
    void PlayNote(uint8_t note, float gain) override {
        if (note > 127 || !(gain >= 0.0f && gain <= 1.0f))
            __builtin_trap();
    }
    void StopNote(uint8_t note) override {
        if (note > 127)
            __builtin_trap();
    }
    void PlayCue(Token64, float) override {}
    void Release() override {
        --s_live;
        delete this;
    }
};
Au::IAuNotePlayer* Make(const Au::AuInstrumentDef&) { return new Instrument(); }

Au::CBandLink s_link;

template <class R>
FuzzBytes Step(const R& record) {
    return CharCliFuzz::Step(record, static_cast<uint16_t>(FamilyIndex(IDS, ID_COUNT, record.msgId)), 1);
}
FuzzBytes Frames(uint8_t count) { return FuzzBytes{FRAMES, 1, count}; }

void MakeSeeds(CFuzzSeeds& seeds) {
    // The bard takes up the lute, his note is relayed and played, he puts it down.
    seeds.Add(Join({Step(CharMsgSrv103{103, 2, 5, 0}), Step(CharMsgSrv108{108, 2, 1.0f, 60, 90}),
                    Step(CharMsgSrv109{109, 2, 1.5f, 60}), Frames(40), Step(CharMsgSrv101{101, 2}), Frames(4)}));
    // The hero plays: his notes come back to the server; a part, a second
    // instrument, stamps far ahead and a note for a player who has none.
    seeds.Add(Join({Step(CharMsgSrv103{103, 1, 5, 0}), Step(CharMsgSrv102{102, 5, 1, 64, 0, 100, 0}), Frames(3),
                    Step(CharMsgSrv119{119, 1, 3}), Step(CharMsgSrv103{103, 1, 8, 0}),
                    Step(CharMsgSrv108{108, 2, 1e9f, 61, 10}), Step(CharMsgSrv108{108, 9, 2.0f, 62, 10}),
                    Step(CharMsgSrv110{110, 1, 4}), Frames(20)}));
}

void RunFrames(Au::CInstrumentHost* host, unsigned count) {
    for (unsigned frame = 0; frame < count; ++frame) {
        s_clock += 25;
        AuTimeUpdate();
        host->AudioUpdate();
    }
    // The local player's notes reach the link as the game thread's step takes them.
    Au::AuBandManagerGet()->PumpToVara();
    s_link.ReportPlayed();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    Startup({});
    // Every record but those whose id is a multiple of 7.
    CharFeatureSetContentCheck([](uint32_t, uint32_t id) { return id % 7 != 0; });
    CharCollectionSetContentCheck([](uint32_t, uint32_t id) { return id % 7 != 0; });
    PropContextForProcess();
    AuTimeSetSource(&Clock);
    AuTimeReset();
    AuSetAudioThread(ThreadGetCurrentId());
    CharSetBandManager(&s_link);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    Au::CInstrumentHost* host = Au::AuInstrumentHostGet();
    Audio::AuInstrumentSystemRegister(nullptr);
    host->Start();
    Au::AuBandManagerGet()->SetNoteListener(&s_link);
    Au::AuBandManagerGet()->SetNotePlayerFactory(&Make);
    CContext* context = CharClientContext();
    CreateHero(context);
    CDelivery delivery;
    ForEachStep(data, size, 1, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        if (word % (ID_COUNT + 1) == FRAMES)
            RunFrames(host, length ? body[0] % 64u : 1);
        else
            delivery.Deliver(IDS[word % (ID_COUNT + 1)], body, length);
    });
    RunFrames(host, 2);
    // The players go: each puts his instrument down.
    Empty(context);
    if (s_link.IsPlayingInstrument())
        __builtin_trap();
    host->AudioShutdown();
    Au::AuBandManagerGet()->PumpToVara();
    Audio::AuInstrumentSystemRegister(nullptr);
    if (s_live != 0)
        __builtin_trap();
    return 0;
}
