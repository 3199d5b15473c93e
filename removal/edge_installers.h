// Microsoft's Edge installer, taken from the PC itself: every Edge installation carries its own
// in <product>\Application\<version>\Installer\setup.exe. The run copies the one it needs into
// its resource folder and starts the copy, which the uninstall leaves in place when it takes
// the installation, and the original with it, away.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace vexmoor {

// What the copies are called in the resource folder. The browser's is src.
inline constexpr const char* browser_installer_name = "setup.exe";
inline constexpr const char* webview_installer_name = "webview-setup.exe";

using Version = std::array<std::uint32_t, 4>;

// Copies the installer at a path into the run's private resource folder under a name, making
// the folder on the first call, and gives the copy's full path. Nothing, and nothing copied, when
// any part of the installer cannot be read (any user may hold it, or lock a range of its bytes),
// or the handle it is read through shows no plain file (a link, a folder) or an owner other than
// SYSTEM, Administrators, TrustedInstaller or the run's own account: the run starts nothing a
// standard user could have put there. Throws RunError when it cannot make or write the copy.
using CopyInstaller =
    std::function<std::optional<std::string>(const std::string& installer, const std::string& name)>;

// "124.0.2478.80": four dot-separated decimal numbers, compared number by number (as text
// "99.0.1150.55" would sort after it). Nothing for any other name. Edge's parts have at most
// five digits; one past nine digits makes no version.
std::optional<Version> parse_version(std::string_view name);

// The installers under product_folders in the order they are tried: the first folder's, highest
// version first, then the next folder's. Each is the Installer\setup.exe of a plain folder named
// as a version, and is a plain file. A link or a folder in setup.exe's place is passed by, and so
// is a product folder that is missing or cannot be listed.
std::vector<std::string> installer_candidates(System& system, const std::vector<std::string>& product_folders);

// The installers one run uses, each looked for and copied at most once (the first candidate the
// copy takes), right before the run
// first needs it (never earlier: on a PC without Edge no folder is made at all).
class EdgeInstallers {
public:
    EdgeInstallers(System& system, CopyInstaller copy_installer);

    // src: the browser's installer (Edge, else EdgeCore) copied into the resource folder as
    // setup.exe. None found is an installer that cannot be started: StartError, naming the
    // folders searched.
    std::string browser();

    // The WebView's own installer (EdgeWebView, else EdgeCore) copied beside src under its own
    // name; where it has none, src. StartError as for browser() when neither is found.
    std::string webview();

private:
    // The copy of the first candidate under product_folders that copy_installer takes.
    std::optional<std::string> copy_first(const std::vector<std::string>& product_folders, const char* name);

    System& system_;
    CopyInstaller copy_installer_;
    bool browser_looked_for_ = false;
    std::optional<std::string> browser_;
    bool webview_looked_for_ = false;
    std::optional<std::string> webview_;
};

}  // namespace vexmoor
