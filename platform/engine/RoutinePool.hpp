#pragma once
// Storage for routine frames and their scheduler records, kept for reuse: a routine started in a warm
// frame (a delayed request, a countdown) takes a block that an ended one gave back instead of the heap.
// Blocks are sorted by size in steps of 64 bytes; larger ones, and blocks beyond what a size keeps, go
// to the heap as before.
#include <cstddef>

namespace qn {

class RoutinePool {
 public:
    static void* take(std::size_t bytes);
    static void give(void* p, std::size_t bytes) noexcept;
};

// For std::allocate_shared of a routine's record.
template <class T>
struct RoutinePoolAllocator {
    using value_type = T;
    RoutinePoolAllocator() = default;
    template <class U>
    RoutinePoolAllocator(const RoutinePoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(RoutinePool::take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { RoutinePool::give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RoutinePoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace qn
