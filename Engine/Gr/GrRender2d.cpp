// The 2D renderer: tasks of quads, text pages and geosets under one draw
// state, each submitted as one draw batch written in place in the command
// ring.

#include "Engine/Gr/GrRender2d.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrTex.h"

namespace {

// The draw path reads the record as its own draw record, the transform after it.
static_assert(sizeof(GrRender2dDrawRecord) == sizeof(DdiCmdDraw) + 12 * sizeof(float));
// Submit copies the record into the ring byte for byte, so these fields must sit exactly where
// DdiCmdDraw has them. A change to either struct that moves one of them stops the build here.
static_assert(offsetof(GrRender2dDrawRecord, matrixId) == offsetof(DdiCmdDraw, matrixId));
static_assert(offsetof(GrRender2dDrawRecord, technique) == offsetof(DdiCmdDraw, technique));
static_assert(offsetof(GrRender2dDrawRecord, passPair) == offsetof(DdiCmdDraw, firstPass));
static_assert(offsetof(GrRender2dDrawRecord, tailPointers) == offsetof(DdiCmdDraw, extraTokens));
static_assert(offsetof(GrRender2dDrawRecord, tailCount) == offsetof(DdiCmdDraw, extraCount));

// Record types that Submit writes as plain words: the first two choose the kind of draw, the
// others stand at the head of the state records before it.
constexpr uint32_t DRAW_DYNASET = 33;
constexpr uint32_t DRAW_GEOSET = 34;
constexpr uint32_t SET_TEXTURE_SET = 30;
constexpr uint32_t SET_MATERIAL_SHADER = 36;

// Application-filled geometry of one task, written by the renderer and read
// by the device when it draws. The blocks keep their storage when the
// geometry is written anew, so a steady frame allocates nothing.
class CRender2dDynaset final : public GrDynaset {
public:
    // With one reference and no geometry.
    static CRender2dDynaset* Create(uint32_t fvf, uint32_t stride) {
        CRender2dDynaset* dynaset = MemNew<CRender2dDynaset>(MemCategoryGetGrAppDynaset(), fvf, stride);
        dynaset->AddRef();
        return dynaset;
    }

    // Forgets the geometry; the caller must be its only holder.
    void Empty() {
        // Just the used counts drop; the arrays keep their size, which the append calls treat as
        // room.
        m_vertexCount = 0;
        m_indexCount = 0;
    }

    // Room for count more vertices at the end, written by the caller.
    void* AppendVertices(uint32_t count) {
        // The array's count is the room in bytes, while m_vertexCount * m_stride is the part in
        // use. With 3 vertices of 20 bytes, 4 more need 140 bytes, and the caller gets a pointer
        // to byte 60. A later append may move the storage, so the pointer must be used up before
        // the next one.
        const uint32_t used = m_vertexCount * m_stride;
        const uint32_t bytes = count * m_stride;
        if (used + bytes > m_vertices.Count()) {
            m_vertices.GrowFor(used + bytes);
            // Stretching the count over the whole allocation makes the spare room visible to the
            // check above, so the array grows again only when that is used up.
            m_vertices.SetCount(m_vertices.Alloc());
        }
        m_vertexCount += count;
        return m_vertices.Data() + used;
    }

    uint16_t* AppendIndices(uint32_t count) {
        const uint32_t used = m_indexCount;
        if (used + count > m_indices.Count()) {
            m_indices.GrowFor(used + count);
            m_indices.SetCount(m_indices.Alloc());
        }
        m_indexCount += count;
        return m_indices.Data() + used;
    }

