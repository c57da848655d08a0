/*
 * Loads Qt's Brazilian Portuguese translation, trying the program's own installed copy before the
 * Qt library's, and installs it on the application.
 */
#include "platform/traducaoQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool carregarTraducaoQt(QCoreApplication &app, bool sempre)
{
    if (!sempre && QLocale().language() != QLocale::Portuguese)
        return false;
    auto *tradutor = new QTranslator(&app);
    const QString pastas[] = {QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../share/zamdados/translations"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &pasta : pastas) {
        if (tradutor->load(QStringLiteral("qtbase_pt_BR"), pasta)) {
            QCoreApplication::installTranslator(tradutor);
            return true;
        }
    }
    // When neither folder has the file, the translator is deleted so that no empty translator
    // stays parented to app.
    delete tradutor;
    return false;
}
