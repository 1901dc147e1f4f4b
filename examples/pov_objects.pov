// Shows the POV object output of arborist -v (output.pov): one l_base per segment and a
// triangle per polygon face. From the folder that holds output.pov:
//   povray +L../examples ../examples/pov_objects.pov +W480 +H640
#version 3.7;
#include "arborist.inc"

#declare Grown = union { #include "output.pov" }
Arborist_View(Grown)
