/*
 * Runs a decoded Direct3D 9 shader program on the CPU for a single vertex or pixel. TestShaderRun
 * puts the literal constants into the caller's registers and hands a fresh Machine to Execute,
 * which pairs up blocks and labels through MatchBlocks and then steps through the instructions.
 * Operands are copied out through Machine::Read, the result is built in a local vector, and
 * Machine::Write applies mask, predicate and saturation. Temporaries, address, loop counter and
 * predicate live in the Machine and start at zero for a run; inputs, constants and outputs live in
 * the caller's TestShaderRegs and keep what the run wrote. A failure leaves its text in the error
 * string and returns false.
 */
#include "tests/Support/TestShaderInterp.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// The state of one run. The pointers have no defaults, so regs and error must be set before the
// first Read, Write or Fail; the caller owns what they point to.
struct Machine {
    bool vertex;
    bool sm3;
    TestShaderRegs* regs;
    float r[32][4] = {};
    int32_t a0[4] = {};
    int32_t aL = 0;
    bool p[4] = {};
    std::string* error;

    // Returns false so that a caller can record the reason and leave in one statement, as in
    // "return Fail(...)".
    bool Fail(const std::string& why) {
        *error = why;
        return false;
    }

    // The register's four floats, or null.
    float* Reg(uint8_t type, int32_t number) {
        // A relative index can go below zero: c5 with an address of -6 gives -1. It has to be
        // caught before the cast to unsigned, and null then becomes an error in Read or Write.
        if (number < 0)
            return nullptr;
        const unsigned n = static_cast<unsigned>(number);
        switch (type) {
        case D3D9_REG_TEMP:
            return n < 32 ? r[n] : nullptr;
        case D3D9_REG_INPUT:
            return n < 16 ? regs->v[n] : nullptr;
        case D3D9_REG_CONST:
            return n < 256 ? regs->c[n] : nullptr;
        // Direct3D 9 uses one type code for the vertex shader's address register and the pixel
        // shader's texture coordinates. Here it means the coordinates; a0 holds integers, so Read
        // and Write handle it before they call this.
        case D3D9_REG_ADDR:
            return !vertex && n < 8 ? regs->t[n] : nullptr;
        case D3D9_REG_RASTOUT:
            return n == 0 ? regs->oPos : n == 1 ? regs->oFog : n == 2 ? regs->oPts : nullptr;
        case D3D9_REG_ATTROUT:
            return n < 2 ? regs->oD[n] : nullptr;
        case D3D9_REG_OUTPUT:
            return n < 12 ? regs->o[n] : nullptr;
        case D3D9_REG_COLOROUT:
            return n < 4 ? regs->oC[n] : nullptr;
        case D3D9_REG_DEPTHOUT:
            return n == 0 ? regs->oDepth : nullptr;
        case D3D9_REG_MISCTYPE:
            return n == 0 ? regs->vPos : n == 1 ? regs->vFace : nullptr;
        default:
            return nullptr;
        }
    }

    // What relative addressing adds to a register number: the loop counter aL, or the chosen
    // component of a0. The sum is range-checked afterwards in Reg, not here.
    int32_t Offset(const D3d9TokReg& reg) {
        if (!reg.relative)
            return 0;
        return reg.relType == D3D9_REG_LOOP ? aL : a0[reg.relComponent & 3];
    }

