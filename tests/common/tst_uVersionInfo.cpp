/*
 * Checks how a version stamp is read from ELF files, both through TDravikFileVersion and directly
 * through FileVersionReader. The inputs are a stamped program and library, small ELF files built
 * byte by byte in elfDePrueba, and cut or damaged copies of the program. initTestCase loads the
 * program into m_exe, which the later tests copy before changing. Results are errno codes: ENOEXEC
 * for a file that is not a sound ELF, ENODATA for a sound one without a usable stamp.
 */
#include "uExcepciones.h"
#include "uVersionInfo.h"

#include "fileversion/ElfVersion.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <unistd.h>

namespace {

// The name goes into the file's name table and the bytes are written as they stand, whatever the
// byte order.
struct SeccionDePrueba
{
    QByteArray nombre;
    QByteArray datos;
};

// A minimal relocatable ELF with the given sections, in either class and byte order.
QByteArray elfDePrueba(bool elf64, bool bigEndian, const QList<SeccionDePrueba> &secciones)
{
    // Sizes fixed by the ELF format: file header, section table entry, and the width of offsets
    // and sizes.
    const int cabecera = elf64 ? 64 : 52;
    const int entrada = elf64 ? 64 : 40;
    const int palabra = elf64 ? 8 : 4;
    QByteArray f(cabecera, '\0');
    // Writes the low `ancho` bytes of a value in the file's byte order, growing the file if
    // needed. For example, 1 in two bytes is 01 00 in little-endian and 00 01 in big-endian.
    const auto poner = [&](qsizetype pos, quint64 valor, int ancho) {
        if (f.size() < pos + ancho)
            f.resize(pos + ancho, '\0');
        for (int i = 0; i < ancho; ++i)
            f[pos + (bigEndian ? ancho - 1 - i : i)] = char((valor >> (8 * i)) & 0xFF);
    };

    // The name table starts with a zero byte so that offset 0 is the empty name. A first section
    // ".text" then gets offset 1 and the next one offset 7.
    QByteArray nombres(1, '\0');
    QList<quint64> posNombre, posDatos;
    for (const SeccionDePrueba &s : secciones) {
        posNombre << quint64(nombres.size());
        nombres += s.nombre + '\0';
        posDatos << quint64(f.size());
        f += s.datos;
    }
    const quint64 posTablaNombres = quint64(f.size());
    const quint64 nombreTabla = quint64(nombres.size());
    nombres += QByteArray(".shstrtab") + '\0';
    f += nombres;
    const quint64 tabla = quint64(f.size());
    // Two more than given: the empty entry 0 that ELF requires, and the name table itself.
    const int total = int(secciones.size()) + 2;
    f += QByteArray(total * entrada, '\0');

    // The literal is split because E is a hex digit and would be read as part of \x7f.
    f.replace(0, 4, "\x7f" "ELF");
    // Class (1 for 32 bits, 2 for 64), byte order (1 little, 2 big) and format version.
    f[4] = char(elf64 ? 2 : 1);
    f[5] = char(bigEndian ? 2 : 1);
    f[6] = 1;
    poner(16, 1, 2); // ET_REL
    poner(20, 1, 4);
    // The header fields that lead to the sections: table offset, header size, entry size, number
    // of entries, and the index of the name table, which is the last entry. Their positions differ
    // by class because the offsets before them are 4 or 8 bytes wide.
    poner(elf64 ? 0x28 : 0x20, tabla, palabra);
    poner(elf64 ? 0x34 : 0x28, quint64(cabecera), 2);
    poner(elf64 ? 0x3A : 0x2E, quint64(entrada), 2);
    poner(elf64 ? 0x3C : 0x30, quint64(total), 2);
    poner(elf64 ? 0x3E : 0x32, quint64(total - 1), 2);

    // Fills one table entry with name offset, type, file position and size; the remaining fields
    // stay zero.
    const auto seccion = [&](int i, quint64 nombre, quint32 tipo, quint64 pos, quint64 tam) {
        const qsizetype base = qsizetype(tabla) + i * entrada;
        poner(base, nombre, 4);
        poner(base + 4, tipo, 4);
        poner(base + (elf64 ? 24 : 16), pos, palabra);
        poner(base + (elf64 ? 32 : 20), tam, palabra);
    };
    // Entry 0 stays all zeros, so the given sections start at 1. Type 1 is plain program data;
    // type 3, used below, is a string table.
    for (int i = 0; i < secciones.size(); ++i)
        seccion(i + 1, posNombre[i], 1, posDatos[i], quint64(secciones[i].datos.size()));
    seccion(total - 1, nombreTabla, 3, posTablaNombres, quint64(nombres.size()));
    return f;
}

// The stamp's content: four 16-bit numbers, low byte first, so 3, 1, 2, 9 becomes 03 00 01 00 02
// 00 09 00. The order is the same in big-endian files, whose rows expect the same version.
QByteArray numeros(quint16 a, quint16 b, quint16 c, quint16 d)
{
    QByteArray r;
    for (const quint16 n : {a, b, c, d})
        r += char(n & 0xFF), r += char(n >> 8);
    return r;
}

quint64 leerLE(const QByteArray &f, qsizetype pos, int ancho)
{
    quint64 v = 0;
    // Goes from the highest byte down, so each step shifts the earlier ones up: 34 12 reads as
    // 0x1234.
    for (int i = ancho - 1; i >= 0; --i)
        v = (v << 8) | quint8(f[pos + i]);
    return v;
}

void escribirLE(QByteArray &f, qsizetype pos, quint64 valor, int ancho)
{
    for (int i = 0; i < ancho; ++i)
        f[pos + i] = char((valor >> (8 * i)) & 0xFF);
}

QString version(const FileVersionResult &r)
{
    const auto &p = r.numbers().parts;
    return QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
}

} // namespace

