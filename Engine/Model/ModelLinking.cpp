// Model links: a parent model carries child models on its bones. The parent
// keeps one record per child, places the children from its world pose every
// pass, advances them with its own clock and hands some of its settings down.
// A link asked for before both models can take it is held as a deferred link
// and made by the parent's next advance.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelLinkInt.h"
#include "Engine/Model/ModelTokens.h"

namespace {

// Source elements are stored column by column, so entry (row, col) sits at index col * 4 + row.
// The x translation, row 0 and column 3, comes from index 12. The source's fourth row is dropped,
// because Matrix43 has only three.
void LinkKitToMatrix(const KitMatrix4& m, Matrix43* out) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out->m[row][col] = m.m[col * 4 + row];
}

// a·b: b applies first.
Matrix43 LinkMultiply(const Matrix43& a, const Matrix43& b) {
    Matrix43 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            // Matrix43 has no fourth row, so it is taken as 0 0 0 1. That is why only column 3,
            // the translation, gets a's own translation added.
            float v = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            if (j == 3)
                v += a.m[i][3];
            r.m[i][j] = v;
        }
    return r;
}

// Vectors are columns here, so the length of column 0, 1 or 2 is the scale along that axis.
float LinkColumnLength(const Matrix43& m, int col) {
    return std::sqrt(m.m[0][col] * m.m[0][col] + m.m[1][col] * m.m[1][col] + m.m[2][col] * m.m[2][col]);
}

Matrix43 LinkIdentity() {
    Matrix43 m;
    m.SetIdentity();
    return m;
}

// The parent's world matrix of a bone; identity without a pose.
Matrix43 LinkBoneWorld(const CModel* model, int32_t bone) {
    Matrix43 m = LinkIdentity();
    if (model->m_worldPose && bone >= 0 && uint32_t(bone) < model->m_worldPose->boneCount)
        LinkKitToMatrix(model->m_worldPose->world[bone], &m);
    return m;
}

// The caller must have checked that the skeleton exists and that bone is not negative: the cast
// would turn -1 into a huge index.
Matrix43 LinkInverseBind(const CModel* model, int32_t bone) {
    Matrix43 m;
    LinkKitToMatrix(model->m_skeleton->BoneInverseWorld(static_cast<uint32_t>(bone)), &m);
    return m;
}

// Walks from the direct parent up to the root, so notifiers on each ancestor hear of the change,
// with that ancestor as the first argument. Counting down lets a notifier take itself out during
// its call without another being skipped.
void LinkNotify(CModel* parent, CModel* child, bool linked) {
    for (CModel* model = parent; model; model = model->m_parent)
        for (uint32_t n = model->m_notifiers.Count(); n-- > 0;) {
            if (linked)
                model->m_notifiers[n]->OnModelLinked(model, child);
            else
                model->m_notifiers[n]->OnModelUnlinked(model, child);
        }
}

// The fixed offset of a child on the parent's bone from the parent file's
// action offsets named like the bone: a translation that moves the bone's
// bind position to the offset point, in bone space. The last entry wins.
Matrix43 LinkActionOffset(const CModel* parent, uint64_t parentBone) {
    // Identity is the answer for a parent without file data, for token 0 and for a bone with no
    // matching entry.
    Matrix43 offset = LinkIdentity();
    const CModelFilePackData* pack = parent->m_geomFile ? parent->m_geomFile->GetPackData() : nullptr;
    const ModelFileDataV65* data = pack ? pack->m_chunkModl : nullptr;
    if (!data || !parentBone)
        return offset;
    // The two arrays come from the file: only entries present in both count.
    const uint32_t count = std::min(data->actionOffsetNamesCount, data->actionOffsetsCount);
    for (uint32_t i = 0; i < count; ++i) {
        if (data->actionOffsetNames[i] != parentBone)
            continue;
        const int32_t bone = parent->GetBoneIndexByToken(parentBone);
        if (bone < 0)
            continue;
        // With bind world matrix [R|t] and offset point o, the product of the inverse bind and
        // [R|o] is a pure translation by R⁻¹(o - t). An unrotated, unscaled bone bound at (0, 0,
        // 10) with the point (0, 2, 12) gives (0, 2, 2).
        const Matrix43 bind = LinkInverseBind(parent, bone);
        Matrix43 c = bind;
        c.Invert();
        for (int row = 0; row < 3; ++row)
            c.m[row][3] = data->actionOffsets[i].v[row];
        offset = LinkMultiply(bind, c);
    }
    return offset;
}

}  // namespace

