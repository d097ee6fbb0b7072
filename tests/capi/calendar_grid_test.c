/* The calendar and grid descriptions through the C API, from C: results
 * through the callers' pointers and buffers (a date and time stepped in
 * place, outputs left alone on failure, a text cut to the caller's buffer
 * with or without room for its NUL) and a grid's record with its
 * blank-padded name. */
#include "check.h"

#include <vanta/vanta.h>

/* Each row steps a date and time in place. Dates are year * 1000 + day of year, so the last row's
   31 December of year -1 is -1000 + 365 = -635. */
static void check_nextime(void) {
  const struct {
    int date, time, step, want_date, want_time;
  } rows[] = {
      {2019365, 230000, 10000, 2020001, 0},     /* over the new year */
      {2020001, 0, -10000, 2019365, 230000},    /* and back */
      {2020059, 120000, 240000, 2020060, 120000}, /* 29 February */
      {2100059, 0, 240000, 2100060, 0},         /* 2100 is no leap year */
      {2019001, 240000, 0, 2019002, 0},         /* a step of 0 normalises */
      {0, 0, 0, -635, 0},                       /* year 0 day 0: 31 December of year -1 */
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    /* The row's inputs are copied because vanta_nextime writes its result back through these two
       pointers. */
    int date = rows[i].date, time = rows[i].time;
    vanta_nextime(&date, &time, rows[i].step);
    CHECK(date == rows[i].want_date && time == rows[i].want_time, "nextime row %zu: %d:%06d", i, date, time);
  }
  vanta_nextime(NULL, NULL, 10000); /* no date to step: nothing happens */
}

static void check_steps(void) {
  /* 2019365:230000 to 2020001:000000 is the one hour from 23:00 on the last day of 2019 to
     midnight. */
  CHECK(vanta_secsdiff(2019365, 230000, 2020001, 0) == 3600, "secsdiff over the new year");
  CHECK(vanta_secsdiff(2020001, 0, 2019365, 230000) == -3600, "secsdiff backwards");
  /* 2020 is a leap year, so a year from its first day is 366 * 86400 = 31622400 seconds. */
  CHECK(vanta_secsdiff(2020001, 0, 2021001, 0) == 31622400, "secsdiff over a leap year");

  int cdate = 7, ctime = 7;
  /* 13:30 is 13.5 hourly steps after 2019185:000000. Records count from 1, so this is record 14,
     and the outputs get that record's start, 13:00. */
  CHECK(vanta_currec(2019185, 133000, 2019185, 0, 10000, &cdate, &ctime) == 14 && cdate == 2019185 &&
            ctime == 130000,
        "currec: record 14 at %d:%06d", cdate, ctime);
  /* The outputs are reset to 7 so that an output left alone can be told from one that was written. */
  cdate = ctime = 7;
  CHECK(vanta_currec(2019184, 133000, 2019185, 0, 10000, &cdate, &ctime) == -1 && cdate == 7 && ctime == 7,
        "currec before the start leaves the outputs alone");
  /* NULL outputs are accepted, and the record number is still returned. */
  CHECK(vanta_currec(2019185, 133000, 2019185, 0, 10000, NULL, NULL) == 14, "currec without outputs");
}

static void check_dt2str(void) {
  char text[32];
  /* The buffer is filled with '#' so the checks can see exactly which bytes vanta_dt2str wrote. */
  memset(text, '#', sizeof text);
  CHECK(vanta_dt2str(2019185, 120000, text, sizeof text) == 24, "the text's length");
  CHECK(strcmp(text, "12:00:00  July 4, 2019  ") == 0, "dt2str '%s'", text);

  memset(text, '#', sizeof text);
  /* A buffer of exactly 24 gets all 24 characters and no NUL, and byte 24 still holds '#'. */
  CHECK(vanta_dt2str(2019185, 120000, text, 24) == 24 && memcmp(text, "12:00:00  July 4, 2019  #", 25) == 0,
        "24 characters: no room for the NUL, nothing beyond");
  memset(text, '#', sizeof text);
  /* The text is cut to the first 10 bytes with no NUL, yet the return is still the full length,
     24. */
  CHECK(vanta_dt2str(2019185, 120000, text, 10) == 24 && memcmp(text, "12:00:00  #", 11) == 0,
        "cut to 10 characters: '%.11s'", text);
  CHECK(vanta_dt2str(2019185, 120000, NULL, 0) == 24, "no buffer: only the length");
}

