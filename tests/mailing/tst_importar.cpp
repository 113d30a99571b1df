#include "ModuloPrueba.h"
#include "PeerProcess.h"

#include "dImportar.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "fImportar.h"
#include "sheet/ParallelRows.h"
#include "sheet/Workbook.h"
#include "uGral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// The workbooks, written by openpyxl, xlwt and by hand (tests/mailing/libros_prueba.py).
QString g_libros;

QString libro(const QString &nombre)
{
    return g_libros + u'/' + nombre;
}

QVariantList fila(Sheet::Workbook &book, const QString &hoja, int numero)
{
    QVariantList celdas;
    book.readRows(hoja, [&](int n, const QVariantList &c) {
        if (n == numero)
            celdas = c;
        return n < numero;
    });
    return celdas;
}

QList<int> numerosDeFila(Sheet::Workbook &book, const QString &hoja)
{
    QList<int> numeros;
    book.readRows(hoja, [&](int n, const QVariantList &) {
        numeros << n;
        return true;
    });
    return numeros;
}

const TColumnaEmpresa &columna(const QString &nombre)
{
    for (const TColumnaEmpresa &c : ColumnasEmpresas()) {
        if (c.nombre == nombre)
            return c;
    }
    qFatal("no column %s", qPrintable(nombre));
}

// Every row of Empresas: the columns asked for, as text, '|' separated.
QStringList empresas(BasePrueba &base, const QString &columnas)
{
    Db::Statement q(base.dm.Conexion(), QStringLiteral("select %1 from Empresas order by rowid").arg(columnas));
    QStringList filas;
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < q.columnCount(); ++i)
            valores << (q.isNull(i) ? QStringLiteral("<null>") : q.text(i));
        filas << valores.join(u'|');
    }
    return filas;
}

// A sheet of a workbook opened as a user would: the columns named like company columns
// come pre-mapped.
void mapearHoja(TdmImportar &dm, const QString &archivo, const QString &hoja)
{
    QVERIFY(dm.AbrirExcel(archivo));
    QVERIFY(dm.AbrirHojaExcel(hoja));
    QStringList campos;
    QVERIFY(dm.ObtenerCamposHojaExcel(campos));
    dm.memImportar()->Llenar(ColumnasEmpresas());
    dm.memImportar()->AsignarCamposIguales(campos);
}

// The sheet "Clientes" mapped as a user would: the columns named like company columns come
// pre-mapped, the others are chosen.
void mapearClientes(TdmImportar &dm, const QString &archivo)
{
    mapearHoja(dm, archivo, QStringLiteral("Clientes"));
    if (QTest::currentTestFailed())
        return;
    TMapeoImportar *mapeo = dm.memImportar();
    const QList<QPair<QString, QString>> elegidos = {{"NUMERO_TRABAJADORES", "Empleados"},
                                                     {"FECHA_ACTUALIZACION", "Actualizado"},
                                                     {"EJECUTIVO_EMAIL_1", "Correo"}};
    for (const auto &[campo, excel] : elegidos) {
        for (int i = 0; i < mapeo->rowCount(); ++i) {
            if (mapeo->Filas().at(i).CampoDirectorio == campo)
                mapeo->setCampoExcel(i, excel);
        }
    }
}

const QString ColumnasRevisadas = QStringLiteral(
    "RAZON_SOCIAL, CIUDAD_MUNICIPIO, NUMERO_TRABAJADORES, EXPORTADOR, FECHA_ACTUALIZACION, EJECUTIVO_EMAIL_1, CP, ORIGEN, "
    "EJECUTIVO_EMAIL_STATUS_1 + EJECUTIVO_EMAIL_STATUS_2 + EJECUTIVO_EMAIL_STATUS_3 + EJECUTIVO_EMAIL_STATUS_4 + "
    "EJECUTIVO_EMAIL_STATUS_5 + EJECUTIVO_EMAIL_STATUS_6");

QStringList empresasEsperadas()
{
    const QString largo = QStringLiteral("Distribuidora ") + QString(241, QChar(0xF1)); // cut to 255
    return {QStringLiteral("Pañalería Güero S.A. de C.V.|Ciudad de México|25|1|2024-03-15 10:30:00.000|ventas@guero.mx|6600|Importado|6"),
            QStringLiteral("Café Ñandú|Mérida|3|0|2023-01-02 00:00:00.000|hola@nandu.mx|<null>|Importado|6"),
            largo + QStringLiteral("|Monterrey|1250|1|2022-06-05 00:00:00.000|compras@norte.mx|64000|Importado|6")};
}

