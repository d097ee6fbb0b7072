/* model: a small model run through vanta's C API.
 *
 *   MODEL_OUT=model.nc ./model
 *
 * Creates the gridded file named by the logical name MODEL_OUT, writes a
 * day of hourly ozone steps into it, reads them back interpolated at the
 * half hours and converts the grid's corners to longitude and latitude.
 * The Fortran program examples/fortran/model.f90 does the same and prints
 * the same lines. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vanta/vanta.h>

enum { NCOLS = 8, NROWS = 6, NLAYS = 3, NSTEPS = 25 };
static const char* const FILE_NAME = "MODEL_OUT";
static const char* const PROGNAME = "MODEL";

/* A text into a blank-padded field of the description record. */
static void field(char* to, size_t width, const char* text) {
  size_t n = strlen(text);
  if (n > width) n = width;
  memcpy(to, text, n);
  memset(to + n, ' ', width - n);
}

/* The length of a blank-padded field without its trailing blanks. */
static int trimmed(const char* text, size_t width) {
  while (width > 0 && text[width - 1] == ' ') --width;
  return (int)width;
}

/* Ozone of cell (c, r), layer l at hour h of the day. */
static float ozone(int c, int r, int l, int h) { return 20.0f + c + 0.5f * r + 2.0f * l + 0.25f * h * h; }

/* Ends the run through the library: the reason in the log, status 2. */
static void fail(const char* message) {
  vanta_m3exit(PROGNAME, 0, 0, message, 2);
  exit(2);
}

int main(void) {
  /* 1. Describe the file in the description record and create it. */
  static struct vanta_fdesc3 d; /* static: the record is large */
  memset(&d, 0, sizeof d);
  d.FTYPE = VANTA_GRDDED3;
  d.SDATE = 2015200;
  d.STIME = 0;
  d.TSTEP = 10000;
  d.NVARS = 1;
  d.NCOLS = NCOLS;
  d.NROWS = NROWS;
  d.NLAYS = NLAYS;
  d.NTHIK = 1;
  d.GDTYP = 2; /* Lambert conformal conic */
  d.P_ALP = 33.0;
  d.P_BET = 45.0;
  d.P_GAM = -97.0;
  d.XCENT = -97.0;
  d.YCENT = 40.0;
  d.XORIG = -48000.0;
  d.YORIG = -36000.0;
  d.XCELL = d.YCELL = 12000.0;
  d.VGTYP = 2;
  d.VGTOP = 5000.0f;
  for (int k = 0; k <= NLAYS; ++k) d.VGLVLS[k] = 1.0f - 0.1f * k;
  field(d.GDNAM, sizeof d.GDNAM, "MODEL_12KM");
  field(d.EXEC_ID, sizeof d.EXEC_ID, "");
  for (int i = 0; i < VANTA_MAXDESC3; ++i) {
    field(d.FDESC[i], sizeof d.FDESC[i], i == 0 ? "A day of hourly ozone from the example model" : "");
    field(d.UPDSC[i], sizeof d.UPDSC[i], "");
  }
  field(d.VNAME[0], sizeof d.VNAME[0], "O3");
  field(d.UNITS[0], sizeof d.UNITS[0], "ppbV");
  field(d.VDESC[0], sizeof d.VDESC[0], "ozone");
  d.VTYPE[0] = VANTA_M3REAL;
  if (!vanta_set_fdesc3(&d) || !vanta_open3(FILE_NAME, VANTA_FSCREA3, PROGNAME)) fail("Could not create MODEL_OUT");

  /* 2. A day of hourly steps, columns varying fastest, then rows, then
   *    layers. */
  static float conc[NLAYS][NROWS][NCOLS];
  int date = d.SDATE, time = d.STIME;
  for (int h = 0; h < NSTEPS; ++h) {
    for (int l = 1; l <= NLAYS; ++l)
      for (int r = 1; r <= NROWS; ++r)
        for (int c = 1; c <= NCOLS; ++c) conc[l - 1][r - 1][c - 1] = ozone(c, r, l, h);
    if (!vanta_write3(FILE_NAME, "O3", date, time, conc)) fail("Could not write O3");
    vanta_nextime(&date, &time, d.TSTEP);
  }

  /* 3. Read back: what the file holds, then every layer at half hours,
   *    interpolated between the two hours around them. */
  if (!vanta_desc3(FILE_NAME) || !vanta_get_fdesc3(&d)) fail("Could not describe MODEL_OUT");
  printf("%s: grid %.*s, %d x %d cells, %d layers, %d steps of %06d from %d:%06d\n", FILE_NAME,
         trimmed(d.GDNAM, sizeof d.GDNAM), d.GDNAM, d.NCOLS, d.NROWS, d.NLAYS, d.MXREC, d.TSTEP, d.SDATE, d.STIME);
  printf("O3 at column 3, row 2, layer 1:\n");
  for (int h = 0; h < NSTEPS - 1; h += 6) {
    date = d.SDATE;
    time = d.STIME;
    vanta_nextime(&date, &time, h * 10000 + 3000);
    if (!vanta_interp3(FILE_NAME, "O3", PROGNAME, date, time, NCOLS * NROWS * NLAYS, conc))
      fail("Could not read O3");
    char when[25];
    vanta_dt2str(date, time, when, sizeof when);
    printf("  %d:%06d %s %8.4f between %.4f and %.4f\n", date, time, when, conc[0][1][2], ozone(3, 2, 1, h),
           ozone(3, 2, 1, h + 1));
  }

  /* 4. The grid's corners in longitude and latitude: a transform from the
   *    grid's Lambert conformal conic projection (system 4; the engine's
   *    parameters hold angles packed as degrees * 1000000 + minutes * 1000
   *    + seconds) to geographic coordinates (system 0), on GRS 1980
   *    (spheroid 8). */
  double lambert[VANTA_ENGINE_NPARMS] = {0};
  lambert[2] = 33000000.0; /* first standard parallel, 33 degrees */
  lambert[3] = 45000000.0; /* second standard parallel */
  lambert[4] = -97000000.0; /* central meridian */
  lambert[5] = 40000000.0; /* latitude of the origin */
  vanta_transform* to_lonlat = vanta_transform_new(4, 62, lambert, 0, 0, NULL, 8);
  if (!to_lonlat) fail("Could not set the projection up");
  const char* const corner[4] = {"south-west", "south-east", "north-east", "north-west"};
  const double west = d.XORIG, east = d.XORIG + d.NCOLS * d.XCELL;
  const double south = d.YORIG, north = d.YORIG + d.NROWS * d.YCELL;
  const double xs[4] = {west, east, east, west}, ys[4] = {south, south, north, north};
  printf("corners of the grid, longitude and latitude:\n");
  for (int i = 0; i < 4; ++i) {
    double lon, lat;
    if (vanta_transform_point(to_lonlat, xs[i], ys[i], &lon, &lat) != 0) fail("Could not convert a corner");
    printf("  %s %10.4f %9.4f\n", corner[i], lon, lat);
  }
  vanta_transform_free(to_lonlat);

  /* 5. Close the file and end the run through the library. */
  if (!vanta_close3(FILE_NAME)) fail("Could not close MODEL_OUT");
  fflush(stdout);
  vanta_m3exit(PROGNAME, 0, 0, "model done", 0);
  return 0;
}
