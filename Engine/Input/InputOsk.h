#pragma once
// The on-screen keyboard through which a text field can ask the platform for
// a keyboard that types into it (an edit box activated from a game pad).
// This platform has none to offer: the keyboard reports itself available
// but never opens, so no text comes back from it.

#include <cstdint>

class InputOsk {
public:
    // (text buffer, hint shown while empty, reserved 0, masked) -> keyboard handle, 0 for none.
    virtual uintptr_t Open(const char16_t* text, const char16_t* hint, uint32_t reserved, bool masked) = 0;
    virtual bool IsAvailable() = 0;
    // Characters typed, terminator excluded.
    virtual unsigned GetTextLength() = 0;
    // Copies at most count characters, terminator included (dest and count non-zero).
    virtual void GetText(char16_t* dest, unsigned count) = 0;
    virtual void Close() = 0;

protected:
    // The object is process-wide and never freed.
    ~InputOsk() = default;
};

// The process-wide keyboard: never null, the same on every call, from
// start-up to exit.
InputOsk* InputOskGet();
