/*
 * Fetches a zip of pictures from a content server, unpacks it into a folder under the device's
 * persistent data path, and shows one picture on a button that opens the matching store page. The
 * initializer owns the folder, the download and its retries. The update manager on the same object
 * asks it for a fresh archive through a signal, about a week after the last request. The button
 * component reads the unpacked files, registers one as a sprite and derives the store id from its
 * file name. Screens show and hide that button through the static instances, which the components
 * claim in on_created.
 */
#include "services/cross_promotion.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "platform/archive/unzip.h"
#include "platform/files/regular_file.h"
#include "platform/image/decode.h"
#include "platform/net/http.h"
#include "platform/prefs/pref_store.h"
#include "platform/render/texture.h"

namespace fs = std::filesystem;

namespace {

// 8 MiB (8 × 1,048,576 bytes), the most LoadTexture will read for one picture.
constexpr std::size_t kMaxPictureBytes = 8u << 20;
constexpr std::size_t kMaxArchiveBytes = 2u << 20;  // a handful of button pictures

// %g drops trailing zeros, so the log reads 10 for 10.0 and 0.5 for 0.5.
std::string Seconds(float s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s));
  return buf;
}

// Percent-escapes everything but the unreserved characters of an address.
std::string Escape(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    // Plain char may be signed; without the cast a byte above 127 would shift to a negative index
    // into hex. Byte 0xC3 gives 12 and 3, so "%C3", and '/' (0x2F) gives "%2F".
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
        u == '_' || u == '~') {
      out += c;
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

// The comparison is case-sensitive: "a.png" counts, "a.PNG" does not. The listing and the clean-up
// after a download share this test, so they agree on which files are pictures.
bool IsPicture(const fs::path& p) { return p.extension() == ".png" || p.extension() == ".jpg"; }

// A bundle identifier names a file: letters, digits, '.', '-' and '_' only.
bool SafeBundleId(const std::string& id) {
  // Refusing a leading dot rules out "." and ".." as well as hidden names, and the length limit
  // leaves room for the suffixes added later, such as ".zip" and the process number.
  if (id.empty() || id.size() > 200 || id.front() == '.') return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

// Tells a key that was never stored from one that holds 0. DailyCounter starts at 0 and returns to
// it, so its value alone could not mark the first run.
bool HasKey(const eng::PrefStore& prefs, std::string_view key) {
  for (const auto& e : prefs.all())
    if (e.key == key) return true;
  return false;
}

}  // namespace

// ---- initializer ----

eng::HttpLimits CPPluginInitializer::ArchiveLimits() {
  eng::HttpLimits l;
  l.max_bytes = kMaxArchiveBytes;
  return l;
}

// Without a bundle id the object stays but never claims the instance, so on_shown returns at once.
// A second initializer destroys its own object and leaves the first in charge.
void CPPluginInitializer::on_created() {
  if (bundleID.empty()) {
    world().log().info("Please provice bundle id");
    return;
  }
  if (auto* other = instance.get(); other && other != this) {
    world().destroy(&object());
    return;
  }
  instance = eng::Ref<CPPluginInitializer>(this);
  auto* um = object().get<UpdateManager>();
  if (!um) um = object().add<UpdateManager>();
  updateManager = eng::Ref<UpdateManager>(um);
  // The handler holds a reference rather than a bare this, and checks it on each signal, so a
  // signal that comes after this component is gone does nothing.
  eng::Ref<CPPluginInitializer> self(this);
  um->redownload.connect([self] {
    if (auto* s = self.get()) s->DeleteAndRedownload();
  }).release();
  InitiaLizeDirectories();
  world().dont_destroy_on_load(&object());
}

void CPPluginInitializer::on_destroyed() {
  // A duplicate that destroys itself also comes through here; the comparison keeps it from
  // clearing the surviving component's registration.
  if (instance.get() == this) instance = {};
}

// Runs on creation and again at each showing, so the paths follow the current configuration. With
// bundle id com.a.b the request goes to the server address plus "/com.a.b.zip", and the archive is
// kept as com.a.b.zip in the folder. An empty data path or server leaves an empty string, which
// on_shown takes as a reason not to download.
void CPPluginInitializer::InitiaLizeDirectories() {
  const std::string& data = world().device().persistent_data_path();
  if (data.empty()) {
    downloadDirectoryPath.clear();
    return;
  }
  downloadDirectoryPath = data + "/CP Plugin/";
  std::error_code ec;
  fs::create_directories(downloadDirectoryPath, ec);
  if (ec) world().log().error("CP Plugin: cannot create " + downloadDirectoryPath + ": " + ec.message());
  RemoveLeftovers();
  const std::string& server = config.content_server;
  fileToDownLoadPath = server.empty() ? std::string() : server + "/" + Escape(bundleID) + ".zip";
  downloadedFilePath = downloadDirectoryPath + bundleID + ".zip";
}

// What a download or an unpack killed half-way left: its temporary folder and
// the partial archive, once the game that wrote them is gone.
void CPPluginInitializer::RemoveLeftovers() {
  // The sweep is done once per component, although this is called at every showing. The id is
  // checked first because it becomes part of the paths that are deleted.
  if (leftovers_checked_ || !SafeBundleId(bundleID)) return;
  leftovers_checked_ = true;
  int removed = eng::RemoveStaleUnpacks(downloadDirectoryPath);
  removed += eng::RemoveLeftovers(downloadDirectoryPath, bundleID + ".zip.", ".part");
  std::error_code ec;
  removed += fs::remove(downloadDirectoryPath + bundleID + ".zip.part", ec) ? 1 : 0;  // an older build's name
  if (removed > 0) world().log().info("CP Plugin: removed " + std::to_string(removed) + " leftovers of an unfinished download");
}

// Downloaded moves the archive to this path only after it unpacked, so a file here means that a
// complete set of pictures was delivered. File system errors count as absent instead of throwing.
bool CPPluginInitializer::ArchivePresent() const {
  std::error_code ec;
  return !downloadedFilePath.empty() && fs::is_regular_file(downloadedFilePath, ec);
}

void CPPluginInitializer::on_shown() {
  if (instance.get() != this) return;
  InitiaLizeDirectories();
  if (bundleID.empty()) return;
  if (!SafeBundleId(bundleID)) {
    world().log().error("CP Plugin: the bundle id \"" + bundleID + "\" cannot name a file");
    return;
  }
  if (downloadDirectoryPath.empty() || fileToDownLoadPath.empty()) {
    world().log().info("CP Plugin: no content server configured");
    return;
  }
  // With an archive in place only the weekly check runs, and it may still ask for a new download;
  // without one the download starts at once.
  if (ArchivePresent()) {
    if (auto* um = updateManager.get()) um->CheckForDayUpdate();
  } else {
    start_routine(DownloadAndSaveZip(0.0f));
  }
}

eng::Routine CPPluginInitializer::DownloadAndSaveZip(float loadTime) {
  co_await eng::wait_seconds(loadTime);
  world().log().info("************* CP Plugin: Downloading");
  // The routine and the callback share ownership of the slot, so an answer arriving after the
  // routine has ended still has somewhere valid to be written.
  auto answer = std::make_shared<std::optional<eng::HttpResult>>();
  world().service<eng::HttpService>().get(
      fileToDownLoadPath, [answer](eng::HttpResult r) { *answer = std::move(r); }, limits);
  while (!answer->has_value()) co_await eng::next_frame();
  eng::HttpResult r = std::move(**answer);
  if (r.error == eng::HttpError::Network) {
    world().log().error(r.error_text);
    Retry("************* CP Plugin: Retrying in");
  } else if (r.error == eng::HttpError::Http) {
    world().log().error(r.error_text);
    Retry("************* CP Plugin: Retrying in ");
  } else {
    world().log().info("************* CP Plugin: Download Complete");
    Downloaded(std::move(r.body));
  }
}

// Doubles the base delay for each failure in a row, up to the cap. With a base of 10 seconds, no
// failures give 10, one gives 20 and three give 80. The loop stops once the cap is reached, so a
// long run of failures cannot overflow the float.
float CPPluginInitializer::RetryDelay() const {
  float delay = timeToRecheckInSecondsIfDownloadFails;
  for (int i = 0; i < failures_ && delay < kLongestRetrySeconds; ++i) delay *= 2.0f;
  return std::min(delay, kLongestRetrySeconds);
}

void CPPluginInitializer::Retry(const std::string& text) {
  // The delay is taken before the failure is counted, so the first retry waits the plain base
  // delay.
  const float delay = RetryDelay();
  ++failures_;
  start_routine(RetryLater(delay));
  world().log().info(text + Seconds(delay) + " seconds");
}

// The wait runs in game time and by the device clock: a game stepping faster
// than real time (headless) does not ask the server any sooner. A clock set
// back before the failure does not hold the next try off either.
eng::Routine CPPluginInitializer::RetryLater(float delay) {
  const auto failed_at = world().device().utc_now();
  const auto due = failed_at + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                   std::chrono::duration<double>(delay));
  co_await eng::wait_seconds(delay);
  // If 60 game seconds passed in 6 real ones, the clock is still 54 seconds short of due, and the
  // loop looks again every half game second until it gets there.
  for (auto now = world().device().utc_now(); now < due && now >= failed_at; now = world().device().utc_now())
    co_await eng::wait_seconds(0.5f);
  start_routine(DownloadAndSaveZip(0.0f));
}

