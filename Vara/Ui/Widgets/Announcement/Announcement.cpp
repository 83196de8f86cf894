// Definition announcements, their lines and their background.

#include "Vara/Ui/Widgets/Announcement/Announcement.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Alert/AlertContext.h"

namespace Ui {

namespace {

namespace AnnSchema = AnnouncementSchema;

// May be null; AnnouncementMessage::Set then works with ANNOUNCEMENT_NO_TEAM. The function is
// called anew for each team-dependent line, so a team change shows in the next announcement and
// not in one already built.
AnnouncementTeamIndex s_annTeamIndex = nullptr;
// A set chatLine takes the place of the chat context for both ordinary lines and errors. A voice
// has no such fallback: without the voice sink none is requested.
AnnouncementSinks s_annSinks;

constexpr uint32_t ANN_CHAT_ERROR_CHANNEL = 12, ANN_CHAT_ERROR_KIND = 8;
constexpr uint32_t ANN_CHILD_STYLES = 0x30;
constexpr Coord2f ANN_VISUAL_SIZE{128, 128};
constexpr Coord2f ANN_BACKGROUND_ART{1024, 256};
// The band is drawn with its art alone (one texture).
constexpr uint32_t ANN_BACKGROUND_ART_KIND = 2;

// Offset 0 stands for "no record", and both it and a range outside the arena read as 0. The guard
// works on the exact offset only: 0 plus a field offset is no longer 0, so a record offset has to
// be tested before a field is added to it.
uint32_t AnnArenaU32(uint32_t offset) {
    const uint8_t* field = offset ? ContentArenaRange(offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}
// Copies the bits rather than casting the pointer, which keeps clear of the aliasing rules. A
// field that cannot be read gives 0.0f, as its bits are 0.
float AnnArenaF32(uint32_t offset) {
    const uint32_t bits = AnnArenaU32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void AnnChatLine(uint32_t channel, const char16_t* coded) {
    if (s_annSinks.chatLine) {
        s_annSinks.chatLine(channel, coded);
        return;
    }
    if (ChatClient::CContext* chat = ChatClientContext())
        chat->AddText(channel, TextCoded{coded});
}

// Reports the data check first, then wraps the reason as the literal parameter of one shared text.
// The sink gets only the channel and the coded words; the message kind goes to the chat context
// alone.
void AnnChatError(const char16_t* what) {
    DataCheckFailed(__FILE__, __LINE__, "%s", "announcement line for another team");
    const TextCoded line = TextEncodeStrWithParams(
        ANNOUNCEMENT_TEXT_NO_TEAM, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{what})});
    if (s_annSinks.chatLine) {
        s_annSinks.chatLine(ANN_CHAT_ERROR_CHANNEL, line.words);
        return;
    }
    if (ChatClient::CContext* chat = ChatClientContext())
        chat->AddMessage(ANN_CHAT_ERROR_CHANNEL, ANN_CHAT_ERROR_KIND, line, nullptr, Guid{}, -1, 0);
}

}  // namespace

void AnnouncementSetTeamIndex(AnnouncementTeamIndex source) { s_annTeamIndex = source; }
void AnnouncementSetSinks(const AnnouncementSinks& sinks) { s_annSinks = sinks; }

// Maps a definition's chat kind to a chat channel by table: kind 3 gives 29. A kind past the
// table, 6 or more, falls back to the first entry, 24, so bad content still reaches a valid row.
uint32_t AnnouncementChatChannel(uint32_t chatKind) {
    constexpr uint32_t CHANNELS[] = {24, 25, 27, 29, 30, 32};
    return chatKind < std::size(CHANNELS) ? CHANNELS[chatKind] : CHANNELS[0];
}

// ---- the definition frame ----

void AnnouncementDef::OnCreate(void* createParam) {
    // From the announcement queue: the definition's first word is its data id.
    if (!createParam)
        return;
    const auto* param = static_cast<const GpAnnounceDefParam*>(createParam);
    const Content::CContext* content = ContentContext();
    const void* def = content ? content->FindByDataId(AnnSchema::CONTENT_TYPE_ANNOUNCEMENT, param->def[2]) : nullptr;
    // The queue hands over no line parameters, so both lines are built with none. A failed lookup
    // passes null, which Show turns into an immediate close.
    Show(def, {}, {});
}

// Builds the children at opacity 0, fades them in and starts the timer chain SHOWN, OUT, GONE that
// ends in Close. With a fade of F seconds and a definition time of 4, the fade-out starts F + 4
// seconds after this call and the frame closes at 2F + 4.
void AnnouncementDef::Show(const void* def, AnnouncementLineParams first, AnnouncementLineParams second) {
    // A repeated Show starts from an empty frame, so the children of the earlier definition do not
    // mix with the new ones under the same codes.
    FrameDestroyChildren(m_frameId);
    m_def = def;
    m_closing = false;
    if (!def) {
        // Gone on the next step: it may be inside its own creation.
        m_closing = true;
        FrameSetTimer(m_frameId, ANNOUNCEMENT_TIMER_CLICKED, 0);
        return;
    }
    const uint32_t record = ContentArenaOffsetOf(def);
    const uint32_t flags = AnnArenaU32(record + AnnSchema::DEF_FLAGS);
    if (flags & AnnSchema::DEF_FLAG_CLICKABLE)
        FrameSetMouseInput(m_frameId, 0x101);
    const auto fadeIn = [](uint32_t frame) {
        if (frame)
            FrameTweenOpacity(frame, 0.0f, 1.0f, ANNOUNCEMENT_FADE_SECONDS, 0);
    };
    // A slot that holds 0 creates no child at all. PostChat, BuildLayout and the fade-out
    // therefore ask for each child before they use it.
    const auto message = [&](uint32_t code, uint32_t slot, AnnouncementLineParams params) {
        const uint32_t at = AnnArenaU32(record + slot);
        if (!at)
            return;
        if (auto* line = CtlInstanceCreateChild<AnnouncementMessage>(m_frameId, ANN_CHILD_STYLES, code, this)) {
            FrameSetOpacity(line->m_frameId, 0);
            // The last argument marks the first line, which decides its font, colour and draw
            // flags and whether it may request a voice.
            line->Set(at, params, code == ANNOUNCEMENT_CHILD_FIRST);
            FrameSetDepth(line->m_frameId, 0);
            fadeIn(line->m_frameId);
        }
    };
    message(ANNOUNCEMENT_CHILD_FIRST, AnnSchema::DEF_MESSAGE_FIRST, first);
    message(ANNOUNCEMENT_CHILD_SECOND, AnnSchema::DEF_MESSAGE_SECOND, second);

    // The visual: the content's image over the predefined one.
    uint32_t visualFile = 0;
    Rect2f visualRect{0, 0, ANN_VISUAL_SIZE.x, ANN_VISUAL_SIZE.y};
    // The predefined visual is consulted only when the definition has no content visual at all. A
    // content visual of an unknown type, or with a file id that is too large, ends with no image
    // and does not fall back to it.
    if (const uint32_t visual = AnnArenaU32(record + AnnSchema::DEF_CONTENT_VISUAL)) {
        switch (AnnArenaU32(visual + ContentSchema::RECORD_TYPE)) {
            case AnnSchema::CONTENT_TYPE_VISUAL_IMAGE:
                // A file id no name can encode shows no image.
                visualFile = AnnArenaU32(visual + AnnSchema::CONTENT_VISUAL_FILE);
                if (!DATA_CHECK_OK(visualFile <= FILE_ID_MAX_ENCODABLE, "announcement image file %u", visualFile))
                    visualFile = 0;
                break;
            default:
                DataCheckFailed(__FILE__, __LINE__, "No valid case for switch variable 'def->contentType' of value %u",
                                AnnArenaU32(visual + ContentSchema::RECORD_TYPE));
                break;
        }
    } else if (const uint32_t predefined = AnnArenaU32(record + AnnSchema::DEF_VISUAL)) {
        const uint32_t index = AnnArenaU32(predefined + AnnSchema::VISUAL_INDEX);
        // A row outside the table leaves visualFile at 0, so the announcement shows without an
        // image instead of reading past the table.
        if (DATA_CHECK_OK(index < std::size(ANNOUNCEMENT_VISUALS), "announcement visual row %u", index))
            visualFile = ANNOUNCEMENT_VISUALS[index];
    }
    if (visualFile)
        if (auto* image = CtlInstanceCreateChild<SimpleImage>(m_frameId, ANN_CHILD_STYLES, ANNOUNCEMENT_CHILD_VISUAL, this)) {
            FrameSetOpacity(image->m_frameId, 0);
            image->SetImage(CtlArtFileName(visualFile).chars, ANN_VISUAL_SIZE, visualRect);
            FrameSetDepth(image->m_frameId, 0);
            fadeIn(image->m_frameId);
        }

    // ArtOf returns 0 for a missing background as well as for an invalid one; either way no band
    // child is made.
    if (const uint32_t art = AnnouncementBackground::ArtOf(AnnArenaU32(record + AnnSchema::DEF_BACKGROUND)))
        if (auto* band = CtlInstanceCreateChild<AnnouncementBackground>(m_frameId, ANN_CHILD_STYLES,
                                                                       ANNOUNCEMENT_CHILD_BACKGROUND, this)) {
            band->SetArt(art);
            FrameSetOpacity(band->m_frameId, 0);
            // One below the depth 0 of the lines and the image, although the band is created after
            // them.
            FrameSetDepth(band->m_frameId, -1);
            fadeIn(band->m_frameId);
        }

    // Runs as long as the fade-in, so the definition's own display time starts counting once the
    // children are fully opaque.
    FrameSetTimer(m_frameId, ANNOUNCEMENT_TIMER_SHOWN, ANNOUNCEMENT_FADE_SECONDS);
    // Has to follow the creation of the two lines, since PostChat reads its parameters from their
    // finished texts.
    if (AnnArenaU32(record + AnnSchema::DEF_CHAT_TEXT))
        PostChat();
    // Rebuilt only now because BuildLayout adds nodes just for children that already exist.
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Expands the definition's chat text with the two displayed lines as its coded parameters and
// sends it to the channel of its chat kind. The parameters point into the local buffers first and
// second, which must stay alive until chat has been built.
void AnnouncementDef::PostChat() {
    const uint32_t record = ContentArenaOffsetOf(m_def);
    const auto text = [&](uint32_t code) {
        const uint32_t frame = FrameGetChild(m_frameId, code);
        auto* line = frame ? static_cast<AnnouncementMessage*>(FrameGetInstance(frame)) : nullptr;
        // A line that is absent or empty is passed as the encoding of TEXT_MAX_TEXT_STRS, so the
        // chat text gets a coded value for both parameters in every case.
        return line && *line->Text() ? TextCoded{line->Text()} : TextEncodeStr(TEXT_MAX_TEXT_STRS);
    };
    TArray<char16_t> first, second, chat;
    TextAppendCodedToBuffer(&first, text(ANNOUNCEMENT_CHILD_FIRST));
    TextAppendCodedToBuffer(&second, text(ANNOUNCEMENT_CHILD_SECOND));
    TextSetBufferStrWithParams(&chat, AnnArenaU32(record + AnnSchema::DEF_CHAT_TEXT),
                               {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{first.Data()}),
                                TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded{second.Data()})});
    AnnChatLine(AnnouncementChatChannel(AnnArenaU32(record + AnnSchema::DEF_CHAT_KIND)), chat.Data());
}

