// Cross-promotion: the archive fetched from a real HTTP server on 127.0.0.1,
// unpacked and shown as a button that opens the store page; every broken or
// hostile download leaves the last good pictures and says why; the weekly
// refresh and the picture sequence.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/temp_folder.h"
#include "platform/ui/widgets.h"
#include "services/cross_promotion.h"
#include "support/python_tools.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunPython;
using testing_support::SupportScript;

// A picture of `w` x `h` pixels at `dir/name`.
void Png(const fs::path& dir, const std::string& name, int w = 6, int h = 4) {
  // A failed ASSERT_TRUE returns from this helper alone; the calling test is marked failed but
  // runs on.
  ASSERT_TRUE(RunPython({SupportScript("make_zips.py"), dir.string(), "png", name, std::to_string(w), std::to_string(h)}));
}

// Two kinds of time meet in this fixture: downloads need real time on their thread, while waits
// and retries count game time from the frames. Until lets both pass; Seconds steps game time
// without sleeping.
class CrossPromotion : public ::testing::Test {
 protected:
  void SetUp() override {
    // These statics outlive a test, so they are reset before anything is created; otherwise a test
    // could start with the instance or addresses of the one before.
    CPPluginInitializer::instance = {};
    CPPlugin::instance = {};
    CPPluginInitializer::config = {};
    w.device().set_persistent_data_path(data.str());
    // The device clock runs with game time, as a phone's runs with the frames.
    const auto start = std::chrono::system_clock::now();
    // The lambda reads w.time() on each call, so stepping frames moves the clock too: 60 frames of
    // 1/60 s put it one second past start.
    w.device().set_clock([this, start] {
      return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(w.time()));
    });
    fs::create_directories(files);
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the static references are
    // dropped while the world they refer to still exists.
    CPPluginInitializer::instance = {};
    CPPlugin::instance = {};
    CPPluginInitializer::config = {};
  }
  // The archive "<bundle>.zip" on the server with the given pictures.
  void Serve(const std::string& bundle, const std::vector<std::string>& pictures) {
    // The script takes name=path pairs after the mode. notes.txt is added to whatever pictures are
    // given, so one picture makes an archive of two files, which is the count the tests wait for
    // in the log.
    std::vector<std::string> args = {SupportScript("make_zips.py"), files.string(), "good"};
    for (const std::string& p : pictures) {
      Png(files, p);
      args.push_back(p + "=" + (files / p).string());
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // script reads it.
    std::ofstream(files / "notes.txt") << "not a picture";
    args.push_back("notes.txt=" + (files / "notes.txt").string());
    ASSERT_TRUE(RunPython(args));
    // The script writes good.zip; the rename gives it the bundle's name, under which the download
    // asks for it.
    fs::rename(files / "good.zip", files / (bundle + ".zip"));
  }
  // The config is filled in before the component exists, and the object stays inactive until its
  // fields are set, so start-up on activation sees the short limits and the 60 second retry.
  // Setting them after activation could be too late for the first download.
  CPPluginInitializer* Start(const std::string& bundle, const std::string& address) {
    CPPluginInitializer::config.content_server = address;
    CPPluginInitializer::config.bundle_id = bundle;
    CPPluginInitializer::config.store_address = "https://store.example";
    eng::GameObject* o = w.create("CPPluginInitializer");
    o->set_active(false);
    auto* init = o->add<CPPluginInitializer>();
    init->timeToRecheckInSecondsIfDownloadFails = 60.0f;
    // Limits of a second or a few let a stalled download fail quickly, well inside the 40 real
    // seconds the broken-download test allows for each case.
    init->limits.stall_seconds = 1;
    init->limits.total_timeout_ms = 4000;
    o->set_active(true);
    return init;
  }
  // The button on a screen with a spot for it.
  void Screen() {
    // The screen is built inactive and switched on last, so its components wake with the
    // references and the wait already set.
    screen = w.create("Menu");
    screen->set_active(false);
    screen->add<eng::ui::Canvas>();
    eng::GameObject* button = w.create("CPAdButton", screen);
    button->add<eng::ui::RectTransform>();
    auto* img = w.create("CPAdImage", button)->add<eng::ui::Image>();
    spot = w.create("CPSpot", screen);
    auto* rt = spot->add<eng::ui::RectTransform>();
    rt->anchored_position = {-300.0f, -200.0f};
    more = w.create("MoreGames", screen);
    auto* plugin = screen->add<CPPlugin>();
    // Just the image is wired here. The tests read adButton without assigning it, so the plugin
    // has to find the button itself.
    plugin->adImage = eng::Ref<eng::ui::Image>(img);
    auto* handling = screen->add<CPHandling>();
    handling->location = eng::ObjectRef(spot);
    handling->moreapp = eng::ObjectRef(more);
    handling->wait_time = 0.5f;
    screen->set_active(true);
  }
  // Frames until `line` is logged (real time passes for the download thread).
  bool Until(const std::string& line, double seconds = 10.0) {
    // The deadline is in real time, but the frames run meanwhile also move game time on. The log
    // is looked at before the first frame, so a line already there returns at once; a test that
    // waits for a repeated line must clear the captured log first.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (w.log().contains(line)) return true;
      w.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The last frame may have logged the line just as time ran out, so the log is checked once
    // more.
    return w.log().contains(line);
  }
  void Seconds(float s) {
    // The frame count is cut to a whole number: 1.5 seconds gives 90 frames.
    for (int i = 0; i < static_cast<int>(s * 60.0f); ++i) w.frame(1.0f / 60.0f);
  }
  std::vector<std::string> Folder() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(data / "CP Plugin")) out.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to make comparisons stable.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Order matters here: files and server take their path from served, so it must come before them.
  // Destruction runs backwards, so the world goes first, while the server and both folders still
  // exist.
  testing_support::TempFolder data{"cp-data"};
  testing_support::TempFolder served{"cp-served"};
  fs::path files = served.path();
  testing_support::LocalHttpServer server{served.str()};
  eng::World w;
  eng::GameObject* screen = nullptr;
  eng::GameObject* spot = nullptr;
  eng::GameObject* more = nullptr;
};

