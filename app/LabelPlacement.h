// Labels whose right edge is designed, not their left one: they grow to the left.
#pragma once

#include <QLabel>

namespace sorvane {

// Sizes the label to its caption and keeps its right edge at `rightEdge`.
inline void AnchorRight(QLabel* label, int rightEdge) {
  label->adjustSize();
  label->move(rightEdge - label->width(), label->y());
}

}  // namespace sorvane
