// Registry keys and values through the Windows layer, under test-only keys removed afterwards.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "platform/win32/account.h"
#include "platform/win32/registry.h"
#include "platform/win32/unicode.h"

namespace vexmoor::test {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;
using win32::widen;

// A key of this test's own under SOFTWARE\VexmoorTest, deleted with everything below it.
class TestKey {
public:
    explicit TestKey(HKEY root) : root_(root)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        subkey_ = std::string("SOFTWARE\\VexmoorTest\\") + test->name() + "-" + std::to_string(GetCurrentProcessId());
        RegDeleteTreeW(root_, widen(subkey_).c_str());
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;
    ~TestKey() { RegDeleteTreeW(root_, widen(subkey_).c_str()); }

    const std::string& subkey() const { return subkey_; }

    bool has(const std::string& below) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root_, widen(subkey_ + "\\" + below).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    // Makes the key below this one, with any missing on the way.
    void make(const std::string& below) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root_, widen(subkey_ + "\\" + below).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    void set_values(const std::vector<std::string>& names) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root_, widen(subkey_).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (const auto& name : names) {
            const DWORD data = 1;
            RegSetValueExW(key, widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
        }
        RegCloseKey(key);
    }

    // Names as Windows holds them, counted: a NUL or a lone surrogate included. RegSetValueExW
    // reads a name up to its first NUL, so this goes through ntdll as Windows's own tools do.
    void set_raw_values(const std::vector<std::wstring>& names) const
    {
        using SetValueKey = LONG(NTAPI*)(HANDLE, UNICODE_STRING*, ULONG, ULONG, void*, ULONG);
        const auto set_value_key = reinterpret_cast<SetValueKey>(
            reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetValueKey")));
        ASSERT_NE(set_value_key, nullptr);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root_, widen(subkey_).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (auto name : names) {
            const auto bytes = static_cast<USHORT>(name.size() * sizeof(wchar_t));
            UNICODE_STRING counted{bytes, bytes, name.data()};
            DWORD data = 1;
            EXPECT_EQ(set_value_key(key, &counted, 0, REG_DWORD, &data, sizeof(data)), 0);
        }
        RegCloseKey(key);
    }

private:
    HKEY root_;
    std::string subkey_;
};

TEST(MachineKey, CreatedTogetherWithMissingParents)
{
    const TestKey test(HKEY_LOCAL_MACHINE);
    win32::create_machine_key(test.subkey() + "\\EOLApps\\Package_1.0_neutral__8wekyb3d8bbwe");
    EXPECT_TRUE(test.has("EOLApps\\Package_1.0_neutral__8wekyb3d8bbwe"));
    // Creating a key that is there already just opens it.
    win32::create_machine_key(test.subkey() + "\\EOLApps");
    EXPECT_TRUE(test.has("EOLApps\\Package_1.0_neutral__8wekyb3d8bbwe"));
}

TEST(MachineKey, FailureNamesTheKey)
{
    // A key name may not be longer than 255 characters.
    const std::string too_long = "SOFTWARE\\VexmoorTest\\" + std::string(300, 'k');
    try {
        win32::create_machine_key(too_long);
        ADD_FAILURE() << "created";
    } catch (const RunError& error) {
        EXPECT_THAT(error.what(), HasSubstr("HKEY_LOCAL_MACHINE\\" + too_long));
        EXPECT_THAT(error.what(), HasSubstr("(error "));
    }
}

TEST(MachineKey, SubkeysAreListedByNameAndNoneForAnAbsentKey)
{
    const TestKey test(HKEY_LOCAL_MACHINE);
    win32::create_machine_key(test.subkey() + "\\EndOfLife\\S-1-5-18\\Microsoft.MicrosoftEdge_44");
    win32::create_machine_key(test.subkey() + "\\EndOfLife\\S-1-12-1-77");

    EXPECT_THAT(win32::machine_subkeys(test.subkey() + "\\EndOfLife"), UnorderedElementsAre("S-1-5-18", "S-1-12-1-77"));
    EXPECT_THAT(win32::machine_subkeys(test.subkey() + "\\EndOfLife\\S-1-12-1-77"), UnorderedElementsAre());
    EXPECT_THAT(win32::machine_subkeys(test.subkey() + "\\Deleted\\EndOfLife"), UnorderedElementsAre());
}

TEST(MachineKey, ValuesReadAsTextOrDecimalNumberAndNothingForAnyOtherType)
{
    const TestKey test(HKEY_LOCAL_MACHINE);
    win32::create_machine_key(test.subkey());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(test.subkey()).c_str(), 0, KEY_WRITE, &key), ERROR_SUCCESS);
    const std::wstring name = L"Microsoft Edge";
    RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    // Stored without its NUL, as some installers write it.
    const std::wstring version = L"124.0.2478.80";
    RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                   static_cast<DWORD>(version.size() * sizeof(wchar_t)));
    const DWORD one = 1;
    RegSetValueExW(key, L"WindowsInstaller", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    RegSetValueExW(key, L"Binary", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    RegCloseKey(key);

    EXPECT_EQ(win32::machine_value(test.subkey(), "DisplayName"), "Microsoft Edge");
    EXPECT_EQ(win32::machine_value(test.subkey(), "pv"), "124.0.2478.80");
    EXPECT_EQ(win32::machine_value(test.subkey(), "WindowsInstaller"), "1");
    EXPECT_EQ(win32::machine_value(test.subkey(), "Binary"), std::nullopt);
    EXPECT_EQ(win32::machine_value(test.subkey(), "Missing"), std::nullopt);
    EXPECT_EQ(win32::machine_value(test.subkey() + "\\Missing", "pv"), std::nullopt);
}

TEST(MachineKey, DeletedWithEverythingBelowItAndAGoneOneIsNoError)
{
    const TestKey test(HKEY_LOCAL_MACHINE);
    win32::create_machine_key(test.subkey() + "\\Mark\\Below\\Deeper");
    win32::create_machine_key(test.subkey() + "\\Beside");

    win32::delete_machine_key(test.subkey() + "\\Mark");

    EXPECT_FALSE(test.has("Mark"));
    EXPECT_TRUE(test.has("Beside"));
    EXPECT_NO_THROW(win32::delete_machine_key(test.subkey() + "\\Mark"));
}

TEST(MachineKey, OneValueDeletedWithoutRegardToCaseAndAGoneOneIsNoError)
{
    const TestKey test(HKEY_LOCAL_MACHINE);
    test.set_values({"Microsoft Edge", "Firefox"});

    win32::delete_machine_value(test.subkey(), "MICROSOFT EDGE");

    EXPECT_EQ(win32::machine_value(test.subkey(), "Microsoft Edge"), std::nullopt);
    EXPECT_EQ(win32::machine_value(test.subkey(), "Firefox"), "1");
    EXPECT_NO_THROW(win32::delete_machine_value(test.subkey(), "Microsoft Edge"));
    EXPECT_NO_THROW(win32::delete_machine_value(test.subkey() + "\\Missing", "Microsoft Edge"));
}

TEST(UserKey, CountsNamesAndDeletesValues)
{
    const TestKey test(HKEY_CURRENT_USER);
    // Longer than the 255 characters a fixed buffer might allow for.
    const std::string long_name = "Microsoft Edge Update " + std::string(300, 'x');
    const std::string non_ascii = "MicrosoftEdgeAutoLaunch_\xC3\x9C\xE6\x97\xA5";
    test.set_values({"First", long_name, non_ascii});

    const auto key = win32::open_user_key(test.subkey());
    ASSERT_EQ(key->value_count(), 3u);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < key->value_count(); ++i)
        names.push_back(key->value_name(i));
    EXPECT_THAT(names, UnorderedElementsAre("First", long_name, non_ascii));

    key->delete_value(non_ascii);
    key->delete_value("First");
    ASSERT_EQ(key->value_count(), 1u);
    EXPECT_EQ(key->value_name(0), long_name);
}

