#pragma once
// TCtlInstance<C> turns a controller class into a frame procedure: the
// controller object is made on the frame's create message, kept in its
// class's param slot and destroyed on the destroy message; in between it
// gets the messages it has handlers for.
//
// A controller derives from CCtlController and overrides what it handles.
// Optional static members of C:
//   BROADCASTS      an array of message ids the frame subscribes to on creation
//   BASE_PROC       the control procedure the controller builds on (answered
//                   to the class query as the base class)
//   SUPPORTS_PRESET true when the controller takes FRAME_STYLE_INSTANCE_PRESET:
//                   the first word of the create parameter record is its
//                   preset object, handed to OnCreatePreset
//   POOLED          true for a class whose frames come and go by the many
//                   (floaters, rows): its controllers come from a free list
//                   of their class instead of a heap block each
// Messages 19 (the controller pointer) and 53 (the notify target) are
// answered here and never reach a base class.
//
// Widgets derive from CtlInstanceBase instead: with FRAME_STYLE_INSTANCE_PRESET
// their create parameter is a CtlCreateParam whose first word becomes the
// notify target (its value is kept for OnCreate to read); without the style
// OnCreate gets the parameter as the creator passed it.

#include <cstdint>
#include <new>
#include <type_traits>

#include "Core/Basics/Assert.h"
#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Frame/Frame.h"

class CCtlController {
public:
    virtual ~CCtlController() = default;
    // Describes the frame's layout; called after OnCreate and, on message 12,
    // with the layout emptied.
    virtual void BuildLayout(CtlWidgetLayout* layout) { (void)layout; }
    virtual void OnCreate(void* createParam) { (void)createParam; }
    virtual void OnCreatePreset(void* preset) { (void)preset; }
    virtual void OnDestroy() {}
    // Message 56: runs after the lower classes, so its answer wins. The
    // layout's size unless overridden.
    virtual void OnMeasure(FrameMeasureRecord* record) {
        if (m_layout.NodeCount())
            *record->nativeSize = m_layout.Measure(Coord2f{record->maxWidth, record->maxHeight});
    }
    // Message 55: the layout places the children unless overridden.
    virtual void OnArrange(FrameArrangeRecord* record) { m_layout.Arrange(record->content); }
    // Control-defined messages (77 and up).
    virtual void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) { (void)hdr, (void)in, (void)out; }
    // Every other frame message.
    virtual void OnFrameMsg(uint32_t msgId, void* in, void* out) { (void)msgId, (void)in, (void)out; }

    uint32_t m_frameId = 0;
    void* m_notifyTarget = nullptr;
    CtlWidgetLayout m_layout;
};

// The create parameter of a widget made with FRAME_STYLE_INSTANCE_PRESET:
// the creator's listener and one value the widget defines.
struct CtlCreateParam {
    void* notify;
    uintptr_t value;
};

class CtlInstanceBase : public CCtlController {
public:
    // The value of the CtlCreateParam the widget was made with (0 without).
    uintptr_t m_createValue = 0;
};

template <class C>
class TCtlInstance {
public:
    static void Proc(const FrameMsgHeader* hdr, void* in, void* out) {
        switch (hdr->msgId) {
        case FRAME_MSG_GET_INSTANCE:
            ASSERTMSG(hdr->param, "hdr.param");
            ASSERTMSG(*hdr->param, "*hdr.param");
            *static_cast<void**>(out) = *hdr->param;
            return;
        case FRAME_MSG_SET_NOTIFY_TARGET:
            ASSERTMSG(hdr->param, "hdr.param");
            ASSERTMSG(*hdr->param, "*hdr.param");
            Controller(hdr)->m_notifyTarget = out;
            return;
        default:
            Inner(hdr, in, out);
        }
    }

private:
    static C* Controller(const FrameMsgHeader* hdr) { return static_cast<C*>(*hdr->param); }

    static constexpr bool Pooled() {
        if constexpr (requires { C::POOLED; })
            return C::POOLED;
        else
            return false;
    }
    // Charged to the interface's category, as a heap block would be; its
    // blocks stay for the class's next frames until the program ends.
    static TSpareList<C>& Pool() {
        static TSpareList<C> pool("CtlInstance", 0, 1, MemCategoryGetUI());
        return pool;
    }