    // Fetches one operand as four floats: raw register, then swizzle, then modifier. The result is
    // a copy, so a later write to the same register does not change it.
    bool Read(const D3d9TokSrc& src, float out[4]) {
        float raw[4];
        // These registers are not stored as floats, so they are converted here and never reach
        // Reg. A boolean and aL fill all four components with the same value, while integers and
        // predicates keep one value per component. No relative offset is applied to them.
        if (src.reg.type == D3D9_REG_CONSTINT || src.reg.type == D3D9_REG_CONSTBOOL ||
            src.reg.type == D3D9_REG_PREDICATE || src.reg.type == D3D9_REG_LOOP) {
            for (unsigned k = 0; k < 4; ++k) {
                raw[k] = src.reg.type == D3D9_REG_CONSTINT     ? static_cast<float>(regs->i[src.reg.number & 15][k])
                         : src.reg.type == D3D9_REG_CONSTBOOL ? (regs->b[src.reg.number & 15] ? 1.0f : 0.0f)
                         : src.reg.type == D3D9_REG_LOOP      ? static_cast<float>(aL)
                                                              : (p[k] ? 1.0f : 0.0f);
            }
        } else if (src.reg.type == D3D9_REG_SAMPLER || src.reg.type == D3D9_REG_LABEL) {
            // Execute reads all operands of an instruction in one loop, so samplers and labels
            // need some value here; the instructions that use them take the number from the
            // operand itself.
            raw[0] = raw[1] = raw[2] = raw[3] = 0.0f;  // named by number, never read
        } else if (src.reg.type == D3D9_REG_ADDR && vertex) {
            for (unsigned k = 0; k < 4; ++k)
                raw[k] = static_cast<float>(a0[k]);
        } else {
            float* reg = Reg(src.reg.type, static_cast<int32_t>(src.reg.number) + Offset(src.reg));
            if (!reg)
                return Fail("source register out of range");
            std::memcpy(raw, reg, sizeof(raw));
        }
        for (unsigned k = 0; k < 4; ++k) {
            // Two bits per output component, lowest first: 0xE4 gives 0, 1, 2, 3 and leaves the
            // order alone, 0x55 gives 1 four times and replicates y.
            float value = raw[(src.swizzle >> (2 * k)) & 3];
            switch (src.modifier) {
            case D3D9_SRC_NONE:
                break;
            case D3D9_SRC_NEG:
                value = -value;
                break;
            case D3D9_SRC_ABS:
                value = std::fabs(value);
                break;
            case D3D9_SRC_ABSNEG:
                // The absolute value comes first and the sign second, so the result is never above
                // zero.
                value = -std::fabs(value);
                break;
            case D3D9_SRC_NOT:
                value = value != 0.0f ? 0.0f : 1.0f;
                break;
            default:
                return Fail("source modifier outside shader models 2 and 3");
            }
            out[k] = value;
        }
        return true;
    }

    // Stores the components that both the write mask and the predicate let through; the others
    // keep their old value. A null predicate lets all four through.
    bool Write(const D3d9TokInstr& instr, const float value[4], const bool* predicate) {
        const D3d9TokDst& dst = instr.dst;
        if (dst.reg.type == D3D9_REG_ADDR && vertex) {
            // mova: round to nearest.
            for (unsigned k = 0; k < 4; ++k) {
                // Adding 0.5 and taking the floor sends halves upward: 2.5 becomes 3 and -1.5
                // becomes -1. A plain cast would cut toward zero instead.
                if (dst.writeMask >> k & 1 && (!predicate || predicate[k]))
                    a0[k] = static_cast<int32_t>(std::floor(value[k] + 0.5f));
            }
            return true;
        }
        if (dst.reg.type == D3D9_REG_PREDICATE) {
            for (unsigned k = 0; k < 4; ++k) {
                // Predicates are kept as booleans, so the 1.0 or 0.0 that setp computes is turned
                // back into true or false here.
                if (dst.writeMask >> k & 1 && (!predicate || predicate[k]))
                    p[k] = value[k] != 0.0f;
            }
            return true;
        }
        float* reg = Reg(dst.reg.type, static_cast<int32_t>(dst.reg.number) + Offset(dst.reg));
        if (!reg)
            return Fail("destination register out of range");
        for (unsigned k = 0; k < 4; ++k) {
            if (!(dst.writeMask >> k & 1) || (predicate && !predicate[k]))
                continue;
            float v = value[k];
            if (dst.modifiers & D3D9_DST_SATURATE)
                v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;  // NaN goes to 0
            // Both comparisons of the clamp are false for NaN, so NaN passes through it unchanged;
            // this test is what turns it into 0.
            if (dst.modifiers & D3D9_DST_SATURATE && std::isnan(value[k]))
                v = 0.0f;
            reg[k] = v;
        }
        return true;
    }
};

