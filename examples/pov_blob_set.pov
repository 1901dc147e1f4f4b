// Shows the eight blob files of arborist -B (output0.pov to output7.pov): file n holds the
// segments whose colour number leaves n when divided by 8, and is drawn in col_n. From the
// folder that holds the files:
//   povray +L../examples ../examples/pov_blob_set.pov +W480 +H640
#version 3.7;
#include "arborist.inc"

#macro Colour_Blob(File, Colour)
  blob { threshold 0.5 #include File pigment { Colour } finish { t_base } }
#end

#declare Grown = union {
  Colour_Blob("output0.pov", col_0)
  Colour_Blob("output1.pov", col_1)
  Colour_Blob("output2.pov", col_2)
  Colour_Blob("output3.pov", col_3)
  Colour_Blob("output4.pov", col_4)
  Colour_Blob("output5.pov", col_5)
  Colour_Blob("output6.pov", col_6)
  Colour_Blob("output7.pov", col_7)
}
Arborist_View(Grown)
