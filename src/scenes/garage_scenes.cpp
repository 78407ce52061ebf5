// The garage and truck-rent screens (trucks on a turntable under the garage
// camera, with their widgets), the store dialogue's template and the main
// menu's daily-reward dialogue. Looks and texts come from content/ui/frontend.json.
#include "scenes/garage_scenes.h"

#include <string>

#include "content/item_icons.h"
#include "content/ui_content.h"
#include "content/vehicle_catalogue.h"
#include "cameras/cam_animator.h"
#include "garage/daily_reward.h"
#include "garage/rotate_3d_object.h"
#include "garage/store_manager.h"
#include "garage/truck_rent_handling.h"
#include "garage/vehicle_selection.h"
#include "platform/packages/camera_rig.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/render/sprites.h"
#include "platform/render/texture.h"
#include "platform/ui/look.h"
#include "scenes/gameplay_ui.h"
#include "scenes/scene_list.h"
#include "scenes/scene_models.h"
#include "scenes/screen_builder.h"
#include "scenes/vehicles_scene.h"
#include "vehicle/vehicles.h"
#include "services/start_up.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using eng::World;
namespace ui = eng::ui;


// Registers the shared sprites before any widget can name one; that call does its work once per
// run, so each screen may make it again. Problems in the JSON are logged and whatever content did
// load is still used. The content keeps a pointer to this world's log, so it must not outlive the
// world. The std::move is needed because a member of a local is not moved out on return by itself.
content::UiContent Looks(World& w) {
  RegisterInterfaceSprites();
  content::UiContentLoad load = content::LoadUiContent(content::Dir() + "/ui/frontend.json");
  for (const std::string& e : load.errors) w.log().error("Front end: " + e);
  load.content.log = &w.log();
  return std::move(load.content);
}

eng::MaterialPtr Mat(eng::Color c) { return eng::make_material(c); }

// The showroom: floor, light, turntable with a display spot per truck, the
// trucks on it and the camera at its normal pose.
struct Showroom {
  // Parent of the disc, the trucks and the spots, so turning this one object carries them round
  // together.
  GameObject* table = nullptr;
  GameObject* camera = nullptr;
  // The resting view. It is an empty object rather than numbers, so the screen's controller can be
  // handed it as a camera target.
  GameObject* camera_pose = nullptr;
  GameObject* dialogue_pose = nullptr;
  // One per entry of vehicleInfos and in the same order, so a truck's index is also its spot's
  // index. An empty catalogue leaves this empty.
  std::vector<eng::ObjectRef> spots;
  Vehicles* vehicles = nullptr;
};

// While a card stands on the right, the showroom camera steps back (kBackForCard times as far)
// and turns right (degrees): the truck, a little smaller, stands in the free left part of the
// screen (42 degrees of view, 16:9).
constexpr float kBackForCard = 1.35f;
// Taking the 42 degrees as the vertical view, half the width of a 16:9 screen spans about 34
// degrees. Turning 23 degrees right then puts the truck about a fifth of the way in from the left
// edge. A change to the field of view moves that point, so check this value with it.
constexpr float kTurnForCard = 23.0f;

