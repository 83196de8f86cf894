// The guild tooltip: the name line across the top; under it the crest at
// the left and, beside it, the leader's box, a row of the members' and the
// influence boxes, and the message of the day below them.

#include "Vara/Ui/Widgets/ToolTip/TtGuild.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Widgets/GuildDialog/GdCrest.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"

namespace Ui {

namespace {

constexpr uint32_t TT_GUILD_BOX_STYLE = 0x430;
constexpr int32_t TT_GUILD_FONT_NAME = 11, TT_GUILD_FONT_BOX = 5;
// Space between a box's edge and its text: 5 at the left and right, 2 at the bottom and top.
constexpr Rect2f TT_GUILD_BOX_MARGINS{5, 2, 5, 2};

// Copies the record into child frames on creation and keeps nothing of it, so the layout works
// purely from the children, found by their codes. OnMeasure and OnArrange describe the same
// arrangement and have to change together, gaps included.
class CTtGuild final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override {
        const auto* guild = static_cast<const TtGuildRecord*>(createParam);
        ASSERTMSG(guild, "m_guild");
        FrameSetMouseInput(m_frameId, 0);
        // Without a record no children are made; measuring and arranging cope with missing ones.
        if (!guild)
            return;
        // 1. The crest.
        if (const uint32_t crest = FrameCreate(m_frameId, 0, TT_GUILD_CHILD_CREST, GdCrestProc, nullptr)) {
            // The crest frame is created without an emblem and gets it afterwards through its
            // instance. When the guild has none, the widget keeps the look it was created with.
            auto* widget = static_cast<CGdCrest*>(FrameGetInstance(crest));
            if (widget && guild->hasEmblem)
                widget->SetEmblemData(guild->emblem);
        }
        // 2. The name and the tag.
        const uint32_t name = TtTextChild(m_frameId, TT_GUILD_CHILD_NAME, TT_GUILD_FONT_NAME);
        // Name and tag fill coded slots 0 and 1. OrEmpty gives a missing one the empty text, so
        // both slots are always filled.
        CtlTextSetCodedText(name, TextEncodeStrWithParams(TT_GUILD_TEXT_NAME,
                                                          {TextParam::Coded(TEXT_PARAM_CODED_FIRST, OrEmpty(guild->name)),
                                                           TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1,
                                                                            OrEmpty(guild->tag))})
                                      .words);
        // 3-6. The boxes.
        Box(TT_GUILD_CHILD_LEADER,
            TextEncodeStrWithParams(TT_GUILD_TEXT_LEADER, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                             TextLiteral(guild->leader ? guild->leader : u""))}));
        Box(TT_GUILD_CHILD_MEMBERS,
            TextEncodeStrWithParams(TT_GUILD_TEXT_MEMBERS, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, guild->members)}));
        // An amount past what a text number holds shows no number.
        Box(TT_GUILD_CHILD_INFLUENCE,
            guild->influence < (uint64_t{1} << 32)
                ? TextEncodeStrWithParams(TT_GUILD_TEXT_INFLUENCE,
                                          {TextParam::Number(TEXT_PARAM_NUMBER_FIRST,
                                                             static_cast<uint32_t>(guild->influence))})
                : TextEncodeStr(TT_GUILD_TEXT_NONE));
        Box(TT_GUILD_CHILD_MOTD,
            TextEncodeStrWithParams(TT_GUILD_TEXT_MOTD, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, OrEmpty(guild->motd))}));
    }

    // The right column is as wide as its widest part, and the tip as high as the name plus the
    // taller of crest and column. With the leader 120 by 20, members 80 by 20, influence 90 by 20,
    // message 200 by 40 and name 150 by 24, the column is max(120, 200, 2 * 90 + 5) = 200, so the
    // tip is 100 + 5 + 200 = 305 wide and 24 + max(100, 90) = 124 high.
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f limit{record->maxWidth, record->maxHeight};
        const Coord2f name = Measure(TT_GUILD_CHILD_NAME, limit);
        const Coord2f leader = Measure(TT_GUILD_CHILD_LEADER, limit);
        const Coord2f members = Measure(TT_GUILD_CHILD_MEMBERS, limit);
        const Coord2f influence = Measure(TT_GUILD_CHILD_INFLUENCE, limit);
        // The message is held to 350 so that a long one wraps instead of stretching the whole
        // tooltip.
        const Coord2f motd = Measure(TT_GUILD_CHILD_MOTD, Coord2f{std::min(limit.x, TT_GUILD_MOTD_WIDTH), limit.y});
        const float row = std::max(members.x, influence.x);
        const float rowHeight = std::max(members.y, influence.y);
        // Twice the wider box, because OnArrange gives the members' box at least half of the row;
        // the plain sum could leave the influence box too narrow.
        const float boxes = std::max({leader.x, motd.x, 2 * row + TT_GUILD_GAP});
        *record->nativeSize =
            Coord2f{std::max(name.x, TT_GUILD_CREST_SIZE + TT_GUILD_GAP + boxes),
                    name.y + std::max(TT_GUILD_CREST_SIZE,
                                      leader.y + TT_GUILD_GAP + rowHeight + TT_GUILD_GAP + motd.y)};
    }

    // Works by using up one shared area: a placed child that consumes space shrinks what the next
    // one sees, so the order of the calls is the layout.
    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f area = record->content;
        // The parameters come in by value and are returned because FrameSetMargins writes the
        // resulting size into them; the row below needs those heights. A missing child takes no
        // space.
        const auto place = [&](uint32_t code, uint32_t flags, FrameMarginsParams params) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            if (child)
                FrameSetMargins(child, flags, &area, &params);
            return params;
        };
        place(TT_GUILD_CHILD_NAME,
              FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_CENTER | FRAME_MARGINS_CONSUME_VERTICAL, {});
        // Fixed at 100 by 100 whatever the crest would measure. It consumes width, not height, so
        // the boxes that follow stand beside it.
        place(TT_GUILD_CHILD_CREST, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_HORIZONTAL,
              {FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED, TT_GUILD_CREST_SIZE,
               TT_GUILD_CREST_SIZE});
        FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &area, TT_GUILD_GAP);
        place(TT_GUILD_CHILD_LEADER,
              FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_CONSUME_VERTICAL, {});
        // The row is saved after this gap, so it starts 5 below the leader's box.
        FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &area, TT_GUILD_GAP);
        // The members' box takes at least half the row, the influence the rest.
        const Rect2f row = area;
        // In a row 200 wide the minimum is (200 - 5) * 0.5 = 97.5 and the influence box gets the
        // other 97.5; members needing 120 would leave it 75. The clamp keeps a row narrower than
        // the gap from giving a negative minimum.
        const FrameMarginsParams members =
            place(TT_GUILD_CHILD_MEMBERS, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_HORIZONTAL,
                  {FrameMarginsParams::INPUT_WIDTH_MIN, std::max(0.0f, (row.x1 - row.x0 - TT_GUILD_GAP) * 0.5f), 0});
        FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &area, TT_GUILD_GAP);
        const FrameMarginsParams influence =
            place(TT_GUILD_CHILD_INFLUENCE, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_FILL_HORIZONTAL, {});
        // The members' box used up width, so the full row is restored before going down. With
        // heights of 20 and 24 the message starts 24 + 5 = 29 below the row's top, clear of the
        // taller box.
        area = row;
        FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &area, std::max(members.outHeight, influence.outHeight) + TT_GUILD_GAP);
        place(TT_GUILD_CHILD_MOTD, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_FILL_HORIZONTAL, {});
    }

private:
    // A guild without a tag or a message: the empty text in its place.
    static TextCoded OrEmpty(TextCoded text) { return text.IsEmpty() ? TextEncodeStr(IS_TEXT_EMPTY) : text; }
    // Makes one box with its text, font and margins. If the frame can't be created the box is left
    // out, and the layout counts it as zero.
    void Box(uint32_t code, TextCoded text) {
        const uint32_t box = FrameCreate(m_frameId, TT_GUILD_BOX_STYLE, code, CtlDialogTextProc, nullptr);
        if (!box)
            return;
        CtlTextSetFont(box, TT_GUILD_FONT_BOX);
        CtlTextSetCodedText(box, text.words);
        CtlDialogSetContentMargins(box, TT_GUILD_BOX_MARGINS);
        FrameSetMouseInput(box, 0);
    }
    Coord2f Measure(uint32_t code, Coord2f limit) const { return FrameMeasureOrZero(FrameGetChild(m_frameId, code), limit); }
};

}  // namespace

void TtGuildProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CTtGuild>::Proc(hdr, in, out); }

}  // namespace Ui