// A row: the visual, then the first line above the second.
void AnnouncementDef::BuildLayout(CtlWidgetLayout* layout) {
    // Without a definition the layout keeps no nodes, which OnMeasure answers with a zero size and
    // OnArrange by skipping it. The background band is left out on purpose of the node list: it
    // follows the content rectangle in OnArrange and adds nothing to the measured size.
    if (!m_def)
        return;
    layout->BeginRow(0x130);
    if (FrameGetChild(m_frameId, ANNOUNCEMENT_CHILD_VISUAL))
        layout->AddFrame(ANNOUNCEMENT_CHILD_VISUAL, 0x94);
    layout->BeginColumn(0x94);
    for (uint32_t code : {ANNOUNCEMENT_CHILD_FIRST, ANNOUNCEMENT_CHILD_SECOND})
        if (FrameGetChild(m_frameId, code))
            layout->AddFrame(code, 0x114);
    layout->End();
    layout->End();
}

void AnnouncementDef::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = m_layout.NodeCount() ? m_layout.Measure(Coord2f{ANNOUNCEMENT_MAX_WIDTH, 0}) : Coord2f{0, 0};
}

// The band reaches 50 past the left edge and 30 above the top.
void AnnouncementDef::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t band = FrameGetChild(m_frameId, ANNOUNCEMENT_CHILD_BACKGROUND)) {
        // Content from (0, 0) to (400, 80) gives the band a frame from (-50, -30) to (400, 80),
        // which is 450 by 110. The right and bottom overhang is added later by the band's own
        // quad.
        Rect2f r{record->content.x0 - 50, record->content.y0 - 30, record->content.x1, record->content.y1};
        FrameSetMargins(band, 20, &r, nullptr);
    }
    if (m_layout.NodeCount())
        m_layout.Arrange(record->content);
}

