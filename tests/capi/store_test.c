/* The gridded file store through the C API, from C: a file written with
 * vanta_write3 read back through netCDF's own C API (layout, values,
 * time-step flags, names as the header holds them), the description record
 * with its fixed-width texts, reads with interpolation at half steps and
 * windows, and the failure results. */
#include "check.h"

#include <netcdf.h>

#include <vanta/vanta.h>

/* The sizes of the test file are 4 columns, 3 rows, 2 layers, 4 steps and 3 variables. */
enum { NC = 4, NR = 3, NL = 2, NSTEPS = 4, NV = 3 };
/* Steps from 2019365:220000 every hour: the third is 2020001:000000. */
static const int SDATE = 2019365, STIME = 220000, TSTEP = 10000;
/* 2019 has 365 days, so the hourly steps cross from 2019365:230000 to 2020001:000000. */
static const int STEP_DATES[NSTEPS] = {2019365, 2019365, 2020001, 2020001};
static const int STEP_TIMES[NSTEPS] = {220000, 230000, 0, 10000};

/* The variables: a real, a double with a name of the full 16 characters,
 * an integer. */
static float temp(int c, int r, int l, double k) { return (float)(100 * l + 10 * r + c + 0.25 * k); }
/* Each value depends on the cell and on the step k, and linearly on k. So a read midway between
   steps k and k + 1 should equal the function at k + 0.5, and both 0.25 * k and k stay exact in
   binary. */
static double pressure(int c, int r, int l, double k) { return 1000.5 + c * r + 0.125 * l + k; }
/* The integer variable takes an int step because it is only checked at whole steps. */
static int count(int c, int r, int l, int k) { return c + 10 * r + 100 * l + 1000 * k; }

/* Without a trailing blank, any cut or trimmed copy of this line fails the blank-padded
   comparison. */
static const char* const DESC_LINE = /* 80 characters, no blank at the end */
    "A description line of the full eighty characters, every one of them significant!";

/* The record is zeroed first, so every field not set here is 0. VGLVLS holds NL + 1 level
   boundaries. */
static void describe(struct vanta_fdesc3* d) {
  memset(d, 0, sizeof *d);
  d->FTYPE = VANTA_GRDDED3;
  d->SDATE = SDATE;
  d->STIME = STIME;
  d->TSTEP = TSTEP;
  d->NVARS = NV;
  d->NCOLS = NC;
  d->NROWS = NR;
  d->NLAYS = NL;
  d->NTHIK = 1;
  d->GDTYP = 2;
  d->P_ALP = 33;
  d->P_BET = 45;
  d->P_GAM = -97;
  d->XCENT = -97;
  d->YCENT = 40;
  d->XORIG = -24000;
  d->YORIG = -18000;
  d->XCELL = d->YCELL = 12000;
  d->VGTYP = 2;
  d->VGTOP = 5000;
  d->VGLVLS[0] = 1.0f;
  d->VGLVLS[1] = 0.9f;
  d->VGLVLS[2] = 0.8f;
  put_field(d->GDNAM, sizeof d->GDNAM, "C_GRID");
  put_field(d->EXEC_ID, sizeof d->EXEC_ID, "");
  for (int i = 0; i < VANTA_MAXDESC3; ++i) {
    /* Only the first and the last description lines carry text, so both ends of the FDESC array
       are checked on the way back. */
    put_field(d->FDESC[i], sizeof d->FDESC[i], i == 0 ? "written from C" : i == VANTA_MAXDESC3 - 1 ? DESC_LINE : "");
    put_field(d->UPDSC[i], sizeof d->UPDSC[i], "");
  }
  /* PRESSURE_AT_SURF fills all 16 characters of VNAME, which leaves no padding blank after it. */
  const char* names[NV] = {"TEMP", "PRESSURE_AT_SURF", "COUNT"};
  const int types[NV] = {VANTA_M3REAL, VANTA_M3DBLE, VANTA_M3INT};
  for (int v = 0; v < NV; ++v) {
    put_field(d->VNAME[v], sizeof d->VNAME[v], names[v]);
    put_field(d->UNITS[v], sizeof d->UNITS[v], "1");
    put_field(d->VDESC[v], sizeof d->VDESC[v], v == 0 ? DESC_LINE : "a variable");
    d->VTYPE[v] = types[v];
  }
}

