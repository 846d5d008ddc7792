/*
 * Builds each window layout as a Qt LayoutWindow and checks it against the layout data. It covers
 * each control's kind, its geometry converted from twips, its state, text, accessible name and
 * font, and the window size under a scale factor. It also checks twips-to-pixel rounding, the Tab
 * order and resize notifications. Most expected values are derived from the layout tables through
 * the helpers here, so a changed layout is checked without editing the tests. Tests that show a
 * window wait with ProcessUntil for Qt's queued events before asserting.
 */
#include "ui/qt/layout_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "qt_test_app.h"
#include "ui/qt/qt_text.h"

namespace mirvo::ui {
namespace {

using layout::ControlKind;
using layout::ControlLayout;
using layout::FontStyle;
using layout::WindowLayout;
using testing::App;
using testing::ProcessUntil;

// Every window layout, walked in turn by the tests that cover all three windows.
const WindowLayout* const kWindows[] = {&layout::ConsoleLayout(), &layout::ServerLayout(),
                                        &layout::ClientLayout()};

// Labels and images both become QLabel, while a timer is never a widget, so it yields false and
// timers are checked on their own; the final return covers a value outside the enumeration.
bool IsKind(const QWidget* widget, ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
    case ControlKind::Image:
      return qobject_cast<const QLabel*>(widget) != nullptr;
    case ControlKind::TextBox:
      return qobject_cast<const QLineEdit*>(widget) != nullptr;
    case ControlKind::CheckBox:
      return qobject_cast<const QCheckBox*>(widget) != nullptr;
    case ControlKind::Button:
      return qobject_cast<const QPushButton*>(widget) != nullptr;
    case ControlKind::Timer:
      return false;
  }
  return false;
}

// The line edit is tried first, and QAbstractButton covers both check boxes and push buttons; any
// other widget shows no text.
QString ShownText(const QWidget* widget) {
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  return {};
}

// The controls that take the keyboard focus, by TabIndex.
std::vector<QString> ExpectedFocusChain(const WindowLayout& layout) {
  // Labels, images and timers never take focus and are left out.
  std::vector<const ControlLayout*> focusable;
  for (const ControlLayout& c : layout.controls) {
    if (c.kind == ControlKind::TextBox || c.kind == ControlKind::CheckBox ||
        c.kind == ControlKind::Button) {
      focusable.push_back(&c);
    }
  }
  // Sorted by TabIndex alone, this is the order the Tab key should visit.
  std::sort(focusable.begin(), focusable.end(),
            [](auto* a, auto* b) { return a->tabIndex < b->tabIndex; });
  std::vector<QString> names;
  for (auto* c : focusable) names.push_back(ToQString(c->name));
  return names;
}

class LayoutWindowTest : public testing::WithApplication {
 protected:
};

TEST_F(LayoutWindowTest, EveryControlStandsAsItsLayoutSays) {
  // Read once, so all three windows are compared at the same screen resolution.
  const int dpi = ScreenDpi();
  for (const WindowLayout* layout : kWindows) {
    SCOPED_TRACE(ToQString(layout->name).toStdString());
    LayoutWindow window(*layout);
    EXPECT_EQ(window.objectName(), ToQString(layout->name));
    EXPECT_EQ(window.windowTitle(), ToQString(layout->caption));
    // The window's size is its layout's width and height in twips, converted like a control
    // rectangle placed at the origin.
    EXPECT_EQ(window.size(),
              TwipsToQRect({0, 0, layout->clientWidth, layout->clientHeight}, dpi).size());
    EXPECT_FALSE(window.windowIcon().isNull());

    for (const ControlLayout& control : layout->controls) {
      SCOPED_TRACE(ToQString(control.name).toStdString());
      const QString name = ToQString(control.name);
      if (control.kind == ControlKind::Timer) {
        // Looked up with the default recursive search, as a QTimer is not a QWidget.
        auto* timer = window.findChild<QTimer*>(name);
        ASSERT_NE(timer, nullptr);
        // A timer enabled in the layout is already running when the window opens.
        EXPECT_EQ(timer->isActive(), control.enabled);
        EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
        EXPECT_EQ(window.Form().TimerInterval(control.name), control.timerInterval);
        continue;
      }
      // Only direct children count, so each control must sit straight on the window.
      auto* widget = window.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
      ASSERT_NE(widget, nullptr);
      EXPECT_TRUE(IsKind(widget, control.kind));
      const QRect rect = TwipsToQRect(control.rect, dpi);
      if (control.kind == ControlKind::Label) {
        // A label may grow to show its text whole, never shrink or move sideways.
        EXPECT_EQ(widget->x(), rect.x());
        EXPECT_TRUE(widget->geometry().contains(rect));
        // The size hint is scaled by the font's stretch percent, with one pixel of slack for
        // rounding: a hint of 100 at stretch 90 needs a width of at least 89.
        EXPECT_GE(widget->width(), widget->sizeHint().width() * widget->font().stretch() / 100 - 1);
      } else {
        EXPECT_EQ(widget->geometry(), rect);
      }
      EXPECT_EQ(widget->isEnabled(), control.enabled);
      EXPECT_EQ(widget->isHidden(), !control.visible);
      if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        EXPECT_EQ(box->isChecked(), control.checked);
        EXPECT_TRUE(box->text().isEmpty()) << "a check box is a bare square";
        // A check box shows no text of its own, so its accessible name comes from the label the
        // layout pairs it with.
        EXPECT_EQ(box->accessibleName(), ToQString(layout::LabelOf(*layout, control.name)->text));
      } else if (control.kind == ControlKind::Image) {
        EXPECT_FALSE(qobject_cast<QLabel*>(widget)->pixmap().isNull());
      } else {
        EXPECT_EQ(ShownText(widget), ToQString(control.text));
      }
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal) << "passwords are shown in clear";
      }
      if (auto* button = qobject_cast<QPushButton*>(widget)) {
        EXPECT_FALSE(button->isDefault());
      }
      const QFont font = widget->font();
      switch (control.font) {
        case FontStyle::Default:
          // Default means the control carries the window's font unchanged.
          EXPECT_EQ(font, window.font());
          break;
        case FontStyle::Song:
          EXPECT_EQ(font.families().value(0), "SimSun");
          EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.5);
          EXPECT_FALSE(font.bold());
          break;
        case FontStyle::SongTitle:
          EXPECT_EQ(font.families().value(0), "SimSun");
          EXPECT_DOUBLE_EQ(font.pointSizeF(), 15.75);
          EXPECT_TRUE(font.bold());
          break;
      }
    }
  }
}

