// The HTML editor frame: what it saves, what it reads back, and what it refuses to open or load.
#include "EditorPrueba.h"

#include "MessageCapture.h"
#include "Fixtures.h"
#include "TempHome.h"
#include "VeloraFixture.h"

#include "uFirmas.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>
#include <QDir>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

using namespace EditorPrueba;

namespace {

// The same name serves for the saves in a/ and b/. The picture folder is named after the file, so
// two saves can only match byte for byte if both files have one name.
const QString Guid = QStringLiteral("{6F1C2D3E-4F50-6172-8394-A5B6C7D8E9F0}");

// Records the addresses handed to the desktop, by scheme.
class Escritorio : public QObject
{
    Q_OBJECT
public:
    // Handlers are registered for the whole process and called by slot name, so abrir must stay a
    // slot with a QUrl parameter. The list holds refused schemes too: if the frame did pass on an
    // ftp or file address, it would be recorded here instead of starting a program.
    Escritorio()
    {
        for (const char *esquema : {"http", "https", "mailto", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(esquema), this, "abrir");
    }
    ~Escritorio() override
    {
        // The object lives for one row of enlaces, while the handlers belong to the process. They
        // are taken back here, and the next row registers its own object.
        for (const char *esquema : {"http", "https", "mailto", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(esquema));
    }
    QStringList abiertos;

public slots:
    void abrir(const QUrl &url) { abiertos << url.toString(); }
};

// A missing key, or a value that is no array, gives an empty list. An empty report therefore looks
// the same as a report without errors, and callers need a second check to tell them apart.
QStringList lista(const QJsonObject &o, const char *clave)
{
    QStringList r;
    for (const QJsonValue v : o.value(QLatin1String(clave)).toArray())
        r << v.toString();
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, except enlaces_data, which supplies the rows for
// enlaces. Every test builds its own frame, and those that write files use a temporary folder or a
// fixture, so none depends on what another left behind. Only m_home lasts for the whole run.
class TestEditor : public QObject
{
    Q_OBJECT

    TempHome m_home; // the default pictures folder lies in the data folder

private slots:
    // Saved, checked by Python's parser, read back and saved again: the same bytes.
    void idaYVuelta()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("a"));
        QDir(dir.path()).mkpath(QStringLiteral("b"));
        TfraHTMLEditor marco;
        marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marco));
        // Besides filling the frame, this leaves sello.jpg in the folder. The test later compares
        // the saved JPEG with that file.
        documentoRepresentativo(marco, dir.path());
        QVERIFY(marco.Modificado());

        const QString primero = dir.filePath(QStringLiteral("a/") + Guid + QStringLiteral(".html"));
        // The spy has to exist before the save, and its count is read without waiting, so
        // OnGuardar must be emitted before GuardarHTML returns.
        QSignalSpy guardado(&marco, &TfraHTMLEditor::OnGuardar);
        marco.GuardarHTML(primero);
        QCOMPARE(guardado.size(), 1);
        const QByteArray bytes = leer(primero);

        const QJsonObject revision = revisar(primero);
        // Checked first, because with an empty report the list of errors would be empty as well
        // and the next check would pass without anything having been parsed.
        QVERIFY2(!revision.isEmpty(), "revisar_html.py gave nothing");
        QVERIFY2(lista(revision, "errores").isEmpty(), qPrintable(lista(revision, "errores").join(u'\n')));
        const QStringList imagenes = lista(revision, "imagenes");
        QCOMPARE(imagenes.size(), 2);
        // The order matters further down: entry 1 is taken as the JPEG and compared with its
        // source file.
        QVERIFY(imagenes.at(0).endsWith(QLatin1String(".png")) && imagenes.at(1).endsWith(QLatin1String(".jpg")));
        // Counts the files on disk, not the references, so a picture written twice or left over
        // would show up here.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a/") + Guid + QStringLiteral("_files"))).entryList(QDir::Files).size(), 2);
        // The JPEG went out as it came in, not re-encoded.
        QCOMPARE(leer(dir.filePath(QStringLiteral("a/") + imagenes.at(1))), leer(dir.filePath(QStringLiteral("sello.jpg"))));
        // Addresses and link texts escaped: the parser reads back exactly what was typed.
        QCOMPARE(lista(revision, "enlaces"), QStringList({QStringLiteral("https://tienda.velora.test/?a=1&b=\"2\"<3>"),
                                                           QStringLiteral("mailto:ventas@velora.test")}));
        // This is the text after parsing, with entities decoded. "& <precios>" has to come back
        // with its bare characters, although the saved file must hold them escaped.
        const QString texto = revision.value(QStringLiteral("texto")).toString();
        for (const char *parte : {"Promoción de invierno", "la canción del niño, ¿qué tal? Año & <precios> \"especiales\".",
                                  "Café", "Té verde", "Artículo", "$35.00", "Precios al 1 de julio"})
            QVERIFY2(texto.contains(QString::fromUtf8(parte)), parte);
        // These are searched for in the raw bytes, so the order and spelling of the style
        // declarations count. Writing font-weight before font-size would give the same look and
        // still fail.
        for (const char *forma : {"font-family:'Georgia';font-size:24pt;font-weight:bold", "text-align:center",
                                  "text-align:right", "font-style:italic", "text-decoration:underline",
                                  "color:#c8141e;background-color:#fff078", "font-family:'Courier New';font-size:10pt",
                                  "<ul style=", "<table width=\"100%\"", "<body style=\"background-color:#faf5e6\">"})
            QVERIFY2(bytes.contains(forma), forma);

