#pragma once
// A seconds countdown (or count-up) with its MM:SS text, for the panels that
// show one (a demo's time left, a prompt's time to answer). The time may be
// negative; the text shows the magnitude of its whole seconds.

#include <cstdint>

#include "Core/Collections/Array.h"

namespace Ui {

class SecondsTimer {
public:
    // Adds dt seconds; true when the whole-second value changed.
    bool Advance(float dt);
    int32_t GetSeconds() const;
    void SetSeconds(int32_t seconds) { m_time = static_cast<float>(seconds); }
    float GetTime() const { return m_time; }
    // The coded "MM:SS" text (minutes up to five digits).
    const char16_t* GetText(TArray<char16_t>* buffer) const;

private:
    float m_time = 0;
};

}  // namespace Ui
