/*
 * Sets up the engine object from a project and takes it down again. The constructor copies the
 * run's settings and takes over the pointers to its edit tables, which are not freed here. The
 * engine's own records start as null with zero counts, and later steps fill them. Teardown writes
 * the results back before it frees the records they are read from.
 */
#include "vorn/vorn.h"

#include <cmath>

#include "project/heap.h"

// The project must not be null and must outlive this object, because the destructor still writes
// into it. The initialisers read only `run` and constants, so the order in which the class
// declares its members does not matter.
vorn::vorn(project* run)
    : pproject(run),
      papprox(nullptr),
      psimplex(nullptr),
      pcompact(nullptr),
      pjordan(nullptr),
      pfeedback(run->pfeedback),
      name(run->name),
      listing(run->listing),
      debug(run->debug),
      dim(run->dim),
      istat(run->istat),
      typ(run->typ),
      r(run->r),
      x0{run->x0[0], run->x0[1], run->x0[2]},
      h0(run->h0),
      itermax(run->itermax),
      valstop(run->valstop),
      reduction(run->reduction),
      unit(run->unit),
      nlump(0),
      lumps(nullptr),
      ncam(0),
      cams(nullptr),
      icon(0),
      nexport(0),
      nimport(0),
      lcon(nullptr),
      Qcon(nullptr),
      edit_sta(run->edit_sta),
      n_sta(run->n_sta),
      edit_tar(run->edit_tar),
      n_tar(run->n_tar),
      edit_dist(run->edit_dist),
      n_dist(run->n_dist),
      edit_difh(run->edit_difh),
      n_difh(run->n_difh),
      edit_dir1(run->edit_dir1),
      n_dir1(run->n_dir1),
      edit_dir2(run->edit_dir2),
      n_dir2(run->n_dir2),
      pi(4.0 * std::atan(1.0)),
      iapprox(0),
      points(nullptr),
      nsta(0),
      ntar(0),
      npt(0),
      dist(nullptr),
      difh(nullptr),
      dir1(nullptr),
      dir2(nullptr),
      ndist(0),
      ndifh(0),
      ndir1(0),
      ndir2(0),
      nweighted(0),
      nfixh(0),
      sigma_dist(run->sigma_dist),
      sigma_difh(run->sigma_difh),
      sigma_dir1(run->sigma_dir1),
      sigma_dir2(run->sigma_dir2),
      sigma0(0.0),
      obsu(nullptr),
      obsv(nullptr),
      nobsuv(0),
      sigma_photo(run->sigma_photo),
      ia1{},
      ncoord(0),
      nnuis(0),
      ndatum(0),
      nunk(0),
      datum{},
      temp_res(nullptr) {}

vorn::~vorn() {
  // If the write-back has already run, this call only returns its stored code, so an earlier
  // failure is reported here too.
  if (backtoproject() != 0 && pfeedback) pfeedback->feedback("backtoproject failed");
  clean();
  // The connection tables outlive `clean` for the results write-back; with no
  // write-back having taken them they end with the object.
  heap_free(lcon);
  heap_free(Qcon);
}

// Apart from nlump the counts keep their values, so no loop over the records may follow.
void vorn::clean() {
  heap_free(points);
  release_lumps();
  heap_free(cams);
  heap_free(dist);
  heap_free(difh);
  heap_free(dir1);
  heap_free(dir2);
  heap_free(obsu);
  heap_free(obsv);
  heap_free(temp_res);
}

void vorn::release_lumps() {
  if (lumps) {
    for (int i = 0; i < nlump; ++i) {
      engine_lump& lump = lumps[i];
      // The inner lists go first, as their pointers are stored in the array freed below.
      heap_free(lump.iunk);
      heap_free(lump.epochs);
      for (double** list : {&lump.tx, &lump.ty, &lump.tz, &lump.rx, &lump.ry, &lump.rz,
                            &lump.scale, &lump.stx, &lump.sty, &lump.stz, &lump.srx,
                            &lump.sry, &lump.srz, &lump.sscale})
        heap_free(*list);
    }
  }
  heap_free(lumps);
  nlump = 0;
}
