#pragma once
// Web requests: GET and POST over HTTP(S), run on one worker thread and handed back to the
// main thread once per frame.
//
//   auto request = WebClient::current()->get("https://example.org/table.csv",
//       [](const WebResponse& r) {
//         if (!r.ok()) return Log::warning("table download failed: " + r.error);
//         use(r.body);
//       });
//   ... or poll request->isDone() / request->downloadProgress() from a routine.
//
// What a request sees changes only inside WebClient::poll() (the client's pollEvents, at the
// start of a frame): progress first, then completion, then the callbacks. A status outside
// 200..299 is an error (the body is still kept). Certificates and host names are always
// verified; a request may name an extra CA file (PEM) to trust, which replaces the system's
// list for that request. Only http and https are spoken. A GET follows up to 3 redirects that
// stay on its scheme, host and port; a POST follows none (its body never goes elsewhere);
// any other redirect is the answer, an error that names where it led. When the device is offline
// (Application::internetReachability) requests fail at once.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

enum class HttpMethod { Get, Post };

struct WebRequestOptions {
  std::string url;
  HttpMethod method = HttpMethod::Get;
  std::vector<std::pair<std::string, std::string>> headers;  // name, value
  std::string body;                                          // POST only
  double timeoutSeconds = 30;                                // whole request; <= 0: no limit
  double connectTimeoutSeconds = 10;
  std::string caFile;  // PEM file of certificates to trust, empty: the system's
  uint64_t maxResponseBytes = 64ull << 20;  // a larger answer fails the request
};

struct WebResponse {
  long status = 0;    // HTTP status; 0 when no answer arrived
  std::string error;  // empty on success: no transport error and a 2xx status
  std::string body;   // response bytes
  std::vector<std::pair<std::string, std::string>> headers;  // response headers, in order
  bool ok() const { return error.empty(); }
  // First header of that name, case-insensitive; empty when absent.
  std::string header(const std::string& name) const;
};

using WebDone = std::function<void(const WebResponse&)>;
using WebProgress = std::function<void(uint64_t received, int64_t total)>;  // total -1: unknown

class WebClient;

// One request. Owned jointly by the caller and the client; outlives the client safely.
class WebRequest {
 public:
  const WebRequestOptions& options() const { return options_; }
  bool isDone() const { return done_; }
  // 0..1 of the download; 0 while the size is unknown, 1 when done.
  float downloadProgress() const;
  uint64_t downloadedBytes() const { return received_; }
  int64_t totalBytes() const { return total_; }  // -1 until known
  // Valid once isDone().
  const WebResponse& response() const { return response_; }
  // Stops the transfer (within a few tens of milliseconds); the request completes with the
  // error "cancelled" on a later poll. Safe from any thread.
  void cancel();
  bool cancelRequested() const { return cancel_.load(); }

 private:
  friend class WebClient;
  friend struct BrowserTransfer;
  WebRequestOptions options_;
  WebDone onDone_;
  WebProgress onProgress_;
  std::atomic<bool> cancel_{false};
  // Written by the worker, read by poll().
  std::atomic<uint64_t> workerReceived_{0};
  std::atomic<int64_t> workerTotal_{-1};
  // What the main thread sees.
  bool done_ = false;
  uint64_t received_ = 0;
  int64_t total_ = -1;
  WebResponse response_;
};

// Runs the requests and delivers their results. Register it with the engine (Platform does);
// the most recently created client is WebClient::current(). send, poll and cancelAll belong
// to the main thread; WebRequest::cancel may be called from anywhere.
class WebClient : public System {
 public:
  WebClient();
  ~WebClient() override;  // cancels everything still running and waits for the worker
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  static WebClient* current();

  std::shared_ptr<WebRequest> send(WebRequestOptions options, WebDone onDone = {},
                                   WebProgress onProgress = {});
  std::shared_ptr<WebRequest> get(const std::string& url, WebDone onDone = {});
  std::shared_ptr<WebRequest> post(const std::string& url, std::string body,
                                   const std::string& contentType, WebDone onDone = {});

  // Runs one request on the calling thread and returns its answer, under the same rules as
  // send() (schemes, verification, size limit, offline); for code with a worker thread of its
  // own. Setting `cancel` (from any thread) ends it within a few tens of milliseconds, with
  // the error "cancelled". Needs no client.
  static WebResponse fetch(const WebRequestOptions& options,
                           const std::atomic<bool>* cancel = nullptr);

  // Delivers progress and completions gathered since the last poll (main thread).
  void poll();
  // Cancels every request in flight; each completes with "cancelled" on a later poll.
  void cancelAll();
  size_t pendingCount() const;  // sent and not yet delivered as done

  int order() const override { return -50; }  // before input-driven systems read results
  void pollEvents() override { poll(); }

 private:
  struct Finished {
    std::shared_ptr<WebRequest> request;
    WebResponse response;
  };
  void startWorker();
  void workerLoop();
  void wakeWorker();
  void finish(std::shared_ptr<WebRequest> request, WebResponse response);
  friend struct BrowserTransfer;  // the browser's transport (web_request_fetch.cpp)
  void stopBrowserTransfers();

  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<WebRequest>> incoming_;  // sent, not yet taken by the worker
  std::deque<Finished> finished_;                     // done, not yet delivered
  std::vector<std::shared_ptr<WebRequest>> pending_;  // main thread: not yet delivered
  std::thread worker_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> anyFinished_{false};  // finished_ may be non-empty
  void* multi_ = nullptr;  // the worker's transfer set, created before the thread starts
  WebClient* previous_ = nullptr;
};

}  // namespace engine