TEST_F(LayoutWindowTest, ScreenReadersNameEachInputByItsLabel) {
  // Only the server and client windows have inputs paired with labels.
  for (const WindowLayout* layout : {&layout::ServerLayout(), &layout::ClientLayout()}) {
    SCOPED_TRACE(ToQString(layout->name).toStdString());
    LayoutWindow window(*layout);
    int inputs = 0;
    for (const ControlLayout& control : layout->controls) {
      if (control.kind != ControlKind::TextBox && control.kind != ControlKind::CheckBox) continue;
      SCOPED_TRACE(ToQString(control.name).toStdString());
      ++inputs;
      QWidget* input = window.Control(control.name);
      const ControlLayout* label = layout::LabelOf(*layout, control.name);
      ASSERT_NE(label, nullptr);
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(input);
      ASSERT_NE(accessible, nullptr);
      EXPECT_EQ(accessible->text(QAccessible::Name), ToQString(label->text));
      // The label points at its input; the input's own text stays its content.
      auto* shown = qobject_cast<QLabel*>(window.Control(label->name));
      ASSERT_NE(shown, nullptr);
      // The buddy link ties the label to its input, while the input keeps its own content: a text
      // box shows its layout text and a check box shows none.
      EXPECT_EQ(shown->buddy(), input);
      EXPECT_EQ(
          ShownText(input),
          ToQString(control.kind == ControlKind::TextBox ? control.text : std::string_view{}));
    }
    // Requiring more than eight inputs keeps the loop from passing by checking nothing.
    EXPECT_GT(inputs, 8);
    // Titles and the credit line are plain labels.
    for (const ControlLayout& control : layout->controls) {
      // Labels that name no input must read as static text to assistive tools.
      if (control.kind != ControlKind::Label || !control.labelFor.empty()) continue;
      QAccessibleInterface* accessible =
          QAccessible::queryAccessibleInterface(window.Control(control.name));
      ASSERT_NE(accessible, nullptr);
      EXPECT_EQ(accessible->role(), QAccessible::StaticText)
          << ToQString(control.name).toStdString();
    }
  }
}