    uint32_t GetFvf() override { return m_fvf; }
    // True when the own format has a bit that the destination lacks: 0110 into 0010 loses a bit,
    // 0010 into 0110 does not.
    bool LosesInformation(uint32_t destFvf) override { return (m_fvf & ~destFvf) != 0; }
    uint32_t GetIndexCount() override { return m_indexCount; }
    uint32_t GetVertexCount() override { return m_vertexCount; }
    // Both copies stop at the smaller of the room offered and the amount held. Vertices are
    // converted to the format the caller asks for; indices are optional and go over unchanged at 2
    // bytes each.
    uint32_t Output(const GrDynasetOutputArgs& args) override {
        GrFvfConvert(args.vertices, args.fvf, m_vertices.Data(), m_fvf, std::min(args.vertexCount, m_vertexCount));
        if (args.indices)
            std::memcpy(args.indices, m_indices.Data(), std::min(args.indexCount, m_indexCount) * 2);
        return 0;
    }

private:
    friend struct ::MemAccess;
    CRender2dDynaset(uint32_t fvf, uint32_t stride) : GrDynaset(0, GR_DYNASET_APP), m_fvf(fvf), m_stride(stride) {}
    ~CRender2dDynaset() override = default;

    uint32_t m_fvf;
    uint32_t m_stride;
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    TArray<uint8_t> m_vertices;
    TArray<uint16_t> m_indices;
};

// Quads have a type of their own, although they too use the dynaset field, because their buffer
// can still grow and their bounds are set only in Submit.
enum TaskType : uint32_t { TASK_EMPTY = 0, TASK_QUADS = 1, TASK_DYNASET = 2, TASK_GEOSET = 3 };

// One draw state with at most one piece of geometry. The task holds a reference on its material,
// texture set, dynaset and geoset, and Reset gives them all back.
struct Task {
    uint32_t type = TASK_EMPTY;
    GrMaterial* material = nullptr;
    CGrTextureSet* textureSet = nullptr;
    uint64_t technique = GR_RENDER2D_DEFAULT_TECHNIQUE;
    GrRender2dRect viewport = {0, 0, 1, 1};
    TArray<GrRender2dConstant> constants{12};
    // Quads: written straight into the task's dynaset as they come.
    float boundsMin[2] = {FLT_MAX, FLT_MAX};
    // The limits start inverted, so the first corner of the first quad replaces them whatever its
    // position.
    float boundsMax[2] = {-FLT_MAX, -FLT_MAX};
    // Dynaset (quads or a text page) or geoset (one reference) and its
    // transform.
    GrDynaset* dynaset = nullptr;
    GrGeoSet* geoset = nullptr;
    Matrix43 transform = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

    ~Task() { Reset(); }

    // Back to an empty task of the default state; the arrays keep their
    // storage.
    void Reset() {
        if (material)
            material->Release();
        if (textureSet)
            textureSet->Release();
        if (dynaset)
            dynaset->Release();
        if (geoset)
            GrGeoRelease(geoset);
        // The pointers must be cleared after the releases: the destructor runs Reset again, and
        // CopyState overwrites them without releasing anything.
        type = TASK_EMPTY;
        material = nullptr;
        textureSet = nullptr;
        dynaset = nullptr;
        geoset = nullptr;
        technique = GR_RENDER2D_DEFAULT_TECHNIQUE;
        viewport = {0, 0, 1, 1};
        constants.Clear();
        boundsMin[0] = boundsMin[1] = FLT_MAX;
        boundsMax[0] = boundsMax[1] = -FLT_MAX;
        transform = Matrix43{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    }
};

// The pages stay empty until the text is first added to a drawing, and are then reused for each
// further AddText.
struct TextRecord {
    CGrFont* font;
    TArray<char16_t> text;
    uint32_t flags;
    FntColorValue colour;
    float height;
    FntRectF rect;
    // Leaves out the terminator that the text array holds as well.
    uint32_t charCount;
    TArray<GrFontPage> pages{5};
};

struct ImageRecord {
    GrTexture* texture;
    GrRender2dRect rect;
};

// Text and image ids share one counter.
uint32_t s_nextId = 0;

// The texture coordinates of a quad's four corners, four pairs each.
struct QuadTexCoords {
    // Indexed by corner, then by coordinate set, then u and v, so that AddQuad can copy all the
    // sets of a corner at once.
    float tex[4][GrRender2dQuadVertex::TexCoords][2];
};

// Collects tasks between Begin and End and submits them in the order they were added. The head is
// the last task of the list and the one being filled: a state change goes into it while it is
// empty, otherwise a new head with the same state follows it first. Consecutive quads without a
// state change between them therefore share one task and one batch.
class CGrRender2d final : public IGrRender2d {
public:
    void Release() override {
        ASSERTMSG(m_refCount, "m_refCount.count");
        if (!--m_refCount)
            MemDelete(this);
    }
    void AddRef() override { ++m_refCount; }
    uint32_t GetRefCount() override { return m_refCount; }

