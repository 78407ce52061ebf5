/*
 * Builds a widget tree once, then copies the ads service's playing video into it each frame. The
 * root survives scene loads, carries the component and stays active, while the layer below it is
 * switched on and off. State flows from AdsService::showing() through on_frame to the countdown
 * and bar; the close button goes the other way, by operation name to Close and on to the service.
 */
#include "platform/services/ads_overlay.h"

#include <cmath>

#include "platform/services/ads.h"

namespace eng {

namespace {
GameObject* Panel(World& w, GameObject* parent, const char* name, Vec2 anchor_min, Vec2 anchor_max, Vec2 pos,
                  Vec2 size, Color color) {
  GameObject* o = w.create(name, parent);
  auto* rt = o->add<ui::RectTransform>();
  rt->anchor_min = anchor_min;
  rt->anchor_max = anchor_max;
  rt->anchored_position = pos;
  rt->size = size;
  o->add<ui::Image>()->color = color;
  return o;
}
ui::Text* Label(World& w, GameObject* parent, const char* name, Vec2 pos, const char* text, float font) {
  GameObject* o = w.create(name, parent);
  auto* rt = o->add<ui::RectTransform>();
  rt->anchored_position = pos;
  rt->size = {900.0f, 80.0f};
  auto* t = o->add<ui::Text>();
  t->text = text;
  t->font_size = font;
  return t;
}
}  // namespace

AdsOverlay* AdsOverlay::Install(World& w) {
  GameObject* root = w.create("AdsOverlay");
  w.dont_destroy_on_load(root);
  auto* self = root->add<AdsOverlay>();
  GameObject* layer = w.create("AdsVideoLayer", root);
  layer->add<ui::Canvas>()->sorting_order = kSortingOrder;
  // Full screen and a button without calls: taps meant for the game underneath stop here.
  GameObject* screen = Panel(w, layer, "AdsVideoScreen", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.02f, 0.02f, 0.05f, 0.96f});
  screen->add<ui::Button>();
  Label(w, screen, "AdsVideoTitle", {0, 120}, "Rewarded video", 56.0f);
  self->countdown_ = Ref<ui::Text>(Label(w, screen, "AdsVideoCountdown", {0, 20}, "", 40.0f));
  Panel(w, screen, "AdsVideoTrack", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {700, 18}, {0.25f, 0.25f, 0.3f, 1});
  GameObject* bar = Panel(w, screen, "AdsVideoProgress", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {700, 18},
                          {0.95f, 0.75f, 0.1f, 1});
  auto* img = bar->get<ui::Image>();
  img->filled = true;
  img->fill_amount = 0.0f;
  self->progress_ = Ref<ui::Image>(img);
  GameObject* close = Panel(w, screen, "AdsVideoCloseButton", {1, 1}, {1, 1}, {-70, -70}, {90, 90},
                            {0.8f, 0.15f, 0.15f, 1});
  Label(w, close, "Label", {0, 0}, "X", 48.0f)->object().get<ui::RectTransform>()->size = {90, 90};
  // The click finds its method by this string, so it must match the name registered in
  // describe_operations.
  close->add<ui::Button>()->on_click.push_back({Ref<Component>(self), "Close", "", {}});
  self->layer_ = ObjectRef(layer);
  self->close_ = ObjectRef(close);
  // Only the layer is hidden. Hiding the root would hide this component too, and on_frame could
  // then no longer bring the layer back.
  layer->set_active(false);
  return self;
}

void AdsOverlay::Close() { world().service<AdsService>().close(); }

OperationTable AdsOverlay::describe_operations() { return OperationTable().add("Close", &AdsOverlay::Close); }

const std::string& AdsOverlay::countdown() const {
  // Static, so the returned reference stays valid when the label no longer exists.
  static const std::string none;
  auto* t = countdown_.get();
  return t ? t->text : none;
}

void AdsOverlay::on_frame() {
  const AdsService::Overlay& v = world().service<AdsService>().showing();
  GameObject* layer = layer_.get();
  if (!layer) return;
  // Requiring a positive length also protects the division by total_seconds below.
  const bool on = v.active && v.total_seconds > 0.0f;
  if (layer->active_self() != on) layer->set_active(on);
  if (!on) return;
  // Rounded up, so 4.2 s left reads 5 and 0 appears only once the time is used up.
  if (auto* t = countdown_.get())
    t->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(std::max(0.0f, v.remaining_seconds))));
  // The bar fills as time runs out: 7.5 s left of 30 gives 0.75.
  if (auto* p = progress_.get()) p->set_fill(1.0f - v.remaining_seconds / v.total_seconds);
}

}  // namespace eng
