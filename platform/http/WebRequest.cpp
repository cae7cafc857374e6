/*
 * Stores a request's outcome and marks it done once its fields are set.
 */
#include "platform/http/WebRequest.hpp"

namespace qn {

void WebRequest::finish(long status, std::vector<uint8_t> body, std::string error) {
    status_ = status;
    body_ = std::move(body);
    error_ = std::move(error);
    done_ = true;
}

}  // namespace qn
