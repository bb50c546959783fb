// The results write-back: the project's run results record and its
// calibration rows, from the engine records of one run.

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "project/heap.h"
#include "project/listing.h"
#include "vorn/vorn.h"

namespace {

// Status code of coordinate k in the results; a fixed coordinate wins.
int coordinate_status(const engine_point& point, int k) {
  int status = 1;
  if (point.defdatum[k] == -1) status = 3;
  if (point.defdatum[k] == 0) status = 2;
  if (point.n0[k] < 0) status = 4;
  return status;
}

// Which engine point fills which point row. With epochs split, copies of a
// point (one per epoch in which it was observed) follow it under the same name
// and give no row.
struct point_rows {
  std::vector<std::pair<int, int>> rows;  // typ of the row, engine point
  std::vector<int> station_point;         // per project station: engine point or -1
  int ntheo = 0, nobj = 0;
  bool fits = true;  // every used project point found its engine point
};

class results_writer {
public:
  results_writer(vorn& engine, result& record) : e_(engine), rec_(record) {}

  // Fills the record; 0, -2 or -3 as vorn::backtoproject.
  int fill() {
    rec_.istat = e_.istat;
    rec_.dim = e_.dim;
    rec_.ndist = e_.ndist;
    rec_.ndifh = e_.ndifh;
    rec_.ndir1 = e_.ndir1;
    rec_.ndir2 = e_.ndir2;
    // A run that stopped before the engine records were built has no rows.
    if (!e_.points) return 0;
    const int nmes = e_.ndist + e_.ndifh + e_.ndir1 + e_.ndir2;
    // A run of image coordinates alone has statistics too: its deviations are
    // scaled by them, so the record carries them whatever observations gave them.
    fill_obs_stat();
    if (int code = fill_obs_res(nmes); code != 0) return code;
    if (e_.pproject->lump_method == 9) {
      listing_printf(e_.listing, "\nA Posteriori lump transformation\n");
      // The transformations are an addition to the results, not part of them.
      if (e_.usesimili(1) != 0) {
        if (e_.pfeedback) e_.pfeedback->feedback("backtoproject: Pb with usesimili");
        listing_printf(e_.listing, "\nbacktoproject: Pb with usesimili\n");
      }
    }
    if (int code = fill_lumps(); code != 0) return code;
    return fill_points();
  }

private:
  bool with_precision() const { return e_.istat == 1 || e_.istat == -2; }

  int allocation_failed(const char* line) {
    if (e_.pfeedback) e_.pfeedback->feedback(line);
    return -2;
  }
  int size_problem() {
    if (e_.pfeedback) e_.pfeedback->feedback("Size problem in pproject->runresults");
    return -3;
  }

  void fill_obs_stat() {
    const run_statistics* stats = e_.temp_res;
    if (!stats) return;
    if (e_.istat == 0 || e_.istat == 1) {
      rec_.dof = stats->dof;
      rec_.s0 = e_.sigma0;
      rec_.s0post = stats->s0post;
      rec_.s0test = stats->s0test;
    }
    if (e_.istat != 1) return;
    struct block {
      double *s0, *s0post;
      int *chi2, *nnorm, *nnorm2, *ntau, *ntau2;
      double sigma;
    };
    const block blocks[4] = {
        {&rec_.s0dist, &rec_.s0postdist, &rec_.chi2dist, &rec_.nnormdist, &rec_.nnorm2dist,
         &rec_.ntaudist, &rec_.ntau2dist, e_.sigma_dist},
        {&rec_.s0difh, &rec_.s0postdifh, &rec_.chi2difh, &rec_.nnormdifh, &rec_.nnorm2difh,
         &rec_.ntaudifh, &rec_.ntau2difh, e_.sigma_difh},
        {&rec_.s0dir1, &rec_.s0postdir1, &rec_.chi2dir1, &rec_.nnormdir1, &rec_.nnorm2dir1,
         &rec_.ntaudir1, &rec_.ntau2dir1, e_.sigma_dir1},
        {&rec_.s0dir2, &rec_.s0postdir2, &rec_.chi2dir2, &rec_.nnormdir2, &rec_.nnorm2dir2,
         &rec_.ntaudir2, &rec_.ntau2dir2, e_.sigma_dir2},
    };
    for (int k = 0; k < 4; ++k) {
      const type_statistics& from = stats->types[k];
      const block& to = blocks[k];
      *to.s0 = to.sigma;
      *to.s0post = from.s0post;
      *to.chi2 = from.chi2;
      *to.nnorm = from.nnorm;
      *to.nnorm2 = from.nnorm2;
      *to.ntau = from.ntau;
      *to.ntau2 = from.ntau2;
    }
  }

