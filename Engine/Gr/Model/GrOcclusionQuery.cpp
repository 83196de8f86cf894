/*
 * Ties a hardware occlusion query to a submodel and turns what the device last wrote into a pixel
 * count. The device writes through the pointers handed out at the end, so the query must outlive
 * their use. Reading compares the stored arrival time with the same wrapping clock.
 */
#include "Engine/Gr/Model/GrOcclusionQuery.h"

#include <cfloat>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Model/GrModelInt.h"

namespace {

constexpr FileTime CYCLE_TICKS = 288000000000ull;

}  // namespace

GrOcclusionQuery::GrOcclusionQuery(uint32_t value) : m_value(value), m_arrival(FLT_MAX) {
    if (IDx9* ddi = DdiGetInterface())
        m_deviceId = ddi->QueryCreateOcclusion();
}

GrOcclusionQuery::~GrOcclusionQuery() {
    if (m_deviceId != -1)
        if (IDx9* ddi = DdiGetInterface())
            ddi->QueryReleaseRecorded(m_deviceId);
}

// The remainder is taken in whole ticks before narrowing: below 28800 a float still resolves about
// 0.002 seconds, which full file time would not allow.
float GrOcclusionQueryNow() {
    return static_cast<float>(static_cast<double>(TimeGetFileTimeUtc() % CYCLE_TICKS) / TIME_TICKS_PER_SECOND);
}

void GrModelCreateOcclusionQuery(GrModel* model, uint32_t submodelIndex, uint32_t value) {
    GrModel* m = GrModelCheck(model);
    ASSERTMSG(submodelIndex < m->m_submodel.Count(), "submodelIndex < m_submodel.Count()");
    GrSubmodel& sub = m->m_submodel[submodelIndex];
    ASSERTMSG(!sub.occlusionQuery, "submodel.occlusionQuery == NULL");
    sub.occlusionQuery = MemNew<GrOcclusionQuery>(MemCategoryGetUncategorized(), value);
    sub.occlusionQuery->AddRef();
}

int32_t GrModelGetOcclusionQueryResult(GrModel* model, uint32_t submodelIndex) {
    GrModel* m = GrModelCheck(model);
    ASSERTMSG(submodelIndex < m->m_submodel.Count(), "submodelIndex < m_submodel.Count()");
    GrOcclusionQuery* query = m->m_submodel[submodelIndex].occlusionQuery;
    ASSERTMSG(query, "submodel.occlusionQuery");
    if (query->m_arrival == FLT_MAX)
        return query->m_result;
    // The age within the cycle, so a result that arrived just before the
    // clock wrapped is not taken for one from the future.
    float age = std::fmod(GrOcclusionQueryNow() - query->m_arrival, GR_OCCLUSION_CYCLE_SECONDS);
    // An arrival at 28799 read at 1 gives -28798, and adding the cycle makes it 2 seconds, still
    // fresh.
    if (age < 0)
        age += GR_OCCLUSION_CYCLE_SECONDS;
    // The 0 is stored, so a count once found stale stays 0 until the device writes another.
    if (age > GR_OCCLUSION_MAX_AGE_SECONDS)
        query->m_result = 0;
    return query->m_result;
}

void IGrOcclusionQueryGetTargets(GrOcclusionQuery* query, int32_t* deviceId, int32_t** result, float** time) {
    *deviceId = query->m_deviceId;
    *result = &query->m_result;
    *time = &query->m_arrival;
}
