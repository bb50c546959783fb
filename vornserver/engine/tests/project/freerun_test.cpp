/*
 * Hands result records of many shapes to the project's release code and leaves the verdict to the
 * sanitizers, since no test here asserts anything itself. make_record derives each allocation from
 * five shape numbers and stores those numbers in the record, where freerun finds them again. Two
 * tests call freerun directly; the third leaves its record in runresults when the project goes out
 * of scope.
 */
#include "engine_fixture.h"
#include "project/heap.h"
#include "project/project.h"

namespace engine_test {
namespace {

// Builds a record holding exactly the arrays a run of that shape creates; the
// sanitizers report any array freerun leaves behind or frees twice.
result* make_record(int dim, int istat, int ntheo, int nobj, int nlumptr) {
  result* rec = heap_alloc<result>(1);
  rec->dim = dim;
  rec->istat = istat;
  rec->ntheo = ntheo;
  rec->nobj = nobj;
  rec->nlumptr = nlumptr;
  // Per-point arrays cover both kinds of point, so ntheo 2 and nobj 3 give length 5.
  const int npoint = ntheo + nobj;
  const int nmes = 3;
  rec->typ = heap_alloc<int>(npoint);
  auto axis = [&](double*& x, double*& x0, double*& sx, int*& status) {
    x = heap_alloc<double>(npoint);
    x0 = heap_alloc<double>(npoint);
    status = heap_alloc<int>(npoint);
    if (dim == 3) sx = heap_alloc<double>(npoint);
  };
  // One dimension means the third axis alone, two mean the first and second, three mean all. A dim
  // of 7 gets no axis at all but still typ, selmes and rmes.
  if (dim == 2 || dim == 3) {
    axis(rec->x1, rec->x01, rec->sx1, rec->i1);
    axis(rec->x2, rec->x02, rec->sx2, rec->i2);
  }
  if (dim == 1 || dim == 3) axis(rec->x3, rec->x03, rec->sx3, rec->i3);
  if (dim == 3 && ntheo > 0)
    for (double** a : {&rec->r1, &rec->r2, &rec->r3, &rec->sr1, &rec->sr2, &rec->sr3})
      *a = heap_alloc<double>(ntheo);
  rec->selmes = heap_alloc<int>(nmes);
  rec->rmes = heap_alloc<double>(nmes);
  if (istat == 1) {
    rec->srmes = heap_alloc<double>(nmes);
    for (int** f : {&rec->rangeflag, &rec->normflag, &rec->normflag2, &rec->tauflag,
                    &rec->tauflag2})
      *f = heap_alloc<int>(nmes);
  }
  // The value -2 brings the ellipse arrays without srmes and the flags, which need istat 1.
  if (istat == 1 || istat == -2)
    for (double** e : {&rec->Major12, &rec->Minor12, &rec->Phi12, &rec->Major13, &rec->Minor13,
                       &rec->Phi13, &rec->Major23, &rec->Minor23, &rec->Phi23})
      *e = heap_alloc<double>(npoint);
  if (nlumptr > 0) {
    for (int** l : {&rec->lumpid, &rec->lumpepoch, &rec->lumpref}) *l = heap_alloc<int>(nlumptr);
    for (double** l : {&rec->tx, &rec->ty, &rec->tz, &rec->rx, &rec->ry, &rec->rz, &rec->scale})
      *l = heap_alloc<double>(nlumptr);
    if (istat == 1 || istat == -2)
      for (double** l : {&rec->stx, &rec->sty, &rec->stz, &rec->srx, &rec->sry, &rec->srz,
                         &rec->sscale})
        *l = heap_alloc<double>(nlumptr);
  }
  return rec;
}

TEST(FreeRun, ReleasesEveryShapeOfRecord) {
  feedback::ScriptedFeedback channel;
  project run(&channel, "unused");
  // The last two shapes are the extremes: a dim outside 1 to 3, and arrays of length zero.
  const struct {
    int dim, istat, ntheo, nobj, nlumptr;
  } shapes[] = {{1, 1, 2, 3, 0}, {2, 0, 2, 3, 0}, {3, 1, 2, 3, 2}, {3, -2, 0, 4, 1},
                {3, 0, 1, 0, 0}, {7, 1, 2, 2, 0}, {3, 1, 0, 0, 0}};
  for (const auto& s : shapes) run.freerun(make_record(s.dim, s.istat, s.ntheo, s.nobj, s.nlumptr));
  run.freerun(nullptr);
}

TEST(FreeRun, TheProjectReleasesItsLastResults) {
  feedback::ScriptedFeedback channel;
  project run(&channel, "unused");
  run.runresults = make_record(3, 1, 2, 2, 1);
}

TEST(FreeRun, HalfFilledRecordIsReleasedByTheSameRules) {
  feedback::ScriptedFeedback channel;
  project run(&channel, "unused");
  // The shape numbers promise far more arrays than the two allocated below, so the release has to
  // cope with pointers that were never filled.
  result* rec = heap_alloc<result>(1);
  rec->dim = 3;
  rec->istat = 1;
  rec->ntheo = 2;
  rec->nlumptr = 1;
  rec->typ = heap_alloc<int>(2);
  rec->x1 = heap_alloc<double>(2);  // the write-back stopped here
  run.freerun(rec);
}

}  // namespace
}  // namespace engine_test
