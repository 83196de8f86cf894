#pragma once
// Render items as the render-model code would queue them, with the id
// objects they name, and the capture of the draw batches that reach the
// driver interface (the records of each batch in order).

#include <cstring>
#include <deque>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrId.h"

// An id object of a kind, standing in for materials, matrices, models,
// texture sets and geometry.
class CGrTestIdObject final : public GrIdObject {
public:
    static CGrTestIdObject* Make(uint32_t kind) {
        CGrTestIdObject* object = MemNew<CGrTestIdObject>(MemCategoryGetGr(), kind);
        object->AddRef();
        return object;
    }

private:
    friend struct ::MemAccess;
    explicit CGrTestIdObject(uint32_t kind) : GrIdObject(kind) {}
    ~CGrTestIdObject() override = default;
};

// Items with their submodels and id objects; everything lives as long as it.
class CGrTestItems {
public:
    CGrTestItems() = default;
    CGrTestItems(const CGrTestItems&) = delete;
    CGrTestItems& operator=(const CGrTestItems&) = delete;
    ~CGrTestItems() {
        for (GrIdObject* object : m_objects)
            object->Release();
    }

    uint32_t Id(uint32_t kind) {
        CGrTestIdObject* object = CGrTestIdObject::Make(kind);
        m_objects.push_back(object);
        return object->GetId();
    }

    GrRenderSubmodel* Submodel(uint32_t group) {
        GrRenderSubmodel& submodel = m_submodels.emplace_back();
        submodel = GrRenderSubmodel{};
        submodel.sortGroup = group;
        return &submodel;
    }

    // A geoset item of a new model and matrix in a sort group.
    GrRenderItem* Item(uint32_t group, uint32_t material, uint32_t textureSet, float depth = 0.0f) {
        GrRenderItem& item = m_items.emplace_back();
        item = GrRenderItem{};
        item.geometryKind = DDI_ID_GEOSET;
        item.modelId = Id(DDI_ID_MODEL);
        item.geometryId = Id(DDI_ID_GEOSET);
        item.vertexBufferId = Id(DDI_ID_VERTEX_BUFFER);
        item.matrixId = Id(DDI_ID_MATRIX);
        item.materialId = material;
        item.textureSetId = textureSet;
        item.depth = depth;
        item.submodel = Submodel(group);
        return &item;
    }

    GrRenderItem* Queue(uint32_t group, uint32_t material, uint32_t textureSet, float depth = 0.0f) {
        GrRenderItem* item = Item(group, material, textureSet, depth);
        IGrDeviceQueueItem(item);
        return item;
    }

private:
    std::vector<GrIdObject*> m_objects;
    std::deque<GrRenderSubmodel> m_submodels;
    std::deque<GrRenderItem> m_items;
};

// The draw batches the driver runs while it lives: each the list of its
// records (the header first), copied. With a handler to pass them on to,
// that handler's result is returned.
class CGrBatchCapture {
public:
    struct Record {
        uint32_t type;
        std::vector<uint8_t> bytes;
        template <class T>
        T As() const {
            T value{};
            std::memcpy(&value, bytes.data(), sizeof(T) < bytes.size() ? sizeof(T) : bytes.size());
            return value;
        }
    };
    using Batch = std::vector<Record>;

    explicit CGrBatchCapture(DdiCommandHandler next = nullptr) {
        s_batches.clear();
        s_next = next;
        DdiSetCommandHandler(DDI_CMD_BATCH, &Handle);
    }
    ~CGrBatchCapture() { DdiSetCommandHandler(DDI_CMD_BATCH, s_next); }
    CGrBatchCapture(const CGrBatchCapture&) = delete;
    CGrBatchCapture& operator=(const CGrBatchCapture&) = delete;

    static const std::vector<Batch>& Batches() { return s_batches; }
    // The draw records of every batch in order.
    static std::vector<DdiCmdDraw> Draws() {
        std::vector<DdiCmdDraw> draws;
        for (const Batch& batch : s_batches) {
            for (const Record& record : batch) {
                if (record.type >= DDI_CMD_DRAW_DYNASET && record.type <= DDI_CMD_DRAW_GEOSET_WORLD)
                    draws.push_back(record.As<DdiCmdDraw>());
            }
        }
        return draws;
    }
    static unsigned Count(const Batch& batch, uint32_t type) {
        unsigned count = 0;
        for (const Record& record : batch)
            count += record.type == type;
        return count;
    }

private:
    static uint32_t Handle(DxContext* context, const void* record, uint32_t size) {
        const uint8_t* at = static_cast<const uint8_t*>(record);
        const uint8_t* end = at + size;
        Batch batch;
        while (at < end) {
            const DdiCmd* cmd = reinterpret_cast<const DdiCmd*>(at);
            batch.push_back(Record{cmd->type, std::vector<uint8_t>(at, at + cmd->size)});
            at += cmd->size;
        }
        s_batches.push_back(batch);
        return s_next ? s_next(context, record, size) : DDI_RESULT_OK;
    }
    static inline std::vector<Batch> s_batches;
    static inline DdiCommandHandler s_next = nullptr;
};
