#ifndef ZO_TESTS_TOOLRUNNER_H
#define ZO_TESTS_TOOLRUNNER_H

#include "../zo-core/tests/TempFolder.h"

#include <string>

/** How a shell command ended, with what it printed. */
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

/**
 * Runs a shell command in folder; the tool is $T. Quick runs skip the tool's leak check,
 * which costs half a second a run: for the loops over refused command lines.
 */
Outcome run(const TempFolder& folder, const std::string& command, bool quick = false);

/** Runs the command and fails the test unless it exits 0. */
void must(const TempFolder& folder, const std::string& command);

/** The command ("$T " + command + " -o out.zo3d") exits 1 with "where: ...reason..." and writes nothing. */
void expectRefused(const TempFolder& t, const std::string& command, const std::string& where, const char* reason,
                   const std::string& input);

#endif
