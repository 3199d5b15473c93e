// What Windows shows of the browser after Microsoft's uninstall: Default apps' browser entry,
// what Run resolves msedge to, the elevation service, each user's taskbar pin, and what
// installed_apps_and_classes finds. Each is the browser's only where the program it names lies in
// the browser's own folder: another Edge channel (Edge Beta, Edge Dev, Edge SxS) or another
// browser keeps its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "removal/installed_apps_and_classes.h"
#include "removal/progress_log.h"
#include "removal/run_outcome.h"

namespace vexmoor {

// A command line or a path that names a program in C:\Program Files (x86)\Microsoft\Edge\, letter
// case aside: its quoted first part, else its text up to the first ".exe" that ends a word. A
// name with a "." or ".." step, or a forward slash, is no one's: it could lead anywhere.
bool names_browser_program(std::string_view command);

// A path (no command line: spaces and all are the path's) that lies in the browser's folder, by
// the same rule. A path with a quote in it names no file.
bool names_browser_path(std::string_view path);

// Those there now that are the browser's, in the order they go, with those of
// installed_apps_and_classes; decided from one look, before any goes.
std::vector<Registration> browser_registrations(System& system);

// The elevation services there now whose image path is the browser's, under the name Edge's
// installer gives or any that begins with it, as their keys spell them.
std::vector<std::string> browser_elevation_services(System& system);

// Every profile's taskbar pin path, whether or not anything is there. Throws RunError when the
// profiles folder cannot be listed.
std::vector<std::string> taskbar_pin_paths(System& system);

// Once the browser's marker is gone: deletes each elevation service with sc (" Service: {name}"
// when sc reports it deleted) and then its key, each registration (nothing logged), and each
// taskbar pin as the Desktop shortcuts go (through handles, links passed by, nothing logged; a
// profiles folder that cannot be listed is passed by, the files stage names it). Gives the pins
// left.
RunOutcome remove_shown_browser(System& system, ProgressLog& log);

}  // namespace vexmoor
