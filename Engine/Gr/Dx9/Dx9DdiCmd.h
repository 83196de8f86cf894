#pragma once
// The driver commands: records {u32 size of the whole record, u32 type,
// payload} that the front end, the render lists and the 2D renderer write
// and the driver interface executes, at once or from the command ring on
// the render thread. Records live only in this process (pointers are plain
// addresses), their sizes are multiples of 4 and never below the 8-byte
// header: the executor advances by a record's size.
//
// The ring places records at 4-byte boundaries, so the records are packed
// to 4 bytes: their pointer and 64-bit fields may sit at such a boundary.

#include <cstdint>

class CDxTexture;
class IDirect3DQuery9;

enum DdiCmdType : uint32_t {
    DDI_CMD_SET_TEXTURE = 0,
    DDI_CMD_SET_VERTEX_TEXTURE = 1,
    DDI_CMD_CLEAR = 2,
    DDI_CMD_SET_CLIP_PLANES = 3,
    DDI_CMD_COPY_SURFACE = 4,
    DDI_CMD_COPY_DEPTH = 5,
    DDI_CMD_6 = 6,  // not sent; accepted and ignored
    DDI_CMD_CLOSE = 7,
    DDI_CMD_SET_DEPTH_BIAS = 8,
    DDI_CMD_DRAW_TRIANGLES = 9,
    DDI_CMD_SET_MAPPING_PARAMS = 10,
    DDI_CMD_GET_DRIVER_VERSION = 11,
    DDI_CMD_GET_WINDOW = 12,
    DDI_CMD_IME = 13,
    DDI_CMD_OPEN = 14,
    DDI_CMD_SET_DRIVER_SWITCH_A = 15,
    DDI_CMD_MINIMIZE = 16,
    DDI_CMD_RESET = 17,
    DDI_CMD_PERF_GRAPHS = 18,
    DDI_CMD_SET_DRIVER_TRIPLE = 19,
    DDI_CMD_PRESENT = 20,
    DDI_CMD_READ_FRAME = 21,
    DDI_CMD_APPLY_SETTINGS = 22,
    DDI_CMD_SET_RENDER_TARGETS = 23,
    DDI_CMD_SET_SCISSOR = 24,
    DDI_CMD_SET_SHADER_CONSTANT = 25,
    DDI_CMD_SET_DRIVER_SWITCH_B = 26,
    DDI_CMD_SET_VIEWPORT = 27,
    DDI_CMD_SET_GLOBAL_VECTOR = 28,
    DDI_CMD_BATCH = 29,
    DDI_CMD_BATCH_FIRST = 30,  // 30 to 36: records inside a draw batch only
    DDI_CMD_SET_TEXTURE_SET = 30,
    DDI_CMD_DRAW_DYNASET = 31,
    DDI_CMD_DRAW_GEOSET = 32,
    DDI_CMD_DRAW_DYNASET_WORLD = 33,  // with a world transform after the record
    DDI_CMD_DRAW_GEOSET_WORLD = 34,
    DDI_CMD_AMBIENT = 35,
    DDI_CMD_SET_MATERIAL = 36,
    DDI_CMD_BATCH_LAST = 36,
    DDI_CMD_LIGHTS_RESET = 37,
    DDI_CMD_LIGHT_0 = 38,
    DDI_CMD_LIGHT_2 = 39,
    DDI_CMD_LIGHT_3 = 40,
    DDI_CMD_GET_ADAPTER_INFO = 41,
    DDI_CMD_GET_DISPLAY_MODE = 42,
    DDI_CMD_RELEASE_OBJECT = 43,
    DDI_CMD_MARKER = 44,
    DDI_CMD_NOP = 45,
    DDI_CMD_PERF_GRAPH_SAMPLE = 46,
    DDI_CMD_QUERY_BEGIN = 47,
    DDI_CMD_48 = 48,  // accepted and ignored
    DDI_CMD_QUERY_RELEASE = 49,
    DDI_CMD_QUERY_RESULT = 50,
    DDI_CMD_QUERY_END = 51,
    DDI_CMD_SHADER_OP = 52,
    DDI_CMD_SHADER_VALIDATE = 53,
    DDI_CMD_EFFECT_WIND = 54,
    DDI_CMD_SHADER_CACHE_LOAD = 55,
    DDI_CMD_SHADER_CACHE_SAVE = 56,
    DDI_CMD_CALLBACK = 57,
    DDI_CMDS = 58,
};

