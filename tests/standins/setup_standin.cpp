// Stands in for Microsoft's Edge installer (setup.exe) in uninstall mode, as it behaves outside
// the European Economic Area. Like Microsoft's, each copy belongs to one installation: the test
// world appends its origin after the PE image ("\nvexmoor-origin=EdgeWebView\Application\<v>\n"),
// and a copy carries it wherever it is copied to.
//   --uninstall --system-level --force-uninstall
//       refused with 67, nothing removed, by the WebView's installer; refused (exit 93, nothing
//       removed) unless the old Edge's executable
//       C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\MicrosoftEdge.exe exists when
//       it starts; then after delay_ms removes the browser's application folder; a call that
//       finds the browser already gone removes the updater's folder instead (the updater leaves
//       with its last product).
//   --uninstall --msedgewebview --system-level --force-uninstall
//       after delay_ms removes the WebView's application folder.
// Settings in C:\vexmoor-test\setup.ini: delay_ms=N (default 1000), keep_browser=1, keep_webview=1,
// linger_ms=N (default 0): how long a call stays on after its work, before it ends.
// Each call records in setup.legacy what it found of the old Edge's executable: "none" or its
// size ("12 bytes"), and in setup.origins where its copy came from ("none" for a copy without).
#include <windows.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "standin.h"

namespace {

const std::wstring microsoft = L"C:\\Program Files (x86)\\Microsoft";
const std::wstring browser_folder = microsoft + L"\\Edge\\Application";
const std::wstring updater_folder = microsoft + L"\\EdgeUpdate";
const std::wstring webview_folder = microsoft + L"\\EdgeWebView\\Application";
const std::wstring legacy_edge_file = L"C:\\Windows\\SystemApps\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\\MicrosoftEdge.exe";

const std::vector<std::wstring> browser_arguments{L"--uninstall", L"--system-level", L"--force-uninstall"};
const std::vector<std::wstring> webview_arguments{L"--uninstall", L"--msedgewebview", L"--system-level",
                                                  L"--force-uninstall"};

// The origin appended to this copy's file, from its last 4 KiB; "none" when it has none.
std::string own_origin()
{
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    const HANDLE file = length ? CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                               : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE)
        return "none";
    std::string tail(4096, '\0');
    LARGE_INTEGER size{};
    DWORD got = 0;
    if (GetFileSizeEx(file, &size)) {
        LARGE_INTEGER start{};
        start.QuadPart = size.QuadPart > 4096 ? size.QuadPart - 4096 : 0;
        if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
            !ReadFile(file, tail.data(), static_cast<DWORD>(tail.size()), &got, nullptr))
            got = 0;
    }
    CloseHandle(file);
    tail.resize(got);
    const std::string key = "\nvexmoor-origin=";
    const auto at = tail.rfind(key);
    if (at == std::string::npos)
        return "none";
    const auto end = tail.find('\n', at + key.size());
    return tail.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

// What the call finds of the old Edge's executable, recorded; true when it is a file.
bool check_legacy_edge_file()
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(legacy_edge_file.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        standin::record_line("setup.legacy", "none");
        return false;
    }
    standin::record_line("setup.legacy", std::to_string(data.nFileSizeLow) + " bytes");
    return true;
}

// What the call does with its arguments, and its exit status.
int uninstall(const std::string& origin, const std::map<std::string, std::string>& settings)
{
    const DWORD delay_ms = static_cast<DWORD>(standin::setting_int(settings, "delay_ms", 1000));
    const auto arguments = standin::arguments();

    const bool legacy_edge_found = check_legacy_edge_file();

    if (arguments == browser_arguments) {
        if (origin.starts_with("EdgeWebView\\"))
            return 67;  // the WebView's installer does no browser work
        if (!legacy_edge_found)
            return 93;  // "not uninstallable"
        const bool browser_was_there = standin::exists(browser_folder);
        Sleep(delay_ms);
        if (!browser_was_there)
            standin::remove_tree(updater_folder);
        else if (standin::setting_int(settings, "keep_browser", 0) == 0)
            standin::remove_tree(browser_folder);
        return 0;
    }
    if (arguments == webview_arguments) {
        Sleep(delay_ms);
        if (standin::setting_int(settings, "keep_webview", 0) == 0)
            standin::remove_tree(webview_folder);
        return 0;
    }
    // Anything else is a call the real installer would not understand the way the program means it.
    return 2;
}

}  // namespace

int main()
{
    if (!standin::in_test_world())
        return 100;
    standin::record_call("setup");
    const std::string origin = own_origin();
    standin::record_line("setup.origins", origin);
    const auto settings = standin::settings("setup");
    const int status = uninstall(origin, settings);
    // As Microsoft's installer goes on after its work is done (its logs, the updater's clean-up).
    Sleep(static_cast<DWORD>(standin::setting_int(settings, "linger_ms", 0)));
    return status;
}
