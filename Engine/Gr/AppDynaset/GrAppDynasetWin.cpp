#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/AppDynaset/GrAppDynasetInt.h"
#include "Services/IdMgr/IdMgr.h"

namespace {

// Dynasets are created by the application and released by whichever thread
// drops the last reference, the render thread included: the allocator locks.
IdMgr& AppDynasetRecordIds() {
    static IdMgr s_ids;
    return s_ids;
}

}  // namespace

GrAppDynasetData* GrAppDynasetDataCreate(uint32_t fvf, uint32_t alignment) {
    ASSERTMSG(alignment && !(alignment & (alignment - 1)), "alignment is a power of two");
    auto* data = static_cast<GrAppDynasetData*>(MEM_ALLOC_ZERO(sizeof(GrAppDynasetData), MemCategoryGetDDI()));
    data->fvf = fvf;
    data->alignShift = static_cast<uint8_t>(31 - __builtin_clz(alignment));
    data->id = AppDynasetRecordIds().Alloc();
    return data;
}

void GrAppDynasetDataDestroy(GrAppDynasetData* data) {
    ASSERTMSG(data, "appDynaset");
    ASSERTMSG(!data->indices, "appDynaset->indices == NULL");
    ASSERTMSG(!data->vertices, "appDynaset->vertices == NULL");
    AppDynasetRecordIds().Release(data->id);
    MEM_FREE(data);
}
