// What a shell link (.lnk) names as its target, read from the shell link format's own fields
// alone: no shell, no COM object, nothing resolved or followed. Pure; no Windows headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexmoor {

// The local paths a shell link names, as written in it (UTF-8; a byte of an ANSI field outside
// ASCII, which only the writer's code page could name, as U+FFFD).
struct ShellLinkTarget {
    // LinkInfo's local base path with its common path suffix after it (the Unicode forms where
    // the header holds them); nothing when the link has no LinkInfo, no local path in it, or
    // says its LinkInfo is to be ignored.
    std::optional<std::string> local_path;
    // The environment-variable block's target, its %variables% unexpanded, where the link says
    // it has one; empty when the block is missing or names nothing.
    std::optional<std::string> environment_path;
};

// Nothing when the bytes are no shell link: another header, a field that points or reaches past
// the end of its structure or of the bytes, a string with no end, or no terminal block.
std::optional<ShellLinkTarget> read_shell_link(std::string_view bytes);

}  // namespace vexmoor