// ---- Component ---------------------------------------------------------------------

ModelLinkComponent* CModel::GetLinkComponent() {
    // Made on first need, so a model that never took part in linking has a null m_linkc and the
    // methods below test for it.
    if (!m_linkc)
        m_linkc = MemNew<ModelLinkComponent>(m_memCategories.ids[0]);
    return m_linkc;
}

// A deferred child counts as linked too. In both states m_parent is set, which Unlink and
// LinkModel rely on.
bool CModel::IsLinked() const { return (m_flags & (MODEL_FLAG_DEFERRED_LINK | MODEL_FLAG_LINKED)) != 0; }

bool CModel::HasLinkedChildren() const {
    // The component alone proves nothing: it stays after its last child has gone, and a child may
    // own one just for its retarget map.
    return m_linkc && (m_linkc->nodes.Count() || m_linkc->deferred);
}

// Lists linked children only, not deferred ones. Without all, a child is listed only if its link
// forwards properties. The pointers carry no reference, so a caller that may cause unlinking has
// to AddRef them itself.
void CModel::GetLinkedChildren(bool all, TArray<CModel*>* out) const {
    out->Clear();
    if (!m_linkc)
        return;
    for (const ModelBoneLinkNode* node : m_linkc->nodes)
        for (const ModelLinkRecord& record : node->records)
            if (all || (record.flags & MODEL_LINK_FORWARD_PROPERTIES))
                out->Add(record.child);
}

void CModel::ForwardToChildren(uint32_t linkFlags, bool all, bool reverse, void (*call)(IModel* child, void* user),
                               void* user) {
    if (!m_linkc)
        return;
    // A record must carry every bit of linkFlags, and 0 asks for none. Reverse turns the order
    // within one bone's records, 2, 1, 0 for three of them, while the bones keep their order. The
    // arrays are walked live, so the callback must not link or unlink children of this model.
    for (const ModelBoneLinkNode* node : m_linkc->nodes) {
        const uint32_t count = node->records.Count();
        for (uint32_t i = 0; i < count; ++i) {
            const ModelLinkRecord& record = node->records[reverse ? count - 1 - i : i];
            if ((all || (record.flags & MODEL_LINK_FORWARD_PROPERTIES)) && (record.flags & linkFlags) == linkFlags)
                call(record.child, user);
        }
    }
}

static ModelBoneLinkNode* LinkFindNode(ModelLinkComponent* component, int32_t bone) {
    for (ModelBoneLinkNode* node : component->nodes)
        if (node->bone == bone)
            return node;
    // Null means the bone carries no child, since a node is deleted together with its last record.
    return nullptr;
}

// One match is enough: LinkModel takes a child out of its old place before it adds a record, so a
// child has at most one here.
static ModelDeferredLink* LinkFindDeferred(ModelLinkComponent* component, const CModel* child) {
    for (ModelDeferredLink* record = component->deferred; record; record = record->next)
        if (record->child == child)
            return record;
    return nullptr;
}

// ---- Linking ---------------------------------------------------------------------------