void AnnouncementDef::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
        case FRAME_MSG_TIMER:
            Timer(static_cast<const FrameTimerRecord*>(in)->id);
            break;
        case FRAME_MSG_MOUSE_DOWN:
            // Closed from a timer: the frame may not go inside its own
            // input message.
            if (m_def && !m_closing && (AnnArenaU32(ContentArenaOffsetOf(m_def) + AnnSchema::DEF_FLAGS) & AnnSchema::DEF_FLAG_CLICKABLE)) {
                // Set at once and not when the timer fires: a second click then arms nothing, and
                // a SHOWN, OUT or GONE timer that comes in between is dropped by Timer.
                m_closing = true;
                FrameSetTimer(m_frameId, ANNOUNCEMENT_TIMER_CLICKED, 0);
            }
            break;
        default:
            break;
    }
}

// Kills each timer as it fires, which makes it a single shot, and lets each stage arm the next
// one.
void AnnouncementDef::Timer(uint32_t id) {
    FrameKillTimer(m_frameId, id);
    // Handled before the m_closing test below, because both a click and a Show without a
    // definition set m_closing before they arm this timer. Tested later, the frame would never
    // close.
    if (id == ANNOUNCEMENT_TIMER_CLICKED) {
        Close();
        return;
    }
    if (!m_def || m_closing)
        return;
    switch (id) {
        case ANNOUNCEMENT_TIMER_SHOWN:
            // A negative time counts as 0, so the fade-out follows at once. With 0.0f as the first
            // argument std::max also returns 0 for a NaN in the content.
            FrameSetTimer(m_frameId, ANNOUNCEMENT_TIMER_OUT,
                          std::max(0.0f, AnnArenaF32(ContentArenaOffsetOf(m_def) + AnnSchema::DEF_SECONDS)));
            break;
        case ANNOUNCEMENT_TIMER_OUT:
            // Covers child codes 0 to 3. A new child with a code of 4 or more would stay opaque
            // until the frame closes.
            for (uint32_t code = 0; code < 4; ++code)
                if (const uint32_t child = FrameGetChild(m_frameId, code))
                    FrameTweenOpacity(child, 1.0f, 0.0f, ANNOUNCEMENT_FADE_SECONDS, 0);
            FrameSetTimer(m_frameId, ANNOUNCEMENT_TIMER_GONE, ANNOUNCEMENT_FADE_SECONDS);
            break;
        case ANNOUNCEMENT_TIMER_GONE:
            Close();
            break;
        default:
            break;
    }
}

