// The simulated PC's processes: the children the run starts and how each tool answers.
#include "tests/unit/simulated_pc_internal.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <string_view>

#include "platform/run_error.h"

namespace vexmoor::test {

using namespace sim;

namespace {

// Windows-1252 bytes 0x80..0x9F; the five holes pass through as C1 controls, as Windows does.
constexpr char32_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodes one code point in one to three bytes, so it is right only up to 0xFFFF; the largest
// value in the table above is 0x2122. 0x20AC takes the last branch and becomes E2 82 AC.
void append_utf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        // Two bytes carry 5 and 6 bits of the code. 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, that is
        // C3 A9.
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// PowerShell's -like: * and ? wildcards, letter case aside.
bool like(std::string_view text, std::string_view pattern)
{
    // The pattern must cover the whole text: once it is used up, leftover text means no match. A
    // trailing * still matches an empty rest, because the next branch drops the star and comes
    // back here.
    if (pattern.empty())
        return text.empty();
    // The star either matches nothing, or swallows one character and stays in place for the next
    // try. For "ab" against "*B", dropping the star fails on 'a', then "b" against "*B" drops it
    // and matches. Each star adds another level of trying, which suits only short names and
    // patterns.
    if (pattern.front() == '*')
        return like(text, pattern.substr(1)) || (!text.empty() && like(text.substr(1), pattern));
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The empty text is tested first, since front() needs a character. A ? skips the letter
    // comparison but still uses up exactly one character.
    if (text.empty() || (pattern.front() != '?' && fold(pattern.front()) != fold(text.front())))
        return false;
    return like(text.substr(1), pattern.substr(1));
}

// The patterns of a package query's filter as PowerShell reads it, {$_.PackageFullName -like "P"}
// with any more terms joined by -or; nothing for a filter of another form.
std::optional<std::vector<std::string>> like_patterns(const std::string& command)
{
    constexpr std::string_view open = "Where-Object {";
    constexpr std::string_view term = R"($_.PackageFullName -like ")";
    constexpr std::string_view or_term = " -or ";
    const auto start = command.find(open);
    // When the opening was not found, start is npos and this search also gives npos, so the test
    // below can check both at once. The first closing brace ends the block, so a pattern cannot
    // contain one.
    const auto end = command.find('}', start);
    if (start == std::string::npos || end == std::string::npos)
        return std::nullopt;
    std::string_view block = std::string_view(command).substr(start + open.size(), end - start - open.size());
    std::vector<std::string> patterns;
    // Each turn takes one term and needs either the end of the block or " -or " after it. The
    // block $_.PackageFullName -like "A*" -or $_.PackageFullName -like "B?" yields A* and B?.
    // Spacing must match exactly.
    while (block.starts_with(term)) {
        block.remove_prefix(term.size());
        const auto quote = block.find('"');
        if (quote == std::string_view::npos)
            return std::nullopt;
        patterns.emplace_back(block.substr(0, quote));
        block.remove_prefix(quote + 1);
        if (block.empty())
            return patterns;
        if (!block.starts_with(or_term))
            return std::nullopt;
        block.remove_prefix(or_term.size());
    }
    // Reached when a term does not start as expected: an empty block, another property or
    // operator, or an " -or " with nothing after it. Patterns collected so far are dropped, so a
    // filter is never half applied.
    return std::nullopt;
}

// Builds the journal's text for a child: the program without its folder, then its arguments joined
// by single spaces. Nothing is quoted, so an argument that contains spaces looks the same as
// several arguments.
std::string describe(const ProcessRequest& request)
{
    if (request.argv.empty())
        return "cmd /c " + request.shell_line;
    std::string text = file_name_of(request.argv.front());
    for (std::size_t i = 1; i < request.argv.size(); ++i)
        text += " " + request.argv[i];
    return text;
}

}  // namespace

std::string SimulatedPc::system_folder()
{
    return R"(C:\Windows\System32)";
}

