/*
 * Holds the signal processing of the engine's own units: a level follower that passes its sound
 * through, an echo with feedback, and a noise source. ProcessBlock reads parameters from atomic
 * words, and AuDspVoice reports its level back the same way. The echo needs AfterInit before it
 * can work, since that allocates its delay lines; until then it copies its input.
 * AuDspCustomCreate maps type numbers to these classes.
 */
#include "Engine/Audio/Dsp/AuDspCustom.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

constexpr float VOICE_ATTACK = 1.65f;  // level units per second of audio
constexpr float VOICE_ATTACK_MAX = 2.65f;
constexpr float VOICE_DECAY = 0.6f;
constexpr float VOICE_DECAY_MAX = 1.6f;
// The mean is raised by a fifth before the comparison, so a steady mean of 0.5 pulls the level up
// towards 0.6.
constexpr float VOICE_HEADROOM = 1.2f;
constexpr float ECHO_CROSSFADE_SECONDS = 0.5f;

}  // namespace

// ---- VOICE ----

void AuDspVoice::Reset() {
    StoreParam(0, 0.0f);
    m_level = 0.0f;
    m_speed = 0.0f;
}

void AuDspVoice::ProcessBlock(const float* in, float* out, unsigned frames, unsigned channels) {
    if (in != out)
        memcpy(out, in, sizeof(float) * frames * channels);
    // Either zero would lead to a division by zero below.
    if (!frames || !channels)
        return;
    float sum = 0.0f;
    for (unsigned i = 0; i < frames; ++i)
        sum += std::fabs(in[i]);
    const float mean = sum / static_cast<float>(frames);
    const float t = static_cast<float>(frames) / (static_cast<float>(channels) * static_cast<float>(m_rate));
    // The level has momentum. For 480 mono frames at 48000, t is 0.01: the speed gains 0.0165 a
    // block up to 0.0265, and loses 0.006 a block down to -0.016. After a loud stretch the level
    // can thus keep rising for a few quiet blocks.
    if (mean * VOICE_HEADROOM > m_level) {
        m_speed += VOICE_ATTACK * t;
        if (m_speed > VOICE_ATTACK_MAX * t)
            m_speed = VOICE_ATTACK_MAX * t;
    } else {
        m_speed -= VOICE_DECAY * t;
        if (m_speed < -VOICE_DECAY_MAX * t)
            m_speed = -VOICE_DECAY_MAX * t;
    }
    m_level += m_speed;
    m_level = m_level < 0.0f ? 0.0f : (m_level > 1.0f ? 1.0f : m_level);
    StoreParam(0, m_level);
}

// ---- ENV_ECHO ----

AuDspEnvEcho::~AuDspEnvEcho() { FreeLines(); }

void AuDspEnvEcho::FreeLines() {
    if (m_lineA)
        MEM_FREE(m_lineA);
    if (m_lineB)
        MEM_FREE(m_lineB);
    m_lineA = m_lineB = nullptr;
    // ProcessBlock takes size 0 to mean that there are no lines.
    m_size = 0;
}

void AuDspEnvEcho::Reset() {
    StoreParam(DRY, 1.0f);
    StoreParam(WET, 0.5f);
    StoreParam(DELAY, 0.25f);
    StoreParam(FEEDBACK, 0.3f);
    m_cursor = m_writeA = m_writeB = 0;
    // Makes the next block place both write heads from DELAY. The lines are cleared as well, or
    // sound from before the reset would return as echo.
    m_resyncA = m_resyncB = true;
    if (m_lineA)
        memset(m_lineA, 0, sizeof(float) * m_size);
    if (m_lineB)
        memset(m_lineB, 0, sizeof(float) * m_size);
}

void AuDspEnvEcho::AfterInit() {
    if (m_lineA)
        return;  // the lines stay for the unit's life; the render thread never allocates
    FreeLines();
    // One second of interleaved samples, 96000 floats for stereo at 48000.
    m_size = m_channels * m_rate;
    m_lineA = static_cast<float*>(MEM_ALLOC(sizeof(float) * m_size, MemCategoryGetAudio()));
    m_lineB = static_cast<float*>(MEM_ALLOC(sizeof(float) * m_size, MemCategoryGetAudio()));
    memset(m_lineA, 0, sizeof(float) * m_size);
    memset(m_lineB, 0, sizeof(float) * m_size);
    // Line A starts with weight 0, so line B takes the first sound while A fades in.
    m_fade = 0.0f;
    m_fadeTarget = 1.0f;
}

