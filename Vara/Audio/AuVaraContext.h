#pragma once
// The game's side of the sound: the bridge between the game and the audio
// engine's game-thread interface. It starts with the engine, advances with
// the view's audio step and stops before the engine does; meanwhile it runs
// the developers' ".audio" commands (AuTest.h) and loads the DSP presets
// file when asked.
//
// Client context thread only.

namespace Au {

class CVaraContext {
public:
    // After the engine has started.
    void Initialize();
    // Each frame, with the frame's seconds.
    void Advance(float seconds);
    // Before the engine stops.
    void Shutdown();
    bool IsInitialized() const { return m_initialized; }
    // The words after ".audio".
    void RunTestCommand(const char16_t* words);
    // Loads the DSP presets file (AuPresetSerializer.h).
    void LoadDspPresets();
    float GetLastAdvanceSeconds() const { return m_lastSeconds; }

private:
    bool m_initialized = false;
    float m_lastSeconds = 0.0f;
};

CVaraContext* AuVaraContextGet();

}  // namespace Au

// A chat line that is a debug command: ".audio WORDS" runs WORDS on the
// audio test console and gives true; any other line gives false untouched.
bool AuVaraRunDebugCommand(const char16_t* line);