std::optional<std::string> SimulatedPc::decode_ansi(const std::string& bytes)
{
    // Failure is chosen by the whole byte string, which must equal one registered in undecodable_;
    // a longer string that merely contains it decodes normally.
    if (undecodable_.contains(bytes))
        return std::nullopt;
    std::string text;
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative, and without this cast they would
        // miss the table range and widen to wrong code points.
        const auto byte = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F go through the table. Every other byte is its own code point, so 0x80
        // becomes U+20AC while 0xE9 stays U+00E9.
        append_utf8(text, byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : char32_t{byte});
    }
    return text;
}

// Handlers are keyed by lower-case file name, without a folder, and run looks them up the same
// way. A second call for the same name replaces the first handler, and a handler takes the place
// of default_tool entirely.
void SimulatedPc::on_program(const std::string& file_name, ToolHandler handler)
{
    handlers_[lower(file_name)] = std::move(handler);
}

// Answers the requests that have a shell line and no argv. Setting an empty handler brings back
// the default answer, because run tests the handler before calling it.
void SimulatedPc::on_shell(ToolHandler handler)
{
    shell_handler_ = std::move(handler);
}

void SimulatedPc::cannot_start(const std::string& file_name)
{
    // The name is captured by value because the handler is called long after this function
    // returns. The return type is spelled out because a body that only throws would otherwise be
    // deduced as void. run records the child before the handler throws, so children_of still finds
    // the failed attempt.
    on_program(file_name, [file_name](const ProcessRequest&, SimulatedPc&) -> ProcessResult {
        throw StartError("CreateProcessW " + file_name + ": The system cannot find the file specified.");
    });
}

// Returns copies in the order the children were started. Shell lines have no argv and are counted
// under cmd.exe, next to any child started as cmd.exe by path.
std::vector<Child> SimulatedPc::children_of(const std::string& file_name) const
{
    std::vector<Child> found;
    for (const auto& child : children_) {
        const auto name = child.argv.empty() ? std::string("cmd.exe") : file_name_of(child.argv.front());
        if (same_name(name, file_name))
            found.push_back(child);
    }
    return found;
}

// Records the child first, then lets a registered handler or default_tool answer, and last trims
// the result to what the caller asked for. The tool does its work at once even when the request
// does not wait.
ProcessResult SimulatedPc::run(const ProcessRequest& request)
{
    // Recorded before the tool answers, so a start that throws is still listed, and now_ is the
    // start time even if the tool then advances the clock.
    children_.push_back({request.argv, request.shell_line, request.hidden, request.wait, request.out, request.err, now_,
                         request.wait_limit_seconds});
    journal_.push_back("run " + describe(request));

    ProcessResult result;
    if (request.argv.empty()) {
        result = shell_handler_ ? shell_handler_(request, *this) : default_tool(request);
    } else if (const auto at = handlers_.find(lower(file_name_of(request.argv.front()))); at != handlers_.end()) {
        result = at->second(request, *this);
    } else {
        result = default_tool(request);
    }
    // Only captured streams reach the run.
    if (request.out != Stream::capture)
        result.out.clear();
    if (request.err != Stream::capture)
        result.err.clear();
    // A caller that does not wait cannot learn how the child ended, so the tool's own status is
    // hidden behind 0.
    if (!request.wait)
        result.exit_status = 0;
    return result;
}