    ~CGrRender2d() override {
        // Outside Begin and End the task list is empty, so the spare list below holds all the
        // tasks there are.
        ASSERTMSG(!m_head, "m_taskHead == NULL");
        for (auto& [id, text] : m_texts)
            FreeText(text);
        for (auto& [id, image] : m_images)
            image->texture->Release();
        for (auto& [id, image] : m_images)
            MemDelete(image);
        for (Task* task : m_spare)
            MemDelete(task);
        // A buffer the device still holds goes with its last reference.
        for (CRender2dDynaset* quads : m_quadBuffers)
            quads->Release();
    }

    void Begin() override {
        ASSERTMSG(!m_head, "m_taskHead == NULL");
        ASSERTMSG(!m_frustum, "m_frustum == NULL");
        // Taken once for the whole bracket: each task submitted before End draws with this
        // frustum, even if the current one changes in between.
        m_frustum = GrTransGetFrustum();
        m_frustum->AddRef();
        m_head = NewTask(nullptr);
    }

    void End() override {
        ASSERTMSG(m_head, "m_taskHead != NULL");
        // The head is cleared before Flush, which would otherwise start a new head to carry on
        // with.
        m_head = nullptr;
        Flush();
        ASSERTMSG(m_frustum, "m_frustum != NULL");
        GrTransReleaseFrustum(m_frustum);
        m_frustum = nullptr;
        ClearRects();
        // These references came from Hold during Submit and have to last at least until the
        // batches are written.
        for (CGrHandle* object : m_held)
            object->Release();
        m_held.Clear();
    }

    // Submits what has been collected and, inside Begin and End, goes on with an empty head of the
    // same state, so a caller can flush midway without setting its state again.
    void Flush() override {
        for (Task* task : m_tasks)
            Submit(task);
        Task* head = m_head ? TakeTask() : nullptr;
        // The state has to be copied before the loop below resets the old head. The new head was
        // taken earlier still, so it cannot be one of the tasks being given back.
        if (head)
            CopyState(head, m_head);
        for (Task* task : m_tasks)
            GiveBack(task);
        m_tasks.Clear();
        if (head) {
            m_tasks.Add(head);
            m_head = head;
        }
    }

    bool IsInBegin() override { return m_head != nullptr; }

