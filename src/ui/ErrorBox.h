// The application's standard error box: every error that reaches a command
// handler or the event loop is shown, and the program goes on.
#pragma once

#include <exception>
#include <functional>
#include <string>

class QWidget;

namespace colvarin {

// Shows the message of an error in a modal box (EAbort stays silent).
void ShowException(const std::exception& Error);
// The same for an error of an unknown kind.
void ShowUnknownException();

// Runs a command handler; an error it raises is shown and does not go further.
// Returns false when the handler raised.
bool RunCommand(const std::function<void()>& Handler);

// Where error messages go instead of the modal box (tests, programs without a
// desktop); an empty function restores the box. Returns the previous one.
using TErrorDisplay = std::function<void(const std::string& Message)>;
TErrorDisplay SetErrorDisplay(TErrorDisplay Display);

}  // namespace colvarin
