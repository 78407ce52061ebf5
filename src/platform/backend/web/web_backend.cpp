/*
 * Runs the game on a WebGL 2 canvas that fills the page. Page listeners turn touches, mouse, keys
 * and motion into queued InputEvents; step() applies the pending ones, polls gamepads, flushes
 * posted events and then runs the world's frame. Sound is pulled the other way: the page's audio
 * node asks the mixer behind g_mixer for blocks, once a touch, mouse press or key has started it.
 * run_undrawn_until() runs frames in a tight loop with the render and audio systems taken out of
 * the world.
 */
#include "platform/backend/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// 12 ms out of the 16.7 ms of a 60 Hz frame, which leaves some room for the frame itself.
constexpr double kLoadSliceSeconds = 0.012;

// The mixer the page's audio callback pulls from; one backend at a time.
AudioMixer* g_mixer = nullptr;

// Web Audio: a context at the mixer's rate and a processor node that asks
// the game for each block. Browsers start a context only inside a user
// gesture, so this runs from the first touch, click or key's own listener.
EM_JS(int, web_audio_start, (int rate), {
  if (Module.longhaulAudio) return 1;
  var Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return 0;
  var ctx;
  try { ctx = new Ctx({sampleRate: rate}); } catch (e) { ctx = new Ctx(); }
  var frames = 2048;
  var node = ctx.createScriptProcessor(frames, 0, 2);
  var ptr = 0;
  node.onaudioprocess = function(ev) {
    // Allocated on the first block and then reused: 2048 frames of two 4-byte floats take 16384
    // bytes.
    if (!ptr) ptr = Module._malloc(frames * 8);
    Module._longhaul_audio_render(ptr, frames);
    // The view is made anew for each block because HEAPF32 is replaced when the program's memory
    // grows. The pointer counts bytes, so the shift by 2 turns it into a float index.
    var f = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + frames * 2);
    var l = ev.outputBuffer.getChannelData(0), r = ev.outputBuffer.getChannelData(1);
    // The mixer writes left and right samples in turn, while Web Audio wants one array per
    // channel.
    for (var i = 0; i < frames; ++i) { l[i] = f[2 * i]; r[i] = f[2 * i + 1]; }
  };
  node.connect(ctx.destination);
  if (ctx.resume) ctx.resume();
  Module.longhaulAudio = {ctx: ctx, node: node};
  return 1;
});

// Clearing longhaulAudio matters: while it is set, web_audio_start() returns at once and would
// never build a new node.
EM_JS(void, web_audio_stop, (), {
  if (!Module.longhaulAudio) return;
  Module.longhaulAudio.node.disconnect();
  Module.longhaulAudio.ctx.close();
  Module.longhaulAudio = null;
});

