// The window adapters' contract, run against the Qt windows.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "contract/form_contract.h"
#include "qt_test_app.h"
#include "ui/qt/qt_navigator.h"
#include "ui/qt/qt_text.h"

namespace mirvo::contract {
namespace {

// Adapter that the typed FormContract suite drives for the Qt windows: it builds a window from a
// layout, works its controls by name and answers the next message box.
class QtHarness {
 public:
  // The shared test application is made before any window, since Qt widgets need one.
  QtHarness() { ui::testing::App(); }

  Form& Make(const layout::WindowLayout& layout, screens::WindowEvents& events) {
    // The new window is built before the assignment destroys the previous one, so for a moment
    // both exist.
    window_ = std::make_unique<ui::QtNativeWindow>(layout, events);
    return window_->Controls();
  }
  WindowFrame& Frame() { return window_->Frame(); }
  int Dpi() { return ui::ScreenDpi(); }
  void Pump(int milliseconds) { ui::testing::ProcessFor(milliseconds); }

  bool Enabled(std::string_view name) { return Control(name)->isEnabled(); }
  bool Visible(std::string_view name) { return !Control(name)->isHidden(); }
  void Type(std::string_view name, std::string_view text) {
    // Type, Tick and Click cast the named widget to one class, so each needs a name that belongs
    // to a control of that class.
    qobject_cast<QLineEdit*>(Control(name))->setText(ui::ToQString(text));
  }
  void Tick(std::string_view name, bool checked) {
    qobject_cast<QCheckBox*>(Control(name))->setChecked(checked);
  }
  void Click(std::string_view name) { qobject_cast<QPushButton*>(Control(name))->click(); }

  void AnswerNextMessage() {
    seen_ = {};
    // The box runs its own modal loop, and this timer fires inside it, so polling every 10 ms
    // reaches the box while the call that opened it is still waiting.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [this, poll] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // No modal box yet: the timer keeps polling until one appears.
      if (box == nullptr) return;
      seen_.title = ui::ToUtf8(box->windowTitle());
      seen_.text = ui::ToUtf8(box->text());
      seen_.information = box->icon() == QMessageBox::Information;
      seen_.buttons = static_cast<int>(box->buttons().size());
      seen_.okOnly = box->standardButtons() == QMessageBox::Ok;
      seen_.warning = box->icon() == QMessageBox::Warning;
      for (QAbstractButton* button : box->buttons()) {
        seen_.buttonTexts += ui::ToUtf8(button->text()) + "|";
      }
      // As Return answers: the default button, else the only one.
      QAbstractButton* answer = box->defaultButton();
      (answer != nullptr ? answer : box->buttons().front())->click();
      // The timer is deleted later, not at once, because this lambda is running inside that
      // timer's own timeout signal.
      poll->deleteLater();
    });
    poll->start();
  }
  // Returns a copy; read before any box was answered, it is the cleared value set when
  // AnswerNextMessage started.
  SeenMessage LastMessage() { return seen_; }

 private:
  QWidget* Control(std::string_view name) { return window_->Widget()->Control(name); }

  std::unique_ptr<ui::QtNativeWindow> window_;
  SeenMessage seen_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, FormContract, QtHarness);

}  // namespace mirvo::contract
