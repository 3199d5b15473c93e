#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "removal/edge_footprint.h"
#include "removal/end_state.h"
#include "removal/firewall_rules.h"
#include "removal/remove_edge.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

using Strings = std::vector<std::string>;

const std::string rules_key = R"(HKLM\SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy\FirewallRules)";
const std::string netsh = R"(C:\Windows\System32\netsh.exe)";
const std::string browser = R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)";
const std::string kept_webview = R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application\124.0.2478.80\msedgewebview2.exe)";
const std::string gone_webview = R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application\118.0.2088.76\msedgewebview2.exe)";
const std::string beta = R"(C:\Program Files (x86)\Microsoft\Edge Beta\Application\msedge.exe)";
const std::string chrome = R"(C:\Program Files\Google\Chrome\Application\chrome.exe)";
const std::string mdns = "Microsoft Edge (mDNS-In)";

// A rule's data as Windows stores it: its fields in the store's own order, App and Name among them.
std::string rule_data(const std::string& name, const std::string& program)
{
    return "v2.30|Action=Allow|Active=TRUE|Dir=In|Protocol=17|LPort=5353|App=" + program + "|Name=" + name +
           "|Desc=" + name + "|EmbedCtxt=" + name + "|";
}

TEST(FirewallRule, IsReadFromItsNameAndAppFieldsOnlyWhereItsDataReadsOneWay)
{
    const struct {
        const char* what;
        std::string data;
        std::optional<FirewallRule> rule;
    } cases[] = {
        {"the browser's", rule_data(mdns, browser), FirewallRule{mdns, browser}},
        {"the fields in another order and letter case", "v2.10|NAME=Edge|Dir=Out|app=C:\\x.exe|", FirewallRule{"Edge", "C:\\x.exe"}},
        {"other fields repeated", "v2.30|Profile=Private|Profile=Public|App=C:\\x.exe|Name=Edge|", FirewallRule{"Edge", "C:\\x.exe"}},
        {"an = in a value", "v2.30|App=C:\\x.exe|Name=a=b|", FirewallRule{"a=b", "C:\\x.exe"}},
        {"a name a user chose", "v2.30|App=C:\\x.exe|Name=Say \"hi\"\tthen\r\nFinished! \\|",
         FirewallRule{"Say \"hi\"\tthen\r\nFinished! \\", "C:\\x.exe"}},
        {"no App", "v2.30|Action=Allow|Name=Edge|", std::nullopt},
        {"no Name", "v2.30|Action=Allow|App=C:\\x.exe|", std::nullopt},
        {"an empty Name", "v2.30|App=C:\\x.exe|Name=|", std::nullopt},
        {"an empty App", "v2.30|App=|Name=Edge|", std::nullopt},
        {"App twice", "v2.30|App=" + browser + "|Name=Edge|App=C:\\Windows\\explorer.exe|", std::nullopt},
        {"Name twice, in another case", "v2.30|App=C:\\x.exe|Name=Edge|name=Other|", std::nullopt},
        {"Name twice, empty first", "v2.30|App=C:\\x.exe|Name=|Name=Edge|", std::nullopt},
        {"no version", "Action=Allow|App=C:\\x.exe|Name=Edge|", std::nullopt},
        {"a version of one number", "v2|App=C:\\x.exe|Name=Edge|", std::nullopt},
        {"a version in capitals", "V2.30|App=C:\\x.exe|Name=Edge|", std::nullopt},
        {"a version not of numbers", "v2.x0|App=C:\\x.exe|Name=Edge|", std::nullopt},
        {"a version alone", "v2.30|", std::nullopt},
        {"a last field without its end", "v2.30|App=C:\\x.exe|Name=Edge|Desc=Edge", std::nullopt},
        {"a field without =", "v2.30|App=C:\\x.exe|Name=Edge|Active|", std::nullopt},
        {"a field without a key", "v2.30|App=C:\\x.exe|=x|Name=Edge|", std::nullopt},
        {"an empty field", "v2.30|App=C:\\x.exe||Name=Edge|", std::nullopt},
        {"a DWORD's number", "5", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_firewall_rule(c.data), c.rule);
    }
}

