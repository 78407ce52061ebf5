#pragma once
// The browser backend: the page's canvas with a WebGL 2 context, the frame
// driven by the browser (one step() per animation frame), input (touches,
// the mouse as a finger, keys, game controllers, the device's motion
// sensor), Web Audio and the device facts the browser tells.
//
//   eng::WebBackend backend(world);         // "#canvas", filling the page
//   if (!backend.ok()) ...                  // no WebGL 2: the page says so
//   emscripten_set_main_loop_arg(step, &backend, 0, false);
//
// The canvas fills the page at the device's pixel ratio and follows rotation
// and resizing. Browser events are queued as they come and applied at the
// start of the next frame through feed() (see input_feed.h), the same door
// the window backend uses, so game code cannot tell the two apart. Sound
// starts with the first touch, click or key, as browsers require; until then
// (or without Web Audio) the game runs silent. dt is the time since the last
// frame, clamped to max_frame_time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/backend/sdl/input.h"
#include "platform/backend/sdl/input_feed.h"
#include "platform/render/renderer.h"
#include "platform/scene/world.h"

namespace eng {

struct WebBackendOptions {
  std::string canvas = "#canvas";
  float max_frame_time = 0.1f;
  bool audio = true;
};

class WebBackend {
 public:
  WebBackend(World& world, WebBackendOptions options = {});
  ~WebBackend();
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // One frame; false once quit was requested.
  bool step();
  // The frame's CPU time in the last step(), in milliseconds (input to the
  // end of drawing; the browser's compositing is not in it).
  double last_frame_ms() const { return last_frame_ms_; }

  // Runs `frames` frames of 1/60 s at once without drawing them or sound, as
  // the headless backend runs them (the bench's measure of a frame's CPU time);
  // returns the milliseconds they took.
  double run_undrawn(int frames);
  // The same, until `done` says so or `frames` ran; returns the frames run and their time.
  int run_undrawn_until(int frames, const std::function<bool()>& done, double& ms);

  // Draws the current state again and returns it (RGBA, top row first).
  std::vector<std::uint8_t> capture(int& width, int& height);

  int width() const { return width_; }
  int height() const { return height_; }
  Renderer& renderer() { return renderer_; }
  AudioMixer& mixer() { return mixer_; }
  InputFeed& feed() { return feed_; }

  // Browser events, queued by the page's listeners until the next frame.
  void queue(InputEvent e) { pending_.push_back(std::move(e)); }
  void start_audio();
  const std::string& canvas() const { return opt_.canvas; }
  float css_to_px_x() const { return css_scale_x_; }
  float css_to_px_y() const { return css_scale_y_; }

 private:
  void sync_size();
  void poll_gamepads();

  World& world_;
  WebBackendOptions opt_;
  bool ok_ = false;
  std::string error_;
  int gl_ = 0;
  int width_ = 0, height_ = 0;
  double css_w_ = 0, css_h_ = 0, ratio_ = 0;
  float css_scale_x_ = 1, css_scale_y_ = 1;
  double last_time_ms_ = 0;
  double last_frame_ms_ = 0;
  bool audio_started_ = false;
  std::vector<InputEvent> pending_;
  struct Pad {
    bool connected = false;
    std::string name;
    std::uint32_t buttons = 0;
    float axes[6] = {0, 0, 0, 0, 0, 0};
  };
  std::vector<Pad> pads_;
  Renderer renderer_;
  AudioMixer mixer_{44100};
  std::unique_ptr<RenderSystem> render_system_;
  std::unique_ptr<AudioSystem> audio_system_;
  InputFeed feed_;
};

// The device facts the browser tells: memory (navigator.deviceMemory, in
// gigabytes that browsers round down to a power of two and cap at 8), network reachability
// (navigator.onLine) and the processor (the user agent's platform and cores).
void read_browser_device_facts(Device& device);

}  // namespace eng