// Plays the standard tools for programs without a handler. Two checks come before any tool: an
// unknown name throws as a failed start, and without the test marker every known tool returns 1
// and changes nothing.
ProcessResult SimulatedPc::default_tool(const ProcessRequest& request)
{
    const auto name = request.argv.empty() ? std::string("cmd.exe") : lower(file_name_of(request.argv.front()));
    static const std::set<std::string> known = {"cmd.exe",      "setup.exe",      "webview-setup.exe", "msiexec.exe",
                                                "reg.exe",      "sc.exe",         "schtasks.exe",
                                                "powershell.exe", "takeown.exe",  "icacls.exe",
                                                "netsh.exe"};
    // argv.front() can be used in the message because an empty argv was named cmd.exe above, which
    // is in the known set.
    if (!known.contains(name))
        throw StartError("CreateProcessW " + request.argv.front() + ": The system cannot find the file specified.");
    // Like the stand-ins on a real PC, nothing acts outside a simulated installation.
    if (!exists(test_world_marker))
        return {1, {}, {}};
    if (name == "cmd.exe")
        return run_shell_line(request);
    if (name == "setup.exe" || name == "webview-setup.exe")
        return run_installer(request);
    if (name == "msiexec.exe")
        return run_msiexec(request);
    if (name == "reg.exe")
        return run_reg(request);
    if (name == "sc.exe")
        return run_sc(request);
    if (name == "schtasks.exe")
        return run_schtasks(request);
    if (name == "powershell.exe")
        return run_powershell(request);
    if (name == "netsh.exe")
        return run_netsh(request);
    return {0, {}, {}};  // takeown and icacls: granted
}

ProcessResult SimulatedPc::run_installer(const ProcessRequest& request)
{
    const std::vector<std::string> arguments(request.argv.begin() + 1, request.argv.end());
    // The argument list is compared as a whole, so a missing, extra or reordered switch matches
    // neither list and falls through to status 1.
    const std::vector<std::string> browser = {"--uninstall", "--system-level", "--force-uninstall"};
    const std::vector<std::string> webview = {"--uninstall", "--msedgewebview", "--system-level", "--force-uninstall"};
    // Builds an action that removes one path when it is called, not now. The path is captured by
    // value because the action may run later on the clock, and a parent or file that has gone by
    // then is simply ignored. child_at answers with the number of children when the name is not
    // there.
    auto erase = [](const std::string& path) {
        return [path](SimulatedPc& pc) {
            Node* parent = pc.find(parent_of(path), true);
            if (parent == nullptr)
                return;
            const auto at = child_at(*parent, file_name_of(path));
            if (at < parent->children.size())
                parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
        };
    };
    if (arguments == browser) {
        // The WebView's own installer does no browser work.
        if (same_name(file_name_of(request.argv.front()), webview_installer_name))
            return {67, {}, {}};
        if (installer.needs_legacy_edge_file && !exists(legacy_edge_path))
            return {93, {}, {}};
        // Scheduled before the clock is advanced below, so the delay counts from the installer's
        // start and not from the end of the wait. With no delay set, the installer reports success
        // and the browser stays.
        if (installer.browser_gone_after)
            at(now_ + *installer.browser_gone_after, erase(marker_path));
        // Without waiting, the clock stands still and the updater remains, whatever
        // removes_updater says.
        if (request.wait) {
            advance(installer.waited_seconds);
            if (installer.removes_updater)
                erase(updater_path)(*this);
        }
        return {0, {}, {}};
    }
    if (arguments == webview) {
        if (request.wait)
            advance(installer.waited_seconds);
        // Unlike the updater above, the WebView is removed whether or not the caller waits; the
        // wait only moves the clock.
        if (installer.removes_webview)
            erase(webview_path)(*this);
        return {0, {}, {}};
    }
    return {1, {}, {}};
}