void AuDspEnvEcho::ProcessBlock(const float* in, float* out, unsigned frames, unsigned channels) {
    ASSERTMSG(m_formatSet, "m_formatSet");
    const unsigned n = frames * channels;
    if (!m_size) {
        if (in != out)
            memcpy(out, in, sizeof(float) * n);
        return;
    }
    const float dry = ReadParam(DRY);
    const float wet = ReadParam(WET);
    const float feedback = ReadParam(FEEDBACK);
    float seconds = ReadParam(DELAY);
    seconds = seconds > 0.0f ? (seconds < 1.0f ? seconds : 1.0f) : 0.0f;  // the lines hold one second
    // Counted in interleaved samples: the default 0.25 s in stereo at 48000 is 24000 samples, or
    // 12000 frames.
    const unsigned delay = static_cast<unsigned>(seconds * static_cast<float>(m_channels * m_rate)) % m_size;
    // A write head is placed delay samples ahead of the shared read cursor. It is moved just when
    // flagged, so a changed DELAY does not disturb a line that is taking in sound.
    if (m_resyncA) {
        m_writeA = (delay + m_cursor) % m_size;
        m_resyncA = false;
    }
    if (m_resyncB) {
        m_writeB = (delay + m_cursor) % m_size;
        m_resyncB = false;
    }
    const float w = m_fade;
    for (unsigned i = 0; i < n; ++i) {
        const float x = in[i];
        const unsigned old = m_cursor;
        m_cursor = m_cursor + 1 == m_size ? 0 : m_cursor + 1;
        const float mixed = m_lineA[m_cursor] + m_lineB[m_cursor];
        // Slots are emptied once passed. A write head that jumps leaves some slots unwritten, and
        // their old sound would be heard again a round later.
        m_lineA[old] = 0.0f;
        m_lineB[old] = 0.0f;
        const float next = mixed * feedback + x;
        m_writeA = m_writeA + 1 == m_size ? 0 : m_writeA + 1;
        // The two weights add up to 1, so while both lines have the same delay they sum to one
        // plain echo.
        m_lineA[m_writeA] = w * next;
        m_writeB = m_writeB + 1 == m_size ? 0 : m_writeB + 1;
        m_lineB[m_writeB] = (1.0f - w) * next;
        out[i] = mixed * wet + x * dry;
    }
    // The cross-fade advances by the block's own length of audio.
    const float step = static_cast<float>(frames) / static_cast<float>(m_rate) / ECHO_CROSSFADE_SECONDS;
    // The fade swings between 0 and 1 without end, half a second each way: 480 frames at 48000
    // move it by 0.02. Stopping exactly on the target is what lets the equality test below
    // succeed.
    if (m_fadeTarget > m_fade) {
        m_fade = m_fade + step >= m_fadeTarget ? m_fadeTarget : m_fade + step;
    } else {
        m_fade = m_fade - step <= m_fadeTarget ? m_fadeTarget : m_fade - step;
    }
    if (m_fade == m_fadeTarget) {
        // At 0 line A takes in nothing, and at 1 line B does not. That is the moment to move the
        // idle line's write head to the current DELAY; what the line already holds still plays
        // out.
        if (m_fade == 0.0f) {
            m_fadeTarget = 1.0f;
            m_resyncA = true;
        } else {
            m_fadeTarget = 0.0f;
            m_resyncB = true;
        }
    }
}

// ---- NOISE ----

void AuDspNoise::Reset() {
    StoreParam(0, 0.0f);
    // Seeding from the address lets units at different places in memory usually produce different
    // noise.
    m_seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 4);
    m_counter = 1;
    for (float& row : m_rows)
        row = 0.0f;
    m_pink = 0.0f;
    m_brown = 0.0f;
}

float AuDspNoise::NextWhite() {
    m_seed = m_seed * 196314165u + 907633515u;
    // The top 23 bits of the seed become the mantissa of a float in [2, 4). Taking off 3 and
    // halving gives [-0.5, 0.5); a mantissa of 0 gives 2.0 and so -0.5.
    const uint32_t bits = (m_seed >> 9) | 0x40000000u;
    float u;
    memcpy(&u, &bits, sizeof(u));
    return (u - 3.0f) * 0.5f;
}

void AuDspNoise::ProcessBlock(const float* in, float* out, unsigned frames, unsigned channels) {
    const unsigned n = frames * channels;
    const float mode = ReadParam(0);
    // The modes are compared exactly, so a ramp on its way between them, at 0.5 for example, falls
    // through to the plain copy.
    if (mode == 0.0f) {
        for (unsigned i = 0; i < n; ++i)
            out[i] = NextWhite();
    } else if (mode == 1.0f) {
        for (unsigned i = 0; i < n; ++i) {
            // The lowest set bit of the counter picks the row, so higher rows change more rarely:
            // 1 and 3 give row 0, 2 gives row 1, 8 gives row 3. 16 gives row 4, so m_rows needs
            // five entries.
            unsigned row = 0;
            while (row < 4 && !(m_counter & (1u << row)))
                ++row;
            // Draw again while the running sum would leave [-4, 4]; the row
            // keeps the last value drawn.
            for (;;) {
                const float r = NextWhite();
                const float before = m_rows[row];
                m_rows[row] = r;
                m_pink += r - before;
                if (m_pink >= -4.0f && m_pink <= 4.0f)
                    break;
                m_pink -= r - before;
            }
            ++m_counter;
            // The sum is within 4 and the fresh draw within 0.5, so the output stays within 4.5 ×
            // 0.125 = 0.5625.
            out[i] = (NextWhite() + m_pink) * 0.125f;
        }
    } else if (mode == 2.0f) {
        for (unsigned i = 0; i < n; ++i) {
            // A random walk held in [-8, 8]: at 7.9 a draw of 0.3 is taken back and drawn again.
            // The scale then keeps the output within 0.5.
            for (;;) {
                const float r = NextWhite();
                m_brown += r;
                if (m_brown >= -8.0f && m_brown <= 8.0f)
                    break;
                m_brown -= r;
            }
            out[i] = m_brown * 0.0625f;
        }
    } else if (in != out) {
        // Writes nothing: the block passes as it came.
        memcpy(out, in, sizeof(float) * n);
    }
}

AuDsp* AuDspCustomCreate(int type) {
    switch (type) {
    case AU_DSP_VOICE:
        return MemNew<AuDspVoice>(MemCategoryGetAudio());
    case AU_DSP_ENV_ECHO:
        return MemNew<AuDspEnvEcho>(MemCategoryGetAudio());
    case AU_DSP_NOISE:
        return MemNew<AuDspNoise>(MemCategoryGetAudio());
    default:
        // AuDspCreate reports the null as a failed creation.
        return nullptr;
    }
}

void AuDspCustomDestroy(AuDsp* dsp) {
    // Deletes at once without looking at the reference count. Pooled units must not come here, as
    // they lie inside the pool's array.
    if (dsp)
        MemDelete(dsp);
}
