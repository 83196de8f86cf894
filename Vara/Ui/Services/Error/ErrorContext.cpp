// Error texts and the errors of pending portal transactions.

#include "Vara/Ui/Services/Error/ErrorContext.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"

namespace Ui {
namespace {

// This program's id in error identifiers.
constexpr uint32_t ERROR_PROGRAM_ID = 111;

// The TEXT_ values, and the CODE_ names that end in _TEXT, are text ids; the other CODE_ values
// are compared with a record's error code.
constexpr uint32_t TEXT_ERROR_WITH_ID = 49122;
constexpr uint32_t TEXT_LITERAL = 49787;
constexpr uint32_t TEXT_UNKNOWN_CODE = 48915;
constexpr uint32_t TEXT_CODE_ADDRESS = 49412;
constexpr uint32_t TEXT_CODE_NO_ADDRESS = 49174;
constexpr uint32_t CODE_ADDRESS = 8;
// This code and CODE_SECOND have rows in CODE_TEXTS like others, but their messages also take a
// parameter, which is itself a text: 128 shows text 48147 with 48088 put in.
constexpr uint32_t CODE_PARAMETER = 128;
constexpr uint32_t CODE_PARAMETER_TEXT = 48088;
constexpr uint32_t CODE_SECOND = 167;
constexpr uint32_t CODE_SECOND_TEXT = 49392;

// One row of a lookup table. The suspension tables use code for the reason. Text ids such as
// 366267 do not fit in 16 bits, hence the wider second member.
struct CodeText {
    uint16_t code;
    uint32_t text;
};

// These codes share one text. They are tested before CODE_TEXTS, so a code listed in both would
// get the general text and its own row would have no effect.
constexpr uint16_t GENERAL_CODES[] = {3,  4,  10, 13, 15, 16,  19,  20,  24,  40,
                                      42, 46, 50, 56, 57, 72, 109, 127, 1014};
constexpr uint32_t TEXT_GENERAL = 48070;

// Searched from the front with the first match taken, so the order of rows does not matter as long
// as no code appears twice.
constexpr CodeText CODE_TEXTS[] = {
    {5, 47151},     {6, 48992},     {7, 49202},     {9, 366267},    {11, 48551},    {12, 49189},    {17, 48270},
    {26, 47663},    {33, 46796},    {34, 48964},    {35, 47122},    {41, 49086},    {43, 48508},    {44, 47346},
    {45, 274784},   {47, 46669},    {48, 337145},   {49, 47749},    {58, 46909},    {62, 19017},    {94, 49353},
    {95, 48617},    {102, 274770},  {103, 274779},  {104, 274765},  {105, 274786},  {107, 47811},   {119, 274793},
    {120, 274769},  {121, 274791},  {122, 274760},  {125, 48973},   {126, 46998},   {128, 48147},   {133, 274761},
    {140, 46286},   {141, 46773},   {164, 49215},   {165, 47526},   {167, 274795},  {186, 48009},   {1032, 230312},
    {1038, 337146}, {1047, 224770}, {1052, 288609}, {1061, 16326},  {1065, 129895}, {1068, 75732},  {1069, 291394},
    {3002, 274789}, {3008, 48002},  {3011, 48091},  {3014, 48561},  {3019, 248446}, {3020, 47092},  {3021, 47259},
    {3027, 48569},  {3039, 225201}, {3040, 22884},
};

// The default handler's own choice, apart from CODE_TEXTS: 3002 has another text here, 3015 is
// listed only here, and 3011 and 3040 have the same text in both.
constexpr CodeText DEFAULT_HANDLER_TEXTS[] = {{3002, 289051}, {3011, 48091}, {3015, 71831}, {3040, 22884}};

// Suspension texts by reason: timed, then permanent; the last entry of each
// table is the text of every other reason.
constexpr CodeText TIMED_SUSPENSIONS[] = {
    {1, 274762},  {2, 274763},  {4, 274783},  {5, 274781},  {6, 274801},  {7, 274772},  {10, 274766},
    {12, 274780}, {13, 274777}, {14, 274798}, {15, 274768}, {16, 274796}, {17, 274803}, {18, 274787},
    {19, 274759}, {20, 274764}, {21, 274782}, {22, 274775}, {0, 274776},
};
constexpr CodeText PERMANENT_SUSPENSIONS[] = {
    {4, 274767},  {5, 274797},  {6, 274778},  {7, 274771},  {16, 274790},
    {17, 274802}, {18, 274799}, {19, 274794}, {0, 274774},
};
constexpr uint32_t TEXT_SUSPENDED_NO_TIME = 274784;
// 8760 hours are 365 days. A suspension that rounds up to this many hours or more is worded as
// permanent and shows no hours.
constexpr uint32_t HOURS_PERMANENT = 8760;

template <size_t N>
uint32_t Lookup(const CodeText (&table)[N], uint32_t code, uint32_t otherwise) {
    // The caller picks what a miss returns: ErrorCodeTextId passes the unknown-code text,
    // CErrorDefaultHandler passes 0 to mean no text at all.
    for (const CodeText& entry : table)
        if (entry.code == code)
            return entry.text;
    return otherwise;
}

// The last entry stands for every reason the table does not list.
template <size_t N>
uint32_t LookupOrLast(const CodeText (&table)[N], uint32_t reason) {
    // Stops one short of the end, so the last row's code is never compared. Timed reason 3 has no
    // row and gets 274776; a new reason has to be added before that last row.
    for (size_t i = 0; i + 1 < N; ++i)
        if (table[i].code == reason)
            return table[i].text;
    return table[N - 1].text;
}

CErrorContext s_errors;

}  // namespace

CErrorContext* ErrorContextGet() { return &s_errors; }

// ---- Texts ----

void ErrorIdentifier(const NetErrorInfo& record, char16_t (&out)[32]) {
    StrPrintf(out, 32, u"%u:%u:%u:%u:%u", unsigned{record.error}, unsigned{record.product}, unsigned{record.module},
              unsigned{record.line}, ERROR_PROGRAM_ID);
}

uint32_t ErrorCodeTextId(uint32_t code, bool withAddress) {
    // withAddress matters for this code alone. Code 8 gives 49412 with an address and 49174
    // without; code 3 gives the general 48070, code 5 its own 47151, and code 2, listed nowhere,
    // 48915.
    if (code == CODE_ADDRESS)
        return withAddress ? TEXT_CODE_ADDRESS : TEXT_CODE_NO_ADDRESS;
    for (const uint16_t general : GENERAL_CODES)
        if (general == code)
            return TEXT_GENERAL;
    return Lookup(CODE_TEXTS, code, TEXT_UNKNOWN_CODE);
}

const char16_t* ErrorCodeText(const NetErrorInfo& record, const char16_t* address, bool* hasAddress,
                              TArray<char16_t>* buffer) {
    const uint32_t code = record.error;
    // An address is used only for code 8 and only when it is not empty. hasAddress reports this
    // back, so that ErrorOperationText does not append the same address a second time.
    const bool withAddress = code == CODE_ADDRESS && address && address[0];
    if (hasAddress)
        *hasAddress = withAddress;
    const uint32_t textId = ErrorCodeTextId(code, withAddress);
    if (withAddress) {
        // The message takes a coded parameter, so the plain address is first encoded as a literal
        // text of its own.
        const TextCoded literal =
            TextEncodeStrWithParams(TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{address})});
        return TextSetBufferStrWithParams(buffer, textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, literal)}).words;
    }
    if (code == CODE_PARAMETER || code == CODE_SECOND) {
        const TextCoded parameter = TextEncodeStr(code == CODE_PARAMETER ? CODE_PARAMETER_TEXT : CODE_SECOND_TEXT);
        return TextSetBufferStrWithParams(buffer, textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, parameter)}).words;
    }
    return TextSetBufferStr(buffer, textId).words;
}

