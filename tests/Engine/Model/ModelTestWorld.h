/*
 * Drives the model file manager through a full load without disk, graphics device or real time.
 * The fixture installs the fakes, starts the job system and creates the manager. A load the
 * manager then starts goes to the file fake, which serves it on the spot or queues it until
 * FinishReads. Resources the manager asks for come from the port, which counts references so that
 * a test can look for leaks. The file and clock fakes keep their state in statics shared by the
 * whole process, so their Install functions must run before each test.
 */
#pragma once
// What the model file tests run the manager in: files served from memory
// through the asset interface (reads finish when the test says so, or at
// once), a render port that records every request and whose materials load
// when the test says so, fake runtime handlers and a hand-driven clock.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelFile.h"
#include "Services/Asset/Asset.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"
#include "tests/Support/TestPlatform.h"

// The count starts at 1, the reference handed to whoever asked for the texture.
struct ModelTexture {
    std::string name;
    int refs = 1;
    bool ready = true;
};
// The texture pointers are counted references: one is taken per entry on creation and given back
// when the material's own count reaches zero.
struct ModelMaterial {
    std::string name;
    std::vector<ModelTexture*> textures;
    uint32_t flags = 0;
    uint32_t sortOrder = 0;
    bool loaded = false;
    bool valid = true;
    int refs = 1;
};
struct ModelGeoset {
    uint32_t lod = 0;
    int refs = 1;
};

// Keeps the low byte of each character, so only names in plain ASCII come through unchanged. A
// null pointer gives an empty string.
inline std::string ModelTestNarrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

class CModelTestPort final : public IModelRenderPort {
public:
    bool DeviceIsAvailable() override { return device; }
    ModelTexture* TextureCreateFromFile(const char16_t* fileName, bool cube, uint32_t, int, uint32_t,
                                        uint32_t) override {
        log.push_back(std::string(cube ? "cube " : "texture ") + ModelTestNarrow(fileName));
        return Keep(m_textures, ModelTexture{ModelTestNarrow(fileName)});
    }
    ModelTexture* TextureCreateFromBits(uint32_t width, uint32_t, uint32_t, uint32_t levelCount, const uint32_t* const*,
                                        uint32_t, int) override {
        // Just the width and level count reach the log, so a 64-wide texture with 7 levels reads
        // "bits 64 levels 7" whatever its height.
        log.push_back("bits " + std::to_string(width) + " levels " + std::to_string(levelCount));
        return Keep(m_textures, ModelTexture{"bits"});
    }
    void TextureAddRef(ModelTexture* texture) override { ++texture->refs; }
    void TextureRelease(ModelTexture* texture) override { --texture->refs; }
    ModelMaterial* MaterialCreateFromFile(const char16_t* fileName, uint32_t textureCount,
                                          ModelTexture* const* textures, uint32_t flags, uint32_t sortOrder) override {
        log.push_back("material " + ModelTestNarrow(fileName));
        // The remaining members keep their defaults: not loaded, valid, one reference.
        ModelMaterial material{ModelTestNarrow(fileName), {textures, textures + textureCount}, flags, sortOrder};
        material.loaded = materialsLoadAtOnce;
        for (ModelTexture* texture : material.textures)
            ++texture->refs;
        return Keep(m_materials, std::move(material));
    }
    bool MaterialIsLoaded(ModelMaterial* material) override { return material->loaded; }
    bool MaterialIsValid(ModelMaterial* material) override { return material->valid; }
    // Materials whose file name holds "position" take the model's position.
    bool MaterialTakesPosition(ModelMaterial* material) override {
        return material->name.find("position") != std::string::npos;
    }
    void MaterialAddRef(ModelMaterial* material) override { ++material->refs; }
    void MaterialRelease(ModelMaterial* material) override {
        // Only the step to zero gives the textures back. The material object itself stays in the
        // store, so a test can still inspect it afterwards.
        if (--material->refs == 0)
            for (ModelTexture* texture : material->textures)
                --texture->refs;
    }
    ModelGeoset* GeosetCreate(const ModelMeshDataV66&, uint32_t lod, int) override {
        log.push_back("geoset " + std::to_string(lod));
        return Keep(m_geosets, ModelGeoset{lod});
    }
    void GeosetAddRef(ModelGeoset* geoset) override { ++geoset->refs; }
    void GeosetRelease(ModelGeoset* geoset) override { --geoset->refs; }

