// The effect types of the mixer at 48 kHz stereo.

#include "Engine/Audio/Mix/AuMixDsp.h"

#include <cmath>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Mix/AuMixInternal.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float RATE = static_cast<float>(AU_MIX_RATE);

float Clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float AuDbToLinearLocal(float db) { return std::pow(10.0f, db / 20.0f); }
// Millibels are hundredths of a decibel, hence 2000 where decibels use 20: -1000 gives about
// 0.316. From -10000 down the result is exactly 0 instead of 0.00001, so a level turned fully down
// is truly silent.
float MillibelToLinear(float mb) { return mb <= -10000.0f ? 0.0f : std::pow(10.0f, mb / 2000.0f); }

// A second-order filter for two channels. Both share one set of coefficients, but each has its own
// z1 and z2, so the channel number given to Run must match the sample.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1[2] = {}, z2[2] = {};
    // Starts at -1, which no ordinary cutoff equals, so the first design call computes its
    // coefficients.
    float key[3] = {-1, -1, -1};  // the parameters the coefficients were made for

    float Run(unsigned c, float x) {
        // Transposed direct form II. The order matters: z1 takes the old z2, so z2 must be updated
        // last.
        const float y = b0 * x + z1[c];
        z1[c] = b1 * x - a1 * y + z2[c];
        z2[c] = b2 * x - a2 * y;
        return y;
    }
    void Set(float nb0, float nb1, float nb2, float a0, float na1, float na2) {
        // Dividing by a0 once here spares Run a division per sample. The z memories are left
        // alone, so a parameter change continues from the present signal instead of restarting the
        // filter.
        b0 = nb0 / a0;
        b1 = nb1 / a0;
        b2 = nb2 / a0;
        a1 = na1 / a0;
        a2 = na2 / a0;
    }
    // Not a pure test: on a mismatch it also stores the new key, so the caller must go on to
    // compute the coefficients.
    bool Keyed(float k0, float k1, float k2) {
        if (key[0] == k0 && key[1] == k1 && key[2] == k2)
            return true;
        key[0] = k0;
        key[1] = k1;
        key[2] = k2;
        return false;
    }
    // Audio-cookbook designs; resonance 1 gives a Butterworth response.
    void LowPass(float cutoff, float resonance) {
        // The third key is 0 here and 1 in HighPass, so equal cutoff and resonance are not
        // mistaken for the other design.
        if (Keyed(cutoff, resonance, 0))
            return;
        // The upper clamp, 23520 Hz at 48 kHz, keeps w below PI. At PI the sine, and with it
        // alpha, would be 0 and the poles would sit on the unit circle.
        const float w = 2 * PI * Clampf(cutoff, 10.0f, 0.49f * RATE) / RATE;
        const float alpha = std::sin(w) / (2 * 0.70710678f * Clampf(resonance, 0.1f, 10.0f));
        const float c = std::cos(w);
        // At a cutoff of 12000 Hz and resonance 1, w is PI/2, c is 0 and alpha about 0.707.
        // Dividing by 1.707 gives b of 0.293, 0.586, 0.293 and a2 of 0.172, and a constant input
        // passes with gain 1.
        Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    void HighPass(float cutoff, float resonance) {
        if (Keyed(cutoff, resonance, 1))
            return;
        const float w = 2 * PI * Clampf(cutoff, 1.0f, 0.49f * RATE) / RATE;
        const float alpha = std::sin(w) / (2 * 0.70710678f * Clampf(resonance, 0.1f, 10.0f));
        const float c = std::cos(w);
        // The three numerator terms add up to 0, so a constant input is blocked completely.
        Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    void Peaking(float center, float octaves, float gain) {
        if (Keyed(center, octaves, gain))
            return;
        const float w = 2 * PI * Clampf(center, 20.0f, 0.49f * RATE) / RATE;
        const float s = std::sin(w);
        // Turns a bandwidth in octaves into alpha. The lower clamp on center keeps w and s above
        // 0, so w / s is defined.
        const float alpha = s * std::sinh(std::log(2.0f) / 2 * Clampf(octaves, 0.2f, 5.0f) * w / s);
        // The gain at the center is a * a, hence the square root. A gain of 1 makes numerator and
        // denominator equal and the filter flat; the lower clamp keeps alpha / a finite.
        const float a = std::sqrt(Clampf(gain, 0.05f, 3.0f));
        const float c = std::cos(w);
        Set(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
    }
};

// A one-pole filter with its -3 dB point at the cutoff (prewarped).
struct OnePole {
    float a = 0;
    float y[2] = {};
    float key = -1;
    void Set(float cutoff) {
        if (cutoff == key)
            return;
        key = cutoff;
        // The tangent makes up for the frequency warping of the bilinear form. At 12000 Hz it is
        // 1, so a becomes 0.5.
        const float w = std::tan(PI * Clampf(cutoff, 1.0f, 0.49f * RATE) / RATE);
        a = w / (1 + w);
    }
    // The low-pass output; the high-pass is the input minus it.
    float Run(unsigned c, float x) {
        // Trapezoidal integrator of the bilinear one-pole.
        const float v = (x - y[c]) * a;
        const float out = v + y[c];
        // y is the integrator's state, not the last output. With a = 0.5 and a step from 0 to 1,
        // the first output is 0.5 and y becomes 1, so the next output is 1.
        y[c] = out + v;
        return out;
    }
};

// A ring of samples in which write is the next place to fill, and so holds the oldest sample.
// There is no destructor: whoever calls Make must call Free.
struct DelayLine {
    float* data = nullptr;
    unsigned size = 0;
    unsigned write = 0;

    void Make(unsigned frames) {
        size = frames;
        // Zeroed memory makes taps reaching back before the first push read as silence. frames
        // must not be 0, since Tap takes a remainder by size.
        data = static_cast<float*>(MEM_ALLOC_ZERO(sizeof(float) * frames, MemCategoryGetAudio()));
    }
    void Free() { MEM_FREE(data); }
    void Push(float v) {
        data[write] = v;
        write = write + 1 == size ? 0 : write + 1;
    }
    // The sample pushed `delay` pushes ago (1 = the last one).
    float Tap(unsigned delay) const {
        if (delay > size)
            delay = size;
        // Adding size first keeps the unsigned difference from going below zero: size 5, write 1
        // and delay 3 give index 3. A delay of 0 lands on write, the oldest sample, not the
        // newest.
        return data[(write + size - delay) % size];
    }
    float TapFrac(float delay) const {
        const unsigned i = static_cast<unsigned>(delay);
        const float t = delay - static_cast<float>(i);
        // A delay of 2.25 mixes 0.75 of Tap(2) with 0.25 of Tap(3). Below 1, both taps are the
        // newest sample, which avoids the meaning Tap gives to 0.
        return Tap(i < 1 ? 1 : i) * (1 - t) + Tap(i + 1) * t;
    }
};

constexpr unsigned FDN_LINES = 8;
// Mutually prime lengths of 30 to 70 ms.
constexpr unsigned FDN_LENGTHS[FDN_LINES] = {1499, 1777, 1999, 2239, 2477, 2749, 3001, 3331};

struct ReverbState {
    DelayLine lines[FDN_LINES];
    float damp[FDN_LINES] = {};
    float gains[FDN_LINES] = {};
    float dampCoefficient[FDN_LINES] = {};
    DelayLine predelay;
    // The stored values are clamped to be positive, so -1 cannot match and the first block
    // computes the gains.
    float key[3] = {-1, -1, -1};
};

}  // namespace

// One layout serves each effect type, and a type uses just the members it needs. The buffers
// behind delay and reverb exist only for types that AuDspStateCreate makes them for.
struct AuDspState {
    int type = 0;
    Biquad biquad;
    OnePole onePole;
    DelayLine delay[2];
    // In radians up to 2 * PI for chorus, flange and tremolo, but a fraction of a cycle from 0 to
    // 1 for the oscillator.
    float phase = 0.0f;
    float envelope = 0.0f;
    float peak = 0.0f;
    uint32_t noise = 22222;
    ReverbState* reverb = nullptr;
};

namespace {

void ReverbSetup(ReverbState& r, const float* p) {
    const float decay = Clampf(p[AU_REVERB_DECAY_TIME], 0.1f, 20.0f);
    const float ratio = Clampf(p[AU_REVERB_DECAY_HF_RATIO], 0.1f, 2.0f);
    const float reference = Clampf(p[AU_REVERB_HF_REFERENCE], 20.0f, 20000.0f);
    if (r.key[0] == decay && r.key[1] == ratio && r.key[2] == reference)
        return;
    r.key[0] = decay;
    r.key[1] = ratio;
    r.key[2] = reference;
    const float w = 2 * PI * reference / RATE;
    for (unsigned i = 0; i < FDN_LINES; ++i) {
        // Each pass through a line of d samples loses 60 dB per decay time.
        const float d = static_cast<float>(FDN_LENGTHS[i]);
        // With a decay of 1.49 s the 1499-frame line gets about 0.865. Sound passes through it
        // some 47.7 times in that period, which multiplies up to 0.001, or -60 dB.
        r.gains[i] = std::pow(10.0f, -3.0f * d / (decay * RATE));
        const float gainHF = std::pow(10.0f, -3.0f * d / (decay * ratio * RATE));
        // The extra loss wanted at the reference frequency on top of the plain gain. A ratio of 1
        // or more asks for none, so high frequencies are not made to outlast the low ones.
        const float rel = ratio >= 1.0f ? 1.0f : gainHF / r.gains[i];
        // Close to 1, the formula below would divide by nearly 0, so the damping is switched off
        // instead.
        if (rel >= 0.9999f) {
            r.dampCoefficient[i] = 0.0f;
            continue;
        }
        const float r2 = rel * rel;
        const float q = 1 - r2 * std::cos(w);
        const float disc = q * q - (1 - r2) * (1 - r2);
        // Solves for the one-pole coefficient whose response at the reference frequency equals
        // rel. The two roots multiply to 1, so the smaller one is taken to keep the filter stable.
        // disc is held at 0 in case rounding makes it negative.
        r.dampCoefficient[i] = (q - std::sqrt(disc > 0 ? disc : 0)) / (1 - r2);
    }
}

void ReverbProcess(ReverbState& r, const float* p, const float* in, float* out, unsigned frames) {
    ReverbSetup(r, p);
    const float dry = MillibelToLinear(p[AU_REVERB_DRY_LEVEL]);
    const float room = MillibelToLinear(p[AU_REVERB_ROOM]);
    const float late = room * MillibelToLinear(p[AU_REVERB_LEVEL]);
    const float early = room * MillibelToLinear(p[AU_REVERB_REFLECTIONS]);
    // One is added because the frame is pushed before it is tapped: Tap(1) is the present frame,
    // which is what a delay of 0 means.
    const unsigned pre = static_cast<unsigned>(Clampf(p[AU_REVERB_DELAY], 0.0f, 0.1f) * RATE) + 1;
    const unsigned reflect = static_cast<unsigned>(Clampf(p[AU_REVERB_REFLECT_DELAY], 0.0f, 0.3f) * RATE) + 1;
    // Four lines are summed on each side. Unrelated signals add up by the square root of their
    // number, here 2, so the sum is halved.
    const float outScale = 1.0f / std::sqrt(static_cast<float>(FDN_LINES) / 2);
    for (unsigned n = 0; n < frames; ++n) {
        const float xl = in[2 * n];
        const float xr = in[2 * n + 1];
        r.predelay.Push(0.5f * (xl + xr));
        const float feed = r.predelay.Tap(pre);
        const float reflection = r.predelay.Tap(reflect) * early;
        float taps[FDN_LINES];
        float sum = 0;
        for (unsigned i = 0; i < FDN_LINES; ++i) {
            // Read before this frame's push, so the loop through the line is exactly its length.
            // The eight taps must be finished before any push, because each push needs their sum.
            float v = r.lines[i].Tap(FDN_LENGTHS[i]) * r.gains[i];
            const float a = r.dampCoefficient[i];
            r.damp[i] = (1 - a) * v + a * r.damp[i];
            taps[i] = r.damp[i];
            sum += taps[i];
        }
        // Householder feedback: lossless, every line feeds every line.
        const float householder = 2.0f / FDN_LINES * sum;
        float wl = 0;
        float wr = 0;
        for (unsigned i = 0; i < FDN_LINES; ++i) {
            r.lines[i].Push(taps[i] - householder + feed);
            (i & 1 ? wr : wl) += taps[i];
        }
        out[2 * n] = dry * xl + late * wl * outScale + reflection;
        out[2 * n + 1] = dry * xr + late * wr * outScale + reflection;
    }
}

// The clamp also keeps the cast in range: 1.0e7 ms is 480 million frames, which fits a 32-bit
// unsigned.
unsigned MsToFrames(float ms) { return static_cast<unsigned>(Clampf(ms, 0.0f, 1.0e7f) * RATE / 1000.0f); }

}  // namespace

int AuDspParamCount(int type) {
    // Indexed by effect type, so the entries must stay in the order of the AU_DSP constants, as
    // must NAMES in AuDspTypeName.
    static constexpr int COUNTS[AU_DSP_TYPES] = {8, 4, 17, 1, 5, 4, 2, 1, AU_REVERB_PARAMS, 2, 1, 3, 2, 3, 4, 8};
    return type >= 0 && type < AU_DSP_TYPES ? COUNTS[type] : 0;
}

void AuDspDefaults(int type, float* p) {
    // Clears the full unit array, not just the type's own count, so p must have room for
    // AU_MIX_UNIT_PARAMS floats. Types without a case keep zeros.
    std::memset(p, 0, sizeof(float) * AU_MIX_UNIT_PARAMS);
    switch (type) {
    case AU_DSP_CHORUS: {
        const float d[] = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f, 0.0f};
        std::memcpy(p, d, sizeof d);
        break;
    }
    case AU_DSP_COMPRESSOR: {
        const float d[] = {0.0f, 50.0f, 50.0f, 0.0f};
        std::memcpy(p, d, sizeof d);
        break;
    }
    case AU_DSP_DELAY:
        // The upper limit for the channel delays, which start at 0. ProcessDelay clamps to it, so
        // a longer delay needs this value raised too.
        p[16] = 10.0f;
        break;
    case AU_DSP_DISTORTION:
        p[0] = 0.5f;
        break;
    case AU_DSP_ECHO: {
        const float d[] = {500.0f, 0.5f, 0.0f, 1.0f, 1.0f};
        std::memcpy(p, d, sizeof d);
        break;
    }
    case AU_DSP_FLANGE: {
        const float d[] = {0.45f, 0.55f, 1.0f, 0.1f};
        std::memcpy(p, d, sizeof d);
        break;
    }
    case AU_DSP_HIGHPASS:
    case AU_DSP_LOWPASS:
        p[0] = 5000.0f;
        p[1] = 1.0f;
        break;
    case AU_DSP_HIGHPASS_SIMPLE:
        p[0] = 1000.0f;
        break;
    case AU_DSP_LOWPASS_SIMPLE:
        p[0] = 5000.0f;
        break;
    case AU_DSP_SFX_REVERB: {
        const float d[AU_REVERB_PARAMS] = {0.0f,   -1000.0f, -100.0f, 1.49f,  0.83f,   -2602.0f, 0.007f,
                                           200.0f, 0.011f,   100.0f,  100.0f, 5000.0f, 0.0f,     250.0f};
        std::memcpy(p, d, sizeof d);
        break;
    }
    case AU_DSP_NORMALIZE: {
        const float d[] = {5000.0f, 0.1f, 20.0f};
        std::memcpy(p, d, sizeof d);
        break;
    }
    case AU_DSP_OSCILLATOR:
        p[1] = 220.0f;
        break;
    case AU_DSP_PARAMEQ: {
        const float d[] = {8000.0f, 1.0f, 1.0f};
        std::memcpy(p, d, sizeof d);
        break;
    }
    case AU_DSP_PITCHSHIFT:
        p[0] = 1.0f;
        p[1] = 1024.0f;
        break;
    case AU_DSP_TREMOLO: {
        const float d[] = {5.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f};
        std::memcpy(p, d, sizeof d);
        break;
    }
    default:
        break;
    }
}