// Builds the set in dependency order: the table before the trucks and spots that hang from it, the
// resting pose before the card pose and the camera that are derived from it. The returned pointers
// refer to objects the world created; the struct owns none of them.
Showroom BuildShowroom(World& w, const char* name) {
  Showroom s;
  GameObject* root = w.create(name);
  // A workshop: lit from its roof lamps, its walls and ceiling what smooth paint and chrome mirror.
  auto& look = eng::RenderSettings::get(w);
  // Render settings belong to the world, not to this root object, so these values hold for
  // whatever else the same world draws.
  look.fog = false;
  look.sky_top = {0.78f, 0.78f, 0.76f, 1};
  look.sky_horizon = {0.58f, 0.6f, 0.63f, 1};
  look.sky_ground = {0.3f, 0.32f, 0.31f, 1};
  look.ambient_sky = {0.72f, 0.73f, 0.76f, 1};
  look.ambient_ground = {0.34f, 0.34f, 0.33f, 1};
  GameObject* sun = w.create("Light", root);
  sun->set_euler({62.0f, -30.0f, 0.0f});
  auto* light = sun->add<eng::Light>();
  light->type = eng::LightType::Directional;
  light->intensity = 0.75f;
  // The roof lamps over the bay fill the truck's sides.
  int n = 0;
  for (Vec3 at : {Vec3(-7.0f, 8.4f, -4.0f), Vec3(7.0f, 8.4f, -4.0f), Vec3(0.0f, 8.4f, 7.0f)}) {
    GameObject* lamp = w.create("RoofLamp" + std::to_string(n++), root);
    lamp->set_position(at);
    auto* l = lamp->add<eng::Light>();
    l->type = eng::LightType::Point;
    l->color = {1.0f, 0.96f, 0.88f, 1};
    l->intensity = 0.7f;
    l->range = 22.0f;
  }
  // A soft lamp on the camera's side, as a photographer sets one, so the side seen is not dark.
  GameObject* fill = w.create("FillLamp", root);
  // The offset is turned by the same 200 degrees as the table and the camera. Before turning, the
  // lamp lies about 34 degrees off the z axis and the camera about 35, so the light falls almost
  // along the line of sight. Change the angle in one place and the other two must follow.
  fill->set_position(eng::euler_degrees({0.0f, 200.0f, 0.0f}) * Vec3(6.0f, 5.0f, 9.0f));
  auto* fl = fill->add<eng::Light>();
  fl->type = eng::LightType::Point;
  fl->color = {0.95f, 0.97f, 1.0f, 1};
  fl->intensity = 2.2f;
  fl->range = 32.0f;

  GameObject* floor = w.create("Floor", root);
  // When the workshop model cannot be added, a plain grey 80 by 80 plane takes its place, so the
  // trucks still have a floor under them.
  if (eng::MeshRenderer* hall = AddModel(floor, "garage_workshop")) {
    hall->cast_shadows = false;  // the roof and walls would shade the whole bay
  } else {
    auto* fr = floor->add<eng::MeshRenderer>();
    fr->mesh = eng::meshes::plane({80, 80});
    fr->materials = {Mat({0.22f, 0.23f, 0.26f, 1})};
  }
  // The turntable: a disc flush with the floor that the trucks stand on.
  GameObject* table = w.create("RotateWheel", root);
  // The resting angle. The camera pose and the fill lamp are computed from the same 200 degrees,
  // which is why the screen opens on a front quarter of the truck.
  table->set_local_euler({0.0f, 200.0f, 0.0f});
  GameObject* disc = w.create("Disc", table);
  // The fallback cylinder is tipped 90 degrees so that its flat face points up, and raised 0.05,
  // half its 0.1 thickness. Its top therefore lies at 0.1, the height used below for the trucks
  // and the spots.
  if (!AddModel(disc, "garage_turntable")) {
    disc->set_local_euler({0.0f, 0.0f, 90.0f});
    disc->set_local_position({0.0f, 0.05f, 0.0f});
    auto* dr = disc->add<eng::MeshRenderer>();
    dr->mesh = eng::meshes::cylinder(5.2f, 0.1f, 48);
    dr->materials = {Mat({0.45f, 0.46f, 0.5f, 1})};
  }
  // Added to the table rather than the disc, so that trucks, spots and particles, which are the
  // table's children, turn along with it.
  table->add<Rotate>();
  s.table = table;

  GameObject* holder = w.create("Vehicles", table);
  holder->set_local_position({0.0f, 0.1f, 0.0f});
  s.vehicles = BuildShowroomVehicles(w, root, holder, content::LoadVehicleCatalogue(w.log()).data);
  // The spots coincide at the middle of the table, so two trucks shown at once would stand inside
  // each other. They are made after the trucks because their number comes from vehicleInfos.
  for (std::size_t i = 0; i < s.vehicles->vehicleInfos.size(); ++i) {
    GameObject* spot = w.create("Spot" + std::to_string(i), table);
    spot->set_local_position({0.0f, 0.1f, 0.0f});
    s.spots.push_back(spot);
  }

  // The camera looks down at the truck from the front quarter, the truck a little above the middle.
  GameObject* pose = w.create("CameraPosition", root);
  // Seen from the front quarter of a truck on the turntable at rest (turned 200 degrees).
  const Vec3 at = eng::euler_degrees({0.0f, 200.0f, 0.0f}) * Vec3(8.0f, 4.6f, 11.5f), target{0.0f, 1.0f, 0.0f};
  // The camera stands about 14.5 m from the target point, which is 1 m above the table's centre.
  pose->set_position(at);
  // quatLookAtLH expects a unit direction, hence the normalize. The left-handed variant matters:
  // the right-handed one would face the camera away from the truck.
  pose->set_rotation(glm::quatLookAtLH(glm::normalize(target - at), eng::kUp));
  s.camera_pose = pose;
  // With a card up on the right, the same view turned right: the truck stands in the left third.
  GameObject* aside = w.create("DialogueCameraPosition", root);
  // Scaling the offset from the target, not the position itself, keeps the viewing angle. The
  // distance grows from about 14.5 m to 19.5 m, of which 18.9 m is horizontal, so the camera just
  // stays within walls 20 m out. A larger kBackForCard would soon push it through them.
  aside->set_position(target + (at - target) * kBackForCard);
  // The turn is multiplied on the left so that it goes round the world's up axis. On the right it
  // would go round the camera's own tilted axis and lean the horizon.
  aside->set_rotation(glm::angleAxis(glm::radians(kTurnForCard), eng::kUp) * pose->rotation());
  s.dialogue_pose = aside;
  GameObject* cam = w.create("Main Camera", root);
  cam->set_tag("MainCamera");
  auto* c = cam->add<eng::Camera>();
  c->field_of_view = 42.0f;
  c->far_clip = 300.0f;
  cam->set_position(pose->position());
  cam->set_rotation(pose->rotation());
  // "Look around": the player's orbit keeps round the truck's middle, outside it, above the floor
  // and inside the hall (its walls 20 m out, its roof lamps 8.4 m up).
  auto* rig = cam->add<eng::CameraRig>();
  // The resting camera already satisfies these limits: measured from a point 1.6 m above the
  // table's centre it is about 14.3 m away at a pitch of 12 degrees. The height limit is needed
  // besides the pitch limit, since 16 m at 55 degrees would reach 14.7 m, well above the roof
  // lamps.
  rig->look_at_offset = {0.0f, 1.6f, 0.0f};
  rig->orbit_min_distance = 9.0f;
  rig->orbit_max_distance = 16.0f;
  rig->orbit_max_height = 7.8f;
  rig->min_pitch = 6.0f;
  rig->max_pitch = 55.0f;
  // Starts switched off so that it does not compete with the poses for the camera. The garage
  // later puts a Rotate3DObject on this same camera for its look-around button; the rent screen
  // adds none.
  rig->set_enabled(false);
  s.camera = cam;
  return s;
}

