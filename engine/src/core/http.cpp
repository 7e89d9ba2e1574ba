/*
 * Runs HTTP requests on a small pool of threads and hands the answers back on the thread that
 * calls pump(). A request becomes a job with its own transport; a worker thread performs it,
 * decodes the body and queues the answer, and pump() then runs the matching callback. Requests
 * that cannot be sent skip the threads but take the same answer queue, so their callbacks also
 * wait for pump(). One mutex guards the queues, the callbacks and the counters, while transfers
 * and callbacks run outside it. At exit the stop flag must rise before the threads are joined.
 */
#include <engine/http.hpp>

#include "curl_library.hpp"
#include "loaded_library.hpp"

#include <engine/backend_settings.hpp>
#include <engine/log.hpp>

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace engine::http {

namespace {

// Holds its own reference to the transport, so replacing the transport later leaves queued and
// running jobs on the one they were submitted with.
struct Job {
    uint64_t id = 0;
    Request request;
    std::shared_ptr<Transport> transport;
};

struct Answer {
    uint64_t id = 0;
    Response response;
};

// The path of an address, without its query or fragment: those may hold what the user typed.
std::string pathOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    // The search begins past the "://", or its slashes would be taken for the start of the path.
    // For "host/a?b" there is no scheme, the slash is at 4 and the result is "/a".
    const size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos) {
        return "/";
    }
    return url.substr(start, url.find_first_of("?#", start) - start);
}

void decodeBody(const Request& request, Response& response)
{
    // Both conditions count: a 204 with no error succeeds even with an empty text, while a 404
    // fails though its text is still parsed, so that callers can read an error body.
    response.success = response.error.empty() && response.status >= 200 && response.status < 300;
    if (response.text.empty()) {
        return;
    }
    if (auto parsed = parseRecord(response.text, "", true)) {
        response.body = std::move(*parsed);
    } else if (response.success) {
        logLine("http: the answer to " + request.method + " " + pathOf(request.url) + " is not JSON");
    }
}

class Worker {
public:
    // Jobs still queued are dropped and their callbacks do not run. A thread in the middle of a
    // transfer ends when perform() returns, which is why markStopping() has to come first.
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

    // The flag transports watch; raised before the destructor joins the thread, so a transfer gives up.
    void markStopping() { stoppingFlag_ = true; }

    // Registers the callback and queues the work under one lock, so no answer can be looked up
    // before its callback is there. A null transport turns the request into a ready answer
    // carrying the refusal text, without starting a thread.
    uint64_t submit(Request request, std::shared_ptr<Transport> transport, Callback onDone,
                    std::string refusal = "not configured")
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t id = nextId_++;
        callbacks_.emplace(id, std::move(onDone));
        if (!transport) {
            Answer answer{id, {}};
            answer.response.error = std::move(refusal);
            answer.response.notSent = true;
            done_.push_back(std::move(answer));
            return id;
        }
        jobs_.push_back(Job{id, std::move(request), std::move(transport)});
        ++inFlight_;
        // A slow transfer (a hung sign-in) holds one thread; the next request gets another while there are few.
        if (idleThreads_ < jobs_.size() && threads_.size() < kWorkerThreads) {
            threads_.emplace_back([this] { run(); });
            // A new thread counts as idle before it takes its first job. With one job queued and
            // one thread just started, a second submit sees 1 idle against 2 jobs and starts
            // another thread, if the limit allows.
            ++idleThreads_;
        }
        wake_.notify_one();
        return id;
    }

    void pump()
    {
        std::deque<Answer> answers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Taking the whole queue at once lets callbacks submit new requests without deadlock;
            // answers that arrive meanwhile wait for the next pump().
            answers.swap(done_);
        }
        for (auto& answer : answers) {
            Callback callback;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto it = callbacks_.find(answer.id);
                if (it == callbacks_.end()) {
                    continue;
                }
                callback = std::move(it->second);
                // Erased before the call, so pending() no longer counts a request while its own
                // callback runs.
                callbacks_.erase(it);
            }
            if (!callback) {
                continue;
            }
            // An exception stops here, or the remaining answers of this batch, already taken off
            // the queue, would be lost.
            try {
                callback(answer.response);
            } catch (const std::exception& e) {
                logLine(std::string("http: a request's callback failed: ") + e.what());
            } catch (...) {
                logLine("http: a request's callback failed");
            }
        }
    }

    size_t pending()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return callbacks_.size();
    }

    // True means that each submitted job has its answer queued, not that callbacks have run;
    // pump() still has to follow. Refused requests do not count here, as their answers are ready
    // at once.
    bool waitIdle(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, timeout, [this] { return inFlight_ == 0; });
    }

