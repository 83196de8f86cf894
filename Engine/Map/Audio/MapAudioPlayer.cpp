/*
 * Runs one engine audio script through the hook table, with a smoothed volume deciding when the
 * script exists at all. SetScript records which script is wanted and starts it only if the current
 * volume is audible. Update, called once a step, moves the volume toward its target, then drops
 * the engine objects when it has faded out or calls SetScript again when it has risen. The name
 * outlives the engine objects, and that is what makes the restart possible.
 */
#include "Engine/Map/Audio/MapAudioPlayer.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Map/MapHooks.h"

// The handles move rather than being shared: with both players holding them, the script and
// emitter would be released twice. The source keeps its name and volumes.
MapAudioPlayer& MapAudioPlayer::operator=(const MapAudioPlayer& other) {
    if (this == &other)
        return *this;
    std::memcpy(m_name, other.m_name, sizeof(m_name));
    m_script = other.m_script;
    m_emitter = other.m_emitter;
    m_smoothing = other.m_smoothing;
    m_current = other.m_current;
    m_target = other.m_target;
    m_velocity = other.m_velocity;
    m_position = other.m_position;
    m_orientation = other.m_orientation;
    m_mode = other.m_mode;
    m_volumeScale = other.m_volumeScale;
    auto& source = const_cast<MapAudioPlayer&>(other);
    source.m_script = nullptr;
    source.m_emitter = nullptr;
    return *this;
}

// The script goes before the emitter it was created on. The name and the spring state stay, so
// Update can start the script again.
void MapAudioPlayer::ReleaseEngineObjects() {
    const MapHooks& hooks = MapHooksGet();
    if (m_script) {
        if (hooks.audioScriptStop)
            hooks.audioScriptStop(m_script);
        if (hooks.audioScriptRelease)
            hooks.audioScriptRelease(m_script);
        m_script = nullptr;
    }
    if (m_emitter) {
        if (hooks.audioEmitterRelease)
            hooks.audioEmitterRelease(m_emitter);
        m_emitter = nullptr;
    }
}

// Clearing the name as well keeps Update from restarting the script. The current volume is
// untouched.
void MapAudioPlayer::Stop() {
    ReleaseEngineObjects();
    m_name[0] = 0;
}

bool MapAudioPlayer::SetScript(const char16_t* name, uint32_t mode) {
    if (!name) {
        Stop();
        return false;
    }
    // Update passes m_name itself here. The comparison then finds no change and skips Stop, which
    // would empty the very string being set.
    if (StrCmp(name, m_name) != 0 || mode != m_mode) {
        Stop();
        StrCopy(m_name, name, NAME_CHARS);
        m_mode = mode;
    } else if (m_script) {
        return true;
    }
    if (!IsAudible())
        return true;
    const MapHooks& hooks = MapHooksGet();
    // Without an audio engine the player waits as if silent.
    if (!hooks.audioScriptCreate)
        return true;
    if (mode == MAP_AUDIO_PLAYER_POSITIONAL) {
        ASSERT(m_emitter == nullptr);
        m_emitter = hooks.audioEmitterCreate ? hooks.audioEmitterCreate() : nullptr;
    }
    ASSERT(m_script == nullptr);
    m_script = hooks.audioScriptCreate(m_name, m_emitter, 0);
    // Stop also clears the name; otherwise Update would ask the engine again on every step while
    // the volume is audible.
    if (!m_script) {
        // Refused (too many scripts, an unknown file): idle until set again.
        Stop();
        return false;
    }
    if (hooks.audioScriptStart)
        hooks.audioScriptStart(m_script);
    if (hooks.audioScriptSetVolume)
        hooks.audioScriptSetVolume(m_script, m_volumeScale * m_current);
    // A position or orientation set while no emitter existed was only stored, so the new emitter
    // gets both now.
    if (m_emitter) {
        const float position[3] = {m_position.x, m_position.y, m_position.z};
        const float orientation[3] = {m_orientation.x, m_orientation.y, m_orientation.z};
        if (hooks.audioEmitterSetPosition)
            hooks.audioEmitterSetPosition(m_emitter, position);
        if (hooks.audioEmitterSetOrientation)
            hooks.audioEmitterSetOrientation(m_emitter, orientation);
    }
    return true;
}

void MapAudioPlayer::Update(float dt) {
    // A critically damped spring toward the target; the third-order series
    // stands in for the exponential.
    const float omega = 2.0f / m_smoothing;
    // With 0.5 s smoothing omega is 4. From volume 0 at rest toward 1, a step of 0.1 s gives x =
    // 0.4, k about 0.671 and a new volume of about 0.061: a slow start with no jump.
    const float x = omega * dt;
    const float k = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    const float change = m_current - m_target;
    const float temp = (m_velocity + omega * change) * dt;
    m_velocity = (m_velocity - omega * temp) * k;
    m_current = m_target + (change + temp) * k;

    if (m_script && !IsAudible())
        ReleaseEngineObjects();  // the name stays: it starts again when the volume rises
    if (!m_script && IsAudible() && HasScript())
        SetScript(m_name, m_mode);
    if (m_script) {
        const MapHooks& hooks = MapHooksGet();
        if (hooks.audioScriptSetVolume)
            hooks.audioScriptSetVolume(m_script, m_volumeScale * m_current);
    }
}

void MapAudioPlayer::SetPosition(const Coord3f& position) {
    m_position = position;
    const MapHooks& hooks = MapHooksGet();
    if (m_emitter && hooks.audioEmitterSetPosition) {
        const float p[3] = {position.x, position.y, position.z};
        hooks.audioEmitterSetPosition(m_emitter, p);
    }
}

void MapAudioPlayer::SetOrientation(const Coord3f& orientation) {
    m_orientation = orientation;
    const MapHooks& hooks = MapHooksGet();
    if (m_emitter && hooks.audioEmitterSetOrientation) {
        const float o[3] = {orientation.x, orientation.y, orientation.z};
        hooks.audioEmitterSetOrientation(m_emitter, o);
    }
}

// A cue for a player that is not playing is dropped, not kept for later. The token goes to the
// engine as its low and then its high 32 bits.
void MapAudioPlayer::Cue(Token64 cue, float delay) {
    const MapHooks& hooks = MapHooksGet();
    if (!m_script || !hooks.audioScriptCue)
        return;
    const uint64_t bits = cue.Bits();
    hooks.audioScriptCue(m_script, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), delay, 1);
}
