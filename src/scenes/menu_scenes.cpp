// The front end's scenes: start-up with consent, main menu, mode selection,
// level selection, the two loading scenes, and the garage and truck-rent
// screens. Each screen is built in one place from content/ui/frontend.json.
#include <string>

#include "content/item_icons.h"
#include "content/levels.h"
#include "content/status.h"
#include "content/ui_content.h"
#include "content/vehicle_catalogue.h"
#include "core/catalogue.h"
#include "core/save_warning.h"
#include "frontend/level_selection.h"
#include "frontend/main_menu.h"
#include "frontend/mode_selection.h"
#include "frontend/splash_screen.h"
#include "scenes/garage_scenes.h"
#include "scenes/menu_backdrop.h"
#include "gameplay/level_designing.h"
#include "platform/render/sprites.h"
#include "platform/ui/look.h"
#include "scenes/gameplay_ui.h"
#include "scenes/scene_list.h"
#include "scenes/screen_builder.h"
#include "scenes/setting_panel_scene.h"
#include "services/ad_placements.h"
#include "services/cross_promotion.h"
#include "services/start_up.h"
#include "settings/sound_manager.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::World;
namespace ui = eng::ui;


// The button with its spot on this screen (the download is made app-wide first, before the canvas).
void CrossPromotionButton(const Screen& s, GameObject* canvas, GameObject* more_games) {
  // The plugin and the spot handling both sit on the canvas. The button reaches the plugin by the
  // method name "OpenURL", which the compiler does not check against the class.
  GameObject* spot = s.Widget(canvas, "CPSpot");
  auto* plugin = canvas->add<CPPlugin>();
  GameObject* button = s.Button(canvas, "CPAdButton", plugin, "OpenURL", {}, {0, 0.5f}, {170, 0}, {220, 220});
  GameObject* picture = s.Widget(button, "CPAdImage");
  // The look may already have given the picture an image; one is added just when it has not, so
  // the object does not end up with two.
  plugin->adImage = picture->get<ui::Image>() ? picture->get<ui::Image>() : picture->add<ui::Image>();
  auto* spot_handling = canvas->add<CPHandling>();
  spot_handling->location = spot;
  spot_handling->moreapp = more_games;
}

// This overload serves builders that already have a Screen open. The component sits on the parent
// and the text below it starts hidden, so hiding the text leaves the component's own object
// active.
void SaveBanner(const Screen& s, GameObject* canvas) {
  auto* warning = s.w.create("SaveWarning", canvas)->add<SaveWarning>();
  GameObject* text = s.Widget(&warning->object(), "SaveWarningText");
  text->set_active(false);
  warning->text = text->get<ui::Text>();
}

// Reads the front end's looks afresh for each screen built. Errors in the file are logged and
// whatever was loaded is still returned, so a bad entry does not stop the scene here. The result
// keeps a pointer to the world's log and must not outlive that world.
content::UiContent FrontEndLooks(World& w) {
  RegisterInterfaceSprites();
  content::UiContentLoad load = content::LoadUiContent(content::Dir() + "/ui/frontend.json");
  for (const std::string& e : load.errors) w.log().error("Front end: " + e);
  load.content.log = &w.log();
  // A member of a local is not moved by a plain return, so the move is spelled out to avoid a
  // copy.
  return std::move(load.content);
}

}  // namespace

// The not-saving warning along the top edge of a screen.
void SaveBanner(World& w, GameObject* canvas) {
  // The caller has no Screen to hand over, so one is opened for this call alone, and passing it
  // selects the overload above.
  content::UiContent looks = FrontEndLooks(w);
  Screen s{w, looks};
  SaveBanner(s, canvas);
}

namespace {

// Hangs the indicator under `parent`, with the text and the track inside it and the fill inside
// the track. BuildStartUp finds the indicator again as the first child, so nothing may be put
// under `parent` before it.
void Loading(const Screen& s, GameObject* canvas, GameObject* parent) {
  GameObject* indicator = s.Widget(parent, "LoadingIndicator");
  s.Widget(indicator, "LoadingText");
  GameObject* track = s.Widget(indicator, "LoadingTrack");
  s.Widget(track, "LoadingFill");
  (void)canvas;
}

}  // namespace

