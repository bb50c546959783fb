// Whole runs with statistics through the compact solver (renumbered sparse
// factorisation, inverse on the factor's pattern) and the Gauss-Jordan solver
// (full inverse): everything the user reads agrees, on fixed and free
// networks, with lumps, a calibration, weighted coordinates and relations
// between points that no observation joins, and on a network dense enough
// to be factorised in supernodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "synthetic_network.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

enum class variant { levelling_free, plane_free, space_fixed, space_free, lumps, calibration,
                     weighted, dense_free };

struct agreement_case {
  const char* name;
  variant kind;
  double tolerance = 1e-9;  // relative, and absolute below 1
};

// Forty stations on a wavy ring, each seeing every other one: every unknown
// is coupled with every other, so the factor is dense enough for supernodes.
// Four are named as the stations of the other networks, the rest as targets.
synthetic_network dense_network() {
  synthetic_network net;
  for (int k = 0; k < 40; ++k) {
    const double angle = 0.157 * k, radius = 100.0 * (1.0 + 0.1 * std::sin(3.0 * k));
    net.add(k < 4 ? "S" + std::to_string(k + 1) : "T" + std::to_string(k - 3),
            radius * std::cos(angle), radius * std::sin(angle), 10.0 + 5.0 * std::sin(k), true);
  }
  net.observe_all({obs_horizontal_direction, obs_zenith_angle, obs_distance});
  return net;
}

// Four stations around eight targets seen by directions, zenith angles and
// distances (heights by differences in one dimension), with small errors.
synthetic_network network(variant kind) {
  synthetic_network net = kind == variant::dense_free ? dense_network() : synthetic_network();
  const bool free = kind == variant::space_free || kind == variant::plane_free ||
                    kind == variant::levelling_free || kind == variant::dense_free;
  const double stations[4][3] = {{0, 0, 10}, {210, -15, 12}, {220, 190, 11}, {-10, 180, 9}};
  // A lump's rotations and scale act about the origin: it is put at the lump,
  // or they would be nearly translations and the equations ill-conditioned.
  const double o[3] = {kind == variant::lumps ? 97.5 : 0.0, kind == variant::lumps ? 40.0 : 0.0,
                       kind == variant::lumps ? 16.0 : 0.0};
  for (int s = 0; s < 4 && kind != variant::dense_free; ++s)
    net.add("S" + std::to_string(s + 1), stations[s][0] - o[0], stations[s][1] - o[1],
            stations[s][2] - o[2], true, !free && (s < 2 || kind == variant::lumps) ? -1 : 1);
  for (int t = 0; t < 8 && kind != variant::dense_free; ++t)
    net.add("T" + std::to_string(t + 1), 30.0 + 45.0 * (t % 4) - o[0],
            40.0 + 80.0 * (t / 4) - o[1], 14.0 + 1.3 * t - o[2], false);
  if (kind == variant::levelling_free) {
    for (int p = 0; p < 12; ++p) net.observe(obs_height_difference, p, (p + 1) % 12);
    for (int p = 0; p < 12; p += 3) net.observe(obs_height_difference, p, (p + 5) % 12);
  } else if (kind == variant::lumps) {
    // Targets T1 to T4 form a lump seen at epochs 1 and 2 from fixed stations.
    for (int s = 0; s < 4; ++s) {
      for (int p = 4; p < 12; ++p)
        for (int epoch : {1, 2}) {
          if (p >= 8 && epoch == 2) continue;
          for (int type : {obs_horizontal_direction, obs_zenith_angle, obs_distance})
            net.observe(type, s, p, 0.0, p < 8 ? epoch : 0);
        }
      for (int other = 0; other < 4; ++other)
        if (other != s) net.observe(obs_horizontal_direction, s, other);
    }
  } else if (kind == variant::plane_free) {
    net.observe_all({obs_horizontal_direction, obs_distance});
  } else if (kind != variant::dense_free) {
    net.observe_all({obs_horizontal_direction, obs_zenith_angle, obs_distance});
  }
  if (kind == variant::calibration)
    for (sight& s : net.sights)
      if (s.from == 0 && s.type == obs_distance) s.type = obs_calibrated_distance;
  if (kind == variant::weighted)
    for (int k = 0; k < 3; ++k) net.points[4].status[k] = 3;
  for (std::size_t i = 0; i < net.sights.size(); ++i) {
    sight& s = net.sights[i];
    const bool length = s.type == obs_distance || s.type == obs_calibrated_distance ||
                        s.type == obs_height_difference;
    s.error = (length ? 0.0006 : 4e-6) * std::sin(2.3 * static_cast<double>(i) + 0.4);
  }
  return net;
}

// Everything a run leaves for the user to read.
std::vector<double> results(const vorn& e, const project& run) {
  std::vector<double> out;
  for (int p = 0; p < e.npt; ++p) {
    const engine_point& point = e.points[p];
    for (const double* field : {point.xpt, point.sxpt}) out.insert(out.end(), field, field + 3);
    for (const double* field : {point.xex, point.sxex}) out.insert(out.end(), field, field + 5);
    out.insert(out.end(), point.ell, point.ell + 9);
  }
  for (const auto& [obs, count] : {std::pair{e.dist, e.ndist}, std::pair{e.difh, e.ndifh},
                                   std::pair{e.dir1, e.ndir1}, std::pair{e.dir2, e.ndir2}})
    for (int i = 0; i < count; ++i) {
      out.push_back(obs[i].res);
      out.push_back(obs[i].sres);
    }
  for (int l = 0; l < e.nlump; ++l) {
    const engine_lump& lump = e.lumps[l];
    for (double* list : {lump.tx, lump.ty, lump.tz, lump.rx, lump.ry, lump.rz, lump.scale, lump.stx,
                         lump.sty, lump.stz, lump.srx, lump.sry, lump.srz, lump.sscale})
      if (list) out.insert(out.end(), list, list + lump.nep - 1);
  }
  for (int r = 0; r < run.n_rel; ++r) {
    const edit_rel& rel = run.edit_rel[r];
    out.insert(out.end(), {rel.sx1, rel.sx2, rel.sx3, rel.Major12, rel.Minor12, rel.Phi12,
                           rel.Major13, rel.Minor13, rel.Phi13, rel.Major23, rel.Minor23,
                           rel.Phi23});
  }
  out.push_back(e.temp_res->s0post);
  out.push_back(e.temp_res->dof);
  return out;
}

