// What the recipient sees: documents made in the editor, saved, personalised by the sending
// engine and rendered by a real browser engine, against the editor's own lines.
#include "BrowserRender.h"
#include "EditorPrueba.h"
#include "uCampaigns.h"
#include "uConstructorCorreo.h"
#include "uListaTexto.h"

#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

using namespace EditorPrueba;

namespace {

const QString Uid = QStringLiteral("{0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0}");
constexpr int AnchoPagina = 700;
constexpr int MargenNavegador = 8; // the body's own margin in a browser
// The editor's text as wide as the browser's: the page less its margins, plus the document's.
constexpr int AnchoEditor = AnchoPagina - 2 * MargenNavegador + 2 * 4;

struct Palabra
{
    QString texto;
    qreal x;
};

struct Linea
{
    QList<Palabra> palabras;
    QRectF caja;
    bool enTabla = false;
    QString texto() const
    {
        QStringList t;
        for (const Palabra &p : palabras)
            t << p.texto;
        return t.join(u' ');
    }
};

// Rows top to bottom: lines that start within 3 px of each other are one row (the cells of a
// table row; pdftotext also cuts a line at a wide gap), its words read from the left.
QList<Linea> filas(QList<Linea> lineas)
{
    std::stable_sort(lineas.begin(), lineas.end(), [](const Linea &a, const Linea &b) { return a.caja.top() < b.caja.top(); });
    QList<Linea> resultado;
    for (const Linea &l : std::as_const(lineas)) {
        if (resultado.isEmpty() || l.caja.top() - resultado.last().caja.top() > 3) {
            resultado << l;
            continue;
        }
        Linea &fila = resultado.last();
        fila.palabras << l.palabras;
        fila.enTabla = fila.enTabla || l.enTabla;
        std::stable_sort(fila.palabras.begin(), fila.palabras.end(), [](const Palabra &a, const Palabra &b) { return a.x < b.x; });
        fila.caja.setLeft(fila.palabras.first().x);
    }
    return resultado;
}

// The lines of the editor's QTextLayout, in document coordinates, words with their x.
QList<Linea> lineasEditor(QTextDocument *doc)
{
    QList<Linea> lineas;
    QAbstractTextDocumentLayout *disposicion = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF bloque = disposicion->blockBoundingRect(b);
        QTextLayout *capa = b.layout();
        QString texto = b.text();
        texto.replace(QChar::ObjectReplacementCharacter, u' ').replace(QChar::LineSeparator, u' ').replace(QChar::Nbsp, u' ');
        for (int i = 0; i < capa->lineCount(); ++i) {
            const QTextLine l = capa->lineAt(i);
            Linea linea;
            linea.enTabla = QTextCursor(b).currentTable() != nullptr;
            const int fin = l.textStart() + l.textLength();
            for (int p = l.textStart(); p < fin;) {
                if (texto.at(p).isSpace()) {
                    ++p;
                    continue;
                }
                const int inicio = p;
                while (p < fin && !texto.at(p).isSpace())
                    ++p;
                linea.palabras.append({texto.mid(inicio, p - inicio), bloque.x() + l.cursorToX(inicio)});
            }
            if (linea.palabras.isEmpty())
                continue;
            linea.caja = QRectF(linea.palabras.first().x, bloque.y() + l.y(), l.naturalTextWidth(), l.height());
            lineas << linea;
        }
    }
    return filas(lineas);
}

// The browser's lines without list markers, in the editor's coordinates.
QList<Linea> lineasNavegador(const BrowserRender::Page &pagina)
{
    static const QRegularExpression marca(QStringLiteral("^(•|◦|▪|\\d+\\.)$"));
    QList<Linea> lineas;
    for (const BrowserRender::Line &l : pagina.lines) {
        Linea linea;
        for (const BrowserRender::Word &w : l.words) {
            if (linea.palabras.isEmpty() && marca.match(w.text).hasMatch())
                continue;
            linea.palabras.append({w.text, w.box.left() - MargenNavegador + 4});
        }
        if (linea.palabras.isEmpty())
            continue;
        linea.caja = QRectF(linea.palabras.first().x, l.box.top(), l.box.width(), l.box.height());
        lineas << linea;
    }
    return filas(lineas);
}

// The merge of the sending engine on one line of the editor: the tag becomes " value ".
QString combinada(QString texto, const ConstructorCorreo::TValoresPersonalizacion &valores)
{
    for (size_t k = 0; k < EtiquetasPersonalizacion.size(); ++k)
        texto.replace(EtiquetasPersonalizacion[k].toString(), u' ' + valores[k] + u' ');
    return texto.simplified();
}

