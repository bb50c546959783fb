/*
 * Gathers the observations, counts, a-priori sigmas, datum settings and cameras of an engine into
 * the one record that a solution is set up from. It computes and checks nothing, so the engine's
 * counts must be final before the call. The statistics record comes from the caller and may be
 * null for a run without one.
 */
#include "vorn/solution_setup.h"

solution_setup make_solution_setup(const vorn& engine, run_statistics* stats) {
  solution_setup setup;
  setup.pproject = engine.pproject;
  setup.pts = engine.points;
  setup.dist = engine.dist;
  setup.difh = engine.difh;
  setup.dir1 = engine.dir1;
  setup.dir2 = engine.dir2;
  setup.nsta = engine.nsta;
  setup.ntar = engine.ntar;
  setup.ndist = engine.ndist;
  setup.ndifh = engine.ndifh;
  setup.ndir1 = engine.ndir1;
  setup.ndir2 = engine.ndir2;
  setup.nweighted = engine.nweighted;
  // Some fields change name on the way: nfixh, nnuis, nunk and icon of the engine become nspecial,
  // nother, total and conmode.
  setup.nspecial = engine.nfixh;
  setup.sigma_dist = engine.sigma_dist;
  setup.sigma_difh = engine.sigma_difh;
  setup.sigma_dir1 = engine.sigma_dir1;
  setup.sigma_dir2 = engine.sigma_dir2;
  setup.s0 = engine.sigma0;
  setup.reduction = engine.reduction;
  setup.ncoord = engine.ncoord;
  // justout takes ncoord + nother - ndatum as the number of unknowns to subtract, so these three
  // must come from the same state of the engine.
  setup.nother = engine.nnuis;
  setup.ndatum = engine.ndatum;
  setup.total = engine.nunk;
  for (int k = 0; k < 7; ++k) setup.datum[k] = engine.datum[k];
  setup.nlump = engine.nlump;
  setup.lumps = engine.lumps;
  setup.conmode = engine.icon;
  setup.nexport = engine.nexport;
  setup.nimport = engine.nimport;
  setup.lcon = engine.lcon;
  setup.Qcon = engine.Qcon;
  setup.nobsuv = engine.nobsuv;
  setup.obsu = engine.obsu;
  setup.obsv = engine.obsv;
  setup.sigma_photo = engine.sigma_photo;
  setup.ncam = engine.ncam;
  setup.cams = engine.cams;
  setup.stats = stats;
  return setup;
}
