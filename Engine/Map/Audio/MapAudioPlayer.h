#pragma once
// One audio script of the map's sounds: which script should play, started
// only while its volume is audible and stopped when it has faded out, with
// every volume change smoothed by a critically damped spring. A positional
// player owns the emitter that carries its position and orientation.
// Players live by value in their owners; the game thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Services/Token/Token.h"

// A player's mode: positional (an emitter of its own) or not.
inline constexpr uint32_t MAP_AUDIO_PLAYER_POSITIONAL = 0;
inline constexpr uint32_t MAP_AUDIO_PLAYER_AMBIENT = 1;

class MapAudioPlayer {
public:
    static constexpr unsigned NAME_CHARS = 260;  // with the terminator
    static constexpr float AUDIBLE = 0.0001f;
    static constexpr float SMOOTHING_SECONDS = 0.5f;

    MapAudioPlayer() = default;
    // Owners copy their players when their arrays grow: the copy takes the
    // engine objects over and the original lets go of them.
    MapAudioPlayer(const MapAudioPlayer& other) { *this = other; }
    MapAudioPlayer& operator=(const MapAudioPlayer& other);
    ~MapAudioPlayer() = default;  // the owners stop their players

    // Null stops the player and forgets its script (false). Another name
    // or mode stops the old script; the new one starts at once only while
    // audible, else when the volume rises. True while a script runs or is
    // waiting for the volume.
    bool SetScript(const char16_t* name, uint32_t mode);
    void Update(float dt);
    void Stop();
    void SetTargetVolume(float volume) { m_target = volume; }
    void SetVolumeScale(float scale) { m_volumeScale = scale; }
    void SetPosition(const Coord3f& position);
    void SetOrientation(const Coord3f& orientation);
    void Cue(Token64 cue, float delay);

    bool IsAudible() const { return m_current > AUDIBLE; }
    bool HasScript() const { return m_name[0] != 0; }
    const char16_t* GetScript() const { return HasScript() ? m_name : nullptr; }
    bool IsPlaying() const { return m_script != nullptr; }
    float CurrentVolume() const { return m_current; }
    float TargetVolume() const { return m_target; }
    float Velocity() const { return m_velocity; }
    float VolumeScale() const { return m_volumeScale; }
    uint32_t Mode() const { return m_mode; }
    const Coord3f& Position() const { return m_position; }
    // For tests: the spring's state as it stands.
    void SetSpringState(float current, float velocity) {
        m_current = current;
        m_velocity = velocity;
    }

private:
    void ReleaseEngineObjects();

    char16_t m_name[NAME_CHARS] = {};
    void* m_script = nullptr;
    void* m_emitter = nullptr;
    float m_smoothing = SMOOTHING_SECONDS;
    float m_current = 0;
    float m_target = 0;
    float m_velocity = 0;
    Coord3f m_position = {0, 0, 0};
    Coord3f m_orientation = {0, 0, 0};
    uint32_t m_mode = MAP_AUDIO_PLAYER_POSITIONAL;
    float m_volumeScale = 1.0f;
};
