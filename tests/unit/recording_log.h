// A progress log that remembers every call, so tests can check the exact entries, their
// colours and where the run let the window refresh.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "removal/progress_log.h"

namespace vexmoor::test {

// One appended piece with the refreshes that followed it before the next piece.
struct Entry {
    std::string text;
    std::string tag;
    int refreshes = 1;
    bool operator==(const Entry&) const = default;
};

// A detail line as the stages write it: one leading space, one line break, no colour.
inline Entry detail(const std::string& text)
{
    return {" " + text + "\n", ""};
}

inline void PrintTo(const Entry& entry, std::ostream* os)
{
    *os << "{\"";
    for (char c : entry.text)
        *os << (c == '\n' ? std::string("\\n") : std::string(1, c));
    *os << "\"";
    if (!entry.tag.empty())
        *os << " " << entry.tag;
    *os << ", " << entry.refreshes << " refresh" << (entry.refreshes == 1 ? "" : "es") << "}";
}

class RecordingLog : public ProgressLog {
public:
    enum class Op { clear, append, define_tag, refresh };
    struct Call {
        Op op;
        std::string text;  // appended text, or the tag's name
        std::string tag;   // tag of appended text, or the tag's colour
        bool operator==(const Call&) const = default;
    };

    void clear() override
    {
        calls_.push_back({Op::clear, {}, {}});
        note("clear");
    }

    void append(std::string_view text, std::string_view tag) override
    {
        calls_.push_back({Op::append, std::string(text), std::string(tag)});
        note("log " + std::string(text));
    }

    void define_tag(std::string_view name, std::string_view colour) override
    {
        calls_.push_back({Op::define_tag, std::string(name), std::string(colour)});
    }

    void refresh() override
    {
        calls_.push_back({Op::refresh, {}, {}});
        ++refresh_count_;
        note("refresh");
        if (on_refresh)
            on_refresh(refresh_count_);
    }

    const std::vector<Call>& calls() const { return calls_; }
    int refresh_count() const { return refresh_count_; }

    // The pieces appended since the last clear.
    std::vector<Entry> entries() const
    {
        std::vector<Entry> entries;
        for (const auto& call : calls_) {
            if (call.op == Op::clear)
                entries.clear();
            else if (call.op == Op::append)
                entries.push_back({call.text, call.tag, 0});
            else if (call.op == Op::refresh && !entries.empty())
                ++entries.back().refreshes;
        }
        return entries;
    }

    // What the view shows.
    std::string text() const
    {
        std::string text;
        for (const auto& entry : entries())
            text += entry.text;
        return text;
    }

    // The last line of text the view shows (the one before the final line break).
    std::string last_line() const
    {
        auto shown = text();
        while (!shown.empty() && shown.back() == '\n')
            shown.pop_back();
        return shown.substr(shown.rfind('\n') == std::string::npos ? 0 : shown.rfind('\n') + 1);
    }

    // Appends and refreshes also go into this journal (see SimulatedPc::journal).
    void journal_into(std::vector<std::string>& journal) { journal_ = &journal; }

    // Runs at each refresh with the number of refreshes so far, this one included.
    std::function<void(int)> on_refresh;

private:
    void note(std::string line)
    {
        if (journal_ != nullptr)
            journal_->push_back(std::move(line));
    }

    std::vector<Call> calls_;
    int refresh_count_ = 0;
    std::vector<std::string>* journal_ = nullptr;
};

}  // namespace vexmoor::test