// Command results.
enum DdiResult : uint32_t {
    DDI_RESULT_OK = 0,
    DDI_RESULT_APPLY_FAILED = 1,    // applying the settings failed (the device is lost)
    DDI_RESULT_DEVICE_LOST = 2,     // counted as done
    DDI_RESULT_RESOURCES_LOST = 3,  // a draw batch was skipped; counted as done
    DDI_RESULT_NO_DEVICE = 4,       // or an adapter index out of range
    DDI_RESULT_NO_D3D = 5,
    DDI_RESULT_BAD_MODE = 6,
    DDI_RESULT_FAILED = 7,
    DDI_RESULT_OUT_OF_VIDEO_MEMORY = 8,
    DDI_RESULT_QUERY_NOT_READY = 9,  // creation failed, not ready, or still referenced
    DDI_RESULT_QUERY_EMPTY = 10,
    DDI_RESULT_NO_HANDLER = 11,
};

#pragma pack(push, 4)

struct DdiCmd {
    uint32_t size;
    uint32_t type;
};

struct DdiCmdSetTexture {
    DdiCmd header;
    CDxTexture* texture;  // null unbinds
    uint32_t slot;
};

struct DdiCmdClear {
    DdiCmd header;
    uint32_t flags;  // 1 colour, 2 depth, 4 stencil
    uint32_t color;
};

// Followed by count planes of four floats.
struct DdiCmdSetClipPlanes {
    DdiCmd header;
    uint32_t apply;
    uint32_t count;
};

struct DdiCmdCopySurface {
    DdiCmd header;
    CDxTexture* source;  // null: the back buffer
    CDxTexture* dest;    // null: the back buffer
};

struct DdiCmdCopyDepth {
    DdiCmd header;
    CDxTexture* restore;
    CDxTexture* depth;
    CDxTexture* dest;
    float range[2];
};

struct DdiCmdFloat {
    DdiCmd header;
    float value;
};

struct DdiCmdWord {
    DdiCmd header;
    uint32_t value;
};

struct DdiCmdDrawTriangles {
    DdiCmd header;
    float transform[16];
    uint32_t vertexCount;
    const float* vertices;  // 12-byte positions
    uint32_t triangleCount;
    const uint32_t* indices;
};

struct DdiCmdMappingParams {
    DdiCmd header;
    uint32_t set;
    float a[4];
    float b[4];
    float c[4];
    float range[6];  // min x, max x, min y, max y, min z, max z
    float s;
};

struct DdiCmdGetDriverVersion {
    DdiCmd header;
    uint32_t* vendorId;
    uint64_t* version;
};

struct DdiCmdGetWindow {
    DdiCmd header;
    uint32_t* window;
};

struct DdiCmdIme {
    DdiCmd header;
    uint32_t command;  // 0..6
    uintptr_t a;
    uint32_t b;
};

struct DdiCmdOpen {
    DdiCmd header;
    uint32_t adapter;
    uint32_t mode;
    uint32_t flags;  // DDI_OPEN_*
    uint32_t width;
    uint32_t height;
    void** results;  // three words, cleared by the open
};

struct DdiCmdTriple {
    DdiCmd header;
    uint32_t value[3];
};

// The read-back callback: the caller's bits, the format and {width, height}
// asked for, then the surface's bits (null when none could be read), GR
// format, {width, height} and row pitch.
using DdiReadFrameCallback = void (*)(void* callerBits, uint32_t format, const uint32_t* dims,
                                      const void* surfaceBits, uint32_t surfaceFormat, const uint32_t* surfaceDims,
                                      int32_t surfacePitch);

struct DdiCmdReadFrame {
    DdiCmd header;
    DdiReadFrameCallback callback;
    uint32_t format;
    uint32_t dims[2];
    void* bits;
};

struct DdiCmdSetRenderTargets {
    DdiCmd header;
    uint32_t count;
    CDxTexture* texture[4];  // the first count are read
    CDxTexture* depth;
    uint32_t useDepth;
};

struct DdiCmdScissor {
    DdiCmd header;
    int32_t left, top, right, bottom;  // all four -1: off
};

struct DdiCmdShaderConstant {
    DdiCmd header;
    float value[4];
    uint32_t token;
};

struct DdiCmdViewport {
    DdiCmd header;
    float x0, y0, x1, y1;
    uint32_t apply;
};

struct DdiCmdGlobalVector {
    DdiCmd header;
    float x, y, z, scale;
};

// A draw batch: this header, then the batch's records in the same bytes;
// total counts them all, header included.
struct DdiCmdBatch {
    DdiCmd header;
    uint32_t total;
};

// Inside a batch: the material (shader id) and texture set of the draws
// that follow, until the next such record.
struct DdiCmdSetMaterial {
    DdiCmd header;
    uint32_t materialId;
    uint32_t submodelFlags;
};

