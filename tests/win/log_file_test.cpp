// The /quiet log file at a given path, reached one folder at a time through checked handles:
// in a scratch folder, and through the link fixture (Unix symlinks, which Wine lists as links).
#include <windows.h>

#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/program_data/private_folders.h"
#include "app/unattended/log_file.h"
#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/unicode.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using ::testing::HasSubstr;
using win32::widen;

std::string content_of(const std::string& path)
{
    const HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// The error replace_log_at throws for path; empty when it throws none.
std::string error_writing(const std::string& path, std::string* written_to = nullptr)
{
    try {
        app::LogFile log = app::replace_log_at(widen(path));
        DWORD written = 0;
        WriteFile(log.file.get(), "this run", 8, &written, nullptr);
        if (written_to)
            *written_to = log.path;
        return "";
    } catch (const RunError& error) {
        return error.what();
    }
}

// We run elevated, and a user can put a link in any folder they write: whether on the way or in
// the log's own place, nothing it leads to is written or removed, and the error names it.
TEST(LogAtPath, ThroughALinkFailsNamingItAndTouchesNothingItLeadsTo)
{
    const std::string links = links_fixture();
    const struct {
        std::string log;
        std::string error;
    } cases[] = {
        {links + "\\walk\\to-target\\inside.txt", links + "\\walk\\to-target is a link"},
        // walk\plain\up leads back to walk: the first link met is the one named.
        {links + "\\walk\\plain\\up\\to-target\\inside.txt", links + "\\walk\\plain\\up is a link"},
        {links + "\\walk\\to-target", "cannot replace the log " + links + "\\walk\\to-target: it is a link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        const std::string error = error_writing(c.log);
        EXPECT_THAT(error, HasSubstr(c.error));
        EXPECT_THAT(error, HasSubstr(c.log));
        EXPECT_EQ(content_of(links + "\\target\\inside.txt"), "inside\n");
    }
}

// A link listed as one is refused as it is, never opened: what it leads to may be held by anyone
// (here, sharing nothing), and the error then would not name the link.
TEST(LogAtPath, RefusesALinkOnTheWayUnopened)
{
    const std::string links = links_fixture();
    const HANDLE held = CreateFileW(widen(links + "\\target").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THAT(error_writing(links + "\\walk\\to-target\\run.log"), HasSubstr(links + "\\walk\\to-target is a link"));
    CloseHandle(held);
}

// Between the folder's listing and the open, a user who writes there can swap the entry: for a
// folder, or for another file (a link that Windows would show as the file it leads to). The handle
// shows another entry than the one listed, and it counts as a link.
TEST(OpenChecked, CountsAnEntrySwappedAfterTheListingAsALink)
{
    const struct {
        const char* what;
        std::function<void(const std::wstring& path)> swap;
    } cases[] = {
        {"a folder in the file's place",
         [](const std::wstring& path) {
             DeleteFileW(path.c_str());
             CreateDirectoryW(path.c_str(), nullptr);
         }},
        {"another file in its place",
         [](const std::wstring& path) {
             MoveFileW(path.c_str(), (path + L".old").c_str());
             CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Scratch scratch;
        const std::string log = scratch.file("run.log", "the last run");
        const auto folder = app::open_folder(widen(scratch.path()));

        const auto entry = app::open_checked(folder.get(), widen(scratch.path()), L"run.log", FILE_READ_ATTRIBUTES,
                                             win32::share_all, [&] { c.swap(widen(log)); });

        EXPECT_EQ(entry.shape, Shape::link);
        EXPECT_FALSE(entry.handle);
    }
}

TEST(LogAtPath, ReplacesThePlainFileThereAndRefusesAnythingElse)
{
    const Scratch scratch;
    const std::string logs = scratch.folder("Logs");
    scratch.file("Logs\\last.log", "the last run");
    scratch.file("Logs\\folder.log\\inside.txt", "kept");
    const struct {
        std::string log;
        std::string error;  // empty: the log is written there
    } cases[] = {
        {logs + "\\last.log", ""},
        {logs + "\\new.log", ""},
        {scratch.path() + "\\logs\\LAST.LOG", ""},  // names matched as Windows matches them
        {logs + "\\folder.log", "cannot replace the log " + logs + "\\folder.log: it is a folder"},
        {logs + "\\last.log\\run.log", "cannot write the log " + logs + "\\last.log\\run.log: " + logs +
                                           "\\last.log is not a folder"},
        {scratch.path() + "\\none\\run.log", "cannot write the log " + scratch.path() + "\\none\\run.log: "},
        {"C:\\", "it names no file"},
        // A path that Windows takes as it is, past the checks that make a path full.
        {"\\\\?\\" + logs + "\\new.log", "it is not a path on a drive or a share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        std::string written_to;
        const std::string error = error_writing(c.log, &written_to);
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(content_of(written_to), "this run");
        } else {
            EXPECT_THAT(error, HasSubstr(c.error));
        }
    }
    EXPECT_EQ(content_of(logs + "\\folder.log\\inside.txt"), "kept");
}

}  // namespace
}  // namespace vexmoor::test
