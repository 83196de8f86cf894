/*
 * Splits a Direct3D 9 token stream into instructions, checking lengths and operands against the
 * words present. D3d9TokBegin checks the version token and sets up the reader; D3d9TokNext then
 * takes one instruction token per call and passes its words to ReadOperands, which fills the
 * instruction through ReadDst, ReadSrc and ReadReg. These advance a shared word position and
 * return -1 on a malformed stream. Bits that are merely unexpected set reservedBits and do not
 * stop the walk.
 */
#include "Engine/Gr/D3d9/Tok/TokDecode.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Engine/Gr/D3d9/Tok/TokOpcodes.h"
#include "Engine/Gr/D3d9/Tok/TokError.h"

namespace {

// Operand token bits that shader models 2 and 3 leave at zero.
constexpr uint32_t DST_RESERVED = 0x0000C000;
constexpr uint32_t SRC_RESERVED = 0x0000C000;
constexpr uint32_t REL_KEEP = 0x70001800 | 0x80000000 | 0x00030000;  // type, bit 31, first component

// Decodes the register part that both operand kinds share. A relative register takes a second
// word, so *pos may move on by one; without it the rel fields keep their old values.
int ReadReg(const uint32_t* words, uint32_t* pos, uint32_t end, uint32_t token, D3d9TokReg* reg, bool* reserved,
            D3d9TokError* error) {
    // The type is split over the token: type 10 is 2 in bits 28 to 30 plus 8 in bits 11 and 12,
    // giving 0x20000800.
    reg->type = D3d9TokRegTypeOf(token);
    reg->number = static_cast<uint16_t>(token & 0x7FF);
    reg->relative = (token & 0x2000) != 0;
    if (!reg->relative)
        return 1;
    TOK_CHECK(*pos < end, -1, error, *pos, "shader tokens: relative address token missing at word %u", *pos);
    const uint32_t rel = words[(*pos)++];
    TOK_CHECK(rel & 0x80000000u, -1, error, *pos - 1, "shader tokens: address token without bit 31 at word %u",
              *pos - 1);
    reg->relType = D3d9TokRegTypeOf(rel);
    reg->relNumber = static_cast<uint16_t>(rel & 0x7FF);
    reg->relComponent = static_cast<uint8_t>((rel >> 16) & 3);
    TOK_CHECK(reg->relType == D3D9_REG_ADDR || reg->relType == D3D9_REG_LOOP, -1, error, *pos - 1,
              "shader tokens: relative address through register type %u at word %u", reg->relType, *pos - 1);
    // An index uses one component, so the swizzle byte is expected to repeat it: y throughout is
    // 0x55. A mismatch is noted, not refused.
    const uint8_t swizzle = static_cast<uint8_t>(rel >> 16);
    if ((rel & ~REL_KEEP & ~0x00FF0000u) != 0 || swizzle != D3d9TokReplicate(reg->relComponent))
        *reserved = true;
    return 1;
}

int ReadDst(const uint32_t* words, uint32_t* pos, uint32_t end, D3d9TokInstr* instr, D3d9TokError* error) {
    TOK_CHECK(*pos < end, -1, error, *pos, "shader tokens: destination missing at word %u", *pos);
    const uint32_t token = words[(*pos)++];
    TOK_CHECK(token & 0x80000000u, -1, error, *pos - 1, "shader tokens: operand without bit 31 at word %u", *pos - 1);
    D3d9TokDst& dst = instr->dst;
    // Mask, modifiers and shift take four bits each from bit 16 up: 0x80170003 has mask 7,
    // modifiers 1, shift 0 and register number 3.
    dst.writeMask = static_cast<uint8_t>((token >> 16) & 0xF);
    dst.modifiers = static_cast<uint8_t>((token >> 20) & 0xF);
    dst.shift = static_cast<uint8_t>((token >> 24) & 0xF);
    if (token & DST_RESERVED)
        instr->reservedBits = true;
    instr->hasDst = true;
    return ReadReg(words, pos, end, token, &dst.reg, &instr->reservedBits, error);
}

int ReadSrc(const uint32_t* words, uint32_t* pos, uint32_t end, D3d9TokSrc* src, bool* reserved,
            D3d9TokError* error) {
    TOK_CHECK(*pos < end, -1, error, *pos, "shader tokens: source missing at word %u", *pos);
    const uint32_t token = words[(*pos)++];
    TOK_CHECK(token & 0x80000000u, -1, error, *pos - 1, "shader tokens: operand without bit 31 at word %u", *pos - 1);
    src->swizzle = static_cast<uint8_t>(token >> 16);
    src->modifier = static_cast<uint8_t>((token >> 24) & 0xF);
    if (token & SRC_RESERVED)
        *reserved = true;
    return ReadReg(words, pos, end, token, &src->reg, reserved, error);
}

// Reads from pos up to end, which is the end of this one instruction, so an operand cannot borrow
// words from the next.
int ReadOperands(const uint32_t* words, uint32_t pos, uint32_t end, const D3d9TokOpInfo& info, D3d9TokInstr* instr,
                 D3d9TokError* error) {
    switch (instr->opcode) {
    case D3D9_OP_DCL: {
        TOK_CHECK(pos < end, -1, error, pos, "shader tokens: dcl without its usage token at word %u", pos);
        const uint32_t dcl = words[pos++];
        instr->dclToken = dcl;
        // In 0x80030005 the usage is 5 and the index 3; in 0x90000000 the sampler type is 2.
        instr->dclUsage = static_cast<uint8_t>(dcl & 0x1F);
        instr->dclUsageIndex = static_cast<uint8_t>((dcl >> 16) & 0xF);
        instr->dclSamplerType = static_cast<uint8_t>((dcl >> 27) & 0xF);
        if (ReadDst(words, &pos, end, instr, error) < 0)
            return -1;
        break;
    }
    case D3D9_OP_DEF:
    case D3D9_OP_DEFI:
    case D3D9_OP_DEFB: {
        if (ReadDst(words, &pos, end, instr, error) < 0)
            return -1;
        const uint32_t values = instr->opcode == D3D9_OP_DEFB ? 1 : 4;
        TOK_CHECK(end - pos >= values, -1, error, pos, "shader tokens: %s needs %u values at word %u", info.name,
                  values, pos);
        // Literals are copied as raw bits with no test of bit 31, since a negative number has it
        // set and a positive one has not.
        for (uint32_t i = 0; i < values; ++i)
            instr->defValue[i] = words[pos++];
        break;
    }
    default:
        if (info.hasDst && ReadDst(words, &pos, end, instr, error) < 0)
            return -1;
        // A predicated instruction ends with its predicate register token.
        if (instr->predicated) {
            TOK_CHECK(pos < end, -1, error, pos, "shader tokens: predicated %s without its predicate at word %u",
                      info.name, pos);
            // Hides the predicate from the source loop, which would otherwise take it for one more
            // source. end is put back below for the final length check.
            --end;
        }
        while (pos < end) {
            TOK_CHECK(instr->srcCount < D3D9_TOK_MAX_SOURCES, -1, error, pos,
                      "shader tokens: %s has more than %u sources at word %u", info.name, D3D9_TOK_MAX_SOURCES, pos);
            if (ReadSrc(words, &pos, end, &instr->src[instr->srcCount], &instr->reservedBits, error) < 0)
                return -1;
            ++instr->srcCount;
        }
        if (instr->predicated) {
            const uint32_t token = words[pos];
            TOK_CHECK((token & 0x80000000u) && !(token & 0x2000u), -1, error, pos,
                      "shader tokens: bad predicate token 0x%08x at word %u", token, pos);
            // The result can be dropped: the check above has ruled out a missing bit 31 and a
            // relative register, and the word is in range.
            ReadSrc(words, &pos, pos + 1, &instr->predicate, &instr->reservedBits, error);
            ++end;
        }
        break;
    }
    // Operands must fill the stated length exactly, because D3d9TokNext moves on by that length
    // and not by what was read.
    TOK_CHECK(pos == end, -1, error, pos, "shader tokens: %s leaves %u words of its length unread at word %u",
              info.name, end - pos, pos);
    return 1;
}

}  // namespace