  int fill_obs_res(int nmes) {
    rec_.selmes = heap_alloc<int>(nmes);
    rec_.rmes = heap_alloc<double>(nmes);
    bool missing = nmes > 0 && (!rec_.selmes || !rec_.rmes);
    if (e_.istat == 1) {
      rec_.srmes = heap_alloc<double>(nmes);
      int** flags[5] = {&rec_.rangeflag, &rec_.normflag, &rec_.normflag2, &rec_.tauflag,
                        &rec_.tauflag2};
      for (int** f : flags) {
        *f = heap_alloc<int>(nmes);
        missing = missing || (nmes > 0 && !*f);
      }
      missing = missing || (nmes > 0 && !rec_.srmes);
    }
    if (missing) return allocation_failed("Allocation in pproject->runresults failed");

    struct group {
      const edit_mes* rows;
      int nrows;
      const engine_observation* obs;
      int nobs;
      int angle;  // 0 none, 1 horizontal direction, 2 zenith angle
    };
    const group groups[4] = {{e_.edit_dist, e_.n_dist, e_.dist, e_.ndist, 0},
                             {e_.edit_difh, e_.n_difh, e_.difh, e_.ndifh, 0},
                             {e_.edit_dir1, e_.n_dir1, e_.dir1, e_.ndir1, 1},
                             {e_.edit_dir2, e_.n_dir2, e_.dir2, e_.ndir2, 2}};
    const project& run = *e_.pproject;
    int first = 0;
    for (const group& g : groups) {
      int i = first;
      for (int row = 0; row < g.nrows && g.rows; ++row) {
        if (g.rows[row].sel <= 0) continue;
        if (i >= first + g.nobs) return size_problem();
        const engine_observation& obs = g.obs[i - first];
        rec_.selmes[i] = row;
        // Angle residuals are reported in gon, in the sign of the instrument reading.
        auto to_gon = [&](int kind, double value) {
          return g.angle == 1 ? run.htoraw(kind, value) : run.vtoraw(kind, value);
        };
        rec_.rmes[i] = g.angle ? to_gon(0, to_gon(2, obs.res)) : obs.res;
        if (e_.istat == 1) {
          rec_.srmes[i] = g.angle ? to_gon(0, obs.sres) : obs.sres;
          vorn::flagdecode(obs.flags, rec_.rangeflag[i], rec_.normflag[i], rec_.normflag2[i],
                           rec_.tauflag[i], rec_.tauflag2[i]);
        }
        ++i;
      }
      first += g.nobs;
    }
    return 0;
  }

  int fill_lumps() {
    int rows = 0;
    for (int l = 0; l < e_.nlump && e_.lumps; ++l) rows += e_.lumps[l].nep - 1;
    if (rows < 1) return 0;
    rec_.nlumptr = rows;
    int** ints[3] = {&rec_.lumpid, &rec_.lumpepoch, &rec_.lumpref};
    double** values[7] = {&rec_.tx, &rec_.ty, &rec_.tz, &rec_.rx, &rec_.ry, &rec_.rz, &rec_.scale};
    double** sigmas[7] = {&rec_.stx, &rec_.sty, &rec_.stz, &rec_.srx,
                          &rec_.sry, &rec_.srz, &rec_.sscale};
    bool missing = false;
    for (int** list : ints) missing = !(*list = heap_alloc<int>(rows)) || missing;
    for (double** list : values) missing = !(*list = heap_alloc<double>(rows)) || missing;
    if (missing) return allocation_failed("Allocation # 1 for lumps in runresults failed");
    if (with_precision()) {
      for (double** list : sigmas) missing = !(*list = heap_alloc<double>(rows)) || missing;
      if (missing) return allocation_failed("Allocation # 2 for lumps in runresults failed");
    }
    int row = 0;
    for (int l = 0; l < e_.nlump; ++l) {
      const engine_lump& lump = e_.lumps[l];
      const double* const from[7] = {lump.tx, lump.ty, lump.tz, lump.rx, lump.ry, lump.rz,
                                     lump.scale};
      const double* const from_sigma[7] = {lump.stx, lump.sty, lump.stz, lump.srx,
                                           lump.sry, lump.srz, lump.sscale};
      for (int k = 0; k < lump.nep - 1; ++k, ++row) {
        rec_.lumpid[row] = lump.id;
        rec_.lumpepoch[row] = lump.epochs[k];
        rec_.lumpref[row] = lump.refepoch;
        for (int m = 0; m < 7; ++m) {
          (*values[m])[row] = from[m][k];
          // The sigma lists exist only where the run estimated them.
          if (*sigmas[m] && from_sigma[m]) (*sigmas[m])[row] = from_sigma[m][k];
        }
      }
    }
    return 0;
  }

