// The contact-person frame: the limit on switches that are on holds whichever way they change.
#include "fPersonas.h"
#include "uInterruptor.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class TestPersonas : public QObject
{
    Q_OBJECT

private slots:
    void limite_data()
    {
        QTest::addColumn<int>("maximos");
        QTest::addColumn<bool>("etiquetaVisible");
        QTest::addColumn<int>("permitidos"); // switches that may be on at once

        QTest::newRow("ninguna") << 0 << true << 0;
        QTest::newRow("dos") << 2 << true << 2;
        QTest::newRow("seis") << 6 << false << 6;
        QTest::newRow("siete") << 7 << false << 6;
    }

    // Clicking all six on, one after another: those beyond the limit are refused, stay off and
    // carry the error mark; the set, the count and the change signal follow the switches.
    void limite()
    {
        QFETCH(int, maximos);
        QFETCH(bool, etiquetaVisible);
        QFETCH(int, permitidos);
        TfraPersonas fra;
        QCOMPARE(fra.Maximos(), 2);
        fra.setMaximos(maximos);
        fra.show();
        auto *etiqueta = fra.findChild<QLabel *>(QStringLiteral("lblPersonas"));
        QCOMPARE(etiqueta->isVisible(), etiquetaVisible);
        QCOMPARE(etiqueta->text(), QStringLiteral("Seleccione un máximo de %1 Personas").arg(maximos));

        QSignalSpy cambios(&fra, &TfraPersonas::OnChange);
        const QString error = QStringLiteral("Solo se permiten %1 personas seleccionados").arg(maximos);
        for (int n = 1; n <= 6; ++n) {
            TInterruptor *swi = fra.findChild<TInterruptor *>(QStringLiteral("swiPersona%1").arg(n));
            QVERIFY(swi && !swi->isChecked());
            QCOMPARE(swi->text(), QStringLiteral("Persona %1").arg(n));
            swi->click();
            const bool aceptado = n <= permitidos;
            QCOMPARE(swi->isChecked(), aceptado);
            QCOMPARE(swi->Error(), aceptado ? QString() : error);
            QCOMPARE(fra.Personas().contains(TPersona(n - 1)), aceptado);
        }
        QCOMPARE(fra.Contador(), permitidos);
        QCOMPARE(fra.Seleccionados(), permitidos > 0);
        QCOMPARE(fra.Personas().toByte(), quint8((1u << permitidos) - 1));
        QCOMPARE(cambios.size(), permitidos);
        for (int i = 0; i < cambios.size(); ++i)
            QCOMPARE(cambios.at(i).at(0).value<QObject *>(), fra.Interruptor(i + 1));

        // Switching one off frees a place and clears the marks; the refused switch now goes on.
        if (permitidos > 0 && permitidos < 6) {
            fra.Interruptor(1)->click();
            QVERIFY(fra.Interruptor(6)->Error().isEmpty());
            fra.Interruptor(6)->click();
            QVERIFY(fra.Interruptor(6)->isChecked());
            QCOMPARE(fra.Contador(), permitidos);
            QVERIFY(!fra.Personas().contains(TPersona::ePersona1));
            QVERIFY(fra.Personas().contains(TPersona::ePersona6));
        }

        // The whole set: "all" stops at the limit, "none" empties it; one change each.
        cambios.clear();
        fra.SeleccionarTodos();
        QCOMPARE(fra.Contador(), permitidos);
        QCOMPARE(fra.Personas().toByte(), quint8((1u << permitidos) - 1));
        fra.SeleccionarNinguno();
        QCOMPARE(fra.Contador(), 0);
        QVERIFY(fra.Personas().isEmpty());
        QVERIFY(!fra.Seleccionados());
        QCOMPARE(cambios.size(), 2);
        QCOMPARE(cambios.at(0).at(0).value<QObject *>(), &fra);

        // A stored set: persons in ascending order while the limit allows; bits 6 and 7 have
        // no switch.
        fra.setPersonas(TPersonas(0xFE));
        QCOMPARE(fra.Contador(), qMin(permitidos, 5));
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(fra.Interruptor(n)->isChecked(), n >= 2 && n < 2 + permitidos);
        QCOMPARE(fra.Personas().toByte(), quint8(((1u << qMin(permitidos, 5)) - 1) << 1));
    }

    // The keyboard goes through the same rule as the mouse.
    void teclado()
    {
        TfraPersonas fra;
        fra.setMaximos(1);
        fra.show();
        QTest::keyClick(fra.Interruptor(3), Qt::Key_Space);
        QTest::keyClick(fra.Interruptor(4), Qt::Key_Space);
        QCOMPARE(fra.Personas(), TPersonas({TPersona::ePersona3}));
        QVERIFY(!fra.Interruptor(4)->Error().isEmpty());
    }
};

QTEST_MAIN(TestPersonas)
#include "tst_personas.moc"
