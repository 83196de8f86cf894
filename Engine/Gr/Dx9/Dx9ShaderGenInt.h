#pragma once
// The vertex-shader generator's object, shared by its stage files: register
// tokens, constant and temporary allocation, immediate floats and the named
// values each computed once per shader.
//
// A register is held as its type bits and number, as it stands in a
// parameter token without bit 31, swizzle, mask or modifier. Immediate
// floats are placeholder constants (512 up for single floats, 1024 up for
// pairs) until the final pass gives them real registers.

#include <cstdint>
#include <initializer_list>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

constexpr uint32_t GEN_NONE = 0xFFFFFFFF;
constexpr uint32_t GEN_INPUT = 0x10000000;
constexpr uint32_t GEN_CONST = 0x20000000;
constexpr uint32_t GEN_ADDR = 0x30000000;
constexpr uint32_t GEN_RASTOUT = 0x40000000;
constexpr uint32_t GEN_ATTROUT = 0x50000000;
constexpr uint32_t GEN_OUTPUT = 0x60000000;
constexpr uint32_t GEN_SAMPLER = 0x20000800;
constexpr uint32_t GEN_SATURATE = 0x00100000;  // result modifier of a destination
constexpr uint32_t CONST_FLOAT_OFFSET = 512;
constexpr uint32_t CONST_PAIR_OFFSET = 1024;
constexpr uint32_t GEN_BONE_REGISTER = 61;
constexpr uint32_t GEN_NAMED_CONST_LIMIT = 61;  // the bone palette starts at c61

// Swizzles and write masks.
constexpr uint8_t SW_XYZW = 0xE4;
constexpr uint8_t SW_X = 0x00;
constexpr uint8_t SW_Y = 0x55;
constexpr uint8_t SW_Z = 0xAA;
constexpr uint8_t SW_W = 0xFF;
constexpr uint8_t Swz(unsigned x, unsigned y, unsigned z, unsigned w) {
    return static_cast<uint8_t>(x | y << 2 | z << 4 | w << 6);
}
constexpr uint8_t SW_XYXY = Swz(0, 1, 0, 1);
constexpr uint8_t SW_XYXX = Swz(0, 1, 0, 0);
constexpr uint8_t M_X = 1, M_Y = 2, M_Z = 4, M_W = 8, M_XY = 3, M_XYZ = 7, M_XYZW = 15, M_ZW = 12;

// A source operand: its token and, for a relatively addressed constant, the
// address token that follows it.
struct GenSrc {
    uint32_t token;
    uint32_t rel;
};

inline GenSrc Src(uint32_t reg, uint8_t swizzle = SW_XYZW, bool negate = false) {
    return {0x80000000u | reg | static_cast<uint32_t>(swizzle) << 16 | (negate ? 0x01000000u : 0u), 0};
}
inline GenSrc Neg(uint32_t reg, uint8_t swizzle = SW_XYZW) { return Src(reg, swizzle, true); }
inline uint32_t Dst(uint32_t reg, uint8_t mask = M_XYZW) { return 0x80000000u | reg | static_cast<uint32_t>(mask) << 16; }

// Rows of the object-to-world transform: constants, temporaries, inputs or
// the bone palette addressed through a0.
struct GenRows {
    uint32_t reg[3];
    bool relative;
    uint8_t addressComponent;
    bool input;
};

class CDx9ShaderGen {
public:
    CDx9ShaderGen(TArray<uint32_t>* output, TArray<uint32_t>* constMap, uint32_t params, uint32_t format,
                  uint32_t texGenCount, const uint32_t* texGen, uint32_t boneCount, uint32_t fileId,
                  uint32_t vsVersion);
    uint32_t Generate();

    // ---- Shared routines -------------------------------------------------------------
    void Op(uint16_t opcode, uint32_t dst, std::initializer_list<GenSrc> srcs);
    void Mov(uint32_t dst, GenSrc src) { Op(1, dst, {src}); }
    uint32_t ConstReg(uint32_t id, uint32_t size);
    uint32_t AnonConstRegs(uint32_t count);
    uint32_t Float(float value);
    void FloatPair(float x, float y, uint32_t* regX, uint32_t* regY);
    uint32_t Temp();
    void Release(uint32_t reg);
    // A named value used before it exists: a problem, and a stand-in register.
    uint32_t Need(uint32_t reg, const char* text);
    void Fail(const char* text);
    void Problem() { ++m_problemCount; }
    bool IsVs3() const { return m_vsVersion == 0x300; }

    // Position stage.
    void SetUpRows();
    void SetUpFrame();
    void Billboard();
    void Position();
    uint32_t WorkingPosition();
    uint32_t WorldPosition();
    uint32_t WorldNormal();
    // A tangent-frame vector (object register object) in world space, normalized
    // with w 1; made once, its register kept in *world.
    uint32_t WorldFrameVector(uint32_t* world, uint32_t object, const char* text);
    uint32_t WorldTangent();
    uint32_t WorldBitangent();
    uint32_t ViewPosition();
    uint32_t ViewNormal();
    void ObjToWorldDir(uint32_t dst, uint8_t mask, uint32_t v);
    void ObjToWorldPoint(uint32_t dst, uint32_t p, bool scaled);
    void WorldToObjDir(uint32_t dst, GenSrc v);
    void TranslateOnly(uint32_t dst, uint32_t p);
    GenSrc RowSrc(unsigned row, uint8_t swizzle = SW_XYZW);
    // Makes the working position a temporary of its own (billboards and
    // vertex animation move it).
    uint32_t OwnWorkingPosition();
    void FadeScale();
    bool UsesWorldRows() const { return m_boneIndices || m_instance; }
    void Normalize(uint32_t reg, uint8_t mask);

