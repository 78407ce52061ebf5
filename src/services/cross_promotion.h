#pragma once
// Cross-promotion: a button with a picture of another of the maker's games
// that opens its store page. The pictures come as one zip archive named after
// this game's bundle identifier, downloaded from the content server into the
// data folder's "CP Plugin/", unpacked and refreshed about weekly. A failed or
// refused download is tried again a minute later, then after 2, 4, 8 ...
// minutes, at most an hour apart. With no content server configured (the default)
// nothing is downloaded and the button never shows.
//
// The download and the archive are untrusted: the engine layer's HTTP GET,
// unzip and picture decoding carry the limits; a refused archive or picture
// is logged with its reason and the last good pictures stay.
#include <string>
#include <vector>

#include "platform/net/http.h"
#include "platform/scene/signal.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

// Where the archive comes from, set once by the app from its configuration.
struct CrossPromotionConfig {
  std::string content_server;  // "https://host/path"; empty: the feature stays quiet
  std::string bundle_id = "com.longhaul.cargotruck";
  std::string store_address = "https://play.google.com";  // + "/store/apps/details?id=..."
};

class UpdateManager;

// Paths, download, unpacking and retry. One shared instance; survives scene loads.
class CPPluginInitializer : public eng::Component {
  ENG_COMPONENT(CPPluginInitializer)
 public:
  static inline eng::Ref<CPPluginInitializer> instance;
  static inline CrossPromotionConfig config;

  eng::Ref<UpdateManager> updateManager;
  std::string bundleID = config.bundle_id;
  std::string downloadDirectoryPath;
  std::string fileToDownLoadPath;
  std::string downloadedFilePath;
  bool loadInSequence = true;
  // The first retry's delay; each failure in a row doubles it, up to kLongestRetrySeconds.
  float timeToRecheckInSecondsIfDownloadFails = 60.0f;
  static constexpr float kLongestRetrySeconds = 3600.0f;
  bool downloadedSuccessfully = false;
  eng::HttpLimits limits = ArchiveLimits();  // what one download may take

  static eng::HttpLimits ArchiveLimits();
  void on_created() override;
  void on_shown() override;
  void on_destroyed() override;

  void InitiaLizeDirectories();
  eng::Routine DownloadAndSaveZip(float loadTime);
  void DeleteAndRedownload();
  bool ArchivePresent() const;

 private:
  void Downloaded(std::vector<std::uint8_t> body);
  // Logs `text` + the delay + " seconds" and tries again after it.
  void Retry(const std::string& text);
  float RetryDelay() const;
  void RemoveLeftovers();
  bool leftovers_checked_ = false;
  eng::Routine RetryLater(float delay);
  int failures_ = 0;  // failed or refused downloads in a row
};

// The weekly refresh decision, on the initializer's object.
class UpdateManager : public eng::Component {
  ENG_COMPONENT(UpdateManager)
 public:
  eng::Signal<> redownload;  // wired to DeleteAndRedownload
  int date = 0;
  int month = 0;

  void CheckForDayUpdate();
  void CheckMonthChange();
  void CheckForUpdate();
  void RedownloadFile();
  void UpdateDailyCounter();
  static int LastDayOfMonth(int month, int year);
};

// The button: picture choice, placement and store link. One shared instance per scene.
class CPPlugin : public eng::Component {
  ENG_COMPONENT(CPPlugin)
  ENG_OPERATIONS(CPPlugin)
 public:
  static inline eng::Ref<CPPlugin> instance;

  eng::Ref<UpdateManager> updateManager;
  eng::ObjectRef adButton;            // the parent of adImage
  eng::Ref<eng::ui::Image> adImage;   // scene
  std::vector<std::string> fileNames;
  int random = 0;
  bool filesLoadedAndReady = false;

  void on_created() override;
  void on_shown() override;

  void InitializeImages();
  void GetFileNames();
  void LoadImage();
  // The picture's sprite name, or "" when the file is missing or refused.
  std::string LoadTexture(const std::string& FilePath);
  void OpenURL();
  void ShowAdButton(eng::GameObject* location);
  void HideAdButton();
  const std::string& shown_file() const { return shown_; }

 private:
  std::string shown_;  // the picture on the button now; its name is the link
};

// A screen's spot for the button: shows it there a moment after the screen shows.
class CPHandling : public eng::Component {
  ENG_COMPONENT(CPHandling)
 public:
  eng::ObjectRef location;
  eng::ObjectRef moreapp;
  float wait_time = 1.0f;

  void on_shown() override;
  void on_hidden() override;

 private:
  eng::Routine ShowLater();
};