void CModel::LinkModel(uint64_t parentBone, IModel* childModelArg, uint64_t childBone, uint32_t flags,
                       const Matrix43* transform) {
    ASSERTMSG(childModelArg, "childModelArg");
    // A retargeted child copies the parent's local bone transforms, so it has to hang root to root
    // and share the parent's rotation, scale and time.
    if (flags & MODEL_LINK_RETARGET_POSE) {
        ASSERTMSG(parentBone == MODEL_LINK_ROOT_BONE, "parentBone == root");
        ASSERTMSG(childBone == MODEL_LINK_ROOT_BONE, "childBone == root");
        ASSERTMSG(!(flags & MODEL_LINK_DONT_INHERIT_ROTATION), "~flags & MODEL_LINK_DONT_INHERIT_ROTATION");
        ASSERTMSG(!(flags & MODEL_LINK_DONT_INHERIT_SCALE), "~flags & MODEL_LINK_DONT_INHERIT_SCALE");
        ASSERTMSG(!(flags & MODEL_LINK_DONT_INHERIT_TIME), "~flags & MODEL_LINK_DONT_INHERIT_TIME");
    }
    CModel* childModel = static_cast<CModel*>(childModelArg);
    ModelLinkComponent* component = GetLinkComponent();
    ASSERTMSG(childModel != this, "childModel != this");
    // Both sides need their model data and a skeleton, because the bone tokens are resolved to
    // indexes below. ResolveDeferredLinks tests the same conditions before it calls back in here.
    const bool immediate = m_skeleton && m_model && childModel->m_model && childModel->HasSkeletonForBanks();
    if (!immediate) {
        // A deferred child of this parent already: only its bones and flags change.
        if (ModelDeferredLink* record = LinkFindDeferred(component, childModel)) {
            // The existing record already holds its reference on the child, so none is added, and
            // its stored transform stays as it was.
            record->parentBone = parentBone;
            record->childBone = childBone;
            record->flags = flags;
            return;
        }
    }
    // A child linked or deferred elsewhere (or linked here already) leaves
    // its old place first.
    if (childModel->IsLinked())
        childModel->m_parent->UnlinkModel(childModel);
    if (!immediate) {
        // Deferred links are resolved by this model's own advance. A linked model is advanced by
        // its parent; one without a parent has to be on the animate list itself.
        if (!IsLinked())
            ModelAddToAnimateList(this);
        ModelDeferredLink* record = MemNew<ModelDeferredLink>(m_memCategories.ids[0]);
        record->parentBone = parentBone;
        record->childBone = childBone;
        record->flags = flags;
        record->child = childModel;
        // Copied, because the caller's matrix need not outlive this call.
        record->transform = transform ? *transform : LinkIdentity();
        // This reference belongs to the deferred record and is released wherever the record is
        // deleted.
        childModel->AddRef();
        record->next = component->deferred;
        component->deferred = record;
        childModel->m_parent = this;
        if (childModel->m_linkc)
            childModel->m_linkc->retarget.Clear();
        childModel->m_flags |= MODEL_FLAG_DEFERRED_LINK;
        // Waiting is inherited: the child waits while this model is still loading, and also while
        // this model itself waits for its own parent.
        childModel->SetWaitingForParent(!(m_flags & MODEL_FLAG_LOAD_FINALIZED) ||
                                        (m_flags & MODEL_FLAG_WAITING_FOR_PARENT));
        return;
    }

    const Matrix43 offset = LinkActionOffset(this, parentBone);
    const ModelActionOffset* action = FindActionOffset(parentBone);
    // An action offset names its own bone, which takes precedence over the token lookup. A token
    // that matches no bone falls back to bone 0 rather than failing the link.
    int32_t bone = action ? action->bone : GetBoneIndexByToken(parentBone);
    if (bone < 0)
        bone = 0;
    ModelBoneLinkNode* node = LinkFindNode(component, bone);
    if (!node) {
        node = MemNew<ModelBoneLinkNode>(m_memCategories.ids[0]);
        node->bone = bone;
        component->nodes.Add(node);
    }
    // This reference points into the node's array and is used down to ApplyLinkTransform, so no
    // record may be added to or removed from this node before then.
    ModelLinkRecord& record = node->records.New();
    record.child = childModel;
    record.childBone = childBone;
    // A token that is not found also leaves -1; ApplyLinkTransform looks it up again on later
    // passes.
    record.childBoneIndex = childBone ? childModel->GetBoneIndexByToken(childBone) : -1;
    record.offset = offset;
    record.transform = transform ? *transform : LinkIdentity();
    record.flags = flags;
    if (action) {
        // The action's offset and its record's translation, zero if it has no record, are added to
        // the file's offset. With a file offset of 1, an action offset of 2 and a base of 3 on one
        // axis, the result is 6.
        float base[3] = {0, 0, 0};
        if (action->record)
            std::memcpy(base, action->record->translation, sizeof(base));
        for (int row = 0; row < 3; ++row)
            record.offset.m[row][3] += action->offset[row] + base[row];
    }
    // The record owns this reference; LinkRemoveRecord releases it.
    childModel->AddRef();
    childModel->m_flags |= MODEL_FLAG_LINKED;
    // The parent's passes advance and animate the child from now on.
    ModelRemoveFromAnimateList(childModel);
    // The child now depends on this model's passes, so a parent that is not itself driven by
    // another model must be on the animate list.
    if (!IsLinked())
        ModelAnimEnsureOnList(this);

    childModel->m_parent = this;
    ModelLinkComponent* childComponent = childModel->m_linkc;
    // An old map holds bone indexes of an earlier parent, which mean nothing for this one.
    if (childComponent)
        childComponent->retarget.Clear();
    if (flags & MODEL_LINK_RETARGET_POSE)
        ModelLinkBuildRetarget(this, childModel, &childModel->GetLinkComponent()->retarget);

    RefreshCompute(false);
    childModel->SetAudioInherited((m_flags & MODEL_FLAG_AUDIO_MUTED) != 0);
    if (m_scene)
        childModel->SetScene(m_scene, 1);

    // Places the child at once instead of leaving it at its old transform until the next pass. If
    // there is no world pose yet, the bone counts as identity and UpdateLinkTransforms corrects
    // the placement later.
    ApplyLinkTransform(record, LinkBoneWorld(this, bone));
    childModel->SetWaitingForParent(!(m_flags & MODEL_FLAG_LOAD_FINALIZED) ||
                                    (m_flags & MODEL_FLAG_WAITING_FOR_PARENT));
    if ((flags & MODEL_LINK_INHERIT_BLIT_TEXTURES) && m_blitTextures.Count()) {
        // A child takes at most MODEL_LINK_BLITS_MAX entries: the first ones.
        const uint32_t count = std::min(m_blitTextures.Count(), MODEL_LINK_BLITS_MAX);
        // The capped count keeps the writes below within these fixed arrays.
        uint64_t ids[MODEL_LINK_BLITS_MAX];
        ModelTexture* targets[MODEL_LINK_BLITS_MAX];
        for (uint32_t i = 0; i < count; ++i) {
            ids[i] = m_blitTextures[i].id;
            targets[i] = m_blitTextures[i].target;
        }
        childModel->SetBlitTargets(count, ids, targets, false);
    }
    if (flags & MODEL_LINK_INHERIT_COLOR)
        childModel->SetColor(m_color, true);
    if (flags & MODEL_LINK_INHERIT_ALPHA)
        childModel->SetAlpha(m_alpha, 0, true);
    if (m_effectc) {
        m_effectc->ApplyMaterialOverrides(childModel);
        m_effectc->ApplyTint(childModel);
    }
    // Comes last, so that listeners find the child already placed and with its inherited settings.
    LinkNotify(this, childModel, true);
}