/* Step k of every variable as write3 takes "ALL": the variables one after
 * the other in 4-byte words, a double taking two. */
static void all_variables(int k, unsigned char* buffer) {
  /* The arrays are indexed layer, row, column, so columns vary fastest, as in the file. */
  float t[NL][NR][NC];
  double p[NL][NR][NC];
  int n[NL][NR][NC];
  /* Loop indices run from 1 to match the cell numbering the value functions take. */
  for (int l = 1; l <= NL; ++l)
    for (int r = 1; r <= NR; ++r)
      for (int c = 1; c <= NC; ++c) {
        t[l - 1][r - 1][c - 1] = temp(c, r, l, k);
        p[l - 1][r - 1][c - 1] = pressure(c, r, l, k);
        n[l - 1][r - 1][c - 1] = count(c, r, l, k);
      }
  memcpy(buffer, t, sizeof t);
  memcpy(buffer + sizeof t, p, sizeof p);
  /* The variables lie in VNAME order: 24 floats (96 bytes), then 24 doubles (192 bytes), then 24
     ints (96 bytes). */
  memcpy(buffer + sizeof t + sizeof p, n, sizeof n);
}

static void write_file(void) {
  static struct vanta_fdesc3 d;
  describe(&d);
  CHECK(vanta_set_fdesc3(&d) == 1, "vanta_set_fdesc3");
  CHECK(vanta_open3("C_FILE", VANTA_FSNEW3, "CAPITEST") == 1, "vanta_open3 FSNEW3");
  /* 4 + 8 + 4 bytes per cell over 24 cells gives 384 bytes, the size of the "ALL" buffer. */
  unsigned char buffer[NC * NR * NL * 16];
  int date = SDATE, time = STIME;
  for (int k = 0; k < NSTEPS; ++k) {
    all_variables(k, buffer);
    /* This confirms that vanta_nextime reproduces the step table before each write. */
    CHECK(date == STEP_DATES[k] && time == STEP_TIMES[k], "step %d at %d:%06d", k, date, time);
    CHECK(vanta_write3("C_FILE", VANTA_ALLVAR3, date, time, buffer) == 1, "vanta_write3 step %d", k);
    vanta_nextime(&date, &time, TSTEP);
  }
}

