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

// Turns material animation records into texture matrices and hands them to the scene port.
// TickUvAnimation evaluates each record from the model's absolute time, so no animation state
// builds up between ticks, and then pushes the stored fixed transforms. ModelUvAnimEvaluate
// chooses between a plain transform and a flipbook by a record flag; the flipbook may also yield
// values for blending two cells. The setters that search by material, blit id or texture all end
// in SetTextureTransform, which stores one entry per submodel and input and pushes it at once.
constexpr uint32_t UVANIM_BLEND_FRAMES = 0x2;
constexpr uint32_t UVANIM_TRANSFORM_MODE = 0x4;
// The render model keeps texture transforms for inputs 0 to 3.
constexpr uint32_t UVANIM_INPUTS_MAX = 4;

// Remainder after division by 1, with the sign of the dividend.
float UvAnimFraction(float v) { return std::fmod(v, 1.0f); }

void UvAnimIdentity(float rows[3][4]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r][c] = r == c ? 1.0f : 0.0f;
}

// Scrolls, scales and turns without a flipbook. The record's fields are used differently here than
// in UvAnimFlipbookMode: scrollFreq and scaleFreq hold the values a scale swings between, not
// frequencies.
void UvAnimTransformMode(const ModelMaterialTexTransformV65& r, float t, float rows[3][4]) {
    const float a1 = r.scroll[0], a2 = r.scroll[1], a3 = r.scrollFreq[0], a4 = r.scrollFreq[1];
    const float a5 = r.scale[0], a6 = r.scale[1], a7 = r.scaleFreq[0], a8 = r.scaleFreq[1], a9 = r.rotate;
    const float offsetU = UvAnimFraction(a1 * t), offsetV = UvAnimFraction(a2 * t);
    float sv = 1.0f, su = 1.0f;
    // The scale swings around a4 by the distance to a3: 1 and 1.5 give 1.0 to 2.0. Dividing the
    // phase by span makes a6 the peak rate of change whatever the span, and equal values leave the
    // scale at 1 rather than divide by zero.
    if (const float span = std::fabs(a4 - a3); span > 0.0f)
        sv = a4 + span * std::sin(t * a6 / span);
    if (const float span = std::fabs(a8 - a7); span > 0.0f)
        su = a8 + span * std::sin(t * a5 / span);
    const float c = a9 != 0.0f ? std::cos(a9 * t) : 1.0f;
    const float s = a9 != 0.0f ? std::sin(a9 * t) : 0.0f;
    // The translation takes the scaled and turned centre away, so (0.5, 0.5) lands on (offsetU,
    // offsetV); no half is added back as in the flipbook mode. The zero third row does not matter
    // to UvAnimPush, which sends two rows.
    const float out[3][4] = {{c * su, -s * sv, 0.0f, offsetU - 0.5f * (c * su - s * sv)},
                             {s * su, c * sv, 0.0f, offsetV - 0.5f * (c * sv + s * su)},
                             {0.0f, 0.0f, 0.0f, 0.0f}};
    std::memcpy(rows, out, sizeof(out));
}

// The flipbook cell of frame: (column / columns, row / rows).
void UvAnimCell(int64_t frame, int64_t columns, int64_t rows, float* u, float* v) {
    *u = static_cast<float>(frame % columns) / static_cast<float>(columns);
    *v = static_cast<float>(frame / columns) / static_cast<float>(rows);
}

// Steps past what an int64 holds are taken modulo the count in double.
constexpr double UVANIM_STEPS_EXACT = 9.0e18;