AuDspState* AuDspStateCreate(int type) {
    AuDspState* s = MemNew<AuDspState>(MemCategoryGetAudio());
    s->type = type;
    switch (type) {
    case AU_DSP_CHORUS:
    case AU_DSP_FLANGE:
        // 0.2 s of room. The longest modulated delay, a chorus at 100 ms plus 20 ms of depth, is
        // 5760 of these 9600 frames.
        s->delay[0].Make(AU_MIX_RATE / 5);
        s->delay[1].Make(AU_MIX_RATE / 5);
        break;
    case AU_DSP_DELAY:
    case AU_DSP_ECHO:
        // Echoes reach 5 s, delays 2 s.
        s->delay[0].Make(AU_MIX_RATE * 5 + 1);
        s->delay[1].Make(AU_MIX_RATE * 5 + 1);
        break;
    case AU_DSP_SFX_REVERB:
        s->reverb = MemNew<ReverbState>(MemCategoryGetAudio());
        for (unsigned i = 0; i < FDN_LINES; ++i)
            s->reverb->lines[i].Make(FDN_LENGTHS[i] + 1);
        // 19200 frames. The farthest tap is a reflection delay of 0.3 s, at 14401.
        s->reverb->predelay.Make(AU_MIX_RATE * 2 / 5);
        break;
    default:
        break;
    }
    return s;
}