void tabla(TfraHTMLEditor &marco, const QStringList &celdas, const QList<QTextLength> &anchos)
{
    QTextTable *t = insertarTabla(marco, 2, 2);
    if (!anchos.isEmpty()) {
        QTextTableFormat f = t->format();
        f.setColumnWidthConstraints(anchos);
        t->setFormat(f);
    }
    // Typed cell by cell with Tab between them, as a user fills a table.
    for (int i = 0; i < celdas.size(); ++i) {
        if (i > 0)
            QTest::keyClick(red(marco), Qt::Key_Tab);
        escribir(marco, celdas.at(i));
    }
}

} // namespace

class TestVistaDestinatario : public QObject
{
    Q_OBJECT

private slots:
    void documentos_data()
    {
        QTest::addColumn<int>("caso");
        QTest::newRow("etiquetas de combinación") << 0;
        QTest::newRow("espacios tecleados") << 1;
        QTest::newRow("tabla con anchos") << 2;
        QTest::newRow("tabla repartida por el editor") << 3;
        QTest::newRow("lista") << 4;
        QTest::newRow("imagen") << 5;
    }

    void documentos()
    {
        QFETCH(int, caso);
        QTemporaryDir carpeta;
        TfraHTMLEditor marco;
        marco.resize(900, 600);
        marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marco));
        red(marco)->setLineWrapMode(QTextEdit::FixedPixelWidth);
        red(marco)->setLineWrapColumnOrWidth(AnchoEditor);
        // Entered with a click to the right of the first line, as a user starts a new body.
        QTest::mouseClick(red(marco)->viewport(), Qt::LeftButton, {}, QPoint(300, 10));
        QVERIFY(red(marco)->hasFocus());

        QList<qreal> proporcionColumna; // column 1's share of the table, editor and browser
        switch (caso) {
        case 0:
            escribir(marco, QStringLiteral("Estimado [NOMBRE]: niño y canción"));
            enter(marco);
            escribir(marco, QStringLiteral("Saludos de [RAZON_SOCIAL] para usted."));
            break;
        case 1:
            escribir(marco, QStringLiteral("A     B  C"));
            enter(marco);
            escribir(marco, QStringLiteral("    sangría de cuatro"));
            QTest::keyClick(red(marco), Qt::Key_Return, Qt::ShiftModifier);
            escribir(marco, QStringLiteral("  otra   línea"));
            enter(marco);
            escribir(marco, QStringLiteral("uno\tdos\t\ttres"));
            break;
        case 2:
        case 3:
            escribir(marco, QStringLiteral("Precios"));
            enter(marco);
            if (caso == 2) {
                tabla(marco, {QStringLiteral("Artículo"), QStringLiteral("Precio"), QStringLiteral("Té"), QStringLiteral("$35.00")},
                      {QTextLength(QTextLength::PercentageLength, 60), QTextLength(QTextLength::PercentageLength, 40)});
            } else {
                tabla(marco, {QStringLiteral("Un artículo descrito con bastantes palabras"), QStringLiteral("Precio"),
                              QStringLiteral("Té"), QStringLiteral("$35.00")},
                      {});
            }
            alFinal(marco);
            escribir(marco, QStringLiteral("Fin"));
            break;
        case 4:
            escribir(marco, QStringLiteral("Lista:"));
            enter(marco);
            vinetas(marco, {QStringLiteral("Café"), QStringLiteral("Té verde")});
            escribir(marco, QStringLiteral("Después"));
            break;
        case 5:
            escribir(marco, QStringLiteral("Logotipos: "));
            marco.InsertarImagen(imagen(carpeta.filePath(QStringLiteral("logo.png")), QColor(30, 90, 200), QSize(40, 24)));
            escribir(marco, QStringLiteral(" y más"));
            break;
        }
        // In a font that Qt and chromium both find on this system (Arial they replace by two
        // different ones).
        red(marco)->selectAll();
        elegir(marco, "cmbFuente", QStringLiteral("Verdana"));
        const QList<Linea> editor = lineasEditor(marco.Documento());

        // Saved as the message window saves a body, merged as the sending engine does.
        const QString guardado = carpeta.filePath(Uid + QStringLiteral(".html"));
        marco.GuardarHTML(guardado);
        const ConstructorCorreo::TValoresPersonalizacion valores{QStringLiteral("Peñasco"), {}, {}, QStringLiteral("Ana"),
                                                                 {}, {}, {}};
        QStringList html = ListaTexto::Lineas(QString::fromUtf8(leer(guardado)));
        html = ConstructorCorreo::CambiarAcentos(ConstructorCorreo::PersonalizacionContenido(html, valores));
        const QString enviado = carpeta.filePath(QStringLiteral("enviado.html"));
        QFile salida(enviado);
        QVERIFY(salida.open(QIODevice::WriteOnly));
        salida.write(ListaTexto::Texto(html).toUtf8());
        salida.close();

        const BrowserRender::Page pagina = BrowserRender::render(enviado, AnchoPagina);
        QVERIFY2(pagina.error.isEmpty(), qPrintable(pagina.error));
        const QList<Linea> navegador = lineasNavegador(pagina);

        // The same lines in the same order.
        QStringList esperadas;
        for (const Linea &l : editor)
            esperadas << combinada(l.texto(), valores);
        QStringList vistas;
        for (const Linea &l : navegador)
            vistas << l.texto();
        QCOMPARE(vistas, esperadas);

        // Where each line and word starts, and how far below the previous line.
        for (qsizetype i = 0; i < editor.size(); ++i) {
            const Linea &e = editor.at(i);
            const Linea &n = navegador.at(i);
            const QString donde = QStringLiteral("línea \"%1\"").arg(vistas.at(i));
            if (i > 0) {
                const qreal dyEditor = e.caja.top() - editor.at(i - 1).caja.top();
                const qreal dyNavegador = n.caja.top() - navegador.at(i - 1).caja.top();
                QVERIFY2(std::abs(dyNavegador - dyEditor) <= std::max<qreal>(4, 0.3 * dyEditor),
                         qPrintable(QStringLiteral("%1: %2 px bajo la anterior en el navegador, %3 en el editor")
                                        .arg(donde).arg(dyNavegador).arg(dyEditor)));
            }
            if (e.enTabla || e.texto().contains(u'['))
                continue;
            QVERIFY2(std::abs(n.caja.left() - e.caja.left()) <= 2,
                     qPrintable(QStringLiteral("%1 empieza en %2 en el navegador, en %3 en el editor")
                                    .arg(donde).arg(n.caja.left()).arg(e.caja.left())));
            for (qsizetype w = 1; w < e.palabras.size(); ++w) {
                const qreal enEditor = e.palabras.at(w).x - e.palabras.first().x;
                const qreal enNavegador = n.palabras.at(w).x - n.palabras.first().x;
                QVERIFY2(std::abs(enNavegador - enEditor) <= 2 + 0.03 * enEditor,
                         qPrintable(QStringLiteral("%1: \"%2\" a %3 px en el navegador, a %4 en el editor")
                                        .arg(donde, e.palabras.at(w).texto).arg(enNavegador).arg(enEditor)));
            }
        }

        if (caso == 2 || caso == 3) {
            // The first column's share of the table: from the start of a cell's text in
            // column 0 to that in column 1, over the table's width.
            QTextTable *t = nullptr;
            for (QTextFrame *f : marco.Documento()->rootFrame()->childFrames())
                t = t ? t : qobject_cast<QTextTable *>(f);
            QVERIFY(t);
            QAbstractTextDocumentLayout *d = marco.Documento()->documentLayout();
            const qreal x0 = d->blockBoundingRect(t->cellAt(0, 0).firstCursorPosition().block()).x();
            const qreal x1 = d->blockBoundingRect(t->cellAt(0, 1).firstCursorPosition().block()).x();
            const qreal editorParte = (x1 - x0) / d->frameBoundingRect(t).width();
            const Linea &fila = navegador.at(1);
            const qsizetype segunda = fila.palabras.size() - 1; // column 1 holds the row's last word
            const qreal navegadorParte = (fila.palabras.at(segunda).x - fila.palabras.first().x) / (AnchoPagina - 2 * MargenNavegador);
            QVERIFY2(std::abs(navegadorParte - editorParte) <= 0.1 * editorParte,
                     qPrintable(QStringLiteral("columna 1: %1 % en el navegador, %2 % en el editor")
                                    .arg(navegadorParte * 100).arg(editorParte * 100)));
            if (caso == 2)
                QVERIFY(std::abs(editorParte - 0.6) < 0.02);
        }
        // The first entry's space is gone with the first content: a new body has no leading blank.
        QVERIFY(!marco.Documento()->toPlainText().startsWith(u' '));
        if (caso == 5) {
            QCOMPARE(pagina.pictures.size(), 1);
            QVERIFY(std::abs(pagina.pictures.first().size.width() - 40) < 1.5);
            QVERIFY(std::abs(pagina.pictures.first().size.height() - 24) < 1.5);
        }
    }
};

QTEST_MAIN(TestVistaDestinatario)
#include "tst_vistadestinatario.moc"