    void AddQuad(const GrRender2dRect& rect, const Matrix43& transform, uint32_t texCoordCount,
                 const Matrix43* texTransforms) override {
        ASSERTMSG(texCoordCount <= GrRender2dQuadVertex::TexCoords, "texCoordCount <= QuadVertex::TexCoords");
        ASSERTMSG(m_head, "m_taskHead != NULL");
        if (m_head->type != TASK_QUADS)
            BeginQuads();
        Task* task = m_head;
        CRender2dDynaset* quads = static_cast<CRender2dDynaset*>(task->dynaset);
        // The quad's first vertex index, read before the append raises the count.
        const uint16_t m = static_cast<uint16_t>(quads->GetVertexCount());
        auto* v = static_cast<GrRender2dQuadVertex*>(quads->AppendVertices(4));
        // Corners (x0, y0), (x0, y1), (x1, y0), (x1, y1), each row giving
        // m0 x + m1 y + m3; every product is taken once for the quad.
        float p[3][4];
        // The rectangle lies at z = 0, so the third column of the matrix plays no part.
        for (int r = 0; r < 3; ++r) {
            const float* row = transform.m[r];
            const float ax0 = row[0] * rect.x0, ax1 = row[0] * rect.x1;
            const float by0 = row[1] * rect.y0, by1 = row[1] * rect.y1;
            p[r][0] = ax0 + by0 + row[3];
            p[r][1] = ax0 + by1 + row[3];
            p[r][2] = ax1 + by0 + row[3];
            p[r][3] = ax1 + by1 + row[3];
        }
        for (int k = 0; k < 4; ++k) {
            v[k].x = p[0][k], v[k].y = p[1][k], v[k].z = p[2][k];
            std::memcpy(v[k].tex, m_texCoords.tex[k], sizeof(v[k].tex));
        }
        // Sets from texCoordCount on keep the shared coordinates, and with a count of 0 the
        // transforms are not read.
        for (uint32_t i = 0; i < texCoordCount; ++i) {
            const Matrix43& t = texTransforms[i];
            for (int k = 0; k < 4; ++k) {
                // Both inputs are saved first, because the first assignment overwrites the u that
                // the second row still needs.
                const float u = v[k].tex[i][0], w = v[k].tex[i][1];
                v[k].tex[i][0] = t.m[0][0] * u + t.m[0][1] * w + t.m[0][3];
                v[k].tex[i][1] = t.m[1][0] * u + t.m[1][1] * w + t.m[1][3];
            }
        }
        // The corners are already transformed here, so the bounds cover the quads as drawn. Submit
        // turns them into the dynaset's extent.
        task->boundsMin[0] = std::min({task->boundsMin[0], p[0][0], p[0][1], p[0][2], p[0][3]});
        task->boundsMin[1] = std::min({task->boundsMin[1], p[1][0], p[1][1], p[1][2], p[1][3]});
        task->boundsMax[0] = std::max({task->boundsMax[0], p[0][0], p[0][1], p[0][2], p[0][3]});
        task->boundsMax[1] = std::max({task->boundsMax[1], p[1][0], p[1][1], p[1][2], p[1][3]});
        // Two triangles share the edge between corners 1 and 2. The third quad of a task has m = 8
        // and gets 8, 9, 10 and 10, 9, 11.
        uint16_t* index = quads->AppendIndices(6);
        index[0] = m, index[1] = uint16_t(m + 1), index[2] = uint16_t(m + 2);
        index[3] = uint16_t(m + 2), index[4] = uint16_t(m + 1), index[5] = uint16_t(m + 3);
    }

    // Each page has a texture of its own and becomes a task of its own. The position goes into the
    // task's transform and not into the pages, so one text can be drawn at several places without
    // a rebuild. The last page's texture set remains the current one afterwards, and the image
    // rectangles are cleared.
    void AddText(uint32_t textId, float x, float y) override {
        ASSERTMSG(m_head, "m_taskHead != NULL");
        TextRecord** found = m_texts.Get(textId);
        ASSERTMSG(found, "text != NULL");
        TextRecord* text = *found;
        if (!text->pages.Count())
            GrFontBuildModel(text->font, text->text.Data(), text->charCount, text->height, 0, 0, text->rect,
                             text->colour, text->flags, &text->pages);
        for (GrFontPage& page : text->pages) {
            GrTexture* texture = GrFontGlyphAllocGetTexture(page.alloc);
            CGrTextureSet* set = GrTextureSetAcquire(1, &texture);
            ClearRects();
            SetTextureSet(set);
            // SetTextureSet has taken its own reference if it stored the set, so the one from the
            // acquire is dropped.
            set->Release();
            // Needed although SetTextureSet can split too: it returns early when the set is
            // unchanged, and the head may still hold quads.
            SplitIfDrawn();
            ASSERTMSG(!m_head->dynaset, "task->dynaset == NULL");
            m_head->type = TASK_DYNASET;
            // The page is copied, so the task does not depend on the text record, which
            // DestroyText may free before the task is submitted. The head takes over the reference
            // from Create.
            CRender2dDynaset* dynaset = CRender2dDynaset::Create(GR_RENDER2D_TEXT_FVF, sizeof(FntVertex));
            std::memcpy(dynaset->AppendVertices(page.vertices.Count()), page.vertices.Data(),
                        size_t{page.vertices.Count()} * sizeof(FntVertex));
            std::memcpy(dynaset->AppendIndices(page.indices.Count()), page.indices.Data(),
                        size_t{page.indices.Count()} * sizeof(uint16_t));
            m_head->dynaset = dynaset;
            SetExtent(m_head->dynaset, page);
            // The head is fresh and its transform the identity, so writing the two offsets makes a
            // pure translation.
            m_head->transform.m[0][3] = x;
            m_head->transform.m[1][3] = y;
            SplitIfDrawn();
        }
    }