TEST_F(CrossPromotion, FirstStartFetchesUnpacksAndTheNextScreenShowsTheButtonThatOpensTheStorePage) {
  Serve("com.longhaul.test", {"com.other.game.png"});
  CPPluginInitializer* init = Start("com.longhaul.test", server.url("/files"));
  ASSERT_TRUE(Until("CP Plugin: unpacked 2 files")) << w.log().contains("CP Plugin");
  EXPECT_TRUE(w.log().contains("************* CP Plugin: Downloading"));
  EXPECT_TRUE(w.log().contains("************* CP Plugin: Download Complete"));
  EXPECT_TRUE(init->downloadedSuccessfully);
  // The archive itself stays in the folder beside the two files unpacked from it.
  EXPECT_EQ(Folder(), (std::vector<std::string>{"com.longhaul.test.zip", "com.other.game.png", "notes.txt"}));
  EXPECT_TRUE(init->object().survives_scene_loads());

  Screen();
  EXPECT_TRUE(w.log().contains("****** CP Plugin: Loaded File: com.other.game.png"));
  EXPECT_TRUE(w.log().contains("****** CP Plugin: Files Loaded And Ready: True"));
  CPPlugin* plugin = CPPlugin::instance.get();
  ASSERT_NE(plugin, nullptr);
  // rfind with position 0 is a prefix test: the sprite name must begin with this text but may go
  // on after it.
  EXPECT_EQ(plugin->adImage->sprite.rfind("cp:com.other.game.png", 0), 0u);
  EXPECT_FALSE(plugin->adButton->active_self());  // until the spot's wait is over
  // 0.6 seconds is just past the 0.5 second wait_time set in Screen; the button then sits at the
  // spot's position and the MoreGames object is hidden.
  Seconds(0.6f);
  ASSERT_TRUE(plugin->adButton->active_self());
  EXPECT_EQ(plugin->adButton->get<eng::ui::RectTransform>()->anchored_position, eng::Vec2(-300.0f, -200.0f));
  EXPECT_FALSE(more->active_self());
  plugin->invoke("OpenURL");
  // The store id is the picture's file name without its extension.
  EXPECT_EQ(w.device().last_opened_url(), "https://store.example/store/apps/details?id=com.other.game");
  screen->set_active(false);
  EXPECT_FALSE(plugin->adButton->active_self());
}