// The order matters: write, unpack, prune, rename. A failure in either of the first two steps
// removes the partial file and schedules a retry before the pruning starts, so the older pictures
// and the older archive are not deleted.
void CPPluginInitializer::Downloaded(std::vector<std::uint8_t> body) {
  // Written beside the archive and moved into place only once it unpacked
  // whole; named after this process, so a later start knows a leftover.
  const std::string part = downloadedFilePath + "." + std::to_string(::getpid()) + ".part";
  std::error_code ec;
  {
    // Whatever an earlier run left under that name goes first: a link is not followed.
    fs::remove(part, ec);
    std::string why;
    if (!eng::WriteRegularFile(part, body.data(), body.size(), why)) {
      fs::remove(part, ec);
      world().log().error("CP Plugin: cannot write " + part + ": " + why);
      Retry("************* CP Plugin: Retrying in ");
      return;
    }
  }
  eng::UnzipResult u = eng::UnzipToFolder(part, downloadDirectoryPath);
  if (!u.ok) {
    fs::remove(part, ec);
    world().log().error("CP Plugin: archive refused: " + u.reason + "; the last pictures stay");
    Retry("************* CP Plugin: Retrying in ");
    return;
  }
  // Pictures of an older archive that the new one dropped go now.
  for (const auto& e : fs::directory_iterator(downloadDirectoryPath, ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || !IsPicture(e.path())) continue;
    // Only pictures are candidates for removal, so the kept archive and the partial file in the
    // same folder survive this loop.
    if (std::find(u.files.begin(), u.files.end(), name) == u.files.end()) fs::remove(e.path(), ec);
  }
  // Both names are in one folder, so the rename replaces the older archive in a single step. If it
  // fails, the unpacked pictures still serve this run through downloadedSuccessfully.
  fs::rename(part, downloadedFilePath, ec);
  if (ec) world().log().error("CP Plugin: cannot keep the archive: " + ec.message());
  downloadedSuccessfully = true;
  failures_ = 0;
  world().log().info("CP Plugin: unpacked " + std::to_string(u.files.size()) + " files");
}

