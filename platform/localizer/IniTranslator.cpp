/*
 * Loads the pairs of one ini section into a hash and answers Qt's lookups from it, then installs
 * that translator beside Qt's own Spanish catalogue. Qt asks the translator installed last first,
 * so the ini texts win where both know a text.
 */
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
    // A text without an entry gives a null string, which makes Qt go on to the next translator.
    // Context and plural count play no part in the lookup.
    return m_texts.value(QString::fromUtf8(sourceText));
}

bool Localizer::install(const QString &iniFile, QObject *owner)
{
    if (!QFile::exists(iniFile))
        return false;
    if (owner->findChild<IniTranslator *>(QString(), Qt::FindDirectChildrenOnly))
        return true; // already switched for this owner
    const QLocale spanish(QLocale::Spanish, QLocale::Mexico);
    const QString qtCatalogues = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Children of the owner: a translator removes itself from the application when destroyed.
    auto *qt = new QTranslator(owner);
    if (qt->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"), qtCatalogues))
        QCoreApplication::installTranslator(qt);
    auto *own = new IniTranslator(owner);
    if (own->loadFile(iniFile, SpanishMexico))
        QCoreApplication::installTranslator(own);
    return true;
}
