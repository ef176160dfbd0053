/*
 * Runs commands through the shell inside a temporary folder with $T set to the built tool,
 * catching exit code, standard output and standard error through two files in that folder; must
 * and expectRefused build their checks on run.
 */
#include "ToolRunner.h"
#include "TreePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

Outcome run(const TempFolder& folder, const std::string& command, bool quick) {
    const std::string out = folder.path(".out"), err = folder.path(".err");
    // Braces make the redirections catch every part of a compound command; quick runs append
    // detect_leaks=0 to any existing ASAN_OPTIONS rather than replacing them.
    const std::string line =
        std::string(quick ? "export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0; " : "") + "cd '" +
        folder.path() + "' && T='" + zotest::treePath(ZO3DTOOL) + "' && { " + command + "; } >'" + out + "' 2>'" + err +
        "'";
    const int status = std::system(line.c_str());
    // A shell killed by a signal reports -1 instead of an exit code.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempFolder::read(out), TempFolder::read(err)};
}

void must(const TempFolder& folder, const std::string& command) {
    const Outcome r = run(folder, command);
    ASSERT_EQ(0, r.code) << command << "\n" << r.err;
}

void expectRefused(const TempFolder& t, const std::string& command, const std::string& where, const char* reason,
                   const std::string& input) {
    // ls | grep out prints any entry whose name contains out, so an empty stdout shows nothing was
    // left behind, while $code keeps the tool's own exit status.
    const Outcome r = run(t, "$T " + command + " -o out.zo3d; code=$?; ls | grep out; exit $code", true);
    const std::string what = input.substr(0, 60);
    EXPECT_EQ(1, r.code) << what;
    EXPECT_EQ(0u, r.err.find(where + ": ")) << what << "\n" << r.err.substr(0, 200);
    EXPECT_NE(std::string::npos, r.err.find(reason)) << what << "\n" << r.err.substr(0, 200);
    EXPECT_EQ("", r.out) << what; // no output file, no temporary beside it
}