private:
    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                // Checked before the queue, so stopping wins over waiting jobs.
                if (stopping_) {
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
                --idleThreads_;
            }
            Response response;
            try {
                response = job.transport->perform(job.request, stoppingFlag_);
            } catch (const std::exception& e) {
                // Starts from a fresh response, so nothing from a failed transport is mixed with
                // the error text.
                response = {};
                response.error = e.what();
            } catch (...) {
                response = {};
                response.error = "the transport failed";
            }
            decodeBody(job.request, response);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The answer is queued and the count lowered under the same lock, so whoever sees
                // zero in flight also finds the answer.
                done_.push_back(Answer{job.id, std::move(response)});
                --inFlight_;
                ++idleThreads_;
            }
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::deque<Answer> done_;
    std::map<uint64_t, Callback> callbacks_;
    uint64_t nextId_ = 1;
    size_t inFlight_ = 0;
    size_t idleThreads_ = 0;
    bool stopping_ = false;
    // Atomic because transfers poll it without the mutex; stopping_ is the mutex-guarded
    // counterpart that the waiting threads test.
    std::atomic<bool> stoppingFlag_{false};
    std::vector<std::thread> threads_;
};

// A destructor's body runs before its members are destroyed, so the flag is up by the time the
// worker's own destructor starts joining.
struct WorkerHolder {
    Worker worker;
    ~WorkerHolder() { worker.markStopping(); }
};

Worker& worker()
{
    static WorkerHolder holder;
    return holder.worker;
}

std::shared_ptr<Transport>& overriddenTransport()
{
    static std::shared_ptr<Transport> transport;
    return transport;
}

class CurlTransport : public Transport {
public:
    explicit CurlTransport(std::string file) : file_(std::move(file))
    {
        // libcurl's set-up starts OpenSSL, which keeps error state on the thread that starts it; done on a worker,
        // that state is lost when the worker ends. The transport is made by the first request, on the game's
        // thread, so the library loads and starts here.
        library();
    }

    Response perform(const Request& request, const std::atomic<bool>& stopping) override
    {
        Response response;
        const Curl* lib = library();
        if (lib == nullptr) {
            response.error = "the HTTP client library " + file_ + " is missing";
            response.notSent = true;
            return response;
        }
        const Curl& c = *lib;
        CURL* curl = c.easyInit();
        if (curl == nullptr) {
            response.error = "the HTTP client could not start";
            return response;
        }
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : request.headers) {
            headers = c.slistAppend(headers, (name + ": " + value).c_str());
        }
        char errorBuffer[CURL_ERROR_SIZE] = {};
        c.easySetopt(curl, CURLOPT_URL, request.url.c_str());
        c.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its timeouts, which is unsafe with several threads.
        c.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
        c.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
        c.easySetopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
        c.easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        c.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
        if (request.method == "GET" && request.body.empty()) {
            c.easySetopt(curl, CURLOPT_HTTPGET, 1L);
        } else {
            if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
                c.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
                // libcurl keeps this pointer without copying the body, so the request must outlive
                // the transfer. The explicit size lets a body contain zero bytes.
                c.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
            }
            // Replaces just the method word: a PUT is set up as a POST with a body and then
            // renamed, while a DELETE without a body stays a plain request under another name.
            c.easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        c.easySetopt(curl, CURLOPT_WRITEFUNCTION, &CurlTransport::onData);
        c.easySetopt(curl, CURLOPT_WRITEDATA, &response.text);
        // Rejects an answer whose announced length is over the limit; onData() catches those that
        // announce none.
        c.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
        // Progress reporting is off by default, and without this line onProgress() would not be
        // called and a stop could not interrupt a transfer.
        c.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
        c.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlTransport::onProgress);
        c.easySetopt(curl, CURLOPT_XFERINFODATA, &stopping);

        const CURLcode code = c.easyPerform(curl);
        if (code == CURLE_OK) {
            long status = 0;
            c.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            response.status = status;
        } else if (code == CURLE_WRITE_ERROR || code == CURLE_FILESIZE_EXCEEDED) {
            // Drops the part already received, so that decodeBody() does not parse a cut-off
            // answer.
            response.text.clear();
            response.error = "the answer is longer than " + std::to_string(kMaxAnswerBytes) + " bytes";
        } else {
            response.error = errorBuffer[0] != '\0' ? errorBuffer : c.easyStrerror(code);
            long sent = 0;
            // Nothing written to a connection: the request cannot have reached the server.
            const bool wroteNothing = c.easyGetinfo(curl, CURLINFO_REQUEST_SIZE, &sent) == CURLE_OK && sent == 0;
            response.notSent = neverSent(code) || wroteNothing;
        }
        // The transfer uses the header list in place, so it is freed after easyPerform() has
        // returned.
        c.slistFreeAll(headers);
        c.easyCleanup(curl);
        return response;
    }