    void AddGeoset(GrGeoSet* geoset) override {
        AddGeosetTransformed(geoset, Matrix43{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}});
    }

    void AddGeosetTransformed(GrGeoSet* geoset, const Matrix43& transform) override {
        ASSERTMSG(m_head, "m_taskHead != NULL");
        // Split before, so that the geoset gets an empty task, and again after, so that the next
        // call finds an empty head with the same state.
        SplitIfDrawn();
        m_head->type = TASK_GEOSET;
        // The task's own reference, given back by Reset, so the caller may release the geoset
        // right after this call.
        GrGeoAddRef(geoset);
        m_head->geoset = geoset;
        m_head->transform = transform;
        SplitIfDrawn();
    }

    void SetViewport(const GrRender2dRect& viewport) override {
        // Setting the same value again must not split, or quads that could share a batch would end
        // up in several.
        if (Head()->viewport == viewport)
            return;
        SplitIfDrawn();
        m_head->viewport = viewport;
    }

    void PushViewport() override { m_viewportStack.Add(Head()->viewport); }

    void PopViewport() override {
        ASSERTMSG(m_viewportStack.Count(), "m_viewportStack.Count()");
        // Copied out before the pop, as SetViewport needs it after the entry is gone.
        const GrRender2dRect viewport = m_viewportStack[m_viewportStack.Count() - 1];
        m_viewportStack.Pop();
        SetViewport(viewport);
    }

    // Replaces the whole list and does not merge by token. Lists are compared byte by byte, and a
    // count of 0 skips the comparison, so the pointer may then be null.
    void SetShaderConstants(uint32_t count, const GrRender2dConstant* constants) override {
        if (Head()->constants.Count() == count &&
            (!count || !std::memcmp(m_head->constants.Data(), constants, count * sizeof(GrRender2dConstant))))
            return;
        SplitIfDrawn();
        m_head->constants.Assign(constants, count);
    }

    // Entry i supplies the texture in slot i and the rectangle for coordinate set i. An id that
    // was destroyed or never made trips the assert.
    void SetImages(uint32_t count, const uint32_t* imageIds) override {
        TArray<GrTexture*> textures;
        TArray<GrRender2dRect> rects;
        for (uint32_t i = 0; i < count; ++i) {
            ImageRecord** image = m_images.Get(imageIds[i]);
            ASSERTMSG(image, "image != NULL");
            textures.Add((*image)->texture);
            rects.Add((*image)->rect);
        }
        SetTextures(count, textures.Data(), rects.Data());
    }

    void SetMaterial(GrMaterial* material) override {
        if (Head()->material != material) {
            SplitIfDrawn();
            // The new reference is taken before the old one is released, the same order as in
            // SetTextureSet.
            if (material)
                material->AddRef();
            if (m_head->material)
                m_head->material->Release();
            m_head->material = material;
        }
        // Runs even when the material is unchanged, because SetTextures may have replaced its
        // texture set meanwhile. A caller who wants other textures has to set them after the
        // material.
        SetTextureSet(material ? material->m_textureSet : nullptr);
    }

    void SetTechniqueToken(uint64_t token) override {
        if (Head()->technique == token)
            return;
        SplitIfDrawn();
        m_head->technique = token;
    }

    void SetTextures(uint32_t count, GrTexture* const* textures, const GrRender2dRect* rects) override {
        CGrTextureSet* set = GrTextureSetAcquire(count, textures);
        SetTextureSet(set);
        set->Release();
        // Rectangles do not split the task: their coordinates are written into each quad's
        // vertices, so quads with different rectangles of the same textures share a batch. Without
        // rectangles the quads use the whole textures.
        if (rects) {
            m_rects.Assign(rects, count);
            UpdateTexCoords();
        } else {
            ClearRects();
        }
    }

