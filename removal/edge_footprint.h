// Edge's footprint on a PC: every folder, file, registry key, value, name and app ID the run
// removes, keeps or looks at, each named once here, so that the stages and the end state find
// the same things. Registry keys are under HKEY_LOCAL_MACHINE unless said otherwise; the reg
// tool gets them with "HKLM\" before.
#pragma once

#include <string>

namespace vexmoor {

// --- The roots: Windows's own folders where the run acts at all (fixed_paths.h) ---
inline const std::string program_files_x86 = R"(C:\Program Files (x86))";
inline const std::string windows_folder = R"(C:\Windows)";
inline const std::string microsoft_folder = program_files_x86 + R"(\Microsoft)";
inline const std::string program_data_microsoft = R"(C:\ProgramData\Microsoft)";
inline const std::string system_folder = windows_folder + R"(\System32)";
inline const std::string system_apps_folder = windows_folder + R"(\SystemApps)";
inline const std::string profiles_folder = R"(C:\Users)";

// --- The browser ---
inline const std::string edge_folder = microsoft_folder + R"(\Edge)";
inline const std::string edge_application_folder = edge_folder + R"(\Application)";
// The browser's installed files are there while this file exists.
inline const std::string edge_install_marker = edge_application_folder + R"(\pwahelper.exe)";
// Beside the marker, the browser itself: an installer that ended part-way can leave either.
inline const std::string edge_browser_exe = edge_application_folder + R"(\msedge.exe)";
inline const std::string edge_data_file = edge_folder + R"(\Edge.dat)";
inline const std::string browser_key = R"(SOFTWARE\WOW6432Node\Microsoft\Edge)";
// Where each installation keeps its own installer, below <product>\Application\<version>.
inline const std::string installer_in_version = R"(Installer\setup.exe)";

// --- The engine the browser, the WebView and other programs share (current Windows) ---
inline const std::string edge_core_folder = microsoft_folder + R"(\EdgeCore)";

// --- The WebView runtime ---
inline const std::string webview_product_folder = microsoft_folder + R"(\EdgeWebView)";
// The WebView runtime is there while this folder exists.
inline const std::string edge_webview_folder = webview_product_folder + R"(\Application)";

// --- Edge Update ---
inline const std::string updater_folder = microsoft_folder + R"(\EdgeUpdate)";
inline const std::string updater_exe = updater_folder + R"(\MicrosoftEdgeUpdate.exe)";
inline const std::string updater_data_folder = program_data_microsoft + R"(\EdgeUpdate)";
inline const std::string updater_key = R"(SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate)";
// Below updater_key: the programs Edge Update serves, one key per app ID in each.
inline const std::string updater_clients_key = updater_key + R"(\Clients)";
inline constexpr const char* updater_registrations[] = {"Clients", "ClientState", "ClientStateMedium"};
// Edge Update's names for what it serves.
inline constexpr const char* browser_app = "{56EB18F8-B008-4CBD-B6D2-8C97FE7E9062}";
inline constexpr const char* webview_app = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr const char* updater_app = "{F3C4FE00-EFD5-403B-9569-398A20F1BA4A}";
// The version Edge Update has on record for an app (a value of its Clients key).
inline constexpr const char* updater_version_value = "pv";
inline const std::string services_key = R"(SYSTEM\CurrentControlSet\Services)";
inline constexpr const char* edge_service_names[] = {"edgeupdate", "edgeupdatem"};
// A task's own name (after its last backslash) that is one of Edge Update's update tasks.
inline constexpr const char* updater_task_prefix = "MicrosoftEdgeUpdateTask";

// --- Windows's list of installed apps (its 32-bit view, where Edge's installers write) ---
inline const std::string uninstall_key = R"(SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall)";
inline const std::string browser_uninstall_entry = uninstall_key + R"(\Microsoft Edge)";
inline const std::string webview_uninstall_entry = uninstall_key + R"(\Microsoft EdgeWebView)";
inline const std::string updater_uninstall_entry = uninstall_key + R"(\Microsoft Edge Update)";
// An MSI install's record is named by its product code and says this, and WindowsInstaller 1.
inline constexpr const char* msi_display_name = "Microsoft Edge";

// --- The old, pre-Chromium Edge's executable, which Microsoft's installer asks for ---
inline const std::string legacy_edge_folder = system_apps_folder + R"(\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)";
inline const std::string legacy_edge_file = legacy_edge_folder + R"(\MicrosoftEdge.exe)";

// --- Store packages: Windows's marks, one key per package below a SID ---
inline const std::string appx_store = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Appx\AppxAllUserStore\)";
// What every Edge package's full name holds, letter case aside.
inline constexpr const char* edge_package_word = "microsoftedge";

// --- What starts Edge again ---
inline const std::string active_setup_key =
    R"(SOFTWARE\Microsoft\Active Setup\Installed Components\{9459C573-B17A-45AE-9F64-1857B5D58CEE})";
// Under HKEY_CURRENT_USER, or a user's hive.
inline const std::string run_key = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
// What Edge's Run values' names begin with, and what Edge's task names hold (case counts).
inline constexpr const char* edge_name_prefix = "MicrosoftEdge";
inline const std::string task_folder = system_folder + R"(\Tasks)";

// --- Files, shortcuts and system folders ---
// Below each profile: its Desktop folder, and the shortcuts there, in order.
inline constexpr const char* profile_desktop = "Desktop";
inline constexpr const char* desktop_shortcut_names[] = {"edge.lnk", "Microsoft Edge.lnk"};
inline const std::string start_menu_shortcut =
    program_data_microsoft + R"(\Windows\Start Menu\Programs\Microsoft Edge.lnk)";
// The system folder's MicrosoftEdge*.exe (case counts).
inline constexpr const char* system_executable_suffix = ".exe";
// What Edge's folders under the system apps folder are named first (case counts).
inline constexpr const char* system_app_folder_prefix = "Microsoft.MicrosoftEdge";
inline const std::string microsoft_temp_folder = microsoft_folder + R"(\Temp)";

// --- What Windows shows of the browser, each judged by the program it names ---
// The native view's SOFTWARE, and the 32-bit view's copy where Windows keeps one apart.
inline const std::string software_views[] = {"SOFTWARE", R"(SOFTWARE\WOW6432Node)"};
// Below a SOFTWARE view: the browser among Default apps' browsers, judged by open_command.
inline const std::string start_menu_internet_entry = R"(Clients\StartMenuInternet\Microsoft Edge)";
// Below a SOFTWARE view: the value there names start_menu_internet_entry's key.
inline const std::string registered_applications = "RegisteredApplications";
inline constexpr const char* registered_browser_value = "Microsoft Edge";
// Below a SOFTWARE view: what Run resolves msedge to, judged by its default value.
inline const std::string browser_app_path = R"(Microsoft\Windows\CurrentVersion\App Paths\msedge.exe)";
// "Open with"'s program IDs, shared by both views, judged by open_command.
inline const std::string classes_key = R"(SOFTWARE\Classes)";
inline constexpr const char* browser_program_ids[] = {"MSEdgeHTM", "MSEdgePDF", "MSEdgeMHT"};
inline constexpr const char* open_command = R"(shell\open\command)";
// Judged by its image path.
inline constexpr const char* elevation_service_name = "MicrosoftEdgeElevationService";
inline constexpr const char* service_image_value = "ImagePath";
// Below each profile.
inline const std::string profile_taskbar_pin =
    R"(AppData\Roaming\Microsoft\Internet Explorer\Quick Launch\User Pinned\TaskBar\Microsoft Edge.lnk)";

}  // namespace vexmoor
