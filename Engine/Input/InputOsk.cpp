/*
 * Fills the keyboard interface with one stateless object, so its answers do not depend on the
 * order of calls.
 */
#include "Engine/Input/InputOsk.h"

#include "Core/Basics/Assert.h"

namespace {

class CInputOskNone final : public InputOsk {
public:
    constexpr CInputOskNone() = default;
    uintptr_t Open(const char16_t*, const char16_t*, uint32_t, bool) override { return 0; }
    bool IsAvailable() override { return true; }
    unsigned GetTextLength() override { return 0; }
    void GetText(char16_t* dest, unsigned count) override {
        ASSERT(dest);
        ASSERT(count);
    }
    void Close() override {}
};

// Constant initialisation lets InputOskGet hand it out even while other static objects are being
// constructed.
constinit CInputOskNone s_osk;

}  // namespace

InputOsk* InputOskGet() { return &s_osk; }