    uint32_t CreateText(const GrRender2dTextDesc& desc) override {
        TextRecord* text = MemNew<TextRecord>(MemCategoryGetGr());
        GrFontAddRef(desc.font);
        text->font = desc.font;
        // The length ends at charCount or at the first zero, whichever comes first: "ab", a zero
        // and "c" with a count of 4 give 2.
        uint32_t length = 0;
        while (length < desc.charCount && desc.text[length])
            ++length;
        text->text.Assign(desc.text, length);
        text->text.Add(u'\0');
        text->flags = desc.flags;
        text->colour = desc.colour;
        text->height = desc.height;
        text->rect = desc.rect;
        text->charCount = length;
        // Ids start at 0, so 0 is a valid id and cannot stand for no text. The counter is shared
        // by all renderers.
        const uint32_t id = s_nextId++;
        m_texts.Add(id, text);
        return id;
    }

    void DestroyText(uint32_t textId) override {
        TextRecord** text = m_texts.Get(textId);
        if (!text)
            return;
        // The found pointer leads into the dictionary, so the record is freed through it before
        // the entry is removed. An unknown id was ignored above.
        FreeText(*text);
        m_texts.Remove(textId);
    }

    uint32_t CreateImage(GrTexture* texture, const GrRender2dRect& rect) override {
        ImageRecord* image = MemNew<ImageRecord>(MemCategoryGetGr());
        // The image keeps its texture alive until DestroyImage or the renderer's own end.
        texture->AddRef();
        *image = {texture, rect};
        const uint32_t id = s_nextId++;
        m_images.Add(id, image);
        return id;
    }

    void DestroyImage(uint32_t imageId) override {
        ImageRecord** image = m_images.Get(imageId);
        if (!image)
            return;
        (*image)->texture->Release();
        MemDelete(*image);
        m_images.Remove(imageId);
    }

private:
    friend struct ::MemAccess;
    // Fills the shared coordinates for whole textures, so that quads added before any rectangles
    // are set have valid ones.
    CGrRender2d() { UpdateTexCoords(); }

    // The texture coordinates every quad starts from: set i from texture
    // rectangle i, or the whole texture past their count, the corners taking
    // (uMin, vMax), (uMin, vMin), (uMax, vMax), (uMax, vMin). They change
    // only with the rectangles.
    void UpdateTexCoords() {
        for (uint32_t i = 0; i < GrRender2dQuadVertex::TexCoords; ++i) {
            const GrRender2dRect r = i < m_rects.Count() ? m_rects[i] : GrRender2dRect{0, 0, 1, 1};
            const float uv[4][2] = {{r.x0, r.y1}, {r.x0, r.y0}, {r.x1, r.y1}, {r.x1, r.y0}};
            for (int k = 0; k < 4; ++k)
                m_texCoords.tex[k][i][0] = uv[k][0], m_texCoords.tex[k][i][1] = uv[k][1];
        }
    }

    void ClearRects() {
        // Without rectangles the coordinates already cover the whole textures, so there is nothing
        // to compute again.
        if (!m_rects.Count())
            return;
        m_rects.Clear();
        UpdateTexCoords();
    }

    // The head becomes a quad task writing into a buffer that nobody else
    // holds any more: one of the renderer's own that the device has let go,
    // or a new one.
    void BeginQuads() {
        // Splitting first gives a head without geometry, so the dynaset pointer set below
        // overwrites no reference.
        SplitIfDrawn();
        CRender2dDynaset* quads = nullptr;
        for (CRender2dDynaset* candidate : m_quadBuffers)
            if (candidate->GetRefCount() == 1) {
                quads = candidate;
                break;
            }
        if (quads) {
            quads->Empty();
        } else {
            quads = CRender2dDynaset::Create(GR_RENDER2D_QUAD_FVF, sizeof(GrRender2dQuadVertex));
            m_quadBuffers.Add(quads);
        }
        // The second reference is the task's and goes with its Reset, while the first stays with
        // m_quadBuffers.
        quads->AddRef();
        m_head->type = TASK_QUADS;
        m_head->dynaset = quads;
    }