TEST_F(CrossPromotion, OfflineWithNoServerOrNoBundleNothingIsFetchedAndTheButtonStaysHidden) {
  Start("com.longhaul.test", "");
  Screen();
  // One second is twice the button's wait, so a button still hidden afterwards is not merely
  // waiting.
  Seconds(1.0f);
  EXPECT_TRUE(w.log().contains("CP Plugin: no content server configured"));
  EXPECT_TRUE(w.log().contains("CP Plugin Not Initialized"));
  EXPECT_FALSE(w.log().contains("Downloading"));
  EXPECT_FALSE(CPPlugin::instance->adButton->active_self());
  EXPECT_TRUE(more->active_self());  // the maker's own button stays
  EXPECT_TRUE(fs::is_directory(data / "CP Plugin"));

  CPPluginInitializer::config.bundle_id = "";
  w.create("Another")->add<CPPluginInitializer>();
  EXPECT_TRUE(w.log().contains("Please provice bundle id"));
}

TEST_F(CrossPromotion, AFailedDownloadIsRetriedAMinuteLaterThenLaterEachTimeUntilItComes) {
  Serve("com.longhaul.test", {"com.other.game.png"});
  CPPluginInitializer* init = Start("com.longhaul.test", server.url("/nowhere"));
  ASSERT_TRUE(Until("************* CP Plugin: Retrying in 60 seconds"));  // an HTTP error
  EXPECT_TRUE(w.log().contains("HTTP 404"));
  // Nothing is expected to listen on port 1, so the connection itself fails instead of returning
  // an HTTP status. The path is changed during the wait, which works because the retry reads it
  // when it fires.
  init->fileToDownLoadPath = "http://127.0.0.1:1/com.longhaul.test.zip";
  // 59 seconds stays short of the 60 second wait, and the 1.5 after it crosses it; the 119 and 1.5
  // below do the same for 120.
  Seconds(59.0f);
  EXPECT_FALSE(w.log().contains("Retrying in120"));
  Seconds(1.5f);
  ASSERT_TRUE(Until("************* CP Plugin: Retrying in120 seconds"));  // a network error: no space
  init->fileToDownLoadPath = server.url("/files/com.longhaul.test.zip");
  Seconds(119.0f);
  EXPECT_FALSE(w.log().contains("CP Plugin: unpacked"));
  Seconds(1.5f);
  ASSERT_TRUE(Until("CP Plugin: unpacked 2 files"));
  EXPECT_TRUE(init->downloadedSuccessfully);
}

// Each failure in a row doubles the wait, up to an hour; a success starts again from a minute.
TEST_F(CrossPromotion, RetriesWaitLongerEachTimeUpToAnHour) {
  CPPluginInitializer* init = Start("com.longhaul.test", server.url("/nowhere"));
  // Five doublings take 60 to 1920; the next would be 3840, so it is held at 3600, and the second
  // 3600 shows that it stays there.
  const int delays[] = {60, 120, 240, 480, 960, 1920, 3600, 3600};
  for (const int& delay : delays) {
    SCOPED_TRACE(delay);
    const std::string line = "************* CP Plugin: Retrying in " + std::to_string(delay) + " seconds";
    ASSERT_TRUE(Until(line));
    // Clearing keeps the next turn from matching an old line, above all for the two equal 3600
    // waits, and lets the check below see just the downloads begun during this wait.
    w.log().clear_captured();
    Seconds(static_cast<float>(delay) - 1.0f);
    EXPECT_FALSE(w.log().contains("Downloading")) << "asked again before the wait was over";
    // The element's address is compared, not its value: the last two delays are equal, so a value
    // test would serve the archive one turn early. This is why the loop variable is a reference.
    if (&delay == &delays[std::size(delays) - 1]) {
      Serve("com.longhaul.test", {"com.other.game.png"});
      init->fileToDownLoadPath = server.url("/files/com.longhaul.test.zip");
    }
    Seconds(1.5f);
  }
  ASSERT_TRUE(Until("CP Plugin: unpacked 2 files"));
  // The earlier 60 second line has been cleared from the log, so finding one now proves that the
  // success reset the wait.
  init->fileToDownLoadPath = server.url("/nowhere");
  init->DeleteAndRedownload();
  EXPECT_TRUE(Until("************* CP Plugin: Retrying in 60 seconds"));
}

