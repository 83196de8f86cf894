/*
 * Allocates and frees a submodel's render data; creation sets the scalar fields by hand because
 * only the two arrays have initialisers in the struct.
 */
#include "Engine/Gr/Dev/GrDevSubmodel.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

GrSubmodelRenderData* GrSubmodelRenderDataCreate() {
    GrSubmodelRenderData* data = MemNew<GrSubmodelRenderData>(MemCategoryGetDDI());
    data->word = 0;
    data->renderState = GR_DEFAULT_RENDER_STATE;
    data->color = 0xFFFFFFFF;
    data->extra[0] = data->extra[1] = 0;
    return data;
}

void GrSubmodelRenderDataDestroy(GrSubmodelRenderData* data) { MemDelete(data); }