    // Animation stage.
    void Animate();
    void GroundCover();
    void Vegetation();
    void WaveForm();
    void Tri(uint32_t dst, GenSrc t);
    void Smooth(uint32_t reg);
    uint32_t ObjectOrigin();

    // Texture stage.
    void TextureOutputs();
    uint32_t SourceValue(uint32_t word, uint32_t* components, bool* scratch);
    uint32_t VectorSource(uint32_t coordIndex, uint32_t space, bool* handled);
    uint32_t EyeDirWorld();
    uint32_t HalfAngleWorld();
    uint32_t ZeroTemp();
    uint32_t FrameNormal() const { return m_temp.normal != GEN_NONE ? m_temp.normal : (GEN_INPUT | 3); }

    // Lighting stage.
    uint32_t LightSum(bool wrapped);
    uint32_t Harmonics(uint32_t coordIndex);
    uint32_t Haze();
    uint32_t Ramp();
    uint32_t Projection(bool shadow);
    void LightDirection(uint32_t position, uint32_t colour, uint32_t d, uint32_t a);
    uint32_t TokenRows(uint32_t* cache, const uint32_t* tokens, uint32_t count);
    uint32_t m_rampRegs = GEN_NONE;
    uint32_t m_projectionRegs = GEN_NONE;
    uint32_t m_shadowRegs = GEN_NONE;

    // ---- State -----------------------------------------------------------------------
    uint32_t m_constSlots[62];
    TArray<uint32_t>* m_output;
    TArray<float> m_floats{64};
    TArray<float> m_floatPairs{64};
    TArray<uint32_t>* m_constMap;
    uint32_t m_curr = 0;
    uint32_t m_constRegIndex = 0;
    uint32_t m_headerCount = 0;
    uint32_t m_boneCount;
    uint32_t m_format;
    uint32_t m_params;
    uint32_t m_fileId;
    uint32_t m_vsVersion;
    uint32_t m_texGenCount;
    const uint32_t* m_texGen;
    uint32_t m_tempRegisters = 0;
    uint32_t m_problemCount = 0;
    bool m_failed = false;

    uint32_t m_setCount;
    uint32_t m_pointWinds;
    uint32_t m_pointLights;
    uint32_t m_spotLights;
    uint32_t m_texTransCount;
    uint32_t m_hazeMode;
    bool m_groundCover;
    bool m_groundTexture;
    bool m_vegetation;
    bool m_waveForm;
    bool m_skyDepth;
    bool m_frameFromNormal;
    bool m_billboard;
    bool m_boneWeights;
    bool m_instance;
    bool m_boneIndices;
    bool m_fade;
    bool m_fixedW;
    bool m_shStarted = false;
    bool m_keepPosition = false;
    uint32_t m_positionOutput = 0;  // vs_3_0: o P
    uint32_t m_extraBase = 0;

    GenRows m_rows = {};
    uint32_t m_fadeScale = GEN_NONE;  // the instance rows' scale for positions

    struct Named {
        uint32_t eyeDirWorld = GEN_NONE;
        uint32_t halfAngleWorld = GEN_NONE;
        uint32_t instanceWorldMatrix[3] = {GEN_NONE, GEN_NONE, GEN_NONE};
        uint32_t instanceColor = GEN_NONE;
        uint32_t combinedWorldMatrix[3] = {GEN_NONE, GEN_NONE, GEN_NONE};
        uint32_t oPos = GEN_NONE;
        uint32_t position = GEN_NONE;  // the working object-space position
        uint32_t normal = GEN_NONE;
        uint32_t tangent = GEN_NONE;
        uint32_t bitangent = GEN_NONE;
        uint32_t worldPosition = GEN_NONE;
        uint32_t worldNormal = GEN_NONE;
        uint32_t viewPosition = GEN_NONE;
        uint32_t viewNormal = GEN_NONE;
        uint32_t worldTangent = GEN_NONE;
        uint32_t worldBitangent = GEN_NONE;
        uint32_t eyeTangent = GEN_NONE;
        uint32_t eyeView = GEN_NONE;
        uint32_t halfTangent = GEN_NONE;
        uint32_t halfView = GEN_NONE;
        uint32_t sunObject = GEN_NONE;
        uint32_t sunTangent = GEN_NONE;
        uint32_t sunWorld = GEN_NONE;
        uint32_t sh[3] = {GEN_NONE, GEN_NONE, GEN_NONE};  // red, green, blue
    } m_temp;
    uint32_t m_outReg = GEN_NONE;

private:
    void Emit(uint32_t token);
    void Declarations();
    void OutputDeclarations();
    void FinalPass();
    void PlaceFloats(uint32_t floatBase);
    void CoalesceTemporaries();
    void InsertDefs(uint32_t floatBase, uint32_t registers);
};