// The engine bars: fitted fill over the previewed kit's, one row per property.
void Bars(const Screen& b, GameObject* canvas, SelectionUI& ui, bool upgrades) {
  // Appends one entry per property to ui.propertiesUI and, when `upgrades` is set, a matching one
  // to engine_upgrades_properties. Both lists come out in the same enum order. Call it once per
  // screen, because it adds to the lists and does not clear them.
  GameObject* panel = b.Widget(canvas, "PropertiesPanel");
  b.Widget(panel, "PropertiesTitle");
  for (Properties p : eng::enum_values<Properties>()) {
    const int j = static_cast<int>(p);
    // Rows step down by 38 from 68, so the first three properties sit at 68, 30 and -8. The name,
    // track and value share this y to stay on one line.
    const float y = 68.0f - 38.0f * static_cast<float>(j);
    GameObject* name = b.Widget(panel, std::string(eng::enum_name(p)) + "Name", "BarName");
    name->get<ui::Text>()->text = std::string(eng::enum_name(p));
    name->get<ui::RectTransform>()->anchored_position.y = y;
    GameObject* track = b.Widget(panel, std::string(eng::enum_name(p)) + "Bar", "BarTrack");
    track->get<ui::RectTransform>()->anchored_position.y = y;
    // Makes a fill inside this row's track. It starts at zero, so the bar is empty until the
    // screen's controller sets an amount. The look must give the widget an Image, since the result
    // is used unchecked.
    auto fill = [&](const char* look) {
      auto* img = b.Widget(track, look, look)->get<ui::Image>();
      img->filled = true;
      img->fill_amount = 0.0f;
      return img;
    };
    VehiclePropertiesUI bar;
    bar.property_name = p;
    // The upgrade fill has to be created before the fitted one: later siblings are drawn in front,
    // and the fitted fill must cover the preview's lower part. The copy is taken before the value
    // text exists, so an upgrade entry carries no property_limit.
    if (upgrades) {
      VehiclePropertiesUI next = bar;
      next.fill_bar = fill("BarUpgradeFill");
      ui.engine_upgrades_properties.push_back(next);
    }
    bar.fill_bar = fill("BarFill");
    GameObject* value = b.Widget(panel, std::string(eng::enum_name(p)) + "Value", "BarValue");
    value->get<ui::RectTransform>()->anchored_position.y = y;
    bar.property_limit = value->get<ui::Text>();
    ui.propertiesUI.push_back(bar);
  }
}

// An option button with its pressed highlight (first child) and fitted mark; `picture` (a sprite
// registered from content/ui/) shows what it fits, its label a caption under it.
ButtonInfo Option(const Screen& b, GameObject* panel, const std::string& name, eng::Component* target,
                  const std::string& op, int arg, int slot, eng::Color color, const std::string& label,
                  const std::string& picture = {}) {
  // `arg` and `slot` are separate on purpose: `arg` is the index sent to `op`, `slot` only the
  // place in the row. Accessory 0 on a truck with three rim sets sends 0 but stands in slot 3, at
  // x = 24 + 82 * 3 = 270.
  GameObject* o = b.Widget(panel, name, "GarageOption");
  auto* rect = o->get<ui::RectTransform>();
  rect->anchored_position = {24.0f + 82.0f * static_cast<float>(slot), -16.0f};
  if (auto* img = o->get<ui::Image>()) img->color = color;
  if (!picture.empty()) {
    GameObject* pic = b.Widget(o, "Picture", "GarageOptionPicture");
    // The look may or may not give the widget an image, so one is added when needed. White keeps
    // the picture's own colours.
    auto* img = pic->get<ui::Image>() ? pic->get<ui::Image>() : pic->add<ui::Image>();
    img->sprite = picture;
    img->color = {1, 1, 1, 1};
  }
  if (!label.empty()) {
    ui::Look caption = b.looks.Widget(picture.empty() ? "GarageOption" : "GarageOptionCaption");
    // Without a picture the caption borrows the button's own look for its text style. It is
    // stretched over the button, and its sprite and colour are cleared so that only the text shows
    // and the button's tile is not drawn twice.
    if (picture.empty()) {
      caption.stretch = true;
      caption.sprite.clear();
      caption.color = {0, 0, 0, 0};
    }
    caption.label = label;
    ui::make_widget(b.w, o, "Label", caption);
  }
  o->add<ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(target), op, std::to_string(arg), {}});
  ButtonInfo info;
  info.btn = o;
  GameObject* pressed = b.Widget(o, "Pressed", "OptionPressed");
  // Both marks start hidden. They go back to the caller in ButtonInfo, so the controller can
  // switch them without searching for the widgets by name.
  pressed->set_active(false);
  info.press_state_action = pressed;
  GameObject* fitted = b.Widget(o, "Installed", "OptionInstalled");
  fitted->set_active(false);
  info.installed = fitted;
  return info;
}

// Price, buy, fit and fitted along the bottom of a tab panel.
PurchasingUI Purchasing(const Screen& b, GameObject* panel, eng::Component* target, const std::string& buy_op,
                        const std::string& fit_op) {
  PurchasingUI p;
  p.price = b.Widget(panel, "Price", "OptionPrice")->get<ui::Text>();
  // Buy and fit have the same anchor, offset and size, so they cover each other and no more than
  // one should be active at a time.
  p.buy_btn = b.Button(panel, "BuyOptionButton", "OptionBuyButton", target, buy_op, {}, {1, 0}, {-24, 14}, {150, 48});
  p.choose_btn = b.Button(panel, "FitOptionButton", "OptionFitButton", target, fit_op, {}, {1, 0}, {-24, 14}, {150, 48});
  p.equiped_status = b.Widget(panel, "Fitted", "OptionFitted");
  // Hidden until the controller knows the state of the chosen option. The price text is left
  // active.
  for (auto* o : {p.buy_btn.get(), p.choose_btn.get(), p.equiped_status.get()}) o->set_active(false);
  return p;
}

