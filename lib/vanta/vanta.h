/** \file vanta/vanta.h
 * The C API of the vanta library: the log, messages and exit, the
 * description record, the gridded file store, the calendar, grid
 * descriptions and map transforms, for programs in C (C99) and for bindings
 * to other languages (the Fortran module `vanta` is built on it).
 *
 * Conventions:
 * - Results that say yes or no are `int`: 1 for success (true), 0 for
 *   failure (false); the reason is in the log, as with the C++ routines.
 * - Texts in are NUL-terminated (`const char*`); a NULL pointer counts as an
 *   empty text.  Logical, variable and program names have at most 16
 *   significant characters; trailing blanks do not count.
 * - Texts of the description record are fixed-size `char` arrays, not
 *   NUL-terminated, blank-padded as the record holds them.
 * - Dates are YYYYDDD, times and time steps HHMMSS.  Arrays of values are
 *   in the layout's order: columns vary fastest, then rows, then layers.
 * - No C++ exception crosses this interface, and once an exit handler is
 *   set (vanta_set_exit_handler()) nothing here ends the process: a
 *   function that meets a fatal condition calls the handler and, when the
 *   handler returns, returns its failure result.
 * - Like the rest of the library the functions keep process-wide state
 *   (the open files, the record, the log): call them from one thread.
 * \ingroup capi
 */
#ifndef VANTA_VANTA_H
#define VANTA_VANTA_H

#include <stddef.h>

#include "vanta/vanta_constants.h"

