// The option-group helpers of the appearance editor: which groups a mode
// offers, their enumeration, where the configuration comes from and the
// order a doll grid shows its entries in, the buttons' glow, and the doll
// renderer the doll buttons and the character-select portraits draw with.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Model/Model.h"
#include "Services/Token/Token.h"
#include "Vara/Ui/Services/Portraits/PortraitManager.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"

namespace {

// While this is null, as at the start, CharAppearanceConfig reads the content's own definition.
const Content::CharCreateConfigDef* (*s_caconfigSource)(uint32_t, uint32_t) = nullptr;
// Bounds the recursion through nested subgroups. A group at depth 16 still has its own flags
// tested, but its subgroups are not looked into.
constexpr unsigned CA_OFFERED_DEPTH = 16;

// The answer depends on the kind of mode. The change mode and values past the last mode admit
// every group, and creation looks only at the group's own exclusion flag. In the remaining modes a
// group needs the limited-change flag itself or on some descendant, so a parent stays reachable
// when only a nested group may be edited.
bool CaOfferedAtDepth(const CharCreateGroup* group, uint32_t mode, unsigned depth) {
    ASSERTMSG(group, "optionGroup");
    if (mode >= CHAR_APPEARANCE_MODES || mode == CHAR_APPEARANCE_MODE_CHANGE)
        return true;
    if (mode == CHAR_APPEARANCE_MODE_CREATE)
        return (group->flags & Content::CHAR_CREATE_GROUP_FLAG_NOT_IN_CREATION) == 0;
    if (group->flags & Content::CHAR_CREATE_GROUP_FLAG_LIMITED_CHANGE)
        return true;
    if (!group->subgroups || depth >= CA_OFFERED_DEPTH)
        return false;
    for (uint32_t i = 0; i < group->subgroups->count; ++i)
        if (CaOfferedAtDepth(&group->subgroups->groups[i], mode, depth + 1))
            return true;
    return false;
}

// One step of a resumable walk. The cursor is 0 to start, then one past the group last returned,
// and count once nothing is left, so further calls keep returning null. With groups 0 and 1
// refused and 2 offered, the first call returns group 2, sets the cursor to 3 and firstIndex to 2.
const CharCreateGroup* CaNextOf(const CharCreateGroup* groups, uint32_t count, uint32_t mode, uint32_t* enumIndex,
                              int32_t* firstIndex) {
    ASSERTMSG(enumIndex, "enumIndex");
    // Taken before the loop moves the cursor. Only a call that starts at 0 writes firstIndex, so
    // later steps of the same walk leave the first group's index as it was.
    const bool fromStart = *enumIndex == 0;
    if (fromStart && firstIndex)
        *firstIndex = -1;
    for (uint32_t i = *enumIndex; i < count; ++i) {
        if (!CharAppearanceGroupIsOffered(&groups[i], mode))
            continue;
        *enumIndex = i + 1;
        if (fromStart && firstIndex)
            *firstIndex = static_cast<int32_t>(i);
        return &groups[i];
    }
    *enumIndex = count;
    return nullptr;
}

}  // namespace

bool CharAppearanceGroupIsOffered(const CharCreateGroup* group, uint32_t mode) {
    return CaOfferedAtDepth(group, mode, 0);
}

const CharCreateGroup* CharAppearanceNextGroup(const Content::CharCreateConfigDef* configDef, uint32_t mode,
                                               uint32_t* enumIndex, int32_t* firstIndex) {
    // A null definition becomes an empty list, which ends the walk at once without touching the
    // null group pointer.
    return CaNextOf(configDef ? configDef->groups : nullptr, configDef ? configDef->groupCount : 0, mode, enumIndex,
                  firstIndex);
}

const CharCreateGroup* CharAppearanceNextSubgroup(const Content::CharCreateConfigSubgroups* subgroups, uint32_t mode,
                                                  uint32_t* enumIndex, int32_t* firstIndex) {
    return CaNextOf(subgroups ? subgroups->groups : nullptr, subgroups ? subgroups->count : 0, mode, enumIndex,
                  firstIndex);
}

const CharCreateGroup* CharAppearanceFirstGroup(const Content::CharCreateConfigDef* configDef, uint32_t mode,
                                                int32_t* outIndex) {
    // The cursor has to start at 0, or the walk would skip groups and leave the index unwritten.
    // If no group is offered, the result is null and outIndex receives -1.
    uint32_t cursor = 0;
    int32_t index = -1;
    const CharCreateGroup* group = CharAppearanceNextGroup(configDef, mode, &cursor, &index);
    if (outIndex)
        *outIndex = index;
    return group;
}

