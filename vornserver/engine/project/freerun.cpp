/*
 * Releases a result record together with its arrays. The record's own dim, ntheo, istat and
 * nlumptr decide which groups of arrays are looked at, so these fields must still be intact when
 * it is handed over.
 */
#include "project/heap.h"
#include "project/project.h"

// Releases by the record's own presence rules, so a record that a failed
// write-back left half filled is released just as well (absent arrays are null).
void project::freerun(result* run) {
  if (!run) return;
  result& rec = *run;
  heap_free(rec.typ);
  auto release_axis = [](double*& x, double*& x0, double*& sx, int*& status) {
    heap_free(x);
    heap_free(x0);
    heap_free(sx);
    heap_free(status);
  };
  // Dimension 2 has axes 1 and 2, dimension 1 has only axis 3, and dimension 3 has them all.
  if (rec.dim == 2 || rec.dim == 3) {
    release_axis(rec.x1, rec.x01, rec.sx1, rec.i1);
    release_axis(rec.x2, rec.x02, rec.sx2, rec.i2);
  }
  if (rec.dim == 1 || rec.dim == 3) release_axis(rec.x3, rec.x03, rec.sx3, rec.i3);
  if (rec.dim == 3 && rec.ntheo > 0) {
    for (double** array : {&rec.r1, &rec.sr1, &rec.r2, &rec.sr2, &rec.r3, &rec.sr3})
      heap_free(*array);
  }
  heap_free(rec.selmes);
  heap_free(rec.rmes);
  if (rec.istat == 1) {
    heap_free(rec.srmes);
    for (int** flags :
         {&rec.rangeflag, &rec.normflag, &rec.normflag2, &rec.tauflag, &rec.tauflag2})
      heap_free(*flags);
  }
  // With istat -2 the ellipses are released, but not srmes or the flags above.
  if (rec.istat == 1 || rec.istat == -2) {
    for (double** ellipse : {&rec.Major12, &rec.Minor12, &rec.Phi12, &rec.Major13,
                             &rec.Minor13, &rec.Phi13, &rec.Major23, &rec.Minor23, &rec.Phi23})
      heap_free(*ellipse);
  }
  if (rec.nlumptr != 0) {
    for (int** list : {&rec.lumpid, &rec.lumpepoch, &rec.lumpref}) heap_free(*list);
    for (double** list : {&rec.tx, &rec.ty, &rec.tz, &rec.rx, &rec.ry, &rec.rz, &rec.scale,
                          &rec.stx, &rec.sty, &rec.stz, &rec.srx, &rec.sry, &rec.srz,
                          &rec.sscale})
      heap_free(*list);
  }
  // Must come last, since rec refers to this memory. The caller's pointer is invalid afterwards.
  std::free(run);
}
