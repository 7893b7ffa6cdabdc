#include "engine/platform/web_request.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <map>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace engine {

namespace {

WebClient* g_current = nullptr;
[[maybe_unused]] constexpr int kMaxRedirects = 3;

void globalInit() {
#ifndef __EMSCRIPTEN__
  static const bool once = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)once;
#endif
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

[[maybe_unused]] std::string trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

#ifndef __EMSCRIPTEN__
// What one transfer owns on the thread that runs it.
struct Transfer {
  std::shared_ptr<WebRequest> request;  // null for a request run on the caller's thread
  const WebRequestOptions* options = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  WebResponse response;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool tooLarge = false;
  const std::atomic<bool>* stopping = nullptr;
  std::atomic<uint64_t>* received = nullptr;
  std::atomic<int64_t>* total = nullptr;
  uint64_t maxBytes = 0;
  const std::atomic<bool>* cancel = nullptr;
  std::string url;              // where the transfer goes now (after the redirects followed so far)
  int redirects = 0;            // followed so far
  std::string redirectRefused;  // why the redirect that ended the transfer was not followed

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
  if (dltotal > 0) t->total->store(int64_t(dltotal));
  // Non-zero aborts the transfer: cancelled requests and shutdown end quickly.
  return (t->cancel->load() || t->stopping->load()) ? 1 : 0;
}

#endif

// Why a request cannot start at all; empty when it can.
std::string refusalFor(const WebRequestOptions& o) {
  const std::string& url = o.url;
  const std::string scheme = lower(url.substr(0, url.find(':')));
  if (url.find("://") == std::string::npos || (scheme != "http" && scheme != "https"))
    return "only http and https URLs can be requested";
  if (hasLineBreak(url) || url.find(' ') != std::string::npos)
    return "the URL contains spaces or line breaks";
  for (auto& [name, value] : o.headers)
    if (hasLineBreak(name) || hasLineBreak(value) || name.empty() ||
        name.find(':') != std::string::npos)
      return "request header '" + name + "' is not a valid header line";
  if (Application::internetReachability() == NetworkReachability::NotReachable)
    return "no internet connection";
  return {};
}

#ifndef __EMSCRIPTEN__
// Sets up the transfer's handle from its options; false when no handle could be made.
bool prepareTransfer(Transfer& t) {
  const WebRequestOptions& o = *t.options;
  t.maxBytes = o.maxResponseBytes;
  t.url = o.url;
  CURL* e = curl_easy_init();
  if (!e) return false;
  t.easy = e;
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Dropping a transfer never waits for a name look-up still running (shutdown stays quick).
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed by hand (followRedirect), under our own rules.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Certificate and host-name checks are never switched off.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!o.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, o.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  if (o.timeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::ceil(o.timeoutSeconds * 1000)));
  if (o.connectTimeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::ceil(o.connectTimeoutSeconds * 1000)));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  if (o.method == HttpMethod::Post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, o.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(o.body.size()));
  }
  for (auto& [name, value] : o.headers)
    t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
  if (o.method == HttpMethod::Post)  // no "Expect: 100-continue" round trip
    t.headers = curl_slist_append(t.headers, "Expect:");
  if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  return true;
}

// Scheme, host and port of an absolute URL, lower case; empty when it cannot be parsed.
std::string originOf(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return {};
  std::string origin;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
      origin = lower(std::string(scheme) + "://" + host + ":" + port);
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return origin;
}

// After a transfer ended: when its answer is a redirect that may be followed, points the
// handle at the new address and returns true (the caller runs the transfer again). A redirect
// is followed only for a GET, to the same scheme, host and port, at most kMaxRedirects times;
// otherwise the 3xx answer stands, and redirectRefused says why.
bool followRedirect(Transfer& t, CURLcode code) {
  if (code != CURLE_OK || t.tooLarge) return false;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  char* location = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
  if (status < 300 || status > 399 || !location) return false;
  const std::string target = location;
  if (t.options->method != HttpMethod::Get) {
    t.redirectRefused = "a POST is never redirected";
  } else if (t.redirects >= kMaxRedirects) {
    t.redirectRefused = "more than " + std::to_string(kMaxRedirects) + " redirects";
  } else if (hasLineBreak(target) || originOf(target).empty() ||
             originOf(target) != originOf(t.url)) {
    t.redirectRefused = "it leads to another scheme or host";
  } else {
    ++t.redirects;
    t.url = target;
    t.response = WebResponse();
    t.received->store(0);
    t.errorBuffer[0] = '\0';
    curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
    return true;
  }
  t.redirectRefused =
      "redirect to '" + target.substr(0, 200) + "' not followed: " + t.redirectRefused;
  return false;
}