float Dot(const float* a, const float* b, unsigned n) {
    float sum = 0.0f;
    for (unsigned k = 0; k < n; ++k)
        sum += a[k] * b[k];
    return sum;
}

// The comparison codes of setp, ifc and breakc: 1 is greater, 2 equal, 3 greater or equal, 4 less,
// 5 not equal, 6 less or equal. If either side is NaN, only code 5 is true. An unknown code counts
// as false and raises no error.
bool Compare(uint8_t controls, float a, float b) {
    switch (controls) {
    case 1:
        return a > b;
    case 2:
        return a == b;
    case 3:
        return a >= b;
    case 4:
        return a < b;
    case 5:
        return a != b;
    case 6:
        return a <= b;
    default:
        return false;
    }
}

// The index of the instruction that closes the block opened at index, and
// for if the index of its else (or the close).
struct Blocks {
    std::vector<unsigned> close, middle, open;
    std::vector<unsigned> label;  // the index of each label instruction, or the program's size
};

// Finds the jump targets in one pass with a stack of open blocks, before anything is executed. For
// an if at 0, else at 3 and endif at 5 it sets middle[0] = 3, close[0] = 5 and close[3] = 5.
bool MatchBlocks(const std::vector<D3d9TokInstr>& program, Blocks* blocks, std::string* error) {
    const unsigned n = static_cast<unsigned>(program.size());
    // The program's size is no valid index, so it stands for "none": middle[i] stays at n for an
    // if without an else, and label stays at n for a number the program does not define.
    blocks->close.assign(n, n);
    blocks->middle.assign(n, n);
    blocks->open.assign(n, n);
    blocks->label.assign(2048, n);
    std::vector<unsigned> stack;
    for (unsigned i = 0; i < n; ++i) {
        switch (program[i].opcode) {
        case D3D9_OP_LABEL:
            // Label numbers are masked to 11 bits to match the 2048 entries, and the call
            // instructions mask theirs the same way. If a number appears twice, the later label
            // wins.
            blocks->label[program[i].src[0].reg.number & 2047] = i;
            break;
        case D3D9_OP_IF:
        case D3D9_OP_IFC:
        case D3D9_OP_REP:
        case D3D9_OP_LOOP:
            stack.push_back(i);
            break;
        case D3D9_OP_ELSE:
            if (stack.empty()) {
                *error = "else without if";
                return false;
            }
            blocks->middle[stack.back()] = i;
            blocks->open[i] = stack.back();
            break;
        case D3D9_OP_ENDIF:
        case D3D9_OP_ENDREP:
        case D3D9_OP_ENDLOOP:
            if (stack.empty()) {
                *error = "block end without its opening";
                return false;
            }
            blocks->close[stack.back()] = i;
            blocks->open[i] = stack.back();
            // The else needs the end of its block too: when the taken branch runs into it, Execute
            // jumps from there to the close.
            if (blocks->middle[stack.back()] < n)
                blocks->close[blocks->middle[stack.back()]] = i;
            stack.pop_back();
            break;
        default:
            break;
        }
    }
    if (!stack.empty()) {
        *error = "block left open";
        return false;
    }
    return true;
}

