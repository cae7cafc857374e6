#pragma once
// What a trigger relay sends with its message by name.
namespace qn {

enum types_message : int {
    m_string = 0,
    m_int = 1,
    m_float = 2,
    m_object = 3,
    // No first message at all.
    m_transform = 4,
};

}  // namespace qn
