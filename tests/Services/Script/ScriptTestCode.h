// Script machine bytecode built in tests the way the content tools lay it
// out: each call appends one instruction and returns the builder, so that a
// program reads as a chain. Derived builders add their own instructions.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Services/Script/ScriptUtil.h"
#include "Services/Token/Token.h"

template <class Derived>
class TScriptTestCode {
public:
    Derived& Op(uint8_t op) {
        m_bytes.push_back(op);
        return Self();
    }
    Derived& Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return Raw({SOP_PUSH4, SCRIPT_TYPE_FLOAT}).Word(bits);
    }
    Derived& Int(int32_t value) { return Raw({SOP_PUSH4, SCRIPT_TYPE_INT}).Word(static_cast<uint32_t>(value)); }
    Derived& Token(Token64 token) { return Raw({SOP_PUSH8, SCRIPT_TYPE_TOKEN}).Word(token.Low()).Word(token.High()); }
    Derived& Token(const char* name) { return Token(Token64(name)); }
    Derived& Load(uint8_t index) { return Raw({SOP_LOAD, index}); }
    Derived& Store(uint8_t index) { return Raw({SOP_STORE, index}); }
    Derived& Jump(uint8_t op, uint16_t target) {
        return Raw({op, static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8)});
    }
    Derived& Call(uint16_t index) { return Jump(SOP_CALL, index); }
    Derived& Raw(std::initializer_list<uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes);
        return Self();
    }
    Derived& Word(uint32_t word) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        return Self();
    }
    unsigned Size() const { return static_cast<unsigned>(m_bytes.size()); }
    const uint8_t* Data() const { return m_bytes.data(); }
    std::vector<uint8_t> Bytes() const { return m_bytes; }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    std::vector<uint8_t> m_bytes;
};
