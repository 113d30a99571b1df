/*
 * Drives the campaign log window over a real campaign file and checks what it shows and what it
 * writes back. A test builds a Bitacora, usually alters the file with SQL, and then calls abrir(),
 * because the window shows the rows as they were when it read them. Widgets are reached by object
 * name, and their state is compared with the grid's model. Tests that change rows also query the
 * file itself, so a change that shows on screen but isn't saved fails.
 */
#include "VeloraFixture.h"

#include "fBitacora.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Month names in Spanish whatever the system's locale.
QString fecha(int dia)
{
    // The day is padded to two digits, so fecha(5) gives "05-mar-2024". Month and year are fixed,
    // so test dates have to fall in March 2024.
    return QStringLiteral("%1-mar-2024").arg(dia, 2, 10, QLatin1Char('0'));
}

QStringList correos(std::initializer_list<int> numeros)
{
    QStringList filas;
    for (int n : numeros)
        filas << QStringLiteral("para%1@velora.test|0").arg(n);
    return filas;
}

// One campaign "Promo" with `destinatarios` To recipients para1..N@velora.test, rows 1..N.
struct Bitacora
{
    explicit Bitacora(int destinatarios)
    {
        Fixture::Datos datos;
        datos.campaigns = {{QStringLiteral("Promo"), destinatarios}};
        archivo = Fixture::crear(entorno.dm, datos).campaigns.constFirst().archivo;
        entorno.cajas.clear(); // the module's own notices at start
    }

    // Opens the window on the file as it is now.
    TfrmBitacora &abrir()
    {
        // Replaces any window opened before, so references from an earlier call are no longer
        // valid. The helpers below that look into the window need this call first, since ventana
        // is null until then.
        ventana = std::make_unique<TfrmBitacora>(entorno.dm);
        ventana->setNombreCampaign(QStringLiteral("Promo"));
        return *ventana;
    }

    QTableView *grid() const { return ventana->findChild<QTableView *>(QStringLiteral("grdCorreos")); }
    QString etiqueta(const char *nombre) const { return ventana->findChild<QLabel *>(QLatin1String(nombre))->text(); }

    // Finds a column by its header text, so the tests don't depend on column order. Returns -1
    // when no header matches.
    int columna(const QString &titulo) const
    {
        const QAbstractItemModel *modelo = grid()->model();
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (modelo->headerData(c, Qt::Horizontal).toString() == titulo)
                return c;
        return -1;
    }

    QVariant celda(int fila, const QString &titulo, int rol = Qt::DisplayRole) const
    {
        return grid()->model()->index(fila, columna(titulo)).data(rol);
    }

    // Makes the row current, which is the row that resend and delete act on. Rows count from 0
    // here, while the file's rowid and the navigator label count from 1.
    void seleccionar(int fila) const
    {
        grid()->setCurrentIndex(grid()->model()->index(fila, columna(QStringLiteral("Correo"))));
    }

    // Goes to the file and not to the grid, to show what was really saved.
    QStringList filas() const
    {
        return Fixture::filas(archivo, QStringLiteral("select Correo, Status from Correos order by rowid"));
    }

    // Members are destroyed in reverse order, so the window goes before the data module it was
    // built on. Keep entorno first and ventana last.
    Fixture::Entorno entorno;
    QString archivo;
    std::unique_ptr<TfrmBitacora> ventana;
};

} // namespace

