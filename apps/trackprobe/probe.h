/* trackprobe's sampler for a host process: the whole run of the program,
 * in the caller's process, through a C interface that no exception and no
 * process exit crosses (the Python module calls it). */
#ifndef VANTA_TRACKPROBE_PROBE_H
#define VANTA_TRACKPROBE_PROBE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Receives `length` bytes of text: a piece of the table, or one progress
 * line without its newline. */
typedef void (*vanta_probe_sink)(const char* text, size_t length, void* context);

/* Runs trackprobe as the program runs it: the settings (gname, input_data,
 * numberobs, nlayers, tzone, aglopt) and the model files' logical names
 * (vora_conc, metcro_3d, gridcro_2d, GRIDDESC) come from the environment,
 * the log goes where the library's log goes.  The table's bytes go to
 * `table` in order (output_data is not used: the table is exactly the
 * bytes the program writes to its file), the progress lines the program
 * writes to standard output go to `progress` (NULL: dropped), each with
 * `context`.  Returns the exit status the program would end with: 0 after a
 * complete run, with the summary line in `message`; otherwise 1 or 2, with
 * the failure's message in `message`.  `message` receives at most
 * `length` - 1 bytes and a NUL.  A fatal condition of the library ends the
 * process unless the caller has set an exit handler (vanta_set_exit_handler
 * of <vanta/vanta.h>); with one set, it ends the run only.  Afterwards the
 * observation and model files are closed, so that the next run opens them
 * under what their logical names then say. */
int vanta_trackprobe_run(vanta_probe_sink table, vanta_probe_sink progress, void* context, char* message,
                         size_t length);

#ifdef __cplusplus
}
#endif

#endif