    static void FreeText(TextRecord* text) {
        GrFontRelease(text->font);
        MemDelete(text);
    }

    static void SetExtent(GrDynaset* dynaset, const GrFontPage& page) {
        float lo[4] = {FLT_MAX, FLT_MAX, FLT_MAX, 0}, hi[4] = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 0};
        for (const FntVertex& v : page.vertices) {
            const float p[3] = {v.x, v.y, v.z};
            for (int i = 0; i < 3; ++i)
                lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
        }
        // A page without vertices would leave the limits inverted, so its bounds are not set.
        if (page.vertices.Count())
            GrDynasetSetBoundsMinMax(dynaset, lo, hi, false);
    }

    // Tasks come from a spare list and keep their arrays' storage, so that
    // steady frames allocate nothing.
    Task* TakeTask() {
        if (!m_spare.Count())
            return MemNew<Task>(MemCategoryGetGr());
        Task* task = m_spare[m_spare.Count() - 1];
        m_spare.Pop();
        return task;
    }

    // The reset drops the references at once, so a spare task keeps no material, texture or
    // geometry alive.
    void GiveBack(Task* task) {
        task->Reset();
        m_spare.Add(task);
    }

    // Appending at the end keeps the list in drawing order. Without a source the task has the
    // default state.
    Task* NewTask(const Task* from) {
        Task* task = TakeTask();
        if (from)
            CopyState(task, from);
        m_tasks.Add(task);
        return task;
    }

    // Carries over the draw state alone; type, geometry, bounds and transform stay at their
    // defaults. The target must be freshly reset, since its old pointers are overwritten without a
    // release.
    static void CopyState(Task* to, const Task* from) {
        to->material = from->material;
        if (to->material)
            to->material->AddRef();
        to->textureSet = from->textureSet;
        if (to->textureSet)
            to->textureSet->AddRef();
        to->technique = from->technique;
        to->viewport = from->viewport;
        to->constants.Assign(from->constants.Data(), from->constants.Count());
    }

    // A head holding draws is followed by a fresh head of the same state.
    void SplitIfDrawn() {
        ASSERTMSG(m_head, "m_taskHead != NULL");
        // An empty head is kept, so several state changes in a row alter one task and leave no
        // empty ones behind. The old head stays in the list, to be drawn later.
        if (m_head->type != TASK_EMPTY)
            m_head = NewTask(m_head);
    }

    // The head task of a state change; changing state outside Begin and End
    // is misuse.
    Task* Head() {
        ASSERTMSG(m_head, "m_taskHead != NULL");
        return m_head;
    }

    void SetTextureSet(CGrTextureSet* set) {
        // Sets are compared by address. Null is allowed as a state, but Submit asserts a set and a
        // material for each task that draws.
        if (Head()->textureSet == set)
            return;
        SplitIfDrawn();
        if (set)
            set->AddRef();
        if (m_head->textureSet)
            m_head->textureSet->Release();
        m_head->textureSet = set;
    }

    // Takes a reference of the renderer's own, kept until End, and also tells the device about the
    // object, as the batch names it by id alone.
    void Hold(CGrHandle* object) {
        ASSERTMSG(object, "object != NULL");
        object->AddRef();
        m_held.Add(object);
        IGrDeviceHoldReference(object);
    }