  int fill_points();
  void fill_point_row(int row, const engine_point& point, bool station);

  vorn& e_;
  result& rec_;
};

point_rows map_point_rows(const vorn& e) {
  point_rows map;
  map.station_point.assign(e.n_sta > 0 ? e.n_sta : 0, -1);
  if (!e.points) return map;
  // Index of the engine point after `p` (below `end`) that fills the next row:
  // with epochs split (lump method 9), the first one with another name.
  const bool epoch_copies = e.pproject->lump_method == 9;
  auto next_name = [&](int p, int end) {
    const char* name = e.points[p].name;
    do ++p;
    while (epoch_copies && p < end && std::strncmp(e.points[p].name, name, point_name_size) == 0);
    return p;
  };
  for (int p = 0; p < e.nsta; p = next_name(p, e.nsta)) ++map.ntheo;
  for (int p = e.nsta; p < e.npt; p = next_name(p, e.npt)) ++map.nobj;

  int point = 0;
  for (int s = 0; s < e.n_sta && e.edit_sta; ++s) {
    if (e.edit_sta[s].sel <= 0) continue;
    if (static_cast<int>(map.rows.size()) >= map.ntheo || point >= e.nsta) {
      map.fits = false;
      return map;
    }
    map.rows.emplace_back(s, point);
    map.station_point[s] = point;
    point = next_name(point, e.nsta);
  }
  point = e.nsta;
  for (int t = 0; t < e.n_tar && e.edit_tar; ++t) {
    if (e.edit_tar[t].sel <= 0) continue;
    if (static_cast<int>(map.rows.size()) >= map.ntheo + map.nobj || point >= e.npt) {
      map.fits = false;
      return map;
    }
    map.rows.emplace_back(map.ntheo + t, point);
    point = next_name(point, e.npt);
  }
  return map;
}

int results_writer::fill_points() {
  const point_rows map = map_point_rows(e_);
  rec_.ntheo = map.ntheo;
  rec_.nobj = map.nobj;
  const int rows = map.ntheo + map.nobj;
  const int dim = rec_.dim;
  if (with_precision()) {
    const char* failures[3] = {"Allocation for ell 1-2 in pproject->runresults failed",
                               "Allocation for ell 1-3 in pproject->runresults failed",
                               "Allocation for ell 2-3 in pproject->runresults failed"};
    double** planes[3][3] = {{&rec_.Major12, &rec_.Minor12, &rec_.Phi12},
                             {&rec_.Major13, &rec_.Minor13, &rec_.Phi13},
                             {&rec_.Major23, &rec_.Minor23, &rec_.Phi23}};
    for (int plane = 0; plane < 3; ++plane) {
      bool missing = false;
      for (double** list : planes[plane]) missing = !(*list = heap_alloc<double>(rows)) || missing;
      if (missing && rows > 0) return allocation_failed(failures[plane]);
    }
  }

  rec_.typ = heap_alloc<int>(rows);
  bool missing = !rec_.typ;
  // In one and two dimensions the coordinate arrays are sized by the engine's
  // point count, which is never below the row count.
  const int size = dim == 3 ? rows : e_.npt;
  auto axis = [&](double*& x, double*& x0, double*& sx, int*& status, bool with_sigma) {
    x = heap_alloc<double>(size);
    x0 = heap_alloc<double>(size);
    status = heap_alloc<int>(size);
    if (with_sigma) sx = heap_alloc<double>(size);
    missing = missing || !x || !x0 || !status || (with_sigma && !sx);
  };
  if (dim == 2 || dim == 3) {
    axis(rec_.x1, rec_.x01, rec_.sx1, rec_.i1, dim == 3);
    axis(rec_.x2, rec_.x02, rec_.sx2, rec_.i2, dim == 3);
  }
  if (dim == 1 || dim == 3) axis(rec_.x3, rec_.x03, rec_.sx3, rec_.i3, dim == 3);
  if (dim == 3 && map.ntheo > 0) {
    for (double** list : {&rec_.r1, &rec_.r2, &rec_.r3, &rec_.sr1, &rec_.sr2, &rec_.sr3})
      missing = !(*list = heap_alloc<double>(map.ntheo)) || missing;
  }
  if (missing && rows > 0) return allocation_failed("Allocation in pproject->runresults failed");
  if (!map.fits) return size_problem();
  if (dim < 1 || dim > 3) return 0;

  for (std::size_t row = 0; row < map.rows.size(); ++row) {
    const auto [typ, point] = map.rows[row];
    rec_.typ[row] = typ;
    fill_point_row(static_cast<int>(row), e_.points[point], point < e_.nsta);
  }
  return 0;
}

void results_writer::fill_point_row(int row, const engine_point& point, bool station) {
  double* const x[3] = {rec_.x1, rec_.x2, rec_.x3};
  double* const x0[3] = {rec_.x01, rec_.x02, rec_.x03};
  double* const sx[3] = {rec_.sx1, rec_.sx2, rec_.sx3};
  int* const status[3] = {rec_.i1, rec_.i2, rec_.i3};
  for (int k = 0; k < 3; ++k) {
    if (!x[k]) continue;  // not an axis of this dimension
    x[k][row] = point.xpt[k];
    x0[k][row] = point.x0[k];
    status[k][row] = coordinate_status(point, k);
    if (sx[k]) sx[k][row] = point.sxpt[k];
  }
  if (station && rec_.dim == 3 && rec_.r1) {
    double* const r[3] = {rec_.r1, rec_.r2, rec_.r3};
    double* const sr[3] = {rec_.sr1, rec_.sr2, rec_.sr3};
    for (int k = 0; k < 3; ++k) {
      r[k][row] = point.xex[k];
      sr[k][row] = point.sxex[k];
    }
  }
  if (!with_precision()) return;
  // ell: majors of planes 12, 13, 23, then minors, then orientations.
  double* const ellipse[9] = {rec_.Major12, rec_.Major13, rec_.Major23,
                              rec_.Minor12, rec_.Minor13, rec_.Minor23,
                              rec_.Phi12,   rec_.Phi13,   rec_.Phi23};
  if (rec_.dim == 1) {
    // A height has no orientation: its interval stands upright.
    rec_.Major13[row] = point.ell[1];
    rec_.Major23[row] = point.ell[2];
    rec_.Phi13[row] = rec_.Phi23[row] = e_.pi / 2.0;
  } else if (rec_.dim == 2) {
    for (int k : {0, 3, 6}) ellipse[k][row] = point.ell[k];
  } else {
    for (int k = 0; k < 9; ++k) ellipse[k][row] = point.ell[k];
  }
}

// Adjusted calibration values into the rows of the stations that carried them.
void write_calibrations(const vorn& e) {
  const project& run = *e.pproject;
  if (!run.edit_calib) return;
  const point_rows map = map_point_rows(e);
  for (int c = 0; c < run.n_calib; ++c) {
    edit_calib& row = run.edit_calib[c];
    if (row.n_stations < 1 || !row.stations) continue;
    const int s = row.stations[0];
    if (s < 0 || s >= static_cast<int>(map.station_point.size())) continue;
    const int p = map.station_point[s];
    if (p < 0) continue;
    const engine_point& point = e.points[p];
    if (point.n1[3] >= 0) {
      row.constant = point.xex[3];
      row.sigma_const = point.sxex[3];
    }
    if (point.n1[4] >= 0) {
      row.scale = point.xex[4];
      row.sigma_scale = point.sxex[4];
    }
  }
}

}  // namespace

