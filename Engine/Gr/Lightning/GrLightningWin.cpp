/*
 * Creates zero-filled platform records, each with an id from one shared pool, and gives the id
 * back on destruction, which expects both arrays to be gone already.
 */
#include "Engine/Gr/Lightning/GrLightningWin.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/IdMgr/IdMgr.h"
#include "Services/Random/RandomGenerators.h"

namespace {

// Records may be released on another thread than the one creating them.
IdMgr& LightningRecordIds() {
    // Built on first use; C++ makes that initialisation safe between threads.
    static IdMgr s_ids;
    return s_ids;
}

}  // namespace

GrLightningPlatform* GrLightningPlatformCreate() {
    // The zero fill makes both array pointers start out null.
    auto* lightning =
        static_cast<GrLightningPlatform*>(MEM_ALLOC_ZERO(sizeof(GrLightningPlatform), MemCategoryGetGrGeometry()));
    lightning->id = LightningRecordIds().Alloc();
    return lightning;
}

void GrLightningPlatformDestroy(GrLightningPlatform* lightning) {
    ASSERTMSG(lightning, "lightning");
    ASSERTMSG(!lightning->bolts, "lightning->bolts == NULL");
    ASSERTMSG(!lightning->paths, "lightning->paths == NULL");
    LightningRecordIds().Release(lightning->id);
    MEM_FREE(lightning);
}

void GrLightningPlatformInit() { ThreadRandomSeed(0); }