TEST(FirewallRule, NamesEdgesProgramOnlyInEdgesFoldersThroughPlainStepsAndFixedRoots)
{
    const std::string core = R"(C:\Program Files (x86)\Microsoft\EdgeCore\124.0.2478.80\msedge.exe)";
    const std::string updater = R"(C:\Program Files (x86)\Microsoft\EdgeUpdate\MicrosoftEdgeUpdate.exe)";
    const struct {
        std::string app;
        std::optional<std::string> program;
    } cases[] = {
        {browser, browser},
        {kept_webview, kept_webview},
        {core, core},
        {updater, updater},
        {R"(c:\PROGRAM FILES (X86)\microsoft\EDGE\Application\msedge.exe)",
         R"(c:\PROGRAM FILES (X86)\microsoft\EDGE\Application\msedge.exe)"},
        // The spellings Windows may store, each expanded to the fixed root, never to a variable's value.
        {R"(%ProgramFiles(x86)%\Microsoft\Edge\Application\msedge.exe)", browser},
        {R"(%programfiles(X86)%\Microsoft\EdgeWebView\Application\124.0.2478.80\msedgewebview2.exe)", kept_webview},
        {R"(%SystemDrive%\Program Files (x86)\Microsoft\EdgeUpdate\MicrosoftEdgeUpdate.exe)", updater},
        {R"(%ProgramFiles%\Microsoft\Edge\Application\msedge.exe)", std::nullopt},
        {R"(%ProgramFiles% (x86)\Microsoft\Edge\Application\msedge.exe)", std::nullopt},
        {R"(%SystemDrive%Program Files (x86)\Microsoft\Edge\Application\msedge.exe)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\Edge\%EDGE%\msedge.exe)", std::nullopt},
        // Other channels, other programs.
        {beta, std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\Edge Dev\Application\msedge.exe)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\EdgeCoreTools\tool.exe)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\Office\root\Office16\OUTLOOK.EXE)", std::nullopt},
        {R"(C:\Program Files\Microsoft\Edge\Application\msedge.exe)", std::nullopt},
        {chrome, std::nullopt},
        {"System", std::nullopt},
        {R"(%SystemRoot%\system32\svchost.exe)", std::nullopt},
        // Steps that lead elsewhere, or that Windows reads as another name than the one written.
        {R"(C:\Program Files (x86)\Microsoft\Edge\..\Edge Beta\Application\msedge.exe)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\EdgeWebView\.\Application\msedgewebview2.exe)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\Edge\Application/../../Edge Beta/msedge.exe)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\Edge\\Application\msedge.exe)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application\124.0.2478.80\msedgewebview2.exe.)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application\124.0.2478.80 \msedgewebview2.exe)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\Edge)", std::nullopt},
        {R"(C:\Program Files (x86)\Microsoft\Edge\)", std::nullopt},
        {"\"" + browser + "\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app);
        EXPECT_EQ(edge_program_of_rule(c.app), c.program);
    }
}

// netsh started as the other tools are: by its full path, hidden, waited for, its output kept
// from the console.
Child delete_call(const std::string& name, const std::string& program, int time = 0)
{
    return {{netsh, "advfirewall", "firewall", "delete", "rule", "name=" + name, "program=" + program},
            {},
            true,
            true,
            Stream::capture,
            Stream::capture,
            time};
}

// The PC as a run finds it: the browser, a WebView that stays, and the rules of both, of a WebView
// version long gone, of Edge Beta under the browser's own rule name, and of another browser.
class FirewallRules : public testing::Test {
protected:
    FirewallRules()
    {
        pc.add_file(edge_install_marker);
        pc.add_file(browser_installer);
        pc.add_file(browser);
        pc.add_file(kept_webview);
        pc.add_file(beta);
        pc.add_file(chrome);
        add_rule("{1A}", mdns, browser);
        add_rule("{2B}", "Microsoft Edge WebView2 (mDNS-In)", gone_webview);
        add_rule("{3C}", "Microsoft Edge WebView2 (mDNS-In)", kept_webview);
        add_rule("{4D}", mdns, beta);
        add_rule("{5E}", "Google Chrome (mDNS-In)", chrome);
    }

    void add_rule(const std::string& value, const std::string& name, const std::string& program)
    {
        pc.set_registry_value(rules_key, value, rule_data(name, program));
    }

    void run() { remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return false; }); }

    Strings rules_left() { return pc.registry_value_names(rules_key); }

    std::vector<Child> netsh_calls() const { return pc.children_of("netsh.exe"); }


    SimulatedPc pc;
    RecordingLog log;
};

// A kept WebView's rule stays with its program; a rule of the same name whose program is another
// is never named to netsh, which deletes by name and program at once.
TEST_F(FirewallRules, OnlyTheRulesOfEdgesProgramsThatAreGoneGoByNameAndProgramAfterTheOtherStages)
{
    const auto before = edge_left(pc, false).left;

    run();

    // The browser's program went with the leftovers, the stage before.
    EXPECT_FALSE(pc.exists(browser));
    const auto calls = netsh_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], delete_call(mdns, browser, calls[0].time));
    EXPECT_EQ(calls[1], delete_call("Microsoft Edge WebView2 (mDNS-In)", gone_webview, calls[1].time));
    EXPECT_EQ(rules_left(), (Strings{"{3C}", "{4D}", "{5E}"}));
    const auto entries = log.entries();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(std::vector<Entry>(entries.end() - 3, entries.end() - 1),
              (std::vector<Entry>{detail("Rule: " + mdns), detail("Rule: Microsoft Edge WebView2 (mDNS-In)")}));
    // Before the run the browser's program was there; after it, nothing of either is left.
    EXPECT_EQ(std::ranges::count(before, Leftover{"Rule", "Microsoft Edge WebView2 (mDNS-In)"}), 1);
    EXPECT_EQ(std::ranges::count(before, Leftover{"Rule", mdns}), 0);
    EXPECT_EQ(std::ranges::count_if(edge_left(pc, false).left, [](const Leftover& item) { return item.what == "Rule"; }),
              0);
}