// ---- Placement ----------------------------------------------------------------------

void CModel::ApplyLinkTransform(ModelLinkRecord& record, const Matrix43& parentBoneWorld) {
    Matrix43 p = parentBoneWorld;
    const bool noScale = (record.flags & MODEL_LINK_DONT_INHERIT_SCALE) != 0;
    const bool noRotation = (record.flags & MODEL_LINK_DONT_INHERIT_ROTATION) != 0;
    if (noScale || noRotation) {
        // Measured before the loop overwrites the columns. Take column 0 as (0, 2, 0): without
        // scale it becomes (0, 1, 0), without rotation (2, 0, 0), without either (1, 0, 0). A zero
        // column is left alone to avoid dividing by zero. The translation is kept in all cases.
        const float lengths[3] = {LinkColumnLength(p, 0), LinkColumnLength(p, 1), LinkColumnLength(p, 2)};
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) {
                if (noScale && noRotation)
                    p.m[row][col] = row == col ? 1.0f : 0.0f;
                else if (noScale)
                    p.m[row][col] = lengths[col] > 0.0f ? p.m[row][col] / lengths[col] : p.m[row][col];
                else
                    p.m[row][col] = row == col ? lengths[col] : 0.0f;
            }
    }
    // Read from the right: the caller's transform applies first, then the fixed offset in bone
    // space, then the parent bone's world matrix.
    Matrix43 w = LinkMultiply(LinkMultiply(p, record.offset), record.transform);
    CModel* child = record.child;
    if (child->m_skeleton) {
        // Retried on each placement while unresolved; until a bone is found, the child's origin is
        // placed instead.
        if (record.childBone && record.childBoneIndex < 0)
            record.childBoneIndex = child->GetBoneIndexByToken(record.childBone);
        if (record.childBoneIndex >= 0) {
            // The inverse bind moves the child so that its bone, not its origin, lands on the link
            // point. For an unrotated, unscaled child bone bound at z = 3, the child's origin ends
            // up 3 below that point.
            Matrix43 c = LinkInverseBind(child, record.childBoneIndex);
            if (record.flags & MODEL_LINK_REMOVE_CHILD_BONE_SCALE)
                for (int col = 0; col < 3; ++col) {
                    // The inverse bind of a bone with uniform scale 2 at z = 6 has columns of
                    // length 0.5 and a translation of -3. Dividing both by 0.5 gives length 1 and
                    // -6. A length near zero counts as 1, so nothing is divided by it.
                    float scale = LinkColumnLength(c, col);
                    if (scale < 0.000001f)
                        scale = 1.0f;
                    for (int row = 0; row < 3; ++row)
                        c.m[row][col] /= scale;
                    c.m[col][3] /= scale;
                }
            w = LinkMultiply(w, c);
        }
    }
    std::memcpy(child->m_transform, w.m, sizeof(child->m_transform));
    child->m_flags |= MODEL_FLAG_TRANSFORM_CHANGED;
}