// Builds the splash first and the consent panel last, so the panel is the later sibling and covers
// the splash. The same indicator object serves both: it is a child of the splash and is also
// handed to the consent component.
void BuildStartUp(World& w, eng::SceneLoader&) {
  content::UiContent looks = FrontEndLooks(w);
  Screen s{w, looks};
  GameObject* canvas = s.Canvas("StartUp");
  s.Backdrop(canvas);
  s.Widget(canvas, "GameTitle");
  s.Widget(canvas, "GameTagline");

  // The splash's first child is its loading indicator.
  GameObject* splash = s.Widget(canvas, "SplashScreen", "MenuCanvas");
  splash->add<SplashScreen>();
  Loading(s, canvas, splash);
  GameObject* indicator = splash->child(0);
  // Starts hidden; the consent component receives it below as `bg`.
  indicator->set_active(false);

  GameObject* services = w.create("Services", canvas);
  services->add<PluginsInitialization>();
  services->add<AnalyticsInitialization>();

  GameObject* panel = s.Widget(canvas, "ConsentPanel");
  auto* consent = panel->add<UserConsent>();
  consent->bg = indicator;
  GameObject* card = s.Widget(panel, "ConsentCard");
  s.Widget(card, "ConsentTitle");
  s.Widget(card, "ConsentBody");
  // Both buttons hang from the card's bottom centre. Their positions are 300 apart and each is 280
  // wide, which leaves a gap of 20.
  s.Button(card, "OkButton", consent, "Ok", {}, {0.5f, 0}, {150, 30}, {280, 84});
  s.Button(card, "PrivacyPolicyButton", consent, "PrivacyPolicy", {}, {0.5f, 0}, {-150, 30}, {280, 84});
}

// One builder serves both LoadingGarage and LoadingGameplay. Nothing here says which scene
// follows, since scene changes go by offsets in the order that All gives.
void BuildLoading(World& w, eng::SceneLoader&) {
  EnsureAppWide(w);  // a run started past the main menu
  content::UiContent looks = FrontEndLooks(w);
  Screen s{w, looks};
  GameObject* canvas = s.Canvas("Loading");
  s.Backdrop(canvas);
  s.Widget(canvas, "LoadingTitle");
  GameObject* track = s.Widget(canvas, "ProgressTrack");
  auto* loading = canvas->add<LoadingScene>();
  GameObject* fill = s.Widget(track, "ProgressFill");
  // The look of "ProgressFill" must include an image, as the pointer is used at once without a
  // test. "ProgressText" needs a text in the same way.
  auto* bar = fill->get<ui::Image>();
  // In filled mode the amount sets how much of the bar is drawn, so 0 starts it empty.
  bar->filled = true;
  bar->fill_amount = 0.0f;
  loading->progress_bar = bar;
  loading->progress_text = s.Widget(canvas, "ProgressText")->get<ui::Text>();
}

