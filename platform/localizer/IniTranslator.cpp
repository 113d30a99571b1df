#include "IniTranslator.h"

#include "db/Values.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>

bool IniTranslator::loadFile(const QString &fileName, int languageId)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString wanted = QString::number(languageId);
    bool inSection = false;
    m_texts.clear();
    const QStringList lines = Db::Values::decodeText(file.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.mid(1, line.size() - 2).trimmed() == wanted;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inSection && eq > 0)
            m_texts.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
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
