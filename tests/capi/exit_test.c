/* An exit handler set from C: the fatal conditions of the library (the end
 * of a run through vanta_m3exit, the end of input at a prompt, a log that
 * cannot be opened, an illegal packed angle in the transformation engine)
 * call it and return to the caller with the function's failure result; the
 * library goes on afterwards; without a handler the process ends with the
 * status. */
#include "check.h"

#include <math.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vanta/vanta.h>

/* What the handler saw. */
struct calls {
  int count;
  int status;
};

static void record(int status, void* context) {
  struct calls* c = context;
  ++c->count;
  c->status = status;
}

static struct calls seen;

/* True when the log of folder `dir` holds `text`. */
static int logged(const char* dir, const char* text) {
  char path[600];
  snprintf(path, sizeof path, "%s/log", dir);
  char* log = read_text(path);
  int found = log && strstr(log, text);
  free(log);
  return found;
}

/* The log named by LOGFILE exists already: the first call cannot start the
 * library and returns its failure. */
static void check_log_that_exists(const char* dir) {
  char path[600];
  snprintf(path, sizeof path, "%s/log", dir);
  FILE* f = fopen(path, "w");
  fclose(f);
  seen.count = 0;
  CHECK(vanta_init3() == -1 && seen.count == 1 && seen.status == 2, "a log that exists: %d call(s), status %d",
        seen.count, seen.status);
}

static void check_m3exit(const char* dir) {
  seen.count = 0;
  CHECK(vanta_init3() >= 0, "the library starts");
  vanta_m3exit("CAPITEST", 2020001, 10000, "ended by the test", 3);
  CHECK(seen.count == 1 && seen.status == 3, "vanta_m3exit returns: %d call(s), status %d", seen.count,
        seen.status);
  CHECK(logged(dir, "     *** ERROR ABORT in subroutine CAPITEST\n     ended by the test\n"), "the abort paragraph");
  /* The library goes on: a new run in the same log. */
  set_logical_name("C_FILE", dir, "after.nc");
  static struct vanta_fdesc3 d;
  memset(&d, 0, sizeof d);
  d.FTYPE = VANTA_GRDDED3;
  d.NVARS = 1;
  d.NCOLS = d.NROWS = d.NLAYS = 1;
  d.VGLVLS[0] = 1.0f;
  d.VGLVLS[1] = 0.0f;
  d.VTYPE[0] = VANTA_M3REAL;
  put_field(d.VNAME[0], 16, "X");
  put_field(d.UNITS[0], 16, "1");
  CHECK(vanta_set_fdesc3(&d) && vanta_open3("C_FILE", VANTA_FSNEW3, "CAPITEST") == 1, "a file after the exit");
  const float x = 1.5f;
  CHECK(vanta_write3("C_FILE", "X", 0, 0, &x) == 1 && vanta_close3("C_FILE") == 1, "written and closed");
  vanta_m3exit("CAPITEST", 0, 0, "the normal end", 0);
  CHECK(seen.count == 2 && seen.status == 0, "a normal end through the handler: status %d", seen.status);
  CHECK(logged(dir, "     --->> Normal Completion of program CAPITEST\n"), "the completion paragraph");
}

static void check_prompt(void) {
  if (!freopen("/dev/null", "r", stdin)) {
    CHECK(0, "standard input from /dev/null");
    return;
  }
  char answer[8];
  memset(answer, '#', sizeof answer);
  int iostat = 0;
  seen.count = 0;
  CHECK(vanta_m3prompt("Your answer?", answer, sizeof answer, &iostat) == 0, "the prompt fails");
  CHECK(iostat < 0 && seen.count == 1 && seen.status == 1, "the end of input: iostat %d, status %d", iostat,
        seen.status);
  CHECK(answer[0] == '#', "the answer is left alone");
}

static void check_packed_angle(void) {
  /* 33 degrees and 61 minutes: no packed angle. */
  double lcc[VANTA_ENGINE_NPARMS] = {0};
  lcc[2] = 33061000.0;
  lcc[3] = 45000000.0;
  lcc[4] = -97000000.0;
  lcc[5] = 40000000.0;
  seen.count = 0;
  vanta_transform* t = vanta_transform_new(0, 0, NULL, 4, 62, lcc, 8);
  CHECK(t == NULL && seen.count == 1 && seen.status == 16, "an illegal packed angle: %d call(s), status %d",
        seen.count, seen.status);
  vanta_transform_free(t);
  lcc[2] = 33000000.0;
  t = vanta_transform_new(0, 0, NULL, 4, 62, lcc, 8);
  double x = 1, y = 1;
  CHECK(t && vanta_transform_point(t, -97.0, 40.0, &x, &y) == 0 && fabs(x) < 1e-6 && fabs(y) < 1e-6,
        "the engine goes on: the centre at (%g, %g)", x, y);
  vanta_transform_free(t);
}

/* Without a handler the process ends with the status. */
static void check_default(void) {
  vanta_set_exit_handler(NULL, NULL);
  fflush(NULL);
  pid_t child = fork();
  if (child == 0) {
    vanta_m3exit("CAPITEST", 0, 0, "the end of the child", 5);
    _exit(99); /* not reached */
  }
  int status = 0;
  waitpid(child, &status, 0);
  CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 5, "the child ended with status %d", WEXITSTATUS(status));
}

int main(void) {
  char first[512], dir[512];
  make_workdir(first, sizeof first);
  vanta_set_exit_handler(record, &seen);
  check_log_that_exists(first);
  make_workdir(dir, sizeof dir); /* a new folder, and a log that does not exist yet */
  check_m3exit(dir);
  check_prompt();
  check_packed_angle();
  check_default();
  CHECK(!logged(dir, "Internal error"), "an exit request is no internal error");
  remove_workdir(first);
  remove_workdir(dir);
  return check_summary();
}
