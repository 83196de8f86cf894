// Preloads: a model file with its materials, textures and imported
// animation files kept resident by name and token while they are held.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelFileInt.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Services/Packfile/Packfile.h"

// Keeps preloads in a table under a key of token, pack data and variant flags, with a reference
// count on each. PreloadAdd finds or creates the entry and requests its model file. FinishPreload
// then requests the imported animation files and makes the materials, at once if the model file is
// ready, otherwise after a wait in the pending list. Readiness checks and releases look the entry
// up again by name, so they must use the same name, token and flags as the add. The last release
// destroys the entry and lets go of what it held.
ModelMaterial* ModelFileCreateMaterial(const ModelMaterialDataV65& material, uint32_t variantFlags, int category,
                                       uint32_t fourth, uint32_t fifth);
const ModelPermutationDataV65* ModelFileChoosePermutation(const ModelFileDataV65* modl, uint64_t token);

// Passes variant flags of 0, as the two functions below do; they must agree, because the flags are
// part of the key.
ModelFilePreload* ModelFilePreloadAdd(const char16_t* name, const ModelMemCategorySet& categories, uint64_t token,
                                      uint8_t memTag, uint32_t textureArgument) {
    return ModelFileManagerGet()->PreloadAdd(name, token, 0, textureArgument, categories, memTag);
}

bool ModelFileIsPreloadReady(const char16_t* name, uint64_t token) {
    return ModelFileManagerGet()->IsPreloadReady(name, token, 0);
}

void ModelFilePreloadRelease(const char16_t* name, uint64_t token) {
    ModelFileManagerGet()->PreloadRelease(name, token, 0, 1);
}

// Each call adds one reference, also when the preload already exists, and needs one matching
// PreloadRelease.
ModelFilePreload* CModelFileManager::PreloadAdd(const char16_t* name, uint64_t token, uint32_t variantFlags,
                                                uint32_t textureArgument, const ModelMemCategorySet& categories,
                                                uint8_t memTag) {
    if (m_redirect)
        name = FileNameTableRedirectPath(name);
    CModelFilePackData* pack = GetPackData(name, nullptr, 0, categories, memTag);
    ASSERTMSG(pack, "packFile");
    const ModelFileKey key = {token, pack, variantFlags};
    // The texture argument, categories and memory tag are not part of the key, so a repeated add
    // keeps the values of the first one.
    if (ModelFilePreload* found = m_preloadTable.Find(key)) {
        ++found->refCount;
        return found;
    }
    ModelFilePreload* preload = MemNew<ModelFilePreload>(MemCategoryGetModelFileFormat());
    preload->key = key;
    preload->textureArgument = textureArgument;
    preload->categories = categories;
    preload->memTag = memTag;
    preload->imports.SetChunk(64);
    preload->materials.SetChunk(64);
    if (ModelFileRuntime().traceLocation)
        ModelFileRuntime().traceLocation(&preload->traceFile, &preload->traceLine);
    preload->modelFile = GetModelFile(name, nullptr, 0, token, variantFlags, textureArgument, categories, memTag);
    preload->modelFile->AddRef();
    m_preloadTable.Add(preload);
    // A model file that is ready, for instance from an earlier load, is finished right here and
    // never enters the pending list.
    if (preload->modelFile->IsReady())
        FinishPreload(preload);
    else
        m_pendingPreloads.InsertTail(preload);
    ++preload->refCount;
    return preload;
}