/* The file as netCDF's C API reads it. */
static void check_netcdf(const char* path) {
  /* The file is read by netCDF directly, beside the library's own open handle. */
  int ncid, status = nc_open(path, NC_NOWRITE, &ncid);
  CHECK(status == NC_NOERR, "nc_open %s: %s", path, nc_strerror(status));
  if (status != NC_NOERR) return;
  /* The checks expect the dimension ids 0..5 to be given in this order. */
  const char* dims[] = {"TSTEP", "DATE-TIME", "LAY", "VAR", "ROW", "COL"};
  const size_t lens[] = {NSTEPS, 2, NL, NV, NR, NC};
  for (int i = 0; i < 6; ++i) {
    char name[NC_MAX_NAME + 1];
    size_t len = 0;
    nc_inq_dim(ncid, i, name, &len);
    CHECK(strcmp(name, dims[i]) == 0 && len == lens[i], "dimension %d: %s %zu", i, name, len);
  }
  /* The zeroed extra byte ends the text, because the attribute itself carries no NUL. */
  char list[3 * 16 + 1] = {0};
  size_t list_len = 0;
  nc_inq_attlen(ncid, NC_GLOBAL, "VAR-LIST", &list_len);
  nc_get_att_text(ncid, NC_GLOBAL, "VAR-LIST", list);
  /* The 48 characters are three names each blank-padded to 16, with no separator. */
  CHECK(list_len == 48 && strcmp(list, "TEMP            PRESSURE_AT_SURFCOUNT           ") == 0, "VAR-LIST '%s'",
        list);

  /* TFLAG holds a date and a time for each variable at each step, and every variable of a step
     gets the same stamp. */
  int tflag[NSTEPS][NV][2];
  int varid;
  nc_inq_varid(ncid, "TFLAG", &varid);
  nc_get_var_int(ncid, varid, &tflag[0][0][0]);
  for (int k = 0; k < NSTEPS; ++k)
    for (int v = 0; v < NV; ++v)
      CHECK(tflag[k][v][0] == STEP_DATES[k] && tflag[k][v][1] == STEP_TIMES[k], "TFLAG step %d variable %d", k, v);

  /* Values in the layout's order: TSTEP, LAY, ROW, COL, columns fastest. */
  static float t[NSTEPS][NL][NR][NC];
  static double p[NSTEPS][NL][NR][NC];
  static int n[NSTEPS][NL][NR][NC];
  int ids[NV], types[NV], ndims[NV];
  const char* names[NV] = {"TEMP", "PRESSURE_AT_SURF", "COUNT"};
  const int want_types[NV] = {NC_FLOAT, NC_DOUBLE, NC_INT};
  for (int v = 0; v < NV; ++v) {
    CHECK(nc_inq_varid(ncid, names[v], &ids[v]) == NC_NOERR, "no variable %s", names[v]);
    nc_inq_vartype(ncid, ids[v], &types[v]);
    nc_inq_varndims(ncid, ids[v], &ndims[v]);
    CHECK(types[v] == want_types[v] && ndims[v] == 4, "%s: type %d, %d dimensions", names[v], types[v], ndims[v]);
  }
  /* Each call reads the whole variable, all four steps. */
  nc_get_var_float(ncid, ids[0], &t[0][0][0][0]);
  nc_get_var_double(ncid, ids[1], &p[0][0][0][0]);
  nc_get_var_int(ncid, ids[2], &n[0][0][0][0]);
  int wrong = 0;
  for (int k = 0; k < NSTEPS; ++k)
    for (int l = 1; l <= NL; ++l)
      for (int r = 1; r <= NR; ++r)
        for (int c = 1; c <= NC; ++c)
          wrong += t[k][l - 1][r - 1][c - 1] != temp(c, r, l, k) || p[k][l - 1][r - 1][c - 1] != pressure(c, r, l, k) ||
                   n[k][l - 1][r - 1][c - 1] != count(c, r, l, k);
  CHECK(wrong == 0, "%d values differ from what was written", wrong);

  /* The 17th, zeroed byte ends the 16-character name. */
  char long_name[17] = {0};
  nc_get_att_text(ncid, ids[1], "long_name", long_name);
  CHECK(strcmp(long_name, "PRESSURE_AT_SURF") == 0, "long_name '%s'", long_name);
  nc_close(ncid);
}

