// Reading a stream into a GlShader: validation by the token library, then
// the interface and the checks the GLSL writer relies on (matrix macros
// inside their register file, subroutines at the top level, no recursion).

#include "Engine/Gr/D3d9/Gl/GlTranslate.h"

#include "Engine/Gr/D3d9/Tok/TokDecode.h"
#include "Engine/Gr/D3d9/Tok/TokError.h"
#include "Engine/Gr/D3d9/Tok/TokOpcodes.h"
#include "Engine/Gr/D3d9/Tok/TokValidate.h"

namespace {

constexpr uint8_t USAGE_POSITION = 0;
constexpr uint8_t USAGE_PSIZE = 4;
constexpr uint8_t USAGE_TEXCOORD = 5;
constexpr uint8_t USAGE_COLOR = 10;
constexpr uint8_t USAGE_FOG = 11;
// Labels index the tables from 0 to 2047; the value 2048 itself stands for the main program as a
// caller, which is why the marks in CallsRecurse have one entry more.
constexpr unsigned LABELS = 2048;

// What one pass over a stream carries from instruction to instruction. The shader is filled in as
// the pass goes; the label and call records are judged only after the last instruction, since a
// call may come before its label.
struct Scan {
    GlShader* shader;
    const D3d9TokLimits* limits;
    // Subroutines: defined labels, the calls each makes (caller, callee).
    uint32_t labelDefined[LABELS / 32] = {};
    TArray<uint32_t> calls;  // caller << 16 | callee; caller LABELS: the main program
    uint32_t current = LABELS;
    unsigned depth = 0;
    uint32_t declared[D3D9_REG_TYPES] = {};  // registers declared by dcl, by type
};

// One bit per label, 32 to a word: label 37 is bit 5 of word 1.
bool LabelDefined(const Scan& scan, unsigned label) { return scan.labelDefined[label / 32] >> (label % 32) & 1; }

// False when another register already carries the semantic.
bool AddVarying(GlShader* shader, uint8_t type, uint8_t reg, uint8_t usage, uint8_t usageIndex, bool centroid) {
    for (unsigned i = 0; i < shader->varyingCount; ++i) {
        const GlShaderVarying& v = shader->varyings[i];
        // A register already listed keeps its first semantic and counts as success. NoteWrite
        // depends on this: a second write to the same colour output finds the entry of the first
        // and adds nothing.
        if (v.type == type && v.reg == reg)
            return true;
        if (v.usage == usage && v.usageIndex == usageIndex)
            return false;
    }
    if (shader->varyingCount >= GL_MAX_VARYINGS + 2)
        return false;
    GlShaderVarying& v = shader->varyings[shader->varyingCount++];
    v.type = type;
    v.reg = reg;
    v.usage = usage;
    v.usageIndex = usageIndex;
    v.centroid = centroid;
    return true;
}

bool ScanDcl(Scan& scan, const D3d9TokInstr& instr, D3d9TokError* error) {
    GlShader* shader = scan.shader;
    const D3d9TokReg& reg = instr.dst.reg;
    const uint8_t n = static_cast<uint8_t>(reg.number);
    const bool centroid = (instr.dst.modifiers & D3D9_DST_CENTROID) != 0;
    switch (reg.type) {
    case D3D9_REG_SAMPLER:
        // One bit per sampler, so s3 sets 0x8; the type is stored under the same number.
        shader->samplerMask = static_cast<uint16_t>(shader->samplerMask | 1u << n);
        shader->samplerType[n] = instr.dclSamplerType;
        return true;
    case D3D9_REG_INPUT:
        if (shader->vertex) {
            // Attributes are packed in declaration order, while the location keeps the register
            // number: declaring v0 and then v3 fills entries 0 and 1 with locations 0 and 3.
            GlShaderAttr& attr = shader->attrs[shader->attrCount++];
            attr.location = n;
            attr.usage = instr.dclUsage;
            attr.usageIndex = instr.dclUsageIndex;
            return true;
        }
        // In this profile the semantic comes from the register number rather than from the
        // declaration, so v1 is colour 1. The texture coordinate registers below work the same
        // way, which lets them match the varyings NoteWrite derives for vs_2_0.
        if (shader->profile == D3D9_PROFILE_PS_2_0)
            return AddVarying(shader, D3D9_REG_INPUT, n, USAGE_COLOR, n, centroid);
        TOK_CHECK(AddVarying(shader, D3D9_REG_INPUT, n, instr.dclUsage, instr.dclUsageIndex, centroid), false, error,
                  instr.offset, "shader tokens: v%u repeats another input's usage (word %u)", n, instr.offset);
        return true;
    case D3D9_REG_ADDR:  // ps_2_0 texture coordinates
        return AddVarying(shader, D3D9_REG_ADDR, n, USAGE_TEXCOORD, n, centroid);
    case D3D9_REG_OUTPUT:  // vs_3_0
        // The first position 0 and the first point size are kept as register numbers, outside the
        // varyings; a negative number means none has been seen yet. Any other output, including a
        // position with a nonzero index, becomes a varying.
        if (instr.dclUsage == USAGE_POSITION && instr.dclUsageIndex == 0 && shader->positionReg < 0)
            shader->positionReg = static_cast<int8_t>(n);
        else if (instr.dclUsage == USAGE_PSIZE && shader->pointSizeReg < 0)
            shader->pointSizeReg = static_cast<int8_t>(n);
        else
            TOK_CHECK(AddVarying(shader, D3D9_REG_OUTPUT, n, instr.dclUsage, instr.dclUsageIndex, false), false,
                      error, instr.offset, "shader tokens: o%u repeats another output's usage (word %u)", n,
                      instr.offset);
        return true;
    default:
        return true;
    }
}

// The register file's size for a register of the stream (0: not in the profile).
unsigned FileCount(const Scan& scan, uint8_t type) {
    // An unknown type gives 0, so the range check in ScanInstr rejects it for every register
    // number, and the type is never used as an index there.
    return type < D3D9_REG_TYPES ? scan.limits->files[type].count : 0;
}

// Records what a source operand touches, with rows above 1 only for the matrix of a macro. The
// caller has already checked the span against the register file.
void NoteRead(Scan& scan, const D3d9TokReg& reg, unsigned rows) {
    GlShader* shader = scan.shader;
    const unsigned last = reg.number + rows - 1u;
    switch (reg.type) {
    case D3D9_REG_TEMP:
        for (unsigned i = reg.number; i <= last && i < 32; ++i)
            shader->tempMask |= 1u << i;
        break;
    case D3D9_REG_CONST:
        // A relative index is known only at run time, so the whole file has to be counted.
        // Otherwise the count is the highest register read plus one: a four-row matrix at c10 ends
        // at c13 and gives 14.
        if (reg.relative) {
            shader->floatConsts = static_cast<uint16_t>(FileCount(scan, D3D9_REG_CONST));
        } else if (last + 1 > shader->floatConsts) {
            shader->floatConsts = static_cast<uint16_t>(last + 1);
        }
        break;
    case D3D9_REG_CONSTINT:
        shader->intConstMask = static_cast<uint16_t>(shader->intConstMask | 1u << (reg.number & 15));
        break;
    case D3D9_REG_CONSTBOOL:
        shader->boolConstMask = static_cast<uint16_t>(shader->boolConstMask | 1u << (reg.number & 15));
        break;
    case D3D9_REG_INPUT:
        shader->relativeInputs = shader->relativeInputs || reg.relative;
        break;
    default:
        break;
    }
}

// Must see instructions in stream order, because the vs_3_0 branch compares against the point size
// register that an earlier declaration stored.
void NoteWrite(Scan& scan, const D3d9TokInstr& instr) {
    GlShader* shader = scan.shader;
    const D3d9TokReg& reg = instr.dst.reg;
    switch (reg.type) {
    case D3D9_REG_TEMP:
        shader->tempMask |= 1u << (reg.number & 31);
        break;
    case D3D9_REG_COLOROUT:
        shader->colorOutMask = static_cast<uint8_t>(shader->colorOutMask | 1u << (reg.number & 3));
        break;
    case D3D9_REG_DEPTHOUT:
        shader->writesDepth = true;
        break;
    case D3D9_REG_RASTOUT:
        if (reg.number == D3D9_RASTOUT_POINT_SIZE)
            shader->writesPointSize = true;
        else if (reg.number == D3D9_RASTOUT_FOG)
            AddVarying(shader, D3D9_REG_RASTOUT, D3D9_RASTOUT_FOG, USAGE_FOG, 0, false);
        break;
    case D3D9_REG_ATTROUT:  // vs_2_0 oDn
        AddVarying(shader, D3D9_REG_ATTROUT, static_cast<uint8_t>(reg.number), USAGE_COLOR,
                   static_cast<uint8_t>(reg.number), false);
        break;
    case D3D9_REG_OUTPUT:
        // Here the outputs get no semantic from a declaration, so the write itself creates the
        // varying: register 2 becomes texture coordinate 2. In the other profiles ScanDcl has
        // already listed them, and only the use is noted.
        if (shader->profile == D3D9_PROFILE_VS_2_0) {
            AddVarying(shader, D3D9_REG_OUTPUT, static_cast<uint8_t>(reg.number), USAGE_TEXCOORD,
                       static_cast<uint8_t>(reg.number), false);
        } else {
            shader->relativeOutputs = shader->relativeOutputs || reg.relative;
            // Declaring a point size output is not enough to set the flag; an instruction has to
            // write the register.
            if (static_cast<int>(reg.number) == shader->pointSizeReg)
                shader->writesPointSize = true;
        }
        break;
    default:
        break;
    }
}

// The number of consecutive registers a macro reads from its second source, which is the last
// digit of its name: m4x3 at c5 reads c5, c6 and c7. Every other opcode reads one.
unsigned MatrixRows(uint16_t opcode) {
    switch (opcode) {
    case D3D9_OP_M4X4:
    case D3D9_OP_M3X4:
        return 4;
    case D3D9_OP_M4X3:
    case D3D9_OP_M3X3:
        return 3;
    case D3D9_OP_M3X2:
        return 2;
    default:
        return 1;
    }
}

bool ScanFlow(Scan& scan, const D3d9TokInstr& instr, D3d9TokError* error) {
    switch (instr.opcode) {
    case D3D9_OP_IF:
    case D3D9_OP_IFC:
    case D3D9_OP_LOOP:
    case D3D9_OP_REP:
        ++scan.depth;
        return true;
    case D3D9_OP_ENDIF:
    case D3D9_OP_ENDLOOP:
    case D3D9_OP_ENDREP:
        --scan.depth;  // the validator balanced the blocks
        return true;
    case D3D9_OP_LABEL: {
        const unsigned label = instr.src[0].reg.number;
        // Labels must lie at depth 0 so that a subroutine's body never starts inside an open
        // block.
        TOK_CHECK(scan.depth == 0, false, error, instr.offset,
                  "shader tokens: label l%u inside flow control (word %u)", label, instr.offset);
        TOK_CHECK(!LabelDefined(scan, label), false, error, instr.offset,
                  "shader tokens: label l%u defined twice (word %u)", label, instr.offset);
        scan.labelDefined[label / 32] |= 1u << (label % 32);
        // From here to the next label, calls are charged to this subroutine. Before the first
        // label, current is still LABELS, the main program.
        scan.current = label;
        return true;
    }
    case D3D9_OP_CALL:
    case D3D9_OP_CALLNZ:
        // Packs both ends into one word: a call to l3 from the main program is 2048 << 16 | 3, or
        // 0x08000003.
        scan.calls.Add(scan.current << 16 | instr.src[0].reg.number);
        return true;
    default:
        return true;
    }
}

// Direct3D 9 forbids recursion; GLSL cannot express it. A depth-first walk
// of the call graph from the main program (marks: 1 on the path, 2 done).
bool CallsRecurse(const Scan& scan, unsigned caller, uint8_t* marks) {
    marks[caller] = 1;
    for (uint32_t call : scan.calls) {
        if ((call >> 16) != caller)
            continue;
        const unsigned callee = call & 0xFFFF;
        // Meeting a callee marked 1 closes a cycle. If l1 calls l2 and l2 calls l1, both are
        // marked 1 when the second call is reached, so the walk returns true. A callee marked 2
        // was fully explored without a cycle and is not walked again.
        if (marks[callee] == 1 || (marks[callee] == 0 && CallsRecurse(scan, callee, marks)))
            return true;
    }
    marks[caller] = 2;
    return false;
}

bool CallsRecurse(const Scan& scan) {
    uint8_t marks[LABELS + 1] = {};
    // Starts a walk from every caller not yet marked, so a cycle among subroutines that the main
    // program never reaches is found too.
    for (uint32_t call : scan.calls) {
        if (marks[call >> 16] == 0 && CallsRecurse(scan, call >> 16, marks))
            return true;
    }
    return false;
}

bool ScanInstr(Scan& scan, const D3d9TokInstr& instr, D3d9TokError* error) {
    GlShader* shader = scan.shader;
    switch (instr.opcode) {
    case D3D9_OP_DCL:
        if (instr.dst.reg.type < D3D9_REG_TYPES && instr.dst.reg.number < 32)
            scan.declared[instr.dst.reg.type] |= 1u << instr.dst.reg.number;
        return ScanDcl(scan, instr, error);
    case D3D9_OP_DEF:
        // Word and bit of the constant: c37 is bit 5 of word 1. Definitions return before
        // NoteRead, so defining a constant does not raise floatConsts; only reading it does.
        shader->defMask[instr.dst.reg.number / 32 & 7] |= 1u << (instr.dst.reg.number % 32);
        return true;
    case D3D9_OP_DEFI:
        shader->defiMask = static_cast<uint16_t>(shader->defiMask | 1u << (instr.dst.reg.number & 15));
        return true;
    case D3D9_OP_DEFB:
        shader->defbMask = static_cast<uint16_t>(shader->defbMask | 1u << (instr.dst.reg.number & 15));
        return true;
    default:
        break;
    }
    const unsigned rows = MatrixRows(instr.opcode);
    for (unsigned i = 0; i < instr.srcCount; ++i) {
        const D3d9TokReg& reg = instr.src[i].reg;
        // Only the second source of a matrix macro spans several registers; its first source is a
        // single vector.
        const unsigned span = i == 1 ? rows : 1;
        // The whole span must fit. In a file of 256 registers, a four-row matrix at c252 ends
        // exactly at the limit and passes, while one at c253 gives 257 and fails.
        TOK_CHECK(reg.number + span <= FileCount(scan, reg.type), false, error, instr.offset,
                  "shader tokens: %s reads past its register file (word %u)", D3d9TokGetOpInfo(instr.opcode).name,
                  instr.offset);
        // The validator checks the register a macro names; the rows after it
        // must be declared as well.
        const bool needsDcl = (scan.limits->files[reg.type].access & D3D9_REG_DECLARED) != 0;
        // Row 0 is skipped because it is the named register. A four-row matrix at v1 needs v2, v3
        // and v4 declared; the test n < 32 comes first to keep the shift within the mask.
        for (unsigned row = 1; row < span && needsDcl; ++row) {
            const unsigned n = reg.number + row;
            TOK_CHECK(n < 32 && (scan.declared[reg.type] >> n & 1), false, error, instr.offset,
                      "shader tokens: %s reads a register that is not declared (word %u)",
                      D3d9TokGetOpInfo(instr.opcode).name, instr.offset);
        }
        NoteRead(scan, reg, span);
    }
    if (instr.predicated)
        NoteRead(scan, instr.predicate.reg, 1);
    if (instr.hasDst) {
        // texkill names its register in the destination slot but reads it, so it counts as a read.
        if (instr.opcode == D3D9_OP_TEXKILL)
            NoteRead(scan, instr.dst.reg, 1);
        else
            NoteWrite(scan, instr);
    }
    return ScanFlow(scan, instr, error);
}

}  // namespace

