/*
 * Runs HTTP requests on one worker thread driving a libcurl multi handle, and delivers their
 * results through poll(). send() checks a request and puts it in incoming_; the worker turns it
 * into a Transfer, and finish() puts the outcome in finished_, from where poll() hands it to the
 * callbacks on its caller's thread. mutex_ guards those two queues, while atomics carry progress,
 * cancellation and shutdown between the threads. pending_ is used without the lock and the worker
 * never touches it, so send(), poll() and cancelAll() belong on one thread.
 */
#include "engine/platform/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <map>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace engine {

namespace {

// The client constructed last. Each client remembers the one before it and puts it back when
// destroyed while still current.
WebClient* g_current = nullptr;

void globalInit() {
  // The static's initialiser runs once even if several threads arrive together, and every client
  // constructor passes through here before using curl.
  static const bool once = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)once;
}

bool hasLineBreak(const std::string& s) {
  // A line break inside a header value would start a further header line, and a zero byte would
  // cut the text short where it is passed to curl as a C string.
  return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can have, hence the
  // cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// What one transfer owns on the worker thread.
struct Transfer {
  // Keeps the request alive while curl uses its URL and body and while the pointers below refer to
  // its atomics.
  std::shared_ptr<WebRequest> request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  WebResponse response;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool tooLarge = false;
  const std::atomic<bool>* stopping = nullptr;
  std::atomic<uint64_t>* received = nullptr;
  std::atomic<int64_t>* total = nullptr;
  // 0 means no limit.
  uint64_t maxBytes = 0;
  const std::atomic<bool>* cancel = nullptr;

  ~Transfer() {
    // The easy handle goes first because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Checked before appending, so the body never exceeds the limit: with a limit of 100 and 90
  // bytes held, a chunk of 20 is refused whole.
  if (t->maxBytes && t->response.body.size() + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // makes the transfer fail with a write error
  }
  t->response.body.append(data, n);
  t->received->store(t->response.body.size());
  return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    t->response.headers.clear();  // a new response (after a redirect or a 100 Continue)
    return n;
  }
  // Only the first colon separates, so a value such as 12:30 stays intact. The blank line that
  // ends the headers has no colon and is skipped.
  const size_t colon = line.find(':');
  if (colon != std::string::npos)
    t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  return n;
}

int onProgress(void* user, curl_off_t dltotal, curl_off_t /*dlnow*/, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // curl reports 0 while the length is unknown; the total then keeps its earlier value.
  if (dltotal > 0) t->total->store(int64_t(dltotal));
  // Non-zero aborts the transfer: cancelled requests and shutdown end quickly.
  return (t->cancel->load() || t->stopping->load()) ? 1 : 0;
}

}  // namespace

// ---- response and request -------------------------------------------------------------------

std::string WebResponse::header(const std::string& name) const {
  // Header names compare without regard to case. The first match wins, and a missing header looks
  // the same as one with an empty value.
  const std::string wanted = lower(name);
  for (auto& [k, v] : headers)
    if (lower(k) == wanted) return v;
  return {};
}

float WebRequest::downloadProgress() const {
  if (done_) return 1.0f;
  // Without a known length, progress stays at 0 until completion makes it 1.
  if (total_ <= 0) return 0.0f;
  return std::min(1.0f, float(double(received_) / double(total_)));
}

void WebRequest::cancel() {
  // Only raises a flag. The worker notices it and the request still completes through poll(), with
  // the error "cancelled".
  cancel_ = true;
}

// ---- client ---------------------------------------------------------------------------------

WebClient::WebClient() : previous_(g_current) {
  globalInit();
  g_current = this;
}

WebClient::~WebClient() {
  // Set before the wake-up, so the woken worker sees it and leaves its loop.
  stopping_ = true;
  if (worker_.joinable()) {
    wakeWorker();
    worker_.join();
  }
  // Must follow the join, because the worker uses the multi handle until it returns.
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  if (g_current == this) g_current = previous_;
}

WebClient* WebClient::current() {
  return g_current;
}

std::shared_ptr<WebRequest> WebClient::get(const std::string& url, WebDone onDone) {
  WebRequestOptions o;
  o.url = url;
  return send(std::move(o), std::move(onDone));
}

std::shared_ptr<WebRequest> WebClient::post(const std::string& url, std::string body,
                                            const std::string& contentType, WebDone onDone) {
  WebRequestOptions o;
  o.url = url;
  o.method = HttpMethod::Post;
  o.body = std::move(body);
  if (!contentType.empty()) o.headers.emplace_back("Content-Type", contentType);
  return send(std::move(o), std::move(onDone));
}