// Run once as it is and, as separate tests, under QT_SCALE_FACTOR=1.5 and 2: Qt scales the
// logical pixels of the layout itself, so the windows grow by the factor and are not scaled twice.
TEST_F(LayoutWindowTest, AScaleFactorEnlargesTheWindowsAndCutsNoText) {
  // Without QT_SCALE_FACTOR the factor is 1, which is the plain run.
  const double factor = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
  // Window sizes in pixels at 96 dpi, 15 twips to the pixel: 281 × 161 is 4215 × 2415 twips.
  const struct {
    const WindowLayout* layout;
    QSize at96Dpi;
  } cases[] = {{&layout::ConsoleLayout(), {281, 161}},
               {&layout::ServerLayout(), {302, 311}},
               {&layout::ClientLayout(), {263, 352}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToQString(c.layout->name).toStdString());
    LayoutWindow window(*c.layout);
    window.show();
    // The native window exists only after Qt processes the show, so the ratio is read after
    // waiting for it.
    ASSERT_TRUE(ProcessUntil([&] { return window.windowHandle() != nullptr; }));
    const qreal ratio = window.windowHandle()->devicePixelRatio();
    EXPECT_NEAR(ratio, factor, 0.01);
    // Sizes compare in device pixels, logical size times the ratio, so a window scaled twice would
    // be off by the factor.
    EXPECT_NEAR(window.width() * ratio, c.at96Dpi.width() * factor, 1.0);
    EXPECT_NEAR(window.height() * ratio, c.at96Dpi.height() * factor, 1.0);
    for (const ControlLayout& control : c.layout->controls) {
      if (control.kind == ControlKind::Timer) continue;
      SCOPED_TRACE(ToQString(control.name).toStdString());
      QWidget* widget = window.Control(control.name);
      // The layout keeps its proportions: each control starts where its twips say, scaled.
      // (A label that needs a taller line grows equally up and down: its middle stays.)
      EXPECT_NEAR(widget->x() * ratio, control.rect.left / 15.0 * factor, factor + 0.5);
      // The tolerance grows with the factor: at 2 a position may be off by 2.5 device pixels.
      EXPECT_NEAR((widget->y() + widget->height() / 2.0) * ratio,
                  (control.rect.top + control.rect.height / 2.0) / 15.0 * factor, factor + 0.5);
      auto* label = qobject_cast<QLabel*>(widget);
      if (label == nullptr) continue;
      if (control.kind == ControlKind::Image) {
        // The pixmap is measured in device pixels, so it matches the widget's logical width times
        // the ratio.
        EXPECT_NEAR(label->pixmap().width(), widget->width() * ratio, 1.0)
            << "the picture is drawn at the scaled size";
        continue;
      }
      const QSize needed = label->sizeHint();
      // Width gets the same stretch scaling and one pixel of slack as in the first test; height
      // must hold the hint whole.
      EXPECT_GE(label->width(), needed.width() * label->font().stretch() / 100 - 1);
      EXPECT_GE(label->height(), needed.height());
    }
    window.hide();
  }
}

