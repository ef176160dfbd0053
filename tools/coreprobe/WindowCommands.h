#ifndef COREPROBE_WINDOWCOMMANDS_H
#define COREPROBE_WINDOWCOMMANDS_H

/** The window command; argv[0] is "window". */
int windowCommand(int argc, char** argv);

#endif
