#!/usr/bin/env python3
"""The Python side of bench_importar.

banco_importar.py generar <libro.xlsx> <filas> [cada]
        writes the workbook (openpyxl, write-only); with `cada`, every cada-th row has a word
        in its number column
banco_importar.py importar <libro.xlsx> <base>
        imports its first sheet into Empresas with openpyxl (read-only) and sqlite3, one
        transaction, doing the import's work: trimmed texts cut to the column widths, numbers,
        Booleans, dates as text, the six e-mail flags and the origin; a row with a cell that
        does not convert is left out, with a line in <base>.log; prints seconds
"""
import datetime
import random
import sqlite3
import sys
import time

import openpyxl

# Company columns of the sheet, with their kind and width.
COLUMNAS = [
    ("RAZON_SOCIAL", "t", 255), ("RAZON_COMERCIAL", "t", 200), ("DIRECCION", "t", 120), ("COLONIA", "t", 50),
    ("CIUDAD_MUNICIPIO", "t", 100), ("ESTADO", "t", 50), ("CP", "t", 6), ("RFC", "t", 16),
    ("TELEFONOS", "t", 100), ("URL", "t", 100), ("RAMO", "t", 50), ("GIRO", "t", 255),
    ("NUMERO_TRABAJADORES", "i", 0), ("EXPORTADOR", "b", 0), ("IMPORTADOR", "b", 0),
    ("EJECUTIVO_NOMBRE_1", "t", 50), ("EJECUTIVO_APELLIDO_1", "t", 50), ("EJECUTIVO_PUESTO_1", "t", 50),
    ("EJECUTIVO_EMAIL_1", "t", 50), ("FECHA_ACTUALIZACION", "d", 0),
]

CIUDADES = [("Querétaro", "Querétaro"), ("Guadalajara", "Jalisco"), ("Monterrey", "Nuevo León"),
            ("Mérida", "Yucatán"), ("Puebla", "Puebla"), ("León", "Guanajuato"), ("Toluca", "Estado de México")]
NOMBRES = ["María", "José", "Sofía", "Íñigo", "Ana", "Raúl", "Lucía", "Martín"]
APELLIDOS = ["Peña", "Núñez", "García", "Ávila", "Ruiz", "Orozco", "Treviño", "Muñoz"]
RAMOS = ["Alimentos", "Construcción", "Manufactura", "Servicios", "Comercio", "Tecnología"]


def generar(ruta, filas, cada=0):
    azar = random.Random(7)
    libro = openpyxl.Workbook(write_only=True)
    hoja = libro.create_sheet("Empresas")
    hoja.append([c[0] for c in COLUMNAS])
    inicio = datetime.datetime(2020, 1, 1)
    for i in range(1, filas + 1):
        ciudad, estado = azar.choice(CIUDADES)
        nombre, apellido = azar.choice(NOMBRES), azar.choice(APELLIDOS)
        ramo = azar.choice(RAMOS)
        hoja.append([
            f"Comercializadora {apellido} {i} S.A. de C.V.", f"{apellido} {i}", f"Av. Constitución {i % 900 + 1}, int. {i % 7}",
            f"Colonia {i % 300}", ciudad, estado, f"{76000 + i % 999:05d}", f"CPE{i:06d}AB{i % 10}",
            f"442 {i % 1000:03d} {i % 10000:04d}", f"https://www.empresa{i}.com.mx", ramo,
            f"{ramo} y distribución de productos de la línea {i % 50}",
            "muchos" if cada and i % cada == 0 else azar.randint(1, 5000),
            azar.random() < 0.3, azar.random() < 0.4, nombre, apellido, "Director de compras",
            f"compras{i}@empresa{i}.com.mx", inicio + datetime.timedelta(minutes=17 * i),
        ])
    libro.save(ruta)


def importar(ruta, base):
    inicio = time.perf_counter()
    libro = openpyxl.load_workbook(ruta, read_only=True)
    hoja = libro.worksheets[0]
    filas = hoja.iter_rows(values_only=True)
    encabezado = [str(c).strip() if c is not None else "" for c in next(filas)]
    por_nombre = {c[0].upper(): c for c in COLUMNAS}
    mapeo = [(i, por_nombre[n.upper()]) for i, n in enumerate(encabezado) if n.upper() in por_nombre]
    columnas = [c[0] for _, c in mapeo] + [f"EJECUTIVO_EMAIL_STATUS_{n}" for n in range(1, 7)] + ["ORIGEN"]
    sql = "insert into Empresas ({}) values ({})".format(
        ", ".join(f'"{c}"' for c in columnas), ", ".join("?" * len(columnas)))

    def convertir(valor, tipo, ancho):
        if isinstance(valor, str):
            valor = valor.strip()
            if not valor:
                return None
        if valor is None:
            return None
        if tipo == "t":
            return str(valor)[:ancho]
        if tipo == "i":
            return int(valor)
        if tipo == "b":
            return 1 if valor else 0
        return valor.strftime("%Y-%m-%d %H:%M:%S.000")

    def registros(bitacora):
        for numero, fila in enumerate(filas, start=2):
            if all(v is None or (isinstance(v, str) and not v.strip()) for v in fila):
                continue
            try:
                registro = [convertir(fila[i] if i < len(fila) else None, c[1], c[2]) for i, c in mapeo]
            except ValueError as error:
                bitacora.write(f"Fila {numero}: {error}\n")
                continue
            yield registro + [1] * 6 + ["Importado"]

    db = sqlite3.connect(base)
    with db, open(base + ".log", "w", encoding="utf-8") as bitacora:
        db.executemany(sql, registros(bitacora))
    db.close()
    libro.close()
    print(f"{time.perf_counter() - inicio:.3f}")


if __name__ == "__main__":
    if sys.argv[1] == "generar":
        generar(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]) if len(sys.argv) > 4 else 0)
    else:
        importar(sys.argv[2], sys.argv[3])
