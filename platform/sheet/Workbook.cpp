/*
 * Picks the reader for a workbook by its file extension and builds the user-facing errors that the
 * readers share. open() settles the extension and the file's presence; the chosen reader's
 * constructor does the actual opening and throws if that fails. The error functions only return an
 * Error and leave the throw to their caller.
 */
#include "Workbook.h"

#include "XlsWorkbook.h"
#include "XlsxWorkbook.h"

#include <QFileInfo>

namespace Sheet {

// toStdString gives UTF-8, which message() turns back into a QString.
Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

std::unique_ptr<Workbook> Workbook::open(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toUpper();
    // Tested before the file is looked for, so "missing.csv" gives nullptr and not an error.
    if (extension != QLatin1String("XLSX") && extension != QLatin1String("XLS"))
        return nullptr;
    if (!QFileInfo(path).isFile())
        throw notFound(path);
    if (extension == QLatin1String("XLSX"))
        return std::make_unique<XlsxWorkbook>(path);
    return std::make_unique<XlsWorkbook>(path);
}

Error Workbook::notFound(const QString &path)
{
    return Error(QStringLiteral("No se encontró el libro \"%1\".").arg(QFileInfo(path).fileName()));
}

Error Workbook::notWorkbook(const QString &path)
{
    return Error(QStringLiteral("El archivo \"%1\" no es un libro de Microsoft Excel.").arg(QFileInfo(path).fileName()));
}

Error Workbook::encrypted(const QString &path)
{
    return Error(QStringLiteral("El libro \"%1\" está protegido con contraseña o guardado en otro formato; "
                                "ábralo en Excel, quite la contraseña y guárdelo de nuevo.")
                     .arg(QFileInfo(path).fileName()));
}

Error Workbook::damaged(const QString &path, const QString &detail)
{
    return Error(QStringLiteral("El libro \"%1\" está dañado o incompleto (%2).").arg(QFileInfo(path).fileName(), detail));
}

Error Workbook::noSheet(const QString &sheet)
{
    return Error(QStringLiteral("El libro no tiene la hoja \"%1\".").arg(sheet));
}

} // namespace Sheet