private:
    // The library, loaded on the first transfer; a missing one is reported once.
    const Curl* library()
    {
        // Other threads wait here until the first load has finished and can then read curl_
        // without a lock. A failed load is kept too: the pointer stays null and later transfers do
        // not try again.
        std::call_once(loaded_, [this] {
            std::string error;
            curl_ = loadCurl(file_, error);
            if (curl_ == nullptr) {
                logLine("http: the HTTP client library is missing, the game stays offline (" + error + ")");
            }
        });
        return curl_;
    }

    // Failures before a connection stood: the request cannot have reached the server.
    static bool neverSent(CURLcode code)
    {
        return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
               code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_UNSUPPORTED_PROTOCOL ||
               code == CURLE_URL_MALFORMAT || code == CURLE_SSL_CONNECT_ERROR || code == CURLE_PEER_FAILED_VERIFICATION;
    }

    static size_t onData(char* data, size_t size, size_t count, void* user)
    {
        auto& text = *static_cast<std::string*>(user);
        // Past the limit the short count makes the transfer fail.
        if (text.size() + size * count > kMaxAnswerBytes) {
            return 0;
        }
        text.append(data, size * count);
        return size * count;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        // A nonzero result makes libcurl abort the transfer, which is how a raised stop flag ends
        // a long request.
        return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
    }

    std::string file_;
    std::once_flag loaded_;
    const Curl* curl_ = nullptr;
};

} // namespace

const Curl* loadCurl(const std::string& file, std::string& error)
{
    return loaded::loadTable<Curl>(file, error, [&](const auto& take, Curl& curl) {
        const bool complete =
            take("curl_global_init", curl.globalInit) && take("curl_easy_init", curl.easyInit) &&
            take("curl_easy_setopt", curl.easySetopt) && take("curl_easy_perform", curl.easyPerform) &&
            take("curl_easy_getinfo", curl.easyGetinfo) && take("curl_easy_strerror", curl.easyStrerror) &&
            take("curl_easy_cleanup", curl.easyCleanup) && take("curl_slist_append", curl.slistAppend) &&
            take("curl_slist_free_all", curl.slistFreeAll);
        if (!complete) {
            return false;
        }
        // Runs after all entry points are resolved, since the failure message itself needs
        // easyStrerror.
        if (const CURLcode code = curl.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            error = file + " did not start (" + curl.easyStrerror(code) + ")";
            return false;
        }
        return true;
    });
}

std::shared_ptr<Transport> curlTransportFrom(std::string file)
{
    return std::make_shared<CurlTransport>(std::move(file));
}

std::shared_ptr<Transport> curlTransport()
{
    static const std::shared_ptr<Transport> transport = curlTransportFrom(kCurlLibrary);
    return transport;
}

// A null transport removes the override and brings back the choice made in request(). The slot has
// no lock, so this and request() belong on the same thread.
void setTransport(std::shared_ptr<Transport> transport)
{
    overriddenTransport() = std::move(transport);
}

void request(Request request, Callback onDone)
{
    for (const auto& [name, value] : request.headers) {
        // A line break inside a name or value would let one header add further header lines to the
        // request, so the whole request is refused before it reaches a transport.
        if ((name + value).find_first_of("\r\n") != std::string::npos) {
            refuse("a header holds a line break", std::move(onDone));
            return;
        }
    }
    std::shared_ptr<Transport> transport = overriddenTransport();
    // An override works without backend settings. With neither, the transport stays null and
    // submit() answers "not configured".
    if (!transport && backendSettings().configured()) {
        transport = curlTransport();
    }
    worker().submit(std::move(request), std::move(transport), std::move(onDone));
}

void refuse(std::string error, Callback onDone)
{
    // The null transport selects the ready-answer path in submit(), so the empty request is not
    // performed and the callback still runs from pump().
    worker().submit({}, nullptr, std::move(onDone), std::move(error));
}

void pump()
{
    worker().pump();
}

size_t pendingCount()
{
    return worker().pending();
}

bool waitForAnswers(std::chrono::milliseconds timeout)
{
    return worker().waitIdle(timeout);
}

} // namespace engine::http