// A truck just bought is presented: the turntable stands and the camera
// glides to the truck's "SelectionView". The tabs (which frame what they
// change), the close-ups, looking round and another truck end the glide first.
struct Presentation {
  ui::Binding glide, stop;
  // Adds a CameraAnim to the camera, so make one Presentation per camera. The garage gets a
  // reference to the same component that `stop` calls, which lets both sides act on one glide.
  Presentation(GameObject* camera, VehicleSelection* garage) {
    auto* anim = camera->add<CameraAnim>();
    garage->camera_glide = eng::Ref<eng::Component>(anim);
    glide = {eng::Ref<eng::Component>(garage), "PresentTruck", "", {}};
    stop = {eng::Ref<eng::Component>(anim), "StopView", "", {}};
  }
  // Appended, so PresentTruck comes after the call the button was built with: on the buy button,
  // after BuyVehicle.
  void Glide(GameObject* button) const { button->get<ui::Button>()->on_click.push_back(glide); }
  void StopFirst(GameObject* button) const {
    auto& calls = button->get<ui::Button>()->on_click;
    // Inserted at the front, so StopView comes before the button's own call. Appended, it would
    // come after a call that has just set a new camera target and could cancel that move.
    calls.insert(calls.begin(), stop);
  }
};

}  // namespace

