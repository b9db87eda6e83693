/*
 * Checks that errors from commands and from event handlers reach the error display and that the
 * program carries on. The fixture swaps the display for one that collects messages in Shown, so no
 * box opens, and puts the former one back afterwards.
 */
#include "ui/ErrorBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <stdexcept>

#include "platform/Exceptions.h"

namespace colvarin {
namespace {

class ErrorBoxTest : public testing::Test {
protected:
  ErrorBoxTest() {
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Shown.push_back(Message); });
  }
  ~ErrorBoxTest() override { SetErrorDisplay(std::move(Previous_)); }
  std::vector<std::string> Shown;

private:
  TErrorDisplay Previous_;
};

TEST_F(ErrorBoxTest, CommandErrorsAreShownExceptTheSilentAbort) {
  EXPECT_TRUE(RunCommand([] {}));
  EXPECT_FALSE(RunCommand([] { throw EFOpenError("Impossible d'ouvrir le fichier /x.bmp"); }));
  EXPECT_FALSE(RunCommand([] { throw std::runtime_error("plain"); }));
  EXPECT_FALSE(RunCommand([] { Abort(); }));
  // Not a std::exception, so there is no text to show and the general message is expected.
  EXPECT_FALSE(RunCommand([] { throw 42; }));
  // Four commands fail but three messages appear: Abort reports failure silently.
  EXPECT_EQ(Shown, (std::vector<std::string>{"Impossible d'ouvrir le fichier /x.bmp", "plain", "Erreur inconnue"}));
}

// An object whose event handler fails, as a command handler reached by a click would.
class TThrowingObject : public QObject {
public:
  bool event(QEvent* Event) override {
    if (Event->type() == QEvent::User) throw EReadError(SReadError);
    return QObject::event(Event);
  }
};

TEST_F(ErrorBoxTest, ErrorsReachingTheEventLoopAreShownAndTheProgramGoesOn) {
  TThrowingObject object;
  QEvent event(QEvent::User);
  // Delivered at once, so the event may live on the stack. The posted one waits for processEvents
  // and belongs to Qt, hence new.
  QCoreApplication::sendEvent(&object, &event);
  QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(Shown, (std::vector<std::string>{SReadError, SReadError}));
}

}  // namespace
}  // namespace colvarin
