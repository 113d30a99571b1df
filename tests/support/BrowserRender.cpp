/*
 * Turns an HTML mail into the words and picture sizes a reader would see. render() writes a copy
 * with a page size added, has chromium print it to a PDF in a temporary folder, then reads that
 * PDF with pdftotext and pdfimages. Each program goes through run(), whose returned text becomes
 * Page::error. A failure of the first two ends the work at once, so the later steps can count on a
 * PDF with readable text.
 */
#include "BrowserRender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace BrowserRender {

namespace {

// PDF lengths are points, 72 to the inch, and CSS has 96 pixels to the inch: 72 points become 96
// pixels.
constexpr qreal PixelsPerPoint = 96.0 / 72.0;
// In milliseconds, for each program separately.
constexpr int Timeout = 120000;

// Returns an empty string on success and otherwise a message for Page::error. `output` is filled
// only on success, so after a failure the caller's array is as it was.
QString run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return program + QStringLiteral(" is not installed (scripts/install-deps.sh)");
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(Timeout)) {
        // The second wait lets the killed process end before its QProcess is destroyed.
        p.kill();
        p.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError().right(2000));
    if (output)
        *output = p.readAllStandardOutput();
    return {};
}

// An attribute that is missing or not a number counts as 0.
QRectF box(const QXmlStreamAttributes &a)
{
    auto v = [&](const char *name) { return a.value(QLatin1String(name)).toDouble() * PixelsPerPoint; };
    return QRectF(QPointF(v("xMin"), v("yMin")), QPointF(v("xMax"), v("yMax")));
}

} // namespace

QString Line::text() const
{
    QStringList parts;
    for (const Word &w : words)
        parts << w.text;
    return parts.join(u' ');
}

Page render(const QString &htmlFile, int width)
{
    Page page;
    QFile in(htmlFile);
    if (!in.open(QIODevice::ReadOnly)) {
        page.error = QStringLiteral("cannot read ") + htmlFile;
        return page;
    }
    // The page size is the test's: the mail program's window, not part of the mail.
    QString html = QString::fromUtf8(in.readAll());
    const QString pageStyle = QStringLiteral("<style>@page{size:%1px 3000px;margin:0}</style>").arg(width);
    static const QRegularExpression head(QStringLiteral("<head[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(html);
    // Goes right after the opening tag: in "<html><head>" that is position 12. Without a head it
    // goes to the very start.
    html.insert(m.hasMatch() ? m.capturedEnd() : 0, pageStyle);
    // The copy lies beside the original so that relative picture paths still resolve.
    const QString shown = QFileInfo(htmlFile).absolutePath() + QStringLiteral("/.browser-render.html");
    QFile out(shown);
    if (!out.open(QIODevice::WriteOnly) || out.write(html.toUtf8()) < 0) {
        page.error = QStringLiteral("cannot write ") + shown;
        return page;
    }
    // Closing flushes the buffered text, which chromium could otherwise miss.
    out.close();

    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("page.pdf"));
    page.error = run(QStringLiteral("chromium"),
                     {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                      QStringLiteral("--user-data-dir=") + work.filePath(QStringLiteral("profile")),
                      QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--print-to-pdf=") + pdf,
                      QUrl::fromLocalFile(shown).toString()});
    // Done before the error check, so the copy goes away after a failed print too.
    QFile::remove(shown);
    if (!page.error.isEmpty())
        return page;

    QByteArray xml;
    page.error = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")}, &xml);
    if (!page.error.isEmpty())
        return page;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("line")) {
            page.lines.append({{}, box(reader.attributes())});
        } else if (reader.name() == QLatin1String("word") && !page.lines.isEmpty()) {
            // The box must be read first: readElementText() moves the reader on to the end tag,
            // where the attributes are gone.
            const QRectF b = box(reader.attributes());
            page.lines.last().words.append({reader.readElementText(), b});
        }
    }
    // Rows as a reader takes them: top to bottom, side by side from the left.
    std::sort(page.lines.begin(), page.lines.end(),
              [](const Line &a, const Line &b) { return a.box.top() < b.box.top(); });
    QList<std::pair<int, Line>> rows;
    qreal rowTop = -1e9;
    for (const Line &l : std::as_const(page.lines)) {
        // A line opens a new row when its top is over 3 pixels below the row's first line. Tops
        // 100, 102 and 104 give rows 0, 0 and 1, and 104 is then the new reference.
        const int row = rows.isEmpty() ? 0 : rows.last().first + (l.box.top() - rowTop > 3 ? 1 : 0);
        if (rows.isEmpty() || row != rows.last().first)
            rowTop = l.box.top();
        rows.append({row, l});
    }
    // Sorting by row number keeps the order consistent; a comparison with the 3 pixel tolerance
    // built in would not be transitive, which sorting requires.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.box.left() < b.second.box.left();
    });
    page.lines.clear();
    for (const auto &r : std::as_const(rows))
        page.lines.append(r.second);

    // pdfimages: page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    QByteArray list;
    // A failure here doesn't return early: the error is set, the lines stay and the pictures
    // remain empty.
    page.error = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &list);
    const QStringList listed = QString::fromUtf8(list).split(u'\n', Qt::SkipEmptyParts);
    // The first two lines are the column titles and a rule.
    for (const QString &row : listed.mid(2)) {
        const QStringList c = row.simplified().split(u' ');
        if (c.size() < 14 || c.at(2) != QLatin1String("image"))
            continue;
        const qreal ppiX = c.at(12).toDouble();
        const qreal ppiY = c.at(13).toDouble();
        // Pixels divided by ppi give inches: 300 pixels at 150 ppi show as 192 CSS pixels. A zero
        // ppi would divide by zero.
        if (ppiX > 0 && ppiY > 0)
            page.pictures.append({QSizeF(c.at(3).toDouble() * 96 / ppiX, c.at(4).toDouble() * 96 / ppiY)});
    }
    return page;
}

} // namespace BrowserRender
