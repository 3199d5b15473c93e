// What may be done to folders under ProgramData, where every user of the PC can create and own
// things: the decisions alone, from what a handle on each entry showed. No Windows here, so the
// rules are tested on their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "removal/made_record.h"

namespace vexmoor {

// Administrators (S-1-5-32-544) or SYSTEM (S-1-5-18), as SID text. A standard user cannot give
// anything it makes either owner; every other account, its own included, says nothing about
// who made a folder. Empty (an owner that could not be read) is never trusted.
bool is_trusted_owner(std::string_view sid);

// An entry as a handle opened on it as itself shows it. A link is any reparse point: a
// junction, a mount point or a symbolic link, to a folder or a file.
enum class Shape { missing, plain_folder, plain_file, link };

struct SeenEntry {
    std::string name;
    Shape shape = Shape::missing;
};

// "Vexmoor-" and a GUID, upper-case hex without braces: exactly as a resource folder is named.
bool is_resource_folder_name(std::string_view name);

// A folder under ProgramData that a sweep holds, with what it holds.
struct LeftoverFolder {
    std::string name;
    Shape shape = Shape::missing;
    std::string owner;  // SID text; empty when it could not be read
    std::vector<SeenEntry> entries;
};

// A resource folder also holds a note of each part its run made for the installers outside it
// (made_record.h), while the part stands: an empty file by this name.
const char* note_name(Made what);
// The part a note of that name is of; nothing for any other name.
std::optional<Made> noted_in(std::string_view name);

// True for a resource folder that an instance of ours left: named as ours, a plain folder owned
// by Administrators or SYSTEM, holding nothing but copies of the installers (plain files
// setup.exe and webview-setup.exe) and notes (plain files), each once, or nothing. Its notes are
// read only then: no standard user can have put one there.
bool may_sweep(const LeftoverFolder& folder);

}  // namespace vexmoor