// Accepts just "/x product /qn /norestart" and checks in the order syntax, installed record,
// refusal. The clock, the browser and the record are touched only after all three pass.
ProcessResult SimulatedPc::run_msiexec(const ProcessRequest& request)
{
    constexpr const char* uninstall_key = R"(SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\)";
    const auto& argv = request.argv;
    // 1639: an invalid command line; 1605: no such product installed.
    if (argv.size() != 5 || argv[1] != "/x" || argv[3] != "/qn" || argv[4] != "/norestart")
        return {1639, {}, {}};
    const std::string record = uninstall_key + argv[2];
    // A missing key or value gives an empty optional, which also differs from "1", so an absent
    // product and one not installed by Windows Installer both end in 1605.
    if (machine_value(record, "WindowsInstaller") != "1")
        return {1605, {}, {}};
    // 1603: the installer it runs refused.
    if (installer.needs_legacy_edge_file && !exists(legacy_edge_path))
        return {1603, {}, {}};
    advance(installer.waited_seconds);
    if (installer.msi_removes_browser) {
        if (Node* parent = find(parent_of(marker_path), true)) {
            const auto at = child_at(*parent, file_name_of(marker_path));
            if (at < parent->children.size())
                parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    // Leaving the record lets a test show an uninstall that reports success while the product
    // still looks installed.
    if (!installer.msi_leaves_record)
        delete_machine_key(record);
    return {0, {}, {}};
}

// Handles only "reg delete KEY /f", with KEY under the short root HKLM. The command words and the
// key are compared without letter case.
ProcessResult SimulatedPc::run_reg(const ProcessRequest& request)
{
    const auto& argv = request.argv;
    if (argv.size() != 4 || !same_name(argv[1], "delete") || !same_name(argv[3], "/f"))
        return {1, {}, "ERROR: Invalid syntax.\r\n"};
    const std::string prefix = "hklm\\";
    const auto key = lower(argv[2]);
    if (key.rfind(prefix, 0) != 0)
        return {1, {}, "ERROR: Invalid key name.\r\n"};
    // The stores keep lower-case paths without the root, so the prefix has to come off before
    // anything is compared.
    const auto subkey = key.substr(prefix.size());
    // The added backslash keeps neighbours apart: deleting software\a takes software\a\b but
    // leaves software\ab. Only keys are counted, since the count decides below whether the key
    // existed.
    const auto erased = std::erase_if(machine_keys_, [&](const auto& entry) {
        return entry.first == subkey || entry.first.starts_with(subkey + "\\");
    });
    std::erase_if(machine_values_, [&](const auto& entry) { return entry.first.starts_with(subkey + "\\"); });
    if (erased == 0)
        return {1, {}, "ERROR: The system was unable to find the specified registry key or value.\r\n"};
    return {0, "The operation completed successfully.\r\n", {}};
}

namespace {

// The service manager keeps each service under its key, and deletes the key with the service.
std::string service_key(const std::string& name)
{
    return R"(SYSTEM\CurrentControlSet\Services\)" + name;
}

}  // namespace

// A service lives in two places, the list that sc reads and its registry key. Both are filled here
// so that a search through either one finds it, and run_sc removes both.
void SimulatedPc::add_service(const std::string& name)
{
    services_.push_back(name);
    add_machine_key(service_key(name));
}

bool SimulatedPc::has_service(const std::string& name) const
{
    return std::any_of(services_.begin(), services_.end(), [&](const auto& s) { return same_name(s, name); });
}

ProcessResult SimulatedPc::run_sc(const ProcessRequest& request)
{
    const auto& argv = request.argv;
    if (argv.size() == 3 && same_name(argv[1], "delete") && has_service(argv[2])) {
        // Removes every entry of that name, so a service added twice is gone after one delete and
        // has_service then answers false.
        std::erase_if(services_, [&](const auto& s) { return same_name(s, argv[2]); });
        const auto key = lower(service_key(argv[2]));
        std::erase_if(machine_keys_, [&](const auto& entry) {
            return entry.first == key || entry.first.starts_with(key + "\\");
        });
        return {0, "[SC] DeleteService SUCCESS\r\n", {}};
    }
    return {1060, "[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an installed service.\r\n\r\n", {}};
}

// The name is the task's full path and must begin with a backslash, as it is joined straight onto
// the folder: \A\B becomes the file C:\Windows\System32\Tasks\A\B.
void SimulatedPc::add_task(const std::string& name)
{
    tasks_.push_back(name);
    add_file(R"(C:\Windows\System32\Tasks)" + name);
}

// Answers two exact forms, the CSV query and the forced delete by name. The switches must be in
// lower case, while the task name is matched without letter case.
ProcessResult SimulatedPc::run_schtasks(const ProcessRequest& request)
{
    const std::vector<std::string> arguments(request.argv.begin() + 1, request.argv.end());
    if (arguments == std::vector<std::string>{"/query", "/fo", "csv"}) {
        // A prepared listing replaces the real one, status included, so a test can show a failing
        // or odd query without changing the tasks themselves.
        if (task_listing_)
            return {task_listing_->status, task_listing_->out, {}};
        std::string listing = "\"TaskName\",\"Next Run Time\",\"Status\"\r\n";
        for (const auto& task : tasks_)
            listing += "\"" + task + "\",\"N/A\",\"Ready\"\r\n";
        return {0, listing, {}};
    }
    if (arguments.size() == 4 && arguments[0] == "/delete" && arguments[1] == "/tn" && arguments[3] == "/f") {
        const auto at = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& t) { return same_name(t, arguments[2]); });
        if (at == tasks_.end())
            return {1, {}, "ERROR: The system cannot find the file specified.\r\n"};
        tasks_.erase(at);
        return {0, "SUCCESS: The scheduled task \"" + arguments[2] + "\" was successfully deleted.\r\n", {}};
    }
    return {1, {}, "ERROR: Invalid syntax.\r\n"};
}