std::shared_ptr<WebRequest> WebClient::send(WebRequestOptions options, WebDone onDone,
                                            WebProgress onProgress) {
  auto request = std::make_shared<WebRequest>();
  request->options_ = std::move(options);
  request->onDone_ = std::move(onDone);
  request->onProgress_ = std::move(onProgress);
  // Added before the checks, so a refused request is also counted as pending and leaves the list
  // in poll() like any other.
  pending_.push_back(request);

  // Requests that cannot start fail without reaching the worker, on the next poll as well.
  std::string refused;
  const std::string& url = request->options_.url;
  const std::string scheme = lower(url.substr(0, url.find(':')));
  if (url.find("://") == std::string::npos || (scheme != "http" && scheme != "https"))
    refused = "only http and https URLs can be requested";
  else if (hasLineBreak(url) || url.find(' ') != std::string::npos)
    refused = "the URL contains spaces or line breaks";
  for (auto& [name, value] : request->options_.headers)
    if (refused.empty() && (hasLineBreak(name) || hasLineBreak(value) || name.empty() ||
                            name.find(':') != std::string::npos))
      refused = "request header '" + name + "' is not a valid header line";
  if (refused.empty() && Application::internetReachability() == NetworkReachability::NotReachable)
    refused = "no internet connection";

  if (!refused.empty()) {
    WebResponse r;
    r.error = refused;
    finish(request, std::move(r));
    return request;
  }
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(request);
  }
  // Has to come before the wake-up, since the first call creates the multi handle that
  // wakeWorker() signals.
  startWorker();
  wakeWorker();
  return request;
}

void WebClient::cancelAll() {
  // The entries stay in pending_ until poll() has delivered their completions.
  for (auto& r : pending_) r->cancel();
}

size_t WebClient::pendingCount() const {
  return pending_.size();
}

void WebClient::finish(std::shared_ptr<WebRequest> request, WebResponse response) {
  // Reached from send() for refused requests and from the worker for the others, hence the lock.
  std::lock_guard lock(mutex_);
  finished_.push_back({std::move(request), std::move(response)});
  anyFinished_ = true;
}

void WebClient::poll() {
  // Progress of everything still running, then completions in the order they finished. By
  // index, holding each request: a progress callback may send() and so grow pending_.
  for (size_t i = 0; i < pending_.size(); ++i) {
    const std::shared_ptr<WebRequest> r = pending_[i];
    const uint64_t received = r->workerReceived_.load();
    const int64_t total = r->workerTotal_.load();
    // The progress callback runs only when a number has moved since the last poll.
    if (received == r->received_ && total == r->total_) continue;
    r->received_ = received;
    r->total_ = total;
    if (r->onProgress_) {
      try {
        r->onProgress_(received, total);
      } catch (const std::exception& e) {
        Log::exception("Web request " + r->options_.url + ": progress callback threw: " + e.what());
      }
    }
  }
  std::deque<Finished> done;
  if (anyFinished_.exchange(false)) {  // most frames take no lock at all
    // The lock covers just the swap. Callbacks run without it, so they may call send(), which
    // takes the same mutex.
    std::lock_guard lock(mutex_);
    done.swap(finished_);
  }
  for (auto& f : done) {
    WebRequest& r = *f.request;
    r.response_ = std::move(f.response);
    r.received_ = r.response_.body.size();
    // The length was never announced, so the size received becomes the total once the request has
    // succeeded.
    if (r.total_ < 0 && r.response_.ok()) r.total_ = int64_t(r.received_);
    r.done_ = true;
    // Removed before the callback runs, so pendingCount() no longer includes this request there.
    // The entry in done keeps it alive.
    std::erase(pending_, f.request);
    if (r.onDone_) {
      try {
        r.onDone_(r.response_);
      } catch (const std::exception& e) {
        Log::exception("Web request " + r.options_.url +
                       ": completion callback threw: " + e.what());
      }
    }
  }
}

// ---- worker ---------------------------------------------------------------------------------

void WebClient::startWorker() {
  // The worker starts with the first accepted request and then serves all later ones.
  if (worker_.joinable()) return;
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { workerLoop(); });
}

