#pragma once
// Facts about the device the game runs on. Every fact is injectable so that
// tests and the command line can pretend to be another phone, another day or offline.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec3.hpp>

namespace eng {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

// A calendar moment in local time, plus the UTC instant it stands for.
struct LocalDateTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int millisecond = 0;
  int day_of_week = 0;           // 0 Sunday .. 6 Saturday
  std::int64_t utc_offset_s = 0; // local minus UTC
  std::chrono::system_clock::time_point utc;
};

class Device {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  Device();

  int memory_mb() const { return memory_mb_; }
  void set_memory_mb(int mb) { memory_mb_ = mb; }

  const std::string& processor() const { return processor_; }
  void set_processor(std::string p) { processor_ = std::move(p); }

  int screen_width() const { return screen_w_; }
  int screen_height() const { return screen_h_; }
  float screen_dpi() const { return dpi_; }
  void set_screen(int w, int h, float dpi = 160.0f) { screen_w_ = w; screen_h_ = h; dpi_ = dpi; }

  NetworkReachability network() const { return network_; }
  void set_network(NetworkReachability n) { network_ = n; }

  glm::vec3 acceleration() const { return accel_; }
  void set_acceleration(glm::vec3 a) { accel_ = a; }
  bool has_accelerometer() const { return has_accel_; }
  void set_has_accelerometer(bool v) { has_accel_ = v; }

  // UTC now = the clock (system clock by default) + the offset.
  std::chrono::system_clock::time_point utc_now() const;
  void set_clock(Clock c) { clock_ = std::move(c); }
  void set_clock_offset(std::chrono::seconds s) { offset_ = s; }
  std::chrono::seconds clock_offset() const { return offset_; }
  // Local time zone offset in seconds; by default the machine's own.
  void set_utc_offset(std::int64_t seconds) { utc_offset_override_ = seconds; has_utc_override_ = true; }

  LocalDateTime local_now() const;
  LocalDateTime to_local(std::chrono::system_clock::time_point utc) const;

  // Opening addresses and quitting are recorded; the window backend acts on them.
  // Opens `url` in the system browser (the window backend supplies the opener;
  // without one, headless, the address is only remembered).
  void open_url(const std::string& url);
  void set_url_opener(std::function<void(const std::string&)> opener) { url_opener_ = std::move(opener); }
  const std::string& last_opened_url() const { return last_url_; }
  // Asks the game controllers to rumble: motor strengths 0..1 for `ms`
  // milliseconds. The window backend supplies the rumbler (SDL's, where a
  // controller has motors); without one the request is only counted.
  void rumble(float low, float high, int ms);
  void set_rumbler(std::function<void(float, float, int)> r) { rumbler_ = std::move(r); }
  int rumble_count() const { return rumbles_; }
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // The app's persistent data folder (downloads live under it); empty when none.
  const std::string& persistent_data_path() const { return data_path_; }
  void set_persistent_data_path(std::string p) { data_path_ = std::move(p); }

 private:
  int memory_mb_ = 4096;
  std::string processor_;
  int screen_w_ = 1280, screen_h_ = 720;
  float dpi_ = 160.0f;
  NetworkReachability network_ = NetworkReachability::ViaLocalArea;
  glm::vec3 accel_{0.0f, -1.0f, 0.0f};
  bool has_accel_ = false;
  Clock clock_;
  std::chrono::seconds offset_{0};
  std::int64_t utc_offset_override_ = 0;
  bool has_utc_override_ = false;
  std::string last_url_;
  std::function<void(const std::string&)> url_opener_;
  std::function<void(float, float, int)> rumbler_;
  int rumbles_ = 0;
  bool quit_requested_ = false;
  std::string data_path_;
};

// Total system memory of this machine in MB, or 0 when unknown.
int detect_memory_mb();
// A phone's budget: few allocator arenas (the software renderer's threads would each get one).
// Call once at start, before any thread.
void tune_allocator();
// Hands the allocator's free pages back to the system (after a scene load or a big upload).
void release_free_memory();
std::string detect_processor();

// Dates stored in the preference store: a signed 64-bit value whose bit 63
// marks a local time and whose bits 0..61 count 100 ns ticks since
// 0001-01-01 00:00:00 UTC.
std::int64_t encode_local_date(std::chrono::system_clock::time_point utc);
// Returns false when the value is not a date of that encoding, or not one of
// the years 1900 to 2199.
bool decode_date(std::int64_t value, std::chrono::system_clock::time_point& utc);

}  // namespace eng