// Builds the room first, passes its objects to VehicleSelection, then fills that component's
// selectionUI as the widgets are made. The buttons carry an operation name and a text argument for
// that component, so renaming an operation there means changing the strings here too.
void BuildGarage(World& w, eng::SceneLoader&) {
  EnsureAppWide(w);  // a run started past the main menu
  content::UiContent looks = Looks(w);
  Screen b{w, looks};
  Showroom room = BuildShowroom(w, "Garage");

  GameObject* canvas = w.create("GarageCanvas");
  ui::apply_look(*canvas, looks.Widget("MenuCanvas"));
  canvas->add<ui::Canvas>();
  GameObject* events = w.create("EventHandling", canvas);
  auto* g = events->add<VehicleSelection>();
  g->vehicle_positions = room.spots;
  g->rotate_wheel = room.table;
  g->camera_position = room.camera_pose;
  g->dialogue_camera_position = room.dialogue_pose;
  g->main_camera = room.camera;
  g->particles = w.create("Particles", room.table);
  const VehicleInfo* first = room.vehicles->Info(0);
  // Room for three accessories plus one price per rim set: a truck with six rim sets gets nine
  // zeros. With an empty catalogue it falls back to six, so the list still has entries.
  g->parts_prices.assign(3 + (first ? first->wheels.size() : 3), 0);
  SelectionUI& s = g->selectionUI;

  s.vehicle_name = b.Widget(canvas, "TruckName", "GarageTruckName")->get<ui::Text>();
  s.vehicle_price = b.Widget(canvas, "TruckPrice", "GaragePrice")->get<ui::Text>();
  s.vehicle_lock = b.Widget(canvas, "TruckLock", "GarageLock");
  s.total_earning = b.Widget(canvas, "Cash", "CashPlate")->get<ui::Text>();
  Bars(b, canvas, s, true);
  b.Button(canvas, "BackButton", g, "ControlsHandling", "Back", {0, 0}, {24, 24}, {200, 64});
  b.Button(canvas, "StoreButton", g, "ControlsHandling", "Store", {1, 1}, {-24, -100}, {220, 64});
  b.Button(canvas, "FreeCashButton", g, "FreeCash", {}, {1, 1}, {-24, -176}, {220, 64});
  // Made before the buttons, because StopFirst and Glide edit the call list of a button that
  // already exists.
  const Presentation present(room.camera, g);
  present.StopFirst(b.Button(canvas, "PreviousTruckButton", g, "IndexChange", "-1", {0, 0.5f}, {390, 40}, {76, 110}));
  present.StopFirst(b.Button(canvas, "NextTruckButton", g, "IndexChange", "1", {1, 0.5f}, {-240, 40}, {76, 110}));
  // Shares its rectangle with SelectButton below, so the two are meant to replace each other
  // rather than show together.
  s.buy_button = b.Button(canvas, "BuyTruckButton", g, "BuyVehicle", {}, {1, 0}, {-24, 24}, {300, 100});
  present.Glide(s.buy_button.get());
  s.next_btn = b.Button(canvas, "SelectButton", g, "ControlsHandling", "Select", {1, 0}, {-24, 24}, {300, 100});

  // Tabs down the left, their panels along the bottom.
  const char* tabs[] = {"TabTruck", "TabPaint", "TabEngine", "TabParts"};
  // Counting down from 3 puts the first tab on top: the y values are 296, 232, 168 and 104. A 64
  // step with 56 high buttons leaves gaps of 8. The loop index is also the argument of
  // OptionsSelect.
  for (int i = 0; i < 4; ++i) {
    GameObject* tab =
        b.Button(canvas, tabs[i], g, "OptionsSelect", std::to_string(i), {0, 0}, {24, 104 + 64.0f * static_cast<float>(3 - i)}, {180, 56});
    present.StopFirst(tab);
  }
  // The order of s.options is fixed by these pushes: truck, paint, engine, parts, then the
  // close-ups. The first four match the tab numbers 0 to 3, so a panel inserted between them would
  // shift what each tab refers to.
  s.options.push_back(b.Widget(canvas, "TruckTab", "GarageTruckView"));
  const VehicleInfo* info = first;
  GameObject* paint = b.Widget(canvas, "PaintTab", "GarageTabPanel");
  GameObject* engine = b.Widget(canvas, "EngineTab", "GarageTabPanel");
  GameObject* parts = b.Widget(canvas, "PartsTab", "GarageTabPanel");
  // The option rows are built from the first truck's lists. With no truck the panels stay without
  // options, but they and their purchase widgets are still made, so the references in selectionUI
  // are set.
  if (info) {
    // What each part looks like: pictures the game's models were rendered into.
    std::vector<std::string> pictures;
    for (std::size_t r = 0; r < info->wheels.size(); ++r) pictures.push_back("icons/Rim" + std::to_string(r));
    for (std::size_t a = 0; a < info->accessories.size(); ++a) pictures.push_back("icons/Accessory" + std::to_string(a));
    // Engine entry 0 gets no button, so kits are numbered from entry 1 less one. With four entries
    // the pictures and arguments run from 0 to 2, while the labels read Kit 1 to Kit 3.
    for (std::size_t k = 1; k < info->engine.size(); ++k) pictures.push_back("icons/EngineKit" + std::to_string(k - 1));
    content::RegisterPictures(w.log(), pictures);
    // A lookup that yields a sprite under another name counts as a missing picture. The empty
    // string then makes Option fall back to a plain text label. RegisterPictures has to run first,
    // or the lookup would find none of the new pictures.
    auto picture = [](const std::string& name) { return eng::find_sprite(name)->name == name ? name : std::string(); };
    for (std::size_t t = 0; t < info->customizations.size(); ++t) {
      eng::TexturePtr tex = eng::find_sprite(info->customizations[t].texture);
      // The chip takes the colour of the paint texture's first pixel: bytes 204, 51, 51 become
      // 0.8, 0.2, 0.2. A texture without pixel data gives a white chip instead of a read past the
      // end.
      eng::Color c = tex && tex->rgba.size() >= 4
                         ? eng::Color{tex->rgba[0] / 255.0f, tex->rgba[1] / 255.0f, tex->rgba[2] / 255.0f, 1}
                         : eng::Color{1, 1, 1, 1};
      ButtonInfo chip = Option(b, paint, "Paint" + std::to_string(t), g, "TextureSelect", static_cast<int>(t), static_cast<int>(t), c, "");
      if (auto* img = chip.btn->get<ui::Image>()) img->sprite = "chip";  // a paint chip in its colour
      s.customization_buttons.buttons_info.push_back(chip);
    }
    for (std::size_t k = 1; k < info->engine.size(); ++k)
      s.engine_buttons.buttons_info.push_back(Option(b, engine, "Kit" + std::to_string(k - 1), g, "EngineSelect",
                                                     static_cast<int>(k) - 1, static_cast<int>(k) - 1,
                                                     looks.Colour("tile"), "Kit " + std::to_string(k),
                                                     picture("icons/EngineKit" + std::to_string(k - 1))));
    const char* rim_labels[] = {"Star", "Spoke", "Gold", "Rim 4", "Rim 5", "Rim 6"};
    // The limit of six is the length of rim_labels. A seventh rim set would need a label as well
    // as a higher limit.
    for (std::size_t r = 0; r < info->wheels.size() && r < 6; ++r)
      s.wheel_buttons.buttons_info.push_back(Option(b, parts, "Rim" + std::to_string(r), g, "WheelSelect",
                                                    static_cast<int>(r), static_cast<int>(r), looks.Colour("tile"),
                                                    rim_labels[r], picture("icons/Rim" + std::to_string(r))));
    const char* acc_labels[] = {"Horns", "Lights", "Stacks"};
    // Accessories continue the row after the rim sets, hence the slot offset by wheels.size(),
    // while the argument still counts from 0. The limit of three matches acc_labels and the three
    // places reserved in parts_prices.
    for (std::size_t a = 0; a < info->accessories.size() && a < 3; ++a)
      s.parts_btn.buttons_info.push_back(Option(b, parts, "Accessory" + std::to_string(a), g, "AccessoriesApply",
                                                static_cast<int>(a), static_cast<int>(a + info->wheels.size()),
                                                looks.Colour("tile"), acc_labels[a],
                                                picture("icons/Accessory" + std::to_string(a))));
  }
  s.customization_buttons.purchasing_ui = Purchasing(b, paint, g, "TextureBuy", "TextureInstall");
  s.engine_buttons.purchasing_ui = Purchasing(b, engine, g, "EngineBuy", "EngineInstall");
  // Rim sets and accessories share one basket: one price, one buy and one fit button.
  s.parts_btn.purchasing_ui = Purchasing(b, parts, g, "AccessoriesBuy", "AccessoriesInstall");
  // Copies the references, not the widgets, so it must come after the line above has filled them.
  // Hiding the price or a button through one group hides it for the other as well.
  s.wheel_buttons.purchasing_ui = s.parts_btn.purchasing_ui;
  for (GameObject* tab : {paint, engine, parts}) s.options.push_back(tab);
  GameObject* closeups = b.Widget(canvas, "CloseUps", "CloseUpPanel");
  b.Widget(closeups, "CloseUpTitle");
  const char* views[] = {"CloseUpEngine", "CloseUpWheels", "CloseUpRoof"};
  for (int i = 0; i < 3; ++i)
    present.StopFirst(b.Button(closeups, views[i], g, "PartsCamTarget", std::to_string(i), {0.5f, 1}, {0, -70 - 56.0f * i}, {160, 48}));
  // Tab 0 can hand the camera to the player's drag, round the truck.
  auto* look = room.camera->add<Rotate3DObject>();
  look->vehicleSelection = g;
  // Parented to options[0], the truck tab, so it disappears whenever that panel is hidden. The
  // close-up panel is pushed after this, which leaves index 0 alone.
  present.StopFirst(b.Button(s.options[0].get(), "LookAroundButton", look, "UpdateFunctionality", {}, {0.5f, 0}, {0, 24}, {220, 60}));
  s.options.push_back(closeups);

  s.item_buy_state = b.Widget(canvas, "ItemBuyState", "ItemBuyNotice");
  s.item_buy_state->set_active(false);

  GameObject* card = nullptr;
  // The returned panel is what the garage keeps as its dialogue; the card inside it comes back
  // through the last argument, and the buttons go on that. Centred 150 either side with a width of
  // 260, they leave a gap of 40.
  GameObject* cash = b.CardPanel(canvas, "NotEnoughCash", "GarageNoticeCard", "NotEnoughCashTitle", "NotEnoughCashBody", &card);
  b.Button(card, "NotEnoughCashButton", "MessageOkButton", g, "ControlsHandling", "NotEnoughCash", {0.5f, 0}, {-150, 30}, {260, 80});
  b.Button(card, "CashVideoButton", "FreeCashButton", g, "FreeCash", {}, {0.5f, 0}, {150, 30}, {260, 80});
  g->cash_dialogue = cash;
  SaveBanner(w, canvas);
}

