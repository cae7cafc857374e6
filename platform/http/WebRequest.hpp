#pragma once
// One web request and, once it has finished, its answer. Made by the HTTP service; its state changes only
// on the main thread, at the start of a frame, so a routine can wait for it between frames.
#include "platform/engine/Routine.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// A named text field of a form post; fields are sent in the order given.
struct FormField {
    std::string name;
    std::string value;
};

class WebRequest {
 public:
    explicit WebRequest(std::string url) : url_(std::move(url)) {}

    const std::string& url() const { return url_; }
    bool is_done() const { return done_; }
    // Done with a 2xx answer received whole.
    bool succeeded() const { return done_ && error_.empty(); }
    // Why it failed ("Timeout was reached", "HTTP 404", ...); empty while running or when it succeeded.
    const std::string& error() const { return error_; }
    long status() const { return status_; }
    const std::vector<uint8_t>& bytes() const { return body_; }
    std::string_view text() const { return {reinterpret_cast<const char*>(body_.data()), body_.size()}; }

    // The HTTP service's side.
    void finish(long status, std::vector<uint8_t> body, std::string error);

 private:
    std::string url_;
    bool done_ = false;
    long status_ = 0;
    std::vector<uint8_t> body_;
    std::string error_;
};

// `co_await wait_request(r)` in a routine: resumes in the frame the answer arrived.
inline WaitUntil wait_request(std::shared_ptr<WebRequest> r) {
    return wait_until([r = std::move(r)] { return !r || r->is_done(); });
}

}  // namespace qn