// Builds the matrix in order: cell offset, scroll, scale, then turn. Returns true only when blend
// was filled; otherwise blend is left unwritten and must not be read.
bool UvAnimFlipbookMode(const ModelMaterialTexTransformV65& r, uint32_t startFrame, double t, float rows[3][4],
                        float blend[4]) {
    // Float time is enough for the waves below; the frame step uses the double.
    const float time = static_cast<float>(t);
    const float a1 = r.scroll[0], a2 = r.scroll[1], a3 = r.scrollFreq[0], a4 = r.scrollFreq[1];
    const float a5 = r.scale[0], a6 = r.scale[1], a7 = r.scaleFreq[0], a8 = r.scaleFreq[1];
    const float a9 = r.rotate, a10 = r.rotate2;
    const double rate = r.fps;
    const int64_t count = r.count, columns = r.columns, rowCount = r.rows;
    float cellU = 0.0f, cellV = 0.0f;
    bool blended = false;
    // A flipbook without frames, columns or rows, or with a rate that is not
    // a number, stays on its first cell. The step count is kept in double
    // and the frame taken modulo the count there: after hours, t x rate no
    // longer fits a float's (or an int's) integers.
    const double position = t * rate;
    const double steps = std::floor(position);
    if (rate != 0.0 && count > 0 && columns > 0 && rowCount > 0 && std::isfinite(steps)) {
        int64_t frame;
        // The limit lies below the int64 maximum of about 9.22e18, so the cast is defined. With 16
        // frames, start frame 3 and step 20, the frame is (4 + 3) % 16 = 7, which on a 4 by 4 grid
        // is cell (0.75, 0.25).
        if (std::fabs(steps) < UVANIM_STEPS_EXACT) {
            frame = (static_cast<int64_t>(steps) % count + startFrame) % count;
        } else {
            frame = static_cast<int64_t>(std::fmod(std::fmod(steps, static_cast<double>(count)) + startFrame,
                                                   static_cast<double>(count)));
        }
        // A remainder keeps the sign of its dividend, so time running backwards gives negative
        // frames: -1 of 16 becomes 15.
        if (frame < 0)
            frame += count;
        UvAnimCell(frame, columns, rowCount, &cellU, &cellV);
        if (r.flags & UVANIM_BLEND_FRAMES) {
            float nextU, nextV;
            // The last frame blends into the first. On a 4 by 4 grid with 16 frames, frame 15
            // therefore gives a difference of (-0.75, -0.75).
            UvAnimCell((frame + 1) % count, columns, rowCount, &nextU, &nextV);
            blend[0] = nextU - cellU;
            blend[1] = nextV - cellV;
            // The part of the step already passed: position 20.25 gives 0.25.
            blend[2] = static_cast<float>(position - std::trunc(position));
            blend[3] = -1.0f;
            blended = true;
        }
    }
    // A zero frequency means a steady scroll at a1 per unit of time; any other makes a1 the
    // amplitude of a swing.
    float offsetU = cellU + (a3 != 0.0f ? std::sin(a3 * time) * a1 : a1 * time);
    float offsetV = cellV + (a4 != 0.0f ? std::sin(a4 * time) * a2 : a2 * time);
    float su = 1.0f, sv = 1.0f;
    if (a7 != 0.0f) {
        su = std::sin(a7 * time) * a5 + 1.0f;
        // A scale of exactly zero would collapse the axis to a single texture coordinate, so it is
        // replaced by 1.
        su = su == 0.0f ? 1.0f : su;
    }
    // Moves back by half the growth so that scaling stays centred: at su = 1.5 the offset drops by
    // 0.25, and 0.5 * 1.5 - 0.25 is 0.5 again.
    offsetU -= (su - 1.0f) * 0.5f;
    if (a8 != 0.0f) {
        sv = std::sin(a8 * time) * a6 + 1.0f;
        sv = sv == 0.0f ? 1.0f : sv;
    }
    offsetV -= (sv - 1.0f) * 0.5f;
    UvAnimIdentity(rows);
    rows[0][0] = su;
    rows[0][3] = offsetU;
    rows[1][1] = sv;
    rows[1][3] = offsetV;
    if (a10 != 0.0f || a9 != 0.0f) {
        // Rotate about (0.5, 0.5): the matrix, then -0.5, the turn, +0.5.
        const float angle = a10 != 0.0f ? std::sin(a10 * time) * a9 : a9 * time;
        const float c = std::cos(angle), s = std::sin(angle);
        const float u = offsetU - 0.5f, v = offsetV - 0.5f;
        // The turn is applied after the scale, so each column carries the scale of its own axis.
        // These lines replace the unrotated values written above.
        rows[0][0] = c * su;
        rows[0][1] = -s * sv;
        rows[0][3] = c * u - s * v + 0.5f;
        rows[1][0] = s * su;
        rows[1][1] = c * sv;
        rows[1][3] = s * u + c * v + 0.5f;
    }
    return blended;
}

