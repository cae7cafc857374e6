/*
 * Turns form posts and downloads into libcurl transfers and brings their outcomes back to the main
 * thread. A call checks the address, registers the request under a fresh id and queues a Job; the
 * worker drives the queued jobs through one multi handle and turns each finished one into an
 * Outcome. begin_frame matches outcomes to requests by id and finishes them. The mutex guards only
 * the job queue, the outcome list and the stop flag, so neither thread holds it during a transfer.
 */
#include "platform/http/HttpService.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace qn {

namespace {

// libcurl's global state belongs to the process, not to one service, so the flag is static and a
// later service does not initialise it again. It has to run before the first easy handle is made.
void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

// Empty when the URL may be requested, else why not.
std::string url_refusal(std::string_view url) {
    if (!starts_with_nocase(url, "http://") && !starts_with_nocase(url, "https://"))
        return "only http and https addresses are requested";
    // The cast keeps bytes from 0x80 up out of the control range where char is signed, so UTF-8
    // text in an address passes.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return "the address holds a space or a control character";
    return {};
}

}  // namespace

// One transfer and the buffers libcurl points into. The easy handle keeps raw pointers to the job,
// its post body and its error text, so a Job must stay at one address: it is handed from queue to
// worker by unique_ptr and never moved itself.
struct HttpService::Job {
    uint64_t id = 0;
    CURL* easy = nullptr;
    std::string post_body;
    std::vector<uint8_t> body;
    size_t max_bytes = 0;
    bool too_large = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Job() {
        if (easy) curl_easy_cleanup(easy);
    }

    static size_t on_data(char* data, size_t size, size_t count, void* user) {
        auto* job = static_cast<Job*>(user);
        const size_t n = size * count;
        // The body never grows past max_bytes, so the subtraction cannot wrap. With a limit of 100
        // and 90 bytes held, a piece of 10 is taken and one of 11 stops the transfer.
        if (n > job->max_bytes - job->body.size()) {
            job->too_large = true;
            return 0;  // aborts the transfer
        }
        job->body.insert(job->body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
        return n;
    }

    Outcome outcome(CURLcode result) {
        Outcome o;
        o.id = id;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &o.status);
        // Tested first because a transfer stopped by on_data also ends with a curl error, and the
        // size is the more useful reason to give.
        if (too_large || result == CURLE_FILESIZE_EXCEEDED) {
            o.error = fmt::format("the answer is larger than {} bytes", max_bytes);
        } else if (result != CURLE_OK) {
            // The error buffer holds the detailed message when libcurl wrote one; otherwise the
            // general text for the code is used.
            o.error = error[0] ? std::string(error) : std::string(curl_easy_strerror(result));
        } else if (o.status < 200 || o.status > 299) {
            o.error = fmt::format("HTTP {}", o.status);
        }
        // The body is passed on only for a success, so the page sent with a 404 is dropped and the
        // request gets just "HTTP 404".
        if (o.error.empty()) o.body = std::move(body);
        return o;
    }
};

// The worker must have ended before the multi handle goes, since it uses the handle without a
// lock. Jobs it never picked up are freed here; those under way are freed as run_worker returns.
HttpService::~HttpService() {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_worker();
        worker_.join();
    }
    queued_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpService& HttpService::current() { return App::current().service<HttpService>(); }

std::shared_ptr<WebRequest> HttpService::post_form(std::string url, std::vector<FormField> fields, Limits limits) {
    global_init_once();
    std::string body;
    CURL* escaper = curl_easy_init();
    for (const FormField& f : fields) {
        if (!body.empty()) body += '&';
        char* name = curl_easy_escape(escaper, f.name.data(), static_cast<int>(f.name.size()));
        char* value = curl_easy_escape(escaper, f.value.data(), static_cast<int>(f.value.size()));
        body += name ? name : "";
        body += '=';
        body += value ? value : "";
        curl_free(name);
        curl_free(value);
    }
    curl_easy_cleanup(escaper);
    return start(std::move(url), std::move(body), true, limits);
}

