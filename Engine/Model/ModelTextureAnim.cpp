// Texture animation and fixed texture transforms. A material's texture
// input may scroll, pulse, rotate or step through a flipbook laid out on a
// grid; game code may also fix a texture transform of a submodel's input.
// Both end up as the input's texture transform in the render model, fixed
// transforms last so that they win over an animation of the same input.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelInt.h"

namespace {

constexpr uint32_t UVANIM_BLEND_FRAMES = 0x2;
constexpr uint32_t UVANIM_TRANSFORM_MODE = 0x4;
// The render model keeps texture transforms for inputs 0 to 3.
constexpr uint32_t UVANIM_INPUTS_MAX = 4;

// Remainder after division by 1, with the sign of the dividend.
double UvAnimFraction(double v) { return std::fmod(v, 1.0); }

void UvAnimIdentity(float rows[3][4]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r][c] = r == c ? 1.0f : 0.0f;
}

void UvAnimTransformMode(const ModelMaterialTexTransformV65& r, double t, float rows[3][4]) {
    const double a1 = r.scroll[0], a2 = r.scroll[1], a3 = r.scrollFreq[0], a4 = r.scrollFreq[1];
    const double a5 = r.scale[0], a6 = r.scale[1], a7 = r.scaleFreq[0], a8 = r.scaleFreq[1], a9 = r.rotate;
    const double offsetU = UvAnimFraction(a1 * t), offsetV = UvAnimFraction(a2 * t);
    double sv = 1.0, su = 1.0;
    if (const double span = std::fabs(a4 - a3); span > 0.0)
        sv = a4 + span * std::sin(t * a6 / span);
    if (const double span = std::fabs(a8 - a7); span > 0.0)
        su = a8 + span * std::sin(t * a5 / span);
    const double c = a9 != 0.0 ? std::cos(a9 * t) : 1.0;
    const double s = a9 != 0.0 ? std::sin(a9 * t) : 0.0;
    const double out[3][4] = {{c * su, -s * sv, 0.0, offsetU - 0.5 * (c * su - s * sv)},
                              {s * su, c * sv, 0.0, offsetV - 0.5 * (c * sv + s * su)},
                              {0.0, 0.0, 0.0, 0.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            rows[i][j] = static_cast<float>(out[i][j]);
}

// The flipbook cell of frame: (column / columns, row / rows).
void UvAnimCell(double frame, double columns, double rows, double* u, double* v) {
    *u = std::fmod(frame, columns) / columns;
    *v = std::floor(frame / columns) / rows;
}

bool UvAnimFlipbookMode(const ModelMaterialTexTransformV65& r, uint32_t startFrame, double t, float rows[3][4],
                        float blend[4]) {
    const double a1 = r.scroll[0], a2 = r.scroll[1], a3 = r.scrollFreq[0], a4 = r.scrollFreq[1];
    const double a5 = r.scale[0], a6 = r.scale[1], a7 = r.scaleFreq[0], a8 = r.scaleFreq[1];
    const double a9 = r.rotate, a10 = r.rotate2;
    const double rate = r.fps;
    const double count = r.count, columns = r.columns, rowCount = r.rows;
    double cellU = 0.0, cellV = 0.0;
    bool blended = false;
    // A flipbook without frames, columns or rows, or with a rate that is not
    // a number, stays on its first cell. The frame is taken modulo the count
    // in double: after hours, t x rate no longer fits a float's integers.
    const double steps = std::floor(t * rate);
    if (rate != 0.0 && count > 0.0 && columns > 0.0 && rowCount > 0.0 && std::isfinite(steps)) {
        double frame = std::fmod(steps + startFrame, count);
        if (frame < 0.0)
            frame += count;
        UvAnimCell(frame, columns, rowCount, &cellU, &cellV);
        if (r.flags & UVANIM_BLEND_FRAMES) {
            double nextU, nextV;
            UvAnimCell(std::fmod(frame + 1.0, count), columns, rowCount, &nextU, &nextV);
            blend[0] = static_cast<float>(nextU - cellU);
            blend[1] = static_cast<float>(nextV - cellV);
            blend[2] = static_cast<float>(UvAnimFraction(rate * t));
            blend[3] = -1.0f;
            blended = true;
        }
    }
    double offsetU = cellU + (a3 != 0.0 ? std::sin(a3 * t) * a1 : a1 * t);
    double offsetV = cellV + (a4 != 0.0 ? std::sin(a4 * t) * a2 : a2 * t);
    double su = 1.0, sv = 1.0;
    if (a7 != 0.0) {
        su = std::sin(a7 * t) * a5 + 1.0;
        su = su == 0.0 ? 1.0 : su;
    }
    offsetU -= (su - 1.0) * 0.5;
    if (a8 != 0.0) {
        sv = std::sin(a8 * t) * a6 + 1.0;
        sv = sv == 0.0 ? 1.0 : sv;
    }
    offsetV -= (sv - 1.0) * 0.5;
    double m[2][4] = {{su, 0.0, 0.0, offsetU}, {0.0, sv, 0.0, offsetV}};
    if (a10 != 0.0 || a9 != 0.0) {
        // Rotate about (0.5, 0.5): the matrix, then -0.5, the turn, +0.5.
        const double angle = a10 != 0.0 ? std::sin(a10 * t) * a9 : a9 * t;
        const double c = std::cos(angle), s = std::sin(angle);
        double turned[2][4];
        for (int j = 0; j < 4; ++j) {
            turned[0][j] = c * m[0][j] - s * m[1][j];
            turned[1][j] = s * m[0][j] + c * m[1][j];
        }
        turned[0][3] = c * (m[0][3] - 0.5) - s * (m[1][3] - 0.5) + 0.5;
        turned[1][3] = s * (m[0][3] - 0.5) + c * (m[1][3] - 0.5) + 0.5;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] = turned[i][j];
    }
    UvAnimIdentity(rows);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            rows[i][j] = static_cast<float>(m[i][j]);
    return blended;
}

void UvAnimPush(GrModel* model, uint32_t submodel, uint32_t input, const float rows[3][4]) {
    IModelScenePort* scene = ModelScenePort();
    if (!scene || !model || input >= UVANIM_INPUTS_MAX)
        return;
    const float two[2][4] = {{rows[0][0], rows[0][1], rows[0][2], rows[0][3]},
                             {rows[1][0], rows[1][1], rows[1][2], rows[1][3]}};
    scene->ModelSetTextureTransform(model, submodel, input, two);
}

}  // namespace