void CPPluginInitializer::DeleteAndRedownload() {
  // The folder is not emptied first: the pictures there stay until a new
  // archive has come and unpacked whole, and then it replaces them.
  start_routine(DownloadAndSaveZip(0.0f));
}

// ---- weekly refresh ----

int UpdateManager::LastDayOfMonth(int m, int year) {
  // Gregorian leap rule for February: 2024 gives 29, 1900 gives 28 because it divides by 100 but
  // not by 400, and 2000 gives 29.
  switch (m) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    default: return 31;
  }
}

// weeklyUpdate holds a day of the month, not a full date. The first run only stores today and
// returns, since the archive has just been found in place. The month check must come before the
// update check, because it may rewrite the stored day which that one compares.
void UpdateManager::CheckForDayUpdate() {
  eng::LocalDateTime now = world().device().local_now();
  date = now.day;
  month = now.month;
  eng::PrefStore& prefs = world().prefs();
  if (!HasKey(prefs, "DailyCounter")) {
    eng::PrefTransaction t(prefs);
    prefs.set_int("DailyCounter", 0);
    prefs.set_int("weeklyUpdate", date);
    t.commit();
    return;
  }
  CheckMonthChange();
  CheckForUpdate();
}

void UpdateManager::CheckMonthChange() {
  eng::PrefStore& prefs = world().prefs();
  if (prefs.get_int("weeklyUpdate") == LastDayOfMonth(month, world().device().local_now().year))
    prefs.set_int("weeklyUpdate", 0);
}