// Builds the street first, then the canvas with its menu component, the main panel and the
// dialogues. The order of the last steps decides what covers what, because later siblings are
// drawn over earlier ones.
void BuildMainMenu(World& w, eng::SceneLoader&) {
  content::UiContent looks = FrontEndLooks(w);
  Screen s{w, looks};
  w.create("CPPluginInitializer")->add<CPPluginInitializer>();  // app-wide: a later copy removes itself
  BuildMenuBackdrop(w);  // the world behind the menu, live
  GameObject* canvas = s.Canvas("MainMenu");
  canvas->add<Banner>()->isBanner = false;  // the gameplay banner goes with the run
  auto* menu = canvas->add<MainMenu>();
  // These are the same three templates that EnsureAppWide passes on, so a run started at the main
  // menu and one started past it use the same app-wide objects.
  menu->data_storage_template = DataStorageTemplate();
  menu->sound_template = ::SoundManagerTemplate();
  menu->store_manager = StoreManagerTemplate();
  menu->menu_animator = canvas->add<ui::Animator>();
  s.Widget(canvas, "MenuShade");  // the buttons read over the street
  GameObject* logo = s.Widget(canvas, "Logo");
  s.Widget(logo, "LogoTitle");
  s.Widget(logo, "GameTagline", "MenuTagline");
  menu->logo = logo;

  GameObject* main = s.Widget(canvas, "MainMenuPanel");
  // The menu's buttons share one handler and differ in the command string. Both strings must match
  // what MainMenu expects, and a misspelling shows up at run time, not when compiling.
  GameObject* play = s.Button(main, "PlayButton", menu, "ControlsHandling", "Play", {0.5f, 0.5f}, {0, -10}, {380, 120});
  menu->play_button = play->get<ui::Button>();
  struct Row {
    const char* id;
    const char* command;
    float x;
  };
  // The row's positions are 300 apart and the buttons 270 wide, so 30 stays free between
  // neighbours. A fifth button would need new positions for all of them to keep the row centred.
  for (const Row& r : {Row{"SettingButton", "Setting", -450}, Row{"StoreButton", "Store", -150},
                       Row{"MoreAppButton", "MoreApp", 150}, Row{"RateButton", "Rate", 450}})
    s.Button(main, r.id, menu, "ControlsHandling", r.command, {0.5f, 0}, {r.x, 160}, {270, 84});
  s.Button(main, "ExitButton", menu, "ControlsHandling", "Exit", {1, 1}, {-30, -56}, {200, 84});

  GameObject* setting = s.Widget(canvas, "SettingPanel");
  // The panel gets its close action as a callback, so closing it runs through the same handler as
  // the menu's own buttons.
  BuildSettingPanel(w, setting, {menu, "ControlsHandling", "SettingClose"});
  GameObject* exit = s.Widget(canvas, "ExitPanel");
  GameObject* exit_card = s.Card(exit, "ExitTitle", "ExitBody");
  s.Button(exit_card, "ExitYesButton", menu, "ControlsHandling", "ExitYes", {0.5f, 0}, {-150, 30});
  s.Button(exit_card, "ExitCloseButton", menu, "ControlsHandling", "ExitClose", {0.5f, 0}, {150, 30});
  // Each panel is registered under its dialogue type. The setting and exit panels are then
  // switched off, which leaves the main panel as the one on show at the start.
  menu->dialogues.push_back({DialogueType::MainMenu, main, {}});
  menu->dialogues.push_back({DialogueType::Setting, setting, {}});
  menu->dialogues.push_back({DialogueType::Exit, exit, {}});
  setting->set_active(false);
  exit->set_active(false);
  GameObject* daily = BuildDailyReward(w, canvas);
  // The lookup goes by object names, so the row of buttons must exist by now, and renaming the
  // panel or the button breaks this path.
  CrossPromotionButton(s, canvas, canvas->find("MainMenuPanel/MoreAppButton"));
  // The panels over every button of the menu, the daily reward's and the promotion's
  // included: an open panel is all a finger can reach.
  for (GameObject* panel : {setting, exit, daily}) panel->set_as_last_sibling();
  // Comes after the panels were moved to the end, so the warning is the last sibling and stays
  // visible over an open panel.
  SaveBanner(s, canvas);
}

