/*
 * Plays a drummer's groove one tick at a time. SetMode only records what to play; Tick then sounds
 * the click and sends either the running fill or the chosen pattern to PlayTracks, which draws the
 * hits and hands them to the output. m_resync links them: once set, it makes the next playing tick
 * realign the tracks' generators with the cycle.
 */
#include "Vara/Audio/AuGroove.h"

namespace Au {

namespace {

constexpr uint8_t DEFAULT_CLICK[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0};

uint32_t Draw100(RandomMwc* random) { return RandomMwcNext(random) % 101; }

}  // namespace

// Only the pointers are kept, so def and output must outlive the player; a null output is allowed
// and plays nothing.
CGroovePlayer::CGroovePlayer(const AuDrumDef* def, IAuGrooveOutput* output, uint32_t seed)
    : m_def(def), m_output(output) {
    RandomMwcInit(&m_random, seed, seed ^ 0x9e3779b9u);
}

void CGroovePlayer::SetMode(uint32_t mode) {
    if (mode >= 1 && mode <= AU_GROOVE_PATTERNS) {
        if (m_state == STATE_STOPPED || m_pattern != mode - 1)
            m_resync = true;
        m_pattern = mode - 1;
        m_state = STATE_PLAYING;
        m_fillLeft = 0;
    } else if (mode == 6 || mode == 7) {
        m_fillKind = mode - 6;
        // The remainder of 5 gives 8 to 12 ticks: a draw of 13 gives 8 + 3 = 11.
        m_fillLeft = AU_GROOVE_FILL_MIN + RandomMwcNext(&m_random) % (AU_GROOVE_FILL_MAX - AU_GROOVE_FILL_MIN + 1);
        // A fill also starts a stopped player, which goes on with m_pattern afterwards.
        m_state = STATE_PLAYING;
        m_resync = true;
    } else if (mode == 8) {
        m_state = STATE_STOPPED;
        m_fillLeft = 0;
    }
}

void CGroovePlayer::PlayTracks(const TArray<AuGrooveTrack>& tracks, uint32_t tick, bool resync) {
    for (const AuGrooveTrack& track : tracks) {
        const uint32_t beats = track.chance.Count();
        if (!beats)
            continue;
        CueRandom* entry = nullptr;
        for (CueRandom& r : m_cueRandom)
            if (r.cue == track.cue)
                entry = &r;
        if (!entry) {
            entry = &m_cueRandom.New();
            entry->cue = track.cue;
            const uint32_t seed = RandomMwcNext(&m_random) & 0x7fffffffu;
            RandomMwcInit(&entry->random, seed, seed ^ 0x5bd1e995u);
        }
        const uint32_t beat = tick % beats;
        if (beat == 0 || resync) {
            // Each beat takes two draws: a mid-cycle start draws the beats
            // before it to stand where a run from the cycle's start would.
            RandomMwcInit(&entry->random, track.seed, track.seed ^ 0x5bd1e995u);
            // With 16 beats, tick 21 is beat 5, so ten draws are thrown away.
            for (uint32_t i = 0; i < beat; ++i) {
                RandomMwcNext(&entry->random);
                RandomMwcNext(&entry->random);
            }
        }
        const uint32_t value = Draw100(&entry->random);
        if (value < track.chance[beat]) {
            const uint32_t velocity = Draw100(&entry->random);
            if (m_output)
                m_output->PlayCue(track.cue, static_cast<float>(velocity) / 100.0f);
        } else {
            // A miss uses up the velocity's draw too, keeping the two draws a beat that the skip
            // above counts on.
            RandomMwcNext(&entry->random);
        }
    }
}

void CGroovePlayer::Tick(uint32_t tick) {
    // Ahead of the stopped test, so the click sounds without a groove.
    if (m_click && m_output) {
        const uint8_t* click = m_def->click.Count() ? m_def->click.Data() : DEFAULT_CLICK;
        const uint32_t length = m_def->click.Count() ? m_def->click.Count() : 16;
        if (click[tick % length] && m_def->clickCue.IsValid())
            m_output->PlayCue(m_def->clickCue, 1.0f);
    }
    if (m_state == STATE_STOPPED)
        return;
    // Taken and cleared before playing, because the end of a fill sets it again for the next tick.
    const bool resync = m_resync;
    m_resync = false;
    if (m_fillLeft) {
        PlayTracks(m_def->fills[m_fillKind], tick, resync);
        // After the fill the pattern comes back in step with the cycle.
        if (--m_fillLeft == 0)
            m_resync = true;
        return;
    }
    PlayTracks(m_def->patterns[m_pattern], tick, resync);
}

}  // namespace Au
