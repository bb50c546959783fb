// Refusal of input that no adjustment can use: numbers that are not finite,
// sigma factors and distances that are not positive, standard deviations
// below zero, and two used points of one name.
// Only rows the run uses are checked.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "input/name_index.h"
#include "listing/engine_text.h"
#include "project/listing.h"
#include "vorn/vorn.h"

int vorn::chk_input() {
  int faults = 0;
  // Every fault is reported, so that one look at the listing shows them all.
  auto refuse_values = [&](const std::string& row,
                           std::initializer_list<std::pair<const char*, double>> values) {
    for (const auto& [field, value] : values) {
      if (std::isfinite(value)) continue;
      report(format_text("chk_input: %s: %s is %g, not a finite number", row.c_str(), field,
                         value));
      ++faults;
    }
  };

  // A weight is the sigma factor over the observation's sigma: a factor of 0
  // would weigh every observation of its kind out of the adjustment.
  auto refuse_factor = [&](const char* kind, double sigma) {
    if (std::isfinite(sigma) && sigma > 0.0) return;
    report(format_text("chk_input: the sigma factor of the %s is %g; it must be a positive "
                       "finite number",
                       kind, sigma));
    ++faults;
  };

  // Observations name points, and a name finds only its first row: a second
  // used row of that name could never be observed.
  name_index used_names;
  auto refuse_duplicate = [&](const char* kind, int index, const char* point_name, int entry) {
    const int first = used_names.find(point_name);
    if (first < 0) {
      used_names.add(point_name, entry);
      return;
    }
    const bool first_station = first < n_sta;
    report(format_text("chk_input: %s %d and %s %d are both named %s",
                       first_station ? "station" : "target", first_station ? first : first - n_sta,
                       kind, index, point_name));
    ++faults;
  };

  for (int i = 0; i < n_sta; ++i) {
    const struct edit_sta& s = edit_sta[i];
    if (s.sel <= 0) continue;
    refuse_duplicate("station", i, s.name, i);
    refuse_values(format_text("station %d (%s)", i, s.name),
                  {{"X1", s.X1}, {"X2", s.X2}, {"X3", s.X3}, {"sx1", s.sx1}, {"sx2", s.sx2},
                   {"sx3", s.sx3}, {"X1rot", s.X1rot}, {"X2rot", s.X2rot}, {"X3rot", s.X3rot},
                   {"sx1rot", s.sx1rot}, {"sx2rot", s.sx2rot}, {"sx3rot", s.sx3rot}});
  }
  for (int i = 0; i < n_tar; ++i) {
    const struct edit_tar& t = edit_tar[i];
    if (t.sel <= 0) continue;
    refuse_duplicate("target", i, t.name, n_sta + i);
    refuse_values(format_text("target %d (%s)", i, t.name),
                  {{"X1", t.X1}, {"X2", t.X2}, {"X3", t.X3}, {"sx1", t.sx1}, {"sx2", t.sx2},
                   {"sx3", t.sx3}});
  }

  const struct {
    int kind;
    double sigma;
    const char* plural;
  } kinds[] = {{obs_distance, sigma_dist, "distances"},
               {obs_height_difference, sigma_difh, "height differences"},
               {obs_horizontal_direction, sigma_dir1, "horizontal directions"},
               {obs_zenith_angle, sigma_dir2, "vertical angles"}};
  for (const auto& k : kinds) {
    int count = 0;
    const edit_mes* rows = rows_of(k.kind, count);
    for (int i = 0; i < count; ++i) {
      const edit_mes& row = rows[i];
      if (row.sel <= 0) continue;
      const std::string name =
          format_text("%s %d from %s to %s", kind_word(k.kind), i, row.source, row.target);
      refuse_values(name, {{"real", row.real}, {"std", row.std}, {"h1", row.h1}, {"h2", row.h2}});
      // Below 1e-7 a standard deviation weighs as 1e-8: a negative one is a
      // mistake that would pass as the most precise reading of all.
      if (std::isfinite(row.std) && row.std < 0.0) {
        report(format_text("chk_input: %s: the standard deviation is %g; it must not be negative",
                           name.c_str(), row.std));
        ++faults;
      }
      // A length of zero or below has no direction to linearise along.
      if (k.kind == obs_distance && std::isfinite(row.real) && !(row.real > 0.0)) {
        report(format_text("chk_input: %s: the distance is %g; it must be positive", name.c_str(),
                           row.real));
        ++faults;
      }
    }
    if (count_of(k.kind) > 0) refuse_factor(k.plural, k.sigma);
  }
  if (nobsuv > 0) refuse_factor("image coordinates", sigma_photo);

  for (int c = 0; c < pproject->n_calib; ++c) {
    const struct edit_calib& calib = pproject->edit_calib[c];
    if (calib.kind < 0 || !calib.stations) continue;
    // The station list has room for n_sta entries, whatever the count says.
    for (int k = 0; k < std::min(calib.n_stations, n_sta); ++k) {
      const int station = calib.stations[k];
      if (station < 0 || station >= n_sta || edit_sta[station].sel <= 0) continue;
      refuse_values(format_text("calibration %d of station %s", c, edit_sta[station].name),
                    {{"constant", calib.constant}, {"scale", calib.scale},
                     {"sigma_const", calib.sigma_const}, {"sigma_scale", calib.sigma_scale}});
      break;
    }
  }
  // A-priori lump transformations start the lump unknowns.
  for (int r = 0; pproject->lump_method != 0 && r < pproject->n_lump && pproject->edit_lump; ++r) {
    const struct edit_lump& lump = pproject->edit_lump[r];
    for (int e = 0; e < lump.n; ++e) {
      auto at = [e](const double* list) { return list ? list[e] : 0.0; };
      refuse_values(format_text("lump %d epoch %d", lump.id, lump.epochs ? lump.epochs[e] : 0),
                    {{"tx", at(lump.tx)}, {"ty", at(lump.ty)}, {"tz", at(lump.tz)},
                     {"rx", at(lump.rx)}, {"ry", at(lump.ry)}, {"rz", at(lump.rz)},
                     {"scale", at(lump.scale)}});
    }
  }
  return faults > 0 ? -1 : 0;
}
