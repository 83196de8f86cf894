// Render compute of a link tree: the render models of a root and of all its
// linked descendants share one compute object, through which the scene asks
// the root for a pose; only the root carries it and stands on the animate
// list. The root's render model gets the bounds of the whole tree.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelLinkInt.h"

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
// the geometry file's; false when it has neither.
bool OwnSphere(const CModel* model, Sphere* out) {
    if (LayerSphere(model, out))
        return true;
    const float scale = TransformScale(model->m_transform);
    const CModelFilePackData* pack = model->m_geomFile ? model->m_geomFile->GetPackData() : nullptr;
    const ModelFileDataV65* data = pack ? pack->m_chunkModl : nullptr;
    if (data && data->boundingSphere) {
        ModelBoundingSphereV65 sphere;
        std::memcpy(&sphere, data->boundingSphere, sizeof(sphere));
        if (sphere.radius > 0.0f) {
            *out = {TransformPoint(model->m_transform, sphere.center), sphere.radius * scale};
            return true;
        }
    }
    return false;
}

// The smallest sphere holding both.
Sphere SphereUnion(const Sphere& a, const Sphere& b) {
    const Coord3f d{b.center.x - a.center.x, b.center.y - a.center.y, b.center.z - a.center.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (distance + b.radius <= a.radius)
        return a;
    if (distance + a.radius <= b.radius)
        return b;
    const float radius = (distance + a.radius + b.radius) * 0.5f;
    const float t = (radius - a.radius) / distance;
    return {{a.center.x + d.x * t, a.center.y + d.y * t, a.center.z + d.z * t}, radius};
}

// Takes a linked model's own compute away: its flag, its place on the
// animate list and the count.
void DropOwnCompute(CModel* child) {
    if (!(child->m_flags & MODEL_FLAG_HAS_COMPUTE))
        return;
    IModelScenePort* scene = ModelScenePort();
    child->m_flags &= ~MODEL_FLAG_HAS_COMPUTE;
    ModelRemoveFromAnimateList(child);
    ModelComputeCountAdd(-1);
    // The reference the model kept since it made the compute.
    if (GrCompute* own = scene && child->m_model ? scene->ModelGetCompute(child->m_model) : nullptr)
        scene->ComputeRelease(own);
}

template <class Call>
void ForEachLinkedChild(CModel* model, Call&& call) {
    if (!model->m_linkc)
        return;
    for (ModelBoneLinkNode* node : model->m_linkc->nodes)
        for (ModelLinkRecord& record : node->records) {
            CModel* child = record.child;
            ASSERTMSG((child->m_flags & MODEL_FLAG_LINKED) && child->m_model,
                      "childModel->m_flags & MODEL_FLAG_LINKED && childModel->m_model");
            call(child);
        }
}

// Attaches the tree's compute to every descendant of the model and gives
// the sphere of the model with all of them.
Sphere GatherTree(CModel* model, GrCompute* compute, bool request) {
    IModelScenePort* scene = ModelScenePort();
    Sphere sphere;
    bool own = OwnSphere(model, &sphere);
    if (!own) {
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        sphere = {TransformPoint(model->m_transform, origin), DEFAULT_RADIUS * TransformScale(model->m_transform)};
    }
    ForEachLinkedChild(model, [&](CModel* child) {
        DropOwnCompute(child);
        if (request)
            ModelRequestAnimation(child);
        if (child->m_model)
            scene->ModelSetCompute(child->m_model, compute);
        const Sphere below = GatherTree(child, compute, false);
        if (own) {
            sphere = SphereUnion(sphere, below);
        } else {
            // A model that knows no sphere of its own is placed where its
            // children are.
            sphere = {below.center, std::max(sphere.radius, below.radius)};
            own = true;
        }
    });
    return sphere;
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

// The descendants of a tree whose compute goes: none keeps it, none
// stands on the animate list.
void CModel::StripCompute(bool request) {
    IModelScenePort* scene = ModelScenePort();
    ForEachLinkedChild(this, [&](CModel* child) {
        DropOwnCompute(child);
        if (request)
            ModelRequestAnimation(child);
        if (scene && child->m_model)
            scene->ModelSetCompute(child->m_model, nullptr);
        child->StripCompute(request);
    });
}

void CModel::RefreshCompute(bool request) {
    IModelScenePort* scene = ModelScenePort();
    CModel* root = LinkRoot();
    const bool off = (root->m_flags & (MODEL_FLAG_SUPPRESSED | MODEL_FLAG_LOAD_OPTION_10)) != 0;
    const bool children = root->HasLinkedChildren();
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
    const Sphere sphere = GatherTree(this, compute, request);
    {
        const Coord3f& c = sphere.center;
        scene->ModelSetBounds(root->m_model, {c.x - sphere.radius, c.y - sphere.radius, c.z - sphere.radius},
                              {c.x + sphere.radius, c.y + sphere.radius, c.z + sphere.radius});
    }
    scene->ComputeRelease(compute);
}
