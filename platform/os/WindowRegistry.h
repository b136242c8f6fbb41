#pragma once
// "A top-level window with exactly this title exists", for the single-instance check, the
// station pairing and station switching. Each running station claims its title in a
// per-user folder ($XDG_RUNTIME_DIR/ferolund, else /tmp/ferolund-<uid>, mode 0700): a lock
// file that it holds locked while it runs, and a Unix socket on which it is asked to come
// to the front. A station that dies releases its lock with it, so no stale entry survives.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace os {

class TitleRegistry {
 public:
  virtual ~TitleRegistry() = default;
  virtual bool Exists(const std::string& title) = 0;
  // Takes the title for this process; false when another holds it. Checking and taking are
  // one step, so two stations started at the same moment cannot both get it.
  virtual bool Claim(const std::string& title) = 0;
  virtual void Release(const std::string& title) = 0;
  // Asks the holder to come to the front; false when nobody holds the title.
  virtual bool Activate(const std::string& title) = 0;
};

// The real registry in the per-user folder.
class FileTitleRegistry : public TitleRegistry {
 public:
  explicit FileTitleRegistry(std::string folder = "");  // empty: the per-user folder
  ~FileTitleRegistry() override;
  bool Exists(const std::string& title) override;
  bool Claim(const std::string& title) override;
  void Release(const std::string& title) override;
  bool Activate(const std::string& title) override;
  const std::string& folder() const { return folder_; }

 private:
  struct Holding;
  std::string folder_;
  bool usable_ = false;
  std::vector<std::unique_ptr<Holding>> held_;
};

// For tests: titles held by "other stations" are set up front; claims, releases and
// activation requests are recorded.
class FakeTitleRegistry : public TitleRegistry {
 public:
  bool Exists(const std::string& title) override { return others.count(title) || claimed.count(title); }
  bool Claim(const std::string& title) override;
  void Release(const std::string& title) override { claimed.erase(title); }
  bool Activate(const std::string& title) override;
  std::set<std::string> others;
  std::set<std::string> claimed;
  std::vector<std::string> activated;
};

// The per-user folder (created with mode 0700 when missing); empty when it is unsafe (not
// ours, or open to others) and cannot be made safe.
std::string RegistryFolder();

// The registry in use; the real one until a test installs another (null restores it).
TitleRegistry& CurrentTitleRegistry();
std::unique_ptr<TitleRegistry> SetTitleRegistry(std::unique_ptr<TitleRegistry> registry);

bool WindowTitleExists(const std::string& title);
bool ClaimWindowTitle(const std::string& title);
void ReleaseWindowTitle(const std::string& title);
bool ActivateWindowTitle(const std::string& title);

// Called, on a registry thread, when another process asks a title of ours to the front.
// The window layer passes it on to the GUI thread.
void SetWindowActivationHandler(std::function<void(const std::string& title)> handler);

}  // namespace os