void CModel::UpdateLinkTransforms() {
    // Until the poses are ready, the children keep the transform they were last given.
    if (!m_linkc || !(m_flags & MODEL_FLAG_POSES_READY))
        return;
    for (ModelBoneLinkNode* node : m_linkc->nodes) {
        const Matrix43 p = LinkBoneWorld(this, node->bone);
        for (ModelLinkRecord& record : node->records)
            ApplyLinkTransform(record, p);
    }
}

void CModel::SetLinkTransform(const Matrix43& transform) {
    ASSERTMSG(m_parent, "m_parent");
    ASSERTMSG(m_parent->m_linkc, "m_parent->m_linkc");
    ModelLinkComponent* component = m_parent->m_linkc;
    // Called on the child, while the transform lives in the parent's record. A linked child is
    // moved right away; for a deferred one the value is stored and takes effect when the link is
    // made.
    if (m_flags & MODEL_FLAG_LINKED) {
        for (ModelBoneLinkNode* node : component->nodes)
            for (ModelLinkRecord& record : node->records)
                if (record.child == this) {
                    record.transform = transform;
                    m_parent->ApplyLinkTransform(record, LinkBoneWorld(m_parent, node->bone));
                    return;
                }
        ASSERTMSG(false, "CModel::SetLinkTransform cannot find linked 'this' model in parent model link records");
    } else if (m_flags & MODEL_FLAG_DEFERRED_LINK) {
        ModelDeferredLink* record = LinkFindDeferred(component, this);
        ASSERTMSG(record, "deferredLinkPtr");
        record->transform = transform;
    }
}

