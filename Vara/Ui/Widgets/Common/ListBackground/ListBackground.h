#pragma once
// A picture behind a list at its natural pixel size, anchored at the top
// left and clipped to the list, revealed through two shader parameters that
// follow the share of the picture the list covers (at once, or eased from
// a start value after every arrange).
//
// Driven by its create parameter and message 78, both a ListBackgroundDesc;
// it takes no CtlCreateParam. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

enum ListBackgroundMsg : uint32_t {
    LIST_BACKGROUND_MSG_SET = 78,  // in: const ListBackgroundDesc*
};
constexpr uint32_t LIST_BACKGROUND_SHADER = 40;

// The texture names are the caller's and must outlive the background; the
// first two are needed for it to draw.
struct ListBackgroundDesc {
    const char16_t* textures[3];
    float width, height;
    float revealStart;  // below 0.01: no animation
};

void ListBackgroundProc(const FrameMsgHeader* hdr, void* in, void* out);

class ListBackground final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void Apply(const ListBackgroundDesc& desc);
    Coord2f GetFill() const { return m_fill; }
    const WidgetChannel& GetHorizontal() const { return m_horizontal; }
    const WidgetChannel& GetVertical() const { return m_vertical; }
    // The rectangle the picture covers in a frame of that rectangle.
    Rect2f ModelRect(const Rect2f& frameRect) const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    const char16_t* m_textures[3] = {};
    Coord2f m_artworkDims{1, 1};
    Coord2f m_fill{0, 0};
    float m_revealStart = 0;
    WidgetChannel m_horizontal{0.05f, 0, 0, 0};
    WidgetChannel m_vertical{0.05f, 0, 0, 0};
};

}  // namespace Ui