TEST_F(LayoutWindowTest, TwipsBecomePixelsAtFifteenToThePixelAt96Dpi) {
  // At 96 dpi, 4530 twips is exactly 302 pixels. In the 120 dpi case the bottom edge at 990 twips
  // is 82.5 pixels and rounds to 83, so the height is 83 − 60 = 23. The right edge at 3975 twips
  // is 331.25 and rounds to 331, so the width is 211.
  EXPECT_EQ(TwipsToQRect({4530, 4665, 4530, 4665}, 96), QRect(302, 311, 302, 311));
  // At 120 dpi (12 twips to the pixel) edges are rounded, so neighbours keep their spacing.
  EXPECT_EQ(TwipsToQRect({1440, 720, 2535, 270}, 120), QRect(120, 60, 211, 23));
  // At 144 dpi ten twips make a pixel: 4215 and 2415 give 421.5 and 241.5, rounded to 422 and 242.
  EXPECT_EQ(TwipsToQRect({0, 0, 4215, 2415}, 144).size(), QSize(422, 242));
}

TEST_F(LayoutWindowTest, FocusStartsOnTabIndexZeroAndTabFollowsTabIndex) {
  for (const WindowLayout* layout : kWindows) {
    SCOPED_TRACE(ToQString(layout->name).toStdString());
    LayoutWindow window(*layout);
    window.show();
    window.activateWindow();
    // Focus arrives only after the activation is processed, so the test waits for it.
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::focusWidget() != nullptr; }));
    const std::vector<QString> expected = ExpectedFocusChain(*layout);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), expected.front());

    std::vector<QString> chain;
    QWidget* first = window.findChild<QWidget*>(expected.front());
    // The walk stops on coming back to the first widget, or five steps past the expected count so
    // a chain that never closes still ends; widgets outside the list are skipped.
    for (QWidget* w = first; chain.size() < expected.size() + 5;) {
      if (std::find(expected.begin(), expected.end(), w->objectName()) != expected.end()) {
        chain.push_back(w->objectName());
      }
      w = w->nextInFocusChain();
      if (w == first) break;
    }
    EXPECT_EQ(chain, expected);
  }
}

TEST_F(LayoutWindowTest, TabKeySkipsDisabledAndHiddenControls) {
  LayoutWindow window(layout::ServerLayout());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(ProcessUntil([&] { return QApplication::focusWidget() != nullptr; }));
  std::vector<QString> visited;
  int starts = 0;  // Return and Enter are pressed on each: only 启动服务 clicks
  QObject::connect(window.findChild<QPushButton*>("启动服务"), &QPushButton::clicked,
                   [&] { ++starts; });
  // Eleven visits are one more than the ten reachable controls, so the last one shows Tab wrapping
  // round to the first.
  for (int i = 0; i < 11; ++i) {
    visited.push_back(QApplication::focusWidget()->objectName());
    // Return and Enter are each sent once to 启动服务 on both of its visits, making the four clicks
    // counted below.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
  }
  EXPECT_EQ(starts, 4) << "at open, and when the Tab key comes round to it";
  // 停止服务 starts disabled and is skipped; after 限速 the order starts again.
  const std::vector<QString> expected{"启动服务", "共享路径", "共享名",  "只读模式",
                                      "端口号",   "用户认证", "用户名",  "密码",
                                      "限速值",   "限速",     "启动服务"};
  EXPECT_EQ(visited, expected);
}

TEST_F(LayoutWindowTest, ResizeNotificationAtFirstDisplayAndEveryStateChange) {
  LayoutWindow window(layout::ClientLayout());
  int notifications = 0;
  window.onResizeNotification = [&] { ++notifications; };
  window.show();
  // The first notification comes at first display; later steps compare against the count taken
  // after each change.
  ASSERT_TRUE(ProcessUntil([&] { return notifications > 0; }));
  const int shown = notifications;
  window.setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(ProcessUntil([&] { return notifications > shown; }));
  const int minimized = notifications;
  window.setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(ProcessUntil([&] { return notifications > minimized; }));
  // Moving alone records nothing.
  testing::ProcessFor(100);
  // The wait above lets notifications from the restore arrive first, so only the move is measured
  // from here.
  const int before = notifications;
  window.move(window.pos() + QPoint(7, 5));
  // Fifty milliseconds give a move notification time to arrive if one were sent.
  testing::ProcessFor(50);
  EXPECT_EQ(notifications, before);
}

}  // namespace
}  // namespace mirvo::ui
