// The GL rasteriser's draws: render states, samplers, vertex input from
// declarations and vertex formats, and the built-in program that draws
// pre-transformed (XYZRHW) vertices through texture stage 0.

#include <atomic>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/D3d9/Gl/GlRaster.h"
#include "Engine/Gr/D3d9/Null/NullDevice.h"

namespace {

// The smallest number of vertex attributes that OpenGL 3.3 guarantees. SetupVertexInput keeps one
// bit per location in a 32-bit mask and leaves out elements whose location is at or above this
// limit.
constexpr uint32_t GL_ATTRIBS = 16;
// Marks a (usage, index) pair that the program does not read. The location tables are filled with
// it by memset, so it has to stay a value of one repeated byte and lie above every real location.
constexpr uint8_t NO_LOCATION = 0xFF;
// Parameter and values of the sRGB decode extension of sampler objects. ApplySamplers sets them
// only where the context reports that extension, because a driver without it raises an error for
// an unknown parameter.
constexpr GLenum SRGB_DECODE = 0x8A48, DECODE = 0x8A49, SKIP_DECODE = 0x8A4A;
// GL draws what Direct3D 9 draws at x at x + PIXEL_SHIFT (see SetProgramUniforms).
constexpr float PIXEL_SHIFT = 0.5f * 63.0f / 64.0f;

// Direct3D passes some float states, such as the depth bias, the point size and the mip bias, as
// the bit pattern in a 32-bit integer. Copying the bytes reads 0x3F800000 as 1.0, where a numeric
// cast would give about 1.07 billion and a pointer cast would break the aliasing rules.
float FloatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Indexed straight by the D3DCMP value, which starts at 1. Entry 0 and values past the table give
// GL_ALWAYS, so a state that was not set lets everything pass instead of hiding the draw.
GLenum Compare(uint32_t d3d) {
    static constexpr GLenum FUNCS[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return d3d < 9 ? FUNCS[d3d] : GL_ALWAYS;
}

// Maps D3DBLEND values. A value with no case here becomes GL_ONE, so the result is a valid GL enum
// whatever the render state holds.
GLenum BlendFactor(uint32_t d3d) {
    switch (d3d) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    case 14: return GL_CONSTANT_COLOR;
    case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

// Value 1, the plain addition, and unknown values share the default. GL and Direct3D agree on the
// order of the operands: subtract is source minus destination, the reverse one destination minus
// source.
GLenum BlendOp(uint32_t d3d) {
    switch (d3d) {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The names cross over between the two interfaces. Direct3D values 4 and 5 saturate, as GL_INCR
// and GL_DECR do, while 7 and 8 wrap around and need the _WRAP forms. Entry 0 and values past the
// table keep the stencil.
GLenum StencilOp(uint32_t d3d) {
    static constexpr GLenum OPS[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT,
                                     GL_INCR_WRAP, GL_DECR_WRAP};
    return d3d < 9 ? OPS[d3d] : GL_KEEP;
}

// Whether a draw can change the stencil: the test on, some bits writable and
// an operation other than keep on a side the draw has. A draw that only
// tests the stencil leaves it as it was (one value over the surface stays
// that value, so a later depth clear can still fill the whole word).
bool DrawWritesStencil(const uint32_t* rs) {
    // Only the low eight bits of the mask count, since the stencil has eight bits. A mask of 0x100
    // therefore writes nothing and the surface keeps its known value.
    if (!rs[D3DRS_STENCILENABLE] || !(rs[D3DRS_STENCILWRITEMASK] & 0xFF))
        return false;
    // Asking StencilOp rather than comparing with the Direct3D value makes this agree with what
    // ApplyStates hands to GL: a value outside the table counts as keep in both places.
    const auto changes = [](uint32_t op) { return StencilOp(op) != GL_KEEP; };
    if (changes(rs[D3DRS_STENCILFAIL]) || changes(rs[D3DRS_STENCILZFAIL]) || changes(rs[D3DRS_STENCILPASS]))
        return true;
    // The counter-clockwise operations matter only in two-sided mode, because ApplyStates
    // otherwise gives both faces the ordinary set. The stencil function is not looked at, so the
    // answer is "may write": a draw whose test happens to change nothing is still counted.
    return rs[D3DRS_TWOSIDEDSTENCILMODE] && (changes(rs[D3DRS_CCW_STENCILFAIL]) ||
                                             changes(rs[D3DRS_CCW_STENCILZFAIL]) || changes(rs[D3DRS_CCW_STENCILPASS]));
}

// Value 1, wrap, and unknown values repeat the texture.
GLenum Address(uint32_t d3d) {
    switch (d3d) {
    case 2: return GL_MIRRORED_REPEAT;
    case 3: return GL_CLAMP_TO_EDGE;
    case 4: return GL_CLAMP_TO_BORDER;
    case 5: return GL_MIRRORED_REPEAT;  // mirror once: GL 3.3 has no such mode
    default: return GL_REPEAT;
    }
}

// D3DPT_TRIANGLELIST takes the default. The vertex or index count does not come from here: the
// draw description already carries it as elementCount.
GLenum Mode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// The arguments of glVertexAttribPointer for one declaration type. A size of 0 means that the type
// has no GL form here, and SetupVertexInput leaves such an element out.
struct AttribType {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

AttribType AttribOf(uint8_t declType) {
    switch (declType) {
    case D3DDECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
    // D3DCOLOR is B, G, R, A in memory.
    case D3DDECLTYPE_D3DCOLOR: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_UBYTE4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case D3DDECLTYPE_SHORT2: return {2, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT4: return {4, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_UBYTE4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_SHORT2N: return {2, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_SHORT4N: return {4, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT2N: return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT4N: return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_UDEC3: return {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
    case D3DDECLTYPE_DEC3N: return {4, GL_INT_2_10_10_10_REV, GL_TRUE};
    case D3DDECLTYPE_FLOAT16_2: return {2, GL_HALF_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT16_4: return {4, GL_HALF_FLOAT, GL_FALSE};
    default: return {0, 0, GL_FALSE};
    }
}

// Packs a usage and its index into one byte, the index into the 256-entry location tables. COLOR
// is usage 10, so colour 0 has key 160 and colour 1 has key 161. Tables and vertex elements must
// both be keyed through this function, or attributes land on the wrong locations.
uint8_t Key(uint8_t usage, uint8_t index) { return static_cast<uint8_t>(usage << 4 | (index & 15)); }

// The elements of a fixed-function vertex format, in its byte order.
unsigned FvfElements(uint32_t fvf, D3DVERTEXELEMENT9* out) {
    // At most 18 elements come out: a position, five blend weights, normal, point size, two
    // colours and eight texture coordinates. With the end marker that is 19 entries, which the
    // caller's array of 24 holds. Anyone adding an element kind has to keep that sum in step.
    unsigned count = 0;
    uint16_t offset = 0;
    // Each element starts where the one before it ended, so the order of the calls below is the
    // memory layout. For a format of XYZRHW, diffuse and one two-float texture coordinate the
    // offsets are 0, 16 and 20, and the vertex takes 28 bytes.
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index) {
        out[count++] = D3DVERTEXELEMENT9{0, offset, type, 0, usage, index};
        offset = static_cast<uint16_t>(offset + D3D9_DECLTYPE_SIZE[type]);
    };
    // The position kinds are values of one field, not independent bits, so they are compared as a
    // whole after masking. XYZRHW gets the usage POSITIONT, the one position that OverlayLocations
    // maps to an input.
    const uint32_t position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZRHW) {
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
    } else if (position == D3DFVF_XYZW) {
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
    } else if (position) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5) {
            // The blended formats lie two apart, so XYZB1 gives one weight, XYZB2 gives (8 - 6) /
            // 2 + 1 = 2 and XYZB5 gives five. Each weight also moves the offset on, which the
            // normal, colours and texture coordinates behind it depend on.
            const uint32_t betas = (position - D3DFVF_XYZB1) / 2 + 1;
            for (uint32_t i = 0; i < betas; ++i)
                add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDWEIGHT, 0);
        }
    }
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    const uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field has four bits and can say up to 15, while the format describes eight sets;
    // the second test keeps the shift and the output array in range.
    for (uint32_t i = 0; i < sets && i < 8; ++i) {
        // Each set has a two-bit size code from bit 16 upwards: set 0 in bits 16 and 17, set 1 in
        // bits 18 and 19. The code is not in order of size, since 0 stands for the common two
        // floats.
        const uint32_t code = (fvf >> (16 + 2 * i)) & 3;  // 0: 2 floats, 1: 3, 2: 4, 3: 1
        const uint8_t type = code == 0 ? D3DDECLTYPE_FLOAT2 : code == 1 ? D3DDECLTYPE_FLOAT3
                             : code == 2 ? D3DDECLTYPE_FLOAT4 : D3DDECLTYPE_FLOAT1;
        add(type, D3DDECLUSAGE_TEXCOORD, static_cast<uint8_t>(i));
    }
    // SetupVertexInput walks the elements until it meets this marker and does not use the returned
    // count, so the marker is needed even when the format has no elements.
    out[count] = D3DDECL_END;
    return count;
}

// Turns screen positions back into clip space. The fourth position component is 1/w; multiplying
// the finished coordinates by w lets GL's division cancel out, yet keeps colours and texture
// coordinates perspective-correct. Depth is taken out of the minZ to maxZ range here because
// glDepthRange puts it back. For example x = 50 in a viewport 100 wide gives 50.4921875 / 100 * 2
// - 1 = 0.00984375. The attribute locations 0 to 2 must match OverlayLocations.
constexpr const char* OVERLAY_VS = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aTexCoord;
uniform vec4 uViewport;    // x, y, width, height in pixels
uniform vec4 uDepthRange;  // minZ, maxZ, 1 without clip control
uniform float uShift;      // pixels (just under a half)
out vec4 vDiffuse;
out vec4 vTexCoord;
void main() {
    // Direct3D 9 puts pixel centres on whole coordinates, GL half-way between.
    vec2 pixel = aPosition.xy + vec2(uShift) - uViewport.xy;
    vec2 ndc = vec2(pixel.x / uViewport.z * 2.0 - 1.0, 1.0 - pixel.y / uViewport.w * 2.0);
    float range = uDepthRange.y - uDepthRange.x;
    float z = range != 0.0 ? (aPosition.z - uDepthRange.x) / range : 0.0;
    if (uDepthRange.z != 0.0) {
        ndc.y = -ndc.y;
        z = z * 2.0 - 1.0;
    }
    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    gl_Position = vec4(ndc, z, 1.0) * w;
    vDiffuse = aDiffuse;
    vTexCoord = aTexCoord;
}
)";

// Texture stage 0 of the fixed function (D3DTOP and D3DTA values) and the
// alpha test as its epilogue.
constexpr const char* OVERLAY_PS = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vTexCoord;
uniform sampler2D uTexture;
uniform ivec4 uColorOp;   // op, arg1, arg2, texture bound
uniform ivec4 uAlphaOp;
uniform vec4 uFactor;
uniform ivec4 uAlphaTest; // D3DCMP function, reference 0..255
layout(location = 0) out vec4 oColor;
vec4 Arg(int arg, vec4 tex) {
    int which = arg & 15;
    vec4 v = which == 2 ? tex : which == 3 ? uFactor : vDiffuse;
    if ((arg & 16) != 0) v = vec4(1.0) - v;
    if ((arg & 32) != 0) v = v.aaaa;
    return v;
}
vec4 Op(ivec4 op, vec4 tex) {
    vec4 a = Arg(op.y, tex), b = Arg(op.z, tex);
    // Without a texture, an operation on the texture selects its other argument.
    if (op.w == 0 && (op.y & 15) == 2 && (op.x == 2 || op.x == 4 || op.x == 5 || op.x == 6)) return b;
    if (op.w == 0 && (op.z & 15) == 2 && (op.x == 3 || op.x == 4 || op.x == 5 || op.x == 6)) return a;
    if (op.x == 2) return a;
    if (op.x == 3) return b;
    if (op.x == 4) return a * b;
    if (op.x == 5) return a * b * 2.0;
    if (op.x == 6) return a * b * 4.0;
    if (op.x == 7) return a + b;
    if (op.x == 8) return a + b - 0.5;
    if (op.x == 10) return a - b;
    return vDiffuse;
}
void main() {
    vec4 tex = uColorOp.w != 0 ? texture(uTexture, vTexCoord.xy) : vec4(1.0);
    vec4 color = Op(uColorOp, tex);
    vec4 alpha = Op(uAlphaOp, tex);
    oColor = clamp(vec4(color.rgb, alpha.a), 0.0, 1.0);
    int a = int(oColor.a * 255.0 + 0.5), r = uAlphaTest.y, f = uAlphaTest.x;
    bool pass = f == 8 || (f == 2 && a < r) || (f == 3 && a == r) || (f == 4 && a <= r) ||
                (f == 5 && a > r) || (f == 6 && a != r) || (f == 7 && a >= r);
    if (!pass)
        discard;
}
)";

// Returns the shader's name, which the caller then owns, or 0 after logging the driver's message.
// LinkProgram relies on the 0 to skip linking.
GLuint Compile(const GlFuncs& gl, GLenum kind, const char* text) {
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Cleared first, so the log line is a terminated string even when the driver writes no
        // message. A longer message is cut to the size of the array.
        char log[512] = {};
        gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        LogPrintfA(LOG_ERROR, "OpenGL: a shader did not compile: %s", log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// The input locations of the built-in overlay program by (usage, index).
// Only pre-transformed positions feed it: vertices that the fixed function
// would transform are not drawn.
void OverlayLocations(uint8_t* locations) {
    // The array must have 256 entries, one for each value that Key can return.
    std::memset(locations, NO_LOCATION, 256);
    // These numbers repeat the layout qualifiers of OVERLAY_VS. SetupVertexInput depends on two of
    // them: location 0 tells it that there is a position, and location 1 that there is a colour.
    locations[Key(D3DDECLUSAGE_POSITIONT, 0)] = 0;
    locations[Key(D3DDECLUSAGE_COLOR, 0)] = 1;
    locations[Key(D3DDECLUSAGE_TEXCOORD, 0)] = 2;
}

}  // namespace

// Runs at the first draw without shaders, from DrawOnThread. False leaves m_overlay.program at 0,
// and the caller then remembers the failure. Going through LinkProgram gives this program the same
// use of stored binaries as the translated ones.
bool CGlRaster::BuildOverlayProgram() {
    const GlFuncs& gl = *m_gl;
    const GLuint program = LinkProgram(OVERLAY_VS, OVERLAY_PS, "the built-in overlay program");
    if (!program)
        return false;
    m_overlay.program = program;
    m_overlay.viewport = gl.GetUniformLocation(program, "uViewport");
    m_overlay.depthRange = gl.GetUniformLocation(program, "uDepthRange");
    m_overlay.shift = gl.GetUniformLocation(program, "uShift");
    m_overlay.colorOp = gl.GetUniformLocation(program, "uColorOp");
    m_overlay.alphaOp = gl.GetUniformLocation(program, "uAlphaOp");
    m_overlay.factor = gl.GetUniformLocation(program, "uFactor");
    m_overlay.alphaTest = gl.GetUniformLocation(program, "uAlphaTest");
    m_overlay.texture = gl.GetUniformLocation(program, "uTexture");
    // glUniform writes to the program in use, so it is made current for the two values that stay
    // the same for its whole life: texture unit 0 and the pixel shift. The values that change come
    // from SetOverlayUniforms at each draw.
    gl.UseProgram(program);
    gl.Uniform1i(m_overlay.texture, 0);
    gl.Uniform1f(m_overlay.shift, PIXEL_SHIFT);
    gl.UseProgram(0);
    return true;
}

// Must run while the overlay program is in use, as DrawOnThread arranges. Everything is sent again
// at each draw; no copy of the last values is kept as there is for translated programs.
void CGlRaster::SetOverlayUniforms() {
    const GlFuncs& gl = *m_gl;
    const NullState& state = m_device->State();
    const D3DVIEWPORT9& vp = state.viewport;
    // The shader divides by the width and the height, so an empty viewport is sent as 1 to avoid a
    // division by zero.
    gl.Uniform4f(m_overlay.viewport, static_cast<float>(vp.x), static_cast<float>(vp.y),
                 static_cast<float>(vp.width ? vp.width : 1), static_cast<float>(vp.height ? vp.height : 1));
    // The third value is a switch for the shader, not a depth. At 1 it turns y over and stretches
    // depth from 0..1 to -1..1, which stands in for the missing clip control.
    const GLfloat depth[4] = {vp.minZ, vp.maxZ, m_clipControl ? 0.0f : 1.0f, 0.0f};
    gl.Uniform4fv(m_overlay.depthRange, 1, depth);
    // Sent as the fourth component of both operations. With 0 the shader skips the texture fetch,
    // and an operation that names the texture can fall back to its other argument.
    const GLint textured = state.textures[0] != nullptr ? 1 : 0;
    const uint32_t* stage = state.stageStates[0];
    const GLint colorOp[4] = {static_cast<GLint>(stage[D3DTSS_COLOROP]), static_cast<GLint>(stage[D3DTSS_COLORARG1]),
                              static_cast<GLint>(stage[D3DTSS_COLORARG2]), textured};
    const GLint alphaOp[4] = {static_cast<GLint>(stage[D3DTSS_ALPHAOP]), static_cast<GLint>(stage[D3DTSS_ALPHAARG1]),
                              static_cast<GLint>(stage[D3DTSS_ALPHAARG2]), textured};
    gl.Uniform4iv(m_overlay.colorOp, 1, colorOp);
    gl.Uniform4iv(m_overlay.alphaOp, 1, alphaOp);
    // The factor is packed as alpha, red, green, blue from the top byte down, while the shader
    // wants red first. 0x80FF0000 becomes (1, 0, 0, 0.502).
    const uint32_t f = state.renderStates[D3DRS_TEXTUREFACTOR];
    gl.Uniform4f(m_overlay.factor, static_cast<float>((f >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((f >> 8) & 0xFF) / 255.0f, static_cast<float>(f & 0xFF) / 255.0f,
                 static_cast<float>(f >> 24) / 255.0f);
    const bool alphaTest = state.renderStates[D3DRS_ALPHATESTENABLE] != 0;
    // A disabled test is sent as function 8, always, so the shader needs no separate switch. The
    // reference stays a whole number from 0 to 255, and the shader rounds its alpha to the same
    // scale before comparing.
    const GLint test[4] = {alphaTest ? static_cast<GLint>(state.renderStates[D3DRS_ALPHAFUNC]) : 8,
                           static_cast<GLint>(state.renderStates[D3DRS_ALPHAREF] & 0xFF), 0, 0};
    gl.Uniform4iv(m_overlay.alphaTest, 1, test);
}

// Translates the whole render state at each draw instead of tracking changes, so each feature
// needs its else branch: GL keeps its state, and a missing disable would leak one draw's setting
// into the next. The scissor and the colour, depth and stencil masks set here also act on glClear,
// which matters to any code that clears on the same context.
void CGlRaster::ApplyStates() {
    const GlFuncs& gl = *m_gl;
    const NullState& state = m_device->State();
    const uint32_t* rs = state.renderStates;
    const D3DVIEWPORT9& vp = state.viewport;
    gl.Viewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
                static_cast<GLsizei>(vp.height));
    gl.DepthRange(vp.minZ, vp.maxZ);
    if (rs[D3DRS_SCISSORTESTENABLE]) {
        gl.Enable(GL_SCISSOR_TEST);
        const D3d9Rect& s = state.scissor;
        // A rectangle turned inside out gets size 0 and so draws nothing; a negative size would be
        // a GL error and leave the previous scissor in force. Top goes in unflipped because the
        // targets' rows run from the top down.
        gl.Scissor(s.left, s.top, s.right > s.left ? s.right - s.left : 0, s.bottom > s.top ? s.bottom - s.top : 0);
    } else {
        gl.Disable(GL_SCISSOR_TEST);
    }
    // The bound depth surface decides what is possible. Without one, depth testing, stencil and
    // bias stay off whatever the render states say.
    CNullSurface* depth = dynamic_cast<CNullSurface*>(m_device->DepthStencil());
    const NullImage* depthImage = depth ? &depth->Image() : nullptr;
    if (depthImage && rs[D3DRS_ZENABLE]) {
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(Compare(rs[D3DRS_ZFUNC]));
        gl.DepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        gl.Disable(GL_DEPTH_TEST);
        gl.DepthMask(GL_FALSE);
    }
    // The two formats treated here as holding a stencil. With another depth format the stencil
    // test is off, even if the state asks for it.
    const bool stencil = depthImage && (depthImage->format == D3DFMT_D24S8 || depthImage->format == D3DFMT_INTZ);
    if (stencil && rs[D3DRS_STENCILENABLE]) {
        gl.Enable(GL_STENCIL_TEST);
        const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
        const GLuint mask = rs[D3DRS_STENCILMASK] & 0xFF;
        const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
        // GL's front faces are Direct3D's clockwise ones (see the cull mode).
        gl.StencilFuncSeparate(GL_FRONT, Compare(rs[D3DRS_STENCILFUNC]), ref, mask);
        gl.StencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                             StencilOp(rs[D3DRS_STENCILPASS]));
        // The back face takes the counter-clockwise states in two-sided mode only. Otherwise it
        // repeats the front's, because GL keeps a separate set for each face and would go on using
        // an older two-sided one. Reference and mask are common to both faces.
        gl.StencilFuncSeparate(GL_BACK, Compare(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
        gl.StencilOpSeparate(GL_BACK, StencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                             StencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                             StencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
        gl.StencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
    } else {
        gl.Disable(GL_STENCIL_TEST);
    }
    // Direct3D's front faces wind clockwise on the screen (y down). With the
    // upper-left origin GL sees the screen the same way up; the y-flip that
    // stands in for it without clip control turns the winding over.
    gl.FrontFace(m_clipControl ? GL_CW : GL_CCW);
    // Value 2 culls clockwise faces and 3 counter-clockwise ones. Clockwise is the front here, so
    // 3 removes GL_BACK and 2 removes GL_FRONT; other values cull nothing.
    if (rs[D3DRS_CULLMODE] == 2 || rs[D3DRS_CULLMODE] == 3) {
        gl.Enable(GL_CULL_FACE);
        gl.CullFace(rs[D3DRS_CULLMODE] == 3 ? GL_BACK : GL_FRONT);
    } else {
        gl.Disable(GL_CULL_FACE);
    }
    gl.PolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == 1 ? GL_POINT : rs[D3DRS_FILLMODE] == 2 ? GL_LINE : GL_FILL);
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        gl.Enable(GL_BLEND);
        // Without separate alpha blending the alpha channel uses the colour states. They are
        // passed explicitly, since the alpha states may hold values that are not meant to apply.
        const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        gl.BlendFuncSeparate(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]),
                             BlendFactor(rs[separate ? D3DRS_SRCBLENDALPHA : D3DRS_SRCBLEND]),
                             BlendFactor(rs[separate ? D3DRS_DESTBLENDALPHA : D3DRS_DESTBLEND]));
        gl.BlendEquationSeparate(BlendOp(rs[D3DRS_BLENDOP]), BlendOp(rs[separate ? D3DRS_BLENDOPALPHA : D3DRS_BLENDOP]));
        // Packed with alpha in the top byte, like the texture factor. GL reads this colour only
        // where a factor is one of the constant ones.
        const uint32_t f = rs[D3DRS_BLENDFACTOR];
        gl.BlendColor(static_cast<float>((f >> 16) & 0xFF) / 255.0f, static_cast<float>((f >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(f & 0xFF) / 255.0f, static_cast<float>(f >> 24) / 255.0f);
    } else {
        gl.Disable(GL_BLEND);
    }
    static constexpr D3DRENDERSTATETYPE WRITES[D3D9_MAX_RENDER_TARGETS] = {
        D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3};
    for (uint32_t i = 0; i < D3D9_MAX_RENDER_TARGETS; ++i) {
        // Bits 1, 2, 4 and 8 are red, green, blue and alpha. A value of 7 writes the colour and
        // leaves the target's alpha as it was. Each target has its own state, hence the indexed
        // call.
        const uint32_t w = rs[WRITES[i]];
        gl.ColorMaski(i, w & 1 ? GL_TRUE : GL_FALSE, w & 2 ? GL_TRUE : GL_FALSE, w & 4 ? GL_TRUE : GL_FALSE,
                      w & 8 ? GL_TRUE : GL_FALSE);
    }
    // Depth bias is in units of the depth buffer's resolution.
    const float bias = FloatOf(rs[D3DRS_DEPTHBIAS]);
    // Both biases are floats stored as bits; reading them as integers would turn a tiny bias into
    // an enormous one.
    const float slope = FloatOf(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    if ((bias != 0.0f || slope != 0.0f) && depthImage) {
        // Direct3D gives the bias as a depth value and GL multiplies its units by the smallest
        // depth step, so the bias is scaled by 2^16 or 2^24. A bias of 1/65536 on a 16-bit surface
        // becomes one unit; on a 24-bit surface the same bias is 256 units.
        const bool d16 = depthImage->format == D3DFMT_D16 || depthImage->format == D3DFMT_D16_LOCKABLE;
        // GL has one switch for each polygon mode, and the fill mode may be points or lines, so
        // all three go on and off together.
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.Enable(GL_POLYGON_OFFSET_LINE);
        gl.Enable(GL_POLYGON_OFFSET_POINT);
        gl.PolygonOffset(slope, bias * (d16 ? 65536.0f : 16777216.0f));
    } else {
        gl.Disable(GL_POLYGON_OFFSET_FILL);
        gl.Disable(GL_POLYGON_OFFSET_LINE);
        gl.Disable(GL_POLYGON_OFFSET_POINT);
    }
    // The conversion on write takes effect only on attachments that have an sRGB format; others
    // are written as they are.
    if (rs[D3DRS_SRGBWRITEENABLE])
        gl.Enable(GL_FRAMEBUFFER_SRGB);
    else
        gl.Disable(GL_FRAMEBUFFER_SRGB);
}

// Units 0-15 are the pixel samplers, 16-19 the vertex samplers.
void CGlRaster::ApplySamplers(uint32_t pixelMask, uint32_t vertexMask, uint32_t shadowMask) {
    // Must follow the choice of program, because the masks say which samplers that program reads.
    // Units outside the masks keep their old bindings, which does no harm as the program does not
    // look at them.
    const GlFuncs& gl = *m_gl;
    const NullState& state = m_device->State();
    // Joins both masks into one bit per texture unit. Vertex sampler 1 sits at bit 17, which is
    // also the unit that ProgramFor gives to that sampler's uniform.
    const uint32_t units = pixelMask | vertexMask << D3D9_MAX_SAMPLERS;
    for (uint32_t unit = 0; unit < D3D9_MAX_SAMPLERS + D3D9_MAX_VERTEX_SAMPLERS; ++unit) {
        if (!(units >> unit & 1))
            continue;
        // The device's arrays have one more slot between the pixel and the vertex samplers, so the
        // two numberings differ from there on: unit 16 reads slot 17 and unit 19 reads slot 20. GL
        // calls take the unit, state look-ups the slot.
        const uint32_t slot = unit < D3D9_MAX_SAMPLERS ? unit : D3D9_MAX_SAMPLERS + 1 + (unit - D3D9_MAX_SAMPLERS);
        CNullTextureBase* texture =
            dynamic_cast<CNullTextureBase*>(static_cast<IDirect3DUnknown9*>(state.textures[slot]));
        // The unit is chosen before the branches because both the unbinding and the binding below
        // act on the active unit.
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        if (!texture) {
            gl.BindTexture(GL_TEXTURE_2D, 0);
            continue;
        }
        // Brings the texture's GPU copy up to date before the draw reads it. The bind comes after
        // it, so a binding the upload may make on this unit does not remain.
        SyncTextureToGpu(texture);
        GlObjectData* data = TextureOf(texture);
        if (!data->name)
            continue;
        gl.BindTexture(data->target, data->name);
        // Filtering and addressing go into a sampler object that belongs to the unit, not into the
        // texture. The same texture can thus be read through two units with different settings in
        // one draw.
        const GLuint sampler = m_samplers[unit];
        gl.BindSampler(unit, sampler);
        const uint32_t* ss = state.samplerStates[slot];
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(Address(ss[D3DSAMP_ADDRESSU])));
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(Address(ss[D3DSAMP_ADDRESSV])));
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(Address(ss[D3DSAMP_ADDRESSW])));
        const uint32_t mag = ss[D3DSAMP_MAGFILTER], min = ss[D3DSAMP_MINFILTER], mip = ss[D3DSAMP_MIPFILTER];
        // Anisotropic lies above linear in the enumeration and counts as linear here; the degree
        // of anisotropy is a separate parameter.
        const bool linearMin = min >= D3DTEXF_LINEAR;
        // GL folds the minification and the mip filter into one value. With no mip filter the
        // plain form stays and the smaller levels are not used. Anisotropic minification with a
        // point mip filter gives GL_LINEAR_MIPMAP_NEAREST, with a linear one
        // GL_LINEAR_MIPMAP_LINEAR.
        GLenum minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
        if (mip == D3DTEXF_POINT)
            minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip >= D3DTEXF_LINEAR)
            minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        // A software rasteriser filters anisotropically at several times the
        // cost of a trilinear sample, on every pixel of every textured draw
        // (the character-select stage's two ground draws took three times
        // as long at 16x): it filters trilinearly.
        if (m_context->Has(GlExt::Anisotropic) && !m_context->IsSoftware()) {
            // When neither filter asks for it the value is set back to 1, since the sampler object
            // keeps the one from an earlier draw. A maximum of 0 is raised to 1, the lowest that
            // GL accepts.
            const bool aniso = min == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC;
            const uint32_t level = ss[D3DSAMP_MAXANISOTROPY];
            gl.SamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY,
                                 aniso ? static_cast<float>(level ? level : 1) : 1.0f);
        }
        // The bias is a float stored as bits, while the level on the next line is a plain integer.
        // Direct3D's maximum mip level names the largest picture allowed, which is a lower bound
        // on GL's level of detail: 2 keeps levels 0 and 1 from being used.
        gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatOf(ss[D3DSAMP_MIPMAPLODBIAS]));
        gl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
        // Seen only where an address mode is border. The bytes run alpha, red, green, blue from
        // the top and are reordered for GL.
        const uint32_t b = ss[D3DSAMP_BORDERCOLOR];
        const GLfloat border[4] = {static_cast<float>((b >> 16) & 0xFF) / 255.0f,
                                   static_cast<float>((b >> 8) & 0xFF) / 255.0f, static_cast<float>(b & 0xFF) / 255.0f,
                                   static_cast<float>(b >> 24) / 255.0f};
        gl.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        if (m_context->Has(GlExt::SrgbDecode))
            gl.SamplerParameteri(sampler, SRGB_DECODE, ss[D3DSAMP_SRGBTEXTURE] ? DECODE : SKIP_DECODE);
        // D24X8 and D16 depth textures sample with a comparison (percentage
        // closer filtering) where the program reads them as shadow samplers;
        // INTZ gives the depth itself.
        const bool compare = (shadowMask >> unit & 1) != 0;
        // Written for both cases, because a unit that served a shadow map may hold a colour
        // texture at the next draw. With the comparison on, a sample counts as lit where the
        // reference is less than or equal to the stored depth.
        gl.SamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, compare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
        gl.SamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    // Leaves unit 0 active, so code that binds a texture without choosing a unit works on a known
    // one.
    gl.ActiveTexture(GL_TEXTURE0);
}

// Returns the GPU copy of a vertex or index buffer with its pending writes uploaded, so it has to
// be called before the draw that reads it. Index buffers go through GL_ARRAY_BUFFER as well: a GL
// buffer is not tied to a target, and the element binding, which belongs to the vertex array
// object, is left alone. The array binding is changed whenever something is uploaded.
GlObjectData* CGlRaster::BufferOf(CNullBufferBase* buffer) {
    const GlFuncs& gl = *m_gl;
    GlObjectData* data = Data(buffer, GlObjectData::BUFFER);
    // The first use creates the store from the buffer's complete contents. That covers all earlier
    // writes, so the dirty range and the discard mark are cleared with it; keeping them would
    // upload the same bytes twice.
    if (!data->name) {
        gl.GenBuffers(1, &data->name);
        gl.BindBuffer(GL_ARRAY_BUFFER, data->name);
        gl.BufferData(GL_ARRAY_BUFFER, buffer->m_length, buffer->m_bytes.Data(),
                      buffer->m_usage & D3DUSAGE_DYNAMIC ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        data->size = buffer->m_length;
        buffer->m_dirtyBegin = buffer->m_dirtyEnd = 0;
        buffer->m_discarded = false;
        return data;
    }
    // The range is half-open and empty when both ends are equal. Writes to bytes 256 to 1023 leave
    // 256 and 1024, and 768 bytes are sent at offset 256.
    if (buffer->m_dirtyBegin < buffer->m_dirtyEnd) {
        gl.BindBuffer(GL_ARRAY_BUFFER, data->name);
        // After a discard the old bytes are gone: the store is renamed, so a
        // draw still in flight keeps reading its own.
        if (buffer->m_discarded)
            gl.BufferData(GL_ARRAY_BUFFER, buffer->m_length, nullptr, GL_STREAM_DRAW);
        gl.BufferSubData(GL_ARRAY_BUFFER, buffer->m_dirtyBegin, buffer->m_dirtyEnd - buffer->m_dirtyBegin,
                         buffer->m_bytes.Data() + buffer->m_dirtyBegin);
        buffer->m_dirtyBegin = buffer->m_dirtyEnd = 0;
        buffer->m_discarded = false;
    }
    return data;
}

// The location table ties vertex data to the program: it names the input for each (usage, index),
// and elements without an entry are skipped. It describes the layout to GL through the vertex
// array object in use, and may upload vertex buffers on the way.
bool CGlRaster::SetupVertexInput(const NullDrawDesc& draw, const uint8_t* locations, bool fixedFunction) {
    const GlFuncs& gl = *m_gl;
    const NullState& state = m_device->State();
    D3DVERTEXELEMENT9 fvfElements[24];
    const D3DVERTEXELEMENT9* elements = fvfElements;
    // A declaration takes precedence over the vertex format. Both end up as the same kind of
    // element list, so the loop below handles them alike.
    CNullVertexDecl* decl = dynamic_cast<CNullVertexDecl*>(state.declaration);
    if (decl)
        elements = decl->m_elements.Data();
    else
        FvfElements(state.fvf, fvfElements);
    if (draw.userVertices) {
        // Draws from user memory go through one streaming buffer.
        const uint32_t vertices = draw.indexed ? draw.minIndex + draw.numVertices : draw.elementCount;
        gl.BindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
        // The product is formed in 64 bits so that a large count times the stride cannot wrap.
        // Giving the buffer a new store each time lets the driver keep the old one for draws still
        // under way.
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uint64_t{vertices} * draw.userStride), draw.userVertices,
                      GL_STREAM_DRAW);
    }
    uint32_t used = 0;
    bool hasColor = false;
    // Stream 0xFF is the end marker of both element lists.
    for (const D3DVERTEXELEMENT9* e = elements; e->stream != 0xFF; ++e) {
        const uint8_t location = locations[Key(e->usage, e->usageIndex)];
        // The third test makes the first element win when two map to the same location, as the
        // several blend weights of a vertex format do.
        if (location == NO_LOCATION || location >= GL_ATTRIBS || (used >> location & 1))
            continue;
        const AttribType type = AttribOf(e->type);
        if (!type.size)
            continue;
        uint64_t offset = e->offset;
        GLsizei stride;
        GLuint divisor = 0;
        if (draw.userVertices) {
            // User memory is a single block that stands for stream 0, so elements of other streams
            // have no data.
            if (e->stream != 0)
                continue;
            stride = static_cast<GLsizei>(draw.userStride);
        } else {
            const NullStream& stream = state.streams[e->stream];
            CNullBufferBase* buffer = dynamic_cast<CNullBufferBase*>(static_cast<IDirect3DUnknown9*>(stream.buffer));
            // Without a buffer the location stays out of the used mask, is disabled below and
            // supplies its constant value to every vertex.
            if (!buffer)
                continue;
            // glVertexAttribPointer records the buffer bound at that moment, so the bind must come
            // first. BufferOf may itself bind a buffer; it runs before this bind because it
            // supplies the argument.
            gl.BindBuffer(GL_ARRAY_BUFFER, BufferOf(buffer)->name);
            // The stream's own offset is added to the element's: a stream starting at byte 64 with
            // the element at 12 reads from byte 76.
            offset += stream.offset;
            stride = static_cast<GLsizei>(stream.stride);
            divisor = (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA) ? 1 : 0;
        }
        gl.EnableVertexAttribArray(location);
        gl.VertexAttribPointer(location, type.size, type.type, type.normalized, stride,
                               reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
        // Set even when it is 0, because the vertex array object keeps the divisor of an earlier
        // instanced draw at this location.
        gl.VertexAttribDivisor(location, divisor);
        used |= 1u << location;
        hasColor = hasColor || location == 1;
    }
    // Arrays enabled by an earlier draw would otherwise stay on and make GL read from buffers that
    // have nothing to do with this one.
    for (uint32_t location = 0; location < GL_ATTRIBS; ++location) {
        if (!(used >> location & 1))
            gl.DisableVertexAttribArray(location);
    }
    // A vertex without a colour is white, as in Direct3D's fixed function.
    if (fixedFunction && !hasColor)
        gl.VertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    // A shader may build its position from any input, so its draws are accepted whatever was
    // found. The overlay needs location 0.
    return !fixedFunction || (used & 1) != 0;
}

namespace {

// Counters shared by all devices of the process and read through GlRasterGetProgramStats. They may
// be read on another thread than the one that writes them, so they are atomic; relaxed order is
// enough because no other data depends on them.
constinit std::atomic<uint64_t> s_programs{0};
constinit std::atomic<int64_t> s_programTicks{0};
constinit std::atomic<uint64_t> s_linked{0};
constinit std::atomic<uint64_t> s_fromBinaries{0};
constinit std::atomic<uint64_t> s_refusedBinaries{0};

// A stored binary larger than this is not kept (a driver's binaries of the
// translated programs are tens of kilobytes).
constexpr uint32_t GL_MAX_BINARY_BYTES = 4u << 20;

// The key of a program's two texts: two independent 64-bit hashes (FNV-1a
// and a multiply-rotate one) over the vertex text, a zero, the pixel text
// and a zero, so that an accidental match of both is out of reach.
void ProgramKeyOf(const char* vsText, const char* psText, uint8_t* key) {
    // The key stands for the texts alone; which driver made the binary is checked separately in
    // TakeProgramBinaries. Keys leave through GetProgramBinaries and may come back in a later run,
    // so a change to this calculation leaves stored binaries without a match.
    uint64_t a = 0xCBF29CE484222325ull, b = 0x9E3779B97F4A7C15ull;
    for (const char* text : {vsText, psText}) {
        const char* c = text;
        // The loop tests after the step, so the closing zero is hashed too. Without it the pairs
        // "ab", "c" and "a", "bc" would give the same key.
        do {
            const uint8_t byte = static_cast<uint8_t>(*c);
            a = (a ^ byte) * 0x100000001B3ull;
            b = ((b ^ byte) * 0xFF51AFD7ED558CCDull);
            b = b << 23 | b >> 41;
        } while (*c++);
    }
    // Written lowest byte first by shifting, so the key has the same bytes on a machine of either
    // byte order.
    for (unsigned i = 0; i < 8; ++i) {
        key[i] = static_cast<uint8_t>(a >> (8 * i));
        key[8 + i] = static_cast<uint8_t>(b >> (8 * i));
    }
}

// Counts one program made, with the time since start.
struct ProgramTimer {
    int64_t start = TimeGetPerfCounter();
    // Counting in the destructor covers every way out of ProgramFor, including a failed
    // translation or link. A program found in the cache is returned before the timer exists and is
    // not counted.
    ~ProgramTimer() {
        s_programs.fetch_add(1, std::memory_order_relaxed);
        s_programTicks.fetch_add(TimeGetPerfCounter() - start, std::memory_order_relaxed);
    }
};

// How many elements of a float array (up to the registers the shader
// names) the linked program holds, and whether they lie at consecutive
// locations from the first with none dropped between them.
uint32_t HeldElements(const GlFuncs& gl, GLuint program, const char* name, GLint first, uint32_t registers,
                      bool* consecutive) {
    *consecutive = false;
    // A location of -1 means the program has no such array. The length 0 then makes
    // SendChangedRange send nothing.
    if (first < 0 || !registers)
        return 0;
    // Element 0 is held, since its location was found, so the count starts at 1 and the search at
    // element 1.
    uint32_t held = 1;
    bool following = true;
    for (uint32_t i = 1; i < registers; ++i) {
        char element[32];
        StrPrintf(element, sizeof(element), "%s[%u]", name, i);
        const GLint at = gl.GetUniformLocation(program, element);
        // A gap does not end the search, because a later element may still be held. If elements 0,
        // 1 and 3 of four are found, the result is 4 and not consecutive: at element 3 the count
        // held is 2, not 3.
        if (at < 0)
            continue;
        following = following && held == i && at == first + static_cast<GLint>(i);
        held = i + 1;
    }
    *consecutive = following;
    return held;
}

// Gives null for no object, for one without GPU data and for data of another kind. DrawOnThread
// treats each of these as a missing shader.
GlShader* ReadShader(IDirect3DUnknown9* object) {
    CNullObject* shader = dynamic_cast<CNullObject*>(object);
    GlObjectData* data = shader ? static_cast<GlObjectData*>(shader->m_rasterData) : nullptr;
    return data && data->kind == GlObjectData::SHADER ? data->shader : nullptr;
}

}  // namespace

// Returns a linked program that the caller owns, or 0 when no stored binary matches or the driver
// refuses it. Either 0 sends LinkProgram on to the shader texts.
GLuint CGlRaster::LinkFromBinary(const uint8_t* key) {
    const GlFuncs& gl = *m_gl;
    for (unsigned i = 0; i < m_binaries.Count(); ++i) {
        GlStoredBinary& stored = m_binaries[i];
        if (std::memcmp(stored.key, key, D3D9_PROGRAM_KEY_BYTES) != 0)
            continue;
        const GLuint program = gl.CreateProgram();
        gl.ProgramBinary(program, stored.format, stored.bytes.Data(), static_cast<GLsizei>(stored.bytes.Count()));
        GLint linked = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked) {
            stored.used = true;
            s_fromBinaries.fetch_add(1, std::memory_order_relaxed);
            return program;
        }
        // A binary of another build of the driver, or damaged: the driver
        // says so by not linking it (and may raise an error for it).
        gl.DeleteProgram(program);
        // GL keeps errors until they are asked for. Reading them out here stops a later check from
        // blaming an unrelated call.
        while (gl.GetError() != GL_NO_ERROR) {
        }
        s_refusedBinaries.fetch_add(1, std::memory_order_relaxed);
        if (!m_loggedRefusedBinary)
            LogPrintfA(LOG_ERROR, "OpenGL: the driver refused a stored program binary; the program is linked from "
                                  "its shaders again and its binary replaced");
        m_loggedRefusedBinary = true;
        // The refused entry is removed by moving the last one into its place, so the order of the
        // list changes. The test avoids assigning to an entry that the pop has just taken away.
        // KeepBinary later adds the new binary under the same key.
        if (i + 1 < m_binaries.Count())
            m_binaries[i] = m_binaries.Pop();
        else
            m_binaries.Pop();
        return 0;
    }
    return 0;
}

void CGlRaster::KeepBinary(const uint8_t* key, GLuint program) {
    const GlFuncs& gl = *m_gl;
    GLint length = 0;
    gl.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    // A length of 0 means the driver offers no binary for this program. It still works in this run
    // and is merely not stored.
    if (length <= 0 || static_cast<uint32_t>(length) > GL_MAX_BINARY_BYTES)
        return;
    // At most one entry exists for a key, so an entry already there is overwritten rather than
    // joined by a second one.
    GlStoredBinary* stored = nullptr;
    for (GlStoredBinary& binary : m_binaries) {
        if (std::memcmp(binary.key, key, D3D9_PROGRAM_KEY_BYTES) == 0)
            stored = &binary;
    }
    if (!stored) {
        stored = &m_binaries.New();
        std::memcpy(stored->key, key, D3D9_PROGRAM_KEY_BYTES);
    }
    stored->bytes.SetCount(static_cast<unsigned>(length));
    GLsizei written = 0;
    GLenum format = 0;
    gl.GetProgramBinary(program, length, &written, &format, stored->bytes.Data());
    // The driver may write fewer bytes than it announced, and the array is cut to the real number.
    // If nothing usable was written it becomes empty, and GetProgramBinaries passes over empty
    // entries.
    stored->bytes.SetCount(written > 0 && written <= length ? static_cast<unsigned>(written) : 0);
    stored->format = format;
    stored->used = true;
}

// On success the caller owns the program. Uniform locations have to be looked up afterwards in
// either case, as nothing here carries them over with a binary.
GLuint CGlRaster::LinkProgram(const char* vsText, const char* psText, const char* what) {
    const GlFuncs& gl = *m_gl;
    const bool binaries = m_binaryFormats.Count() != 0;
    uint8_t key[D3D9_PROGRAM_KEY_BYTES];
    // The key is computed, and later read, only when the driver offers binary formats; otherwise
    // it stays unset.
    if (binaries) {
        ProgramKeyOf(vsText, psText, key);
        if (const GLuint program = LinkFromBinary(key))
            return program;
    }
    // Both stages are compiled even if the first fails, so the log names the errors of both.
    const GLuint vs = Compile(gl, GL_VERTEX_SHADER, vsText);
    const GLuint ps = Compile(gl, GL_FRAGMENT_SHADER, psText);
    GLuint program = 0;
    GLint linked = 0;
    if (vs && ps) {
        program = gl.CreateProgram();
        gl.AttachShader(program, vs);
        gl.AttachShader(program, ps);
        // The hint takes effect at the next link, so it has to come before glLinkProgram.
        if (binaries)
            gl.ProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        gl.LinkProgram(program);
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        s_linked.fetch_add(1, std::memory_order_relaxed);
    }
    // A shader attached to a program is only marked here and goes away with the program. A name of
    // 0, from a failed compile, is ignored by GL.
    gl.DeleteShader(vs);
    gl.DeleteShader(ps);
    if (!linked) {
        // Without a program a shader failed to compile, and Compile has already logged why.
        if (program) {
            char log[512] = {};
            gl.GetProgramInfoLog(program, sizeof(log), nullptr, log);
            LogPrintfA(LOG_ERROR, "OpenGL: %s did not link: %s", what, log);
            gl.DeleteProgram(program);
        }
        return 0;
    }
    if (binaries)
        KeepBinary(key, program);
    return program;
}

// Looks the key up and builds the program on a miss. The hash cheaply rules out most entries
// before the full comparison. The result points into m_programs, so it should be used before the
// array changes again. A result with program 0 stands for a pair that cannot be drawn.
GlProgram* CGlRaster::ProgramFor(const GlProgramKey& key) {
    const uint32_t hash = GlProgramKeyHash(key);
    for (GlProgram& program : m_programs) {
        if (program.hash == hash && GlProgramKeyEqual(program.key, key))
            return &program;
    }
    const ProgramTimer timer;
    const GlFuncs& gl = *m_gl;
    GlProgram made;
    made.key = key;
    made.hash = hash;
    TString<char> vsText, psText;
    D3d9TokError error;
    if (!GlTranslateProgram(*key.vs, *key.ps, key.options, &vsText, &psText, &error)) {
        LogPrintfA(LOG_ERROR, "OpenGL: a shader pair did not translate: %s", error.text);
        // The failure is cached like a success. Otherwise each draw with this pair would translate
        // it and log the error again.
        m_programs.Add(made);
        return &m_programs.Top();
    }
    made.program = LinkProgram(vsText.Str(), psText.Str(), "a translated program");
    if (!made.program) {
        m_programs.Add(made);
        return &m_programs.Top();
    }
    const GLuint p = made.program;
    // Uniforms that the linked program does not use give -1. GL ignores writes to -1, so
    // SetProgramUniforms can send most values without checking.
    made.vsFloat = gl.GetUniformLocation(p, GL_UNIFORM_VS_FLOAT);
    made.vsInt = gl.GetUniformLocation(p, GL_UNIFORM_VS_INT);
    made.vsBool = gl.GetUniformLocation(p, GL_UNIFORM_VS_BOOL);
    made.psFloat = gl.GetUniformLocation(p, GL_UNIFORM_PS_FLOAT);
    made.psInt = gl.GetUniformLocation(p, GL_UNIFORM_PS_INT);
    made.psBool = gl.GetUniformLocation(p, GL_UNIFORM_PS_BOOL);
    made.posFixup = gl.GetUniformLocation(p, GL_UNIFORM_POS_FIXUP);
    made.clipPlanes = gl.GetUniformLocation(p, GL_UNIFORM_CLIP_PLANES);
    made.alphaRef = gl.GetUniformLocation(p, GL_UNIFORM_ALPHA_REF);
    // The search goes up to the registers the shader names, and the result may be shorter when the
    // driver dropped the last ones. SendChangedRange works with these lengths, not with the
    // shader's.
    made.vsLength = HeldElements(gl, p, GL_UNIFORM_VS_FLOAT, made.vsFloat, key.vs->floatConsts, &made.vsConsecutive);
    made.psLength = HeldElements(gl, p, GL_UNIFORM_PS_FLOAT, made.psFloat, key.ps->floatConsts, &made.psConsecutive);
    // Samplers are bound once: pixel sampler n to unit n, vertex sampler n to unit 16 + n.
    gl.UseProgram(p);
    // Every possible sampler name is tried; those the program lacks have location -1 and are
    // ignored. The numbers must agree with the units that ApplySamplers fills.
    for (uint32_t i = 0; i < GL_PS_SAMPLERS; ++i) {
        char name[16];
        StrPrintf(name, sizeof(name), "vl_ps%u", i);
        gl.Uniform1i(gl.GetUniformLocation(p, name), static_cast<GLint>(i));
    }
    for (uint32_t i = 0; i < GL_VS_SAMPLERS; ++i) {
        char name[16];
        StrPrintf(name, sizeof(name), "vl_vs%u", i);
        gl.Uniform1i(gl.GetUniformLocation(p, name), static_cast<GLint>(D3D9_MAX_SAMPLERS + i));
    }
    m_programs.Add(made);
    return &m_programs.Top();
}

// The five values are read one after another, not as one snapshot, so a program finished in
// between may appear in some of them only.
GlProgramStats GlRasterGetProgramStats() {
    return {s_programs.load(std::memory_order_relaxed), s_programTicks.load(std::memory_order_relaxed),
            s_linked.load(std::memory_order_relaxed), s_fromBinaries.load(std::memory_order_relaxed),
            s_refusedBinaries.load(std::memory_order_relaxed)};
}

// False means that no binaries can be kept, and out is then left as it was. True with an empty
// list means that none have been made or taken yet. The work runs through OnGl because m_binaries
// belongs to the GL thread, and its result is read after that call returns.
bool CGlRaster::GetProgramBinaries(D3d9ProgramBinaries* out) {
    bool kept = false;
    OnGl([&] {
        if (!m_context || !m_binaryFormats.Count())
            return;
        kept = true;
        // The driver's names travel with the binaries, so that TakeProgramBinaries can tell
        // whether they belong to the driver it runs on.
        out->renderer = m_context->Renderer();
        out->version = m_context->Version();
        out->programs.Clear();
        // The binaries this run used first, then those it only took.
        for (const bool used : {true, false}) {
            for (const GlStoredBinary& stored : m_binaries) {
                if (stored.used != used || !stored.bytes.Count())
                    continue;
                D3d9ProgramBinary& program = out->programs.New();
                std::memcpy(program.key, stored.key, D3D9_PROGRAM_KEY_BYTES);
                program.format = stored.format;
                program.bytes = stored.bytes;
            }
        }
    });
    return kept;
}

// Only stores the binaries; the driver first sees one when LinkFromBinary meets its key. They help
// programs made after this call. Returns how many entries were accepted.
uint32_t CGlRaster::TakeProgramBinaries(const D3d9ProgramBinaries& binaries) {
    uint32_t taken = 0;
    OnGl([&] {
        if (!m_context || !m_binaryFormats.Count())
            return;
        // Binaries are specific to a driver and its version, so the whole set is turned down when
        // either string differs.
        if (StrCmp(binaries.renderer.Str(), m_context->Renderer()) != 0 ||
            StrCmp(binaries.version.Str(), m_context->Version()) != 0) {
            if (binaries.programs.Count())
                LogPrintfA(LOG_DEBUG, "OpenGL: %u stored program binaries are of another driver (%s, %s); not used",
                           binaries.programs.Count(), binaries.renderer.Str(), binaries.version.Str());
            return;
        }
        for (const D3d9ProgramBinary& program : binaries.programs) {
            // The format must be among those the driver lists now, since glProgramBinary raises an
            // error for others.
            bool offered = false;
            for (const GLint format : m_binaryFormats)
                offered = offered || static_cast<uint32_t>(format) == program.format;
            if (!offered || !program.bytes.Count() || program.bytes.Count() > GL_MAX_BINARY_BYTES)
                continue;
            // A binary already held under this key is replaced, so with duplicates in the input
            // the last one stays, though each adds to the count.
            GlStoredBinary* stored = nullptr;
            for (GlStoredBinary& binary : m_binaries) {
                if (std::memcmp(binary.key, program.key, D3D9_PROGRAM_KEY_BYTES) == 0)
                    stored = &binary;
            }
            if (!stored) {
                stored = &m_binaries.New();
                std::memcpy(stored->key, program.key, D3D9_PROGRAM_KEY_BYTES);
            }
            stored->format = program.format;
            stored->bytes = program.bytes;
            ++taken;
        }
    });
    return taken;
}

// Keys hold plain pointers to shaders. Programs must be dropped when a shader goes, or a new
// shader at the same address could match an old key.
void CGlRaster::ForgetPrograms(const GlShader* shader) {
    for (unsigned i = 0; i < m_programs.Count();) {
        if (m_programs[i].key.vs == shader || m_programs[i].key.ps == shader) {
            m_gl->DeleteProgram(m_programs[i].program);
            // The last program fills the hole and the index stays put, because the moved one has
            // not been looked at yet. With three programs and a match at 0, program 2 moves to 0
            // and is checked next.
            m_programs[i] = m_programs.Top();
            m_programs.Pop();
            continue;
        }
        ++i;
    }
}

namespace {

// Sends the registers of file that differ from what the program last got:
// one range, from the first changed register to the last.
void SendChangedRange(const GlFuncs& gl, GLint location, bool consecutive, const float (*file)[4],
                      uint32_t registers, TArray<float>* sent) {
    // Covers arrays the program does not hold, whose location is -1.
    if (!registers)
        return;
    const float* now = file[0];
    // The first send for a program has nothing to compare with and passes every register. From
    // then on sent mirrors what the program holds.
    if (sent->Count() != registers * 4) {
        sent->Assign(now, registers * 4);
        gl.Uniform4fv(location, static_cast<GLsizei>(registers), now);
        return;
    }
    uint32_t first = 0, last = registers;
    // Registers are compared as 16 raw bytes, four floats at a time. When locations are not
    // consecutive the loop does not run and first stays 0, so the upload starts at the array's own
    // location.
    while (consecutive && first < registers && std::memcmp(&(*sent)[first * 4], now + first * 4, 16) == 0)
        ++first;
    if (first == registers || (!consecutive && std::memcmp(sent->Data(), now, registers * 16) == 0))
        return;
    // Shrinks the range from its end. If registers 2 and 5 of eight changed, first is 2 and last
    // is 6: four registers go out in one call, the unchanged 3 and 4 among them.
    while (last > first && std::memcmp(&(*sent)[(last - 1) * 4], now + (last - 1) * 4, 16) == 0)
        --last;
    // The mirror is updated together with the upload. If the two drifted apart, a later change
    // back to the old value would be taken for no change and not sent.
    std::memcpy(&(*sent)[first * 4], now + first * 4, (last - first) * 16);
    gl.Uniform4fv(location + static_cast<GLint>(first), static_cast<GLsizei>(last - first), now + first * 4);
}

}  // namespace

// Constants are device state: each draw sends what changed of what the
// program reads.
void CGlRaster::SetProgramUniforms(GlProgram& program) {
    // The program must be in use, because the glUniform calls act on the current one. It is taken
    // by reference since the mirrors of its constants are updated here.
    const GlFuncs& gl = *m_gl;
    const NullState& state = m_device->State();
    SendChangedRange(gl, program.vsFloat, program.vsConsecutive, state.vsConstF, program.vsLength, &program.vsSent);
    SendChangedRange(gl, program.psFloat, program.psConsecutive, state.psConstF, program.psLength, &program.psSent);
    // Integer and boolean constants are few, so they are sent complete at each draw without a
    // mirror.
    gl.Uniform4iv(program.vsInt, D3D9_CONST_I, state.vsConstI[0]);
    gl.Uniform4iv(program.psInt, D3D9_CONST_I, state.psConstI[0]);
    gl.Uniform1iv(program.vsBool, D3D9_CONST_B, state.vsConstB);
    gl.Uniform1iv(program.psBool, D3D9_CONST_B, state.psConstB);
    // Normalised coordinates span the viewport: its pixels set the shift.
    const uint32_t width = state.viewport.width ? state.viewport.width : 1;
    // An empty viewport counts as one pixel, as both sizes are divisors. For 800 by 600 the shift
    // comes to 0.984375 / 800 = 0.00123 to the right and 0.984375 / 600 = 0.00164 down.
    const uint32_t height = state.viewport.height ? state.viewport.height : 1;
    // Direct3D 9 centres pixels on whole coordinates and GL half-way
    // between: what Direct3D draws at x GL must draw at x + 0.5, half a pixel
    // right and, rows running down, half a pixel down. A 64th of it less
    // keeps edges off GL's pixel centres, so that Direct3D's top-left rule,
    // not GL's tie-break (the other way round in y with an upper-left
    // origin), decides which pixels an edge through a centre covers.
    gl.Uniform4f(program.posFixup, PIXEL_SHIFT * 2.0f / static_cast<float>(width),
                 -PIXEL_SHIFT * 2.0f / static_cast<float>(height), 0.0f, 0.0f);
    // Enabled planes are packed together: with planes 0 and 2 on, they become entries 0 and 1.
    // DrawOnThread counts the same bits for the key and switches on that many clip distances, so
    // the three places have to agree.
    if (program.key.options.clipPlanes) {
        float planes[GL_MAX_CLIP_PLANES][4];
        uint32_t count = 0;
        const uint32_t enabled = state.renderStates[D3DRS_CLIPPLANEENABLE];
        for (uint32_t i = 0; i < D3D9_MAX_CLIP_PLANES && count < program.key.options.clipPlanes; ++i) {
            if (enabled >> i & 1)
                std::memcpy(planes[count++], state.clipPlanes[i], sizeof(planes[0]));
        }
        gl.Uniform4fv(program.clipPlanes, static_cast<GLsizei>(count), planes[0]);
    }
    // The reference is a uniform while the comparison is part of the program key, so a changing
    // reference needs no new program. 128 is sent as about 0.502.
    gl.Uniform1f(program.alphaRef, static_cast<float>(state.renderStates[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
}

// The path of one draw: finish the pending clear, bind targets, set states, choose a program, bind
// its textures and constants, describe the vertices, then draw. The program comes before samplers
// and vertex input because it says which of them it reads. Draws that cannot be made are skipped
// and still return D3D_OK.
D3d9Result CGlRaster::DrawOnThread(const NullDrawDesc& draw) {
    // A clear may have been put off until the GPU is next used. It has to be made before this
    // draw, or it would wipe out what the draw wrote.
    MakePendingClear();
    const GlFuncs& gl = *m_gl;
    const NullState& state = m_device->State();
    GlShader* vs = ReadShader(state.vertexShader);
    GlShader* ps = ReadShader(state.pixelShader);
    if ((state.vertexShader || state.pixelShader) && !(vs && ps)) {
        // One stage of shader with the other fixed-function: not drawn.
        if (!m_loggedNoProgram)
            LogPrintfA(LOG_ERROR, "OpenGL: a draw with only a %s shader is not drawn",
                       state.vertexShader ? "vertex" : "pixel");
        m_loggedNoProgram = true;
        return D3D_OK;
    }
    if (!BindTargets())
        return D3D_OK;
    ApplyStates();
    if (DrawWritesStencil(state.renderStates)) {
        // Recorded so that the surface no longer counts as holding one stencil value, which a
        // later depth clear could otherwise rely on.
        if (CNullSurface* depth = dynamic_cast<CNullSurface*>(m_device->DepthStencil()))
            SurfaceTexture(depth)->stencil = GlObjectData::STENCIL_DRAWN;
    }
    uint8_t locations[256];
    uint32_t clipPlanes = 0;
    if (vs) {
        GlProgramKey key;
        key.vs = vs;
        key.ps = ps;
        for (uint32_t i = 0; i < GL_PS_SAMPLERS; ++i) {
            CNullTextureBase* texture =
                dynamic_cast<CNullTextureBase*>(static_cast<IDirect3DUnknown9*>(state.textures[i]));
            const GlFormat* format = texture ? GlFindFormat(texture->m_format) : nullptr;
            // A depth texture that the pixel shader reads is sampled with a comparison, which
            // needs another sampler type in the shader text. The set is therefore part of the key,
            // and one shader pair can lead to several programs. Samplers the shader does not read
            // are left out so that they cannot cause needless variants.
            if ((ps->samplerMask >> i & 1) && format && format->depth && format->format != D3DFMT_INTZ &&
                texture->m_type == D3DRTYPE_TEXTURE)
                key.options.shadowSamplers = static_cast<uint16_t>(key.options.shadowSamplers | 1u << i);
        }
        const uint32_t* rs = state.renderStates;
        // Each of these options changes the generated text. Alpha function 0 stands for no test,
        // and the planes enter as a count, so planes 0 and 1 share a program with planes 2 and 3.
        key.options.alphaFunc = rs[D3DRS_ALPHATESTENABLE] ? static_cast<uint8_t>(rs[D3DRS_ALPHAFUNC]) : 0;
        for (uint32_t i = 0; i < D3D9_MAX_CLIP_PLANES; ++i)
            clipPlanes += rs[D3DRS_CLIPPLANEENABLE] >> i & 1;
        key.options.clipPlanes = static_cast<uint8_t>(clipPlanes);
        key.options.clipControl = m_clipControl;
        GlProgram* program = ProgramFor(key);
        if (!program->program)
            return D3D_OK;
        gl.UseProgram(program->program);
        SetProgramUniforms(*program);
        // The mask keeps the four vertex samplers that Direct3D 9 has.
        ApplySamplers(ps->samplerMask, vs->samplerMask & 0xF, key.options.shadowSamplers);
        std::memset(locations, NO_LOCATION, sizeof(locations));
        for (uint32_t i = 0; i < vs->attrCount; ++i)
            locations[Key(vs->attrs[i].usage, vs->attrs[i].usageIndex)] = vs->attrs[i].location;
    } else {
        // A build that failed is not tried again at every draw.
        if (!m_overlay.program && (m_loggedNoOverlay || !BuildOverlayProgram())) {
            if (!m_loggedNoOverlay)
                LogPrintfA(LOG_ERROR, "OpenGL: the built-in overlay program did not build; its draws are skipped");
            m_loggedNoOverlay = true;
            return D3D_OK;
        }
        // The overlay reads texture stage 0 only, hence the single bit in the pixel mask and no
        // vertex or shadow samplers.
        OverlayLocations(locations);
        gl.UseProgram(m_overlay.program);
        SetOverlayUniforms();
        ApplySamplers(1, 0, 0);
    }
    // Points take the vertex shader's size where it writes one, else the
    // render state's.
    if (vs && vs->writesPointSize) {
        gl.Enable(GL_PROGRAM_POINT_SIZE);
    } else {
        gl.Disable(GL_PROGRAM_POINT_SIZE);
        const float size = FloatOf(state.renderStates[D3DRS_POINTSIZE]);
        // Sizes below 1 are raised to 1, since GL rejects zero and negative ones. Written this way
        // round, the test also turns a value that is not a number into 1.
        gl.PointSize(size >= 1.0f ? size : 1.0f);
    }
    // The planes were packed from 0 upwards, so the first clipPlanes distances are the ones the
    // program writes. The rest must be off, because an enabled distance that no shader writes is
    // undefined. The overlay leaves the count at 0 and turns all of them off.
    for (uint32_t i = 0; i < D3D9_MAX_CLIP_PLANES; ++i) {
        if (i < clipPlanes)
            gl.Enable(GL_CLIP_DISTANCE0 + i);
        else
            gl.Disable(GL_CLIP_DISTANCE0 + i);
    }
    if (!SetupVertexInput(draw, locations, vs == nullptr)) {
        if (!m_loggedNoTransform)
            LogPrintfA(LOG_ERROR, "OpenGL: draws of untransformed vertices without shaders are not drawn");
        m_loggedNoTransform = true;
        return D3D_OK;
    }
    const GLenum mode = Mode(draw.type);
    const GLsizei count = static_cast<GLsizei>(draw.elementCount);
    if (!draw.indexed) {
        // User vertices were copied to the start of the stream buffer, so they begin at 0 whatever
        // startVertex says.
        gl.DrawArrays(mode, static_cast<GLint>(draw.userVertices ? 0 : draw.startVertex), count);
    } else if (draw.userIndices) {
        const uint32_t size = draw.userIndexFormat == D3DFMT_INDEX32 ? 4 : 2;
        // The user's indices are relative to the first user vertex, which is where
        // SetupVertexInput began its copy, so no base vertex is added.
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexStream);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uint64_t{draw.elementCount} * size),
                      draw.userIndices, GL_STREAM_DRAW);
        gl.DrawElements(mode, count, size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    } else {
        CNullIndexBuffer* indices = dynamic_cast<CNullIndexBuffer*>(state.indices);
        if (!indices)
            return D3D_OK;
        const uint32_t size = indices->m_format == D3DFMT_INDEX32 ? 4 : 2;
        // Uploads pending index writes first. The buffer is then bound to the element target,
        // where the draw call looks for it.
        GlObjectData* data = BufferOf(indices);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, data->name);
        // With an index buffer bound, GL takes this pointer as a byte offset: start index 300 is
        // offset 600 with 16-bit indices and 1200 with 32-bit ones.
        const void* first = reinterpret_cast<const void*>(static_cast<uintptr_t>(uint64_t{draw.startIndex} * size));
        const GLenum type = size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        if (draw.instances > 1)
            gl.DrawElementsInstancedBaseVertex(mode, count, type, first, static_cast<GLsizei>(draw.instances),
                                               draw.baseVertex);
        else
            gl.DrawElementsBaseVertex(mode, count, type, first, draw.baseVertex);
    }
    // Reached only when a draw call was issued, so skipped draws do not mark the targets.
    MarkTargetsDrawn();
    return D3D_OK;
}

// The lambda refers to locals of this call, so it relies on OnGl having finished the work when it
// returns.
D3d9Result CGlRaster::Draw(const NullDrawDesc& draw) {
    D3d9Result result = D3D_OK;
    OnGl([&] { result = DrawOnThread(draw); });
    return result;
}
