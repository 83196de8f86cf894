/*
 * Turns decoded instructions, or operands passed one by one, into Direct3D 9 shader words appended
 * to a TArray. D3d9TokEncode and CD3d9TokWriter::Op first add a zero word, append the operands,
 * then overwrite that word once the length is known. Dcl, DclSampler and Def have fixed lengths
 * and write the instruction token up front.
 */
#include "Engine/Gr/D3d9/Tok/TokEncode.h"

#include <cstring>

namespace {

void AddReg(const D3d9TokReg& reg, uint32_t token, TArray<uint32_t>* out) {
    if (!reg.relative) {
        out->Add(token);
        return;
    }
    // Bit 13 announces a second token for the address register. Its swizzle repeats one component:
    // relComponent 1 gives 0x55, which is .yyyy.
    out->Add(token | 0x2000u);
    out->Add(D3d9TokRegToken(reg.relType, reg.relNumber) |
             static_cast<uint32_t>(D3d9TokReplicate(reg.relComponent & 3)) << 16);
}

void AddDst(const D3d9TokDst& dst, TArray<uint32_t>* out) {
    AddReg(dst.reg,
           D3d9TokDstToken(dst.reg.type, dst.reg.number, dst.writeMask, dst.modifiers) |
               static_cast<uint32_t>(dst.shift & 0xF) << 24,
           out);
}

void AddSrc(const D3d9TokSrc& src, TArray<uint32_t>* out) {
    AddReg(src.reg, D3d9TokSrcToken(src.reg.type, src.reg.number, src.swizzle, src.modifier), out);
}

}  // namespace

void D3d9TokEncode(const D3d9TokInstr& instr, TArray<uint32_t>* out) {
    // An index, not a pointer, so it still finds the word after the array has grown.
    const unsigned head = out->Add(0);
    switch (instr.opcode) {
    case D3D9_OP_DCL:
        // Taken from the raw word; dclUsage, dclUsageIndex and dclSamplerType are not read here.
        out->Add(instr.dclToken);
        AddDst(instr.dst, out);
        break;
    case D3D9_OP_DEF:
    case D3D9_OP_DEFI:
    case D3D9_OP_DEFB:
        AddDst(instr.dst, out);
        // A defb has one literal word, so its length becomes 2; def and defi have four, giving 5.
        for (unsigned i = 0; i < (instr.opcode == D3D9_OP_DEFB ? 1u : 4u); ++i)
            out->Add(instr.defValue[i]);
        break;
    default:
        if (instr.hasDst)
            AddDst(instr.dst, out);
        for (unsigned i = 0; i < instr.srcCount && i < D3D9_TOK_MAX_SOURCES; ++i)
            AddSrc(instr.src[i], out);
        // The predicate register token closes a predicated instruction.
        if (instr.predicated)
            AddSrc(instr.predicate, out);
        break;
    }
    (*out)[head] = D3d9TokInstrToken(instr.opcode, out->Count() - head - 1, instr.controls, instr.predicated);
}

void CD3d9TokWriter::Dcl(uint8_t type, uint16_t number, uint8_t usage, uint8_t usageIndex, uint8_t writeMask) {
    m_out->Add(D3d9TokInstrToken(D3D9_OP_DCL, 2));
    m_out->Add(0x80000000u | (usage & 0x1Fu) | static_cast<uint32_t>(usageIndex & 0xF) << 16);
    m_out->Add(D3d9TokDstToken(type, number, writeMask));
}

void CD3d9TokWriter::DclSampler(uint16_t number, uint8_t samplerType) {
    m_out->Add(D3d9TokInstrToken(D3D9_OP_DCL, 2));
    m_out->Add(0x80000000u | static_cast<uint32_t>(samplerType & 0xF) << 27);
    m_out->Add(D3d9TokDstToken(D3D9_REG_SAMPLER, number));
}

void CD3d9TokWriter::Def(uint16_t number, float x, float y, float z, float w) {
    m_out->Add(D3d9TokInstrToken(D3D9_OP_DEF, 5));
    m_out->Add(D3d9TokDstToken(D3D9_REG_CONST, number));
    for (float value : {x, y, z, w}) {
        uint32_t bits;
        // Copies the bit pattern, not the numeric value: 1.0f becomes 0x3F800000.
        std::memcpy(&bits, &value, sizeof(bits));
        m_out->Add(bits);
    }
}

void CD3d9TokWriter::Op(uint16_t opcode, uint32_t dst, uint32_t src0, uint32_t src1, uint32_t src2) {
    const unsigned head = m_out->Add(0);
    for (uint32_t token : {dst, src0, src1, src2}) {
        // Register tokens have bit 31 set and so are never zero, which leaves 0 free to mean an
        // absent operand, dst included.
        if (token)
            m_out->Add(token);
    }
    (*m_out)[head] = D3d9TokInstrToken(opcode, m_out->Count() - head - 1);
}