// The announcement queue destroys the frame it hears close and starts the
// next one; elsewhere the frame destroys itself.
void AnnouncementDef::Close() {
    // The order matters. AlertCheck needs m_def and so comes first; the notification may destroy
    // the frame together with this object, so the id is copied to a local beforehand and no member
    // is touched afterwards.
    m_closing = true;
    AlertCheck();
    const uint32_t frame = m_frameId;
    FrameNotify(frame, 3, 0, nullptr);
    if (FrameIsValid(frame) && !FrameIsDestroying(frame))
        FrameDestroy(frame);
}

// A definition that holds its alert lets it go when it closes: the first
// banner alert, when it carries this definition.
void AnnouncementDef::AlertCheck() {
    // Runs for each close but acts only on definitions with the holding flag; for the others the
    // alert is not dismissed here.
    if (!m_def || !(AnnArenaU32(ContentArenaOffsetOf(m_def) + AnnSchema::DEF_FLAGS) & AnnSchema::DEF_FLAG_HOLDS_ALERT))
        return;
    // The record is compared by address with m_def. If a different alert is now first in the
    // banner group, nothing is dismissed, so closing this frame cannot take away somebody else's
    // banner.
    if (Alert::CContext* alerts = Alert::AlertContextGet())
        if (const Alert::CAlert* first = alerts->GetFirstAlert(Alert::ALERT_GROUP_BANNER);
            first && first->GetRecord() == m_def)
            alerts->DismissAlertById(first->GetId());
}

// ---- a line ----

void AnnouncementMessage::Set(uint32_t message, AnnouncementLineParams params, bool firstLine) {
    // Resolves the message to one text record by its type and hands that to BuildLine. The
    // first-line mark and the parameters are stored beforehand because BuildLine reads them from
    // the members.
    m_first = firstLine;
    // Surplus parameters are reported and dropped, and the line is still shown with those that
    // fit. BuildLine relies on this limit for its fixed-size array.
    m_paramCount = std::min(params.count, ANNOUNCEMENT_PARAMS_MAX);
    if (params.count > ANNOUNCEMENT_PARAMS_MAX)
        DataCheckFailed(__FILE__, __LINE__, "data.param <= TEXTPARAM_STR6_CODED (%u parameters)", params.count);
    // A missing string array or a null entry becomes an empty string, so the parameter numbers of
    // the later entries do not shift.
    for (uint32_t i = 0; i < m_paramCount; ++i)
        m_params[i].Assign(params.strings && params.strings[i] ? params.strings[i] : u"");
    const uint32_t data = AnnArenaU32(message + AnnSchema::MESSAGE_DATA);
    const uint32_t type = AnnArenaU32(message + AnnSchema::MESSAGE_TYPE);
    switch (type) {
        case AnnSchema::MESSAGE_TYPE_TEXT:
            BuildLine(data);
            break;
        case AnnSchema::MESSAGE_TYPE_PVP: {
            const uint32_t team = s_annTeamIndex ? s_annTeamIndex() : ANNOUNCEMENT_NO_TEAM;
            // The data is a table of 4-byte text offsets, one per team: team 1 reads data + 4.
            // Having no team is told to the player in chat, while any other value outside the
            // table is only reported as a data error.
            if (team < AnnSchema::PVP_TEAMS)
                BuildLine(data ? AnnArenaU32(data + 4 * team) : 0);
            else if (team == ANNOUNCEMENT_NO_TEAM)
                AnnChatError(u"An AnnoucementMessage_Pvp was received but this character is not on an appropriate team "
                          u"to see it.");
            else
                DataCheckFailed(__FILE__, __LINE__, "No valid case for switch variable 'team' of value %i",
                                static_cast<int>(team));
            break;
        }
        case AnnSchema::MESSAGE_TYPE_TEAM_LIST: {
            const uint32_t team = s_annTeamIndex ? s_annTeamIndex() : ANNOUNCEMENT_NO_TEAM;
            const uint32_t list = AnnArenaU32(data + AnnSchema::TEAM_LIST_SLOT);
            const uint32_t count = list ? AnnArenaU32(data + AnnSchema::TEAM_LIST_COUNT) : 0;
            // The search ends at the first entry of this team with a text; a matching entry whose
            // text is 0 does not stop it. ANNOUNCEMENT_NO_TEAM gets no special case here and is
            // compared like any other team value.
            uint32_t text = 0;
            // A count past the list's bytes in the content stops at its end.
            for (uint32_t i = 0; i < count && !text && ContentArenaRange(list + i * AnnSchema::TEAM_ENTRY_BYTES,
                                                                          AnnSchema::TEAM_ENTRY_BYTES);
                 ++i)
                if (AnnArenaU32(list + i * AnnSchema::TEAM_ENTRY_BYTES + AnnSchema::TEAM_ENTRY_TEAM) == team)
                    text = AnnArenaU32(list + i * AnnSchema::TEAM_ENTRY_BYTES + AnnSchema::TEAM_ENTRY_TEXT);
            // A missing list, a list without this team and entries without text all end in the
            // same chat error.
            if (text)
                BuildLine(text);
            else
                AnnChatError(u"An AnnoucementMessage_TeamList was received but this character is not on an appropriate "
                          u"team to see it.");
            break;
        }
        default:
            DataCheckFailed(__FILE__, __LINE__,
                            "No valid case for switch variable 'Content::EAnnouncementMessageType' of value %u", type);
            break;
    }
    // Also done when no text was built: the layout then stays without nodes, and no earlier line's
    // node is left in it.
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
}

