// Render compute of a link tree: the render models of a root and of all its
// linked descendants share one compute object, through which the scene asks
// the root for a pose; only the root carries it and stands on the animate
// list. The root's render model gets the bounds of the whole tree.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"

namespace {

constexpr uint32_t COMPUTE_PRIORITY = 16;
constexpr uint32_t COMPUTE_PRIORITY_HIGH = 20;
// Radius of a model that knows no sphere of its own, at scale 1.
constexpr float DEFAULT_RADIUS = 984.25f;

void ComputeRequest(void* user) { ModelRequestAnimation(static_cast<CModel*>(user)); }

struct Sphere {
    Coord3f center;
    float radius;
};

float TransformScale(const float m[12]) { return std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]); }

Coord3f TransformPoint(const float m[12], const float p[3]) {
    return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
            m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}

// The sphere of the animations playing in the model's layers, each layer
// pulling the sphere toward its own by its weight; false when no layer
// plays an animation with a sphere.
bool LayerSphere(const CModel* model, Sphere* out) {
    const ModelAnimComponent* component = model->m_animc;
    if (!component)
        return false;
    bool found = false;
    Coord3f center{};
    float radius = 0.0f;
    for (const ModelAnimLayer* layer : component->layers) {
        float value[4];
        layer->GetWeightedValue(value);
        if (!(value[3] > 0.0f))
            continue;
        if (!found) {
            center = {value[0], value[1], value[2]};
            radius = value[3];
            found = true;
            continue;
        }
        const float w = layer->GetWeight();
        center.x += (value[0] - center.x) * w;
        center.y += (value[1] - center.y) * w;
        center.z += (value[2] - center.z) * w;
        radius += (value[3] - radius) * w;
    }
    if (!found)
        return false;
    const float local[3] = {center.x, center.y, center.z};
    *out = {TransformPoint(model->m_transform, local), radius * TransformScale(model->m_transform)};
    return true;
}

// The sphere of a model without its children: its animations' sphere, else
// the geometry file's, else a default one around the model's position.
Sphere OwnSphere(const CModel* model) {
    Sphere animated;
    if (LayerSphere(model, &animated))
        return animated;
    const float scale = TransformScale(model->m_transform);
    const CModelFilePackData* pack = model->m_geomFile ? model->m_geomFile->GetPackData() : nullptr;
    const ModelFileDataV65* data = pack ? pack->m_chunkModl : nullptr;
    if (data && data->boundingSphere) {
        ModelBoundingSphereV65 sphere;
        std::memcpy(&sphere, data->boundingSphere, sizeof(sphere));
        if (sphere.radius > 0.0f)
            return {TransformPoint(model->m_transform, sphere.center), sphere.radius * scale};
    }
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    return {TransformPoint(model->m_transform, origin), DEFAULT_RADIUS * scale};
}

}  // namespace

CModel* CModel::LinkRoot() {
    CModel* root = this;
    while (root->IsLinked()) {
        ASSERTMSG(root->m_parent, "root->m_parent");
        root = root->m_parent;
    }
    ASSERTMSG(!root->m_parent, "!root->m_parent");
    return root;
}

// Linked children come with the link component; until then a tree is its
// root alone, and there are no descendants to strip or gather.
void CModel::StripCompute(bool) {}

void CModel::RefreshCompute(bool request) {
    IModelScenePort* scene = ModelScenePort();
    CModel* root = LinkRoot();
    const bool off = (root->m_flags & (MODEL_FLAG_SUPPRESSED | MODEL_FLAG_LOAD_OPTION_10)) != 0;
    const bool children = false;
    GrCompute* compute = nullptr;
    if (root->m_flags & MODEL_FLAG_HAS_COMPUTE) {
        ASSERTMSG(root->m_model, "root->m_model");
        if (off || (!root->AnimateIsNeeded(0, false) && !children)) {
            if (request)
                ModelRequestAnimation(root);
            GrCompute* attached = scene->ModelGetCompute(root->m_model);
            scene->ModelSetCompute(root->m_model, nullptr);
            if (attached)
                scene->ComputeRelease(attached);  // the root's own reference
            root->m_flags &= ~MODEL_FLAG_HAS_COMPUTE;
            ModelRemoveFromAnimateList(root);
            ModelComputeCountAdd(-1);
            root->StripCompute(request);
            return;
        }
        compute = scene->ModelGetCompute(root->m_model);
        scene->ComputeAddRef(compute);
    } else {
        if (!root->m_model || !scene)
            return;
        if (off || (!children && (!root->IsReady(2) || !root->AnimateIsNeeded(0, false)))) {
            if (request)
                ModelRequestAnimation(root);
            scene->ModelSetCompute(root->m_model, nullptr);
            root->StripCompute(request);
            return;
        }
        const uint32_t priority = (m_flags & MODEL_FLAG_COMPUTE_PRIORITY) ? COMPUTE_PRIORITY_HIGH : COMPUTE_PRIORITY;
        // The model keeps the creation's reference; the render model holds
        // its own.
        GrCompute* made = scene->ComputeCreate(&ComputeRequest, root, priority);
        if (request)
            ModelRequestAnimation(root);
        scene->ModelSetCompute(root->m_model, made);
        root->m_flags |= MODEL_FLAG_HAS_COMPUTE;
        if (!root->m_animateNode.link.IsLinked())
            ModelAddToAnimateList(root);
        ModelComputeCountAdd(1);
        compute = made;
        scene->ComputeAddRef(compute);
    }
    // The bounds of the tree, from the model the update was asked for.
    const Sphere sphere = OwnSphere(this);
    if (m_model) {
        const Coord3f& c = sphere.center;
        scene->ModelSetBounds(root->m_model, {c.x - sphere.radius, c.y - sphere.radius, c.z - sphere.radius},
                              {c.x + sphere.radius, c.y + sphere.radius, c.z + sphere.radius});
    }
    scene->ComputeRelease(compute);
}