// Needs a model file that is ready, since it reads the animation bank and the model chunk. It also
// runs for a preload that was never queued, for which the unlink does nothing.
void CModelFileManager::FinishPreload(ModelFilePreload* preload) {
    preload->m_pendingLink.Unlink();
    const CModelFilePackData* pack = preload->modelFile->GetPackData();
    if (const ModelFileAnimationBankV25* bank = pack->GetAnimationBank()) {
        TArray<char16_t> name;
        for (uint32_t i = 0; i < bank->importsCount; ++i) {
            const char16_t* file = bank->imports[i].filename;
            if (!file)
                continue;
            name.SetCount(static_cast<unsigned>(PackTextLength(file)) + 1);
            PackTextCopy(file, name.Data(), name.Count());
            // Imports are requested with token 0 and no variant flags. Each gets a reference that
            // DestroyPreload gives back.
            CModelFile* imported = GetModelFile(name.Data(), nullptr, 0, 0, 0, preload->textureArgument,
                                                preload->categories, preload->memTag);
            imported->AddRef();
            preload->imports.Add(imported);
        }
    }
    // With no permutation for the token the preload holds no materials, and the loop does not run.
    const ModelPermutationDataV65* permutation = ModelFileChoosePermutation(pack->m_chunkModl, preload->key.token);
    for (uint32_t i = 0; permutation && i < permutation->materialsCount; ++i) {
        const ModelMaterialDataV65* material = permutation->materials[i];
        if (!material)
            continue;
        // A preload passes its texture argument and the value 2 where a model
        // file passes its memory tag and texture argument.
        if (ModelMaterial* made = ModelFileCreateMaterial(*material, preload->key.variantFlags,
                                                          preload->categories.ids[1], preload->textureArgument, 2))
            preload->materials.Add(made);
    }
}

// A preload made while the redirect switch was on sits under the redirected
// name's pack data: with the file-name table active, a miss is retried there.
ModelFilePreload* CModelFileManager::FindPreload(const char16_t* name, uint64_t token, uint32_t variantFlags) {
    // The name as given is tried first. The result may be null when the pack exists but has no
    // such preload, so callers check it.
    CModelFilePackData* pack = m_packFileTable.Find(name);
    ModelFilePreload* preload = pack ? m_preloadTable.Find(ModelFileKey{token, pack, variantFlags}) : nullptr;
    if (!preload && FileNameTableIsActive()) {
        if (CModelFilePackData* redirected = m_packFileTable.Find(FileNameTableRedirectPath(name))) {
            pack = redirected;
            preload = m_preloadTable.Find(ModelFileKey{token, pack, variantFlags});
        }
    }
    ASSERTMSG(pack, "packFile");
    return preload;
}

bool CModelFileManager::IsPreloadReady(const char16_t* name, uint64_t token, uint32_t variantFlags) {
    ModelFilePreload* preload = FindPreload(name, token, variantFlags);
    ASSERTMSG(preload, "preload != NULL");
    // The answer is remembered: once true, later calls skip the checks.
    if (preload->ready)
        return true;
    if (!preload->modelFile->IsReady())
        return false;
    for (CModelFile* imported : preload->imports)
        if (!imported->IsReady())
            return false;
    IModelRenderPort* port = ModelFileGetRenderPort();
    // A material holds the preload back only while it is not loaded but still valid. One whose
    // load failed counts as settled, otherwise the preload would never become ready.
    for (ModelMaterial* material : preload->materials)
        if (!port->MaterialIsLoaded(material) && port->MaterialIsValid(material))
            return false;
    preload->ready = true;
    return true;
}

// Drops several references at once: a count of 2 on a refCount of 3 leaves 1. The count must not
// exceed refCount, as the unsigned subtraction would wrap around.
void CModelFileManager::PreloadRelease(const char16_t* name, uint64_t token, uint32_t variantFlags, unsigned count) {
    ModelFilePreload* preload = FindPreload(name, token, variantFlags);
    ASSERTMSG(preload, "Preload does not exist");
    ASSERTMSG(preload->refCount >= count, "preload->refCount >= count");
    preload->refCount -= count;
    if (!preload->refCount)
        DestroyPreload(preload);
}

void CModelFileManager::DestroyPreload(ModelFilePreload* preload) {
    IModelRenderPort* port = ModelFileGetRenderPort();
    for (ModelMaterial* material : preload->materials)
        port->MaterialRelease(material);
    // Table and pending list are left before the delete, so neither keeps a pointer to freed
    // memory. The pending link matters when a preload is released before its model file was ready.
    m_preloadTable.Remove(preload);
    preload->m_pendingLink.Unlink();
    // The file and the imports are taken out first, because they are released after the preload
    // that listed them is deleted.
    CModelFile* file = preload->modelFile;
    TArray<CModelFile*> imports = std::move(preload->imports);
    MemDelete(preload);
    for (CModelFile* imported : imports)
        imported->Release();
    file->Release();
}