const char16_t* ErrorRecordText(const NetErrorInfo& record, TArray<char16_t>* buffer) {
    TArray<char16_t> message;
    // No address is passed, so code 8 gets its wording without one. The message is built in a
    // buffer of its own, because it goes as a parameter into the text written to the caller's
    // buffer.
    ErrorCodeText(record, nullptr, nullptr, &message);
    char16_t identifier[32];
    ErrorIdentifier(record, identifier);
    return TextSetBufferStrWithParams(buffer, TEXT_ERROR_WITH_ID,
                                      {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{message.Data()}),
                                       TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{identifier})})
        .words;
}

const char16_t* ErrorSuspensionText(uint32_t minutes, uint32_t reason, TArray<char16_t>* buffer) {
    if (!minutes)
        return TextSetBufferStr(buffer, TEXT_SUSPENDED_NO_TIME).words;
    // Rounds up to whole hours: 60 minutes give 1, 61 give 2. The sum is made in 64 bits, as
    // adding 59 to a value near the 32-bit limit would wrap round to a tiny one.
    uint32_t hours = static_cast<uint32_t>((uint64_t{minutes} + 59) / 60);
    if (!hours)
        hours = 1;
    // The test is on rounded hours, so 525541 minutes already count as permanent, while 525540 are
    // 8759 hours and still timed.
    if (hours >= HOURS_PERMANENT)
        return TextSetBufferStr(buffer, LookupOrLast(PERMANENT_SUSPENSIONS, reason)).words;
    return TextSetBufferStrWithParams(buffer, LookupOrLast(TIMED_SUSPENSIONS, reason),
                                      {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, hours)})
        .words;
}

