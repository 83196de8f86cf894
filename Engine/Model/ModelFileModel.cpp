// Model files: one pack data seen through one permutation, with the
// materials and textures of that permutation and the listeners that wait
// for it.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelFileInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Up to this many texture slots need no heap block.
constexpr unsigned MODEL_TEXTURES_INLINE = 32;

// A file name of a chunk (any alignment) as an aligned copy.
void CopyName(const char16_t* name, TArray<char16_t>* out) {
    // One more unit for the terminator. The array is sized anew on each call, so callers can reuse
    // one buffer for several names.
    out->SetCount(static_cast<unsigned>(PackTextLength(name)) + 1);
    PackTextCopy(name, out->Data(), out->Count());
}

const ModelPermutationDataV65* ChoosePermutation(const ModelFileDataV65* modl, uint64_t token) {
    // An unknown token falls back to the first permutation. With tokens 7 and 9, asking for 9
    // gives the second and asking for 5 gives the first; null comes back only when there are no
    // permutations.
    if (!modl || !modl->permutationsCount)
        return nullptr;
    for (uint32_t i = 0; i < modl->permutationsCount; ++i)
        if (modl->permutations[i].token == token)
            return &modl->permutations[i];
    return &modl->permutations[0];
}

}  // namespace

const ModelPermutationDataV65* ModelFileChoosePermutation(const ModelFileDataV65* modl, uint64_t token) {
    return ChoosePermutation(modl, token);
}

// Makes the material of one record with its textures; null without a file.
ModelMaterial* ModelFileCreateMaterial(const ModelMaterialDataV65& material, uint32_t variantFlags, int category,
                                       uint32_t fourth, uint32_t fifth) {
    IModelRenderPort* port = ModelFileGetRenderPort();
    if (!material.filename || !port)
        return nullptr;
    ModelTexture* inlineTextures[MODEL_TEXTURES_INLINE];
    TArray<ModelTexture*> heapTextures;
    ModelTexture** textures = inlineTextures;
    // 32 textures still fit the array on the stack, 33 go to the heap. The loop below writes each
    // used slot, so the array needs no clearing.
    if (material.texturesCount > MODEL_TEXTURES_INLINE) {
        heapTextures.SetCount(material.texturesCount);
        textures = heapTextures.Data();
    }
    TArray<char16_t> name;
    for (uint32_t i = 0; i < material.texturesCount; ++i) {
        const ModelTextureDataV65& texture = material.textures[i];
        if (texture.filename) {
            CopyName(texture.filename, &name);
            textures[i] = port->TextureCreateFromFile(name.Data(), texture.textureFlags & 1, variantFlags, category,
                                                      fourth, fifth);
        } else {
            // The checker texture comes with a reference of its own, so the release loop below can
            // treat it like a texture created from a file.
            textures[i] = ModelFileManagerGet()->GetCheckerTexture();
        }
    }
    CopyName(material.filename, &name);
    ModelMaterial* made = port->MaterialCreateFromFile(name.Data(), material.texturesCount, textures,
                                                       ModelUtilGrMaterialFlags(material),
                                                       ModelUtilGrSortOrder(material));
    // Drops the references this function holds once the material call has had the textures. Slots
    // left null, by a failed creation or a missing checker texture, are skipped.
    for (uint32_t i = 0; i < material.texturesCount; ++i)
        if (textures[i])
            port->TextureRelease(textures[i]);
    return made;
}

CModelFile::CModelFile(CModelFilePackData* packData, uint64_t token, uint32_t variantFlags, uint32_t textureArgument,
                       const ModelMemCategorySet& categories, uint8_t memTag)
    : m_key{token, packData, variantFlags},
      m_textureArgument(textureArgument),
      m_memTag(memTag),
      m_categories(categories) {
    m_materials.SetChunk(64);
    m_listeners.SetChunk(64);
    // Held for the file's whole life. The file's own count is not raised here; users do that with
    // AddRef.
    packData->AddRef();
}

CModelFile::~CModelFile() {
    // Private merged files were not entered in the table, hence the test.
    if (m_tableLink.fullLink.IsLinked())
        ModelFileManagerGet()->m_fileTable.Remove(this);
    ReleaseMaterials();
    m_unusedLink.Unlink();
    // Comes last, as it may be the pack's final reference.
    m_key.packData->Release();
}

void CModelFile::AddRef() {
    // Takes a file waiting out its keep time back into use, so Tick and the purges no longer see
    // it.
    m_unusedLink.Unlink();
    ++m_refCount;
}

void CModelFile::Release() {
    ASSERTMSG(m_refCount, "m_refCount");
    if (--m_refCount)
        return;
    CModelFileManager* manager = ModelFileManagerGet();
    // A file outside the table cannot be found by a later request, so keeping it would serve
    // nothing. During shutdown nothing is kept either.
    if (manager->ShuttingDown() || !m_tableLink.fullLink.IsLinked()) {
        manager->DestroyFile(this);
        return;
    }
    manager->m_unusedFiles.InsertTail(this);
    m_keepTimer = manager->m_keepTime;
}