// The answer of a finished transfer: its status, and the error that the outcome means.
WebResponse transferResult(Transfer& t, CURLcode code) {
  WebResponse& r = t.response;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  const WebRequestOptions& o = *t.options;
  if (t.cancel->load()) {
    r.error = "cancelled";
  } else if (t.tooLarge) {
    r.error = "response larger than " + std::to_string(o.maxResponseBytes) + " bytes";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.error =
        "timed out: " + std::string(t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code));
  } else if (code != CURLE_OK) {
    r.error = std::string(curl_easy_strerror(code));
    if (t.errorBuffer[0]) r.error += std::string(": ") + t.errorBuffer;
  } else if (status < 200 || status > 299) {
    r.error = "HTTP status " + std::to_string(status);
    if (!t.redirectRefused.empty()) r.error += " (" + t.redirectRefused + ")";
  }
  return std::move(t.response);
}

#endif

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
  stopping_ = true;
  if (worker_.joinable()) {
    wakeWorker();
    worker_.join();
  }
#ifndef __EMSCRIPTEN__
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
#else
  stopBrowserTransfers();
#endif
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
  pending_.push_back(request);

  // Requests that cannot start fail without reaching the worker, on the next poll as well.
  std::string refused = refusalFor(request->options_);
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
    std::lock_guard lock(mutex_);
    done.swap(finished_);
  }
  for (auto& f : done) {
    WebRequest& r = *f.request;
    r.response_ = std::move(f.response);
    r.received_ = r.response_.body.size();
    if (r.total_ < 0 && r.response_.ok()) r.total_ = int64_t(r.received_);
    r.done_ = true;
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

#ifndef __EMSCRIPTEN__
WebResponse WebClient::fetch(const WebRequestOptions& options, const std::atomic<bool>* cancel) {
  globalInit();
  WebResponse refused;
  refused.error = refusalFor(options);
  if (!refused.ok()) return refused;
  static const std::atomic<bool> never{false};
  std::atomic<uint64_t> received{0};
  std::atomic<int64_t> total{-1};
  Transfer t;
  t.options = &options;
  t.stopping = &never;
  t.cancel = cancel ? cancel : &never;
  t.received = &received;
  t.total = &total;
  CURLM* multi = curl_multi_init();
  if (!multi || !prepareTransfer(t) || curl_multi_add_handle(multi, t.easy) != CURLM_OK) {
    if (multi) curl_multi_cleanup(multi);
    refused.error = "cannot start the transfer";
    return refused;
  }
  // A short poll rather than one blocking call, so that a cancel ends a stalled transfer soon.
  std::optional<CURLcode> code;
  while (!code) {
    int running = 0;
    curl_multi_perform(multi, &running);
    while (CURLMsg* m = curl_multi_info_read(multi, &running))
      if (m->msg == CURLMSG_DONE) code = m->data.result;
    if (code && followRedirect(t, *code)) {
      curl_multi_remove_handle(multi, t.easy);
      code.reset();
      if (curl_multi_add_handle(multi, t.easy) != CURLM_OK) code = CURLE_FAILED_INIT;
    }
    if (!code && t.cancel->load()) code = CURLE_ABORTED_BY_CALLBACK;
    if (!code) curl_multi_poll(multi, nullptr, 0, 20, nullptr);
  }
  WebResponse response = transferResult(t, *code);
  curl_multi_remove_handle(multi, t.easy);
  curl_multi_cleanup(multi);
  return response;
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
  std::map<CURL*, std::unique_ptr<Transfer>> active;

  auto complete = [&](CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    curl_multi_remove_handle(multi, easy);
    if (followRedirect(*it->second, code) && curl_multi_add_handle(multi, easy) == CURLM_OK)
      return;  // the same transfer goes on at the new address
    std::unique_ptr<Transfer> t = std::move(it->second);
    active.erase(it);
    WebResponse r = transferResult(*t, code);
    finish(t->request, std::move(r));
  };

  auto begin = [&](std::shared_ptr<WebRequest> request) {
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->options = &request->options_;
    t->stopping = &stopping_;
    t->cancel = &request->cancel_;
    t->received = &request->workerReceived_;
    t->total = &request->workerTotal_;
    if (!prepareTransfer(*t)) {
      WebResponse r;
      r.error = "cannot create a transfer";
      finish(request, std::move(r));
      return;
    }
    if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
      WebResponse r;
      r.error = "cannot start the transfer";
      finish(request, std::move(r));
      return;
    }
    active.emplace(t->easy, std::move(t));
  };

  while (!stopping_.load()) {
    std::deque<std::shared_ptr<WebRequest>> fresh;
    {
      std::lock_guard lock(mutex_);
      fresh.swap(incoming_);
    }
    for (auto& r : fresh) begin(std::move(r));

    int running = 0;
    curl_multi_perform(multi, &running);
    while (CURLMsg* m = curl_multi_info_read(multi, &running))
      if (m->msg == CURLMSG_DONE) complete(m->easy_handle, m->data.result);

    // Cancelled transfers that are stalled (no data, no progress callback) end here.
    for (auto it = active.begin(); it != active.end();) {
      CURL* e = it->first;
      ++it;
      if (active[e]->request->cancel_.load()) complete(e, CURLE_ABORTED_BY_CALLBACK);
    }
    curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 20, nullptr);
  }

  // Shutdown: nothing is delivered any more; the handles are simply released.
  for (auto& [e, t] : active) curl_multi_remove_handle(multi, e);
  active.clear();
}

#endif

}  // namespace engine
