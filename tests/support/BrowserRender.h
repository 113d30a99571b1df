#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// What a recipient's mail program shows of an HTML file: Debian's chromium prints it headless
// to a PDF of one page width without margins, and poppler reads the words back with their
// boxes. Lengths are CSS pixels.
namespace BrowserRender {

struct Word
{
    QString text;
    QRectF box;
};

struct Line
{
    QList<Word> words;
    QRectF box;
    QString text() const; // the words joined by one space
};

struct Picture
{
    QSizeF size; // as shown
};

struct Page
{
    QString error; // empty when the page was rendered
    QList<Line> lines; // top to bottom, left to right within a row
    QList<Picture> pictures;
};

// Renders `htmlFile` (pictures resolved beside it) on a page `width` pixels wide.
Page render(const QString &htmlFile, int width);

} // namespace BrowserRender