// A null error is allowed and drops the message.
void D3d9TokSetErrorV(D3d9TokError* error, uint32_t offset, const char* format, FmtArgs args) {
    if (!error)
        return;
    error->offset = offset;
    StrPrintfV(error->text, sizeof(error->text), format, args);
}

bool D3d9TokIsVertexVersion(uint32_t version) { return (version & 0xFFFF0000u) == 0xFFFE0000u; }

bool D3d9TokBegin(D3d9TokReader* reader, const uint32_t* words, uint32_t count, bool skipComments,
                  D3d9TokError* error) {
    *reader = D3d9TokReader{};
    reader->words = words;
    reader->count = count;
    reader->skipComments = skipComments;
    // The shortest stream is a version token and an end token.
    TOK_CHECK(words && count >= 2, false, error, 0, "shader tokens: %u words is no shader", words ? count : 0);
    const uint32_t version = words[0];
    const uint32_t kind = version & 0xFFFF0000u;
    TOK_CHECK(kind == 0xFFFE0000u || kind == 0xFFFF0000u, false, error, 0,
              "shader tokens: 0x%08x is not a shader version token", version);
    reader->version = version;
    reader->pos = 1;
    return true;
}

// The loop repeats only to pass over skipped comments. After an error the position stays at the
// bad instruction, so another call fails there again; after the end token further calls return 0.
int D3d9TokNext(D3d9TokReader* reader, D3d9TokInstr* instr, D3d9TokError* error) {
    const uint32_t* words = reader->words;
    for (;;) {
        if (reader->ended)
            return 0;
        const uint32_t pos = reader->pos;
        TOK_CHECK(pos < reader->count, -1, error, pos, "shader tokens: stream ends at word %u without its end token",
                  pos);
        const uint32_t token = words[pos];
        if (token == D3D9_TOK_END) {
            reader->ended = true;
            reader->pos = pos + 1;
            return 0;
        }
        const uint32_t opcode = token & 0xFFFF;
        // Comments are handled first because their length has 15 bits from bit 16, where
        // instructions keep their controls and a four-bit length.
        if (opcode == D3D9_TOK_COMMENT) {
            const uint32_t length = (token >> 16) & 0x7FFF;
            TOK_CHECK(!(token & 0x80000000u), -1, error, pos, "shader tokens: comment token 0x%08x at word %u", token,
                      pos);
            // The subtraction cannot wrap, as pos is below count, and a pass leaves pos + 1 +
            // length at most count: with 10 words and pos 7, length 2 passes and 3 fails.
            TOK_CHECK(length < reader->count - pos, -1, error, pos,
                      "shader tokens: comment of %u words at word %u runs past the %u words", length, pos,
                      reader->count);
            reader->pos = pos + 1 + length;
            if (reader->skipComments)
                continue;
            *instr = D3d9TokInstr{};
            instr->opcode = D3D9_TOK_COMMENT;
            instr->offset = pos;
            instr->length = length;
            return 1;
        }
        // Only the fields every instruction sets are reset; operands,
        // declarations and literals are written by the reader of their kind.
        instr->hasDst = false;
        // ReadOperands counts sources up from here, so a reused instruction must start at zero.
        instr->srcCount = 0;
        instr->opcode = static_cast<uint16_t>(opcode);
        instr->offset = pos;
        instr->controls = static_cast<uint8_t>(token >> 16);
        instr->predicated = (token & 0x10000000u) != 0;
        instr->length = (token >> 24) & 0xF;
        // Bit 30 is shader model 1's co-issue, bit 29 is reserved.
        instr->reservedBits = (token & 0x60000000u) != 0;
        TOK_CHECK(!(token & 0x80000000u), -1, error, pos, "shader tokens: 0x%08x at word %u is no instruction", token,
                  pos);
        const D3d9TokOpInfo& info = D3d9TokGetOpInfo(opcode);
        TOK_CHECK(info.name != nullptr, -1, error, pos, "shader tokens: unknown opcode %u at word %u", opcode, pos);
        TOK_CHECK(instr->length < reader->count - pos, -1, error, pos,
                  "shader tokens: %s of %u words at word %u runs past the %u words", info.name, instr->length, pos,
                  reader->count);
        const uint32_t end = pos + 1 + instr->length;
        if (ReadOperands(words, pos + 1, end, info, instr, error) < 0)
            return -1;
        reader->pos = end;
        return 1;
    }
}