// A value name is any UTF-16, NUL included. Each must come back under a name that deletes that
// value and no other: "Run" stands where a name cut at its NUL would lead, and "MicrosoftEdge"
// plus U+FFFD where a lossy conversion of the lone surrogate would.
TEST(UserKey, NamesWithALoneSurrogateOrANulAreDeletedByTheNameListed)
{
    const TestKey test(HKEY_CURRENT_USER);
    const std::wstring lone_lead = std::wstring(L"MicrosoftEdge") + wchar_t(0xD800);
    const std::wstring lone_trail = std::wstring(L"MicrosoftEdge") + wchar_t(0xDFFF) + L"Update";
    const std::wstring with_nul(L"Run\0MicrosoftEdge", 17);
    test.set_raw_values({lone_lead, lone_trail, with_nul});
    test.set_values({"Run", "MicrosoftEdge\xEF\xBF\xBD"});
    const std::string lone_lead_name = "MicrosoftEdge\xED\xA0\x80";
    const std::string lone_trail_name = "MicrosoftEdge\xED\xBF\xBFUpdate";
    const std::string nul_name("Run\0MicrosoftEdge", 17);

    const auto key = win32::open_user_key(test.subkey());
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < key->value_count(); ++i)
        names.push_back(key->value_name(i));
    ASSERT_THAT(names, UnorderedElementsAre(lone_lead_name, lone_trail_name, nul_name, "Run",
                                            "MicrosoftEdge\xEF\xBF\xBD"));

    for (const auto& name : {lone_lead_name, lone_trail_name, nul_name})
        key->delete_value(name);
    names.clear();
    for (std::uint32_t i = 0; i < key->value_count(); ++i)
        names.push_back(key->value_name(i));
    EXPECT_THAT(names, UnorderedElementsAre("Run", "MicrosoftEdge\xEF\xBF\xBD"));
}

