#pragma once
// Running another program with an argument vector (never through a shell): its standard input
// fed from a thread of its own, its standard output and error collected, its exit status.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace quirewell::base {

struct Ran {
    int status = -1;  // as waitpid reports it
    std::string out, err;
    std::string input_error;     // why not all of `input` could be written (empty: it all went in)
    bool input_aborted = false;  // the feeding thread ended by an exception, without a result
    std::string feeder_error;    // the feeding thread could not start: the program was killed
    std::string wait_error;      // waiting for the program failed
};

// Runs argv[0], found on PATH, with `input` on its standard input, written by a thread named
// `feeder`, and the environment plus `extra_env` ("NAME=value", replacing a variable of that
// name). The error is why it could not start. SIGPIPE from a program that stops reading is kept
// away from the process.
std::expected<Ran, OsError> run_program(const std::vector<std::string>& argv, std::string_view input,
                                        const std::vector<std::string>& extra_env = {},
                                        const char* feeder = "process input");

}  // namespace quirewell::base
