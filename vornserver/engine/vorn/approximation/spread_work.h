#pragma once

// Work state of one spreading of the network (approximate coordinates): plane
// coordinates and orientations in the frame being built, what is known of each
// point, which station sees which point, and the counters of the start.

#include <cstddef>
#include <numbers>
#include <vector>

// Brings an angle into [-pi, pi] by one turn at most.
inline double wrap_angle(double a) {
  constexpr double pi = std::numbers::pi;
  if (a > pi) return a - 2.0 * pi;
  if (a < -pi) return a + 2.0 * pi;
  return a;
}

// Station states.
constexpr int station_unknown = 0;
constexpr int station_placed = -1;     // position known
constexpr int station_oriented = -2;   // orientation known
constexpr int station_known = -3;      // position and orientation known
constexpr int station_resectable = 3;  // sees at least three known points
// Target states.
constexpr int target_unknown = 0;
constexpr int target_known = -1;

// A distance observed between two targets (a scale bar).
struct scale_bar {
  int distance;  // index of the distance observation
  int from, to;  // engine point indices of its ends
};

// One mutual pair of stations.
struct station_pair {
  int s, m;     // the two stations, s < m
  int common;   // points seen by both
  int bar;      // distance index of a scale bar both see, -1 none
  int held[3];  // common targets with a held x1, x2, x3
};

// A point a station sees, with the horizontal direction it is seen by.
struct station_sight {
  int point;
  int direction;
};

struct spread_work {
  spread_work(int nsta, int npt)
      : nsta(nsta),
        npt(npt),
        xap(npt),
        yap(npt),
        ori(nsta),
        station(nsta),
        target(npt - nsta),
        pairs(nsta),
        sights_(nsta),
        observers_(npt) {}

  // Records that station s sees point p (p != s) by direction k; of a point
  // seen by several directions the last counts. index_sights then orders what
  // was recorded; the lookups below need it.
  void add_sight(int s, int p, int k) { sights_[s].push_back({p, k}); }
  void index_sights();
  // Whether station s sees point p, and by which direction (s sees p).
  bool sees(int s, int p) const { return find(s, p) != nullptr; }
  int direction(int s, int p) const { return find(s, p)->direction; }
  // The points station s sees, ascending; the stations that see point p,
  // ascending. Loops over them visit what a scan over every point would, in
  // the same order, at the cost of the observations instead of the square of
  // the points.
  const std::vector<station_sight>& sights(int s) const { return sights_[s]; }
  const std::vector<int>& observers(int p) const { return observers_[p]; }
  // 1 + the direction from s to p, 0 none; for p == s the pairs of s.
  int shot(int s, int p) const {
    return p == s ? pairs[s] : sees(s, p) ? direction(s, p) + 1 : 0;
  }
  // State of a point: station state, or target state.
  int& state(int p) { return p < nsta ? station[p] : target[p - nsta]; }
  bool known_position(int p) const {
    return p < nsta ? station[p] == station_placed || station[p] == station_known
                    : target[p - nsta] == target_known;
  }

  int nsta, npt;
  std::vector<double> xap, yap;  // plane coordinates, stations first
  std::vector<double> ori;       // orientation o: azimuth = direction + o
  std::vector<int> station;      // station states
  std::vector<int> target;       // target states
  std::vector<int> pairs;        // per station, the mutual pairs it belongs to
  // Counters of the start.
  int nused = 0;   // distance-measuring stations on known points, oriented
  int nresec = 0;  // stations resectable at the start
  int npair = 0;   // mutual pairs
  // Ordered points of a guessed start: the common points, then its two stations.
  std::vector<int> common;
  std::vector<double> solution;  // x, y, z per common point, then h2, o1, o2
  int kept = 0;                  // common points solved in 3-D (the others are weak)

private:
  const station_sight* find(int s, int p) const;

  std::vector<std::vector<station_sight>> sights_;  // per station
  std::vector<std::vector<int>> observers_;         // per point
};
