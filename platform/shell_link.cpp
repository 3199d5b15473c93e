#include "platform/shell_link.h"

#include <cstdint>
#include <tuple>

namespace vexmoor {
namespace {

// Header, flags and the one ExtraData block read here, as the shell link format lays them out.
constexpr std::uint32_t header_size = 0x4C;
constexpr unsigned char link_clsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::size_t flags_at = 0x14;

constexpr std::uint32_t has_target_id_list = 0x1;
constexpr std::uint32_t has_link_info = 0x2;
// The StringData that follow LinkInfo, in order, each there when its flag is.
constexpr std::uint32_t string_data_flags[] = {0x4, 0x8, 0x10, 0x20, 0x40};
constexpr std::uint32_t is_unicode = 0x80;
constexpr std::uint32_t force_no_link_info = 0x100;
constexpr std::uint32_t has_exp_string = 0x200;

constexpr std::uint32_t volume_id_and_local_base_path = 0x1;
constexpr std::uint32_t link_info_header_without_unicode = 0x1C;
constexpr std::uint32_t link_info_header_with_unicode = 0x24;

constexpr std::uint32_t environment_block_signature = 0xA0000001;
constexpr std::uint32_t environment_block_size = 0x314;
constexpr std::size_t environment_ansi_size = 260;
constexpr std::size_t environment_unicode_size = 520;

// Little-endian numbers at offsets checked against the end of the bytes.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }

    std::optional<std::uint32_t> number(std::size_t at, std::size_t width) const
    {
        if (at > bytes_.size() || width > bytes_.size() - at)
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = width; i-- > 0;)
            value = (value << 8) | static_cast<unsigned char>(bytes_[at + i]);
        return value;
    }
    std::optional<std::uint32_t> u16(std::size_t at) const { return number(at, 2); }
    std::optional<std::uint32_t> u32(std::size_t at) const { return number(at, 4); }

    // The part [at, at + length), or nothing when it reaches past the end.
    std::optional<Bytes> part(std::size_t at, std::size_t length) const
    {
        if (at > bytes_.size() || length > bytes_.size() - at)
            return std::nullopt;
        return Bytes(bytes_.substr(at, length));
    }

    // An ANSI string from at to its NUL, which must come before the end.
    std::optional<std::string> ansi_string(std::size_t at) const
    {
        if (at >= bytes_.size())
            return std::nullopt;
        const auto end = bytes_.find('\0', at);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string text;
        for (const char byte : bytes_.substr(at, end - at)) {
            if (static_cast<unsigned char>(byte) < 0x80)
                text += byte;
            else
                text += "\xEF\xBF\xBD";
        }
        return text;
    }

    // A UTF-16 string from at to its NUL unit, which must come before the end, as WTF-8: a lone
    // surrogate, which a name may hold, as its three-byte form, as the core keeps names.
    std::optional<std::string> unicode_string(std::size_t at) const
    {
        std::string text;
        for (std::size_t i = at;; i += 2) {
            const auto unit = u16(i);
            if (!unit)
                return std::nullopt;
            std::uint32_t code = *unit;
            if (code == 0)
                return text;
            const auto next = u16(i + 2);
            if (code >= 0xD800 && code <= 0xDBFF && next && *next >= 0xDC00 && *next <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (*next - 0xDC00);
                i += 2;
            }
            put_utf8(text, code);
        }
    }

private:
    static void put_utf8(std::string& text, std::uint32_t code)
    {
        if (code < 0x80) {
            text += static_cast<char>(code);
            return;
        }
        const int continuations = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        text += static_cast<char>(((0xFFu << (7 - continuations)) & 0xFF) | (code >> (6 * continuations)));
        for (int k = continuations - 1; k >= 0; --k)
            text += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
    }

    std::string_view bytes_;
};

// The ANSI or Unicode string at the offset read at offset_at; an empty optional when that offset
// is 0; nothing when either reaches past the structure.
std::optional<std::optional<std::string>> string_at(const Bytes& info, std::size_t offset_at, bool unicode)
{
    const auto offset = info.u32(offset_at);
    if (!offset)
        return std::nullopt;
    if (*offset == 0)
        return std::optional<std::string>();
    auto text = unicode ? info.unicode_string(*offset) : info.ansi_string(*offset);
    if (!text)
        return std::nullopt;
    return std::optional<std::string>(std::move(*text));
}