// The firewall's store is Windows's to write: the run reads it and starts netsh, nothing more.
TEST_F(FirewallRules, NeverWriteTheFirewallsStoreThemselves)
{
    run();

    for (const auto& line : pc.journal()) {
        if (line.find("FirewallRules") != std::string::npos || line.find("FirewallPolicy") != std::string::npos)
            ADD_FAILURE() << line;
    }
}

TEST_F(FirewallRules, StayWhileTheBrowsersMarkerDoes)
{
    pc.installer.browser_gone_after = std::nullopt;

    run();

    EXPECT_EQ(netsh_calls(), std::vector<Child>{});
    EXPECT_EQ(rules_left().size(), 5u);
    // Still, the gone WebView version's rule is one that is left.
    const auto left = edge_left(pc, false).left;
    EXPECT_EQ(std::ranges::count(left, Leftover{"Rule", "Microsoft Edge WebView2 (mDNS-In)"}), 1);
}

// As sc's line for a service: the line says netsh deleted the rule. One it left is named by the
// end state, and the run goes on.
TEST_F(FirewallRules, LogOnlyWhereNetshReportsSuccess)
{
    pc.on_program("netsh.exe", [](const ProcessRequest& request, SimulatedPc& machine) {
        if (request.argv[5].find("WebView2") != std::string::npos)
            return ProcessResult{1, "\r\nNo rules match the specified criteria.\r\n", {}};
        return machine.default_tool(request);
    });

    run();

    EXPECT_EQ(netsh_calls().size(), 2u);
    EXPECT_EQ(log.text().find("WebView2"), std::string::npos);
    EXPECT_NE(log.text().find(" Rule: " + mdns + "\n"), std::string::npos);
    EXPECT_EQ(log.entries().back(), (Entry{"\n\nFinished!\n", "green", 0}));
    EXPECT_EQ(edge_left(pc, false).left,
              (std::vector<Leftover>{{"Rule", "Microsoft Edge WebView2 (mDNS-In)"}}));
}

// Values that are no rule of Edge's, or no rule at all, are passed by. A rule stored twice is named
// twice: netsh's first delete takes both, and its second, finding none, logs nothing.
TEST_F(FirewallRules, PassByWhatDoesNotParseAndLogEachRuleNetshDeleted)
{
    pc.set_registry_value(rules_key, "{6F}", "5");
    pc.set_registry_value(rules_key, "{7A}", "v2.30|App=" + gone_webview + "|Name=Two ways|App=C:\\Windows\\explorer.exe|");
    pc.set_registry_value(rules_key, "{8B}", "v2.30|App=" + gone_webview + "|");
    add_rule("{9C}", "Microsoft Edge WebView2 (mDNS-In)", gone_webview);

    run();

    EXPECT_EQ(netsh_calls().size(), 3u);
    EXPECT_EQ(rules_left(), (Strings{"{3C}", "{4D}", "{5E}", "{6F}", "{7A}", "{8B}"}));
    const auto entries = log.entries();
    EXPECT_EQ(std::ranges::count(entries, detail("Rule: Microsoft Edge WebView2 (mDNS-In)")), 1);
}

// What a name holds reaches netsh as its own one argument and nothing more, and the log shows it
// so that it forges no line.
TEST_F(FirewallRules, NameNetshOneArgumentEachWhateverTheNameHolds)
{
    const struct {
        std::string name;
        std::string shown;
    } names[] = {
        {R"(Edge" program=C:\Windows\explorer.exe dir=out)", R"(Edge" program=C:\Windows\explorer.exe dir=out)"},
        {R"(trailing backslash \)", R"(trailing backslash \)"},
        {"Edge\r\n\r\nFinished!", "Edge<U+000D><U+000A><U+000D><U+000A>Finished!"},
    };
    const std::string program = R"(C:\Program Files (x86)\Microsoft\EdgeCore\118.0.2088.76\msedge.exe)";
    for (const auto& c : names) {
        SCOPED_TRACE(c.shown);
        SimulatedPc machine;
        RecordingLog written;
        machine.set_registry_value(rules_key, "{1A}", rule_data(c.name, program));

        remove_edge(machine, written, copies_into(machine, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

        EXPECT_EQ(machine.children_of("netsh.exe"), (std::vector<Child>{delete_call(c.name, program)}));
        EXPECT_NE(written.text().find(" Rule: " + c.shown + "\n"), std::string::npos);
        EXPECT_EQ(machine.registry_value_names(rules_key), Strings{});
    }
}

// netsh matches the program as the rule holds it, not as the run judged it.
TEST_F(FirewallRules, NameTheProgramToNetshAsTheRuleHoldsIt)
{
    const std::string stored = R"(%ProgramFiles(x86)%\Microsoft\EdgeWebView\Application\118.0.2088.76\msedgewebview2.exe)";
    add_rule("{2B}", "Microsoft Edge WebView2 (mDNS-In)", stored);

    run();

    const auto calls = netsh_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].argv.back(), "program=" + stored);
    EXPECT_EQ(rules_left(), (Strings{"{3C}", "{4D}", "{5E}"}));
}

}  // namespace
}  // namespace vexmoor::test