    void LoadMaterials() {
        // Affects the materials made so far; one created later starts unloaded again unless
        // materialsLoadAtOnce is set.
        for (auto& material : m_materials)
            material->loaded = true;
    }
    std::vector<std::unique_ptr<ModelMaterial>>& Materials() { return m_materials; }
    // References still held on anything the port made.
    int LiveReferences() const {
        // Sums counts, not objects. A texture held by its creator and by one material counts 2,
        // and the material adds 1, giving 3; once both creators release theirs, the sum is 0.
        int live = 0;
        for (const auto& t : m_textures)
            live += t->refs;
        for (const auto& m : m_materials)
            live += m->refs;
        for (const auto& g : m_geosets)
            live += g->refs;
        return live;
    }

    bool device = true;
    bool materialsLoadAtOnce = false;
    std::vector<std::string> log;

private:
    // Each object has its own allocation, so the returned pointer stays valid when the vector
    // grows. Nothing is removed before the port is destroyed, which keeps released objects
    // readable.
    template <class T>
    T* Keep(std::vector<std::unique_ptr<T>>& store, T value) {
        store.push_back(std::make_unique<T>(std::move(value)));
        return store.back().get();
    }
    std::vector<std::unique_ptr<ModelTexture>> m_textures;
    std::vector<std::unique_ptr<ModelMaterial>> m_materials;
    std::vector<std::unique_ptr<ModelGeoset>> m_geosets;
};

// Files in memory behind the asset interface.
class CModelTestFiles {
public:
    static inline std::map<std::u16string, std::vector<uint8_t>> s_files;
    // Each entry owns one reference to its handle, given back by FinishReads or DropReads.
    static inline std::vector<std::pair<CLoadHandle*, std::u16string>> s_pending;
    // Presence of the path is what makes a read fail; the stored bool is not looked at.
    static inline std::map<std::u16string, bool> s_failReads;
    static inline bool s_immediate = false;
    // Counts lookups of unknown paths too.
    static inline int s_infoCalls = 0;

    static void Install() {
        s_files.clear();
        // Forgets entries without releasing them, so DropReads must have run at the end of the
        // previous test.
        s_pending.clear();
        s_failReads.clear();
        s_immediate = false;
        s_infoCalls = 0;
        AssetClearBackend();
        AssetSetBackend(&Info, &Load, nullptr, nullptr, nullptr);
    }
    // Lets go of the reads never served: cancelled ones, and those the test
    // left waiting.
    static void DropReads() {
        for (auto& [handle, path] : s_pending)
            handle->Release();
        s_pending.clear();
    }
    // Ends every read started so far.
    static void FinishReads() {
        // The list is taken out first because serving a read may start another. That one lands in
        // the emptied s_pending, leaves this loop undisturbed and waits for the next call.
        auto pending = std::move(s_pending);
        s_pending.clear();
        for (auto& [handle, path] : pending) {
            Serve(handle, path);
            handle->Release();
        }
    }

private:
    static bool Info(const char16_t* path, uint64_t* size, bool* present) {
        ++s_infoCalls;
        const auto found = s_files.find(path);
        if (found == s_files.end())
            return false;
        if (size)
            *size = found->second.size();
        if (present)
            *present = true;
        return true;
    }
    static void Load(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                     CLoadHandle** handle, unsigned priority, FileDataCallback, void*) {
        CLoadHandle* load = MemNew<CLoadHandleFailable>(MemCategoryGetModelFileFormat(), destination, offset, length, notify);
        // This reference belongs to the fake and keeps the handle alive until it is served or
        // dropped; a caller that asks for the handle gets a second one below.
        load->AddRef();
        if (handle) {
            load->AddRef();
            *handle = load;
        }
        // Immediate priority is served before returning even when the test holds reads back. The
        // caller's handle is already written by then, so completion code can use it.
        if (s_immediate || priority == LOAD_PRIORITY_IMMEDIATE) {
            Serve(load, path);
            load->Release();
        } else {
            s_pending.emplace_back(load, path);
        }
    }
    static void Serve(CLoadHandle* load, const std::u16string& path) {
        // A handle that refuses to begin gets neither completion nor failure; the caller of Serve
        // still releases it.
        if (!load->Begin())
            return;
        const auto found = s_files.find(path);
        // Checked when the read is served, not when it starts, so a test can mark a path as
        // failing while its read is pending.
        if (s_failReads.count(path) || found == s_files.end()) {
            load->OnFailed(path.c_str());
            return;
        }
        std::memcpy(load->GetDestination(), found->second.data(), load->GetLength());
        load->Complete();
    }
};

