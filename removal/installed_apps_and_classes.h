// What Windows lists of the browser's programs in the registry, in HKLM and in every user's hive
// the run reaches: installed-apps entries (a web app's among them), Edge's own keys in Classes
// (program IDs, web apps' protocols, Applications\msedge.exe), and the file types' "Open with"
// values that name one of them once it is gone. Each is judged by the program it starts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace vexmoor {

// One registration: a whole key, or one value of it, by its full path ("HKLM\...", "HKCU\...",
// "HKU\<hive>\...").
struct Registration {
    std::string key;
    std::optional<std::string> value;
    bool operator==(const Registration&) const = default;
};

// At most this many keys of one Classes, or of one list of installed apps, are judged: a user can
// fill their own hive without end, and what lies past the bound stays.
inline constexpr std::size_t registry_keys_judged_at_most = 100000;

// Those there now, in the order they go, each list read once and decided before any goes:
// - each installed-apps entry whose UninstallString starts the browser's program (HKLM's two views
//   and each user's), but the browser's own entry, which goes with what the uninstall leaves;
// - in each Classes (HKLM's, shared by both views, and each user's: HKU\<sid>_Classes where that
//   hive is loaded, else the user's SOFTWARE\Classes), a key whose command starts the browser's
//   program and that is Edge's own by its name: a program ID named MSEdge..., or a web app's own
//   protocol, web+..., whose command carries --app-id=; never a key Windows or another program may
//   define (http, htmlfile, mailto, a file type). Then Applications\msedge.exe where its command
//   starts the browser's program;
// - each file type's OpenWithProgids value that names a program ID of Edge's (one that goes here,
//   or the browser's own: MSEdgeHTM, MSEdgePDF, MSEdgeMHT, a user's with a suffix) where no key of
//   that name stays for it to name.
// A key that cannot be opened is passed by, and whatever is in it stays.
std::vector<Registration> installed_apps_and_classes(System& system);

}  // namespace vexmoor
