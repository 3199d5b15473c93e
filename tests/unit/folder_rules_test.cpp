#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_data/folder_rules.h"

namespace vexmoor {
namespace {

constexpr const char* administrators = "S-1-5-32-544";
constexpr const char* system_account = "S-1-5-18";
constexpr const char* the_user = "S-1-5-21-1004336348-1177238915-682003330-1001";  // a standard user
constexpr const char* another_user = "S-1-5-21-1004336348-1177238915-682003330-1002";
constexpr const char* built_in_administrator = "S-1-5-21-1004336348-1177238915-682003330-500";
constexpr const char* trusted_installer = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

TEST(TrustedOwner, IsAdministratorsOrSystemAndNoOtherAccount)
{
    const struct {
        std::string sid;
        bool trusted;
    } cases[] = {
        {administrators, true},
        {system_account, true},
        {the_user, false},
        {another_user, false},
        // An administrator's own account: under the "object creator" owner policy the folders an
        // administrator makes have it, and so do a user's when that user is one. It tells nothing.
        {built_in_administrator, false},
        {trusted_installer, false},
        {"S-1-5-32-545", false},  // Users
        {"S-1-5-19", false},      // LOCAL SERVICE
        {"S-1-1-0", false},       // Everyone
        {"S-1-5-32-5440", false},
        {"S-1-5-32-54", false},
        {"S-1-5-18-1", false},
        {"s-1-5-18", false},
        {"", false},  // unreadable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sid);
        EXPECT_EQ(is_trusted_owner(c.sid), c.trusted);
    }
}

TEST(ResourceFolderName, IsVexmoorAndAnUpperCaseGuidExactly)
{
    const struct {
        std::string name;
        bool ours;
    } cases[] = {
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", true},
        {"Vexmoor-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", false},
        {"Vexmoor-{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", false},
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0x", false},
        // One character too long or too short, every one of them a hex digit.
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F00", false},
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F", false},
        // A character just outside each range of hex digits.
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1G0", false},
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1@0", false},
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1:0", false},
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1/0", false},
        // The right length with a dash out of place.
        {"Vexmoor-0F1E2D3C4B5A-6978-8796-A5B4C3D2E1F0-", false},
        {"Vexmoor-0F1E2D3C04B5A-6978-8796-A5B4C3D2E1F0", false},
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1-0", false},
        {"Vexmoor-0F1E2D3-C4B5A-6978-8796-A5B4C3D2E1F0", false},
        {"vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", false},
        {"Vexmoor-Notes", false},
        {"Vexmoor", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_resource_folder_name(c.name), c.ours);
    }
}

// A crashed instance of ours leaves a plain folder that Administrators or SYSTEM own (the folder
// is made with Administrators as its owner), holding the installers' copies, its notes or nothing.
// Anything else may be a user's plant, and going through it with SYSTEM's rights would delete
// what the user aims at, or take a note no run made.
TEST(MaySweep, OnlyOurOwnPlainFolderHoldingNothingButPlainInstallerCopiesAndNotes)
{
    const std::string ours = "Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    const std::vector<SeenEntry> installer{{"setup.exe", Shape::plain_file}};
    const struct {
        const char* what;
        LeftoverFolder folder;
        bool swept;
    } cases[] = {
        {"ours, with the installer", {ours, Shape::plain_folder, administrators, installer}, true},
        {"ours, made as SYSTEM", {ours, Shape::plain_folder, system_account, installer}, true},
        {"ours, empty", {ours, Shape::plain_folder, administrators, {}}, true},
        {"ours, with the browser's and the WebView's installer",
         {ours, Shape::plain_folder, administrators, {{"setup.exe", Shape::plain_file}, {"webview-setup.exe", Shape::plain_file}}},
         true},
        {"ours, with the WebView's installer alone",
         {ours, Shape::plain_folder, administrators, {{"webview-setup.exe", Shape::plain_file}}}, true},
        {"the WebView's installer is a link",
         {ours, Shape::plain_folder, administrators, {{"setup.exe", Shape::plain_file}, {"webview-setup.exe", Shape::link}}},
         false},
        {"the installer's name in capitals", {ours, Shape::plain_folder, administrators, {{"SETUP.EXE", Shape::plain_file}}},
         true},
        {"made by the user", {ours, Shape::plain_folder, the_user, installer}, false},
        {"made by another user", {ours, Shape::plain_folder, another_user, installer}, false},
        {"owned by TrustedInstaller", {ours, Shape::plain_folder, trusted_installer, installer}, false},
        {"an owner that could not be read", {ours, Shape::plain_folder, "", installer}, false},
        {"a link (a junction or mount point)", {ours, Shape::link, administrators, installer}, false},
        {"a file", {ours, Shape::plain_file, administrators, {}}, false},
        {"another name", {"Vexmoor-Notes", Shape::plain_folder, administrators, installer}, false},
        {"setup.exe is a link", {ours, Shape::plain_folder, administrators, {{"setup.exe", Shape::link}}}, false},
        {"setup.exe is a folder", {ours, Shape::plain_folder, administrators, {{"setup.exe", Shape::plain_folder}}},
         false},
        {"something beside setup.exe",
         {ours, Shape::plain_folder, administrators, {{"setup.exe", Shape::plain_file}, {"canary.txt", Shape::plain_file}}},
         false},
        {"another file alone", {ours, Shape::plain_folder, administrators, {{"canary.txt", Shape::plain_file}}}, false},
        {"setup.exe twice (a case-sensitive folder)",
         {ours, Shape::plain_folder, administrators, {{"setup.exe", Shape::plain_file}, {"SETUP.EXE", Shape::plain_file}}},
         false},
        // A run's notes of what it made for the installers: the sweep takes them for its own run.
        {"ours, with both notes and a copy",
         {ours, Shape::plain_folder, administrators,
          {{"setup.exe", Shape::plain_file}, {"made-legacy-edge-folder", Shape::plain_file},
           {"made-legacy-edge-file", Shape::plain_file}}},
         true},
        {"ours, with a note alone", {ours, Shape::plain_folder, system_account, {{"made-legacy-edge-file", Shape::plain_file}}},
         true},
        {"made by the user, with a note", {ours, Shape::plain_folder, the_user, {{"made-legacy-edge-file", Shape::plain_file}}},
         false},
        {"a note that is a link", {ours, Shape::plain_folder, administrators, {{"made-legacy-edge-file", Shape::link}}},
         false},
        {"a note twice (a case-sensitive folder)",
         {ours, Shape::plain_folder, administrators,
          {{"made-legacy-edge-file", Shape::plain_file}, {"MADE-LEGACY-EDGE-FILE", Shape::plain_file}}},
         false},
        {"a note of something no run makes",
         {ours, Shape::plain_folder, administrators, {{"made-legacy-edge-key", Shape::plain_file}}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(may_sweep(c.folder), c.swept);
    }
}

TEST(NotedIn, IsThePartANoteNamesLetterCaseAside)
{
    EXPECT_EQ(noted_in("made-legacy-edge-folder"), Made::legacy_folder);
    EXPECT_EQ(noted_in("MADE-LEGACY-EDGE-FILE"), Made::legacy_file);
    EXPECT_EQ(noted_in("setup.exe"), std::nullopt);
    EXPECT_EQ(noted_in(note_name(Made::legacy_file)), Made::legacy_file);
}

}  // namespace
}  // namespace vexmoor