void CModel::SetWaitingForParent(bool on) {
    // Stopping when nothing changes also keeps the call from running down the tree again.
    if (((m_flags & MODEL_FLAG_WAITING_FOR_PARENT) != 0) == on)
        return;
    if (on)
        m_flags |= MODEL_FLAG_WAITING_FOR_PARENT;
    else
        m_flags &= ~MODEL_FLAG_WAITING_FOR_PARENT;
    MarkForUpdate();
    // While this model is still loading, its children wait whatever its own flag says, so the
    // change is not passed on; OnLinkParentLoaded frees them later. Deferred children are left out
    // as well, since LinkModel sets their state again when it links them.
    if (!(m_flags & MODEL_FLAG_LOAD_FINALIZED) || !m_linkc)
        return;
    for (ModelBoneLinkNode* node : m_linkc->nodes)
        for (ModelLinkRecord& record : node->records)
            record.child->SetWaitingForParent(on);
}

void CModel::OnLinkParentLoaded() {
    if (!m_linkc)
        return;
    for (ModelBoneLinkNode* node : m_linkc->nodes)
        for (ModelLinkRecord& record : node->records)
            record.child->SetWaitingForParent(false);
}

bool CModel::LinkRequiredChildrenReady() const {
    if (!m_linkc)
        return true;
    // Looks at linked and deferred children alike, but only those whose link asks for it can hold
    // this model back.
    for (const ModelBoneLinkNode* node : m_linkc->nodes)
        for (const ModelLinkRecord& record : node->records)
            if ((record.flags & MODEL_LINK_REQUIRE_CHILD_READY) && !record.child->IsReady(0))
                return false;
    for (const ModelDeferredLink* record = m_linkc->deferred; record; record = record->next)
        if ((record->flags & MODEL_LINK_REQUIRE_CHILD_READY) && !record->child->IsReady(0))
            return false;
    return true;
}

// ---- Deferred links ----------------------------------------------------------------

void CModel::ResolveDeferredLinks() {
    if (!m_linkc || !m_linkc->deferred || !m_model || !m_skeleton)
        return;
    // Holding the address of the pointer to the current record lets a record be cut out in the
    // same way at the head or in the middle. Children that are not ready stay in the list for a
    // later advance.
    ModelDeferredLink** at = &m_linkc->deferred;
    while (ModelDeferredLink* record = *at) {
        CModel* child = record->child;
        if (!child->HasSkeletonForBanks() || !child->m_model) {
            at = &record->next;
            continue;
        }
        *at = record->next;
        // Without clearing these, LinkModel would take the child for linked and call UnlinkModel
        // on it first.
        child->m_flags &= ~MODEL_FLAG_DEFERRED_LINK;
        child->m_parent = nullptr;
        LinkModel(record->parentBone, child, record->childBone, record->flags, &record->transform);
        // The record's reference goes only after LinkModel has taken its own, so the child cannot
        // die in between. The record is deleted last because its transform was passed by pointer.
        child->Release();
        MemDelete(record);
    }
}

// ---- Unlinking -------------------------------------------------------------------------