namespace {

// Builds one tile per mode, in the order Career, Free, Rent. The position in that order is the
// mode's identity: it picks the texts, goes to the click handler and is the index into the
// component's lists.
void BuildModeSelection(World& w, eng::SceneLoader&) {
  EnsureAppWide(w);  // a run started past the main menu
  content::UiContent looks = FrontEndLooks(w);
  Screen s{w, looks};
  GameObject* canvas = s.Canvas("ModeSelection");
  s.Backdrop(canvas);
  auto* modes = canvas->add<ModeSelection>();
  s.Text(canvas, "Title", "ScreenTitle", "ModeTitle");
  const char* names[] = {"Career", "Free", "Rent"};
  // `names` has three entries, so kModes must not be larger.
  for (int i = 0; i < ModeSelection::kModes; ++i) {
    GameObject* tile = s.Widget(canvas, std::string("Mode") + names[i] + "Tile", "ModeTile");
    // The middle tile is centred: x is -380, 0 and 380 for the three indices.
    tile->get<ui::RectTransform>()->anchored_position = {static_cast<float>(i - 1) * 380.0f, 20};
    GameObject* highlight = s.Widget(tile, "Highlight", "TileHighlight");  // first child
    highlight->set_active(false);
    s.Text(tile, "Name", "TileName", std::string("Mode") + names[i] + "Name");
    // What the mode is, as a picture from the game's own models.
    const std::string pic = looks.Text(std::string("Mode") + names[i] + "Picture");
    // A tile goes without a picture when the content names none or when registering it yields
    // nothing.
    if (!pic.empty() && content::RegisterPictures(w.log(), {pic}) > 0) {
      GameObject* p = s.Widget(tile, "Picture", "TilePicture");
      auto* img = p->get<ui::Image>() ? p->get<ui::Image>() : p->add<ui::Image>();
      img->sprite = pic;
      // White leaves the picture's own colours untinted.
      img->color = {1, 1, 1, 1};
    }
    s.Text(tile, "Body", "TileBody", std::string("Mode") + names[i] + "Body");
    s.Widget(tile, "Hint", "TileHint");
    tile->add<ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(modes), "ModeSelectBtn", std::to_string(i), {}});
    // Both lists grow once per tile, so the same index finds a tile and its animator.
    modes->modes.push_back(tile);
    modes->mode_buttons.push_back(tile->add<ui::Animator>());
    // Just the Free tile carries a lock, and just the Rent tile below carries a countdown; the
    // component holds one pointer for each.
    if (i == 1) {
      GameObject* lock = s.Widget(tile, "Lock", "TileLock");
      s.Widget(lock, "LockText", "TileLockText");
      modes->lock_free_mode = lock;
    }
    if (i == 2) {
      GameObject* panel = s.Widget(tile, "RentCountdown");
      s.Widget(panel, "Caption", "RentCaption");
      modes->rent_truck_timer = s.Widget(panel, "RentTimer")->get<ui::Text>();
      modes->rent_truck_msg = panel;
    }
  }
  s.Button(canvas, "BackButton", modes, "ControlsHandling", "Back", {0, 0}, {170, 70}, {240, 84});
  s.Button(canvas, "StoreButton", modes, "ControlsHandling", "Store", {1, 0}, {-170, 70}, {240, 84});
  // Built after the tiles and buttons, so that the message covers them when it is shown.
  GameObject* message = s.Widget(canvas, "MessagePanel");
  GameObject* card = s.Card(message, "MessageTitle", "ModeLockedMessage");
  modes->msg = {looks.Text("ModeLockedMessage")};
  // Relies on the card naming its text object "Body".
  modes->msg_text = card->find_child("Body")->get<ui::Text>();
  s.Button(card, "MessageOkButton", modes, "CloseMessage", {}, {0.5f, 0}, {0, 30});
  message->set_active(false);
  modes->msg_dialogue = message;
}