        // Read back in a frame never entered: nothing counts as a change.
        TfraHTMLEditor otro;
        // Both spies are attached before loading. Filling the document must raise OnAbrir once and
        // OnChange not at all, otherwise a file just opened would already count as edited.
        QSignalSpy abierto(&otro, &TfraHTMLEditor::OnAbrir);
        QSignalSpy cambio(&otro, &TfraHTMLEditor::OnChange);
        otro.CargarHTML(primero);
        QCOMPARE(abierto.size(), 1);
        QCOMPARE(cambio.size(), 0);
        QVERIFY(!otro.Modificado());
        QCOMPARE(otro.Documento()->ImagenesUsadas().size(), 2);
        const QString segundo = dir.filePath(QStringLiteral("b/") + Guid + QStringLiteral(".html"));
        otro.GuardarHTML(segundo);
        // Equality of bytes covers what the checks above don't name: any attribute lost on
        // reading, or added on writing, makes the second file differ.
        QCOMPARE(leer(segundo), bytes);
        for (const QString &src : imagenes)
            QCOMPARE(leer(dir.filePath(QStringLiteral("b/") + src)), leer(dir.filePath(QStringLiteral("a/") + src)));

        // Through the source pane and back, the document stays the same.
        const QString html = otro.HTML();
        // HTML() must be a fixed point: setting its own output gives the same output again.
        // Otherwise opening and closing the source pane would alter a document nobody edited.
        otro.setHTML(html);
        QCOMPARE(otro.HTML(), html);
    }

    // A template written elsewhere (headings, font tags, nested lists and tables, a rule,
    // breaks, spaces, a style sheet): after one save, reading and saving give the same bytes.
    void plantillaAjena()
    {
        QTemporaryDir dir;
        QDir raiz(dir.path());
        raiz.mkpath(QStringLiteral("a"));
        raiz.mkpath(QStringLiteral("b"));
        const QString original = dir.filePath(QStringLiteral("plantilla.html"));
        // The template is copied so that its picture can be put beside it. VELORA_SOURCE_DIR must
        // be set; without it the path begins at /tests, the copy fails and the test stops here.
        QVERIFY(QFile::copy(qEnvironmentVariable("VELORA_SOURCE_DIR") + QStringLiteral("/tests/editing/plantilla_ajena.html"),
                            original));
        // Written before loading, since the document's own folder is one of the places pictures
        // are read from. The report below expects exactly this one picture.
        imagen(dir.filePath(QStringLiteral("logo.png")), Qt::red, QSize(50, 30));
        TfraHTMLEditor uno;
        uno.CargarHTML(original);
        uno.GuardarHTML(dir.filePath(QStringLiteral("a/Boletin.html")));
        const QJsonObject revision = revisar(dir.filePath(QStringLiteral("a/Boletin.html")));
        QVERIFY2(lista(revision, "errores").isEmpty(), qPrintable(lista(revision, "errores").join(u'\n')));
        QCOMPARE(lista(revision, "imagenes").size(), 1);
        // Checks the raw bytes for the rule's place: directly after the table, on its own line,
        // with a paragraph following.
        QVERIFY(leer(dir.filePath(QStringLiteral("a/Boletin.html"))).contains("</table>\n<hr>\n<p"));
        // The second frame reads the first save, not the template. The first load may bring
        // foreign markup into the editor's own form; from then on nothing may change.
        TfraHTMLEditor dos;
        dos.CargarHTML(dir.filePath(QStringLiteral("a/Boletin.html")));
        dos.GuardarHTML(dir.filePath(QStringLiteral("b/Boletin.html")));
        const QByteArray primero = leer(dir.filePath(QStringLiteral("a/Boletin.html")));
        const QByteArray segundo = leer(dir.filePath(QStringLiteral("b/Boletin.html")));
        // Prints both files whole when they differ, with real line breaks thanks to noquote,
        // because a failed QCOMPARE shows only a short piece of long byte arrays.
        if (primero != segundo)
            qInfo().noquote() << primero << "\n----\n" << segundo;
        QCOMPARE(segundo, primero);
    }