void UvAnimPush(GrModel* model, uint32_t submodel, uint32_t input, const float rows[3][4]) {
    IModelScenePort* scene = ModelScenePort();
    // Without a scene or a render model the push is dropped. A fixed transform is not lost by
    // this, since each tick pushes it again from the stored list.
    if (!scene || !model || input >= UVANIM_INPUTS_MAX)
        return;
    const float two[2][4] = {{rows[0][0], rows[0][1], rows[0][2], rows[0][3]},
                             {rows[1][0], rows[1][1], rows[1][2], rows[1][3]}};
    scene->ModelSetTextureTransform(model, submodel, input, two);
}

}  // namespace

bool ModelUvAnimEvaluate(const ModelMaterialTexTransformV65& record, uint32_t startFrame, double t, float rows[3][4],
                         float blend[4]) {
    // The transform mode takes precedence: with this flag set, the flipbook fields and the frame
    // blending flag are not looked at, and blend stays unwritten.
    if (record.flags & UVANIM_TRANSFORM_MODE) {
        UvAnimTransformMode(record, static_cast<float>(t), rows);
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
    // Repeated every tick because the loop above may just have written to the same input.
    for (const ModelTextureTransform& fixed : m_looks.textureTransforms)
        UvAnimPush(m_model, fixed.submodel, fixed.input, fixed.matrix.m);
}

void CModel::SetTextureTransform(uint32_t submodel, uint32_t input, const Matrix43& transform) {
    ASSERTMSG(input < UVANIM_INPUTS_MAX, "texInputIndex < GR_MODEL_MAX_TEXTURE_TRANSFORMS");
    ModelTextureTransform* found = nullptr;
    // Setting the same submodel and input again replaces the matrix instead of adding an entry, so
    // the list holds at most one per pair.
    for (ModelTextureTransform& entry : m_looks.textureTransforms)
        if (entry.submodel == submodel && entry.input == input)
            found = &entry;
    if (found)
        found->matrix = transform;
    else
        m_looks.textureTransforms.Add({submodel, input, transform});
    // Pushed right away so that the change does not wait for the next tick.
    UvAnimPush(m_model, submodel, input, transform.m);
}

void CModel::SetTextureTransformBySubmodel(uint64_t submodelToken, uint32_t input, const Matrix43& transform) {
    // Zero stands for no material here, not for all of them.
    if (!submodelToken)
        return;
    // Several submodels may share a material, so the search goes on after a match.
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
        // Stops at the render model's limit as well, which also keeps SetTextureTransform's
        // assertion on the input satisfied.
        for (uint32_t k = 0; k < inputs && k < UVANIM_INPUTS_MAX; ++k) {
            ModelTextureDataV65 texture;
            // Copied out before use, as TickUvAnimation does with its packed record.
            std::memcpy(&texture, &material->textures[k], sizeof(texture));
            // Every input with this blit id is set, not just the first.
            if (texture.blitId == slot)
                SetTextureTransform(i, k, transform);
        }
    }
}

uint32_t CModel::SetTextureTransformByTexture(uint64_t textureToken, const Matrix43& transform) {
    uint32_t set = 0;
    if (!textureToken)
        return set;
    for (uint32_t i = 0; i < m_submodelData.Count(); ++i) {
        const ModelMaterialDataV65* material = m_submodelData[i].material;
        if (!material)
            continue;
        for (uint32_t k = 0; k < material->texturesCount && k < UVANIM_INPUTS_MAX; ++k) {
            ModelTextureDataV65 texture;
            std::memcpy(&texture, &material->textures[k], sizeof(texture));
            if (texture.token == textureToken) {
                SetTextureTransform(i, k, transform);
                // Counts inputs, not submodels: a material using the texture in two inputs adds 2.
                ++set;
            }
        }
    }
    return set;
}

// Searches the constants the materials declare, in submodel order, and the first match wins even
// if a later material declares another value. When nothing matches, value is left as it was.
bool CModel::GetDeclaredMaterialConstant(uint32_t key, float value[4]) const {
    for (uint32_t i = 0; i < m_submodelData.Count(); ++i) {
        const ModelMaterialDataV65* material = m_submodelData[i].material;
        if (!material)
            continue;
        for (uint32_t c = 0; c < material->constantsCount; ++c) {
            ModelConstantDataV65 constant;
            std::memcpy(&constant, &material->constants[c], sizeof(constant));
            if (constant.name == key) {
                std::memcpy(value, constant.value, sizeof(constant.value));
                return true;
            }
        }
    }
    return false;
}