EM_JS(void, web_open_url, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

// A "1 GB" phone reports 1 and is the desktop's --device-memory 1000.
EM_JS(int, web_device_memory_mb, (), { return navigator.deviceMemory ? Math.round(navigator.deviceMemory * 1000) : 0; });
// Only an explicit false counts as offline, so a browser that does not say is taken to be online.
EM_JS(int, web_online, (), { return navigator.onLine === false ? 0 : 1; });
// The string is in malloc'd memory that the caller has to free. The extra byte is for the
// terminator stringToUTF8 writes.
EM_JS(char*, web_processor, (), {
  var p = (navigator.userAgentData && navigator.userAgentData.platform) || navigator.platform || "browser";
  var s = p + ", " + (navigator.hardwareConcurrency || 1) + " cores";
  var n = lengthBytesUTF8(s) + 1, m = _malloc(n);
  stringToUTF8(s, m, n);
  return m;
});
// Pins the canvas over the whole viewport. The touchAction setting stops the browser from taking a
// drag or pinch as scrolling or zooming, which would cancel the game's touches. A selector that
// matches nothing is ignored.
EM_JS(void, web_fill_page, (const char* sel), {
  var c = document.querySelector(UTF8ToString(sel));
  if (!c) return;
  c.style.position = "fixed";
  c.style.left = "0";
  c.style.top = "0";
  c.style.width = "100vw";
  c.style.height = "100vh";
  c.style.touchAction = "none";
  c.style.display = "block";
});

// Key names as the game reads them (the window backend's SDL names).
std::string key_name(const EmscriptenKeyboardEvent& k) {
  const std::string key = k.key;
  static const struct { const char* web; const char* game; } kNames[] = {
      {"ArrowUp", "up"}, {"ArrowDown", "down"}, {"ArrowLeft", "left"}, {"ArrowRight", "right"},
      {" ", "space"}, {"Enter", "return"}, {"Escape", "escape"}, {"Tab", "tab"}, {"Backspace", "backspace"},
      {"Delete", "delete"}, {"Home", "home"}, {"End", "end"}, {"PageUp", "pageup"}, {"PageDown", "pagedown"},
  };
  for (const auto& n : kNames)
    if (key == n.web) return n.game;
  // The browser gives the left and right key one name and tells them apart by location; SDL has a
  // name for each.
  if (key == "Shift") return k.location == DOM_KEY_LOCATION_RIGHT ? "right shift" : "left shift";
  if (key == "Control") return k.location == DOM_KEY_LOCATION_RIGHT ? "right ctrl" : "left ctrl";
  if (key == "Alt") return k.location == DOM_KEY_LOCATION_RIGHT ? "right alt" : "left alt";
  // Lowercasing makes "A", typed with Shift held, the same key as "a".
  std::string out = key;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;  // "a".."z", "0".."9", "+", "-", "=", "f1".."f12"
}

bool is_game_key(const std::string& name) {
  // Keys that would scroll the page or move the focus are the game's.
  return name == "up" || name == "down" || name == "left" || name == "right" || name == "space" || name == "tab";
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* b = static_cast<WebBackend*>(user);
  b->start_audio();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The list also holds fingers that had no part in this event; without the test, a second
    // finger's press would press the first one again.
    if (!t.isChanged) continue;
    InputEvent ev;
    ev.id = static_cast<int>(t.identifier % 1000);
    ev.x = static_cast<float>(t.targetX) * b->css_to_px_x();
    // CSS pixels from the canvas's top become drawable pixels from its bottom: with a height of
    // 1600 and a scale of 2, a targetY of 300 gives 1000.
    ev.y = static_cast<float>(b->height()) - static_cast<float>(t.targetY) * b->css_to_px_y();
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) ev.kind = InputEvent::Kind::PointerDown;
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) ev.kind = InputEvent::Kind::PointerMove;
    else {
      ev.kind = InputEvent::Kind::PointerUp;
      // A canceled touch is a PointerUp with down set, which InputFeed::apply() hands to the
      // router as a cancel, not as a release.
      ev.down = type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    }
    b->queue(ev);
  }
  return EM_TRUE;  // no emulated mouse events after a touch, no scrolling or zoom
}