namespace {

constexpr uint32_t TEXT_ONE_ADDRESS = 49388;
constexpr uint32_t TEXT_TWO_ADDRESSES = 47050;
constexpr uint32_t CODE_MISSION_ADDRESS = 7;

// The phrase of a kind for a code; 0: the code's own message. NAMED phrases
// take the info's name; SUSPENSION is the suspension text.
constexpr uint32_t SUSPENSION = 1;
// Kind and code together are the key: code 21 has rows under kinds 12 and 21, and code 45 has a
// phrase only under kind 12.
struct OperationPhrase {
    uint16_t kind, code;
    uint32_t text;
    bool named;
};
// The rows of kind 90 are all named, and ErrorShowRecordMessageBox relies on it: it passes the
// name without looking at the flag.
constexpr OperationPhrase PHRASES[] = {
    {10, 22, 47126, true},  {12, 18, 46874, false}, {12, 21, 47542, true},  {12, 32, 333812, false},
    {12, 45, SUSPENSION, false}, {14, 22, 47126, true}, {14, 70, 46948, false}, {21, 21, 47542, true},
    {21, 67, 49526, true},  {21, 68, 47038, false}, {35, 33, 46796, false}, {90, 25, 47973, true},
    {90, 29, 46964, true},  {90, 31, 274800, true},
};
// The kinds that append the address they asked.
constexpr uint16_t ADDRESS_KINDS[] = {10, 12, 25, 35, 37, 88};
// The portal records' kind: its phrases serve the record boxes too.
constexpr uint16_t KIND_PORTAL_RECORD = 90;

const OperationPhrase* FindPhrase(uint32_t kind, uint32_t code) {
    for (const OperationPhrase& entry : PHRASES)
        if (entry.kind == kind && entry.code == code)
            return &entry;
    return nullptr;
}

// An address counts as absent when all its bytes equal those of a default-constructed one, so a
// port without a host still counts as an address.
bool IsNoAddress(const NetAddress& address) {
    static const NetAddress ZERO;
    return std::memcmp(&address, &ZERO, sizeof address) == 0;
}

// The caller gives each address its own buffer, because the message with two addresses needs both
// encoded texts at the same time.
TextCoded AddressCoded(const NetAddress& address, TArray<char16_t>* buffer) {
    char16_t text[ADDRESS_TEXT_CHARS];
    AddressToString(address, ADDRESS_TEXT_CHARS, text, ADDRESS_FORMAT_ADDRESS_PORT);
    return TextSetBufferStrWithParams(buffer, TEXT_LITERAL,
                                      {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{text})});
}

}  // namespace