TEST_F(CrossPromotion, BrokenOrHostileDownloadsKeepTheLastGoodPicturesAndLogWhy) {
  ASSERT_TRUE(RunPython({SupportScript("make_zips.py"), files.string(), "hostile"}));
  Serve("com.longhaul.test", {"com.other.game.png"});
  CPPluginInitializer* init = Start("com.longhaul.test", server.url("/files"));
  ASSERT_TRUE(Until("CP Plugin: unpacked 2 files"));
  // Taken after a good download, this listing is what the folder must still hold after each
  // failure below.
  const std::vector<std::string> good = Folder();
  struct Case {
    const char* path;
    const char* reason;
  };
  const Case cases[] = {
      {"/stall/x.zip", "imeout"},
      {"/loop/x.zip", "redirects"},
      {"/big/x.zip", "larger than"},
      {"/drop/x.zip", ""},
      {"/files/dotdot.zip", "\"..\" in the path"},
      {"/files/absolute.zip", "absolute path"},
      {"/files/link.zip", "link"},
      {"/files/bomb.zip", "archive refused"},
      {"/files/truncated.zip", "not a readable zip"},
  };
  int retries = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The case before left a retry waiting; it is stopped so that it cannot start a second
    // download during this one.
    init->stop_all_routines();
    init->fileToDownLoadPath = server.url(c.path);
    w.log().clear_captured();
    init->DeleteAndRedownload();
    ASSERT_TRUE(Until("CP Plugin: Retrying in", 40.0));
    ++retries;
    EXPECT_TRUE(w.log().contains(c.reason));
    // Despite its name, DeleteAndRedownload must leave the old files in place when the new
    // download fails.
    EXPECT_EQ(Folder(), good);
  }
  EXPECT_FALSE(fs::exists(data / "evil.png"));
  EXPECT_FALSE(fs::exists(data.path().parent_path() / "evil.png") &&
               fs::last_write_time(data.path().parent_path() / "evil.png") > fs::last_write_time(data / "CP Plugin"));
  // The pictures still show.
  Screen();
  EXPECT_TRUE(CPPlugin::instance->filesLoadedAndReady);
}

TEST_F(CrossPromotion, DamagedPicturesAreRefusedAndThePictureBeforeStays) {
  fs::create_directories(data / "CP Plugin");
  Png(data / "CP Plugin", "a.good.png");
  // The file opens with a PNG signature followed by 30 zero bytes, so it begins like a picture but
  // has no valid header.
  std::ofstream(data / "CP Plugin" / "b.cut.png", std::ios::binary) << "\x89PNG\r\n\x1a\n" << std::string(30, '\0');
  std::ofstream(data / "CP Plugin" / "c.text.jpg") << "hello";
  std::ofstream(data / "CP Plugin" / "com.longhaul.test.zip") << "archive";
  Start("com.longhaul.test", server.url("/files"));
  w.prefs().set_int("DailyCounter", 0);  // set up already: no download this time
  // With today stored as the last refresh, no days have passed and no weekly refresh is due.
  w.prefs().set_int("weeklyUpdate", w.device().local_now().day);
  Screen();  // the stored sequence 0 + 1: the damaged b.cut.png
  CPPlugin* plugin = CPPlugin::instance.get();
  EXPECT_TRUE(w.log().contains("CP Plugin: picture refused: b.cut.png: PNG"));
  EXPECT_FALSE(plugin->filesLoadedAndReady);
  // Each showing adds one to the stored number and wraps at the three pictures: 2 + 1 becomes 0,
  // the first name in sorted order.
  w.prefs().set_int("adImageLoadSequence", 2);  // next: a.good.png
  screen->set_active(false);
  screen->set_active(true);
  EXPECT_TRUE(plugin->filesLoadedAndReady);
  EXPECT_EQ(plugin->shown_file(), "a.good.png");
  w.prefs().set_int("adImageLoadSequence", 1);  // next: c.text.jpg, refused; a.good.png stays
  screen->set_active(false);
  screen->set_active(true);
  EXPECT_TRUE(w.log().contains("CP Plugin: picture refused: c.text.jpg"));
  // The refused file changes neither the shown name nor the ready flag, unlike the first refusal,
  // when there was no earlier picture to keep.
  EXPECT_EQ(plugin->shown_file(), "a.good.png");
  EXPECT_TRUE(plugin->filesLoadedAndReady);
}

