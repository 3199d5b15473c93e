#include "removal/edge_footprint.h"

namespace vexmoor {

const std::string program_files_x86 = R"(C:\Program Files (x86))";
const std::string windows_folder = R"(C:\Windows)";
const std::string microsoft_folder = program_files_x86 + R"(\Microsoft)";
const std::string program_data_folder = R"(C:\ProgramData)";
const std::string program_data_microsoft = program_data_folder + R"(\Microsoft)";
const std::string system_folder = windows_folder + R"(\System32)";
const std::string system_apps_folder = windows_folder + R"(\SystemApps)";
const std::string profiles_folder = R"(C:\Users)";
const std::string edge_folder = microsoft_folder + R"(\Edge)";
const std::string edge_application_folder = edge_folder + R"(\Application)";
const std::string edge_install_marker = edge_application_folder + R"(\pwahelper.exe)";
const std::string edge_browser_exe = edge_application_folder + R"(\msedge.exe)";
const std::string edge_data_file = edge_folder + R"(\Edge.dat)";
const std::string browser_key = R"(SOFTWARE\WOW6432Node\Microsoft\Edge)";
const std::string installer_in_version = R"(Installer\setup.exe)";
const std::string edge_core_folder = microsoft_folder + R"(\EdgeCore)";
const std::string webview_product_folder = microsoft_folder + R"(\EdgeWebView)";
const std::string edge_webview_folder = webview_product_folder + R"(\Application)";
const std::string updater_folder = microsoft_folder + R"(\EdgeUpdate)";
const std::string updater_exe = updater_folder + R"(\MicrosoftEdgeUpdate.exe)";
const std::string updater_data_folder = program_data_microsoft + R"(\EdgeUpdate)";
const std::string updater_key = R"(SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate)";
const std::string updater_clients_key = updater_key + R"(\Clients)";
const std::string services_key = R"(SYSTEM\CurrentControlSet\Services)";
const std::string uninstall_key = R"(SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall)";
const std::string browser_uninstall_entry = uninstall_key + R"(\Microsoft Edge)";
const std::string webview_uninstall_entry = uninstall_key + R"(\Microsoft EdgeWebView)";
const std::string updater_uninstall_entry = uninstall_key + R"(\Microsoft Edge Update)";
const std::string legacy_edge_folder = system_apps_folder + R"(\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)";
const std::string legacy_edge_file = legacy_edge_folder + R"(\MicrosoftEdge.exe)";
const std::string appx_store = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Appx\AppxAllUserStore\)";
const std::string active_setup_key =
    R"(SOFTWARE\Microsoft\Active Setup\Installed Components\{9459C573-B17A-45AE-9F64-1857B5D58CEE})";
const std::string run_key = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
const std::string task_folder = system_folder + R"(\Tasks)";
const std::string start_menu_shortcut =
    program_data_microsoft + R"(\Windows\Start Menu\Programs\Microsoft Edge.lnk)";
const std::string microsoft_temp_folder = microsoft_folder + R"(\Temp)";
const std::string software_views[2] = {"SOFTWARE", R"(SOFTWARE\WOW6432Node)"};
const std::string start_menu_internet_entry = R"(Clients\StartMenuInternet\Microsoft Edge)";
const std::string registered_applications = "RegisteredApplications";
const std::string browser_app_path = R"(Microsoft\Windows\CurrentVersion\App Paths\msedge.exe)";
const std::string classes_key = R"(SOFTWARE\Classes)";
const std::string profile_taskbar_pin =
    R"(AppData\Roaming\Microsoft\Internet Explorer\Quick Launch\User Pinned\TaskBar\Microsoft Edge.lnk)";
const std::string installed_apps_key = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall)";
const std::string browser_application = R"(Applications\msedge.exe)";
const std::string firewall_rules_key =
    R"(HKLM\SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy\FirewallRules)";
const std::string* const firewall_rule_folders[4] = {&edge_folder, &edge_core_folder, &webview_product_folder,
                                                     &updater_folder};
const std::string all_users_start_menu_programs = program_data_microsoft + R"(\Windows\Start Menu\Programs)";
const std::string profile_list_key = R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList)";
const std::string machine_environment_key = R"(SYSTEM\CurrentControlSet\Control\Session Manager\Environment)";
const std::string windows_current_version_key = R"(SOFTWARE\Microsoft\Windows\CurrentVersion)";

}  // namespace vexmoor
