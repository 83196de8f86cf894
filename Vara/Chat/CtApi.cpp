// Chat lines led by a user or name link.

#include "Vara/Chat/CtApi.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/DataLink/DlDecode.h"
#include "Vara/Portal/PortalConst.h"

namespace {

// Builds chat lines led by a clickable speaker. The speaker is encoded as a data link, turned into
// coded text, wrapped by a whisper, leader or special text where the flags ask for it, and joined
// with the message by LinkedLine. Both public functions check the message first and return empty
// text if it fails. A speaker who cannot be linked costs the link, not the message.
TextCoded LinkedLine(TextCoded link, TextCoded text) {
    return TextEncodeStrWithParams(CHAT_TEXT_LINKED_LINE, {TextParam::Coded(13, link), TextParam::Coded(14, text)});
}

TextCoded PlainName(const char16_t* text) {
    return TextEncodeStrWithParams(DATA_LINK_TEXT_LITERAL,
                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))});
}

// The order decides when several flags are set: whisper beats leader, leader beats special. The
// direction bits count only with the whisper flag, so 0x5 gives CHAT_TEXT_WHISPER_FROM, 0x6 gives
// CHAT_TEXT_WHISPER_TO, and a lone 0x1 gives 0, which the caller takes as no wrapper.
uint32_t WrapText(uint32_t flags) {
    if (flags & ENCODE_LINKED_NAME_FLAG_WHISPER)
        return (flags & ENCODE_LINKED_NAME_DIRECTION_MASK) == ENCODE_LINKED_NAME_DIRECTION_IN ? CHAT_TEXT_WHISPER_FROM
                                                                                              : CHAT_TEXT_WHISPER_TO;
    if (flags & ENCODE_LINKED_NAME_FLAG_LEADER)
        return CHAT_TEXT_LEADER;
    if (flags & ENCODE_LINKED_NAME_FLAG_SPECIAL)
        return CHAT_TEXT_SPECIAL;
    return 0;
}

}  // namespace

TextCoded EncodeLinkedUser(const char16_t* rawName, const Guid& userGuid, TextCoded codedText, uint32_t flags) {
    if (codedText.IsEmpty() || !TextValidateCoded(codedText.words))
        return TextCoded();
    // Zeroed, so a null rawName leaves an empty name and the failure branch returns the message
    // alone.
    char16_t name[DATA_LINK_USER_NAME_CHARS + 1] = {};
    if (rawName)
        PlUtilGetUserDisplayName(rawName, name, DATA_LINK_USER_NAME_CHARS + 1, true);
    DataLinkText base64;
    if (!rawName || !TextValidateLiteral(rawName) || !DataLinkEncodeUser(&base64, userGuid, name)) {
        char guidText[40];
        GuidToStr(userGuid, guidText, sizeof guidText);
        char nameText[4 * DATA_LINK_USER_NAME_CHARS + 1] = {};
        if (rawName)
            StrConvertWideToUtf8(nameText, rawName, sizeof nameText);
        LogPrintfA(LOG_ERROR, "EncodeLinkedUser: Failed to validate rawName(%s) with userGuid(%s)", nameText,
                   guidText);
        // The speaker's name as plain text when it is one, else the text alone.
        return name[0] && TextValidateLiteral(name) ? LinkedLine(PlainName(name), codedText) : codedText;
    }
    TextCoded link = DataLinkEncodeLinkText(base64.Data());
    if (const uint32_t wrap = WrapText(flags))
        link = TextEncodeStrWithParams(wrap, {TextParam::Coded(13, link)});
    return LinkedLine(link, codedText);
}

TextCoded ChatEncodeLinkedName(TextCoded codedName, TextCoded codedText) {
    if (codedText.IsEmpty() || !TextValidateCoded(codedText.words))
        return TextCoded();
    DataLinkText base64;
    // Unlike a user line, a failure here is not logged and shows no plain name.
    if (codedName.IsEmpty() || !DataLinkEncodeName(&base64, codedName.words))
        return codedText;
    return LinkedLine(DataLinkEncodeLinkText(base64.Data()), codedText);
}