TEST_F(CrossPromotion, PicturesComeInSequenceAndNameTheirStorePage) {
  fs::create_directories(data / "CP Plugin");
  for (const char* n : {"abc.png", "def.jpg", "ghi.png"}) Png(data / "CP Plugin", n);
  std::ofstream(data / "CP Plugin" / "com.longhaul.test.zip") << "archive";
  Start("com.longhaul.test", server.url("/files"));
  Screen();
  std::vector<int> shown = {CPPlugin::instance->random};
  for (int i = 0; i < 3; ++i) {
    screen->set_active(false);
    screen->set_active(true);
    shown.push_back(CPPlugin::instance->random);
  }
  // With nothing stored the first showing gives 1, then 2, then wraps to 0. Wrapping at three
  // shows that the zip in the same folder is not counted as a picture.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
  struct Link {
    int index;
    const char* url;
  };
  for (const Link& l : {Link{0, "https://store.example/store/apps/details?id=abc"},
                        Link{1, "https://store.example/store/apps/details?id=def"}}) {
    // One less than the wanted index is stored because the showing adds one; index 0 therefore
    // needs -1.
    w.prefs().set_int("adImageLoadSequence", l.index - 1);
    screen->set_active(false);
    screen->set_active(true);
    CPPlugin::instance->OpenURL();
    EXPECT_EQ(w.device().last_opened_url(), l.url);
  }
}

// The weekly refresh on the device clock: the stored day of the last refresh,
// today's date, and what follows.
TEST(CrossPromotionRefresh, FollowsTheDayOfTheMonth) {
  struct Case {
    const char* name;
    int stored;  // "weeklyUpdate"; -1: never set up
    int month, day;
    bool refresh;
    int stored_after;
  };
  // The rows fit one rule: refresh when today is at least 7 above the stored day, so 3 to 10
  // refreshes and 3 to 9 does not. A stored day equal to the current month's length counts as 0:
  // 31 in March becomes 0, and the 7th is then due. Otherwise a stored day above today's just
  // waits, as 20 does on 5 June.
  const Case cases[] = {
      {"first time: set up, no refresh", -1, 5, 12, false, 12},
      {"a week later", 3, 5, 10, true, 10},
      {"six days later", 3, 5, 9, false, 3},
      {"31 January, in February", 31, 2, 15, false, 31},
      {"31 January, on 1 March", 31, 3, 1, false, 0},
      {"31 January, on 7 March", 31, 3, 7, true, 7},
      {"the 20th, after a change of month", 20, 6, 5, false, 20},
      {"the 20th, on the 27th", 20, 6, 27, true, 27},
      {"the 30th, in April (its last day)", 30, 4, 10, true, 10},
      {"the 29th, in a leap February", 29, 2, 3, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::World world;
    world.device().set_utc_offset(0);
    std::tm tm{};
    // tm counts years from 1900 and months from 0. The year must be a leap year for the last row,
    // where 29 is February's final day.
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = 12;
    // timegm reads the fields as UTC, and the device's offset is 0, so the test machine's time
    // zone cannot shift the date.
    auto at = std::chrono::system_clock::from_time_t(timegm(&tm));
    world.device().set_clock([at] { return at; });
    // A stored value of -1 leaves both keys unset, as on a first run.
    if (c.stored >= 0) {
      // Starting at 6 makes a single refresh visible as a wrap to 0, while no refresh leaves 6.
      world.prefs().set_int("DailyCounter", 6);
      world.prefs().set_int("weeklyUpdate", c.stored);
    }
    // The component is added after the clock and the stored values are in place, so whatever it
    // reads belongs to this row.
    auto* um = world.create("Updates")->add<UpdateManager>();
    int refreshed = 0;
    auto conn = um->redownload.connect([&] { ++refreshed; });
    um->CheckForDayUpdate();
    EXPECT_EQ(refreshed, c.refresh ? 1 : 0);
    EXPECT_EQ(world.prefs().get_int("weeklyUpdate"), c.stored_after);
    EXPECT_EQ(world.prefs().get_int("DailyCounter"), c.stored < 0 ? 0 : (c.refresh ? 0 : 6));  // wraps at 7
    EXPECT_EQ(um->date, c.day);
    EXPECT_EQ(um->month, c.month);
  }
}

}  // namespace
