/*
 * Recycles memory blocks through one free list per size class, all behind a single lock. A block
 * is allocated at the full size of its class, so any request of that class can reuse it. The
 * caller must give back the same byte count it took, as the class is computed from it again.
 */
#include "platform/engine/RoutinePool.hpp"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QN_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QN_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QN_POISON(p, n) ((void)(p), (void)(n))
#define QN_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qn {

namespace {

constexpr std::size_t kStep = 64;
constexpr std::size_t kSizes = 32;  // up to 2 KiB
constexpr std::size_t kKept = 256;  // blocks kept per size

struct Pool {
    std::mutex lock;
    std::vector<void*> free[kSizes];
};

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: frames may be given back during exit
    return *p;
}

// Sizes 1 to 64 give class 0, 65 gives 1 and 2048 gives 31; 2049 gives 32, which goes to the heap.
std::size_t size_class(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

}  // namespace

void* RoutinePool::take(std::size_t bytes) {
    const std::size_t c = size_class(bytes);
    if (c >= kSizes) return ::operator new(bytes);
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        std::vector<void*>& list = p.free[c];
        if (!list.empty()) {
            void* block = list.back();
            list.pop_back();
            QN_UNPOISON(block, (c + 1) * kStep);
            return block;
        }
    }
    return ::operator new((c + 1) * kStep);
}

void RoutinePool::give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t c = size_class(bytes);
    if (c >= kSizes) {
        ::operator delete(block);
        return;
    }
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        std::vector<void*>& list = p.free[c];
        if (list.size() < kKept) {
            try {
                if (list.capacity() == 0) list.reserve(16);
                list.push_back(block);
                // Under the address sanitizer, touching a kept block is reported until take()
                // unpoisons it.
                QN_POISON(block, (c + 1) * kStep);
                return;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    ::operator delete(block);
}

}  // namespace qn