static void LinkRemoveRecord(CModel* parent, ModelBoneLinkNode* node, uint32_t index) {
    ModelLinkComponent* component = parent->m_linkc;
    // A copy, because the slot is overwritten or dropped further down.
    const ModelLinkRecord record = node->records[index];
    CModel* child = record.child;
    child->SetAudioInherited(false);
    child->m_flags &= ~MODEL_FLAG_LINKED;
    child->SetWaitingForParent(false);
    child->m_parent = nullptr;
    if (child->m_linkc)
        child->m_linkc->retarget.Clear();
    child->RefreshCompute(false);
    if (record.flags & MODEL_LINK_INHERIT_MATERIALS)
        child->RemoveMaterialOverride(0);
    if (record.flags & MODEL_LINK_INHERIT_TINT) {
        const float none[4] = {0, 0, 0, 0};
        child->SetTint(MODEL_TINT_DEFAULT, none, false);
    }
    // The last record takes the freed place.
    const uint32_t last = node->records.Count() - 1;
    // Removal changes the order: taking B out of A, B, C, D leaves A, D, C. A loop over the
    // records must therefore stop or start anew after this call.
    if (index != last)
        node->records[index] = node->records[last];
    node->records.SetCount(last);
    if (!node->records.Count()) {
        // Nodes exist only while they have records. The caller's node pointer may be dangling
        // after this function returns.
        for (uint32_t i = 0; i < component->nodes.Count(); ++i)
            if (component->nodes[i] == node) {
                component->nodes.RemoveAt(i);
                break;
            }
        MemDelete(node);
    }
    parent->RefreshCompute(false);
    // The child's m_parent is already null, so the walk up the ancestors starts from the parent
    // passed in.
    LinkNotify(parent, child, false);
    // The parent no longer drives the child, so it goes back on the animate list if it still has
    // something to animate.
    if (ModelNeedsAnimate(child, true))
        ModelAnimEnsureOnList(child);
    // This may destroy the child, so nothing may use it afterwards.
    child->Release();
}

static bool LinkRemoveDeferred(CModel* parent, CModel* child) {
    ModelLinkComponent* component = parent->m_linkc;
    // The child stays valid after its record is deleted, because the record's reference is given
    // back only by the Release below. A child that is not in the list changes nothing and returns
    // false.
    for (ModelDeferredLink** at = &component->deferred; *at; at = &(*at)->next) {
        ModelDeferredLink* record = *at;
        if (record->child != child)
            continue;
        *at = record->next;
        MemDelete(record);
        child->m_flags &= ~MODEL_FLAG_DEFERRED_LINK;
        child->m_parent = nullptr;
        child->RefreshCompute(false);
        child->Release();
        parent->RefreshCompute(false);
        return true;
    }
    return false;
}

void CModel::UnlinkModel(IModel* childModel) {
    if (!m_linkc)
        return;
    CModel* child = static_cast<CModel*>(childModel);
    // The flag tells which of the two lists holds the child. A child found in neither is ignored.
    if (!(child->m_flags & MODEL_FLAG_DEFERRED_LINK))
        for (ModelBoneLinkNode* node : m_linkc->nodes)
            for (uint32_t i = 0; i < node->records.Count(); ++i)
                if (node->records[i].child == child) {
                    LinkRemoveRecord(this, node, i);
                    return;
                }
    LinkRemoveDeferred(this, child);
}

void CModel::UnlinkModel(uint64_t parentBone, IModel* childModel) {
    if (!m_linkc)
        return;
    CModel* child = static_cast<CModel*>(childModel);
    if (child->m_flags & MODEL_FLAG_DEFERRED_LINK) {
        LinkRemoveDeferred(this, child);
        return;
    }
    int32_t bone = GetBoneIndexByToken(parentBone);
    if (bone < 0)
        bone = 0;
    // The bone only narrows the search. LinkModel may have filed the child under the bone of an
    // action offset, which this token lookup does not consult; the search over all nodes at the
    // end then finds it.
    if (ModelBoneLinkNode* node = LinkFindNode(m_linkc, bone))
        for (uint32_t i = 0; i < node->records.Count(); ++i)
            if (node->records[i].child == child) {
                LinkRemoveRecord(this, node, i);
                return;
            }
    UnlinkModel(childModel);
}

void CModel::Unlink() {
    ASSERTMSG(IsLinked(), "IsLinked()");
    // The parent drops its reference here, which may destroy this model, so no member may be
    // touched after the call.
    m_parent->UnlinkModel(this);
}

void CModel::UnlinkAllChildren() {
    if (!m_linkc)
        return;
    // Ends because each removal takes one record, and a node leaves the array with its last one.
    // Taking the last index avoids moving records. Deferred links are not touched.
    while (m_linkc->nodes.Count()) {
        ModelBoneLinkNode* node = m_linkc->nodes[0];
        LinkRemoveRecord(this, node, node->records.Count() - 1);
    }
}

