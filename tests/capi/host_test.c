/* What a host takes from the C API beside the routines: the reason of the
 * last failure (vanta_last_error) and the log's lines (vanta_set_log_sink),
 * which are the lines the log file gets without a sink. */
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

int main(void) {
  check_sink_gets_the_log_file_s_lines();
  check_last_error();
  return check_summary();
}
