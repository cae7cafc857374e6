#pragma once
// A copy of a list to walk while the walk may change the list (a callback enables, disables or
// destroys its items). The copies' storage is kept between walks, one per nesting depth, so a walk
// started from inside another gets its own and a warm frame does not touch the heap.
#include <cstddef>
#include <deque>
#include <vector>

namespace qn {

template <class T>
class WalkCopy {
 public:
    class Held {
     public:
        explicit Held(WalkCopy& owner) : owner_(owner), items_(owner.take()) {}
        template <class List>
        Held(WalkCopy& owner, const List& from) : Held(owner) {
            items_.assign(from.begin(), from.end());
        }
        ~Held() { --owner_.depth_; }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        std::vector<T>& items() { return items_; }
        auto begin() { return items_.begin(); }
        auto end() { return items_.end(); }

     private:
        WalkCopy& owner_;
        std::vector<T>& items_;
    };

    // The items of `from`, held until the result goes out of scope.
    template <class List>
    Held of(const List& from) {
        return Held(*this, from);
    }
    // An empty list to fill.
    Held empty() { return Held(*this); }

 private:
    std::vector<T>& take() {
        if (depth_ == storage_.size()) storage_.emplace_back();  // a deque keeps the others in place
        std::vector<T>& v = storage_[depth_++];
        v.clear();
        return v;
    }
    std::deque<std::vector<T>> storage_;
    size_t depth_ = 0;
};

}  // namespace qn
