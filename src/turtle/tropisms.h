// The commands whose orientation arithmetic goes beyond a plain turn: the tropisms
// t, x, y, w and s, the roll to the vertical '$' and the random turn '~'.
#pragma once

#include <optional>

namespace arborist {

enum class Axis { X, Y, Z };

// Each takes the command's parameter when it has one (already read by readParameter).
void horizontalTropism(std::optional<float> parameter);           // t
void axisTropism(Axis axis, std::optional<float> parameter);      // x, y, w
void somaTropism(std::optional<float> parameter);                 // s
void rollToVertical();                                            // $
void randomTurn(std::optional<float> parameter);                  // ~

}  // namespace arborist