// The position is queued before any button or drag made from the same event, so Input has the
// mouse in place when the press arrives.
EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* b = static_cast<WebBackend*>(user);
  const Vec2 p{static_cast<float>(e->targetX) * b->css_to_px_x(),
               static_cast<float>(b->height()) - static_cast<float>(e->targetY) * b->css_to_px_y()};
  InputEvent m;
  m.kind = InputEvent::Kind::Mouse;
  m.x = p.x;
  m.y = p.y;
  b->queue(m);
  // The browser numbers middle 1 and right 2, the game right 1 and middle 2. Extra buttons count
  // as 2.
  const int button = e->button == 0 ? 0 : e->button == 2 ? 1 : 2;
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    // The lowest bit says the left button is held. Hovering moves the mouse but no finger.
    if (e->buttons & 1) {
      InputEvent mv;
      mv.kind = InputEvent::Kind::PointerMove;
      mv.id = Input::kMouseFinger;
      mv.x = p.x;
      mv.y = p.y;
      b->queue(mv);
    }
    return EM_FALSE;
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) b->start_audio();
  const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  InputEvent be;
  be.kind = InputEvent::Kind::MouseButton;
  be.id = button;
  be.down = down;
  b->queue(be);
  if (button == 0) {
    InputEvent pe;
    pe.kind = down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
    pe.id = Input::kMouseFinger;
    pe.x = p.x;
    pe.y = p.y;
    pe.mouse = true;
    b->queue(pe);
  }
  return EM_TRUE;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* user) {
  auto* b = static_cast<WebBackend*>(user);
  b->start_audio();
  const std::string name = key_name(*e);
  // A repeat is not queued but still reaches the return below; otherwise holding space would
  // scroll the page.
  if (!e->repeat) {
    InputEvent k;
    k.kind = InputEvent::Kind::Key;
    k.name = name;
    k.down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    b->queue(k);
  }
  // True suppresses the browser's own action for the key, so the others keep their usual effect.
  return is_game_key(name) ? EM_TRUE : EM_FALSE;
}

EM_BOOL on_motion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
  auto* b = static_cast<WebBackend*>(user);
  if (!(e->supportedFields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY)) return EM_FALSE;
  // In g, as a phone's sensor reads in the game: the browser reports the
  // reaction to gravity (up positive), the game gravity itself.
  constexpr double kG = 9.80665;
  // A reading is what shows that the device has a sensor, so the fact is queued with it, ahead of
  // the value.
  InputEvent has;
  has.kind = InputEvent::Kind::HasAccel;
  has.down = true;
  b->queue(has);
  InputEvent a;
  a.kind = InputEvent::Kind::Accel;
  // A phone held upright reads about +9.8 on y, which gives the game -1.
  a.x = static_cast<float>(-e->accelerationIncludingGravityX / kG);
  a.y = static_cast<float>(-e->accelerationIncludingGravityY / kG);
  a.z = static_cast<float>(-e->accelerationIncludingGravityZ / kG);
  b->queue(a);
  return EM_FALSE;
}

// The standard gamepad mapping's buttons, by index, as the game names them.
const char* kPadButtons[] = {"a", "b", "x", "y", "leftshoulder", "rightshoulder", nullptr, nullptr, "back", "start",
                             "leftstick", "rightstick", "dpup", "dpdown", "dpleft", "dpright", "guide"};
// The first four are the pad's own axes. The last two are filled from the analog values of buttons
// 6 and 7, which is why those buttons have null names above.
const char* kPadAxes[] = {"gamepad leftx", "gamepad lefty", "gamepad rightx", "gamepad righty",
                          "gamepad lefttrigger", "gamepad righttrigger"};

}  // namespace

// Called by name from the page's script, hence the C linkage and the attribute that keeps it
// through linking. It has to fill frames * 2 floats each time: the script reuses its block, so
// leaving it alone would repeat old sound.
extern "C" EMSCRIPTEN_KEEPALIVE void longhaul_audio_render(float* out, int frames) {
  if (g_mixer) g_mixer->render(out, frames);
  else std::fill(out, out + frames * 2, 0.0f);
}

void read_browser_device_facts(Device& device) {
  // Set only when the browser reports a figure; otherwise the device keeps the value it had.
  if (int mb = web_device_memory_mb(); mb > 0) device.set_memory_mb(mb);
  device.set_network(web_online() ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable);
  char* p = web_processor();
  device.set_processor(p ? p : "browser");
  std::free(p);
}

