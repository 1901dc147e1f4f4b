// Shows the POV blob output of arborist -b (output.pov): one component per segment, at its
// start and as wide as the segment is long, melted into one surface. From the folder that
// holds output.pov:
//   povray +L../examples ../examples/pov_blob.pov +W480 +H640
#version 3.7;
#include "arborist.inc"

#declare Grown = blob {
  threshold 0.5
  #include "output.pov"
  pigment { col_2 }
  finish { t_base }
}
Arborist_View(Grown)