const CharCreateGroup* CharAppearanceFirstSubgroup(const Content::CharCreateConfigSubgroups* subgroups, uint32_t mode,
                                                   int32_t* outIndex) {
    uint32_t cursor = 0;
    int32_t index = -1;
    const CharCreateGroup* group = CharAppearanceNextSubgroup(subgroups, mode, &cursor, &index);
    if (outIndex)
        *outIndex = index;
    return group;
}

// Replaces the lookup for all later CharAppearanceConfig calls; passing null restores the default
// one.
void CharAppearanceSetConfigSource(const Content::CharCreateConfigDef* (*source)(uint32_t race, uint32_t sex)) {
    s_caconfigSource = source;
}

const Content::CharCreateConfigDef* CharAppearanceConfig(uint32_t race, uint32_t sex) {
    // The source's answer is final: a null from it goes to the caller and does not fall through to
    // the content's definition.
    if (s_caconfigSource)
        return s_caconfigSource(race, sex);
    return ConstCharCreateConfigDef(race, sex);
}

// Fills out, which must have room for n values, so that cells filled row by row show the sorted
// entries running down the columns. For n = 5 and rows = 2 there are 3 columns of heights 2, 2 and
// 1 starting at 0, 2 and 4, and out becomes 0, 2, 4, 1, 3.
void CharAppearanceDollOrder(uint32_t n, uint32_t rows, uint32_t* out) {
    ASSERTMSG(rows, "rows");
    // Rounded up so that no column needs more than rows entries: 7 entries in 3 rows take 3
    // columns.
    const uint32_t columns = (n + rows - 1) / rows;
    // One column needs no reordering. An empty list gives 0 columns and must also leave here,
    // before the divisions by columns below.
    if (columns < 2) {
        for (uint32_t k = 0; k < n; ++k)
            out[k] = k;
        return;
    }
    // Column c holds base (+1 for the first n mod c columns) sorted entries,
    // starting where the columns before it end.
    const uint32_t base = n / columns, extra = n % columns;
    uint32_t start[64 + 1];
    uint32_t begin = 0;
    for (uint32_t c = 0; c < columns && c < 64; ++c) {
        start[c] = begin;
        begin += base + (c < extra ? 1 : 0);
    }
    uint32_t written = 0;
    // k counts grid cells and written counts entries placed. They part where a short column has no
    // cell in the last row: that cell is passed over without using up a place in out.
    for (uint32_t k = 0; written < n; ++k) {
        const uint32_t row = k / columns, column = k % columns;
        const uint32_t height = base + (column < extra ? 1 : 0);
        if (column >= 64 || row >= height) {
            if (row > n)
                break;
            continue;
        }
        out[written++] = start[column] + row;
    }
}

// A null record counts as no time passed.
float CharAppearanceElapsed(const void* in) { return in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0; }

void CharAppearanceDrawHighlight(uint32_t frameId, const Ui::CWipeTransition& wipe, const Rect2f& rect,
                                 uint32_t layer, uint32_t file) {
    // A hidden wipe adds no quad at all; in other states the wipe's own parameters supply the
    // quad's inner rectangle.
    if (wipe.GetWipeState() == Ui::WIPE_STATE_HIDDEN)
        return;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetColor(0xFFFFFFFF);
    params.SetModelRect(rect);
    params.materialDims = Coord2f{128, 128};
    MaterialParams wipeParams;
    wipe.GetParams(&wipeParams);
    params.SetInnerRect(wipeParams.AsRect());
    const uint32_t files[2] = {file, file};
    CtlArtAddQuad(frameId, &params, 10, files, 2);
}

// ---- The doll renderer ----

