#pragma once
// Draw batches on the Direct3D 9 device. A batch (the records of one render
// pass, Dx9DdiCmd.h) runs in two phases: the build walks its records once,
// outputs every draw's geometry into buffers and links the draws into one
// execution order that keeps the order of state runs but groups draws of
// equal vertex format inside a run (four groups a run); the loop then walks
// that order, selects shader passes (a multi-pass material draws each item
// with all its passes before the next), sends only the state that changed,
// sets the per-draw constants, merges runs of equal draws of one geoset
// into instanced draws, and draws.
//
// The per-draw lights and winds come from the context's light and point-
// wind tables, which the light and wind commands fill.
//
// Everything runs on the thread that executes the driver's commands.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9DdiCmd.h"

struct DxContext;
struct Dx9PassResult;

constexpr uint32_t DX_LIGHTS = 64;
constexpr uint32_t DX_EFFECT_WINDS = 64;
constexpr uint32_t DX_LIGHT_FLOATS = 24;
constexpr uint32_t DX_WIND_FLOATS = 6;
constexpr uint32_t DX_MAX_POINT_WINDS = 4;
constexpr uint32_t DX_LIGHT_REGISTER_BUDGET = 16;
// Light types.
constexpr uint32_t DX_LIGHT_POINT = 0;
constexpr uint32_t DX_LIGHT_AMBIENT = 2;
constexpr uint32_t DX_LIGHT_SPOT = 3;
// Bit 63 of a light mask adds the draw's ambient record.
constexpr uint64_t DX_LIGHT_MASK_AMBIENT = 1ull << 63;
// At most this many instances in one instanced draw.
constexpr uint32_t DX_MAX_INSTANCES = 400;
// The instance format bits of a vertex format code.
constexpr uint32_t DX_FVF_INSTANCE_TRANSFORM = 0x200000;
constexpr uint32_t DX_FVF_INSTANCE_COLOR = 0x600000;

struct DxLight {
    uint32_t type;
    float data[DX_LIGHT_FLOATS];
};

struct DxEffectWind {
    uint32_t type;
    float data[DX_WIND_FLOATS];
};

// What the geometry output reports into a draw's item.
struct Dx9DrawOutput {
    uint32_t flags;  // DX9_OUTPUT_*
    uint32_t fvf;    // vertex format code: the item's group key
    CDxBufferAlloc* vertexAlloc;
    CDxBufferAlloc* indexAlloc;
    uint32_t vertexCountUsed;
};
constexpr uint32_t DX9_OUTPUT_CPU_SKINNED = 0x1;
constexpr uint32_t DX9_OUTPUT_NO_BONE_INDICES = 0x2;
// The vertices are written in world space (a dynaset that placed them
// itself): drawn with the identity as their world, not the model's.
constexpr uint32_t DX9_OUTPUT_WORLD_VERTICES = 0x4;

// The geometry output of a draw record (geosets for types 32 and 34,
// dynasets for 31 and 33) and the vertex declaration of a format code: the
// geometry modules install them.
using Dx9GeometryOutputProc = void (*)(DxContext* context, const DdiCmdDraw& draw, uint32_t submodelFlags,
                                       Dx9DrawOutput* out);
using Dx9DeclarationProc = void (*)(DxContext* context, uint32_t fvf);
void Dx9DrawSetGeometryOutput(Dx9GeometryOutputProc geoset, Dx9GeometryOutputProc dynaset);
void Dx9DrawSetDeclarationProc(Dx9DeclarationProc proc);

// What the draw path reads of the scene: the camera of a matrix id, a
// model's bone palette for a submodel (3 x 4 transforms; the first is the
// world transform) and its instances. The render-scene modules install it.
struct Dx9SceneAccess {
    bool (*getCamera)(uint32_t matrixId, float view[16], float projection[16], float eye[4], float values[2]);
    // Bones in palette (12 floats each); 0 when the model has none.
    uint32_t (*getBonePalette)(uint32_t modelId, uint32_t submodel, const float** palette);
    // Instance count N (0: none), transforms (12 floats each), colours or
    // null, visible count V and the visibility bits.
    void (*getInstances)(uint32_t modelId, uint32_t submodel, uint32_t* count, const float** transforms,
                         const uint32_t** colors, uint32_t* visible, const uint32_t** visibility);
    // The file a model was loaded from (0: unknown; named in messages) and
    // the number of a submodel's texture inputs with transforms.
    uint32_t (*getFileId)(uint32_t modelId);
    // Holds a model's instance data still while an instanced draw reads it.
    void (*lockModel)(uint32_t modelId);
    void (*unlockModel)(uint32_t modelId);
    uint32_t (*getTexTransformCount)(uint32_t modelId, uint32_t submodel);
};
void Dx9DrawSetSceneAccess(const Dx9SceneAccess& access);
const Dx9SceneAccess& Dx9DrawGetSceneAccess();