// With 10 stored, the 16th gives 6 and nothing happens, while the 17th gives 7 and asks for a new
// archive. The day is recorded when the download is requested, not when it succeeds; failures
// after that are left to the initializer's own retries.
void UpdateManager::CheckForUpdate() {
  eng::PrefStore& prefs = world().prefs();
  // A negative difference (the month changed) waits for a later day.
  if (date - prefs.get_int("weeklyUpdate") < 7) return;
  eng::PrefTransaction t(prefs);
  RedownloadFile();
  prefs.set_int("weeklyUpdate", date);
  t.commit();
}

void UpdateManager::RedownloadFile() {
  redownload.emit();
  UpdateDailyCounter();
}

void UpdateManager::UpdateDailyCounter() {
  eng::PrefStore& prefs = world().prefs();
  // Cycles through 0 to 6: a stored 6 becomes 7 % 7 = 0.
  prefs.set_int("DailyCounter", (prefs.get_int("DailyCounter") + 1) % 7);
}

// ---- the button ----

void CPPlugin::on_created() {
  if (auto* other = instance.get(); other && other != this) {
    world().destroy(&object());
    return;
  }
  instance = eng::Ref<CPPlugin>(this);
  if (auto* init = CPPluginInitializer::instance.get()) updateManager = init->updateManager;
  // The button is the parent of the picture's object. It is hidden here and stays so until
  // ShowAdButton finds a picture loaded.
  if (auto* img = adImage.get()) adButton = eng::ObjectRef(img->object().parent());
  if (auto* b = adButton.get()) b->set_active(false);
}

void CPPlugin::on_shown() {
  if (instance.get() != this) return;
  auto* init = CPPluginInitializer::instance.get();
  // Either sign will do: the flag covers a download finished in this run, the archive one from an
  // earlier run. If neither holds, CPHandling tries again when a screen shows its spot.
  if (init && (init->downloadedSuccessfully || init->ArchivePresent())) {
    InitializeImages();
  } else {
    world().log().info("CP Plugin Not Initialized");
  }
}

void CPPlugin::InitializeImages() {
  GetFileNames();
  const int count = static_cast<int>(fileNames.size());
  auto* init = CPPluginInitializer::instance.get();
  if (count > 0) {
    if (!init || init->loadInSequence) {
      // Continues from the index stored last time. With three files, a stored 1 gives 2, and a
      // stored 2 gives 3, which wraps to 0. The same test catches an old index that is too large
      // after a new archive brought fewer pictures.
      random = world().prefs().get_int("adImageLoadSequence") + 1;
      if (random >= count || random < 0) random = 0;
    } else {
      random = world().random().range(0, count);
    }
    world().prefs().set_int("adImageLoadSequence", random);
  }
  LoadImage();
}

void CPPlugin::GetFileNames() {
  world().log().info("************* CP Plugin: Getting File Names");
  // Cleared before the early return, so a missing initializer or folder leaves an empty list, and
  // LoadImage then keeps whatever is on show.
  fileNames.clear();
  auto* init = CPPluginInitializer::instance.get();
  if (!init || init->downloadDirectoryPath.empty()) return;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(init->downloadDirectoryPath, ec)) {
    if (!e.is_regular_file(ec) || !IsPicture(e.path())) continue;
    fileNames.push_back(e.path().filename().string());
  }
  // Sorted, so the sequence is the same on every file system.
  std::sort(fileNames.begin(), fileNames.end());
  for (const std::string& n : fileNames) world().log().info("****** CP Plugin: Loaded File: " + n);
}

void CPPlugin::LoadImage() {
  if (fileNames.empty()) return;
  auto* init = CPPluginInitializer::instance.get();
  if (!init) return;
  world().log().info("Loading Images");
  // The clamp keeps the index inside the list whatever was chosen: with three files, an index of 3
  // would become 2.
  const std::string& name = fileNames[static_cast<std::size_t>(std::clamp(random, 0, static_cast<int>(fileNames.size()) - 1))];
  std::string sprite = LoadTexture(init->downloadDirectoryPath + "/" + name);
  if (sprite.empty()) return;  // refused: the picture shown before stays
  if (auto* img = adImage.get()) img->sprite = sprite;
  // Set only once the picture has decoded, because OpenURL builds the store id from this name; the
  // link therefore matches the picture on show.
  shown_ = name;
  filesLoadedAndReady = true;
  world().log().info("****** CP Plugin: Files Loaded And Ready: True");
}