TEST(UserKey, FailuresAreErrors)
{
    const TestKey test(HKEY_CURRENT_USER);
    test.set_values({"Only"});
    const auto key = win32::open_user_key(test.subkey());

    EXPECT_THROW(key->value_name(1), RunError);
    EXPECT_THROW(key->delete_value("Missing"), RunError);
    // A key that is not there is no failure: there is nothing in it.
    EXPECT_EQ(win32::open_user_key(test.subkey() + "\\Missing"), nullptr);
    EXPECT_EQ(win32::open_user_key(test.subkey() + "\\Missing\\Run"), nullptr);
    EXPECT_EQ(win32::open_hive_key(win32::account_sid(), test.subkey() + "\\Missing"), nullptr);
}

// A registry link under root (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE), made as a standard user
// could make one in a key that lets them write, leading to target (a path below the same root);
// removed as itself, never through it, before the test's key goes.
class RegistryLink {
public:
    RegistryLink(std::string subkey, const std::string& target, HKEY root = HKEY_CURRENT_USER)
        : root_(root), subkey_(std::move(subkey))
    {
        HKEY link = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root_, widen(subkey_).c_str(), 0, nullptr, REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK,
                                  KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr),
                  ERROR_SUCCESS);
        const std::string under =
            root_ == HKEY_LOCAL_MACHINE ? "\\Registry\\Machine\\" : "\\Registry\\User\\" + win32::account_sid() + "\\";
        const std::wstring to = widen(under + target);
        EXPECT_EQ(RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(to.data()),
                                 static_cast<DWORD>(to.size() * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(link);
    }
    RegistryLink(const RegistryLink&) = delete;
    RegistryLink& operator=(const RegistryLink&) = delete;
    ~RegistryLink() { remove(root_, subkey_); }

    static void remove(HKEY root, const std::string& subkey)
    {
        HKEY link = nullptr;
        if (RegOpenKeyExW(root, widen(subkey).c_str(), REG_OPTION_OPEN_LINK, DELETE, &link) == ERROR_SUCCESS) {
            RegDeleteKeyW(link, L"");
            RegCloseKey(link);
        }
    }

    // The link itself is there, opened as itself.
    bool there() const
    {
        HKEY link = nullptr;
        if (RegOpenKeyExW(root_, widen(subkey_).c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, &link) != ERROR_SUCCESS)
            return false;
        RegCloseKey(link);
        return true;
    }

private:
    HKEY root_;
    std::string subkey_;
};