void CModel::DestroyLinkComponent() {
    if (!m_linkc)
        return;
    m_linkc->retarget.Free();
    // Each record is taken off the list before its child is released, so the list is intact if the
    // release leads back here.
    while (ModelDeferredLink* record = m_linkc->deferred) {
        m_linkc->deferred = record->next;
        CModel* child = record->child;
        child->m_parent = nullptr;
        child->m_flags &= ~MODEL_FLAG_DEFERRED_LINK;
        child->RefreshCompute(false);
        child->Release();
        MemDelete(record);
    }
    // Only the nodes are freed: linked children keep their m_parent and their reference.
    // UnlinkAllChildren has to run first.
    for (ModelBoneLinkNode* node : m_linkc->nodes)
        MemDelete(node);
    MemDelete(m_linkc);
    m_linkc = nullptr;
}

// ---- Advance and animate -----------------------------------------------------------

void CModel::AdvanceLinkedChildren(float dt, float scaledStep) {
    if (!m_linkc)
        return;
    // A child's advance may unlink children: walk a copy of the records.
    TArray<ModelLinkRecord> records;
    for (const ModelBoneLinkNode* node : m_linkc->nodes)
        for (uint32_t i = node->records.Count(); i-- > 0;)
            records.Add(node->records[i]);
    for (const ModelLinkRecord& record : records) {
        // Keeps the child alive through its own advance, even if that unlinks it.
        record.child->AddRef();
        // With a dt of 0.1 and a scaledStep of 0.05, a child that does not inherit time advances
        // by 0.1 and the others by 0.05.
        ModelAnimAdvance(record.child, (record.flags & MODEL_LINK_DONT_INHERIT_TIME) ? dt : scaledStep, false);
        record.child->Release();
    }
}

void CModel::AnimateLinkedChildren(bool inJob) {
    if (!m_linkc)
        return;
    TArray<CModel*> children;
    // Asks for all children, since animation does not depend on property forwarding. The list is a
    // copy, so changes to the links do not disturb the loop.
    GetLinkedChildren(true, &children);
    for (CModel* child : children) {
        child->AddRef();
        // A child's lightning and streaks may read other models' poses: in a
        // job they wait for the second pass, after every animate job.
        ModelAnimate(child, inJob);
        child->Release();
    }
}

// ---- Retargeted pose ---------------------------------------------------------------

void ModelLinkBuildRetarget(const CModel* parent, const CModel* child, TArray<int32_t>* map) {
    // If either skeleton is missing, the map stays empty, which HasRetargetMap reports as no map.
    map->Clear();
    if (!parent->m_skeleton || !child->m_skeleton)
        return;
    const uint32_t count = child->m_skeleton->BoneCount();
    map->SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Bones are matched by name. If child bone 4 has the name of parent bone 9, entry 4
        // becomes 9; a bone without a name gets -1.
        const char* name = child->m_skeleton->BoneName(i);
        (*map)[i] = name ? parent->m_skeleton->FindBone(name) : -1;
    }
}

bool CModel::HasRetargetMap() const { return m_linkc && m_linkc->retarget.Count(); }

bool CModel::ApplyRetargetedPose(KitLocalPose* pose) {
    ASSERTMSG(m_parent, "m_parent");
    // False means the pose was left untouched. The parent's local pose is read as it stands, so it
    // has to be up to date before the child's.
    if (!HasRetargetMap() || !m_parent->m_localPose)
        return false;
    const KitLocalPose& from = *m_parent->m_localPose;
    // The pose and the map may differ in length, so only bones present in both are copied. Bones
    // with no usable source keep the transform already in the pose.
    const uint32_t count = std::min(pose->boneCount, m_linkc->retarget.Count());
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t source = m_linkc->retarget[i];
        if (source >= 0 && uint32_t(source) < from.boneCount)
            pose->transforms[i] = from.transforms[source];
    }
    // The root is placed by the link.
    if (pose->boneCount)
        KitTransformIdentity(&pose->transforms[0]);
    return true;
}
