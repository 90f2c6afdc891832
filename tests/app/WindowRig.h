// A main window with its data module, whose every box and dialog a test answers and reads back.
#pragma once

#include <string>

#include "app/MainForm.h"
#include "app/WindowEngineUi.h"
#include "tests/app/ScriptedDialogs.h"

namespace sorvane {

struct TWindowRig {
  // The window's settings file, manual and install files lie in `programFolder`.
  explicit TWindowRig(const std::string& programFolder, TStartMode startMode = TStartMode::Interactive)
      : CorvelFm(BkDataMod, dialogs, engineUi.Gauge(), startMode, programFolder) {}

  // Ticks the databases of these names in the list, unticking every other one.
  void Check(std::initializer_list<const char*> names) {
    for (int row = 0; row < CorvelFm.DBListBox->count(); ++row) {
      QListWidgetItem* item = CorvelFm.DBListBox->item(row);
      bool wanted = false;
      for (const char* name : names) wanted = wanted || item->text() == QString::fromUtf8(name);
      item->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
    }
  }

  // Puts names into the list as a connect would, for tests that need no server.
  void ListDatabases(std::initializer_list<const char*> names) {
    for (const char* name : names) InsertDatabase(CorvelFm.DBListBox->count(), name);
  }

  // A name the server does not know, among the ones it listed.
  void InsertDatabase(int row, const char* name) {
    auto* item = new QListWidgetItem(QString::fromUtf8(name));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    CorvelFm.DBListBox->insertItem(row, item);
  }

  TScriptedDialogs dialogs;
  TWindowEngineUi engineUi{dialogs};
  TBkDataMod BkDataMod{engineUi};
  TCorvelFm CorvelFm;
};

}  // namespace sorvane