// LinkInfo's local path, if it names one; nothing when the structure does not parse. Its offsets
// lie in its header and count from its start; its strings must end inside its own size.
std::optional<std::optional<std::string>> read_link_info(const Bytes& info)
{
    const auto header = info.u32(4);
    const auto flags = info.u32(8);
    if (!header || !flags || *header > info.size() ||
        (*header != link_info_header_without_unicode && *header < link_info_header_with_unicode))
        return std::nullopt;
    const bool local = *flags & volume_id_and_local_base_path;
    const bool has_unicode = *header >= link_info_header_with_unicode;
    // The offsets at 16 and 24, and at 28 and 32 in the longer header, are the ANSI and the
    // Unicode local base path and common path suffix; 0 is none.
    std::optional<std::string> base;
    std::optional<std::string> suffix;
    for (const auto& [offset_at, unicode_form, wanted, into] :
         {std::tuple{16, false, local, &base}, std::tuple{24, false, true, &suffix},
          std::tuple{28, true, local && has_unicode, &base}, std::tuple{32, true, has_unicode, &suffix}}) {
        if (!wanted)
            continue;
        const auto text = string_at(info, static_cast<std::size_t>(offset_at), unicode_form);
        if (!text)
            return std::nullopt;
        // The Unicode form, read after the ANSI one, says the same without a code page.
        if (*text)
            *into = **text;
    }
    if (!local || !base || base->empty())
        return std::optional<std::string>();
    return std::optional<std::string>(*base + suffix.value_or(""));
}

// The block's target: its Unicode field, else its ANSI one; each must end within its field.
std::optional<std::string> read_environment_block(const Bytes& block)
{
    const auto ansi = block.part(8, environment_ansi_size);
    const auto unicode = block.part(8 + environment_ansi_size, environment_unicode_size);
    if (!ansi || !unicode)
        return std::nullopt;
    const auto ansi_text = ansi->ansi_string(0);
    const auto unicode_text = unicode->unicode_string(0);
    if (!ansi_text || !unicode_text)
        return std::nullopt;
    return unicode_text->empty() ? *ansi_text : *unicode_text;
}

}  // namespace

std::optional<ShellLinkTarget> read_shell_link(std::string_view raw)
{
    const Bytes bytes(raw);
    if (bytes.u32(0) != header_size || raw.size() < header_size ||
        raw.substr(4, sizeof link_clsid) != std::string_view(reinterpret_cast<const char*>(link_clsid), sizeof link_clsid))
        return std::nullopt;
    const std::uint32_t flags = *bytes.u32(flags_at);
    std::size_t at = header_size;

    // Each skip may land past the end: every read after it checks, and fails.
    if (flags & has_target_id_list) {
        const auto size = bytes.u16(at);
        if (!size)
            return std::nullopt;
        at += 2 + *size;
    }

    ShellLinkTarget target;
    if (flags & has_link_info) {
        const auto size = bytes.u32(at);
        const auto info = size ? bytes.part(at, *size) : std::nullopt;
        if (!info)
            return std::nullopt;
        const auto read = read_link_info(*info);
        if (!read)
            return std::nullopt;
        if (!(flags & force_no_link_info))
            target.local_path = *read;
        at += *size;
    }

    for (const std::uint32_t string_flag : string_data_flags) {
        if (!(flags & string_flag))
            continue;
        const auto count = bytes.u16(at);
        if (!count)
            return std::nullopt;
        at += 2 + *count * ((flags & is_unicode) ? 2u : 1u);
    }

    // ExtraData: blocks up to the terminal one, whose size is below 4.
    std::optional<std::string> environment;
    while (true) {
        const auto size = bytes.u32(at);
        if (!size)
            return std::nullopt;
        if (*size < 4)
            break;
        const auto block = bytes.part(at, *size);
        const auto signature = bytes.u32(at + 4);
        if (!block || !signature || *size < 8)
            return std::nullopt;
        if (*signature == environment_block_signature && !environment) {
            if (*size != environment_block_size)
                return std::nullopt;
            environment = read_environment_block(*block);
            if (!environment)
                return std::nullopt;
        }
        at += *size;
    }
    if (flags & has_exp_string)
        target.environment_path = environment.value_or("");
    return target;
}

}  // namespace vexmoor
