#pragma once
// An event of an ad that handlers subscribe to and unsubscribe from by the token they were given.
// Handlers may unsubscribe (themselves or others) while the event is raised.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace qn {

template <class... A>
class AdSignal {
 public:
    using Token = int;

    Token subscribe(std::function<void(A...)> handler) {
        handlers_.push_back({next_, std::move(handler)});
        return next_++;
    }
    void unsubscribe(Token token) {
        std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
    }
    size_t handler_count() const { return handlers_.size(); }
    void clear() { handlers_.clear(); }

    // Walks a copy, kept between raises so that a raise does not touch the heap; a raise from inside
    // a handler takes a copy of its own.
    void raise(A... args) const {
        if (raising_) {
            const std::vector<Entry> now = handlers_;
            for (const Entry& e : now)
                if (subscribed(e.token)) e.handler(args...);
            return;
        }
        raising_ = true;
        walk_.assign(handlers_.begin(), handlers_.end());
        for (const Entry& e : walk_)
            if (subscribed(e.token)) e.handler(args...);
        walk_.clear();
        raising_ = false;
    }

 private:
    struct Entry {
        Token token;
        std::function<void(A...)> handler;
    };
    bool subscribed(Token token) const {
        for (const Entry& e : handlers_)
            if (e.token == token) return true;
        return false;
    }
    std::vector<Entry> handlers_;
    mutable std::vector<Entry> walk_;
    mutable bool raising_ = false;
    Token next_ = 1;
};

}  // namespace qn
