#pragma once

#include <QString>

// Names the two updaters share: programs, files of the program folder, the product program.
namespace Nombres {

inline const QString Reneva = QStringLiteral("reneva");
inline const QString Renup = QStringLiteral("renup");
// The product program closed before its files are replaced, and the title of its window.
inline const QString Producto = QStringLiteral("tesdra");
inline const QString TituloProducto = QStringLiteral("Orlimo - Administrador de Proyectos");

inline const QString Direccion = QStringLiteral("renup.dat");
inline const QString Lista = QStringLiteral("reneva.ini");
inline const QString Version = QStringLiteral("version.dat");
inline const QString LogReneva = QStringLiteral("reneva.log");
inline const QString LogRenup = QStringLiteral("renup.log");
inline const QString ZipRenup = QStringLiteral("renup.zip");
inline const QString ZipReneva = QStringLiteral("renevaEXE.zip");
// The certificates whose code-signing signers the updaters accept, beside the programs.
inline const QString Confianza = QStringLiteral("firmantes.pem");
// Detached signature of a downloaded file: the file's name followed by this.
inline const QString ExtensionFirma = QStringLiteral(".sig");

// "hhmmss-ddMMyyyy", hours 00 to 23: the stamp of backups.
QString SelloRespaldo();
// file.stamp.bak
QString NombreRespaldo(const QString &archivo);

// The maker's fixed update host ("http://host"), which serves /updates/renup.zip and
// /updates/renevaEXE.zip. The environment variable DRAVIK_SERVIDOR_ACTUALIZACIONES replaces
// it (tests point it at a local server); nothing else reads that variable.
QString ServidorActualizaciones();

// The folder of the running program, with a trailing '/'.
QString CarpetaPrograma();

} // namespace Nombres
