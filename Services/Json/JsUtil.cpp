/*
 * Holds the error reporting and the object storage that JSON parsers and serializers share. Both
 * kinds of object are constructed in place inside records of one list; callers hold a pointer to
 * the object, and the free functions step back from it to the record. The list exists from
 * JsonStartup until the exit step registered there, so objects must be created and freed between
 * the two.
 */
#include "Services/Json/JsUtil.h"

#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/Json/JsParse.h"
#include "Services/Json/JsSerialize.h"
#include "Services/TokenTable/TokenTable.h"

#include <new>

namespace {

constexpr TokenTableEntry ERROR_TEXTS[JSON_ERRORS] = {
    {"No error.", JS_ERROR_NONE},
    {"Unexpected end of stream.", JS_ERROR_END_OF_STREAM},
    {"Unexpected data type.", JS_ERROR_DATA_TYPE},
    {"Unexpected token in stream.", JS_ERROR_TOKEN},
    {"Operation not valid in this state.", JS_ERROR_STATE},
    {"Processing past end of document.", JS_ERROR_PAST_END},
    {"Too many values.", JS_ERROR_TOO_MANY_VALUES},
    {"Not yet at the end.", JS_ERROR_NOT_AT_END},
    {"Unknown error.", JS_ERROR_UNKNOWN},
};

// JsErrorText uses the code as the index into the table, so a row out of order has to stop the
// build.
constexpr bool TextsInCodeOrder() {
    for (unsigned i = 0; i < JSON_ERRORS; ++i) {
        if (ERROR_TEXTS[i].id != static_cast<int32_t>(i))
            return false;
    }
    return true;
}
static_assert(TextsInCodeOrder());

// Parsers and serializers are made in records of one spare list, so that
// making one per page call costs no heap allocation. Each record says what it holds.
enum JsRecordKind : uint32_t {
    JS_RECORD_SERIALIZER = 0,
    JS_RECORD_PARSER = 2,
};

struct JsRecord {
    uint32_t type;
    // Sized for the larger of the two classes, so that a record can be reused for either kind.
    alignas(alignof(std::max_align_t)) unsigned char storage[sizeof(JsParser) > sizeof(JsSerializer)
                                                                  ? sizeof(JsParser)
                                                                  : sizeof(JsSerializer)];
};

// Built by the start-up and torn down by its exit step, not by the runtime.
alignas(TSpareList<JsRecord>) constinit unsigned char s_recordsStorage[sizeof(TSpareList<JsRecord>)] = {};
// Null before the start-up and again after the teardown, which is what Records() asserts on.
constinit TSpareList<JsRecord>* s_records = nullptr;

TSpareList<JsRecord>* Records() {
    ASSERTMSG(s_records, "JsonStartup was not called.");
    return s_records;
}

// Valid only for an object constructed at the first byte of a record's storage, as both create
// functions do.
JsRecord* RecordOf(void* object) {
    return reinterpret_cast<JsRecord*>(static_cast<unsigned char*>(object) - offsetof(JsRecord, storage));
}

void JsonShutdown() {
    if (s_records) {
        // The list was built by placement new in static storage, so its destructor is called by
        // hand and no memory is released here.
        s_records->~TSpareList<JsRecord>();
        s_records = nullptr;
    }
}

}  // namespace

// Without a message the stored text is emptied, so one left by an earlier failure cannot hide the
// new code's standard text.
bool JsFail(JsError* error, uint32_t code, const char* message) {
    if (error) {
        error->code = code;
        StrCopy(error->message, message ? message : "", JS_ERROR_MESSAGE_CHARS);
    }
    return false;
}

const char* JsErrorText(const JsError& error) {
    if (error.message[0])
        return error.message;
    ASSERT(error.code < JSON_ERRORS);
    return ERROR_TEXTS[error.code].name;
}

JsParser* JsUtilCreateParser(const char* text, unsigned length) {
    ASSERTMSG(text != nullptr, "str != NULL");
    if (length == STR_ALL)
        length = StrLen(text);
    JsRecord* record = Records()->New();
    record->type = JS_RECORD_PARSER;
    return new (record->storage) JsParser(text, length);
}

void JsUtilFreeParser(JsParser* parser) {
    if (!parser)
        return;
    JsRecord* data = RecordOf(parser);
    // Checked before the destructor runs, since the pointer alone does not show which kind the
    // record holds.
    if (data->type != JS_RECORD_PARSER)
        ASSERT_NO_VALID_CASE(data->type);
    parser->~JsParser();
    Records()->Delete(data);
}

JsSerializer* JsUtilCreateSerializer(TString<char>* outString) {
    JsRecord* record = Records()->New();
    record->type = JS_RECORD_SERIALIZER;
    return new (record->storage) JsSerializer(outString);
}

void JsUtilFreeSerializer(JsSerializer* serializer) {
    if (!serializer)
        return;
    JsRecord* data = RecordOf(serializer);
    if (data->type != JS_RECORD_SERIALIZER)
        ASSERT_NO_VALID_CASE(data->type);
    // The record is only raw bytes to the list, so the object must be destroyed before its record
    // is given back.
    serializer->~JsSerializer();
    Records()->Delete(data);
}

void JsonStartup() {
    // A repeated call keeps the existing list and the records in it.
    if (!s_records)
        s_records = new (s_recordsStorage) TSpareList<JsRecord>("JsUtil records", 8, 1, MemCategoryGetUncategorized());
    StartupRegisterExit(JsonShutdown);
}
