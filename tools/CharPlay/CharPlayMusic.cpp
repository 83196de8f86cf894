// vl2-charplay's music steps over the game's audio context and band manager.

#include "tools/CharPlay/CharPlayMusic.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuModules.h"
#include "Engine/Audio/AuUtil.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "Vara/Audio/AuBand.h"
#include "Vara/Audio/AuBandLink.h"
#include "Vara/Audio/AuBandManager.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgFeature.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("music", format, args);
    va_end(args);
}

// The script's clock: the engine's and the game's milliseconds. Every
// thread reads it (the pools' wake times too); only the script's frames
// move it.
constinit std::atomic<uint32_t> s_nowMs = 1000;
uint32_t Now() { return s_nowMs.load(std::memory_order_relaxed); }

constinit bool s_started = false;
Au::CBandLink s_link;
// The data the engine reads (none: no settings file, no scripts).
std::unique_ptr<AuTest::MemoryAssets> s_assets;
Au::AuSheetMusic s_sheet;

// The context's and the link's lines, without the client's prefix.
void Line(const char* text) {
    const char* prefix = "Vl2: ";
    Print("%s", std::strncmp(text, prefix, 5) == 0 ? text + 5 : text);
}

// Two melodic parts at 120 beats a minute, a beat of 2 ticks (250 ms each):
// the first plays 60, 62, 64 on every other tick, the second 48 and 55 on
// the ticks between; then a measure of rest ends the sheet.
void MakeSheet() {
    s_sheet = {};
    s_sheet.tempoBpm = 120;
    const uint8_t pitches[2][3] = {{60, 62, 64}, {48, 55, 0}};
    for (unsigned p = 0; p < 2; ++p) {
        Au::AuSheetPart part;
        part.type = 0;
        part.resolution = 2;
        Au::AuSheetMeasure first;
        first.number = 1;
        first.beats = 4;
        for (unsigned i = 0; i < 3 && pitches[p][i]; ++i)
            first.notes.Add({pitches[p][i], i * 2 + p});
        part.measures.Add(first);
        Au::AuSheetMeasure rest;
        rest.number = 2;
        part.measures.Add(rest);
        s_sheet.parts.Add(part);
    }
}

bool Start() {
    if (s_started)
        return false;
    TimeSetOverride(&Now, nullptr);
    AuTimeSetSource(&Now);
    s_assets = std::make_unique<AuTest::MemoryAssets>();
    AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
    AuModulesInstall();
    const Audio::DeviceConfig config;
    AudioInitialize(u"", u"", &config, nullptr);
    // The instrument records the band state names: any id is one.
    CharClient::CharCollectionSetContentCheck([](uint32_t, uint32_t) { return true; });
    CharClient::CharFeatureSetContentCheck([](uint32_t, uint32_t) { return true; });
    Au::CVaraContext* audio = Au::AuVaraContextGet();
    audio->SetSceneReport(&Line);
    audio->Initialize();
    s_link.SetReport(&Line);
    CharClient::CharSetBandManager(&s_link);
    audio->RegisterSoundAgent(&s_link);
    Au::AuBandManagerGet()->SetNoteListener(&s_link);
    Au::AuBandManagerGet()->SetNotePlayerFactory(&Au::AuBandLinkMakeInstrument);
    s_started = true;
    Print("the sound starts on the null sink at %.2f s", static_cast<double>(AuTimeGetTotalAnyThread()));
    return true;
}

// One frame: the clock moves 25 ms, the audio thread takes the frame, the
// game's side advances and prints what was sounded.
bool Frame() {
    const float before = AuTimeGetTotalAnyThread();
    s_nowMs.fetch_add(25, std::memory_order_relaxed);
    for (int i = 0; i < 20000 && AuTimeGetTotalAnyThread() < before + 0.024f; ++i) {
        AudioContext().Wake();
        AudioContext().Update();
        ThreadSleep(1);
    }
    if (AuTimeGetTotalAnyThread() < before + 0.024f)
        return false;
    AudioContext().Update();
    Au::AuVaraContextGet()->Advance(0.025f);
    s_link.ReportPlayed();
    return true;
}

}  // namespace

bool CharPlayMusicCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    if (name.rfind("music-", 0) != 0)
        return false;
    if (name == "music-start") {
        *ok = Start();
        return true;
    }
    if (!s_started) {
        *ok = false;
        return true;
    }
    if (name == "music-wait" && n.size() == 1) {
        bool ran = true;
        for (uint32_t ms = 0; ms < n[0] && ran; ms += 25)
            ran = Frame();
        *ok = ran;
        return true;
    }
    if (name == "music-play" && n.size() == 2) {
        CharClient::CPlayer* hero = CharClientContext()->GetControlledPlayer();
        CharClient::CInstrumentMgr* instrument = hero ? &hero->GetInstrumentMgr() : nullptr;
        *ok = instrument && instrument->IsInstrumentEquipped();
        if (*ok)
            instrument->PlayInstrumentNotes(1, {n[0], n[1], 0, 0});
        return true;
    }
    if (name == "music-band" && n.size() == 2) {
        MakeSheet();
        Au::CBandManager* bands = Au::AuBandManagerGet();
        bands->CreateBand(n[0], &s_sheet);
        bands->JoinBand(n[0], n[1]);
        bands->StartBand(n[0]);
        Print("band of %u and %u: %u bpm, %u parts, started at %.2f s", n[0], n[1], s_sheet.tempoBpm,
              s_sheet.parts.Count(), static_cast<double>(AuTimeGetTotalAnyThread()));
        *ok = true;
        return true;
    }
    *ok = false;
    return true;
}

void CharPlayMusicStop() {
    if (!s_started)
        return;
    Au::AuBandManagerGet()->ClearNoteListener();
    Au::AuBandManagerGet()->SetNotePlayerFactory(nullptr);
    Au::AuVaraContextGet()->UnregisterSoundAgent(&s_link);
    CharClient::CharSetBandManager(nullptr);
    s_link.SetReport(nullptr);
    Au::AuVaraContextGet()->Shutdown();
    Au::AuVaraContextGet()->SetSceneReport(nullptr);
    AudioContext().Shutdown();
    AuOutputSetChoice(AU_OUTPUT_AUTO);
    CharClient::CharCollectionSetContentCheck(nullptr);
    CharClient::CharFeatureSetContentCheck(nullptr);
    AuTimeSetSource(nullptr);
    TimeSetOverride(nullptr, nullptr);
    s_started = false;
}