    // Writes one task as one batch: references first, then viewport and constants through the
    // device, then the raw records in the ring. An empty task, such as the head that follows a
    // text or a geoset, sends nothing.
    void Submit(Task* task) {
        if (task->type == TASK_EMPTY)
            return;
        if (task->type == TASK_QUADS) {
            const float lo[4] = {task->boundsMin[0], task->boundsMin[1], -1.0f, 0};
            const float hi[4] = {task->boundsMax[0], task->boundsMax[1], 1.0f, 0};
            GrDynasetSetBoundsMinMax(task->dynaset, lo, hi, false);
            // AddQuad has already applied each quad's transform to its vertices, so the batch must
            // not apply another.
            task->transform = Matrix43{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
        }
        ASSERTMSG((task->dynaset == nullptr) != (task->geoset == nullptr), "(dynaset == NULL) != (geoset == NULL)");
        Hold(task->textureSet);
        Hold(task->material);
        const GrRender2dRect& v = task->viewport;
        GrDeviceSetViewport(v.x0, v.y0, v.x1, v.y1);
        for (const GrRender2dConstant& constant : task->constants)
            GrDeviceSetShaderConstant(constant.token, constant.value);
        GrMaterialDdiInfo info;
        GrMaterialGetDdiInfo(task->material, &info);
        // A dynaset is named by one id, so the buffer id stays invalid; a geoset supplies both.
        uint32_t geometryId = 0, bufferId = DDI_INVALID_ID;
        if (task->dynaset) {
            Hold(task->dynaset);
            geometryId = task->dynaset->GetId();
        } else {
            uint32_t ids[2];
            GrGeoGetIds(task->geoset, ids);
            Hold(GrGeoAsIdObject(task->geoset));
            geometryId = ids[0];
            bufferId = ids[1];
        }
        ASSERTMSG(m_frustum, "frustum != NULL");
        Hold(m_frustum);
        uint8_t* bytes = static_cast<uint8_t*>(DdiReserve(GR_RENDER2D_BATCH_BYTES));
        // Without room in the ring the task is left out; the references taken above still go in
        // End.
        if (!bytes)
            return;
        // The first two words of a record are its size in bytes and its type. The records lie back
        // to back: batch at 0, shader at 12, texture set at 12 + 16 = 28 and the draw at 28 + 12 =
        // 40.
        const uint32_t batch[3] = {12, DDI_CMD_BATCH, GR_RENDER2D_BATCH_BYTES};
        const uint32_t shader[4] = {16, SET_MATERIAL_SHADER, info.shaderId, info.shaderFlags};
        const uint32_t textures[3] = {12, SET_TEXTURE_SET, task->textureSet->GetId()};
        std::memcpy(bytes, batch, 12);
        std::memcpy(bytes + 12, shader, 16);
        std::memcpy(bytes + 28, textures, 12);
        // Cleared first, so the fields that are not set below go out as zero.
        GrRender2dDrawRecord draw = {};
        draw.size = sizeof(draw);
        draw.type = task->dynaset ? DRAW_DYNASET : DRAW_GEOSET;
        draw.modelId = -1;
        draw.geometryId = geometryId;
        draw.vertexBufferId = bufferId;
        draw.matrixId = m_frustum->GetId();
        draw.renderFlags = info.flags;
        draw.state = -1;
        draw.technique = task->technique;
        draw.four = 4;
        draw.passPair[1] = -1;
        std::memcpy(draw.transform, task->transform.m, sizeof(draw.transform));
        std::memcpy(bytes + 40, &draw, sizeof(draw));
        // Comes after the last copy, because the records are written in place and must be complete
        // when they are handed over.
        DdiCommit(bytes);
    }

    uint32_t m_refCount = 0;
    TDictionary<uint32_t, TextRecord*> m_texts;
    TDictionary<uint32_t, ImageRecord*> m_images;
    // In drawing order, the head last; empty outside Begin and End.
    TArray<Task*> m_tasks{64};
    TArray<Task*> m_spare{64};
    // Set by SetTextures and SetImages; m_texCoords is derived from them and must be updated with
    // each change.
    TArray<GrRender2dRect> m_rects{16};
    QuadTexCoords m_texCoords;
    // Quad buffers, one reference each; free for a new task when that is the
    // only one left.
    TArray<CRender2dDynaset*> m_quadBuffers;
    TArray<GrRender2dRect> m_viewportStack{16};
    TArray<CGrHandle*> m_held{64};
    // Null outside Begin and End, which is what IsInBegin reports.
    Task* m_head = nullptr;
    GrFrustum* m_frustum = nullptr;
};

}  // namespace

IGrRender2d* GrRender2dCreate() {
    CGrRender2d* renderer = MemNew<CGrRender2d>(MemCategoryGetGr());
    // The count starts at 0, so this first reference is the caller's, and its Release deletes the
    // renderer.
    renderer->AddRef();
    return renderer;
}