namespace {

constexpr uint32_t CA_RENDER_FLAGS = 0x3000;

// How much of the figure's height a kind's stand-in view takes in: the
// whole figure with a margin, the head, the upper body.
float CaStandInShare(uint32_t kind) {
    switch (kind) {
    case CHAR_APPEARANCE_RENDER_FULL: return 1.1f;
    case CHAR_APPEARANCE_RENDER_HEAD: return 0.2f;
    default: return 0.6f;
    }
}

// The model's named points, else its bones of the name. A model that names
// no framing points of its own (the figures of the game's content) stands
// them in from its bounds: the eye in front of the figure (it faces +x) at
// the distance the kind's share of its height (CaStandInShare) fills the
// view from.
class CaModelPoints final : public ICharAppearanceDollModel {
public:
    explicit CaModelPoints(const IModel* model) : m_model(model) {}
    // Tries the model's action offset first, then its bones, and only then the bounds, so framing
    // authored in the model wins over the computed one.
    bool FindPoint(uint64_t token, Coord3f* out) const override {
        if (m_model->GetActionOffsetLocal(token, out) || m_model->GetWorldBonePositionByToken(token, out))
            return true;
        return StandIn(token, out);
    }
    float Scale() const override { return m_model->GetScale(); }
    float PortraitFov(float fallback) const override {
        return m_model->GetPropertyFloat(Token64(Ui::PORTRAIT_PROP_FOV).Bits(), fallback);
    }

private:
    // Answers only for the tokens in the framing point table and fails for others. Both points of
    // a kind come from the same bounds and share, so the eye and the target line up along x.
    bool StandIn(uint64_t token, Coord3f* out) const {
        for (uint32_t kind = 0; kind <= CHAR_APPEARANCE_RENDER_PORTRAIT; ++kind)
            for (uint32_t which = 0; which < 2; ++which) {
                if (Token64(CHAR_APPEARANCE_RENDER_POINTS[kind][which]).Bits() != token)
                    continue;
                Coord3f lo{}, hi{};
                m_model->GetBounds(&lo, &hi);
                const float height = hi.z - lo.z;
                // Written as negated comparisons so that NaN bounds are refused along with empty
                // or inverted ones. A box with no depth in x is still accepted.
                if (!(height > 0) || !(hi.x >= lo.x))
                    return false;
                // The view's up is -z: the head is the box's low-z end, the
                // portrait the upper body from the head down.
                const float share = CaStandInShare(kind);
                const float span = height * share;
                // With z from -80 to 0, the head's share of 0.2 gives a span of 16 centred at -72,
                // while the full figure is centred at -40 with a span of 88.
                const float centreZ = kind == CHAR_APPEARANCE_RENDER_FULL ? (lo.z + hi.z) / 2 : lo.z + span / 2;
                const Coord3f aim{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, centreZ};
                // The view's angle is its diagonal's: a square view's height
                // takes in 1/sqrt(2) of it.
                const float distance = span / 2 * std::sqrt(2.0f) / std::tan(CHAR_APPEARANCE_RENDER_FOV / 2);
                *out = which == 0 ? Coord3f{aim.x + distance, aim.y, aim.z} : aim;
                const float scale = m_model->GetScale() > 0 ? m_model->GetScale() : 1.0f;
                // The framing divides what it is given by the scale.
                *out = Coord3f{out->x * scale, out->y * scale, out->z * scale};
                return true;
            }
        return false;
    }

    const IModel* m_model;
};

}  // namespace

// Turns a kind into an eye, a target and a clear colour. The head ignores the caller's scale and
// is drawn at 1, and only the portrait asks the model for its own field of view.
CharAppearanceDollView CharAppearanceDollFrame(const ICharAppearanceDollModel& model, uint32_t kind, float scale) {
    CharAppearanceDollView view;
    view.scale = kind == CHAR_APPEARANCE_RENDER_HEAD ? 1.0f : scale;
    // Kinds past the portrait have no row in the point table, so they must return before it is
    // indexed.
    if (kind > CHAR_APPEARANCE_RENDER_PORTRAIT) {
        view.eye = CHAR_APPEARANCE_RENDER_DEFAULT_EYE;
        view.clear = CHAR_APPEARANCE_RENDER_UNFRAMED_CLEAR;
        return view;
    }
    if (kind == CHAR_APPEARANCE_RENDER_PORTRAIT)
        view.fov = model.PortraitFov(Ui::PORTRAIT_DEFAULT_FOV);
    const float modelScale = model.Scale();
    const float divide = modelScale > 0 ? modelScale : 1.0f;
    const auto* points = CHAR_APPEARANCE_RENDER_POINTS[kind];
    // Whether the view counts as framed rests on the eye point alone. A missing target falls back
    // to the origin without changing that or the clear colour.
    view.framed = model.FindPoint(Token64(points[0]).Bits(), &view.eye);
    if (!view.framed)
        view.eye = CHAR_APPEARANCE_RENDER_DEFAULT_EYE;
    else
        view.eye = Coord3f{view.eye.x / divide, view.eye.y / divide, view.eye.z / divide};
    if (model.FindPoint(Token64(points[1]).Bits(), &view.target))
        view.target = Coord3f{view.target.x / divide, view.target.y / divide, view.target.z / divide};
    else
        view.target = Coord3f{0, 0, 0};
    view.clear = view.framed ? 0 : CHAR_APPEARANCE_RENDER_UNFRAMED_CLEAR;
    return view;
}

