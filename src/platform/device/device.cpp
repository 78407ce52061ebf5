/*
 * Implements the device's clock, calendar conversion and forwarded requests, plus free functions
 * for allocator tuning, machine facts and stored dates. Local time starts from utc_now, the
 * injected or system clock plus an offset, and passes through to_local. Memory and processor are
 * read from /proc, with a fallback value where nothing matches. encode_local_date and decode_date
 * share one bit layout and must change together.
 */
#include "platform/device/device.h"

#include <ctime>
#include <fstream>
#include <sstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

namespace {
// Ticks of 100 ns between 0001-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
constexpr std::int64_t kTicksMask = (std::int64_t{1} << 62) - 1;
constexpr std::uint64_t kLocalKind = std::uint64_t{1} << 63;
}  // namespace

Device::Device() = default;

std::chrono::system_clock::time_point Device::utc_now() const {
  auto now = clock_ ? clock_() : std::chrono::system_clock::now();
  return now + offset_;
}

LocalDateTime Device::to_local(std::chrono::system_clock::time_point utc) const {
  using namespace std::chrono;
  LocalDateTime out;
  out.utc = utc;
  std::time_t t = system_clock::to_time_t(utc);
  std::int64_t off = 0;
  if (has_utc_override_) {
    off = utc_offset_override_;
  } else {
    std::tm lt{};
    localtime_r(&t, &lt);
    off = lt.tm_gmtoff;
  }
  out.utc_offset_s = off;
  // Adding the offset first lets gmtime_r split local time without consulting a zone: 23:30 UTC
  // with an offset of 7200 reads as 01:30 on the next day.
  std::time_t shifted = t + static_cast<std::time_t>(off);
  std::tm tm{};
  gmtime_r(&shifted, &tm);
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.day_of_week = tm.tm_wday;
  auto ms = duration_cast<milliseconds>(utc.time_since_epoch()).count() % 1000;
  // The remainder takes the sign of the time, so before 1970 it is wrapped into 0..999: -250
  // becomes 750.
  out.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  return out;
}

LocalDateTime Device::local_now() const { return to_local(utc_now()); }

void Device::open_url(const std::string& url) {
  last_url_ = url;
  if (url_opener_) url_opener_(url);
}

void tune_allocator() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
}

void release_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

int detect_memory_mb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long kb = 0;
  std::string unit;
  // Takes three tokens a round. MemTotal is the first line of /proc/meminfo, so the loop ends
  // before reaching lines without a unit; 8000000 kB gives 7812.
  while (in >> key >> kb >> unit) {
    if (key == "MemTotal:") return static_cast<int>(kb / 1024);
  }
  return 0;
}

std::string detect_processor() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      auto pos = line.find(':');
      if (pos != std::string::npos) return line.substr(pos + 2);
    }
  }
  return "unknown processor";
}

// The ticks stay in UTC; bit 63 only marks the kind and shifts nothing. Times before year 1 are
// clamped to tick 0.
std::int64_t encode_local_date(std::chrono::system_clock::time_point utc) {
  using namespace std::chrono;
  std::int64_t ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10000000>>>(utc.time_since_epoch()).count() +
                       kUnixEpochTicks;
  if (ticks < 0) ticks = 0;
  std::uint64_t bits = (static_cast<std::uint64_t>(ticks) & static_cast<std::uint64_t>(kTicksMask)) | kLocalKind;
  return static_cast<std::int64_t>(bits);
}

// On false, utc is left untouched. Bit 63 is masked off and not checked, so a value without the
// local mark decodes to the same instant.
bool decode_date(std::int64_t value, std::chrono::system_clock::time_point& utc) {
  using namespace std::chrono;
  std::uint64_t bits = static_cast<std::uint64_t>(value);
  std::int64_t ticks = static_cast<std::int64_t>(bits & static_cast<std::uint64_t>(kTicksMask));
  // Bit 62 is never set by the encoder; a value with it is not ours.
  if (bits & (std::uint64_t{1} << 62)) return false;
  // Only 1900 to 2199: the clock's nanoseconds hold that, and the difference of
  // any such date from now, without overflow.
  constexpr std::int64_t kTicksPerDay = 864000000000LL;
  const std::int64_t since = ticks - kUnixEpochTicks;
  // Days counted from 1970-01-01: -25567 is 1900-01-01, which is accepted, and 84006 is
  // 2200-01-01, the first day refused.
  if (since < -25567 * kTicksPerDay || since >= 84006 * kTicksPerDay) return false;
  auto since_epoch = duration<std::int64_t, std::ratio<1, 10000000>>(since);
  utc = system_clock::time_point(duration_cast<system_clock::duration>(since_epoch));
  return true;
}

void Device::rumble(float low, float high, int ms) {
  ++rumbles_;
  if (rumbler_) rumbler_(low, high, ms);
}

}  // namespace eng
