// How the frame is enlarged to a picture larger than itself, as DOTCLOUD_SCALING picks.
#pragma once

namespace host {

enum class Scaling {
  // Whole-multiple nearest steps, then linear to the largest 4:3 rectangle: every pixel the same
  // size to within one blended edge.
  Sharp,
  // Every pixel exactly the same block of whole pixels, as near 6:5 as whole numbers go, with
  // borders around.
  Whole,
};

}  // namespace host