static void check_grids(const char* dir) {
  char path[1024];
  snprintf(path, sizeof path, "%s/GRIDDESC", dir);
  FILE* f = fopen(path, "w");
  /* The first part lists coordinate systems (a name line, then a type and five parameters) and
     ends at a blank name. The second part lists grids (a name line, then the coordinate system's
     name, XORIG, YORIG, XCELL, YCELL, NCOLS, NROWS, NTHIK) and ends the same way. ORPHAN names a
     coordinate system that the first part lacks. */
  fputs("! grids of the C test\n"
        "'LAM_40N97W'\n"
        "  2  33.000  45.000  -97.000  -97.000  40.000\n"
        "' '\n"
        "'C_12KM'\n"
        "'LAM_40N97W'  -240000.0  -180000.0  12000.0  12500.0  40  30  1\n"
        "'ORPHAN'\n"
        "'NOWHERE'  0.0  0.0  1000.0  1000.0  5  4  2\n"
        "' '\n",
        f);
  fclose(f);
  /* vanta_dscgrid looks the grid up in the file that GRIDDESC names. */
  setenv("GRIDDESC", path, 1);

  struct vanta_grid g;
  memset(&g, 0, sizeof g);
  CHECK(vanta_dscgrid("C_12KM", &g) == 1, "dscgrid C_12KM");
  CHECK(holds(g.CNAME, sizeof g.CNAME, "LAM_40N97W") && g.CTYPE == 2, "coordinate system '%.16s' %d", g.CNAME,
        g.CTYPE);
  CHECK(g.P_ALP == 33 && g.P_BET == 45 && g.P_GAM == -97 && g.XCENT == -97 && g.YCENT == 40, "its parameters");
  CHECK(g.XORIG == -240000 && g.YORIG == -180000 && g.XCELL == 12000 && g.YCELL == 12500, "the grid's numbers");
  CHECK(g.NCOLS == 40 && g.NROWS == 30 && g.NTHIK == 1, "the grid's size");

  CHECK(vanta_dscgrid("ORPHAN", &g) == 1, "a grid whose coordinate system is missing is found");
  /* For a missing coordinate system, CNAME still holds the grid's own reference, while its type
     and parameters come back as the library's missing values. */
  CHECK(holds(g.CNAME, sizeof g.CNAME, "NOWHERE") && g.CTYPE == VANTA_NOVALUE3, "'%.16s' %d", g.CNAME, g.CTYPE);
  CHECK(g.P_ALP == (double)VANTA_BADVALUE3 && g.YCENT == (double)VANTA_BADVALUE3, "missing parameters %g", g.P_ALP);
  CHECK(g.NCOLS == 5 && g.NROWS == 4 && g.NTHIK == 2, "its size");

  /* The copy lets the check prove that a refused lookup changes no byte of the record. */
  struct vanta_grid before = g;
  CHECK(vanta_dscgrid("NO_SUCH_GRID", &g) == 0 && memcmp(&before, &g, sizeof g) == 0,
        "a grid that is not there: 0, the record left alone");
  CHECK(vanta_dscgrid("A_GRID_NAME_OF_20_CH", &g) == 0, "a name longer than 16 characters");
  CHECK(vanta_dscgrid("C_12KM", NULL) == 0, "no record to fill");
}

int main(void) {
  char dir[512];
  make_workdir(dir, sizeof dir);
  check_nextime();
  check_steps();
  check_dt2str();
  check_grids(dir);
  /* The library is shut before the folder that holds its log is removed. */
  vanta_shut3();
  remove_workdir(dir);
  return check_summary();
}
