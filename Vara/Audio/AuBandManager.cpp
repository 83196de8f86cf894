#include "Vara/Audio/AuBandManager.h"

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuUtil.h"

namespace Au {

namespace {

enum CommandType : uint32_t {
    CMD_CREATE_BAND,
    CMD_DISBAND_BAND,
    CMD_JOIN_BAND,
    CMD_LEAVE_BAND,
    CMD_START_BAND,
    CMD_STOP_BAND,
    CMD_PAUSE_BAND,
    CMD_RESUME_BAND,
    CMD_ADD_MUSICIAN,
    CMD_ADD_LOCAL_MUSICIAN,
    CMD_REMOVE_MUSICIAN,
    CMD_NOTE_ON,
    CMD_NOTE_OFF,
    CMD_LOCAL_NOTE,
    CMD_ADD_DRUMMER,
    CMD_GROOVE_MODE,
    CMD_STOP_GROOVE,
};

constexpr uint32_t TO_VARA_LOCAL_NOTE = 1;

CInstrumentHost s_host;

}  // namespace

CBandManager* g_bandManager = nullptr;

CBandManager* AuBandManagerMake() {
    if (!g_bandManager) {
        g_bandManager = MemNew<CBandManager>(MemCategoryGetAudio());
        g_bandManager->AddRef();
    }
    return g_bandManager;
}

void CBandManager::AddRef() { ++m_refs; }

void CBandManager::Release() {
    if (m_refs == 0 || --m_refs)
        return;
    if (g_bandManager == this)
        g_bandManager = nullptr;
    MemDelete(this);
}

// ---- The calling rule ----

void CBandManager::Post(const Command& command) {
    if (AuIsAudioThread()) {
        Run(command);
        return;
    }
    m_toAudio.Push(command.type, nullptr, nullptr, &command, sizeof command);
}

void CBandManager::CreateBand(uint32_t leaderId, const AuSheetMusic* music) {
    Post({.type = CMD_CREATE_BAND, .playerId = leaderId, .music = music});
}
void CBandManager::DisbandBand(uint32_t leaderId) { Post({.type = CMD_DISBAND_BAND, .playerId = leaderId}); }
void CBandManager::JoinBand(uint32_t leaderId, uint32_t playerId) {
    Post({.type = CMD_JOIN_BAND, .playerId = leaderId, .otherId = playerId});
}
void CBandManager::LeaveBand(uint32_t playerId) { Post({.type = CMD_LEAVE_BAND, .playerId = playerId}); }
void CBandManager::StartBand(uint32_t playerId) { Post({.type = CMD_START_BAND, .playerId = playerId}); }
void CBandManager::StopBand(uint32_t playerId) { Post({.type = CMD_STOP_BAND, .playerId = playerId}); }
void CBandManager::PauseBand(uint32_t playerId) { Post({.type = CMD_PAUSE_BAND, .playerId = playerId}); }
void CBandManager::ResumeBand(uint32_t playerId) { Post({.type = CMD_RESUME_BAND, .playerId = playerId}); }
void CBandManager::AddMusician(uint32_t playerId, const AuInstrumentDef& def, bool local) {
    Post({.type = local ? CMD_ADD_LOCAL_MUSICIAN : CMD_ADD_MUSICIAN, .playerId = playerId, .def = def});
}
void CBandManager::AddDrummer(uint32_t playerId, const AuDrumDef* drums) {
    Post({.type = CMD_ADD_DRUMMER, .playerId = playerId, .drums = drums});
}
void CBandManager::SetGrooveMode(uint32_t playerId, uint32_t mode) {
    Post({.type = CMD_GROOVE_MODE, .playerId = playerId, .otherId = mode});
}
void CBandManager::StopGroove(uint32_t playerId) {
    Post({.type = CMD_STOP_GROOVE, .playerId = playerId});
}
void CBandManager::RemoveMusician(uint32_t playerId) {
    Post({.type = CMD_REMOVE_MUSICIAN, .playerId = playerId});
}
void CBandManager::QueueNoteOn(uint32_t playerId, double stamp, uint8_t note, uint8_t velocity) {
    Post({.type = CMD_NOTE_ON, .playerId = playerId, .stamp = stamp, .note = note, .velocity = velocity});
}
void CBandManager::QueueNoteOff(uint32_t playerId, double stamp, uint8_t note) {
    Post({.type = CMD_NOTE_OFF, .playerId = playerId, .stamp = stamp, .note = note});
}
void CBandManager::PlayLocalNote(uint64_t timestamp, uint8_t note, uint8_t velocity, bool on) {
    Post({.type = CMD_LOCAL_NOTE,
          .playerId = 0,
          .otherId = on ? 1u : 0u,
          .stamp = static_cast<double>(timestamp),
          .note = note,
          .velocity = velocity});
}

// ---- The audio thread's side ----

CMusician* CBandManager::FindMusician(uint32_t playerId) {
    auto* entry = m_playerToMusician.Find(playerId);
    return entry ? entry->value : nullptr;
}

CBand* CBandManager::FindBand(uint32_t playerId) {
    auto* entry = m_playerToBand.Find(playerId);
    return entry ? entry->value : nullptr;
}

void CBandManager::SetBand(uint32_t playerId, CBand* band) {
    unsigned index = 0;
    auto* entry = m_playerToBand.Find(playerId, &index);
    if (band) {
        if (entry)
            entry->value = band;
        else
            m_playerToBand.InsertAt(index, playerId).value = band;
    } else if (entry) {
        m_playerToBand.RemoveAt(index);
    }
}

void CBandManager::DestroyBand(CBand* band) {
    band->Stop();
    while (band->MemberCount()) {
        CMusician* member = band->Member(0);
        SetBand(member->GetPlayerId(), nullptr);
        band->Remove(member);
    }
    for (unsigned i = 0; i < m_bands.Count(); ++i)
        if (m_bands[i] == band) {
            m_bands.RemoveAt(i);
            break;
        }
    MemDelete(band);
}

void CBandManager::TakeOutOfBand(CMusician* musician, bool destroyEmpty) {
    CBand* band = musician->m_band;
    if (!band)
        return;
    band->Remove(musician);
    SetBand(musician->GetPlayerId(), nullptr);
    if (destroyEmpty && band->MemberCount() == 0)
        DestroyBand(band);
}

void CBandManager::DestroyMusician(CMusician* musician) {
    // A solo musician has no band to leave.
    TakeOutOfBand(musician, true);
    if (m_localMusician == musician) {
        m_localMusician = nullptr;
        Audio::AuMidiSetMusician(nullptr);
    }
    unsigned index = 0;
    if (m_playerToMusician.Find(musician->GetPlayerId(), &index))
        m_playerToMusician.RemoveAt(index);
    MemDelete(musician);
}

void CBandManager::Run(const Command& c) {
    CMusician* musician = FindMusician(c.playerId);
    switch (c.type) {
    case CMD_CREATE_BAND: {
        if (!musician || musician->m_band || !c.music)
            return;
        // A tempo or resolution of 0 would divide by zero and a part type
        // beyond the drums has no players: such music forms no band.
        m_refusal = AuSheetMusicFault(*c.music);
        if (m_refusal) {
            LogPrintfA(LOG_ERROR, "Audio: band of player %u refused: the sheet music has %s", c.playerId, m_refusal);
            return;
        }
        CBand* band = MemNew<CBand>(MemCategoryGetAudio(), musician, c.music);
        m_bands.Add(band);
        SetBand(c.playerId, band);
        return;
    }
    case CMD_DISBAND_BAND:
        if (CBand* band = FindBand(c.playerId); band && band->GetLeader() == musician)
            DestroyBand(band);
        return;
    case CMD_JOIN_BAND: {
        CMusician* joiner = FindMusician(c.otherId);
        CBand* band = FindBand(c.playerId);
        if (!joiner || !band || joiner->m_band == band)
            return;
        // He leaves his old band, which stays even when left empty.
        TakeOutOfBand(joiner, false);
        joiner->m_partType = AU_PART_TYPE_OWN;
        band->Add(joiner);
        SetBand(c.otherId, band);
        return;
    }
    case CMD_LEAVE_BAND:
        if (musician)
            TakeOutOfBand(musician, true);
        return;
    case CMD_START_BAND:
    case CMD_STOP_BAND:
    case CMD_PAUSE_BAND:
    case CMD_RESUME_BAND: {
        if (!musician || !musician->IsLeader())
            return;
        CBand* band = musician->m_band;
        if (c.type == CMD_START_BAND)
            band->Start();
        else if (c.type == CMD_STOP_BAND)
            band->Stop();
        else if (c.type == CMD_PAUSE_BAND)
            band->Pause();
        else
            band->Resume();
        return;
    }
    case CMD_ADD_MUSICIAN:
    case CMD_ADD_LOCAL_MUSICIAN: {
        if (musician)
            DestroyMusician(musician);
        const bool local = c.type == CMD_ADD_LOCAL_MUSICIAN;
        // One local musician: a second one replaces it.
        if (local && m_localMusician)
            DestroyMusician(m_localMusician);
        IAuNotePlayer* player = m_factory ? m_factory(c.def) : nullptr;
        auto* created = MemNew<CMusician>(MemCategoryGetAudio(), this, c.playerId, c.def, player);
        unsigned index = 0;
        m_playerToMusician.Find(c.playerId, &index);
        m_playerToMusician.InsertAt(index, c.playerId).value = created;
        if (local) {
            m_localMusician = created;
            Audio::AuMidiSetMusician(created);
        }
        return;
    }
    case CMD_ADD_DRUMMER: {
        if (!c.drums)
            return;
        if (musician)
            DestroyMusician(musician);
        AuInstrumentDef def;
        def.id = c.drums->id;
        def.partType = AU_SHEET_PART_BEAT;
        IAuNotePlayer* player = m_factory ? m_factory(def) : nullptr;
        auto* created = MemNew<CMusician>(MemCategoryGetAudio(), this, c.playerId, c.drums, player);
        unsigned index = 0;
        m_playerToMusician.Find(c.playerId, &index);
        m_playerToMusician.InsertAt(index, c.playerId).value = created;
        return;
    }
    case CMD_GROOVE_MODE:
    case CMD_STOP_GROOVE:
        if (musician && musician->GetGroove()) {
            if (c.type == CMD_GROOVE_MODE)
                musician->GetGroove()->SetMode(c.otherId);
            else
                musician->GetGroove()->Stop();
        }
        return;
    case CMD_REMOVE_MUSICIAN:
        if (musician)
            DestroyMusician(musician);
        return;
    case CMD_NOTE_ON:
    case CMD_NOTE_OFF:
        if (musician && !musician->QueueNote(c.stamp, c.note, c.velocity, c.type == CMD_NOTE_ON, CInstrumentHost::Now()))
            LogPrintfA(LOG_ERROR, "Audio: a relayed note of player %u was dropped (too far ahead or too many)",
                       c.playerId);
        return;
    case CMD_LOCAL_NOTE:
        if (m_localMusician) {
            const auto timestamp = static_cast<uint64_t>(c.stamp);
            if (c.otherId)
                m_localMusician->NoteOn(timestamp, c.note, c.velocity);
            else
                m_localMusician->NoteOff(timestamp, c.note);
        }
        return;
    default: return;
    }
}

void CBandManager::PumpToAudio() {
    AU_ASSERT_AUDIO_THREAD();
    uint32_t id = 0;
    AuMessageData* data = nullptr;
    TArray<uint8_t> bytes;
    while (m_toAudio.Pop(&id, &data, nullptr, &bytes)) {
        if (data)
            AuMessageDataDestroy(data);
        if (bytes.Count() != sizeof(Command))
            continue;
        Command command;
        memcpy(&command, bytes.Data(), sizeof command);
        Run(command);
    }
}

void CBandManager::UpdateQueues() {
    const double now = CInstrumentHost::Now();
    for (unsigned i = 0; i < m_playerToMusician.Count(); ++i)
        m_playerToMusician[i].value->UpdateQueue(now);
}

void CBandManager::TickSoloGrooves(uint32_t tickCount) {
    for (unsigned i = 0; i < m_playerToMusician.Count(); ++i) {
        CMusician* musician = m_playerToMusician[i].value;
        if (!musician->m_band && musician->GetGroove())
            musician->GetGroove()->Tick(tickCount);
    }
}

void CBandManager::ReportLocalNote(uint64_t timestamp, uint8_t note, uint8_t velocity, bool on) {
    if (!AuIsAudioThread()) {
        if (m_listener) {
            if (on)
                m_listener->OnNoteOn(timestamp, note, velocity);
            else
                m_listener->OnNoteOff(timestamp, note);
        }
        return;
    }
    const LocalNote record{timestamp, note, velocity, on};
    m_toVara.Push(TO_VARA_LOCAL_NOTE, nullptr, nullptr, &record, sizeof record);
    m_toVaraPending.store(true, std::memory_order_release);
}

void CBandManager::ShutdownAudio() {
    PumpToAudio();
    while (m_playerToMusician.Count())
        DestroyMusician(m_playerToMusician[0].value);
    while (m_bands.Count())
        DestroyBand(m_bands[0]);
    m_playerToBand = {};
}

// ---- The game thread's side ----

void CBandManager::SetNoteListener(IAuNoteListener* listener) {
    AU_ASSERT_VARA_THREAD();
    if (!m_listener)
        m_listener = listener;
}

void CBandManager::ClearNoteListener() {
    AU_ASSERT_VARA_THREAD();
    m_listener = nullptr;
}

void CBandManager::PumpPendingToVara() {
    if (!m_toVaraPending.exchange(false, std::memory_order_acq_rel))
        return;
    uint32_t id = 0;
    AuMessageData* data = nullptr;
    TArray<uint8_t> bytes;
    while (m_toVara.Pop(&id, &data, nullptr, &bytes)) {
        if (data)
            AuMessageDataDestroy(data);
        if (id != TO_VARA_LOCAL_NOTE || bytes.Count() != sizeof(LocalNote)) {
            LogPrintfA(LOG_ERROR, "Audio: unhandled instrument message %u", id);
            continue;
        }
        LocalNote note;
        memcpy(&note, bytes.Data(), sizeof note);
        if (!m_listener)
            continue;
        if (note.on)
            m_listener->OnNoteOn(note.timestamp, note.note, note.velocity);
        else
            m_listener->OnNoteOff(note.timestamp, note.note);
    }
}

// ---- The instrument host ----

CInstrumentHost* AuInstrumentHostGet() { return &s_host; }

double CInstrumentHost::Now() { return AuTimeGetTotal(); }

void CInstrumentHost::Start() {
    if (m_started.load(std::memory_order_acquire))
        return;
    if (!m_bands) {
        m_bands = AuBandManagerGet();
        m_bands->AddRef();
    }
    m_interval = 0.2f;
    m_started.store(Audio::AuInstrumentSystemRegister(this), std::memory_order_release);
}

void CInstrumentHost::AddTicker(CBand* band) {
    for (CBand* ticker : m_tickers)
        if (ticker == band)
            return;
    m_tickers.Add(band);
}

void CInstrumentHost::RemoveTicker(CBand* band) {
    for (unsigned i = 0; i < m_tickers.Count(); ++i)
        if (m_tickers[i] == band) {
            m_tickers.RemoveAt(i);
            return;
        }
}

void CInstrumentHost::AudioUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    if (!m_bands)
        return;
    const float now = AuTimeGetTotal();
    // A tenth of a millisecond early counts (the clock is a sum of floats).
    if (now + 0.0001f >= m_due) {
        // A band that ends in its tick leaves the list: tick a copy.
        TArray<CBand*> tickers = m_tickers;
        for (CBand* band : tickers)
            band->Tick();
        m_bands->TickSoloGrooves(m_tickCount);
        // The next tick keeps the cadence (a restart from the frame's time
        // would stretch every tick to a whole number of frames); after a
        // stall it starts again from now.
        m_due += m_interval;
        if (m_due <= now)
            m_due = now + m_interval;
        ++m_tickCount;
    }
    m_bands->PumpToAudio();
    m_bands->UpdateQueues();
}

void CInstrumentHost::AudioShutdown() {
    AU_ASSERT_AUDIO_THREAD();
    if (m_bands) {
        m_bands->ShutdownAudio();
        m_tickers.Clear();
    }
    m_due = 0.0f;
    m_tickCount = 0;
    m_started.store(false, std::memory_order_release);
}

}  // namespace Au
