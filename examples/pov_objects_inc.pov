// Shows the POV object output written as an include file by arborist -c -v (output.inc).
// From the folder that holds output.inc:
//   povray +L../examples ../examples/pov_objects_inc.pov +W480 +H640
#version 3.7;
#include "arborist.inc"

#declare Grown = union { #include "output.inc" }
Arborist_View(Grown)
