/*
 * Checks Formato and Cantidad against tables of expected texts. The accepted patterns run through
 * rellena and the rejected ones through rechaza, which also looks for the offending specifier in
 * the error message. The default QLocale is shared state that decides the separators, so it is set
 * before each test and put back after it.
 */
#include "uExcepciones.h"
#include "uFormato.h"

#include <QLocale>
#include <QTest>

class TstUFormato : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts use a decimal point and a thousands comma, so the result must not depend
    // on the machine's locale.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void rellena_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QVariantList>("valores");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("texto y entero") << "%s tiene %d mensajes" << QVariantList{"Ana", 3} << "Ana tiene 3 mensajes";
        QTest::newRow("porcentaje") << "100%% enviado" << QVariantList{} << "100% enviado";
        QTest::newRow("valor con %") << "[%s]" << QVariantList{"50%d"} << "[50%d]";
        // Surplus values are ignored, while a missing one is an error (see rechaza_data).
        QTest::newRow("sobran valores") << "%d" << QVariantList{1, 2} << "1";
        // An index also moves the position for what follows: %1:s gives b, %0:s gives a, and the
        // plain %s goes on at value 1, b again.
        QTest::newRow("indice y siguiente") << "%1:s %0:s %s" << QVariantList{"a", "b", "c"} << "b a b";
        QTest::newRow("ancho") << "|%5d|%-5d|" << QVariantList{42, 42} << "|   42|42   |";
        // The star takes its width from the values, ahead of the number itself: 4 is the width, 7
        // the value.
        QTest::newRow("ancho *") << "|%*d|" << QVariantList{4, 7} << "|   7|";
        QTest::newRow("digitos minimos") << "%.4d" << QVariantList{-7} << "-0007";
        QTest::newRow("int64") << "%d" << QVariantList{Q_INT64_C(-9223372036854775807) - 1} << "-9223372036854775808";
        // An int keeps its 32 bits when read as unsigned: -1 becomes 2^32 - 1.
        QTest::newRow("unsigned de negativo") << "%u" << QVariantList{-1} << "4294967295";
        QTest::newRow("hex") << "%x %x %.4x" << QVariantList{255, -1, 10} << "FF FFFFFFFF 000A";
        QTest::newRow("texto recortado") << "%.3s" << QVariantList{"abcdef"} << "abc";
        QTest::newRow("QChar") << "%s" << QVariantList{QChar(u'ñ')} << "ñ";
        QTest::newRow("f por defecto") << "%f" << QVariantList{2.5} << "2.50";
        // Ties go up, where half-to-even would turn 1.125 into 1.12. The double for 2.675 lies
        // slightly below it, so 2.68 needs rounding on the decimal digits, not on the exact binary
        // value.
        QTest::newRow("f mitad hacia arriba") << "%.2f %.2f" << QVariantList{1.125, 2.675} << "1.13 2.68";
        // Negative ties go away from zero.
        QTest::newRow("f mitad negativa") << "%.2f" << QVariantList{-1.005} << "-1.01";
        QTest::newRow("f acarreo") << "%.1f" << QVariantList{9.96} << "10.0";
        QTest::newRow("f sin decimales") << "%.0f" << QVariantList{0.5} << "1";
        // A value that rounds to zero loses its minus sign.
        QTest::newRow("f cero negativo") << "%.1f" << QVariantList{-0.01} << "0.0";
        QTest::newRow("n miles") << "%n" << QVariantList{1234567.891} << "1,234,567.89";
        // Without a precision there are 15 significant digits, and the exponent has a sign and
        // three digits.
        QTest::newRow("e") << "%e" << QVariantList{1234.5} << "1.23450000000000E+003";
        // The precision of %e counts significant digits, not decimals: 3 gives 1.23.
        QTest::newRow("e precision") << "%.3e" << QVariantList{-0.00012345} << "-1.23E-004";
        QTest::newRow("g fijo") << "%g %g" << QVariantList{123.456, 0.5} << "123.456 0.5";
        // Unlike %e, %g writes the exponent without plus sign or padding.
        QTest::newRow("g cientifico") << "%g %g" << QVariantList{1e20, 1e-6} << "1E20 1E-6";
        QTest::newRow("g pequeno") << "%g" << QVariantList{0.0001} << "0.0001";
    }

    void rellena()
    {
        QFETCH(QString, formato);
        QFETCH(QVariantList, valores);
        QFETCH(QString, esperado);
        QCOMPARE(Formato(formato, valores), esperado);
    }

    void cantidadConcuerda()
    {
        QCOMPARE(Cantidad(1, "fila", "filas"), QString("1 fila"));
        QCOMPARE(Cantidad(0, "fila", "filas"), QString("0 filas"));
        QCOMPARE(Cantidad(1250, "fila", "filas"), QString("1,250 filas"));
    }

    void separadorDelUsuario()
    {
        // cleanup() undoes this change, also when the comparison fails.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(Formato("%.2f %n", {1.125, 1234.5}), QString("1,13 1.234,50"));
    }

    void rechaza_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QVariantList>("valores");
        // The piece of the message that must name the specifier at fault.
        QTest::addColumn<QString>("mencion");

        QTest::newRow("d con texto") << "Lote %d" << QVariantList{"x"} << "'%d'";
        QTest::newRow("s con entero") << "%s" << QVariantList{5} << "'%s'";
        QTest::newRow("f con entero") << "%.2f" << QVariantList{5} << "'%.2f'";
        QTest::newRow("d con real") << "%d" << QVariantList{1.5} << "'%d'";
        QTest::newRow("d con bool") << "%d" << QVariantList{true} << "'%d'";
        QTest::newRow("falta valor") << "%s y %s" << QVariantList{"a"} << "'%s'";
        QTest::newRow("indice fuera") << "%5:d" << QVariantList{1} << "'%5:d'";
        QTest::newRow("tipo desconocido") << "%k" << QVariantList{1} << "'%k'";
        QTest::newRow("% al final") << "abc %" << QVariantList{} << "'%'";
        // The width is read before the type letter, so the message quotes the specifier just up to
        // the star.
        QTest::newRow("* con texto") << "%*d" << QVariantList{"a", 1} << "'%*'";
    }

    void rechaza()
    {
        QFETCH(QString, formato);
        QFETCH(QVariantList, valores);
        QFETCH(QString, mencion);
        try {
            Formato(formato, valores);
            // Reached when nothing was thrown. QFAIL records the failure and returns; it does not
            // throw, so the catch below does not see it.
            QFAIL("no lanzó EConvertError");
        } catch (const EConvertError &e) {
            QVERIFY2(e.Mensaje().contains(mencion), qPrintable(e.Mensaje()));
        }
    }
};

QTEST_GUILESS_MAIN(TstUFormato)
#include "tst_uFormato.moc"
