// Edge's footprint on a PC: every folder, file, registry key, value, name and app ID the run
// removes, keeps or looks at, each named once here, so that the stages and the end state find
// the same things. Registry keys are under HKEY_LOCAL_MACHINE unless said otherwise; the reg
// tool gets them with "HKLM\" before. Defined in edge_footprint.cpp, in this order: a path is
// built only from those before it.
#pragma once

#include <string>
#include <string_view>

namespace vexmoor {

// --- The roots: Windows's own folders where the run acts at all (fixed_paths.h) ---
extern const std::string program_files_x86;
extern const std::string windows_folder;
extern const std::string microsoft_folder;
extern const std::string program_data_folder;
extern const std::string program_data_microsoft;
extern const std::string system_folder;
extern const std::string system_apps_folder;
extern const std::string profiles_folder;

// --- The browser ---
extern const std::string edge_folder;
extern const std::string edge_application_folder;
// The browser's installed files are there while this file exists.
extern const std::string edge_install_marker;
// Beside the marker, the browser itself: an installer that ended part-way can leave either.
extern const std::string edge_browser_exe;
extern const std::string edge_data_file;
extern const std::string browser_key;
// Where each installation keeps its own installer, below <product>\Application\<version>.
extern const std::string installer_in_version;

// --- The engine the browser, the WebView and other programs share (current Windows) ---
extern const std::string edge_core_folder;

// --- The WebView runtime ---
extern const std::string webview_product_folder;
// The WebView runtime is there while this folder exists.
extern const std::string edge_webview_folder;

// --- Edge Update ---
extern const std::string updater_folder;
extern const std::string updater_exe;
extern const std::string updater_data_folder;
extern const std::string updater_key;
// Below updater_key: the programs Edge Update serves, one key per app ID in each.
extern const std::string updater_clients_key;
inline constexpr const char* updater_registrations[] = {"Clients", "ClientState", "ClientStateMedium"};
// Edge Update's names for what it serves.
inline constexpr const char* browser_app = "{56EB18F8-B008-4CBD-B6D2-8C97FE7E9062}";
inline constexpr const char* webview_app = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr const char* updater_app = "{F3C4FE00-EFD5-403B-9569-398A20F1BA4A}";
// The version Edge Update has on record for an app (a value of its Clients key).
inline constexpr const char* updater_version_value = "pv";
extern const std::string services_key;
inline constexpr const char* edge_service_names[] = {"edgeupdate", "edgeupdatem"};
// A task's own name (after its last backslash) that is one of Edge Update's update tasks.
inline constexpr const char* updater_task_prefix = "MicrosoftEdgeUpdateTask";

// --- Windows's list of installed apps (its 32-bit view, where Edge's installers write) ---
extern const std::string uninstall_key;
extern const std::string browser_uninstall_entry;
extern const std::string webview_uninstall_entry;
extern const std::string updater_uninstall_entry;
// An MSI install's record is named by its product code and says this, and WindowsInstaller 1.
inline constexpr const char* msi_display_name = "Microsoft Edge";

// --- The old, pre-Chromium Edge's executable, which Microsoft's installer asks for ---
extern const std::string legacy_edge_folder;
extern const std::string legacy_edge_file;

// --- Store packages: Windows's marks, one key per package below a SID ---
extern const std::string appx_store;
// The query for Edge's store packages, one fixed command: every full name that holds
// "microsoftedge", and Edge Game Assist, staged from EdgeCore, whose name holds no such word
// (name_version_architecture__publisher: Microsoft's own). -like ignores letter case.
inline constexpr std::string_view edge_package_query =
    R"(Get-AppxPackage -AllUsers | Where-Object {$_.PackageFullName -like "*microsoftedge*" -or )"
    R"($_.PackageFullName -like "Microsoft.Edge.GameAssist_*_8wekyb3d8bbwe"} | Select-Object -ExpandProperty PackageFullName)";

// --- What starts Edge again ---
extern const std::string active_setup_key;
// Under HKEY_CURRENT_USER, or a user's hive.
extern const std::string run_key;
// What Edge's Run values' names begin with, and what Edge's task names hold (case counts).
inline constexpr const char* edge_name_prefix = "MicrosoftEdge";
extern const std::string task_folder;

// --- Files, shortcuts and system folders ---
// Below each profile: its Desktop folder, and the shortcuts there, in order.
inline constexpr const char* profile_desktop = "Desktop";
inline constexpr const char* desktop_shortcut_names[] = {"edge.lnk", "Microsoft Edge.lnk"};
extern const std::string start_menu_shortcut;
// The system folder's MicrosoftEdge*.exe (case counts).
inline constexpr const char* system_executable_suffix = ".exe";
// What Edge's folders under the system apps folder are named first (case counts).
inline constexpr const char* system_app_folder_prefix = "Microsoft.MicrosoftEdge";
extern const std::string microsoft_temp_folder;

// --- What Windows shows of the browser, each judged by the program it names ---
// The native view's SOFTWARE, and the 32-bit view's copy where Windows keeps one apart.
extern const std::string software_views[2];
// Below a SOFTWARE view: the browser among Default apps' browsers, judged by open_command.
extern const std::string start_menu_internet_entry;
// Below a SOFTWARE view: the value there names start_menu_internet_entry's key.
extern const std::string registered_applications;
inline constexpr const char* registered_browser_value = "Microsoft Edge";
// Below a SOFTWARE view: what Run resolves msedge to, judged by its default value.
extern const std::string browser_app_path;
// "Open with"'s program IDs, shared by both views, judged by open_command.
extern const std::string classes_key;
inline constexpr const char* browser_program_ids[] = {"MSEdgeHTM", "MSEdgePDF", "MSEdgeMHT"};
inline constexpr const char* open_command = R"(shell\open\command)";
// Judged by its image path, under this name or any that begins with it (a versioned one).
inline constexpr const char* elevation_service_name = "MicrosoftEdgeElevationService";
inline constexpr const char* service_image_value = "ImagePath";
// Below each profile.
extern const std::string profile_taskbar_pin;
// Windows's list of installed apps in HKLM's native view and in each user's hive (uninstall_key is
// the 32-bit view's); each entry judged by this value.
extern const std::string installed_apps_key;
inline constexpr const char* uninstall_command_value = "UninstallString";
// Beside a user's hive: the hive that holds the user's Software\Classes.
inline constexpr const char* user_classes_hive_suffix = "_Classes";
// What the browser's program IDs are named first, a user's own (MSEdgeHTM.<suffix>) and a web
// app's included; other Edge channels' begin so too, and keep theirs by what they start.
inline constexpr const char* edge_program_id_prefix = "MSEdge";
// A web app's program IDs and protocols start the browser with this switch; its own protocols'
// names begin with this (in lower case).
inline constexpr const char* web_app_switch = "--app-id=";
inline constexpr const char* web_scheme_prefix = "web+";
// Below a Classes key: what "Open with" knows of msedge.exe, and each file type's program IDs.
extern const std::string browser_application;
inline constexpr const char* open_with_program_ids = "OpenWithProgids";

// --- Windows Firewall's rules: one value each, read here, deleted only through netsh ---
// A full registry path ("HKLM\..."), as the generic registry operations take it.
extern const std::string firewall_rules_key;
// A rule whose program lies in one of these goes once its program is gone.
extern const std::string* const firewall_rule_folders[4];

// --- Shortcuts a user sees, each judged by the program it starts ---
// What a shortcut's file name ends in, letter case aside.
inline constexpr const char* shortcut_suffix = ".lnk";
// Below each profile, each walked with its subfolders (the Desktop, above, without).
inline constexpr const char* profile_start_menu_programs = R"(AppData\Roaming\Microsoft\Windows\Start Menu\Programs)";
inline constexpr const char* profile_quick_launch = R"(AppData\Roaming\Microsoft\Internet Explorer\Quick Launch)";
// For all users, walked with its subfolders; the Public Desktop is the Public profile's.
extern const std::string all_users_start_menu_programs;
// Below a user's hive: the Desktop the shell shows them, a REG_EXPAND_SZ path.
inline constexpr const char* user_shell_folders_key = R"(Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders)";
inline constexpr const char* shell_folder_desktop = "Desktop";
// Each account's profile folder, below a key named by its SID.
extern const std::string profile_list_key;
inline constexpr const char* profile_image_path = "ProfileImagePath";
// The machine's own variables, which a shortcut's environment block is expanded with: the
// system's, and the native Program Files folders Windows records.
extern const std::string machine_environment_key;
extern const std::string windows_current_version_key;

}  // namespace vexmoor
