/* Two map transforms made from C and used alternately: every point of each
 * is where PROJ puts it (libproj's own C API), as if each were alone;
 * back and forth between the two projections; the engine's statuses for a
 * set-up and a point it refuses. */
#include "check.h"

#include <math.h>
#include <proj.h>

#include <vanta/vanta.h>

/* A Lambert conformal conic set-up: the engine's parameters (packed
 * degrees) and the same projection as PROJ defines it, on GRS 1980
 * (spheroid code 8). */
struct lambert {
  double lat1, lat2, lon0, lat0;
};

static void engine_params(const struct lambert* l, double* p) {
  memset(p, 0, VANTA_ENGINE_NPARMS * sizeof *p);
  p[2] = l->lat1 * 1e6;
  p[3] = l->lat2 * 1e6;
  p[4] = l->lon0 * 1e6;
  p[5] = l->lat0 * 1e6;
}

static PJ* proj_lambert(PJ_CONTEXT* ctx, const struct lambert* l) {
  char definition[256];
  snprintf(definition, sizeof definition, "+proj=lcc +lat_1=%g +lat_2=%g +lon_0=%g +lat_0=%g +ellps=GRS80 +units=m",
           l->lat1, l->lat2, l->lon0, l->lat0);
  return proj_create(ctx, definition);
}

int main(void) {
  char dir[512];
  make_workdir(dir, sizeof dir);
  const struct lambert a = {33, 45, -97, 40}, b = {30, 60, -90, 50};
  double pa[VANTA_ENGINE_NPARMS], pb[VANTA_ENGINE_NPARMS];
  engine_params(&a, pa);
  engine_params(&b, pb);
  vanta_transform* to_a = vanta_transform_new(0, 0, NULL, 4, 61, pa, 8);
  vanta_transform* to_b = vanta_transform_new(0, 0, NULL, 4, 61, pb, 8);
  /* Two sides of one system need zones of their own: the zone number keys
   * a set-up, as it does in the engine. */
  vanta_transform* a_to_b = vanta_transform_new(4, 61, pa, 4, 62, pb, 8);
  CHECK(to_a && to_b && a_to_b, "the transforms are made");
  CHECK(vanta_transform_setup_status(to_a) == 0 && vanta_transform_setup_status(a_to_b) == 0, "set up");

  PJ_CONTEXT* ctx = proj_context_create();
  PJ* ref_a = proj_lambert(ctx, &a);
  PJ* ref_b = proj_lambert(ctx, &b);
  CHECK(ref_a && ref_b, "PROJ's projections");
  /* Points over North America, each through A, then B, then A to B. */
  int wrong = 0;
  for (double lon = -125; lon <= -65; lon += 7.5)
    for (double lat = 22; lat <= 58; lat += 6) {
      const PJ_COORD want_a = proj_trans(ref_a, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
      const PJ_COORD want_b = proj_trans(ref_b, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
      double xa, ya, xb, yb, xab, yab;
      const int sa = vanta_transform_point(to_a, lon, lat, &xa, &ya);
      const int sb = vanta_transform_point(to_b, lon, lat, &xb, &yb);
      const int sab = vanta_transform_point(a_to_b, xa, ya, &xab, &yab);
      const double tolerance = 1e-3; /* metres */
      if (sa || sb || sab || fabs(xa - want_a.xy.x) > tolerance || fabs(ya - want_a.xy.y) > tolerance ||
          fabs(xb - want_b.xy.x) > tolerance || fabs(yb - want_b.xy.y) > tolerance ||
          fabs(xab - want_b.xy.x) > tolerance || fabs(yab - want_b.xy.y) > tolerance) {
        ++wrong;
        fprintf(stderr, "(%g, %g): A (%.4f, %.4f) PROJ (%.4f, %.4f); B (%.4f, %.4f) PROJ (%.4f, %.4f); A to B (%.4f, %.4f)\n",
                lon, lat, xa, ya, want_a.xy.x, want_a.xy.y, xb, yb, want_b.xy.x, want_b.xy.y, xab, yab);
      }
    }
  CHECK(wrong == 0, "%d points differ from PROJ's", wrong);

  /* Standard parallels on either side of the equator: the set-up fails
   * and so does every point, with the set-up's status. */
  struct lambert across = {30, -30, -97, 0};
  double pc[VANTA_ENGINE_NPARMS];
  engine_params(&across, pc);
  vanta_transform* bad = vanta_transform_new(0, 0, NULL, 4, 61, pc, 8);
  double x = 0, y = 0;
  CHECK(bad && vanta_transform_setup_status(bad) != 0 &&
            vanta_transform_point(bad, -97, 40, &x, &y) == vanta_transform_setup_status(bad),
        "a set-up the engine refuses: status %d", vanta_transform_setup_status(bad));
  CHECK(vanta_transform_point(to_a, -97, 91, &x, &y) != 0, "a latitude beyond the pole");
  CHECK(vanta_transform_point(NULL, 0, 0, &x, &y) == -1 && vanta_transform_setup_status(NULL) == -1, "no handle");

  vanta_transform_free(bad);
  vanta_transform_free(to_a);
  vanta_transform_free(to_b);
  vanta_transform_free(a_to_b);
  vanta_transform_free(NULL);
  proj_destroy(ref_a);
  proj_destroy(ref_b);
  proj_context_destroy(ctx);
  vanta_shut3();
  remove_workdir(dir);
  return check_summary();
}
