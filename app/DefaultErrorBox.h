// The application's default error box: where every failure that a command lets through ends.
#pragma once

#include <exception>
#include <string>

#include "app/Dialogs.h"

namespace sorvane {

// The message with "." added when its last character's code is above that of ".".
std::string DefaultErrorText(const std::string& message);

// Runs one command of the window; a failure it lets through is shown in the default error box
// and the window goes on with its state as the failure left it.
template <class TCommand>
void RunGuarded(IDialogs& dialogs, TCommand&& command) {
  try {
    command();
  } catch (const std::exception& failure) {
    dialogs.ShowApplicationError(DefaultErrorText(failure.what()));
  }
}

}  // namespace sorvane
