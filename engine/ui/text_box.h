#pragma once

// Placing one line of text inside a box: where its baseline and its left end go.

#include "engine/core/rect.h"
#include "engine/ui/control.h"

namespace kw {

class Font;

// Baseline y that puts the text's ascent-to-descent band at the top, centre or bottom of the box.
double text_baseline(const Font& font, int size, Rect box, VAlign align);
// Left x of a text `width` pixels wide at the box's left, centre or right.
double text_left(double width, Rect box, HAlign align);

} // namespace kw