void CModelFile::AddListener(IModelFileListener* listener) {
    // A file that is already ready calls back at once and still stores the listener. A duplicate
    // is not stored twice, but it does get this immediate call.
    if (IsReady())
        listener->OnModelFileReady(this);
    for (IModelFileListener* existing : m_listeners)
        if (existing == listener)
            return;
    m_listeners.Add(listener);
}

void CModelFile::RemoveListener(IModelFileListener* listener) {
    for (unsigned i = m_listeners.Count(); i-- > 0;) {
        if (m_listeners[i] != listener)
            continue;
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        // Walking backwards means the entry moved in has already been checked.
        m_listeners[i] = m_listeners.Top();
        m_listeners.SetCount(m_listeners.Count() - 1);
    }
}

void CModelFile::NotifyListeners() {
    // Listeners may remove themselves or others during the call. If the count drops from 3 to 1 at
    // index 2, the inner test skips index 1 and index 0 is still called.
    for (unsigned i = m_listeners.Count(); i-- > 0;)
        if (i < m_listeners.Count())
            m_listeners[i]->OnModelFileReady(this);
}

uint32_t CModelFile::Advance(bool blocking) {
    if (IsReady())
        return m_loadStage;
    ASSERTMSG(m_loadStage != MODEL_STAGE_ERROR, "!m_loadStage == LOAD_STAGE_ERROR");
    for (;;) {
        const uint32_t before = m_loadStage;
        if (m_loadStage == MODEL_STAGE_PACK_DATA || m_loadStage == MODEL_STAGE_MERGING)
            StepPackData(blocking);
        else if (m_loadStage == MODEL_STAGE_MATERIAL_LOADING)
            StepMaterials(blocking);
        // Without blocking, one step is taken per call. With blocking, steps follow until the file
        // is ready or a step leaves the stage unchanged, and the caller then has to try again.
        if (!blocking || IsReady() || m_loadStage == before)
            break;
    }
    return m_loadStage;
}

void CModelFile::StepPackData(bool blocking) {
    CModelFilePackData* pack = m_key.packData;
    if (blocking && !pack->IsDone())
        pack->Advance(true);
    if (!pack->IsDone())
        return;
    // A pack can be done and still have failed, so this is tested before its chunks are used.
    if (pack->Stage() == LOAD_STAGE_FAILED) {
        ReleaseMaterials();
        m_loadStage = MODEL_STAGE_FAILED;
        return;
    }
    // A merged file got its materials from its parts when it was created.
    if (m_loadStage == MODEL_STAGE_MERGING) {
        m_loadStage = MODEL_STAGE_READY;
        return;
    }
    BeginMaterials();
    m_loadStage = MODEL_STAGE_MATERIAL_LOADING;
}

void CModelFile::BeginMaterials() {
    ASSERTMSG(!m_materials.Count(), "!m_materials.Count()");
    IModelRenderPort* port = ModelFileGetRenderPort();
    // Without a usable device no materials are made, and the file goes on to become ready with an
    // empty list.
    if (!port || !port->DeviceIsAvailable())
        return;
    const ModelPermutationDataV65* permutation = ChoosePermutation(m_key.packData->m_chunkModl, m_key.token);
    if (!permutation)
        return;
    for (uint32_t i = 0; i < permutation->materialsCount; ++i) {
        ModelMaterialDataV65* material = permutation->materials[i];
        if (!material)
            continue;
        // Written into the pack's own record, so other files over the same pack see the replaced
        // token too.
        if (!material->token)
            material->token = ~uint64_t{0};
        // Records that yield no material are left out, so positions in the list need not match
        // those in the permutation.
        if (ModelMaterial* made = ModelFileCreateMaterial(*material, m_key.variantFlags, m_categories.ids[1], m_memTag,
                                                          m_textureArgument))
            m_materials.Add(made);
    }
}

void CModelFile::StepMaterials(bool blocking) {
    ASSERTMSG(m_loadStage == MODEL_STAGE_MATERIAL_LOADING, "m_loadStage == LOAD_STAGE_MATERIAL_LOADING");
    // A blocking load does not wait for the port; its materials may still be loading when the file
    // becomes ready.
    if (blocking) {
        m_loadStage = MODEL_STAGE_READY;
        return;
    }
    IModelRenderPort* port = ModelFileGetRenderPort();
    // Starts from the first material on each call and stops at one still loading. A single invalid
    // material fails the whole file, and an empty list is ready at once.
    for (ModelMaterial* material : m_materials) {
        if (!port->MaterialIsValid(material)) {
            ReleaseMaterials();
            m_loadStage = MODEL_STAGE_FAILED;
            return;
        }
        if (!port->MaterialIsLoaded(material))
            return;
    }
    m_loadStage = MODEL_STAGE_READY;
}

void CModelFile::ReleaseMaterials() {
    // Also leaves the pending list, so a file that fails drops out of the queue here. Loops over
    // that list must read the next file before advancing this one.
    m_pendingLink.Unlink();
    IModelRenderPort* port = ModelFileGetRenderPort();
    // The port is used only when there are materials, so an empty list needs none.
    for (ModelMaterial* material : m_materials)
        port->MaterialRelease(material);
    m_materials.Clear();
}