/* The description record as desc3 fills it, fixed-width texts included. */
static void check_record(void) {
  static struct vanta_fdesc3 d;
  /* Filling with 'x' makes any text byte that the record does not supply fail the blank-padded
     checks. */
  memset(&d, 'x', sizeof d);
  CHECK(vanta_desc3("C_FILE") == 1, "vanta_desc3");
  CHECK(vanta_get_fdesc3(&d) == 1, "vanta_get_fdesc3");
  CHECK(d.FTYPE == VANTA_GRDDED3 && d.NVARS == NV && d.NCOLS == NC && d.NROWS == NR && d.NLAYS == NL,
        "dimensions %d %d %d %d %d", d.FTYPE, d.NVARS, d.NCOLS, d.NROWS, d.NLAYS);
  /* MXREC counts the four steps written. */
  CHECK(d.SDATE == SDATE && d.STIME == STIME && d.TSTEP == TSTEP && d.MXREC == NSTEPS, "time steps");
  CHECK(d.VGLVLS[1] == 0.9f && d.VGTOP == 5000.0f && d.XCELL == 12000.0 && d.P_GAM == -97.0, "grid numbers");
  CHECK(d.VTYPE[0] == VANTA_M3REAL && d.VTYPE[1] == VANTA_M3DBLE && d.VTYPE[2] == VANTA_M3INT, "VTYPE");
  CHECK(holds(d.VNAME[0], 16, "TEMP") && holds(d.VNAME[1], 16, "PRESSURE_AT_SURF") && holds(d.VNAME[2], 16, "COUNT"),
        "VNAME '%.48s'", d.VNAME[0]);
  CHECK(holds(d.VDESC[0], 80, DESC_LINE) && holds(d.VDESC[1], 80, "a variable"), "VDESC '%.80s'", d.VDESC[0]);
  CHECK(holds(d.FDESC[0], 80, "written from C") && holds(d.FDESC[VANTA_MAXDESC3 - 1], 80, DESC_LINE),
        "FDESC '%.80s'", d.FDESC[0]);
  /* UPNAM is the program name given to vanta_open3 when the file was created. */
  CHECK(holds(d.GDNAM, 16, "C_GRID") && holds(d.UPNAM, 16, "CAPITEST"), "GDNAM '%.16s', UPNAM '%.16s'", d.GDNAM,
        d.UPNAM);
}

/* Interpolated reads: at half steps exactly midway between the two steps
 * (the values are sums of binary fractions), windows the same as the whole
 * field. */
static void check_reads(void) {
  float t[NL][NR][NC];
  double p[NL][NR][NC];
  const int dates[] = {2019365, 2020001, 2020001};
  /* 2019365:233000 is midway between steps 1 and 2, so k is 1.5. 2020001:003000 lies between steps
     2 and 3, so k is 2.5. 2020001:010000 is step 3 itself. */
  const int times[] = {233000, 3000, 10000};
  const double ks[] = {1.5, 2.5, 3};
  for (int i = 0; i < 3; ++i) {
    /* The count is in values, not bytes. TEMP fills floats and PRESSURE_AT_SURF fills doubles,
       each in its own type. */
    CHECK(vanta_interp3("C_FILE", "TEMP", "CAPITEST", dates[i], times[i], NC * NR * NL, t) == 1, "interp3 TEMP");
    CHECK(vanta_interp3("C_FILE", "PRESSURE_AT_SURF", "CAPITEST", dates[i], times[i], NC * NR * NL, p) == 1,
          "interp3 PRESSURE_AT_SURF");
    int wrong = 0;
    for (int l = 1; l <= NL; ++l)
      for (int r = 1; r <= NR; ++r)
        for (int c = 1; c <= NC; ++c)
          wrong += t[l - 1][r - 1][c - 1] != temp(c, r, l, ks[i]) || p[l - 1][r - 1][c - 1] != pressure(c, r, l, ks[i]);
    CHECK(wrong == 0, "%d values at %d:%06d are not the interpolation", wrong, dates[i], times[i]);
  }
  /* Columns 2..4, rows 2..3 of layer 2 at 2020001:003000. */
  float w[2][3];
  /* The arguments give columns 2..4, rows 2..3 and layers 2..2. The window comes back rows by
     columns, so w is [2][3]. */
  CHECK(vanta_interpx("C_FILE", "TEMP", "CAPITEST", 2, 4, 2, 3, 2, 2, 2020001, 3000, w) == 1, "interpx");
  int wrong = 0;
  for (int r = 2; r <= 3; ++r)
    for (int c = 2; c <= 4; ++c) wrong += w[r - 2][c - 2] != temp(c, r, 2, 2.5);
  CHECK(wrong == 0, "%d window values differ", wrong);
}

