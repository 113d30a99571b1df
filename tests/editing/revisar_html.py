#!/usr/bin/env python3
"""Checks a saved editor document with Python's own HTML parser.

Usage: revisar_html.py <file.html>
Prints one JSON object: {"errores": [...], "imagenes": [...], "enlaces": [...], "texto": "..."}.
The shape: one complete HTML5 document in UTF-8 that declares its charset, formatting only in
inline style attributes (no style sheet, no Qt-only "-qt-" property, no presentational
attributes beyond the sizes Qt's reader needs), pictures referred to by double-quoted
relative paths "<name>_files/<file>" of files that exist.
"""
import json
import os
import re
import sys
from html.parser import HTMLParser

PRESENTACIONALES = {"bgcolor", "color", "face", "size", "align", "valign", "border", "cellspacing",
                    "cellpadding", "background", "text", "link", "vlink", "alink", "nowrap"}
# Sizes written twice, as style and as attribute: Qt's reader takes only the attribute.
DIMENSIONES = {"img": {"width", "height"}, "table": {"width"}, "td": {"width"}}
VACIOS = {"br", "img", "meta", "hr", "input", "link"}


class Revisor(HTMLParser):
    def __init__(self, nombre):
        super().__init__(convert_charrefs=True)
        self.nombre = nombre
        self.errores = []
        self.imagenes = []
        self.enlaces = []
        self.texto = []
        self.pila = []
        self.vistos = []
        self.doctype = None
        self.charset = False

    def error(self, mensaje):
        self.errores.append(mensaje)

    def handle_decl(self, decl):
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        self.vistos.append(tag)
        a = dict(attrs)
        if tag == "style":
            self.error("hoja de estilo")
        if tag == "meta" and a.get("charset", "").lower() == "utf-8":
            self.charset = True
        for clave, valor in attrs:
            if clave in PRESENTACIONALES:
                self.error("atributo de presentación %s en <%s>" % (clave, tag))
            if clave in ("width", "height"):
                if clave not in DIMENSIONES.get(tag, set()):
                    self.error("atributo %s en <%s>" % (clave, tag))
                elif clave + ":" not in a.get("style", ""):
                    self.error("%s sin su estilo en <%s>" % (clave, tag))
        if tag == "img":
            self.imagenes.append(a.get("src", ""))
        if tag == "a":
            self.enlaces.append(a.get("href", ""))
        if tag in ("span", "a", "p", "li", "td", "table", "ul", "ol") and "style" not in a:
            self.error("<%s> sin estilo" % tag)
        if tag not in VACIOS:
            self.pila.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VACIOS and self.pila and self.pila[-1] == tag:
            self.pila.pop()

    def handle_endtag(self, tag):
        if not self.pila or self.pila[-1] != tag:
            self.error("</%s> sin su apertura (abiertas: %s)" % (tag, "/".join(self.pila)))
            return
        self.pila.pop()

    def handle_data(self, data):
        self.texto.append(data)


def main():
    archivo = sys.argv[1]
    crudo = open(archivo, "rb").read()
    errores = []
    try:
        html = crudo.decode("utf-8")
    except UnicodeDecodeError as e:
        print(json.dumps({"errores": ["no es UTF-8: %s" % e]}))
        return
    if html.startswith("\ufeff"):
        errores.append("marca de orden de bytes")
    if "-qt-" in html:
        errores.append("propiedad -qt-")
    r = Revisor(archivo)
    r.feed(html)
    r.close()
    errores += r.errores
    if (r.doctype or "").lower() != "doctype html":
        errores.append("sin <!DOCTYPE html>")
    if not r.charset:
        errores.append("sin <meta charset=\"utf-8\">")
    for tag in ("html", "head", "body"):
        if r.vistos.count(tag) != 1:
            errores.append("%d elementos <%s>" % (r.vistos.count(tag), tag))
    if r.pila:
        errores.append("sin cerrar: %s" % "/".join(r.pila))
    base = os.path.splitext(os.path.basename(archivo))[0]
    carpeta = os.path.dirname(os.path.abspath(archivo))
    for src in r.imagenes:
        if not src.startswith(base + "_files/") or "/" in src[len(base) + 7:]:
            errores.append("imagen fuera de %s_files: %s" % (base, src))
        elif not os.path.isfile(os.path.join(carpeta, src)):
            errores.append("falta el archivo de %s" % src)
        elif not re.search(r'src="%s"' % re.escape(src), html):
            errores.append("src sin comillas dobles: %s" % src)
    print(json.dumps({"errores": errores, "imagenes": r.imagenes, "enlaces": r.enlaces,
                      "texto": "".join(r.texto)}, ensure_ascii=False))


if __name__ == "__main__":
    main()
