// Visibility contexts: cameras whose visibility the multi-camera path
// resolves together (GrDevVisible.cpp).

#include "Engine/Gr/Dev/GrDevVisContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"

// The camera and flags are const members, so a context serves one camera with one set of flags for
// its whole life; the rest starts from the in-class initialisers.
GrVisContext::GrVisContext(GrCamera* camera, uint32_t flags) : m_camera(camera), m_flags(flags) {}

GrVisContext* IGrDeviceVisContextCreate(GrCamera* camera, uint32_t flags) {
    // One assert for each forbidden bit, so that the message names the flag that was passed.
    ASSERTMSG(!(flags & GR_RENDER_VIS_LOAD_SOURCE), "!(renderFlags & GR_RENDER_VIS_LOAD_SOURCE)");
    ASSERTMSG(!(flags & GR_RENDER_VIS_LOAD_REFLECTIONS), "!(renderFlags & GR_RENDER_VIS_LOAD_REFLECTIONS)");
    ASSERTMSG(!(flags & GR_RENDER_VIS_STORE_SOURCE), "!(renderFlags & GR_RENDER_VIS_STORE_SOURCE)");
    ASSERTMSG(!(flags & GR_RENDER_VIS_STORE_ONLY), "!(renderFlags & GR_RENDER_VIS_STORE_ONLY)");
    ASSERTMSG(!(flags & GR_RENDER_VIS_STORE_REFLECTIONS), "!(renderFlags & GR_RENDER_VIS_STORE_REFLECTIONS)");
    GrVisContext* context = MemNew<GrVisContext>(MemCategoryGetGrUmbra(), camera, flags);
    // This reference is handed to the caller, who gives it up when done with the context.
    context->AddRef();
    return context;
}
