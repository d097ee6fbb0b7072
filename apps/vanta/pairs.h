/* vanta pairs for a host process: the subcommand run in the caller's
 * process, through a C interface that no exception crosses (the Python
 * module calls it). */
#ifndef VANTA_PAIRS_H
#define VANTA_PAIRS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Receives `length` bytes of the results. */
typedef void (*vanta_pairs_sink)(const char* text, size_t length, void* context);

/* Runs `vanta pairs` with the `argc` arguments `argv` that follow the
 * subcommand's name on its command line (TABLE, --species NAME=K, --by,
 * --format, --obs-missing, --points).  What the tool writes to standard
 * output goes to `out` with `context`, in pieces.  Returns the tool's exit
 * status: 0, or 2 for bad use, with the message of its "vanta: " line in
 * `message` (at most `length` - 1 bytes and a NUL; empty on success). */
int vanta_pairs_run(int argc, const char* const* argv, vanta_pairs_sink out, void* context, char* message,
                    size_t length);

#ifdef __cplusplus
}
#endif

#endif