void WebClient::wakeWorker() {
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void WebClient::workerLoop() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  // Owns the running transfers. Used by the worker thread alone, so it needs no lock.
  std::map<CURL*, std::unique_ptr<Transfer>> active;

  // Ends one transfer, either on curl's done message or in the cancel sweep. A handle no longer in
  // the map is ignored, so no transfer is finished twice.
  auto complete = [&](CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    active.erase(it);
    // A handle must leave the multi handle before it is cleaned up, which happens when t goes out
    // of scope.
    curl_multi_remove_handle(multi, easy);
    WebResponse& r = t->response;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    const WebRequestOptions& o = t->request->options_;
    // Cancellation and the size limit are tested before the curl code, because both reach curl as
    // callback failures and would otherwise be reported as an abort or a write error.
    if (t->request->cancel_.load()) {
      r.error = "cancelled";
    } else if (t->tooLarge) {
      r.error = "response larger than " + std::to_string(o.maxResponseBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      r.error = "timed out: " +
                std::string(t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code));
    } else if (code != CURLE_OK) {
      r.error = std::string(curl_easy_strerror(code));
      if (t->errorBuffer[0]) r.error += std::string(": ") + t->errorBuffer;
    } else if (status < 200 || status > 299) {
      r.error = "HTTP status " + std::to_string(status);
    }
    finish(t->request, std::move(r));
  };

  // Sets up a transfer and hands it to the multi handle. On failure it reports through finish(),
  // and the Transfer's destructor releases whatever was created so far.
  auto begin = [&](std::shared_ptr<WebRequest> request) {
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->stopping = &stopping_;
    t->cancel = &request->cancel_;
    t->received = &request->workerReceived_;
    t->total = &request->workerTotal_;
    const WebRequestOptions& o = request->options_;
    t->maxBytes = o.maxResponseBytes;
    CURL* e = curl_easy_init();
    if (!e) {
      WebResponse r;
      r.error = "cannot create a transfer";
      finish(request, std::move(r));
      return;
    }
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, o.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Dropping a transfer never waits for a name look-up still running (shutdown stays quick).
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request never follows a redirect to plain http.
    const bool secure = lower(o.url.substr(0, 6)) == "https:";
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // Certificate and host-name checks are never switched off.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, o.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // curl keeps this address. The Transfer lives on the heap, so it stays valid when the
    // unique_ptr moves into the map.
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Rounded up because curl reads 0 as no timeout: 0.0004 s gives 0.4 ms, which becomes 1 rather
    // than 0.
    if (o.timeoutSeconds > 0)
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::ceil(o.timeoutSeconds * 1000)));
    if (o.connectTimeoutSeconds > 0)
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                       long(std::ceil(o.connectTimeoutSeconds * 1000)));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    if (o.method == HttpMethod::Post) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // curl does not copy these bytes; they stay in the request's options, which the Transfer
      // keeps alive. The explicit size lets a body contain zero bytes.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, o.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(o.body.size()));
    }
    for (auto& [name, value] : o.headers)
      t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    if (o.method == HttpMethod::Post)  // no "Expect: 100-continue" round trip
      t->headers = curl_slist_append(t->headers, "Expect:");
    // The list is not copied either, so it is freed only with the Transfer.
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      WebResponse r;
      r.error = "cannot start the transfer";
      finish(request, std::move(r));
      return;
    }
    active.emplace(e, std::move(t));
  };

  while (!stopping_.load()) {
    std::deque<std::shared_ptr<WebRequest>> fresh;
    {
      std::lock_guard lock(mutex_);
      // Taking the whole queue at once keeps the lock short, so send() never waits for transfers
      // to be set up.
      fresh.swap(incoming_);
    }
    for (auto& r : fresh) begin(std::move(r));

    int running = 0;
    curl_multi_perform(multi, &running);
    // Handle and result are passed by value, since removing the handle inside complete()
    // invalidates the message m.
    while (CURLMsg* m = curl_multi_info_read(multi, &running))
      if (m->msg == CURLMSG_DONE) complete(m->easy_handle, m->data.result);

    // Cancelled transfers that are stalled (no data, no progress callback) end here.
    for (auto it = active.begin(); it != active.end();) {
      CURL* e = it->first;
      // Step on before complete() erases the entry; erasing from a map leaves the other iterators
      // valid.
      ++it;
      if (active[e]->request->cancel_.load()) complete(e, CURLE_ABORTED_BY_CALLBACK);
    }
    // With transfers running, the wait is at most 20 ms, which bounds how long a stalled one takes
    // to notice its cancel flag. An idle worker sleeps up to a second, but wakeWorker() ends the
    // wait early.
    curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 20, nullptr);
  }

  // Shutdown: nothing is delivered any more; the handles are simply released.
  for (auto& [e, t] : active) curl_multi_remove_handle(multi, e);
  // Destroys the transfers, now detached, before the client's destructor cleans up the multi
  // handle.
  active.clear();
}

}  // namespace engine
