#pragma once
// Form posts and downloads over HTTP. The transfers run on one worker thread of the service, started by
// the first request (a game that sends nothing starts none); answers are handed to their requests at the
// start of a frame, on the main thread. Every request has a time-out and a size limit; only http and
// https are spoken, redirects are not followed, and a 2xx status is the only success.
#include "platform/engine/Service.hpp"
#include "platform/http/WebRequest.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qn {

// How long a request may take and how large its answer may be.
struct HttpLimits {
    float timeout_seconds = 10;
    size_t max_bytes = size_t{1} << 20;
};

class HttpService : public Service {
 public:
    using Limits = HttpLimits;

    HttpService() = default;
    ~HttpService() override;
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // The service of the current App (made on first use).
    static HttpService& current();

    // A form post, url-encoded, fields in the order given.
    std::shared_ptr<WebRequest> post_form(std::string url, std::vector<FormField> fields, Limits limits = {});
    std::shared_ptr<WebRequest> get(std::string url, Limits limits = {});

    // Requests made so far by this App's service.
    int requests_sent() const { return sent_; }
    // Requests whose answers have not been handed over yet.
    size_t in_flight() const { return waiting_.size(); }

    void begin_frame() override;

 private:
    struct Job;
    struct Outcome {
        uint64_t id = 0;
        long status = 0;
        std::vector<uint8_t> body;
        std::string error;
    };

    std::shared_ptr<WebRequest> start(std::string url, std::string post_body, bool post, Limits limits);
    void run_worker();
    void wake_worker();

    int sent_ = 0;
    uint64_t next_id_ = 1;
    // Main thread: the requests waiting for their answers.
    std::unordered_map<uint64_t, std::weak_ptr<WebRequest>> waiting_;
    // Refused before they were sent: answered at the next frame like any other.
    std::vector<Outcome> refused_;

    // Shared with the worker.
    std::mutex mutex_;
    std::vector<std::unique_ptr<Job>> queued_;
    std::vector<Outcome> finished_;
    bool stopping_ = false;
    void* multi_ = nullptr;  // the worker's transfer set, made before the thread starts
    std::thread worker_;
};

}  // namespace qn