// Accepts null. The delay buffers are freed before the structures that hold them, since deleting
// those would not release the samples.
void AuDspStateDestroy(AuDspState* s) {
    if (!s)
        return;
    for (DelayLine& line : s->delay)
        line.Free();
    if (s->reverb) {
        for (DelayLine& line : s->reverb->lines)
            line.Free();
        s->reverb->predelay.Free();
        MemDelete(s->reverb);
    }
    MemDelete(s);
}

namespace {

void ProcessCompressor(AuDspState& s, const float* p, const float* in, float* out, unsigned frames) {
    const float threshold = AuDbToLinearLocal(Clampf(p[0], -60.0f, 0.0f));
    // The share of the old envelope kept per frame. An attack of 50 ms is 2400 frames, after which
    // the envelope has covered about 63% of a jump in level.
    const float attack = std::exp(-1.0f / (Clampf(p[1], 10.0f, 200.0f) * 0.001f * RATE));
    const float release = std::exp(-1.0f / (Clampf(p[2], 20.0f, 1000.0f) * 0.001f * RATE));
    const float makeup = AuDbToLinearLocal(Clampf(p[3], 0.0f, 30.0f));
    for (unsigned n = 0; n < frames; ++n) {
        // The louder channel sets one gain for both, so compression does not shift the stereo
        // balance.
        const float level = std::fmax(std::fabs(in[2 * n]), std::fabs(in[2 * n + 1]));
        const float coefficient = level > s.envelope ? attack : release;
        s.envelope = coefficient * s.envelope + (1 - coefficient) * level;
        // Above the threshold the envelope is brought back down to it: a threshold of 0.1 and an
        // envelope of 0.4 give a gain of 0.25.
        const float gain = s.envelope > threshold ? threshold / s.envelope : 1.0f;
        out[2 * n] = in[2 * n] * gain * makeup;
        out[2 * n + 1] = in[2 * n + 1] * gain * makeup;
    }
}

}  // namespace

