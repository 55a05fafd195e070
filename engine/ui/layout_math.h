#pragma once

// Sizing rules shared by the containers: sharing a line among tracks (a box's children, a
// grid's columns or rows) and placing a child inside its cell.

#include <utility>
#include <vector>

namespace kw {

// `lengths` hold each track's minimum. Tracks with a ratio above 0 expand: they share what the
// others leave of `available` by their ratios, except that one whose share would fall below its
// minimum keeps the minimum and takes no part. Returns whether any track expands.
bool share_space(std::vector<double>& lengths, const std::vector<double>& ratios, double available);

// Places `length` pixels of a child with size `flags` in a cell `cell` pixels long from `start`:
// fill, or the length at the start, centre or end. Returns {position, size}.
std::pair<double, double> place_in_cell(unsigned flags, double start, double cell, double length);

} // namespace kw