// Runs the program until it ends or an instruction fails. Jumps set pc to the index of a block or
// call instruction, and the loop's ++pc then moves past it, so the target itself is not executed.
bool Execute(Machine& m, const std::vector<D3d9TokInstr>& program) {
    Blocks blocks;
    if (!MatchBlocks(program, &blocks, m.error))
        return false;
    // One running loop or rep. The count left includes the current pass, and savedAL is the aL of
    // the surrounding loop, put back when this one ends.
    struct Loop {
        unsigned open;
        int32_t left;
        int32_t step;
        int32_t savedAL;
    };
    std::vector<Loop> loops;
    std::vector<unsigned> returns;  // the call instructions of the subroutines running
    const unsigned n = static_cast<unsigned>(program.size());
    unsigned steps = 0;
    for (unsigned pc = 0; pc < n; ++pc) {
        // Counts executed instructions, not program length, so a loop's body counts again on each
        // pass. The millionth instruction still runs and the next one fails.
        if (++steps > 1000000)
            return m.Fail("runaway loop");
        const D3d9TokInstr& in = program[pc];
        // All sources are copied before the result is computed, so an instruction may write a
        // register it also reads. Operands an instruction does not have stay zero. The array has
        // four rows, so srcCount must not exceed 4.
        float s[4][4] = {};
        for (unsigned k = 0; k < in.srcCount; ++k) {
            if (!m.Read(in.src[k], s[k]))
                return false;
        }
        bool predicate[4];
        if (in.predicated) {
            float pv[4];
            // The predicate goes through Read like any operand, so its swizzle and a "not"
            // modifier are already applied when it becomes four booleans.
            if (!m.Read(in.predicate, pv))
                return false;
            for (unsigned k = 0; k < 4; ++k)
                predicate[k] = pv[k] != 0.0f;
        }
        const bool* pred = in.predicated ? predicate : nullptr;
        float d[4] = {};
        const float scalar0 = s[0][3];  // the last component of the swizzle: the replicated one
        bool write = true;
        switch (in.opcode) {
        // Nothing to do at run time: TestShaderRun has stored the literals already, and registers
        // are addressed by number, so a declaration changes nothing here.
        case D3D9_OP_NOP:
        case D3D9_OP_DCL:
        case D3D9_OP_DEF:
        case D3D9_OP_DEFI:
        case D3D9_OP_DEFB:
            write = false;
            break;
        case D3D9_OP_MOV:
        case D3D9_OP_MOVA:
            std::memcpy(d, s[0], sizeof(d));
            break;
        case D3D9_OP_ADD:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = s[0][k] + s[1][k];
            break;
        case D3D9_OP_SUB:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = s[0][k] - s[1][k];
            break;
        case D3D9_OP_MUL:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = s[0][k] * s[1][k];
            break;
        case D3D9_OP_MAD:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = s[0][k] * s[1][k] + s[2][k];
            break;
        case D3D9_OP_RCP:
            // Zero is handled apart so that negative zero gives plus infinity too; dividing by it
            // would give minus infinity.
            d[0] = d[1] = d[2] = d[3] = scalar0 == 0.0f ? INF : 1.0f / scalar0;
            break;
        case D3D9_OP_RSQ: {
            const float x = std::fabs(scalar0);
            d[0] = d[1] = d[2] = d[3] = x == 0.0f ? INF : 1.0f / std::sqrt(x);
            break;
        }
        case D3D9_OP_LOG:
        case D3D9_OP_LOGP: {
            const float x = std::fabs(scalar0);
            d[0] = d[1] = d[2] = d[3] = x == 0.0f ? -INF : std::log2(x);
            break;
        }
        case D3D9_OP_EXP:
        case D3D9_OP_EXPP:
            d[0] = d[1] = d[2] = d[3] = std::exp2(scalar0);
            break;
        case D3D9_OP_POW:
            // The base loses its sign, so a negative base gives no NaN: -2 to the power 2 and 2 to
            // the power 2 are both 4.
            d[0] = d[1] = d[2] = d[3] = std::pow(std::fabs(scalar0), s[1][3]);
            break;
        case D3D9_OP_DP3:
            d[0] = d[1] = d[2] = d[3] = Dot(s[0], s[1], 3);
            break;
        case D3D9_OP_DP4:
            d[0] = d[1] = d[2] = d[3] = Dot(s[0], s[1], 4);
            break;
        case D3D9_OP_DP2ADD:
            d[0] = d[1] = d[2] = d[3] = s[0][0] * s[1][0] + s[0][1] * s[1][1] + s[2][3];
            break;
        case D3D9_OP_MIN:
        case D3D9_OP_MAX:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = (in.opcode == D3D9_OP_MIN) == (s[0][k] < s[1][k]) ? s[0][k] : s[1][k];
            break;
        case D3D9_OP_SLT:
        case D3D9_OP_SGE:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = (in.opcode == D3D9_OP_SLT ? s[0][k] < s[1][k] : s[0][k] >= s[1][k]) ? 1.0f : 0.0f;
            break;
        case D3D9_OP_FRC:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = s[0][k] - std::floor(s[0][k]);
            break;
        case D3D9_OP_ABS:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = std::fabs(s[0][k]);
            break;
        case D3D9_OP_SGN:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = s[0][k] > 0.0f ? 1.0f : s[0][k] < 0.0f ? -1.0f : 0.0f;
            break;
        case D3D9_OP_LRP:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = s[0][k] * s[1][k] + (1.0f - s[0][k]) * s[2][k];
            break;
        case D3D9_OP_CMP:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = s[0][k] >= 0.0f ? s[1][k] : s[2][k];
            break;
        case D3D9_OP_NRM: {
            // This is the squared length of x, y and z; w does not count toward it but is scaled
            // along with the rest.
            const float length = Dot(s[0], s[0], 3);
            const float scale = length == 0.0f ? INF : 1.0f / std::sqrt(length);
            for (unsigned k = 0; k < 4; ++k)
                d[k] = s[0][k] * scale;
            break;
        }
        case D3D9_OP_CRS:
            // The fourth component of the result stays 0 from the initialiser of d.
            d[0] = s[0][1] * s[1][2] - s[0][2] * s[1][1];
            d[1] = s[0][2] * s[1][0] - s[0][0] * s[1][2];
            d[2] = s[0][0] * s[1][1] - s[0][1] * s[1][0];
            break;
        case D3D9_OP_DST:
            d[0] = 1.0f;
            d[1] = s[0][1] * s[1][1];
            d[2] = s[0][2];
            d[3] = s[1][3];
            break;
        case D3D9_OP_LIT: {
            const float x = s[0][0], y = s[0][1];
            float power = s[0][3];
            // The exponent is limited to just under 128 either way before pow. For x = 0.5, y =
            // 0.5 and w = 2 the result is (1, 0.5, 0.25, 1).
            power = power < -127.9961f ? -127.9961f : power > 127.9961f ? 127.9961f : power;
            d[0] = d[3] = 1.0f;
            d[1] = x > 0.0f ? x : 0.0f;
            d[2] = x > 0.0f && y > 0.0f ? std::pow(y, power) : 0.0f;
            break;
        }
        case D3D9_OP_SINCOS:
            // Cosine goes to x and sine to y; z and w stay 0. Any further sources are read but not
            // used.
            d[0] = std::cos(scalar0);
            d[1] = std::sin(scalar0);
            break;
        case D3D9_OP_M4X4:
        case D3D9_OP_M4X3:
        case D3D9_OP_M3X4:
        case D3D9_OP_M3X3:
        case D3D9_OP_M3X2: {
            // In the opcode's name the first digit is the number of components in each dot product
            // and the second the number of rows: m4x3 makes three products of four components.
            const unsigned width = in.opcode == D3D9_OP_M4X4 || in.opcode == D3D9_OP_M4X3 ? 4 : 3;
            const unsigned rows = in.opcode == D3D9_OP_M4X4 || in.opcode == D3D9_OP_M3X4   ? 4
                                  : in.opcode == D3D9_OP_M3X2 ? 2 : 3;
            for (unsigned row = 0; row < rows; ++row) {
                // The matrix sits in consecutive registers, so row k comes from the second
                // operand's number plus k. Going through Read again keeps its swizzle, modifier
                // and range check for each row.
                D3d9TokSrc next = in.src[1];
                next.reg.number = static_cast<uint16_t>(next.reg.number + row);
                float column[4];
                if (!m.Read(next, column))
                    return false;
                d[row] = Dot(s[0], column, width);
            }
            break;
        }
        case D3D9_OP_TEXLD:
        case D3D9_OP_TEXLDL:
        case D3D9_OP_TEXLDD: {
            if (!m.regs->sample)
                return m.Fail("texture read without a sampler callback");
            float coord[4];
            std::memcpy(coord, s[0], sizeof(coord));
            // A projected read divides x, y and z by w; with w = 0 the coordinate is passed on
            // undivided. The callback gets the coordinate and the sampler number, but not the
            // gradients of texldd.
            if (in.opcode == D3D9_OP_TEXLD && in.controls == D3D9_TEXLD_PROJECT && coord[3] != 0.0f) {
                for (unsigned k = 0; k < 3; ++k)
                    coord[k] /= coord[3];
            }
            m.regs->sample(in.src[1].reg.number, coord, d);
            break;
        }
        case D3D9_OP_TEXKILL: {
            float value[4];
            D3d9TokSrc src;
            // The register to test is encoded as the instruction's destination, so it is copied
            // into a source operand to be read.
            src.reg = in.dst.reg;
            if (!m.Read(src, value))
                return false;
            // Shader models 2 and 3 test every component of the mask.
            for (unsigned k = 0; k < 4; ++k)
                m.regs->killed = m.regs->killed || (in.dst.writeMask >> k & 1 && value[k] < 0.0f);
            // A kill does not stop the program: later instructions still write their outputs. The
            // flag is only ever raised, so a caller that reuses the registers must clear it
            // between runs.
            write = false;
            break;
        }
        case D3D9_OP_SETP:
            for (unsigned k = 0; k < 4; ++k)
                d[k] = Compare(in.controls, s[0][k], s[1][k]) ? 1.0f : 0.0f;
            break;
        case D3D9_OP_IF:
        case D3D9_OP_IFC: {
            // "if" tests the first component of its boolean, "ifc" compares two scalars by their
            // last component.
            const bool taken = in.opcode == D3D9_OP_IF ? s[0][0] != 0.0f : Compare(in.controls, s[0][3], s[1][3]);
            if (!taken)
                pc = blocks.middle[pc] < n ? blocks.middle[pc] : blocks.close[pc];
            write = false;
            break;
        }
        case D3D9_OP_ELSE:
            // Reached when the taken branch has run to its end, so the else part is skipped.
            pc = blocks.close[pc];
            write = false;
            break;
        case D3D9_OP_ENDIF:
            write = false;
            break;
        case D3D9_OP_REP:
        case D3D9_OP_LOOP: {
            // rep has the count in its first operand; loop has aL there and the integer constant
            // second.
            const int32_t count = static_cast<int32_t>(in.opcode == D3D9_OP_REP ? s[0][0] : s[1][0]);
            const unsigned constant = in.src[in.opcode == D3D9_OP_REP ? 0 : 1].reg.number & 15;
            if (count <= 0) {
                // The jump lands on the closing instruction and ++pc steps past it. That matters
                // because no Loop was pushed for it to count down.
                pc = blocks.close[pc];
            } else {
                // An integer constant of (3, 0, 2) runs the body three times, with aL at 0, 2 and
                // 4. Start and step are taken straight from the integer register; a rep saves the
                // step too but does not use it.
                loops.push_back(Loop{pc, count, m.regs->i[constant][2], m.aL});
                if (in.opcode == D3D9_OP_LOOP)
                    m.aL = m.regs->i[constant][1];
            }
            write = false;
            break;
        }
        case D3D9_OP_ENDREP:
        case D3D9_OP_ENDLOOP: {
            Loop& loop = loops.back();
            if (--loop.left > 0) {
                if (in.opcode == D3D9_OP_ENDLOOP)
                    m.aL += loop.step;
                // Back to the opening instruction, which ++pc steps past. The Loop is therefore
                // not pushed twice, and the count is not read again.
                pc = loop.open;
            } else {
                m.aL = loop.savedAL;
                loops.pop_back();
            }
            write = false;
            break;
        }
        case D3D9_OP_BREAK:
        case D3D9_OP_BREAKC:
        case D3D9_OP_BREAKP: {
            const bool taken = in.opcode == D3D9_OP_BREAK    ? true
                               : in.opcode == D3D9_OP_BREAKC ? Compare(in.controls, s[0][3], s[1][3])
                                                             : s[0][0] != 0.0f;
            // Leaves the innermost loop, even from inside an if. The loop's end is stepped over,
            // so its entry has to be removed and aL restored here. Outside a loop a break has no
            // effect.
            if (taken && !loops.empty()) {
                pc = blocks.close[loops.back().open];
                m.aL = loops.back().savedAL;
                loops.pop_back();
            }
            write = false;
            break;
        }
        case D3D9_OP_DSX:
        case D3D9_OP_DSY:
            // One pixel at a time: every value is uniform across it, so its
            // derivatives are 0.
            write = true;
            break;
        case D3D9_OP_CALL:
        case D3D9_OP_CALLNZ: {
            bool taken = true;
            // The second operand is the condition, the first the label.
            if (in.opcode == D3D9_OP_CALLNZ)
                taken = (s[1][0] != 0.0f);
            if (taken) {
                const unsigned target = blocks.label[in.src[0].reg.number & 2047];
                if (target >= n)
                    return m.Fail("call to a missing label");
                // At most 16 subroutines can be active at once, which also ends endless recursion
                // with an error.
                if (returns.size() >= 16)
                    return m.Fail("subroutines nested too deep");
                // The call's own index is saved; when ret puts it back, ++pc continues with the
                // instruction after the call.
                returns.push_back(pc);
                pc = target;
            }
            write = false;
            break;
        }
        case D3D9_OP_LABEL:
            // The main program ends where the first subroutine begins.
            if (returns.empty())
                return true;
            // A call jumps past its label, so this is reached when a running subroutine falls
            // through into the next one, and it simply goes on.
            write = false;
            break;
        case D3D9_OP_RET:
            // A ret outside a subroutine ends the main program, which counts as success.
            if (returns.empty())
                return true;
            pc = returns.back();
            returns.pop_back();
            write = false;
            break;
        default:
            return m.Fail("instruction " + std::to_string(in.opcode) + " is not interpreted");
        }
        // The predicate takes effect here, on the write alone; the result was computed either way.
        if (write && in.hasDst && !m.Write(in, d, pred))
            return false;
    }
    return true;
}

}  // namespace