// The model must not be null, since the adapter made here dereferences it; the callers in this
// code test it first.
CharAppearanceDollView CharAppearanceDollViewOf(const IModel* model, uint32_t kind, float scale) {
    return CharAppearanceDollFrame(CaModelPoints(model), kind, scale);
}

bool CharAppearanceRenderDoll(IModel* model, uint32_t kind, float scale, GrCamera* camera, GrShLight* rig,
                              Coord2u size, GrTexture* target) {
    // Tested before the view is worked out, because that already reads points and bounds from the
    // model.
    if (!model || !model->IsLoaded())
        return false;
    return CharAppearanceRenderDollView(model, CharAppearanceDollViewOf(model, kind, scale), 0.0f, camera, rig, size,
                                        target);
}

// Draws one picture of the model into the target, with turn in radians. False means nothing was
// drawn, and the target then keeps its earlier contents.
bool CharAppearanceRenderDollView(IModel* model, const CharAppearanceDollView& view, float turn, GrCamera* camera,
                                  GrShLight* rig, Coord2u size, GrTexture* target) {
    // All refusals come before the first push, so an early return cannot leave the transform
    // stacks unbalanced.
    if (!model || !camera || !target || !size.x || !size.y || !GrDeviceIsAvailable() || !model->IsLoaded())
        return false;
    Ui::PortraitLoadLights(rig);

    GrTransPush(GR_TRANSFORM_PROJECTION);
    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransScaleUniform(GR_TRANSFORM_WORLD, view.scale);
    // Turned about the upright axis (the view's up is -z).
    const float c = std::cos(turn) * view.scale, s = std::sin(turn) * view.scale;
    // Rotation in x and y combined with the uniform scale, and no translation. A turn of 0 leaves
    // just view.scale on the diagonal.
    const float transform[12] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, view.scale, 0};
    model->SetTransform(transform);
    const Coord3f up = {0, 0, -1};
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransLookAt(GR_TRANSFORM_VIEW, &view.eye, &view.target, &up);
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    // The field of view spans the picture's diagonal, so d is half the diagonal at the far
    // distance. The next two lines split it by aspect so that the squares of the half sides add up
    // to d squared: a 2:1 picture gets about 0.447 d by 0.894 d.
    const float d = std::tan(view.fov / 2) * Ui::PORTRAIT_FAR;
    const float halfHeight = d / std::sqrt(aspect * aspect + 1);
    const float halfWidth = halfHeight * aspect;
    const float rect[4] = {-halfWidth, -halfHeight, halfWidth, halfHeight};
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, Ui::PORTRAIT_NEAR, Ui::PORTRAIT_FAR);
    // Has to follow the loading of view and projection and precede the pops, because the camera
    // takes its frustum from the current transforms.
    GrCameraCaptureFrustum(camera);

    GrDeviceSetRenderTarget(target, true);
    GrDeviceSetViewport(0, 0, 1, 1);
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &view.clear);
    GrDeviceRenderCamera(camera, CA_RENDER_FLAGS);
    // Each of the three transforms was pushed once and is popped once, which gives the surrounding
    // drawing its own transforms back.
    GrTransPop(GR_TRANSFORM_WORLD, 1);
    GrTransPop(GR_TRANSFORM_VIEW, 1);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    GrDeviceSetRenderTarget(nullptr, true);
    return true;
}

// Wipes the target to zero in colour and alpha as well as clearing depth. Without a target or a
// device it does nothing.
void CharAppearanceClearDoll(GrTexture* target) {
    if (!target || !GrDeviceIsAvailable())
        return;
    GrDeviceSetRenderTarget(target, true);
    const uint32_t clear = 0;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    GrDeviceSetRenderTarget(nullptr, true);
}