bool ModelUvAnimEvaluate(const ModelMaterialTexTransformV65& record, uint32_t startFrame, double t, float rows[3][4],
                         float blend[4]) {
    if (record.flags & UVANIM_TRANSFORM_MODE) {
        UvAnimTransformMode(record, t, rows);
        return false;
    }
    return UvAnimFlipbookMode(record, startFrame, t, rows, blend);
}

void CModel::TickUvAnimation() {
    const double t = m_time;
    for (const ModelUVAnim& anim : m_uvAnims) {
        ModelMaterialTexTransformV65 record;
        std::memcpy(&record, anim.record, sizeof(record));  // packed in the file
        float rows[3][4];
        float blend[4];
        if (ModelUvAnimEvaluate(record, anim.startFrame, t, rows, blend))
            SetMaterialConstant(MODEL_FLIPBOOK_BLEND_KEY, blend, false);
        // Inputs past the render model's four come from a damaged file.
        if (record.uvIndex < UVANIM_INPUTS_MAX)
            UvAnimPush(m_model, anim.submodel, record.uvIndex, rows);
    }
    for (const ModelTextureTransform& fixed : m_looks.textureTransforms)
        UvAnimPush(m_model, fixed.submodel, fixed.input, fixed.matrix.m);
}

void CModel::SetTextureTransform(uint32_t submodel, uint32_t input, const Matrix43& transform) {
    ASSERTMSG(input < UVANIM_INPUTS_MAX, "texInputIndex < GR_MODEL_MAX_TEXTURE_TRANSFORMS");
    ModelTextureTransform* found = nullptr;
    for (ModelTextureTransform& entry : m_looks.textureTransforms)
        if (entry.submodel == submodel && entry.input == input)
            found = &entry;
    if (found)
        found->matrix = transform;
    else
        m_looks.textureTransforms.Add({submodel, input, transform});
    UvAnimPush(m_model, submodel, input, transform.m);
}

void CModel::SetTextureTransformBySubmodel(uint64_t submodelToken, uint32_t input, const Matrix43& transform) {
    if (!submodelToken)
        return;
    for (uint32_t i = 0; i < m_submodelData.Count(); ++i)
        if (m_submodelData[i].material && m_submodelData[i].material->token == submodelToken)
            SetTextureTransform(i, input, transform);
}

void CModel::SetTextureTransformByName(uint64_t submodelToken, uint64_t slot, const Matrix43& transform) {
    if (!submodelToken)
        return;
    for (uint32_t i = 0; i < m_submodelData.Count(); ++i) {
        const ModelMaterialDataV65* material = m_submodelData[i].material;
        if (!material || material->token != submodelToken)
            continue;
        const uint32_t inputs = material->texturesCount;
        for (uint32_t k = 0; k < inputs && k < UVANIM_INPUTS_MAX; ++k) {
            ModelTextureDataV65 texture;
            std::memcpy(&texture, &material->textures[k], sizeof(texture));
            if (texture.blitId == slot)
                SetTextureTransform(i, k, transform);
        }
    }
}