// A failure on the way returns with ok_ still false, and step(), capture() and the undrawn runs
// then return early.
WebBackend::WebBackend(World& world, WebBackendOptions options) : world_(world), opt_(std::move(options)), feed_(world) {
  const char* sel = opt_.canvas.c_str();
  // Styled before sync_size() measures it, so the first drawing buffer already has the full page
  // size.
  web_fill_page(sel);
  EmscriptenWebGLContextAttributes attr;
  emscripten_webgl_init_context_attributes(&attr);
  attr.majorVersion = 2;
  attr.minorVersion = 0;
  attr.alpha = EM_FALSE;
  attr.depth = EM_TRUE;
  attr.antialias = EM_FALSE;  // the renderer resolves its own multisampled target
  attr.preserveDrawingBuffer = EM_TRUE;  // a capture reads what the frame drew
  attr.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(sel, &attr);
  // Emscripten returns zero or a negative error code in place of a handle, and the message carries
  // that code.
  if (ctx <= 0) {
    error_ = "no WebGL 2 context (" + std::to_string(ctx) + ")";
    world_.log().error("Window: " + error_);
    return;
  }
  gl_ = static_cast<int>(ctx);
  emscripten_webgl_make_context_current(ctx);
  if (!renderer_.init(world_.log())) {
    error_ = "renderer set-up failed";
    return;
  }
  sync_size();
  render_system_ = std::make_unique<RenderSystem>(renderer_, width_, height_);
  world_.add_system(render_system_.get());

  // Registered once sync_size() has set the scales the handlers use. Each registration passes
  // this, so the object has to stay at its address until the destructor removes them.
  emscripten_set_touchstart_callback(sel, this, EM_TRUE, on_touch);
  emscripten_set_touchmove_callback(sel, this, EM_TRUE, on_touch);
  emscripten_set_touchend_callback(sel, this, EM_TRUE, on_touch);
  emscripten_set_touchcancel_callback(sel, this, EM_TRUE, on_touch);
  emscripten_set_mousedown_callback(sel, this, EM_TRUE, on_mouse);
  // Release is heard on the whole document, so a drag that ends off the canvas still lifts the
  // mouse finger.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, on_mouse);
  emscripten_set_mousemove_callback(sel, this, EM_TRUE, on_mouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key);
  emscripten_set_devicemotion_callback(this, EM_TRUE, on_motion);

  world_.device().set_url_opener([this](const std::string& url) {
    world_.log().info("Open URL " + url);
    web_open_url(url.c_str());
  });
  world_.device().set_rumbler([](float low, float high, int ms) {
    // The standard gamepad API's vibration, where the browser offers it.
    EM_ASM({
      var pads = navigator.getGamepads ? navigator.getGamepads() : [];
      for (var i = 0; i < pads.length; ++i) {
        // getGamepads() leaves null in an empty slot, and not every pad has an actuator.
        var a = pads[i] && pads[i].vibrationActuator;
        if (a && a.playEffect) a.playEffect("dual-rumble", {duration: $2, strongMagnitude: $0, weakMagnitude: $1});
      }
    }, std::clamp(low, 0.0f, 1.0f), std::clamp(high, 0.0f, 1.0f), std::max(ms, 0));
  });
  if (opt_.audio) {
    audio_system_ = std::make_unique<AudioSystem>(mixer_);
    world_.add_system(audio_system_.get());
    // From here the page's audio callback may use mixer_; the destructor clears the pointer before
    // the mixer is destroyed.
    g_mixer = &mixer_;
  }
  // A long frame freezes the page: loading goes a slice a frame.
  world_.set_load_slice_seconds(kLoadSliceSeconds);
  last_time_ms_ = emscripten_get_now();
  ok_ = true;
}

// The listeners hold this, so they go first. Audio is stopped only when g_mixer is this object's
// mixer, which leaves another backend's sound alone. The systems leave the world before their
// owners free them.
WebBackend::~WebBackend() {
  emscripten_html5_remove_all_event_listeners();
  world_.device().set_url_opener({});
  world_.device().set_rumbler({});
  if (g_mixer == &mixer_) {
    web_audio_stop();
    g_mixer = nullptr;
  }
  if (render_system_) world_.remove_system(render_system_.get());
  if (audio_system_) world_.remove_system(audio_system_.get());
  if (gl_ > 0) emscripten_webgl_destroy_context(gl_);
}

