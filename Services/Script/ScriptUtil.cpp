/*
 * Turns tokens into script payload bytes and back, low byte first, and maps an error code to its
 * display text.
 */
#include "Services/Script/ScriptUtil.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"

#include <cstring>

namespace {

// Indexed by ScriptError, so the order must follow the enum; a code added there without a text
// here leaves a null entry.
constexpr const char16_t* ERROR_TEXTS[SCRIPT_ERRORS] = {
    u"No script error",
    u"Invalid instruction",
    u"Invalid arguments",
    u"Stack overflow",
    u"Stack underflow",
    u"Heap memory access violation",
    u"Inifinite loop",
    u"Unknown function",
    u"Recursion error",
};

}  // namespace

Token64 ScriptValue::AsToken() const {
    uint64_t bits = 0;
    for (unsigned i = 0; i < 8; ++i)
        bits |= uint64_t{payload[i]} << (8 * i);
    return Token64(bits);
}

ScriptValue ScriptValue::Token(Token64 value) {
    ScriptValue result;
    result.m_type = SCRIPT_TYPE_TOKEN;
    BytesStoreLe32(result.payload, value.Low());
    BytesStoreLe32(result.payload + 4, value.High());
    return result;
}

const char16_t* ScriptErrorText(uint32_t error) {
    ASSERT(error < SCRIPT_ERRORS);
    return ERROR_TEXTS[error];
}
