/*
 * Builds an argument vector from the emulator's command text by splitting it at whitespace and
 * replacing tokens that stand as whole words, so a path or argument with blanks in it is never
 * split again.
 */
#include "platform/programs/program_line.h"

#include <sstream>

namespace programs {

std::vector<std::string> emulator_line(const std::string& emulator, const std::string& host_program,
                                       const std::vector<std::string>& args) {
    std::vector<std::string> words;
    bool placed_program = false, placed_args = false;
    std::istringstream tokens(emulator);
    for (std::string token; tokens >> token;) {
        if (token == "{program}") {
            words.push_back(host_program);
            placed_program = true;
        } else if (token == "{args}") {
            words.insert(words.end(), args.begin(), args.end());
            placed_args = true;
        } else {
            words.push_back(token);
        }
    }
    // The program is appended before the arguments: "emu {args} -q" with program P and arguments a
    // and b gives emu, a, b, -q, P.
    if (!placed_program) words.push_back(host_program);
    if (!placed_args) words.insert(words.end(), args.begin(), args.end());
    return words;
}

} // namespace programs
