#pragma once

// The columns of the account table "Cuenta", in their order: the store creates the table
// from them and account files carry and check them.
namespace TablaCuenta {

enum class Tipo { Texto, Entero, Logico };

struct Columna
{
    const char *nombre;
    Tipo tipo;
    int largo;           // texts only; 0: no limit
    const char *tipoSql;
};

inline constexpr Columna Columnas[] = {
    {"Nombre", Tipo::Texto, 100, "varchar(100)"},   {"Correo", Tipo::Texto, 100, "varchar(100)"},
    {"Servidor", Tipo::Texto, 150, "varchar(150)"}, {"Puerto", Tipo::Entero, 0, "integer"},
    {"Usuario", Tipo::Texto, 150, "varchar(150)"},  {"Clave", Tipo::Texto, 0, "text"},
    {"Autenticacion", Tipo::Logico, 0, "boolean"},  {"Cifrado", Tipo::Entero, 0, "smallint"},
};

} // namespace TablaCuenta