// Validates the words before scanning, because ScanFlow counts on balanced blocks, then decodes
// them again to collect the instructions and the interface. On failure the shader may already hold
// part of the stream, so its contents mean something only when the result is true.
bool GlTranslateRead(const uint32_t* words, uint32_t count, GlShader* shader, D3d9TokError* error) {
    *shader = GlShader{};
    D3d9TokInfo info;
    if (!D3d9TokValidate(words, count, 0, &info, error))
        return false;
    shader->profile = info.profile;
    shader->version = info.version;
    shader->vertex = D3d9TokIsVertexVersion(info.version);
    Scan scan;
    scan.shader = shader;
    scan.limits = &D3d9TokGetLimits(info.profile);
    D3d9TokReader reader;
    if (!D3d9TokBegin(&reader, words, info.words, true, error))
        return false;
    D3d9TokInstr instr;
    int read;
    // A positive result is an instruction, zero the end of the stream and a negative one an error,
    // which is why read is tested again after the loop.
    while ((read = D3d9TokNext(&reader, &instr, error)) > 0) {
        if (!ScanInstr(scan, instr, error))
            return false;
        shader->instrs.Add(instr);
    }
    if (read < 0)
        return false;
    // Checked after the whole stream has been read, so that a call may name a label defined
    // further on.
    for (uint32_t call : scan.calls) {
        TOK_CHECK(LabelDefined(scan, call & 0xFFFF), false, error, 0, "shader tokens: call to l%u, which is not defined",
                  call & 0xFFFF);
    }
    TOK_CHECK(!CallsRecurse(scan), false, error, 0, "shader tokens: subroutines call themselves");
    return true;
}

