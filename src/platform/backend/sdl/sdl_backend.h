#pragma once
// The window backend: an SDL2 window with an OpenGL 3.3 core context, the
// frame loop, input (touch, mouse as a finger, keyboard, game controllers,
// accelerometer), UI presses, audio out and screenshots.
//
//   eng::SdlBackend backend(world, {1280, 720, "Longhaul", /*offscreen=*/false});
//   if (!backend.ok()) ...                  // no window or GL: fall back to headless
//   backend.run(240);                       // frames; 0 = until quit
//   backend.run(0, 10.0);                   // or seconds of game time
//   backend.save_screenshot("shot.png");    // the last frame as PNG
//
// Each frame: input events (Input::instance(), UI buttons and sliders),
// world.frame(dt) whose render step draws the world, then the buffer swap.
// dt is the real time since the last frame, clamped to max_frame_time, or
// exactly 1/60 s with fixed_step (the default when offscreen, so that runs
// repeat). The device facts follow the window: screen size, accelerometer
// (the device's sensor, or a game controller's where SDL reports one);
// a screen size the game sets on the device resizes the window; quitting
// the window requests quit; an address the game opens goes to the browser;
// a rumble the game asks for goes to every controller that has motors.
// Audio: the mixer plays through the default device; when none opens (or
// audio is off) the game runs silent and says so once in the log.
// Every input event and device change goes through feed() (see input_feed.h),
// whose listener may record them; with set_drive() (a replay) the player's
// input is ignored and the drive applies the recorded input before each frame
// and gives its dt; closing the window still quits.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/backend/sdl/input.h"
#include "platform/backend/sdl/input_feed.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_layout.h"
#include "platform/scene/world.h"

namespace eng {

struct SdlBackendOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Longhaul";
  bool offscreen = false;  // SDL's offscreen video driver: no display needed
  bool fixed_step = false; // forced on when offscreen
  float max_frame_time = 0.1f;
  bool vsync = true;
  bool audio = true;
};

class SdlBackend {
 public:
  static constexpr float kFixedFrame = 1.0f / 60.0f;

  SdlBackend(World& world, SdlBackendOptions options = {});
  ~SdlBackend();
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool ok() const { return ok_; }
  bool audio_open() const { return audio_dev_ != 0; }
  const std::string& error() const { return error_; }

  // Runs until `max_frames` frames (0: no limit), `max_seconds` of game time
  // (the frames' dt summed, as a headless run counts it; 0: no limit), `stop`
  // returns true, or quit. Returns the frames run.
  std::uint64_t run(std::uint64_t max_frames = 0, double max_seconds = 0.0, const std::function<bool()>& stop = {});
  // One frame; false once quit was requested.
  bool step();
  // Off: frames run (input, the world's frame) without being drawn or shown; a bench that samples
  // what frames draw uses it.
  void set_drawing(bool on);

  // Draws the current state again and saves it (the last frame) as PNG.
  bool save_screenshot(const std::string& path);
  std::vector<std::uint8_t> capture(int& width, int& height);

  int width() const { return width_; }
  int height() const { return height_; }
  Renderer& renderer() { return renderer_; }
  AudioMixer& mixer() { return mixer_; }
  InputFeed& feed() { return feed_; }
  // A replay's input and frame time instead of the player's (empty: the player's).
  void set_drive(std::function<float()> drive) { drive_ = std::move(drive); }

 private:
  void poll_events();
  void sync_size();
  void pointer_down(int id, Vec2 p, bool mouse);
  void send_key(const std::string& name, bool down);
  void send_mouse(Vec2 p);
  void pointer_move(int id, Vec2 p);
  void pointer_up(int id, Vec2 p, bool cancel);
  void find_accelerometer();

  World& world_;
  SdlBackendOptions opt_;
  bool ok_ = false;
  std::string error_;
  void* window_ = nullptr;
  void* gl_ = nullptr;
  std::uint32_t audio_dev_ = 0;
  std::vector<void*> controllers_;
  void* accel_ = nullptr;      // the device's own accelerometer
  void* pad_accel_ = nullptr;  // else a game controller's (tilting the pad steers in tilt mode)
  int width_ = 0, height_ = 0;
  int device_w_ = 0, device_h_ = 0;  // what we last told the device
  std::string last_url_;
  std::uint64_t last_ticks_ = 0;
  Renderer renderer_;
  AudioMixer mixer_{44100};
  std::unique_ptr<RenderSystem> render_system_;
  std::unique_ptr<AudioSystem> audio_system_;
  InputFeed feed_;
  std::function<float()> drive_;
  glm::vec3 last_accel_{0.0f, -1.0f, 0.0f};
};

}  // namespace eng
