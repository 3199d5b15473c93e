// Errors that end a removal run.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexmoor {

class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A child process that could not be started; a few steps carry on without it.
class StartError : public RunError {
public:
    using RunError::RunError;
};

// Throws a RunError whose message is the parts one after another. Out of line, so that a throw
// site holds no chain of string temporaries, nor the clean-up of each on the way out.
[[noreturn]] void throw_run_error(std::initializer_list<std::string_view> parts);

}  // namespace vexmoor