// Runs one program on the caller's registers and returns true when it reaches its end. Literal
// constants overwrite the caller's values and stay after the run. When it returns false, registers
// written before the failure keep their new values.
bool TestShaderRun(uint32_t version, const std::vector<D3d9TokInstr>& program, TestShaderRegs* regs,
                   std::string* error) {
    Machine m;
    // The upper half of the version token tells the shader kind: 0xFFFE0300 is a vertex shader,
    // 0xFFFF0300 a pixel shader.
    m.vertex = (version & 0xFFFF0000u) == 0xFFFE0000u;
    m.sm3 = ((version >> 8) & 0xFF) >= 3;
    m.regs = regs;
    m.error = error;
    // Literal constants are in place before the first instruction runs.
    for (const D3d9TokInstr& in : program) {
        // The scan covers the whole program, so a literal inside a subroutine or an untaken branch
        // is set as well. If a register is defined twice, the last definition holds for the whole
        // run; numbers past the register file are passed over.
        const unsigned number = in.dst.reg.number;
        if (in.opcode == D3D9_OP_DEF && number < 256)
            std::memcpy(regs->c[number], in.defValue, 16);
        else if (in.opcode == D3D9_OP_DEFI && number < 16)
            std::memcpy(regs->i[number], in.defValue, 16);
        else if (in.opcode == D3D9_OP_DEFB && number < 16)
            regs->b[number] = in.defValue[0] != 0;
    }
    return Execute(m, program);
}
