// The shader objects and caches that a device context holds between the
// shader state's start-up and shutdown.

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"

struct DxShaderSet {
    uint32_t reserved = 0;
};

void Dx9ShaderSetCreate(DxContext* context) {
    if (!context->shaders)
        context->shaders = MemNew<DxShaderSet>(MemCategoryGetGrMaterial());
}

void Dx9ShaderSetDestroy(DxContext* context) {
    MemDelete(context->shaders);
    context->shaders = nullptr;
}
