// The render path of the mixer.

#include "Engine/Audio/Mix/AuMixRender.h"

#include <cmath>
#include <cstring>

#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/Mix/AuMixDsp.h"
#include "Engine/Audio/Mix/AuMixStream.h"

namespace {

constexpr float HALF_PI = 1.57079632679f;
constexpr float SOUND_SPEED = 340.0f;  // world units per second

float Dot(const AuVector& a, const AuVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
AuVector Sub(const AuVector& a, const AuVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
AuVector Cross(const AuVector& a, const AuVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Interpolators over frames of `stride` floats; w points at frame i (t in [0, 1)).
inline float Linear(const float* w, unsigned stride, float t) { return w[0] + t * (w[stride] - w[0]); }

// Catmull-Rom cubic through four frames, one behind w and two ahead. It returns y0 at t = 0 and
// approaches y1 as t nears 1, so neighbouring segments join without a step.
inline float Cubic(const float* w, unsigned stride, float t) {
    // The stride becomes signed before it is negated. Negating the unsigned value would wrap to a
    // huge positive index instead of stepping one frame back.
    const float ym1 = w[-static_cast<int>(stride)];
    const float y0 = w[0];
    const float y1 = w[stride];
    const float y2 = w[2 * stride];
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

// Six-point, fifth-order Lagrange polynomial.
inline float Spline(const float* w, unsigned stride, float t) {
    // The polynomial reads two frames behind w and three ahead, the widest reach of the three
    // interpolators. The history length and the + 4 in RenderVoice's fetch count are sized for it,
    // so a wider kernel would need both changed. The signed stride keeps -2 * s negative.
    const int s = static_cast<int>(stride);
    const float ym2 = w[-2 * s], ym1 = w[-s], y0 = w[0], y1 = w[s], y2 = w[2 * s], y3 = w[3 * s];
    const float tp2 = t + 2, tp1 = t + 1, tm1 = t - 1, tm2 = t - 2, tm3 = t - 3;
    return -ym2 * t * tp1 * tm1 * tm2 * tm3 / 120.0f + ym1 * tp2 * t * tm1 * tm2 * tm3 / 24.0f -
           y0 * tp2 * tp1 * tm1 * tm2 * tm3 / 12.0f + y1 * tp2 * tp1 * t * tm2 * tm3 / 12.0f -
           y2 * tp2 * tp1 * t * tm1 * tm3 / 24.0f + y3 * tp2 * tp1 * t * tm1 * tm2 / 120.0f;
}

}  // namespace

// Runs before the first block. The listener starts out facing +z with +y up, which gives
// VoiceGains a usable right axis before a listener command arrives, and the zeroed history makes
// ReadHistory return silence for frames not rendered yet.
void CAuMixRenderer::Init(AuCommandRing* commands, AuVoice* voices, AuDspUnit* head, AuDspUnit* target,
                          AuChannelGroup* master, AuDspUnit* reverb, uint8_t interpolation) {
    m_commands = commands;
    m_voices = voices;
    m_head = head;
    m_target = target;
    m_master = master;
    m_reverb = reverb;
    m_interpolation = interpolation;
    m_listener[2] = {0, 0, 1};
    m_listener[3] = {0, 1, 0};
    for (auto& h : m_history)
        h.store(0.0f, std::memory_order_relaxed);
    // The master gets no add command of its own here. It has to be on the list because voices
    // without a group mix into it and RenderBlock clears just the listed groups.
    AddGroup(master);
}

// The list serves RenderBlock, which zeroes each listed group's mix before voices add to it. A
// group must be added before a voice plays into it, or its mix would pile up block after block.
void CAuMixRenderer::AddGroup(AuChannelGroup* group) {
    if (m_groupCount < AU_MIX_VOICES)
        m_groups[m_groupCount++] = group;
}

// The last entry fills the gap, which changes the order of the list. That is harmless because the
// list is used to clear mixes; the mixing order comes from the unit graph.
void CAuMixRenderer::RemoveGroup(AuChannelGroup* group) {
    for (unsigned i = 0; i < m_groupCount; ++i) {
        if (m_groups[i] == group) {
            m_groups[i] = m_groups[--m_groupCount];
            return;
        }
    }
}

// RenderBlock calls this once before it mixes anything, so a change takes effect on a block
// boundary and the parameters hold still while the block is rendered.
void CAuMixRenderer::DrainCommands() {
    AuMixCommand command;
    // A command counts as consumed only once applied: the audio thread sets
    // a voice up again once the commands it sent for it are consumed.
    while (m_commands->Peek(&command)) {
        Apply(command);
        m_commands->Drop();
    }
}

// Applies one field of a voice set command: c.a picks the field, and the values come from c.b or
// c.f. An unknown field changes nothing.
void CAuMixRenderer::ApplyVoiceField(AuVoice& v, const AuMixCommand& c) {
    AuVoiceParams& p = v.params;
    switch (c.a) {
    case AU_VOICE_VOLUME:
        p.volume = c.f[0];
        break;
    case AU_VOICE_FREQUENCY:
        p.frequency = c.f[0];
        break;
    case AU_VOICE_PAN:
        p.pan = c.f[0];
        break;
    case AU_VOICE_PAN3D:
        p.pan3D = c.f[0];
        break;
    case AU_VOICE_SPREAD:
        p.spreadDegrees = c.f[0];
        break;
    case AU_VOICE_DOPPLER:
        p.doppler = c.f[0];
        break;
    case AU_VOICE_REVERB:
        p.reverbDirect = c.f[0];
        p.reverbRoom = c.f[1];
        break;
    case AU_VOICE_SPEAKER_MIX:
        // Speaker levels take the place of panning in VoiceGains from here on, until a pan arrives
        // for a voice that is not positional.
        p.speakerMix = true;
        std::memcpy(p.speakerLevels, c.f, sizeof p.speakerLevels);
        break;
    case AU_VOICE_POSITIONAL:
        p.positional = c.b != 0;
        break;
    case AU_VOICE_HEAD_RELATIVE:
        p.headRelative = c.b != 0;
        break;
    case AU_VOICE_POSITION:
        p.position = {c.f[0], c.f[1], c.f[2]};
        break;
    case AU_VOICE_VELOCITY:
        p.velocity = {c.f[0], c.f[1], c.f[2]};
        break;
    case AU_VOICE_LOOP_MODE:
        p.loopMode = static_cast<int>(c.b);
        break;
    case AU_VOICE_LOOP_COUNT:
        // The cast brings back the sign: 0xFFFFFFFF becomes -1, which Fetch treats as looping
        // without end. Loops already played are forgotten, so the new count starts from this
        // moment.
        p.loopCount = static_cast<int>(c.b);
        v.loopsDone = 0;
        break;
    case AU_VOICE_LOOP_POINTS: {
        uint32_t end = 0;
        // The float slot carries the integer's bits, not its value, so they are copied rather than
        // converted. A float holds whole numbers exactly only up to 2^24, and a frame such as
        // 16777217 would come out changed.
        std::memcpy(&end, &c.f[0], 4);
        p.loopStart = c.b;
        p.loopEnd = end;
        break;
    }
    case AU_VOICE_START_CLOCK: {
        uint32_t high = 0;
        std::memcpy(&high, &c.f[0], 4);
        // The 64-bit clock travels as two halves, the low word in b and the high word in the
        // float's bits. A high word of 1 with b = 5 gives 4294967301.
        p.startClock = (static_cast<uint64_t>(high) << 32) | c.b;
        break;
    }
    case AU_VOICE_END_DELAY:
        p.endDelayFrames = c.b;
        break;
    case AU_VOICE_MUTED:
        p.muted = c.b != 0;
        break;
    default:
        break;
    }
    // A pan on a non-positional voice ends its speaker mix, because VoiceGains would otherwise
    // ignore the pan. A positional voice keeps its speaker levels. ApplyVoiceFrame follows the
    // same rule.
    if (c.a == AU_VOICE_PAN && !p.positional)
        p.speakerMix = false;
}

// One command carries several fields at once. The bits of c.a tell which floats are filled in, and
// a field whose bit is clear keeps its earlier value, so a stale or zero float in the command is
// not applied.
void CAuMixRenderer::ApplyVoiceFrame(AuVoice& v, const AuMixCommand& c) {
    AuVoiceParams& p = v.params;
    if (c.a & AU_CHANNEL_FRAME_VOLUME)
        p.volume = c.f[AU_FRAME_F_VOLUME];
    // The mute flag has its own bit, apart from the volume bit, and its value is in b. VoiceGains
    // applies it on top of the volume, so unmuting brings back the stored volume.
    if (c.a & AU_VOICE_FRAME_MUTED)
        p.muted = c.b != 0;
    if (c.a & AU_CHANNEL_FRAME_PITCH)
        p.frequency = c.f[AU_FRAME_F_FREQUENCY];
    if (c.a & AU_CHANNEL_FRAME_PAN) {
        p.pan = c.f[AU_FRAME_F_PAN];
        if (!p.positional)
            p.speakerMix = false;
    }
    if (c.a & AU_CHANNEL_FRAME_PAN3D)
        p.pan3D = c.f[AU_FRAME_F_PAN3D];
    if (c.a & AU_CHANNEL_FRAME_SPREAD)
        p.spreadDegrees = c.f[AU_FRAME_F_SPREAD];
    if (c.a & AU_CHANNEL_FRAME_REVERB) {
        p.reverbDirect = c.f[AU_FRAME_F_DIRECT];
        p.reverbRoom = c.f[AU_FRAME_F_ROOM];
    }
    if (c.a & AU_CHANNEL_FRAME_POSITION)
        p.position = {c.f[AU_FRAME_F_POSITION], c.f[AU_FRAME_F_POSITION + 1], c.f[AU_FRAME_F_POSITION + 2]};
}

// Carries out one command on the render side's fields. The pointers in p and q are used unchecked,
// so each must match the command's type and stay alive until the command is dropped.
void CAuMixRenderer::Apply(const AuMixCommand& c) {
    switch (c.type) {
    case AU_CMD_VOICE_START: {
        // Every piece of playback state is reset, since the slot may have played another sound
        // before. Clearing gainsSet makes RenderVoice start at the target gains rather than ramp
        // from the previous sound's.
        AuVoice& v = *static_cast<AuVoice*>(c.p);
        v.active = true;
        v.position = 0.0;
        v.fetched = 0;
        v.sourceNext = 0;
        v.direction = 1;
        v.loopsDone = 0;
        v.endVirtual = -1;
        v.endDelayLeft = 0;
        v.finishing = false;
        v.gainsSet = false;
        // The first output frames interpolate across the history, so it must be silent; leftovers
        // of an earlier sound would be audible there.
        std::memset(v.history, 0, sizeof v.history);
        for (int64_t& s : v.historySource)
            s = 0;
        // The slot number is the voice's offset in the voice array, so p must point into that
        // array. The slot is appended without a search: a voice has to be off the list before it
        // starts again, or it would be mixed twice per block.
        const unsigned slot = static_cast<unsigned>(&v - m_voices);
        m_activeSlots[m_activeCount++] = slot;
        break;
    }
    case AU_CMD_VOICE_STOP: {
        AuVoice& v = *static_cast<AuVoice*>(c.p);
        v.active = false;
        const unsigned slot = static_cast<unsigned>(&v - m_voices);
        // The last slot fills the gap. A voice that ended by itself was already taken off by
        // RenderBlock, and the search then finds nothing and changes nothing.
        for (unsigned i = 0; i < m_activeCount; ++i) {
            if (m_activeSlots[i] == slot) {
                m_activeSlots[i] = m_activeSlots[--m_activeCount];
                break;
            }
        }
        break;
    }
    case AU_CMD_VOICE_PAUSE:
        // A paused voice stays on the active list. RenderVoice returns before touching it, so its
        // position, history and gains are as they were when it resumes.
        static_cast<AuVoice*>(c.p)->paused = c.a != 0;
        break;
    case AU_CMD_VOICE_SET:
        ApplyVoiceField(*static_cast<AuVoice*>(c.p), c);
        break;
    case AU_CMD_VOICE_FRAME:
        ApplyVoiceFrame(*static_cast<AuVoice*>(c.p), c);
        break;
    case AU_CMD_VOICE_SEEK: {
        AuVoice& v = *static_cast<AuVoice*>(c.p);
        // The next fetch starts at the requested frame, while virtual time returns to 0. position,
        // fetched and endVirtual all count on that virtual scale, so they must be reset together.
        v.sourceNext = static_cast<int64_t>((static_cast<uint64_t>(c.b) << 32) | c.a);
        v.position = 0.0;
        v.fetched = 0;
        v.endVirtual = -1;
        v.finishing = false;
        v.direction = 1;
        std::memset(v.history, 0, sizeof v.history);
        break;
    }
    case AU_CMD_VOICE_HEAD:
        static_cast<AuVoice*>(c.p)->head = static_cast<AuDspUnit*>(c.q);
        break;
    case AU_CMD_GROUP_ADD:
        AddGroup(static_cast<AuChannelGroup*>(c.p));
        break;
    case AU_CMD_GROUP_REMOVE:
        RemoveGroup(static_cast<AuChannelGroup*>(c.p));
        break;
    case AU_CMD_GROUP_VOLUME:
        // This is just the target. The group's fader ramps to it from the previous volume over the
        // next block it processes, which avoids a click.
        static_cast<AuChannelGroup*>(c.p)->renderVolume = c.f[0];
        break;
    case AU_CMD_GROUP_POSITION: {
        AuChannelGroup* g = static_cast<AuChannelGroup*>(c.p);
        g->renderHasPosition = c.a != 0;
        g->renderPosition = {c.f[0], c.f[1], c.f[2]};
        break;
    }
    case AU_CMD_GROUP_HEAD:
        static_cast<AuChannelGroup*>(c.p)->head = static_cast<AuDspUnit*>(c.q);
        break;
    case AU_CMD_UNIT_PARAM: {
        AuDspUnit* u = static_cast<AuDspUnit*>(c.p);
        // An index past the parameter array is ignored rather than written outside it.
        if (c.a < AU_MIX_UNIT_PARAMS)
            u->renderParams[c.a] = c.f[0];
        break;
    }
    case AU_CMD_UNIT_INPUT_ADD: {
        // The audio thread sends more room before an input that needs it.
        AuDspUnit* u = static_cast<AuDspUnit*>(c.p);
        if (u->renderInputCount < u->renderInputRoom)
            u->renderInputs[u->renderInputCount++] = static_cast<AuDspUnit*>(c.q);
        break;
    }
    case AU_CMD_UNIT_INPUT_ROOM: {
        AuDspUnit* u = static_cast<AuDspUnit*>(c.p);
        AuDspUnit** block = static_cast<AuDspUnit**>(c.q);
        // The connected inputs are copied before the pointer is switched, and the count stays the
        // same. A block too small for the inputs already connected is not taken over.
        if (u->renderInputCount <= c.a) {
            std::memcpy(block, u->renderInputs, sizeof(AuDspUnit*) * u->renderInputCount);
            u->renderInputs = block;
            u->renderInputRoom = c.a;
        }
        break;
    }
    case AU_CMD_UNIT_INPUT_REMOVE: {
        AuDspUnit* u = static_cast<AuDspUnit*>(c.p);
        for (unsigned i = 0; i < u->renderInputCount; ++i) {
            if (u->renderInputs[i] == c.q) {
                // The later inputs move down one place, so their order is kept. One matching entry
                // is removed per command: an input connected twice stays connected once.
                std::memmove(&u->renderInputs[i], &u->renderInputs[i + 1],
                             sizeof(AuDspUnit*) * (u->renderInputCount - i - 1));
                --u->renderInputCount;
                break;
            }
        }
        break;
    }
    case AU_CMD_LISTENER:
        for (unsigned i = 0; i < 4; ++i)
            m_listener[i] = {c.f[3 * i], c.f[3 * i + 1], c.f[3 * i + 2]};
        break;
    case AU_CMD_DOPPLER_SCALE:
        // The scale multiplies each voice's own doppler factor in VoiceGains; 0 turns the pitch
        // shift off.
        m_dopplerScale = c.f[0];
        break;
    // The unit add and remove commands have no case of their own and end here. The render path
    // finds units through head pointers and input lists, so it keeps no list of units to update.
    default:
        break;
    }
}

// Fills window with the next count frames of the voice and sources with the source frame behind
// each one, or -1 for silence. Returns how many frames held data. fetched grows by the full count
// even when data ran short, so the window and virtual time stay in step.
unsigned CAuMixRenderer::Fetch(AuVoice& v, float* window, int64_t* sources, unsigned count, bool waitStreams) {
    AuSource* src = v.source;
    const unsigned channels = src->channels;
    unsigned done = 0;
    if (v.stream) {
        CAuSampleRing& ring = v.stream->ring;
        if (waitStreams) {
            // The manual sink waits for the stream thread; nothing real-time
            // does. The wake latches, so one that lands during a pass brings
            // another pass.
            while (v.stream->seekDone.load(std::memory_order_acquire) !=
                       v.stream->seekRequested.load(std::memory_order_acquire) ||
                   (ring.ReadableFrames() < count && !ring.ProducerDone())) {
                if (m_streamer)
                    m_streamer->Wake();
                ThreadSleep(0);
            }
        }
        // Once the end has been seen the ring is not read again, and the rest is padded with
        // silence below.
        done = v.endVirtual >= 0 ? 0 : ring.Read(window, count);
        if (done)
            m_streamsRead = true;
        for (unsigned i = 0; i < done; ++i)
            sources[i] = v.fetched + i;
        // A short read counts as the end only when the ring says so. Otherwise the stream thread
        // is merely behind: the gap becomes silence and the voice plays on.
        if (done < count && v.endVirtual < 0 && ring.AtEnd())
            v.endVirtual = v.fetched + done;
    } else {
        const int64_t frames = static_cast<int64_t>(src->frameCount);
        const AuVoiceParams& p = v.params;
        const int64_t loopStart = p.loopStart;
        // The loop end is inclusive and limited to the last frame. With 1000 frames, a loopEnd of
        // 1000 or more becomes 999.
        const int64_t loopEnd = p.loopEnd < frames ? static_cast<int64_t>(p.loopEnd) : frames - 1;
        while (done < count && v.endVirtual < 0) {
            const int64_t at = v.sourceNext;
            if (at < 0 || at >= frames) {
                // done frames of this call precede the end, so the first virtual frame without
                // data is fetched + done. Storing it also ends the loop, since no frame is left to
                // copy.
                v.endVirtual = v.fetched + done;
                break;
            }
            // The count is of repeats, not of passes: with loopCount = 2 the loop section is heard
            // three times, because the voice jumps back after the first and second pass and then
            // runs on to the end of the data. A negative count repeats without end.
            const bool looping =
                p.loopMode != 0 && loopEnd >= loopStart && (p.loopCount < 0 || v.loopsDone < p.loopCount);
            // Mode 2 plays back and forth one frame at a time, since the direction can turn at any
            // frame. The end frames are not doubled: a loop over 2 to 4 gives 2, 3, 4, 3, 2, 3.
            // One loop is counted on each return to the start.
            if (looping && p.loopMode == 2) {
                std::memcpy(window + done * channels, src->pcm + at * channels, sizeof(float) * channels);
                sources[done++] = at;
                if (v.direction > 0 && at >= loopEnd) {
                    v.direction = -1;
                } else if (v.direction < 0 && at <= loopStart) {
                    v.direction = 1;
                    ++v.loopsDone;
                }
                v.sourceNext = at + v.direction;
                continue;
            }
            // A forward run up to the loop's end (or the data's end).
            const int64_t runEnd = looping && at <= loopEnd ? loopEnd : (looping ? at : frames - 1);
            int64_t run = runEnd - at + 1;
            if (run > static_cast<int64_t>(count - done))
                run = count - done;
            std::memcpy(window + done * channels, src->pcm + at * channels,
                        sizeof(float) * channels * static_cast<size_t>(run));
            // Only the window's last frames are ever asked for their source
            // frame (the history and the published position).
            for (int64_t k = run > 16 ? run - 16 : 0; k < run; ++k)
                sources[done + k] = at + k;
            done += static_cast<unsigned>(run);
            v.sourceNext = at + run;
            // The jump happens only when the run really reached the loop's end. A run cut short by
            // count continues from at + run in the next call.
            if (looping && at + run - 1 >= loopEnd) {
                v.sourceNext = loopStart;
                ++v.loopsDone;
            }
        }
    }
    // The interpolators read the whole window whether or not there was data, so the missing tail
    // is silenced. The -1 keeps those frames from being published as a position.
    if (done < count) {
        std::memset(window + done * channels, 0, sizeof(float) * channels * (count - done));
        for (unsigned i = done; i < count; ++i)
            sources[i] = -1;
    }
    v.fetched += count;
    return done;
}

// Works out a voice's target gains and pitch factor for the block without changing the voice.
// RenderVoice ramps towards the gains and multiplies the factor into its step.
void CAuMixRenderer::VoiceGains(const AuVoice& v, float* left, float* right, float* dopplerFactor) const {
    const AuVoiceParams& p = v.params;
    float pan = p.pan;
    *dopplerFactor = 1.0f;
    if (p.positional) {
        AuVector pos = p.position;
        // A positioned group moves all its positional voices to one place. The velocity used for
        // doppler below still comes from the voice.
        if (v.group && v.group->renderHasPosition)
            pos = v.group->renderPosition;
        AuVector rel;
        // A head-relative position is already in the listener's axes, where +x is right, so the
        // listener's position and orientation are left out.
        AuVector right3 = {1, 0, 0};
        if (p.headRelative) {
            rel = pos;
        } else {
            rel = Sub(pos, m_listener[0]);
            // The operand order decides the side: up (0, 1, 0) cross forward (0, 0, 1) gives (1,
            // 0, 0). Swapping them would exchange left and right. The result is normalised because
            // forward and up need not be unit length or perpendicular.
            right3 = Cross(m_listener[3], m_listener[2]);
            const float len = std::sqrt(Dot(right3, right3));
            if (len > 1e-6f)
                right3 = {right3.x / len, right3.y / len, right3.z / len};
        }
        const float dist = std::sqrt(Dot(rel, rel));
        // The projection on the right axis divided by the distance runs from -1 at full left to 1
        // at full right. A sound at the listener's own position has no direction and is centred.
        float pan3 = dist > 1e-6f ? Dot(rel, right3) / dist : 0.0f;
        // Spread pulls the sound to the centre: 0 degrees keeps the full pan, 90 halves it and 180
        // removes it.
        pan3 *= 1.0f - (p.spreadDegrees < 0 ? 0 : (p.spreadDegrees > 180 ? 180 : p.spreadDegrees)) / 180.0f;
        // pan3D blends the two pans: 0 uses the plain pan alone, 1 the position alone.
        pan = pan * (1.0f - p.pan3D) + pan3 * p.pan3D;
        if (dist > 1e-6f && !p.headRelative) {
            // u points from the listener to the source. A source receding at 34 units per second
            // gives 340 / 374, about 0.91, and a listener closing in at 34 gives 374 / 340 = 1.1.
            // The clamp keeps the shift within one octave either way.
            const AuVector u = {rel.x / dist, rel.y / dist, rel.z / dist};
            const float k = m_dopplerScale * p.doppler;
            const float factor = (SOUND_SPEED + Dot(m_listener[1], u) * k) / (SOUND_SPEED + Dot(p.velocity, u) * k);
            *dopplerFactor = factor < 0.5f ? 0.5f : (factor > 2.0f ? 2.0f : factor);
        }
    }
    pan = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    const float volume = p.muted ? 0.0f : p.volume * p.reverbDirect;
    if (p.speakerMix) {
        // Each entry is one speaker's level; the shared one goes to both sides and the further
        // ones to their own, each 3 dB down. Entry 3 goes to neither side.
        const float* s = p.speakerLevels;
        *left = volume * (s[0] + 0.70710678f * (s[2] + s[4] + s[6]));
        *right = volume * (s[1] + 0.70710678f * (s[2] + s[5] + s[7]));
    } else if (v.source->channels == 1) {
        // Equal power: the centre sits 3 dB down in each side.
        const float angle = (pan + 1.0f) * 0.5f * HALF_PI;
        *left = volume * std::cos(angle);
        *right = volume * std::sin(angle);
    } else {
        *left = volume * (pan > 0 ? 1.0f - pan : 1.0f);
        *right = volume * (pan < 0 ? 1.0f + pan : 1.0f);
    }
}

namespace {

// One source frame folded to stereo: mono to both sides, the rest by the
// channel layout (front, centre, back, side).
template <unsigned C>
inline void Fold(const float* s, float* l, float* r) {
    if constexpr (C == 1) {
        *l = *r = s[0];
    } else if constexpr (C == 2) {
        *l = s[0];
        *r = s[1];
    } else {
        // Nothing rescales the sum: a six-channel frame of all 1.0 folds to about 2.41 on each
        // side. The gains are applied afterwards, in Resample.
        float left = s[0];
        float right = C > 1 ? s[1] : 0.0f;
        if (C > 2) {
            left += 0.70710678f * s[2];
            right += 0.70710678f * s[2];
        }
        if (C > 4)
            left += 0.70710678f * s[4];
        if (C > 5)
            right += 0.70710678f * s[5];
        if (C > 6)
            left += 0.70710678f * s[6];
        if (C > 7)
            right += 0.70710678f * s[7];
        *l = left;
        *r = right;
    }
}

// Interpolates each channel by itself, with the channel count as the stride, and folds the result
// to stereo. Both choices are template arguments, so the inner loop has no branch on them.
template <unsigned C, int INTERP>
inline void Sample(const float* w, float t, float* l, float* r) {
    float frame[C];
    for (unsigned c = 0; c < C; ++c) {
        if constexpr (INTERP == AU_INTERP_LINEAR)
            frame[c] = Linear(w + c, C, t);
        else if constexpr (INTERP == AU_INTERP_CUBIC)
            frame[c] = Cubic(w + c, C, t);
        else
            frame[c] = Spline(w + c, C, t);
    }
    Fold<C>(frame, l, r);
}

// Adds count frames of the window, read from position on by step, to dst
// with gains ramping from (gl, gr) by (dl, dr) per frame. Returns the position
// after the last frame. base is the window's first virtual frame.
template <unsigned C, int INTERP>
double Resample(const float* window, int64_t base, double position, double step, float* dst, unsigned count, float gl,
                float gr, float dl, float dr) {
    // The short path needs a step of exactly 1 and a whole position. Each interpolator returns
    // w[0] at t = 0, so the output matches what the general path would give.
    const double start = std::floor(position);
    if (step == 1.0 && position == start) {
        // The source at the mixing rate: no interpolation.
        const float* w = window + (static_cast<int64_t>(start) - base) * C;
        if (dl == 0.0f && dr == 0.0f) {
            // Steady gains: the loop the compiler vectorises.
            for (unsigned n = 0; n < count; ++n) {
                float l, r;
                Fold<C>(w + n * C, &l, &r);
                dst[2 * n] += l * gl;
                dst[2 * n + 1] += r * gr;
            }
            return position + count;
        }
        for (unsigned n = 0; n < count; ++n, w += C, gl += dl, gr += dr) {
            float l, r;
            Fold<C>(w, &l, &r);
            dst[2 * n] += l * gl;
            dst[2 * n + 1] += r * gr;
        }
        return position + count;
    }
    for (unsigned n = 0; n < count; ++n, gl += dl, gr += dr) {
        // The position is computed from n rather than added up, so rounding errors do not build up
        // over the block. It is not negative, so the cast rounds down like floor.
        const double p = position + step * n;
        const int64_t i = static_cast<int64_t>(p);
        const float t = static_cast<float>(p - static_cast<double>(i));
        float l, r;
        Sample<C, INTERP>(window + (i - base) * C, t, &l, &r);
        dst[2 * n] += l * gl;
        dst[2 * n + 1] += r * gr;
    }
    return position + step * count;
}

using ResampleProc = double (*)(const float*, int64_t, double, double, float*, unsigned, float, float, float, float);

// Picks the instantiation whose stride matches the source. The default serves 8 channels, so the
// count must lie between 1 and 8 or frames would be read at the wrong spacing.
template <int INTERP>
constexpr ResampleProc ResampleFor(unsigned channels) {
    switch (channels) {
    case 1:
        return Resample<1, INTERP>;
    case 2:
        return Resample<2, INTERP>;
    case 3:
        return Resample<3, INTERP>;
    case 4:
        return Resample<4, INTERP>;
    case 5:
        return Resample<5, INTERP>;
    case 6:
        return Resample<6, INTERP>;
    case 7:
        return Resample<7, INTERP>;
    default:
        return Resample<8, INTERP>;
    }
}

ResampleProc ResampleSelect(uint8_t interpolation, unsigned channels) {
    if (interpolation == AU_INTERP_LINEAR)
        return ResampleFor<AU_INTERP_LINEAR>(channels);
    if (interpolation == AU_INTERP_CUBIC)
        return ResampleFor<AU_INTERP_CUBIC>(channels);
    // Any value other than linear or cubic gets the spline.
    return ResampleFor<AU_INTERP_SPLINE>(channels);
}

}  // namespace

// Adds one block of the voice to dst: target gains and step first, then the fetch, the resampling
// and the end check. On reaching the end it clears active, and RenderBlock takes the voice off the
// list.
void CAuMixRenderer::RenderVoice(AuVoice& v, float* dst, bool waitStreams) {
    if (v.paused || !v.source)
        return;
    const uint64_t clock = m_clock.load(std::memory_order_relaxed);
    // The start clock can fall inside the block. With the clock at 4800 and a start at 5000, first
    // is 200 and the voice fills the last 280 frames. A start a block or more away leaves nothing
    // to render yet, and one already passed starts at once.
    unsigned first = 0;
    if (v.params.startClock > clock)
        first = v.params.startClock - clock >= AU_MIX_BLOCK ? AU_MIX_BLOCK
                                                            : static_cast<unsigned>(v.params.startClock - clock);
    float gainL, gainR, doppler;
    VoiceGains(v, &gainL, &gainR, &doppler);
    // A new voice begins at its target gains; ramping up from zero would soften the attack.
    if (!v.gainsSet) {
        v.gainL = gainL;
        v.gainR = gainR;
        v.gainsSet = true;
    }
    const unsigned channels = v.source->channels;
    // Source frames per output frame: 44100 Hz without doppler gives 0.91875.
    double step = static_cast<double>(v.params.frequency) * doppler / AU_MIX_RATE;
    // Written as a negated comparison so that a NaN becomes 0 as well as a negative step. The cap
    // after it bounds the fetch to about 16 * 480 = 7680 frames per block, and so the window.
    if (!(step >= 0.0))
        step = 0.0;
    if (step > AU_MIX_MAX_STEP)
        step = AU_MIX_MAX_STEP;
    const unsigned frames = AU_MIX_BLOCK - first;
    unsigned rendered = 0;
    if (frames && !v.finishing) {
        // The window: the voice's history followed by the frames this block needs.
        const int64_t base = v.fetched - AU_MIX_HISTORY;
        std::memcpy(m_window, v.history, sizeof(float) * AU_MIX_HISTORY * channels);
        std::memcpy(m_windowSource, v.historySource, sizeof v.historySource);
        const double last = v.position + step * (frames - 1);
        // The last output frame needs frames up to floor(last) + 3, so the total to have fetched
        // is one more than that. At step 1 the first block fetches 479 + 4 = 483 frames and each
        // later one 480. At step 0 the history may suffice and nothing is fetched.
        const int64_t need = static_cast<int64_t>(std::floor(last)) + 4 - v.fetched;
        const unsigned fetch = need > 0 ? static_cast<unsigned>(need) : 0;
        Fetch(v, m_window + AU_MIX_HISTORY * channels, m_windowSource + AU_MIX_HISTORY, fetch, waitStreams);
        const unsigned windowFrames = AU_MIX_HISTORY + fetch;
        // Frames before the data's end; the rest of the block is silent.
        rendered = frames;
        if (v.endVirtual >= 0) {
            const double left = static_cast<double>(v.endVirtual) - v.position;
            // Counts the output frames that lie before the end: 100 source frames left at step 3
            // give ceil(33.3) = 34. At step 0 the position does not move, so the end is not
            // reached.
            const double until = left <= 0.0 ? 0.0 : (step > 0.0 ? std::ceil(left / step) : frames);
            // If the end falls exactly on the block's edge, the voice is not finishing yet. The
            // next block finds nothing left, renders 0 frames and finishes then.
            if (until < frames) {
                rendered = static_cast<unsigned>(until);
                v.finishing = true;
                v.endDelayLeft = v.params.endDelayFrames;
            }
        }
        // frames is not 0 here, as the enclosing condition checked. The ramp spans the whole
        // audible part, so the next block carries on from exactly these targets.
        const float dl = (gainL - v.gainL) / frames;
        const float dr = (gainR - v.gainR) / frames;
        v.position = ResampleSelect(m_interpolation, channels)(m_window, base, v.position, step, dst + 2 * first,
                                                               rendered, v.gainL, v.gainR, dl, dr);
        v.gainL = gainL;
        v.gainR = gainR;
        // Keep the last frames of the window as the next block's history.
        std::memcpy(v.history, m_window + (windowFrames - AU_MIX_HISTORY) * channels,
                    sizeof(float) * AU_MIX_HISTORY * channels);
        std::memcpy(v.historySource, m_windowSource + windowFrames - AU_MIX_HISTORY, sizeof v.historySource);
        // The window still starts at the old base, so the new position is looked up against that.
        // Silent frames hold -1, which leaves the last real position published.
        const int64_t at = static_cast<int64_t>(std::floor(v.position)) - base;
        const int64_t sourceFrame = at >= 0 && at < windowFrames ? m_windowSource[at] : -1;
        if (sourceFrame >= 0)
            v.publishedPosition.store(static_cast<uint32_t>(sourceFrame), std::memory_order_release);
    }
    // The silence after the data already counts towards the end delay. With a delay of 1000 and
    // data ending after 400 frames, 80 silent frames leave 920, the next block leaves 440, and the
    // one after ends the voice.
    if (v.finishing) {
        const unsigned silent = frames - rendered;
        if (v.endDelayLeft > silent) {
            v.endDelayLeft -= silent;
        } else {
            v.active = false;
            // The generation tells the audio thread which use of the slot ended. It is stored
            // before the shared count goes up, so a thread that sees the new count with an acquire
            // load also finds the generation.
            v.endedGeneration.store(v.generation, std::memory_order_release);
            if (v.endedCount)
                v.endedCount->fetch_add(1, std::memory_order_release);
        }
    }
}

// Pulls a unit's output for the current block by recursing through its inputs. The result is kept
// in unit->out and marked with the block number, so a unit feeding several others runs once per
// block and all of them get the same samples.
float* CAuMixRenderer::Process(AuDspUnit* unit) {
    if (unit->processedBlock == m_block)
        return unit->out;
    if (unit->inProgress) {
        // A loop in the graph reads silence rather than recursing forever.
        static float s_silence[AU_MIX_BLOCK_FLOATS];
        return s_silence;
    }
    unit->inProgress = true;
    float sum[AU_MIX_BLOCK_FLOATS];
    // The unit's own signal is the starting sum: a channel fader's was put in out by RenderBlock,
    // a group fader's is the group's mix, and the system reverb's is what the voices sent. Each
    // must be complete before the graph is pulled.
    if (unit->kind == AU_UNIT_CHANNEL_FADER)
        std::memcpy(sum, unit->out, sizeof sum);
    else if (unit->kind == AU_UNIT_GROUP_FADER && unit->group)
        std::memcpy(sum, unit->group->mix, sizeof sum);
    else if (unit == m_reverb)
        std::memcpy(sum, m_reverbSend, sizeof sum);
    else
        std::memset(sum, 0, sizeof sum);
    for (unsigned i = 0; i < unit->renderInputCount; ++i) {
        const float* in = Process(unit->renderInputs[i]);
        for (unsigned k = 0; k < AU_MIX_BLOCK_FLOATS; ++k)
            sum[k] += in[k];
    }
    if (unit->kind == AU_UNIT_GROUP_FADER && unit->group) {
        AuChannelGroup* g = unit->group;
        const float from = g->renderPreviousVolume;
        const float to = g->renderVolume;
        for (unsigned n = 0; n < AU_MIX_BLOCK; ++n) {
            // The ramp from 0 to 1 reaches 0.5 at frame 240 and stops just short of 1 at frame
            // 479; the next block begins at exactly 1.
            const float gain = from + (to - from) * static_cast<float>(n) / AU_MIX_BLOCK;
            unit->out[2 * n] = sum[2 * n] * gain;
            unit->out[2 * n + 1] = sum[2 * n + 1] * gain;
        }
        g->renderPreviousVolume = to;
    } else if (unit->kind == AU_UNIT_EFFECT && unit->active) {
        if (unit->type >= AU_DSP_CUSTOM) {
            if (unit->object)
                unit->object->Process(sum, unit->out, AU_MIX_BLOCK, AU_MIX_CHANNELS, AU_MIX_CHANNELS);
            else
                std::memcpy(unit->out, sum, sizeof sum);
        } else if (unit == m_reverb && unit->renderParams[AU_REVERB_ROOM] <= -10000.0f &&
                   unit->renderParams[AU_REVERB_DRY_LEVEL] <= -10000.0f) {
            // The system reverb while it is off: silent, and nothing to run.
            std::memset(unit->out, 0, sizeof unit->out);
        } else {
            AuDspProcess(unit->type, unit->state, unit->renderParams, sum, unit->out, AU_MIX_BLOCK);
        }
    } else {
        // Heads, targets, channel faders and inactive effects pass the sum of their inputs on
        // unchanged.
        std::memcpy(unit->out, sum, sizeof sum);
    }
    unit->processedBlock = m_block;
    unit->inProgress = false;
    return unit->out;
}

// Renders one block in a fixed order: commands, cleared mixes, every active voice into its group
// or the reverb send, then the unit graph from the head down. The graph comes last because faders
// and the reverb read what the voices left there.
void CAuMixRenderer::RenderBlock(float* out, bool waitStreams) {
    const int64_t started = TimeGetPerfCounter();
    DrainCommands();
    // A new number makes every unit's stored output stale, so Process computes each again.
    ++m_block;
    for (unsigned i = 0; i < m_groupCount; ++i)
        std::memset(m_groups[i]->mix, 0, sizeof m_groups[i]->mix);
    std::memset(m_reverbSend, 0, sizeof m_reverbSend);
    for (unsigned i = 0; i < m_activeCount;) {
        const unsigned slot = m_activeSlots[i];
        AuVoice& v = m_voices[slot];
        float* mix = (v.group ? v.group : m_master)->mix;
        const float send = v.params.reverbRoom;
        // A head other than the fader means units were inserted on the channel, so its signal must
        // go through them before it reaches the group.
        const bool chain = v.head && v.head != v.fader;
        if (!chain && send <= 0.0f) {
            // The common case: straight into the group's mix.
            RenderVoice(v, mix, waitStreams);
        } else {
            std::memset(m_voiceOut, 0, sizeof m_voiceOut);
            RenderVoice(v, m_voiceOut, waitStreams);
            const float* signal = m_voiceOut;
            if (chain) {
                // Process takes a channel fader's signal from its out buffer, so the samples must
                // be there before the chain is pulled.
                std::memcpy(v.fader->out, m_voiceOut, sizeof m_voiceOut);
                signal = Process(v.head);
            }
            for (unsigned k = 0; k < AU_MIX_BLOCK_FLOATS; ++k)
                mix[k] += signal[k];
            // The send is taken after the voice's gains and its own units, but before the group's
            // volume, which is applied later in the graph.
            if (send > 0.0f)
                for (unsigned k = 0; k < AU_MIX_BLOCK_FLOATS; ++k)
                    m_reverbSend[k] += signal[k] * send;
        }
        // The check comes after mixing, so a voice that ended in this block still delivers its
        // last frames. The last slot moves into the gap, and i stays put so that this one is
        // rendered too.
        if (!v.active)
            m_activeSlots[i] = m_activeSlots[--m_activeCount];
        else
            ++i;
    }
    const float* mixed = Process(m_head);
    std::memcpy(out, mixed, sizeof(float) * AU_MIX_BLOCK_FLOATS);
    uint32_t write = m_historyWrite.load(std::memory_order_relaxed);
    for (unsigned n = 0; n < AU_MIX_BLOCK; ++n, ++write) {
        // The write count runs freely and wraps at 2^32. The history length is a power of two, so
        // the slot order stays continuous across the wrap.
        const unsigned at = (write % AU_MIX_SPECTRUM_FRAMES) * AU_MIX_CHANNELS;
        m_history[at].store(out[2 * n], std::memory_order_relaxed);
        m_history[at + 1].store(out[2 * n + 1], std::memory_order_relaxed);
    }
    // Published after the samples, with release order, so that a reader who sees the new count
    // also sees the block behind it.
    m_historyWrite.store(write, std::memory_order_release);
    m_clock.store(m_clock.load(std::memory_order_relaxed) + AU_MIX_BLOCK, std::memory_order_release);
    const double seconds = static_cast<double>(TimeGetPerfCounter() - started) / TimeGetPerfFrequency();
    // Time spent as a share of the 10 ms the block lasts: 2 ms of work reads as 20 percent.
    m_cpuPercent.store(static_cast<float>(seconds / 0.01 * 100.0), std::memory_order_relaxed);
}

// Serves requests of any length from whole blocks. What a request leaves over stays in m_stage:
// asking for 512 frames renders two blocks, uses 480 + 32 and keeps 448 for the next call.
void CAuMixRenderer::Render(float* out, unsigned frames, bool waitStreams) {
    while (frames) {
        if (!m_stageLeft) {
            RenderBlock(m_stage, waitStreams);
            m_stageLeft = AU_MIX_BLOCK;
        }
        const unsigned take = frames < m_stageLeft ? frames : m_stageLeft;
        std::memcpy(out, m_stage + (AU_MIX_BLOCK - m_stageLeft) * AU_MIX_CHANNELS, sizeof(float) * take * 2);
        out += take * AU_MIX_CHANNELS;
        frames -= take;
        m_stageLeft -= take;
    }
    // What was read leaves room in the rings: the stream thread refills them.
    if (m_streamsRead && m_streamer) {
        m_streamsRead = false;
        m_streamer->Wake();
    }
}

// Copies the latest count frames of one output channel, oldest first. channel must be 0 or 1, as
// it is added to the index unchecked. If count exceeds the history, the history's length is copied
// and the rest of out is left untouched.
void CAuMixRenderer::ReadHistory(float* out, unsigned count, unsigned channel) const {
    if (count > AU_MIX_SPECTRUM_FRAMES)
        count = AU_MIX_SPECTRUM_FRAMES;
    const uint32_t end = m_historyWrite.load(std::memory_order_acquire);
    for (unsigned i = 0; i < count; ++i) {
        // Early on, the subtraction may wrap below 0, which the modulo absorbs: with 480 frames
        // written and 1024 asked for, the first 544 come from slots still holding Init's zeros.
        const uint32_t frame = end - count + i;
        out[i] =
            m_history[(frame % AU_MIX_SPECTRUM_FRAMES) * AU_MIX_CHANNELS + channel].load(std::memory_order_relaxed);
    }
}
