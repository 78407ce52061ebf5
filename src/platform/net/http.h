#pragma once
// HTTP GET on libcurl, for downloads the game cannot trust.
//
// Every request: TLS peer and host verified; connect and total timeouts; a
// stall (under 1 byte/s for `stall_seconds`) ends it; the body is capped at
// `max_bytes` (a longer body is refused, never truncated into a success); at
// most `max_redirects` redirects and only to the scheme the address started
// with; only http and https addresses. Failures come in two kinds, as a
// network error (no answer, timeout, cap, TLS, redirects) or an HTTP error (an
// answer outside 2xx), each with a text that says why.
//
// HttpService runs each request on its own worker thread and hands the
// result to its callback on the main thread, at the start of a frame. A
// request still running when the service goes is aborted and joined.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace eng {

struct HttpLimits {
  long connect_timeout_ms = 10000;
  long total_timeout_ms = 60000;
  long stall_seconds = 15;
  std::size_t max_bytes = 8u << 20;
  long max_redirects = 3;
};

enum class HttpError { None, Network, Http };

struct HttpResult {
  HttpError error = HttpError::None;
  long status = 0;          // the last answer's status, 0 when none came
  std::string error_text;   // empty on success
  std::vector<std::uint8_t> body;
  bool ok() const { return error == HttpError::None; }
};

// Blocking. `cancel`, when given and raised, aborts the transfer.
HttpResult HttpGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>* cancel = nullptr);

class HttpService : public Service, public System {
 public:
  using Callback = std::function<void(HttpResult)>;
  explicit HttpService(World& world);
  ~HttpService() override;
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  void get(const std::string& url, Callback done, HttpLimits limits = {});
  std::size_t pending() const;

  void input(World& world) override;

 private:
  struct Job;
  World& world_;
  std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace eng