// Runs Importar, handing its dialog to `conducir` once it is up.
bool importarConDialogo(BasePrueba &base, const std::function<void(TfrmImportar *)> &conducir)
{
    TImportador *importador = base.dm.Importador();
    const QMetaObject::Connection c = QObject::connect(
        importador->dmImportar(), &TdmImportar::DialogoMostrado, [&](TfrmImportar *dialogo) {
            QTimer::singleShot(0, dialogo, [=] {
                conducir(dialogo);
                if (dialogo->isVisible()) // a failed check left it open
                    dialogo->reject();
            });
        });
    const bool resultado = importador->Importar();
    QObject::disconnect(c);
    return resultado;
}

template<typename T>
T *hijo(QWidget *dialogo, const char *nombre)
{
    T *control = dialogo->findChild<T *>(QLatin1String(nombre));
    if (!control)
        qFatal("no control %s", nombre);
    return control;
}

void escribirLibro(TfrmImportar *dialogo, const QString &ruta)
{
    auto *bedLibro = hijo<QLineEdit>(dialogo, "bedLibro");
    bedLibro->setFocus();
    bedLibro->setText(ruta);
    QTest::keyClick(bedLibro, Qt::Key_Return); // typed, not browsed
}

} // namespace

class TestImportar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        static QTemporaryDir carpeta;
        g_libros = carpeta.path();
        const QString script = PeerProcess::peersDir() + QStringLiteral("/../mailing/libros_prueba.py");
        QProcess python;
        python.setProcessChannelMode(QProcess::ForwardedChannels);
        python.start(PeerProcess::python(), {script, g_libros});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
    }

    // --- reading ------------------------------------------------------------------------

    void lectores_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QStringList>("hojas");
        QTest::newRow("xlsx (openpyxl)") << "Clientes.xlsx" << QStringList{"Clientes", "Hoja vacía"};
        QTest::newRow("xls (xlwt)") << "Clientes.xls" << QStringList{"Clientes", "Otra"};
    }

    void lectores()
    {
        QFETCH(QString, archivo);
        QFETCH(QStringList, hojas);
        const std::unique_ptr<Sheet::Workbook> book = Sheet::Workbook::open(libro(archivo));
        QVERIFY(book);
        QCOMPARE(book->sheetNames(), hojas);
        const QString hoja = hojas.first();
        QCOMPARE(book->rowCount(hoja), 6);
        QCOMPARE(numerosDeFila(*book, hoja), QList<int>({1, 2, 3, 5, 6})); // the gap at row 4 is no row
        QCOMPARE(fila(*book, hoja, 1).value(1).toString(), QStringLiteral("ciudad_municipio"));
        const QVariantList primera = fila(*book, hoja, 2);
        QCOMPARE(primera.value(0).toString(), QStringLiteral("Pañalería Güero S.A. de C.V."));
        QCOMPARE(primera.value(2).toDouble(), 25.0);
        QCOMPARE(ConvertirCelda(columna("EXPORTADOR"), primera.value(3)), QVariant(true));
        QCOMPARE(primera.value(4).toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC));
        QCOMPARE(fila(*book, hoja, 3).value(3).toBool(), false);
        QVERIFY(numerosDeFila(*book, hojas.last()).isEmpty());
    }

    // As Excel writes: shared texts with rich runs and phonetic guides, no cell references,
    // the 1904 date system, a custom date format and a number format that only looks like one.
    void libroComoExcel()
    {
        const std::unique_ptr<Sheet::Workbook> book = Sheet::Workbook::open(libro(QStringLiteral("Compartido.xlsx")));
        QCOMPARE(book->sheetNames(), QStringList{"Directorio"});
        QCOMPARE(book->rowCount(QStringLiteral("Directorio")), 2); // no extent recorded: counted
        QCOMPARE(fila(*book, QStringLiteral("Directorio"), 1), QVariantList({"Razon_Social", "Alta", 1.0}));
        QCOMPARE(fila(*book, QStringLiteral("Directorio"), 2),
                 QVariantList({"Ferretería Ávila", QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC), 2.5, "x"}));
    }

    void librosDefectuosos_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("cortado") << "Cortado.xlsx" << "El libro \"Cortado.xlsx\" está dañado o incompleto";
        QTest::newRow("no es hoja de cálculo") << "Texto.xlsx" << "El archivo \"Texto.xlsx\" no es un libro de Microsoft Excel.";
        QTest::newRow("cifrado") << "Cifrado.xlsx" << "El libro \"Cifrado.xlsx\" está protegido con contraseña";
        QTest::newRow("xls cifrado") << "Cifrado.xls" << "El libro \"Cifrado.xls\" está protegido con contraseña";
        QTest::newRow("xls cortado") << "Cortado.xls" << "El libro \"Cortado.xls\" está dañado o incompleto";
        QTest::newRow("sin textos compartidos") << "SinTextos.xlsx"
                                                << "El libro \"SinTextos.xlsx\" está dañado o incompleto";
        QTest::newRow("no existe") << "Falta.xlsx" << "No se encontró el libro \"Falta.xlsx\".";
    }

    void librosDefectuosos()
    {
        QFETCH(QString, archivo);
        QFETCH(QString, mensaje);
        try {
            const std::unique_ptr<Sheet::Workbook> book = Sheet::Workbook::open(libro(archivo));
            for (const QString &hoja : book->sheetNames())
                book->readRows(hoja, [](int, const QVariantList &) { return true; });
            QFAIL("read without an error");
        } catch (const Sheet::Error &e) {
            QVERIFY2(e.message().startsWith(mensaje), qPrintable(e.message()));
        }
    }

    // Parsed on a thread of its own: every row arrives in order, an early stop does not wait
    // for the rest, and damage found midway arrives after the rows before it.
    void filasEnParalelo()
    {
        const std::unique_ptr<Sheet::Workbook> grande = Sheet::Workbook::open(libro(QStringLiteral("Grande.xlsx")));
        QCOMPARE(grande->rowCount(QStringLiteral("Empresas")), 5001); // no extent recorded: counted
        {
            Sheet::ParallelRows filas(*grande, QStringLiteral("Empresas"));
            int numero = 0;
            QVariantList celdas;
            int esperado = 1;
            while (filas.next(numero, celdas)) {
                QCOMPARE(numero, esperado++);
                if (numero > 1)
                    QCOMPARE(celdas.value(1).toInt(), numero - 1);
            }
            QCOMPARE(esperado, 5002);
        }
        {
            Sheet::ParallelRows filas(*grande, QStringLiteral("Empresas"));
            int numero = 0;
            QVariantList celdas;
            QVERIFY(filas.next(numero, celdas)); // then dropped while the reader is ahead
        }
        const std::unique_ptr<Sheet::Workbook> danado = Sheet::Workbook::open(libro(QStringLiteral("Danado.xlsx")));
        Sheet::ParallelRows filas(*danado, QStringLiteral("Directorio"));
        int numero = 0;
        QVariantList celdas;
        QList<int> leidas;
        try {
            while (filas.next(numero, celdas))
                leidas << numero;
            QFAIL("read a damaged sheet to its end");
        } catch (const Sheet::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("El libro \"Danado.xlsx\" está dañado o incompleto")),
                     qPrintable(e.message()));
        }
        QCOMPARE(leidas, QList<int>({1, 2, 3}));
    }

    void otraExtensionNoAbre()
    {
        QVERIFY(!Sheet::Workbook::open(libro(QStringLiteral("Clientes.csv"))));
    }

    // --- conversion ---------------------------------------------------------------------

    void convertirCelda_data()
    {
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QVariant>("celda");
        QTest::addColumn<QVariant>("esperado");
        QTest::addColumn<QString>("error"); // the start of the reason when it fails
        const QVariant nulo;
        QTest::newRow("texto recortado") << "RAZON_SOCIAL" << QVariant("  Ácido  ") << QVariant("Ácido") << "";
        QTest::newRow("texto vacío") << "RAZON_SOCIAL" << QVariant("   ") << nulo << "";
        QTest::newRow("texto Null") << "RAZON_SOCIAL" << QVariant("Null") << nulo << "";
        QTest::newRow("número a texto") << "CP" << QVariant(6600.0) << QVariant("6600") << "";
        QTest::newRow("decimal a texto") << "OBSERVACIONES" << QVariant(2.25) << QVariant("2.25") << "";
        QTest::newRow("lógico a texto") << "OBSERVACIONES" << QVariant(true) << QVariant("True") << "";
        QTest::newRow("fecha a texto") << "OBSERVACIONES" << QVariant(QDateTime(QDate(2022, 6, 5), QTime(0, 0), Qt::UTC))
                                       << QVariant("05/06/2022") << "";
        QTest::newRow("entero") << "NUMERO_TRABAJADORES" << QVariant(25.0) << QVariant(qint64(25)) << "";
        QTest::newRow("entero con miles") << "NUMERO_TRABAJADORES" << QVariant("1,250") << QVariant(qint64(1250)) << "";
        QTest::newRow("entero con decimales") << "NUMERO_TRABAJADORES" << QVariant(3.5) << nulo
                                              << "\"3.5\" no es un número entero";
        QTest::newRow("entero de palabra") << "Calificacion" << QVariant("muchos") << nulo
                                           << "\"muchos\" no es un número entero";
        QTest::newRow("lógico True") << "EXPORTADOR" << QVariant("True") << QVariant(true) << "";
        QTest::newRow("lógico Verdadero") << "IMPORTADOR" << QVariant("Verdadero") << QVariant(true) << "";
        QTest::newRow("lógico Sí") << "IMPORTADOR" << QVariant("Sí") << QVariant(true) << "";
        QTest::newRow("lógico no") << "IMPORTADOR" << QVariant("no") << QVariant(false) << "";
        QTest::newRow("lógico número") << "IMPORTADOR" << QVariant(0.0) << QVariant(false) << "";
        QTest::newRow("lógico dudoso") << "IMPORTADOR" << QVariant("quizá") << nulo << "\"quizá\" no es un valor lógico";
        QTest::newRow("fecha dd/mm/aaaa") << "FECHA_ACTUALIZACION" << QVariant("05/06/2022")
                                          << QVariant("2022-06-05 00:00:00.000") << "";
        QTest::newRow("fecha del libro") << "FECHA_ACTUALIZACION"
                                         << QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC))
                                         << QVariant("2024-03-31 02:30:00.000") << "";
        QTest::newRow("fecha de serie") << "FECHA_ACTUALIZACION" << QVariant(45366.4375)
                                        << QVariant("2024-03-15 10:30:00.000") << "";
        QTest::newRow("fecha antes de la cero") << "FECHA_ACTUALIZACION" << QVariant(-1.25)
                                                << QVariant("1899-12-28 18:00:00.000") << "";
        QTest::newRow("fecha de palabra") << "FECHA_ACTUALIZACION" << QVariant("ayer") << nulo << "\"ayer\" no es una fecha";
        QTest::newRow("fecha de lógico") << "FECHA_ACTUALIZACION" << QVariant(true) << nulo << "\"true\" no es una fecha";
    }

    void convertirCelda()
    {
        QFETCH(QString, columna);
        QFETCH(QVariant, celda);
        QFETCH(QVariant, esperado);
        QFETCH(QString, error);
        try {
            QCOMPARE(ConvertirCelda(::columna(columna), celda), esperado);
            QVERIFY2(error.isEmpty(), "converted a cell that should fail");
        } catch (const EImportacion &e) {
            QVERIFY2(!error.isEmpty() && e.Mensaje().startsWith(error), qPrintable(e.Mensaje()));
        }
    }

    void textoLargoSeCorta()
    {
        int cortadoDe = 0;
        const QVariant valor = ConvertirCelda(columna(QStringLiteral("CP")), QStringLiteral("1234567"), &cortadoDe);
        QCOMPARE(valor, QVariant("123456"));
        QCOMPARE(cortadoDe, 7);
    }

    // --- importing ----------------------------------------------------------------------

    void columnasOfrecidas()
    {
        BasePrueba base;
        TMapeoImportar *mapeo = base.dm.Importador()->dmImportar()->memImportar();
        mapeo->Llenar(ColumnasEmpresas());
        QCOMPARE(mapeo->rowCount(), 62); // every column of Empresas but the rowid
        QCOMPARE(mapeo->Filas().first().CampoMostrar, QStringLiteral("Razón social"));
        QCOMPARE(mapeo->Filas().at(6).CampoMostrar, QStringLiteral("CP")); // no label: its name
        QCOMPARE(mapeo->Filas().last().CampoDirectorio, QStringLiteral("OBSERVACIONES"));
        QVERIFY(std::none_of(mapeo->Filas().cbegin(), mapeo->Filas().cend(), [](const auto &f) { return f.Usar; }));
    }

    // Mixtas: rows 3 to 5 are empty each in its own way, row 6 has two cells that do not
    // convert, and rows 8 and 9, after the last one used, are no rows of the sheet's data.
    void importarLibro_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<int>("registros");      // rows below the header, as the sheet's extent says
        QTest::addColumn<QList<int>>("cuentas"); // imported, left out, empty, cut
        QTest::addColumn<QStringList>("filas");
        QTest::addColumn<QStringList>("bitacora"); // below its heading
        const QStringList bitacoraClientes = {
            "Fila 6, columna \"RAZON_SOCIAL\" (Razón social): el texto de 304 caracteres se cortó a 255.",
            "Resumen: 3 filas importadas, 0 filas no importadas por errores, 2 filas vacías omitidas, 1 texto cortado."};
        const QStringList filasMixtas = {"Uno|<null>|5|<null>|2024-01-02 00:00:00.000|uno@velora.test|<null>|Importado|6",
                                         "Tres|<null>|7|<null>|2022-06-05 00:00:00.000|tres@velora.test|<null>|Importado|6"};
        const QStringList bitacoraMixtas = {
            "Fila 6, columna \"Empleados\" (Número de trabajadores): \"muchos\" no es un número entero; la fila no se importó.",
            "Fila 6, columna \"Actualizado\" (Actualizado el): \"ayer\" no es una fecha (dd/mm/aaaa); la fila no se importó.",
            "Resumen: 2 filas importadas, 1 fila no importada por errores, 3 filas vacías omitidas, 0 textos cortados."};
        QTest::newRow("xlsx") << "Clientes.xlsx" << 5 << QList<int>{3, 0, 2, 1} << empresasEsperadas()
                              << bitacoraClientes;
        QTest::newRow("xls") << "Clientes.xls" << 5 << QList<int>{3, 0, 2, 1} << empresasEsperadas() << bitacoraClientes;
        QTest::newRow("filas malas y vacías, xlsx") << "Mixtas.xlsx" << 8 << QList<int>{2, 1, 3, 0} << filasMixtas
                                                    << bitacoraMixtas;
        QTest::newRow("filas malas y vacías, xls") << "Mixtas.xls" << 8 << QList<int>{2, 1, 3, 0} << filasMixtas
                                                   << bitacoraMixtas;
    }

    void importarLibro()
    {
        QFETCH(QString, archivo);
        QFETCH(int, registros);
        QFETCH(QList<int>, cuentas);
        QFETCH(QStringList, filas);
        QFETCH(QStringList, bitacora);
        BasePrueba base;
        QDir().mkpath(base.home.dataFolder());
        TdmImportar &dm = *base.dm.Importador()->dmImportar();
        mapearClientes(dm, libro(archivo));
        QCOMPARE(dm.RecordCount(), registros);

        QList<int> avance;
        const TResumenImportacion resumen = dm.ImportarFilas([&avance](int copiadas) { avance << copiadas; });
        QCOMPARE(QList<int>({resumen.importadas, resumen.conErrores, resumen.vacias, resumen.cortadas}), cuentas);
        QCOMPARE(avance.size(), resumen.importadas);
        QCOMPARE(avance.last(), resumen.importadas);
        QCOMPARE(empresas(base, ColumnasRevisadas), filas);

        QCOMPARE(dm.ArchivoBitacora(), base.home.dataFolder() + archivo + QStringLiteral(".log"));
        QFile log(dm.ArchivoBitacora());
        QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1), bitacora);
    }

    // A failure that is no row's: nothing is written, and the text says what to do.
    void fallaAjenaDeshaceTodo_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("hoja");
        QTest::addColumn<int>("paginasLibres"); // -1: no limit on the database's size
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("libro cortado a medias") << "Danado.xlsx" << "Directorio" << -1
                                                << "El libro \"Danado.xlsx\" está dañado o incompleto";
        QTest::newRow("disco lleno") << "Grande.xlsx" << "Empresas" << 4
                                     << "El disco donde está la base de datos \"Base.sdb\" está lleno.";
    }

    void fallaAjenaDeshaceTodo()
    {
        QFETCH(QString, archivo);
        QFETCH(QString, hoja);
        QFETCH(int, paginasLibres);
        QFETCH(QString, mensaje);
        BasePrueba base;
        QDir().mkpath(base.home.dataFolder());
        if (paginasLibres >= 0) {
            Db::Statement paginas(base.dm.Conexion(), QStringLiteral("pragma page_count"));
            QVERIFY(paginas.next());
            base.exec(QStringLiteral("pragma max_page_count = %1").arg(paginas.integer(0) + paginasLibres));
        }
        TdmImportar &dm = *base.dm.Importador()->dmImportar();
        mapearHoja(dm, libro(archivo), hoja);
        if (QTest::currentTestFailed())
            return;
        try {
            dm.ImportarFilas({});
            QFAIL("imported");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(mensaje), e.what());
        }
        QVERIFY(empresas(base, QStringLiteral("rowid")).isEmpty()); // the rows before it went back
        QFile log(dm.ArchivoBitacora());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().endsWith("Importación cancelada: no se importó ninguna fila.\n"));
    }

    void sinColumnasNoImporta()
    {
        BasePrueba base;
        TdmImportar &dm = *base.dm.Importador()->dmImportar();
        QVERIFY(dm.AbrirExcel(libro(QStringLiteral("Clientes.xlsx"))));
        QVERIFY(dm.AbrirHojaExcel(QStringLiteral("Clientes")));
        dm.memImportar()->Llenar(ColumnasEmpresas());
        QVERIFY_THROWS_EXCEPTION(EImportacion, dm.ImportarFilas({}));
        QVERIFY(empresas(base, QStringLiteral("rowid")).isEmpty());
    }

    // --- the dialog ---------------------------------------------------------------------

    void dialogoImporta()
    {
        BasePrueba base;
        base.dm.AbrirEmpresas(false);
        const bool importado = importarConDialogo(base, [](TfrmImportar *dialogo) {
            escribirLibro(dialogo, libro(QStringLiteral("Clientes.xlsx")));
            auto *cmbLibro = hijo<QComboBox>(dialogo, "cmbLibro");
            QVERIFY(cmbLibro->isEnabled());
            QCOMPARE(cmbLibro->count(), 2);
            QCOMPARE(dialogo->Msg(), QStringLiteral("Seleccione la hoja del Libro de Microsoft Excel"));
            cmbLibro->setCurrentIndex(0);
            QCOMPARE(dialogo->Msg(), QStringLiteral("Haga clic en Importar para iniciar ->"));

            TMapeoImportar *mapeo = qobject_cast<TMapeoImportar *>(
                hijo<QTableView>(dialogo, "grdExcel")->model());
            const auto filaDe = [mapeo](const char *campo) {
                for (int i = 0; i < mapeo->rowCount(); ++i) {
                    if (mapeo->Filas().at(i).CampoDirectorio == QLatin1String(campo))
                        return i;
                }
                return -1;
            };
            const int ciudad = filaDe("CIUDAD_MUNICIPIO");
            QCOMPARE(mapeo->Filas().at(ciudad).CampoExcel, QStringLiteral("ciudad_municipio")); // any case
            QVERIFY(mapeo->Filas().at(ciudad).Usar);
            mapeo->setData(mapeo->index(ciudad, TMapeoImportar::CampoExcel), QString(), Qt::EditRole);
            QVERIFY(!mapeo->Filas().at(ciudad).Usar);
            const int empleados = filaDe("NUMERO_TRABAJADORES");
            mapeo->setData(mapeo->index(empleados, TMapeoImportar::CampoExcel), QStringLiteral("Empleados"), Qt::EditRole);
            QVERIFY(mapeo->Filas().at(empleados).Usar);
            hijo<QPushButton>(dialogo, "btnGuardar")->click();
        });
        QVERIFY(importado);
        QCOMPARE(empresas(base, QStringLiteral("CIUDAD_MUNICIPIO, NUMERO_TRABAJADORES, ORIGEN")),
                 QStringList({"<null>|25|Importado", "<null>|3|Importado", "<null>|1250|Importado"}));
        QCOMPARE(base.dm.fdqEmpresas()->recordCount(), 3); // the company data set was refreshed
    }

    // As a user meets them: a file that is no workbook, one with a password (a text too long
    // for the bar, shown whole below it), a workbook cut off midway (nothing imported, the
    // dialog stays open), then a sheet with a bad row (the others imported, the counts told).
    void dialogoMuestraElError()
    {
        BasePrueba base;
        QDir().mkpath(base.home.dataFolder());
        const bool importado = importarConDialogo(base, [&base](TfrmImportar *dialogo) {
            auto *lblMsg = hijo<QLabel>(dialogo, "lblMsg");
            escribirLibro(dialogo, libro(QStringLiteral("Texto.xlsx")));
            QVERIFY(dialogo->Msg().startsWith(QStringLiteral("Error: El archivo \"Texto.xlsx\" no es un libro")));
            QVERIFY(!hijo<QComboBox>(dialogo, "cmbLibro")->isEnabled());

            escribirLibro(dialogo, libro(QStringLiteral("Cifrado.xls")));
            QVERIFY(dialogo->Msg().startsWith(QStringLiteral("Error: El libro \"Cifrado.xls\" está protegido con contraseña")));
            QVERIFY(lblMsg->isVisible());
            QVERIFY(lblMsg->wordWrap());
            QCOMPARE(lblMsg->text(), dialogo->Msg());
            QCoreApplication::sendPostedEvents(); // the layout, as the next pass of the event loop
            QVERIFY(lblMsg->width() <= dialogo->width());
            QVERIFY(lblMsg->heightForWidth(lblMsg->width()) <= lblMsg->height()); // every line shows

            escribirLibro(dialogo, libro(QStringLiteral("Danado.xlsx")));
            QVERIFY(!lblMsg->isVisible()); // a short text: in the bar again
            auto *cmbLibro = hijo<QComboBox>(dialogo, "cmbLibro");
            cmbLibro->setCurrentIndex(0);
            base.boxes.clear();
            hijo<QPushButton>(dialogo, "btnGuardar")->click();
            QVERIFY(dialogo->isVisible()); // stays open
            QVERIFY(dialogo->Msg().startsWith(QStringLiteral("Error: El libro \"Danado.xlsx\" está dañado")));
            QCOMPARE(base.boxes.count(), 1);
            QVERIFY(base.boxes.last().text.endsWith(QStringLiteral("No se importó ninguna fila.")));
            QVERIFY(hijo<QPushButton>(dialogo, "btnCancelar")->isEnabled());

            escribirLibro(dialogo, libro(QStringLiteral("Malo.xlsx")));
            cmbLibro->setCurrentIndex(0);
            auto *mapeo = qobject_cast<TMapeoImportar *>(hijo<QTableView>(dialogo, "grdExcel")->model());
            mapeo->setCampoExcel(17, QStringLiteral("Empleados")); // NUMERO_TRABAJADORES
            base.boxes.clear();
            hijo<QPushButton>(dialogo, "btnGuardar")->click();
            QVERIFY(!dialogo->isVisible()); // done
            QCOMPARE(base.boxes.count(), 1);
            const QString resumen = QStringLiteral(
                "1 fila importada, 1 fila no importada por errores, 0 filas vacías omitidas, 0 textos cortados.");
            QCOMPARE(base.boxes.last().text,
                     QStringLiteral("Importación terminada: %1\n\nLas filas no importadas están en la bitácora, con la "
                                    "fila, la columna y el motivo:\n%2")
                         .arg(resumen, base.home.dataFolder() + QStringLiteral("Malo.xlsx.log")));
            QFile log(base.home.dataFolder() + QStringLiteral("Malo.xlsx.log"));
            QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
            QVERIFY(QString::fromUtf8(log.readAll()).endsWith(QStringLiteral("Resumen: ") + resumen + u'\n'));
        });
        QVERIFY(importado);
        QCOMPARE(empresas(base, QStringLiteral("RAZON_SOCIAL")), QStringList({"Pañalería Güero S.A. de C.V."}));
    }
};

QTEST_MAIN(TestImportar)
#include "tst_importar.moc"
