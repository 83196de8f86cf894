/*
 * Puts an object payload in a JSON block of its own; Destroy tears down whichever payload m_type
 * names and leaves the value null.
 */
#include "Services/Json/JsValue.h"


JsValue::JsValue(JsObject&& value) : m_type(JS_TYPE_OBJECT) {
    m_object = new (JsBlockTake(sizeof(JsObject))) JsObject(static_cast<JsObject&&>(value));
}

void JsValue::Destroy() {
    switch (m_type) {
        case JS_TYPE_STRING: m_string.~JsString(); break;
        case JS_TYPE_ARRAY: m_array.~JsArray(); break;  // elements last to first
        case JS_TYPE_OBJECT:
            m_object->~JsObject();
            JsBlockGive(m_object);
            break;
        default: break;
    }
    m_type = JS_TYPE_NULL;
}