    void enlaces_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<bool>("abre");
        QTest::newRow("http") << "http://velora.test/a" << true;
        QTest::newRow("https") << "https://velora.test/?x=1" << true;
        QTest::newRow("mailto") << "mailto:ventas@velora.test" << true;
        QTest::newRow("mayúsculas") << "HTTPS://velora.test/" << true;
        QTest::newRow("archivo") << "file:///etc/passwd" << false;
        // A bare path has no scheme, so passed on as it stands it would match none of the
        // handlers. For this row the log line is the firmer proof of the refusal.
        QTest::newRow("programa") << "/usr/bin/xterm" << false;
        QTest::newRow("ftp") << "ftp://velora.test/x" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }

    // Ctrl+click on a link: only web and mail addresses reach the desktop.
    void enlaces()
    {
        QFETCH(QString, direccion);
        QFETCH(bool, abre);
        Escritorio escritorio;
        TfraHTMLEditor marco;
        marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marco));
        QTextCharFormat f;
        f.setAnchor(true);
        f.setAnchorHref(direccion);
        QTextCursor(marco.Documento()).insertText(QStringLiteral("Enlace de prueba"), f);
        QTextCursor dentro(marco.Documento());
        // Position 3 lies inside the link text, away from its ends, so the click falls on the
        // anchor. cursorRect gives viewport coordinates, hence the clicks go to the viewport and
        // not to the editor widget.
        dentro.setPosition(3);
        const QPoint punto = red(marco)->cursorRect(dentro).center();
        QTest::mouseClick(red(marco)->viewport(), Qt::LeftButton, Qt::ControlModifier, punto);
        if (abre) {
            QCOMPARE(escritorio.abiertos.size(), 1);
            QCOMPARE(QUrl(escritorio.abiertos.first()), QUrl(direccion));
        } else {
            QVERIFY(escritorio.abiertos.isEmpty());
            const QString log = hijo<QPlainTextEdit>(marco, "memLog")->toPlainText();
            QVERIFY2(log.contains(QStringLiteral("No se abrió el enlace \"%1\"").arg(direccion)), qPrintable(log));
        }
        // A plain click only places the caret.
        QTest::mouseClick(red(marco)->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
        // The count must stay as the first click left it: still 1 for an address that opens, still
        // 0 for a refused one.
        QCOMPARE(escritorio.abiertos.size(), abre ? 1 : 0);
    }

    // Pictures come only from the document's folder and the pictures folder; nothing is fetched.
    void imagenesAlCargar()
    {
        QTemporaryDir dir;
        QDir raiz(dir.path());
        // doc is the document's folder and imagenes becomes the pictures folder; fuera is in
        // neither, so what lies there must be refused.
        for (const char *c : {"doc/sub", "imagenes", "fuera"})
            raiz.mkpath(QLatin1String(c));
        imagen(raiz.filePath(QStringLiteral("doc/sub/propia.png")), Qt::red, QSize(4, 4));
        imagen(raiz.filePath(QStringLiteral("imagenes/banco.png")), Qt::green, QSize(5, 5));
        imagen(raiz.filePath(QStringLiteral("fuera/ajena.png")), Qt::blue, QSize(6, 6));
        // The link's name lies in the permitted folder but its target does not. The picture must
        // be refused, so it is the resolved path that has to be judged.
        QFile::link(raiz.filePath(QStringLiteral("fuera/ajena.png")), raiz.filePath(QStringLiteral("doc/enlace.png")));
        QTcpServer servidor;
        QVERIFY(servidor.listen(QHostAddress::LocalHost));
        const QString remota = QStringLiteral("http://127.0.0.1:%1/remota.png").arg(servidor.serverPort());
        // The order is used below: the first two entries are loaded, entries 2 to 4 are refused as
        // local files, and the last is the remote address with its own message.
        const QStringList fuentes = {
            QStringLiteral("sub/propia.png"),
            QStringLiteral("file://") + raiz.filePath(QStringLiteral("imagenes/banco.png")),
            QStringLiteral("../fuera/ajena.png"),
            raiz.filePath(QStringLiteral("fuera/ajena.png")),
            QStringLiteral("enlace.png"),
            remota,
        };
        QString html = QStringLiteral("<html><body><p>");
        for (const QString &src : fuentes)
            html += QStringLiteral("<img src=\"%1\">").arg(src);
        html += QStringLiteral("</p></body></html>");
        const QString archivo = raiz.filePath(QStringLiteral("doc/plantilla.html"));
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(html.toUtf8());
        f.close();

        TfraHTMLEditor marco;
        // Set before CargarHTML, because banco.png is accepted only if the pictures folder is
        // already known when the file is read.
        marco.setRutaImagenes(raiz.filePath(QStringLiteral("imagenes")));
        marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marco));
        marco.CargarHTML(archivo);
        QTest::qWait(50); // a layout pass that would ask for the pictures
        QCOMPARE(marco.Documento()->ImagenesUsadas().size(), 2);
        QVERIFY(!servidor.waitForNewConnection(200));
        const QString log = hijo<QPlainTextEdit>(marco, "memLog")->toPlainText();
        // mid(2, 3) takes the parent-folder path, the absolute path and the symbolic link. The log
        // names each one as it was written in the HTML.
        for (const QString &src : fuentes.mid(2, 3))
            QVERIFY2(log.contains(QStringLiteral("No se cargó la imagen \"%1\"").arg(src)), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("La imagen \"%1\" está en Internet: no se descargó.").arg(remota)));

        // Pasted HTML: a picture inside it joins the document, a file it names is not read.
        const QByteArray incrustada = leer(imagen(raiz.filePath(QStringLiteral("fuera/pegada.png")), Qt::cyan, QSize(3, 3)));
        auto *mime = new QMimeData;
        // nueva.png lies in the pictures folder, where a loaded file may read from. In pasted HTML
        // it is still not read, so the count rises from 2 to 3 for the embedded picture alone.
        mime->setHtml(QStringLiteral("<p>pegado <img src=\"data:image/png;base64,%1\"><img src=\"file://%2\"></p>")
                          .arg(QString::fromLatin1(incrustada.toBase64()),
                               imagen(raiz.filePath(QStringLiteral("imagenes/nueva.png")), Qt::yellow, QSize(7, 7))));
        // The clipboard takes ownership of mime, so it must not be deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        red(marco)->paste();
        QCOMPARE(marco.Documento()->ImagenesUsadas().size(), 3);

        // Saved, the read pictures go into the folder; the others keep their references.
        const QString guardado = raiz.filePath(QStringLiteral("otra.html"));
        marco.GuardarHTML(guardado);
        const QByteArray bytes = leer(guardado);
        // The three are propia.png, banco.png and the pasted one. The refused references are
        // written back as they were read, even though the file now lies one folder higher.
        QCOMPARE(QDir(raiz.filePath(QStringLiteral("otra_files"))).entryList(QDir::Files).size(), 3);
        QVERIFY(bytes.contains(("src=\"" + remota + "\"").toUtf8()));
        QVERIFY(bytes.contains("src=\"../fuera/ajena.png\""));
    }

    // Signatures from the list, appended at the end with their pictures.
    void firmas()
    {
        Fixture::Entorno e;
        // The path must end with a separator, since file names are appended to it directly.
        const QString carpeta = e.dm.RutaFirmas();
        QDir(carpeta).mkpath(QStringLiteral("Ana_files"));
        const QString foto = imagen(carpeta + QStringLiteral("Ana_files/foto.png"), Qt::darkGreen, QSize(9, 9));
        Fixtures::writeFile(carpeta + QStringLiteral("Ana.html"),
                            "<p>Ana P\xc3\xa9rez</p><p><img src=\"Ana_files/foto.png\"></p>");
        Fixtures::writeFile(carpeta + QStringLiteral("Luis.html"), "<p>Luis</p>");
        TfraHTMLEditor marco;
        marco.setFirmas(e.dm.Firmas());
        auto *combo = hijo<QComboBox>(marco, "cmbFirmas");
        QStringList nombres;
        for (int i = 0; i < combo->count(); ++i)
            nombres << combo->itemText(i);
        // Compared as sets, so the test doesn't depend on the order in which the signatures are
        // listed.
        QCOMPARE(QSet<QString>(nombres.begin(), nombres.end()), QSet<QString>({"Ana", "Luis"}));
        QTextCursor(marco.Documento()).insertText(QStringLiteral("Saludos"));

        elegir(marco, "cmbFirmas", QStringLiteral("Ana"));
        // 17 characters are "Saludos" (7), "Ana Pérez" (9) and the paragraph break (1). The
        // signature's first paragraph joins the last line of the text, with no break in between.
        QCOMPARE(marco.Documento()->toPlainText().left(17), QStringLiteral("SaludosAna Pérez\n"));
        QCOMPARE(marco.Documento()->ImagenesUsadas().size(), 1);
        QCOMPARE(combo->currentText(), QStringLiteral("Ana"));

        // A signature deleted after the list was filled appends nothing.
        QFile::remove(carpeta + QStringLiteral("Luis.html"));
        const QString antes = marco.Documento()->toPlainText();
        elegir(marco, "cmbFirmas", QStringLiteral("Luis"));
        QCOMPARE(marco.Documento()->toPlainText(), antes);
        // A missing signature is passed over without an error in panel 1. The picture check that
        // follows shows that inserting a signature leaves its source file in place.
        QVERIFY(marco.TextoPanel(1).isEmpty());
        QVERIFY(QFileInfo::exists(foto));
    }

    // In a table Tab and Shift+Tab go from cell to cell; elsewhere Tab is a character.
    void tabuladorEnTabla()
    {
        TfraHTMLEditor marco;
        marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marco));
        // Entering the editor puts a space into the empty document, and the first letter replaces
        // it. That is why the text is "a" plus a tab, with nothing in front.
        red(marco)->setFocus();
        escribir(marco, QStringLiteral("a"));
        QTest::keyClick(red(marco), Qt::Key_Tab);
        QCOMPARE(marco.Documento()->toPlainText(), QStringLiteral("a\t"));
        QTextTable *tabla = insertarTabla(marco, 2, 2);
        QVERIFY(tabla);
        // Each word is followed by Tab, which moves on one cell, so after three rounds the caret
        // stands in the fourth cell. This needs insertarTabla to leave the caret in the first.
        for (const char *texto : {"uno", "dos", "tres"}) {
            escribir(marco, QString::fromLatin1(texto));
            QTest::keyClick(red(marco), Qt::Key_Tab);
        }
        escribir(marco, QStringLiteral("cuatro"));
        QTest::keyClick(red(marco), Qt::Key_Tab); // the last cell: the caret stays
        // Numbers the cells row by row: 2 gives row 1, column 0. The selection runs from the first
        // to the last position in the cell, so a stray character would show up.
        auto celda = [&](int i) {
            const QTextTableCell c = tabla->cellAt(i / 2, i % 2);
            QTextCursor t = c.firstCursorPosition();
            t.setPosition(c.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return t.selectedText();
        };
        QCOMPARE((QStringList{celda(0), celda(1), celda(2), celda(3)}),
                 (QStringList{"uno", "dos", "tres", "cuatro"}));
        // Shift+Tab selects the previous cell's content, as Tab selects the next one's.
        QTest::keyClick(red(marco), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(red(marco)->textCursor().selectedText(), QStringLiteral("tres"));
        // The previous step sent Shift+Tab as Key_Backtab, this one sends it as Key_Tab with Shift
        // held. Both forms must go back one cell.
        QTest::keyClick(red(marco), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(red(marco)->textCursor().selectedText(), QStringLiteral("dos"));
        QTest::keyClick(red(marco), Qt::Key_Tab);
        QCOMPARE(red(marco)->textCursor().selectedText(), QStringLiteral("tres"));
        QCOMPARE(marco.Documento()->toPlainText().count(u'\t'), 1); // the one typed outside
    }

    // First entry, changes, and the source pane.
    void primeraEntradaYCodigo()
    {
        TfraHTMLEditor marco;
        QSignalSpy cambio(&marco, &TfraHTMLEditor::OnChange);
        marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marco));
        red(marco)->setFocus();
        QCOMPARE(marco.Documento()->toPlainText(), QStringLiteral(" "));
        QVERIFY(!marco.Modificado());
        QCOMPARE(cambio.size(), 0);
        escribir(marco, QStringLiteral("ab"));
        QCOMPARE(marco.Documento()->toPlainText(), QStringLiteral("ab")); // the space went with the first letter
        QVERIFY(marco.Modificado());
        // One signal for each letter typed. Removing the space along with the first letter must
        // not add a third.
        QCOMPARE(cambio.size(), 2);
        // The signal carries its source: the editor widget when typing in the document, the frame
        // itself when the change comes from the source pane, as checked further down.
        QCOMPARE(cambio.first().first().value<QObject *>(), red(marco));
        // Typing made Modificado() true but left panel 0 empty; the word appears there only after
        // setModificado(true).
        QCOMPARE(marco.TextoPanel(0), QString());
        marco.setModificado(true);
        QCOMPARE(marco.TextoPanel(0), QStringLiteral("Modificado"));

        // The pane shows the document; typing there changes the document, not Modificado.
        clic(marco, "btnHTML");
        QVERIFY(hijo<QToolButton>(marco, "btnHTML")->isChecked());
        auto *memHTML = hijo<QPlainTextEdit>(marco, "memHTML");
        QCOMPARE(memHTML->toPlainText(), marco.HTML());
        marco.setModificado(false);
        cambio.clear();
        memHTML->setFocus();
        // find returns the match as a selection, so typing xyz replaces "ab" instead of adding to
        // it.
        QTextCursor c = memHTML->document()->find(QStringLiteral("ab"));
        memHTML->setTextCursor(c);
        teclear(memHTML, QStringLiteral("xyz"));
        QVERIFY(marco.Documento()->toPlainText().contains(QStringLiteral("xyz")));
        QVERIFY(!marco.Modificado());
        QVERIFY(!cambio.isEmpty());
        QCOMPARE(cambio.last().first().value<QObject *>(), &marco);
        clic(marco, "btnHTML");
        QVERIFY(!hijo<QToolButton>(marco, "btnHTML")->isChecked());

        // Merge tag at the caret; the list shows nothing selected again.
        red(marco)->setFocus();
        // The tag goes in at the caret, so the caret must be at the end for the endsWith check to
        // hold.
        alFinal(marco);
        elegir(marco, "cmbCampos", QStringLiteral("[NOMBRE]"));
        QVERIFY(marco.Documento()->toPlainText().endsWith(QStringLiteral("[NOMBRE]")));
        QCOMPARE(hijo<QComboBox>(marco, "cmbCampos")->currentIndex(), -1);

        // Sample text: the sixth click and later ones give the fifth paragraph again.
        for (int i = 0; i < 7; ++i)
            clic(marco, "btnLorem");
        // Clicks 5, 6 and 7 all give the fifth paragraph, so the entries 2 and 3 from the end hold
        // that text. The one 5 from the end is an earlier paragraph, with 698 characters instead
        // of 964.
        const QStringList parrafos = marco.Documento()->toPlainText().split(u'\n');
        QCOMPARE(parrafos.at(parrafos.size() - 2).size(), 964);
        QVERIFY(parrafos.at(parrafos.size() - 3).startsWith(QStringLiteral("Aenean ac ullamcorper felis")));
        QCOMPARE(parrafos.at(parrafos.size() - 5).size(), 698);

        // A file that is no picture inserts nothing.
        const int antes = marco.Documento()->characterCount();
        marco.InsertarImagen(QStringLiteral("/etc/hostname"));
        QCOMPARE(marco.Documento()->characterCount(), antes);
        QVERIFY(hijo<QPlainTextEdit>(marco, "memLog")->toPlainText().contains(QStringLiteral(": No se pudo cargar la imagen")));

        // An unreadable file from a button lands in status panel 1, not in a box.
        MessageCapture cajas;
        // The action runs inside Proteger, where a failed load must end as text in panel 1 that
        // names the path. cajas is created first so that it would catch a message box.
        marco.Proteger([&] { marco.CargarHTML(QStringLiteral("/no/existe.html")); });
        QVERIFY(marco.TextoPanel(1).contains(QStringLiteral("/no/existe.html")));
        QCOMPARE(cajas.count(), 0);
    }
};

// Creates a QApplication, which the widgets need. The .moc include after it is required because
// classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