int vorn::backtoproject() {
  if (written_back) return writeback_result;
  written_back = true;
  project& run = *pproject;
  if (run.runresults) {
    run.freerun(run.runresults);
    run.runresults = nullptr;
  }
  int code = 0;
  result* record = heap_alloc<result>(1);
  if (!record) {
    if (pfeedback) pfeedback->feedback("Create pproject->runresults failed");
    listing_printf(listing, "\nbacktoproject: Cannot allocate runresults\n");
    code = -1;
  } else {
    run.runresults = record;
    code = results_writer(*this, *record).fill();
    if (code != 0) {
      // A partly filled record would read like a complete one.
      run.freerun(record);
      run.runresults = nullptr;
      listing_printf(listing, "\nbacktoproject: the results could not be written back (%d)\n",
                     code);
    }
  }
  if (lcon) {
    if ((icon == 1 || icon == 3) && !covariance_exported) {
      report("backtoproject: no connection file: the run made no covariance export");
    } else if (icon == 1 || icon == 3) {
      // The record is complete by now: a failed file does not take it away.
      if (const int written = write_connection(); code == 0) code = written;
    }
    heap_free(Qcon);
    heap_free(lcon);
  }
  // Calibration results stand on their own: they are written whatever became of the record.
  write_calibrations(*this);
  writeback_result = code;
  return code;
}