// Turns a text record into the visible text child, code 0. A zero offset or an unknown text type
// returns before that, leaving the line without a child, and PostChat then finds an empty text or
// the previous m_line.
void AnnouncementMessage::BuildLine(uint32_t text) {
    if (!text)
        return;
    const uint32_t textType = AnnArenaU32(text + AnnSchema::TEXT_TYPE);
    if (!DATA_CHECK_OK(textType == 0,
                       "No valid case for switch variable 'Content::EAnnouncementMessageTextType' of value %u", textType))
        return;
    // Only the first line requests a voice, so a definition whose two lines both carry one does
    // not play them over each other.
    if (const uint32_t voice = AnnArenaU32(text + AnnSchema::TEXT_VOICE); m_first && voice && s_annSinks.voice)
        s_annSinks.voice(voice);
    // Parameter i fills "%str<i+1>%".
    TextParam params[ANNOUNCEMENT_PARAMS_MAX];
    for (uint32_t i = 0; i < m_paramCount; ++i)
        params[i] = TextParam::Literal(TEXT_PARAM_LITERAL_FIRST + i, TextLiteral{m_params[i].Str()});
    TextSetBufferStrWithParamArray(&m_line, AnnArenaU32(text + AnnSchema::TEXT_ID), params, m_paramCount);
    const uint32_t line = FrameCreate(m_frameId, ANN_CHILD_STYLES, 0, CtlTextProc, nullptr);
    if (!line)
        return;
    CtlTextSetFont(line, m_first ? 19 : 20);
    CtlTextSetColor(line, m_first ? 0xFFFFFFFF : 0xFFD3D3DD);
    CtlTextSetDrawFlags(line, m_first ? 16 : 64);
    CtlTextSetCodedText(line, m_line.Data());
}

void AnnouncementMessage::BuildLayout(CtlWidgetLayout* layout) {
    if (!FrameGetChild(m_frameId, 0))
        return;
    layout->BeginRow(0x130);
    layout->AddFrame(0, 0x94);
    layout->End();
}

void AnnouncementMessage::OnDestroy() { m_line.Clear(); }

// ---- the background band ----

uint32_t AnnouncementBackground::ArtOf(uint32_t background) {
    // Returns the art for a background record, or 0 when there is none or its type or row is
    // invalid. The type is tested first, and a failure there skips the row test, so one bad record
    // gives one report.
    if (!background)
        return 0;
    const uint32_t type = AnnArenaU32(background + AnnSchema::BACKGROUND_TYPE);
    const uint32_t index = AnnArenaU32(background + AnnSchema::BACKGROUND_INDEX);
    if (!DATA_CHECK_OK(type == 0, "announcement background type %u", type) ||
        !DATA_CHECK_OK(index < std::size(ANNOUNCEMENT_BACKGROUNDS), "announcement background row %u", index))
        return 0;
    return ANNOUNCEMENT_BACKGROUNDS[index];
}

// Only stores the art and marks the frame; the quad itself is made on the next content message. An
// art of 0 draws nothing.
void AnnouncementBackground::SetArt(uint32_t art) {
    m_art = art;
    FrameInvalidate(m_frameId);
}

// Takes all the room it is offered. This does not enlarge the announcement, whose layout has no
// node for the band.
void AnnouncementBackground::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
}

// One quad over the frame, 32 lower and 100 wider, the art's rows scaled to it.
void AnnouncementBackground::OnFrameMsg(uint32_t msgId, void*, void*) {
    if (msgId != FRAME_MSG_CONTENT || !m_art)
        return;
    const Rect2f r = FrameGetRect(m_frameId);
    // The quad is larger than the frame itself: a band frame of 450 by 110 gives a quad of 550 by
    // 142.
    const Rect2f model{0, 0, r.x1 - r.x0 + 100, r.y1 - r.y0 + 32};
    const float w = model.x1, h = model.y1;
    CtlArtBeginContent(m_frameId);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(model);
    params.SetColor(0xFFFFFFFF);
    // Takes the art's lower left part at its own scale. For 550 by 142 that is u from 0 to 0.537
    // and v from 1 - 142 / 256 = 0.445 to 1. A quad above 1024 by 256 would leave the 0 to 1
    // range.
    params.SetTextureRects(Rect2f{0, 1 - h / ANN_BACKGROUND_ART.y, w / ANN_BACKGROUND_ART.x, 1});
    params.materialDims = ANN_BACKGROUND_ART;
    CtlArtAddQuad(m_frameId, &params, ANN_BACKGROUND_ART_KIND, &m_art, 1);
}

