// The colours a terminal cell can be given at each colour depth, and the sequences that give
// them. The frame's colours are mapped to one of them per cell half, after the brightest pixel
// of the half's block is chosen, so a lit pixel never turns black at any depth.
#pragma once

#include <cstdint>
#include <string>

#include "display/host/terminal_choice.h"
#include "display/standin/machine.h"

namespace host {

// A colour as told to the terminal at one depth: at 24 bits the colour itself; at 256 colours
// an xterm palette index; at 16 a grey level 0-3 (black, dark grey, light grey, white); at 8 a
// level 0-1 (black, light grey); in monochrome 0 for dark and 1 for lit.
using Ink = uint32_t;

// How bright a colour looks, 0-255 (Rec. 709 weights).
int GreyOf(standin::Rgb colour);

// The ink nearest to a colour; black only for black.
Ink InkOf(standin::Rgb colour, ColourDepth depth);

// The 16-colour terminals this is for, the Linux console first, have only the eight dark
// colours for backgrounds: 100-107 mean the same as 40-47 there.
bool BackgroundShows(Ink ink, ColourDepth depth);
// The ink a background shows in place of one it cannot; black only for black.
Ink BackgroundInk(Ink ink, ColourDepth depth);

// Appends the SGR parameters that make an ink the foreground or the background, as in
// "38;5;244". Not for monochrome, which has no colours, only reverse video.
void AppendInk(Ink ink, bool foreground, ColourDepth depth, std::string& out);

// What an xterm palette index looks like, for the inks of the 256-colour depth.
standin::Rgb XtermColour(int index);

}  // namespace host