const char16_t* ErrorOperationText(uint32_t operationKind, const ErrorOperationInfo* info, NetErrorInfo* record,
                                   TArray<char16_t>* buffer) {
    ASSERTMSG(info, "errInfo");
    static const ErrorOperationInfo NONE;
    // A null info is asserted and then replaced by an empty one, so the code below can read its
    // fields without further checks.
    if (!info)
        info = &NONE;
    if (record)
        *record = info->record;
    const uint32_t code = info->record.error;
    // The kind has to be one that names its address, and the address has to be filled in.
    const bool kindHasAddress =
        std::find(std::begin(ADDRESS_KINDS), std::end(ADDRESS_KINDS), operationKind) != std::end(ADDRESS_KINDS) &&
        !IsNoAddress(info->address);

    TArray<char16_t> message;
    bool addressTaken = false;
    const OperationPhrase* found = FindPhrase(operationKind, code);
    uint32_t phrase = found ? found->text : 0;
    const bool named = found && found->named;
    // This pair has no row in PHRASES because its text depends on the info's flag. With no row
    // found, named stays false and the phrase is shown without a name.
    if (operationKind == 35 && code == 19)
        phrase = info->flag ? 46924 : 47715;
    // Tested before the other branches: SUSPENSION is not 0, so it would otherwise be used as a
    // text id.
    if (phrase == SUSPENSION) {
        ErrorSuspensionText(info->minutes, info->reason, &message);
    } else if (phrase && named) {
        TextSetBufferStrWithParams(&message, phrase,
                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{info->name ? info->name : u""})});
    } else if (phrase) {
        TextSetBufferStr(&message, phrase);
    } else {
        // Stays an empty string when the kind has no address, which ErrorCodeText treats as none.
        // It sets addressTaken only for code 8.
        char16_t address[ADDRESS_TEXT_CHARS] = {};
        if (kindHasAddress)
            AddressToString(info->address, ADDRESS_TEXT_CHARS, address, ADDRESS_FORMAT_ADDRESS_PORT);
        ErrorCodeText(info->record, address, &addressTaken, &message);
    }

    // The addresses the text names: the kind's (unless the code's message
    // took it), then for code 7 the mission's server when it differs.
    const NetAddress* addresses[2] = {};
    unsigned count = 0;
    // Kind 10 with code 8 has its address in the message already, so nothing is added here. Kind
    // 10 with code 22 uses a phrase and gets the address appended.
    if (kindHasAddress && !addressTaken)
        addresses[count++] = &info->address;
    // With code 7 and kind 12, two different addresses give the text for two; equal ones are named
    // once. A kind without an address can still name the mission's server alone.
    if (code == CODE_MISSION_ADDRESS && !IsNoAddress(info->missionAddress) &&
        !(kindHasAddress && std::memcmp(&info->missionAddress, &info->address, sizeof(NetAddress)) == 0))
        addresses[count++] = &info->missionAddress;
    if (!count) {
        // The message is copied out of the local array, which ends with this call. A terminating
        // zero is added only if the copy is empty or lacks one.
        buffer->Assign(message.Data(), message.Count());
        if (!buffer->Count() || (*buffer)[buffer->Count() - 1] != 0)
            buffer->Add(0);
        return buffer->Data();
    }
    // Both buffers have to live until the final text is built, as the encoded addresses are passed
    // into it.
    TArray<char16_t> first, second;
    const TextCoded firstText = AddressCoded(*addresses[0], &first);
    if (count == 1)
        return TextSetBufferStrWithParams(buffer, TEXT_ONE_ADDRESS,
                                          {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{message.Data()}),
                                           TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, firstText)})
            .words;
    const TextCoded secondText = AddressCoded(*addresses[1], &second);
    return TextSetBufferStrWithParams(buffer, TEXT_TWO_ADDRESSES,
                                      {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{message.Data()}),
                                       TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, firstText),
                                       TextParam::Coded(TEXT_PARAM_CODED_FIRST + 2, secondText)})
        .words;
}