namespace {

void ProcessEcho(AuDspState& s, const float* p, const float* in, float* out, unsigned frames) {
    unsigned d = MsToFrames(Clampf(p[0], 10.0f, 5000.0f));
    if (d < 1)
        d = 1;
    const float decay = Clampf(p[1], 0.0f, 1.0f);
    const float dry = Clampf(p[3], 0.0f, 1.0f);
    const float wet = Clampf(p[4], 0.0f, 1.0f);
    for (unsigned n = 0; n < frames; ++n) {
        for (unsigned c = 0; c < 2; ++c) {
            const float x = in[2 * n + c];
            // The line holds input plus decayed echoes, so the first echo of
            // an impulse comes exactly d frames after it.
            const float echo = s.delay[c].Tap(d);
            // Feeding the echo back makes the repeats. With 10 ms and a decay of 0.5, an impulse
            // returns at frame 480 at full size, at 960 at half and at 1440 at a quarter, before
            // wet is applied.
            s.delay[c].Push(x + echo * decay);
            out[2 * n + c] = dry * x + wet * echo;
        }
    }
}

void ProcessDelay(AuDspState& s, const float* p, const float* in, float* out, unsigned frames) {
    const float maxMs = Clampf(p[16], 0.0f, 2000.0f);
    for (unsigned c = 0; c < 2; ++c) {
        const unsigned d = MsToFrames(Clampf(p[c], 0.0f, maxMs));
        for (unsigned n = 0; n < frames; ++n) {
            const float x = in[2 * n + c];
            // Pushed even when d is 0, so a delay raised later finds real history. Because the
            // push comes before the tap, the present sample is Tap(1) and a delay of d frames
            // needs d + 1.
            s.delay[c].Push(x);
            out[2 * n + c] = d == 0 ? x : s.delay[c].Tap(d + 1);
        }
    }
}

void ProcessModulated(AuDspState& s, const float* p, const float* in, float* out, unsigned frames, bool flange) {
    const float dry = flange ? p[0] : p[0];
    const float wet = flange ? p[1] : p[1];
    // Depth is a share of 2 ms for a flange and 20 ms for a chorus. A flange at full depth
    // therefore sweeps from 1 to 3 ms, or 48 to 144 frames.
    const float depthMs = flange ? Clampf(p[2], 0.01f, 1.0f) * 2.0f : Clampf(p[6], 0.0f, 1.0f) * 20.0f;
    const float baseMs = flange ? 1.0f : Clampf(p[4], 0.1f, 100.0f);
    const float rate = flange ? Clampf(p[3], 0.0f, 20.0f) : Clampf(p[5], 0.0f, 20.0f);
    const float step = 2 * PI * rate / RATE;
    for (unsigned n = 0; n < frames; ++n) {
        const float lfo = 0.5f + 0.5f * std::sin(s.phase);
        s.phase += step;
        // One subtraction is enough, as a step at the 20 Hz limit is far smaller than a full turn.
        if (s.phase > 2 * PI)
            s.phase -= 2 * PI;
        const float delay = (baseMs + depthMs * lfo) * RATE / 1000.0f;
        for (unsigned c = 0; c < 2; ++c) {
            const float x = in[2 * n + c];
            s.delay[c].Push(x);
            out[2 * n + c] = dry * x + wet * s.delay[c].TapFrac(delay < 1 ? 1 : delay);
        }
    }
}

void ProcessOscillator(AuDspState& s, const float* p, float* out, unsigned frames) {
    const int type = static_cast<int>(p[0]);
    // At most 22000 / 48000 of a cycle per frame, so the single subtraction below keeps the phase
    // under 1.
    const float step = Clampf(p[1], 1.0f, 22000.0f) / RATE;
    for (unsigned n = 0; n < frames; ++n) {
        const float t = s.phase;
        float v;
        switch (type) {
        case 1:
            v = t < 0.5f ? 1.0f : -1.0f;
            break;
        case 2:
            v = 2 * t - 1;
            break;
        case 3:
            v = 1 - 2 * t;
            break;
        case 4:
            // Rises from -1 at t = 0 to 1 at t = 0.5, then falls back to -1.
            v = t < 0.5f ? 4 * t - 1 : 3 - 4 * t;
            break;
        case 5:
            s.noise = s.noise * 1664525u + 1013904223u;
            // The top 24 bits of the generator, scaled to run from -1 to just under 1. The
            // unsigned multiplication is meant to wrap.
            v = static_cast<float>(s.noise >> 8) / 8388608.0f - 1.0f;
            break;
        default:
            v = std::sin(2 * PI * t);
            break;
        }
        s.phase += step;
        if (s.phase >= 1.0f)
            s.phase -= 1.0f;
        out[2 * n] = v;
        out[2 * n + 1] = v;
    }
}

void ProcessNormalize(AuDspState& s, const float* p, const float* in, float* out, unsigned frames) {
    const float fade = Clampf(p[0], 0.0f, 20000.0f) * 0.001f * RATE;
    const float fall = fade > 0 ? 1.0f / fade : 1.0f;
    const float threshold = Clampf(p[1], 0.0f, 1.0f);
    const float maxAmp = Clampf(p[2], 1.0f, 100000.0f);
    for (unsigned n = 0; n < frames; ++n) {
        const float level = std::fmax(std::fabs(in[2 * n]), std::fabs(in[2 * n + 1]));
        // The peak jumps up at once but falls by a fixed share of its distance to the level per
        // frame. A fade of 0 makes that share 1, so the peak follows the level directly.
        s.peak = level > s.peak ? level : s.peak - (s.peak - level) * fall;
        // The threshold stops quiet passages from being raised without limit: at 0.1 the gain
        // cannot pass 10, while a peak of 0.5 gets 2. With a threshold of 0, silence takes maxAmp.
        const float reference = s.peak > threshold ? s.peak : threshold;
        float gain = reference > 0 ? 1.0f / reference : maxAmp;
        if (gain > maxAmp)
            gain = maxAmp;
        out[2 * n] = in[2 * n] * gain;
        out[2 * n + 1] = in[2 * n + 1] * gain;
    }
}

void ProcessTremolo(AuDspState& s, const float* p, const float* in, float* out, unsigned frames) {
    const float step = 2 * PI * Clampf(p[0], 0.1f, 20.0f) / RATE;
    const float depth = Clampf(p[1], 0.0f, 1.0f);
    for (unsigned n = 0; n < frames; ++n) {
        // Swings between 1 - depth and 1, so tremolo lowers the signal but does not boost it.
        const float gain = 1.0f - depth * (0.5f + 0.5f * std::sin(s.phase));
        s.phase += step;
        if (s.phase > 2 * PI)
            s.phase -= 2 * PI;
        out[2 * n] = in[2 * n] * gain;
        out[2 * n + 1] = in[2 * n + 1] * gain;
    }
}

void Copy(const float* in, float* out, unsigned frames) {
    if (in != out)
        std::memmove(out, in, sizeof(float) * 2 * frames);
}

}  // namespace

