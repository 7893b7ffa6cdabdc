// The browser's transport for WebClient: each request is one Fetch (XMLHttpRequest) of the
// page, whose callbacks arrive on the main thread between frames; poll() delivers them as it
// does the native worker's. The browser follows redirects and checks certificates itself, so
// a request's CA file is not used, and a cross-origin server must allow the page (CORS).
#ifdef __EMSCRIPTEN__

#include <emscripten/fetch.h>

#include <cstring>
#include <unordered_map>

#include "engine/platform/web_request.h"

namespace engine {

// State of one running fetch. The map in active() owns it, while the fetch's userData holds a
// plain pointer to it; both links are cut before the fetch is closed.
struct BrowserTransfer {
  WebClient* client = nullptr;
  std::shared_ptr<WebRequest> request;
  std::vector<std::string> headerTexts;
  std::vector<const char*> headers;
  emscripten_fetch_t* fetch = nullptr;

  static std::unordered_map<emscripten_fetch_t*, std::unique_ptr<BrowserTransfer>>& active() {
    static std::unordered_map<emscripten_fetch_t*, std::unique_ptr<BrowserTransfer>> map;
    return map;
  }

  static void start(WebClient& client, std::shared_ptr<WebRequest> request) {
    auto t = std::make_unique<BrowserTransfer>();
    t->client = &client;
    t->request = std::move(request);
    const WebRequestOptions& o = t->request->options_;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, o.method == HttpMethod::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    if (o.timeoutSeconds > 0) attr.timeoutMSecs = unsigned(o.timeoutSeconds * 1000);
    for (auto& [name, value] : o.headers) {
      t->headerTexts.push_back(name);
      t->headerTexts.push_back(value);
    }
    // Pointers are taken only once all the strings are in place, because a growing vector would
    // move them and leave earlier pointers dangling. The list alternates name and value and ends
    // with a null.
    for (const std::string& h : t->headerTexts) t->headers.push_back(h.c_str());
    t->headers.push_back(nullptr);
    attr.requestHeaders = t->headers.data();
    if (o.method == HttpMethod::Post) {
      // Points into the request's own options, which stay alive because the transfer holds the
      // request.
      attr.requestData = o.body.data();
      attr.requestDataSize = o.body.size();
    }
    attr.onsuccess = &BrowserTransfer::onDone;
    attr.onerror = &BrowserTransfer::onDone;
    attr.onprogress = &BrowserTransfer::onProgress;
    BrowserTransfer* raw = t.get();
    attr.userData = raw;
    emscripten_fetch_t* f = emscripten_fetch(&attr, o.url.c_str());
    if (!f) {
      WebResponse r;
      r.error = "cannot start the transfer";
      // The transfer never entered the map here, so the failure is queued directly and poll()
      // reports it like any other.
      client.finish(raw->request, std::move(r));
      return;
    }
    raw->fetch = f;
    active().emplace(f, std::move(t));
  }

  static void onProgress(emscripten_fetch_t* f) {
    auto* t = static_cast<BrowserTransfer*>(f->userData);
    if (!t) return;
    WebRequest& r = *t->request;
    // An unknown size arrives as 0 and is not stored, so the total keeps its earlier value.
    if (f->totalBytes > 0) r.workerTotal_.store(int64_t(f->totalBytes));
    r.workerReceived_.store(f->dataOffset + f->numBytes);
    const uint64_t limit = r.options_.maxResponseBytes;
    // A limit of 0 means no limit. With a limit of 1000, an announced size of 5000 ends the
    // transfer at the first progress event, before the whole body has arrived.
    if (r.cancel_.load() || (limit && (f->totalBytes > limit || f->dataOffset > limit)))
      finishWith(f, r.cancel_.load() ? "cancelled" : "the answer is larger than allowed");
  }

  // Serves success and failure alike; the status and the request's flags decide which error, if
  // any, is set.
  static void onDone(emscripten_fetch_t* f) {
    auto* t = static_cast<BrowserTransfer*>(f->userData);
    // Closing an unfinished fetch can call the error callback again; by then userData is null and
    // the call ends here.
    if (!t) return;
    WebRequest& req = *t->request;
    WebResponse r;
    r.status = f->status;
    if (f->data && f->numBytes) r.body.assign(f->data, size_t(f->numBytes));
    if (const size_t n = emscripten_fetch_get_response_headers_length(f); n > 0) {
      // The reported length leaves out the terminating null, hence one extra byte; the loop below
      // strips it from the last line.
      std::string text(n + 1, '\0');
      emscripten_fetch_get_response_headers(f, text.data(), text.size());
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
        if (const size_t colon = line.find(':'); colon != std::string::npos) {
          size_t v = colon + 1;
          while (v < line.size() && line[v] == ' ') ++v;
          r.headers.emplace_back(line.substr(0, colon), line.substr(v));
        }
        start = end + 1;
      }
    }
    const uint64_t limit = req.options_.maxResponseBytes;
    // The order matters: a cancelled request reports that even if its answer arrived, and an
    // oversized body is reported before its status is looked at.
    if (req.cancel_.load())
      r.error = "cancelled";
    else if (limit && r.body.size() > limit)
      r.error = "the answer is larger than allowed";
    else if (f->status == 0)
      r.error = "no answer (the server is unreachable or does not allow this page)";
    else if (f->status < 200 || f->status > 299)
      r.error = "HTTP status " + std::to_string(f->status);
    release(f, std::move(r));
  }

  static void finishWith(emscripten_fetch_t* f, const std::string& error) {
    WebResponse r;
    r.error = error;
    release(f, std::move(r));
  }

  // Hands the answer to the client and closes the fetch (which aborts one still running).
  static void release(emscripten_fetch_t* f, WebResponse r) {
    auto it = active().find(f);
    // A fetch that was already released is no longer in the map, so an answer is delivered at most
    // once.
    if (it == active().end()) return;
    // Moved into a local so that the request outlives the map entry until the fetch is closed.
    std::unique_ptr<BrowserTransfer> t = std::move(it->second);
    active().erase(it);
    // Must come before the close below, which may call back into onDone.
    f->userData = nullptr;
    if (!t->client->stopping_.load()) t->client->finish(t->request, std::move(r));
    emscripten_fetch_close(f);
  }
};

void WebClient::stopBrowserTransfers() {
  // Collected first, because erasing from the map while looping over it would invalidate the
  // iterator. Transfers of other clients stay untouched.
  std::vector<emscripten_fetch_t*> mine;
  for (auto& [f, t] : BrowserTransfer::active())
    if (t->client == this) mine.push_back(f);
  for (emscripten_fetch_t* f : mine) {
    BrowserTransfer::active().erase(f);
    f->userData = nullptr;
    emscripten_fetch_close(f);
  }
}

// Fails at once: waiting here would block the main thread, which has to run the fetch callbacks.
WebResponse WebClient::fetch(const WebRequestOptions&, const std::atomic<bool>*) {
  WebResponse r;
  r.error = "a request that waits for its answer cannot be made in the browser";
  return r;
}

// No thread is started, so worker_ stays unjoinable and the destructor goes straight to
// stopBrowserTransfers().
void WebClient::startWorker() {}

// Starts what send() queued; the answers come back through the page's event loop.
void WebClient::wakeWorker() {
  std::deque<std::shared_ptr<WebRequest>> fresh;
  {
    // The lock covers only the swap, since start() may call finish(), which locks the same mutex.
    std::lock_guard lock(mutex_);
    fresh.swap(incoming_);
  }
  for (auto& r : fresh) BrowserTransfer::start(*this, std::move(r));
}

void WebClient::workerLoop() {}

}  // namespace engine

#endif