std::shared_ptr<WebRequest> HttpService::get(std::string url, Limits limits) {
    return start(std::move(url), {}, false, limits);
}

std::shared_ptr<WebRequest> HttpService::start(std::string url, std::string post_body, bool post, Limits limits) {
    auto request = std::make_shared<WebRequest>(url);
    const uint64_t id = next_id_++;
    waiting_.emplace(id, request);
    log_info("HTTP: {} {}", post ? "POST" : "GET", url);
    // A refusal still gets an id and an entry in waiting_, so the caller sees the failure at a
    // later begin_frame and not inside this call. It is not counted in sent_.
    if (std::string why = url_refusal(url); !why.empty()) {
        refused_.push_back({id, 0, {}, std::move(why)});
        return request;
    }
    global_init_once();
    auto job = std::make_unique<Job>();
    job->id = id;
    job->easy = curl_easy_init();
    job->max_bytes = limits.max_bytes;
    job->post_body = std::move(post_body);
    CURL* e = job->easy;
    // A time-out that is zero, negative or not finite becomes 10 seconds, and longer ones are
    // capped at an hour: 2.5 gives 2500 ms, 5000 gives 3600000 ms.
    const float seconds =
        std::isfinite(limits.timeout_seconds) && limits.timeout_seconds > 0 ? limits.timeout_seconds : 10;
    const long ms = static_cast<long>(std::min(seconds, 3600.0f) * 1000);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A handful of requests a game: no connection is kept open between them.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
    // Stops an answer early when its size is declared up front; on_data enforces the limit on the
    // bytes that really arrive.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Job::on_data);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->error);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Quennel");
    if (post) {
        // libcurl does not copy POSTFIELDS, so the text must live in the job and stay unchanged
        // until the transfer ends.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, job->post_body.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job->post_body.size()));
    }
    ++sent_;
    if (!multi_) multi_ = curl_multi_init();
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(job));
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { run_worker(); });
    wake_worker();
    return request;
}

void HttpService::wake_worker() {
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpService::run_worker() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    std::unordered_map<CURL*, std::unique_ptr<Job>> active;
    for (;;) {
        std::vector<std::unique_ptr<Job>> fresh;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            fresh.swap(queued_);
        }
        for (auto& job : fresh) {
            CURL* e = job->easy;
            curl_multi_add_handle(multi, e);
            active.emplace(e, std::move(job));
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            auto it = active.find(m->easy_handle);
            if (it == active.end()) continue;
            // The outcome is taken before the handle is removed, because removal invalidates `m`.
            // Erasing the entry then destroys the job and its easy handle, which must have left
            // the multi handle by then.
            Outcome o = it->second->outcome(m->data.result);
            curl_multi_remove_handle(multi, it->first);
            active.erase(it);
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(o));
        }
        // Sleeps until there is network activity, a wake-up or one second has passed. A wake-up
        // sent just before the poll makes it return at once, so a job queued in between does not
        // wait.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, job] : active) curl_multi_remove_handle(multi, easy);
}

void HttpService::begin_frame() {
    // An outcome's id stays in waiting_ until it is handed over here, so an empty map means there
    // is nothing to collect and the lock is not needed.
    if (waiting_.empty()) return;
    std::vector<Outcome> done;
    done.swap(refused_);
    if (worker_.joinable()) {
        std::lock_guard lock(mutex_);
        for (Outcome& o : finished_) done.push_back(std::move(o));
        finished_.clear();
    }
    for (Outcome& o : done) {
        auto it = waiting_.find(o.id);
        if (it == waiting_.end()) continue;
        std::shared_ptr<WebRequest> request = it->second.lock();
        waiting_.erase(it);
        // waiting_ holds weak pointers: if the caller dropped its request, the transfer still runs
        // to its end but the answer is discarded here.
        if (!request) continue;
        if (o.error.empty()) log_info("HTTP: {} answered {} ({} bytes)", request->url(), o.status, o.body.size());
        else log_warning("HTTP: {} failed: {}", request->url(), o.error);
        request->finish(o.status, std::move(o.body), std::move(o.error));
    }
}

}  // namespace qn