void WebBackend::start_audio() {
  if (audio_started_ || !opt_.audio) return;
  // Set before the attempt, so a browser without Web Audio gets one warning and no retry at each
  // touch or key.
  audio_started_ = true;
  if (web_audio_start(mixer_.sample_rate())) world_.log().info("Audio: Web Audio started");
  else world_.log().warning("Audio: no Web Audio in this browser, running silent");
}

// Gives the canvas one drawing pixel per screen pixel: 400x800 CSS pixels at a ratio of 2.5 become
// 1000x2000, reported with 240 dpi.
void WebBackend::sync_size() {
  const char* sel = opt_.canvas.c_str();
  double cw = 0, ch = 0;
  emscripten_get_element_css_size(sel, &cw, &ch);
  const double ratio = emscripten_get_device_pixel_ratio();
  // step() calls this each frame, and setting a canvas's size clears it, so an unchanged size has
  // to stop here. The test on width_ lets the first call through.
  if (cw == css_w_ && ch == css_h_ && ratio == ratio_ && width_ > 0) return;
  css_w_ = cw;
  css_h_ = ch;
  ratio_ = ratio;
  width_ = std::max(1, static_cast<int>(std::lround(cw * ratio)));
  height_ = std::max(1, static_cast<int>(std::lround(ch * ratio)));
  emscripten_set_canvas_element_size(sel, width_, height_);
  // Taken from the rounded size, not from the ratio, so a touch at the canvas's far edge maps to
  // width_ itself. An empty canvas gets a scale of 1 to avoid dividing by zero.
  css_scale_x_ = cw > 0 ? static_cast<float>(width_ / cw) : 1.0f;
  css_scale_y_ = ch > 0 ? static_cast<float>(height_ / ch) : 1.0f;
  InputEvent e;
  e.kind = InputEvent::Kind::Screen;
  e.x = static_cast<float>(width_);
  e.y = static_cast<float>(height_);
  e.z = static_cast<float>(96.0 * ratio);  // a CSS pixel is 1/96 inch
  feed_.apply(e);
  if (render_system_) render_system_->set_size(width_, height_);
}

// The browser has no events for pad buttons and sticks, so each poll is compared with the state
// kept in pads_ and only the differences become events. They go straight to feed_, since this
// already runs inside step().
void WebBackend::poll_gamepads() {
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  const int n = std::max(0, emscripten_get_num_gamepads());
  if (static_cast<int>(pads_.size()) < n) pads_.resize(static_cast<std::size_t>(n));
  // Goes over the remembered pads, not just n, so one whose slot has dropped out of the count is
  // still reported as disconnected.
  for (int i = 0; i < static_cast<int>(pads_.size()); ++i) {
    Pad& pad = pads_[static_cast<std::size_t>(i)];
    EmscriptenGamepadEvent g;
    // The order of the tests matters: g is filled by the status call, so g.connected may be read
    // only after that has succeeded.
    const bool here = i < n && emscripten_get_gamepad_status(i, &g) == EMSCRIPTEN_RESULT_SUCCESS && g.connected;
    if (here != pad.connected) {
      pad.connected = here;
      if (here) pad.name = g.id;
      InputEvent c;
      c.kind = InputEvent::Kind::Controller;
      c.name = pad.name.empty() ? "game controller" : pad.name;
      c.down = here;
      feed_.apply(c);
    }
    if (!here) continue;
    // Only the standard mapping says which button is which.
    if (std::strcmp(g.mapping, "standard") != 0) continue;
    // 17 is the length of kPadButtons, and pad.buttons keeps one bit for each.
    for (int b = 0; b < g.numButtons && b < 17; ++b) {
      const bool down = g.digitalButton[b];
      const std::uint32_t bit = 1u << b;
      if (down == ((pad.buttons & bit) != 0)) continue;
      // Flipped before the name is checked, so a nameless button is not seen as changed again at
      // the next poll.
      pad.buttons ^= bit;
      if (!kPadButtons[b]) continue;
      InputEvent k;
      k.kind = InputEvent::Kind::Key;
      k.name = std::string("gamepad ") + kPadButtons[b];
      k.down = down;
      feed_.apply(k);
    }
    float values[6] = {0, 0, 0, 0, 0, 0};
    for (int a = 0; a < 4 && a < g.numAxes; ++a) values[a] = static_cast<float>(g.axis[a]);
    // Triggers come as buttons with an analog value here; a pad with fewer than eight buttons
    // leaves both at 0.
    if (g.numButtons > 7) {
      values[4] = static_cast<float>(g.analogButton[6]);
      values[5] = static_cast<float>(g.analogButton[7]);
    }
    for (int a = 0; a < 6; ++a) {
      if (values[a] == pad.axes[a]) continue;
      pad.axes[a] = values[a];
      InputEvent ae;
      ae.kind = InputEvent::Kind::Axis;
      ae.name = kPadAxes[a];
      ae.x = values[a];
      feed_.apply(ae);
    }
  }
}

