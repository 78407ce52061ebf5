/*
 * Downloads an address into memory through libcurl, with one easy handle per request.
 * HttpService::get() starts a thread that runs the blocking HttpGet() and then raises the job's
 * done flag; input() joins such jobs and passes their results to the callbacks on its own thread.
 * Workers touch only their own Job, never jobs_, so jobs_ has no lock and get(), input() and
 * pending() must be called from one thread.
 */
#include "platform/net/http.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace eng {

namespace {

std::once_flag g_curl_once;

// Lives on the stack of HttpGet() for one transfer and is shared by both curl callbacks. over_cap
// tells a refused body apart from other write errors.
struct Transfer {
  std::vector<std::uint8_t>* body;
  std::size_t cap;
  bool over_cap = false;
  const std::atomic<bool>* cancel;
};

std::size_t on_data(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  // Checked before appending, so the body never exceeds the cap. With a cap of 100 and 80 bytes
  // held, a chunk of 20 fits and a chunk of 30 is refused whole.
  if (t->body->size() + len > t->cap) {
    t->over_cap = true;
    return 0;  // curl stops with a write error
  }
  t->body->insert(t->body->end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + len);
  return len;
}

// A nonzero return aborts the transfer. curl also calls this while no data arrives, so a cancel
// does not wait for the next chunk.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->cancel && t->cancel->load() ? 1 : 0;
}

// Lower-cased so that "HTTPS" matches the check in HttpGet(). Text without "://" gives an empty
// scheme, which is refused there.
std::string scheme_of(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos) return {};
  std::string s = url.substr(0, colon);
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

}  // namespace

HttpResult HttpGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>* cancel) {
  HttpResult r;
  const std::string scheme = scheme_of(url);
  if (scheme != "http" && scheme != "https") {
    r.error = HttpError::Network;
    r.error_text = "refused address without http or https: " + url;
    return r;
  }
  // Several workers can arrive here at once; the first sets up libcurl while the others wait.
  std::call_once(g_curl_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* c = curl_easy_init();
  if (!c) {
    r.error = HttpError::Network;
    r.error_text = "cannot start a transfer";
    return r;
  }
  Transfer t{&r.body, limits.max_bytes, false, cancel};
  char err[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for timeouts, which do not work well with worker threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect keeps the scheme: an https download never falls back to http.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.total_timeout_ms);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
  // Ends the transfer early when the server declares a larger size; on_data() counts the bytes of
  // answers that declare none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // Progress calls are off by default, and without them on_progress() would never see the cancel
  // flag.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Longhaul/1");
  CURLcode code = curl_easy_perform(c);
  // Must be read before the cleanup frees the handle. The redirect message below depends on it
  // too.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  curl_easy_cleanup(c);
  if (code != CURLE_OK) {
    r.error = HttpError::Network;
    // Tested first because a stop from on_data() reaches here as a plain write error.
    if (t.over_cap || code == CURLE_FILESIZE_EXCEEDED) {
      r.error_text = "refused: the answer is larger than " + std::to_string(limits.max_bytes) + " bytes";
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
      r.error_text = "refused: more than " + std::to_string(limits.max_redirects) + " redirects";
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL && r.status >= 300 && r.status < 400) {
      r.error_text = "refused: a redirect to another scheme";
    } else {
      r.error_text = std::string(curl_easy_strerror(code)) + (err[0] ? std::string(": ") + err : std::string());
    }
    r.body.clear();
    return r;
  }
  // curl counts any complete answer as a success, so a 404 gets here with CURLE_OK. Its error page
  // is dropped from the body.
  if (r.status < 200 || r.status > 299) {
    r.error = HttpError::Http;
    r.error_text = "HTTP " + std::to_string(r.status);
    r.body.clear();
  }
  return r;
}

// The worker writes result and then done; input() reads result only after seeing done and joining.
struct HttpService::Job {
  std::thread thread;
  std::atomic<bool> done{false};
  std::atomic<bool> cancel{false};
  HttpResult result;
  Callback callback;
};

HttpService::HttpService(World& world) : world_(world) { world_.add_system(this); }

HttpService::~HttpService() {
  world_.remove_system(this);
  // All jobs are told to stop before the first join, so they wind down together. Their callbacks
  // are never run.
  for (auto& j : jobs_) j->cancel = true;
  for (auto& j : jobs_)
    if (j->thread.joinable()) j->thread.join();
}

void HttpService::get(const std::string& url, Callback done, HttpLimits limits) {
  auto job = std::make_shared<Job>();
  job->callback = std::move(done);
  // A plain pointer is enough: the Job stays in jobs_ or in the finished list of input() until its
  // thread is joined.
  Job* raw = job.get();
  job->thread = std::thread([raw, url, limits] {
    raw->result = HttpGet(url, limits, &raw->cancel);
    raw->done = true;
  });
  jobs_.push_back(std::move(job));
}

// Includes jobs that are done but not yet collected by input().
std::size_t HttpService::pending() const { return jobs_.size(); }

void HttpService::input(World&) {
  // Finished jobs leave the list before their callbacks run, so a callback may start another.
  std::vector<std::shared_ptr<Job>> finished;
  // The index moves on only when nothing was erased, since erasing entry 0 puts the old entry 1 in
  // its place.
  for (std::size_t i = 0; i < jobs_.size();) {
    if (jobs_[i]->done) {
      jobs_[i]->thread.join();
      finished.push_back(std::move(jobs_[i]));
      jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (auto& j : finished)
    if (j->callback) j->callback(std::move(j->result));
}

}  // namespace eng
