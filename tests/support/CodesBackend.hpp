#pragma once
// The gift codes collection of the backend for the shop's tests and pictures, on the replaced transport.

#include "support/PercentDecode.hpp"

#include <engine/http.hpp>
#include <engine/record.hpp>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

using engine::Record;

// The codes collection as the backend keeps it: a GET answers the record, a DELETE removes it once. A code in
// `lostDeletes` has its deletion carried out but the answer lost; a GET of `gatedCode` waits for open().
class CodesBackend : public engine::http::Transport {
public:
    engine::http::Response perform(const engine::http::Request& request, const std::atomic<bool>&) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        const std::string segment = percentDecoded(request.url.substr(request.url.rfind('/') + 1));
        requests.push_back(request.method + " " + segment);
        if (request.method == "GET" && segment == gatedCode) {
            opened.wait(lock, [this] { return gateOpen; });
        }
        engine::http::Response response;
        const auto record = records.find(segment);
        if (record == records.end()) {
            response.status = 404;
            response.text = R"({"code": 101, "error": "Object not found."})";
            return response;
        }
        if (request.method == "GET") {
            response.status = 200;
            response.text = engine::dumpRecord(record->second);
            return response;
        }
        records.erase(record);
        if (lostDeletes.erase(segment) > 0) {
            response.error = "Operation timed out";
            return response;
        }
        response.status = 200;
        response.text = "{}";
        return response;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        gateOpen = true;
        opened.notify_all();
    }
    void add(const std::string& code, const Record& presents)
    {
        std::lock_guard<std::mutex> lock(mutex);
        records[code] = Record{{"objectId", code}, {"presents", presents}};
    }
    size_t count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<size_t>(std::count_if(requests.begin(), requests.end(),
                                                 [&](const std::string& r) { return r.rfind(prefix, 0) == 0; }));
    }
    std::mutex mutex;
    std::condition_variable opened;
    std::map<std::string, Record> records;
    std::set<std::string> lostDeletes;
    std::vector<std::string> requests;
    std::string gatedCode;
    bool gateOpen = false;
};

} // namespace testsupport
