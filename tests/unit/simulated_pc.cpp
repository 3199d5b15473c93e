// The simulated PC: the helpers its parts share, how it starts, its environment and its clock.
#include "tests/unit/simulated_pc_internal.h"

#include <algorithm>
#include <ostream>

#include "platform/run_error.h"

namespace vexmoor::test {

namespace sim {

// Holds the name and path helpers, the starting state, the environment, the clock and the record
// of what runs made. Names are compared through lower, which changes ASCII letters only. Time
// stands still until advance moves it: at queues actions in events_, pause records itself and
// advances, and limit_time queues an action that ends the run by throwing ProcessEnded.
// SimulatedRecord writes its notes to the same journal as pause, so their order can be checked.
std::string lower(std::string text)
{
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool same_name(const std::string& a, const std::string& b)
{
    return lower(a) == lower(b);
}

std::vector<std::string> split_path(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

std::string parent_of(const std::string& path)
{
    const auto parts = split_path(path);
    std::string parent;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        parent.append(i == 0 ? "" : "\\").append(parts[i]);
    return parent;
}

std::string file_name_of(const std::string& path)
{
    const auto parts = split_path(path);
    return parts.empty() ? std::string() : parts.back();
}

// Returns children.size() when the name is not there, so callers must compare before they index.
std::size_t child_at(const SimulatedPc::Node& folder, const std::string& name)
{
    for (std::size_t i = 0; i < folder.children.size(); ++i) {
        if (same_name(folder.children[i]->name, name))
            return i;
    }
    return folder.children.size();
}

namespace {

// NTFS keeps a folder's names in order of their upper-case forms, and lists them so; Wine sorts
// its listings the same way. Order of creation shows nowhere.
bool listed_before(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Upper-casing puts the underscore after the letters: aab comes before a_b, where
        // lower-case forms would give the reverse. The unsigned cast sorts bytes above 127 after
        // ASCII whatever the sign of char.
        const auto upper = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
        return upper(x) < upper(y);
    });
}

}  // namespace

// Where a new entry goes among a folder's children.
void insert_listed(std::vector<std::shared_ptr<SimulatedPc::Node>>& children, std::shared_ptr<SimulatedPc::Node> node)
{
    // A linear scan, since set_listing_order may have left the children out of name order, where a
    // binary search would not work.
    const auto at = std::find_if(children.begin(), children.end(),
                                 [&](const auto& child) { return listed_before(node->name, child->name); });
    children.insert(at, std::move(node));
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace sim

using namespace sim;

namespace {

const char* stream_name(Stream stream)
{
    switch (stream) {
    case Stream::inherit:
        return "inherit";
    case Stream::discard:
        return "discard";
    case Stream::capture:
        return "capture";
    }
    return "?";
}

}  // namespace

void PrintTo(const Child& child, std::ostream* os)
{
    *os << "{";
    if (child.argv.empty()) {
        *os << "shell: " << child.shell_line;
    } else {
        *os << "argv:";
        for (const auto& argument : child.argv)
            *os << " [" << argument << "]";
    }
    *os << (child.hidden ? ", hidden" : ", default start-up") << (child.wait ? ", waited" : ", not waited")
        << ", out " << stream_name(child.out) << ", err " << stream_name(child.err) << ", at " << child.time << " s";
    if (child.wait_limit_seconds != 0)
        *os << ", waited at most " << child.wait_limit_seconds << " s";
    *os << "}";
}


SimulatedPc::SimulatedPc() : drive_(std::make_shared<Node>())
{
    drive_->name = "C:";
    drive_->index = next_index_++;
    add_file(test_world_marker);
    // An empty Windows: the folders every PC has, Edge nowhere.
    add_folder(system_folder());
    add_folder(R"(C:\Windows\System32\Tasks)");
    add_folder(R"(C:\Windows\SystemApps)");
    add_folder(R"(C:\Users\Alice\Desktop)");
    add_folder(R"(C:\Users\Public\Desktop)");
    set_environment("USERNAME", "Alice");
    set_environment("ComSpec", R"(C:\Windows\system32\cmd.exe)");
    set_environment("SystemRoot", R"(C:\Windows)");
}

// Defined here because the header only declares UserKey, and user_keys_ needs the whole type to
// destroy what it owns.
SimulatedPc::~SimulatedPc() = default;

// --- Environment and clock ---

void SimulatedPc::set_environment(const std::string& name, const std::string& value)
{
    environment_[lower(name)] = value;
}

void SimulatedPc::unset_environment(const std::string& name)
{
    environment_.erase(lower(name));
}

std::optional<std::string> SimulatedPc::environment(const std::string& name)
{
    const auto at = environment_.find(lower(name));
    if (at == environment_.end())
        return std::nullopt;
    return at->second;
}

// Actions due at the same time run in the order they were added; one due now or earlier never
// enters events_.
void SimulatedPc::at(int time, std::function<void(SimulatedPc&)> action)
{
    if (time <= now_)
        action(*this);
    else
        events_.emplace(time, std::move(action));
}

void SimulatedPc::advance(int seconds)
{
    const int until = now_ + seconds;
    while (!events_.empty() && events_.begin()->first <= until) {
        // Extracted before it runs, so the action may queue more; one it sets for no later than
        // until still fires in this loop. From 10, advance(5) with an event at 12 runs it with
        // now_ at 12, then ends at 15.
        auto event = events_.extract(events_.begin());
        now_ = event.key();
        event.mapped()(*this);
    }
    now_ = until;
}

void SimulatedPc::pause(int seconds)
{
    // Recorded before the clock moves, so the pause precedes whatever the events journal and stays
    // on record when one throws.
    pauses_.push_back(seconds);
    journal_.push_back("pause " + std::to_string(seconds));
    advance(seconds);
}

namespace {

class SimulatedTimeLimit final : public TimeLimit {
public:
    explicit SimulatedTimeLimit(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
    ~SimulatedTimeLimit() override { *alive_ = false; }

private:
    // Shared with the queued event, which may still be in events_ after the limit is gone and then
    // finds the flag false.
    std::shared_ptr<bool> alive_;
};

}  // namespace

std::unique_ptr<TimeLimit> SimulatedPc::limit_time(int seconds, int status, std::function<void()> last_words)
{
    if (time_unlimitable_)
        throw RunError("cannot keep the run's time limit: Not enough memory resources are available to process this command.");
    auto alive = std::make_shared<bool>(true);
    // With seconds at 0 or less, at runs this at once and ProcessEnded leaves limit_time itself;
    // otherwise it leaves through advance, from whichever call moved the clock.
    at(now_ + seconds, [alive, status, last_words = std::move(last_words)](SimulatedPc&) {
        if (!*alive)
            return;
        last_words();
        throw ProcessEnded{status};
    });
    return std::make_unique<SimulatedTimeLimit>(alive);
}

namespace {

std::string shown(Made what)
{
    return what == Made::legacy_folder ? "legacy folder" : "legacy file";
}

}  // namespace

std::set<Made> SimulatedRecord::noted() const
{
    std::set<Made> all = ended_;
    all.insert(own_.begin(), own_.end());
    return all;
}

// Clears only what ended runs left, so a second take yields nothing and this run's own notes stay.
std::vector<Made> SimulatedRecord::take_left_by_ended_runs()
{
    std::vector<Made> taken(ended_.begin(), ended_.end());
    ended_.clear();
    return taken;
}

void SimulatedRecord::note(Made what)
{
    if (unnotable_)
        return;
    own_.insert(what);
    pc_.journal().push_back("note " + shown(what));
}

// Drops only this run's note; one left by an ended run stays until taken. The journal gets its
// line even when nothing was noted.
void SimulatedRecord::forget(Made what)
{
    own_.erase(what);
    pc_.journal().push_back("forget " + shown(what));
}

}  // namespace vexmoor::test
