#pragma once

#include <QCoreApplication>

namespace mirvo::ui {

// Qt's own texts (the buttons of message boxes, the context menus of text boxes) in Simplified
// Chinese, from the system's Qt translations (Debian: qt6-translations-l10n). False when they are
// not installed: the buttons MIRVO shows then still carry its own Chinese words.
bool InstallChineseTexts(QCoreApplication& application);

}  // namespace mirvo::ui