// ---- error boxes ----

namespace {

constexpr uint32_t TEXT_OK = 48058;
constexpr uint32_t TEXT_RETRY = 49022;
// For this code the box shows a fixed text: the caller's text is ignored and no identifier is
// added.
constexpr uint32_t CODE_RETRY = 104;

}  // namespace

uint32_t ErrorShowMessageBox(uint32_t parent, uint32_t childCode, const char16_t* text, const NetErrorInfo& record) {
    TArray<char16_t> shown, button;
    TextSetBufferStr(&button, TEXT_OK);
    if (record.error == CODE_RETRY) {
        TextSetBufferStr(&shown, TEXT_RETRY);
    } else {
        char16_t identifier[32];
        ErrorIdentifier(record, identifier);
        // A null text becomes an empty one, so the box still shows the identifier.
        TextSetBufferStrWithParams(&shown, TEXT_ERROR_WITH_ID,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{text ? text : u""}),
                                    TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{identifier})});
    }
    return CtlMessageBoxCreate(parent, 0, childCode, shown.Data(), button.Data());
}

uint32_t ErrorShowCodeMessageBox(uint32_t parent, uint32_t childCode, const NetErrorInfo& record) {
    TArray<char16_t> message;
    ErrorCodeText(record, nullptr, nullptr, &message);
    return ErrorShowMessageBox(parent, childCode, message.Data(), record);
}

uint32_t ErrorShowRecordMessageBox(uint32_t parent, uint32_t childCode, const NetErrorInfo& record,
                                   const char16_t* kindText) {
    // Only kind 90 phrases are searched here; a code without one falls back to the message that
    // the code has by itself.
    const OperationPhrase* phrase = FindPhrase(KIND_PORTAL_RECORD, record.error);
    if (!phrase)
        return ErrorShowCodeMessageBox(parent, childCode, record);
    TArray<char16_t> message;
    TextSetBufferStrWithParams(&message, phrase->text,
                               {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{kindText ? kindText : u""})});
    return ErrorShowMessageBox(parent, childCode, message.Data(), record);
}

// The records the interface shows begin with the servers' error record (a
// view's error, join failure or disconnection).
void ErrorShowRecord(uint32_t parent, uint32_t childCode, uint32_t kind, const void* record, uint32_t bytes) {
    (void)kind;
    NetErrorInfo info{};
    if (record && bytes >= sizeof info) {
        // Copied rather than cast, since the record comes as untyped bytes. Longer records are
        // accepted and only their leading part is read.
        std::memcpy(&info, record, sizeof info);
    } else if (record && bytes == sizeof(uint32_t)) {
        // A record of four bytes is a bare code. Only its low 16 bits are kept, so 0x00010005
        // becomes 5, and the other fields keep their initial values.
        uint32_t code;
        std::memcpy(&code, record, sizeof code);
        info.error = static_cast<uint16_t>(code);
    } else {
        LogPrintfA(LOG_ERROR, "errors: an error record of %u bytes is not shown", bytes);
        return;
    }
    // Code 1 is a connection that ended as asked (the character creation's
    // game left, a log-out): no error to show, as the root's own checks have it.
    if (static_cast<int16_t>(info.error) <= 1)
        return;
    // Reached by codes 2 to 32767. The check above reads the 16 bits as signed, so 0x8000 and
    // higher are negative and return there.
    ErrorShowCodeMessageBox(parent, childCode, info);
}

