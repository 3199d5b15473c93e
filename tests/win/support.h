// Shared pieces of the Windows-layer tests: scratch folders, the helper children, the link fixture,
// files held open.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vexmoor::test {

// A fresh folder under C:\ of the test prefix for one test, removed when the test ends.
class Scratch {
public:
    Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch();

    const std::string& path() const { return path_; }
    // Full path of a name inside; folders on the way are made.
    std::string folder(const std::string& relative) const;
    std::string file(const std::string& relative, const std::string& content = "x") const;

private:
    std::string path_;
};

// Full path of a helper child built beside this test program, e.g. helper("echo_args").
std::string helper(const std::string& name);

// The folder of Unix symlinks that run-under-wine makes for each run (see that script).
std::string links_fixture();

// Splits echo_args output ("<bytes>:<text>\n" per argument) back into the arguments.
std::vector<std::string> echoed_arguments(const std::string& output);

// A file open as another program holds it: by default sharing nothing, as a program that has it
// in use does; or sharing what share says (reads, say, and no deletion).
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path, DWORD share = 0);
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    ~HeldOpen();
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

void set_read_only(const std::string& path);
void copy_file(const std::string& from, const std::string& to);

}  // namespace vexmoor::test
