/*
 * Builds JSON text directly in m_buffer, with no tree of values. m_state is a stack with one byte
 * per open container: a bit for its kind and a bit that is set once it has a member. Writes go
 * through BeginMember or BeginContainer, which check the kind and place the comma.
 * BeginObject(nullptr), WriteInt(u"a", 1), WriteInt(u"b", 2) and End give {"a":1,"b":2}.
 */
#include "Services/Json/Old/JsoWriter.h"

namespace {

bool TestBit(uint8_t state, uint8_t bit) { return (state >> bit) & 1; }

}  // namespace

void JsoAppendEscaped(TString<char16_t>* out, const char16_t* text) {
    out->AppendChar(u'"');
    for (; *text; ++text) {
        const char16_t ch = *text;
        switch (ch) {
            case '"': out->Append(u"\\\""); break;
            case '\\': out->Append(u"\\\\"); break;
            case '\b': out->Append(u"\\b"); break;
            case '\t': out->Append(u"\\t"); break;
            case '\n': out->Append(u"\\n"); break;
            case '\f': out->Append(u"\\f"); break;
            case '\r': out->Append(u"\\r"); break;
            default:
                if (ch >= 32 && ch <= 126)
                    out->AppendChar(ch);
                else
                    out->AppendPrintf(u"\\u%0.4hx", static_cast<unsigned short>(ch));
                break;
        }
    }
    out->AppendChar(u'"');
}

void JsoWriter::AppendEscaped(const char16_t* text) { JsoAppendEscaped(&m_buffer, text); }

void JsoWriter::BeginMember(const char16_t* name) {
    ASSERTMSG(name && name[0], "!name.IsNullOrEmpty()");
    ASSERTMSG(m_state.Count() == 0 || TestBit(m_state.Top(), STATE_DICT),
              "m_state.Count() == 0 || m_state.Top()->TestBit(STATE_DICT)");
    if (!m_state.Count())
        ASSERTMSG(m_buffer.Length() == 0, "m_buffer.Count() == 0");
    if (m_state.Count()) {
        // The first member finds the bit clear and gets no comma; later ones find it set.
        if (TestBit(m_state.Top(), STATE_HAS_MEMBER))
            m_buffer.AppendChar(u',');
        m_state.Top() |= 1 << STATE_HAS_MEMBER;
    }
    AppendEscaped(name);
    m_buffer.AppendChar(u':');
}

void JsoWriter::WriteString(const char16_t* name, const char16_t* value) {
    BeginMember(name);
    // A null value is written as the empty string "", not as a JSON null.
    AppendEscaped(value ? value : u"");
}

void JsoWriter::WriteInt(const char16_t* name, int32_t value) {
    BeginMember(name);
    m_buffer.AppendPrintf(u"%d", value);
}

void JsoWriter::WriteUnsigned(const char16_t* name, uint32_t value) {
    BeginMember(name);
    m_buffer.AppendPrintf(u"%u", value);
}

void JsoWriter::WriteFloat(const char16_t* name, float value) {
    BeginMember(name);
    m_buffer.AppendPrintf(u"%f", static_cast<double>(value));
}

void JsoWriter::BeginContainer(const char16_t* name, uint8_t kind) {
    // A member of an object needs a name and an element of an array must have none. The outermost
    // container has to be an object.
    if (name) {
        ASSERTMSG(m_state.Count() == 0 || TestBit(m_state.Top(), STATE_DICT),
                  "m_state.Count() == 0 || m_state.Top()->TestBit(STATE_DICT)");
    } else {
        ASSERTMSG(m_state.Count() == 0 || TestBit(m_state.Top(), STATE_LIST),
                  "m_state.Count() == 0 || m_state.Top()->TestBit(STATE_LIST)");
    }
    if (!m_state.Count())
        ASSERTMSG(kind == STATE_DICT, "state == STATE_DICT");
    if (m_state.Count()) {
        if (TestBit(m_state.Top(), STATE_HAS_MEMBER))
            m_buffer.AppendChar(u',');
        // The parent is marked before the push below, after which Top() is the new container.
        m_state.Top() |= 1 << STATE_HAS_MEMBER;
    }
    // kind is a bit number, not a mask, so the new byte starts with its kind bit alone and no
    // member seen.
    m_state.Add(static_cast<uint8_t>(1 << kind));
    if (name) {
        AppendEscaped(name);
        m_buffer.AppendChar(u':');
    }
    m_buffer.AppendChar(kind == STATE_LIST ? u'[' : u'{');
}

void JsoWriter::BeginObject(const char16_t* name) { BeginContainer(name, STATE_DICT); }

void JsoWriter::BeginArray(const char16_t* name) { BeginContainer(name, STATE_LIST); }

void JsoWriter::End() {
    ASSERTMSG(m_state.Count() > 0, "m_state.Count() > 0");
    ASSERTMSG(m_buffer.Length() > 0, "m_buffer.Count() > 0");
    // The popped byte picks the closing bracket; the parent needs no update, as it was marked when
    // this container began.
    const uint8_t state = m_state.Pop();
    ASSERTMSG(state & ((1 << STATE_LIST) | (1 << STATE_DICT)), "New state added and is not validated");
    m_buffer.AppendChar(TestBit(state, STATE_LIST) ? u']' : u'}');
}
