#include "Vara/Audio/AuVaraContext.h"

#include "Core/Basics/Str.h"
#include "Vara/Audio/AuMidiTest.h"
#include "Vara/Audio/AuPresetSerializer.h"
#include "Vara/Audio/AuTest.h"

namespace Au {

void CVaraContext::Initialize() {
    if (m_initialized)
        return;
    AuTestStart();
    m_initialized = true;
}

void CVaraContext::Advance(float seconds) {
    if (!m_initialized)
        return;
    m_lastSeconds = seconds;
    AuTestFlushCapture();
    AuMidiTestUpdate();
    AuTestAdvance();
}

void CVaraContext::Shutdown() {
    if (!m_initialized)
        return;
    AuTestStop();
    m_initialized = false;
    m_lastSeconds = 0.0f;
}

void CVaraContext::RunTestCommand(const char16_t* words) {
    if (m_initialized)
        AuTestCommand(words);
}

void CVaraContext::LoadDspPresets() { AuPresetSerializerLoad(); }

CVaraContext* AuVaraContextGet() {
    static CVaraContext s_context;
    return &s_context;
}

}  // namespace Au

bool AuVaraRunDebugCommand(const char16_t* line) {
    constexpr char16_t COMMAND[] = u".audio";
    constexpr unsigned COMMAND_CHARS = sizeof COMMAND / sizeof COMMAND[0] - 1;
    if (!line || StrCmp(line, COMMAND, COMMAND_CHARS))
        return false;
    const char16_t next = line[COMMAND_CHARS];
    if (next && next != u' ' && next != u'\t')
        return false;
    Au::AuVaraContextGet()->RunTestCommand(line + COMMAND_CHARS);
    return true;
}
