/*
 * Turns exceptions into messages for the user. RunCommand calls a handler and sends what it throws
 * to ShowException or ShowUnknownException. Both end in ShowMessage, which prefers the function
 * installed by SetErrorDisplay and otherwise opens a modal box.
 */
#include "ui/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/Exceptions.h"
#include "ui/Application.h"

namespace colvarin {

namespace {

// Built on first use, so SetErrorDisplay works even when called during static initialisation.
TErrorDisplay& Display() {
  static TErrorDisplay display;
  return display;
}

void ShowMessage(const std::string& Message) {
  if (Display()) {
    Display()(Message);
    return;
  }
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), QString::fromStdString(Message),
                  QMessageBox::NoButton, QApplication::activeWindow());
  // Keeps a message that contains angle brackets from being rendered as HTML.
  box.setTextFormat(Qt::PlainText);
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole)->setAccessibleName(QStringLiteral("OK"));
  box.exec();
}

}  // namespace

TErrorDisplay SetErrorDisplay(TErrorDisplay Value) {
  TErrorDisplay previous = std::move(Display());
  Display() = std::move(Value);
  return previous;
}

void ShowException(const std::exception& Error) {
  if (dynamic_cast<const EAbort*>(&Error) != nullptr) return;
  ShowMessage(Error.what());
}

void ShowUnknownException() { ShowMessage("Erreur inconnue"); }

// An EAbort also gives false, although nothing was shown.
bool RunCommand(const std::function<void()>& Handler) {
  try {
    Handler();
    return true;
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowUnknownException();
  }
  return false;
}

}  // namespace colvarin