// A user who makes their Run key, or a key on the way to it, a link to another key would have
// us delete the MicrosoftEdge values there: neither the current user's key nor a hive's is
// opened through one, and what it leads to keeps its values.
TEST(UserKey, IsNotOpenedThroughARegistryLinkOnTheWay)
{
    const TestKey test(HKEY_CURRENT_USER);
    const std::string target = test.subkey() + "\\Target\\Run";
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, widen(target).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &made,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD data = 1;
    RegSetValueExW(made, L"MicrosoftEdgeAutoLaunch_X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
    RegCloseKey(made);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, widen(test.subkey() + "\\User").c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    const RegistryLink run_link(test.subkey() + "\\User\\Run", target);
    const RegistryLink way_link(test.subkey() + "\\Way", test.subkey() + "\\Target");

    for (const char* through : {"\\User\\Run", "\\Way\\Run"}) {
        SCOPED_TRACE(through);
        EXPECT_THROW(win32::open_user_key(test.subkey() + through), RunError);
        EXPECT_THROW(win32::open_hive_key(win32::account_sid(), test.subkey() + through), RunError);
    }
    const auto plain = win32::open_hive_key(win32::account_sid(), target);
    ASSERT_EQ(plain->value_count(), 1u);
    EXPECT_EQ(plain->value_name(0), "MicrosoftEdgeAutoLaunch_X");
}

// Every subkey and value below subkey, each as one line (a key's path, or its path, a value's
// name and data), in a fixed order: what a delete elsewhere must leave exactly as it was.
std::vector<std::string> tree_of(const std::string& subkey)
{
    std::vector<std::string> lines;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return lines;
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD length = 16384;
        BYTE data[256];
        DWORD bytes = sizeof(data);
        DWORD type = REG_NONE;
        if (RegEnumValueW(key, index, name, &length, nullptr, &type, data, &bytes) != ERROR_SUCCESS)
            break;
        lines.push_back(subkey + " = " + win32::narrow(std::wstring_view(name, length)) + " " +
                        std::to_string(type) + ":" + std::string(reinterpret_cast<const char*>(data), bytes));
    }
    std::vector<std::string> subkeys;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.push_back(subkey + "\\" + win32::narrow(std::wstring_view(name, length)));
    }
    RegCloseKey(key);
    for (const auto& below : subkeys) {
        lines.push_back(below);
        const auto deeper = tree_of(below);
        lines.insert(lines.end(), deeper.begin(), deeper.end());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A key of the machine's that a link may lead to: subkeys two deep and values at each level.
void make_precious_tree(const std::string& subkey)
{
    win32::create_machine_key(subkey + "\\Below\\Deeper");
    win32::create_machine_key(subkey + "\\Beside");
    for (const char* at : {"", "\\Below", "\\Below\\Deeper"}) {
        HKEY made = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(subkey + at).c_str(), 0, KEY_SET_VALUE, &made),
                  ERROR_SUCCESS);
        const DWORD data = 1;
        RegSetValueExW(made, L"Kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
        const std::wstring text = L"kept too";
        RegSetValueExW(made, L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(made);
    }
}

// A key a user can write below (Edge Update's ClientStateMedium) can hold their link to any key of
// the machine's: deleting ours deletes the link as itself and leaves what it leads to whole, in
// each place a link can stand: right below the key deleted, deeper in a tree deleted whole, as
// the key itself, and on the way.
TEST(MachineKey, DeleteGoesThroughNoRegistryLink)
{
    const TestKey test(HKEY_LOCAL_MACHINE);
    const std::string near_target = test.subkey() + "\\NearTarget";
    const std::string deep_target = test.subkey() + "\\DeepTarget";
    make_precious_tree(near_target);
    make_precious_tree(deep_target);
    const auto near_tree = tree_of(near_target);
    const auto deep_tree = tree_of(deep_target);
    ASSERT_EQ(near_tree.size(), 9u);
    win32::create_machine_key(test.subkey() + "\\Ours\\Mine");
    win32::create_machine_key(test.subkey() + "\\Whole\\Mine\\Deeper");
    win32::create_machine_key(test.subkey() + "\\Way");
    const RegistryLink right_below(test.subkey() + "\\Ours\\Link", near_target, HKEY_LOCAL_MACHINE);
    const RegistryLink deep_below(test.subkey() + "\\Whole\\Mine\\Deeper\\Link", deep_target, HKEY_LOCAL_MACHINE);
    const RegistryLink itself(test.subkey() + "\\Alias", near_target, HKEY_LOCAL_MACHINE);
    const RegistryLink on_the_way(test.subkey() + "\\Way\\Through", test.subkey(), HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(test.has("Ours\\Link\\Below\\Deeper")) << "the link leads to the target";

    win32::delete_registry_key("HKLM\\" + test.subkey() + "\\Ours");
    win32::delete_machine_key(test.subkey() + "\\Whole");
    win32::delete_registry_key("HKLM\\" + test.subkey() + "\\Alias");
    win32::delete_registry_key("HKLM\\" + test.subkey() + "\\Way\\Through\\NearTarget");

    EXPECT_FALSE(test.has("Ours"));
    EXPECT_FALSE(test.has("Whole"));
    EXPECT_FALSE(right_below.there());
    EXPECT_FALSE(deep_below.there());
    EXPECT_FALSE(itself.there());
    EXPECT_TRUE(on_the_way.there());
    EXPECT_EQ(tree_of(near_target), near_tree);
    EXPECT_EQ(tree_of(deep_target), deep_tree);
}

// Windows keeps links of its own on the way to keys the run names (SYSTEM\CurrentControlSet on
// Windows, SOFTWARE\WOW6432Node\Classes on Windows and Wine alike), in keys only administrators
// write: a key below one is read and deleted as the path names it. A link a user makes there is
// still deleted as itself.
TEST(MachineKey, WindowsOwnLinkOnTheWayIsGoneThrough)
{
    const auto* test_info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        std::string("VexmoorTest-") + test_info->name() + "-" + std::to_string(GetCurrentProcessId());
    const std::string linked = "SOFTWARE\\Classes\\Wow6432Node\\" + name;
    const std::string through = "HKLM\\SOFTWARE\\WOW6432Node\\Classes\\" + name;
    HKEY classes = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Classes", REG_OPTION_OPEN_LINK,
                            KEY_QUERY_VALUE | KEY_WOW64_64KEY, &classes),
              ERROR_SUCCESS);
    DWORD type = REG_NONE;
    const LSTATUS is_link = RegQueryValueExW(classes, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr);
    RegCloseKey(classes);
    ASSERT_TRUE(is_link == ERROR_SUCCESS && type == REG_LINK) << "this Wine keeps the 32-bit classes apart";
    const TestKey target(HKEY_LOCAL_MACHINE);
    make_precious_tree(target.subkey());
    const auto target_tree = tree_of(target.subkey());
    win32::create_machine_key(linked + "\\shell\\open\\command");
    const RegistryLink planted(linked + "\\Planted", target.subkey(), HKEY_LOCAL_MACHINE);

    EXPECT_THAT(win32::registry_subkeys(through), UnorderedElementsAre("shell", "Planted"));
    win32::delete_registry_key(through);

    EXPECT_THAT(win32::machine_subkeys("SOFTWARE\\Classes\\Wow6432Node"), ::testing::Not(::testing::Contains(name)));
    EXPECT_FALSE(planted.there());
    EXPECT_EQ(tree_of(target.subkey()), target_tree);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, widen(linked).c_str());
}

