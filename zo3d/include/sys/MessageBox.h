#ifndef SYS_MESSAGEBOX_H
#define SYS_MESSAGEBOX_H

#include <lang/String.h>

#include <functional>

namespace sys {

/** The buttons of an alert's button set, left to right, and what each answers. */
struct AlertButtons {
    int count = 0;
    const char* labels[3] = {};
    int results[3] = {};
    /** The answer when the box is closed with Escape or without a button. */
    int escapeResult = 0;
};

/**
 * Set 0 "Ok"; 1 "Ok" "Cancel"; 2 "Abort" "Retry" "Ignore"; 3 "Yes" "No";
 * 4 "Retry" "Cancel"; any other set one "Ok". Answers: 1 Ok, 2 Cancel,
 * 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
 */
AlertButtons alertButtons(int set);

/**
 * Shows a modal alert over the window (if one is open) and returns the
 * answer; Return picks the first button. From another thread than the main
 * loop's it runs on the main thread. When no box can be shown it prints
 * "ALERT: <title>: <text>" on standard error and answers with the first
 * button at once. Once SIGINT or SIGTERM has asked the loop to end, no box
 * opens (the caller has said the failure on standard error) and the answer is
 * the Escape one.
 */
int messageBox(const lang::String& title, const lang::String& text, int set);

/**
 * The body of an alert box laid out for a screen: the title first only when
 * nothing else shows it (no window manager draws a title bar), then the text;
 * each line at most columns characters (UTF-8), wrapped at spaces, a word
 * longer than a line cut (after a slash where one is near the end); at most
 * rows lines, the last of them then ending in "...". Line breaks of the text
 * stay.
 */
lang::String alertBody(const lang::String& title, const lang::String& text, bool titleInBody, int columns, int rows);

/** Tests: answers every messageBox in place of a box; an empty function restores the box. */
void setMessageBoxHook(std::function<int(const lang::String& title, const lang::String& text, int set)> hook);

} // namespace sys

#endif
