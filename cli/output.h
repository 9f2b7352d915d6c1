// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The system calls behind zendrel-scan's input and output: its arguments, whole writes to
// the standard streams, and the words for a start directory that names none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class StdStream { Out, Err };

// Writes all of bytes to the stream, going on after short writes and
// interruptions, with nothing buffered on the way. False when the stream
// refuses them, and reason is then the system's wording:
//
//   stdout on /dev/full             -> false, "No space left on device"
//   stdout closed                   -> false, "Bad file descriptor"
//   a pipe without a reader         -> false, "Broken pipe" (when SIGPIPE is
//                                      ignored; else the signal ends the process)
//
// On Windows a console takes the text as UTF-16, decoded from the bytes;
// pipes and files get the bytes themselves; and reason is the system's own
// error in its own wording, such as "The pipe is being closed" for a reader
// that went away (there is no signal to end the process there).
bool WriteStream(StdStream stream, std::string_view bytes, std::string& reason);

// Whether the stream goes to a terminal that a person reads: isatty on
// POSIX, a console on Windows. Pipes and files are not.
bool IsTerminal(StdStream stream);

// The system's reason for refusing an empty path, from trying one:
// "No such file or directory" on POSIX, as the Linux build words it.
std::string EmptyPathReason();

// The arguments after the program's name, as the file system's bytes
// (engine/utf.h): on POSIX argv itself; on Windows the UTF-16 command line,
// split as the C runtime splits it, so that any name arrives intact.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
