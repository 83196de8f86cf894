#include "Vara/Audio/AuBandLink.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuSettings.h"
#include "Engine/Audio/AuUtil.h"

namespace Au {

namespace {

struct PlayedNote {
    uint32_t instrument;
    uint8_t note;
    bool on;
    float gain;
    float time;
};

// Written on the audio thread, read on the game thread. Bounded: a game
// thread that stops reading loses the newest lines, never memory.
constexpr uint32_t PLAYED_NOTES_KEPT = 64;
CCriticalSection s_playedLock;
PlayedNote s_played[PLAYED_NOTES_KEPT];
uint32_t s_playedCount = 0;

void KeepPlayed(const PlayedNote& played) {
    CCriticalSectionScope lock(s_playedLock);
    if (s_playedCount < PLAYED_NOTES_KEPT)
        s_played[s_playedCount++] = played;
}

// Audio thread: the musicians make, play and release their instruments there.
class CLinkInstrument final : public IAuNotePlayer {
public:
    CLinkInstrument(uint32_t id, Audio::CScript* script) : m_id(id), m_script(script) {}
    void PlayNote(uint8_t note, float gain) override {
        if (m_script)
            m_script->PlayNote(note, gain);
        KeepPlayed({m_id, note, true, gain, AuTimeGetTotal()});
    }
    void StopNote(uint8_t note) override {
        if (m_script)
            m_script->StopNote(note);
        KeepPlayed({m_id, note, false, 0.0f, AuTimeGetTotal()});
    }
    void PlayCue(Token64 cue, float velocity) override {
        if (m_script)
            m_script->PlayMetaSoundEx(cue, AuLinearToDb(velocity), 0.0f, 0.0f);
        KeepPlayed({m_id, 0, true, velocity, AuTimeGetTotal()});
    }
    void Release() override {
        if (m_script) {
            m_script->Stop();
            m_script->Release();
        }
        delete this;
    }

private:
    uint32_t m_id;
    Audio::CScript* m_script;
};

// An instance of the instrument's script, playing (it waits for its notes).
Audio::CScript* InstrumentScript(uint32_t instrumentId) {
    const Token64 name = AuInstrumentScriptName(instrumentId);
    char16_t file[260];
    if (!name.IsValid() || !AudioSettingsGetScriptFile(name, file, 260))
        return nullptr;
    Audio::CScript* script = Audio::CScript::Create();
    if (!script)
        return nullptr;
    if (!script->InitFromFile(file, nullptr, nullptr, 0)) {
        script->Release();
        return nullptr;
    }
    script->Play();
    return script;
}

}  // namespace

IAuNotePlayer* AuBandLinkMakeInstrument(const AuInstrumentDef& def) {
    return new CLinkInstrument(def.id, InstrumentScript(def.id));
}

void CBandLink::ReportPlayed() {
    PlayedNote played[PLAYED_NOTES_KEPT];
    uint32_t count = 0;
    {
        CCriticalSectionScope lock(s_playedLock);
        count = s_playedCount;
        for (uint32_t i = 0; i < count; ++i)
            played[i] = s_played[i];
        s_playedCount = 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const PlayedNote& p = played[i];
        char line[112];
        if (p.on)
            StrPrintf(line, sizeof line, "Vl2: instrument %u sounds note %u at gain %.2f (%.2f s)", p.instrument, p.note,
                      static_cast<double>(p.gain), static_cast<double>(p.time));
        else
            StrPrintf(line, sizeof line, "Vl2: instrument %u ends note %u (%.2f s)", p.instrument, p.note,
                      static_cast<double>(p.time));
        Report(line);
    }
}

void CBandLink::Report(const char* text) {
    if (m_report)
        m_report(text);
}

void CBandLink::Equip(uint32_t playerId, uint32_t instrumentId, bool controlling) {
    AuInstrumentDef def;
    def.id = instrumentId;
    AuBandManagerGet()->AddMusician(playerId, def, controlling);
    if (controlling)
        m_localPlayer = playerId;
    char line[96];
    StrPrintf(line, sizeof line, "Vl2: instrument %u equipped by player %u%s", instrumentId, playerId,
              controlling ? " (the hero)" : "");
    Report(line);
    // Whether the audio settings give the instrument a sound.
    char16_t file[260];
    if (AudioSettingsGetScriptFile(AuInstrumentScriptName(instrumentId), file, 260)) {
        char narrow[260];
        AuFileNameText(file, narrow, sizeof narrow);
        char sounds[340];
        StrPrintf(sounds, sizeof sounds, "Vl2: instrument %u plays on its script %s", instrumentId, narrow);
        Report(sounds);
    } else {
        StrPrintf(line, sizeof line, "Vl2: instrument %u has no script: it plays silently", instrumentId);
        Report(line);
    }
}

void CBandLink::ReleaseBand(uint32_t playerId) {
    AuBandManagerGet()->RemoveMusician(playerId);
    if (playerId == m_localPlayer) {
        m_localPlayer = 0;
        m_sender = nullptr;
    }
}

void CBandLink::StopLocalPerformance() {
    if (m_localPlayer)
        AuBandManagerGet()->StopBand(m_localPlayer);
}

void CBandLink::PlayNotes(uint32_t playerId, uint32_t, const uint32_t (&values)[4], bool controlling,
                          CharClient::IInstrumentSender* sender) {
    if (!controlling || playerId != m_localPlayer || values[0] > 127)
        return;
    m_sender = sender;
    const auto velocity = static_cast<uint8_t>(values[1] > 127 ? 127 : values[1]);
    AuBandManagerGet()->PlayLocalNote(TimeGetMs(), static_cast<uint8_t>(values[0]), velocity, velocity != 0);
}

void CBandLink::RelayNote(uint32_t playerId, float stamp, uint8_t note, uint8_t velocity, bool on) {
    // The server's bytes: a note past the keyboard's last (127) is no note.
    if (note > 127)
        return;
    if (on)
        AuBandManagerGet()->QueueNoteOn(playerId, stamp, note, velocity);
    else
        AuBandManagerGet()->QueueNoteOff(playerId, stamp, note);
    char line[96];
    StrPrintf(line, sizeof line, "Vl2: instrument note %u %s for player %u at %.2f s", note, on ? "on" : "off",
              playerId, static_cast<double>(stamp));
    Report(line);
}

void CBandLink::OnNoteOn(uint64_t timestamp, uint8_t note, uint8_t velocity) {
    if (m_sender)
        m_sender->SendTiming(static_cast<float>(timestamp) * 0.001f, note, velocity);
    char line[80];
    StrPrintf(line, sizeof line, "Vl2: the hero plays note %u at velocity %u", note, velocity);
    Report(line);
}

void CBandLink::OnNoteOff(uint64_t timestamp, uint8_t note) {
    if (m_sender)
        m_sender->SendTimingShort(static_cast<float>(timestamp) * 0.001f, note);
}

}  // namespace Au
