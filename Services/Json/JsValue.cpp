#include "Services/Json/JsValue.h"


JsValue::JsValue(JsObject&& value) : m_type(JS_TYPE_OBJECT) {
    m_object = new (JsBlockTake(sizeof(JsObject))) JsObject(static_cast<JsObject&&>(value));
}

void JsValue::TakeFrom(JsValue& other) {
    m_type = other.m_type;
    switch (m_type) {
        case JS_TYPE_NULL: break;
        case JS_TYPE_BOOLEAN: m_boolean = other.m_boolean; break;
        case JS_TYPE_NUMBER: m_number = other.m_number; break;
        case JS_TYPE_STRING: new (&m_string) JsString(static_cast<JsString&&>(other.m_string)); break;
        case JS_TYPE_ARRAY: new (&m_array) JsArray(static_cast<JsArray&&>(other.m_array)); break;
        case JS_TYPE_OBJECT:
            m_object = other.m_object;
            other.m_type = JS_TYPE_NULL;
            return;
    }
    other.Destroy();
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