class TestBitacora : public QObject
{
    Q_OBJECT

private slots:
    void headerShowsTheCampaign_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("enviado");
        QTest::addColumn<QString>("textoEnviado");
        QTest::addColumn<QString>("textoStatus");
        // 1899-12-30 is day zero of Delphi-style dates and means no date; it must read as not
        // finished, like the empty text in the last row.
        QTest::newRow("nunca enviada") << 0 << QStringLiteral("1899-12-30 00:00:00.000")
                                       << QStringLiteral("Aun no se ha terminado su envío")
                                       << QStringLiteral("Pendiente por enviar");
        QTest::newRow("con errores") << 3 << QStringLiteral("2024-03-05 18:30:00.000")
                                     << QStringLiteral("Enviada: %1").arg(fecha(5))
                                     << QStringLiteral("Enviada con errores");
        // A status without a known text leaves the label empty instead of showing the number.
        QTest::newRow("estado desconocido") << 9 << QString() << QStringLiteral("Aun no se ha terminado su envío")
                                            << QString();
    }

    void headerShowsTheCampaign()
    {
        QFETCH(int, status);
        QFETCH(QString, enviado);
        QFETCH(QString, textoEnviado);
        QFETCH(QString, textoStatus);
        Bitacora b(3);
        Fixture::ejecutar(b.archivo, QStringLiteral("update Campaigns set Status = %1, "
                                                    "Fecha = '2024-03-01 09:00:00.000', Fecha_Enviado = '%2'")
                                         .arg(status)
                                         .arg(enviado));
        b.abrir().setBarra(false);

        QCOMPARE(b.etiqueta("lblCampaign"), QStringLiteral("Promo"));
        QCOMPARE(b.etiqueta("lblFecha"), QStringLiteral("Fecha: %1").arg(fecha(1)));
        QCOMPARE(b.etiqueta("lblFechaEnviado"), textoEnviado);
        QCOMPARE(b.etiqueta("lblStatus"), textoStatus);
        QCOMPARE(b.etiqueta("lblNavegador"), QStringLiteral("1 de 3"));
        QVERIFY(!b.ventana->Barra());
        // isHidden() and not !isVisible(): the window itself is never shown, so isVisible() would
        // be false whether or not the bar had been turned off.
        QVERIFY(b.ventana->findChild<QWidget *>(QStringLiteral("pnlBarra"))->isHidden());
    }

    void missingCampaignThrows()
    {
        Bitacora b(1);
        // Built directly because abrir() would load "Promo", which does exist.
        TfrmBitacora ventana(b.entorno.dm);
        QVERIFY_THROWS_EXCEPTION(std::exception, ventana.setNombreCampaign(QStringLiteral("No existe")));
    }

    void statusTextAndColour_data()
    {
        QTest::addColumn<QString>("valor"); // as SQL
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QColor>("color"); // invalid: the grid's own
        // QColor takes the number as RGB and ignores the alpha part, so 0x2980B9 is an opaque blue
        // (41, 128, 185).
        QTest::newRow("por enviar") << QStringLiteral("0") << QStringLiteral("Por enviar") << QColor(0x2980B9);
        QTest::newRow("enviado") << QStringLiteral("1") << QStringLiteral("Enviado") << QColor(0x16A085);
        QTest::newRow("error") << QStringLiteral("2") << QStringLiteral("Error") << QColor(0xC0392B);
        // A value without a name of its own is shown as it is stored, and the row keeps the grid's
        // colour.
        QTest::newRow("otro número") << QStringLiteral("7") << QStringLiteral("7") << QColor();
        QTest::newRow("texto") << QStringLiteral("'pendiente'") << QStringLiteral("pendiente") << QColor();
        QTest::newRow("nulo") << QStringLiteral("null") << QString() << QColor();
    }

    void statusTextAndColour()
    {
        QFETCH(QString, valor);
        QFETCH(QString, texto);
        QFETCH(QColor, color);
        Bitacora b(1);
        // The value goes into the statement unquoted, which lets the rows store a number, a quoted
        // text or null. No where clause is needed with a single recipient.
        Fixture::ejecutar(b.archivo, QStringLiteral("update Correos set Status = %1").arg(valor));
        b.abrir();

        QCOMPARE(b.celda(0, QStringLiteral("Status")).toString(), texto);
        // The colour belongs to the whole row, so columns other than Status are checked too. When
        // the model gives no colour, value<QColor>() yields an invalid one, which equals the
        // QColor() of the data rows.
        for (const char *columna : {"Status", "Correo", "Enviado el"})
            QCOMPARE(b.celda(0, QLatin1String(columna), Qt::ForegroundRole).value<QColor>(), color);
    }

    void resendMarksTheRowToSend()
    {
        Bitacora b(3);
        Fixture::ejecutar(b.archivo, QStringLiteral("update Correos set Status = 2, Error = 1, "
                                                    "Mensaje = '550 buzón lleno', TipoError = 'Rcpt' where rowid = 2"));
        TfrmBitacora &ventana = b.abrir();
        // Grid row 1 is rowid 2, the failed one, and the navigator calls it "2 de 3".
        b.seleccionar(1);
        QCOMPARE(b.etiqueta("lblNavegador"), QStringLiteral("2 de 3"));
        QCOMPARE(b.celda(1, QStringLiteral("Status")).toString(), QStringLiteral("Error"));
        QCOMPARE(b.celda(1, QStringLiteral("Correo"), Qt::ToolTipRole).toString(), QStringLiteral("550 buzón lleno"));

        ventana.findChild<QToolButton *>(QStringLiteral("btnReenviar"))->click();

        QCOMPARE(b.celda(1, QStringLiteral("Status")).toString(), QStringLiteral("Por enviar"));
        QCOMPARE(b.celda(1, QStringLiteral("Status"), Qt::ForegroundRole).value<QColor>(), QColor(0x2980B9));
        // Read from the file: row 2 is back to status 0 and its neighbours are untouched.
        QCOMPARE(b.filas(), correos({1, 2, 3}));
        // The outcome of the failed attempt stays for the record.
        QCOMPARE(Fixture::filas(b.archivo, QStringLiteral("select Error, Mensaje from Correos where rowid = 2")),
                 QStringList({QStringLiteral("1|550 buzón lleno")}));
        // Resending asks nothing, unlike deleting.
        QCOMPARE(b.entorno.cajas.count(), 0);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<QStringList>("quedan");
        QTest::addColumn<QString>("navegador");
        // With the middle row of three gone, para3 moves up into its place and stays current,
        // hence "2 de 2".
        QTest::newRow("sí") << int(MB::IdYes) << correos({1, 3}) << QStringLiteral("2 de 2");
        QTest::newRow("no") << int(MB::IdNo) << correos({1, 2, 3}) << QStringLiteral("2 de 3");
    }

    void deleteAsksFirst()
    {
        QFETCH(int, respuesta);
        QFETCH(QStringList, quedan);
        QFETCH(QString, navegador);
        Bitacora b(3);
        TfrmBitacora &ventana = b.abrir();
        b.seleccionar(1);
        // Set before the action, because trigger() runs the question and the deletion before it
        // returns.
        b.entorno.cajas.setAnswer(respuesta);

        ventana.findChild<QAction *>(QStringLiteral("mnEliminar"))->trigger();

        QCOMPARE(b.entorno.cajas.count(), 1);
        QCOMPARE(b.entorno.cajas.last().text, QStringLiteral("¿Eliminar este correo?"));
        QCOMPARE(b.entorno.cajas.last().caption, QStringLiteral("Campaña"));
        QCOMPARE(b.entorno.cajas.last().flags, 308);
        QCOMPARE(b.filas(), quedan);
        QCOMPARE(b.grid()->model()->rowCount(), quedan.size());
        QCOMPARE(b.etiqueta("lblNavegador"), navegador);
        // Holds for both answers: after a yes, index 1 is the row that moved up; after a no, it is
        // the row that was selected.
        QCOMPARE(b.grid()->currentIndex().row(), 1);
    }

    void refreshReadsTheFileAgain()
    {
        Bitacora b(2);
        TfrmBitacora &ventana = b.abrir();
        // The sender, on a connection of its own, sends the first mail meanwhile.
        Fixture::ejecutar(b.archivo, QStringLiteral("update Correos set Status = 1, Mensaje = 'Enviado el 05/03/2024' "
                                                    "where rowid = 1"));
        // The window still shows what it read on opening; a change made in the file doesn't reach
        // it until the refresh.
        QCOMPARE(b.celda(0, QStringLiteral("Status")).toString(), QStringLiteral("Por enviar"));

        ventana.findChild<QToolButton *>(QStringLiteral("btnActualizar"))->click();

        QCOMPARE(b.celda(0, QStringLiteral("Status")).toString(), QStringLiteral("Enviado"));
        QCOMPARE(b.etiqueta("lblNavegador"), QStringLiteral("1 de 2"));
        QCOMPARE(b.grid()->currentIndex().row(), 0);
    }
};

QTEST_MAIN(TestBitacora)
#include "tst_bitacora.moc"
