// velora-capturas-sender: pictures of the sender's windows on fixture data, for the docs.
//   velora-capturas-sender CARPETA   writes main-window.png, report-window.png,
//                                    campaign-log.png and notice-window.png into CARPETA.
#include "EscenarioVentana.h"

#include "fBitacora.h"
#include "fInformeEnvio.h"
#include "uAvisoCampaign.h"
#include "uAvisos.h"
#include "uAplicacionWexo.h"
#include "uCuentas.h"

#include <QAbstractItemView>
#include <QDir>
#include <QTest>
#include <QTextStream>

namespace {

Fixture::Datos datos()
{
    Fixture::Datos d;
    Fixture::Cuenta ventas = cuentaVentas(QStringLiteral("smtp.velora.test"), 587, 2);
    // Copied from the first account, so server, port and TLS mode stay the same and only the name
    // and address differ.
    Fixture::Cuenta avisos = ventas;
    avisos.nombre = QStringLiteral("Avisos");
    avisos.correo = QStringLiteral("avisos@velora.test");
    d.cuentas << ventas << avisos;
    d.opciones = {{QStringLiteral("Correos_Cambiar"), 20}};
    d.campaigns << Fixture::Campaign{QStringLiteral("Promoción de primavera"), 240, 1}
                << Fixture::Campaign{QStringLiteral("Boletín de marzo"), 85}
                << Fixture::Campaign{QStringLiteral("Invitación a la expo"), 12};
    return d;
}

// Some recipients sent, one refused: what a campaign looks like after a first block.
void primerBloque(const QString &archivo)
{
    // Changes the file directly, with no mail sent. Rows 1 to 6 become sent and row 7 refused, the
    // same 6 and 1 that main() later puts in the window's counters and in the notice.
    Fixture::ejecutar(archivo, QStringLiteral(
        "update Correos set Status = 1, Error = 0, FechaEnvio = '2026-03-12 10:15:00.000', "
        "Mensaje = 'Enviado el jue. 12-mar.-2026 10:15', Enviado_Desde = 'ventas@velora.test' "
        "where Tipo_Mail = 0 and rowid <= 6"));
    Fixture::ejecutar(archivo, QStringLiteral(
        "update Correos set Status = 2, Error = 1, TipoError = '550', "
        "Mensaje = '550 5.1.1 El buzón no existe' where Tipo_Mail = 0 and rowid = 7"));
    // Status 3 is the one the campaign log shows as "Enviada con errores", which fits the refused
    // row above.
    Fixture::ejecutar(archivo, QStringLiteral("update Campaigns set Status = 3, Fecha_Enviado = '2026-03-12 10:15:00.000'"));
}

// Returns false when the image can't be written, for instance because the folder doesn't exist;
// nothing here creates it. The wait runs the event loop, so pending layout and paint events are
// handled before the grab.
bool guardar(QWidget &ventana, const QString &archivo)
{
    QTest::qWait(150); // let the layouts and the paint settle
    return ventana.grab().save(archivo);
}

} // namespace

int main(int argc, char *argv[])
{
    TAplicacionWexo app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "Uso: velora-capturas-sender CARPETA\n";
        return 2;
    }
    const QDir carpeta(QString::fromLocal8Bit(argv[1]));
    // Must come before the data module is built and used: without a session bus there is no
    // notification service to take the message, so it appears in the notice window that is
    // pictured last.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    EscenarioVentana e(datos());
    e.fechasEnOrden();
    // The file is changed before w.Abrir(), so the window opens on a campaign that is already
    // partly sent.
    primerBloque(e.resultado.campaigns.first().archivo);
    TfrmMainWexo &w = *e.ventana;

    // The main window after a first block: accounts loaded, counters, the report.
    e.dm.AbrirBase(QStringLiteral("Pruebas.sdb"));
    w.Abrir();
    w.ActualizarCuentas();
    w.setIDCuenta(e.dm.Cuentas()->ID());
    // Six rounds, one for each row that primerBloque() marked as sent; the single ErrorMas() after
    // them stands for the refused row.
    for (int i = 0; i < 6; ++i) {
        e.dm.AumentarCorreoDia();
        w.CorrectoMas();
    }
    w.ErrorMas();
    w.ActualizarCuentasCorreo(6);
    // A fixed report with fixed times, so the picture doesn't depend on a real run or on the
    // clock.
    const QStringList informe = {
        QStringLiteral("Se inicio el envío 12-mar-2026 10:14."),
        QStringLiteral("Conectando a ventas@velora.test en smtp.velora.test"),
        QStringLiteral("Enviando (10:14:58) \"Novedades para [NOMBRE]\" para \"Ana López\""),
        QStringLiteral("Esperando 1 para el siguiente correo."),
        QStringLiteral("Error en el correo: 550 5.1.1 El buzón no existe"),
        QStringLiteral("Error al enviar: 550 5.1.1 El buzón no existe"),
        QStringLiteral("Finalizó el envío 12-mar-2026 10:15."),
        QStringLiteral("***"),
        QString(),
        QStringLiteral("Finalizado, esperando siguiente campaña."),
    };
    for (const QString &linea : informe)
        w.AgregarLog(linea);
    w.setMsg(QStringLiteral("Finalizado, esperando siguiente campaña."));
    bool bien = guardar(w, carpeta.filePath(QStringLiteral("main-window.png")));

    // The click creates the report window as a child of the main window, which is how findChild
    // gets it. If none is found, the run counts as failed but goes on to the next picture.
    w.btnVerErroresClick();
    if (auto *frm = w.findChild<TfrmInformeEnvio *>())
        bien = guardar(*frm, carpeta.filePath(QStringLiteral("report-window.png"))) && bien;
    else
        bien = false;

    // On the stack although it has a parent: it is declared after the scenario, so it is destroyed
    // first and the main window never deletes it.
    TfrmBitacora bitacora(e.dm, &w);
    bitacora.setBarra(false);
    // The log window wants the bare campaign name: the part after the last slash, less the four
    // characters of the extension. A path ending in "Promo.sdb" would give "Promo".
    bitacora.setNombreCampaign(e.resultado.campaigns.first().archivo.section(u'/', -1).chopped(4));
    bitacora.show();
    // guardar() stands before && so this picture is still written when an earlier one failed; the
    // other way round it would be skipped.
    bien = guardar(bitacora, carpeta.filePath(QStringLiteral("campaign-log.png"))) && bien;
    bitacora.hide();

    // The numbers agree with the fixture: 240 recipients less 6 sent and 1 refused leave 233.
    e.dm.MostrarNotificacion(TfrmMainWexo::TextoTitulo(), QStringLiteral("La campaña finalizo"),
                             AvisoCampaign::Texto(QStringLiteral("Promoción de primavera"), 233, 6, 1));
    if (TVentanaAviso *aviso = e.ventanaAviso())
        bien = guardar(*aviso, carpeta.filePath(QStringLiteral("notice-window.png"))) && bien;
    else
        bien = false;

    if (!bien)
        err << "No se pudieron guardar las imágenes en " << carpeta.path() << "\n";
    return bien ? 0 : 1;
}
