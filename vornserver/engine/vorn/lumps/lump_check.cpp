/*
 * Decides which lumps the engine can treat and builds the engine_lump array for them. Conditions
 * on the whole run come first and remove every lump when one fails; then each lump is tested on
 * its own, and a failing one has its points put back to world. The survivors are renumbered
 * without gaps, and their arrays are filled with start values from the project's lump rows. Points
 * carry lump numbers from 1, with 0 for no lump, so number n belongs to lumps[n - 1].
 */
#include <algorithm>
#include <vector>

#include "listing/engine_text.h"
#include "project/heap.h"
#include "project/listing.h"
#include "vorn/vorn.h"

namespace {

const char* const all_lumps_line = "           elimate all lumps notions\n";

// What the check decided for one lump.
struct kept_lump {
  int number;    // engine lump number before the check
  int id;        // project lump identifier
  int refepoch;
  std::vector<int> epochs;  // epochs with at least 3 observed points, increasing
};

// All three coordinates must have a fixed code in n0 and -1 in n1; one that differs is enough to
// refuse the station.
bool fully_fixed_station(const engine_point& point) {
  for (int k = 0; k < 3; ++k) {
    if (point.n0[k] != code_fixed && point.n0[k] != code_fixed_in_approximated) return false;
    if (point.n1[k] != -1) return false;
  }
  return true;
}

}  // namespace