class CModelTestRuntime {
public:
    static inline bool s_shuttingDown = false;
    static inline int64_t s_ticks = 0;
    // Added before the value is returned: at 500, the first two reads after Install give 500 and
    // 1000, half a millisecond apart.
    static inline int64_t s_ticksPerRead = 0;

    static void Install() {
        // TearDown leaves this flag true, so it has to be reset for the next test.
        s_shuttingDown = false;
        s_ticks = 0;
        s_ticksPerRead = 0;
        ModelRuntimeHandlers handlers;
        handlers.isShuttingDown = [] { return s_shuttingDown; };
        handlers.traceLocation = [](const char** file, unsigned* line) {
            *file = "ModelTest.cpp";
            *line = 42;
        };
        ModelFileSetRuntimeHandlers(handlers);
        // A counter of 1000 ticks a millisecond that moves only when told,
        // or by a fixed step at every read.
        ModelFileSetClock([] { return s_ticks += s_ticksPerRead; }, 1000000);
    }
};

// A started manager over the fakes; everything is shut down as the runtime does.
class ModelWorldTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        CModelTestFiles::Install();
        CModelTestRuntime::Install();
        // Processing and the kit conversions run on two workers.
        JmSetupData setup;
        // Fills the whole structure, so the thread count must be overridden after it.
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        ModelFileSetRenderPort(&m_port);
        ModelFileManagerCreate();
        m_manager = ModelFileManagerGet();
    }
    void TearDown() override {
        // The test's references go first, before the manager waits for its work and releases its
        // files. The shutdown flag is raised before the manager is destroyed, so the handler
        // reports it during destruction. The port, clock and asset backend stay in place until the
        // manager is gone.
        for (CModelFile* file : m_held)
            file->Release();
        m_manager->WaitAll();
        m_manager->ReleaseAll();
        CModelTestRuntime::s_shuttingDown = true;
        ModelFileManagerDestroy();
        CModelTestFiles::DropReads();
        ModelFileSetRenderPort(nullptr);
        ModelFileSetClock(nullptr, 0);
        AssetClearBackend();
        JmShutdown();
        TestPlatformFixture::TearDown();
    }
    void AddFile(const char16_t* name, const std::vector<uint8_t>& bytes) { CModelTestFiles::s_files[name] = bytes; }
    // A held reference, released at the end of the test.
    CModelFile* Get(const char16_t* name, uint64_t token = 0, uint32_t variant = 0) {
        CModelFile* file =
            m_manager->GetModelFile(name, nullptr, 0, token, variant, 0, ModelMemCategoriesDefault(), 1);
        file->AddRef();
        // One entry per call: getting the same file twice holds two references, and TearDown
        // releases both.
        m_held.push_back(file);
        return file;
    }
    void Drop(CModelFile* file) {
        for (auto it = m_held.begin(); it != m_held.end(); ++it)
            if (*it == file) {
                // Erased so that TearDown does not release it again. Only the first match goes, so
                // a file obtained twice stays held once; a file not in the list is left alone.
                m_held.erase(it);
                file->Release();
                return;
            }
    }
    // Non-blocking updates, with reads finished between them, until the
    // file is ready; waits for the processing job.
    bool UpdateUntilReady(CModelFile* file) {
        // Reads and materials are completed before each update so that it can act on them. A
        // material requested during one update is marked loaded on the next pass. Reads and
        // materials of other files are completed as well.
        return TestWaitUntil([&] {
            CModelTestFiles::FinishReads();
            m_port.LoadMaterials();
            m_manager->Update(0);
            return file->IsReady();
        });
    }

    CModelTestPort m_port;
    CModelFileManager* m_manager = nullptr;
    std::vector<CModelFile*> m_held;
};
