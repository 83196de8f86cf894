// Tournament messages: the state box at scene start, error boxes and the
// portal's chat line.

#include "Vara/Ui/Scenes/Gameplay/GpTournament.h"

#include "Core/Basics/Assert.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"

namespace {

// Shows a tournament's state and errors as message boxes and posts a chat line for portal records.
// Create binds the frame helper and shows the state box; later notices enter through Notify, which
// casts the record by its kind and hands it to Error or ChatLine. The state and error boxes both
// go through Box, which needs the scene frame set by Create. The table below is indexed by error
// kind, so the order of its entries matters.
constexpr uint32_t ERROR_TEXTS[] = {333319, 70937, 262922, 333320, 70936,  333321, 333322, 70938,  333318,
                                    99258,  99259, 333323, 222567, 333326, 333324, 600273, 602171, 262923};
constexpr uint32_t BOX_STYLES = 0x10000;
constexpr uint32_t TEXT_OK = 48058;

}  // namespace

uint32_t GpTournamentErrorText(uint32_t kind) {
    // The bound is the table's length, 18, so GP_TOURNAMENT_KIND_BY_CODE, also 18, is the first
    // value past it and gets 0.
    return kind < sizeof ERROR_TEXTS / sizeof ERROR_TEXTS[0] ? ERROR_TEXTS[kind] : 0;
}

uint32_t GpTournamentStateText(uint32_t state) {
    switch (state) {
    case 0:
        return 248458;
    case 1:
        return 248456;
    case 2:
        return 248459;
    default:
        return 0;
    }
}

bool GpPortalIsMemberRole(uint32_t role) { return role == 2 || role == 4 || role == 5 || role == 6; }

void CGpTournament::Create(const GpFrameRanges& ranges) {
    m_frame.Init(ranges);

    const uint32_t state = m_env->State();
    if (state == 3 || m_env->MapOtherMode())
        return;
    const uint32_t stateText = GpTournamentStateText(state);
    if (!stateText)
        return;
    TArray<char16_t> text;
    TextSetBufferStrWithParams(&text, 248454, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextEncodeStr(stateText))});
    Box(GP_TOURNAMENT_STATE_BOX, text);
    // Acknowledged only after the box is requested; the early returns above leave the state
    // unacknowledged.
    m_env->AcknowledgeState();
}

// A message box with the coded text and the OK caption.
void CGpTournament::Box(uint32_t raw, const TArray<char16_t>& text) {
    TArray<char16_t> caption;
    TextSetBufferStr(&caption, TEXT_OK);
    CtlMessageBoxCreate(m_frame.SceneFrame(), BOX_STYLES, m_frame.Code(raw), text.begin(), caption.begin());
}

void CGpTournament::Error(const GpTournamentError& error) {
    uint32_t kind = error.kind;
    if (kind == GP_TOURNAMENT_KIND_BY_CODE)
        kind = m_env->ErrorKindForCode(error.code);
    if (const uint32_t textId = GpTournamentErrorText(kind)) {
        // An error box still open holds this child code, so it goes before a new one is created
        // under the same code.
        FrameDestroyIfValid(m_frame.Child(GP_TOURNAMENT_ERROR_BOX));
        TArray<char16_t> text;
        TextSetBufferStr(&text, textId);
        Box(GP_TOURNAMENT_ERROR_BOX, text);
        return;
    }
    // Read as signed, codes from 0x8000 up turn negative and show nothing, as does 0; 0x7FFF is
    // the largest that opens the frame.
    if (int16_t(error.code) > 0)
        m_env->ShowErrorFrame(m_frame.SceneFrame(), m_frame.Code(GP_TOURNAMENT_ERROR_FRAME), error.code,
                              "Tournament Error");
}

void CGpTournament::ChatLine(const GpPortalRecord& record) {
    TArray<char16_t> link, line;
    m_env->GuidLinkText(record.guid, &link);
    TextSetBufferStrWithParams(&line, 321678,
                               {TextParam{TEXT_PARAM_LITERAL_FIRST, 0, record.name ? record.name : u""},
                                TextParam{TEXT_PARAM_CODED_FIRST + 1, 0, link.begin()}});
    m_env->PostChat(GP_TOURNAMENT_CHAT_CHANNEL, line.begin());
}

void CGpTournament::Notify(const GpPartNotice& notice) {
    if (!m_frame.SceneFrame() || !notice.record)
        return;
    if (notice.kind == GP_TOURNAMENT_NOTICE_ERROR) {
        Error(*static_cast<const GpTournamentError*>(notice.record));
    } else if (notice.kind == GP_TOURNAMENT_NOTICE_PORTAL) {
        const auto& record = *static_cast<const GpPortalRecord*>(notice.record);
        // A record whose sixteen GUID bytes are all zero posts no line.
        bool zero = true;
        for (const uint8_t byte : record.guid)
            zero = zero && !byte;
        if (GpPortalIsMemberRole(record.role) && !zero)
            ChatLine(record);
    }
}
