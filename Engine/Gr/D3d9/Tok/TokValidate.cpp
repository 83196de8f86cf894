/*
 * Walks a Direct3D 9 shader token stream once and refuses it at the first instruction its profile
 * does not allow. D3d9TokValidate reads the version, picks the matching row of LIMITS and hands
 * each decoded instruction to CheckInstr, which sends declarations to CheckDcl or CheckDef and the
 * rest through the register, operand and flow checks. One State per call carries the declared
 * registers and the open blocks from one instruction to the next, so the stream has to be checked
 * in order. Slots are totalled on the way, and blocks left open are looked for at the end.
 */
#include "Engine/Gr/D3d9/Tok/TokValidate.h"

#include "Engine/Gr/D3d9/Tok/TokDecode.h"
#include "Engine/Gr/D3d9/Tok/TokError.h"
#include "Engine/Gr/D3d9/Tok/TokOpcodes.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"

namespace {

// Short names for the access bits in the rows of LIMITS: {16, R | D} is sixteen registers that can
// be read once declared, and {} is a file of count 0, which CheckReg refuses. The values after the
// files are slots, aluSlots, texSlots and shaderModel3, so ps_2_0 has 96 slots split into 64 and
// 32.
constexpr uint8_t R = D3D9_REG_READ;
constexpr uint8_t W = D3D9_REG_WRITE;
constexpr uint8_t D = D3D9_REG_DECLARED;
constexpr uint8_t X = D3D9_REG_RELATIVE;
// Labels 0 to 2047 can be named. The label file of ps_2_0 is empty, so a label operand is refused
// there.
constexpr uint16_t LABELS = 2048;

// Register files per profile, indexed by register type (D3d9TokRegType).
constexpr D3d9TokLimits LIMITS[D3D9_PROFILES] = {
    {"vs_2_0",
     {{12, R | W}, {16, R | D}, {256, R | X}, {1, W}, {3, W}, {2, W}, {8, W}, {16, R}, {}, {}, {}, {}, {}, {},
      {16, R}, {1, R}, {}, {}, {LABELS, R}, {}},
     256, 0, 0, false},
    {"vs_3_0",
     {{32, R | W}, {16, R | D | X}, {256, R | X}, {1, W}, {}, {}, {12, W | D | X}, {16, R}, {}, {}, {4, R | D}, {},
      {}, {}, {16, R}, {1, R}, {}, {}, {LABELS, R}, {1, R | W}},
     512, 0, 0, true},
    {"ps_2_0",
     {{12, R | W}, {2, R | D}, {32, R}, {8, R | D}, {}, {}, {}, {}, {4, W}, {1, W}, {16, R | D}, {}, {}, {}, {},
      {}, {}, {}, {}, {}},
     96, 64, 32, false},
    {"ps_3_0",
     {{32, R | W}, {10, R | D | X}, {224, R | X}, {}, {}, {}, {}, {16, R}, {4, W}, {1, W}, {16, R | D}, {}, {}, {},
      {16, R}, {1, R}, {}, {2, R | D}, {LABELS, R}, {1, R | W}},
     512, 0, 0, true},
};

// Sizes State::blocks; CheckFlow refuses the 33rd open block before it would be written past the
// array.
constexpr unsigned MAX_NESTING = 32;

// The order matters: CheckFlow tests <= BLOCK_ELSE for either half of an if and >= BLOCK_LOOP for
// either kind of loop.
enum Block : uint8_t { BLOCK_IF, BLOCK_ELSE, BLOCK_LOOP, BLOCK_REP };

// What has to be remembered between instructions of one stream. D3d9TokValidate fills profile and
// limits from the version token before the first check reads them.
struct State {
    D3d9TokProfile profile;
    const D3d9TokLimits* limits;
    uint32_t declared[D3D9_REG_TYPES] = {};  // bit n: register n declared (first 32)
    // A stack: entries 0 to depth - 1 are the open blocks, the innermost last.
    Block blocks[MAX_NESTING] = {};
    unsigned depth = 0;
};

// The register's file prefix, spelled only when a check fails.
const char* RegName(const State& state, const D3d9TokReg& reg) { return D3d9TokRegName(state.profile, reg.type); }

// Checks one register use against its file. need holds the access bits the use requires, and the
// file must have all of them; CheckDcl passes D3D9_REG_DECLARED, the other callers read or write.
bool CheckReg(State& state, const D3d9TokReg& reg, uint8_t need, uint32_t offset, D3d9TokError* error) {
    // An unknown type borrows file 0 so that the reference stays inside the array; the check that
    // follows then refuses it.
    const D3d9TokRegFile& file = state.limits->files[reg.type < D3D9_REG_TYPES ? reg.type : 0];
    TOK_CHECK(reg.type < D3D9_REG_TYPES && file.count, false, error, offset,
              "shader tokens: %s has no register type %u (word %u)", state.limits->name, reg.type, offset);
    // For an indexed register this bounds the base number only, since the index is not known until
    // the shader runs.
    TOK_CHECK(reg.number < file.count, false, error, offset, "shader tokens: %s%u is past the %u of %s (word %u)",
              RegName(state, reg), reg.number, file.count, state.limits->name, offset);
    TOK_CHECK((file.access & need) == need, false, error, offset, "shader tokens: %s%u cannot be %s in %s (word %u)",
              RegName(state, reg), reg.number, need & D3D9_REG_WRITE ? "written" : "read", state.limits->name, offset);
    if (reg.relative) {
        TOK_CHECK(file.access & D3D9_REG_RELATIVE, false, error, offset,
                  "shader tokens: %s%u cannot be indexed in %s (word %u)", RegName(state, reg), reg.number,
                  state.limits->name, offset);
        // The loop counter can index any file marked relative, but the address register only
        // constants: in vs_3_0 an input indexed by aL passes and one indexed by a0 is refused.
        const bool viaLoop = reg.relType == D3D9_REG_LOOP;
        // The profile is tested because the same type number means the texture coordinate file in
        // pixel shaders, where it cannot serve as an index.
        const bool viaAddr = reg.relType == D3D9_REG_ADDR &&
                             (state.profile == D3D9_PROFILE_VS_2_0 || state.profile == D3D9_PROFILE_VS_3_0);
        TOK_CHECK(reg.relNumber == 0 && (viaLoop || (viaAddr && reg.type == D3D9_REG_CONST)), false, error, offset,
                  "shader tokens: %s%u indexed through register type %u in %s (word %u)", RegName(state, reg),
                  reg.number, reg.relType, state.limits->name, offset);
    }
    // A dcl skips this test, as its register is not declared until CheckDcl has finished. The
    // bound of 32 keeps the shift within the word; the declarable files in LIMITS have at most 16
    // registers.
    if ((file.access & D3D9_REG_DECLARED) && reg.number < 32 && !(need & D3D9_REG_DECLARED)) {
        TOK_CHECK(state.declared[reg.type] >> reg.number & 1, false, error, offset,
                  "shader tokens: %s%u is used before it is declared (word %u)", RegName(state, reg), reg.number,
                  offset);
    }
    return true;
}

// Checks the register as a read, then the modifier. Shader model 2 takes plain and negated
// sources; model 3 adds the absolute forms, and logical not on booleans and predicates alone.
bool CheckSrc(State& state, const D3d9TokSrc& src, uint32_t offset, D3d9TokError* error) {
    if (!CheckReg(state, src.reg, D3D9_REG_READ, offset, error))
        return false;
    bool modifierOk = src.modifier == D3D9_SRC_NONE || src.modifier == D3D9_SRC_NEG;
    if (state.limits->shaderModel3) {
        modifierOk = modifierOk || src.modifier == D3D9_SRC_ABS || src.modifier == D3D9_SRC_ABSNEG ||
                     (src.modifier == D3D9_SRC_NOT &&
                      (src.reg.type == D3D9_REG_CONSTBOOL || src.reg.type == D3D9_REG_PREDICATE));
    }
    TOK_CHECK(modifierOk, false, error, offset, "shader tokens: source modifier %u is not in %s (word %u)",
              src.modifier, state.limits->name, offset);
    return true;
}

// Checks a dcl and records its register in state.declared, which CheckReg consults for later uses.
// The bit is set last, so a refused declaration leaves no mark.
bool CheckDcl(State& state, const D3d9TokInstr& instr, D3d9TokError* error) {
    const D3d9TokReg& reg = instr.dst.reg;
    const uint32_t offset = instr.offset;
    const D3d9TokRegFile& file = state.limits->files[reg.type < D3D9_REG_TYPES ? reg.type : 0];
    TOK_CHECK(reg.type < D3D9_REG_TYPES && (file.access & D3D9_REG_DECLARED) && !reg.relative, false, error, offset,
              "shader tokens: register type %u cannot be declared in %s (word %u)", reg.type, state.limits->name,
              offset);
    // Must come before the shifts by reg.number below: it holds the number under the file's count.
    if (!CheckReg(state, reg, D3D9_REG_DECLARED, offset, error))
        return false;
    TOK_CHECK(!(state.declared[reg.type] >> reg.number & 1), false, error, offset,
              "shader tokens: %s%u is declared twice (word %u)", D3d9TokRegName(state.profile, reg.type), reg.number,
              offset);
    if (reg.type == D3D9_REG_SAMPLER) {
        // The mask covers bits 0 to 26, which must be clear; the bits above them carry the sampler
        // type and bit 31.
        TOK_CHECK(instr.dclSamplerType >= D3D9_SAMPLER_2D && instr.dclSamplerType <= D3D9_SAMPLER_VOLUME &&
                      (instr.dclToken & 0x07FFFFFFu) == 0,
                  false, error, offset, "shader tokens: sampler declaration 0x%08x (word %u)", instr.dclToken, offset);
    } else {
        // The mask leaves bits 0 to 4 for the usage, 16 to 19 for the usage index, and 31. Usages
        // run from 0 to 13, so 14 and up are refused although they fit the field.
        TOK_CHECK((instr.dclToken & 0x7FF0FFE0u) == 0 && instr.dclUsage < 14, false, error, offset,
                  "shader tokens: declaration 0x%08x (word %u)", instr.dclToken, offset);
    }
    TOK_CHECK(instr.dclToken & 0x80000000u, false, error, offset, "shader tokens: declaration without bit 31 (word %u)",
              offset);
    state.declared[reg.type] |= 1u << reg.number;
    return true;
}

// Keeps state.blocks in step with the flow-control instructions; others pass untouched. CheckInstr
// calls it last, so only an instruction that passed the other checks moves the stack.
bool CheckFlow(State& state, const D3d9TokInstr& instr, D3d9TokError* error) {
    const uint32_t offset = instr.offset;
    switch (instr.opcode) {
    case D3D9_OP_IF:
    case D3D9_OP_IFC:
    case D3D9_OP_LOOP:
    case D3D9_OP_REP:
        TOK_CHECK(state.depth < MAX_NESTING, false, error, offset, "shader tokens: flow control nested deeper than %u",
                  MAX_NESTING);
        // if and ifc open the same kind of block, as else and endif close both alike.
        state.blocks[state.depth++] = instr.opcode == D3D9_OP_LOOP ? BLOCK_LOOP
                                      : instr.opcode == D3D9_OP_REP ? BLOCK_REP
                                                                    : BLOCK_IF;
        return true;
    case D3D9_OP_ELSE:
        TOK_CHECK(state.depth && state.blocks[state.depth - 1] == BLOCK_IF, false, error, offset,
                  "shader tokens: else without if (word %u)", offset);
        // The open block changes kind and the depth stays, so a second else finds BLOCK_ELSE on
        // top and is refused.
        state.blocks[state.depth - 1] = BLOCK_ELSE;
        return true;
    case D3D9_OP_ENDIF:
        TOK_CHECK(state.depth && state.blocks[state.depth - 1] <= BLOCK_ELSE, false, error, offset,
                  "shader tokens: endif without if (word %u)", offset);
        --state.depth;
        return true;
    case D3D9_OP_ENDLOOP:
    case D3D9_OP_ENDREP: {
        // Each closing must match the innermost block: an endrep after a loop is refused, and so
        // is an endloop while an if inside the loop is still open.
        const Block want = instr.opcode == D3D9_OP_ENDLOOP ? BLOCK_LOOP : BLOCK_REP;
        TOK_CHECK(state.depth && state.blocks[state.depth - 1] == want, false, error, offset,
                  "shader tokens: %s without its opening (word %u)", D3d9TokGetOpInfo(instr.opcode).name, offset);
        --state.depth;
        return true;
    }
    case D3D9_OP_BREAK:
    case D3D9_OP_BREAKC:
    case D3D9_OP_BREAKP: {
        // A break usually sits in an if inside the loop, so the whole stack is searched and not
        // just its top: with {BLOCK_LOOP, BLOCK_IF} open it passes, with {BLOCK_IF} alone it does
        // not.
        bool inLoop = false;
        for (unsigned i = 0; i < state.depth; ++i)
            inLoop = inLoop || state.blocks[i] >= BLOCK_LOOP;
        TOK_CHECK(inLoop, false, error, offset, "shader tokens: break outside a loop (word %u)", offset);
        return true;
    }
    default:
        return true;
    }
}

// The register type each operand of an instruction must have, where one is fixed.
bool CheckOperandTypes(State& state, const D3d9TokInstr& instr, D3d9TokError* error) {
    const uint32_t offset = instr.offset;
    // True when source i exists and has type a or b; callers with one allowed type pass it twice.
    // A missing operand gives false.
    auto srcIs = [&](unsigned i, uint8_t a, uint8_t b) {
        return i < instr.srcCount && (instr.src[i].reg.type == a || instr.src[i].reg.type == b);
    };
    bool ok = true;
    switch (instr.opcode) {
    case D3D9_OP_TEXLD:
    case D3D9_OP_TEXLDL:
    case D3D9_OP_TEXLDD:
        ok = srcIs(1, D3D9_REG_SAMPLER, D3D9_REG_SAMPLER);
        break;
    case D3D9_OP_MOVA:
        ok = instr.dst.reg.type == D3D9_REG_ADDR;
        break;
    case D3D9_OP_SETP:
        ok = instr.dst.reg.type == D3D9_REG_PREDICATE;
        break;
    case D3D9_OP_CALL:
    case D3D9_OP_LABEL:
        ok = srcIs(0, D3D9_REG_LABEL, D3D9_REG_LABEL);
        break;
    case D3D9_OP_CALLNZ:
        ok = srcIs(0, D3D9_REG_LABEL, D3D9_REG_LABEL) && srcIs(1, D3D9_REG_CONSTBOOL, D3D9_REG_PREDICATE);
        break;
    case D3D9_OP_LOOP:
        ok = srcIs(0, D3D9_REG_LOOP, D3D9_REG_LOOP) && srcIs(1, D3D9_REG_CONSTINT, D3D9_REG_CONSTINT);
        break;
    case D3D9_OP_REP:
        ok = srcIs(0, D3D9_REG_CONSTINT, D3D9_REG_CONSTINT);
        break;
    case D3D9_OP_IF:
        ok = srcIs(0, D3D9_REG_CONSTBOOL, D3D9_REG_PREDICATE);
        break;
    case D3D9_OP_BREAKP:
        ok = srcIs(0, D3D9_REG_PREDICATE, D3D9_REG_PREDICATE);
        break;
    // Compares take sources of any type that CheckSrc let through; their comparison code is
    // checked below.
    case D3D9_OP_IFC:
    case D3D9_OP_BREAKC:
        break;
    default:
        // Labels, loop counters and booleans are operands of flow control only.
        for (unsigned i = 0; i < instr.srcCount && ok; ++i) {
            const uint8_t type = instr.src[i].reg.type;
            ok = type != D3D9_REG_LABEL && type != D3D9_REG_LOOP && type != D3D9_REG_CONSTBOOL &&
                 type != D3D9_REG_CONSTINT && (type != D3D9_REG_SAMPLER || instr.opcode == D3D9_OP_TEXLD);
        }
        break;
    }
    // The control bits mean a comparison for ifc, breakc and setp, which must lie in GT to LE, and
    // the lookup variant for texld. Elsewhere they have no meaning and must be 0.
    if (instr.opcode == D3D9_OP_IFC || instr.opcode == D3D9_OP_BREAKC || instr.opcode == D3D9_OP_SETP)
        ok = ok && instr.controls >= D3D9_CMP_GT && instr.controls <= D3D9_CMP_LE;
    else if (instr.opcode == D3D9_OP_TEXLD)
        ok = ok && instr.controls <= D3D9_TEXLD_BIAS;
    else
        ok = ok && instr.controls == 0;
    TOK_CHECK(ok, false, error, offset, "shader tokens: %s has operands or controls it cannot take (word %u)",
              D3d9TokGetOpInfo(instr.opcode).name, offset);
    (void)state;
    return true;
}

// Checks def, defi and defb: each must name a register of its own constant file, unindexed, with
// the full write mask and no modifiers.
bool CheckDef(State& state, const D3d9TokInstr& instr, D3d9TokError* error) {
    const uint8_t want = instr.opcode == D3D9_OP_DEF    ? D3D9_REG_CONST
                         : instr.opcode == D3D9_OP_DEFI ? D3D9_REG_CONSTINT
                                                        : D3D9_REG_CONSTBOOL;
    const D3d9TokReg& reg = instr.dst.reg;
    TOK_CHECK(reg.type == want && !reg.relative && instr.dst.writeMask == 0xF && !instr.dst.modifiers, false, error,
              instr.offset, "shader tokens: %s defines register type %u (word %u)",
              D3d9TokGetOpInfo(instr.opcode).name, reg.type, instr.offset);
    // Asks for read access although a constant is being defined: the constant files in LIMITS lack
    // the write bit, so asking for write would refuse every definition.
    return CheckReg(state, reg, D3D9_REG_READ, instr.offset, error);
}

// Runs the checks of one instruction from the general to the particular. Declarations leave early
// through CheckDcl or CheckDef, which judge their own operands; the others go on to the source
// count, registers, operand types and flow control.
bool CheckInstr(State& state, const D3d9TokInstr& instr, D3d9TokError* error) {
    const D3d9TokOpInfo& info = D3d9TokGetOpInfo(instr.opcode);
    const uint32_t offset = instr.offset;
    // info.profiles has one bit per profile, numbered as in D3d9TokProfile.
    TOK_CHECK(info.profiles >> state.profile & 1, false, error, offset, "shader tokens: %s is not in %s (word %u)",
              info.name, state.limits->name, offset);
    TOK_CHECK(!instr.reservedBits && instr.dst.shift == 0, false, error, offset,
              "shader tokens: reserved bits set in %s (word %u)", info.name, offset);
    // The predicate goes through CheckSrc like any source, so it can carry the not modifier.
    TOK_CHECK(!instr.predicated || (state.limits->shaderModel3 && instr.predicate.reg.type == D3D9_REG_PREDICATE &&
                                    CheckSrc(state, instr.predicate, offset, error)),
              false, error, offset, "shader tokens: bad predicate on %s (word %u)", info.name, offset);
    TOK_CHECK(info.kind != D3D9_OPKIND_DECL || (instr.controls == 0 && !instr.predicated), false, error, offset,
              "shader tokens: %s with controls or a predicate (word %u)", info.name, offset);
    if (instr.opcode == D3D9_OP_DCL)
        return CheckDcl(state, instr, error);
    if (info.kind == D3D9_OPKIND_DECL)
        return CheckDef(state, instr, error);
    // The count can differ between models: sincos takes two extra constant sources in shader model
    // 2 and none in 3.
    const unsigned sources = state.limits->shaderModel3 ? info.sources : info.sourcesSm2;
    TOK_CHECK(instr.srcCount == sources, false, error, offset, "shader tokens: %s with %u sources, %u wanted (word %u)",
              info.name, instr.srcCount, sources, offset);
    if (info.hasDst) {
        // texkill names the register it tests in a destination token.
        const uint8_t need = instr.opcode == D3D9_OP_TEXKILL ? D3D9_REG_READ : D3D9_REG_WRITE;
        if (!CheckReg(state, instr.dst.reg, need, offset, error))
            return false;
        TOK_CHECK(instr.dst.writeMask != 0 && !(instr.dst.modifiers & D3D9_DST_CENTROID), false, error, offset,
                  "shader tokens: %s writes no component or has a bad modifier (word %u)", info.name, offset);
    }
    for (unsigned i = 0; i < instr.srcCount; ++i) {
        if (!CheckSrc(state, instr.src[i], offset, error))
            return false;
    }
    return CheckOperandTypes(state, instr, error) && CheckFlow(state, instr, error);
}

}  // namespace

