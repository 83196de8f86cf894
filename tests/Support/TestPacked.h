#pragma once
// A field of a packed record as a copy. GoogleTest's comparisons bind their
// arguments to references, and a reference to a field that packing left
// misaligned is undefined behaviour.
template <class T>
constexpr T TestValue(T value) {
    return value;
}
