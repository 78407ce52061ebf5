#include "platform/net/http.h"

// The browser build downloads nothing: the cross-promotion server is a
// desktop option, and a page may not fetch from other hosts without their
// consent. Every request answers, on the next frame as a download would, with
// a network error saying so; the game treats it as no connection.
namespace eng {

namespace {
HttpResult Unavailable() {
  HttpResult r;
  r.error = HttpError::Network;
  r.error_text = "downloads are not available in the browser build";
  return r;
}
}  // namespace

HttpResult HttpGet(const std::string&, const HttpLimits&, const std::atomic<bool>*) { return Unavailable(); }

struct HttpService::Job {
  Callback callback;
};

HttpService::HttpService(World& world) : world_(world) { world_.add_system(this); }

HttpService::~HttpService() { world_.remove_system(this); }

void HttpService::get(const std::string&, Callback done, HttpLimits) {
  auto job = std::make_shared<Job>();
  job->callback = std::move(done);
  jobs_.push_back(std::move(job));
}

std::size_t HttpService::pending() const { return jobs_.size(); }

void HttpService::input(World&) {
  std::vector<std::shared_ptr<Job>> finished;
  finished.swap(jobs_);
  for (auto& j : finished)
    if (j->callback) j->callback(Unavailable());
}

}  // namespace eng