// Uses the same showroom as the garage but hands it to TruckRentHandling. There is no Presentation
// here, so the truck arrows carry just their own call and no CameraAnim is put on the camera.
void BuildTruckRent(World& w, eng::SceneLoader&) {
  EnsureAppWide(w);  // a run started past the main menu
  content::UiContent looks = Looks(w);
  Screen b{w, looks};
  Showroom room = BuildShowroom(w, "TruckRent");

  GameObject* canvas = w.create("TruckRentCanvas");
  ui::apply_look(*canvas, looks.Widget("MenuCanvas"));
  canvas->add<ui::Canvas>();
  GameObject* events = w.create("EventHandling", canvas);
  auto* r = events->add<TruckRentHandling>();
  r->vehicle_positions = room.spots;
  r->rotate_wheel = room.table;
  r->camera_position = room.camera_pose;
  r->dialogue_camera_position = room.dialogue_pose;
  r->main_camera = room.camera;
  r->particles = w.create("Particles", room.table);
  SelectionUI& s = r->selectionUI;
  s.vehicle_name = b.Widget(canvas, "TruckName", "GarageTruckName")->get<ui::Text>();
  s.total_earning = b.Widget(canvas, "Cash", "CashPlate")->get<ui::Text>();
  // Without upgrade bars engine_upgrades_properties stays empty, so code shared with the garage
  // must not index it here.
  Bars(b, canvas, s, false);
  // The operation travels as text, so this spelling has to agree with the name TruckRentHandling
  // answers to. It differs from the garage's ControlsHandling.
  b.Button(canvas, "BackButton", r, "ControlHandlig", "Back", {0, 0}, {24, 24}, {200, 72});
  b.Button(canvas, "StoreButton", r, "ControlHandlig", "Store", {1, 1}, {-24, -100}, {220, 64});
  b.Button(canvas, "FreeCashButton", r, "FreeCash", {}, {1, 1}, {-24, -176}, {220, 64});
  b.Button(canvas, "PreviousTruckButton", r, "IndexChange", "-1", {0, 0.5f}, {390, 40}, {76, 110});
  b.Button(canvas, "NextTruckButton", r, "IndexChange", "1", {1, 0.5f}, {-240, 40}, {76, 110});
  // Rent and Select occupy the same rectangle, as Buy and Select do in the garage; one stands in
  // for the other.
  r->rent_btn = b.Button(canvas, "RentButton", r, "RentDialogue", "true", {1, 0}, {-24, 24}, {300, 100});
  s.next_btn = b.Button(canvas, "SelectButton", r, "ControlHandlig", "Select", {1, 0}, {-24, 24}, {300, 100});
  GameObject* timer = b.Widget(canvas, "RentTimer", "RentTimerPanel");
  b.Widget(timer, "Caption", "RentTimerCaption");
  r->rent_time = b.Widget(timer, "Time", "RentTimerText")->get<ui::Text>();
  // Hidden once its text has been fetched. The controller holds the panel and the time text
  // separately, so it can update the countdown and show or hide the whole box.
  timer->set_active(false);
  r->timer = timer;
  GameObject* owned = b.Text(canvas, "OwnedNote", "RentOwnedNote", "RentOwnedNote");
  owned->set_active(false);
  r->owned_note = owned;

  GameObject* card = nullptr;
  GameObject* packages = b.CardPanel(canvas, "RentPackages", "RentCard", "RentPackagesTitle", "", &card);
  // Rows sit at -96, -184 and -272. The row number is sent with Select and is also the row's index
  // in rent_package_ui, so the two must keep the same order.
  for (int i = 0; i < 3; ++i) {
    GameObject* row = b.Widget(card, "Package" + std::to_string(i), "RentRow");
    row->get<ui::RectTransform>()->anchored_position.y = -96.0f - 88.0f * static_cast<float>(i);
    RentPackageUI ui_row;
    ui_row.time = b.Widget(row, "Time", "RentRowTime")->get<ui::Text>();
    ui_row.price = b.Widget(row, "Price", "RentRowPrice")->get<ui::Text>();
    GameObject* select = b.Button(row, "RentSelectButton" + std::to_string(i), "RentSelectButton", r, "Select",
                                  std::to_string(i), {1, 0.5f}, {-100, 0}, {160, 56});
    ui_row.select = select->get<ui::Button>();
    r->rent_package_ui.push_back(ui_row);
  }
  b.Button(card, "RentCloseButton", r, "RentDialogue", "false", {0.5f, 0}, {0, 30}, {240, 64});
  r->rent_package = packages;
  SaveBanner(w, canvas);
}

