// Writing one log entry: its leading line breaks, text and trailing line breaks as one piece.
#pragma once

#include <string>
#include <string_view>

#include "removal/progress_log.h"

namespace vexmoor {

inline constexpr std::string_view green = "green";
inline constexpr std::string_view red = "red";
inline constexpr std::string_view untagged = "";

inline void write(ProgressLog& log, int breaks_before, std::string_view text, int breaks_after,
                  std::string_view tag = untagged)
{
    std::string piece(static_cast<std::size_t>(breaks_before), '\n');
    piece += text;
    piece.append(static_cast<std::size_t>(breaks_after), '\n');
    log.append(piece, tag);
}

// A detail line (one leading space, one line break after) followed by a refresh.
inline void write_detail(ProgressLog& log, std::string_view text, std::string_view tag = untagged)
{
    std::string piece = " ";
    piece += text;
    piece += '\n';
    log.append(piece, tag);
    log.refresh();
}

// A detail line in red, for something the run could not do and went on without.
inline void write_failed_detail(ProgressLog& log, std::string_view text)
{
    write_detail(log, text, red);
}

}  // namespace vexmoor
