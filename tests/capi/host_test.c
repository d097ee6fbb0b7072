/* What a host takes from the C API beside the routines: the reason of the
 * last failure (vanta_last_error), the log's lines (vanta_set_log_sink),
 * which are the lines the log file gets without a sink, and steps read as
 * the file holds them, in the variable's own type (vanta_read3). */
#include "check.h"

#include <vanta/vanta.h>

/* The lines a sink received, one after the other, each ended by '\n'. */
struct received {
  char text[8192];
  size_t used;
  int lines;
};

static void receive(const char* line, size_t length, void* context) {
  struct received* r = context;
  if (r->used + length + 1 < sizeof r->text) {
    memcpy(r->text + r->used, line, length);
    r->used += length;
    r->text[r->used++] = '\n';
    r->text[r->used] = '\0';
  }
  ++r->lines;
}

/* The same calls, logged to a file or to a sink. */
static void session(void) {
  vanta_init3();
  vanta_m3mesg("a message");
  vanta_m3warn("HOSTTEST", 2019185, 0, "a warning");
  CHECK(vanta_close3("NOT_OPEN") == 0, "closing a name that is not open fails");
}

static void check_sink_gets_the_log_file_s_lines(void) {
  char dir[512], path[600];
  make_workdir(dir, sizeof dir);
  snprintf(path, sizeof path, "%s/log", dir);
  static struct received r;
  vanta_set_log_sink(receive, &r);
  session();
  vanta_shut3();
  vanta_set_log_sink(NULL, NULL);
  char* while_sunk = read_text(path);
  CHECK(while_sunk && while_sunk[0] == '\0', "the log file got nothing while the sink was set: %s",
        while_sunk ? while_sunk : "(no file)");
  /* The same run again, now to the file. */
  session();
  vanta_shut3();
  char* from_file = read_text(path);
  CHECK(r.lines > 20, "the sink received %d lines", r.lines);
  const char* sunk = strstr(r.text, "     a message\n");
  const char* filed = from_file ? strstr(from_file, "     a message\n") : NULL;
  CHECK(sunk && filed && strcmp(sunk, filed) == 0, "the sink's lines equal the file's:\n%s\n---\n%s",
        sunk ? sunk : "(none)", filed ? filed : "(none)");
  free(while_sunk);
  free(from_file);
}

static void check_last_error(void) {
  char dir[512];
  make_workdir(dir, sizeof dir);
  set_logical_name("MISSING", dir, "missing.nc");
  CHECK(vanta_open3("MISSING", VANTA_FSREAD3, "HOSTTEST") == 0, "a missing file does not open");
  const size_t length = vanta_last_error(NULL, 0);
  char text[4096];
  CHECK(vanta_last_error(text, sizeof text) == length && strlen(text) == length, "the length: %zu", length);
  CHECK(strstr(text, ">>--->> WARNING in subroutine OPEN3\nFile not available.") != NULL, "the warning: %s", text);
  CHECK(strstr(text, "missing.nc") != NULL && text[length - 1] != '\n', "the path, no newline at the end: %s",
        text);
  char small[8];
  CHECK(vanta_last_error(small, sizeof small) == length && strncmp(small, text, 7) == 0 && small[7] == '\0',
        "cut to the buffer and ended: %s", small);
  /* A call that writes no message leaves nothing to tell. */
  int jdate = 2020001, jtime = 0;
  vanta_nextime(&jdate, &jtime, 10000);
  CHECK(vanta_last_error(text, sizeof text) == 0 && text[0] == '\0', "no message in the last call: %s", text);
}

/* A file of three hourly steps with an integer and a double variable,
 * each step's values k * 100 + the value's index. */
static void check_read3(void) {
  char dir[512];
  make_workdir(dir, sizeof dir);
  set_logical_name("STEPS", dir, "steps.nc");
  static struct vanta_fdesc3 d;
  memset(&d, 0, sizeof d);
  d.FTYPE = VANTA_GRDDED3;
  d.SDATE = 2020366;
  d.STIME = 220000;
  d.TSTEP = 10000;
  d.NVARS = 2;
  d.NCOLS = 3;
  d.NROWS = 2;
  d.NLAYS = 2;
  d.NTHIK = 1;
  d.VGLVLS[0] = 1.0f;
  d.VGLVLS[1] = 0.5f;
  d.VGLVLS[2] = 0.0f;
  d.VTYPE[0] = VANTA_M3INT;
  d.VTYPE[1] = VANTA_M3DBLE;
  put_field(d.VNAME[0], 16, "COUNT");
  put_field(d.VNAME[1], 16, "MASS");
  put_field(d.UNITS[0], 16, "1");
  put_field(d.UNITS[1], 16, "kg");
  CHECK(vanta_set_fdesc3(&d) && vanta_open3("STEPS", VANTA_FSNEW3, "HOSTTEST") == 1, "the file is created");
  int date = d.SDATE, time = d.STIME;
  for (int k = 0; k < 3; ++k) {
    int counts[12];
    double masses[12];
    for (int i = 0; i < 12; ++i) {
      counts[i] = k * 100 + i;
      masses[i] = k * 100 + i + 0.25;
    }
    CHECK(vanta_write3("STEPS", "COUNT", date, time, counts) && vanta_write3("STEPS", "MASS", date, time, masses),
          "step %d written", k);
    vanta_nextime(&date, &time, d.TSTEP);
  }
  CHECK(vanta_close3("STEPS") == 1, "closed");

  int counts[3 * 12];
  double masses[2 * 12];
  CHECK(vanta_read3("STEPS", "COUNT", "HOSTTEST", 2020366, 220000, 3, counts) == 1, "three steps of COUNT");
  int same = 1;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 12; ++i) same = same && counts[k * 12 + i] == k * 100 + i;
  CHECK(same, "COUNT as written, step after step");
  CHECK(vanta_read3("STEPS", "MASS", "HOSTTEST", 2020366, 230000, 2, masses) == 1, "the last two steps of MASS");
  CHECK(masses[0] == 100.25 && masses[23] == 211.25, "MASS as written: %g .. %g", masses[0], masses[23]);
  /* No interpolation: a time between steps, or a step beyond the last. */
  CHECK(vanta_read3("STEPS", "COUNT", "HOSTTEST", 2020366, 223000, 1, counts) == 0, "between two steps");
  CHECK(vanta_read3("STEPS", "COUNT", "HOSTTEST", 2021001, 0, 3, counts) == 0, "past the last step");
  char text[2048];
  vanta_last_error(text, sizeof text);
  CHECK(strstr(text, "HOSTTEST/READ3") && strstr(text, "Time step not available for \"COUNT\" from STEPS"),
        "the reason: %s", text);
  CHECK(vanta_read3("STEPS", "NONE", "HOSTTEST", 2020366, 220000, 1, counts) == 0, "no such variable");
  CHECK(vanta_close3("STEPS") == 1, "opened by the read, closed");
}

int main(void) {
  check_sink_gets_the_log_file_s_lines();
  check_last_error();
  check_read3();
  return check_summary();
}