eng::ObjectTemplate StoreManagerTemplate() {
  eng::ObjectTemplate t;
  t.name = "StoreManager";
  // Runs for each instance made from the template, not when the template is created. It captures
  // nothing and loads the looks itself, so it does not depend on anything local to this function
  // still being alive.
  t.build = [](GameObject& root) {
    World& w = root.world();
    content::UiContent looks = Looks(w);
    Screen b{w, looks};
    ui::apply_look(root, looks.Widget("StoreCanvas"));
    root.add<ui::Canvas>()->sorting_order = 40;  // over every screen that opens it
    auto* store = root.add<StoreManager>();
    GameObject* card = nullptr;
    GameObject* dialogue = b.CardPanel(&root, "StoreDialogue", "StoreCard", "StoreTitle", "", &card);
    // The card is built with a title, which is then hidden. The child is looked up by name and
    // used unchecked, so CardPanel has to go on naming it Title.
    card->find_child("Title")->set_active(false);  // each page has its own title
    for (int i = 0; i < 3; ++i) {
      GameObject* page = b.Widget(card, "Page" + std::to_string(i), "StorePage");
      b.Text(page, "Title", "StorePageTitle", "StorePage" + std::to_string(i) + "Title");
      b.Text(page, "Body", "StorePageBody", "StorePage" + std::to_string(i) + "Body");
      // The page's picture, from the game's own models.
      const std::string pic = looks.Text("StorePage" + std::to_string(i) + "Picture");
      // The picture widget is made only when a name is given and its image was registered;
      // otherwise the page shows its title and body alone.
      if (!pic.empty() && content::RegisterPictures(w.log(), {pic}) > 0) {
        GameObject* p = b.Widget(page, "Picture", "StorePagePicture");
        auto* img = p->get<ui::Image>() ? p->get<ui::Image>() : p->add<ui::Image>();
        img->sprite = pic;
        img->color = {1, 1, 1, 1};
        // Lets a press pass through the picture, so it cannot take one meant for a button it
        // overlaps.
        img->blocks_pointer = false;
      }
      GameObject* number = b.Widget(page, "Number", "StorePageNumber");
      // The total is written out as 3 and must change together with the loop's limit.
      number->get<ui::Text>()->text = std::to_string(i + 1) + " / 3";
      if (i == 0) b.Button(page, "StoreVideoButton", store, "showRewardedVideo", {}, {0.5f, 0}, {0, 170}, {420, 80});
      // Pages start hidden and are stored in page order. StoreManager picks the visible one; the
      // arrows below send it -1 or 1.
      page->set_active(false);
      store->dialogue_batches.push_back(page);
    }
    store->previous_btn = b.Button(card, "StorePreviousButton", "PreviousPageButton", store, "DialogueBatches", "-1", {0, 0.5f}, {44, 0}, {64, 140});
    store->next_btn = b.Button(card, "StoreNextButton", "NextPageButton", store, "DialogueBatches", "1", {1, 0.5f}, {-44, 0}, {64, 140});
    b.Button(card, "StoreCloseButton", store, "StoreDialogue", "false", {0.5f, 0}, {0, 30}, {240, 64});
    store->store_dialogue = dialogue;
    store->card = card;
    GameObject* offline_card = nullptr;
    // A second panel on the same root, made after the store dialogue so that it is drawn over it.
    // Its button calls CloseConnectionError, so the store stays a separate thing to close.
    GameObject* offline = b.CardPanel(&root, "ConnectionError", "Card", "ConnectionTitle", "ConnectionBody", &offline_card);
    b.Button(offline_card, "MessageOkButton", store, "CloseConnectionError", {}, {0.5f, 0}, {0, 30}, {280, 84});
    store->connection_error = offline;
  };
  return t;
}

namespace {

// In each pair the first colour fills the box and the second edges it. It has to run before the
// day cards are built, because they name ClaimLater straight away.
void RegisterClaimSprites() {
  using eng::sprites::Shape;
  eng::sprites::make_and_register("ClaimLater", Shape::RoundedBox, {{0.32f, 0.36f, 0.44f, 1}, {0.45f, 0.5f, 0.6f, 1}});
  eng::sprites::make_and_register("ClaimNow", Shape::RoundedBox, {{0.2f, 0.68f, 0.32f, 1}, {1.0f, 0.82f, 0.25f, 1}});
  eng::sprites::make_and_register("ClaimDone", Shape::RoundedBox, {{0.12f, 0.3f, 0.18f, 1}, {0.2f, 0.68f, 0.32f, 1}});
}

// Builds one reward card and returns references to the parts that change; the texts and the item
// image are left for DailyReward to fill. It serves both the cards of a page and the single cash
// card.
DailyRewardBtnInfo DayCard(const Screen& b, GameObject* parent, const std::string& name, DailyReward* reward,
                           Vec2 at) {
  DailyRewardBtnInfo c;
  GameObject* card = b.Widget(parent, name, "DayCard");
  card->get<ui::RectTransform>()->anchored_position = at;
  // The card itself becomes a button, but no call is bound to it here; `parent` is also the way
  // back to the card's object.
  c.parent = card->add<ui::Button>();
  GameObject* rays = b.Widget(card, "Rays", "DayRays");
  rays->add<ui::Animator>();
  c.rays = rays;
  c.day_number = b.Widget(card, "Day", "DayNumber")->get<ui::Text>();
  c.item_image = b.Widget(card, "Item", "DayItemImage")->get<ui::Image>();
  c.item_name_text = b.Widget(card, "ItemName", "DayItemName")->get<ui::Text>();
  c.relevant_truck_name = b.Widget(card, "TruckName", "DayTruckName")->get<ui::Text>();
  GameObject* claimed = b.Widget(card, "Claimed", "DayClaimed");
  claimed->set_active(false);
  c.claimed_image = claimed;
  // The claim call has no argument, so it does not say which card was pressed. DailyReward has to
  // work out the day by itself.
  GameObject* claim = b.Button(card, "ClaimButton", reward, "ClaimReward", {}, {0.5f, 0}, {0, 36}, {170, 56});
  claim->get<ui::Image>()->sprite = "ClaimLater";
  // White leaves the claim sprites' own colours as they are; the button's usual tint would mix
  // with them.
  claim->get<ui::Image>()->color = {1, 1, 1, 1};
  c.claim_btn = claim->get<ui::Button>();
  GameObject* party = b.Widget(card, "Celebration", "DayCelebration");
  party->set_active(false);
  c.celebration_particle = party;
  return c;
}

}  // namespace

