/*
 * Answers two questions about shader opcodes: what a number stands for and which number a name
 * has. The facts are written once, as a list of rows in ENTRIES, and spread at compile time into
 * TABLE, an array indexed directly by opcode. D3d9TokGetOpInfo reads one element of it, while
 * D3d9TokFindOpcode scans the names in it. Both work on constant data, so no setup call is needed
 * before either.
 */
#include "Engine/Gr/D3d9/Tok/TokOpcodes.h"

#include <cstring>

namespace {

// Shared answer for numbers without an instruction. Its null name is what tells it apart from a
// real row; the zero counts alone would not, since nop also has no operands.
constexpr D3d9TokOpInfo NONE = {nullptr, 0, 0, 0, 0, 0, 0};

// One row of the list. Because the row carries its own opcode, rows may stand in any order and
// unused numbers need no filler.
struct Entry {
    uint16_t opcode;
    D3d9TokOpInfo info;
};

// name, destination, sources (SM3), sources (SM2), profiles, slots, kind.
constexpr Entry ENTRIES[] = {
    {D3D9_OP_NOP, {"nop", 0, 0, 0, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_MOV, {"mov", 1, 1, 1, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_ADD, {"add", 1, 2, 2, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_SUB, {"sub", 1, 2, 2, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_MAD, {"mad", 1, 3, 3, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_MUL, {"mul", 1, 2, 2, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_RCP, {"rcp", 1, 1, 1, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_RSQ, {"rsq", 1, 1, 1, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_DP3, {"dp3", 1, 2, 2, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_DP4, {"dp4", 1, 2, 2, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_MIN, {"min", 1, 2, 2, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_MAX, {"max", 1, 2, 2, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_SLT, {"slt", 1, 2, 2, D3D9_IN_VS, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_SGE, {"sge", 1, 2, 2, D3D9_IN_VS, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_EXP, {"exp", 1, 1, 1, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_LOG, {"log", 1, 1, 1, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_LIT, {"lit", 1, 1, 1, D3D9_IN_VS, 3, D3D9_OPKIND_ALU}},
    {D3D9_OP_DST, {"dst", 1, 2, 2, D3D9_IN_VS, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_LRP, {"lrp", 1, 3, 3, D3D9_IN_ALL, 2, D3D9_OPKIND_ALU}},
    {D3D9_OP_FRC, {"frc", 1, 1, 1, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_M4X4, {"m4x4", 1, 2, 2, D3D9_IN_ALL, 4, D3D9_OPKIND_ALU}},
    {D3D9_OP_M4X3, {"m4x3", 1, 2, 2, D3D9_IN_ALL, 3, D3D9_OPKIND_ALU}},
    {D3D9_OP_M3X4, {"m3x4", 1, 2, 2, D3D9_IN_ALL, 4, D3D9_OPKIND_ALU}},
    {D3D9_OP_M3X3, {"m3x3", 1, 2, 2, D3D9_IN_ALL, 3, D3D9_OPKIND_ALU}},
    {D3D9_OP_M3X2, {"m3x2", 1, 2, 2, D3D9_IN_ALL, 2, D3D9_OPKIND_ALU}},
    {D3D9_OP_CALL, {"call", 0, 1, 1, D3D9_IN_FLOW2, 2, D3D9_OPKIND_FLOW}},
    {D3D9_OP_CALLNZ, {"callnz", 0, 2, 2, D3D9_IN_FLOW2, 3, D3D9_OPKIND_FLOW}},
    {D3D9_OP_LOOP, {"loop", 0, 2, 2, D3D9_IN_FLOW2, 3, D3D9_OPKIND_FLOW}},
    {D3D9_OP_RET, {"ret", 0, 0, 0, D3D9_IN_FLOW2, 1, D3D9_OPKIND_FLOW}},
    {D3D9_OP_ENDLOOP, {"endloop", 0, 0, 0, D3D9_IN_FLOW2, 2, D3D9_OPKIND_FLOW}},
    {D3D9_OP_LABEL, {"label", 0, 1, 1, D3D9_IN_FLOW2, 0, D3D9_OPKIND_FLOW}},
    {D3D9_OP_DCL, {"dcl", 1, 0, 0, D3D9_IN_ALL, 0, D3D9_OPKIND_DECL}},
    {D3D9_OP_POW, {"pow", 1, 2, 2, D3D9_IN_ALL, 3, D3D9_OPKIND_ALU}},
    {D3D9_OP_CRS, {"crs", 1, 2, 2, D3D9_IN_ALL, 2, D3D9_OPKIND_ALU}},
    {D3D9_OP_SGN, {"sgn", 1, 3, 3, D3D9_IN_VS, 3, D3D9_OPKIND_ALU}},
    {D3D9_OP_ABS, {"abs", 1, 1, 1, D3D9_IN_ALL, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_NRM, {"nrm", 1, 1, 1, D3D9_IN_ALL, 3, D3D9_OPKIND_ALU}},
    {D3D9_OP_SINCOS, {"sincos", 1, 1, 3, D3D9_IN_ALL, 8, D3D9_OPKIND_ALU}},
    {D3D9_OP_REP, {"rep", 0, 1, 1, D3D9_IN_FLOW2, 3, D3D9_OPKIND_FLOW}},
    {D3D9_OP_ENDREP, {"endrep", 0, 0, 0, D3D9_IN_FLOW2, 2, D3D9_OPKIND_FLOW}},
    {D3D9_OP_IF, {"if", 0, 1, 1, D3D9_IN_FLOW2, 3, D3D9_OPKIND_FLOW}},
    {D3D9_OP_IFC, {"ifc", 0, 2, 2, D3D9_IN_SM3, 3, D3D9_OPKIND_FLOW}},
    {D3D9_OP_ELSE, {"else", 0, 0, 0, D3D9_IN_FLOW2, 1, D3D9_OPKIND_FLOW}},
    {D3D9_OP_ENDIF, {"endif", 0, 0, 0, D3D9_IN_FLOW2, 1, D3D9_OPKIND_FLOW}},
    {D3D9_OP_BREAK, {"break", 0, 0, 0, D3D9_IN_SM3, 1, D3D9_OPKIND_FLOW}},
    {D3D9_OP_BREAKC, {"breakc", 0, 2, 2, D3D9_IN_SM3, 3, D3D9_OPKIND_FLOW}},
    {D3D9_OP_MOVA, {"mova", 1, 1, 1, D3D9_IN_VS, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_DEFB, {"defb", 1, 0, 0, D3D9_IN_FLOW2, 0, D3D9_OPKIND_DECL}},
    {D3D9_OP_DEFI, {"defi", 1, 0, 0, D3D9_IN_FLOW2, 0, D3D9_OPKIND_DECL}},
    {D3D9_OP_TEXKILL, {"texkill", 1, 0, 0, D3D9_IN_PS, 1, D3D9_OPKIND_TEXTURE}},
    {D3D9_OP_TEXLD, {"texld", 1, 2, 2, D3D9_IN_PS, 1, D3D9_OPKIND_TEXTURE}},
    {D3D9_OP_EXPP, {"expp", 1, 1, 1, D3D9_IN_VS, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_LOGP, {"logp", 1, 1, 1, D3D9_IN_VS, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_CND, {"cnd", 1, 3, 3, 0, 1, D3D9_OPKIND_ALU}},  // shader model 1 only
    {D3D9_OP_DEF, {"def", 1, 0, 0, D3D9_IN_ALL, 0, D3D9_OPKIND_DECL}},
    {D3D9_OP_CMP, {"cmp", 1, 3, 3, D3D9_IN_PS, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_DP2ADD, {"dp2add", 1, 3, 3, D3D9_IN_PS, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_DSX, {"dsx", 1, 1, 1, D3D9_IN_PS3, 2, D3D9_OPKIND_ALU}},
    {D3D9_OP_DSY, {"dsy", 1, 1, 1, D3D9_IN_PS3, 2, D3D9_OPKIND_ALU}},
    {D3D9_OP_TEXLDD, {"texldd", 1, 4, 4, D3D9_IN_PS3, 3, D3D9_OPKIND_TEXTURE}},
    {D3D9_OP_SETP, {"setp", 1, 2, 2, D3D9_IN_SM3, 1, D3D9_OPKIND_ALU}},
    {D3D9_OP_TEXLDL, {"texldl", 1, 2, 2, D3D9_IN_SM3, 2, D3D9_OPKIND_TEXTURE}},
    {D3D9_OP_BREAKP, {"breakp", 0, 1, 1, D3D9_IN_SM3, 3, D3D9_OPKIND_FLOW}},
};

// Wraps the array in a struct because a function cannot return a plain array by value.
struct Table {
    D3d9TokOpInfo info[D3D9_OPCODES];
};

constexpr Table BuildTable() {
    Table table{};
    // Opcode numbers have gaps, such as 49 to 64 between defi and texkill. Those elements keep
    // NONE, so a lookup inside a gap gives the same contents as one past the end.
    for (auto& info : table.info)
        info = NONE;
    // If two rows had the same opcode, the later one would silently win. An opcode of D3D9_OPCODES
    // or more would index outside the array, which the compiler rejects because TABLE is a
    // constant expression.
    for (const Entry& entry : ENTRIES)
        table.info[entry.opcode] = entry.info;
    return table;
}

constexpr Table TABLE = BuildTable();

}  // namespace

// The bound check lets callers pass any 32-bit value: 96 gives breakp, while 97 or 0xFFFE gives
// NONE. The reference points at static data and stays valid for the whole run. A name alone
// doesn't mean a profile has the opcode: cnd has one, but its profiles field is 0.
const D3d9TokOpInfo& D3d9TokGetOpInfo(uint32_t opcode) { return opcode < D3D9_OPCODES ? TABLE.info[opcode] : NONE; }

// Compares exactly length characters, case-sensitively, so name may point into a longer text and
// needs no terminator. An empty name matches no row. The failure value D3D9_OPCODES can go
// straight into D3d9TokGetOpInfo, which answers it with NONE.
uint32_t D3d9TokFindOpcode(const char* name, unsigned length) {
    for (uint32_t op = 0; op < D3D9_OPCODES; ++op) {
        const char* candidate = TABLE.info[op].name;
        // Gaps have a null name, which strlen must not receive. Testing for equal length before
        // memcmp stops a prefix from matching: "mov" with length 3 finds mov and not mova, and the
        // comparison never runs past the candidate.
        if (candidate && std::strlen(candidate) == length && std::memcmp(candidate, name, length) == 0)
            return op;
    }
    return D3D9_OPCODES;
}