// In a user's hive a key by the name of one of the machine's own links is the user's to make:
// a link they make there is not gone through.
TEST(AnyKey, AUsersLinkNamedAsOneOfWindowsOwnIsNotGoneThrough)
{
    const TestKey test(HKEY_CURRENT_USER);
    HKEY made = nullptr;
    test.make("Target\\Sub");
    const std::string wow = "SOFTWARE\\WOW6432Node";
    // What a run of this test that was killed before its end left.
    RegistryLink::remove(HKEY_CURRENT_USER, wow + "\\Classes");
    RegDeleteKeyW(HKEY_CURRENT_USER, widen(wow).c_str());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, widen(wow).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    {
        const RegistryLink classes(wow + "\\Classes", test.subkey() + "\\Target");
        ASSERT_TRUE(test.has("Target\\Sub"));
        for (const std::string& root : {std::string("HKCU\\"), "HKU\\" + win32::account_sid() + "\\"}) {
            SCOPED_TRACE(root);
            EXPECT_THAT(win32::registry_subkeys(root + wow + "\\Classes"), ::testing::IsEmpty());
            win32::delete_registry_key(root + wow + "\\Classes\\Sub");
            EXPECT_TRUE(test.has("Target\\Sub"));
        }
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, widen(wow).c_str());
}