// A profile out of range gets the first row, vs_2_0, so the reference is valid for any argument.
const D3d9TokLimits& D3d9TokGetLimits(D3d9TokProfile profile) {
    return LIMITS[profile < D3D9_PROFILES ? profile : 0];
}

// The high half of the version tells vertex (0xFFFE) from pixel shaders (0xFFFF), and the low
// bytes are major and minor: 0xFFFE0300 is vs_3_0. When it returns false, *profile is left as it
// was.
bool D3d9TokGetProfile(uint32_t version, D3d9TokProfile* profile) {
    switch (version) {
    case 0xFFFE0200u:
        *profile = D3D9_PROFILE_VS_2_0;
        return true;
    case 0xFFFE0300u:
        *profile = D3D9_PROFILE_VS_3_0;
        return true;
    case 0xFFFF0200u:
        *profile = D3D9_PROFILE_PS_2_0;
        return true;
    case 0xFFFF0300u:
        *profile = D3D9_PROFILE_PS_3_0;
        return true;
    default:
        return false;
    }
}

bool D3d9TokValidate(const uint32_t* words, uint32_t count, uint32_t slotLimit, D3d9TokInfo* info,
                     D3d9TokError* error) {
    D3d9TokInfo local;
    // info may be null; the totals then go to a local. The result is cleared first, and after a
    // refusal it holds the totals up to that point.
    D3d9TokInfo& out = info ? *info : local;
    out = D3d9TokInfo{};
    D3d9TokReader reader;
    if (!D3d9TokBegin(&reader, words, count, true, error))
        return false;
    State state;
    TOK_CHECK(D3d9TokGetProfile(reader.version, &state.profile), false, error, 0,
              "shader tokens: version 0x%08x is not vs_2_0, vs_3_0, ps_2_0 or ps_3_0", reader.version);
    state.limits = &LIMITS[state.profile];
    out.profile = state.profile;
    out.version = reader.version;
    uint32_t slots = state.limits->slots;
    // The limit can only be lowered: for ps_2_0, 64 gives 64, while 1000 or 0 leaves 96.
    if (slotLimit && slotLimit < slots)
        slots = slotLimit;
    D3d9TokInstr instr;
    int read;
    // D3d9TokNext gives a positive value for an instruction, zero at the end of the stream and a
    // negative one on an error, which is told apart after the loop.
    while ((read = D3d9TokNext(&reader, &instr, error)) > 0) {
        if (!CheckInstr(state, instr, error))
            return false;
        const D3d9TokOpInfo& op = D3d9TokGetOpInfo(instr.opcode);
        // Counted before the limits are tested, so the figures in the error message include the
        // instruction that went over. Declarations count as instructions, but in neither the
        // arithmetic nor the texture total.
        ++out.instructions;
        out.slots += op.slots;
        if (op.kind == D3D9_OPKIND_TEXTURE)
            out.texSlots += op.slots;
        else if (op.kind != D3D9_OPKIND_DECL)
            out.aluSlots += op.slots;
        TOK_CHECK(out.slots <= slots, false, error, instr.offset,
                  "shader tokens: %u instruction slots pass the %u of %s (word %u)", out.slots, slots,
                  state.limits->name, instr.offset);
        // The split can refuse what the total allows: 65 arithmetic and 10 texture slots make 75
        // of 96, yet pass the 64. slotLimit does not lower the split.
        if (state.limits->aluSlots) {
            TOK_CHECK(out.aluSlots <= state.limits->aluSlots && out.texSlots <= state.limits->texSlots, false, error,
                      instr.offset,
                      "shader tokens: %u arithmetic and %u texture slots pass the %u and %u of %s (word %u)",
                      out.aluSlots, out.texSlots, state.limits->aluSlots, state.limits->texSlots, state.limits->name,
                      instr.offset);
        }
    }
    if (read < 0)
        return false;
    // Only the end of the stream can show a block that was never closed.
    TOK_CHECK(state.depth == 0, false, error, reader.pos - 1, "shader tokens: %u flow-control blocks left open",
              state.depth);
    out.words = reader.pos;
    return true;
}
