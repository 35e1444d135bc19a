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

// A started program: its process and our ends of the pipes to its standard input, output and
// error.
struct Child {
    int pid = -1;
    int in = -1, out = -1, err = -1;
};

// Starts argv[0], found on PATH, with the environment plus `extra_env` ("NAME=value", replacing a
// variable of that name) and its three standard streams on pipes. The error is why it could not
// start.
std::expected<Child, OsError> start_program(const std::vector<std::string>& argv,
                                            const std::vector<std::string>& extra_env = {});

// The exchange with a started program: `input` written to its standard input by a thread named
// `feeder`, which then closes it, while both outputs are read to their ends; then the program is
// waited for and the thread joined. An empty `input` closes the standard input at once, without
// a thread. SIGPIPE from a program that stops reading is kept away from
// the process.
Ran exchange(Child child, std::string_view input, const char* feeder = "process input");

// `start_program`, then `exchange`.
std::expected<Ran, OsError> run_program(const std::vector<std::string>& argv, std::string_view input,
                                        const std::vector<std::string>& extra_env = {},
                                        const char* feeder = "process input");

}  // namespace quirewell::base