// ---- text announcements ----

namespace {

// The stages run in this order, each armed by the one before. Counted from Start, the text begins
// to fade in at 0.5 s, is opaque at 1.0 s, begins to fade and move at 3.0 s and is done at 4.0 s.
constexpr uint32_t ANN_TEXT_TIMER_IN = 0, ANN_TEXT_TIMER_HOLD = 1, ANN_TEXT_TIMER_OUT = 2, ANN_TEXT_TIMER_DONE = 3;
constexpr int32_t ANN_TEXT_FONT = 10, ANN_TEXT_FONT_SMALL = 0;
constexpr float ANN_BAND_HEIGHT = 64, ANN_BAND_WIDTH = 512, ANN_BAND_TRAVEL = 350, ANN_BAND_START = -300;
constexpr Coord2f ANN_BAND_ART{1024, 64};

}  // namespace

// Removes opening and closing link tags in place, keeps the text between them and leaves other
// tags alone: "<a=1>Hi</a> <b>" becomes "Hi <b>". Returns true only when something was removed. A
// tag without its closing bracket takes the rest of the string with it, so "Hi <a=5" becomes "Hi
// ".
bool AnnouncementStripLinks(TArray<char16_t>* text) {
    // The comparisons stop at the first mismatch, and a terminator is a mismatch, so a tag cut
    // short at the end of the string is not read past its zero.
    const auto starts = [](const char16_t* at) {
        return (at[0] == u'<' && at[1] == u'a' && (at[2] == u'>' || at[2] == u'=')) ||
               (at[0] == u'<' && at[1] == u'/' && at[2] == u'a' && at[3] == u'>');
    };
    // The loops below stop only at a zero, so one is added when it is missing, also to an empty
    // array. The pointer is taken after this because Add may move the storage.
    if (!text->Count() || text->Data()[text->Count() - 1])
        text->Add(0);
    char16_t* chars = text->Data();
    unsigned out = 0, in = 0;
    while (chars[in]) {
        if (starts(chars + in)) {
            while (chars[in] && chars[in] != u'>')
                ++in;
            if (chars[in])
                ++in;
            continue;
        }
        // out never runs ahead of in, which is why copying forward within the same buffer loses
        // nothing.
        chars[out++] = chars[in++];
    }
    if (out == in)
        return false;
    // Cuts off the leftover tail and then adds the terminator again, as the old one was beyond
    // out.
    text->SetCount(out);
    text->Add(0);
    return true;
}

// Broadcasts a request that names the frame procedure and its create parameter. Both the record
// and the copy live on this stack, so they are valid only during the broadcast. Returns 0 when no
// receiver writes a frame id.
uint32_t AnnouncementTextShow(const AnnouncementTextParam& param, uint32_t queueAnchor) {
    AnnouncementTextParam copy = param;
    GpAnnounceMsg record{AnnouncementTextProc, &copy, 0, queueAnchor};
    uint32_t frame = 0;
    FrameBroadcastMsg(GP_MSG_ANNOUNCE, &record, &frame);
    return frame;
}

// Creates the text child, still transparent, and stores the anchor and flags. Nothing runs yet:
// the timers and the band begin with Start, which waits for FRAME_MSG_EX.
void AnnouncementText::OnCreate(void* createParam) {
    // Updates are wanted only while the band wipes or the text moves; Start and the OUT timer
    // subscribe again for those spans.
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    const auto* param = static_cast<const AnnouncementTextParam*>(createParam);
    ASSERTMSG(param, "msg.createParam");
    const uint32_t text = FrameCreate(m_frameId, 48, 0, CtlTextProc, nullptr);
    if (text) {
        CtlTextSetColor(text, ANNOUNCEMENT_TEXT_COLOR);
        // Switched on before the text is set, so that the first text also reaches the
        // FRAME_MSG_NOTIFY case that strips its links.
        CtlTextSetNotify(text, true);
        CtlTextSetDrawFlags(text, 64);
        CtlTextSetFont(text, param && (param->flags & ANNOUNCEMENT_TEXT_SMALL) ? ANN_TEXT_FONT_SMALL : ANN_TEXT_FONT);
        FrameSetOpacity(text, 0);
        if (param && param->coded && param->coded[0])
            CtlTextSetCodedText(text, param->coded);
    }
    if (param) {
        m_anchor = param->anchor;
        m_flags = param->flags;
        m_color = param->color;
    }
}

// The height is at least the band's 64 so the band fits behind a low text. The band's width does
// not count, so the frame is only as wide as its text.
void AnnouncementText::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t text = FrameGetChild(m_frameId, 0);
    const Coord2f size = text ? FrameMeasureOrZero(text, Coord2f{record->maxWidth, record->maxHeight}) : Coord2f{};
    *record->nativeSize = Coord2f{size.x, std::max(size.y, ANN_BAND_HEIGHT)};
}

