#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

// Translations from a plain ini file: a section named by the language identifier (for example
// "[2058]") holding "source text=translation" lines. Used for texts Qt's own catalogues lack.
class IniTranslator : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    // False when the file cannot be read. Missing sections simply give no translations.
    bool loadFile(const QString &fileName, int languageId);
    bool isEmpty() const override { return m_texts.isEmpty(); }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;

private:
    QHash<QString, QString> m_texts;
};

// Switches the application to Spanish (Mexico): Qt's own Spanish catalogues plus the
// program's ini translations, for as long as `owner` lives (a library unloaded later must not
// leave its translators behind). Returns false when the ini file is missing.
class Localizer
{
public:
    static constexpr int SpanishMexico = 2058;
    static bool install(const QString &iniFile, QObject *owner);
};