// type must be the one s was created with, since other types lack the delay lines or reverb block
// they would use. in and out may be the same buffer, because the effects read a sample before
// writing its place. Both hold interleaved stereo.
void AuDspProcess(int type, AuDspState* s, const float* p, const float* in, float* out, unsigned frames) {
    if (!s) {
        Copy(in, out, frames);
        return;
    }
    switch (type) {
    case AU_DSP_CHORUS:
        ProcessModulated(*s, p, in, out, frames, false);
        break;
    case AU_DSP_COMPRESSOR:
        ProcessCompressor(*s, p, in, out, frames);
        break;
    case AU_DSP_DELAY:
        ProcessDelay(*s, p, in, out, frames);
        break;
    case AU_DSP_DISTORTION: {
        // Stopping at 0.999 keeps 1 - level above 0. A level of 0.5 gives k = 2, which lifts an
        // input of 0.5 to 0.75 and leaves 1 at 1.
        const float level = Clampf(p[0], 0.0f, 0.999f);
        const float k = 2 * level / (1 - level);
        for (unsigned i = 0; i < 2 * frames; ++i)
            out[i] = (1 + k) * in[i] / (1 + k * std::fabs(in[i]));
        break;
    }
    case AU_DSP_ECHO:
        ProcessEcho(*s, p, in, out, frames);
        break;
    case AU_DSP_FLANGE:
        ProcessModulated(*s, p, in, out, frames, true);
        break;
    case AU_DSP_HIGHPASS:
    case AU_DSP_LOWPASS:
        if (type == AU_DSP_LOWPASS)
            s->biquad.LowPass(p[0], p[1]);
        else
            s->biquad.HighPass(p[0], p[1]);
        for (unsigned n = 0; n < frames; ++n) {
            out[2 * n] = s->biquad.Run(0, in[2 * n]);
            out[2 * n + 1] = s->biquad.Run(1, in[2 * n + 1]);
        }
        break;
    case AU_DSP_PARAMEQ:
        s->biquad.Peaking(p[0], p[1], p[2]);
        for (unsigned n = 0; n < frames; ++n) {
            out[2 * n] = s->biquad.Run(0, in[2 * n]);
            out[2 * n + 1] = s->biquad.Run(1, in[2 * n + 1]);
        }
        break;
    case AU_DSP_HIGHPASS_SIMPLE:
    case AU_DSP_LOWPASS_SIMPLE:
        s->onePole.Set(p[0]);
        for (unsigned i = 0; i < 2 * frames; ++i) {
            const float low = s->onePole.Run(i & 1, in[i]);
            // Subtracting the low part from the input gives the high-pass, so one filter serves
            // both types.
            out[i] = type == AU_DSP_LOWPASS_SIMPLE ? low : in[i] - low;
        }
        break;
    case AU_DSP_SFX_REVERB:
        ReverbProcess(*s->reverb, p, in, out, frames);
        break;
    case AU_DSP_NORMALIZE:
        ProcessNormalize(*s, p, in, out, frames);
        break;
    case AU_DSP_OSCILLATOR:
        ProcessOscillator(*s, p, out, frames);
        break;
    case AU_DSP_TREMOLO:
        ProcessTremolo(*s, p, in, out, frames);
        break;
    default:
        // Pitch shift and unknown types pass the audio through.
        Copy(in, out, frames);
        break;
    }
}

const char* AuDspTypeName(int type) {
    static constexpr const char* NAMES[AU_DSP_TYPES + 1] = {
        "Chorus",     "Compressor",      "Delay",         "Distortion", "Echo",           "Flange",
        "Highpass",   "Highpass Simple", "SFX Reverb",    "Lowpass",    "Lowpass Simple", "Normalize",
        "Oscillator", "ParamEQ",         "Pitch Shifter", "Tremolo",    "Unknown"};
    // These types have names but are handled apart from the table. Other values outside it get the
    // last entry, so the result is not null.
    switch (type) {
    case AU_DSP_VOICE:
        return "DSP_VOICE";
    case AU_DSP_ENV_ECHO:
        return "DSP_ENV_ECHO";
    case AU_DSP_NOISE:
        return "DSP_NOISE";
    default:
        return type >= 0 && type < AU_DSP_TYPES ? NAMES[type] : NAMES[AU_DSP_TYPES];
    }
}