void AnnouncementText::Start() {
    FrameSetTimer(m_frameId, ANN_TEXT_TIMER_IN, 0.5f);
    if (!(m_flags & ANNOUNCEMENT_TEXT_NO_BAND)) {
        m_wipe = 0;
        m_wiping = true;
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }
    // Places the text right away, without waiting for an update; a text without a band gets none
    // until it starts to move.
    Step(0);
}

void AnnouncementText::Timer(uint32_t id) {
    FrameKillTimer(m_frameId, id);
    const uint32_t text = FrameGetChild(m_frameId, 0);
    switch (id) {
        case ANN_TEXT_TIMER_IN:
            if (text)
                FrameTweenOpacity(text, 0, 1, 0.5f, 4);
            FrameSetTimer(m_frameId, ANN_TEXT_TIMER_HOLD, 0.5f);
            break;
        case ANN_TEXT_TIMER_HOLD:
            FrameSetTimer(m_frameId, ANN_TEXT_TIMER_OUT, 2.0f);
            break;
        case ANN_TEXT_TIMER_OUT:
            if (text)
                FrameTweenOpacity(text, 1, 0, 1.0f, 4);
            FrameSetTimer(m_frameId, ANN_TEXT_TIMER_DONE, 1.0f);
            // The move runs during the fade-out. Updates have to be subscribed again, because Step
            // dropped them when the wipe ended, or Start never asked for them when there is no
            // band.
            m_moving = true;
            m_moveTime = 0;
            FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
            break;
        case ANN_TEXT_TIMER_DONE:
            m_moving = false;
            // The wipe and the move share one subscription, so each gives it up only when the
            // other is not running; Step does the same from its side.
            if (!m_wiping)
                FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
            // Comes last because the listener may destroy the frame. Unlike
            // AnnouncementDef::Close, nothing here destroys the frame if nobody reacts.
            FrameNotify(m_frameId, 3, 0, nullptr);
            break;
        default:
            break;
    }
}

// Places the text and advances the move and the wipe by dt seconds. At rest the text is inset by
// c, half the spare height, on both axes: a frame 64 high with a text 24 high puts it at (20, 20).
void AnnouncementText::Step(float dt) {
    const uint32_t text = FrameGetChild(m_frameId, 0);
    const Coord2f frame = FrameGetSize(m_frameId);
    const Coord2f size = text ? FrameGetNativeSizeOrZero(text) : Coord2f{};
    const float c = (frame.y - size.y) * 0.5f;
    if (m_moving)
        m_moveTime += dt;
    Coord2f target{0, 0};
    // With an anchor out of range or not usable the target stays (0, 0), and the text fades out
    // where it stands.
    if (m_moving && m_anchor < ANCHOR_POINTS && (AnchorPointGetFlags(m_anchor) & ANCHOR_POINT_FLAG_USABLE)) {
        const Coord2f at = AnchorPointGetPoint(m_anchor);
        // The flags name the text edge that meets the anchor, with right before left, top before
        // bottom, and centred when neither is set. For an anchor at x 500 and a text 120 wide, x
        // is 380 for right, 500 for left and 440 for neither.
        const float x = m_flags & ANNOUNCEMENT_TEXT_RIGHT ? at.x - size.x
                        : m_flags & ANNOUNCEMENT_TEXT_LEFT ? at.x
                                                            : at.x - size.x / 2;
        const float y = m_flags & ANNOUNCEMENT_TEXT_TOP      ? at.y - size.y
                        : m_flags & ANNOUNCEMENT_TEXT_BOTTOM ? at.y
                                                              : at.y - size.y / 2;
        target = FrameScreenToLocal(m_frameId, Coord2f{x, y});
    }
    const float t = std::clamp(m_moveTime, 0.0f, 1.0f);
    // Eases in and out over one second, the length of the fade-out. The y part uses s squared, so
    // the path bends and x leads. With target (200, 100), c = 20 and t = 0.5, s is 0.5 and the
    // text is at (120, 45).
    const float s = m_moving ? t * t * (3 - 2 * t) : 0;
    if (text)
        FrameSetPosSize(text, Coord2f{target.x * s + c, target.y * s * s + c}, size);
    if (m_wiping) {
        m_wipe += dt;
        if (m_wipe >= 1) {
            m_wiping = false;
            if (!m_moving)
                FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        }
        // Also invalidates on the step that ends the wipe, so that DrawBand runs once more, draws
        // nothing and the last piece of the band disappears.
        FrameInvalidate(m_frameId);
    }
}