// Returns the name of a newly registered sprite, or an empty string when the file cannot be read
// within the size limit or does not decode.
std::string CPPlugin::LoadTexture(const std::string& FilePath) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (eng::ReadRegularFile(FilePath, kMaxPictureBytes, bytes, why) != eng::ReadStatus::Ok) {
    world().log().warning("CP Plugin: picture refused: " + why);
    return {};
  }
  eng::DecodedImage d = eng::DecodeImage(bytes.data(), bytes.size());
  if (!d.ok) {
    world().log().warning("CP Plugin: picture refused: " + fs::path(FilePath).filename().string() + ": " + d.reason);
    return {};
  }
  // The counter makes every sprite name unique: a.png becomes "cp:a.png#1" and, loaded again,
  // "cp:a.png#2". A refreshed picture with an unchanged file name thus does not reuse the earlier
  // sprite's name.
  static int loaded = 0;
  std::string name = "cp:" + fs::path(FilePath).filename().string() + "#" + std::to_string(++loaded);
  eng::TexturePtr tex = eng::textures::from_top_down_rows(d.width, d.height, d.rgba, name);
  eng::register_sprite(name, tex);
  return name;
}

// The picture's file name without its extension is the store id: "com.a.b.png" opens the page of
// com.a.b. Nothing happens before a picture has loaded.
void CPPlugin::OpenURL() {
  std::string id = shown_;
  if (id.empty()) return;
  auto strip = [&id](std::string_view ext) {
    if (id.size() > ext.size() && id.compare(id.size() - ext.size(), ext.size(), ext) == 0) {
      id.resize(id.size() - ext.size());
      return true;
    }
    return false;
  };
  // At most one extension is removed, so "a.jpg.png" becomes "a.jpg".
  if (!strip(".png")) strip(".jpg");
  world().device().open_url(CPPluginInitializer::config.store_address + "/store/apps/details?id=" + Escape(id));
}

// Does nothing until a picture is ready. With a location, the button takes over its anchors, pivot
// and position but keeps its own size setting; with null it appears where it last was.
void CPPlugin::ShowAdButton(eng::GameObject* location) {
  eng::GameObject* b = adButton.get();
  if (!filesLoadedAndReady || !b) return;
  b->set_active(true);
  if (!location) return;
  auto* to = b->get<eng::ui::RectTransform>();
  auto* at = location->get<eng::ui::RectTransform>();
  if (to && at) {
    to->anchor_min = at->anchor_min;
    to->anchor_max = at->anchor_max;
    to->pivot = at->pivot;
    to->anchored_position = at->anchored_position;
  }
}

void CPPlugin::HideAdButton() {
  // Before a picture is ready the button has not been shown since on_created hid it, so there is
  // nothing to undo.
  if (!filesLoadedAndReady) return;
  if (auto* b = adButton.get()) b->set_active(false);
}

eng::OperationTable CPPlugin::describe_operations() { return eng::OperationTable().add("OpenURL", &CPPlugin::OpenURL); }

// ---- a screen's spot ----

void CPHandling::on_shown() { start_routine(ShowLater()); }

eng::Routine CPHandling::ShowLater() {
  co_await eng::wait_seconds(wait_time);
  // Looked up after the wait, not before, since the button component may have come or gone in the
  // meantime.
  auto* button = CPPlugin::instance.get();
  if (!button) co_return;
  // Pictures that came while this screen was already up are taken now.
  auto* init = CPPluginInitializer::instance.get();
  if (!button->filesLoadedAndReady && init && (init->downloadedSuccessfully || init->ArchivePresent()))
    button->InitializeImages();
  // Called even if no picture could be loaded; ShowAdButton then leaves the button hidden, and the
  // check below leaves the other button as it is.
  button->ShowAdButton(location.get());
  // The maker's more-games button gives way only to a button that shows.
  if (button->filesLoadedAndReady)
    if (auto* m = moreapp.get()) m->set_active(false);
}

void CPHandling::on_hidden() {
  if (auto* button = CPPlugin::instance.get()) button->HideAdButton();
}