// Copies the drawn target into a new texture whose reference passes to the caller. Null means a
// missing target, size, device or image memory, or a figure too small to count.
GrTexture* CharAppearanceDollPicture(GrTexture* target, Coord2u size, uint32_t leastShare) {
    if (!target || !size.x || !size.y || !GrDeviceIsAvailable())
        return nullptr;
    ImgBits image = ImgMemAlloc(GR_FORMAT_ARGB_8888, size, 1, MemCategoryGetGrTexture());
    if (!image)
        return nullptr;
    auto* pixels = reinterpret_cast<uint32_t*>(image[0]);
    GrDeviceSetRenderTarget(target, false);
    const uint32_t dims[2] = {size.x, size.y};
    GrDeviceReadPixels(GR_FORMAT_ARGB_8888, dims, pixels);
    GrDeviceSetRenderTarget(nullptr, true);
    uint32_t figure = 0;
    // Any pixel with some colour becomes fully opaque and counts as figure. Pure black pixels keep
    // the alpha that was read back.
    for (uint32_t i = 0; i < size.x * size.y; ++i)
        if (pixels[i] & 0x00FFFFFFu) {
            pixels[i] |= 0xFF000000u;
            ++figure;
        }
    // At 100 by 100 pixels and a share of 50, fewer than 200 coloured pixels yield no picture. A
    // share of 0 turns the test off.
    if (leastShare && figure < size.x * size.y / leastShare) {
        ImgMemFree(image);
        return nullptr;
    }
    // The texture keeps a copy of the pixels.
    GrTexture* picture = GrTex2dCreateFromBits(image, GR_FORMAT_ARGB_8888, size, 1, 0, MemCategoryGetGrTexture(), 0);
    ImgMemFree(image);
    return picture;
}

// ---- A doll's stage ----