// One draw of a batch, in the build's item array.
struct Dx9BatchItem {
    const DdiCmdDraw* draw;
    const DdiCmdSetTextureSet* textureSet;
    const DdiCmdSetMaterial* material;
    const DdiCmdAmbient* ambient;
    const DdiCmdQuery* queryBegin;
    const DdiCmdQuery* queryEnd;
    const DdiCmdQueryResult* queryStatus;
    Dx9DrawOutput output;
    int32_t next;  // the next item in execution order, -1 at the end
};

// The selected-draw state: what the loop last set, carried from batch to batch.
struct DxDrawState {
    bool ready;
    uint32_t blendOp;
    uint32_t depthFunc;
    uint32_t depthBias;
    uint32_t srgbWrite;
    uint32_t multisampleWord;
    const DdiCmdSetTextureSet* boundTextureSet;
    uint32_t boundPass;
    const DdiCmdDraw* item;
    const DdiCmdSetMaterial* shader;  // null: the pass sequence ended
    int32_t sequenceFirst;
    uint32_t pass;
    uint32_t technique[2];
    uint32_t matrixId;
    float view[16];
    float projection[16];
    float viewProjection[16];
    float world[16];
    float eye[4];
    float cameraValues[2];
    int32_t pointLights[8];
    uint32_t pointLightCount;
    int32_t spotLights[5];
    uint32_t spotLightCount;
    float ambient[24];
    int32_t winds[DX_MAX_POINT_WINDS];
    uint32_t windCount;
    uint32_t vsConstants[62];  // (count << 16) | first register, -1 unused
    bool instancingActive;
    DxLight lights[DX_LIGHTS];
    DxEffectWind effectWinds[DX_EFFECT_WINDS];
};

// The batch command: 0 done, 2 the device is lost, 3 a lost device was met
// while drawing, or the error of beginning the scene.
uint32_t Dx9DrawBatch(DxContext* context, const DdiCmdBatch* batch);
// The build alone: the items made (tests).
uint32_t Dx9DrawBatchBuild(DxContext* context, const DdiCmdBatch* batch);
const Dx9BatchItem* Dx9DrawGetItems(uint32_t* count, int32_t* head);
void Dx9DrawStateReset(DxContext* context);

// ---- Lights, winds and per-draw constants ----

// Chooses the lights of a light mask that fit the 16 light registers.
void Dx9SelectLights(DxContext* context, uint64_t mask, const DdiCmdAmbient* ambient);
void Dx9SelectWinds(DxContext* context, uint64_t mask);
void Dx9SetLightConstants(DxContext* context);
void Dx9SetWindConstants(DxContext* context);
// The texture transforms, camera, world and bone constants of a draw.
void Dx9SetTransformConstants(DxContext* context, const Dx9BatchItem& item, uint32_t fileId);
void Dx9SetColorWrite(DxContext* context, uint32_t passFlags, uint32_t submodelFlags);
void Dx9SetMaterialColor(DxContext* context, const DdiCmdDraw& draw);
void Dx9SetDepthStates(DxContext* context, uint32_t pass, uint32_t passFlags, uint32_t renderFlags,
                       uint32_t submodelFlags);
// The fade origin, time, steady and gust winds, and the draw's own values
// of the instance fade and animation parameters.
void Dx9SetTimeConstants(DxContext* context, const DdiCmdDraw& draw);
// The six haze vectors.
void Dx9SetHazeConstants(DxContext* context);
// The file id and texture-transform count of a draw's model (0 without one).
uint32_t Dx9DrawFileId(const DdiCmdDraw& draw);
uint32_t Dx9DrawTexTransformCount(const DdiCmdDraw& draw);
// The pass's pixel constants (pairs of id and register word) that the draw
// path computes; cached below register 32.
void Dx9SetPixelConstants(DxContext* context, const Dx9BatchItem& item, const TArray<uint32_t>* map);
void Dx9SetPsConstants(DxContext* context, uint32_t regWord, const float* values);
// Multisampling follows the draw's render flag 0x20000 on a multisampled device.
void Dx9SetMultisample(DxContext* context, uint32_t renderFlags);
// One vertex constant by register word (ids below 61 cached).
void Dx9SetVsConstants(DxContext* context, uint32_t regWord, const float* values);

// ---- Instancing ----

// The instanced draws made since the start, and the draws merged into them.
void Dx9InstanceCounts(uint64_t* instancedDraws, uint64_t* mergedDraws);
// Merges the items after *current that draw the same geoset with the same
// state into one instanced draw; *current becomes the last merged item.
// The instance format bits (0 when not instanced) and the merged masks.
uint32_t Dx9InstanceDraws(DxContext* context, Dx9BatchItem* items, int32_t* current, bool passHasToken6,
                          uint64_t* lightMask, uint64_t* windMask);

// Registers the batch, light and wind commands and the state reset.
void Dx9DrawStartup();
void Dx9DrawLightStartup();