void SimulatedPc::add_appx_package(const std::string& full_name)
{
    packages_.push_back(full_name);
}

ProcessResult SimulatedPc::run_powershell(const ProcessRequest& request)
{
    // Without -NoProfile the user's profile runs first, and what it prints comes first.
    std::vector<std::string> argv(request.argv.begin() + 1, request.argv.end());
    // The switch counts only as the first argument; anywhere else the profile's output is still
    // added. The empty check comes first because front() needs an element.
    const bool profile = argv.empty() || argv.front() != "-NoProfile";
    if (!profile)
        argv.erase(argv.begin());
    // The switch is already removed, so answer_powershell sees the same argument positions with
    // and without it.
    ProcessResult result = answer_powershell(argv);
    if (profile)
        result.out = powershell_profile_output + result.out;
    return result;
}

ProcessResult SimulatedPc::answer_powershell(const std::vector<std::string>& argv)
{
    // Matches on a fragment of the command, so its wording around the account lookup may change.
    // Status and output come straight from sid_query_.
    if (argv.size() == 1 && contains(argv[0], "NTAccount($env:USERNAME)"))
        return {sid_query_.status, sid_query_.out, {}};
    if (argv.size() == 2 && argv[0] == "-Command" && contains(argv[1], "Get-AppxPackage -AllUsers")) {
        if (package_query_)
            return {package_query_->status, package_query_->out, {}};
        const auto patterns = like_patterns(argv[1]);
        // A filter that like_patterns cannot read fails as a parse error, so a malformed query
        // does not pass for an empty package list.
        if (!patterns)
            return {1, {}, "Unexpected token in expression or statement.\r\n"};
        std::string names;
        for (const auto& package : packages_) {
            // Asking whether any pattern matches, rather than looping over the patterns, lists a
            // package once even when two of them fit it.
            if (std::ranges::any_of(*patterns, [&](const std::string& pattern) { return like(package, pattern); }))
                names += package + "\r\n";
        }
        return {0, names, {}};
    }
    // The whole command must match, including the error redirection at its end. Group 1 is the
    // package name, which cannot contain spaces, and -AllUsers is optional.
    static const std::regex remove(R"(Remove-AppxPackage -Package (\S+)( -AllUsers)? 2>\$null)");
    std::smatch match;
    if (argv.size() == 2 && argv[0] == "-Command" && std::regex_match(argv[1], match, remove)) {
        // The name is compared whole, without wildcards. A name that matches nothing still ends
        // with status 0.
        std::erase_if(packages_, [&](const auto& p) { return same_name(p, match[1].str()); });
        return {0, {}, {}};
    }
    return {1, {}, "The term is not recognized as the name of a cmdlet.\r\n"};
}

