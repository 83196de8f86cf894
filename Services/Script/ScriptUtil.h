/*
 * Gives the script machine one tagged value form: a type number and eight raw payload bytes,
 * filled by the static makers and read back by the As methods, which do not check the type. Type
 * and opcode numbers double as indexes into the size tables, so an enum and its table must change
 * together. The type number is also the byte that tops each value on the stack.
 */
#pragma once
// The script machine's values, opcodes and error codes.

#include "Core/Basics/Bytes.h"
#include "Services/Token/Token.h"

#include <cstdint>
#include <cstring>

enum ScriptType : uint32_t {
    SCRIPT_TYPE_NONE = 0,
    SCRIPT_TYPE_FLOAT = 1,
    SCRIPT_TYPE_TOKEN = 2,
    SCRIPT_TYPE_INT = 3,
    SCRIPT_TYPES = 4,
};

// Payload bytes of each type; a value on the stack is its payload followed by its type byte.
inline constexpr uint8_t SCRIPT_PAYLOAD_SIZES[SCRIPT_TYPES] = {0, 4, 8, 4};

enum ScriptError : uint32_t {
    SCRIPT_ERROR_NONE = 0,
    SCRIPT_ERROR_INSTRUCTION = 1,
    SCRIPT_ERROR_ARGUMENTS = 2,
    SCRIPT_ERROR_STACK_OVERFLOW = 3,
    SCRIPT_ERROR_STACK_UNDERFLOW = 4,
    SCRIPT_ERROR_HEAP_ACCESS = 5,
    SCRIPT_ERROR_INFINITE_LOOP = 6,
    SCRIPT_ERROR_FUNCTION = 7,
    SCRIPT_ERROR_RECURSION = 8,
    SCRIPT_ERRORS = 9,
};

enum ScriptOp : uint8_t {
    SOP_END = 0,
    SOP_LOAD = 1,
    SOP_STORE = 2,
    SOP_PUSH4 = 3,
    SOP_PUSH8 = 4,
    SOP_POP = 5,
    SOP_ADD = 6,
    SOP_SUB = 7,
    SOP_MUL = 8,
    SOP_DIV = 9,
    SOP_LESS = 10,
    SOP_EQUAL = 11,
    SOP_NOT_EQUAL = 12,
    SOP_AND = 13,
    SOP_OR = 14,
    SOP_JUMP_IF_FALSE = 15,
    SOP_JUMP_IF_TRUE = 16,
    SOP_JUMP = 17,
    SOP_CALL = 18,
    SOP_MOD = 19,
    SOP_COUNT = 20,
};

// Bytes of each instruction, opcode included.
inline constexpr uint8_t SCRIPT_OP_LENGTHS[SOP_COUNT] = {1, 2, 2, 6, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 1};

constexpr unsigned SCRIPT_MAX_VARIABLES = 256;
// A push must leave at least one byte free, so 511 are usable: floats take 5 bytes each and 102 of
// them fill 510, while a 103rd overflows.
constexpr unsigned SCRIPT_STACK_BYTES = 512;
constexpr unsigned SCRIPT_MAX_STEPS = 10000;
constexpr unsigned SCRIPT_MAX_DEPTH = 32;

struct ScriptValue {
    uint32_t m_type = SCRIPT_TYPE_NONE;
    uint8_t payload[8] = {};

    uint32_t Word() const { return BytesLoadLe32(payload); }  // the first payload word
    // Copies the bits rather than converting the number: the word 0x3F800000 reads as 1.0.
    float AsFloat() const {
        const uint32_t word = Word();
        float value;
        std::memcpy(&value, &word, 4);
        return value;
    }
    int32_t AsInt() const { return static_cast<int32_t>(Word()); }
    Token64 AsToken() const;

    static ScriptValue Float(float value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        return Word(SCRIPT_TYPE_FLOAT, word);
    }
    static ScriptValue Int(int32_t value) { return Word(SCRIPT_TYPE_INT, static_cast<uint32_t>(value)); }
    static ScriptValue Token(Token64 value);

private:
    // The upper four payload bytes stay zero from the initializer, so equal words of one type give
    // identical payloads.
    static ScriptValue Word(uint32_t type, uint32_t word) {
        ScriptValue result;
        result.m_type = type;
        BytesStoreLe32(result.payload, word);
        return result;
    }
};

// The wide text of an error code.
const char16_t* ScriptErrorText(uint32_t error);