// Input's frame is opened before any event, and the size is settled before the queued events, so
// pointers are routed against the current screen.
bool WebBackend::step() {
  if (!ok_) return false;
  if (world_.device().quit_requested()) return false;
  const double start = emscripten_get_now();
  Input::instance().begin_frame();
  sync_size();
  std::vector<InputEvent> events;
  events.swap(pending_);
  for (const InputEvent& e : events) feed_.apply(e);
  poll_gamepads();
  feed_.flush();  // fingers a script put down in the last frame land now, as the page's own do
  // Measured from start to start, so the time between two frames counts as well as the work in
  // them.
  float dt = static_cast<float>((start - last_time_ms_) / 1000.0);
  last_time_ms_ = start;
  // A page left in the background for 5 s comes back with one step of at most max_frame_time. The
  // 0.001 floor keeps std::clamp's bounds in order.
  dt = std::clamp(dt, 0.0f, std::max(0.001f, opt_.max_frame_time));
  world_.frame(dt);
  // Covers the work of this step alone, without the wait before the next one.
  last_frame_ms_ = emscripten_get_now() - start;
  return !world_.device().quit_requested();
}

double WebBackend::run_undrawn(int frames) {
  double ms = 0.0;
  run_undrawn_until(frames, {}, ms);
  return ms;
}

// Runs up to `frames` frames of exactly 1/60 s without returning to the browser, so 600 frames are
// 10 s of game time however long they take. done is asked before each frame, so none may run.
// Posted events are applied, but queued page events wait for the next step(). ms receives the wall
// time spent, or 0 when set-up had failed.
int WebBackend::run_undrawn_until(int frames, const std::function<bool()>& done, double& ms) {
  ms = 0.0;
  if (!ok_) return 0;
  // No picture and no sound, as a headless run.
  world_.remove_system(render_system_.get());
  if (audio_system_) world_.remove_system(audio_system_.get());
  const double start = emscripten_get_now();
  int ran = 0;
  for (; ran < frames && !world_.device().quit_requested() && !(done && done()); ++ran) {
    Input::instance().begin_frame();
    feed_.flush();
    world_.frame(1.0f / 60.0f);
  }
  // Read before the systems go back, so that only the frames are timed.
  ms = emscripten_get_now() - start;
  if (audio_system_) world_.add_system(audio_system_.get());
  world_.add_system(render_system_.get());
  // Without this, the next step() would count the whole run as its own elapsed time.
  last_time_ms_ = emscripten_get_now();
  return ran;
}

// Draws the current state again without running a frame, so the picture does not move game time
// on. w and h are set even when the result is empty.
std::vector<std::uint8_t> WebBackend::capture(int& w, int& h) {
  w = width_;
  h = height_;
  if (!ok_) return {};
  renderer_.render(world_, width_, height_);
  return renderer_.read_pixels(width_, height_);
}

}  // namespace eng
