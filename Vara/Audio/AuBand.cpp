/*
 * Plays sheet music through a band of musicians in step, and single notes that are played locally
 * or relayed from others. The instrument host ticks a started CBand, which converts its count to
 * each member's resolution and ticks the member; that one plays its measures or drives its drum
 * groove. A member that reaches the end of its part reports back, which can stop the band. Band
 * and musicians hold plain pointers to each other and into the sheet, so the sheet must outlive
 * the band, and a musician must be taken out with Remove before it is destroyed.
 */
#include "Vara/Audio/AuBand.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Audio/AuBandManager.h"

namespace Au {

// Null means playable. CBand relies on these checks: it indexes its counts by part type and
// divides by the tempo without testing either.
const char* AuSheetMusicFault(const AuSheetMusic& music) {
    if (music.tempoBpm == 0)
        return "a tempo of 0";
    if (music.parts.Count() == 0)
        return "no parts";
    for (const AuSheetPart& part : music.parts) {
        if (part.type >= AU_SHEET_PART_TYPES)
            return "a part of an unknown type";
        if (part.resolution == 0)
            return "a part with a resolution of 0";
    }
    return nullptr;
}

// ---- Relayed notes ----

bool CTimeStampEventQueue::Push(double stamp, uint8_t note, uint8_t velocity, bool on, double now) {
    if (!m_started) {
        m_started = true;
        m_startClock = now;
        m_firstStamp = stamp;
    }
    // The first event ties the server's stamps to the local clock: if stamp 1000 arrives at 50,
    // stamp 1002 is due at 52.
    const double at = m_startClock + (stamp - m_firstStamp);
    // The server's stamps are not bounded: what lies too far ahead, or beyond
    // the queue's room, would wait (and hold memory) without end.
    if (!(at - now <= AU_NOTE_QUEUE_AHEAD_SECONDS) || Count() >= AU_NOTE_QUEUE_LIMIT)
        return false;
    // Stamps mostly arrive in order: the place is found from the end.
    unsigned index = m_events.Count();
    // Does not go below m_head, and the strict comparison keeps events with equal times in order
    // of arrival.
    while (index > m_head && m_events[index - 1].at > at)
        --index;
    m_events.InsertAt(index) = Event{at, note, velocity, on};
    return true;
}

// ---- Musicians ----

namespace {

unsigned ClampVelocity(unsigned velocity) {
    return velocity < AU_NOTE_VELOCITY_MIN   ? AU_NOTE_VELOCITY_MIN
           : velocity > AU_NOTE_VELOCITY_MAX ? AU_NOTE_VELOCITY_MAX
                                              : velocity;
}

}  // namespace

// Takes over the caller's reference to the player, which the destructor releases.
CMusician::CMusician(CBandManager* manager, uint32_t playerId, const AuInstrumentDef& def, IAuNotePlayer* player)
    : m_manager(manager), m_playerId(playerId), m_def(def), m_player(player) {}

CMusician::CMusician(CBandManager* manager, uint32_t playerId, const AuDrumDef* drums, IAuNotePlayer* player)
    : m_manager(manager), m_playerId(playerId), m_player(player) {
    m_def.id = drums->id;
    m_def.partType = AU_SHEET_PART_BEAT;
    IAuGrooveOutput* output = this;
    // The musician is its own groove's output. The last argument wraps in 32 bits, and as the
    // factor is odd, players with the same kit get different values.
    m_groove = MemNew<CGroovePlayer>(MemCategoryGetAudio(), drums, output, playerId * 2654435761u + drums->id);
}

CMusician::~CMusician() {
    // The groove goes first, since it sounds through this musician and its player.
    if (m_groove)
        MemDelete(m_groove);
    if (m_player)
        m_player->Release();
}

void CMusician::PlayCue(Token64 cue, float velocity) {
    if (m_player)
        m_player->PlayCue(cue, velocity);
}

bool CMusician::IsLeader() const { return m_band && m_band->GetLeader() == this; }

void CMusician::Play(uint8_t note, unsigned velocity) {
    if (m_player)
        m_player->PlayNote(note, static_cast<float>(ClampVelocity(velocity)) / 128.0f);
}

void CMusician::NoteOn(uint64_t timestamp, unsigned note, unsigned velocity) {
    // Clamped before it is narrowed to a byte, so the report carries the velocity that is heard
    // here.
    const unsigned clamped = ClampVelocity(velocity);
    Play(static_cast<uint8_t>(note), clamped);
    m_manager->ReportLocalNote(timestamp, static_cast<uint8_t>(note), static_cast<uint8_t>(clamped), true);
}

void CMusician::NoteOff(uint64_t timestamp, unsigned note) {
    if (m_player)
        m_player->StopNote(static_cast<uint8_t>(note));
    m_manager->ReportLocalNote(timestamp, static_cast<uint8_t>(note), 0, false);
}

void CMusician::UpdateQueue(double now) {
    m_queue.Update(now, [this](const CTimeStampEventQueue::Event& event) {
        if (event.on)
            Play(event.note, event.velocity);
        else if (m_player)
            m_player->StopNote(event.note);
    });
}

void CMusician::Tick(uint32_t tick) {
    // Drum parts play through the kit's groove, not measure by measure.
    if (m_part && m_part->type != AU_SHEET_PART_BEAT)
        PlayMeasure(tick);
    else if (m_groove)
        m_groove->Tick(tick);
}

void CMusician::PlayMeasure(uint32_t tick) {
    const AuSheetPart& part = *m_part;
    if (m_measureIndex >= part.measures.Count())
        return;
    const AuSheetMeasure* measure = &part.measures[m_measureIndex];
    // A measure with 0 beats keeps the count of the one before.
    if (measure->beats)
        m_beats = measure->beats;
    const int64_t length = int64_t{part.resolution} * m_beats;
    // Measure numbers start at 1. With resolution 4 and 4 beats a measure has 16 ticks, so measure
    // 2 starts at tick 16, and tick 18 is its offset 2.
    const int64_t start = length * (int64_t{measure->number} - 1);
    int64_t offset = int64_t{tick} - start;
    if (offset < 0)
        return;
    if (offset >= length) {
        ++m_measureIndex;
        offset = 0;
        if (m_measureIndex >= part.measures.Count()) {
            CBand* band = m_band;
            // The member's state is settled before the band hears of the end, because MemberEnded
            // may stop the whole band.
            m_active = false;
            m_finished = true;
            m_measureIndex = 0;
            if (band)
                band->MemberEnded(this);
            return;
        }
        measure = &part.measures[m_measureIndex];
        if (measure->beats)
            m_beats = measure->beats;
    }
    for (const AuSheetNote& note : measure->notes)
        if (note.tick == offset && m_player)
            m_player->PlayNote(note.pitch, 1.0f);
}

// ---- Bands ----

CBand::CBand(CMusician* leader, const AuSheetMusic* music) : m_leader(leader), m_music(music) {
    // Counted before the leader is added, since Add chooses parts by these counts.
    for (const AuSheetPart& part : music->parts)
        ++m_partCount[part.type];
    leader->m_partType = AU_PART_TYPE_OWN;
    Add(leader);
}

// Gives the musician a part of the wanted type, or of the instrument's type if none is set, and
// lists it once. Adding a member that has a part changes nothing; one without a part is tried
// again.
void CBand::Add(CMusician* musician) {
    for (CMusician* member : m_members)
        if (member == musician && musician->m_part)
            return;
    uint32_t type = musician->m_partType;
    if (type >= AU_SHEET_PART_TYPES)
        type = musician->GetInstrumentPartType();
    if (type >= AU_SHEET_PART_TYPES)
        type = AU_SHEET_PART_BEAT;
    if (m_partCount[type] == 0) {
        // The lowest other type that has parts; drums have no substitute.
        uint32_t substitute = AU_SHEET_PART_TYPES;
        if (type != AU_SHEET_PART_BEAT) {
            for (uint32_t t = 0; t < AU_SHEET_PART_TYPES; ++t)
                if (t != type && m_partCount[t]) {
                    substitute = t;
                    break;
                }
        }
        // With no substitute the type is out of range, and the musician joins without a part.
        type = substitute;
    }
    musician->m_part = nullptr;
    if (type < AU_SHEET_PART_TYPES) {
        musician->m_partType = type;
        const uint32_t wanted = m_cursor[type];
        // Parts of one type are dealt in turn and wrap: with two of them, the third musician
        // doubles the first.
        m_cursor[type] = (m_cursor[type] + 1) % m_partCount[type];
        uint32_t seen = 0;
        for (const AuSheetPart& part : m_music->parts)
            if (part.type == type && seen++ == wanted) {
                musician->m_part = &part;
                break;
            }
    }
    musician->m_band = this;
    bool listed = false;
    for (CMusician* member : m_members)
        listed = listed || member == musician;
    if (!listed)
        m_members.Add(musician);
    if (m_playing) {
        musician->m_active = !m_paused;
        musician->m_finished = false;
        musician->m_measureIndex = 0;
        musician->m_ticked = false;
    }
}

void CBand::Remove(CMusician* musician) {
    for (unsigned i = 0; i < m_members.Count(); ++i)
        if (m_members[i] == musician) {
            m_members.RemoveAt(i);
            break;
        }
    // A band can go on without a leader; IsLeader is then false for everyone.
    if (m_leader == musician)
        m_leader = nullptr;
    musician->m_band = nullptr;
    musician->m_part = nullptr;
    musician->m_active = false;
    musician->m_finished = false;
    musician->m_measureIndex = 0;
}

uint32_t CBand::TickMs() const {
    uint32_t largest = 1;
    for (const AuSheetPart& part : m_music->parts)
        if (part.resolution > largest)
            largest = part.resolution;
    // The finest part sets the pace: at 120 bpm and resolution 4 this is 240 / 1920 seconds, or
    // 125 ms. Fractions of a millisecond are cut off.
    return static_cast<uint32_t>(240.0 / (static_cast<double>(m_music->tempoBpm) * largest * 4.0) * 1000.0);
}

void CBand::Start() {
    if (m_playing)
        return;
    m_playing = true;
    m_paused = false;
    m_largestResolution = 1;
    for (const AuSheetPart& part : m_music->parts)
        if (part.resolution > m_largestResolution)
            m_largestResolution = part.resolution;
    m_tickCount = 0;
    for (CMusician* member : m_members) {
        member->m_active = true;
        member->m_finished = false;
        member->m_measureIndex = 0;
        member->m_lastTick = 0;
        member->m_ticked = false;
        member->m_beats = AU_SHEET_DEFAULT_BEATS;
    }
    CInstrumentHost* host = AuInstrumentHostGet();
    host->AddTicker(this);
    host->SetTickInterval(TickMs());
}

void CBand::Stop() {
    if (!m_playing)
        return;
    // Cleared first, so that a Tick loop still running sees it and ends.
    m_playing = false;
    m_paused = false;
    for (CMusician* member : m_members)
        if (member->m_active) {
            member->m_active = false;
            member->m_finished = true;
            member->m_measureIndex = 0;
        }
    AuInstrumentHostGet()->RemoveTicker(this);
}

void CBand::Pause() {
    if (m_paused || !m_playing)
        return;
    // The ticker stays registered, but Tick returns early and the count stands still, so Resume
    // goes on from the same place.
    m_paused = true;
    for (CMusician* member : m_members)
        member->m_active = false;
}

void CBand::Resume() {
    if (!m_paused)
        return;
    m_paused = false;
    for (CMusician* member : m_members)
        if (!member->m_finished)
            member->m_active = true;
}

void CBand::Tick() {
    if (!m_playing || m_paused)
        return;
    const uint32_t count = m_tickCount;
    // Members' ticks end the band when the last part ends: iterate a copy.
    TArray<CMusician*> members = m_members;
    for (CMusician* member : members) {
        if (!m_playing)
            break;
        const uint32_t resolution = member->m_part ? member->m_part->resolution : m_largestResolution;
        const uint32_t tick =
            resolution >= m_largestResolution ? count : count / (m_largestResolution - resolution);
        // A slower part sees the same tick over several counts and acts on the first only.
        // m_ticked lets tick 0 through, which would otherwise equal the initial m_lastTick.
        if (member->m_active && !member->m_finished && (!member->m_ticked || tick != member->m_lastTick)) {
            member->m_lastTick = tick;
            member->m_ticked = true;
            member->Tick(tick);
        }
    }
    ++m_tickCount;
}

void CBand::MemberEnded(CMusician* musician) {
    for (CMusician* member : m_members)
        if (member != musician && !member->m_finished && member->m_part)
            return;
    // Every part has ended: the band stops.
    Stop();
}

}  // namespace Au