/* Requests the library refuses give 0, with the reason in the log. */
static void check_failures(const char* dir) {
  float t[NL][NR][NC];
  /* 2020001:013000 lies after the last step, 01:00. */
  CHECK(vanta_interp3("C_FILE", "TEMP", "CAPITEST", 2020001, 13000, NC * NR * NL, t) == 0, "a time past the end");
  CHECK(vanta_interp3("C_FILE", "RAIN", "CAPITEST", 2020001, 0, NC * NR * NL, t) == 0, "an unknown variable");
  /* Column 0 lies off the grid, whose columns start at 1. */
  CHECK(vanta_interpx("C_FILE", "TEMP", "CAPITEST", 0, 4, 1, 3, 1, 2, 2020001, 0, t) == 0, "a window off the grid");
  /* The logical name has 20 characters, more than the 16 allowed. */
  CHECK(vanta_open3("C_FILE_NAME_TOO_LONG", VANTA_FSREAD3, "CAPITEST") == 0, "a 20-character logical name");
  set_logical_name("C_MISSING", dir, "missing.nc");
  CHECK(vanta_open3("C_MISSING", VANTA_FSREAD3, "CAPITEST") == 0, "a file that does not exist");
  CHECK(vanta_sync3("C_FILE") == 1, "vanta_sync3 of an open file");
  CHECK(vanta_close3("C_FILE") == 1, "vanta_close3");
  /* After the first close the name is no longer open, so each of the calls below fails. */
  CHECK(vanta_close3("C_FILE") == 0, "vanta_close3 of a closed file");
  CHECK(vanta_sync3("C_FILE") == 0, "vanta_sync3 of a closed file");
  CHECK(vanta_desc3("C_FILE") == 0, "vanta_desc3 of a closed file");
  CHECK(vanta_write3("C_FILE", "TEMP", SDATE, STIME, t) == 0, "vanta_write3 to a closed file");
  CHECK(vanta_open3(NULL, VANTA_FSREAD3, NULL) == 0, "NULL texts are empty names");
}

/* The message routines write the library's paragraphs. */
static void check_messages(const char* dir) {
  /* The trailing blanks are dropped in the log, as the check of line "a line from C" shows. */
  vanta_m3mesg("a line from C   ");
  vanta_m3warn("CAPITEST", 2020001, 10000, "a warning from C");
  /* The log is read only after the library has been shut. */
  CHECK(vanta_shut3() == 1, "vanta_shut3");
  char path[600];
  snprintf(path, sizeof path, "%s/log", dir);
  char* log = read_text(path);
  CHECK(log && strstr(log, "\n     a line from C\n"), "the message line");
  /* The warning paragraph ends with a line for its date and time, 2020001:010000, written as
     1:00:00 Jan. 1, 2020. */
  CHECK(log && strstr(log, "\n     \n     >>--->> WARNING in subroutine CAPITEST\n     a warning from C\n"
                           "     M3WARN:  DTBUF 1:00:00   Jan. 1, 2020\n"),
        "the warning paragraph");
  /* This message comes from the refused read of RAIN in check_failures, in the same log. */
  CHECK(log && strstr(log, "Variable \"RAIN\" not in file"), "the reason for a refused read is logged");
  free(log);
}

int main(void) {
  char dir[512];
  /* make_workdir points LOGFILE at dir/log, which check_messages reads. */
  make_workdir(dir, sizeof dir);
  set_logical_name("C_FILE", dir, "c.nc");
  CHECK(vanta_init3() >= 0, "vanta_init3");
  write_file();
  char path[600];
  snprintf(path, sizeof path, "%s/c.nc", dir);
  /* Syncing puts the written steps into the file before netCDF opens it on its own. */
  CHECK(vanta_sync3("C_FILE") == 1, "vanta_sync3");
  check_netcdf(path);
  check_record();
  check_reads();
  check_failures(dir);
  check_messages(dir);
  /* Setting KEEP leaves the folder and its file and log in place for inspection. */
  if (!getenv("KEEP")) remove_workdir(dir);
  return check_summary();
}
