// The shader objects and caches that a device context holds between the
// shader state's start-up and shutdown, and the precache commands.

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/D3d9Programs.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"

namespace {

// What the device's saved shader keys depend on: the adapter and its
// driver, the shader versions and the constant registers that decide the
// bone palette and how large a generated shader may be.
Dx9ShaderCacheStamp Stamp(const DxContext* context) {
    // A change in one of these words gives the stamp different input, so anything added to what
    // generated shaders depend on belongs in this list too. The count passed on follows the
    // array's size by itself.
    const DxAdapterDesc& desc = context->desc;
    const uint32_t words[] = {desc.vendorId,           desc.deviceId,           desc.driverVersionHigh,
                              desc.driverVersionLow,   desc.vertexShaderVersion, desc.pixelShaderVersion,
                              desc.maxVertexConstants, desc.vs30InstructionSlots};
    return Dx9ShaderCacheMakeStamp(words, sizeof(words) / sizeof(words[0]), Dx9ShaderBoneCount(context));
}

// Fails unless both the shader set and the device exist. The record is cast without a check of its
// size, so the command must really carry a DdiCmdShaderCacheLoad.
uint32_t CmdCacheLoad(DxContext* context, const void* record, uint32_t) {
    const DdiCmdShaderCacheLoad& cmd = *static_cast<const DdiCmdShaderCacheLoad*>(record);
    if (!context->shaders || !context->device)
        return DDI_RESULT_FAILED;
    // A load without data first takes the current shaders off the device, so that their owners can
    // release them.
    if (!cmd.data)
        Dx9ShaderUnbind(context);
    const Dx9ShaderCacheStamp stamp = Stamp(context);
    D3d9ProgramBinaries programs;
    const uint32_t keys = Dx9VertexShaderCacheLoad(context->shaders->vertexShaders, context->device, cmd.data,
                                                   cmd.size, Dx9ShaderBoneCount(context), &stamp, &programs);
    // The programs of the draws, on a back end that links its own.
    if (programs.programs.Count())
        D3d9DeviceTakeProgramBinaries(context->device, programs);
    // The caller may leave out the result pointer when it has no use for the number.
    if (cmd.keys)
        *cmd.keys = keys;
    return DDI_RESULT_OK;
}

// Writes into the byte array that the command points to. The stamp is built by the same function
// as on loading, so both sides describe the device alike. Program binaries are added only when the
// device exists and hands them over; otherwise the cache gets null.
uint32_t CmdCacheSave(DxContext* context, const void* record, uint32_t) {
    const DdiCmdPointer& cmd = *static_cast<const DdiCmdPointer*>(record);
    if (!context->shaders || !cmd.pointer)
        return DDI_RESULT_FAILED;
    const Dx9ShaderCacheStamp stamp = Stamp(context);
    D3d9ProgramBinaries programs;
    const bool kept = context->device && D3d9DeviceGetProgramBinaries(context->device, &programs);
    Dx9VertexShaderCacheSave(context->shaders->vertexShaders, static_cast<TArray<uint8_t>*>(cmd.pointer), &stamp,
                             kept ? &programs : nullptr);
    return DDI_RESULT_OK;
}

// Preloading is optional work, so a missing shader set counts as success here, while validation
// below reports failure in that case.
uint32_t CmdShaderOp(DxContext* context, const void* record, uint32_t) {
    if (!context->shaders)
        return DDI_RESULT_OK;
    Dx9ShaderPreload(context, static_cast<const DdiCmdWord*>(record)->value);
    return DDI_RESULT_OK;
}

uint32_t CmdShaderValidate(DxContext* context, const void* record, uint32_t) {
    if (!context->shaders)
        return DDI_RESULT_FAILED;
    return Dx9ShaderCheckValid(context, static_cast<const DdiCmdWord*>(record)->value);
}

void ReleaseMaterial(DxContext* context, uint32_t, uint32_t id) { Dx9ShaderRelease(context, id); }

}  // namespace

// The palette takes what is left from c61 upwards, three registers per bone: 256 constants give
// (256 - 61) / 3 = 65 bones. The comparison keeps the unsigned subtraction from wrapping, so 61
// constants or fewer give 0.
uint32_t Dx9ShaderBoneCount(const DxContext* context) {
    const uint32_t constants = context->desc.maxVertexConstants;
    return constants > DX_CONST_BONES_REGISTER ? (constants - DX_CONST_BONES_REGISTER) / 3 : 0;
}

// Does nothing when the set exists, so Dx9ShaderInit can run again without losing the shader
// objects and caches.
void Dx9ShaderSetCreate(DxContext* context) {
    if (context->shaders)
        return;
    context->shaders = MemNew<DxShaderSet>(MemCategoryGetGrMaterial());
    context->shaders->registry = Dx9ShaderDataRegistryCreate();
    context->shaders->vertexShaders = Dx9VertexShaderCacheCreate();
}

void Dx9ShaderSetDestroy(DxContext* context) {
    DxShaderSet* set = context->shaders;
    if (!set)
        return;
    // The shader objects go first, while the set and both of its caches still exist, because this
    // call finds them through the context. The context's pointer is cleared last, and a second
    // call then returns at once.
    Dx9ShaderObjectsDestroyAll(context);
    Dx9VertexShaderCacheDestroy(set->vertexShaders);
    Dx9ShaderDataRegistryDestroy(set->registry);
    MemDelete(set);
    context->shaders = nullptr;
}

// Passing false puts null in the same five slots, so a handler added here is also removed by the
// same call.
void Dx9ShaderSetRegisterCommands(bool on) {
    DdiSetCommandHandler(DDI_CMD_SHADER_CACHE_LOAD, on ? &CmdCacheLoad : nullptr);
    DdiSetCommandHandler(DDI_CMD_SHADER_CACHE_SAVE, on ? &CmdCacheSave : nullptr);
    DdiSetCommandHandler(DDI_CMD_SHADER_OP, on ? &CmdShaderOp : nullptr);
    DdiSetCommandHandler(DDI_CMD_SHADER_VALIDATE, on ? &CmdShaderValidate : nullptr);
    DdiSetReleaseHandler(DDI_ID_MATERIAL, on ? &ReleaseMaterial : nullptr);
}