namespace {

// A divisor, not a percentage: at least one pixel in 50, or 2 percent, must belong to the figure.
constexpr uint32_t CA_DOLL_LEAST_FIGURE_SHARE = 50;

// Takes the pointer by reference and nulls it, so a second release of the same field does nothing.
template <typename T>
void CaReleaseRef(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

}  // namespace

// Expects an empty stage, since it overwrites the pointers without releasing what they held. The
// scene, camera and light are made even without a device; only the render target needs one.
void CharAppearanceDollStage::Create(Coord2u targetSize) {
    size = targetSize;
    scene = GrSceneCreate();
    camera = GrCameraCreate();
    GrCameraSetScene(camera, scene);
    rig = GrLightCreate();
    rig->SetScene(scene);
    resetCount = GrDeviceIsAvailable() ? GrDeviceGetResetCount() : 0;
    if (GrDeviceIsAvailable())
        target = GrTex2dCreateRenderTargetEx(size, MemCategoryGetGrTexture(), GR_FORMAT_ARGB_8888, 0, false);
}

// The light leaves the scene before either is released. Models are not taken out here; Detach does
// that.
void CharAppearanceDollStage::Release() {
    if (rig)
        rig->SetScene(nullptr);
    CaReleaseRef(rig);
    CaReleaseRef(camera);
    CaReleaseRef(scene);
    CaReleaseRef(target);
    CaReleaseRef(picture);
}

// Reading the answer consumes it: the new count is stored, so the next call is false unless
// another reset happened. A stage created without a device holds 0 and reports a reset once a
// device with a nonzero count appears.
bool CharAppearanceDollStage::DeviceWasReset() {
    const uint32_t resets = GrDeviceIsAvailable() ? GrDeviceGetResetCount() : 0;
    const bool reset = resets != resetCount;
    resetCount = resets;
    return reset;
}

bool CharAppearanceDollStage::Render(IModel* model, uint32_t kind, float scale) {
    if (!model || !model->IsLoaded())
        return false;
    return RenderView(model, CharAppearanceDollViewOf(model, kind, scale), 0.0f);
}

// True means the doll was drawn, not that a picture exists: too small a figure leaves picture
// null. If drawing fails, the previous picture stays in use.
bool CharAppearanceDollStage::RenderView(IModel* model, const CharAppearanceDollView& view, float turn) {
    if (!CharAppearanceRenderDollView(model, view, turn, camera, rig, size, target))
        return false;
    CaReleaseRef(picture);
    picture = CharAppearanceDollPicture(target, size, CA_DOLL_LEAST_FIGURE_SHARE);
    return true;
}

namespace {

// A model of the doll as its scene shows it: in the scene, shown in full.
void CaStageModel(IModel* model, GrScene* scene) {
    model->SetScene(scene, 0);
    model->SetVisible(true);
    model->SetLodEnabled(false);
}

}  // namespace

// Registers for later models and stages the one that already exists. With no model yet,
// OnModelCreated does the staging when it arrives.
void CharAppearanceDollStage::Attach(CompositePlayer* composite) {
    if (!composite)
        return;
    composite->AddListener(this);
    if (IModel* model = composite->GetModel()) {
        CaStageModel(model, scene);
        // Gives back the reference that GetModel handed out; Detach does the same.
        model->Release();
    }
    // The models it carries come as it links them.
    changed = true;
}

void CharAppearanceDollStage::Detach(CompositePlayer* composite) {
    if (!composite)
        return;
    // Listening ends before the linked models are walked, so no notification can alter the list
    // during the loop.
    composite->RemoveListener(this);
    for (IModel* model : linked)
        model->SetScene(nullptr, 0);
    linked.Clear();
    if (IModel* model = composite->GetModel()) {
        model->SetScene(nullptr, 0);
        model->Release();
    }
}

// Unlike OnLinkedModelAdded, this releases nothing and does not list the model; Detach reaches it
// through the composite instead.
void CharAppearanceDollStage::OnModelCreated(IModel* model) {
    if (model)
        CaStageModel(model, scene);
    changed = true;
}

void CharAppearanceDollStage::OnLinkedModelAdded(IModel* model) {
    // The notification comes with a reference of its own.
    if (model) {
        CaStageModel(model, scene);
        linked.Add(model);
        model->Release();
    }
    changed = true;
}

void CharAppearanceDollStage::OnLinkedModelRemoved(IModel* model) {
    if (model) {
        model->SetScene(nullptr, 0);
        // Runs from the end so that removing an entry does not make the loop skip one, and takes
        // out every occurrence of the model. With an empty list the test fails before i is used.
        for (unsigned i = linked.Count(); i-- > 0;)
            if (linked[i] == model)
                linked.RemoveAt(i);
    }
    changed = true;
}

// Dropping the picture as well as wiping the target means the draw functions add nothing until the
// next successful render.
void CharAppearanceDollStage::Clear() {
    CharAppearanceClearDoll(target);
    CaReleaseRef(picture);
}

// Draws the whole picture stretched over rect. Without a picture, or if no material can be made,
// no quad is added.
void CharAppearanceDrawDollPicture(uint32_t frameId, const CharAppearanceDollStage& stage, uint32_t layer,
                                   const Rect2f& rect, uint32_t file, uint32_t color) {
    constexpr uint32_t CA_DOLL_IMAGE_VARIANT = 1;
    GrMaterial* material =
        stage.picture ? GrMaterialCreateFromTexture(stage.picture, CA_DOLL_IMAGE_VARIANT, 0, 0) : nullptr;
    if (!material)
        return;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetColor(color);
    params.SetMaterial(material, Coord2f{static_cast<float>(stage.size.x), static_cast<float>(stage.size.y)});
    params.SetModelRect(rect);
    params.SetTextureRects(Rect2f{0, 0, 1, 1});
    CtlArtAddMaterialQuad(frameId, &params, 2, file, material);
    material->Release();
}

// Keeps the picture's proportions and centres it in rect. A square picture in a 200 by 100
// rectangle becomes 100 by 100, set in 50 from the left.
void CharAppearanceDrawDollPictureFitted(uint32_t frameId, const CharAppearanceDollStage& stage, uint32_t layer,
                                         const Rect2f& rect, uint32_t file, uint32_t color) {
    if (!stage.picture || !stage.size.x || !stage.size.y)
        return;
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    // Refuses empty, inverted and NaN rectangles before w is divided by h.
    if (!(w > 0) || !(h > 0))
        return;
    const float ratio = static_cast<float>(stage.size.x) / static_cast<float>(stage.size.y);
    // A rectangle wider than the picture's ratio limits it by height, otherwise by width; ph then
    // follows from pw, so the ratio holds in both cases.
    const float pw = w / h > ratio ? h * ratio : w, ph = pw / ratio;
    const float x0 = rect.x0 + (w - pw) / 2, y0 = rect.y0 + (h - ph) / 2;
    CharAppearanceDrawDollPicture(frameId, stage, layer, Rect2f{x0, y0, x0 + pw, y0 + ph}, file, color);
}