class TstUVersionInfo : public QObject
{
    Q_OBJECT

private:
    // Removes itself and the files written by the tests when the test object is destroyed.
    QTemporaryDir m_dir;
    QByteArray m_exe;

    QString escribir(const QString &nombre, const QByteArray &contenido) const
    {
        const QString ruta = m_dir.filePath(nombre);
        QFile f(ruta);
        // Aborts the run, since QVERIFY cannot be used in a function that returns a value.
        if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size())
            qFatal("no se pudo escribir %s", qPrintable(ruta));
        return ruta;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile exe(QStringLiteral(STAMPED_EXE));
        QVERIFY(exe.open(QIODevice::ReadOnly));
        m_exe = exe.readAll();
        // elfCorrupto and elfDanadoAlAzar use the field offsets of this one class and byte order.
        QCOMPARE(m_exe.mid(4, 2), QByteArray("\x02\x01", 2)); // ELF64, little-endian
    }

    void sinArchivo()
    {
        const TDravikFileVersion v;
        QCOMPARE(v.Version(), QString("0.0.0.0"));
        QCOMPARE(v.FileVersion(), TFileVersion{});
        QVERIFY(v.FileName().isEmpty());
        QVERIFY(v.Prefijo().isEmpty());
    }

    void ejecutableSellado()
    {
        TDravikFileVersion v(QStringLiteral(STAMPED_EXE));
        QCOMPARE(v.Version(), QString("1.0.0.16"));
        QCOMPARE(v.FileVersion(), (TFileVersion{1, 0, 0, 16}));
        // The prefix affects the text alone, not the numbers.
        v.setPrefijo("v");
        QCOMPARE(v.Version(), QString("v1.0.0.16"));
    }

    void bibliotecaConMaximos()
    {
        TDravikFileVersion v;
        v.setFileName(QStringLiteral(STAMPED_LIB));
        // The largest value 16 bits can hold, which a signed reading would turn into -1.
        QCOMPARE(v.Version(), QString("65535.65535.65535.65535"));
    }

    void erroresConservanLaVersion_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<int>("codigo");

        QTest::newRow("no existe") << "no-existe.exe" << ENOENT;
        QTest::newRow("texto") << "texto.txt" << ENOEXEC;
        QTest::newRow("carpeta") << "carpeta" << EISDIR;
        QTest::newRow("sin permiso") << "sin-permiso" << EACCES;
        QTest::newRow("ELF sin seccion") << "sin-seccion.o" << ENODATA;
    }

    void erroresConservanLaVersion()
    {
        QFETCH(QString, archivo);
        QFETCH(int, codigo);

        const QString ruta = m_dir.filePath(archivo);
        // Each row creates just what it needs; "no existe" creates nothing.
        if (archivo == "texto.txt")
            escribir(archivo, "Versión 2.0.0.1\n");
        if (archivo == "carpeta")
            QVERIFY(QDir(m_dir.path()).mkpath(archivo));
        if (archivo == "sin-permiso") {
            // Root can read a file whatever its permissions, so the expected EACCES would not
            // occur.
            if (geteuid() == 0)
                QSKIP("root lee cualquier archivo");
            escribir(archivo, m_exe);
            QVERIFY(QFile::setPermissions(ruta, {}));
        }
        // A well-formed ELF with no stamp section, so the answer is ENODATA and not ENOEXEC.
        if (archivo == "sin-seccion.o")
            escribir(archivo, elfDePrueba(true, false, {{".text", QByteArray(16, '\x90')}}));

        // Starts from a known version, so that it can be seen to survive the failed change.
        TDravikFileVersion v(QStringLiteral(STAMPED_EXE));
        try {
            v.setFileName(ruta);
            QFAIL("no lanzó EOSError");
        } catch (const EOSError &e) {
            QCOMPARE(e.Codigo(), codigo);
            const QString sistema = QString::fromStdString(std::generic_category().message(codigo));
            QCOMPARE(e.Mensaje(), QString("Error del sistema operativo. Código: %1. %2").arg(codigo).arg(sistema));
        }
        // After the failure the object has the new file name but still the old numbers.
        QCOMPARE(v.Version(), QString("1.0.0.16"));
        QCOMPARE(v.FileName(), ruta);
        QVERIFY_THROWS_EXCEPTION(EOSError, TDravikFileVersion{ruta});
    }

    void elfDeOtrasFormas_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("version");

        const SeccionDePrueba texto{".text", QByteArray(8, '\x90')};
        const SeccionDePrueba sello{".dravik_version", numeros(3, 1, 2, 9)};
        QTest::newRow("ELF32") << elfDePrueba(false, false, {texto, sello}) << 0 << "3.1.2.9";
        QTest::newRow("ELF64 big-endian") << elfDePrueba(true, true, {texto, sello}) << 0 << "3.1.2.9";
        QTest::newRow("ELF32 big-endian") << elfDePrueba(false, true, {sello}) << 0 << "3.1.2.9";
        // One name is a letter short and the other a character too long: the section name must
        // match in full, not as a prefix.
        QTest::newRow("nombres parecidos")
            << elfDePrueba(true, false, {{".dravik_versio", numeros(1, 1, 1, 1)}, {".dravik_version2", numeros(2, 2, 2, 2)}})
            << ENODATA << "";
        // Six of the eight bytes the four numbers take.
        QTest::newRow("seccion corta") << elfDePrueba(true, false, {{".dravik_version", numeros(1, 2, 3, 4).left(6)}})
                                       << ENODATA << "";
    }

    void elfDeOtrasFormas()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(int, codigo);
        QFETCH(QString, version);

        const FileVersionResult r = FileVersionReader::read(escribir("forma.o", contenido));
        QCOMPARE(r.error(), codigo);
        // The numbers count only on success. The :: is needed because the fetched variable hides
        // the function of the same name.
        if (r.ok())
            QCOMPARE(::version(r), version);
    }

    void elfTruncado_data()
    {
        // Bytes to keep; the negative values are marks that elfTruncado turns into a length, -2
        // for half the file and -1 for all but the last byte.
        QTest::addColumn<int>("largo");
        QTest::newRow("vacio") << 0;
        QTest::newRow("solo magia") << 4;
        QTest::newRow("identificacion") << 16;
        QTest::newRow("media cabecera") << 40;
        QTest::newRow("cabecera") << 64;
        QTest::newRow("mitad") << -2;
        QTest::newRow("falta un byte") << -1;
    }

    void elfTruncado()
    {
        QFETCH(int, largo);
        const qsizetype n = largo == -2 ? m_exe.size() / 2 : largo == -1 ? m_exe.size() - 1 : largo;
        const FileVersionResult r = FileVersionReader::read(escribir("truncado", m_exe.left(n)));
        QCOMPARE(r.error(), ENOEXEC);
    }

    void elfCorrupto_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<quint64>("valor");
        QTest::addColumn<int>("codigo");

        QTest::newRow("clase") << "clase" << quint64(3) << ENOEXEC;
        QTest::newRow("orden de bytes") << "datos" << quint64(0) << ENOEXEC;
        // So near 2^64 that adding the table's size wraps around to a small number; a check on the
        // sum alone would let it pass.
        QTest::newRow("tabla lejos") << "e_shoff" << quint64(0xFFFFFFFFFFFFFFF0) << ENOEXEC;
        // Starts inside the file, but the 32 bytes left cannot hold one 64-byte entry.
        QTest::newRow("tabla sin cabida") << "e_shoff" << quint64(m_exe.size() - 32) << ENOEXEC;
        // Offset 0 means that there is no section table, which ELF allows, so the stamp is merely
        // absent.
        QTest::newRow("sin tabla") << "e_shoff" << quint64(0) << ENODATA;
        QTest::newRow("entradas pequenas") << "e_shentsize" << quint64(1) << ENOEXEC;
        // 65534 entries of 64 bytes would take 4194176 bytes, beyond the end of the file.
        QTest::newRow("demasiadas secciones") << "e_shnum" << quint64(0xFFFE) << ENOEXEC;
        // Indexes from 0xFF00 on are reserved in ELF and name no ordinary section. 0xFEFF, in the
        // next row, is the last ordinary one and merely lies past the table's end.
        QTest::newRow("nombres fuera de rango") << "e_shstrndx" << quint64(0xFF00) << ENOEXEC;
        QTest::newRow("nombres mas alla del total") << "e_shstrndx" << quint64(0xFEFF) << ENODATA;
        // With a table present, a count of 0 means that the real count is in the size field of
        // entry 0, which holds none here.
        QTest::newRow("numeracion extendida rota") << "e_shnum" << quint64(0) << ENOEXEC;
        QTest::newRow("tabla de nombres lejos") << "nombres.sh_offset" << quint64(0xFFFFFFFFFFFFFF00) << ENOEXEC;
        // The largest signed 64-bit value: still positive after a cast, but adding an offset to it
        // overflows.
        QTest::newRow("tabla de nombres larga") << "nombres.sh_size" << quint64(0x7FFFFFFFFFFFFFFF) << ENOEXEC;
    }

    void elfCorrupto()
    {
        QFETCH(QString, campo);
        QFETCH(quint64, valor);
        QFETCH(int, codigo);

        QByteArray f = m_exe;
        const qsizetype tabla = qsizetype(leerLE(f, 0x28, 8));
        // Position of the name table's own entry: its index from the header times the 64-byte
        // entry size, counted from the table's start.
        const qsizetype nombres = tabla + qsizetype(leerLE(f, 0x3E, 2)) * 64;
        // Position and width in bytes of each field a row can overwrite.
        const QHash<QString, QPair<qsizetype, int>> campos{
            {"clase", {4, 1}}, {"datos", {5, 1}}, {"e_shoff", {0x28, 8}}, {"e_shentsize", {0x3A, 2}},
            {"e_shnum", {0x3C, 2}}, {"e_shstrndx", {0x3E, 2}},
            {"nombres.sh_offset", {nombres + 24, 8}}, {"nombres.sh_size", {nombres + 32, 8}},
        };
        QVERIFY(campos.contains(campo));
        escribirLE(f, campos[campo].first, valor, campos[campo].second);
        QCOMPARE(FileVersionReader::read(escribir("corrupto", f)).error(), codigo);
    }

    // Random damage to the header and the section table never crashes the reader.
    void elfDanadoAlAzar()
    {
        // A fixed seed, so that a failing round fails again on the next run.
        QRandomGenerator azar(20240611);
        const qsizetype tabla = qsizetype(leerLE(m_exe, 0x28, 8));
        const QString ruta = m_dir.filePath("azar");
        for (int vuelta = 0; vuelta < 500; ++vuelta) {
            QByteArray f = m_exe;
            for (int i = 0; i < 4; ++i) {
                const bool enCabecera = azar.bounded(2) == 0;
                // About half of the changes hit the 64 header bytes, the others anything from the
                // section table to the end of the file.
                const qsizetype pos = enCabecera ? azar.bounded(64) : tabla + azar.bounded(f.size() - tabla);
                f[pos] = char(azar.bounded(256));
            }
            escribir("azar", f);
            const FileVersionResult r = FileVersionReader::read(ruta);
            // Changes to bytes the reader does not use can leave the file readable, so success is
            // accepted too; any other error code is not.
            QVERIFY(r.ok() || r.error() == ENOEXEC || r.error() == ENODATA);
        }
    }
};

QTEST_GUILESS_MAIN(TstUVersionInfo)
#include "tst_uVersionInfo.moc"