struct DdiCmdSetTextureSet {
    DdiCmd header;
    uint32_t textureSetId;
};

// The ambient light of the draws that follow: 12 floats added to the
// summed ambient light of a draw whose light mask holds bit 63.
struct DdiCmdAmbient {
    DdiCmd header;
    float ambient[12];
};

// One draw, followed by extraCount 32-bit tokens and then extraCount
// 16-byte values (the submodel's parameters); records of the world types
// carry a 3 x 4 world transform after those.
struct DdiCmdDraw {
    DdiCmd header;
    uint32_t modelId;  // DDI_INVALID_ID: none
    uint32_t submodel;
    uint32_t geometryId;
    uint32_t vertexBufferId;  // DDI_INVALID_ID for a dynaset
    uint32_t matrixId;
    uint32_t renderFlags;
    uint32_t passFlags;
    uint32_t stateValue;  // a packed colour
    uint32_t run;         // the batch's running count of state changes
    uint32_t unused0;
    uint64_t lightMask;
    uint64_t windMask;
    uint32_t technique[2];
    uint32_t extraValue;
    uint32_t itemFlags;
    // The passes to draw: from the first up to (not including) the end,
    // unsigned; an end of 0xFFFFFFFF draws every pass from the first.
    uint32_t firstPass;
    uint32_t passEnd;
    const uint32_t* extraTokens;
    const float (*extraValues)[4];
    uint32_t extraCount;
    uint32_t unused1;
};

struct DdiCmdLight {
    DdiCmd header;
    uint32_t index;
    // The light record follows (32, 96 or 68 bytes by type).
};

struct DdiCmdAdapterInfo {
    DdiCmd header;
    uint32_t adapter;
    uint32_t capacity;  // characters
    char16_t* text;
    uint32_t* flags;
    uint32_t* value;
};

struct DdiCmdDisplayMode {
    DdiCmd header;
    uint32_t adapter;
    uint32_t index;
    uint32_t* width;
    uint32_t* height;
    uint32_t* colorBits;
    uint32_t* refreshRate;
};

struct DdiCmdReleaseObject {
    DdiCmd header;
    uint32_t kind;
    uint32_t id;
};

// Followed by the text with its terminator, padded to 4 bytes.
struct DdiCmdMarker {
    DdiCmd header;
    uint32_t color;
};

struct DdiCmdGraphSample {
    DdiCmd header;
    uint32_t graphId;
    const void* values;
};

struct DdiCmdQuery {
    DdiCmd header;
    IDirect3DQuery9** slot;
};

struct DdiCmdQueryResult {
    DdiCmd header;
    IDirect3DQuery9** slot;
    float* time;  // the shader time of the frame, or null
    uint32_t* result;
};

struct DdiCmdWind {
    DdiCmd header;
    float vector[4];
    float a, b;
    uint32_t index;
};

struct DdiCmdShaderCacheLoad {
    DdiCmd header;
    const void* data;
    uint32_t size;
    uint32_t* keys;  // out, may be null: the keys loaded, or DX9_SHADER_CACHE_REFUSED
};

struct DdiCmdPointer {
    DdiCmd header;
    void* pointer;
};

using DdiCallbackProc = void (*)(void* argument);

// Shows (1) or hides (0) the performance graph overlay.
struct DdiCmdPerfGraphs {
    DdiCmd header;
    uint32_t on;
};

// A sample of a performance graph, followed by count values: the record
// carries its own copy, so the graph's array may change before it runs.
struct DdiCmdPerfGraphSample {
    DdiCmd header;
    uint32_t id;
    uint32_t count;
};

struct DdiCmdCallback {
    DdiCmd header;
    DdiCallbackProc proc;
    void* argument;
};

#pragma pack(pop)

static_assert(sizeof(DdiCmdOpen) % 4 == 0 && sizeof(DdiCmdSetRenderTargets) % 4 == 0 &&
              sizeof(DdiCmdDrawTriangles) % 4 == 0 && sizeof(DdiCmdQueryResult) % 4 == 0);
static_assert(sizeof(DdiCmdMappingParams) == 88);
static_assert(sizeof(DdiCmdSetMaterial) == 16 && sizeof(DdiCmdSetTextureSet) == 12 && sizeof(DdiCmdDraw) % 4 == 0);
// The bytes a draw record's parameters add.
constexpr uint32_t DDI_DRAW_EXTRA_BYTES = 20;
constexpr uint32_t DDI_DRAW_WORLD_BYTES = 48;

// Open flags.
constexpr uint32_t DDI_OPEN_NO_VENDOR_LIBRARIES = 0x1;
constexpr uint32_t DDI_OPEN_NO_RENDER_THREAD = 0x4;