    static void Create(const FrameMsgHeader* hdr, void* in) {
        ASSERTMSG(!*hdr->param, "!*hdr.param");
        C* controller;
        if constexpr (Pooled())
            controller = Pool().New();
        else
            controller = MemNew<C>(MemCategoryGetUI());
        *hdr->param = controller;
        controller->m_frameId = hdr->frameId;
        controller->m_layout.Bind(hdr->frameId);
        if constexpr (requires { C::BROADCASTS; })
            for (uint32_t msgId : C::BROADCASTS)
                FrameSubscribeMsg(hdr->frameId, msgId);
        void* createParam = in ? *static_cast<void**>(in) : nullptr;
        if constexpr (std::is_base_of_v<CtlInstanceBase, C>) {
            if (hdr->styles & FRAME_STYLE_INSTANCE_PRESET) {
                ASSERTMSG(createParam, "msg.createParam");
                if (const auto* param = static_cast<const CtlCreateParam*>(createParam)) {
                    controller->m_notifyTarget = param->notify;
                    controller->m_createValue = param->value;
                }
            }
            controller->OnCreate(createParam);
        } else if (hdr->styles & FRAME_STYLE_INSTANCE_PRESET) {
            if constexpr (requires { C::SUPPORTS_PRESET; }) {
                controller->OnCreatePreset(createParam ? *static_cast<void**>(createParam) : nullptr);
            } else {
                ASSERTMSG(false, "0");
            }
        } else {
            controller->OnCreate(createParam);
        }
        if (FrameIsValid(hdr->frameId) && *hdr->param)
            controller->BuildLayout(&controller->m_layout);
    }

    static void Destroy(const FrameMsgHeader* hdr) {
        C* controller = Controller(hdr);
        if (!controller)
            return;
        controller->OnDestroy();
        if constexpr (Pooled()) {
            Pool().Delete(controller);
        } else {
            MemAccess::Destroy(controller);
            FrameFreeObject(controller, sizeof(C));
        }
        *hdr->param = nullptr;
    }

    static void Inner(const FrameMsgHeader* hdr, void* in, void* out) {
        const uint32_t msgId = hdr->msgId;
        if (msgId == 0 || msgId >= FRAME_MSG_EX) {
            ASSERTMSG(hdr->param == nullptr || *hdr->param != nullptr, "hdr.param == NULL || *hdr.param != NULL");
            if (hdr->param) {
                ASSERTMSG(*hdr->param, "*hdr.param");
                Controller(hdr)->OnMsgEx(hdr, in, out);
            }
            FrameDefaultProc(hdr, in, out);
            return;
        }
        switch (msgId) {
        case FRAME_MSG_CLASS_QUERY:
            if constexpr (requires { C::BASE_PROC; }) {
                auto* query = static_cast<FrameClassQuery*>(in);
                *query->baseProc = C::BASE_PROC;
                *query->baseFlags = 0;
                *query->baseParam = nullptr;
            }
            return;
        case FRAME_MSG_CLASS_REGISTER:
        case FRAME_MSG_CLASS_RELEASE:
            return;
        case FRAME_MSG_CREATE:
            Create(hdr, in);
            break;
        case FRAME_MSG_DESTROY:
            Destroy(hdr);
            break;
        case FRAME_MSG_LAYOUT_REBUILD:
            Controller(hdr)->m_layout.Reset();
            Controller(hdr)->BuildLayout(&Controller(hdr)->m_layout);
            FrameInvalidateArrange(hdr->frameId);
            FrameInvalidateMeasure(hdr->frameId);
            break;
        case FRAME_MSG_ARRANGE:
            Controller(hdr)->OnArrange(static_cast<FrameArrangeRecord*>(in));
            break;
        case FRAME_MSG_MEASURE:
            FrameDefaultProc(hdr, in, out);
            if (FrameIsValid(hdr->frameId) && *hdr->param)
                Controller(hdr)->OnMeasure(static_cast<FrameMeasureRecord*>(in));
            return;
        case FRAME_MSG_GET_CLASS_NAME:
            *static_cast<const char16_t**>(out) = u"TCtlInstance";
            break;
        default:
            if (*hdr->param)
                Controller(hdr)->OnFrameMsg(msgId, in, out);
        }
        FrameDefaultProc(hdr, in, out);
    }
};

// The frame procedure of a widget class: TCtlInstance<T>::Proc unless the
// class names its own as a static FRAME_PROC.
template <class T>
constexpr FrameProc CtlInstanceProcOf() {
    if constexpr (requires { T::FRAME_PROC; })
        return T::FRAME_PROC;
    else
        return &TCtlInstance<T>::Proc;
}

// Makes a T child of the owner's frame with the owner's styles plus
// FRAME_STYLE_INSTANCE_PRESET and the create parameter {notify, value}, and
// returns its controller (null when the frame could not be made).
template <class T>
T* CtlInstanceCreateChild(uint32_t ownerFrameId, uint32_t styles, uint32_t childCode, void* notify,
                          uintptr_t value = 0) {
    CtlCreateParam param{notify, value};
    const uint32_t frameId =
        FrameCreate(ownerFrameId, styles | FRAME_STYLE_INSTANCE_PRESET, childCode, CtlInstanceProcOf<T>(), &param);
    return frameId ? static_cast<T*>(FrameGetInstance(frameId)) : nullptr;
}