class SparseSolverAgreement : public EngineTest,
                              public testing::WithParamInterface<agreement_case> {
protected:
  // vornstart and the driver on a fresh copy of the network; the results.
  std::vector<double> run(bool compact, std::unique_ptr<vorn>& engine,
                          std::unique_ptr<project>& run) {
    const variant kind = GetParam().kind;
    const synthetic_network net = network(kind);
    const int dim = kind == variant::levelling_free ? 1 : kind == variant::plane_free ? 2 : 3;
    run = std::make_unique<project>(&feedback_, compact ? "compact.inp" : "jordan.inp");
    net.fill(*run, dim, 0.05, kind == variant::calibration ? 1 : 0, dim == 3 ? 2 : 0);
    run->istat = 1;
    if (kind == variant::lumps) {
      run->lump_method = 1;
      for (int t = 0; t < 4; ++t) run->edit_tar[t].ilump = 1;
    }
    if (kind == variant::weighted) run->edit_tar[0].sx1 = run->edit_tar[0].sx2 =
        run->edit_tar[0].sx3 = 0.004;
    if (kind == variant::calibration) {
      run->edit_sta[0].typ = 2;
      edit_calib& calib = run->edit_calib[0];
      calib.stat_const = calib.stat_scale = 1;
      calib.scale = 1.0;
      calib.n_stations = 1;
      calib.stations[0] = 0;
    }
    if (dim == 3) {
      // T1 and T8 share no observation; S3 sees T2.
      const char* pairs[2][2] = {{"T1", "T8"}, {"S3", "T2"}};
      for (int k = 0; k < 2; ++k) {
        set_name(run->edit_rel[k].source, pairs[k][0]);
        set_name(run->edit_rel[k].target, pairs[k][1]);
      }
    }
    feedback_.expectDecision(0, "Do you want to compute new approximate values?");
    engine = std::make_unique<vorn>(run.get());
    EXPECT_EQ(0, engine->vornstart()) << listing_text(*run);
    EXPECT_EQ(0, compact ? engine->vornL2() : engine->vornjordan()) << listing_text(*run);
    if (!engine->temp_res) return {};
    return results(*engine, *run);
  }
};

TEST_P(SparseSolverAgreement, CompactRunsGiveTheGaussJordanResults) {
  std::unique_ptr<project> compact_run, jordan_run;  // outlive the engines, which write back
  std::unique_ptr<vorn> by_compact, by_jordan;
  const std::vector<double> compact = run(true, by_compact, compact_run);
  const std::vector<double> jordan = run(false, by_jordan, jordan_run);
  ASSERT_FALSE(compact.empty());
  ASSERT_EQ(compact.size(), jordan.size());
  for (std::size_t k = 0; k < compact.size(); ++k)
    EXPECT_NEAR(jordan[k], compact[k], GetParam().tolerance * std::max(1.0, std::fabs(jordan[k])))
        << "result " << k;
  EXPECT_GT(by_compact->temp_res->dof, 0);
  EXPECT_GT(by_compact->temp_res->s0post, 0.1);  // real errors, not rounding

  const variant kind = GetParam().kind;
  if (kind != variant::levelling_free && kind != variant::plane_free) {
    // The relation no observation joins was read off the factor's pattern.
    EXPECT_GT(compact_run->edit_rel[0].sx1, 0.0);
    if (kind != variant::lumps) {  // S3 is fixed there
      EXPECT_GT(compact_run->edit_rel[1].sx1, 0.0);
    }
  }
  if (kind == variant::lumps) {
    ASSERT_EQ(1, by_compact->nlump);
    ASSERT_NE(nullptr, by_compact->lumps[0].stx);
    EXPECT_GT(by_compact->lumps[0].stx[0], 0.0);
  }
  if (kind == variant::calibration) {
    const engine_point& s1 = by_compact->points[0];
    ASSERT_GE(s1.n1[3], 0);
    ASSERT_GE(s1.n1[4], 0);
    EXPECT_GT(s1.sxex[3], 0.0);
    EXPECT_GT(s1.sxex[4], 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, SparseSolverAgreement,
    testing::Values(agreement_case{"LevellingFree", variant::levelling_free},
                    agreement_case{"PlaneFree", variant::plane_free},
                    agreement_case{"SpaceFixed", variant::space_fixed},
                    agreement_case{"SpaceFree", variant::space_free},
                    // Lump parameters in radians and a bare scale beside metres:
                    // pivots span eight orders, some residuals have almost no
                    // redundancy, and any two eliminations differ in the sixth
                    // digit of what is least determined.
                    agreement_case{"Lumps", variant::lumps, 1e-5},
                    agreement_case{"Calibration", variant::calibration},
                    agreement_case{"WeightedCoordinates", variant::weighted},
                    agreement_case{"DenseFree", variant::dense_free}),
    [](const testing::TestParamInfo<agreement_case>& info) { return info.param.name; });

}  // namespace
}  // namespace engine_test
