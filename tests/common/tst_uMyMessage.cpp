/*
 * Checks the message boxes from flags to answer. The flags become a MessageBoxRequest, the request
 * becomes a CajaMensaje, and real key presses, closes and clicks show what each box returns. The
 * texts that ShowMsgError and ShowExcepcion put together are checked without showing a box:
 * CajasCapturadas installs a test hook in TMyMessage that keeps each request and answers at once.
 * The translator and the display name set in initTestCase hold for the whole run, and the expected
 * button texts and captions rely on them.
 */
#include "uExcepciones.h"
#include "uMyMessage.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>
#include <stdexcept>

using ExcepcionPtr = std::shared_ptr<const std::exception>;
// Lets the pointer travel as a test data column. It points to the base class but keeps the
// object's real type, which the "Clase:" line depends on.
Q_DECLARE_METATYPE(ExcepcionPtr)

namespace Envio {
// An exception class of the caller's own, inside a namespace.
class EFallaDeLote : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
} // namespace Envio

namespace {

// Captures the boxes ShowMsg would show while it lives.
class CajasCapturadas
{
public:
    // `respuesta` is what each captured call returns as the pressed button.
    explicit CajasCapturadas(int respuesta = MB::IdOk)
    {
        // The hook holds `this`, so the object must stay where it is: a copy would have its own
        // list while the hook went on filling the first one.
        TMyMessage::setTestHook([this, respuesta](const MessageBoxRequest &r) {
            cajas.append(r);
            return respuesta;
        });
    }
    // Clears the hook before `cajas` goes away. A hook set earlier is not put back, so two of
    // these must not overlap.
    ~CajasCapturadas() { TMyMessage::setTestHook({}); }
    CajasCapturadas(const CajasCapturadas &) = delete;
    CajasCapturadas &operator=(const CajasCapturadas &) = delete;

    QList<MessageBoxRequest> cajas;
};

QStringList textos(const CajaMensaje &caja, const QList<int> &ids)
{
    QStringList t;
    // A missing button gives a marker text instead of a null access, and the failed comparison
    // then shows which one is absent.
    for (const int id : ids)
        t << (caja.boton(id) ? caja.boton(id)->text() : QStringLiteral("<falta>"));
    return t;
}

} // namespace

class TstUMyMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Button texts come from Qt's own Spanish translation, as in the application.
        QVERIFY(m_qt.load(QLocale(QLocale::Spanish, QLocale::Mexico), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&m_qt);
        // The caption expected wherever a call gives none.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Velora Pruebas"));
    }

    void cajaSegunBanderas_data()
    {
        QTest::addColumn<int>("banderas");
        QTest::addColumn<QStringList>("botones");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("icono");
        QTest::addColumn<int>("predeterminado");
        // 0 means that the box has no answer for Escape and must stay open.
        QTest::addColumn<int>("escape");

        // Button ids in the order of the expected texts: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5
        // Ignore, 6 Yes, 7 No, 10 Try Again, 11 Continue.
        const QList<int> ok{1}, okCancel{1, 2}, ari{3, 4, 5}, ync{6, 7, 2}, yn{6, 7}, rc{4, 2}, ctc{2, 10, 11};
        // With OK alone, Escape answers OK although there is no Cancel.
        QTest::newRow("0 OK") << 0 << QStringList{"Aceptar"} << ok << int(QMessageBox::NoIcon) << 1 << 1;
        QTest::newRow("1 OK/Cancel") << 1 << QStringList{"Aceptar", "Cancelar"} << okCancel
                                     << int(QMessageBox::NoIcon) << 1 << 2;
        // No Cancel and more than one button: Escape has nothing to stand for, so it is 0, as with
        // Yes/No.
        QTest::newRow("2 Abort/Retry/Ignore") << 2 << QStringList{"Interrumpir", "Reintentar", "Ignorar"} << ari
                                              << int(QMessageBox::NoIcon) << 3 << 0;
        QTest::newRow("3 Yes/No/Cancel") << 3 << QStringList{"&Sí", "&No", "Cancelar"} << ync
                                         << int(QMessageBox::NoIcon) << 6 << 2;
        QTest::newRow("4 Yes/No") << 4 << QStringList{"&Sí", "&No"} << yn << int(QMessageBox::NoIcon) << 6 << 0;
        QTest::newRow("5 Retry/Cancel") << 5 << QStringList{"Reintentar", "Cancelar"} << rc
                                        << int(QMessageBox::NoIcon) << 4 << 2;
        QTest::newRow("6 Cancel/Try/Continue") << 6 << QStringList{"Cancelar", "Reintentar", "&Continuar"} << ctc
                                               << int(QMessageBox::NoIcon) << 2 << 2;
        QTest::newRow("16 error") << 16 << QStringList{"Aceptar"} << ok << int(QMessageBox::Critical) << 1 << 1;
        // The flags add up: 32 for the question icon plus 1 for OK/Cancel.
        QTest::newRow("33 pregunta OK/Cancel") << 33 << QStringList{"Aceptar", "Cancelar"} << okCancel
                                               << int(QMessageBox::Question) << 1 << 2;
        QTest::newRow("48 advertencia") << 48 << QStringList{"Aceptar"} << ok << int(QMessageBox::Warning) << 1 << 1;
        QTest::newRow("64 informacion") << 64 << QStringList{"Aceptar"} << ok << int(QMessageBox::Information) << 1 << 1;
        // 308 = 256 + 48 + 4: second button as default, warning icon, Yes/No. Enter therefore
        // gives No, 7.
        QTest::newRow("308 Yes/No, No") << 308 << QStringList{"&Sí", "&No"} << yn << int(QMessageBox::Warning) << 7 << 0;
        QTest::newRow("0x103 Yes/No/Cancel, No") << 0x103 << QStringList{"&Sí", "&No", "Cancelar"} << ync
                                                 << int(QMessageBox::NoIcon) << 7 << 2;
        // 0x200 makes the third button the default, 0x20 is the question icon and 3 the
        // Yes/No/Cancel set, so Enter gives Cancel, 2.
        QTest::newRow("0x223 tercero") << 0x223 << QStringList{"&Sí", "&No", "Cancelar"} << ync
                                       << int(QMessageBox::Question) << 2 << 2;
        // 0x300 asks for a fourth button, but set 6 has three; the default falls back to the
        // first, Cancel.
        QTest::newRow("0x306 cuarto no existe") << 0x306 << QStringList{"Cancelar", "Reintentar", "&Continuar"}
                                                << ctc << int(QMessageBox::NoIcon) << 2 << 2;
    }

    void cajaSegunBanderas()
    {
        QFETCH(int, banderas);
        QFETCH(QStringList, botones);
        QFETCH(QList<int>, ids);
        QFETCH(int, icono);
        QFETCH(int, predeterminado);
        QFETCH(int, escape);

        const MessageBoxRequest pedido = MessageBoxRequest::fromFlags("texto", "titulo", banderas);
        QCOMPARE(pedido.buttons, ids);

        CajaMensaje caja(pedido);
        // textos() looks up just the expected ids, so a surplus button would show only in this
        // count.
        QCOMPARE(caja.buttons().size(), ids.size());
        QCOMPARE(textos(caja, ids), botones);
        QCOMPARE(int(caja.icon()), icono);
        QCOMPARE(caja.windowTitle(), QString("titulo"));

        // Enter presses the default button.
        caja.show();
        // The key must not be sent before the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&caja));
        QTest::keyClick(&caja, Qt::Key_Return);
        QCOMPARE(caja.resultado(), predeterminado);

        // Escape, then the title bar's close box: both answer the same, or do nothing.
        for (const bool conTeclado : {true, false}) {
            // A fresh box for each way of closing, since the first may already have been answered
            // and hidden.
            CajaMensaje otra(pedido);
            otra.show();
            QVERIFY(QTest::qWaitForWindowExposed(&otra));
            if (conTeclado)
                QTest::keyClick(&otra, Qt::Key_Escape);
            else
                otra.close();
            QCOMPARE(otra.resultado(), escape);
            // Where Escape has no meaning the box must still be open; elsewhere it must have
            // closed.
            QCOMPARE(otra.isVisible(), escape == 0);
        }
    }

    void showMsgDevuelveElBotonPulsado()
    {
        // ShowMsg blocks until the box is answered, so the click is queued beforehand and runs
        // inside the box's own event loop.
        QTimer::singleShot(0, this, [] {
            auto *caja = qobject_cast<CajaMensaje *>(QApplication::activeModalWidget());
            QVERIFY(caja);
            caja->boton(MB::IdYes)->click();
        });
        const TMyMessage mensajes;
        QCOMPARE(mensajes.ShowMsg("¿Enviar la campaña?", "Confirmar", MB::YesNo | MB::IconQuestion), int(MB::IdYes));
    }

    void textoPlano()
    {
        CajaMensaje caja(MessageBoxRequest::fromFlags("<b>x</b> & <i>y</i>", "t", MB::Ok));
        caja.show();
        const QList<QLabel *> etiquetas = caja.findChildren<QLabel *>();
        // The box may hold other labels, so the one carrying the message is looked up by its text.
        const auto it = std::find_if(etiquetas.begin(), etiquetas.end(),
                                     [](const QLabel *l) { return l->text() == "<b>x</b> & <i>y</i>"; });
        QVERIFY(it != etiquetas.end());
        // With Qt's automatic detection the tags would be taken for markup, and the user would see
        // a bold x instead of the text as written.
        QCOMPARE((*it)->textFormat(), Qt::PlainText);
    }

    void showMsgError()
    {
        const CajasCapturadas capturadas;
        const TMyMessage mensajes;
        mensajes.ShowMsgError("Sin conexión");
        mensajes.ShowMsgError("Sin conexión", "SMTP");
        // The doubled %% comes out as a single percent sign, and 30.0 with one decimal as 30.0.
        mensajes.ShowMsgError("Faltan %d de %s (%.1f%%)", {3, "10", 30.0});
        mensajes.ShowMsgError("Cuenta %s", QVariantList{"ana@x.mx"}, "Cuentas");

        QCOMPARE(capturadas.cajas.size(), 4);
        for (const MessageBoxRequest &r : capturadas.cajas) {
            // 16 is the error icon with a lone OK button, whichever overload was called.
            QCOMPARE(r.flags, 16);
            QCOMPARE(r.icon, QMessageBox::Critical);
            QCOMPARE(r.buttons, QList<int>{MB::IdOk});
        }
        QCOMPARE(capturadas.cajas[0].caption, QString("Velora Pruebas"));
        QCOMPARE(capturadas.cajas[1].caption, QString("SMTP"));
        QCOMPARE(capturadas.cajas[2].text, QString("Faltan 3 de 10 (30.0%)"));
        QCOMPARE(capturadas.cajas[2].caption, QString("Velora Pruebas"));
        QCOMPARE(capturadas.cajas[3].text, QString("Cuenta ana@x.mx"));
        QCOMPARE(capturadas.cajas[3].caption, QString("Cuentas"));
    }

    void formatoQueNoCasaLlegaAlLlamador()
    {
        const CajasCapturadas capturadas;
        const TMyMessage mensajes;
        // Three ways of not matching: a text for %d, a second %s without a value, and an integer
        // for %f.
        QVERIFY_THROWS_EXCEPTION(EConvertError, mensajes.ShowMsgError("Lote %d", QVariantList{"uno"}));
        QVERIFY_THROWS_EXCEPTION(EConvertError, mensajes.ShowMsgError("%s y %s", QVariantList{"uno"}, "t"));
        const std::runtime_error e("x");
        QVERIFY_THROWS_EXCEPTION(EConvertError, mensajes.ShowExcepcion(e, "%f", QVariantList{1}));
        // The pattern is filled in before a box is asked for, so a failed call shows nothing.
        QVERIFY(capturadas.cajas.isEmpty());
    }

    void showExcepcion_data()
    {
        QTest::addColumn<ExcepcionPtr>("excepcion");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QVariantList>("valores");
        QTest::addColumn<QString>("esperado");

        // The expected text is the caller's message, an empty line, the exception's own message in
        // quotes and its class name.
        QTest::newRow("EOSError") << ExcepcionPtr(std::make_shared<EOSError>(2, "No existe el archivo"))
                                  << "No se pudo abrir la lista" << QVariantList{}
                                  << "No se pudo abrir la lista\r\n\r\n"
                                     "Mensaje de error (sistema): \"Error del sistema operativo. Código: 2. No existe el archivo\"\r\n"
                                     "Clase: EOSError";
        // Without values the message is not treated as a pattern: "50%d" stays as it is, and so do
        // the percent signs in the exception's text.
        QTest::newRow("std con %") << ExcepcionPtr(std::make_shared<std::runtime_error>("100% %s fallido"))
                                   << "Avance 50%d" << QVariantList{}
                                   << "Avance 50%d\r\n\r\nMensaje de error (sistema): \"100% %s fallido\"\r\nClase: runtime_error";
        // The values fill the caller's message alone; the %d inside the exception's text stays.
        // The class name comes without its namespace.
        QTest::newRow("con valores") << ExcepcionPtr(std::make_shared<Envio::EFallaDeLote>("lote %d"))
                                     << "Lote %d de %s" << QVariantList{3, "enero"}
                                     << "Lote 3 de enero\r\n\r\nMensaje de error (sistema): \"lote %d\"\r\nClase: EFallaDeLote";
    }

    void showExcepcion()
    {
        QFETCH(ExcepcionPtr, excepcion);
        QFETCH(QString, mensaje);
        QFETCH(QVariantList, valores);
        QFETCH(QString, esperado);

        const CajasCapturadas capturadas;
        const TMyMessage mensajes;
        // An empty list picks the overload without values. Passing it to the other one would make
        // "Avance 50%d" fail for want of a value.
        if (valores.isEmpty())
            mensajes.ShowExcepcion(*excepcion, mensaje);
        else
            mensajes.ShowExcepcion(*excepcion, mensaje, valores);

        QCOMPARE(capturadas.cajas.size(), 1);
        QCOMPARE(capturadas.cajas[0].text, esperado);
        // Message, empty line, error and class make four lines, separated by CR LF.
        QCOMPARE(capturadas.cajas[0].text.split("\r\n").size(), 4);
        QCOMPARE(capturadas.cajas[0].caption, QString("Velora Pruebas"));
        QCOMPARE(capturadas.cajas[0].flags, 16);
    }

private:
    // A member because Qt does not take ownership of an installed translator, which must outlive
    // the tests that read button texts.
    QTranslator m_qt;
};

QTEST_MAIN(TstUMyMessage)
#include "tst_uMyMessage.moc"