int vorn::lumpcheck() {
  auto drop_lump = [&](int number) {
    for (int i = 0; i < npt; ++i) {
      if (points[i].lump != number) continue;
      points[i].lump = 0;
      listing_printf(listing, "           %8s put back to world\n", points[i].name);
    }
  };
  // Returns 0, as a run without lumps is a valid outcome; only failed allocations make the check
  // return -1.
  auto eliminate_all = [&](const char* why) {
    listing_printf(listing, "%s", why);
    listing_printf(listing, "%s", all_lumps_line);
    for (int i = 0; i < npt; ++i) points[i].lump = 0;
    nlump = 0;
    return 0;
  };
  if (reduction != 0) return eliminate_all("lumpcheck: no reduction on observations with lumps now\n");
  if (dim != 3) return eliminate_all("lumpcheck: treat lumps only in 3 dimensions\n");
  for (int i = 0; i < ndifh; ++i)
    if (difh[i].epoch != 0)
      return eliminate_all("lumpcheck: no dot treat height differrences now\n");

  int last_epoch = 0;       // E
  int reference_epoch = -1;  // F: epoch of the last direction from a fully fixed station
  for (int i = 0; i < ndir1; ++i) {
    last_epoch = std::max(last_epoch, dir1[i].epoch);
    // The index test limits this to points in the station range. The last match in list order
    // wins, even if an earlier direction had a higher epoch.
    if (dir1[i].from - points < nsta && fully_fixed_station(*dir1[i].from))
      reference_epoch = dir1[i].epoch;
  }
  if (last_epoch < 2) return eliminate_all("lumpcheck: must have at least 2 epochs\n");

  std::vector<kept_lump> kept;
  for (int number = 1; number <= nlump; ++number) {
    std::vector<int> members;
    for (int i = 0; i < npt; ++i)
      if (points[i].lump == number) members.push_back(i);
    const int m = static_cast<int>(members.size());
    if (m < 3) {
      listing_printf(listing, "lumpcheck: lumps must contain at least 3 points\n");
      drop_lump(number);
      continue;
    }
    // observed[p][e]: member p is the target of a direction at epoch e.
    std::vector<std::vector<char>> observed(members.size(),
                                            std::vector<char>(last_epoch + 1, 0));
    for (int i = 0; i < ndir1; ++i) {
      const int e = dir1[i].epoch;
      if (e < 0 || e > last_epoch) continue;
      // Members are matched by name and only as targets; a direction measured from a member does
      // not count for it.
      for (std::size_t p = 0; p < members.size(); ++p)
        if (same_name(dir1[i].to->name, points[members[p]].name)) observed[p][e] = 1;
    }
    std::vector<int> count(last_epoch + 1, 0);  // C(e)
    for (const auto& row : observed)
      for (int e = 0; e <= last_epoch; ++e) count[e] += row[e];
    if (count[0] > 0) {
      listing_printf(listing, "lumpcheck: lumps must not contain epoch 0\n");
      drop_lump(number);
      continue;
    }
    // With at least 4 members seen at the reference epoch, weak epochs are merely left out later.
    // Without that, one epoch with 1 or 2 points drops the lump. Take counts 5, 2, 4 for epochs 1
    // to 3: with reference epoch 1, smallest is 5 and epochs 1 and 3 stay; with no reference
    // epoch, smallest is 2 and the lump goes.
    int refepoch = 0, smallest = m;
    if (reference_epoch > 0 && count[reference_epoch] >= 4) {
      refepoch = reference_epoch;
      smallest = count[reference_epoch];
    } else {
      int largest = 0;
      for (int e = 1; e <= last_epoch; ++e) {
        if (count[e] <= 0) continue;
        smallest = std::min(smallest, count[e]);
        // The strict comparison gives a tie to the earliest epoch.
        if (count[e] > largest) {
          largest = count[e];
          refepoch = e;
        }
      }
    }
    if (smallest < 3) {
      listing_printf(listing, "lumpcheck: all epochs must have 3 points\n");
      drop_lump(number);
      continue;
    }
    kept_lump lump{number, 0, refepoch, {}};
    for (int e = 1; e <= last_epoch; ++e)
      if (count[e] >= 3) lump.epochs.push_back(e);
    // This also catches a lump that was never observed: its smallest still equals m, so the test
    // above lets it through.
    if (lump.epochs.size() < 2) {
      listing_printf(listing, "lumpcheck: must have at least 2 epochs\n");
      drop_lump(number);
      continue;
    }
    const char* first_name = points[members[0]].name;
    // The first member's project row supplies the identifier for the whole lump. Rows below n_sta
    // are stations, the rest targets. If the name is not found, the lump stays with identifier 0.
    const int row = searchnam(first_name);
    if (row < 0)
      listing_printf(listing, "\nlumpcheck: stange no lump insex connection\n");
    else
      lump.id = row < n_sta ? edit_sta[row].ilump : edit_tar[row - n_sta].ilump;
    kept.push_back(std::move(lump));
  }

  // Points follow their lump to its new number, so the solver and the
  // write-back see one numbering.
  for (int i = 0; i < npt; ++i) {
    if (points[i].lump == 0) continue;
    const auto at = std::find_if(kept.begin(), kept.end(),
                                 [&](const kept_lump& k) { return k.number == points[i].lump; });
    points[i].lump = at == kept.end() ? 0 : static_cast<int>(at - kept.begin()) + 1;
  }
  nlump = static_cast<int>(kept.size());
  if (nlump == 0) return 0;

  lumps = heap_alloc<engine_lump>(nlump);
  if (!lumps) {
    listing_printf(listing, "lumpcheck: Cannot allocate lumps structure\n");
    nlump = 0;
    return -1;
  }
  const bool with_sigmas = istat == 1 || istat == -2;
  for (int l = 0; l < nlump; ++l) {
    const kept_lump& k = kept[static_cast<std::size_t>(l)];
    engine_lump& lump = lumps[l];
    lump.id = k.id;
    lump.nep = static_cast<int>(k.epochs.size());
    lump.refepoch = k.refepoch;

    const struct edit_lump* prior = nullptr;
    for (int r = 0; r < pproject->n_lump && pproject->edit_lump; ++r)
      if (pproject->edit_lump[r].id == k.id) {
        prior = &pproject->edit_lump[r];
        break;
      }
    if (prior) {
      lump.flag = prior->flag;
      if (prior->n > 0) {
        // The reference must be one of the kept epochs, because the arrays below have room for all
        // epochs but one. The epoch chosen above meets this, since it has at least 3 points.
        if (std::find(k.epochs.begin(), k.epochs.end(), prior->refepoch) != k.epochs.end())
          lump.refepoch = prior->refepoch;
        else
          listing_printf(listing,
                         "lumpcheck: reference epoch %d of lump %d is not among its epochs, "
                         "epoch %d kept\n",
                         prior->refepoch, k.id, k.refepoch);
      }
    }

    const int transformations = lump.nep - 1;
    lump.iunk = heap_alloc<int>(transformations);
    lump.epochs = heap_alloc<int>(transformations);
    // Addresses of the pointers are collected so that the loops can fill the members themselves.
    // The order must match the from array below, which is copied by index.
    double** values[] = {&lump.tx, &lump.ty, &lump.tz, &lump.rx, &lump.ry, &lump.rz, &lump.scale};
    double** sigmas[] = {&lump.stx, &lump.sty, &lump.stz, &lump.srx, &lump.sry, &lump.srz,
                         &lump.sscale};
    bool made = lump.iunk && lump.epochs;
    // The allocation stands left of &&, so every pointer is assigned even after an earlier one has
    // failed.
    for (double** v : values) made = (*v = heap_alloc<double>(transformations)) && made;
    if (!made) {
      listing_printf(listing, "lumpcheck: Cannot allocate lumps arrays\n");
      return -1;
    }
    if (with_sigmas) {
      for (double** s : sigmas) made = (*s = heap_alloc<double>(transformations)) && made;
      if (!made) {
        listing_printf(listing, "lumpcheck: Cannot allocate lumps stds\n");
        return -1;
      }
    }

    // Slots are filled in epoch order without the reference. Epochs 1, 2, 4 with reference 2 give
    // epochs[0] = 1 and epochs[1] = 4.
    int j = 0;
    for (int e : k.epochs) {
      if (e == lump.refepoch) continue;
      lump.epochs[j] = e;
      lump.scale[j] = 1.0;
      if (prior) {
        for (int p = 0; p < prior->n; ++p) {
          if (!prior->epochs || prior->epochs[p] != e) continue;
          const double* from[] = {prior->tx, prior->ty, prior->tz, prior->rx,
                                  prior->ry, prior->rz, prior->scale};
          // A column missing from the project row leaves the start value as it is.
          for (int v = 0; v < 7; ++v)
            if (from[v]) (*values[v])[j] = from[v][p];
          break;
        }
      }
      // Flag 2 holds the scale at 1, so this has to come after the copy of the prior values.
      if (lump.flag == 2) lump.scale[j] = 1.0;
      ++j;
    }
  }
  return 0;
}