// A name left empty (a doubled or a trailing backslash, a part the caller could not fill in)
// names no key: the delete never widens to the key before it.
TEST(AnyKey, AnEmptyNameOnThePathNamesNoKey)
{
    const TestKey test(HKEY_LOCAL_MACHINE);
    win32::create_machine_key(test.subkey() + "\\Mark\\Below");
    for (const std::string& path : {test.subkey() + "\\Mark\\", test.subkey() + "\\\\Mark",
                                    test.subkey() + "\\Mark\\\\Below", "\\" + test.subkey() + "\\Mark"}) {
        SCOPED_TRACE(path);
        EXPECT_THAT(win32::registry_subkeys("HKLM\\" + path), ::testing::IsEmpty());
        win32::delete_registry_key("HKLM\\" + path);
        win32::delete_machine_key(path);
        EXPECT_TRUE(test.has("Mark\\Below"));
    }
}

// Keys anywhere, by the path the log shows; a link on the way reads as nothing there, so a user's
// link cannot make another key's values look like theirs.
TEST(AnyKey, ReadAsItselfUnderEachRootAndNothingThroughALink)
{
    const TestKey test(HKEY_CURRENT_USER);
    HKEY made = nullptr;
    test.make("Target\\Sub");
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, widen(test.subkey() + "\\Target").c_str(), 0, KEY_SET_VALUE, &made),
              ERROR_SUCCESS);
    const std::wstring text = L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
    RegSetValueExW(made, L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(made, L"NoOpen", 0, REG_NONE, nullptr, 0);
    RegCloseKey(made);
    const RegistryLink link(test.subkey() + "\\Link", test.subkey() + "\\Target");

    for (const std::string& root : {std::string("HKCU\\"), "HKU\\" + win32::account_sid() + "\\"}) {
        SCOPED_TRACE(root);
        const std::string key = root + test.subkey() + "\\Target";
        EXPECT_THAT(win32::registry_subkeys(key), UnorderedElementsAre("Sub"));
        EXPECT_THAT(win32::registry_value_names(key), UnorderedElementsAre("", "NoOpen"));
        EXPECT_EQ(win32::registry_value(key, ""), win32::narrow(text));
        EXPECT_EQ(win32::registry_value(key, "NoOpen"), std::nullopt);
        const std::string through = root + test.subkey() + "\\Link";
        EXPECT_THAT(win32::registry_subkeys(through), ::testing::IsEmpty());
        EXPECT_THAT(win32::registry_value_names(through), ::testing::IsEmpty());
        EXPECT_EQ(win32::registry_value(through, ""), std::nullopt);
        EXPECT_EQ(win32::registry_value(through + "\\Sub", ""), std::nullopt);
        EXPECT_NO_THROW(win32::delete_registry_value(through + "\\Sub", "")) << "a key not there is no failure";
    }
    EXPECT_THAT(win32::registry_subkeys("HKCU\\" + test.subkey() + "\\Missing"), ::testing::IsEmpty());

    win32::delete_registry_value("HKCU\\" + test.subkey() + "\\Link", "");
    win32::delete_registry_key("HKCU\\" + test.subkey() + "\\Link\\Sub");
    EXPECT_EQ(win32::registry_value("HKCU\\" + test.subkey() + "\\Target", ""), win32::narrow(text));
    EXPECT_TRUE(test.has("Target\\Sub"));
    win32::delete_registry_value("HKCU\\" + test.subkey() + "\\Target", "NoOpen");
    win32::delete_registry_key("HKCU\\" + test.subkey() + "\\Target\\Sub");
    EXPECT_THAT(win32::registry_value_names("HKCU\\" + test.subkey() + "\\Target"), UnorderedElementsAre(""));
    EXPECT_FALSE(test.has("Target\\Sub"));
}

}  // namespace
}  // namespace vexmoor::test