const char16_t* CErrorDefaultHandler::TextFor(const NetErrorInfo& record, TArray<char16_t>* buffer) {
    // 0 marks a code without a row, which becomes null: OnTransactionReply then shows nothing
    // instead of the standard text.
    const uint32_t text = Lookup(DEFAULT_HANDLER_TEXTS, record.error, 0);
    return text ? TextSetBufferStr(buffer, text).words : nullptr;
}

// ---- The context ----

CErrorContext::~CErrorContext() { Clear(); }

void CErrorContext::Clear() {
    // The context owns the registered handlers. Entries from RegisterPortalTransaction have none,
    // hence the test.
    for (Pending& pending : m_portal)
        if (pending.handler)
            MemDelete(pending.handler);
    m_portal.Clear();
}

void CErrorContext::StartUp() {
    if (m_listening)
        return;
    // Without a portal context m_listening stays false, so a later StartUp can try again.
    if (PortalClient::CContext* portal = PortalClientContextGet()) {
        portal->RegisterContextNotify(this);
        m_listening = true;
    }
}

void CErrorContext::ShutDown() {
    if (!m_listening)
        return;
    // The portal context may be gone by now; the flag is cleared either way, so that StartUp can
    // register anew.
    if (PortalClient::CContext* portal = PortalClientContextGet())
        portal->UnregisterContextNotify(this);
    m_listening = false;
}

int CErrorContext::Find(uint32_t transactionId) const {
    for (unsigned i = 0; i < m_portal.Count(); ++i)
        if (m_portal[i].transactionId == transactionId)
            return static_cast<int>(i);
    return -1;
}

void CErrorContext::RegisterPortalHandler(uint32_t transactionId, IErrorHandler* handler) {
    ASSERTMSG(handler, "handler");
    ASSERTMSG(transactionId, "transactionId");
    // From here on the handler belongs to this object. It is deleted at once when the id is
    // refused, so the caller must not use it after the call.
    if (!handler)
        return;
    // Transaction ids come with the server's messages: one registered
    // already keeps its first handler.
    if (!transactionId || Find(transactionId) >= 0) {
        // An id of 0 has been asserted above; only a duplicate is logged here.
        if (transactionId)
            LogPrintfA(LOG_ERROR, "errors: transaction %u is registered already; its first handler stays",
                       transactionId);
        MemDelete(handler);
        return;
    }
    m_portal.Add({transactionId, handler});
}

bool CErrorContext::RegisterPortalTransaction(uint32_t transactionId) {
    if (!transactionId || Find(transactionId) >= 0)
        return false;
    // An entry without a handler keeps the reply silent: OnTransactionReply finds the id and
    // therefore skips the standard text.
    m_portal.Add({transactionId, nullptr});
    return true;
}

void CErrorContext::AddNotify(IErrorContextNotify* notify) {
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

// A transaction nobody registered still shows the standard text; a handler
// that has no text for the record shows nothing, and so does a record whose
// code is not above 0.
void CErrorContext::OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) {
    TArray<char16_t> buffer;
    const char16_t* text = nullptr;
    const int at = Find(transactionId);
    if (at >= 0) {
        // The handler is deleted before its text is used, so TextFor has to return words that
        // outlive it, such as those in the buffer passed to it.
        IErrorHandler* handler = m_portal[static_cast<unsigned>(at)].handler;
        if (handler)
            text = handler->TextFor(reply, &buffer);
        // The entry goes before listeners are told, whatever the reply's code, so each
        // registration serves one reply and the id can be registered again.
        m_portal.RemoveAt(static_cast<unsigned>(at));
        if (handler)
            MemDelete(handler);
    } else {
        text = ErrorRecordText(reply, &buffer);
    }
    if (text && static_cast<int16_t>(reply.error) > 0)
        m_notify.Notify(&IErrorContextNotify::OnErrorText, text);
}

}  // namespace Ui
