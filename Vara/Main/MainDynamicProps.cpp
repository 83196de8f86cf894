// The dynamic props' world in Vl2.

#include "Vara/Main/MainDynamicProps.h"

#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Model/Model.h"
#include "Services/File3/FileId.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/DynamicProp/DpContext.h"

namespace {

using DynamicProp::CRecord;

// The model's highlight render flag.
constexpr uint32_t PROP_HIGHLIGHT_FLAG = 64;
// What ModelCreateFromFile is asked for the props' models.
constexpr uint32_t PROP_MODEL_LOAD_FLAGS = 0x101000;

// Null means silent; set at start and cleared at stop.
void (*s_propLine)(const char* text) = nullptr;

// Owner of every prop collider: it hears nothing of them, and its address
// is the tag by which the box search knows a prop's collider.
class CPropWorld final : public DynamicProp::IWorld, public IColliderNotify {
public:
    CPropWorld() : m_owners(8) {}
    void OnColliderNotify(const ColliderNotifyRecord&) override {}

    // Returns null when there is no collision scene or the model yields no collider. Otherwise the
    // caller holds the collider as an opaque handle and gives it back through DestroyCollider.
    void* CreateCollider(const CRecord& record, const Quaternion& orientation) override {
        auto* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
        char16_t path[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(record.GetDesc().modelFileId, 0, path);
        const DynamicProp::PropDesc& d = record.GetDesc();
        // Passing this as the owner is what lets QueryBox recognise the collider later.
        CColliderKeyframed* collider =
            scene ? CColliderKeyframed::CreateFromModel(scene, path, d.position, orientation, 0, d.scale, 0, 0,
                                                        d.collisionFlags, this)
                  : nullptr;
        Say("dynamic prop %u: the collision of model file %u %s", d.propId, d.modelFileId,
            collider ? "on the collision scene" : "is not there");
        if (!collider)
            return nullptr;
        collider->EnterScene();
        // The record is borrowed, not owned: it must outlive this entry, which DestroyCollider
        // removes. The const is cast away because QueryBox hands out mutable records.
        m_owners.Add(collider, const_cast<CRecord*>(&record));
        return collider;
    }
    void DestroyCollider(void* handle) override {
        auto* collider = static_cast<CColliderKeyframed*>(handle);
        // Removed before the release, which may free the collider: a stale key could otherwise
        // match a later collider at the same address.
        m_owners.Remove(collider);
        collider->Release();
    }
    // Places the model by the record's rotation, scale and position. A failed load returns null,
    // so the caller must be ready for a prop without a model.
    void* CreateModel(const CRecord& record) override {
        const DynamicProp::PropDesc& d = record.GetDesc();
        char16_t path[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(d.modelFileId, 0, path);
        Matrix43 transform;
        MathMatrixFromEulerScale(&transform, d.rotation, d.scale, d.position);
        // The description only points at the local path and matrix, so both must stay alive until
        // the create call returns.
        ModelCreateDesc desc{path, PROP_MODEL_LOAD_FLAGS};
        desc.permutation = d.permutation;
        desc.transform = &transform.m[0][0];
        IModel* model = ModelCreateFromFile(desc);
        if (model)
            model->SetScene(MainWorldArtScene(MAIN_KIND_PROPS), 0);
        Say("dynamic prop %u: model file %u %s", d.propId, d.modelFileId, model ? "in the world" : "did not load");
        return model;
    }
    void ReleaseModel(void* model) override {
        // Taken out of the scene before the reference is dropped. The handle must not be null
        // here.
        static_cast<IModel*>(model)->SetScene(nullptr, 0);
        static_cast<IModel*>(model)->Release();
    }
    void UpdateModelView(void*, const Coord3f&) override {}
    void SetModelHighlight(void* model, bool on) override {
        if (on)
            static_cast<IModel*>(model)->AddHighlight(PROP_HIGHLIGHT_FLAG, true);
        else
            static_cast<IModel*>(model)->ClearHighlight(PROP_HIGHLIGHT_FLAG, true);
    }
    void SetHighlightParams(const float*, const float*) override {}
    // Without a map it returns false and leaves the position unwritten; the view's target and up
    // vector are read only because GetView gives all three.
    bool GetCameraPosition(Coord3f* position) override {
        const CMap* map = MapThunkGetMap();
        if (!map)
            return false;
        Coord3f target, up;
        map->GetView(position, &target, &up);
        return true;
    }
    // Appends to the caller's list without clearing it. With no collision scene nothing is added.
    void QueryBox(const Coord3f& low, const Coord3f& high, TArray<CRecord*>* out) override {
        auto* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
        if (!scene)
            return;
        const float box[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
        TArray<CCollider*> colliders;
        // The type mask has one bit set, so the search returns keyframed colliders only.
        scene->FindCollidersInBox(1u << COLLIDER_TYPE_KEYFRAMED, box, &colliders);
        // Other systems' keyframed colliders can lie in the same box. The owner test drops them
        // before the lookup, and a collider without an entry is skipped too.
        for (CCollider* collider : colliders)
            if (CRecord* const* record = collider->GetOwner() == this ? m_owners.Get(collider) : nullptr)
                out->Add(*record);
    }

private:
    template <class... A>
    static void Say(const char* format, const A&... args) {
        // Leaves before any formatting when nobody listens.
        if (!s_propLine)
            return;
        char text[192];
        StrPrintf(text, sizeof text, format, args...);
        s_propLine(text);
    }

    // Keyed by the base collider pointer, the form in which the box search returns its hits.
    TDictionary<CCollider*, CRecord*> m_owners;
};

CPropWorld* s_propWorld = nullptr;

void PropsStep(void*, const View::ViewStepArgs& args) {
    // The step's time is scaled by 1000 and cut to a whole number: 0.0167 advances the props by
    // 16.
    if (DynamicProp::CContext* props = DynamicPropClientContext())
        props->Advance(static_cast<uint32_t>(args.a * 1000.0f));
}

}  // namespace

void MainDynamicPropsStart(void (*line)(const char* text)) {
    s_propLine = line;
    // A repeated start keeps the existing world, so colliders already tagged with its address are
    // still recognised.
    if (!s_propWorld)
        s_propWorld = MemNew<CPropWorld>(MemCategoryGetVara());
    DynamicProp::CContext::SetWorld(s_propWorld);
    DynamicPropSetReceivedSink(line);
    View::ViewSetStepSlot(View::STEP_DYNAMIC_PROP, PropsStep, nullptr);
}

// The count in the line is taken after the context has handled the load. Without a context nothing
// happens.
void MainDynamicPropsMapLoaded() {
    if (DynamicProp::CContext* props = DynamicPropClientContext()) {
        props->OnMapLoaded();
        if (s_propLine) {
            char text[96];
            StrPrintf(text, sizeof text, "the map is loaded: %u dynamic prop%s in the world", props->PropCount(),
                      props->PropCount() == 1 ? "" : "s");
            s_propLine(text);
        }
    }
}

void MainDynamicPropsReset() {
    if (DynamicProp::CContext* props = DynamicPropClientContext())
        props->Reset();
}

void MainDynamicPropsStop() {
    // The props go first, while the world that takes back their colliders and models is still set.
    MainDynamicPropsReset();
    View::ViewSetStepSlot(View::STEP_DYNAMIC_PROP, nullptr, nullptr);
    DynamicPropSetReceivedSink(nullptr);
    // The context lets go of the world before it is deleted, so no pointer to freed memory remains
    // there.
    DynamicProp::CContext::SetWorld(nullptr);
    MemDelete(s_propWorld);
    s_propWorld = nullptr;
    s_propLine = nullptr;
}