#ifdef __cplusplus
extern "C" {
#endif

/** \addtogroup capi
 * @{ */

/** Missing real value. */
#define VANTA_BADVALUE3 (-9.999E36f)

/* ------------------------------------------------------------------ */
/* Set-up, messages and exit                                          */
/* ------------------------------------------------------------------ */

/** Starts the library once: opens the log (LOGFILE), writes the start-up
 * banner and empties the open-file table.  Returns the log unit, or -1
 * when the library could not be started. */
int vanta_init3(void);

/** Closes every open file and returns the library to its uninitialised
 * state (the log stays open).  1 when every file closed without error. */
int vanta_shut3(void);

/** An exit handler: called with the exit status where the library would
 * end the process, and with the `context` given to
 * vanta_set_exit_handler().  It may end the process itself or return; it
 * must not jump out of the library (longjmp). */
typedef void (*vanta_exit_handler)(int status, void* context);

/** Installs `handler` with its `context` for the fatal conditions of the
 * library: vanta_m3exit(), the end of input at a prompt, a log that cannot
 * be opened, an illegal packed angle in the transformation engine and the
 * like.  The library calls the handler instead of ending the process and,
 * when the handler returns, the C function that met the condition returns
 * its failure result (vanta_m3exit() simply returns); the run has then
 * ended as by vanta_m3exit(), and a later call starts a new one.  NULL
 * restores the default, which ends the process with the status. */
void vanta_set_exit_handler(vanta_exit_handler handler, void* context);

/** Ends the run: shuts the file store down, writes the completion paragraph
 * (status 0) or the abort paragraph with `caller` and `message`, and the
 * date and time when either is not 0, closes every unit and ends the
 * process with `status`.  With an exit handler set, the handler is called
 * with `status` instead of ending the process, and vanta_m3exit() returns
 * when the handler does. */
void vanta_m3exit(const char* caller, int jdate, int jtime, const char* message, int status);

/** Writes `text`, without its trailing blanks, as one log line. */
void vanta_m3mesg(const char* text);

/** Writes a warning paragraph to the log: `caller`, `text` and, when the
 * date or time is not 0, the date and time. */
void vanta_m3warn(const char* caller, int jdate, int jtime, const char* text);

/** Writes `prompt` to the log and reads one line of standard input into
 * `answer`, `length` characters, blank-padded or cut, not NUL-terminated
 * (all blanks when the line holds a "!").  `iostat` receives 0, a positive
 * status for a failed read, or a negative one at the end of input, which is
 * fatal: the run ends through vanta_m3exit() with status 1.  Returns 1
 * when a line was read. */
int vanta_m3prompt(const char* prompt, char* answer, int length, int* iostat);

/* ------------------------------------------------------------------ */
/* The description record                                             */
/* ------------------------------------------------------------------ */

/** The file description record FDESC3, field by field under the record's
 * names.  Texts are blank-padded and not NUL-terminated; arrays indexed by
 * variable hold the variables in the file's order from index 0. */
struct vanta_fdesc3 {
  double P_ALP;  /**< first map projection parameter */
  double P_BET;  /**< second map projection parameter */
  double P_GAM;  /**< third map projection parameter */
  double XCENT;  /**< longitude of the projection centre */
  double YCENT;  /**< latitude of the projection centre */
  double XORIG;  /**< grid origin (lower-left corner), x in projection units */
  double YORIG;  /**< grid origin (lower-left corner), y in projection units */
  double XCELL;  /**< cell size in x */
  double YCELL;  /**< cell size in y */
  int FTYPE;     /**< file type (VANTA_GRDDED3 ...) */
  int CDATE;     /**< creation date YYYYDDD */
  int CTIME;     /**< creation time HHMMSS */
  int WDATE;     /**< date of the last write */
  int WTIME;     /**< time of the last write */
  int SDATE;     /**< date of the first time step */
  int STIME;     /**< time of the first time step */
  int TSTEP;     /**< time step HHMMSS; 0: time-independent */
  int MXREC;     /**< time-step records in the file */
  int NVARS;     /**< number of variables (at most VANTA_MXVARS3) */
  int NCOLS;     /**< grid columns */
  int NROWS;     /**< grid rows */
  int NLAYS;     /**< layers (at most VANTA_MAXLAYS3) */
  int NTHIK;     /**< boundary thickness in cells */
  int GDTYP;     /**< horizontal coordinate system (2 Lambert conformal conic ...) */
  int VGTYP;     /**< vertical coordinate type */
  float VGTOP;   /**< model top */
  float VGLVLS[VANTA_MAXLAYS3 + 1];  /**< layer boundaries; NLAYS + 1 are used */
  int VTYPE[VANTA_MXVARS3];          /**< data type of each variable (VANTA_M3REAL ...) */
  char GDNAM[VANTA_NAMLEN3];                    /**< grid name */
  char UPNAM[VANTA_NAMLEN3];                    /**< program that last updated the file */
  char EXEC_ID[VANTA_DESCLEN3];                 /**< execution id of the run that created the file */
  char FDESC[VANTA_MAXDESC3][VANTA_DESCLEN3];   /**< file description, line by line */
  char UPDSC[VANTA_MAXDESC3][VANTA_DESCLEN3];   /**< update description, line by line */
  char VNAME[VANTA_MXVARS3][VANTA_NAMLEN3];     /**< variable names */
  char UNITS[VANTA_MXVARS3][VANTA_NAMLEN3];     /**< variable units */
  char VDESC[VANTA_MXVARS3][VANTA_DESCLEN3];    /**< variable descriptions */
};

/** Copies the library's description record (what vanta_desc3() fills)
 * into `desc`: every text at its full width, a shorter one blank-padded,
 * a longer one cut.  Returns 1. */
int vanta_get_fdesc3(struct vanta_fdesc3* desc);

/** Makes `desc` the library's description record, as vanta_open3() reads
 * it for a new file; every text byte is kept as it stands.  Returns 1, or
 * 0 when the record could not be stored. */
int vanta_set_fdesc3(const struct vanta_fdesc3* desc);

/* ------------------------------------------------------------------ */
/* The gridded file store                                             */
/* ------------------------------------------------------------------ */

/** Makes the file named by the logical name `fname` (an environment
 * variable holding its path) available with open status `fstatus`
 * (VANTA_FSREAD3 .. VANTA_FSCREA3); a new file is created from the
 * description record, which the caller fills first (vanta_set_fdesc3()).
 * `pgname` becomes the file's UPNAM when it is created.  1 on success. */
int vanta_open3(const char* fname, int fstatus, const char* pgname);

/** Fills the description record with the description of the open file
 * `fname`; read it with vanta_get_fdesc3().  1 on success. */
int vanta_desc3(const char* fname);

/** Closes the file open under `fname` and frees its slot.  1 when the file
 * was open and is now closed. */
int vanta_close3(const char* fname);

/** Forces what was written to the file open under `fname` onto the disk.
 * 1 on success (or when the kind of file needs nothing); 0 when the name is
 * not open or the file could not be synchronised. */
int vanta_sync3(const char* fname);

/** Writes the step jdate:jtime of variable `vname` of the file `fname`, or
 * of every variable in turn when `vname` is "ALL" (VANTA_ALLVAR3), from
 * `buffer` (4-byte words in the layout's order; a VANTA_M3DBLE value takes
 * two), sets the step's time-step flags and logs the write.  1 on
 * success. */
int vanta_write3(const char* fname, const char* vname, int jdate, int jtime, const void* buffer);

/** Writes the window of columns col0..col1, rows row0..row1 and layers
 * lay0..lay1 (from 1, both ends included) of the step jdate:jtime of
 * variable `vname` (or of every variable in turn: "ALL") of a gridded,
 * custom or boundary file from `buffer`, packed columns fastest, then rows,
 * then layers, and sets the step's time-step flags.  On files shared by the
 * processes of an MPI run (<vanta/vanta_mpi.h>) every process calls it with
 * its own window.  1 on success. */
int vanta_write3_window(const char* fname, const char* vname, int jdate, int jtime, int col0, int col1, int row0,
                        int row1, int lay0, int lay1, const void* buffer);

/** Reads every layer of variable `vname` of the file `fname` (opened
 * read-only on first use) at jdate:jtime, interpolated linearly between the
 * two steps that bracket it, into `buffer`, which holds `bsize` values
 * (float for VANTA_M3REAL variables, double for VANTA_M3DBLE ones).
 * `caller` names the calling program in warnings.  1 on success. */
int vanta_interp3(const char* fname, const char* vname, const char* caller, int jdate, int jtime, int bsize,
                  void* buffer);

/** The same for a window: columns col0..col1, rows row0..row1 and layers
 * lay0..lay1 (from 1, both ends included), packed columns fastest, then
 * rows, then layers; the caller sizes the buffer.  1 on success. */
int vanta_interpx(const char* fname, const char* vname, const char* caller, int col0, int col1, int row0,
                  int row1, int lay0, int lay1, int jdate, int jtime, void* buffer);

/** Reads the step jdate:jtime of variable `vname` of the file `fname`
 * (opened read-only on first use) and the `nsteps` - 1 steps after it,
 * every layer, one step after the other into `buffer`, as the file holds
 * them: without interpolation, in the variable's own type (int for
 * VANTA_M3INT, float for VANTA_M3REAL, double for VANTA_M3DBLE variables).
 * Every step must be one the file holds, with its time-step flag;
 * consecutive records are read in one piece.  `caller` names the calling
 * program in warnings.  1 on success. */
int vanta_read3(const char* fname, const char* vname, const char* caller, int jdate, int jtime, int nsteps,
                void* buffer);

/* ------------------------------------------------------------------ */
/* The calendar                                                       */
/* ------------------------------------------------------------------ */

/** Adds `tstep` (HHMMSS, signed) to the date and time in place and
 * normalises them; a step of 0 only normalises. */
void vanta_nextime(int* jdate, int* jtime, int tstep);

/** Seconds from the first instant to the second (negative when the second
 * is earlier). */
int vanta_secsdiff(int adate, int atime, int zdate, int ztime);

/** Record number (from 1) of the step of a file starting at sdate:stime
 * with step `tstep` that holds the instant jdate:jtime, with that step's
 * date and time in `cdate` and `ctime`; -1 before the start or out of range
 * (the outputs are then left as they were). */
int vanta_currec(int jdate, int jtime, int sdate, int stime, int tstep, int* cdate, int* ctime);

/** The date and time as text, 24 characters ("12:00:00  July 4, 2019  "),
 * into `buffer` of `length` characters: cut to `length`, and followed by a
 * NUL when the buffer has room for one.  Returns the text's full length,
 * 24. */
int vanta_dt2str(int jdate, int jtime, char* buffer, size_t length);

/* ------------------------------------------------------------------ */
/* Grid descriptions                                                  */
/* ------------------------------------------------------------------ */

/** A grid of the grid description file (logical name GRIDDESC) with its
 * coordinate system, under the record's field names. */
struct vanta_grid {
  char CNAME[VANTA_NAMLEN3]; /**< name of the coordinate system, blank-padded, not NUL-terminated */
  int CTYPE;                 /**< coordinate-system type (the GDTYP codes); -9999 when the system is missing */
  double P_ALP;              /**< first projection parameter */
  double P_BET;              /**< second projection parameter */
  double P_GAM;              /**< third projection parameter */
  double XCENT;              /**< longitude of the projection centre */
  double YCENT;              /**< latitude of the projection centre */
  double XORIG;              /**< x of the grid's lower-left corner */
  double YORIG;              /**< y of the grid's lower-left corner */
  double XCELL;              /**< cell size in x */
  double YCELL;              /**< cell size in y */
  int NCOLS;                 /**< columns */
  int NROWS;                 /**< rows */
  int NTHIK;                 /**< boundary thickness in cells */
};

/** Looks the grid `gname` up in the grid description file and fills
 * `grid`.  1 when the grid was found (also when its coordinate system is
 * missing: CTYPE is then -9999 and the five parameters -9.999E36). */
int vanta_dscgrid(const char* gname, struct vanta_grid* grid);

/* ------------------------------------------------------------------ */
/* Map transforms                                                     */
/* ------------------------------------------------------------------ */

/** A conversion from one map projection set-up to another: an opaque
 * handle made by vanta_transform_new() and released by
 * vanta_transform_free().  Transforms live side by side without changing
 * each other's set-ups. */
typedef struct vanta_transform vanta_transform;

/** Sets up the conversion from system `in_system` (the transformation
 * engine's codes: 0 geographic, 1 UTM, 4 Lambert conformal conic, ...) in
 * zone `in_zone` with the parameter array `in_params` (VANTA_ENGINE_NPARMS
 * values, angles packed as degrees * 1000000 + minutes * 1000 + seconds;
 * NULL: all 0) to system `out_system` in zone `out_zone` with
 * `out_params`, on spheroid code `spheroid` (0 to 21 a standard figure, 8
 * GRS 1980; negative: the axes in elements 1 and 2 of the parameters).  A
 * set-up the parameters do not allow still gives a handle, whose points all
 * fail with vanta_transform_setup_status().  NULL when the transform could
 * not be made (an illegal packed angle under an exit handler). */
vanta_transform* vanta_transform_new(int in_system, int in_zone, const double in_params[VANTA_ENGINE_NPARMS],
                                     int out_system, int out_zone, const double out_params[VANTA_ENGINE_NPARMS],
                                     int spheroid);

/** 0, or the engine's status for a set-up that failed; -1 for a NULL
 * handle. */
int vanta_transform_setup_status(const vanta_transform* transform);

/** Converts the point (x, y) (longitude and latitude in degrees for a
 * geographic side, metres for a projected one) into `out_x` and `out_y`.
 * Returns the engine's status for the point: 0, or its failure code; -1
 * for a NULL handle. */
int vanta_transform_point(const vanta_transform* transform, double x, double y, double* out_x, double* out_y);

/** Releases the transform; NULL is allowed. */
void vanta_transform_free(vanta_transform* transform);

/* ------------------------------------------------------------------ */
/* A host's view of the log                                           */
/* ------------------------------------------------------------------ */

/** The reason of the last failure: the messages (message lines, warning
 * blocks, the exit paragraph, netCDF failures; not the start-up banner or a
 * file's description) that the library wrote to the log during the last
 * call of a C function, each line without its indent and trailing blanks,
 * empty lines left out, separated by newlines.  Copies it into
 * `buffer` of `length` characters, cut to `length` - 1 and followed by a
 * NUL (nothing is written when `length` is 0), and returns the text's full
 * length, so that a caller may ask with a NULL buffer first.  An empty
 * text when the last call wrote no message. */
size_t vanta_last_error(char* buffer, size_t length);

/** Receives one log line: `length` characters (not NUL-terminated, no line
 * end) and the `context` given to vanta_set_log_sink(). */
typedef void (*vanta_log_sink)(const char* line, size_t length, void* context);

/** Sends every line the library writes to its log to `sink` instead of
 * the log's file or standard output, byte for byte as it would have gone
 * there; NULL sends them to the log again.  The log is still chosen (and a
 * file named by LOGFILE opened) as without a sink; the copy of the start-up
 * banner that goes to standard output when the log is a file is left out.
 * The sink must not call the library. */
void vanta_set_log_sink(vanta_log_sink sink, void* context);

/** @} */

#ifdef __cplusplus
}
#endif

#endif
