// Shell link files as bytes, laid out field by field as the shell writes them, for tests that
// read shortcuts: a real one of Wine's shell, and ones built part by part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexmoor::test {

// What Wine's shell saved through IShellLinkW and IPersistFile for
// C:\Program Files (x86)\Microsoft\Edge\Application\msedge_proxy.exe with the arguments
// "--profile-directory=Default --app-id=abc": a target ID list, a LinkInfo with the ANSI local
// base path, the arguments and the terminal block.
std::string wine_made_edge_shortcut();

// Little-endian fields.
std::string u16_bytes(std::uint32_t value);
std::string u32_bytes(std::uint32_t value);
// UTF-16LE of ASCII or of the units given, with or without a NUL after.
std::string utf16_bytes(const std::u16string& text, bool terminated = true);

// A shortcut built from its parts, each written where the format puts it and flagged in the
// header when it is there. By default: an ID list and a LinkInfo with no local path (a network
// share's); each setter adds or changes one part.
class ShellLinkBytes {
public:
    // LinkInfo: the ANSI local base path and common path suffix; the Unicode forms make its
    // header the longer one.
    ShellLinkBytes& base(std::string ansi) { local_base_ = std::move(ansi); return *this; }
    ShellLinkBytes& suffix(std::string ansi) { suffix_ = std::move(ansi); return *this; }
    ShellLinkBytes& unicode_base(std::u16string text) { unicode_base_ = std::move(text); return *this; }
    ShellLinkBytes& unicode_suffix(std::u16string text) { unicode_suffix_ = std::move(text); return *this; }
    ShellLinkBytes& no_link_info() { link_info_ = false; return *this; }
    ShellLinkBytes& no_id_list() { id_list_.reset(); return *this; }
    // StringData by its place: 0 name, 1 relative path, 2 working folder, 3 arguments, 4 icon.
    ShellLinkBytes& string(std::size_t place, std::u16string text) { strings_.at(place) = std::move(text); return *this; }
    ShellLinkBytes& ansi_strings() { unicode_strings_ = false; return *this; }
    // An ExtraData block, whole, before the terminal one.
    ShellLinkBytes& block(std::string bytes) { blocks_.push_back(std::move(bytes)); return *this; }
    // Flags set after the rest are worked out.
    ShellLinkBytes& flag(std::uint32_t flags) { more_flags_ |= flags; return *this; }

    std::string bytes() const;

private:
    std::string link_info() const;

    std::optional<std::string> id_list_ = std::string("\x14\x00\x1f\x50\xe0\x4f\xd0\x20\xea\x3a\x69\x10\xa2\xd8\x08\x00\x2b\x30\x30\x9d\x00\x00", 22);
    std::optional<std::string> local_base_;
    std::string suffix_;
    std::optional<std::u16string> unicode_base_;
    std::optional<std::u16string> unicode_suffix_;
    bool link_info_ = true;
    std::vector<std::optional<std::u16string>> strings_ = std::vector<std::optional<std::u16string>>(5);
    bool unicode_strings_ = true;
    std::vector<std::string> blocks_;
    std::uint32_t more_flags_ = 0;
};

// An ExtraData block: its size, signature and payload.
std::string extra_block(std::uint32_t signature, const std::string& payload);
// The environment-variable block with its ANSI and Unicode targets, each in its fixed field.
std::string environment_block(const std::string& ansi, const std::u16string& unicode);

inline constexpr std::uint32_t has_exp_string_flag = 0x200;
inline constexpr std::uint32_t force_no_link_info_flag = 0x100;

}  // namespace vexmoor::test