// Shaders are compared by address, not content: two shaders read from the same words make
// different keys.
bool GlProgramKeyEqual(const GlProgramKey& a, const GlProgramKey& b) {
    return a.vs == b.vs && a.ps == b.ps && a.options.shadowSamplers == b.options.shadowSamplers &&
           a.options.alphaFunc == b.options.alphaFunc && a.options.clipPlanes == b.options.clipPlanes &&
           a.options.clipControl == b.options.clipControl;
}

// Mixes in the same fields that GlProgramKeyEqual compares, so equal keys hash alike; a field
// added to one must be considered in the other. The shader addresses take part, so the value holds
// only within one run of the process.
uint32_t GlProgramKeyHash(const GlProgramKey& key) {
    uint64_t h = reinterpret_cast<uintptr_t>(key.vs) * 0x9E3779B97F4A7C15ull;
    h ^= reinterpret_cast<uintptr_t>(key.ps) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
    // The options share one word before the multiply: shadowSamplers 1, alphaFunc 5, clipPlanes 3
    // and clipControl true give 0x10507.
    h ^= (uint64_t{key.options.shadowSamplers} << 16 | uint64_t{key.options.alphaFunc} << 8 |
          uint64_t{key.options.clipPlanes} << 1 | (key.options.clipControl ? 1u : 0u)) *
         0xC2B2AE3D27D4EB4Full;
    // Folds the high half into the low one, so the bits that the multiplications carried upward
    // still count in the 32-bit result.
    return static_cast<uint32_t>(h ^ (h >> 32));
}
