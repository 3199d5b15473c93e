// Errors that end a removal run.
#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace vexmoor
