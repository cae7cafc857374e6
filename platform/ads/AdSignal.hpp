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

    void raise(A... args) const {
        const std::vector<Entry> now = handlers_;
        for (const Entry& e : now) {
            if (subscribed(e.token)) e.handler(args...);
        }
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
    Token next_ = 1;
};

}  // namespace qn