namespace {

constexpr std::string_view firewall_rules = R"(SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy\FirewallRules)";

// One field of a rule's data ("...|Name=...|"), as the firewall reads it; empty when missing.
std::string rule_field(const std::string& data, const std::string& key)
{
    // The leading bar keeps a key from matching the tail of a longer one, so Name is not found
    // inside AppName. In "v2|Name=Edge|" it is found at 2, the value starts at 2 + 4 + 2 = 8 and
    // runs to the bar at 12.
    const auto at = data.find("|" + key + "=");
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size() + 2;
    // If no bar follows, the count becomes huge and substr stops at the end of the data, so a last
    // field without a closing bar is still read.
    return data.substr(start, data.find('|', start) - start);
}

}  // namespace

ProcessResult SimulatedPc::run_netsh(const ProcessRequest& request)
{
    const auto& argv = request.argv;
    const std::vector<std::string> command = {"advfirewall", "firewall", "delete", "rule"};
    // The size is tested first: seven arguments guarantee that the four command words and the
    // indexes 5 and 6 exist.
    if (argv.size() != 7 || !std::equal(command.begin(), command.end(), argv.begin() + 1) ||
        !argv[5].starts_with("name=") || !argv[6].starts_with("program="))
        return {1, "The syntax supplied for this command is not valid. Check help for the correct syntax.\r\n", {}};
    // 5 and 8 are the lengths of "name=" and "program=".
    const std::string name = argv[5].substr(5);
    const std::string program = argv[6].substr(8);
    // As the firewall service does it: the run itself writes nothing of the store, so nothing of
    // this goes to the journal.
    const std::string prefix = lower(std::string(firewall_rules)) + "\\";
    // A rule goes only if both its name and its program match, so a rule of the same name for
    // another program stays. The search for a further backslash limits this to values directly in
    // the rules key.
    const auto deleted = std::erase_if(machine_values_, [&](const auto& entry) {
        return entry.first.starts_with(prefix) && entry.first.find('\\', prefix.size()) == std::string::npos &&
               same_name(rule_field(entry.second, "Name"), name) && same_name(rule_field(entry.second, "App"), program);
    });
    if (deleted == 0)
        return {1, "\r\nNo rules match the specified criteria.\r\n\r\n", {}};
    return {0, "\r\nDeleted " + std::to_string(deleted) + " rule(s).\r\nOk.\r\n\r\n", {}};
}

ProcessResult SimulatedPc::run_shell_line(const ProcessRequest& request)
{
    // The whole line must be one rmdir or rd with both switches and a quoted path; a second
    // command after it is refused. The raw string needs its own delimiter because the pattern
    // contains a bracket followed by a quote, which would end a plain one.
    static const std::regex rmdir(R"re((rmdir|rd) (/q /s|/s /q) "([^"]+)")re", std::regex::icase);
    std::smatch match;
    if (!std::regex_match(request.shell_line, match, rmdir))
        return {1, {}, "The syntax of the command is incorrect.\r\n"};
    const auto path = match[3].str();
    Node* parent = find(parent_of(path), true);
    const auto at = parent == nullptr ? 0 : child_at(*parent, file_name_of(path));
    // The null test must come first; the 0 stored for a missing parent is only a filler and is
    // never used as an index.
    if (parent == nullptr || at == parent->children.size())
        return {2, {}, "The system cannot find the file specified.\r\n"};
    if (parent->children[at]->kind == EntryKind::file)
        return {267, {}, "The directory name is invalid.\r\n"};
    // A removal that fails inside the simulation throws, but a real cmd would only report it, so
    // the exception becomes status 5 with its message.
    try {
        remove_node(*parent, path, at);
    } catch (const RunError&) {
        return {5, {}, "Access is denied.\r\n"};
    }
    return {0, {}, {}};
}

}  // namespace vexmoor::test
