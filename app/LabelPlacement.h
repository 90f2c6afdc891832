// Labels whose right edge is designed, not their left one: they grow to the left.
#pragma once

#include <QLabel>

namespace sorvane {

// Below this a caption is no longer readable, so it rather takes more room.
inline constexpr int kSmallestCaptionPoints = 6;
inline constexpr int kSmallestCaptionPixels = 8;

// Gives the label a smaller font, one step at a time, until its caption fits `room` pixels or the
// font reaches its smallest readable size. Fonts sized in pixels shrink in pixels.
inline void ShrinkToRoom(QLabel* label, int room) {
  QFont font = label->font();
  const bool inPixels = font.pixelSize() > 0;
  const auto size = [&] { return inPixels ? font.pixelSize() : font.pointSize(); };
  const int smallest = inPixels ? kSmallestCaptionPixels : kSmallestCaptionPoints;
  while (label->sizeHint().width() > room && size() > smallest) {
    if (inPixels)
      font.setPixelSize(size() - 1);
    else
      font.setPointSize(size() - 1);
    label->setFont(font);
  }
}

// Sizes the label to its caption and keeps its right edge at `rightEdge`.
inline void AnchorRight(QLabel* label, int rightEdge) {
  label->adjustSize();
  label->move(rightEdge - label->width(), label->y());
}

// The same for a caption whose designed room begins at `leftEdge`: a caption wider than that room
// gets a smaller font rather than reaching past the panel's edge.
inline void AnchorRight(QLabel* label, int leftEdge, int rightEdge) {
  ShrinkToRoom(label, rightEdge - leftEdge);
  AnchorRight(label, rightEdge);
}

}  // namespace sorvane
