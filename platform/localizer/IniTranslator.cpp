#include "IniTranslator.h"

#include "ini/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

bool IniTranslator::loadFile(const QString &fileName, int languageId)
{
    if (!QFileInfo(fileName).isReadable())
        return false;
    m_texts.clear();
    for (const auto &[source, translation] : IniFile(fileName).readSection(QString::number(languageId)))
        m_texts.insert(source, translation);
    return true;
}

QString IniTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    return m_texts.value(QString::fromUtf8(sourceText));
}

bool Localizer::install(const QString &iniFile)
{
    if (!QFile::exists(iniFile))
        return false;
    auto *app = QCoreApplication::instance();
    if (app->findChild<IniTranslator *>(QString(), Qt::FindDirectChildrenOnly))
        return true; // already switched by an earlier data module
    const QLocale spanish(QLocale::Spanish, QLocale::Mexico);
    const QString qtCatalogues = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *qt = new QTranslator(app); // owned by the application
    if (qt->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"), qtCatalogues))
        QCoreApplication::installTranslator(qt);
    auto *own = new IniTranslator(app);
    if (own->loadFile(iniFile, SpanishMexico))
        QCoreApplication::installTranslator(own);
    return true;
}