// Builds a fixed set of cards, one per slot of a page, and hands their parts to LevelSelection
// together with the level catalogue. The cards get no level data here; the page buttons ask for
// another page through LevelUpdate.
void BuildLevelSelection(World& w, eng::SceneLoader&) {
  EnsureAppWide(w);  // a run started past the main menu
  content::UiContent looks = FrontEndLooks(w);
  Screen s{w, looks};
  GameObject* canvas = s.Canvas("LevelSelection");
  s.Backdrop(canvas);
  auto* select = canvas->add<LevelSelection>();
  auto* catalogue = w.create("LevelsDesigning", canvas)->add<LevelDesigning>();
  catalogue->levels = content::LoadLevels(w.log()).data.levels;
  // The levels must be in the catalogue by now, since the icons are registered from that list.
  content::RegisterItemIcons(w.log(), catalogue->levels);  // the cards' cargo pictures
  select->levels_info = catalogue;
  // Names are added in the order of the enum, so an item's place in the enum is also its place in
  // this list. Each text is looked up as "Cargo" followed by the enum name, so a new item needs a
  // matching entry in the content.
  for (ItemName item : eng::enum_values<ItemName>())
    select->cargo_names.push_back(s.looks.Text("Cargo" + std::string(eng::enum_name(item))));
  // The trailing space separates the label from the time that follows it.
  select->best_time_label = s.looks.Text("LevelBestTime") + " ";
  s.Text(canvas, "Title", "ScreenTitle", "LevelTitle");
  for (int i = 0; i < LevelSelection::kPageSize; ++i) {
    LevelButton b;
    GameObject* card = s.Widget(canvas, "LevelButton" + std::to_string(i), "LevelCard");
    // The 1.5 centres a row of four: x is -420, -140, 140 and 420. Another page size needs another
    // middle value.
    card->get<ui::RectTransform>()->anchored_position = {(static_cast<float>(i) - 1.5f) * 280.0f, 30};
    card->add<ui::Animator>();
    // The argument is the card's slot on the page, not a level number, so the handler has to take
    // the current page into account.
    card->add<ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(select), "LevelStart", std::to_string(i), {}});
    b.parent = card;
    GameObject* highlight = s.Widget(card, "Highlight", "LevelHighlight");
    highlight->set_active(false);
    b.highlight = highlight;
    b.title = s.Widget(card, "Title", "LevelTitle")->get<ui::Text>();
    GameObject* weather = s.Widget(card, "Weather", "LevelWeather");
    std::vector<std::string> symbols;
    for (WeatherType t : eng::enum_values<WeatherType>()) symbols.push_back("icons/Weather" + std::string(eng::enum_name(t)));
    // The symbols are registered before an image names them. The name is put together again in the
    // loop below and must come out the same there.
    content::RegisterPictures(w.log(), symbols);
    // Each card gets an icon for every weather type, in enum order, and its parent goes into
    // `b.weather`.
    for (WeatherType t : eng::enum_values<WeatherType>()) {
      GameObject* icon = s.Widget(weather, std::string(eng::enum_name(t)), "WeatherIcon");
      icon->get<ui::Text>()->text = std::string(eng::enum_name(t));
      // The weather's symbol at the pill's left.
      GameObject* sym = s.Widget(icon, "Symbol", "WeatherSymbol");
      auto* img = sym->get<ui::Image>() ? sym->get<ui::Image>() : sym->add<ui::Image>();
      img->sprite = "icons/Weather" + std::string(eng::enum_name(t));
      img->color = {1, 1, 1, 1};
    }
    b.weather = weather;
    GameObject* cargo = s.Widget(card, "Cargo", "LevelCargo");
    s.Widget(cargo, "Name", "LevelCargoName");
    b.icon = cargo->get<ui::Image>();
    b.time = s.Widget(card, "Time", "LevelTime")->get<ui::Text>();
    b.cash = s.Widget(card, "Cash", "LevelCash")->get<ui::Text>();
    b.start_btn = s.Widget(card, "Start", "LevelStartBadge");
    b.lock_btn = s.Widget(card, "Lock", "LevelLock");
    b.rewarded_video_btn = s.Button(card, "VideoUnlockButton", select, "ShowRewardedVideo", std::to_string(i),
                                    {0.5f, 0}, {0, 20}, {220, 70});
    // The entry is copied into the list, so its fields must be filled before this point. Its index
    // equals the slot number given to the card's click and video handlers.
    select->level_btn.push_back(b);
  }
  // The two page buttons share one method and pass the step as text, -1 or 1.
  select->back_btn = s.Button(canvas, "PreviousPageButton", select, "LevelUpdate", "-1", {0, 0.5f}, {12, 30}, {70, 160});
  select->next_btn = s.Button(canvas, "NextPageButton", select, "LevelUpdate", "1", {1, 0.5f}, {-12, 30}, {70, 160});
  // The method here is "ControlHandling", without the s that MainMenu and ModeSelection have in
  // theirs; the string has to match exactly.
  s.Button(canvas, "BackButton", select, "ControlHandling", "Back", {0, 0}, {170, 70}, {240, 84});
  s.Button(canvas, "StoreButton", select, "ControlHandling", "Store", {1, 0}, {-170, 70}, {240, 84});
  GameObject* offline = s.Widget(canvas, "ConnectionError", "MessagePanel");
  GameObject* card = s.Card(offline, "ConnectionTitle", "ConnectionBody");
  s.Button(card, "MessageOkButton", select, "CloseConnectionError", {}, {0.5f, 0}, {0, 30});
  // Starts hidden; LevelSelection gets the panel through `connection_error`, and its button calls
  // CloseConnectionError.
  offline->set_active(false);
  select->connection_error = offline;
}

}  // namespace

// A scene's position in this list is its index. Adding or moving an entry shifts those after it,
// so the index constants, from kStartUp to kGameplay, have to change along with it.
std::vector<eng::SceneDef> All() {
  return {
      {"StartUp", BuildStartUp},
      {"MainMenu", BuildMainMenu},
      {"ModeSelection", BuildModeSelection},
      {"LevelSelection", BuildLevelSelection},
      {"LoadingGarage", BuildLoading},
      {"Garage", BuildGarage},
      {"TruckRent", BuildTruckRent},
      {"LoadingGameplay", BuildLoading},
      {"GamePlay", BuildGameplay},
  };
}

}  // namespace scenes