// The band wipes in from the left under the text and out again: its
// visible part runs from the out-wipe's edge to the in-wipe's.
void AnnouncementText::DrawBand() {
    if (!m_wiping)
        return;
    const float p = std::clamp(m_wipe, 0.0f, 1.0f);
    // At p = 0.25 the band is half in: shown 0.5, gone 0, x from -212.5 to 43.5. At p = 0.75 it is
    // half out: shown 1, gone 0.5, x from 218.5 to 474.5. At p = 0 and p = 1 both edges coincide
    // and nothing is drawn.
    const float shown = std::clamp(2 * p, 0.0f, 1.0f), gone = std::clamp((p - 0.5f) * 2, 0.0f, 1.0f);
    if (shown <= gone)
        return;
    const Coord2f size = FrameGetSize(m_frameId);
    const float x0 = p * ANN_BAND_TRAVEL + ANN_BAND_START, y0 = (size.y - ANN_BAND_HEIGHT) / 2;
    CtlArtBeginContent(m_frameId);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(Rect2f{x0 + ANN_BAND_WIDTH * gone, y0, x0 + ANN_BAND_WIDTH * shown, y0 + ANN_BAND_HEIGHT});
    params.SetColor(0xFFFFFFFF);
    // The band's 512 units are half of the 1024-wide art, hence the factor 0.5: u stays between 0
    // and 0.5 and the art keeps its scale while the visible part changes.
    params.SetTextureRects(Rect2f{gone * 0.5f, 0, shown * 0.5f, 1});
    params.materialDims = ANN_BAND_ART;
    const uint32_t art = ANNOUNCEMENT_BAND_ART;
    CtlArtAddQuad(m_frameId, &params, ANN_BACKGROUND_ART_KIND, &art, 1);
}

void AnnouncementText::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    switch (hdr->msgId) {
        case FRAME_MSG_EX:
            Start();
            break;
        case ANNOUNCEMENT_TEXT_MSG_SET_TEXT:
            // A null or empty text is ignored, so this message can replace the text but not clear
            // it.
            if (const auto* coded = static_cast<const char16_t*>(in); coded && coded[0])
                if (const uint32_t text = FrameGetChild(m_frameId, 0))
                    CtlTextSetCodedText(text, coded);
            break;
        case ANNOUNCEMENT_TEXT_MSG_SET_ANCHOR:
            // Replaces all flags, not just the alignment ones. The small font is chosen in
            // OnCreate and the band in Start, so those two flags have no effect on what has
            // already been set up.
            if (const auto* words = static_cast<const uint32_t*>(in)) {
                m_anchor = words[0];
                m_flags = words[1];
            }
            break;
        default:
            break;
    }
}

void AnnouncementText::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
        case FRAME_MSG_TIMER:
            Timer(static_cast<const FrameTimerRecord*>(in)->id);
            break;
        case FRAME_MSG_UPDATE:
            Step(static_cast<const FrameUpdateRecord*>(in)->elapsed);
            break;
        case FRAME_MSG_CONTENT:
            DrawBand();
            break;
        case FRAME_MSG_NOTIFY: {
            // The decoded text loses its link markup.
            const auto* record = static_cast<const FrameNotifyRecord*>(in);
            const uint32_t text = FrameGetChild(m_frameId, 0);
            if (record->notifyId != CTL_TEXT_NOTIFY_TEXT_CHANGED || record->childCode != 0 || !text)
                break;
            TArray<char16_t> decoded;
            CtlTextGetDecodedText(text, &decoded);
            // Setting text only after a real removal also ends any repetition: should the raw text
            // raise the same notification, the second pass finds no tag and changes nothing.
            if (AnnouncementStripLinks(&decoded))
                CtlTextSetRawText(text, decoded.Data());
            break;
        }
        default:
            break;
    }
}

void AnnouncementTextProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AnnouncementText>::Proc(hdr, in, out);
}

void AnnouncementDefProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AnnouncementDef>::Proc(hdr, in, out);
}

// Accepts any pointer, also one that does not point into the content arena. Offset 0 is refused
// because it stands for no record, and the range of a whole definition is checked before its type
// is read.
bool AnnouncementIsDefinition(const void* record) {
    // Compared as integers, since ordering pointers into unrelated objects has no defined result.
    const auto at = reinterpret_cast<uintptr_t>(record), base = reinterpret_cast<uintptr_t>(ContentArenaBase());
    if (!record || !base || at <= base || at - base > UINT32_MAX)
        return false;
    const uint32_t offset = static_cast<uint32_t>(at - base);
    return ContentArenaRange(offset, AnnSchema::DEF_BYTES) &&
           AnnArenaU32(offset + ContentSchema::RECORD_TYPE) == AnnSchema::CONTENT_TYPE_ANNOUNCEMENT;
}

bool AnnouncementHoldsAlert(const void* def) {
    // The definition test has to come first, as the offset is only meaningful for a record inside
    // the arena.
    return AnnouncementIsDefinition(def) &&
           (AnnArenaU32(ContentArenaOffsetOf(def) + AnnSchema::DEF_FLAGS) & AnnSchema::DEF_FLAG_HOLDS_ALERT);
}

// Shows a definition directly in a tray, giving both lines the same parameters. Returns the new
// frame's id, or 0 when the record is no definition or the frame could not be created or did not
// survive Show.
uint32_t AnnouncementShowInTray(uint32_t trayId, const void* def, const AnnouncementLineParams& params) {
    if (!AnnouncementIsDefinition(def))
        return 0;
    // No create parameter: the definition comes with Show.
    const uint32_t id = FrameCreate(trayId, 0x34, 0, AnnouncementDefProc, nullptr);
    auto* frame = id ? static_cast<AnnouncementDef*>(FrameGetInstance(id)) : nullptr;
    if (!frame)
        return 0;
    frame->Show(def, params, params);
    return FrameIsValid(id) ? id : 0;
}

}  // namespace Ui
