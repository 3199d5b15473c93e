#include "removal/edge_installers.h"

#include <algorithm>
#include <utility>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "removal/stages.h"

namespace vexmoor {
namespace {

std::string installer_in(const std::string& product_folder, const std::string& version_folder)
{
    return join_path(join_path(product_folder, version_folder), installer_in_version);
}

// A product folder's installers, highest version first.
std::vector<std::string> installers_in(System& system, const std::string& product_folder)
{
    std::vector<FolderEntry> entries;
    try {
        entries = system.list_folder(product_folder);
    } catch (const RunError&) {
        // An empty list lets installer_candidates go on to the next product folder.
        return {};
    }
    std::vector<std::pair<Version, std::string>> found;
    for (const auto& entry : entries) {
        const auto version = parse_version(entry.name);
        if (entry.kind != EntryKind::folder || !version)
            continue;
        std::string installer = installer_in(product_folder, entry.name);
        if (system.is_file(installer))
            found.emplace_back(*version, std::move(installer));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> installers;
    for (auto& [version, installer] : found)
        installers.push_back(std::move(installer));
    return installers;
}

[[noreturn]] void none_found(const std::vector<std::string>& folders)
{
    std::string searched;
    for (std::size_t i = 0; i < folders.size(); ++i)
        searched += (i == 0 ? "" : i + 1 == folders.size() ? " or " : ", ") + folders[i];
    throw StartError(R"(No Edge installer to start: no <version>\Installer\setup.exe in )" + searched);
}

}  // namespace

std::optional<Version> parse_version(std::string_view name)
{
    Version version{};
    std::size_t part = 0;
    std::size_t digits = 0;
    for (const char c : name) {
        if (c == '.') {
            // A fourth dot makes part 4 and ends the parse here, before a digit could be written
            // past the array.
            if (digits == 0 || ++part == version.size())
                return std::nullopt;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 9) {
            // Nine digits reach 999,999,999 at most, which fits 32 bits; a tenth, leading zeros
            // counted, is refused below.
            version[part] = version[part] * 10 + static_cast<std::uint32_t>(c - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    // "1.2.3" ends with part at 2, and "1.2.3." with no digits after its last dot; both are
    // refused, as is an empty name.
    if (digits == 0 || part + 1 != version.size())
        return std::nullopt;
    return version;
}

std::vector<std::string> installer_candidates(System& system, const std::vector<std::string>& product_folders)
{
    std::vector<std::string> candidates;
    for (const auto& folder : product_folders) {
        for (auto& installer : installers_in(system, folder))
            candidates.push_back(std::move(installer));
    }
    return candidates;
}

std::optional<std::string> EdgeInstallers::copy_first(const std::vector<std::string>& product_folders,
                                                      const char* name)
{
    for (const auto& installer : installer_candidates(system_, product_folders)) {
        if (auto copy = copy_installer_(installer, name))
            return copy;
    }
    return std::nullopt;
}

EdgeInstallers::EdgeInstallers(System& system, CopyInstaller copy_installer)
    : system_(system), copy_installer_(std::move(copy_installer))
{
}

std::string EdgeInstallers::browser()
{
    if (!browser_looked_for_) {
        browser_looked_for_ = true;
        browser_ = copy_first({edge_application_folder, edge_core_folder}, browser_installer_name);
    }
    if (!browser_)
        none_found({edge_application_folder, edge_core_folder});
    return *browser_;
}

std::string EdgeInstallers::webview()
{
    if (!webview_looked_for_) {
        webview_looked_for_ = true;
        webview_ = copy_first({edge_webview_folder, edge_core_folder}, webview_installer_name);
    }
    if (webview_)
        return *webview_;
    try {
        return browser();
    } catch (const StartError&) {
        none_found({edge_webview_folder, edge_application_folder, edge_core_folder});
    }
}

}  // namespace vexmoor
