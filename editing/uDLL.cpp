/*
 * Calls the dialog library's EditarCampaign export with the library loaded just for that call.
 * DLLEditarCampaign opens it through TBiblioteca, looks up the function, runs it and lets the
 * scope end close it again. Errors thrown by the export are reduced to their text before the
 * library goes away and raised anew afterwards.
 */
#include "uDLL.h"

#include "OsError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using TEditarCampaign = bool (*)(quintptr, TDatosCampaign &);

// dlclose on every way out.
class TBiblioteca
{
public:
    explicit TBiblioteca(const QString &ruta)
    {
        if (!QFileInfo(ruta).isAbsolute())
            throw EOSError(EINVAL, QStringLiteral("La biblioteca de diálogos debe indicarse con su ruta completa: %1").arg(ruta));
        if (!QFileInfo::exists(ruta))
            throw EOSError(ENOENT, QStringLiteral("No se encontró la biblioteca de diálogos %1").arg(ruta));
        // RTLD_NOW resolves the library's functions while loading, so a missing one is reported
        // here instead of in the middle of a dialog. RTLD_LOCAL keeps its symbols from serving
        // libraries loaded later.
        FManejador = dlopen(QFile::encodeName(ruta).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!FManejador)
            throw EOSError(ENOEXEC, QStringLiteral("No se pudo cargar la biblioteca de diálogos %1: %2")
                                        .arg(ruta, QString::fromLocal8Bit(dlerror())));
    }
    // FManejador is not null here: when the constructor throws, the destructor does not run.
    ~TBiblioteca() { dlclose(FManejador); }
    TBiblioteca(const TBiblioteca &) = delete;
    TBiblioteca &operator=(const TBiblioteca &) = delete;

    void *Buscar(const char *nombre, const QString &ruta) const
    {
        dlerror();
        void *funcion = dlsym(FManejador, nombre);
        if (!funcion)
            throw EOSError(ENOENT, QStringLiteral("La biblioteca de diálogos %1 no contiene la función %2")
                                       .arg(ruta, QLatin1String(nombre)));
        return funcion;
    }

private:
    void *FManejador = nullptr;
};

} // namespace

QString BibliotecaVelora01()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libVelora01.so"));
}

bool DLLEditarCampaign(quintptr AHandle, TDatosCampaign &ADatos)
{
    return DLLEditarCampaign(BibliotecaVelora01(), AHandle, ADatos);
}

bool DLLEditarCampaign(const QString &biblioteca, quintptr AHandle, TDatosCampaign &ADatos)
{
    // An error that leaves the export is made of the library's code: its text is copied and
    // the error ended while the library is still loaded, then raised again as our own.
    std::optional<std::string> error;
    bool resultado = false;
    {
        const TBiblioteca libreria(biblioteca);
        // Nothing checks the cast, so TEditarCampaign must match the export's real signature,
        // including the layout of TDatosCampaign on both sides.
        const auto editar = reinterpret_cast<TEditarCampaign>(libreria.Buscar("EditarCampaign", biblioteca));
        try {
            resultado = editar(AHandle, ADatos);
        } catch (const std::exception &e) {
            error = e.what();
        } catch (...) {
            error = "Error desconocido en la biblioteca de diálogos.";
        }
    }
    // The inner scope has ended and the library is closed, so what is thrown now must consist of
    // this program's own code and data.
    if (error)
        throw std::runtime_error(*error);
    return resultado;
}
