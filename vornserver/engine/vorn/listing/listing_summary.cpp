/*
 * Writes the engine's plain-text account of a problem to the listing: its type and observation
 * counts, then the sizes of the unknowns, then the approximate values of each point. The steps
 * only read the engine's state, and each prints what the members hold when it is called. Fixed
 * field widths keep the columns aligned.
 */
#include "project/listing.h"
#include "vorn/vorn.h"

void vorn::summary() {
  listing_printf(listing, "\nSummary\n");
  if (dim == 1) {
    listing_printf(listing, "1D problem\n");
  } else if (dim == 2) {
    listing_printf(listing, "2D problem\n");
  } else if (typ == 0) {
    listing_printf(listing, "3D problem\n");
  } else {
    listing_printf(listing, "3D problem with earth model and ");
    listing_printf(listing, typ == 1 ? "using cartesian coordinates\n" : "using mixed coordinates\n");
  }
  // Leaves out kinds that do not occur. The line is itself the format, so it must hold exactly one
  // integer conversion.
  auto count_line = [&](const char* line, int number) {
    if (number > 0) listing_printf(listing, line, number);
  };
  count_line("number of instruments            %5d\n", nsta);
  count_line("number of points                 %5d\n", ntar);
  count_line("number of cameras                %5d\n", ncam);
  if (ndist > 0) {
    if (reduction == 0 || reduction == 1) {
      listing_printf(listing, "number of distances              %5d\n", ndist);
    } else {
      listing_printf(listing, "number of distances              %5d  ", ndist);
      listing_printf(listing, "(reduced to horizontal with code %d)\n", reduction);
    }
  }
  count_line("number of height differences     %5d\n", ndifh);
  count_line("number of horizontal directions  %5d\n", ndir1);
  count_line("number of vertical directions    %5d\n", ndir2);
  count_line("number of fixed heights          %5d\n", nfixh);
  count_line("number of photo coordinates pair %5d\n", nobsuv);
}

void vorn::summary2() {
  if (ncoord > 0) listing_printf(listing, "number of coordinates unknowns   %5d\n", ncoord);
  if (nnuis > 0) listing_printf(listing, "number of nuisance parameters    %5d\n", nnuis);
  if (ndatum > 0) listing_printf(listing, "number of datum parameters       %5d\n", ndatum);
  // Both counts are printed here even when zero, unlike the lines above.
  if (icon != 0) {
    listing_printf(listing, "\nnumber of exported points         %5d\n", nexport);
    listing_printf(listing, "number of imported points         %5d\n", nimport);
  }
  if (typ != 0) {
    listing_printf(listing, "\nradius of sphere %15.6lf\n", r);
    listing_printf(listing, "height of origin %15.6lf\n", h0);
    listing_printf(listing, "translation      %15.6lf %15.6lf %15.6lf\n", x0[0], x0[1], x0[2]);
  }
}

void vorn::outputapprox() {
  listing_printf(listing, "\nApproximate values\n\n");
  // Later tests override earlier ones, so a coordinate with n0 of -1 shows 'f' even if its
  // defdatum is -1 or 0, and 'h' on the third coordinate wins over all.
  auto coordinate_flag = [](const engine_point& p, int k) {
    char flag = ' ';
    if (p.defdatum[k] == -1) flag = 'w';
    if (p.defdatum[k] == 0) flag = 'o';
    if (p.n0[k] == -1) flag = 'f';
    if (k == 2 && p.defdatum[2] == -3) flag = 'h';
    return flag;
  };
  // Here 'w' is tested last and wins over 'f', the reverse of the coordinates. The rotations'
  // defdatum entries follow the three of the coordinates.
  auto rotation_flag = [](const engine_point& p, int k) {
    char flag = ' ';
    if (p.n1[k] == -1) flag = 'f';
    if (p.defdatum[3 + k] == -1) flag = 'w';
    return flag;
  };
  for (int i = 0; i < npt; ++i) {
    const engine_point& p = points[i];
    // Stations come first in points, and only they have rotations to print.
    const bool station = i < nsta;
    if (dim == 1) {
      listing_printf(listing, "%s%22.6lf%c\n", p.name, p.xpt[2], coordinate_flag(p, 2));
    } else if (dim == 2) {
      // Coordinates are held relative to x0, which is added back for printing.
      listing_printf(listing, "%s%22.6lf%c%15.6lf%c", p.name, p.xpt[0] + x0[0],
                     coordinate_flag(p, 0), p.xpt[1] + x0[1], coordinate_flag(p, 1));
      if (station)
        listing_printf(listing, "%22.6lf%c\n", p.xex[2], rotation_flag(p, 2));
      else
        listing_printf(listing, "\n");
    } else {
      double height = p.xpt[2];
      // Adds the drop of the sphere below its tangent plane, about distance squared over twice the
      // radius: 1000 out with r + p.h of 5000000 gives 0.1. It uses the coordinates before x0 is
      // added.
      if (typ == 2)
        height += (p.xpt[0] * p.xpt[0] + p.xpt[1] * p.xpt[1]) / (2.0 * (r + p.h)) + h0;
      listing_printf(listing, "%s%22.6lf%c%15.6lf%c%15.6lf%c\n", p.name, p.xpt[0] + x0[0],
                     coordinate_flag(p, 0), p.xpt[1] + x0[1], coordinate_flag(p, 1),
                     height + x0[2], coordinate_flag(p, 2));
      if (station)
        listing_printf(listing, "%8s%22.6lf%c%15.6lf%c%15.6lf%c\n", "", p.xex[0],
                       rotation_flag(p, 0), p.xex[1], rotation_flag(p, 1), p.xex[2],
                       rotation_flag(p, 2));
    }
  }
}
