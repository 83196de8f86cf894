#include "Vara/Audio/AuBandLink.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"

namespace Au {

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
