#include "ui/qt/chinese_texts.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace mirvo::ui {

bool InstallChineseTexts(QCoreApplication& application) {
  // Owned by the application, so that it lives as long as the texts are looked up.
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace mirvo::ui