GameObject* BuildDailyReward(World& w, GameObject* canvas) {
  content::UiContent looks = Looks(w);
  Screen b{w, looks};
  RegisterClaimSprites();
  GameObject* holder = w.create("DailyReward", canvas);
  auto* reward = holder->add<DailyReward>();
  // The menu's own way back to the dialogue (the countdown), under the dialogue.
  GameObject* open = b.Button(canvas, "DailyRewardButton", reward, "DailyRewardDialogue", "true", {0, 1}, {24, -24}, {240, 64});
  open->set_as_last_sibling();
  // The order of these two calls matters: the open button goes to the front first, then the holder
  // in front of it. Swapped, the button would be drawn over the dialogue.
  holder->set_as_last_sibling();
  auto* reminders = holder->add<LocalNotificationHandler>();
  for (int i = 0; i < 5; ++i)
    reminders->notify.push_back({looks.Text("Reminder" + std::to_string(i) + "Title"), looks.Text("Reminder" + std::to_string(i) + "Body")});
  // Later, now, done. The names must match those given in RegisterClaimSprites.
  reward->claim_sprites = {"ClaimLater", "ClaimNow", "ClaimDone"};
  // One colour per day, read at d - 1. It holds seven, so a larger kDays needs more entries here.
  // A colour is used only when that day's picture is missing.
  const char* colours[] = {"cash", "go", "cash", "title", "go", "muted", "cash"};
  for (int d = 1; d <= DailyReward::kDays; ++d) {
    // The card's picture: the reward rendered from the game's own models (content/ui/icons/), or a
    // sprite of its own tinted like the reward when the picture is missing.
    std::string sprite = looks.Text("DailyPicture" + std::to_string(d));
    // RegisterPictures returning 0 is treated the same as having no name: the day gets a rounded
    // box of its own, and that sprite's name goes into the reward entry instead.
    if (sprite.empty() || content::RegisterPictures(w.log(), {sprite}) == 0) {
      sprite = "DailyItem" + std::to_string(d);
      eng::Color c = looks.Colour(colours[d - 1]);
      eng::sprites::make_and_register(sprite, eng::sprites::Shape::RoundedBox, {c, {1, 1, 1, 1}});
    }
    reward->daily_reward_info.push_back({looks.Text("DailyItem" + std::to_string(d)), sprite, looks.Text("DailyTruck" + std::to_string(d))});
  }
  GameObject* card = nullptr;
  GameObject* dialogue = b.CardPanel(holder, "DailyRewardDialogue", "DailyCard", "DailyTitle", "", &card);
  GameObject* cards = b.Widget(card, "Cards", "DailyCards");
  for (int i = 0; i < DailyReward::kPageSize; ++i)
    reward->btns.push_back(DayCard(b, cards, "DayCard" + std::to_string(i), reward, {(static_cast<float>(i) - 1.5f) * 240.0f, 20}));
  // A child of the card and not of `cards`, so it can be shown in the middle while the row of days
  // is hidden. It starts hidden because it would cover that row.
  reward->cash_reward = DayCard(b, card, "CashCard", reward, {0, 20});
  reward->cash_reward.parent->object().set_active(false);
  reward->daily_reward_btns = cards;
  GameObject* claim_text = b.Widget(card, "ClaimText", "DailyClaimText");
  claim_text->set_active(false);
  reward->claim_reward_text = claim_text;
  GameObject* timer = b.Widget(card, "Remaining", "DailyTimerPanel");
  b.Widget(timer, "Caption", "DailyTimerCaption");
  reward->next_reward_timer = b.Widget(timer, "Time", "DailyTimerText")->get<ui::Text>();
  reward->remaining_timer = timer;
  // The arrows send 0 and 4, not a step of -1 or 1 as in the garage. With four cards to a page
  // these are the zero-based positions of day 1 and day 5, so they depend on kPageSize too.
  reward->prev_btn = b.Button(card, "DailyPreviousButton", "PreviousPageButton", reward, "IndexChange", "0", {0, 0.5f}, {40, 20}, {60, 140});
  reward->next_btn = b.Button(card, "DailyNextButton", "NextPageButton", reward, "IndexChange", "4", {1, 0.5f}, {-40, 20}, {60, 140});
  reward->cross_btn = b.Button(card, "DailyCloseButton", reward, "DailyRewardDialogue", "false", {0.5f, 0}, {0, 24}, {220, 56});
  reward->daily_reward_dialogue = dialogue;
  return holder;
}

}  // namespace scenes
