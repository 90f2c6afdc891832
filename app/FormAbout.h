// The about box TFmAbout: the program's name and version, the maker's notice and web page.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "app/Dialogs.h"

namespace sorvane {

inline constexpr char kCopyrightNotice[] = "\u00a9 2026 Sorvane developers";
inline constexpr char kWebAddress[] = "https://sorvane.org/";

class TFmAbout : public QDialog {
 public:
  // Shown modally over `owner`, whose font it takes; the web link opens through `dialogs`.
  TFmAbout(IDialogs& dialogs, QWidget* owner);

  // Opens the address the link shows; the box stays open.
  void LbWebClick();

  QLabel* LbName;
  QLabel* LbVersion;
  QLabel* LbCopyright;
  QLabel* LbWeb;
  QPushButton* Button1;

 private:
  IDialogs& dialogs_;
};

}  // namespace sorvane
